// Operand validation: one check rule per instruction code, built from the
// primitive checks (register class, memory size, register pair, register
// with memory, immediate width). A rule may complete the operand block
// (memory size, immediate sizes) for the encoders.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "x86/encode_internal.h"
#include "x86/encoder.h"

namespace {

// Decides whether an operand block suits its instruction code and fills in sizes left open.
// CheckInsnOperands first tries RunSpecialRule, a switch of hand-written rules; other codes are
// looked up in RuleIndex, whose compact rule texts are parsed once, and RunRule runs the steps
// listed for the operand form. Both paths lean on the same primitive checks, and an accepted block
// goes on to CheckExpressible. One int carries the outcome: 0 is success, 142 to 165 are errors,
// 174 to 176 report a shortened immediate without refusing it. The block is changed in place, so
// later steps see sizes filled earlier.
struct CodeRule {
  uint32_t first;
  uint32_t last;
  int rule;
};

#include "x86/validate_rules.inc"

inline int Cls(uint32_t reg) { return GetRegisterClass(reg); }
// The bounds decide what stops a check. FitImmediate's 174, 175 and 176 lie above 165 on purpose
// of this test: they pass through as notices, so a new error code must fall inside the range to be
// treated as a refusal.
inline bool IsErr(int r) { return r >= 142 && r <= 165; }
inline bool Gp163264(int c) { return c == RC_GP16 || c == RC_GP32 || c == RC_GP64; }
inline bool Gp3264(int c) { return c == RC_GP32 || c == RC_GP64; }
inline bool MmxOrXmm(int c) { return c == RC_MMX || c == RC_XMM; }

// Step codes of the generic notation besides the kinds 0..48.
enum Step : uint8_t {
  // Numbering starts at 101 to stay clear of the kinds 0..48, because both share the one steps
  // array and RunStep tells them apart by value alone.
  S_I1 = 101, S_I2, S_I4, S_I8, S_J1,
  S_BRANCH,     // branch displacement
  S_NOT64,      // 142 in bit mode 64
  S_MEM_NONE,   // memSize must be 0 (156)
  S_REG_AX,     // reg1 is AX (148)
  S_REG_EAX,    // reg1 is EAX (148)
  S_REG_ACC,    // reg1 is an accumulator usable as the address register (148)
  S_REG3_XMM0,  // reg3 is XMM0 (151)
  S_SIMD_PAIR,  // reg1 MMX or XMM (149), reg2 of the same class (145)
  S_SIMD_MEM,   // MMX: fill 8 (163), XMM: fill 16 (165), else 148
  S_REG_XMM,    // reg1 XMM (148)
  S_REG_MMXXMM, // reg1 MMX or XMM (148)
  S_REG64_IN64, // in bit mode 64 reg1 must be 64-bit (148)
  S_OK,
};

// ParseRule stores at most this many steps per group and drops the rest, so a rule text with a
// fourth step needs a larger value here.
constexpr int kMaxSteps = 3;
constexpr int kAnyForm = -1;

// One operand form with its steps. Only the first count entries of steps are meaningful; a count
// of 0 means the form is accepted without further checks.
struct FormSteps {
  int form;
  int count;
  uint8_t steps[kMaxSteps];
};

// A rule text in ready-to-run shape. The entries of forms keep the order of the text, and RunRule
// stops at the first one that matches, so a "*" group hides whatever follows it.
struct ParsedRule {
  int mode = 0;  // 0, 'N' not in bit mode 64, 'O' bit mode 64 only
  std::vector<FormSteps> forms;
  bool anyForm = false;  // a group applies to every form
};

int ParseStep(const std::string& t) {
  static const struct { const char* text; int step; } kNamed[] = {
      {"ok", S_OK}, {"I1", S_I1}, {"I2", S_I2}, {"I4", S_I4}, {"I8", S_I8}, {"J1", S_J1},
      {"BR", S_BRANCH}, {"NB", S_NOT64}, {"Z", S_MEM_NONE}, {"AX", S_REG_AX}, {"EAX", S_REG_EAX},
      {"ACC", S_REG_ACC}, {"X0", S_REG3_XMM0}, {"SP", S_SIMD_PAIR}, {"SM", S_SIMD_MEM},
      {"XR", S_REG_XMM}, {"MXR", S_REG_MMXXMM}, {"Q64", S_REG64_IN64},
  };
  // The names must be tried before the letter-and-number notation. "X0" would otherwise be read as
  // X followed by kind 0, an 8-bit register check, instead of the XMM0 test on reg3.
  for (const auto& n : kNamed)
    if (t == n.text) return n.step;
  // R, M, P and X followed by the kind number.
  if (t.size() >= 2 && std::strchr("RMPX", t[0])) return std::atoi(t.c_str() + 1);
  return S_OK;
}

// Notation: "N;" or "O;" first for the bit-mode conditions, then
// "form[,form]:step[,step]" groups separated by ';' ("*" = any form).
ParsedRule ParseRule(const char* text) {
  // For example "N;1,3:P26;5:R5,I1" sets mode to 'N', gives forms 1 and 3 the single step 26 each,
  // and gives form 5 the steps 5 and 101.
  ParsedRule rule;
  std::string s(text);
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(';', pos);
    if (end == std::string::npos) end = s.size();
    std::string group = s.substr(pos, end - pos);
    pos = end + 1;
    if (group == "N" || group == "O") {
      rule.mode = group[0];
      continue;
    }
    size_t colon = group.find(':');
    std::string formsText = group.substr(0, colon), stepsText = group.substr(colon + 1);
    FormSteps fs{};
    size_t p = 0;
    // With no further comma e becomes the text's size, so p ends one past it and the loop stops.
    // The <= lets the last item through.
    while (p <= stepsText.size()) {
      size_t e = stepsText.find(',', p);
      if (e == std::string::npos) e = stepsText.size();
      int st = ParseStep(stepsText.substr(p, e - p));
      // S_OK is not stored: a group such as "4:ok" keeps a count of 0, which RunRule answers with
      // 0.
      if (st != S_OK && fs.count < kMaxSteps) fs.steps[fs.count++] = (uint8_t)st;
      p = e + 1;
    }
    // The forms are read after the steps because each form pushes its own copy of fs, which has to
    // hold the complete step list by then.
    p = 0;
    while (p <= formsText.size()) {
      size_t e = formsText.find(',', p);
      if (e == std::string::npos) e = formsText.size();
      std::string f = formsText.substr(p, e - p);
      fs.form = f == "*" ? kAnyForm : std::atoi(f.c_str());
      if (fs.form == kAnyForm) rule.anyForm = true;
      rule.forms.push_back(fs);
      p = e + 1;
    }
  }
  return rule;
}

// A 64-bit accumulator is not tested against the bit mode here. Outside bit mode 64
// CheckExpressible refuses it with 143, as it does for other 64-bit registers in reg1.
bool AddressAccumulator(const CInsnOperands& ops) {
  if (!IsAccumulator(ops.reg1) || ops.reg1 == XREG_AL) return false;
  return !(ops.reg1 == XREG_AX && ops.bitMode == 64);
}

// A 1-byte displacement is left alone so that the short form of the branch stays possible. Others
// are brought to the offset size of the bit mode: a 4-byte one in bit mode 16 becomes 2 bytes and
// yields 175.
int BranchDisplacement(CInsnOperands& ops) {
  if (ops.imm.size == 1) return 0;
  return FitImmediate(ops.imm, ops.bitMode == 16 ? 2 : 4);
}

// Both registers have to come from the same file: MMX with MMX or XMM with XMM. A bad first
// register is reported as 149 before the mismatch 145 is considered.
int SimdPair(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1);
  if (!MmxOrXmm(c1)) return 149;
  if (Cls(ops.reg2) != c1) return 145;
  return 0;
}

// A memSize of 0 means the size was not given. It is then set for the encoders, while a given size
// has to match exactly: with size 8, a block holding 0 leaves with 8 and one holding 4 gets the
// error.
int FillMem(CInsnOperands& ops, int size, int error) {
  if (ops.rm.memSize == 0) ops.rm.memSize = size;
  return ops.rm.memSize == size ? 0 : error;
}

