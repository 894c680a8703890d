// Shared encoding builders: prefix slots, REX, ModRM, SIB, displacement and
// immediate bytes, and the register/memory operand builders.
#include <cstring>

#include "x86/encode_internal.h"

// ---------------------------------------------------------------------------
// Form helpers
// ---------------------------------------------------------------------------

void SetShortForm(CInsnCode& enc, uint8_t prefix, int count, uint8_t b0, uint8_t b1, uint8_t b2) {
  // Only the first five bytes of the block are written, so enc.data may also point at a larger
  // full form, as it does under EncodeInsn; ShortToFull reads the bytes back in the same order.
  enc.kind = ENC_SHORT;
  if (count < 1) count = 1;
  if (count > 3) count = 3;
  // Opcode bytes beyond count are stored as zero: with count 2, b2 is dropped whatever the caller
  // passed.
  uint8_t bytes[5] = {prefix, (uint8_t)count, b0, (uint8_t)(count > 1 ? b1 : 0),
                      (uint8_t)(count > 2 ? b2 : 0)};
  std::memcpy(enc.data, bytes, sizeof(bytes));
}

// ---------------------------------------------------------------------------
// Prefixes
// ---------------------------------------------------------------------------

void SetPrefix(CInsnEncoding& enc, uint8_t prefix) {
  // Prefixes of one kind share a slot, so a second segment override replaces the first. F2 and F3
  // fall to the default and are ignored; EncodeInsn stores those in repPrefix itself.
  switch (prefix) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
      enc.segPrefix = prefix;
      break;
    case 0x66: enc.opSizePrefix = prefix; break;
    case 0x67: enc.addrSizePrefix = prefix; break;
    case 0xF0: enc.lockPrefix = prefix; break;
    default: break;
  }
}

static bool IsNoRegister(uint32_t code) { return code == 0 || code == XREG_NONE; }

// Works out the address size in bits that the operand implies, for comparison with the mode. In
// bit mode 64 the fixed 32-bit forms count as 64, so they get no 67 prefix.
int GetAddressSize(const CRmOperand& rm, int bitMode) {
  const int machine = bitMode == 16 ? 16 : (bitMode == 64 ? 64 : 32);
  const int wide = bitMode == 64 ? 64 : 32;  // size of the 32-bit forms in this mode
  uint32_t code = rm.rmCode;
  if (IsAddrForm16(code)) return 16;
  if (code == ADDR32_SIB) {
    int b = IsNoRegister(rm.base) ? 0 : GetRegisterClass(rm.base);
    int i = IsNoRegister(rm.index) ? 0 : GetRegisterClass(rm.index);
    // One register is enough to settle the size, and a 64-bit one is tested first. With neither
    // base nor index, the size falls back to that of the 32-bit forms.
    if (b == RC_GP64 || i == RC_GP64) return 64;
    if (b == RC_GP32 || i == RC_GP32) return 32;
    return wide;
  }
  if (IsAddrForm32(code)) return wide;
  switch (GetRegisterClass(code)) {
    case RC_GP16: return 16;
    case RC_GP32: return 32;
    case RC_GP64: return 64;
    default: return machine;
  }
}

void SetAddressSizePrefix(CInsnEncoding& enc, const CRmOperand& rm, int bitMode) {
  if (bitMode != 16 && bitMode != 32 && bitMode != 64) return;
  // 67 switches to the mode's other address size: a 16-bit form in 32-bit code needs it, and so
  // does a 32-bit base in 64-bit code. The slot is only set, never cleared, so a repeated call for
  // the same operand changes nothing.
  if (GetAddressSize(rm, bitMode) != bitMode) enc.addrSizePrefix = 0x67;
}

// ---------------------------------------------------------------------------
// REX
// ---------------------------------------------------------------------------

static uint8_t ExtBit(uint32_t reg, uint8_t bit) { return IsNoRegister(reg) ? 0 : ((reg & 8) ? bit : 0); }

// B from the r/m side of a memory operand: the SIB base, or a general
// register standing in rmCode (an addressing-form code gives none).
static uint8_t MemBaseBit(const CRmOperand& rm) {
  if (rm.rmCode == ADDR32_SIB) return ExtBit(rm.base, 1);
  if (IsGeneralRegisterClass(GetRegisterClass(rm.rmCode))) return ExtBit(rm.rmCode, 1);
  return 0;
}

// 0x48 is a REX with W set. Bit 3 of a register number does not fit the three-bit ModRM field and
// moves here: reg number 9 with r/m number 3 gives 0x4C.
uint8_t MakeRexWRB(uint32_t reg, uint32_t rmReg) { return 0x48 | ExtBit(reg, 4) | ExtBit(rmReg, 1); }

uint8_t MakeRexWB(uint32_t reg) { return 0x48 | ExtBit(reg, 1); }

uint8_t MakeRexRegMem(uint32_t reg, const CRmOperand& rm) {
  uint8_t rex = 0x48 | ExtBit(reg, 4) | MemBaseBit(rm);
  if (rm.rmCode == ADDR32_SIB) rex |= ExtBit(rm.index, 2);
  return rex;
}

