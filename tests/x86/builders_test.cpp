// The shared encoding builders, checked against fixed expectations and
// against llvm-mc.
#include <gtest/gtest.h>

#include "x86/encode_internal.h"
#include "x86_test_util.h"

namespace {

// Calls the encoding builders directly and compares the bytes or fields they produce. The first
// tests take the small builders for prefixes, ModRM, SIB, REX and values; the later ones run
// builders that join these into whole operands. Most cases start from a freshly cleared record, so
// that no prefix or length set by one case can reach the next. Expected bytes stand in the test
// itself, except in the comparison with llvm-mc.
CInsnEncoding Cleared() {
  CInsnEncoding e;
  e.Clear();
  return e;
}

}  // namespace

TEST(X86Builders, PrefixSlots) {
  CInsnEncoding e = Cleared();
  SetPrefix(e, 0xF3);  // not a slot prefix: ignored
  EXPECT_EQ(EncodedBytes(e), Bytes{});
  SetPrefix(e, 0x64);
  SetPrefix(e, 0x65);  // the last one stays
  SetPrefix(e, 0x67);
  SetPrefix(e, 0x66);
  EXPECT_EQ(e.segPrefix, 0x65);
  SetMandatoryPrefix(e, 0xF2);
  SetMandatoryPrefix(e, 0x90);  // ignored
  EXPECT_EQ(e.mandatoryPrefix, 0xF2);
  // Output follows the order of the slots, not of the calls: 0x67 was set before 0x66, yet 66 is
  // written first. The mandatory prefix comes last, right before the opcode.
  SetOpcode(e, 0x0F, 0x10);
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x65, 0x66, 0x67, 0xF2, 0x0F, 0x10}));
}

// The prefix switches between 16-bit and 32-bit operands. Size 2 therefore needs it in 32-bit and
// 64-bit code, and size 4 only in 16-bit code. Sizes 1 and 8 get none: byte instructions have
// their own opcodes, and 8 is reached through REX.W.
TEST(X86Builders, OperandSizePrefix) {
  struct Case {
    int size, mode;
    bool prefix;
  } cases[] = {{2, 16, false}, {4, 16, true}, {8, 64, false}, {2, 32, true},
               {2, 64, true},  {4, 32, false}, {1, 32, false}, {4, 64, false}};
  for (const Case& c : cases) {
    CInsnEncoding e = Cleared();
    SetOperandSizePrefix(e, c.size, c.mode);
    EXPECT_EQ(e.opSizePrefix, c.prefix ? 0x66 : 0) << c.size << " in " << c.mode;
  }
}

// The prefix is due when the address registers differ in width from the mode's default. An ADDR32
// code is an exception in 64-bit mode: it stands for the default form there, so ADDR32_EAX gets no
// prefix, while the real register XREG_EBP as base does get one.
TEST(X86Builders, AddressSizePrefix) {
  struct Case {
    CRmOperand rm;
    int mode;
    bool prefix;
  } cases[] = {
      {MakeMem(ADDR16_BX_SI), 32, true},
      {MakeMem(ADDR16_ABS, 2, 0x1234), 32, true},
      {MakeMem(ADDR32_EAX), 64, false},
      {MakeMem(ADDR32_EAX), 16, true},
      {MakeMem(ADDR32_EAX), 32, false},
      {MakeMem(ADDR16_BX), 16, false},
      {MakeMem(ADDR16_BX), 64, true},
      {SibMem(XREG_EBX, XREG_ECX, 4), 16, true},
      {SibMem(XREG_EBX, XREG_ECX, 4), 64, true},  // 32-bit registers in 64-bit code
      {SibMem(XREG_RBX, XREG_RCX, 4), 64, false},
      {MakeMem(XREG_EBP, 1, 8), 16, true},  // a register as base
      {MakeMem(XREG_EBP, 1, 8), 32, false},
      {MakeMem(XREG_RBP, 1, 8), 64, false},
      {MakeMem(XREG_EBP, 1, 8), 64, true},
  };
  for (const Case& c : cases) {
    CInsnEncoding e = Cleared();
    SetAddressSizePrefix(e, c.rm, c.mode);
    EXPECT_EQ(e.addrSizePrefix, c.prefix ? 0x67 : 0) << std::hex << c.rm.rmCode << " in " << std::dec
                                                      << c.mode;
  }
}