// The register decides the width of the memory operand, so an omitted size can be filled in
// without ambiguity.
int SimdMem(CInsnOperands& ops) {
  switch (Cls(ops.reg1)) {
    case RC_MMX: return FillMem(ops, 8, 163);
    case RC_XMM: return FillMem(ops, 16, 165);
    default: return 148;
  }
}

int RunStep(CInsnOperands& ops, int step) {
  // The kinds are split by range: up to 6 the register, 7 to 22 the memory size, 23 to 35 the
  // register pair, 36 to 48 register with memory. The tests depend on their ascending order, and a
  // new kind has to be added to the range of the function that handles it.
  if (step <= 6) return CheckRegister(ops, step);
  if (step <= 22) return CheckMemSize(ops, step);
  if (step <= 35) return CheckRegPair(ops, step);
  if (step <= 48) return CheckRegMem(ops, step);
  switch (step) {
    case S_I1: return FitImmediate(ops.imm, 1);
    case S_I2: return FitImmediate(ops.imm, 2);
    case S_I4: return FitImmediate(ops.imm, 4);
    case S_I8: return FitImmediate(ops.imm, 8);
    case S_J1: return FitImmediate(ops.imm2, 1);
    case S_BRANCH: return BranchDisplacement(ops);
    case S_NOT64: return ops.bitMode == 64 ? 142 : 0;
    case S_MEM_NONE: return ops.rm.memSize == 0 ? 0 : 156;
    case S_REG_AX: return ops.reg1 == XREG_AX ? 0 : 148;
    case S_REG_EAX: return ops.reg1 == XREG_EAX ? 0 : 148;
    // VMLOAD and VMSAVE name rAX as their address register, whose width the
    // address-size prefix selects: AL is none, and bit mode 64 has no
    // 16-bit addresses.
    case S_REG_ACC: return AddressAccumulator(ops) ? 0 : 148;
    case S_REG3_XMM0: return ops.GetReg3() == XREG_XMM0 ? 0 : 151;
    case S_SIMD_PAIR: return SimdPair(ops);
    case S_SIMD_MEM: return SimdMem(ops);
    case S_REG_XMM: return Cls(ops.reg1) == RC_XMM ? 0 : 148;
    case S_REG_MMXXMM: return MmxOrXmm(Cls(ops.reg1)) ? 0 : 148;
    // Instructions whose operand size is 64 bits in bit mode 64 whatever
    // the prefixes: a 32-bit register would silently become its 64-bit one.
    case S_REG64_IN64: return ops.bitMode == 64 && Cls(ops.reg1) != RC_GP64 ? 148 : 0;
    default: return 0;
  }
}

// The bit mode is judged before the form, so a code that does not exist in the current mode
// reports 142 or 143 even when its form is wrong too. When no entry matches the form the answer is
// 144.
int RunRule(const ParsedRule& rule, CInsnOperands& ops) {
  if (rule.mode == 'N' && ops.bitMode == 64) return 142;
  if (rule.mode == 'O' && ops.bitMode != 64) return 143;
  for (const FormSteps& fs : rule.forms) {
    if (fs.form != kAnyForm && fs.form != ops.form) continue;
    int result = 0;
    for (int i = 0; i < fs.count; ++i) {
      // A notice from an earlier step is overwritten by the next one. With the steps I1 and J1, a
      // 174 for the first immediate is lost if the second one fits and gives 0.
      result = RunStep(ops, fs.steps[i]);
      if (IsErr(result)) return result;
    }
    return result;
  }
  return 144;
}

// Runs steps left to right: the first error ends the check, otherwise the
// last step's result stands.
#define STEP(expr)            \
  do {                        \
    result = (expr);          \
    if (IsErr(result)) return result; \
  } while (0)

int Only64(const CInsnOperands& ops) { return ops.bitMode == 64 ? 0 : 143; }

// ---------------------------------------------------------------------------
// Special rules
// ---------------------------------------------------------------------------

int ImmByRegClass(CInsnOperands& ops) {
  // The immediate takes the width of the register, except that a 64-bit operand has a 4-byte
  // immediate which the processor sign-extends. An 8-byte value there is shortened to 4 and
  // reported as 176.
  switch (Cls(ops.reg1)) {
    case RC_GP8: return FitImmediate(ops.imm, 1);
    case RC_GP16: return FitImmediate(ops.imm, 2);
    case RC_GP32: return FitImmediate(ops.imm, 4);
    case RC_GP64: return ops.bitMode != 64 ? 143 : FitImmediate(ops.imm, 4);
    // Any other class would be encoded as the general register with the
    // same number.
    default: return 148;
  }
}

int ImmByMemSize(CInsnOperands& ops) {
  // Without a register only the memory size tells how wide the operation is, so an open size
  // cannot be filled in and ends in 155. As with registers, a size of 8 goes with a 4-byte
  // immediate.
  switch (ops.rm.memSize) {
    case 1: return FitImmediate(ops.imm, 1);
    case 2: return FitImmediate(ops.imm, 2);
    case 4: return FitImmediate(ops.imm, 4);
    case 8: return ops.bitMode != 64 ? 143 : FitImmediate(ops.imm, 4);
    default: return 155;
  }
}

// ADC, ADD, AND, CMP, OR, SBB, SUB, XOR; TEST (no form 7).
int RuleArith(CInsnOperands& ops, bool test) {
  switch (ops.form) {
    // Kind 26 wants two general registers of one class. Kind 40, used for both memory directions,
    // gives an open memory size the register's size: ECX with size 0 leaves with 4.
    case FORM_REG_REG: return CheckRegPair(ops, 26);
    case FORM_REG_MEM:
      if (test) return 144;
      return CheckRegMem(ops, 40);
    case FORM_MEM_REG: return CheckRegMem(ops, 40);
    case FORM_REG_IMM: return ImmByRegClass(ops);
    case FORM_MEM_IMM: return ImmByMemSize(ops);
    default: return 144;
  }
}

// BT, BTC, BTR, BTS.
int RuleBitTest(CInsnOperands& ops) {
  // The bit number as an immediate is one byte whatever the operand size, and there is no 8-bit
  // operand form. A register fills an open memory size through kind 39; with an immediate the size
  // has to be given.
  int result = 0;
  switch (ops.form) {
    case FORM_REG_REG: return CheckRegPair(ops, 25);
    case FORM_MEM_REG: return CheckRegMem(ops, 39);
    case FORM_REG_IMM: {
      int c = Cls(ops.reg1);
      if (c == RC_GP64) STEP(Only64(ops));
      else if (c != RC_GP16 && c != RC_GP32) return 148;
      return FitImmediate(ops.imm, 1);
    }
    case FORM_MEM_IMM: {
      int m = ops.rm.memSize;
      if (m == 0) return 155;
      if (m != 2 && m != 4 && m != 8) return 156;
      if (m == 8) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    }
    default: return 144;
  }
  (void)result;
}

int RuleImul(CInsnOperands& ops) {
  // The forms with an immediate do not return from the switch but leave the full immediate width
  // of the operation in width for the common end of the function.
  int result = 0;
  int width = 0;
  int c = Cls(ops.reg1);
  switch (ops.form) {
    case FORM_REG: return CheckRegister(ops, 5);
    case FORM_MEM: return CheckMemSize(ops, 19);
    case FORM_REG_REG: return CheckRegPair(ops, 25);
    case FORM_REG_MEM: return CheckRegMem(ops, 39);
    case FORM_REG_IMM:
      if (c == RC_GP16) width = 2;
      else if (c == RC_GP32) width = 4;
      else if (c == RC_GP64) {
        STEP(Only64(ops));
        width = 4;
      } else {
        // 6B/69 have no 8-bit form, and other classes would be encoded as
        // the general register with the same number.
        return 148;
      }
      break;
    case FORM_REG_REG_IMM:
    case FORM_REG_MEM_IMM:
      STEP(ops.form == FORM_REG_REG_IMM ? CheckRegPair(ops, 25) : CheckRegMem(ops, 39));
      c = Cls(ops.reg1);
      if (c == RC_GP16) width = 2;
      else if (c == RC_GP32 || c == RC_GP64) width = 4;
      else return 0;
      break;
    default: return 144;
  }
  // A 1-byte immediate keeps its size because IMUL has an encoding with a sign-extended byte.
  // Anything else goes to the full width: with EAX a 2-byte value is extended to 4, with AX a
  // 4-byte value is cut to 2 and gives 175.
  if (ops.imm.size == 1) return 0;
  return FitImmediate(ops.imm, width);
}

