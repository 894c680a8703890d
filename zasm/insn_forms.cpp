// The further instruction statement forms: multiplication and division with
// register pairs, IMUL with three operands, double shifts, port input and
// output, ENTER, far branches, system registers, compare-and-exchange of
// memory, the x87 register and memory forms, and the recogniser's patterns
// that name them symbolically.
#include "zasm/insn_forms.h"

#include "zasm/code.h"
#include "zasm/context.h"
#include "zasm/lexer.h"
#include "zasm/types.h"

namespace zasmgen {
namespace {

// Matches assembler statements against further instruction forms and emits the instruction code,
// operands and form of the row that fits. It has two entry points. MatchFurtherForms works on
// classified arguments, so it covers the rows with memory and constants; RecogniseFurther works on
// single tokens and covers rows written with registers, symbols and fixed numbers. Both dispatch
// on the count first, so the helpers can index their arguments or tokens directly. Operands are
// gathered in st.ops before Emit is called, and the two sides report a miss differently: 101 from
// the matcher, -1 from the recogniser.
constexpr int32_t kColon = 8238, kComma = 8239, kLBracket = 8304, kRBracket = 8305, kLParen = 8306,
                  kRParen = 8307, kBar = 8228;
// Operator codes.
constexpr int32_t kAssign = 8213, kCompare = 8195, kExchange = 8197, kPush = 8209, kPop = 8208, kPopTwice = 8479;
constexpr int32_t kAddTo = 8465, kSubFrom = 8466, kMulBy = 8467, kDivBy = 8468, kSignedMulBy = 8709,
                  kSignedDivBy = 8710;
constexpr int32_t kSlash = 8226, kMinus = 8224, kStar = 8225, kPlus = 8223, kPower = 8218;
constexpr int32_t kSignedMul = 8498, kUnordered = 8258, kLog2 = 8267, kLn = 8268, kBcd = 8961;

// The value 0x1C000002 has no name here, but it lies inside the range and has its own entry in the
// load and store tables of FurtherThree.
constexpr uint32_t kSysGdtr = 0x1C000001, kSysLdtr = 0x1C000003, kSysTr = 0x1C000004, kSysMsw = 0x1C000005;

CAsmContext& Ctx() { return GetAsmContext(); }

bool IsX87(uint32_t r) { return RegClassByte(r) == REGCLASS_BYTE_X87; }
// Accepts the whole range of five consecutive codes. The tables indexed by r - kSysGdtr rely on
// this test to stay within their five entries.
bool IsSystemRegister(uint32_t r) { return r >= kSysGdtr && r <= kSysMsw; }
// 1, 2, 3 or 4 for an 8-, 16-, 32- or 64-bit general register, else 0.
int32_t GeneralSize(uint32_t r) {
  uint32_t c = RegClassByte(r);
  // The register class bytes are consecutive, so subtracting 0x0F turns them into 1 to 4.
  // XREG_NONE is excluded explicitly so that it can't count as a register of some size.
  return c >= REGCLASS_BYTE_8 && c <= REGCLASS_BYTE_64 && r != XREG_NONE ? static_cast<int32_t>(c - 0x0F) : 0;
}
// Turns the result of GeneralSize into bytes: class 3 gives 1 << 2 = 4. Class 0 stays 0 instead of
// shifting by -1.
int32_t Bytes(int32_t sizeClass) { return sizeClass ? 1 << (sizeClass - 1) : 0; }

// The high and low register of a pair DX:AX, EDX:EAX, RDX:RAX: its size in
// bytes, else 0.
int32_t PairSize(uint32_t hi, uint32_t lo) {
  // Only the exact order high, low counts. AX:DX or a mix of sizes such as EDX:AX gives 0, which
  // callers take as no pair.
  if (hi == XREG_DX && lo == XREG_AX) return 2;
  if (hi == XREG_EDX && lo == XREG_EAX) return 4;
  if (hi == XREG_RDX && lo == XREG_RAX) return 8;
  return 0;
}

// The kind is tested before the code, so an argument of another kind doesn't match whatever its
// code is. Kind 2 is a register and kind 1 a word.
bool IsReg(const CInsnArg& a, uint32_t r) { return a.kind == 2 && Reg(a) == r; }
bool IsWord(const CInsnArg& a, uint32_t code) { return a.kind == 1 && Reg(a) == code; }

// A memory operand sized by the row: unsized takes `size`, another size is
// 160. 0 when resolved, -1 after a recorded resolution error.
int32_t SizedMemory(CStatement& st, const CInsnArg& a, int32_t size) {
  // Resolution has to come first, because it provides the memSize that is checked below.
  if (!ResolveMemory(st, a)) return -1;
  int32_t& m = st.ops.rm.memSize;
  // The reference writes the row's size back into the operand. With DX:AX as the pair, an unsized
  // operand becomes 2 bytes, while one of 4 bytes ends in 160. A float type has a negative size at
  // this point and so ends in 160 too.
  if (m == 0) m = size;
  if (m != size) return 160;
  return 0;
}

// A memory operand of the x87 forms: true when its size names a float type
// (the size is made positive).
bool FloatMemory(CStatement& st) {
  // A float type is marked by a negative size, so -8 becomes 8 and the answer is true. The mark is
  // gone afterwards: a second call on the same operand returns false.
  int32_t& m = st.ops.rm.memSize;
  if (m >= 0) return false;
  m = -m;
  return true;
}

// An x87 memory row: the float code for a float operand, the integer one
// otherwise.
int32_t X87Memory(CStatement& st, const CInsnArg& m, uint32_t floatCode, uint32_t intCode) {
  if (!ResolveMemory(st, m)) return -1;
  // FloatMemory runs while the arguments are evaluated, so the size is already positive when Emit
  // sees the operand. An operand without a size counts as not float and takes intCode.
  return Emit(st, FloatMemory(st) ? floatCode : intCode, FORM_MEM);
}

// Two arguments: a word with memory in either order, or a far branch to selector and offset.
int32_t FurtherTwo(CStatement& st) {
  const CInsnArg& a = st.args[0];
  const CInsnArg& b = st.args[1];
  if (a.kind == 1 && IsMemory(b)) {
    // Words that take one memory operand after them. The word's own code is also the instruction
    // code passed to Emit.
    static const uint32_t kWords[] = {0x40000247, 0x40000248, 0x40000249, 0x4000024A, 0x40000027, 0x4000010A,
                                      0x41000065, 0x41000066, 0x41000080, 0x41000081, 0x41000082, 0x41000089,
                                      0x4100008A, 0x4100008B, 0x4100008C, 0x4100008D, 0x4100008E, 0x410000AC,
                                      0x410000AD};
    for (uint32_t w : kWords)
      if (Reg(a) == w) {
        if (!ResolveMemory(st, b)) return -1;
        return Emit(st, w, FORM_MEM);
      }
    // A word followed by memory fits none of the rows below, so the search ends here.
    return 101;
  }
  // These two words stand after their operand. RecogniseTwo has the same pair for a 16-bit
  // register.
  if (IsMemory(a) && (IsWord(b, 0x40000350) || IsWord(b, 0x40000351))) {
    if (!ResolveMemory(st, a)) return -1;
    return Emit(st, Reg(b), FORM_MEM);
  }
  // ↘↘ / →→ selector : offset. The classifier reads the pair as one
  // expression (":" also indexes arrays), so it is split here at its
  // first ":".
  if ((IsOp(a, 8489) || IsOp(a, 8497)) && IsConstant(b)) {
    CLinkNode* colon = nullptr;
    // b.end is the node after the last one and isn't part of the argument. Stopping at the first
    // colon leaves later colons to the offset.
    for (CLinkNode* n = b.start; n && n != b.end; n = n->next)
      if (static_cast<CLexWord*>(n->item)->code == kColon) {
        colon = n;
        break;
      }
    // Both halves need at least one token. A colon at the very start has no selector, and one at
    // the very end has no offset; the second test also keeps colon->next from being read below
    // when it is null.
    if (!colon || colon == b.start || colon->next == b.end) return 101;
    // Both halves are built as constants (kind 4) over the same list nodes, so nothing is copied
    // and the statement's list stays intact.
    CInsnArg selector{b.start, colon, 4, b.token};
    CInsnArg offset{colon->next, b.end, 4, static_cast<CLexWord*>(colon->next->item)};
    // The selector is 16 bits wide in every mode; only the offset's width follows the mode.
    st.ops.imm.size = 2;
    if (!ResolveImmediate(st, selector, st.ops.imm)) return -1;
    CImmValue off{};
    off.size = Ctx().bitMode == 16 ? 2 : 4;
    if (!ResolveImmediate(st, offset, off)) return -1;
    // A far form carries two values: the selector in ops.imm and the offset as the displacement of
    // ops.rm. The clear removes a base, index or size that could otherwise be taken for part of
    // the target.
    st.ops.rm.Clear();
    st.ops.rm.disp = off;
    return Emit(st, IsOp(a, 8489) ? 0x40000021 : 0x40000142, FORM_FAR);
  }
  return 101;
}

// Three arguments with the operator or word in the middle. The x87 rows are tried first and finish
// the search, so the general rows below don't see an x87 register on either side.
int32_t FurtherThree(CStatement& st) {
  const CInsnArg& x = st.args[0];
  const CInsnArg& op = st.args[1];
  const CInsnArg& y = st.args[2];
  // x87: memory = ST0 stores; ST0 op memory.
  if ((x.kind == 2 && IsX87(Reg(x))) || (y.kind == 2 && IsX87(Reg(y)))) {
    if (op.kind != 6) return 101;
    // Only ST0 can be stored. The other x87 rows all have ST0 on the left and memory on the right.
    if (IsMemory(x) && IsReg(y, XREG_ST0) && op.token->code == kAssign)
      return X87Memory(st, x, 0x41000087, 0x4100004A);
    if (!IsReg(x, XREG_ST0) || !IsMemory(y)) return 101;
    // Each row holds the operator, the code for float memory and the code for integer memory.
    static const int32_t kRows[][3] = {
        {kAddTo, 0x41000004, 0x41000006},   {kCompare, 0x41000024, 0x41000044}, {kDivBy, 0x4100002D, 0x4100002F},
        {kAssign, 0x4100004D, 0x41000046},  {kMulBy, 0x41000067, 0x41000069},  {kSubFrom, 0x4100008F, 0x410000A1}};
    for (const auto& r : kRows)
      if (op.token->code == r[0]) return X87Memory(st, y, static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2]));
    return 101;
  }
  if (op.kind == 6) {
    switch (op.token->code) {
      case kAssign: {
        // A system register loaded from or stored to memory.
        static const uint32_t kLoad[] = {0x4000016A, 0x4000016B, 0x4000016C, 0x40000179, 0x4000016D};
        static const uint32_t kStore[] = {0x4000030A, 0x4000030D, 0x4000030E, 0x40000317, 0x4000030F};
        // Both tables follow the order of the register codes: kSysLdtr - kSysGdtr is 2, which
        // picks 0x4000016C for a load and 0x4000030E for a store. RecogniseThree uses the same
        // codes for the register forms, so the two places must agree.
        if (x.kind == 2 && IsSystemRegister(Reg(x)) && IsMemory(y)) {
          if (!ResolveMemory(st, y)) return -1;
          return Emit(st, kLoad[Reg(x) - kSysGdtr], FORM_MEM);
        }
        if (y.kind == 2 && IsSystemRegister(Reg(y)) && IsMemory(x)) {
          if (!ResolveMemory(st, x)) return -1;
          return Emit(st, kStore[Reg(y) - kSysGdtr], FORM_MEM);
        }
        return 101;
      }
      case 8475:  // << port input
      case 8474:  // >> port output
        // The register is on the left for input and output alike, so both directions share
        // FORM_REG_IMM and only the code tells them apart.
        if (!IsGReg(x) || !IsConstant(y)) return 101;
        st.ops.reg1 = Reg(x);
        // A port given as a constant is one byte. The size is set before resolving, since the
        // immediate is resolved into this same object. Ports in DX are handled by RecogniseThree.
        st.ops.imm.size = 1;
        if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
        return Emit(st, op.token->code == 8475 ? 0x40000102 : 0x40000221, FORM_REG_IMM);
      case 8713:  // ∽+= XADD
      case 8472:  // ∞∽ CMPXCHG
        // Memory is the destination in both instructions and the register goes to reg1.
        if (!IsMemory(x) || !IsGReg(y)) return 101;
        if (!ResolveMemory(st, x)) return -1;
        st.ops.reg1 = Reg(y);
        return Emit(st, op.token->code == 8713 ? 0x40000370 : 0x4000004E, FORM_MEM_REG);
      case kSignedMulBy:  // ×±= IMUL
        if (!IsGReg(x)) return 101;
        st.ops.reg1 = Reg(x);
        if (IsMemory(y)) {
          if (!ResolveMemory(st, y)) return -1;
          return Emit(st, 0x40000101, FORM_REG_MEM);
        }
        if (IsConstant(y)) {
          // No size is set for this constant, unlike the port number above, which is fixed at one
          // byte.
          if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
          return Emit(st, 0x40000101, FORM_REG_IMM);
        }
        return 101;
      case 8505:  // @= LEA
        if (!IsGReg(x) || !IsMemory(y)) return 101;
        st.ops.reg1 = Reg(x);
        if (!ResolveMemory(st, y)) return -1;
        return Emit(st, 0x40000167, FORM_REG_MEM);
      default:
        return 101;
    }
  }
  // From here on the middle argument is a word, and its code selects the instruction.
  if (op.kind != 1) return 101;
  uint32_t w = Reg(op);
  // ARPL m, r; the bit scans with the destination on the right.
  if ((w == 0x40000008 || w == 0x40000011 || w == 0x40000012) && IsMemory(x) && IsGReg(y)) {
    if (!ResolveMemory(st, x)) return -1;
    st.ops.reg1 = Reg(y);
    // All three are written with memory on the left, but the register is the destination of the
    // bit scans, so those need the register-memory form.
    return Emit(st, w, w == 0x40000008 ? FORM_MEM_REG : FORM_REG_MEM);
  }
  // The bit tests.
  if (w >= 0x40000014 && w <= 0x40000017) {
    // Register with constant, memory with register, and memory with constant are the accepted
    // shapes. The constant is a bit number held in one byte.
    if (IsGReg(x) && IsConstant(y)) {
      st.ops.reg1 = Reg(x);
      st.ops.imm.size = 1;
      if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
      return Emit(st, w, FORM_REG_IMM);
    }
    if (IsMemory(x) && IsGReg(y)) {
      if (!ResolveMemory(st, x)) return -1;
      st.ops.reg1 = Reg(y);
      return Emit(st, w, FORM_MEM_REG);
    }
    if (IsMemory(x) && IsConstant(y)) {
      if (!ResolveMemory(st, x)) return -1;
      st.ops.imm.size = 1;
      if (!ResolveImmediate(st, y, st.ops.imm)) return -1;
      return Emit(st, w, FORM_MEM_IMM);
    }
    return 101;
  }
  // BOUND, LAR, LSL, MOVNTI: register and memory. MOVNTI stores to the
  // memory, which the encoder takes as the memory-register form.
  if ((w == 0x40000010 || w == 0x40000161 || w == 0x40000178 || w == 0x40000193) && IsGReg(x) && IsMemory(y)) {
    st.ops.reg1 = Reg(x);
    if (!ResolveMemory(st, y)) return -1;
    return Emit(st, w, w == 0x40000193 ? FORM_MEM_REG : FORM_REG_MEM);
  }
  return 101;
}

