// Encoders of the SIMD groups: MMX, SSE, SSE2, SSE3 and SSSE3 (codes
// 0x4110xxxx), 3DNow! (0x4120xxxx), AMD virtualisation, LZCNT and SSE4a
// (0x4121xxxx), SSE4.1, SSE4.2, CRC32 and POPCNT (0x4130xxxx).
//
// Every code is one row of g_encSimd: the code and an encoder family
// instantiated with the code's prefix and opcode bytes. The families forward
// their parameters to a few worker functions, so all codes of a family share
// one body. A form the family does not take writes nothing beyond the kind
// (size 0), which the dispatcher reports as an internal error.
//
// Operand roles: of two registers reg1 goes into ModRM.reg and reg2 into
// ModRM.r/m, except in the store direction to a general register (MOVD,
// MOVQ, EXTRACTPS, PEXTRB/D/Q), where the MMX or XMM register is in
// ModRM.reg. A memory operand is always the r/m operand, and the register
// beside it (reg1 in every memory form) is in ModRM.reg. The mandatory
// prefix goes into its own slot, so it follows 0x66/0x67 and precedes REX.
#include "x86/enc_simd.h"

namespace {

constexpr unsigned Bit(int form) { return 1u << form; }

// Form sets of the table rows.
constexpr unsigned RR = Bit(FORM_REG_REG);                         // reg, reg
constexpr unsigned LD = Bit(FORM_REG_MEM);                         // reg, mem
constexpr unsigned ST = Bit(FORM_MEM_REG);                         // mem, reg
constexpr unsigned RM = RR | LD;                                   // reg, reg/mem
constexpr unsigned MOVE = RR | LD | ST;                            // two-way moves
constexpr unsigned MEMMOVE = LD | ST;                              // MOVHPD and kin
constexpr unsigned RMI = Bit(FORM_REG_REG_IMM) | Bit(FORM_REG_MEM_IMM);
constexpr unsigned BLENDV = Bit(FORM_REG_REG_REG) | Bit(FORM_REG_MEM_REG);

constexpr uint8_t NP = 0;  // no mandatory prefix

inline bool IsGp64(uint32_t reg) { return GetRegisterClass(reg) == RC_GP64; }

// 0F op, 0F 38 op or 0F 3A op by the opcode map byte (0, 0x38, 0x3A).
void SetSimdOpcode(CInsnEncoding& f, uint8_t map, uint8_t op) {
  if (map)
    SetOpcode(f, 0x0F, map, op);
  else
    SetOpcode(f, 0x0F, op);
}

// Mandatory prefix of the two-file instructions: none for MMX, 0x66 for XMM.
// False for any other register class (nothing is written then).
bool SetFilePrefix(CInsnEncoding& f, uint32_t reg) {
  switch (GetRegisterClass(reg)) {
    case RC_MMX: return true;
    case RC_XMM: SetMandatoryPrefix(f, 0x66); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Fixed prefix and opcode: most SSE rows
// ---------------------------------------------------------------------------

// Forms 6/14/19: register ModRM; 7/15/21: memory ModRM with the load opcode;
// 8/16: memory ModRM with the store opcode (the load opcode when the row has
// none). Forms 14, 15 and 16 end with the immediate byte; forms 19 and 21
// write only when the implicit third operand is XMM0.
void SseWorker(const CInsnOperands& o, CInsnCode& e, uint8_t pfx, uint8_t map, uint8_t load, uint8_t store,
               unsigned forms) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form < 0 || o.form > 31 || !(forms & Bit(o.form))) return;
  switch (o.form) {
    case FORM_REG_REG_REG:
    case FORM_REG_MEM_REG:
      if (o.GetReg3() != XREG_XMM0) return;
      break;
    default:
      break;
  }
  switch (o.form) {
    case FORM_REG_REG:
    case FORM_REG_REG_IMM:
    case FORM_REG_REG_REG:
      SetSimdOpcode(f, map, load);
      SetModRmRegister(f, o.reg1, o.reg2);
      break;
    case FORM_REG_MEM:
    case FORM_REG_MEM_IMM:
    case FORM_REG_MEM_REG:
      SetSimdOpcode(f, map, load);
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    case FORM_MEM_REG:
    case FORM_MEM_REG_IMM:
      SetSimdOpcode(f, map, store ? store : load);
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    default:
      return;
  }
  if (pfx) SetMandatoryPrefix(f, pfx);
  if (o.form == FORM_REG_REG_IMM || o.form == FORM_REG_MEM_IMM || o.form == FORM_MEM_REG_IMM)
    SetImmediate(f, o.imm);
}

template <uint8_t PFX, uint8_t MAP, uint8_t LOAD, uint8_t STORE, unsigned FORMS>
void EncSse(const CInsnOperands& o, CInsnCode& e) {
  SseWorker(o, e, PFX, MAP, LOAD, STORE, FORMS);
}

// ---------------------------------------------------------------------------
// MMX or XMM by the class of reg1
// ---------------------------------------------------------------------------

// Forms 6 and 7 (14 and 15 with the immediate byte, PALIGNR).
void MmxXmmWorker(const CInsnOperands& o, CInsnCode& e, uint8_t map, uint8_t op) {
  CInsnEncoding& f = BeginFullForm(e);
  switch (o.form) {
    case FORM_REG_REG:
    case FORM_REG_REG_IMM:
      if (map == 0x38) BuildMmxXmm0F38RegReg(f, o.reg1, o.reg2, op);
      else if (map == 0) BuildMmxXmmRegReg(f, o.reg1, o.reg2, op);
      else if (SetFilePrefix(f, o.reg1)) {
        SetSimdOpcode(f, map, op);
        SetModRmRegister(f, o.reg1, o.reg2);
      }
      break;
    case FORM_REG_MEM:
    case FORM_REG_MEM_IMM:
      if (map == 0x38) BuildMmxXmm0F38RegMem(f, o.reg1, o.rm, op);
      else if (map == 0) BuildMmxXmmRegMem(f, o.reg1, o.rm, op);
      else if (SetFilePrefix(f, o.reg1)) {
        SetSimdOpcode(f, map, op);
        SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      }
      break;
    default:
      return;
  }
  if ((o.form == FORM_REG_REG_IMM || o.form == FORM_REG_MEM_IMM) && f.opcodeLength) SetImmediate(f, o.imm);
}

// Two-file row without immediate (forms 6, 7).
template <uint8_t MAP, uint8_t OP>
void EncMmxXmm(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_REG_REG || o.form == FORM_REG_MEM)
    MmxXmmWorker(o, e, MAP, OP);
  else
    BeginFullForm(e);
}

