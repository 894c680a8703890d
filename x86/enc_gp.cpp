// Encoders of the general-purpose group (codes 0x4000xxxx).
//
// Every code is one row of g_encGeneral: the code and an encoder family
// instantiated with the code's opcode data. A family is a small template that
// forwards its opcode data to one worker function, so all codes of a family
// share one body.
#include "x86/enc_gp_builders.h"

namespace {

// ---------------------------------------------------------------------------
// Fixed encodings
// ---------------------------------------------------------------------------

// One fixed encoding: prefix kind (FIXPFX_*), 1 to 3 bytes.
template <int P, int N, uint8_t B0, uint8_t B1 = 0, uint8_t B2 = 0>
void EncFixed(const CInsnOperands& o, CInsnCode& e) {
  SetShortForm(e, FixedPrefixByte(P, o.bitMode), N, B0, B1, B2);
}

// AAD, AAM: D5 0A / D4 0A, or the opcode with the low byte of the immediate.
// Both forms are fixed encodings, so another form leaves an empty short form.
template <uint8_t OP>
void EncAsciiAdjust(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE)
    SetShortForm(e, 0, 2, OP, 0x0A);
  else if (o.form == FORM_IMM)
    SetShortForm(e, 0, 2, OP, (uint8_t)(o.imm.value & 0xFF));
  else
    e.kind = ENC_SHORT;
}

// ---------------------------------------------------------------------------
// Integer arithmetic, logic and data movement
// ---------------------------------------------------------------------------

void AluWorker(const CInsnOperands& o, CInsnCode& e, uint8_t base, uint8_t digit) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  switch (o.form) {
    case FORM_REG_REG:
      SetOpcode(f, (uint8_t)(base + 2 + WBitOfReg(o.reg1)));
      BuildRegRegOperands(f, o.reg1, o.reg2, bm, REXMODE_REG);
      break;
    case FORM_REG_MEM:
      SetOpcode(f, (uint8_t)(base + 2 + WBitOfMem(o.rm.memSize)));
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    case FORM_MEM_REG:
      SetOpcode(f, (uint8_t)(base + WBitOfMem(o.rm.memSize)));
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    case FORM_REG_IMM:
      // The accumulator forms carry a full-width immediate; a wider
      // accumulator with a one-byte immediate (an unvalidated block, such as
      // the disassembler's decoding of 83 /r ib) takes the sign-extended
      // 0x83 form below, since 05 with one immediate byte is no instruction.
      if (o.reg1 == XREG_AL) {
        SetOpcode(f, (uint8_t)(base + 4));
      } else if (o.imm.size == 1 && (o.reg1 == XREG_AX || o.reg1 == XREG_EAX || o.reg1 == XREG_RAX)) {
        SetOpcode(f, 0x83);
        BuildRegImmOperands(f, digit, o.reg1, o.imm, bm);
        break;
      } else if (o.reg1 == XREG_AX || o.reg1 == XREG_EAX) {
        SetOperandSizePrefix(f, o.reg1 == XREG_AX ? 2 : 4, bm);
        SetOpcode(f, (uint8_t)(base + 5));
      } else if (o.reg1 == XREG_RAX) {
        f.rex = 0x48;
        SetOpcode(f, (uint8_t)(base + 5));
      } else {
        SetOpcode(f, o.imm.size != 1 ? 0x81 : (IsReg8(o.reg1) ? 0x80 : 0x83));
        BuildRegImmOperands(f, digit, o.reg1, o.imm, bm);
        break;
      }
      SetImmediate(f, o.imm);
      break;
    case FORM_MEM_IMM:
      SetOpcode(f, o.imm.size != 1 ? 0x81 : (o.rm.memSize == 1 ? 0x80 : 0x83));
      BuildMemImmOperands(f, digit, o.rm, o.imm, bm);
      break;
    default:
      break;
  }
}

template <uint8_t BASE, uint8_t DIGIT>
void EncAlu(const CInsnOperands& o, CInsnCode& e) {
  AluWorker(o, e, BASE, DIGIT);
}

void EncTest(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  switch (o.form) {
    case FORM_REG_REG:
      SetOpcode(f, (uint8_t)(0x84 | WBitOfReg(o.reg1)));
      BuildRegRegOperands(f, o.reg2, o.reg1, bm, REXMODE_REG);
      break;
    case FORM_MEM_REG:
      SetOpcode(f, (uint8_t)(0x84 | WBitOfMem(o.rm.memSize)));
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    // TEST has no sign-extended one-byte immediate: the immediate takes the
    // operand's width (4 bytes for a 64-bit operand), also in an operand
    // block that did not go through validation.
    case FORM_REG_IMM: {
      const int size = GetRegisterSize(o.reg1);
      const CImmValue imm = ImmediateOfWidth(o.imm, size == 8 ? 4 : size);
      if (o.reg1 == XREG_AL) {
        SetOpcode(f, 0xA8);
        SetImmediate(f, imm);
      } else if (o.reg1 == XREG_AX || o.reg1 == XREG_EAX) {
        SetOperandSizePrefix(f, o.reg1 == XREG_AX ? 2 : 4, bm);
        SetOpcode(f, 0xA9);
        SetImmediate(f, imm);
      } else {
        SetOpcode(f, (uint8_t)(0xF6 | WBitOfReg(o.reg1)));
        BuildRegImmOperands(f, 0, o.reg1, imm, bm);
      }
      break;
    }
    case FORM_MEM_IMM: {
      const int size = o.rm.memSize;
      SetOpcode(f, (uint8_t)(0xF6 | WBitOfMem(size)));
      BuildMemImmOperands(f, 0, o.rm, ImmediateOfWidth(o.imm, size == 8 ? 4 : size), bm);
      break;
    }
    default:
      break;
  }
}

// The memory-offset form of MOV (A0..A3): accumulator and an absolute
// address, outside bit mode 64 (where the offset would be 8 bytes).
bool IsMoffsOperand(const CInsnOperands& o) {
  return o.bitMode != 64 && IsAccumulator(o.reg1) &&
         (o.rm.rmCode == ADDR32_ABS || o.rm.rmCode == ADDR16_ABS);
}

void BuildMoffs(CInsnEncoding& f, const CInsnOperands& o, uint8_t opcode8) {
  const int bm = o.bitMode;
  if (o.reg1 == XREG_AL) {
    SetOpcode(f, opcode8);
  } else {
    if (o.reg1 == XREG_RAX)
      f.rex = 0x48;
    else
      SetOperandSizePrefix(f, o.reg1 == XREG_AX ? 2 : 4, bm);
    SetOpcode(f, (uint8_t)(opcode8 + 1));
  }
  uint8_t seg = GetSegmentPrefix(o.rm.segment);
  if (seg) SetPrefix(f, seg);
  SetAddressSizePrefix(f, o.rm, bm);
  // The offset goes into the immediate bytes, with the width of the address
  // (the same bytes as the ModRM form's displacement of this address).
  CInsnEncoding scratch;
  scratch.Clear();
  SetModRmMemory(scratch, 0, o.rm);
  f.immLength = scratch.dispLength;
  for (int i = 0; i < scratch.dispLength && i < 4; ++i) f.immBytes[i] = scratch.dispBytes[i];
}