int32_t FurtherFour(CStatement& st) {
  const CInsnArg* a = st.args;
  // ▽ frame , level: ENTER.
  if (IsOp(a[0], 8314) && IsConstant(a[1]) && IsOp(a[2], kComma) && IsConstant(a[3])) {
    // ENTER takes a 16-bit frame size and an 8-bit nesting level, which is why two immediates of
    // different sizes are filled.
    st.ops.imm.size = 2;
    if (!ResolveImmediate(st, a[1], st.ops.imm)) return -1;
    st.ops.imm2.size = 1;
    if (!ResolveImmediate(st, a[3], st.ops.imm2)) return -1;
    return Emit(st, 0x40000080, FORM_IMM_IMM);
  }
  // m = ST0 ≯ (FSTP / FISTP); m = ST0 \ (FISTTP).
  if (IsMemory(a[0]) && IsOp(a[1], kAssign) && IsReg(a[2], XREG_ST0)) {
    if (IsOp(a[3], kPop)) return X87Memory(st, a[0], 0x41000088, 0x4100004B);
    if (IsOp(a[3], 8316)) {
      // One code serves this row, so the answer of FloatMemory isn't needed. It is called only to
      // make a negative size positive before Emit.
      if (!ResolveMemory(st, a[0])) return -1;
      FloatMemory(st);
      return Emit(st, 0x4100004C, FORM_MEM);
    }
  }
  // ST0 ∞ m ≯: FCOMP / FICOMP.
  if (IsReg(a[0], XREG_ST0) && IsOp(a[1], kCompare) && IsMemory(a[2]) && IsOp(a[3], kPop))
    return X87Memory(st, a[2], 0x41000025, 0x41000045);
  return 101;
}