// PALIGNR: (66) 0F 3A 0F /r ib (forms 14, 15).
void EncPalignr(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_REG_REG_IMM || o.form == FORM_REG_MEM_IMM)
    MmxXmmWorker(o, e, 0x3A, 0x0F);
  else
    BeginFullForm(e);
}

// Shifts: by register or memory count (0F OP, forms 6 and 7) or by an
// immediate count (0F GROUP /DIGIT ib with reg1 in r/m, form 9).
void ShiftWorker(const CInsnOperands& o, CInsnCode& e, uint8_t op, uint8_t group, uint8_t digit) {
  if (o.form == FORM_REG_REG || o.form == FORM_REG_MEM) {
    MmxXmmWorker(o, e, 0, op);
    return;
  }
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_IMM || !SetFilePrefix(f, o.reg1)) return;
  SetOpcode(f, 0x0F, group);
  SetModRmRegister(f, digit, o.reg1);
  SetImmediate(f, o.imm);
}

template <uint8_t OP, uint8_t GROUP, uint8_t DIGIT>
void EncShift(const CInsnOperands& o, CInsnCode& e) {
  ShiftWorker(o, e, OP, GROUP, DIGIT);
}

// PSLLDQ, PSRLDQ: 66 0F 73 /DIGIT ib, XMM only.
template <uint8_t DIGIT>
void EncByteShift(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_IMM) return;
  SetMandatoryPrefix(f, 0x66);
  SetOpcode(f, 0x0F, 0x73);
  SetModRmRegister(f, DIGIT, o.reg1);
  SetImmediate(f, o.imm);
}

// ---------------------------------------------------------------------------
// General registers beside MMX and XMM registers
// ---------------------------------------------------------------------------

// General destination in ModRM.reg (CVTSD2SI and kin, MOVMSKPD/PS): REX.W
// when it is a 64-bit register.
void ToGpWorker(const CInsnOperands& o, CInsnCode& e, uint8_t pfx, uint8_t op, unsigned forms) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form < 0 || o.form > 31 || !(forms & Bit(o.form))) return;
  if (o.form == FORM_REG_REG) {
    SetModRmRegister(f, o.reg1, o.reg2);
    if (IsGp64(o.reg1)) SetRexRegReg(f, o.reg1, o.reg2);
  } else if (o.form == FORM_REG_MEM) {
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
    if (IsGp64(o.reg1)) SetRexRegMem(f, o.reg1, o.rm);
  } else {
    return;
  }
  if (pfx) SetMandatoryPrefix(f, pfx);
  SetOpcode(f, 0x0F, op);
}

template <uint8_t PFX, uint8_t OP, unsigned FORMS>
void EncToGp(const CInsnOperands& o, CInsnCode& e) {
  ToGpWorker(o, e, PFX, OP, FORMS);
}

// CVTSI2SD, CVTSI2SS: XMM destination in ModRM.reg, general or memory
// source; REX.W for a 64-bit register or an 8-byte memory source.
template <uint8_t PFX, uint8_t OP>
void EncFromGp(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetModRmRegister(f, o.reg1, o.reg2);
    if (IsGp64(o.reg2)) SetRexRegReg(f, o.reg1, o.reg2);
  } else if (o.form == FORM_REG_MEM) {
    if (o.rm.memSize == 8 && o.bitMode != 64) return;  // REX.W exists only in bit mode 64
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
    if (o.rm.memSize == 8) SetRexRegMem(f, o.reg1, o.rm);
  } else {
    return;
  }
  SetMandatoryPrefix(f, PFX);
  SetOpcode(f, 0x0F, OP);
}

// MOVD: load 0F 6E (MMX/XMM register first), store 0F 7E (MMX/XMM register
// in ModRM.reg); 0x66 with an XMM register.
void EncMovd(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int c1 = GetRegisterClass(o.reg1);
  switch (o.form) {
    case FORM_REG_REG:
      if (IsMmxOrXmm(o.reg1) && GetRegisterClass(o.reg2) == RC_GP32) {
        SetFilePrefix(f, o.reg1);
        SetOpcode(f, 0x0F, 0x6E);
        SetModRmRegister(f, o.reg1, o.reg2);
      } else if (c1 == RC_GP32 && SetFilePrefix(f, o.reg2)) {
        SetOpcode(f, 0x0F, 0x7E);
        SetModRmRegister(f, o.reg2, o.reg1);
      }
      break;
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      if (!SetFilePrefix(f, o.reg1)) break;
      SetOpcode(f, 0x0F, o.form == FORM_REG_MEM ? 0x6E : 0x7E);
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    default:
      break;
  }
}

// MOVQ: the opcode follows the register files of the operands.
void EncMovq(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int c1 = GetRegisterClass(o.reg1);
  const int c2 = GetRegisterClass(o.reg2);
  switch (o.form) {
    case FORM_REG_REG:
      if (c1 == RC_MMX && c2 == RC_MMX) {
        SetOpcode(f, 0x0F, 0x6F);
        SetModRmRegister(f, o.reg1, o.reg2);
      } else if (c1 == RC_XMM && c2 == RC_XMM) {
        SetMandatoryPrefix(f, 0xF3);
        SetOpcode(f, 0x0F, 0x7E);
        SetModRmRegister(f, o.reg1, o.reg2);
      } else if ((c1 == RC_MMX || c1 == RC_XMM) && c2 == RC_GP64) {
        SetFilePrefix(f, o.reg1);
        SetRexRegReg(f, o.reg1, o.reg2);
        SetOpcode(f, 0x0F, 0x6E);
        SetModRmRegister(f, o.reg1, o.reg2);
      } else if (c1 == RC_GP64 && (c2 == RC_MMX || c2 == RC_XMM)) {
        SetFilePrefix(f, o.reg2);
        SetRexRegReg(f, o.reg2, o.reg1);
        SetOpcode(f, 0x0F, 0x7E);
        SetModRmRegister(f, o.reg2, o.reg1);
      }
      break;
    case FORM_REG_MEM:
      if (c1 == RC_MMX) {
        SetOpcode(f, 0x0F, 0x6F);
      } else if (c1 == RC_XMM) {
        SetMandatoryPrefix(f, 0xF3);
        SetOpcode(f, 0x0F, 0x7E);
      } else {
        break;
      }
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    case FORM_MEM_REG:
      if (c1 == RC_MMX) {
        SetOpcode(f, 0x0F, 0x7F);
      } else if (c1 == RC_XMM) {
        SetMandatoryPrefix(f, 0x66);
        SetOpcode(f, 0x0F, 0xD6);
      } else {
        break;
      }
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    default:
      break;
  }
}