void EncMov(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  const int c1 = GetRegisterClass(o.reg1);
  const int c2 = GetRegisterClass(o.reg2);
  switch (o.form) {
    case FORM_REG_REG: {
      // Segment, control and debug register moves: no operand-size prefix;
      // REX.W when the general register is 64-bit.
      uint8_t op0 = 0, op1 = 0;
      uint32_t regField = 0, rmField = 0;
      if (c1 == RC_SEGMENT) { op1 = 0x8E; regField = o.reg1; rmField = o.reg2; }
      else if (c1 == RC_CONTROL) { op0 = 0x0F; op1 = 0x22; regField = o.reg1; rmField = o.reg2; }
      else if (c1 == RC_DEBUG) { op0 = 0x0F; op1 = 0x23; regField = o.reg1; rmField = o.reg2; }
      else if (c2 == RC_SEGMENT) { op1 = 0x8C; regField = o.reg2; rmField = o.reg1; }
      else if (c2 == RC_CONTROL) { op0 = 0x0F; op1 = 0x20; regField = o.reg2; rmField = o.reg1; }
      else if (c2 == RC_DEBUG) { op0 = 0x0F; op1 = 0x21; regField = o.reg2; rmField = o.reg1; }
      if (op1 != 0) {
        // A general register that receives a segment register takes the
        // operand size of its own width (MOV DX, FS is 66 8C E2; without
        // 0x66 it would write all of EDX).
        if (c2 == RC_SEGMENT && c1 != RC_SEGMENT && (c1 == RC_GP16 || c1 == RC_GP32))
          SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
        if (op0) SetOpcode(f, op0, op1); else SetOpcode(f, op1);
        if (IsReg64(o.reg1) || IsReg64(o.reg2)) SetRexRegReg(f, regField, rmField);
        AddRexRegReg(f, regField, rmField, bm);
        SetModRmRegister(f, regField, rmField);
      } else {
        SetOpcode(f, (uint8_t)(0x8A | WBitOfReg(o.reg1)));
        BuildRegRegOperands(f, o.reg1, o.reg2, bm, REXMODE_REG);
      }
      break;
    }
    case FORM_REG_MEM:
    case FORM_MEM_REG: {
      const bool load = o.form == FORM_REG_MEM;
      if (IsMoffsOperand(o)) {
        BuildMoffs(f, o, load ? 0xA0 : 0xA2);
        break;
      }
      if (c1 == RC_SEGMENT) {
        SetOpcode(f, load ? 0x8E : 0x8C);
        if (o.rm.memSize == 8) SetRexRegMem(f, o.reg1, o.rm);
      } else {
        SetOpcode(f, (uint8_t)((load ? 0x8A : 0x88) | WBitOfMem(o.rm.memSize)));
      }
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    }
    // The register or memory operand fixes the opcode (B0+r or B8+r, C6 or
    // C7) and the immediate's width, also in an operand block that did not
    // go through validation (MOV EAX with a one-byte immediate is B8 and
    // four bytes, not MOV AL). A memory operand without a size goes by the
    // immediate's size.
    case FORM_REG_IMM: {
      const int size = GetRegisterSize(o.reg1);
      SetOperandSizePrefix(f, size, bm);
      if (IsReg8(o.reg1)) {
        SetOpcode(f, OpcodePlusRegister(0xB0, o.reg1));
      } else {
        if (IsReg64(o.reg1)) SetRexReg(f, o.reg1);
        SetOpcode(f, OpcodePlusRegister(0xB8, o.reg1));
      }
      AddRexRegReg(f, 0, o.reg1, bm);
      SetImmediate(f, ImmediateOfWidth(o.imm, size));
      break;
    }
    case FORM_MEM_IMM: {
      const int size = o.rm.memSize;
      const bool sized = size == 1 || size == 2 || size == 4 || size == 8;
      SetOpcode(f, (sized ? size == 1 : o.imm.size == 1) ? 0xC6 : 0xC7);
      BuildMemImmOperands(f, 0, o.rm, ImmediateOfWidth(o.imm, size == 8 ? 4 : size), bm);
      break;
    }
    default:
      break;
  }
}

void EncXchg(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  switch (o.form) {
    case FORM_REG_REG: {
      // In bit mode 64 the byte 90 is NOP, which leaves the upper half of RAX
      // alone; XCHG EAX, EAX must clear it, so it takes the general form.
      const bool eaxEax64 = bm == 64 && o.reg1 == XREG_EAX && o.reg2 == XREG_EAX;
      if (o.reg1 == XREG_RAX) {
        SetOperandSizePrefix(f, GetRegisterSize(o.reg2), bm);
        SetRexReg(f, o.reg2);
        SetOpcode(f, OpcodePlusRegister(0x90, o.reg2));
        AddRexRegReg(f, 0, o.reg2, bm);
      } else if ((o.reg2 == XREG_AX || o.reg2 == XREG_EAX) && !eaxEax64) {
        SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
        SetOpcode(f, OpcodePlusRegister(0x90, o.reg1));
        AddRexRegReg(f, 0, o.reg1, bm);
      } else if (o.reg2 == XREG_RAX) {
        SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
        SetRexReg(f, o.reg1);
        SetOpcode(f, OpcodePlusRegister(0x90, o.reg1));
        AddRexRegReg(f, 0, o.reg1, bm);
      } else if ((o.reg1 == XREG_AX || o.reg1 == XREG_EAX) && !eaxEax64) {
        SetOperandSizePrefix(f, GetRegisterSize(o.reg2), bm);
        SetOpcode(f, OpcodePlusRegister(0x90, o.reg2));
        AddRexRegReg(f, 0, o.reg2, bm);
      } else {
        SetOpcode(f, (uint8_t)(0x86 | WBitOfReg(o.reg1)));
        BuildRegRegOperands(f, o.reg1, o.reg2, bm, REXMODE_REG);
      }
      break;
    }
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      SetOpcode(f, (uint8_t)(0x86 | WBitOfMem(o.rm.memSize)));
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    default:
      break;
  }
}

// XADD (0F C0), CMPXCHG (0F B0): the source register in ModRM.reg.
template <uint8_t OP>
void EncXaddFamily(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, (uint8_t)(OP | WBitOfReg(o.reg1)));
    BuildRegRegOperands(f, o.reg2, o.reg1, o.bitMode, REXMODE_REG);
  } else if (o.form == FORM_MEM_REG) {
    SetOpcode(f, 0x0F, (uint8_t)(OP | WBitOfMem(o.rm.memSize)));
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
  }
}

// One operand with an opcode extension: INC, DEC (FE/FF), NOT, NEG, MUL,
// IMUL, DIV, IDIV (F6/F7). Answers false for other forms.
bool UnaryWorker(const CInsnOperands& o, CInsnEncoding& f, uint8_t op8, uint8_t digit) {
  if (o.form == FORM_REG) {
    SetOpcode(f, (uint8_t)(op8 | WBitOfReg(o.reg1)));
    BuildRegDigitOperands(f, digit, o.reg1, o.bitMode);
    return true;
  }
  if (o.form == FORM_MEM) {
    SetOpcode(f, (uint8_t)(op8 | WBitOfMem(o.rm.memSize)));
    BuildMemDigitOperands(f, digit, o.rm, o.bitMode);
    return true;
  }
  return false;
}