// Double shifts: r1 ≮< r2 , c; m ≮< r , CL|c; r1 >≯ r2 , c; r >≯ m , CL|c.
int32_t DoubleShift(CStatement& st) {
  const CInsnArg* a = st.args;
  // `left` means the arrow points at the first operand. It decides the instruction and which side
  // is the destination.
  bool left = IsOp(a[1], 8484);
  if (!(left || IsOp(a[1], 8485)) || !IsOp(a[3], kComma)) return 101;
  uint32_t code = left ? 0x4000030B : 0x4000030C;
  const CInsnArg& count = a[4];
  // Finishes the row once the first two operands are set. The caller passes the form for a
  // constant count; if the count is CL, the form with a third register replaces it.
  auto third = [&](int32_t memForm) -> int32_t {
    if (IsReg(count, XREG_CL)) {
      st.ops.SetReg3(XREG_CL);
      return Emit(st, code, memForm == FORM_MEM_REG_IMM ? FORM_MEM_REG_REG : FORM_REG_REG_REG);
    }
    if (!IsConstant(count)) return 101;
    st.ops.imm.size = 1;
    if (!ResolveImmediate(st, count, st.ops.imm)) return -1;
    return Emit(st, code, memForm);
  };
  // Two registers are accepted here with a constant count only. The same shape with CL consists of
  // single tokens and is matched in RecogniseFive.
  if (IsGReg(a[0]) && IsGReg(a[2]) && IsConstant(count)) {
    // The arrow points at the destination.
    st.ops.reg1 = left ? Reg(a[0]) : Reg(a[2]);
    // reg1 is the destination and reg2 supplies the bits shifted in, so the right arrow swaps the
    // written order.
    st.ops.reg2 = left ? Reg(a[2]) : Reg(a[0]);
    return third(FORM_REG_REG_IMM);
  }
  // Memory can only be the destination, so it is looked for on the side the arrow points at.
  const CInsnArg& m = left ? a[0] : a[2];
  const CInsnArg& r = left ? a[2] : a[0];
  if (!IsMemory(m) || !IsGReg(r)) return 101;
  // The count is checked before the memory is resolved, so an unsuitable statement leaves with 101
  // and the caller can go on to its other rows.
  if (!IsReg(count, XREG_CL) && !IsConstant(count)) return 101;
  if (!ResolveMemory(st, m)) return -1;
  st.ops.reg1 = Reg(r);
  return third(FORM_MEM_REG_IMM);
}