int RuleMov(CInsnOperands& ops) {
  int result = 0;
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  switch (ops.form) {
    case FORM_REG_REG:
      // Segment registers have to be sorted out before the control registers and the general pair
      // check, as the pair check demands equal classes and would answer 145 for a valid segment
      // move.
      if (c1 == RC_SEGMENT || c2 == RC_SEGMENT) {
        int other = c1 == RC_SEGMENT ? c2 : c1;
        // A segment register read into a 32-bit register zero-extends
        // (8C with the operand size of the destination); loading a segment
        // register takes the 16- or 64-bit form.
        if (c1 != RC_SEGMENT && other == RC_GP32) return 0;
        if (other != RC_GP16 && other != RC_GP64) return 159;
        if (other == RC_GP64) return Only64(ops);
        return 0;
      }
      if (c1 == RC_CONTROL || c1 == RC_DEBUG || c2 == RC_CONTROL || c2 == RC_DEBUG) {
        // The general register has the machine word's size: 32 bits outside
        // bit mode 64, 64 bits in it (0F 20..23 ignore the operand size).
        int other = (c1 == RC_CONTROL || c1 == RC_DEBUG) ? c2 : c1;
        if (other == RC_GP64) return ops.bitMode != 64 ? 143 : 0;
        // In bit mode 64 a 32-bit partner is refused with 148; outside it a 64-bit one is refused
        // with 143 on the line before. Two control or debug registers together also end here with
        // 148.
        return other == RC_GP32 && ops.bitMode != 64 ? 0 : 148;
      }
      return CheckRegPair(ops, 26);
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      // An open size becomes 2, the width of a selector. A size of 8 is accepted in bit mode 64,
      // and 4 is refused with 156.
      if (c1 == RC_SEGMENT) {
        if (ops.rm.memSize == 0) ops.rm.memSize = 2;
        if (ops.rm.memSize != 2 && ops.rm.memSize != 8) return 156;
        if (ops.rm.memSize == 8) return Only64(ops);
        return 0;
      }
      return CheckRegMem(ops, 40);
    case FORM_REG_IMM:
      if (!IsGeneralRegisterClass(c1)) return 148;
      if (c1 == RC_GP64) STEP(Only64(ops));
      // MOV is the case where a 64-bit register can take a full 8-byte immediate, so the class
      // size is used as it is, unlike in ImmByRegClass.
      return FitImmediate(ops.imm, GetRegisterClassSize(c1));
    case FORM_MEM_IMM: {
      int m = ops.rm.memSize;
      if (m == 0) return 155;
      if (m != 1 && m != 2 && m != 4 && m != 8) return 156;
      // The memory form has no 8-byte immediate: a qword store takes 4 bytes that the processor
      // sign-extends.
      if (m == 8) {
        STEP(Only64(ops));
        return FitImmediate(ops.imm, 4);
      }
      return FitImmediate(ops.imm, m);
    }
    default: return 144;
  }
}

// In bit mode 64 the stack and near-branch operands are 64 bits wide
// (PUSH and POP also take 16 bits with 0x66): there a 32-bit operand, or a
// 16-bit one of a near CALL or JMP, has no encoding and would silently be
// widened. The pushes and pops of ES, CS, SS and DS do not exist there.
int StackOperandIn64(const CInsnOperands& ops, bool nearBranch) {
  // The callers have already run CheckRegister or CheckMemSize, so this only adds the limits of
  // bit mode 64. PUSH EAX, for example, passes kind 4 and is refused here with 148, while PUSH AX
  // is accepted.
  if (ops.bitMode != 64) return 0;
  if (ops.form == FORM_REG) {
    int c = Cls(ops.reg1);
    if (c == RC_SEGMENT) return ops.reg1 == XREG_FS || ops.reg1 == XREG_GS ? 0 : 148;
    return c == RC_GP64 || (c == RC_GP16 && !nearBranch) ? 0 : 148;
  }
  if (ops.form == FORM_MEM) {
    int m = ops.rm.memSize;
    return m == 8 || (m == 2 && !nearBranch) ? 0 : 156;
  }
  return 0;
}

int RulePush(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    // Segment registers skip kind 4, which takes 16-, 32- and 64-bit general registers and would
    // refuse them. StackOperandIn64 then limits them to FS and GS in bit mode 64.
    case FORM_REG: if (Cls(ops.reg1) != RC_SEGMENT) STEP(CheckRegister(ops, 4)); break;
    case FORM_MEM: STEP(CheckMemSize(ops, 16)); break;
    // Immediates of up to 4 bytes keep the size they came with, so the byte form remains
    // available. An 8-byte one is shortened to 4 and reported as 176.
    case FORM_IMM: return ops.imm.size > 4 ? FitImmediate(ops.imm, 4) : 0;
    default: return 144;
  }
  return StackOperandIn64(ops, false);
}

int RulePop(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    case FORM_REG:
      // CS is absent from this list because it can be pushed but not popped. It falls into
      // CheckRegister, where its class gives 148.
      if (ops.reg1 != XREG_DS && ops.reg1 != XREG_ES && ops.reg1 != XREG_SS && ops.reg1 != XREG_FS &&
          ops.reg1 != XREG_GS)
        STEP(CheckRegister(ops, 4));
      break;
    case FORM_MEM: STEP(CheckMemSize(ops, 16)); break;
    default: return 144;
  }
  return StackOperandIn64(ops, false);
}

// RCL, RCR, ROL, ROR, SAL, SAR, SHL, SHR. A 64-bit operand outside bit mode
// 64 is refused as everywhere else: its REX prefix would be an instruction
// of its own there.
int RuleShift(CInsnOperands& ops) {
  int result = 0;
  // The memory operand is a byte, word, dword or qword: any other size
  // would be encoded as a dword operation.
  int m = ops.rm.memSize;
  bool memSizeOk = m == 1 || m == 2 || m == 4 || m == 8;
  switch (ops.form) {
    case FORM_REG_REG:
      // The count register has to be CL exactly. It says nothing about the operand's width, which
      // is why the two registers are not compared by class as other pairs are.
      if (!IsGeneralRegisterClass(Cls(ops.reg1)) || ops.reg2 != XREG_CL) return 148;
      return Cls(ops.reg1) == RC_GP64 ? Only64(ops) : 0;
    case FORM_MEM_REG:
      // CL cannot supply the size of the shifted operand, so an open memory size is an error here
      // and is not filled from reg1.
      if (ops.rm.memSize == 0) return 155;
      if (ops.reg1 != XREG_CL) return 148;
      if (!memSizeOk) return 156;
      return ops.rm.memSize == 8 ? Only64(ops) : 0;
    case FORM_REG_IMM:
      if (!IsGeneralRegisterClass(Cls(ops.reg1))) return 148;
      if (Cls(ops.reg1) == RC_GP64) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    case FORM_MEM_IMM:
      if (ops.rm.memSize == 0) return 155;
      if (!memSizeOk) return 156;
      if (ops.rm.memSize == 8) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

int RuleShiftDouble(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    // The shifted operand and the source have the same width, 16 bits or more; in the memory forms
    // the source register in reg1 fills an open size. The count is either one immediate byte or
    // CL, which arrives as reg3 even when reg2 is unused.
    case FORM_REG_REG_IMM: STEP(CheckRegPair(ops, 25)); return FitImmediate(ops.imm, 1);
    case FORM_MEM_REG_IMM: STEP(CheckRegMem(ops, 39)); return FitImmediate(ops.imm, 1);
    case FORM_REG_REG_REG: STEP(CheckRegPair(ops, 25)); return ops.GetReg3() == XREG_CL ? 0 : 148;
    case FORM_MEM_REG_REG: STEP(CheckRegMem(ops, 39)); return ops.GetReg3() == XREG_CL ? 0 : 148;
    default: return 144;
  }
}

int RuleCall(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    // CALL has no short form, so unlike in RuleJmp a 1-byte displacement is widened. In bit mode
    // 32 the byte 0xFE becomes 0xFFFFFFFE with size 4.
    case FORM_REL: return FitImmediate(ops.imm, ops.bitMode == 16 ? 2 : 4);
    case FORM_REG: STEP(CheckRegister(ops, 4)); break;
    case FORM_MEM: STEP(CheckMemSize(ops, 16)); break;
    default: return 144;
  }
  return StackOperandIn64(ops, true);
}