template <uint8_t OP8, uint8_t DIGIT>
void EncUnary(const CInsnOperands& o, CInsnCode& e) {
  UnaryWorker(o, BeginFullForm(e), OP8, DIGIT);
}

void EncImul(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  if (UnaryWorker(o, f, 0xF6, 5)) return;
  const uint8_t immOp = o.imm.size == 1 ? 0x6B : 0x69;
  switch (o.form) {
    case FORM_REG_REG:
      SetOpcode(f, 0x0F, 0xAF);
      BuildRegRegOperands(f, o.reg1, o.reg2, bm, REXMODE_REG);
      break;
    case FORM_REG_MEM:
      SetOpcode(f, 0x0F, 0xAF);
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    case FORM_REG_IMM:
      SetOpcode(f, immOp);
      BuildRegRegOperands(f, o.reg1, o.reg1, bm, REXMODE_REG);
      SetImmediate(f, o.imm);
      break;
    case FORM_REG_REG_IMM:
      SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
      if (IsReg64(o.reg1)) SetRexRegReg(f, o.reg1, o.reg2);
      AddRexRegReg(f, o.reg1, o.reg2, bm);
      SetOpcode(f, immOp);
      SetModRmRegister(f, o.reg1, o.reg2);
      SetImmediate(f, o.imm);
      break;
    case FORM_REG_MEM_IMM:
      SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
      SetAddressSizePrefix(f, o.rm, bm);
      if (o.rm.memSize == 8) SetRexRegMem(f, o.reg1, o.rm);
      AddRexRegMem(f, o.reg1, o.rm, bm);
      SetOpcode(f, immOp);
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      SetImmediate(f, o.imm);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Bit, shift, extension and conditional instructions
// ---------------------------------------------------------------------------

// BT, BTS, BTR, BTC: 0F REGOP /r, or 0F BA /DIGIT ib.
template <uint8_t REGOP, uint8_t DIGIT>
void EncBitTest(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  switch (o.form) {
    case FORM_REG_REG:
      SetOpcode(f, 0x0F, REGOP);
      BuildRegRegOperands(f, o.reg2, o.reg1, bm, REXMODE_REG);
      break;
    case FORM_MEM_REG:
      SetOpcode(f, 0x0F, REGOP);
      BuildRegMemOperands(f, o.reg1, o.rm, bm, REXMODE_REG);
      break;
    case FORM_REG_IMM:
      SetOpcode(f, 0x0F, 0xBA);
      BuildRegImmOperands(f, DIGIT, o.reg1, o.imm, bm);
      break;
    case FORM_MEM_IMM:
      SetOpcode(f, 0x0F, 0xBA);
      BuildMemImmOperands(f, DIGIT, o.rm, o.imm, bm);
      break;
    default:
      break;
  }
}

// Register, register or register, memory with the destination in ModRM.reg:
// BSF, BSR, CMOVcc, MOVSXD, LAR, LSL. OP0 0 means a one-byte opcode OP1.
void RegRmWorker(const CInsnOperands& o, CInsnCode& e, uint8_t op0, uint8_t op1) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_REG && o.form != FORM_REG_MEM) return;
  if (op0) SetOpcode(f, op0, op1); else SetOpcode(f, op1);
  if (o.form == FORM_REG_REG)
    BuildRegRegOperands(f, o.reg1, o.reg2, o.bitMode, REXMODE_REG);
  else
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
}

template <uint8_t OP0, uint8_t OP1>
void EncRegRm(const CInsnOperands& o, CInsnCode& e) {
  RegRmWorker(o, e, OP0, OP1);
}

template <uint8_t CC>
void EncCmov(const CInsnOperands& o, CInsnCode& e) {
  RegRmWorker(o, e, 0x0F, (uint8_t)(0x40 + CC));
}

void EncBswap(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  // A 32-bit register in bit mode 16 needs the operand-size prefix.
  SetOperandSizePrefix(f, GetRegisterSize(o.reg1), o.bitMode);
  if (IsReg64(o.reg1)) SetRexReg(f, o.reg1);
  AddRexRegReg(f, 0, o.reg1, o.bitMode);
  SetOpcode(f, 0x0F, OpcodePlusRegister(0xC8, o.reg1));
}

template <uint8_t DIGIT>
void EncShift(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  switch (o.form) {
    case FORM_REG_REG:
      if (o.reg2 != XREG_CL) return;
      SetOpcode(f, (uint8_t)(0xD2 | WBitOfReg(o.reg1)));
      BuildRegRegOperands(f, DIGIT, o.reg1, bm, REXMODE_RM);
      break;
    case FORM_MEM_REG:
      if (o.reg1 != XREG_CL) return;
      SetOpcode(f, (uint8_t)(0xD2 | WBitOfMem(o.rm.memSize)));
      BuildRegMemOperands(f, DIGIT, o.rm, bm, REXMODE_RM);
      break;
    case FORM_REG_IMM:
      if (o.imm.value == 1) {
        SetOpcode(f, (uint8_t)(0xD0 | WBitOfReg(o.reg1)));
        BuildRegRegOperands(f, DIGIT, o.reg1, bm, REXMODE_RM);
      } else {
        SetOpcode(f, (uint8_t)(0xC0 | WBitOfReg(o.reg1)));
        BuildRegImmOperands(f, DIGIT, o.reg1, o.imm, bm);
      }
      break;
    case FORM_MEM_IMM:
      if (o.imm.value == 1) {
        SetOpcode(f, (uint8_t)(0xD0 | WBitOfMem(o.rm.memSize)));
        BuildRegMemOperands(f, DIGIT, o.rm, bm, REXMODE_RM);
      } else {
        SetOpcode(f, (uint8_t)(0xC0 | WBitOfMem(o.rm.memSize)));
        BuildMemImmOperands(f, DIGIT, o.rm, o.imm, bm);
      }
      break;
    default:
      break;
  }
}

// SHLD (0F A4 / 0F A5), SHRD (0F AC / 0F AD).
template <uint8_t OPIMM, uint8_t OPCL>
void EncDoubleShift(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const int bm = o.bitMode;
  const bool byImm = o.form == FORM_REG_REG_IMM || o.form == FORM_MEM_REG_IMM;
  const bool byCl = o.form == FORM_REG_REG_REG || o.form == FORM_MEM_REG_REG;
  if (byImm && o.imm.size != 1) return;
  if (byCl && o.GetReg3() != XREG_CL) return;
  switch (o.form) {
    case FORM_REG_REG_IMM:
    case FORM_REG_REG_REG:
      SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
      if (IsReg64(o.reg1)) SetRexRegReg(f, o.reg2, o.reg1);
      AddRexRegReg(f, o.reg2, o.reg1, bm);
      SetOpcode(f, 0x0F, byImm ? OPIMM : OPCL);
      SetModRmRegister(f, o.reg2, o.reg1);
      break;
    case FORM_MEM_REG_IMM:
    case FORM_MEM_REG_REG:
      SetOperandSizePrefix(f, GetRegisterSize(o.reg1), bm);
      SetAddressSizePrefix(f, o.rm, bm);
      if (o.rm.memSize == 8) SetRexRegMem(f, o.reg1, o.rm);
      AddRexRegMem(f, o.reg1, o.rm, bm);
      SetOpcode(f, 0x0F, byImm ? OPIMM : OPCL);
      SetModRmMemoryWithSegment(f, o.reg1, o.rm);
      break;
    default:
      return;
  }
  if (byImm) SetImmediate(f, o.imm);
}