int32_t FurtherFive(CStatement& st) {
  const CInsnArg* a = st.args;
  // AX = AL ×± m / AX = AL * m: the byte multiplications.
  if (IsReg(a[0], XREG_AX) && IsOp(a[1], kAssign) && IsReg(a[2], XREG_AL) && (IsOp(a[3], kSignedMul) || IsOp(a[3], kStar)) &&
      IsMemory(a[4])) {
    // SizedMemory returns 0 on success, so any other value is an error to hand on. The factor must
    // be one byte, because AL times a byte fills AX.
    if (int32_t e = SizedMemory(st, a[4], 1)) return e;
    return Emit(st, IsOp(a[3], kStar) ? 0x4000019B : 0x40000101, FORM_MEM);
  }
  // r1 = r2 ×± c and r = m ×± c: IMUL with three operands.
  if (IsGReg(a[0]) && IsOp(a[1], kAssign) && IsOp(a[3], kSignedMul) && IsConstant(a[4])) {
    // The constant is always the last operand. The source in the middle is a register or memory
    // and decides the form.
    st.ops.reg1 = Reg(a[0]);
    if (IsGReg(a[2])) {
      st.ops.reg2 = Reg(a[2]);
      if (!ResolveImmediate(st, a[4], st.ops.imm)) return -1;
      return Emit(st, 0x40000101, FORM_REG_REG_IMM);
    }
    if (IsMemory(a[2])) {
      if (!ResolveMemory(st, a[2])) return -1;
      if (!ResolveImmediate(st, a[4], st.ops.imm)) return -1;
      return Emit(st, 0x40000101, FORM_REG_MEM_IMM);
    }
    return 101;
  }
  // hi : lo /= m, ÷±= m, ∞∽ m.
  if (a[0].kind == 2 && IsOp(a[1], kColon) && a[2].kind == 2 && IsMemory(a[4])) {
    int32_t size = PairSize(Reg(a[0]), Reg(a[2]));
    // A nonzero size rules out register pairs that don't belong together. EDX:EAX gives 4, so the
    // divisor must be 4 bytes or unsized.
    if (size && (IsOp(a[3], kDivBy) || IsOp(a[3], kSignedDivBy))) {
      if (int32_t e = SizedMemory(st, a[4], size)) return e;
      return Emit(st, IsOp(a[3], kDivBy) ? 0x40000073 : 0x40000100, FORM_MEM);
    }
    // CMPXCHG8B goes with EDX:EAX and CMPXCHG16B with RDX:RAX; there is no form for DX:AX. The
    // memory is twice as wide as one register, so SizedMemory with the pair's size would refuse
    // it.
    if ((size == 4 || size == 8) && IsOp(a[3], 8472)) {
      if (!ResolveMemory(st, a[4])) return -1;
      return Emit(st, size == 4 ? 0x4000004F : 0x40000050, FORM_MEM);
    }
  }
  // 101 means only that this isn't a double shift, and the x87 rows below still get their turn.
  // Any other result is final, including an error.
  if (int32_t r = DoubleShift(st); r != 101) return r;
  // ST0 = m / ST0 and ST0 = m - ST0: the reversed divisions and subtractions.
  if (IsReg(a[0], XREG_ST0) && IsOp(a[1], kAssign) && IsMemory(a[2]) && IsReg(a[4], XREG_ST0)) {
    // Here the memory is the left operand of the division, the reverse of ST0 /= m in
    // FurtherThree, so other codes are needed.
    if (IsOp(a[3], kSlash)) return X87Memory(st, a[2], 0x41000040, 0x41000042);
    if (IsOp(a[3], kMinus)) return X87Memory(st, a[2], 0x410000A2, 0x410000A4);
  }
  // BCD ST0 = m ≮ (FBLD); m = BCD ST0 ≯ (FBSTP).
  if (IsOp(a[0], kBcd) && IsReg(a[1], XREG_ST0) && IsOp(a[2], kAssign) && IsMemory(a[3]) && IsOp(a[4], kPush)) {
    if (!ResolveMemory(st, a[3])) return -1;
    FloatMemory(st);  // a ten-byte type names the packed decimal
    return Emit(st, 0x41000007, FORM_MEM);
  }
  if (IsMemory(a[0]) && IsOp(a[1], kAssign) && IsOp(a[2], kBcd) && IsReg(a[3], XREG_ST0) && IsOp(a[4], kPop)) {
    if (!ResolveMemory(st, a[0])) return -1;
    FloatMemory(st);  // a ten-byte type names the packed decimal
    return Emit(st, 0x41000008, FORM_MEM);
  }
  return 101;
}

