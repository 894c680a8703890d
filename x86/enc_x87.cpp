// Encoders of the x87 floating-point group with EMMS (codes 0x4100xxxx).
//
// Memory operands carry their segment override and, where the addressing
// size differs from the bit mode, the address-size prefix; never an
// operand-size or REX prefix. The waiting forms start with 9B (WAIT).
#include "x86/enc_gp_builders.h"

namespace {

// Stack position i of an x87 register.
inline uint8_t StackIndex(uint32_t reg) { return (uint8_t)(reg & 7); }

template <int N, uint8_t B0, uint8_t B1 = 0, uint8_t B2 = 0>
void EncFixed(const CInsnOperands& o, CInsnCode& e) {
  SetShortForm(e, 0, N, B0, B1, B2);
}

// Opcode OP /DIGIT on the memory operand.
void MemoryForm(CInsnEncoding& f, const CInsnOperands& o, uint8_t op, uint8_t digit) {
  SetOpcode(f, op);
  BuildPlainMemOperand(f, digit, o.rm, o.bitMode);
}

// Arithmetic memory form: D8 /digit for 4 bytes, DC /digit for 8 bytes.
void ArithMemory(CInsnEncoding& f, const CInsnOperands& o, uint8_t digit) {
  if (o.rm.memSize == 4)
    MemoryForm(f, o, 0xD8, digit);
  else if (o.rm.memSize == 8)
    MemoryForm(f, o, 0xDC, digit);
}

// FADD, FMUL, FSUB, FSUBR, FDIV, FDIVR: memory, ST0 with ST(i) (D8 column)
// or ST(i) with ST0 (DC column).
template <uint8_t DIGIT, uint8_t D8BASE, uint8_t DCBASE>
void EncArith(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_MEM) {
    ArithMemory(f, o, DIGIT);
  } else if (o.form == FORM_REG_REG) {
    if (o.reg1 == XREG_ST0)
      SetOpcode(f, 0xD8, (uint8_t)(D8BASE + StackIndex(o.reg2)));
    else if (o.reg2 == XREG_ST0)
      SetOpcode(f, 0xDC, (uint8_t)(DCBASE + StackIndex(o.reg1)));
  }
}

// FCOM (D8 D1 / D8 D0+i / memory /2), FCOMP (D8 D9 / D8 D8+i / memory /3).
template <uint8_t DIGIT, uint8_t REGBASE>
void EncCompare(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    SetShortForm(e, 0, 2, 0xD8, (uint8_t)(REGBASE + 1));
  } else if (o.form == FORM_REG) {
    SetOpcode(BeginFullForm(e), 0xD8, (uint8_t)(REGBASE + StackIndex(o.reg1)));
  } else if (o.form == FORM_MEM) {
    ArithMemory(BeginFullForm(e), o, DIGIT);
  }
}

// FADDP, FMULP, FSUBP, FSUBRP, FDIVP, FDIVRP: DE with the fixed byte, or
// DE BASE+i for ST(i), ST0.
template <uint8_t FIXED, uint8_t BASE>
void EncArithPop(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE) {
    SetShortForm(e, 0, 2, 0xDE, FIXED);
  } else if (o.form == FORM_REG_REG) {
    CInsnEncoding& f = BeginFullForm(e);
    if (o.reg2 == XREG_ST0) SetOpcode(f, 0xDE, (uint8_t)(BASE + StackIndex(o.reg1)));
  }
}

// FUCOM, FUCOMP, FXCH: OP FIXED, or OP BASE+i.
template <uint8_t OP, uint8_t FIXED, uint8_t BASE>
void EncOneRegister(const CInsnOperands& o, CInsnCode& e) {
  if (o.form == FORM_NONE)
    SetShortForm(e, 0, 2, OP, FIXED);
  else if (o.form == FORM_REG)
    SetOpcode(BeginFullForm(e), OP, (uint8_t)(BASE + StackIndex(o.reg1)));
}

// FIADD .. FIDIVR: DE /digit for 2 bytes, DA /digit for 4 bytes; any form word.
template <uint8_t DIGIT>
void EncIntArith(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  if (o.rm.memSize == 2)
    MemoryForm(f, o, 0xDE, DIGIT);
  else if (o.rm.memSize == 4)
    MemoryForm(f, o, 0xDA, DIGIT);
}