// MOVSX (0F BE / 0F BF), MOVZX (0F B6 / 0F B7).
template <uint8_t OPBYTE, uint8_t OPWORD>
void EncMovExtend(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG) {
    SetOpcode(f, 0x0F, IsReg8(o.reg2) ? OPBYTE : OPWORD);
    BuildRegRegOperands(f, o.reg1, o.reg2, o.bitMode, REXMODE_REG);
  } else if (o.form == FORM_REG_MEM) {
    SetOpcode(f, 0x0F, o.rm.memSize == 1 ? OPBYTE : OPWORD);
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_REG);
  }
}

template <uint8_t CC>
void EncSetcc(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG) {
    SetOpcode(f, 0x0F, (uint8_t)(0x90 + CC));
    BuildRegDigitOperands(f, 0, o.reg1, o.bitMode);
  } else if (o.form == FORM_MEM) {
    SetOpcode(f, 0x0F, (uint8_t)(0x90 + CC));
    BuildMemDigitOperands(f, 0, o.rm, o.bitMode);
  }
}

// ---------------------------------------------------------------------------
// Control transfer and stack instructions
// ---------------------------------------------------------------------------

// Register or memory operand through FF /DIGIT (near CALL, JMP).
bool IndirectWorker(const CInsnOperands& o, CInsnEncoding& f, uint8_t digit) {
  if (o.form == FORM_REG) {
    SetOpcode(f, 0xFF);
    BuildRegDigitOperands(f, digit, o.reg1, o.bitMode);
    return true;
  }
  if (o.form == FORM_MEM) {
    SetOpcode(f, 0xFF);
    BuildMemDigitOperands(f, digit, o.rm, o.bitMode);
    return true;
  }
  return false;
}

void EncCall(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (IndirectWorker(o, f, 2)) return;
  if (o.form == FORM_REL) {
    BuildRelativeOperand(f, o.imm, o.bitMode);
    SetOpcode(f, 0xE8);
  }
}

void EncJmp(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (IndirectWorker(o, f, 4)) return;
  if (o.form == FORM_REL) {
    BuildRelativeOperand(f, o.imm, o.bitMode);
    SetOpcode(f, o.imm.size == 1 ? 0xEB : 0xE9);
  }
}

// Far CALL (9A, FF /3) and far JMP (EA, FF /5).
template <uint8_t OPDIRECT, uint8_t DIGIT>
void EncFar(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_MEM) {
    SetOpcode(f, 0xFF);
    BuildMemDigitOperands(f, DIGIT, o.rm, o.bitMode);
  } else if (o.form == FORM_FAR) {
    SetOperandSizePrefix(f, o.rm.disp.size, o.bitMode);
    SetOpcode(f, OPDIRECT);
    // Offset in the displacement bytes, then the 16-bit selector.
    const int n = o.rm.disp.size;
    if (n == 1 || n == 2 || n == 4) {
      StoreValueBytes(o.rm.disp, f.dispBytes);
      f.dispLength = (uint8_t)n;
    }
    f.immLength = 2;
    f.immBytes[0] = (uint8_t)(o.imm.value & 0xFF);
    f.immBytes[1] = (uint8_t)((o.imm.value >> 8) & 0xFF);
  }
}

template <uint8_t CC>
void EncJcc(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REL) return;
  BuildRelativeOperand(f, o.imm, o.bitMode);
  if (o.imm.size == 1)
    SetOpcode(f, (uint8_t)(0x70 + CC));
  else
    SetOpcode(f, 0x0F, (uint8_t)(0x80 + CC));
}

// LOOPcc, JCXZ, JECXZ: opcode and one displacement byte. CTR names the
// counter register that the name asks for; 0x67 selects it where the bit
// mode's own counter is another (CX for JCXZ, ECX for JECXZ).
enum { CTR_NONE = 0, CTR_CX = 1, CTR_ECX = 2 };
template <uint8_t OP, int CTR>
void EncShortBranch(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REL) return;
  if ((CTR == CTR_CX && o.bitMode == 32) || (CTR == CTR_ECX && (o.bitMode == 16 || o.bitMode == 64)))
    SetPrefix(f, 0x67);
  SetOpcodeImm8(f, OP, (uint8_t)(o.imm.value & 0xFF));
}

// RET (C3 / C2 iw), RETF (CB / CA iw).
template <uint8_t OPSHORT, uint8_t OPIMM>
void EncRet(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    SetShortForm(e, 0, 1, OPSHORT);
  } else if (o.form == FORM_IMM) {
    CInsnEncoding& f = BeginFullForm(e);
    BuildRelativeOperand(f, o.imm, o.bitMode);
    f.opSizePrefix = 0;
    SetOpcode(f, OPIMM);
  }
}

void EncInt(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  const uint8_t value = (uint8_t)(o.imm.value & 0xFF);
  if (value == 3)
    SetOpcode(f, 0xCC);
  else
    SetOpcodeImm8(f, 0xCD, value);
}

void EncEnter(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  SetOpcode(f, 0xC8);
  f.immLength = 3;
  f.immBytes[0] = (uint8_t)(o.imm.value & 0xFF);
  f.immBytes[1] = (uint8_t)((o.imm.value >> 8) & 0xFF);
  f.immBytes[2] = (uint8_t)(o.imm2.value & 0xFF);
}

// Segment register push and pop bytes; false when the register has none.
bool SegmentStackBytes(CInsnEncoding& f, uint32_t reg, bool push) {
  switch (reg) {
    case XREG_ES: SetOpcode(f, push ? 0x06 : 0x07); return true;
    case XREG_CS: if (!push) return false; SetOpcode(f, 0x0E); return true;
    case XREG_SS: SetOpcode(f, push ? 0x16 : 0x17); return true;
    case XREG_DS: SetOpcode(f, push ? 0x1E : 0x1F); return true;
    case XREG_FS: SetOpcode(f, 0x0F, push ? 0xA0 : 0xA1); return true;
    case XREG_GS: SetOpcode(f, 0x0F, push ? 0xA8 : 0xA9); return true;
    default: return false;
  }
}

void StackRegister(CInsnEncoding& f, const CInsnOperands& o, uint8_t base) {
  SetOperandSizePrefix(f, GetRegisterSize(o.reg1), o.bitMode);
  if (IsReg64(o.reg1)) SetRexReg(f, o.reg1);
  AddRexRegReg(f, 0, o.reg1, o.bitMode);
  SetOpcode(f, OpcodePlusRegister(base, o.reg1));
}

void EncPush(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  switch (o.form) {
    case FORM_REG:
      if (!SegmentStackBytes(f, o.reg1, true)) StackRegister(f, o, 0x50);
      break;
    case FORM_MEM:
      SetOpcode(f, 0xFF);
      BuildMemDigitOperands(f, 6, o.rm, o.bitMode);
      break;
    case FORM_IMM:
      BuildRelativeOperand(f, o.imm, o.bitMode);
      SetOpcode(f, o.imm.size == 1 ? 0x6A : 0x68);
      break;
    default:
      break;
  }
}