// hi : lo = lo * m and hi : lo = lo ×± m: MUL / IMUL of a pair.
int32_t FurtherSeven(CStatement& st) {
  const CInsnArg* a = st.args;
  if (a[0].kind != 2 || !IsOp(a[1], kColon) || a[2].kind != 2 || !IsOp(a[3], kAssign) || a[4].kind != 2 ||
      Reg(a[4]) != Reg(a[2]) || !(IsOp(a[5], kStar) || IsOp(a[5], kSignedMul)) || !IsMemory(a[6]))
    return 101;
  int32_t size = PairSize(Reg(a[0]), Reg(a[2]));
  if (!size) return 101;
  if (int32_t e = SizedMemory(st, a[6], size)) return e;
  return Emit(st, IsOp(a[5], kStar) ? 0x4000019B : 0x40000101, FORM_MEM);
}

}  // namespace

// Returns 101 when no row fits, -1 after a recorded resolution error and 160 for a memory size the
// row can't take; otherwise the result of Emit. Forms with six arguments don't exist here.
int32_t MatchFurtherForms(CStatement& st) {
  switch (st.count) {
    case 2: return FurtherTwo(st);
    case 3: return FurtherThree(st);
    case 4: return FurtherFour(st);
    case 5: return FurtherFive(st);
    case 7: return FurtherSeven(st);
    default: return 101;
  }
}

// --- Recogniser -------------------------------------------------------------------