// PEXTRW: general destination in ModRM.reg, MMX/XMM source in r/m, 0x66 by
// the source (0F C5 /r ib). 0F C5 has no memory form: a memory destination
// takes the SSE4.1 encoding 66 0F 3A 15 /r ib, which exists for XMM only.
void EncPextrw(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG_IMM) {
    if (!SetFilePrefix(f, o.reg2)) return;
    if (IsGp64(o.reg1)) SetRexRegReg(f, o.reg1, o.reg2);
    SetOpcode(f, 0x0F, 0xC5);
    SetModRmRegister(f, o.reg1, o.reg2);
  } else if (o.form == FORM_MEM_REG_IMM) {
    if (GetRegisterClass(o.reg1) != RC_XMM) return;
    SetMandatoryPrefix(f, 0x66);
    SetOpcode(f, 0x0F, 0x3A, 0x15);
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
  } else {
    return;
  }
  SetImmediate(f, o.imm);
}

// PINSRW: MMX/XMM destination in ModRM.reg, general register or 16-bit
// memory source in r/m (0F C4 /r ib).
void EncPinsrw(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_REG_IMM && o.form != FORM_REG_MEM_IMM) return;
  if (!SetFilePrefix(f, o.reg1)) return;
  SetOpcode(f, 0x0F, 0xC4);
  if (o.form == FORM_REG_REG_IMM) {
    if (IsGp64(o.reg2)) SetRexRegReg(f, o.reg1, o.reg2);
    SetModRmRegister(f, o.reg1, o.reg2);
  } else {
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
  }
  SetImmediate(f, o.imm);
}

// PMOVMSKB: general destination in ModRM.reg, 0x66 by the source's file.
void EncPmovmskb(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_REG || !SetFilePrefix(f, o.reg2)) return;
  if (IsGp64(o.reg1)) SetRexRegReg(f, o.reg1, o.reg2);
  SetOpcode(f, 0x0F, 0xD7);
  SetModRmRegister(f, o.reg1, o.reg2);
}

// ---------------------------------------------------------------------------
// SSE4.1 extracts and inserts
// ---------------------------------------------------------------------------

// EXTRACTPS, PEXTRB, PEXTRD, PEXTRQ: 66 0F 3A OP /r ib. A register
// destination is the store direction (XMM source in ModRM.reg); REX.W for a
// 64-bit destination and always for PEXTRQ.
template <uint8_t OP, bool QUAD>
void EncExtract(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (QUAD && o.bitMode != 64) return;  // REX.W exists only in bit mode 64
  if (o.form == FORM_REG_REG_IMM) {
    SetModRmRegister(f, o.reg2, o.reg1);
    if (QUAD || IsGp64(o.reg1)) SetRexRegReg(f, o.reg2, o.reg1);
  } else if (o.form == FORM_MEM_REG_IMM) {
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
    if (QUAD) SetRexRegMem(f, o.reg1, o.rm);
  } else {
    return;
  }
  SetMandatoryPrefix(f, 0x66);
  SetOpcode(f, 0x0F, 0x3A, OP);
  SetImmediate(f, o.imm);
}

// PINSRB, PINSRD, PINSRQ: 66 0F 3A OP /r ib, XMM destination in ModRM.reg;
// PINSRQ always carries REX.W.
template <uint8_t OP, bool QUAD>
void EncInsert(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (QUAD && o.bitMode != 64) return;  // REX.W exists only in bit mode 64
  if (o.form == FORM_REG_REG_IMM) {
    SetModRmRegister(f, o.reg1, o.reg2);
    if (QUAD) SetRexRegReg(f, o.reg1, o.reg2);
  } else if (o.form == FORM_REG_MEM_IMM) {
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
    if (QUAD) SetRexRegMem(f, o.reg1, o.rm);
  } else {
    return;
  }
  SetMandatoryPrefix(f, 0x66);
  SetOpcode(f, 0x0F, 0x3A, OP);
  SetImmediate(f, o.imm);
}

// ---------------------------------------------------------------------------
// General-purpose members of the groups: CRC32, POPCNT, LZCNT
// ---------------------------------------------------------------------------

// CRC32: F2 0F 38 F0 (8-bit source) or F1; 0x66 by the source size against
// the bit mode; REX.W for a 64-bit destination.
void EncCrc32(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  int sourceSize;
  if (o.form == FORM_REG_REG) {
    sourceSize = GetRegisterSize(o.reg2);
    if (IsGp64(o.reg1)) SetRexRegReg(f, o.reg1, o.reg2);
    SetModRmRegister(f, o.reg1, o.reg2);
  } else if (o.form == FORM_REG_MEM) {
    sourceSize = o.rm.memSize;
    if (IsGp64(o.reg1)) SetRexRegMem(f, o.reg1, o.rm);
    SetModRmMemoryWithSegment(f, o.reg1, o.rm);
  } else {
    return;
  }
  if (sourceSize == 2 || sourceSize == 4) SetOperandSizePrefix(f, sourceSize, o.bitMode);
  SetMandatoryPrefix(f, 0xF2);
  SetOpcode(f, 0x0F, 0x38, sourceSize == 1 ? 0xF0 : 0xF1);
}

// POPCNT (F3 0F B8) and LZCNT (F3 0F BD): operand-size, address-size and REX
// prefixes as for the general-purpose instructions.
template <uint8_t OP>
void EncBitCount(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG)
    BuildRegRegOperands(f, o.reg1, o.reg2, o.bitMode, REXMODE_REG);
  else if (o.form == FORM_REG_MEM)
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
  else
    return;
  SetMandatoryPrefix(f, 0xF3);
  SetOpcode(f, 0x0F, OP);
}

// ---------------------------------------------------------------------------
// Memory-only instructions with a digit
// ---------------------------------------------------------------------------

// LDMXCSR (0F AE /2), STMXCSR (/3) on a 4-byte operand; PREFETCH (0F 0D /0)
// and PREFETCHW (/1) on a 1-byte operand. Another size writes nothing.
template <uint8_t OP, uint8_t DIGIT, int SIZE>
void EncMemDigit(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_MEM || o.rm.memSize != SIZE) return;
  SetOpcode(f, 0x0F, OP);
  SetModRmMemoryWithSegment(f, DIGIT, o.rm);
}