void EncPop(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  switch (o.form) {
    case FORM_REG:
      if (!SegmentStackBytes(f, o.reg1, false)) StackRegister(f, o, 0x58);
      break;
    case FORM_MEM:
      SetOpcode(f, 0x8F);
      BuildMemDigitOperands(f, 0, o.rm, o.bitMode);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// String instructions that share their names with SSE2 forms, system and
// memory-only instructions, IN and OUT
// ---------------------------------------------------------------------------

// String instructions and XLAT: the fixed bytes, with the prefixes that the
// operand block's memory operand asks for. rm.segment overrides the segment
// of the source (DS:ESI, DS:EBX+AL); an addressing-form code or a general
// register in rm.rmCode gives the address size of the index registers (a
// 16-bit form in 32-bit code is 0x67: SI, DI and BX in place of ESI, EDI and
// EBX; EDI in 64-bit code is 0x67: EDI, ESI and ECX in place of RDI, RSI and
// RCX). Without either the instruction is the fixed encoding alone.
void StringWorker(const CInsnOperands& o, CInsnCode& e, int prefixKind, uint8_t opcode) {
  const uint8_t size = FixedPrefixByte(prefixKind, o.bitMode);
  const uint8_t seg = GetSegmentPrefix(o.rm.segment);
  const bool addressed = IsAddrForm(o.rm.rmCode) || IsGeneralRegisterClass(GetRegisterClass(o.rm.rmCode));
  if (!seg && !addressed) {
    SetShortForm(e, size, 1, opcode);
    return;
  }
  CInsnEncoding& f = BeginFullForm(e);
  if (size >= 0x40 && size <= 0x4F)
    f.rex = size;
  else if (size)
    SetPrefix(f, size);
  if (seg) SetPrefix(f, seg);
  if (addressed) SetAddressSizePrefix(f, o.rm, o.bitMode);
  SetOpcode(f, opcode);
}

template <int P, uint8_t OP>
void EncString(const CInsnOperands& o, CInsnCode& e) {
  StringWorker(o, e, P, OP);
}

// CMPSD: the string form A7, or F2 0F C2 /r ib.
void EncCmpsd(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    StringWorker(o, e, FIXPFX_SIZE32, 0xA7);
    return;
  }
  if (o.form != FORM_REG_REG_IMM && o.form != FORM_REG_MEM_IMM) return;
  CInsnEncoding& f = BeginFullForm(e);
  SetMandatoryPrefix(f, 0xF2);
  SetOpcode(f, 0x0F, 0xC2);
  if (o.form == FORM_REG_REG_IMM)
    SetModRmRegister(f, o.reg1, o.reg2);
  else
    BuildPlainMemOperand(f, o.reg1, o.rm, o.bitMode);
  SetImmediate(f, o.imm);
}

// MOVSD: the string form A5, or F2 0F 10 / 11 /r.
void EncMovsd(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    StringWorker(o, e, FIXPFX_SIZE32, 0xA5);
    return;
  }
  if (o.form != FORM_REG_REG && o.form != FORM_REG_MEM && o.form != FORM_MEM_REG) return;
  CInsnEncoding& f = BeginFullForm(e);
  SetMandatoryPrefix(f, 0xF2);
  SetOpcode(f, 0x0F, o.form == FORM_MEM_REG ? 0x11 : 0x10);
  if (o.form == FORM_REG_REG)
    SetModRmRegister(f, o.reg1, o.reg2);
  else
    BuildPlainMemOperand(f, o.reg1, o.rm, o.bitMode);
}

// SGDT, SIDT, LGDT, LIDT: 0F 01 /DIGIT on the memory operand, any form word.
template <uint8_t DIGIT>
void EncDescriptorTable(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  SetOpcode(f, 0x0F, 0x01);
  BuildPlainMemOperand(f, DIGIT, o.rm, o.bitMode);
}

// INVLPG, CLFLUSH, CMPXCHG8B, CMPXCHG16B: only for their one memory size.
template <uint8_t OP1, uint8_t DIGIT, int SIZE>
void EncSizedMemory(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.rm.memSize != SIZE || !HasMemoryOperand(o.rm)) return;
  if (SIZE == 16) SetRexMem(f, o.rm);
  SetOpcode(f, 0x0F, OP1);
  BuildPlainMemOperand(f, DIGIT, o.rm, o.bitMode);
}

// SLDT, STR, LLDT, LTR, VERR, VERW (0F 00 /d) and SMSW, LMSW (0F 01 /d).
// NO66: VERR and VERW drop the operand-size prefix in bit modes 32 and 64.
template <uint8_t OP1, uint8_t DIGIT, bool NO66>
void EncSystemRegister(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG)
    BuildRegDigitOperands(f, DIGIT, o.reg1, o.bitMode);
  else if (o.form == FORM_MEM)
    BuildMemDigitOperands(f, DIGIT, o.rm, o.bitMode);
  else
    return;
  SetOpcode(f, 0x0F, OP1);
  if (NO66 && (o.bitMode == 32 || o.bitMode == 64)) f.opSizePrefix = 0;
}

template <uint8_t DIGIT>
void EncPrefetch(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  SetOpcode(f, 0x0F, 0x18);
  BuildMemDigitOperands(f, DIGIT, o.rm, o.bitMode);
}

void EncNop(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    SetShortForm(e, 0, 1, 0x90);
  } else if (o.form == FORM_REG) {
    CInsnEncoding& f = BeginFullForm(e);
    SetOpcode(f, 0x0F, 0x1F);
    BuildRegDigitOperands(f, 0, o.reg1, o.bitMode);
  } else if (o.form == FORM_MEM) {
    CInsnEncoding& f = BeginFullForm(e);
    SetOpcode(f, 0x0F, 0x1F);
    BuildMemDigitOperands(f, 0, o.rm, o.bitMode);
  }
}

// LEA, LDS, LES, LSS, LFS, LGS, BOUND, MOVNTI: register and memory, any
// form word. OP0 0 means a one-byte opcode OP1.
template <uint8_t OP0, uint8_t OP1, int REXMODE>
void EncAddressLoad(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  if (OP0) SetOpcode(f, OP0, OP1); else SetOpcode(f, OP1);
  BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE);
}

void EncArpl(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG_REG)
    BuildRegRegOperands(f, o.reg2, o.reg1, o.bitMode, REXMODE_NONE);
  else if (o.form == FORM_MEM_REG)
    BuildRegMemOperands(f, o.reg1, o.rm, o.bitMode, REXMODE_NONE);
  else
    return;
  SetOpcode(f, 0x63);
  if (o.bitMode == 32 || o.bitMode == 64) f.opSizePrefix = 0;
}

// IN (EC/ED, E4/E5 ib) and OUT (EE/EF, E6/E7 ib); reg1 is the accumulator.
template <uint8_t OPDX, uint8_t OPIMM>
void EncPort(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form != FORM_REG_REG && o.form != FORM_REG_IMM) return;
  const uint8_t op = o.form == FORM_REG_REG ? OPDX : OPIMM;
  if (o.reg1 == XREG_AL) {
    SetOpcode(f, op);
  } else if (o.reg1 == XREG_AX || o.reg1 == XREG_EAX) {
    SetOperandSizePrefix(f, o.reg1 == XREG_AX ? 2 : 4, o.bitMode);
    SetOpcode(f, (uint8_t)(op + 1));
  } else {
    return;
  }
  if (o.form == FORM_REG_IMM) SetImmediate(f, o.imm);
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