namespace {

// FCMOVcc of a condition operator, 0 for the conditions it lacks.
uint32_t FloatMoveCode(int32_t op) {
  // The result 0 doubles as the failure mark, which RecogniseFive tests before it emits anything.
  switch (op) {
    case 8215: return 0x4100000C;  // below
    case 8451: return 0x4100000E;  // below or equal
    case 8452: return 0x4100000D;  // equal
    case 8453: return 0x4100000F;  // parity even (unordered)
    case 8455: return 0x41000020;  // not below
    case 8706: return 0x41000022;  // not below or equal
    case 8457: return 0x41000021;  // not equal
    case 8230: return 0x41000023;  // parity odd
    default: return 0;
  }
}

// A view of the token array with short tests for the patterns. It doesn't copy the tokens and
// doesn't check indexes: a pattern may only ask for positions below n, which the dispatch on n in
// RecogniseFurther ensures.
struct CTokens {
  CLexWord** t;
  int n;
  int32_t code(int i) const { return t[i]->code; }
  // Registers, operators and words share the token's code field. This is the same value as code(),
  // unsigned for comparison with register constants.
  uint32_t reg(int i) const { return static_cast<uint32_t>(t[i]->code); }
  bool is(int i, int32_t c) const { return t[i]->code == c; }
  bool sti(int i) const { return reg(i) >= 0x17000001u && reg(i) <= 0x17FEFFFFu; }
  bool st0(int i) const { return reg(i) == XREG_ST0; }
  bool st1(int i) const { return reg(i) == XREG_ST1; }
  bool operandReg(int i) const {
    uint32_t c = reg(i);
    // The gap between the two ranges leaves out the x87 stack registers that sti() accepts, and
    // the upper limit leaves out the system registers, which start at 0x1C000001.
    return (c > 0x10000000u && c < 0x17000000u) || (c > 0x17FF0000u && c < 0x1C000000u);
  }
  int32_t general(int i) const { return GeneralSize(reg(i)); }
  bool number(int i, uint32_t v) const {
    uint32_t x = 0;
    // Compares the value, not the spelling, and fails for tokens that aren't numbers or whose
    // value can't be read.
    return ZasmIsNumber(t[i]->code) && ZasmNumberValue(t[i], x) && x == v;
  }
  bool text(int i, const char16_t* s) const { return t[i]->text.Equals(s); }
  // A type name of size 1, 2 or 4 (the string-port instructions): 0, 1, 2
  // by its size, -1 otherwise.
  int32_t portSize(int i) const {
    if (t[i]->code != zasm::kTypeName) return -1;
    CClassDefine* type = FindType(t[i]);
    if (!type) return -1;
    // The result is an offset: RecogniseSeven adds it to the code of the byte instruction. Other
    // sizes, such as 8, give -1.
    return type->size == 1 ? 0 : type->size == 2 ? 1 : type->size == 4 ? 2 : -1;
  }
};

// Returns 0 to tell the caller that the pattern was recognised; the result of Emit isn't passed
// on.
int32_t Make(CStatement& st, uint32_t code, int32_t form) {
  Emit(st, code, form);
  return 0;
}

int32_t MakeReg(CStatement& st, uint32_t code, uint32_t reg1) {
  st.ops.reg1 = reg1;
  return Make(st, code, FORM_REG);
}

int32_t MakeRegs(CStatement& st, uint32_t code, uint32_t reg1, uint32_t reg2) {
  st.ops.reg1 = reg1;
  st.ops.reg2 = reg2;
  return Make(st, code, FORM_REG_REG);
}

int32_t RecogniseTwo(CStatement& st, const CTokens& k) {
  if (k.is(0, 8202) && k.number(1, 3)) {  // ↑ 3
    // The 3 is part of the pattern, so the immediate is filled in directly without the resolving
    // step the matcher uses.
    st.ops.imm.size = 1;
    st.ops.imm.value = 3;
    return Make(st, 0x40000107, FORM_IMM);
  }
  if (k.reg(0) == XREG_AL) {
    // Words that follow a fixed register need no operand, because the instruction implies it. The
    // two words after AX below work the same way.
    static const uint32_t kWords[] = {0x40000001, 0x40000004, 0x40000070, 0x40000071, 0x40000372};
    for (uint32_t w : kWords)
      if (k.reg(1) == w) return Make(st, w, FORM_NONE);
  }
  if (k.reg(0) == XREG_AX && (k.reg(1) == 0x40000002 || k.reg(1) == 0x40000003)) return Make(st, k.reg(1), FORM_NONE);
  // Only a 16-bit register (class 2) fits. The memory version of these two words is in FurtherTwo.
  if (k.general(0) == 2 && (k.reg(1) == 0x40000350 || k.reg(1) == 0x40000351)) return MakeReg(st, k.reg(1), k.reg(0));
  // Classes 3 and 4 are the 32- and 64-bit registers; the smaller ones are refused.
  if ((k.general(0) == 3 || k.general(0) == 4) && k.reg(1) == 0x40000013) return MakeReg(st, 0x40000013, k.reg(0));
  // FurtherTwo lists the same two words with memory. AX is the one register they accept.
  if ((k.reg(0) == 0x4100008D || k.reg(0) == 0x4100008E) && k.reg(1) == XREG_AX) return MakeReg(st, k.reg(0), XREG_AX);
  if (k.reg(0) == 0x41000043 && k.sti(1)) return MakeReg(st, 0x41000043, k.reg(1));
  if (k.st0(0)) {
    // Each pair is a symbol after ST0 and the code of an instruction that works on ST0 alone.
    static const int32_t kUnary[][2] = {{kMinus, 0x41000009}, {8232, 0x4100006F}, {8233, 0x41000086},
                                        {8476, 0x4100002C},   {8477, 0x41000047}, {8962, 0x4100006E},
                                        {8964, 0x41000084},   {8965, 0x4100002B}, {8966, 0x41000085}};
    for (const auto& u : kUnary)
      if (k.is(1, u[0])) return Make(st, static_cast<uint32_t>(u[1]), FORM_NONE);
  }
  return -1;
}

// ST0 op sti, sti op ST0 and the other register rows of the x87.
int32_t RecogniseThreeX87(CStatement& st, const CTokens& k) {
  if (k.is(0, kBar) && k.st0(1) && k.is(2, kBar)) return Make(st, 0x41000003, FORM_NONE);  // |ST0|
  if (k.st0(0)) {
    if (k.is(1, kCompare)) {
      // ST1 is tested before the general stack register, because it takes the form without
      // operands. In the other order this row could be swallowed by the register form.
      if (k.st1(2)) return Make(st, 0x41000024, FORM_NONE);
      if (k.number(2, 0)) return Make(st, 0x410000A5, FORM_NONE);
      if (k.sti(2)) return MakeReg(st, 0x41000024, k.reg(2));
    }
    if (k.is(1, kAssign)) {
      // The constants 1 and 0 have instructions of their own, so they are matched by value here.
      if (k.number(2, 1)) return Make(st, 0x4100004E, FORM_NONE);
      if (k.number(2, 0)) return Make(st, 0x41000064, FORM_NONE);
      if (k.is(2, 8266)) return Make(st, 0x41000061, FORM_NONE);
      if (k.sti(2)) return MakeReg(st, 0x4100004D, k.reg(2));
    }
    if (k.st1(2)) {
      // The first two operators exist only with ST1. The last two also appear below with a
      // register operand, so this block has to stay ahead of the sti block.
      static const int32_t kPair[][2] = {{8488, 0x4100006C}, {8714, 0x4100006D}, {kUnordered, 0x410000A6},
                                         {kExchange, 0x410000AB}};
      for (const auto& p : kPair)
        if (k.is(1, p[0])) return Make(st, static_cast<uint32_t>(p[1]), FORM_NONE);
    }
    if (k.sti(2)) {
      // These encode two registers with ST0 as the destination. The two rows after the table name
      // only the other register, as ST0 is implied.
      static const int32_t kOps[][2] = {{kAddTo, 0x41000004}, {8501, 0x41000027}, {8502, 0x41000029},
                                        {kDivBy, 0x4100002D}, {kMulBy, 0x41000067}, {kSubFrom, 0x4100008F}};
      for (const auto& o : kOps)
        if (k.is(1, o[0])) return MakeRegs(st, static_cast<uint32_t>(o[1]), XREG_ST0, k.reg(2));
      if (k.is(1, kUnordered)) return MakeReg(st, 0x410000A6, k.reg(2));
      if (k.is(1, kExchange)) return MakeReg(st, 0x410000AB, k.reg(2));
    }
  }
  if (k.sti(0) && k.st0(2)) {
    // The same arithmetic with the destination on the other side: reg1 is now the stack register
    // and ST0 the source.
    static const int32_t kOps[][2] = {
        {kAddTo, 0x41000004}, {kDivBy, 0x4100002D}, {kMulBy, 0x41000067}, {kSubFrom, 0x4100008F}};
    for (const auto& o : kOps)
      if (k.is(1, o[0])) return MakeRegs(st, static_cast<uint32_t>(o[1]), k.reg(0), XREG_ST0);
    if (k.is(1, kAssign)) return MakeReg(st, 0x41000087, k.reg(0));
  }
  return -1;
}

int32_t RecogniseThree(CStatement& st, const CTokens& k) {
  // The flags and AH.
  if (k.is(0, 8210) && k.is(1, kAssign) && k.reg(2) == XREG_AH) return Make(st, 0x40000280, FORM_NONE);
  if (k.is(0, 8210) && k.text(1, u"C") && k.is(2, 8212)) return Make(st, 0x4000002A, FORM_NONE);
  if (k.reg(0) == XREG_AH && k.is(1, kAssign) && k.is(2, 8210)) return Make(st, 0x40000160, FORM_NONE);
  // Ports through DX.
  if (k.reg(2) == XREG_DX && (k.reg(0) == XREG_AL || k.reg(0) == XREG_AX || k.reg(0) == XREG_EAX)) {
    // The data register stands on the left in both directions, so only the code tells input from
    // output.
    if (k.is(1, 8475)) return MakeRegs(st, 0x40000102, k.reg(0), XREG_DX);
    if (k.is(1, 8474)) return MakeRegs(st, 0x40000221, k.reg(0), XREG_DX);
  }
  // AX /= r8, AX ÷±= r8.
  if (k.reg(0) == XREG_AX && k.general(2) == 1) {
    // AX is the implied dividend of a byte division, so only the 8-bit divisor is passed on. Wider
    // divisions are written with a register pair and matched in RecogniseFive.
    if (k.is(1, kDivBy)) return MakeReg(st, 0x40000073, k.reg(2));
    if (k.is(1, kSignedDivBy)) return MakeReg(st, 0x40000100, k.reg(2));
  }
  // System registers from and to registers.
  if (k.is(1, kAssign) && k.operandReg(2)) {
    // Only three system registers have a register form. The descriptor table registers are wider
    // than a general register and can be loaded and stored only through memory, which FurtherThree
    // covers.
    if (k.reg(0) == kSysLdtr) return MakeReg(st, 0x4000016C, k.reg(2));
    if (k.reg(0) == kSysTr) return MakeReg(st, 0x40000179, k.reg(2));
    if (k.reg(0) == kSysMsw) return MakeReg(st, 0x4000016D, k.reg(2));
  }
  if (k.operandReg(0) && k.is(1, kAssign)) {
    if (k.reg(2) == kSysLdtr) return MakeReg(st, 0x4000030E, k.reg(0));
    if (k.reg(2) == kSysMsw) return MakeReg(st, 0x4000030F, k.reg(0));
    if (k.reg(2) == kSysTr) return MakeReg(st, 0x40000317, k.reg(0));
  }
  // Reached when none of the rows above fits, so its -1 is the final answer for three tokens.
  return RecogniseThreeX87(st, k);
}

int32_t RecogniseFour(CStatement& st, const CTokens& k) {
  if (k.st0(0) && (k.is(1, kCompare) || k.is(1, kUnordered)) && k.st1(2)) {
    bool cmp = k.is(1, kCompare);
    // Against ST1 both the single and the double pop have forms without operands. These rows must
    // come before the sti rows below, which would emit the register form.
    if (k.is(3, kPop)) return Make(st, cmp ? 0x41000025 : 0x410000A7, FORM_NONE);
    if (k.is(3, kPopTwice)) return Make(st, cmp ? 0x41000026 : 0x410000A8, FORM_NONE);
  }
  if (k.st0(0) && k.sti(2) && k.is(3, kPop)) {
    if (k.is(1, kCompare)) return MakeReg(st, 0x41000025, k.reg(2));
    if (k.is(1, kUnordered)) return MakeReg(st, 0x410000A7, k.reg(2));
    if (k.is(1, 8501)) return MakeRegs(st, 0x41000028, XREG_ST0, k.reg(2));
    if (k.is(1, 8502)) return MakeRegs(st, 0x4100002A, XREG_ST0, k.reg(2));
  }
  if (k.sti(0) && k.st0(2) && k.is(3, kPop)) {
    static const int32_t kOps[][2] = {
        {kAddTo, 0x41000005}, {kDivBy, 0x4100002E}, {kMulBy, 0x41000068}, {kSubFrom, 0x410000A0}};
    for (const auto& o : kOps)
      if (k.is(1, o[0])) {
        // ST1 is the implied destination of the popping arithmetic, so it needs no operands. The
        // store with a pop further down names its register even for ST1.
        if (k.st1(0)) return Make(st, static_cast<uint32_t>(o[1]), FORM_NONE);
        return MakeRegs(st, static_cast<uint32_t>(o[1]), k.reg(0), XREG_ST0);
      }
    if (k.is(1, kAssign)) return MakeReg(st, 0x41000088, k.reg(0));
  }
  return -1;
}

int32_t RecogniseFive(CStatement& st, const CTokens& k) {
  // CR0 . TS ∠ 0: CLTS.
  if (k.reg(0) == XREG_CR0 && k.is(1, 8235) && k.text(2, u"TS") && k.is(3, 8211) && k.number(4, 0))
    return Make(st, 0x40000029, FORM_NONE);
  // AX = AL ×± r8 / AX = AL * r8.
  if (k.reg(0) == XREG_AX && k.is(1, kAssign) && k.reg(2) == XREG_AL && k.general(4) == 1) {
    // The product goes to AX and AL is implied, so the 8-bit factor is the only operand.
    // FurtherFive has the same row for memory.
    if (k.is(3, kSignedMul)) return MakeReg(st, 0x40000101, k.reg(4));
    if (k.is(3, kStar)) return MakeReg(st, 0x4000019B, k.reg(4));
  }
  // hi : lo /= r, ÷±= r with a register of the pair's size.
  if (k.is(1, kColon) && (k.is(3, kDivBy) || k.is(3, kSignedDivBy))) {
    int32_t size = PairSize(k.reg(0), k.reg(2));
    // ECX is class 3, so Bytes gives 4, which fits EDX:EAX but not DX:AX. Testing size first
    // matters: two unsuitable registers would give 0 on both sides and compare equal.
    if (size && Bytes(k.general(4)) == size) return MakeReg(st, k.is(3, kDivBy) ? 0x40000073 : 0x40000100, k.reg(4));
  }
  // r ≮< r , CL and r >≯ r , CL: the double shifts by CL.
  if (k.operandReg(0) && k.operandReg(2) && k.is(3, kComma) && k.reg(4) == XREG_CL) {
    bool left = k.is(1, 8484);
    if (left || k.is(1, 8485)) {
      // As in DoubleShift, reg1 is the destination the arrow points at. CL goes in as the third
      // register.
      st.ops.reg1 = left ? k.reg(0) : k.reg(2);
      st.ops.reg2 = left ? k.reg(2) : k.reg(0);
      st.ops.SetReg3(XREG_CL);
      return Make(st, left ? 0x4000030B : 0x4000030C, FORM_REG_REG_REG);
    }
  }
  // cc ? ST0 = sti: FCMOVcc.
  if (k.is(1, 8234) && k.st0(2) && k.is(3, kAssign) && k.sti(4)) {
    // ST0 is the destination. An operator without a conditional move ends the search at once,
    // since no later pattern has this shape.
    if (uint32_t c = FloatMoveCode(k.code(0))) return MakeRegs(st, c, XREG_ST0, k.reg(4));
    return -1;
  }
  // ST0 *= 2 ＾ ST1: FSCALE.
  if (k.st0(0) && k.is(1, kMulBy) && k.number(2, 2) && k.is(3, kPower) && k.st1(4))
    return Make(st, 0x41000083, FORM_NONE);
  // ST0 = sti / ST0, ST0 = sti - ST0, sti = ST0 / sti, sti = ST0 - sti.
  if (k.is(1, kAssign) && (k.is(3, kSlash) || k.is(3, kMinus))) {
    // One code covers both directions, and the order of the registers shows which is the
    // destination: ST0 in the first line, the stack register in the second. The destination must
    // appear again as the last operand.
    uint32_t code = k.is(3, kSlash) ? 0x41000040 : 0x410000A2;
    if (k.st0(0) && k.sti(2) && k.st0(4)) return MakeRegs(st, code, XREG_ST0, k.reg(2));
    if (k.sti(0) && k.st0(2) && k.reg(4) == k.reg(0)) return MakeRegs(st, code, k.reg(0), XREG_ST0);
  }
  return -1;
}

int32_t RecogniseSix(CStatement& st, const CTokens& k) {
  // sti = ST0 / sti ≯ and with "-": the reversed division and subtraction
  // with a pop; ST1 has the operand-free form.
  if (k.sti(0) && k.is(1, kAssign) && k.st0(2) && (k.is(3, kSlash) || k.is(3, kMinus)) && k.reg(4) == k.reg(0) &&
      k.is(5, kPop)) {
    uint32_t code = k.is(3, kSlash) ? 0x41000041 : 0x410000A3;
    // As with the popping rows in RecogniseFour, ST1 is implied and the operands are left out.
    if (k.st1(0)) return Make(st, code, FORM_NONE);
    return MakeRegs(st, code, k.reg(0), XREG_ST0);
  }
  // ST0 = ㏑ ( 2 ): FLDLN2.
  if (k.st0(0) && k.is(1, kAssign) && k.is(2, kLn) && k.is(3, kLParen) && k.number(4, 2) && k.is(5, kRParen))
    return Make(st, 0x41000063, FORM_NONE);
  return -1;
}

int32_t RecogniseSeven(CStatement& st, const CTokens& k) {
  // hi : lo = lo ×± r / * r.
  if (k.is(1, kColon) && k.is(3, kAssign) && k.reg(4) == k.reg(2) && (k.is(5, kSignedMul) || k.is(5, kStar))) {
    int32_t size = PairSize(k.reg(0), k.reg(2));
    // The factor must be as wide as one register of the pair: RDX:RAX = RAX * RCX has 8 on both
    // sides. Only the factor is passed on.
    if (size && Bytes(k.general(6)) == size) return MakeReg(st, k.is(5, kStar) ? 0x4000019B : 0x40000101, k.reg(6));
  }
  // [T | SI] ≌>> DX and [T | DI] <<≌ DX: OUTS and INS.
  if (k.is(0, kLBracket) && k.is(2, kBar) && k.is(4, kRBracket) && k.reg(6) == XREG_DX) {
    // The three codes of each direction are consecutive by size. A 2-byte type has offset 1, so
    // output gives 0x40000223 and input 0x40000105.
    int32_t size = k.portSize(1);
    uint32_t r = k.reg(3);
    // StringAddress receives the statement, so it is called last, once size and operator have been
    // confirmed. The index register is passed as the second address for output and as the first
    // for input.
    if (size >= 0 && k.is(5, 8715) && StringAddress(st, XREG_NONE, r))
      return Make(st, 0x40000222u + static_cast<uint32_t>(size), FORM_NONE);
    if (size >= 0 && k.is(5, 8716) && StringAddress(st, r, XREG_NONE))
      return Make(st, 0x40000104u + static_cast<uint32_t>(size), FORM_NONE);
  }
  if (k.st0(0) && k.is(1, kAssign)) {
    // ST0 = 2 ＾ ST0 - 1: F2XM1.
    if (k.number(2, 2) && k.is(3, kPower) && k.st0(4) && k.is(5, kMinus) && k.number(6, 1))
      return Make(st, 0x41000002, FORM_NONE);
    // ST0 = ㏒ base ( x ): the logarithm constants.
    if (k.is(2, kLog2) && k.is(4, kLParen) && k.is(6, kRParen)) {
      // Token 3 is the base and token 5 the argument. Both must match, because base 2 of 10 and
      // base 10 of 2 are different constants.
      if (k.number(3, 2) && k.number(5, 10)) return Make(st, 0x4100004F, FORM_NONE);
      if (k.number(3, 2) && k.text(5, u"e")) return Make(st, 0x41000060, FORM_NONE);
      if (k.number(3, 10) && k.number(5, 2)) return Make(st, 0x41000062, FORM_NONE);
    }
  }
  return -1;
}

int32_t RecogniseLong(CStatement& st, const CTokens& k) {
  // The length is checked before any token is read. The ten-token pattern below does the same,
  // because a statement of eight tokens reaches it when nothing in this block fits.
  if (k.n == 8) {
    // CPUID EAX : EBX : ECX : EDX.
    if (k.reg(0) == 0x40000051 && k.reg(1) == XREG_EAX && k.is(2, kColon) && k.reg(3) == XREG_EBX &&
        k.is(4, kColon) && k.reg(5) == XREG_ECX && k.is(6, kColon) && k.reg(7) == XREG_EDX)
      return Make(st, 0x40000051, FORM_NONE);
    // ST1 = arctan ( ST1 / ST0 ): FPATAN.
    if (k.st1(0) && k.is(1, kAssign) && k.is(2, 8963) && k.is(3, kLParen) && k.st1(4) && k.is(5, kSlash) &&
        k.st0(6) && k.is(7, kRParen))
      return Make(st, 0x4100006B, FORM_NONE);
    // ST1 *= ㏒ 2 ( ST0 ) ≯: FYL2X.
    if (k.st1(0) && k.is(1, kMulBy) && k.is(2, kLog2) && k.number(3, 2) && k.is(4, kLParen) && k.st0(5) &&
        k.is(6, kRParen) && k.is(7, kPop))
      return Make(st, 0x410000AF, FORM_NONE);
  }
  // ST1 *= ㏒ 2 ( ST0 + 1 ) ≯: FYL2XP1.
  if (k.n == 10 && k.st1(0) && k.is(1, kMulBy) && k.is(2, kLog2) && k.number(3, 2) && k.is(4, kLParen) && k.st0(5) &&
      k.is(6, kPlus) && k.number(7, 1) && k.is(8, kRParen) && k.is(9, kPop))
    return Make(st, 0x410000C0, FORM_NONE);
  return -1;
}

}  // namespace

// Returns 0 once a pattern has been emitted and -1 when none fits. A new pattern of another length
// needs a case here, since lengths without one are refused unread.
int32_t RecogniseFurther(CStatement& st, CLexWord** t, int n) {
  CTokens k{t, n};
  switch (n) {
    case 2: return RecogniseTwo(st, k);
    case 3: return RecogniseThree(st, k);
    case 4: return RecogniseFour(st, k);
    case 5: return RecogniseFive(st, k);
    case 6: return RecogniseSix(st, k);
    case 7: return RecogniseSeven(st, k);
    case 8:
    case 10: return RecogniseLong(st, k);
    default: return -1;
  }
}

}  // namespace zasmgen