int RuleJmp(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    // BranchDisplacement keeps a 1-byte displacement, which leaves the short jump open to the
    // encoder.
    case FORM_REL: return BranchDisplacement(ops);
    case FORM_REG: STEP(CheckRegister(ops, 4)); break;
    case FORM_MEM: STEP(CheckMemSize(ops, 16)); break;
    default: return 144;
  }
  return StackOperandIn64(ops, true);
}

// Widens an unsigned value (a far pointer's selector or offset) by zero
// extension; narrowing is FitImmediate's.
int FitUnsigned(CImmValue& value, int width) {
  // A byte 0x80 widened to 4 stays 0x00000080, where FitImmediate would sign-extend it to
  // 0xFFFFFF80. Masking first also removes any bits above the given size.
  if ((value.size == 1 || value.size == 2) && value.size < width) {
    value.value &= value.size == 1 ? 0xFFu : 0xFFFFu;
    value.size = width;
    return 0;
  }
  return FitImmediate(value, width);
}

int RuleFar(CInsnOperands& ops) {
  switch (ops.form) {
    case FORM_MEM: return CheckMemSize(ops, 16);
    case FORM_FAR:
      // In a far pointer ops.imm holds the selector and ops.rm.disp the offset. Bit mode 64 has no
      // direct far CALL or JMP, so only the memory form is left there.
      if (ops.bitMode == 64) return 142;
      // Selector and offset are unsigned. A 2-byte offset in 32-bit code is
      // a 16:16 pointer (written with 0x66) and keeps its size; a 1-byte one
      // is zero-extended to the bit mode's offset.
      FitUnsigned(ops.imm, 2);  // the selector's narrowing is not reported
      if (ops.bitMode != 16 && ops.rm.disp.size == 2) return 0;
      // In bit mode 16 a 4-byte offset is shortened to 2 and gives 175; in the other modes a
      // 1-byte offset grows to 4.
      return FitUnsigned(ops.rm.disp, ops.bitMode == 16 ? 2 : 4);
    default: return 144;
  }
}

int RuleEnter(CInsnOperands& ops) {
  if (ops.form != FORM_IMM_IMM) return 144;
  // The first immediate is brought to 2 bytes and the second to 1. Only a shortening of the second
  // reaches the caller.
  FitImmediate(ops.imm, 2);  // not reported
  return FitImmediate(ops.imm2, 1);
}

int RuleInOut(CInsnOperands& ops) {
  // The accumulator is expected in reg1 and the port in the immediate or in DX for both codes that
  // use this rule. A 64-bit accumulator is not in the list, as port transfers are at most 32 bits
  // wide.
  bool acc = ops.reg1 == XREG_AL || ops.reg1 == XREG_AX || ops.reg1 == XREG_EAX;
  switch (ops.form) {
    case FORM_REG_IMM: return acc ? FitImmediate(ops.imm, 1) : 148;
    case FORM_REG_REG: return acc && ops.reg2 == XREG_DX ? 0 : 148;
    default: return 144;
  }
}

// JCXZ has no encoding in bit mode 64 (E3 is JRCXZ there, 67 E3 JECXZ).
int RuleJcxz(CInsnOperands& ops, bool cx) {
  if (cx && ops.bitMode == 64) return 142;
  if (ops.form != FORM_REL) return 144;
  // A displacement of 0 fits a byte whatever size it came with, so its size is set directly and no
  // 174 is reported. These branches have only a 1-byte displacement.
  if (ops.imm.value != 0) return FitImmediate(ops.imm, 1);
  ops.imm.size = 1;
  return 0;
}

int RuleDescriptorLoad(CInsnOperands& ops) {
  if (ops.form != FORM_MEM) return 144;
  // This test stands before kind 15 because that kind accepts 4 and 8 without looking at the bit
  // mode.
  if (ops.rm.memSize == 8 && ops.bitMode != 64) return 143;
  if (ops.rm.memSize != 0) return CheckMemSize(ops, 15);
  // An open size follows the bit mode: 8 in bit mode 64, otherwise 4.
  ops.rm.memSize = ops.bitMode == 64 ? 8 : 4;
  return 0;
}

int RuleCmpxchg16b(CInsnOperands& ops) {
  if (ops.form != FORM_MEM) return 144;
  // The 16-byte exchange needs REX.W and so exists only in bit mode 64. Kind 13 then fills an open
  // memory size with 16.
  if (ops.bitMode != 64) return 143;
  return CheckMemSize(ops, 13);
}

int RuleLsl(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  switch (ops.form) {
    case FORM_REG_REG:
      if ((c1 == RC_GP16 && c2 == RC_GP16) || (c1 == RC_GP32 && c2 == RC_GP32)) return 0;
      // The source is a selector, so a 64-bit destination is paired with a 32-bit source register
      // and not with a 64-bit one. In memory the selector is 2 bytes for every destination.
      if (c1 == RC_GP64 && c2 == RC_GP32) return Only64(ops);
      return 148;
    case FORM_REG_MEM:
      if (!Gp163264(c1)) return 148;
      if (FillMem(ops, 2, 156)) return 156;
      return c1 == RC_GP64 ? Only64(ops) : 0;
    default: return 144;
  }
}

int RuleMovx(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  int m = ops.rm.memSize;
  switch (ops.form) {
    case FORM_REG_REG:
      // 66 0F BE/BF with a 16-bit source is a 16-bit move that the
      // processor has (and the disassembler decodes): accepted with a
      // 16-bit destination too.
      if (c1 == RC_GP16 || c1 == RC_GP32) return (c2 == RC_GP8 || c2 == RC_GP16) ? 0 : 153;
      if (c1 == RC_GP64) return (c2 == RC_GP8 || c2 == RC_GP16) ? Only64(ops) : 153;
      return 148;
    case FORM_REG_MEM:
      if (c1 == RC_GP16) {
        // With a 16-bit destination an open size is taken as a byte. For wider destinations a byte
        // and a word are equally possible sources, so the size has to be given and 0 ends in 155.
        if (m == 0) ops.rm.memSize = 1;
        return (ops.rm.memSize == 1 || ops.rm.memSize == 2) ? 0 : 156;
      }
      if (c1 == RC_GP32 || c1 == RC_GP64) {
        if (m == 0) return 155;
        if (m != 1 && m != 2) return 156;
        return c1 == RC_GP64 ? Only64(ops) : 0;
      }
      return 148;
    default: return 144;
  }
}

int RuleMovsxd(CInsnOperands& ops) {
  if (ops.bitMode != 64) return 143;
  switch (ops.form) {
    case FORM_REG_REG:
      // The sign extension goes from 32 to 64 bits, so both widths are fixed and an open memory
      // size can be filled with 4.
      if (Cls(ops.reg1) != RC_GP64) return 148;
      return Cls(ops.reg2) == RC_GP32 ? 0 : 153;
    case FORM_REG_MEM:
      if (Cls(ops.reg1) != RC_GP64) return 148;
      return FillMem(ops, 4, 156);
    default: return 144;
  }
}

int RuleMovd(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  switch (ops.form) {
    case FORM_REG_REG:
      // One side has to be a 32-bit general register and the other MMX or XMM, in either
      // direction. A 64-bit general register is refused with 149 or 150 here, as that transfer
      // belongs to RuleMovq.
      if (c1 == RC_GP32) return MmxOrXmm(c2) ? 0 : 150;
      if (MmxOrXmm(c1)) return c2 == RC_GP32 ? 0 : 150;
      return 149;
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      if (!MmxOrXmm(c1)) return 148;
      return FillMem(ops, 4, 162);
    default: return 144;
  }
}

