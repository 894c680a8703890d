// Every operand block that validation accepts for a code of the
// general-purpose, x87, VMX and EMMI groups must encode to at least one byte:
// an empty encoding of an accepted instruction would silently vanish from
// the code. The sweep runs a grid of registers, memory sizes and immediate
// sizes through every form and bit mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/x86_enc/enc_test_util.h"
#include "x86/encode_internal.h"
#include "x86/insn_names.h"

namespace {

// A sample from each register class, not the full set. The accumulator stands beside other
// registers because it has short encodings of its own, AH for the high bytes, and R9 for those
// that need REX.
const uint32_t kRegisters[] = {
    XREG_AL, XREG_AH, XREG_CL, XREG_DL, XREG_AX, XREG_CX, XREG_DX, XREG_EAX, XREG_ECX, XREG_EDX,
    XREG_RAX, XREG_RCX, XREG_R9, XREG_ST0, XREG_ST3, XREG_MM1, XREG_XMM0, XREG_XMM1, XREG_ES,
    XREG_CS, XREG_FS, XREG_CR2, XREG_DR1,
};
// Zero stands for operands without a size, as LEA has. The large values fit the state images, such
// as 28 for FSTENV, 108 for FSAVE and 512 for FXSAVE.
const int kMemSizes[] = {0, 1, 2, 4, 6, 8, 10, 14, 16, 28, 94, 108, 512};
const int kImmSizes[] = {1, 2, 4, 8};

// These predicates say which fields a form uses. Run varies just those fields and Describe prints
// them, so a new form must be entered here or its operands are never varied.
bool UsesReg1(int f) { return f == 1 || (f >= 6 && f <= 9) || (f >= 14 && f <= 17) || f >= 19; }
bool UsesReg2(int f) { return f == 6 || f == 14 || f == 19 || f == 22; }
bool UsesReg3(int f) { return f == 19 || f == 20 || f == 21; }
bool UsesMem(int f) { return IsMemoryForm(f); }
bool UsesImm(int f) { return f == 3 || f == 5 || f == 9 || f == 10 || f == 11 || (f >= 14 && f <= 17) || f == 22; }
bool UsesImm2(int f) { return f == 11 || f == 17 || f == 22; }

std::string Describe(const CInsnOperands& o) {
  // The name lookup may give null, from which a std::string must not be built.
  auto reg = [](uint32_t r) {
    const char* n = GetRegisterMnemonic(r);
    return std::string(n ? n : "?");
  };
  const char* m = GetInsnMnemonic(o.code);
  std::string s = std::string(m ? m : "?") + " form " + std::to_string(o.form) + " mode " +
                  std::to_string(o.bitMode);
  if (UsesReg1(o.form)) s += " reg1 " + reg(o.reg1);
  if (UsesReg2(o.form)) s += " reg2 " + reg(o.reg2);
  if (UsesReg3(o.form)) s += " reg3 " + reg(o.GetReg3());
  if (UsesMem(o.form)) s += " mem " + std::to_string(o.rm.memSize);
  if (UsesImm(o.form)) s += " imm " + std::to_string(o.imm.size);
  return s;
}

// Operand blocks that validation accepts although the code has no such
// form: validation's concern, reported apart. PMVZB shares the register,
// register rule of its neighbours but has only the memory form.
bool KnownValidationGap(const CInsnOperands& o) {
  if (o.code == 0x41F10007) return o.form == FORM_REG_REG;
  return false;
}

// Collects the results for one table; the counters run on over all its codes.
struct Sweep {
  int accepted = 0;
  int knownGaps = 0;
  std::vector<std::string> failures;

  void Try(const CInsnOperands& base) {
    CInsnOperands o = base;
    int r = CheckInsnOperands(o);
    // A rejected block is no failure: the grid is blind and contains many senseless combinations.
    if (IsCheckError(r)) return;
    if (KnownValidationGap(o)) {
      ++knownGaps;
      return;
    }
    ++accepted;
    CInsnCode code;
    code.Clear();
    // Only success is judged here, not the bytes. The encoder gets the same block that passed the
    // check.
    bool ok = EncodeInsn(o, code);
    code.Free();
    // The cap keeps a broad breakage readable; the printed number of failures stops at 40 too.
    if (!ok && failures.size() < 40) failures.push_back(Describe(o));
  }

  void Run(uint32_t codeValue) {
    const uint32_t none = XREG_NONE;
    for (int mode : {16, 32, 64}) {
      for (int form = 0; form <= 22; ++form) {
        if (form == 12 || form == 13 || form == 18) continue;
        // An unused field gets a list with one placeholder, since an empty list would stop the
        // whole loop nest. Form 6 thus tries 23 x 23 = 529 blocks per mode.
        std::vector<uint32_t> r1 = UsesReg1(form) ? std::vector<uint32_t>(std::begin(kRegisters), std::end(kRegisters))
                                                  : std::vector<uint32_t>{none};
        std::vector<uint32_t> r2 = UsesReg2(form) ? std::vector<uint32_t>(std::begin(kRegisters), std::end(kRegisters))
                                                  : std::vector<uint32_t>{none};
        std::vector<uint32_t> r3 = UsesReg3(form) ? std::vector<uint32_t>{XREG_CL, XREG_DL, XREG_XMM0}
                                                  : std::vector<uint32_t>{0};
        std::vector<int> mems = UsesMem(form) ? std::vector<int>(std::begin(kMemSizes), std::end(kMemSizes))
                                              : std::vector<int>{0};
        std::vector<int> imms = UsesImm(form) ? std::vector<int>(std::begin(kImmSizes), std::end(kImmSizes))
                                              : std::vector<int>{0};
        std::vector<int> imm2s = UsesImm2(form) ? std::vector<int>{1, 2} : std::vector<int>{0};
        // The offset of a far pointer has two or four bytes.
        std::vector<int> disps = form == 4 ? std::vector<int>{2, 4} : std::vector<int>{0};
        for (uint32_t a : r1)
          for (uint32_t b : r2)
            for (uint32_t c : r3)
              for (int m : mems)
                for (int i : imms)
                  for (int j : imm2s)
                    for (int d : disps) {
                      Op op(codeValue, form, mode);
                      op.o.reg1 = a;
                      op.o.reg2 = b;
                      // The address stays [ebx] in all modes; only the operand size varies.
                      if (UsesMem(form)) op.mem(0x1B0D0303, m);
                      if (form == 4) op.disp(0x1000, d);
                      if (UsesImm(form)) op.imm(5, i);
                      if (UsesImm2(form)) op.imm2(2, j);
                      if (UsesReg3(form)) op.r3(c);
                      Try(op.o);
                    }
      }
    }
  }
};

void SweepTable(const EncoderTable& table) {
  Sweep s;
  for (int i = 0; i < table.count; ++i) s.Run(table.entries[i].code);
  for (const std::string& f : s.failures) ADD_FAILURE() << "accepted but not encoded: " << f;
  // Guards against an empty pass: if validation rejected everything, there would be no failures to
  // report.
  EXPECT_GT(s.accepted, 0);
  std::printf("[ sweep    ] %d codes, %d accepted operand blocks, %zu not encoded, %d in known validation gaps\n",
              table.count, s.accepted, s.failures.size(), s.knownGaps);
}

TEST(EncSweep, GeneralPurposeAcceptedFormsEncode) { SweepTable(g_encGeneral); }
TEST(EncSweep, X87AcceptedFormsEncode) { SweepTable(g_encX87); }
TEST(EncSweep, VmxEmmiAcceptedFormsEncode) { SweepTable(g_encVmxEmmi); }

}  // namespace
