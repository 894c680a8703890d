// Every operand block that validation accepts for a code with an encoder
// must encode to at least one byte: an empty encoding of an accepted block
// is an internal error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "x86/insn_names.h"
#include "x86_test_util.h"

namespace {

// Runs known instruction codes through bit modes, operand forms and sample operands, and requires
// EncodeInsn to succeed on each block that CheckInsnOperands accepts. The small predicates tell
// which fields a form uses; they steer both the number of passes and the fields filled in, so the
// two stay in step. Failures are counted and gathered as text, and the verdict falls after the
// loops, so one run shows many gaps at once.
const uint32_t kRegs[] = {XREG_AL, XREG_CL, XREG_AH, XREG_AX, XREG_DX, XREG_EAX, XREG_ECX,
                          XREG_RAX, XREG_RCX, XREG_ST0, XREG_ST1, XREG_MM1, XREG_XMM0, XREG_XMM1,
                          XREG_DS, XREG_CS, XREG_CR0, XREG_DR1};
const int kMemSizes[] = {0, 1, 2, 4, 6, 8, 10, 14, 16, 28, 94, 108, 512};
const int kImmSizes[] = {1, 2, 4};

// f is a form number. A new form has to be entered in these predicates and in the forms list of
// the test, or its operands are not tried.
bool HasReg1(int f) {
  return f == 1 || f == 6 || f == 7 || f == 8 || f == 9 || f == 14 || f == 15 || f == 16 || f == 17 ||
         f == 19 || f == 20 || f == 21 || f == 22;
}
bool HasReg2(int f) { return f == 6 || f == 14 || f == 19 || f == 22; }
bool HasReg3(int f) { return f == 19 || f == 20 || f == 21; }
bool HasImm(int f) { return f == 3 || f == 4 || f == 5 || f == 9 || f == 10 || f == 11 || f == 14 || f == 15 || f == 16 || f == 17 || f == 22; }
bool HasImm2(int f) { return f == 11 || f == 17 || f == 22; }

}  // namespace

TEST(X86Coverage, AcceptedOperandsAlwaysEncode) {
  const uint32_t* codes = nullptr;
  int n = GetKnownInsnCodes(&codes);
  int accepted = 0, failures = 0;
  std::string report;
  const int forms[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 19, 20, 21, 22};
  for (int ci = 0; ci < n; ++ci) {
    uint32_t code = codes[ci];
    if (!HasEncoder(code)) continue;
    for (int mode : {16, 32, 64}) {
      for (int form : forms) {
        // A field the form does not use counts as 1, so the inner body still runs. Form 14 takes
        // two registers and an immediate: 18 * 18 * 3 = 972 blocks, times 13 if it is a memory
        // form.
        const size_t nr1 = HasReg1(form) ? sizeof(kRegs) / sizeof(kRegs[0]) : 1;
        const size_t nr2 = HasReg2(form) ? sizeof(kRegs) / sizeof(kRegs[0]) : 1;
        const size_t nr3 = HasReg3(form) ? 3 : 1;
        const size_t nm = IsMemoryForm(form) ? sizeof(kMemSizes) / sizeof(kMemSizes[0]) : 1;
        const size_t ni = HasImm(form) ? 3 : 1;
        for (size_t a = 0; a < nr1; ++a)
          for (size_t b = 0; b < nr2; ++b)
            for (size_t c = 0; c < nr3; ++c)
              for (size_t m = 0; m < nm; ++m)
                for (size_t i = 0; i < ni; ++i) {
                  CInsnOperands ops = MakeOps(code, form, mode);
                  if (HasReg1(form)) ops.reg1 = kRegs[a];
                  if (HasReg2(form)) ops.reg2 = kRegs[b];
                  if (IsMemoryForm(form)) ops.rm = MakeMem(ADDR32_EBX, 1, 8, kMemSizes[m]);
                  // Must come after the rm assignment, which would replace the whole operand,
                  // displacement included.
                  if (form == FORM_FAR) ops.rm.disp = MakeImm(4, 0x1000);
                  if (HasImm(form)) ops.imm = MakeImm(kImmSizes[i], 3);
                  if (HasImm2(form)) ops.imm2 = MakeImm(1, 1);
                  if (HasReg3(form)) ops.SetReg3(c == 0 ? XREG_XMM0 : (c == 1 ? XREG_CL : XREG_EDX));
                  // The encoder gets the same copy that was checked, so whatever the check may
                  // adjust in it takes effect.
                  CInsnOperands checked = ops;
                  if (IsCheckError(CheckInsnOperands(checked))) continue;
                  ++accepted;
                  CInsnCode enc;
                  enc.Clear();
                  bool ok = EncodeInsn(checked, enc);
                  enc.Free();
                  if (ok) continue;
                  // Counting goes on after 40, but only the first 40 are described.
                  if (++failures <= 40) {
                    char line[200];
                    std::snprintf(line, sizeof(line), "%s (%08X) form %d mode %d reg1 %08X reg2 %08X mem %d imm %d\n",
                                  GetInsnMnemonic(code), code, form, mode, checked.reg1, checked.reg2,
                                  checked.rm.memSize, checked.imm.size);
                    report += line;
                  }
                }
      }
    }
  }
  // Without this, a check that turned down everything would pass with no failures.
  EXPECT_GT(accepted, 1000);
  EXPECT_EQ(failures, 0) << report;
}