// ---------------------------------------------------------------------------
// 3DNow!
// ---------------------------------------------------------------------------

template <uint8_t SUFFIX>
void Enc3DNow(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG)
    Build3DNowRegReg(f, o.reg1, o.reg2, SUFFIX);
  else if (o.form == FORM_REG_MEM)
    Build3DNowRegMem(f, o.reg1, o.rm, SUFFIX);
}

// ---------------------------------------------------------------------------
// Fixed encodings and AMD virtualisation
// ---------------------------------------------------------------------------

template <uint8_t B0, uint8_t B1>
void EncShort2(const CInsnOperands&, CInsnCode& e) {
  SetShortForm(e, 0, 2, B0, B1);
}

template <uint8_t B2>
void EncSvmFixed(const CInsnOperands&, CInsnCode& e) {
  SetShortForm(e, 0, 3, 0x0F, 0x01, B2);
}

// Address-size prefix that makes rAX of the given width the address
// register: 0 none needed, 0x67, or -1 when the bit mode has no such address
// size (AX in bit mode 64, RAX outside it).
int AddressRegisterPrefix(uint32_t reg, int bitMode) {
  int width;
  switch (reg) {
    case XREG_AX: width = 16; break;
    case XREG_EAX: width = 32; break;
    case XREG_RAX: width = 64; break;
    default: return -1;
  }
  if (width == bitMode) return 0;
  if ((bitMode == 16 && width == 32) || (bitMode == 32 && width == 16) || (bitMode == 64 && width == 32))
    return 0x67;
  return -1;
}

// 0F 01 B2 with rAX as an implicit address register (INVLPGA, VMLOAD,
// VMSAVE): the width of the register the source names is selected by the
// address-size prefix. FORM is 6 for INVLPGA (rAX, ECX), 1 for the others.
template <uint8_t B2, int FORM>
void EncSvmAddress(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM) return;
  if (FORM == FORM_REG_REG && o.reg2 != XREG_ECX) return;
  int prefix = AddressRegisterPrefix(o.reg1, o.bitMode);
  if (prefix < 0) return;
  if (prefix) SetPrefix(f, (uint8_t)prefix);
  SetOpcode(f, 0x0F, 0x01, B2);
}

// SKINIT EAX: 0F 01 DE; EAX is implicit and always 32 bits wide.
void EncSkinit(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG || o.reg1 != XREG_EAX) return;
  SetOpcode(f, 0x0F, 0x01, 0xDE);
}

// ---------------------------------------------------------------------------
// SSE4a
// ---------------------------------------------------------------------------

// Two immediates: the low byte of imm, then the low byte of imm2.
void SetTwoImmediates(CInsnEncoding& f, const CInsnOperands& o) {
  f.immLength = 2;
  f.immBytes[0] = (uint8_t)(o.imm.value & 0xFF);
  f.immBytes[1] = (uint8_t)(o.imm2.value & 0xFF);
}

// EXTRQ: 66 0F 79 /r, or 66 0F 78 /0 ib ib with reg1 in r/m.
void EncExtrq(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, 0x79);
    SetModRmRegister(f, o.reg1, o.reg2);
  } else if (o.form == FORM_REG_IMM_IMM) {
    SetOpcode(f, 0x0F, 0x78);
    SetModRmRegister(f, 0, o.reg1);
    SetTwoImmediates(f, o);
  } else {
    return;
  }
  SetMandatoryPrefix(f, 0x66);
}

// INSERTQ: F2 0F 79 /r, or F2 0F 78 /r ib ib.
void EncInsertq(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, 0x79);
  } else if (o.form == FORM_REG_REG_IMM_IMM) {
    SetOpcode(f, 0x0F, 0x78);
    SetTwoImmediates(f, o);
  } else {
    return;
  }
  SetModRmRegister(f, o.reg1, o.reg2);
  SetMandatoryPrefix(f, 0xF2);
}