uint8_t MakeRexMem(const CRmOperand& rm) {
  uint8_t rex = 0x48 | MemBaseBit(rm);
  if (rm.rmCode == ADDR32_SIB) rex |= ExtBit(rm.index, 2);
  return rex;
}

// Bit mode 64: the R, X and B bits that extended registers need, and the
// plain REX that makes SPL, BPL, SIL and DIL reachable, merged into the
// prefix the operand size may already have set.
static bool NeedsRexForByte(uint32_t reg) {
  return GetRegisterClass(reg) == RC_GP8 && ((reg >> 16) & 0xFF) > 8;
}

static uint8_t MemIndexBaseBits(const CRmOperand& rm) {
  uint8_t bits = MemBaseBit(rm);
  if (rm.rmCode == ADDR32_SIB) bits |= ExtBit(rm.index, 2);
  return bits;
}

static void MergeRex(CInsnEncoding& enc, uint8_t bits, bool plain) {
  // Bits are only added, so W from an earlier step survives: 0x48 merged with B gives 0x49. With
  // plain set and nothing else, the result is 0x40; without that REX, byte register numbers 4 to 7
  // would mean AH, CH, DH and BH.
  if (bits || plain || enc.rex) enc.rex = (uint8_t)((enc.rex ? enc.rex : 0x40) | bits);
}

void AddRexRegReg64(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg) {
  MergeRex(enc, (uint8_t)(ExtBit(reg, 4) | ExtBit(rmReg, 1)), NeedsRexForByte(reg) || NeedsRexForByte(rmReg));
}

void AddRexRegMem64(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm) {
  MergeRex(enc, (uint8_t)(ExtBit(reg, 4) | MemIndexBaseBits(rm)), NeedsRexForByte(reg));
}

void AddRexMem64(CInsnEncoding& enc, const CRmOperand& rm) {
  MergeRex(enc, MemIndexBaseBits(rm), false);
}

void SetRexRegReg(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg) { enc.rex = MakeRexWRB(reg, rmReg); }
// The SetRex functions overwrite the prefix, while the AddRex ones merge into it. This one
// computes B alone, so it must run before the merge that supplies R, as in BuildRegRegOperands.
void SetRexReg(CInsnEncoding& enc, uint32_t reg) { enc.rex = MakeRexWB(reg); }
void SetRexRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm) { enc.rex = MakeRexRegMem(reg, rm); }
void SetRexMem(CInsnEncoding& enc, const CRmOperand& rm) { enc.rex = MakeRexMem(rm); }

// ---------------------------------------------------------------------------
// ModRM, SIB, displacement, immediate
// ---------------------------------------------------------------------------

// The displacement as a signed number, from its recorded size.
static int64_t DisplacementValue(const CImmValue& d) {
  switch (d.size) {
    case 1: return (int8_t)(d.value & 0xFF);
    case 2: return (int16_t)(d.value & 0xFFFF);
    case 4: return (int32_t)d.value;
    case 8: return (int64_t)d.Get64();
    default: return 0;
  }
}

static void StoreDisplacement(CInsnEncoding& enc, const CImmValue& d, int width) {
  // Another width than recorded: a narrower one keeps the low bytes, a wider
  // one extends the sign.
  uint64_t v = (uint64_t)DisplacementValue(d);
  enc.dispLength = (uint8_t)width;
  // A 2-byte displacement of 0xFFFE stored with width 4 becomes FE FF FF FF, still -2.
  for (int i = 0; i < width && i < 4; ++i) enc.dispBytes[i] = (uint8_t)(v >> (8 * i));
}