int RuleMovq(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  switch (ops.form) {
    case FORM_REG_REG: {
      bool ok2;
      // MMX pairs with MMX and XMM with XMM; a move between the two files gives 150. A 64-bit
      // general register may stand on either side, but needs REX.W and thus bit mode 64.
      if (c1 == RC_MMX) ok2 = c2 == RC_MMX || c2 == RC_GP64;
      else if (c1 == RC_XMM) ok2 = c2 == RC_XMM || c2 == RC_GP64;
      else if (c1 == RC_GP64) ok2 = MmxOrXmm(c2);
      else return 149;
      if (!ok2) return 150;
      return (c1 == RC_GP64 || c2 == RC_GP64) ? Only64(ops) : 0;
    }
    case FORM_REG_MEM:
    case FORM_MEM_REG:
      if (!MmxOrXmm(c1)) return 148;
      return FillMem(ops, 8, 163);
    default: return 144;
  }
}

int RulePalignr(CInsnOperands& ops) {
  int result = 0;
  switch (ops.form) {
    // The pair check runs first so that a wrong register is reported and not hidden by the outcome
    // for the immediate.
    case FORM_REG_REG_IMM: STEP(SimdPair(ops)); return FitImmediate(ops.imm, 1);
    case FORM_REG_MEM_IMM: STEP(SimdMem(ops)); return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

int RulePinsrw(CInsnOperands& ops) {
  int result = 0;
  int c2 = Cls(ops.reg2);
  switch (ops.form) {
    case FORM_REG_REG_IMM:
      if (!MmxOrXmm(Cls(ops.reg1))) return 149;
      // The word is taken from the low part of a general register, so a 32- or 64-bit register is
      // accepted but a 16-bit one gives 150. From memory it is exactly 2 bytes.
      if (!Gp3264(c2)) return 150;
      if (c2 == RC_GP64) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    case FORM_REG_MEM_IMM:
      if (!MmxOrXmm(Cls(ops.reg1))) return 148;
      STEP(FillMem(ops, 2, 161));
      return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

int RulePextrw(CInsnOperands& ops) {
  int result = 0;
  int c1 = Cls(ops.reg1);
  switch (ops.form) {
    case FORM_REG_REG_IMM:
      // The destination is a 32- or 64-bit register although a single word is extracted, because
      // the rest of the register is cleared.
      if (!Gp3264(c1)) return 149;
      if (!MmxOrXmm(Cls(ops.reg2))) return 150;
      if (c1 == RC_GP64) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    case FORM_MEM_REG_IMM:
      // Only the SSE4.1 form stores to memory; MMX has no such form.
      if (Cls(ops.reg1) == RC_MMX) return 144;
      STEP(CheckRegMem(ops, 43));
      return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

int RulePmovmskb(CInsnOperands& ops) {
  if (ops.form != FORM_REG_REG) return 144;
  int c1 = Cls(ops.reg1);
  if (!Gp3264(c1)) return 149;
  if (!MmxOrXmm(Cls(ops.reg2))) return 150;
  return c1 == RC_GP64 ? Only64(ops) : 0;
}

int RuleCvtsi2(CInsnOperands& ops) {
  switch (ops.form) {
    case FORM_REG_REG: return CheckRegPair(ops, 35);
    case FORM_REG_MEM:
      if (Cls(ops.reg1) != RC_XMM) return 149;
      // The mnemonic does not tell a 4-byte from an 8-byte integer source, so an open size is
      // taken as 4. Size 8 has to be asked for and needs bit mode 64.
      if (ops.rm.memSize == 0) ops.rm.memSize = 4;
      if (ops.rm.memSize != 4 && ops.rm.memSize != 8) return 156;
      return ops.rm.memSize == 8 ? Only64(ops) : 0;
    default: return 144;
  }
}

int RuleCvt2si(CInsnOperands& ops, int size) {
  switch (ops.form) {
    case FORM_REG_REG: return CheckRegPair(ops, 34);
    case FORM_REG_MEM: {
      int c1 = Cls(ops.reg1);
      if (!Gp3264(c1)) return 149;
      // The size passed in is the width of the floating-point source, 4 or 8, and does not depend
      // on the integer destination. A 64-bit destination therefore still reads 4 bytes when size
      // is 4.
      if (FillMem(ops, size, 156)) return 156;
      return c1 == RC_GP64 ? Only64(ops) : 0;
    }
    default: return 144;
  }
}

int RuleInvlpga(CInsnOperands& ops) {
  if (ops.form != FORM_REG_REG) return 144;
  // The address register comes from the accumulator at a width the address size allows; the second
  // operand is ECX in every bit mode.
  if (!AddressAccumulator(ops)) return 149;
  return ops.reg2 == XREG_ECX ? 0 : 150;
}

int RuleExtrq(CInsnOperands& ops) {
  switch (ops.form) {
    case FORM_REG_REG: return CheckRegPair(ops, 30);
    case FORM_REG_IMM_IMM:
      if (Cls(ops.reg1) != RC_XMM) return 148;
      // Both immediates are single bytes, but only the second one's shortening is returned.
      FitImmediate(ops.imm, 1);  // not reported
      return FitImmediate(ops.imm2, 1);
    default: return 144;
  }
}

int RuleInsertq(CInsnOperands& ops) {
  switch (ops.form) {
    case FORM_REG_REG: return CheckRegPair(ops, 30);
    case FORM_REG_REG_IMM_IMM:
      if (Cls(ops.reg1) != RC_XMM) return 149;
      if (Cls(ops.reg2) != RC_XMM) return 150;
      FitImmediate(ops.imm, 1);  // not reported
      return FitImmediate(ops.imm2, 1);
    default: return 144;
  }
}

int RuleCrc32(CInsnOperands& ops) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  int m = ops.rm.memSize;
  switch (ops.form) {
    case FORM_REG_REG:
      // The accepted source widths depend on the destination: 8, 16 or 32 bits with a 32-bit
      // register, 8 or 64 bits with a 64-bit one. The accumulated value does not fix the width, so
      // an open memory size cannot be filled and gives 155.
      if (c1 == RC_GP32) return (c2 == RC_GP8 || c2 == RC_GP16 || c2 == RC_GP32) ? 0 : 150;
      if (c1 == RC_GP64) return (c2 == RC_GP8 || c2 == RC_GP64) ? Only64(ops) : 150;
      return 149;
    case FORM_REG_MEM:
      if (c1 == RC_GP32) {
        if (m == 0) return 155;
        return (m == 1 || m == 2 || m == 4) ? 0 : 156;
      }
      if (c1 == RC_GP64) {
        if (m == 0) return 155;
        if (m != 1 && m != 8) return 156;
        return Only64(ops);
      }
      return 149;
    default: return 144;
  }
}

// EXTRACTPS (memKind 44) and PEXTRB (memKind 42).
int RuleExtractToGp(CInsnOperands& ops, int memKind) {
  int result = 0;
  int c1 = Cls(ops.reg1);
  switch (ops.form) {
    case FORM_REG_REG_IMM:
      if (!Gp3264(c1)) return 149;
      // The bit mode is asked only when reg2 is valid. With a 64-bit reg1 and a wrong reg2 outside
      // bit mode 64 the answer is therefore 150, not 143.
      if (c1 == RC_GP64 && Cls(ops.reg2) == RC_XMM) STEP(Only64(ops));
      if (Cls(ops.reg2) != RC_XMM) return 150;
      return FitImmediate(ops.imm, 1);
    case FORM_MEM_REG_IMM:
      STEP(CheckRegMem(ops, memKind));
      return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

int RulePextrd(CInsnOperands& ops, bool quad) {
  int result = 0;
  switch (ops.form) {
    case FORM_REG_REG_IMM:
      // The register width has to match the element exactly, so quad wants a 64-bit register and
      // otherwise a 32-bit one. In memory, kinds 45 and 44 fill an open size with 8 and 4.
      if (Cls(ops.reg1) != (quad ? RC_GP64 : RC_GP32)) return 149;
      if (Cls(ops.reg2) != RC_XMM) return 150;
      if (quad) STEP(Only64(ops));
      return FitImmediate(ops.imm, 1);
    case FORM_MEM_REG_IMM:
      STEP(CheckRegMem(ops, quad ? 45 : 44));
      if (quad) STEP(Only64(ops));  // REX.W: no PEXTRQ outside bit mode 64
      return FitImmediate(ops.imm, 1);
    default: return 144;
  }
}

// PINSRB (memKind 42), PINSRD (44) and PINSRQ (quad).
int RulePinsr(CInsnOperands& ops, int memKind, bool quad) {
  int result = 0;
  switch (ops.form) {
    case FORM_REG_REG_IMM:
      if (Cls(ops.reg1) != RC_XMM) return 149;
      // A byte is inserted from a 32-bit register too, which is why the class depends on quad and
      // not on memKind.
      if (Cls(ops.reg2) != (quad ? RC_GP64 : RC_GP32)) return 150;
      break;
    case FORM_REG_MEM_IMM:
      STEP(CheckRegMem(ops, quad ? 45 : memKind));
      break;
    default: return 144;
  }
  // Stands after the switch so that the register and memory forms both pass through it, and after
  // their operand checks, whose errors take precedence.
  if (quad) STEP(Only64(ops));
  return FitImmediate(ops.imm, 1);
}

#undef STEP

// The flag found is needed because a result of 0 also means an accepted block. A code listed here
// does not reach the rule tables, so a table entry for the same code has no effect on
// CheckInsnOperands.
int RunSpecialRule(uint32_t code, CInsnOperands& ops, bool* found) {
  *found = true;
  switch (code) {
    case 0x40000005: case 0x40000006: case 0x40000007: case 0x40000049:
    case 0x40000220: case 0x40000285: case 0x40000318: case 0x40000373:
      return RuleArith(ops, false);
    case 0x40000330: return RuleArith(ops, true);
    case 0x40000014: case 0x40000015: case 0x40000016: case 0x40000017: return RuleBitTest(ops);
    case 0x40000101: return RuleImul(ops);
    case 0x40000192: return RuleMov(ops);
    case 0x4000024B: return RulePush(ops);
    case 0x40000241: return RulePop(ops);
    case 0x40000260: case 0x40000261: case 0x40000262: case 0x40000263:
    case 0x40000281: case 0x40000282: case 0x40000283: case 0x40000284:
      return RuleShift(ops);
    case 0x4000030B: case 0x4000030C: return RuleShiftDouble(ops);
    case 0x40000020: return RuleCall(ops);
    case 0x40000141: return RuleJmp(ops);
    case 0x40000021: case 0x40000142: return RuleFar(ops);
    case 0x40000080: return RuleEnter(ops);
    case 0x40000102: case 0x40000221: return RuleInOut(ops);
    case 0x4000013E: return RuleJcxz(ops, true);
    case 0x4000013F: return RuleJcxz(ops, false);
    case 0x4000016A: case 0x4000016B: return RuleDescriptorLoad(ops);
    case 0x40000050: return RuleCmpxchg16b(ops);
    case 0x40000178: return RuleLsl(ops);
    case 0x40000198: case 0x4000019A: return RuleMovx(ops);
    case 0x40000199: return RuleMovsxd(ops);
    case 0x4110006D: return RuleMovd(ops);
    case 0x4110006E: return RuleMovq(ops);
    case 0x411000CA: return RulePalignr(ops);
    case 0x411000EC: return RulePinsrw(ops);
    case 0x411000E5: return RulePextrw(ops);
    case 0x41100103: return RulePmovmskb(ops);
    case 0x4110002D: case 0x4110002E: return RuleCvtsi2(ops);
    case 0x41100040: case 0x41100046: return RuleCvt2si(ops, 4);
    case 0x4110002B: case 0x41100045: return RuleCvt2si(ops, 8);
    case 0x41210002: return RuleInvlpga(ops);
    case 0x41210102: return RuleExtrq(ops);
    case 0x41210103: return RuleInsertq(ops);
    case 0x41300005: return RuleCrc32(ops);
    case 0x41300008: return RuleExtractToGp(ops, 44);
    case 0x41300025: return RuleExtractToGp(ops, 42);
    case 0x41300026: return RulePextrd(ops, false);
    case 0x41300027: return RulePextrd(ops, true);
    case 0x41300029: return RulePinsr(ops, 42, false);
    case 0x4130002A: return RulePinsr(ops, 44, false);
    case 0x4130002B: return RulePinsr(ops, 45, true);
    default: *found = false; return 0;
  }
}

// NOT has the forms and rule of NEG.
constexpr uint32_t kCodeNot = 0x40000212;
constexpr uint32_t kCodeNeg = 0x40000210;

constexpr int kRuleGroups = kCodeGroupCount;

// Lookup from instruction code to parsed rule. The rule numbers of kCodeRules are positions in
// kRuleTexts, so rules has to keep the order of the texts, and the numbers have to fit 16 bits.
struct RuleIndex {
  std::vector<ParsedRule> rules;
  // Generic rule by group and low half of the code (-1 none), filled from
  // the halving search over the ranges so that both always agree.
  std::vector<int16_t> byGroup[kRuleGroups];

  RuleIndex() {
    for (const char* text : kRuleTexts) rules.push_back(ParseRule(text));
    constexpr size_t kRanges = sizeof(kCodeRules) / sizeof(kCodeRules[0]);
    // The extra round after the last range handles kCodeNot, which FindBySearch redirects to
    // another code, so that its slot exists in the table as well.
    for (size_t r = 0; r <= kRanges; ++r) {
      uint32_t last = r < kRanges ? kCodeRules[r].last : kCodeNot;
      int g = CodeGroupIndex(last);
      if (g < 0) continue;
      std::vector<int16_t>& v = byGroup[g];
      uint32_t low = last & 0xFFFF;
      // The vector only grows, and just the new slots are searched. In an empty group a range
      // ending at low half 0x17 fills slots 0 to 0x17; one ending at 0x21 then adds 0x18 to 0x21.
      // Codes in gaps between ranges receive -1.
      if (v.size() <= low) {
        size_t from = v.size();
        v.resize(low + 1, -1);
        for (size_t k = from; k <= low; ++k) v[k] = (int16_t)FindBySearch((last & 0xFFFF0000u) | (uint32_t)k);
      }
    }
  }
  // Generic rule of a code, -1 when none.
  int Find(uint32_t code) const {
    int g = CodeGroupIndex(code);
    if (g < 0) return FindBySearch(code);
    uint32_t low = code & 0xFFFF;
    // Codes beyond the table, or in no known group, still go through the search, so the table
    // changes the speed of the lookup and not its answer.
    return low < byGroup[g].size() ? byGroup[g][low] : FindBySearch(code);
  }
  static int FindBySearch(uint32_t code) {
    if (code == kCodeNot) code = kCodeNeg;
    size_t lo = 0, hi = sizeof(kCodeRules) / sizeof(kCodeRules[0]);
    // Finds the first range whose last is not below code, which requires kCodeRules to be sorted
    // and free of overlaps. With last values 5, 9 and 20 and code 9, mid 1 sets hi to 1, mid 0
    // sets lo to 1, and the search ends at the second range.
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (kCodeRules[mid].last < code) lo = mid + 1;
      else hi = mid;
    }
    // The search looks at last alone, so a code in a gap lands on the range after it. Comparing
    // with first turns such a code away.
    if (lo < sizeof(kCodeRules) / sizeof(kCodeRules[0]) && kCodeRules[lo].first <= code) return kCodeRules[lo].rule;
    return -1;
  }
};

const RuleIndex& Rules() {
  // Built on the first call and constant afterwards, so references into it stay valid for the rest
  // of the run.
  static const RuleIndex index;
  return index;
}

// ---------------------------------------------------------------------------
// Operands that no encoder can express, whatever the code: refused after
// the code's own rule has accepted them.
// ---------------------------------------------------------------------------

constexpr uint32_t FormBit(int form) { return 1u << form; }
// The range test protects the shift in FormBit, which is undefined for a negative form or one of
// 32 and above.
inline bool InForms(int form, uint32_t forms) { return form >= 0 && form < 32 && (forms & FormBit(form)) != 0; }

// Names the forms in which reg1 holds an operand. The register of a memory form is in reg1
// whichever side it is written on, so FORM_MEM_REG belongs here and not in UsesReg2. A new form
// has to be entered in these lists, or CheckExpressible will not look at its registers.
bool UsesReg1(int form) {
  return InForms(form, FormBit(FORM_REG) | FormBit(FORM_REG_REG) | FormBit(FORM_REG_MEM) | FormBit(FORM_MEM_REG) |
                           FormBit(FORM_REG_IMM) | FormBit(FORM_REG_REG_IMM) | FormBit(FORM_REG_MEM_IMM) |
                           FormBit(FORM_MEM_REG_IMM) | FormBit(FORM_REG_IMM_IMM) | FormBit(FORM_REG_REG_REG) |
                           FormBit(FORM_MEM_REG_REG) | FormBit(FORM_REG_MEM_REG) | FormBit(FORM_REG_REG_IMM_IMM));
}

bool UsesReg2(int form) {
  return InForms(form, FormBit(FORM_REG_REG) | FormBit(FORM_REG_REG_IMM) | FormBit(FORM_REG_REG_REG) |
                           FormBit(FORM_REG_REG_IMM_IMM));
}

// In the memory forms with two registers the second one is reg3 and reg2 stays unused.
bool UsesReg3(int form) {
  return InForms(form, FormBit(FORM_REG_REG_REG) | FormBit(FORM_MEM_REG_REG) | FormBit(FORM_REG_MEM_REG));
}

bool IsNoReg(uint32_t code) { return code == 0 || code == XREG_NONE; }

// Registers that need a REX prefix without REX.W, which this encoder never
// makes: the extended registers and SPL, BPL, SIL, DIL. c is the class of
// reg.
inline bool NeedsPlainRex(uint32_t reg, int c) {
  // A code that names no register is turned away first, since its bit 3 would say nothing about a
  // register number.
  if (c == RC_NONE) return false;
  if (reg & 8) return true;
  return c == RC_GP8 && RegOrdinal(reg) > 8;
}
inline bool NeedsPlainRex(uint32_t reg) { return NeedsPlainRex(reg, Cls(reg)); }

inline bool IsHighByteRegister(uint32_t reg, int c) {
  // The 8-bit ordinals begin with the four low registers, so 5 to 8 are AH to BH and the ones
  // above need REX.
  return c == RC_GP8 && RegOrdinal(reg) >= 5 && RegOrdinal(reg) <= 8;
}

int CheckMemoryOperand(const CInsnOperands& ops) {
  const CRmOperand& rm = ops.rm;
  // The 16-bit address forms do not exist in bit mode 64, where an address-size prefix selects 32
  // bits.
  if (IsAddrForm16(rm.rmCode)) return ops.bitMode == 64 ? 144 : 0;
  if (rm.rmCode == ADDR32_SIB) {
    // Base and index are each optional, and RC_NONE marks a missing one so that the tests below
    // pass over it.
    int b = IsNoReg(rm.base) ? RC_NONE : Cls(rm.base);
    int i = IsNoReg(rm.index) ? RC_NONE : Cls(rm.index);
    if ((b != RC_NONE && !Gp3264(b)) || (i != RC_NONE && !Gp3264(i))) return 148;
    // One address size covers both registers: EAX with RCX cannot be expressed and gives 148.
    if (b != RC_NONE && i != RC_NONE && b != i) return 148;
    // The width is tested before the register number, so outside bit mode 64 R8 as a base gives
    // 143 and R8D gives 148.
    if ((b == RC_GP64 || i == RC_GP64) && ops.bitMode != 64) return 143;
    if ((NeedsPlainRex(rm.base) || NeedsPlainRex(rm.index)) && ops.bitMode != 64) return 148;
    return 0;
  }
  if (IsAddrForm32(rm.rmCode)) return 0;
  // What remains is an address through a single register, whose code stands directly in rmCode.
  int c = Cls(rm.rmCode);
  if (c == RC_NONE) return 144;  // a memory form without a memory operand
  if (!Gp3264(c)) return 148;
  if (c == RC_GP64 && ops.bitMode != 64) return 143;
  if (NeedsPlainRex(rm.rmCode) && ops.bitMode != 64) return 148;
  return 0;
}

// anyFormMemory: the code's encoder takes the memory operand whatever the
// form word says.
int CheckExpressible(const CInsnOperands& ops, bool anyFormMemory) {
  // The memory operand is judged before the registers, so its error is the one reported when both
  // are wrong.
  if (IsMemoryForm(ops.form) || anyFormMemory) {
    int r = CheckMemoryOperand(ops);
    if (r) return r;
  }
  // Only the registers the form uses are collected. Fields left over in the block from other forms
  // must not cause a refusal.
  uint32_t regs[3];
  int n = 0;
  if (UsesReg1(ops.form)) regs[n++] = ops.reg1;
  if (UsesReg2(ops.form)) regs[n++] = ops.reg2;
  if (UsesReg3(ops.form)) regs[n++] = ops.GetReg3();
  bool has64 = false, hasHigh = false, hasRex = false;
  for (int i = 0; i < n; ++i) {
    const int c = Cls(regs[i]);
    // Bit mode 64 reaches R8..R15 and SPL..DIL through REX; no other mode
    // has them.
    if (NeedsPlainRex(regs[i], c)) {
      // In bit mode 64 this lets the extended general registers through, while an extended
      // register of another class, such as XMM9, is refused in every bit mode.
      if (ops.bitMode != 64 || !IsGeneralRegisterClass(c)) return 148;
      hasRex = true;
    }
    if (c == RC_GP64) has64 = true;
    if (IsHighByteRegister(regs[i], c)) hasHigh = true;
  }
  if (has64 && ops.bitMode != 64) return 143;
  // With REX, AH..BH would be read as SPL..DIL.
  if ((has64 || hasRex) && hasHigh) return 148;
  if (hasHigh && (IsMemoryForm(ops.form) || anyFormMemory) && ops.bitMode == 64) {
    const CRmOperand& rm = ops.rm;
    // An extended base or index forces a REX prefix too, so AH with an address through R8 is
    // refused. A plain RAX as address does not, as 64-bit addressing is the default there.
    if (NeedsPlainRex(rm.rmCode) || (rm.rmCode == ADDR32_SIB && (NeedsPlainRex(rm.base) || NeedsPlainRex(rm.index))))
      return 148;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Primitive checks
// ---------------------------------------------------------------------------

int CheckRegister(CInsnOperands& ops, int kind) {
  // Checks reg1 against a class set by kind. The class is judged before the bit mode, so a 64-bit
  // register gives 143 only where the kind would accept it in bit mode 64.
  int c = Cls(ops.reg1);
  bool ok;
  switch (kind) {
    case 0: ok = c == RC_GP8; break;
    case 1: ok = c == RC_GP16; break;
    case 2: ok = c == RC_GP16 || c == RC_GP32; break;
    case 3: ok = Gp3264(c); break;
    case 4: ok = Gp163264(c); break;
    case 5: ok = IsGeneralRegisterClass(c); break;
    case 6: ok = c == RC_X87; break;
    default: return 0;
  }
  if (!ok) return 148;
  if (c == RC_GP64 && ops.bitMode != 64) return 143;
  return 0;
}

int CheckMemSize(CInsnOperands& ops, int kind) {
  // A reference into the block: what fill stores here is the size the encoders later read.
  int& m = ops.rm.memSize;
  auto fill = [&m](int size, int error) {
    if (m == 0) m = size;
    return m == size ? 0 : error;
  };
  // For instructions that exist in several sizes. Nothing suggests which one is meant, so an open
  // size is the error 155 and is not filled.
  auto given = [&m](std::initializer_list<int> sizes) {
    if (m == 0) return 155;
    for (int s : sizes)
      if (m == s) return 0;
    return 156;
  };
  switch (kind) {
    case 7: return fill(1, 156);
    case 8: case 9: return fill(2, 161);
    case 10: return fill(4, 162);
    case 11: return fill(8, 163);
    case 12: return fill(10, 164);
    case 13: return fill(16, 165);
    case 14: return given({2, 4});
    case 15: return given({4, 8});
    case 16: {
      int r = given({2, 4, 8});
      if (r) return r;
      return (m == 8 && ops.bitMode != 64) ? 143 : 0;
    }
    // Accepts the same sizes as kind 16 but allows 8 in every bit mode, for instructions whose
    // qword operand does not depend on 64-bit registers.
    case 17: return given({2, 4, 8});
    case 18: return given({4, 8, 10});
    case 19: {
      int r = given({1, 2, 4, 8});
      if (r) return r;
      return (m == 8 && ops.bitMode != 64) ? 143 : 0;
    }
    case 20:
      // The bit mode picks the default, 14 or 28, but an explicit size of either value is accepted
      // in every mode. Kind 21 works the same way with 94 and 108.
      if (m == 0) m = ops.bitMode == 16 ? 14 : 28;
      return (m == 14 || m == 28) ? 0 : 156;
    case 21:
      if (m == 0) m = ops.bitMode == 16 ? 94 : 108;
      return (m == 94 || m == 108) ? 0 : 156;
    case 22: return fill(512, 156);
    default: return 0;
  }
}

int CheckRegPair(CInsnOperands& ops, int kind) {
  int c1 = Cls(ops.reg1), c2 = Cls(ops.reg2);
  // These kinds need two registers of one class, so the comparison comes first and the cases below
  // can test c1 for both. Kinds 31, 32, 34 and 35 mix classes and skip it.
  if ((kind >= 23 && kind <= 30) || kind == 33) {
    if (c1 != c2) return 145;
  }
  int r = 0;
  switch (kind) {
    case 23: r = c1 == RC_GP16 ? 0 : 157; break;
    case 24: r = Gp3264(c1) ? 0 : 148; break;
    case 25: r = Gp163264(c1) ? 0 : 148; break;
    case 26: r = IsGeneralRegisterClass(c1) ? 0 : 148; break;
    case 27:
      if (c1 != RC_X87) return 148;
      r = ops.reg2 == XREG_ST0 ? 0 : 152;
      break;
    case 28:
      if (ops.reg1 != XREG_ST0) return 152;
      r = c2 == RC_X87 ? 0 : 148;
      break;
    // Kind 27 wants ST0 second and kind 28 wants it first; here it may stand on either side, but
    // one of the two has to be ST0.
    case 29:
      if (c1 != RC_X87) return 148;
      r = (ops.reg1 == XREG_ST0 || ops.reg2 == XREG_ST0) ? 0 : 152;
      break;
    case 30:
      if (c1 != RC_XMM) return 149;
      r = c2 == RC_XMM ? 0 : 150;
      break;
    case 31:
      if (c1 != RC_MMX) return 149;
      r = c2 == RC_XMM ? 0 : 150;
      break;
    case 32:
      if (c1 != RC_XMM) return 149;
      r = c2 == RC_MMX ? 0 : 150;
      break;
    case 33:
      if (c1 != RC_MMX) return 149;
      r = c2 == RC_MMX ? 0 : 150;
      break;
    case 34:
      if (!Gp3264(c1)) return 149;
      r = c2 == RC_XMM ? 0 : 150;
      break;
    case 35:
      if (c1 != RC_XMM) return 150;
      r = Gp3264(c2) ? 0 : 149;
      break;
    default: return 0;
  }
  if (r) return r;
  // For kinds 24 to 26 the classes are equal, so testing c1 covers both registers. Kind 35 has its
  // general register in reg2 and is tested separately.
  if (((kind >= 24 && kind <= 26) || kind == 34) && c1 == RC_GP64 && ops.bitMode != 64) return 143;
  if (kind == 35 && c2 == RC_GP64 && ops.bitMode != 64) return 143;
  return 0;
}

int CheckRegMem(CInsnOperands& ops, int kind) {
  int c = Cls(ops.reg1);
  int& m = ops.rm.memSize;
  auto fill = [&m](int size, int error) {
    if (m == 0) m = size;
    return m == size ? 0 : error;
  };
  switch (kind) {
    case 36:
      if (c != RC_GP16) return 157;
      return fill(2, 161);
    case 37:
      if (c != RC_GP16 && c != RC_GP32) return 158;
      // The register's width becomes the memory size when that is open, and a different given size
      // is a mismatch: AX with size 4 gives 147.
      return fill(GetRegisterClassSize(c), 147);
    case 38:
      // The memory operand takes the register's size. (A 64-bit register
      // with a given size of 8 is accepted, as the filled size is.)
      if (!Gp3264(c)) return 148;
      if (fill(GetRegisterClassSize(c), 147)) return 147;
      return (c == RC_GP64 && ops.bitMode != 64) ? 143 : 0;
    case 39:
    case 40:
      if (kind == 39 ? !Gp163264(c) : !IsGeneralRegisterClass(c)) return 148;
      if (fill(GetRegisterClassSize(c), 147)) return 147;
      return (c == RC_GP64 && ops.bitMode != 64) ? 143 : 0;
    case 41:
      if (!Gp163264(c)) return 148;
      if (c == RC_GP64 && ops.bitMode != 64) return 143;
      // The given size is discarded, not compared, so the operand reaches the encoders with size
      // 0. On the error paths above it is left as it was.
      m = 0;
      return 0;
    case 42: return c != RC_XMM ? 148 : fill(1, 160);
    case 43: return c != RC_XMM ? 148 : fill(2, 161);
    case 44: return c != RC_XMM ? 148 : fill(4, 162);
    case 45: return c != RC_XMM ? 148 : fill(8, 163);
    case 46: return c != RC_XMM ? 148 : fill(16, 165);
    case 47: return c != RC_MMX ? 148 : fill(8, 163);
    case 48: return c != RC_MMX ? 148 : fill(16, 165);
    default: return 0;
  }
}

// Brings an immediate to width bytes. Widening to 2 or 4 sign-extends and returns 0. Narrowing
// changes size alone, leaves value as it is and returns 174, 175 or 176 for widths 1, 2 and 4.
// These are notices, not errors in the sense of IsErr. An immediate already of that width, or with
// a size of 0, is not touched.
int FitImmediate(CImmValue& v, int width) {
  switch (width) {
    case 1:
      if (v.size == 2 || v.size == 4 || v.size == 8) {
        v.size = 1;
        return 174;
      }
      return 0;
    case 2:
      if (v.size == 1) {
        // The casts extend the sign from 8 to 16 bits and the mask keeps the upper half of value:
        // 0xFE becomes 0xFFFE, 0x7F stays 0x007F.
        v.value = (v.value & 0xFFFF0000u) | (uint16_t)(int16_t)(int8_t)(v.value & 0xFF);
        v.size = 2;
        return 0;
      }
      if (v.size == 4 || v.size == 8) {
        v.size = 2;
        return 175;
      }
      return 0;
    case 4:
      if (v.size == 1) {
        v.value = (uint32_t)(int32_t)(int8_t)(v.value & 0xFF);
        v.size = 4;
        return 0;
      }
      if (v.size == 2) {
        v.value = (uint32_t)(int32_t)(int16_t)(v.value & 0xFFFF);
        v.size = 4;
        return 0;
      }
      if (v.size == 8) {
        v.size = 4;
        return 176;
      }
      return 0;
    case 8:
      // Only the size is raised; value is not sign-extended here as it is for widths 2 and 4.
      if (v.size == 1 || v.size == 2 || v.size == 4) v.size = 8;
      return 0;
    default:
      return 0;
  }
}

bool HasCheckRule(uint32_t code) {
  CInsnOperands probe;  // the special rules run on a scratch block
  probe.Clear();
  probe.code = code;
  bool special = false;
  // The rule's verdict on the empty block is ignored, and only the flag special matters. Both
  // lookups have to be asked, in line with CheckInsnOperands.
  RunSpecialRule(code, probe, &special);
  return special || Rules().Find(code) >= 0;
}

// Takes the block by reference and may fill sizes even when it ends with an error, so a caller
// that wants to try the same operands again has to keep its own copy.
int CheckInsnOperands(CInsnOperands& ops) {
  bool special = false;
  bool anyFormMemory = false;
  int result = RunSpecialRule(ops.code, ops, &special);
  if (!special) {
    const RuleIndex& index = Rules();
    int rule = index.Find(ops.code);
    // Returns before CheckExpressible, so a code without a rule is not held to the general
    // register and memory limits either.
    if (rule < 0) return 0;  // a code without a rule is accepted
    const ParsedRule& parsed = index.rules[(size_t)rule];
    result = RunRule(parsed, ops);
    // Stays false for the special rules, whose memory operand is recognised by the form alone.
    anyFormMemory = parsed.anyForm;
  }
  if (IsErr(result)) return result;
  int r = CheckExpressible(ops, anyFormMemory);
  // An error found here replaces a notice from the rule; otherwise the 174 to 176 of a shortened
  // immediate reaches the caller.
  return r ? r : result;
}