TEST(X86Builders, ModRmAndSibValues) {
  // mod 01, reg 010, r/m 011 makes 01 010 011 = 0x53. The register row below has mod 11, reg 001
  // and r/m 010, which is 0xCA.
  EXPECT_EQ(MakeModRm(2, ADDR32_EBX, MODKIND_DISP8), 0x53);
  EXPECT_EQ(MakeModRm(XREG_ECX, XREG_EDX, MODKIND_REGISTER), 0xCA);
  EXPECT_EQ(MakeModRm(7, 5, 99), 0x3D);  // unknown kind: mod 00
  // Scale 4 is stored as 10, then index 001 and base 010: 10 001 010 = 0x8A. The fields are scale,
  // index, base, although MakeSib takes index before base and SibMem takes base before index.
  EXPECT_EQ(MakeSib(4, XREG_ECX, XREG_EDX), 0x8A);
  EXPECT_EQ(MakeSib(3, XREG_ECX, XREG_EDX), 0x0A);  // odd scale counts as 1
  EXPECT_EQ(MakeSib(8, 4, 5), 0xE5);
}

// The displacement size given is a wish that the address form can overrule. SibMem without a base
// asks for one byte, yet gets ModRM 0C (00 001 100), SIB 9D (10 011 101) and four displacement
// bytes. Likewise mod 00 with r/m 110 means a bare 16-bit address, so [BP] has to become mod 01
// with a zero byte.
TEST(X86Builders, ModRmMemoryEdgeCases) {
  struct Case {
    CRmOperand rm;
    uint32_t reg;
    Bytes expect;  // ModRM, SIB, displacement
  } cases[] = {
      {MakeMem(ADDR32_EBX, 1, 0x10), 2, {0x53, 0x10}},
      {MakeMem(ADDR32_EBX), 2, {0x13}},
      {MakeMem(ADDR32_ABS, 4, 0x11223344), 2, {0x15, 0x44, 0x33, 0x22, 0x11}},
      {SibMem(XREG_EDX, XREG_ECX, 4), 1, {0x0C, 0x8A}},
      // ESP as r/m needs a SIB without index.
      {MakeMem(XREG_ESP), 0, {0x04, 0x24}},
      {MakeMem(XREG_ESP, 1, 8), 0, {0x44, 0x24, 0x08}},
      // EBP without displacement needs a zero disp8, as r/m and as SIB base.
      {MakeMem(XREG_EBP), 0, {0x45, 0x00}},
      {MakeMem(ADDR32_EBP), 1, {0x4D, 0x00}},
      {SibMem(XREG_EBP, XREG_ECX, 2), 0, {0x44, 0x4D, 0x00}},
      // The code generator's [ESP + d]: base ESP, index ESP (no index).
      {SibMem(XREG_ESP, XREG_ESP, 1, 1, 0xFC), 0, {0x44, 0x24, 0xFC}},
      // SIB without base: base field 101, mod 00 and four displacement bytes.
      {SibMem(XREG_NONE, XREG_EBX, 4, 1, 0x10), 1, {0x0C, 0x9D, 0x10, 0, 0, 0}},
      {SibMem(0, XREG_EBX, 4, 4, 0x10), 1, {0x0C, 0x9D, 0x10, 0, 0, 0}},
      // 16-bit forms: [BP] always has a displacement, disp4 becomes disp16.
      {MakeMem(ADDR16_BP), 1, {0x4E, 0x00}},
      {MakeMem(ADDR16_BX_SI), 1, {0x08}},
      {MakeMem(ADDR16_BX, 4, 0x1234), 1, {0x8F, 0x34, 0x12}},
      {MakeMem(ADDR16_ABS, 2, 0x1234), 1, {0x0E, 0x34, 0x12}},
      // A 32-bit form with a two-byte displacement takes four bytes.
      {MakeMem(ADDR32_EAX, 2, 0xFFF0), 1, {0x88, 0xF0, 0xFF, 0xFF, 0xFF}},
      // An absolute address always takes its full width.
      {MakeMem(ADDR32_ABS, 1, 0x10), 1, {0x0D, 0x10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CInsnEncoding e = Cleared();
    // No opcode or prefix is set, so the bytes read back are just ModRM, SIB and displacement.
    SetModRmMemory(e, c.reg, c.rm);
    EXPECT_EQ(Hex(EncodedBytes(e)), Hex(c.expect)) << std::hex << c.rm.rmCode;
  }
}

// The values here all contain 0x48, the REX byte with W set. A register numbered 8 or higher adds
// 4 as reg (R), 2 as index (X) or 1 as base or r/m (B). R9 with [R10 + R11*2] gives 0x48 + 4 + 2 +
// 1 = 0x4F.
TEST(X86Builders, RexValues) {
  // Index number 9 sets X and base number 3 leaves B clear: 0x48 + 2 = 0x4A.
  CRmOperand rm = SibMem(XREG_EBX, 0x13090209, 1);  // index number 9, base number 3
  EXPECT_EQ(MakeRexMem(rm), 0x4A);
  EXPECT_EQ(MakeRexWRB(XREG_R8, XREG_RAX), 0x4C);
  EXPECT_EQ(MakeRexWRB(XREG_RAX, XREG_R15), 0x49);
  EXPECT_EQ(MakeRexWRB(3, XREG_RAX), 0x48);  // an extension digit gives no R
  EXPECT_EQ(MakeRexWB(XREG_R12), 0x49);
  EXPECT_EQ(MakeRexRegMem(XREG_R9, SibMem(XREG_R10, XREG_R11, 2)), 0x4F);
  EXPECT_EQ(MakeRexRegMem(XREG_RAX, MakeMem(ADDR32_EAX)), 0x48);
  EXPECT_EQ(MakeRexRegMem(XREG_RAX, MakeMem(XREG_R9)), 0x49);
  EXPECT_EQ(MakeRexMem(MakeMem(XREG_R13, 1, 0)), 0x49);
  EXPECT_EQ(MakeRexMem(MakeMem(ADDR32_EDI)), 0x48);
}

TEST(X86Builders, ValueBytes) {
  CImmValue v = MakeImm(8, 0x44332211);
  // MakeImm fills only the low word here, so the upper four bytes of an 8-byte value are set
  // separately. The low word is stored first, each word with its lowest byte first.
  v.valueHigh = 0x88776655;
  uint8_t buf[8] = {0};
  StoreValueBytes(v, buf);
  EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  // Filled with 9 so that even a partly copied value would show.
  uint8_t none[4] = {9, 9, 9, 9};
  StoreValueBytes(MakeImm(3, 0x112233), none);  // no such size: nothing copied
  EXPECT_EQ(Bytes(none, none + 4), (Bytes{9, 9, 9, 9}));
  CInsnEncoding e = Cleared();
  SetImmediate(e, MakeImm(2, 0xABCD));
  EXPECT_EQ(e.immLength, 2);
  EXPECT_EQ(e.immBytes[0], 0xCD);
  EXPECT_EQ(e.immBytes[1], 0xAB);
}

// MOV reg, [mem] (8B /r) built with the operand builders in each bit mode,
// compared with llvm-mc's encoding of the same instruction.
TEST(X86Builders, RegMemAgainstLlvm) {
  if (!HaveLlvmMc()) GTEST_SKIP() << "llvm-mc not installed";
  struct Case {
    int mode;
    uint32_t reg;
    CRmOperand rm;
    // The text must name the same operands as the record. The register settles the operand size:
    // in 32-bit mode CX makes it a word access and ECX a dword access, with the memory operand
    // built the same way.
    const char* text;
  } cases[] = {
      {32, XREG_EAX, MakeMem(XREG_ESP), "mov eax, dword ptr [esp]"},
      {32, XREG_EAX, MakeMem(XREG_EBP), "mov eax, dword ptr [ebp]"},
      {32, XREG_EDX, MakeMem(XREG_EBP, 1, 0xF8), "mov edx, dword ptr [ebp - 8]"},
      {32, XREG_EAX, SibMem(XREG_EBP, XREG_ECX, 2), "mov eax, dword ptr [ebp + 2*ecx]"},
      {32, XREG_ECX, SibMem(XREG_NONE, XREG_EBX, 4, 4, 0x10), "mov ecx, dword ptr [4*ebx + 16]"},
      {32, XREG_ECX, SibMem(XREG_ESP, XREG_ESP, 1, 1, 8), "mov ecx, dword ptr [esp + 8]"},
      {32, XREG_ECX, MakeMem(ADDR32_ABS, 4, 0x1000), "mov ecx, dword ptr [4096]"},
      {32, XREG_ECX, MakeMem(ADDR16_BX_SI), "mov ecx, dword ptr [bx + si]"},
      {32, XREG_CX, MakeMem(ADDR16_BP), "mov cx, word ptr [bp]"},
      {32, XREG_CX, MakeMem(ADDR16_BP_DI, 1, 0x7F), "mov cx, word ptr [bp + di + 127]"},
      {16, XREG_ECX, MakeMem(ADDR32_EBX), "mov ecx, dword ptr [ebx]"},
      {16, XREG_CX, MakeMem(ADDR16_BX_SI, 1, 0x10), "mov cx, word ptr [bx + si + 16]"},
      {16, XREG_CX, MakeMem(ADDR16_BX, 2, 0x1234), "mov cx, word ptr [bx + 4660]"},
      {16, XREG_AX, SibMem(XREG_EAX, XREG_EDI, 8, 4, 0x12345678), "mov ax, word ptr [eax + 8*edi + 305419896]"},
      {16, XREG_DX, MakeMem(XREG_ESP), "mov dx, word ptr [esp]"},
      {64, XREG_RAX, MakeMem(ADDR32_EAX), "mov rax, qword ptr [rax]"},
      {64, XREG_RCX, SibMem(XREG_EBX, XREG_ESI, 2), "mov rcx, qword ptr [ebx + 2*esi]"},
      {64, XREG_RDX, MakeMem(XREG_RSP, 1, 0x20), "mov rdx, qword ptr [rsp + 32]"},
  };
  // llvm-mc is given one batch per mode. modeLines and modeCases are filled in step, so expect[i]
  // belongs to modeCases[i].
  for (int mode : {16, 32, 64}) {
    std::vector<std::string> modeLines;
    std::vector<const Case*> modeCases;
    for (const Case& c : cases)
      if (c.mode == mode) {
        modeLines.push_back(c.text);
        modeCases.push_back(&c);
      }
    std::vector<Bytes> expect = LlvmAssemble(mode, modeLines);
    for (size_t i = 0; i < modeCases.size(); ++i) {
      const Case& c = *modeCases[i];
      CInsnOperands ops = MakeOps(0x40000192, FORM_REG_MEM, mode);
      ops.reg1 = c.reg;
      ops.rm = c.rm;
      CInsnCode enc;
      enc.Clear();
      CInsnEncoding& e = *new CInsnEncoding();
      e.Clear();
      enc.data = &e;
      SetOpcode(BeginFullForm(enc), 0x8B);
      BuildRegMemOperands(e, c.reg, c.rm, mode, REXMODE_REG);
      // An empty entry would leave nothing to compare with, so the test stops here and names the
      // instruction.
      ASSERT_FALSE(expect[i].empty()) << c.text;
      EXPECT_EQ(Hex(NormalizePrefixes(EncodedBytes(enc))), Hex(NormalizePrefixes(expect[i])))
          << c.text << " in " << mode;
      enc.Free();
    }
  }
}

// The return value is the operand size in bytes that the builder settled on: 2 for CX, 8 for R8.
// It also puts in the prefixes for that size, 66 in the first case and REX.W in the second.
TEST(X86Builders, RegRegOperands) {
  CInsnEncoding e = Cleared();
  SetOpcode(e, 0x03);
  EXPECT_EQ(BuildRegRegOperands(e, XREG_CX, XREG_DX, 32, REXMODE_REG), 2);
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x66, 0x03, 0xCA}));
  e = Cleared();
  SetOpcode(e, 0x03);
  EXPECT_EQ(BuildRegRegOperands(e, XREG_R8, XREG_RAX, 64, REXMODE_REG), 8);
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x4C, 0x03, 0xC0}));
  e = Cleared();
  SetOpcode(e, 0xF7);
  // The first operand is the opcode extension 3, which has no size of its own; the 8 goes with
  // RCX, the r/m operand. ModRM is 11 011 001 = 0xD9.
  EXPECT_EQ(BuildRegRegOperands(e, 3, XREG_RCX, 64, REXMODE_RM), 8);  // NEG RCX
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x48, 0xF7, 0xD9}));
  e = Cleared();
  Build0FRegReg(e, XREG_MM1, XREG_MM3, 0x51);
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x0F, 0x51, 0xCB}));
  e = Cleared();
  CRmOperand rm = MakeMem(ADDR32_EBX);
  // The segment belongs to the memory operand, and the builder has to turn it into prefix 64 ahead
  // of the opcode.
  rm.segment = XREG_FS;
  Build0FRegMem(e, XREG_MM1, rm, 0x51);
  EXPECT_EQ(EncodedBytes(e), (Bytes{0x64, 0x0F, 0x51, 0x0B}));
}
