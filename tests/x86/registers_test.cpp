// Register classification and code tests.
#include <gtest/gtest.h>

#include "x86/insn_names.h"
#include "x86_test_util.h"

// Each class covers an open range of codes, and the table pins the edges: 0x10000001 and
// 0x10FEFFFF belong to class 1, while 0x10000000 and 0x10FF0000 just outside give 0. Addressing
// codes such as ADDR32_SIB also give 0, so a nonzero class tells a register from a memory form.
TEST(X86Registers, ClassBoundaries) {
  struct Case {
    uint32_t code;
    int cls;
  } cases[] = {
      {0x10000000, 0},  {0x10000001, 1},  {0x10FEFFFF, 1},  {0x10FF0000, 0}, {0x1A000001, 11},
      {0x1AFF0000, 0},  {ADDR32_SIB, 0},  {ADDR16_BX_SI, 0}, {0x0F010300, 0}, {0x1C010300, 0},
      {XREG_AL, 1},      {XREG_AH, 1},      {XREG_AX, 2},      {XREG_EAX, 3},    {XREG_RAX, 4},
      {XREG_CR0, 5},     {XREG_SYS15_0, 6}, {XREG_DR7, 7},     {XREG_ST0, 8},    {XREG_MM7, 9},
      {XREG_XMM15, 10},  {XREG_GS, 11},     {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetRegisterClass(c.code), c.cls) << std::hex << c.code;
}

TEST(X86Registers, Sizes) {
  EXPECT_EQ(GetRegisterSize(XREG_ST0), 10);
  EXPECT_EQ(GetRegisterSize(XREG_XMM0), 16);
  EXPECT_EQ(GetRegisterSize(XREG_CR0), 7);
  EXPECT_EQ(GetRegisterSize(XREG_CS), 2);
  EXPECT_EQ(GetRegisterSize(XREG_MM0), 8);
  EXPECT_EQ(GetRegisterSize(XREG_R15), 8);
  EXPECT_EQ(GetRegisterSize(XREG_NONE), 0);
  // Class 12 lies one past the highest class used above, and 0 is the answer for a class without a
  // size.
  EXPECT_EQ(GetRegisterClassSize(12), 0);
  EXPECT_EQ(GetMachineWordSize(0), 0);
  EXPECT_EQ(GetMachineWordSize(16), 2);
  EXPECT_EQ(GetMachineWordSize(32), 4);
  EXPECT_EQ(GetMachineWordSize(64), 8);
}

TEST(X86Registers, HardwareNumbersFollowTheMachine) {
  // The low three bits of every named register are its machine number.
  const uint32_t gp32[8] = {XREG_EAX, XREG_ECX, XREG_EDX, XREG_EBX, XREG_ESP, XREG_EBP, XREG_ESI, XREG_EDI};
  // As byte registers, numbers 4 to 7 are AH, CH, DH and BH, not the low bytes of SP, BP, SI and
  // DI.
  const uint32_t gp8[8] = {XREG_AL, XREG_CL, XREG_DL, XREG_BL, XREG_AH, XREG_CH, XREG_DH, XREG_BH};
  const uint32_t seg[6] = {XREG_ES, XREG_CS, XREG_SS, XREG_DS, XREG_FS, XREG_GS};
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(RegHardwareNumber(gp32[i]), i);
    EXPECT_EQ(RegHardwareNumber(gp8[i]), i);
  }
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(RegHardwareNumber(seg[i]), i);
  // The full number comes back, not just its low three bits, which would be 5 for R13.
  EXPECT_EQ(RegHardwareNumber(XREG_R13), 13u);
  EXPECT_TRUE(RegIsExtended(XREG_XMM8));
  EXPECT_FALSE(RegIsExtended(XREG_XMM7));
}

TEST(X86Registers, AccumulatorAndBranches) {
  EXPECT_TRUE(IsAccumulator(XREG_AL));
  EXPECT_TRUE(IsAccumulator(XREG_RAX));
  // AH shares the accumulator but has machine number 4, so the short accumulator encodings cannot
  // name it.
  EXPECT_FALSE(IsAccumulator(XREG_AH));
  EXPECT_FALSE(IsAccumulator(XREG_ECX));
  // The accepted ids are not one solid range: 0x40000140 is refused between 0x4000013F and
  // 0x40000142, and the near call 0x40000020 lies far below them.
  EXPECT_FALSE(IsRelativeBranchId(0x40000140));
  EXPECT_TRUE(IsRelativeBranchId(0x4000013F));
  EXPECT_TRUE(IsRelativeBranchId(0x40000177));
  EXPECT_TRUE(IsRelativeBranchId(0x40000020));
  EXPECT_TRUE(IsRelativeBranchId(0x40000142));
  EXPECT_FALSE(IsRelativeBranchId(0x40000178));
  EXPECT_FALSE(IsRelativeBranchId(0x4000011F));
}

TEST(X86Registers, SegmentPrefixes) {
  EXPECT_EQ(GetSegmentPrefix(XREG_CS), 0x2E);
  EXPECT_EQ(GetSegmentPrefix(XREG_DS), 0x3E);
  EXPECT_EQ(GetSegmentPrefix(XREG_ES), 0x26);
  EXPECT_EQ(GetSegmentPrefix(XREG_SS), 0x36);
  EXPECT_EQ(GetSegmentPrefix(XREG_FS), 0x64);
  EXPECT_EQ(GetSegmentPrefix(XREG_GS), 0x65);
  // Zero means that no override prefix belongs to the code.
  EXPECT_EQ(GetSegmentPrefix(XREG_EAX), 0);
  EXPECT_EQ(GetSegmentPrefix(0), 0);
}

TEST(X86Registers, CodeSpaceAndNames) {
  const uint32_t* codes = nullptr;
  int n = GetKnownInsnCodes(&codes);
  EXPECT_EQ(n, 676);
  int withRule = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      // Strict order rules out duplicates as well as misplaced codes.
      EXPECT_LT(codes[i - 1], codes[i]);
    }
    EXPECT_NE(GetInsnMnemonic(codes[i]), nullptr);
    if (HasCheckRule(codes[i])) ++withRule;
  }
  // Every known code has a validation rule (NOT shares NEG's).
  EXPECT_EQ(withRule, 676);
  EXPECT_STREQ(GetInsnMnemonic(0x40000006), "ADD");
  EXPECT_STREQ(GetInsnMnemonic(0x40000192), "MOV");
  EXPECT_STREQ(GetInsnMnemonic(0x41000004), "FADD");
  // A code in a gap of the code space gets a null pointer, not an empty string.
  EXPECT_EQ(GetInsnMnemonic(0x40000140), nullptr);
  EXPECT_STREQ(GetRegisterMnemonic(XREG_R9D), "R9D");
}