constexpr int S16 = FIXPFX_SIZE16;
constexpr int S32 = FIXPFX_SIZE32;
constexpr int RW = FIXPFX_REXW;
constexpr int NP = FIXPFX_NONE;

const EncoderEntry kGeneral[] = {
    {0x40000001, EncFixed<NP, 1, 0x37>},              // AAA
    {0x40000002, EncAsciiAdjust<0xD5>},               // AAD
    {0x40000003, EncAsciiAdjust<0xD4>},               // AAM
    {0x40000004, EncFixed<NP, 1, 0x3F>},              // AAS
    {0x40000005, EncAlu<0x10, 2>},                    // ADC
    {0x40000006, EncAlu<0x00, 0>},                    // ADD
    {0x40000007, EncAlu<0x20, 4>},                    // AND
    {0x40000008, EncArpl},                            // ARPL
    {0x40000010, EncAddressLoad<0, 0x62, REXMODE_NONE>},  // BOUND
    {0x40000011, EncRegRm<0x0F, 0xBC>},               // BSF
    {0x40000012, EncRegRm<0x0F, 0xBD>},               // BSR
    {0x40000013, EncBswap},                           // BSWAP
    {0x40000014, EncBitTest<0xA3, 4>},                // BT
    {0x40000015, EncBitTest<0xBB, 7>},                // BTC
    {0x40000016, EncBitTest<0xB3, 6>},                // BTR
    {0x40000017, EncBitTest<0xAB, 5>},                // BTS
    {0x40000020, EncCall},                            // CALL
    {0x40000021, EncFar<0x9A, 3>},                    // CALL far
    {0x40000022, EncFixed<S16, 1, 0x98>},             // CBW
    {0x40000023, EncFixed<S32, 1, 0x98>},             // CWDE
    {0x40000024, EncFixed<RW, 1, 0x98>},              // CDQE
    {0x40000025, EncFixed<NP, 1, 0xF8>},              // CLC
    {0x40000026, EncFixed<NP, 1, 0xFC>},              // CLD
    {0x40000027, EncSizedMemory<0xAE, 7, 1>},         // CLFLUSH
    {0x40000028, EncFixed<NP, 1, 0xFA>},              // CLI
    {0x40000029, EncFixed<NP, 2, 0x0F, 0x06>},        // CLTS
    {0x4000002A, EncFixed<NP, 1, 0xF5>},              // CMC
    {0x4000002B, EncCmov<0x7>},                       // CMOVA
    {0x4000002C, EncCmov<0x3>},                       // CMOVAE
    {0x4000002D, EncCmov<0x2>},                       // CMOVB
    {0x4000002E, EncCmov<0x6>},                       // CMOVBE
    {0x4000002F, EncCmov<0x2>},                       // CMOVC
    {0x40000030, EncCmov<0x4>},                       // CMOVE
    {0x40000031, EncCmov<0xF>},                       // CMOVG
    {0x40000032, EncCmov<0xD>},                       // CMOVGE
    {0x40000033, EncCmov<0xC>},                       // CMOVL
    {0x40000034, EncCmov<0xE>},                       // CMOVLE
    {0x40000035, EncCmov<0x6>},                       // CMOVNA
    {0x40000036, EncCmov<0x2>},                       // CMOVNAE
    {0x40000037, EncCmov<0x3>},                       // CMOVNB
    {0x40000038, EncCmov<0x7>},                       // CMOVNBE
    {0x40000039, EncCmov<0x3>},                       // CMOVNC
    {0x4000003A, EncCmov<0x5>},                       // CMOVNE
    {0x4000003B, EncCmov<0xE>},                       // CMOVNG
    {0x4000003C, EncCmov<0xC>},                       // CMOVNGE
    {0x4000003D, EncCmov<0xD>},                       // CMOVNL
    {0x4000003E, EncCmov<0xF>},                       // CMOVNLE
    {0x4000003F, EncCmov<0x1>},                       // CMOVNO
    {0x40000040, EncCmov<0xB>},                       // CMOVNP
    {0x40000041, EncCmov<0x9>},                       // CMOVNS
    {0x40000042, EncCmov<0x5>},                       // CMOVNZ
    {0x40000043, EncCmov<0x0>},                       // CMOVO
    {0x40000044, EncCmov<0xA>},                       // CMOVP
    {0x40000045, EncCmov<0xA>},                       // CMOVPE
    {0x40000046, EncCmov<0xB>},                       // CMOVPO
    {0x40000047, EncCmov<0x8>},                       // CMOVS
    {0x40000048, EncCmov<0x4>},                       // CMOVZ
    {0x40000049, EncAlu<0x38, 7>},                    // CMP
    {0x4000004A, EncString<NP, 0xA6>},                // CMPSB
    {0x4000004B, EncString<S16, 0xA7>},               // CMPSW
    {0x4000004C, EncCmpsd},                           // CMPSD
    {0x4000004D, EncString<RW, 0xA7>},                // CMPSQ
    {0x4000004E, EncXaddFamily<0xB0>},                // CMPXCHG
    {0x4000004F, EncSizedMemory<0xC7, 1, 8>},         // CMPXCHG8B
    {0x40000050, EncSizedMemory<0xC7, 1, 16>},        // CMPXCHG16B
    {0x40000051, EncFixed<NP, 2, 0x0F, 0xA2>},        // CPUID
    {0x40000052, EncFixed<S16, 1, 0x99>},             // CWD
    {0x40000053, EncFixed<S32, 1, 0x99>},             // CDQ
    {0x40000054, EncFixed<RW, 1, 0x99>},              // CQO
    {0x40000070, EncFixed<NP, 1, 0x27>},              // DAA
    {0x40000071, EncFixed<NP, 1, 0x2F>},              // DAS
    {0x40000072, EncUnary<0xFE, 1>},                  // DEC
    {0x40000073, EncUnary<0xF6, 6>},                  // DIV
    {0x40000080, EncEnter},                           // ENTER
    {0x40000090, EncFixed<NP, 1, 0xF4>},              // HLT
    {0x40000100, EncUnary<0xF6, 7>},                  // IDIV
    {0x40000101, EncImul},                            // IMUL
    {0x40000102, EncPort<0xEC, 0xE4>},                // IN
    {0x40000103, EncUnary<0xFE, 0>},                  // INC
    {0x40000104, EncString<NP, 0x6C>},                // INSB
    {0x40000105, EncString<S16, 0x6D>},               // INSW
    {0x40000106, EncString<S32, 0x6D>},               // INSD
    {0x40000107, EncInt},                             // INT
    {0x40000108, EncFixed<NP, 1, 0xCE>},              // INTO
    {0x40000109, EncFixed<NP, 2, 0x0F, 0x08>},        // INVD
    {0x4000010A, EncSizedMemory<0x01, 7, 1>},         // INVLPG
    {0x4000010B, EncFixed<S16, 1, 0xCF>},             // IRET
    {0x4000010C, EncFixed<S32, 1, 0xCF>},             // IRETD
    {0x4000010D, EncFixed<RW, 1, 0xCF>},              // IRETQ
    {0x40000120, EncJcc<0x7>},                        // JA
    {0x40000121, EncJcc<0x3>},                        // JAE
    {0x40000122, EncJcc<0x2>},                        // JB
    {0x40000123, EncJcc<0x6>},                        // JBE
    {0x40000124, EncJcc<0x2>},                        // JC
    {0x40000125, EncJcc<0x4>},                        // JE
    {0x40000126, EncJcc<0xF>},                        // JG
    {0x40000127, EncJcc<0xD>},                        // JGE
    {0x40000128, EncJcc<0xC>},                        // JL
    {0x40000129, EncJcc<0xE>},                        // JLE
    {0x4000012A, EncJcc<0x6>},                        // JNA
    {0x4000012B, EncJcc<0x2>},                        // JNAE
    {0x4000012C, EncJcc<0x3>},                        // JNB
    {0x4000012D, EncJcc<0x7>},                        // JNBE
    {0x4000012E, EncJcc<0x3>},                        // JNC
    {0x4000012F, EncJcc<0x5>},                        // JNE
    {0x40000130, EncJcc<0xE>},                        // JNG
    {0x40000131, EncJcc<0xC>},                        // JNGE
    {0x40000132, EncJcc<0xD>},                        // JNL
    {0x40000133, EncJcc<0xF>},                        // JNLE
    {0x40000134, EncJcc<0x1>},                        // JNO
    {0x40000135, EncJcc<0xB>},                        // JNP
    {0x40000136, EncJcc<0x9>},                        // JNS
    {0x40000137, EncJcc<0x5>},                        // JNZ
    {0x40000138, EncJcc<0x0>},                        // JO
    {0x40000139, EncJcc<0xA>},                        // JP
    {0x4000013A, EncJcc<0xA>},                        // JPE
    {0x4000013B, EncJcc<0xB>},                        // JPO
    {0x4000013C, EncJcc<0x8>},                        // JS
    {0x4000013D, EncJcc<0x4>},                        // JZ
    {0x4000013E, EncShortBranch<0xE3, CTR_CX>},       // JCXZ
    {0x4000013F, EncShortBranch<0xE3, CTR_ECX>},      // JECXZ
    {0x40000141, EncJmp},                             // JMP
    {0x40000142, EncFar<0xEA, 5>},                    // JMP far
    {0x40000160, EncFixed<NP, 1, 0x9F>},              // LAHF
    {0x40000161, EncRegRm<0x0F, 0x02>},               // LAR
    {0x40000162, EncAddressLoad<0, 0xC5, REXMODE_NONE>},     // LDS
    {0x40000163, EncAddressLoad<0x0F, 0xB2, REXMODE_REG>},   // LSS
    {0x40000164, EncAddressLoad<0, 0xC4, REXMODE_NONE>},     // LES
    {0x40000165, EncAddressLoad<0x0F, 0xB4, REXMODE_REG>},   // LFS
    {0x40000166, EncAddressLoad<0x0F, 0xB5, REXMODE_REG>},   // LGS
    {0x40000167, EncAddressLoad<0, 0x8D, REXMODE_REG>},      // LEA
    {0x40000168, EncFixed<NP, 1, 0xC9>},              // LEAVE
    {0x40000169, EncFixed<NP, 3, 0x0F, 0xAE, 0xE8>},  // LFENCE
    {0x4000016A, EncDescriptorTable<2>},              // LGDT
    {0x4000016B, EncDescriptorTable<3>},              // LIDT
    {0x4000016C, EncSystemRegister<0x00, 2, false>},  // LLDT
    {0x4000016D, EncSystemRegister<0x01, 6, false>},  // LMSW
    {0x4000016E, EncFixed<NP, 1, 0xF0>},              // LOCK
    {0x4000016F, EncString<NP, 0xAC>},                // LODSB
    {0x40000170, EncString<S16, 0xAD>},               // LODSW
    {0x40000171, EncString<S32, 0xAD>},               // LODSD
    {0x40000172, EncString<RW, 0xAD>},                // LODSQ
    {0x40000173, EncShortBranch<0xE2, CTR_NONE>},     // LOOP
    {0x40000174, EncShortBranch<0xE1, CTR_NONE>},     // LOOPE
    {0x40000175, EncShortBranch<0xE1, CTR_NONE>},     // LOOPZ
    {0x40000176, EncShortBranch<0xE0, CTR_NONE>},     // LOOPNE
    {0x40000177, EncShortBranch<0xE0, CTR_NONE>},     // LOOPNZ
    {0x40000178, EncRegRm<0x0F, 0x03>},               // LSL
    {0x40000179, EncSystemRegister<0x00, 3, false>},  // LTR
    {0x40000190, EncFixed<NP, 3, 0x0F, 0xAE, 0xF0>},  // MFENCE
    {0x40000191, EncFixed<NP, 3, 0x0F, 0x01, 0xC8>},  // MONITOR
    {0x40000192, EncMov},                             // MOV
    {0x40000193, EncAddressLoad<0x0F, 0xC3, REXMODE_REG>},   // MOVNTI
    {0x40000194, EncString<NP, 0xA4>},                // MOVSB
    {0x40000195, EncString<S16, 0xA5>},               // MOVSW
    {0x40000196, EncMovsd},                           // MOVSD
    {0x40000197, EncString<RW, 0xA5>},                // MOVSQ
    {0x40000198, EncMovExtend<0xBE, 0xBF>},           // MOVSX
    {0x40000199, EncRegRm<0, 0x63>},                  // MOVSXD
    {0x4000019A, EncMovExtend<0xB6, 0xB7>},           // MOVZX
    {0x4000019B, EncUnary<0xF6, 4>},                  // MUL
    {0x4000019C, EncFixed<NP, 3, 0x0F, 0x01, 0xC9>},  // MWAIT
    {0x40000210, EncUnary<0xF6, 3>},                  // NEG
    {0x40000211, EncNop},                             // NOP
    {0x40000212, EncUnary<0xF6, 2>},                  // NOT
    {0x40000220, EncAlu<0x08, 1>},                    // OR
    {0x40000221, EncPort<0xEE, 0xE6>},                // OUT
    {0x40000222, EncString<NP, 0x6E>},                // OUTSB
    {0x40000223, EncString<S16, 0x6F>},               // OUTSW
    {0x40000224, EncString<S32, 0x6F>},               // OUTSD
    {0x40000240, EncFixed<NP, 2, 0xF3, 0x90>},        // PAUSE
    {0x40000241, EncPop},                             // POP
    {0x40000242, EncFixed<S16, 1, 0x61>},             // POPA
    {0x40000243, EncFixed<S32, 1, 0x61>},             // POPAD
    {0x40000244, EncFixed<S16, 1, 0x9D>},             // POPF
    {0x40000245, EncFixed<S32, 1, 0x9D>},             // POPFD
    {0x40000246, EncFixed<RW, 1, 0x9D>},              // POPFQ
    {0x40000247, EncPrefetch<0>},                     // PREFETCHNTA
    {0x40000248, EncPrefetch<1>},                     // PREFETCHT0
    {0x40000249, EncPrefetch<2>},                     // PREFETCHT1
    {0x4000024A, EncPrefetch<3>},                     // PREFETCHT2
    {0x4000024B, EncPush},                            // PUSH
    {0x4000024C, EncFixed<S16, 1, 0x60>},             // PUSHA
    {0x4000024D, EncFixed<S32, 1, 0x60>},             // PUSHAD
    {0x4000024E, EncFixed<S16, 1, 0x9C>},             // PUSHF
    {0x4000024F, EncFixed<S32, 1, 0x9C>},             // PUSHFD
    {0x40000250, EncFixed<NP, 1, 0x9C>},              // PUSHFQ
    {0x40000260, EncShift<2>},                        // RCL
    {0x40000261, EncShift<3>},                        // RCR
    {0x40000262, EncShift<0>},                        // ROL
    {0x40000263, EncShift<1>},                        // ROR
    {0x40000264, EncFixed<NP, 2, 0x0F, 0x32>},        // RDMSR
    {0x40000265, EncFixed<NP, 2, 0x0F, 0x33>},        // RDPMC
    {0x40000266, EncFixed<NP, 2, 0x0F, 0x31>},        // RDTSC
    {0x40000267, EncFixed<NP, 3, 0x0F, 0x01, 0xF9>},  // RDTSCP
    {0x4000026D, EncRet<0xC3, 0xC2>},                 // RET
    {0x4000026E, EncRet<0xCB, 0xCA>},                 // RETF
    {0x4000026F, EncFixed<NP, 2, 0x0F, 0xAA>},        // RSM
    {0x40000280, EncFixed<NP, 1, 0x9E>},              // SAHF
    {0x40000281, EncShift<4>},                        // SAL
    {0x40000282, EncShift<7>},                        // SAR
    {0x40000283, EncShift<4>},                        // SHL
    {0x40000284, EncShift<5>},                        // SHR
    {0x40000285, EncAlu<0x18, 3>},                    // SBB
    {0x40000286, EncString<NP, 0xAE>},                // SCASB
    {0x40000287, EncString<S16, 0xAF>},               // SCASW
    {0x40000288, EncString<S32, 0xAF>},               // SCASD
    {0x40000289, EncString<RW, 0xAF>},                // SCASQ
    {0x4000028B, EncSetcc<0x0>},                      // SETO
    {0x4000028C, EncSetcc<0x1>},                      // SETNO
    {0x4000028D, EncSetcc<0x2>},                      // SETB
    {0x4000028E, EncSetcc<0x2>},                      // SETC
    {0x4000028F, EncSetcc<0x2>},                      // SETNAE
    {0x40000290, EncSetcc<0x3>},                      // SETAE
    {0x40000291, EncSetcc<0x3>},                      // SETNB
    {0x40000292, EncSetcc<0x3>},                      // SETNC
    {0x40000293, EncSetcc<0x4>},                      // SETE
    {0x40000294, EncSetcc<0x4>},                      // SETZ
    {0x40000295, EncSetcc<0x5>},                      // SETNE
    {0x40000296, EncSetcc<0x5>},                      // SETNZ
    {0x40000297, EncSetcc<0x6>},                      // SETBE
    {0x40000298, EncSetcc<0x6>},                      // SETNA
    {0x40000299, EncSetcc<0x7>},                      // SETA
    {0x4000029A, EncSetcc<0x7>},                      // SETNBE
    {0x4000029B, EncSetcc<0x8>},                      // SETS
    {0x4000029C, EncSetcc<0x9>},                      // SETNS
    {0x4000029D, EncSetcc<0xA>},                      // SETP
    {0x4000029E, EncSetcc<0xA>},                      // SETPE
    {0x4000029F, EncSetcc<0xB>},                      // SETNP
    {0x40000300, EncSetcc<0xB>},                      // SETPO
    {0x40000301, EncSetcc<0xC>},                      // SETL
    {0x40000302, EncSetcc<0xC>},                      // SETNGE
    {0x40000303, EncSetcc<0xD>},                      // SETGE
    {0x40000304, EncSetcc<0xD>},                      // SETNL
    {0x40000305, EncSetcc<0xE>},                      // SETLE
    {0x40000306, EncSetcc<0xE>},                      // SETNG
    {0x40000307, EncSetcc<0xF>},                      // SETG
    {0x40000308, EncSetcc<0xF>},                      // SETNLE
    {0x40000309, EncFixed<NP, 3, 0x0F, 0xAE, 0xF8>},  // SFENCE
    {0x4000030A, EncDescriptorTable<0>},              // SGDT
    {0x4000030B, EncDoubleShift<0xA4, 0xA5>},         // SHLD
    {0x4000030C, EncDoubleShift<0xAC, 0xAD>},         // SHRD
    {0x4000030D, EncDescriptorTable<1>},              // SIDT
    {0x4000030E, EncSystemRegister<0x00, 0, false>},  // SLDT
    {0x4000030F, EncSystemRegister<0x01, 4, false>},  // SMSW
    {0x40000310, EncFixed<NP, 1, 0xF9>},              // STC
    {0x40000311, EncFixed<NP, 1, 0xFD>},              // STD
    {0x40000312, EncFixed<NP, 1, 0xFB>},              // STI
    {0x40000313, EncString<NP, 0xAA>},                // STOSB
    {0x40000314, EncString<S16, 0xAB>},               // STOSW
    {0x40000315, EncString<S32, 0xAB>},               // STOSD
    {0x40000316, EncString<RW, 0xAB>},                // STOSQ
    {0x40000317, EncSystemRegister<0x00, 1, false>},  // STR
    {0x40000318, EncAlu<0x28, 5>},                    // SUB
    {0x40000319, EncFixed<NP, 3, 0x0F, 0x01, 0xF8>},  // SWAPGS
    {0x4000031A, EncFixed<NP, 2, 0x0F, 0x05>},        // SYSCALL
    {0x4000031B, EncFixed<NP, 2, 0x0F, 0x34>},        // SYSENTER
    {0x4000031C, EncFixed<FIXPFX_REXW_IN_64, 2, 0x0F, 0x35>},  // SYSEXIT
    {0x4000031D, EncFixed<NP, 2, 0x0F, 0x07>},        // SYSRET
    {0x40000330, EncTest},                            // TEST
    {0x40000340, EncFixed<NP, 2, 0x0F, 0x0B>},        // UD2
    {0x40000350, EncSystemRegister<0x00, 4, true>},   // VERR
    {0x40000351, EncSystemRegister<0x00, 5, true>},   // VERW
    {0x40000360, EncFixed<NP, 1, 0x9B>},              // WAIT
    {0x40000361, EncFixed<NP, 2, 0x0F, 0x09>},        // WBINVD
    {0x40000362, EncFixed<NP, 2, 0x0F, 0x30>},        // WRMSR
    {0x40000370, EncXaddFamily<0xC0>},                // XADD
    {0x40000371, EncXchg},                            // XCHG
    {0x40000372, EncString<NP, 0xD7>},                // XLAT
    {0x40000373, EncAlu<0x30, 6>},                    // XOR
};

}  // namespace

const EncoderTable g_encGeneral = {kGeneral, (int)(sizeof(kGeneral) / sizeof(kGeneral[0]))};