const EncoderEntry kSimd[] = {
    {0x41100001, EncSse<0x66, 0, 0x58, 0, RM>},      // ADDPD
    {0x41100002, EncSse<NP, 0, 0x58, 0, RM>},        // ADDPS
    {0x41100003, EncSse<0xF2, 0, 0x58, 0, RM>},      // ADDSD
    {0x41100004, EncSse<0xF3, 0, 0x58, 0, RM>},      // ADDSS
    {0x41100005, EncSse<0x66, 0, 0xD0, 0, RM>},      // ADDSUBPD
    {0x41100006, EncSse<0xF2, 0, 0xD0, 0, RM>},      // ADDSUBPS
    {0x41100007, EncSse<0x66, 0, 0x54, 0, RM>},      // ANDPD
    {0x41100008, EncSse<NP, 0, 0x54, 0, RM>},        // ANDPS
    {0x41100009, EncSse<0x66, 0, 0x55, 0, RM>},      // ANDNPD
    {0x4110000A, EncSse<NP, 0, 0x55, 0, RM>},        // ANDNPS
    {0x4110000B, EncSse<0x66, 0, 0xC2, 0, RMI>},     // CMPPD
    {0x4110000C, EncSse<NP, 0, 0xC2, 0, RMI>},       // CMPPS
    {0x4110000E, EncSse<0xF3, 0, 0xC2, 0, RMI>},     // CMPSS
    {0x4110000F, EncSse<0x66, 0, 0x2F, 0, RM>},      // COMISD
    {0x41100020, EncSse<NP, 0, 0x2F, 0, RM>},        // COMISS
    {0x41100021, EncSse<0xF3, 0, 0xE6, 0, RM>},      // CVTDQ2PD
    {0x41100022, EncSse<NP, 0, 0x5B, 0, RM>},        // CVTDQ2PS
    {0x41100023, EncSse<0xF2, 0, 0xE6, 0, RM>},      // CVTPD2DQ
    {0x41100024, EncSse<0x66, 0, 0x2D, 0, RM>},      // CVTPD2PI
    {0x41100025, EncSse<0x66, 0, 0x5A, 0, RM>},      // CVTPD2PS
    {0x41100026, EncSse<0x66, 0, 0x2A, 0, RM>},      // CVTPI2PD
    {0x41100027, EncSse<NP, 0, 0x2A, 0, RM>},        // CVTPI2PS
    {0x41100028, EncSse<0x66, 0, 0x5B, 0, RM>},      // CVTPS2DQ
    {0x41100029, EncSse<NP, 0, 0x5A, 0, RM>},        // CVTPS2PD
    {0x4110002A, EncSse<NP, 0, 0x2D, 0, RM>},        // CVTPS2PI
    {0x4110002B, EncToGp<0xF2, 0x2D, RM>},          // CVTSD2SI
    {0x4110002C, EncSse<0xF2, 0, 0x5A, 0, RM>},      // CVTSD2SS
    {0x4110002D, EncFromGp<0xF2, 0x2A>},            // CVTSI2SD
    {0x4110002E, EncFromGp<0xF3, 0x2A>},            // CVTSI2SS
    {0x4110002F, EncSse<0xF3, 0, 0x5A, 0, RM>},      // CVTSS2SD
    {0x41100040, EncToGp<0xF3, 0x2D, RM>},          // CVTSS2SI
    {0x41100041, EncSse<0x66, 0, 0x2C, 0, RM>},      // CVTTPD2PI
    {0x41100042, EncSse<0x66, 0, 0xE6, 0, RM>},      // CVTTPD2DQ
    {0x41100043, EncSse<0xF3, 0, 0x5B, 0, RM>},      // CVTTPS2DQ
    {0x41100044, EncSse<NP, 0, 0x2C, 0, RM>},        // CVTTPS2PI
    {0x41100045, EncToGp<0xF2, 0x2C, RM>},          // CVTTSD2SI
    {0x41100046, EncToGp<0xF3, 0x2C, RM>},          // CVTTSS2SI
    {0x41100047, EncSse<0x66, 0, 0x5E, 0, RM>},      // DIVPD
    {0x41100048, EncSse<NP, 0, 0x5E, 0, RM>},        // DIVPS
    {0x41100049, EncSse<0xF2, 0, 0x5E, 0, RM>},      // DIVSD
    {0x4110004A, EncSse<0xF3, 0, 0x5E, 0, RM>},      // DIVSS
    {0x4110004B, EncSse<0x66, 0, 0x7C, 0, RM>},      // HADDPD
    {0x4110004C, EncSse<0xF2, 0, 0x7C, 0, RM>},      // HADDPS
    {0x4110004D, EncSse<0x66, 0, 0x7D, 0, RM>},      // HSUBPD
    {0x4110004E, EncSse<0xF2, 0, 0x7D, 0, RM>},      // HSUBPS
    {0x4110004F, EncSse<0xF2, 0, 0xF0, 0, LD>},      // LDDQU
    {0x41100060, EncMemDigit<0xAE, 2, 4>},          // LDMXCSR
    {0x41100061, EncSse<0x66, 0, 0xF7, 0, RR>},      // MASKMOVDQU
    {0x41100062, EncSse<NP, 0, 0xF7, 0, RR>},        // MASKMOVQ
    {0x41100063, EncSse<0x66, 0, 0x5F, 0, RM>},      // MAXPD
    {0x41100064, EncSse<NP, 0, 0x5F, 0, RM>},        // MAXPS
    {0x41100065, EncSse<0xF2, 0, 0x5F, 0, RM>},      // MAXSD
    {0x41100066, EncSse<0xF3, 0, 0x5F, 0, RM>},      // MAXSS
    {0x41100067, EncSse<0x66, 0, 0x5D, 0, RM>},      // MINPD
    {0x41100068, EncSse<NP, 0, 0x5D, 0, RM>},        // MINPS
    {0x41100069, EncSse<0xF2, 0, 0x5D, 0, RM>},      // MINSD
    {0x4110006A, EncSse<0xF3, 0, 0x5D, 0, RM>},      // MINSS
    {0x4110006B, EncSse<0x66, 0, 0x28, 0x29, MOVE>},  // MOVAPD
    {0x4110006C, EncSse<NP, 0, 0x28, 0x29, MOVE>},    // MOVAPS
    {0x4110006D, EncMovd},                          // MOVD
    {0x4110006E, EncMovq},                          // MOVQ
    {0x4110006F, EncSse<0xF2, 0, 0x12, 0, RM>},      // MOVDDUP
    {0x41100080, EncSse<0x66, 0, 0x6F, 0x7F, MOVE>},  // MOVDQA
    {0x41100081, EncSse<0xF3, 0, 0x6F, 0x7F, MOVE>},  // MOVDQU
    {0x41100082, EncSse<0xF2, 0, 0xD6, 0, RR>},      // MOVDQ2Q
    {0x41100083, EncSse<NP, 0, 0x12, 0, RR>},        // MOVHLPS
    {0x41100084, EncSse<0x66, 0, 0x16, 0x17, MEMMOVE>},  // MOVHPD
    {0x41100085, EncSse<NP, 0, 0x16, 0x17, MEMMOVE>},    // MOVHPS
    {0x41100086, EncSse<NP, 0, 0x16, 0, RR>},        // MOVLHPS
    {0x41100087, EncSse<0x66, 0, 0x12, 0x13, MEMMOVE>},  // MOVLPD
    {0x41100088, EncSse<NP, 0, 0x12, 0x13, MEMMOVE>},    // MOVLPS
    {0x41100089, EncToGp<0x66, 0x50, RR>},          // MOVMSKPD
    {0x4110008A, EncToGp<NP, 0x50, RR>},            // MOVMSKPS
    {0x4110008B, EncSse<0x66, 0, 0xE7, 0, ST>},      // MOVNTDQ
    {0x4110008C, EncSse<0x66, 0, 0x2B, 0, ST>},      // MOVNTPD
    {0x4110008D, EncSse<NP, 0, 0x2B, 0, ST>},        // MOVNTPS
    {0x4110008E, EncSse<NP, 0, 0xE7, 0, ST>},        // MOVNTQ
    {0x4110008F, EncSse<0xF3, 0, 0xD6, 0, RR>},      // MOVQ2DQ
    {0x411000A1, EncSse<0xF3, 0, 0x16, 0, RM>},      // MOVSHDUP
    {0x411000A2, EncSse<0xF3, 0, 0x12, 0, RM>},      // MOVSLDUP
    {0x411000A3, EncSse<0xF3, 0, 0x10, 0x11, MOVE>},  // MOVSS
    {0x411000A4, EncSse<0x66, 0, 0x10, 0x11, MOVE>},  // MOVUPD
    {0x411000A5, EncSse<NP, 0, 0x10, 0x11, MOVE>},    // MOVUPS
    {0x411000A6, EncSse<0x66, 0, 0x59, 0, RM>},      // MULPD
    {0x411000A7, EncSse<NP, 0, 0x59, 0, RM>},        // MULPS
    {0x411000A8, EncSse<0xF2, 0, 0x59, 0, RM>},      // MULSD
    {0x411000A9, EncSse<0xF3, 0, 0x59, 0, RM>},      // MULSS
    {0x411000AA, EncSse<0x66, 0, 0x56, 0, RM>},      // ORPD
    {0x411000AB, EncSse<NP, 0, 0x56, 0, RM>},        // ORPS
    {0x411000AC, EncMmxXmm<0x38, 0x1C>},             // PABSB
    {0x411000AD, EncMmxXmm<0x38, 0x1D>},             // PABSW
    {0x411000AE, EncMmxXmm<0x38, 0x1E>},             // PABSD
    {0x411000AF, EncMmxXmm<0, 0x63>},                // PACKSSWB
    {0x411000C0, EncMmxXmm<0, 0x6B>},                // PACKSSDW
    {0x411000C1, EncMmxXmm<0, 0x67>},                // PACKUSWB
    {0x411000C2, EncMmxXmm<0, 0xFC>},                // PADDB
    {0x411000C3, EncMmxXmm<0, 0xFD>},                // PADDW
    {0x411000C4, EncMmxXmm<0, 0xFE>},                // PADDD
    {0x411000C5, EncMmxXmm<0, 0xD4>},                // PADDQ
    {0x411000C6, EncMmxXmm<0, 0xEC>},                // PADDSB
    {0x411000C7, EncMmxXmm<0, 0xED>},                // PADDSW
    {0x411000C8, EncMmxXmm<0, 0xDC>},                // PADDUSB
    {0x411000C9, EncMmxXmm<0, 0xDD>},                // PADDUSW
    {0x411000CA, EncPalignr},                       // PALIGNR
    {0x411000CB, EncMmxXmm<0, 0xDB>},                // PAND
    {0x411000CC, EncMmxXmm<0, 0xDF>},                // PANDN
    {0x411000CD, EncMmxXmm<0, 0xE0>},                // PAVGB
    {0x411000CE, EncMmxXmm<0, 0xE3>},                // PAVGW
    {0x411000CF, EncMmxXmm<0, 0x74>},                // PCMPEQB
    {0x411000E0, EncMmxXmm<0, 0x75>},                // PCMPEQW
    {0x411000E1, EncMmxXmm<0, 0x76>},                // PCMPEQD
    {0x411000E2, EncMmxXmm<0, 0x64>},                // PCMPGTB
    {0x411000E3, EncMmxXmm<0, 0x65>},                // PCMPGTW
    {0x411000E4, EncMmxXmm<0, 0x66>},                // PCMPGTD
    {0x411000E5, EncPextrw},                        // PEXTRW
    {0x411000E6, EncMmxXmm<0x38, 0x01>},             // PHADDW
    {0x411000E7, EncMmxXmm<0x38, 0x02>},             // PHADDD
    {0x411000E8, EncMmxXmm<0x38, 0x03>},             // PHADDSW
    {0x411000E9, EncMmxXmm<0x38, 0x05>},             // PHSUBW
    {0x411000EA, EncMmxXmm<0x38, 0x06>},             // PHSUBD
    {0x411000EB, EncMmxXmm<0x38, 0x07>},             // PHSUBSW
    {0x411000EC, EncPinsrw},                        // PINSRW
    {0x411000ED, EncMmxXmm<0x38, 0x04>},             // PMADDUBSW
    {0x411000EE, EncMmxXmm<0, 0xF5>},                // PMADDWD
    {0x411000EF, EncMmxXmm<0, 0xEE>},                // PMAXSW
    {0x41100100, EncMmxXmm<0, 0xDE>},                // PMAXUB
    {0x41100101, EncMmxXmm<0, 0xEA>},                // PMINSW
    {0x41100102, EncMmxXmm<0, 0xDA>},                // PMINUB
    {0x41100103, EncPmovmskb},                      // PMOVMSKB
    {0x41100104, EncMmxXmm<0x38, 0x0B>},             // PMULHRSW
    {0x41100105, EncMmxXmm<0, 0xE4>},                // PMULHUW
    {0x41100106, EncMmxXmm<0, 0xE5>},                // PMULHW
    {0x41100107, EncMmxXmm<0, 0xD5>},                // PMULLW
    {0x41100108, EncMmxXmm<0, 0xF4>},                // PMULUDQ
    {0x41100109, EncMmxXmm<0, 0xEB>},                // POR
    {0x4110010A, EncMmxXmm<0, 0xF6>},                // PSADBW
    {0x4110010B, EncMmxXmm<0x38, 0x00>},             // PSHUFB
    {0x4110010C, EncSse<0x66, 0, 0x70, 0, RMI>},     // PSHUFD
    {0x4110010D, EncSse<0xF3, 0, 0x70, 0, RMI>},     // PSHUFHW
    {0x4110010E, EncSse<0xF2, 0, 0x70, 0, RMI>},     // PSHUFLW
    {0x4110010F, EncSse<NP, 0, 0x70, 0, RMI>},       // PSHUFW
    {0x41100120, EncMmxXmm<0x38, 0x08>},             // PSIGNB
    {0x41100121, EncMmxXmm<0x38, 0x09>},             // PSIGNW
    {0x41100122, EncMmxXmm<0x38, 0x0A>},             // PSIGND
    {0x41100123, EncByteShift<7>},                  // PSLLDQ
    {0x41100124, EncShift<0xF1, 0x71, 6>},          // PSLLW
    {0x41100125, EncShift<0xF2, 0x72, 6>},          // PSLLD
    {0x41100126, EncShift<0xF3, 0x73, 6>},          // PSLLQ
    {0x41100127, EncShift<0xE1, 0x71, 4>},          // PSRAW
    {0x41100128, EncShift<0xE2, 0x72, 4>},          // PSRAD
    {0x41100129, EncByteShift<3>},                  // PSRLDQ
    {0x4110012A, EncShift<0xD1, 0x71, 2>},          // PSRLW
    {0x4110012B, EncShift<0xD2, 0x72, 2>},          // PSRLD
    {0x4110012C, EncShift<0xD3, 0x73, 2>},          // PSRLQ
    {0x4110012D, EncMmxXmm<0, 0xF8>},                // PSUBB
    {0x4110012E, EncMmxXmm<0, 0xF9>},                // PSUBW
    {0x4110012F, EncMmxXmm<0, 0xFA>},                // PSUBD
    {0x41100140, EncMmxXmm<0, 0xFB>},                // PSUBQ
    {0x41100141, EncMmxXmm<0, 0xE8>},                // PSUBSB
    {0x41100142, EncMmxXmm<0, 0xE9>},                // PSUBSW
    {0x41100143, EncMmxXmm<0, 0xD8>},                // PSUBUSB
    {0x41100144, EncMmxXmm<0, 0xD9>},                // PSUBUSW
    {0x41100145, EncMmxXmm<0, 0x68>},                // PUNPCKHBW
    {0x41100146, EncMmxXmm<0, 0x69>},                // PUNPCKHWD
    {0x41100147, EncMmxXmm<0, 0x6A>},                // PUNPCKHDQ
    {0x41100148, EncSse<0x66, 0, 0x6D, 0, RM>},      // PUNPCKHQDQ
    {0x41100149, EncMmxXmm<0, 0x60>},                // PUNPCKLBW
    {0x4110014A, EncMmxXmm<0, 0x61>},                // PUNPCKLWD
    {0x4110014B, EncMmxXmm<0, 0x62>},                // PUNPCKLDQ
    {0x4110014C, EncSse<0x66, 0, 0x6C, 0, RM>},      // PUNPCKLQDQ
    {0x4110014D, EncMmxXmm<0, 0xEF>},                // PXOR
    {0x4110014E, EncSse<NP, 0, 0x53, 0, RM>},        // RCPPS
    {0x4110014F, EncSse<0xF3, 0, 0x53, 0, RM>},      // RCPSS
    {0x41100160, EncSse<NP, 0, 0x52, 0, RM>},        // RSQRTPS
    {0x41100161, EncSse<0xF3, 0, 0x52, 0, RM>},      // RSQRTSS
    {0x41100162, EncSse<0x66, 0, 0xC6, 0, RMI>},     // SHUFPD
    {0x41100163, EncSse<NP, 0, 0xC6, 0, RMI>},       // SHUFPS
    {0x41100164, EncSse<0x66, 0, 0x51, 0, RM>},      // SQRTPD
    {0x41100165, EncSse<NP, 0, 0x51, 0, RM>},        // SQRTPS
    {0x41100166, EncSse<0xF2, 0, 0x51, 0, RM>},      // SQRTSD
    {0x41100167, EncSse<0xF3, 0, 0x51, 0, RM>},      // SQRTSS
    {0x41100168, EncMemDigit<0xAE, 3, 4>},          // STMXCSR
    {0x41100169, EncSse<0x66, 0, 0x5C, 0, RM>},      // SUBPD
    {0x4110016A, EncSse<NP, 0, 0x5C, 0, RM>},        // SUBPS
    {0x4110016B, EncSse<0xF2, 0, 0x5C, 0, RM>},      // SUBSD
    {0x4110016C, EncSse<0xF3, 0, 0x5C, 0, RM>},      // SUBSS
    {0x4110016D, EncSse<0x66, 0, 0x2E, 0, RM>},      // UCOMISD
    {0x4110016E, EncSse<NP, 0, 0x2E, 0, RM>},        // UCOMISS
    {0x4110016F, EncSse<0x66, 0, 0x15, 0, RM>},      // UNPCKHPD
    {0x41100180, EncSse<NP, 0, 0x15, 0, RM>},        // UNPCKHPS
    {0x41100181, EncSse<0x66, 0, 0x14, 0, RM>},      // UNPCKLPD
    {0x41100182, EncSse<NP, 0, 0x14, 0, RM>},        // UNPCKLPS
    {0x41100183, EncSse<0x66, 0, 0x57, 0, RM>},      // XORPD
    {0x41100184, EncSse<NP, 0, 0x57, 0, RM>},        // XORPS
    {0x41200001, EncShort2<0x0F, 0x0E>},            // FEMMS
    {0x41200002, Enc3DNow<0xBF>},                    // PAVGUSB
    {0x41200003, Enc3DNow<0x1D>},                    // PF2ID
    {0x41200004, Enc3DNow<0x1C>},                    // PF2IW
    {0x41200005, Enc3DNow<0xAE>},                    // PFACC
    {0x41200006, Enc3DNow<0x9E>},                    // PFADD
    {0x41200007, Enc3DNow<0xB0>},                    // PFCMPEQ
    {0x41200008, Enc3DNow<0x90>},                    // PFCMPGE
    {0x41200009, Enc3DNow<0xA0>},                    // PFCMPGT
    {0x4120000A, Enc3DNow<0xA4>},                    // PFMAX
    {0x4120000B, Enc3DNow<0x94>},                    // PFMIN
    {0x4120000C, Enc3DNow<0xB4>},                    // PFMUL
    {0x4120000D, Enc3DNow<0x8A>},                    // PFNACC
    {0x4120000E, Enc3DNow<0x8E>},                    // PFPNACC
    {0x4120000F, Enc3DNow<0x96>},                    // PFRCP
    {0x41200020, Enc3DNow<0xA6>},                    // PFRCPIT1
    {0x41200021, Enc3DNow<0xB6>},                    // PFRCPIT2
    {0x41200022, Enc3DNow<0xA7>},                    // PFRSQIT1
    {0x41200023, Enc3DNow<0x97>},                    // PFRSQRT
    {0x41200024, Enc3DNow<0x9A>},                    // PFSUB
    {0x41200025, Enc3DNow<0xAA>},                    // PFSUBR
    {0x41200026, Enc3DNow<0x0D>},                    // PI2FD
    {0x41200027, Enc3DNow<0x0C>},                    // PI2FW
    {0x41200028, Enc3DNow<0xB7>},                    // PMULHRW
    {0x41200029, EncMemDigit<0x0D, 0, 1>},          // PREFETCH
    {0x4120002A, EncMemDigit<0x0D, 1, 1>},          // PREFETCHW
    {0x4120002B, Enc3DNow<0xBB>},                    // PSWAPD
    {0x41210001, EncSvmFixed<0xDD>},                // CLGI
    {0x41210002, EncSvmAddress<0xDF, FORM_REG_REG>},  // INVLPGA
    {0x41210003, EncSkinit},                        // SKINIT
    {0x41210004, EncSvmFixed<0xDC>},                // STGI
    {0x41210005, EncSvmAddress<0xDA, FORM_REG>},    // VMLOAD
    {0x41210006, EncSvmFixed<0xD9>},                // VMMCALL
    {0x41210007, EncSvmFixed<0xD8>},                // VMRUN
    {0x41210008, EncSvmAddress<0xDB, FORM_REG>},    // VMSAVE
    {0x41210101, EncBitCount<0xBD>},                // LZCNT
    {0x41210102, EncExtrq},                         // EXTRQ
    {0x41210103, EncInsertq},                       // INSERTQ
    {0x41210104, EncSse<0xF2, 0, 0x2B, 0, ST>},      // MOVNTSD
    {0x41210105, EncSse<0xF3, 0, 0x2B, 0, ST>},      // MOVNTSS
    {0x41300001, EncSse<0x66, 0x3A, 0x0D, 0, RMI>},  // BLENDPD
    {0x41300002, EncSse<0x66, 0x3A, 0x0C, 0, RMI>},  // BLENDPS
    {0x41300003, EncSse<0x66, 0x38, 0x15, 0, BLENDV>},  // BLENDVPD
    {0x41300004, EncSse<0x66, 0x38, 0x14, 0, BLENDV>},  // BLENDVPS
    {0x41300005, EncCrc32},                         // CRC32
    {0x41300006, EncSse<0x66, 0x3A, 0x41, 0, RMI>},  // DPPD
    {0x41300007, EncSse<0x66, 0x3A, 0x40, 0, RMI>},  // DPPS
    {0x41300008, EncExtract<0x17, false>},          // EXTRACTPS
    {0x41300009, EncSse<0x66, 0x3A, 0x21, 0, RMI>},  // INSERTPS
    {0x4130000A, EncSse<0x66, 0x38, 0x2A, 0, LD>},   // MOVNTDQA
    {0x4130000B, EncSse<0x66, 0x3A, 0x42, 0, RMI>},  // MPSADBW
    {0x4130000C, EncSse<0x66, 0x38, 0x2B, 0, RM>},   // PACKUSDW
    {0x4130000D, EncSse<0x66, 0x38, 0x10, 0, BLENDV>},  // PBLENDVB
    {0x4130000E, EncSse<0x66, 0x3A, 0x0E, 0, RMI>},  // PBLENDW
    {0x4130000F, EncSse<0x66, 0x38, 0x29, 0, RM>},   // PCMPEQQ
    {0x41300020, EncSse<0x66, 0x3A, 0x61, 0, RMI>},  // PCMPESTRI
    {0x41300021, EncSse<0x66, 0x3A, 0x60, 0, RMI>},  // PCMPESTRM
    {0x41300022, EncSse<0x66, 0x3A, 0x63, 0, RMI>},  // PCMPISTRI
    {0x41300023, EncSse<0x66, 0x3A, 0x62, 0, RMI>},  // PCMPISTRM
    {0x41300024, EncSse<0x66, 0x38, 0x37, 0, RM>},   // PCMPGTQ
    {0x41300025, EncExtract<0x14, false>},          // PEXTRB
    {0x41300026, EncExtract<0x16, false>},          // PEXTRD
    {0x41300027, EncExtract<0x16, true>},           // PEXTRQ
    {0x41300028, EncSse<0x66, 0x38, 0x41, 0, RM>},   // PHMINPOSUW
    {0x41300029, EncInsert<0x20, false>},           // PINSRB
    {0x4130002A, EncInsert<0x22, false>},           // PINSRD
    {0x4130002B, EncInsert<0x22, true>},            // PINSRQ
    {0x4130002C, EncSse<0x66, 0x38, 0x3C, 0, RM>},   // PMAXSB
    {0x4130002D, EncSse<0x66, 0x38, 0x3D, 0, RM>},   // PMAXSD
    {0x4130002E, EncSse<0x66, 0x38, 0x3F, 0, RM>},   // PMAXUD
    {0x4130002F, EncSse<0x66, 0x38, 0x3E, 0, RM>},   // PMAXUW
    {0x41300040, EncSse<0x66, 0x38, 0x38, 0, RM>},   // PMINSB
    {0x41300041, EncSse<0x66, 0x38, 0x39, 0, RM>},   // PMINSD
    {0x41300042, EncSse<0x66, 0x38, 0x3B, 0, RM>},   // PMINUD
    {0x41300043, EncSse<0x66, 0x38, 0x3A, 0, RM>},   // PMINUW
    {0x41300044, EncSse<0x66, 0x38, 0x20, 0, RM>},   // PMOVSXBW
    {0x41300045, EncSse<0x66, 0x38, 0x21, 0, RM>},   // PMOVSXBD
    {0x41300046, EncSse<0x66, 0x38, 0x22, 0, RM>},   // PMOVSXBQ
    {0x41300047, EncSse<0x66, 0x38, 0x23, 0, RM>},   // PMOVSXWD
    {0x41300048, EncSse<0x66, 0x38, 0x24, 0, RM>},   // PMOVSXWQ
    {0x41300049, EncSse<0x66, 0x38, 0x25, 0, RM>},   // PMOVSXDQ
    {0x4130004A, EncSse<0x66, 0x38, 0x30, 0, RM>},   // PMOVZXBW
    {0x4130004B, EncSse<0x66, 0x38, 0x31, 0, RM>},   // PMOVZXBD
    {0x4130004C, EncSse<0x66, 0x38, 0x32, 0, RM>},   // PMOVZXBQ
    {0x4130004D, EncSse<0x66, 0x38, 0x33, 0, RM>},   // PMOVZXWD
    {0x4130004E, EncSse<0x66, 0x38, 0x34, 0, RM>},   // PMOVZXWQ
    {0x4130004F, EncSse<0x66, 0x38, 0x35, 0, RM>},   // PMOVZXDQ
    {0x41300060, EncSse<0x66, 0x38, 0x28, 0, RM>},   // PMULDQ
    {0x41300061, EncSse<0x66, 0x38, 0x40, 0, RM>},   // PMULLD
    {0x41300062, EncBitCount<0xB8>},                // POPCNT
    {0x41300063, EncSse<0x66, 0x38, 0x17, 0, RM>},   // PTEST
    {0x41300064, EncSse<0x66, 0x3A, 0x09, 0, RMI>},  // ROUNDPD
    {0x41300065, EncSse<0x66, 0x3A, 0x08, 0, RMI>},  // ROUNDPS
    {0x41300066, EncSse<0x66, 0x3A, 0x0B, 0, RMI>},  // ROUNDSD
    {0x41300067, EncSse<0x66, 0x3A, 0x0A, 0, RMI>},  // ROUNDSS
};

}  // namespace

const EncoderTable g_encSimd = {kSimd, (int)(sizeof(kSimd) / sizeof(kSimd[0]))};