void SetModRmMemory(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm) {
  const uint32_t code = rm.rmCode;
  const CImmValue& d = rm.disp;
  // An unknown recorded size counts as no displacement.
  const int dsize = (d.size == 1 || d.size == 2 || d.size == 4 || d.size == 8) ? d.size : 0;
  enc.modrmLength = 1;
  enc.sib = 0;
  enc.dispLength = 0;

  if (IsAddrForm16(code)) {
    // 16-bit addressing: displacements of 0, 1 or 2 bytes.
    uint32_t rmField = code & 7;
    if (code == ADDR16_ABS) {
      enc.modrm = MakeModRm(reg, rmField, MODKIND_NO_DISP);
      StoreDisplacement(enc, d, 2);
    } else if (dsize == 0) {
      // With mod 00 its r/m field would mean a bare 16-bit address, so a zero byte is added.
      if (code == ADDR16_BP) {  // [BP] has no form without displacement
        enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP8);
        enc.dispLength = 1;
        enc.dispBytes[0] = 0;
      } else {
        enc.modrm = MakeModRm(reg, rmField, MODKIND_NO_DISP);
      }
    } else if (dsize == 1) {
      enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP8);
      StoreDisplacement(enc, d, 1);
    } else {
      // In 16-bit addressing this same mod value announces two bytes, not four; larger recorded
      // sizes keep their low two bytes.
      enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP32);
      StoreDisplacement(enc, d, 2);
    }
    return;
  }

  if (code == ADDR32_ABS) {
    // modrmLength stays 1 here, and FinishMemoryOperand relies on that to find this form in bit
    // mode 64 and rewrite it with a SIB.
    enc.modrm = MakeModRm(reg, 5, MODKIND_NO_DISP);
    StoreDisplacement(enc, d, 4);
    return;
  }

  // 32-bit (or 64-bit) addressing with a base register: the base's low bits
  // decide the special cases.
  uint32_t baseField;
  bool needSib = false;
  uint8_t sib = 0;
  if (code == ADDR32_SIB) {
    needSib = true;
    // Index field 4 means no index.
    uint32_t indexField = IsNoRegister(rm.index) ? 4 : (rm.index & 7);
    if (IsNoRegister(rm.base)) {
      // No base: mod 00 with base field 101 and a 4-byte displacement.
      enc.modrm = MakeModRm(reg, 4, MODKIND_NO_DISP);
      enc.sib = MakeSib(rm.scale, indexField, 5);
      enc.modrmLength = 2;
      StoreDisplacement(enc, d, 4);
      return;
    }
    baseField = rm.base & 7;
    sib = MakeSib(rm.scale, indexField, baseField);
  } else if (IsGeneralRegisterClass(GetRegisterClass(code))) {
    baseField = code & 7;
    // The test uses the low three bits, so R12 takes this path as well; its fourth bit travels in
    // REX.
    if (baseField == 4) {  // ESP as r/m needs a SIB without index
      needSib = true;
      sib = MakeSib(1, 4, 4);
    }
  } else {
    // One of the fixed 32-bit forms ([EAX] .. [EDI], [EBP]).
    baseField = code & 7;
  }

  // The SIB takes over r/m, but baseField is kept for the test below, because a base field of 5
  // needs a displacement inside a SIB too.
  const uint32_t rmField = needSib ? 4 : baseField;
  if (dsize == 0) {
    if (baseField == 5) {  // EBP without displacement: zero disp8
      enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP8);
      enc.dispLength = 1;
      enc.dispBytes[0] = 0;
    } else {
      enc.modrm = MakeModRm(reg, rmField, MODKIND_NO_DISP);
    }
  } else if (dsize == 1) {
    enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP8);
    StoreDisplacement(enc, d, 1);
  } else {
    // Size 2 also lands here and is sign-extended, since this addressing has no 2-byte
    // displacement.
    enc.modrm = MakeModRm(reg, rmField, MODKIND_DISP32);
    StoreDisplacement(enc, d, 4);
  }
  if (needSib) {
    // For [ESP+8] with reg 0 the bytes are ModRM 44, SIB 24 and displacement 08.
    enc.sib = sib;
    enc.modrmLength = 2;
  }
}

void SetModRmMemoryWithSegment(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm) {
  uint8_t seg = GetSegmentPrefix(rm.segment);
  if (seg) SetPrefix(enc, seg);
  SetModRmMemory(enc, reg, rm);
}

// ---------------------------------------------------------------------------
// Operand builders
// ---------------------------------------------------------------------------

int BuildRegRegOperands(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, int bitMode, int rexMode) {
  int cls = GetRegisterClass(reg1);
  // The first operand decides the operand size; the second is asked only when the first has no
  // class.
  if (cls == RC_NONE) cls = GetRegisterClass(reg2);
  int size = GetRegisterClassSize(cls);
  SetOperandSizePrefix(enc, size, bitMode);
  // The overwriting REX step comes first, then AddRexRegReg merges in what is still needed.
  if (rexMode == REXMODE_REG && GetRegisterClass(reg1) == RC_GP64) SetRexRegReg(enc, reg1, reg2);
  else if (rexMode == REXMODE_RM && GetRegisterClass(reg2) == RC_GP64) SetRexReg(enc, reg2);
  AddRexRegReg(enc, reg1, reg2, bitMode);
  SetModRmRegister(enc, reg1, reg2);
  return size;
}

int BuildRegMemOperands(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, int bitMode, int rexMode) {
  int cls = GetRegisterClass(reg);
  // Without a register class, the size comes from the memory operand.
  int size = cls != RC_NONE ? GetRegisterClassSize(cls) : rm.memSize;
  SetOperandSizePrefix(enc, size, bitMode);
  SetAddressSizePrefix(enc, rm, bitMode);
  if (rexMode == REXMODE_REG && cls == RC_GP64) SetRexRegMem(enc, reg, rm);
  else if (rexMode == REXMODE_RM && rm.memSize == 8) SetRexMem(enc, rm);
  AddRexRegMem(enc, reg, rm, bitMode);
  SetModRmMemoryWithSegment(enc, reg, rm);
  return size;
}

void Build0FRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t opcode2) {
  // Operand size and REX are not handled here, so an encoder that needs them has to set them
  // separately.
  SetOpcode(enc, 0x0F, opcode2);
  SetModRmRegister(enc, reg1, reg2);
}

void Build0FRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t opcode2) {
  SetOpcode(enc, 0x0F, opcode2);
  // The address-size prefix is left to FinishMemoryOperand, which EncodeInsn runs on full forms.
  SetModRmMemoryWithSegment(enc, reg, rm);
}