// Loads and stores by memory size. Each column is opcode << 8 | digit, or 0
// when the size has no encoding; REG is opcode << 8 | base of the register
// form (0: none).
constexpr uint16_t Col(uint8_t op, uint8_t digit) { return (uint16_t)(op << 8 | digit); }

template <uint16_t M2, uint16_t M4, uint16_t M8, uint16_t M10, uint16_t REG>
void EncLoadStore(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_MEM) {
    uint16_t col = 0;
    switch (o.rm.memSize) {
      case 2: col = M2; break;
      case 4: col = M4; break;
      case 8: col = M8; break;
      case 10: col = M10; break;
      default: break;
    }
    if (col) MemoryForm(f, o, (uint8_t)(col >> 8), (uint8_t)(col & 7));
  } else if (o.form == FORM_REG && REG) {
    SetOpcode(f, (uint8_t)(REG >> 8), (uint8_t)((REG & 0xFF) + StackIndex(o.reg1)));
  }
}

// A memory form that starts with 9B (WAIT). The segment override and the
// address-size prefix belong to the x87 instruction, not to WAIT, so when
// either is needed they come after 9B: 9B then sits in the first prefix slot
// and the override in a slot that is written after 0x67.
void WaitingMemoryForm(CInsnEncoding& f, const CInsnOperands& o, uint8_t op, uint8_t digit) {
  SetAddressSizePrefix(f, o.rm, o.bitMode);
  const uint8_t seg = GetSegmentPrefix(o.rm.segment);
  // A REX prefix for an extended base or index must also follow 9B.
  CInsnEncoding rex;
  rex.Clear();
  AddRexMem(rex, o.rm, o.bitMode);
  if (seg == 0 && f.addrSizePrefix == 0 && rex.rex == 0) {
    SetOpcode(f, 0x9B, op);
    SetModRmMemory(f, digit, o.rm);
    return;
  }
  f.segPrefix = 0x9B;
  f.lockPrefix = seg;
  SetOpcode(f, op);
  SetModRmMemory(f, digit, o.rm);
}

// Control and state instructions: any form word, any memory size.
// WAITING: 9B first. OP0 0: one opcode byte OP1.
template <bool WAITING, uint8_t OP0, uint8_t OP1, uint8_t DIGIT>
void EncControl(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (!HasMemoryOperand(o.rm)) return;
  if (WAITING) {
    WaitingMemoryForm(f, o, OP1, DIGIT);
    return;
  }
  if (OP0) SetOpcode(f, OP0, OP1); else SetOpcode(f, OP1);
  BuildPlainMemOperand(f, DIGIT, o.rm, o.bitMode);
}

// FCMOVcc, FCOMI, FCOMIP, FUCOMI, FUCOMIP: ST0, ST(i) only; any form word.
template <uint8_t OP, uint8_t BASE>
void EncStackPair(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.reg1 == XREG_ST0) SetOpcode(f, OP, (uint8_t)(BASE + StackIndex(o.reg2)));
}

void EncFfree(const CInsnOperands& o, CInsnCode& e) {
  SetOpcode(BeginFullForm(e), 0xDD, (uint8_t)(0xC0 + StackIndex(o.reg1)));
}

// FSTSW (waiting) and FNSTSW: AX (DF E0) or memory (DD /7).
template <bool WAITING>
void EncStoreStatus(const CInsnOperands& o, CInsnCode& e) {
  CInsnEncoding& f = BeginFullForm(e);
  if (o.form == FORM_REG) {
    if (o.reg1 != XREG_AX) return;
    if (WAITING) SetOpcode(f, 0x9B, 0xDF, 0xE0); else SetOpcode(f, 0xDF, 0xE0);
  } else if (o.form == FORM_MEM) {
    if (WAITING)
      WaitingMemoryForm(f, o, 0xDD, 7);
    else
      MemoryForm(f, o, 0xDD, 7);
  }
}

