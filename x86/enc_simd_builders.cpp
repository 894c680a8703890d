// Builder families of the SIMD encoders.
#include "x86/enc_simd.h"

namespace {

// Mandatory prefix by register file; false (nothing written) for a register
// that is neither MMX nor XMM.
bool FilePrefix(CInsnEncoding& enc, int regClass) {
  if (regClass == RC_XMM) {
    SetMandatoryPrefix(enc, 0x66);
    return true;
  }
  // An MMX register succeeds without a prefix, so true means the class is encodable, not that 0x66
  // was set.
  return regClass == RC_MMX;
}

}  // namespace

// Only reg1 is classified; reg2 goes into ModRM unchecked, so the caller has to make sure that
// both fit the instruction. With op 0xFC an XMM reg1 gives 66 0F FC /r and an MMX reg1 gives 0F FC
// /r.
int BuildMmxXmmRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op) {
  int cls = GetRegisterClass(reg1);
  if (!FilePrefix(enc, cls)) return cls;
  SetOpcode(enc, 0x0F, op);
  SetModRmRegister(enc, reg1, reg2);
  return cls;
}

int BuildMmxXmmRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op) {
  int cls = GetRegisterClass(reg);
  // Leaving before SetOpcode keeps enc untouched; the returned class is the caller's only sign of
  // it.
  if (!FilePrefix(enc, cls)) return cls;
  SetOpcode(enc, 0x0F, op);
  SetModRmMemoryWithSegment(enc, reg, rm);
  return cls;
}

int BuildMmxXmm0F38RegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op) {
  int cls = GetRegisterClass(reg1);
  if (!FilePrefix(enc, cls)) return cls;
  // With op 0x00 this gives 0F 38 00 for MMX and 66 0F 38 00 for XMM.
  SetOpcode(enc, 0x0F, 0x38, op);
  SetModRmRegister(enc, reg1, reg2);
  return cls;
}

int BuildMmxXmm0F38RegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op) {
  int cls = GetRegisterClass(reg);
  if (!FilePrefix(enc, cls)) return cls;
  SetOpcode(enc, 0x0F, 0x38, op);
  SetModRmMemoryWithSegment(enc, reg, rm);
  return cls;
}

// The prefix is set whatever the class of reg1, and nothing is reported back, so operand classes
// must be settled before the call.
void Build660F38RegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op) {
  SetMandatoryPrefix(enc, 0x66);
  SetOpcode(enc, 0x0F, 0x38, op);
  SetModRmRegister(enc, reg1, reg2);
}

void Build660F38RegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op) {
  SetMandatoryPrefix(enc, 0x66);
  SetOpcode(enc, 0x0F, 0x38, op);
  SetModRmMemoryWithSegment(enc, reg, rm);
}

// The opcode is the same for every operation and the suffix alone selects it: suffix 0x9E with
// mm0, mm1 gives 0F 0F C1 9E.
void Build3DNowRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t suffix) {
  SetOpcode(enc, 0x0F, 0x0F);
  SetModRmRegister(enc, reg1, reg2);
  enc.immLength = 1;
  enc.immBytes[0] = suffix;
}

void Build3DNowRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t suffix) {
  SetOpcode(enc, 0x0F, 0x0F);
  SetModRmMemoryWithSegment(enc, reg, rm);
  // The suffix takes the immediate slot from its first byte, so no other immediate can be stored
  // there.
  enc.immLength = 1;
  enc.immBytes[0] = suffix;
}
