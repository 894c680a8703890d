// Builders of the general-purpose, x87, VMX and EMMI encoders.
#include "x86/enc_gp_builders.h"

// Fills a CInsnEncoding with the operand parts of an instruction: prefixes, REX, ModRM and
// immediate. Except in SetOpcodeImm8, the opcode is left to the caller. The immediate variants run
// the matching register or memory builder first, then append the constant.
void BuildRegDigitOperands(CInsnEncoding& enc, uint32_t digit, uint32_t reg, int bitMode) {
  SetOperandSizePrefix(enc, GetRegisterSize(reg), bitMode);
  if (IsReg64(reg)) SetRexReg(enc, reg);
  // Register slot is 0 because digit extends the opcode and names no register, so only reg can
  // need REX bits.
  AddRexRegReg(enc, 0, reg, bitMode);
  SetModRmRegister(enc, digit, reg);
}

void BuildMemDigitOperands(CInsnEncoding& enc, uint32_t digit, const CRmOperand& rm, int bitMode) {
  SetAddressSizePrefix(enc, rm, bitMode);
  SetOperandSizePrefix(enc, rm.memSize, bitMode);
  if (rm.memSize == 8) SetRexMem(enc, rm);
  AddRexMem(enc, rm, bitMode);
  SetModRmMemoryWithSegment(enc, digit, rm);
}

void BuildRegImmOperands(CInsnEncoding& enc, uint32_t digit, uint32_t reg, const CImmValue& imm, int bitMode) {
  BuildRegDigitOperands(enc, digit, reg, bitMode);
  SetImmediate(enc, imm);
}

void BuildMemImmOperands(CInsnEncoding& enc, uint32_t digit, const CRmOperand& rm, const CImmValue& imm,
                         int bitMode) {
  BuildMemDigitOperands(enc, digit, rm, bitMode);
  SetImmediate(enc, imm);
}

CImmValue ImmediateOfWidth(const CImmValue& imm, int width) {
  CImmValue out = imm;
  // An unsupported width returns the copy untouched, size included.
  if (width != 1 && width != 2 && width != 4 && width != 8) return out;
  if (imm.size == 1 || imm.size == 2 || imm.size == 4) {
    const int shift = 64 - 8 * imm.size;
    // Shifting up, then arithmetically down, copies the sign bit: size 1, value 0xF0 shifts by 56
    // and becomes 0xFFFFFFFFFFFFFFF0.
    const int64_t v = (int64_t)(imm.Get64() << shift) >> shift;
    out.Set64((uint64_t)v);
  }
  out.size = width;
  return out;
}

void BuildRelativeOperand(CInsnEncoding& enc, const CImmValue& imm, int bitMode) {
  // A 4-byte displacement in bit mode 16 thus gets 0x66.
  SetOperandSizePrefix(enc, imm.size, bitMode);
  SetImmediate(enc, imm);
}

void SetOpcodeImm8(CInsnEncoding& enc, uint8_t opcode, uint8_t value) {
  SetOpcode(enc, opcode);
  enc.immLength = 1;
  enc.immBytes[0] = value;
}

void BuildPlainMemOperand(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, int bitMode) {
  SetAddressSizePrefix(enc, rm, bitMode);
  AddRexRegMem(enc, reg, rm, bitMode);
  SetModRmMemoryWithSegment(enc, reg, rm);
}

// Zero means that no prefix byte is needed.
uint8_t FixedPrefixByte(int prefixKind, int bitMode) {
  switch (prefixKind) {
    case FIXPFX_SIZE16: return (bitMode == 32 || bitMode == 64) ? 0x66 : 0;
    case FIXPFX_SIZE32: return bitMode == 16 ? 0x66 : 0;
    // Ignores bitMode; outside 64-bit mode, 0x48 is a DEC opcode.
    case FIXPFX_REXW: return 0x48;
    case FIXPFX_REXW_IN_64: return bitMode == 64 ? 0x48 : 0;
    default: return 0;
  }
}