const EncoderEntry kX87[] = {
    {0x41000001, EncFixed<2, 0x0F, 0x77>},              // EMMS
    {0x41000002, EncFixed<2, 0xD9, 0xF0>},              // F2XM1
    {0x41000003, EncFixed<2, 0xD9, 0xE1>},              // FABS
    {0x41000004, EncArith<0, 0xC0, 0xC0>},              // FADD
    {0x41000005, EncArithPop<0xC1, 0xC0>},              // FADDP
    {0x41000006, EncIntArith<0>},                       // FIADD
    {0x41000007, EncLoadStore<0, 0, 0, Col(0xDF, 4), 0>},  // FBLD
    {0x41000008, EncLoadStore<0, 0, 0, Col(0xDF, 6), 0>},  // FBSTP
    {0x41000009, EncFixed<2, 0xD9, 0xE0>},              // FCHS
    {0x4100000A, EncFixed<3, 0x9B, 0xDB, 0xE2>},        // FCLEX
    {0x4100000B, EncFixed<2, 0xDB, 0xE2>},              // FNCLEX
    {0x4100000C, EncStackPair<0xDA, 0xC0>},             // FCMOVB
    {0x4100000D, EncStackPair<0xDA, 0xC8>},             // FCMOVE
    {0x4100000E, EncStackPair<0xDA, 0xD0>},             // FCMOVBE
    {0x4100000F, EncStackPair<0xDA, 0xD8>},             // FCMOVU
    {0x41000020, EncStackPair<0xDB, 0xC0>},             // FCMOVNB
    {0x41000021, EncStackPair<0xDB, 0xC8>},             // FCMOVNE
    {0x41000022, EncStackPair<0xDB, 0xD0>},             // FCMOVNBE
    {0x41000023, EncStackPair<0xDB, 0xD8>},             // FCMOVNU
    {0x41000024, EncCompare<2, 0xD0>},                  // FCOM
    {0x41000025, EncCompare<3, 0xD8>},                  // FCOMP
    {0x41000026, EncFixed<2, 0xDE, 0xD9>},              // FCOMPP
    {0x41000027, EncStackPair<0xDB, 0xF0>},             // FCOMI
    {0x41000028, EncStackPair<0xDF, 0xF0>},             // FCOMIP
    {0x41000029, EncStackPair<0xDB, 0xE8>},             // FUCOMI
    {0x4100002A, EncStackPair<0xDF, 0xE8>},             // FUCOMIP
    {0x4100002B, EncFixed<2, 0xD9, 0xFF>},              // FCOS
    {0x4100002C, EncFixed<2, 0xD9, 0xF6>},              // FDECSTP
    {0x4100002D, EncArith<6, 0xF0, 0xF8>},              // FDIV
    {0x4100002E, EncArithPop<0xF9, 0xF8>},              // FDIVP
    {0x4100002F, EncIntArith<6>},                       // FIDIV
    {0x41000040, EncArith<7, 0xF8, 0xF0>},              // FDIVR
    {0x41000041, EncArithPop<0xF1, 0xF0>},              // FDIVRP
    {0x41000042, EncIntArith<7>},                       // FIDIVR
    {0x41000043, EncFfree},                             // FFREE
    {0x41000044, EncIntArith<2>},                       // FICOM
    {0x41000045, EncIntArith<3>},                       // FICOMP
    {0x41000046, EncLoadStore<Col(0xDF, 0), Col(0xDB, 0), Col(0xDF, 5), 0, 0>},  // FILD
    {0x41000047, EncFixed<2, 0xD9, 0xF7>},              // FINCSTP
    {0x41000048, EncFixed<3, 0x9B, 0xDB, 0xE3>},        // FINIT
    {0x41000049, EncFixed<2, 0xDB, 0xE3>},              // FNINIT
    {0x4100004A, EncLoadStore<Col(0xDF, 2), Col(0xDB, 2), 0, 0, 0>},             // FIST
    {0x4100004B, EncLoadStore<Col(0xDF, 3), Col(0xDB, 3), Col(0xDF, 7), 0, 0>},  // FISTP
    {0x4100004C, EncLoadStore<Col(0xDF, 1), Col(0xDB, 1), Col(0xDD, 1), 0, 0>},  // FISTTP
    {0x4100004D, EncLoadStore<0, Col(0xD9, 0), Col(0xDD, 0), Col(0xDB, 5), Col(0xD9, 0xC0)>},  // FLD
    {0x4100004E, EncFixed<2, 0xD9, 0xE8>},              // FLD1
    {0x4100004F, EncFixed<2, 0xD9, 0xE9>},              // FLDL2T
    {0x41000060, EncFixed<2, 0xD9, 0xEA>},              // FLDL2E
    {0x41000061, EncFixed<2, 0xD9, 0xEB>},              // FLDPI
    {0x41000062, EncFixed<2, 0xD9, 0xEC>},              // FLDLG2
    {0x41000063, EncFixed<2, 0xD9, 0xED>},              // FLDLN2
    {0x41000064, EncFixed<2, 0xD9, 0xEE>},              // FLDZ
    {0x41000065, EncControl<false, 0, 0xD9, 5>},        // FLDCW
    {0x41000066, EncControl<false, 0, 0xD9, 4>},        // FLDENV
    {0x41000067, EncArith<1, 0xC8, 0xC8>},              // FMUL
    {0x41000068, EncArithPop<0xC9, 0xC8>},              // FMULP
    {0x41000069, EncIntArith<1>},                       // FIMUL
    {0x4100006A, EncFixed<2, 0xD9, 0xD0>},              // FNOP
    {0x4100006B, EncFixed<2, 0xD9, 0xF3>},              // FPATAN
    {0x4100006C, EncFixed<2, 0xD9, 0xF8>},              // FPREM
    {0x4100006D, EncFixed<2, 0xD9, 0xF5>},              // FPREM1
    {0x4100006E, EncFixed<2, 0xD9, 0xF2>},              // FPTAN
    {0x4100006F, EncFixed<2, 0xD9, 0xFC>},              // FRNDINT
    {0x41000080, EncControl<false, 0, 0xDD, 4>},        // FRSTOR
    {0x41000081, EncControl<true, 0, 0xDD, 6>},         // FSAVE
    {0x41000082, EncControl<false, 0, 0xDD, 6>},        // FNSAVE
    {0x41000083, EncFixed<2, 0xD9, 0xFD>},              // FSCALE
    {0x41000084, EncFixed<2, 0xD9, 0xFE>},              // FSIN
    {0x41000085, EncFixed<2, 0xD9, 0xFB>},              // FSINCOS
    {0x41000086, EncFixed<2, 0xD9, 0xFA>},              // FSQRT
    {0x41000087, EncLoadStore<0, Col(0xD9, 2), Col(0xDD, 2), 0, Col(0xDD, 0xD0)>},             // FST
    {0x41000088, EncLoadStore<0, Col(0xD9, 3), Col(0xDD, 3), Col(0xDB, 7), Col(0xDD, 0xD8)>},  // FSTP
    {0x41000089, EncControl<true, 0, 0xD9, 7>},         // FSTCW
    {0x4100008A, EncControl<false, 0, 0xD9, 7>},        // FNSTCW
    {0x4100008B, EncControl<true, 0, 0xD9, 6>},         // FSTENV
    {0x4100008C, EncControl<false, 0, 0xD9, 6>},        // FNSTENV
    {0x4100008D, EncStoreStatus<true>},                 // FSTSW
    {0x4100008E, EncStoreStatus<false>},                // FNSTSW
    {0x4100008F, EncArith<4, 0xE0, 0xE8>},              // FSUB
    {0x410000A0, EncArithPop<0xE9, 0xE8>},              // FSUBP
    {0x410000A1, EncIntArith<4>},                       // FISUB
    {0x410000A2, EncArith<5, 0xE8, 0xE0>},              // FSUBR
    {0x410000A3, EncArithPop<0xE1, 0xE0>},              // FSUBRP
    {0x410000A4, EncIntArith<5>},                       // FISUBR
    {0x410000A5, EncFixed<2, 0xD9, 0xE4>},              // FTST
    {0x410000A6, EncOneRegister<0xDD, 0xE1, 0xE0>},     // FUCOM
    {0x410000A7, EncOneRegister<0xDD, 0xE9, 0xE8>},     // FUCOMP
    {0x410000A8, EncFixed<2, 0xDA, 0xE9>},              // FUCOMPP
    {0x410000A9, EncFixed<1, 0x9B>},                    // FWAIT
    {0x410000AA, EncFixed<2, 0xD9, 0xE5>},              // FXAM
    {0x410000AB, EncOneRegister<0xD9, 0xC9, 0xC8>},     // FXCH
    {0x410000AC, EncControl<false, 0x0F, 0xAE, 1>},     // FXRSTOR
    {0x410000AD, EncControl<false, 0x0F, 0xAE, 0>},     // FXSAVE
    {0x410000AE, EncFixed<2, 0xD9, 0xF4>},              // FXTRACT
    {0x410000AF, EncFixed<2, 0xD9, 0xF1>},              // FYL2X
    {0x410000C0, EncFixed<2, 0xD9, 0xF9>},              // FYL2XP1
};

}  // namespace

const EncoderTable g_encX87 = {kX87, (int)(sizeof(kX87) / sizeof(kX87[0]))};
