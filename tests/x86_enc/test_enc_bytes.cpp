// Fixed expected bytes of the general-purpose, x87, VMX and EMMI encoders:
// the choices among several valid encodings that the encoders make, the
// EMMI instructions (which no other assembler here knows), and the
// encodings whose bytes matter beyond their meaning (short forms, kinds,
// prefix order).
#include <gtest/gtest.h>

#include "tests/x86_enc/enc_test_util.h"
#include "x86/encode_internal.h"

namespace {

// Instruction codes used below.
enum : uint32_t {
  // The upper 16 bits of a code name its group: 0x4000 general-purpose, 0x4100 x87, 0x41F0 VMX.
  // The EMMI codes, group 0x41F1, are written out where they are tested. TablesCoverTheGroups
  // relies on this split.
  ADC = 0x40000005, ADD = 0x40000006, AND_ = 0x40000007, CMP = 0x40000049, SUB = 0x40000318,
  XOR_ = 0x40000373, TEST = 0x40000330, MOV = 0x40000192, XCHG = 0x40000371, XADD = 0x40000370,
  CMPXCHG = 0x4000004E, INC = 0x40000103, DEC = 0x40000072, NOT_ = 0x40000212, NEG = 0x40000210,
  IMUL = 0x40000101, BT = 0x40000014, BTS = 0x40000017, BSWAP = 0x40000013, ROL = 0x40000262,
  RCL = 0x40000260, SAR = 0x40000282, SHL = 0x40000283, SAL = 0x40000281, SHRD = 0x4000030C,
  SHLD = 0x4000030B, MOVSX = 0x40000198, MOVZX = 0x4000019A, MOVSXD = 0x40000199,
  CMOVA = 0x4000002B, SETNGE = 0x40000302, SETL = 0x40000301, CALL = 0x40000020,
  CALLF = 0x40000021, JMP = 0x40000141, JMPF = 0x40000142, JA = 0x40000120, JB = 0x40000122,
  JNAE = 0x4000012B, JZ = 0x4000013D, JCXZ = 0x4000013E, JECXZ = 0x4000013F, LOOP = 0x40000173,
  RET = 0x4000026D, RETF = 0x4000026E, INT_ = 0x40000107, ENTER = 0x40000080, PUSH = 0x4000024B,
  POP = 0x40000241, AAD = 0x40000002, CBW = 0x40000022, CWDE = 0x40000023, STOSW = 0x40000314,
  // CMPSD, like MOVSD on the next line, is one code for two instructions. The form word tells them
  // apart: form 0 is the string instruction (A7), form 14 the XMM compare (F2 0F C2).
  STOSD = 0x40000315, STOSQ = 0x40000316, SCASB = 0x40000286, CMPSD = 0x4000004C,
  MOVSD = 0x40000196, SYSEXIT = 0x4000031C, PAUSE = 0x40000240, LGDT = 0x4000016A,
  CLFLUSH = 0x40000027, INVLPG = 0x4000010A, CMPXCHG8B = 0x4000004F, CMPXCHG16B = 0x40000050,
  SLDT = 0x4000030E, VERR = 0x40000350, LEA = 0x40000167, LSS = 0x40000163, LDS = 0x40000162,
  ARPL = 0x40000008, IN_ = 0x40000102, OUT_ = 0x40000221, NOP = 0x40000211, LOCK = 0x4000016E,
  FADD = 0x41000004, FSUB = 0x4100008F, FSUBR = 0x410000A2, FDIVP = 0x4100002E, FLD = 0x4100004D,
  FSTP = 0x41000088, FILD = 0x41000046, FSTSW = 0x4100008D, FNSTSW = 0x4100008E,
  FXCH = 0x410000AB, FCMOVB = 0x4100000C, FSTCW = 0x41000089, FNSTCW = 0x4100008A,
  FSAVE = 0x41000081, FSTENV = 0x4100008B, FCOM = 0x41000024, FINIT = 0x41000048,
  VMPTRST = 0x41F00001, VMCLEAR = 0x41F00002, VMXON = 0x41F0000A, VMREAD = 0x41F00004,
  VMWRITE = 0x41F00005, VMCALL = 0x41F00006,
};

// With no displacement size given, [EBX] encodes as mod 00, rm 3, so the ModRM byte is 03 plus
// eight times the reg field: 0B for ECX, 13 for EDX, 3B for an opcode extension of 7.
constexpr uint32_t EBX_ = 0x1B0D0303;   // [EBX] + displacement
// The address itself travels in the displacement, so rows using this form pass a value with size
// 4.
constexpr uint32_t ABS32 = 0x1B0F0305;  // absolute 32-bit address
// A 16-bit addressing form: it needs the 67 prefix in 32-bit mode and none in 16-bit mode, which
// the rows use to tell address size from operand size.
constexpr uint32_t BX_SI = 0x1B010100;  // [BX+SI] + displacement

struct Case {
  const char* name;
  Op op;
  // Compared as text with the output of HexBytes, so it must be uppercase pairs with single spaces
  // between them and none at the ends.
  const char* bytes;
};

// Uses EXPECT checks only, so one failing row does not hide those after it; the name streamed into
// each message tells which row failed.
void RunCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    Encoded e = Encode(cases[i].op.o);
    EXPECT_TRUE(e.ok) << cases[i].name;
    EXPECT_EQ(e.hex, cases[i].bytes) << cases[i].name;
    // Checks the computed size against the bytes really written: two bytes print as "03 CA", and 2
    // * 3 - 1 is 5 characters. The formula needs at least one byte, so refused forms are tested
    // elsewhere and not through this function.
    EXPECT_EQ(e.size * 3 - 1, (int)e.hex.size()) << cases[i].name << ": size and written bytes differ";
  }
}

// Many of these instructions have several valid encodings, so the rows pin the one chosen. ADD
// ECX,EDX is 03 CA: ModRM CA is 11 001 010, with ECX in reg and EDX in rm. TEST has no such
// direction bit and puts the second register in reg, giving D1, or 11 010 001.
TEST(EncArithmetic, ChoicesOfEncoding) {
  // The size of the immediate, not its value, picks the form. ADD ECX with the value 1 in four
  // bytes stays 81 C1 01 00 00 00, while a one-byte immediate takes the sign-extended 83. The
  // accumulator has its own opcodes without a ModRM byte, such as 05 for EAX. A 66 prefix appears
  // when the operand size differs from the default of the mode: AX in 32-bit mode, EAX in 16-bit
  // mode.
  const Case cases[] = {
      {"ADD ECX,EDX takes the reg,r/m direction", Op(ADD, 6).r1(XREG_ECX).r2(XREG_EDX), "03 CA"},
      {"ADD AL,imm8", Op(ADD, 9).r1(XREG_AL).imm(0x11, 1), "04 11"},
      {"ADD AX,imm16 in 32-bit mode", Op(ADD, 9).r1(XREG_AX).imm(0x2211, 2), "66 05 11 22"},
      {"ADD EAX,imm32 in 16-bit mode", Op(ADD, 9, 16).r1(XREG_EAX).imm(0x44332211, 4), "66 05 11 22 33 44"},
      {"ADD EAX,1 after validation", Op(ADD, 9).r1(XREG_EAX).imm(1, 4), "05 01 00 00 00"},
      {"ADD ECX,1 after validation", Op(ADD, 9).r1(XREG_ECX).imm(1, 4), "81 C1 01 00 00 00"},
      {"ADD ECX with a one-byte immediate", Op(ADD, 9).r1(XREG_ECX).imm(0x11, 1), "83 C1 11"},
      {"ADD RAX,imm32", Op(ADD, 9, 64).r1(XREG_RAX).imm(0x11, 4), "48 05 11 00 00 00"},
      {"ADD R9,imm32", Op(ADD, 9, 64).r1(XREG_R9).imm(0x11, 4), "49 81 C1 11 00 00 00"},
      {"CMP dword [EBX], imm8", Op(CMP, 10).mem(EBX_, 4).imm(0x11, 1), "83 3B 11"},
      {"CMP dword [EBX], imm32", Op(CMP, 10).mem(EBX_, 4).imm(0x11, 4), "81 3B 11 00 00 00"},
      {"CMP byte [EBX], imm8", Op(CMP, 10).mem(EBX_, 1).imm(0x11, 1), "80 3B 11"},
      {"SUB ECX,[EBX]", Op(SUB, 7).r1(XREG_ECX).mem(EBX_, 4), "2B 0B"},
      {"SUB [EBX],ECX", Op(SUB, 8).r1(XREG_ECX).mem(EBX_, 4), "29 0B"},
      {"SUB CX,[BX+SI] in 32-bit mode: 66 before 67", Op(SUB, 7).r1(XREG_CX).mem(BX_SI, 2), "66 67 2B 08"},
      {"XOR CL,DL", Op(XOR_, 6).r1(XREG_CL).r2(XREG_DL), "32 CA"},
      {"ADC with FS override and disp8", Op(ADC, 8).r1(XREG_EDX).mem(EBX_, 4, 0x80, 1).seg(XREG_FS), "64 11 53 80"},
      {"TEST ECX,EDX puts reg2 in ModRM.reg", Op(TEST, 6).r1(XREG_ECX).r2(XREG_EDX), "85 D1"},
      {"TEST AL,imm", Op(TEST, 9).r1(XREG_AL).imm(5, 1), "A8 05"},
      {"TEST AX,imm", Op(TEST, 9).r1(XREG_AX).imm(5, 2), "66 A9 05 00"},
      {"TEST RAX,imm takes F7", Op(TEST, 9, 64).r1(XREG_RAX).imm(5, 4), "48 F7 C0 05 00 00 00"},
      {"TEST byte [EBX],imm", Op(TEST, 10).mem(EBX_, 1).imm(5, 1), "F6 03 05"},
      {"AND [EBX],imm16 in 16-bit mode", Op(AND_, 10, 16).mem(BX_SI, 2).imm(0x1234, 2), "81 20 34 12"},
  };
  // The count comes from the array itself, so a new row is run without any other change.
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Covers moves to special registers, the accumulator forms and the one-operand group. For control,
// debug and segment registers the special register sits in the reg field in both directions and
// the opcode gives the direction: MOV ECX,CR2 and MOV CR2,ECX share D1 and differ in 20 against
// 22.
TEST(EncArithmetic, MovXchgAndFriends) {
  // Several rows guard ModRM values with a special meaning. rm 4 announces a SIB byte, so [ESP+8]
  // needs 24 after 4C. mod 00 with rm 5 means a bare address, so [EBP] carries a zero disp8. In
  // 64-bit mode that same pattern is RIP-relative, so an absolute address goes through a SIB byte,
  // 04 25. There, too, 40 to 4F are REX prefixes, which is why the one-byte INC would not carry
  // over, and 90 would leave the upper half of RAX alone where XCHG EAX,EAX clears it.
  const Case cases[] = {
      // A general register destination takes its own operand size: without
      // 0x66, MOV CX,ES would write all of ECX.
      {"MOV CX,ES", Op(MOV, 6).r1(XREG_CX).r2(XREG_ES), "66 8C C1"},
      {"MOV ECX,ES", Op(MOV, 6).r1(XREG_ECX).r2(XREG_ES), "8C C1"},
      {"MOV ES,CX", Op(MOV, 6).r1(XREG_ES).r2(XREG_CX), "8E C1"},
      {"MOV ECX,CR2", Op(MOV, 6).r1(XREG_ECX).r2(XREG_CR2), "0F 20 D1"},
      {"MOV CR2,ECX", Op(MOV, 6).r1(XREG_CR2).r2(XREG_ECX), "0F 22 D1"},
      {"MOV DR1,ECX", Op(MOV, 6).r1(XREG_DR1).r2(XREG_ECX), "0F 23 C9"},
      {"MOV RCX,FS", Op(MOV, 6, 64).r1(XREG_RCX).r2(XREG_FS), "48 8C E1"},
      {"MOV EAX,[abs] offset form", Op(MOV, 7).r1(XREG_EAX).mem(ABS32, 4, 0x11223344, 4), "A1 44 33 22 11"},
      {"MOV [abs],AL", Op(MOV, 8).r1(XREG_AL).mem(ABS32, 1, 0x11223344, 4), "A2 44 33 22 11"},
      {"MOV ECX,[abs]", Op(MOV, 7).r1(XREG_ECX).mem(ABS32, 4, 0x11223344, 4), "8B 0D 44 33 22 11"},
      {"MOV EAX,FS:[abs]", Op(MOV, 7).r1(XREG_EAX).mem(ABS32, 4, 0x11223344, 4).seg(XREG_FS), "64 A1 44 33 22 11"},
      {"MOV AX,[abs16] in 32-bit mode", Op(MOV, 7).r1(XREG_AX).mem(0x1B070106, 2, 0x1234, 2), "66 67 A1 34 12"},
      {"MOV EAX,[abs] in 64-bit mode avoids the 8-byte offset form",
       Op(MOV, 7, 64).r1(XREG_EAX).mem(ABS32, 4, 0x11223344, 4), "8B 04 25 44 33 22 11"},
      {"MOV ES,[EBX]", Op(MOV, 7).r1(XREG_ES).mem(EBX_, 2), "66 8E 03"},
      {"MOV [EBX],FS", Op(MOV, 8).r1(XREG_FS).mem(EBX_, 2), "66 8C 23"},
      {"MOV RAX,imm64", Op(MOV, 9, 64).r1(XREG_RAX).imm(0x1122334455667788ull, 8),
       "48 B8 88 77 66 55 44 33 22 11"},
      {"MOV CL,5", Op(MOV, 9).r1(XREG_CL).imm(5, 1), "B1 05"},
      {"MOV word [EBX],5", Op(MOV, 10).mem(EBX_, 2).imm(5, 2), "66 C7 03 05 00"},
      {"MOV [ESP+8],ECX needs a SIB", Op(MOV, 8).r1(XREG_ECX).mem(XREG_ESP, 4, 8, 1), "89 4C 24 08"},
      {"MOV EAX,[EBP] gets a zero disp8", Op(MOV, 7).r1(XREG_EAX).mem(XREG_EBP, 4), "8B 45 00"},
      {"XCHG R9,RAX", Op(XCHG, 6, 64).r1(XREG_R9).r2(XREG_RAX), "49 91"},
      {"XCHG RAX,RDX", Op(XCHG, 6, 64).r1(XREG_RAX).r2(XREG_RDX), "48 92"},
      {"XCHG AL,CL has no short form", Op(XCHG, 6).r1(XREG_AL).r2(XREG_CL), "86 C1"},
      {"XCHG EAX,EAX", Op(XCHG, 6).r1(XREG_EAX).r2(XREG_EAX), "90"},
      {"XCHG EAX,EAX in 64-bit mode is not NOP", Op(XCHG, 6, 64).r1(XREG_EAX).r2(XREG_EAX), "87 C0"},
      {"XCHG AX,CX", Op(XCHG, 6).r1(XREG_AX).r2(XREG_CX), "66 91"},
      {"XCHG [EBX],ECX", Op(XCHG, 8).r1(XREG_ECX).mem(EBX_, 4), "87 0B"},
      {"XADD ECX,EDX", Op(XADD, 6).r1(XREG_ECX).r2(XREG_EDX), "0F C1 D1"},
      {"CMPXCHG byte [EBX],DL", Op(CMPXCHG, 8).r1(XREG_DL).mem(EBX_, 1), "0F B0 13"},
      {"INC ECX never takes 41", Op(INC, 1).r1(XREG_ECX), "FF C1"},
      {"INC ECX in 16-bit mode", Op(INC, 1, 16).r1(XREG_ECX), "66 FF C1"},
      {"DEC byte [EBX]", Op(DEC, 2).mem(EBX_, 1), "FE 0B"},
      {"NOT ECX", Op(NOT_, 1).r1(XREG_ECX), "F7 D1"},
      {"NEG word [EBX]", Op(NEG, 2).mem(EBX_, 2), "66 F7 1B"},
      {"IMUL ECX,imm8", Op(IMUL, 9).r1(XREG_ECX).imm(0x11, 1), "6B C9 11"},
      {"IMUL ECX,EDX,3", Op(IMUL, 14).r1(XREG_ECX).r2(XREG_EDX).imm(3, 1), "6B CA 03"},
      {"IMUL ECX,[EBX],imm32", Op(IMUL, 15).r1(XREG_ECX).mem(EBX_, 4).imm(0x100, 4), "69 0B 00 01 00 00"},
      {"IMUL R9,[RAX],imm8", Op(IMUL, 15, 64).r1(XREG_R9).mem(XREG_RAX, 8).imm(2, 1), "4C 6B 08 02"},
      {"IMUL ECX (one operand)", Op(IMUL, 1).r1(XREG_ECX), "F7 E9"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Checks which operand lands in which field. BT, SHLD and SHRD put the tested or shifted operand
// in rm and the other register in reg, so SHLD ECX,EDX,4 ends in D1 04. MOVSX, MOVZX and CMOVA are
// the other way round: the destination is in reg.
TEST(EncBitShift, Encodings) {
  // The count decides the opcode of a shift: D1 for an immediate 1, C1 plus a byte for others, D2
  // or D3 for CL. In the memory form with CL, r1 holds the count register and the operand size
  // comes from memSize: one byte gives D2, four give D3. MOVSX and MOVZX choose by the source
  // size, BE or B6 for a byte and BF for a word, while 66 follows the destination.
  const Case cases[] = {
      {"BT ECX,EDX", Op(BT, 6).r1(XREG_ECX).r2(XREG_EDX), "0F A3 D1"},
      {"BT ECX,imm8", Op(BT, 9).r1(XREG_ECX).imm(0x11, 1), "0F BA E1 11"},
      {"BTS word [EBX],5", Op(BTS, 10).mem(EBX_, 2).imm(5, 1), "66 0F BA 2B 05"},
      {"BSWAP ECX", Op(BSWAP, 1).r1(XREG_ECX), "0F C9"},
      {"BSWAP ECX in 16-bit mode needs 66", Op(BSWAP, 1, 16).r1(XREG_ECX), "66 0F C9"},
      {"BSWAP R9", Op(BSWAP, 1, 64).r1(XREG_R9), "49 0F C9"},
      {"ROL byte [EBX],CL", Op(ROL, 8).r1(XREG_CL).mem(EBX_, 1), "D2 03"},
      {"ROL dword [EBX],CL", Op(ROL, 8).r1(XREG_CL).mem(EBX_, 4), "D3 03"},
      {"SAR RCX,1", Op(SAR, 9, 64).r1(XREG_RCX).imm(1, 1), "48 D1 F9"},
      {"SAR RCX,3", Op(SAR, 9, 64).r1(XREG_RCX).imm(3, 1), "48 C1 F9 03"},
      {"SHL ECX,1", Op(SHL, 9).r1(XREG_ECX).imm(1, 1), "D1 E1"},
      {"SHL ECX,2", Op(SHL, 9).r1(XREG_ECX).imm(2, 1), "C1 E1 02"},
      {"SAL is SHL", Op(SAL, 9).r1(XREG_ECX).imm(2, 1), "C1 E1 02"},
      {"SHRD [EBX],ECX,CL", Op(SHRD, 20).mem(EBX_, 4).r1(XREG_ECX).r3(XREG_CL), "0F AD 0B"},
      {"SHRD ECX,EDX,CL", Op(SHRD, 19).r1(XREG_ECX).r2(XREG_EDX).r3(XREG_CL), "0F AD D1"},
      {"SHLD ECX,EDX,4", Op(SHLD, 14).r1(XREG_ECX).r2(XREG_EDX).imm(4, 1), "0F A4 D1 04"},
      {"SHLD R9,RDX,4", Op(SHLD, 14, 64).r1(XREG_R9).r2(XREG_RDX).imm(4, 1), "49 0F A4 D1 04"},
      {"MOVSX ECX,word [EBX]", Op(MOVSX, 7).r1(XREG_ECX).mem(EBX_, 2), "0F BF 0B"},
      {"MOVSX ECX,byte [EBX]", Op(MOVSX, 7).r1(XREG_ECX).mem(EBX_, 1), "0F BE 0B"},
      {"MOVZX CX,DL", Op(MOVZX, 6).r1(XREG_CX).r2(XREG_DL), "66 0F B6 CA"},
      {"MOVSXD RCX,EDX", Op(MOVSXD, 6, 64).r1(XREG_RCX).r2(XREG_EDX), "48 63 CA"},
      {"CMOVA ECX,EDX", Op(CMOVA, 6).r1(XREG_ECX).r2(XREG_EDX), "0F 47 CA"},
      {"SETNGE CL", Op(SETNGE, 1).r1(XREG_CL), "0F 9C C1"},
      {"SETL CL", Op(SETL, 1).r1(XREG_CL), "0F 9C C1"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// The caller chooses the branch length through the immediate size; the encoder does not shorten a
// jump. JZ with the value 0x11 in four bytes remains 0F 84 11 00 00 00, where a one-byte immediate
// would give a short form such as 77 11 for JA.
TEST(EncControl, BranchesAndStack) {
  // 66 marks a branch whose offset size differs from the mode: rel16 in 32-bit mode, rel32 in
  // 16-bit mode; rel8 never needs it here. A far direct branch takes its offset from disp and its
  // selector from imm, and the offset is written first. JCXZ and JECXZ share E3, and 67 selects
  // the counter that is not the default of the mode. LOOP has only a rel8, so 0x12345678 is cut to
  // 78.
  const Case cases[] = {
      {"CALL rel32", Op(CALL, 5).imm(0x11223344, 4), "E8 44 33 22 11"},
      {"CALL rel16 in 16-bit mode", Op(CALL, 5, 16).imm(0x1122, 2), "E8 22 11"},
      {"CALL ECX", Op(CALL, 1).r1(XREG_ECX), "FF D1"},
      {"CALL CX", Op(CALL, 1).r1(XREG_CX), "66 FF D1"},
      {"CALL [EBX] with 8 bytes", Op(CALL, 2).mem(EBX_, 8), "48 FF 13"},
      {"JMP rel8", Op(JMP, 5).imm(0x11, 1), "EB 11"},
      {"JMP rel8 in 16-bit mode", Op(JMP, 5, 16).imm(0x11, 1), "EB 11"},
      {"JMP rel16 in 16-bit mode", Op(JMP, 5, 16).imm(0x2211, 2), "E9 11 22"},
      {"JMP rel32 in 16-bit mode", Op(JMP, 5, 16).imm(0x44332211, 4), "66 E9 11 22 33 44"},
      {"JMP rel16 in 32-bit mode", Op(JMP, 5).imm(0x2211, 2), "66 E9 11 22"},
      {"JMP [EBX]", Op(JMP, 2).mem(EBX_, 4), "FF 23"},
      {"JMP far direct", Op(JMPF, 4).imm(0x2211, 2).disp(0x88776655, 4), "EA 55 66 77 88 11 22"},
      {"CALL far direct 16:16 in 32-bit mode", Op(CALLF, 4).imm(0x2211, 2).disp(0x6655, 2), "66 9A 55 66 11 22"},
      {"CALL far [EBX] 16:32", Op(CALLF, 2).mem(EBX_, 4), "FF 1B"},
      {"JMP far [EBX] 16:16", Op(JMPF, 2).mem(EBX_, 2), "66 FF 2B"},
      {"JA rel8", Op(JA, 5).imm(0x11, 1), "77 11"},
      {"JB rel8", Op(JB, 5).imm(0x11, 1), "72 11"},
      {"JNAE rel8", Op(JNAE, 5).imm(0x11, 1), "72 11"},
      {"JZ rel32", Op(JZ, 5).imm(0x11, 4), "0F 84 11 00 00 00"},
      {"JZ rel16 in 32-bit mode", Op(JZ, 5).imm(0x11, 2), "66 0F 84 11 00"},
      {"LOOP takes the low byte", Op(LOOP, 5).imm(0x12345678, 4), "E2 78"},
      {"JECXZ", Op(JECXZ, 5).imm(5, 1), "E3 05"},
      {"JECXZ in 16-bit mode", Op(JECXZ, 5, 16).imm(5, 1), "67 E3 05"},
      {"JCXZ in 32-bit mode", Op(JCXZ, 5).imm(5, 1), "67 E3 05"},
      {"JCXZ in 16-bit mode", Op(JCXZ, 5, 16).imm(5, 1), "E3 05"},
      {"RET 8", Op(RET, 3).imm(8, 2), "C2 08 00"},
      {"RET 8 in 16-bit mode", Op(RET, 3, 16).imm(8, 2), "C2 08 00"},
      {"RETF 8", Op(RETF, 3).imm(8, 2), "CA 08 00"},
      {"INT 21h", Op(INT_, 3).imm(0x21, 1), "CD 21"},
      {"INT 3", Op(INT_, 3).imm(3, 1), "CC"},
      {"ENTER 10h,2", Op(ENTER, 11).imm(0x10, 2).imm2(2, 1), "C8 10 00 02"},
      {"PUSH ECX", Op(PUSH, 1).r1(XREG_ECX), "51"},
      {"PUSH CX", Op(PUSH, 1).r1(XREG_CX), "66 51"},
      {"PUSH R9", Op(PUSH, 1, 64).r1(XREG_R9), "49 51"},
      {"PUSH FS", Op(PUSH, 1).r1(XREG_FS), "0F A0"},
      {"PUSH CS", Op(PUSH, 1).r1(XREG_CS), "0E"},
      {"POP GS", Op(POP, 1).r1(XREG_GS), "0F A9"},
      {"POP ES", Op(POP, 1).r1(XREG_ES), "07"},
      {"PUSH word [EBX]", Op(PUSH, 2).mem(EBX_, 2), "66 FF 33"},
      {"POP dword [EBX]", Op(POP, 2).mem(EBX_, 4), "8F 03"},
      {"PUSH imm8", Op(PUSH, 3).imm(0x11, 1), "6A 11"},
      {"PUSH imm16", Op(PUSH, 3).imm(0x2211, 2), "66 68 11 22"},
      {"PUSH imm32", Op(PUSH, 3).imm(0x44332211, 4), "68 11 22 33 44"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(EncControl, RelativeImmediateOffsets) {
  // The object writers place a branch's relocation at the immediate offset.
  Encoded call = Encode(Op(CALL, 5).imm(0, 4).o);
  // E8 is a single opcode byte, so the relative value starts at 1; the two-byte opcode 0F 84 of JZ
  // moves it to 2.
  EXPECT_EQ(call.immOffset, 1);
  Encoded jz = Encode(Op(JZ, 5).imm(0, 4).o);
  EXPECT_EQ(jz.immOffset, 2);
  Encoded far = Encode(Op(JMPF, 4).imm(0x10, 2).disp(0x1000, 4).o);
  // After the opcode EA come four bytes of offset at 1 and then the selector at 5, so a far
  // pointer has both a displacement and an immediate offset.
  EXPECT_EQ(far.dispOffset, 1);
  EXPECT_EQ(far.immOffset, 5);
  Encoded mov = Encode(Op(MOV, 7).r1(XREG_ECX).mem(ABS32, 4, 0x1000, 4).seg(XREG_FS).o);
  // Prefixes count in the offset: 64 8B 0D precede the address. ECX is used because EAX would take
  // the A1 form, which has no ModRM byte and so a smaller offset.
  EXPECT_EQ(mov.dispOffset, 3);
}

// These instructions have no ModRM byte to carry a size, so CBW and CWDE share 98 and only the 66
// prefix tells them apart. Its meaning turns over with the mode: CBW needs it in 32-bit mode, CWDE
// in 16-bit mode.
TEST(EncFixed, ShortFormsAndPrefixes) {
  const Case cases[] = {
      {"CBW in 32-bit mode", Op(CBW, 0), "66 98"},
      {"CBW in 16-bit mode", Op(CBW, 0, 16), "98"},
      {"CWDE in 32-bit mode", Op(CWDE, 0), "98"},
      {"CWDE in 16-bit mode", Op(CWDE, 0, 16), "66 98"},
      {"STOSW in 32-bit mode", Op(STOSW, 0), "66 AB"},
      {"STOSQ", Op(STOSQ, 0, 64), "48 AB"},
      {"SYSEXIT in 32-bit mode", Op(SYSEXIT, 0), "0F 35"},
      {"SYSEXIT in 16-bit mode", Op(SYSEXIT, 0, 16), "0F 35"},
      {"SYSEXIT in 64-bit mode", Op(SYSEXIT, 0, 64), "48 0F 35"},
      {"PAUSE", Op(PAUSE, 0), "F3 90"},
      {"LOCK", Op(LOCK, 0), "F0"},
      {"AAD 16", Op(AAD, 3).imm(16, 1), "D5 10"},
      {"AAD", Op(AAD, 0), "D5 0A"},
      {"CMPSD string form", Op(CMPSD, 0), "A7"},
      {"MOVSD string form in 16-bit mode", Op(MOVSD, 0, 16), "66 A5"},
      {"NOP", Op(NOP, 0), "90"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
  // The kind is part of the result, not only the bytes. Fixed instructions without operands stay
  // in the short kind, even CBW with its 66 prefix, and Encode reads no offsets from them.
  EXPECT_EQ(Encode(Op(CBW, 0).o).kind, ENC_SHORT);
  EXPECT_EQ(Encode(Op(CMPSD, 0).o).kind, ENC_SHORT);
  // The same code as the line above, but form 14 selects the XMM compare, which has operands and
  // therefore needs the full kind.
  EXPECT_EQ(Encode(Op(CMPSD, 14).r1(XREG_XMM1).r2(XREG_XMM2).imm(3, 1).o).kind, ENC_FULL);
  EXPECT_EQ(Encode(Op(RET, 0).o).kind, ENC_SHORT);
  EXPECT_EQ(Encode(Op(FINIT, 0).o).kind, ENC_SHORT);
}

// Pins one order: repeat prefix, then 66, then REX. REX must stand directly before the opcode,
// since the processor ignores one followed by a legacy prefix; F3 48 AB is REP STOSQ, while 48 F3
// AB would store doublewords.
TEST(EncFixed, RepeatPrefixComesFirst) {
  const Case cases[] = {
      {"REP STOSD", Op(STOSD, 0).rep(0xF3), "F3 AB"},
      {"REP STOSW puts F3 before 66", Op(STOSW, 0).rep(0xF3), "F3 66 AB"},
      {"REP STOSQ puts REX last", Op(STOSQ, 0, 64).rep(0xF3), "F3 48 AB"},
      {"REPNE SCASB", Op(SCASB, 0).rep(0xF2), "F2 AE"},
      {"REP MOVSD (string)", Op(MOVSD, 0, 16).rep(0xF3), "F3 66 A5"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
  Encoded e = Encode(Op(STOSW, 0).rep(0xF3).o);
  // A repeat prefix makes the result a full encoding, and the prefix counts in the size: F3 66 AB
  // is three bytes.
  EXPECT_EQ(e.kind, ENC_FULL);
  EXPECT_EQ(e.size, 3);
}

// Mixes instructions whose prefix is part of the opcode with those where it gives a size. The F2
// of MOVSD stays next to 0F, so a segment override or 67 goes in front of it: 64 F2 0F 10 13.
TEST(EncSystem, MemoryAndRegisterForms) {
  // In 16-bit mode any [EBX] operand needs 67, whatever the instruction does with it. CMPXCHG16B
  // is told from CMPXCHG8B by REX.W, so its row expects 48 even with the default bitMode of 32.
  // LEA passes a memory size of 0, because it computes an address and reads nothing. For IN and
  // OUT the accumulator, not the port, sets the operand size.
  const Case cases[] = {
      {"CMPSD XMM1,XMM2,3", Op(CMPSD, 14).r1(XREG_XMM1).r2(XREG_XMM2).imm(3, 1), "F2 0F C2 CA 03"},
      {"MOVSD XMM2,XMM0", Op(MOVSD, 6).r1(XREG_XMM2).r2(XREG_XMM0), "F2 0F 10 D0"},
      {"MOVSD XMM2,FS:[EBX]: override before F2", Op(MOVSD, 7).r1(XREG_XMM2).mem(EBX_, 8).seg(XREG_FS),
       "64 F2 0F 10 13"},
      {"MOVSD XMM2,[EBX] in 16-bit mode", Op(MOVSD, 7, 16).r1(XREG_XMM2).mem(EBX_, 8), "67 F2 0F 10 13"},
      {"LGDT [EBX]", Op(LGDT, 2).mem(EBX_, 6), "0F 01 13"},
      {"LGDT [EBX] in 16-bit mode takes 67", Op(LGDT, 2, 16).mem(EBX_, 6), "67 0F 01 13"},
      {"CLFLUSH byte [EBX]", Op(CLFLUSH, 2).mem(EBX_, 1), "0F AE 3B"},
      {"INVLPG [BX+SI] in 32-bit mode", Op(INVLPG, 2).mem(BX_SI, 1), "67 0F 01 38"},
      {"CMPXCHG8B [EBX] in 16-bit mode", Op(CMPXCHG8B, 2, 16).mem(EBX_, 8), "67 0F C7 0B"},
      {"CMPXCHG16B [EBX]", Op(CMPXCHG16B, 2).mem(EBX_, 16), "48 0F C7 0B"},
      {"SLDT CX", Op(SLDT, 1).r1(XREG_CX), "66 0F 00 C1"},
      {"VERR CX", Op(VERR, 1).r1(XREG_CX), "0F 00 E1"},
      {"VERR ECX in 16-bit mode", Op(VERR, 1, 16).r1(XREG_ECX), "66 0F 00 E1"},
      {"LEA ECX,[EBX]", Op(LEA, 7).r1(XREG_ECX).mem(EBX_, 0), "8D 0B"},
      {"LSS RCX,[EBX]", Op(LSS, 7, 64).r1(XREG_RCX).mem(EBX_, 8), "48 0F B2 0B"},
      {"LDS never takes REX", Op(LDS, 7).r1(XREG_ECX).mem(EBX_, 6), "C5 0B"},
      {"ARPL CX,DX", Op(ARPL, 6).r1(XREG_CX).r2(XREG_DX), "63 D1"},
      {"IN AL,DX", Op(IN_, 6).r1(XREG_AL).r2(XREG_DX), "EC"},
      {"IN AX,11h", Op(IN_, 9).r1(XREG_AX).imm(0x11, 1), "66 E5 11"},
      {"OUT DX,EAX", Op(OUT_, 6).r1(XREG_EAX).r2(XREG_DX), "EF"},
      {"NOP ECX", Op(NOP, 1).r1(XREG_ECX), "0F 1F C1"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Memory operands choose the opcode by size: FADD is D8 for four bytes and DC for eight. For
// registers, D8 writes ST0 and DC writes the other register.
TEST(EncX87, Encodings) {
  // In the DC and DE rows FSUB and FSUBR, and FDIV with its reverse, trade opcode extensions: FSUB
  // ST0,ST3 is D8 E3, but FSUB ST3,ST0 is DC EB, and DC E3 is FSUBR. Sharing one extension for
  // both directions would reverse the subtraction. The waiting forms start with 9B, an instruction
  // of its own, so 67 and segment overrides must come after it to act on the store that follows.
  const Case cases[] = {
      {"FADD dword [EBX]", Op(FADD, 2).mem(EBX_, 4), "D8 03"},
      {"FADD qword [EBX]", Op(FADD, 2).mem(EBX_, 8), "DC 03"},
      {"FADD FS:[EBX]", Op(FADD, 2).mem(EBX_, 4).seg(XREG_FS), "64 D8 03"},
      {"FADD [EBX] in 16-bit mode takes 67", Op(FADD, 2, 16).mem(EBX_, 4), "67 D8 03"},
      {"FADD ST0,ST0", Op(FADD, 6).r1(XREG_ST0).r2(XREG_ST0), "D8 C0"},
      {"FSUB ST3,ST0", Op(FSUB, 6).r1(XREG_ST3).r2(XREG_ST0), "DC EB"},
      {"FSUB ST0,ST3", Op(FSUB, 6).r1(XREG_ST0).r2(XREG_ST3), "D8 E3"},
      {"FSUBR ST3,ST0", Op(FSUBR, 6).r1(XREG_ST3).r2(XREG_ST0), "DC E3"},
      {"FDIVP", Op(FDIVP, 0), "DE F9"},
      {"FDIVP ST3,ST0", Op(FDIVP, 6).r1(XREG_ST3).r2(XREG_ST0), "DE FB"},
      {"FLD tbyte [EBX]", Op(FLD, 2).mem(EBX_, 10), "DB 2B"},
      {"FLD ST3", Op(FLD, 1).r1(XREG_ST3), "D9 C3"},
      {"FSTP ST3", Op(FSTP, 1).r1(XREG_ST3), "DD DB"},
      {"FILD qword [EBX]", Op(FILD, 2).mem(EBX_, 8), "DF 2B"},
      {"FSTSW AX", Op(FSTSW, 1).r1(XREG_AX), "9B DF E0"},
      {"FNSTSW [EBX]", Op(FNSTSW, 2).mem(EBX_, 2), "DD 3B"},
      {"FXCH ST3", Op(FXCH, 1).r1(XREG_ST3), "D9 CB"},
      {"FXCH", Op(FXCH, 0), "D9 C9"},
      {"FCOM", Op(FCOM, 0), "D8 D1"},
      {"FCOM ST3", Op(FCOM, 1).r1(XREG_ST3), "D8 D3"},
      {"FCMOVB ST0,ST3", Op(FCMOVB, 6).r1(XREG_ST0).r2(XREG_ST3), "DA C3"},
      {"FSTCW [EBX]", Op(FSTCW, 2).mem(EBX_, 2), "9B D9 3B"},
      {"FNSTCW FS:[EBX]", Op(FNSTCW, 2).mem(EBX_, 2).seg(XREG_FS), "64 D9 3B"},
      {"FSTCW FS:[EBX]: the override follows WAIT", Op(FSTCW, 2).mem(EBX_, 2).seg(XREG_FS), "9B 64 D9 3B"},
      {"FSTCW [EBX] in 16-bit mode: 67 follows WAIT", Op(FSTCW, 2, 16).mem(EBX_, 2), "9B 67 D9 3B"},
      {"FSAVE GS:[EBX] in 16-bit mode", Op(FSAVE, 2, 16).mem(EBX_, 108).seg(XREG_GS), "9B 67 65 DD 33"},
      {"FSTENV [EBX+8]", Op(FSTENV, 2).mem(EBX_, 28, 8, 1), "9B D9 73 08"},
      {"FSTSW ES:[EBX]", Op(FSTSW, 2).mem(EBX_, 2).seg(XREG_ES), "9B 26 DD 3B"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
  Encoded fxch = Encode(Op(FXCH, 1).r1(XREG_ST3).o);
  // Even a two-byte register form without prefixes is of the full kind; only its operand sets it
  // apart from FINIT, which is short.
  EXPECT_EQ(fxch.kind, ENC_FULL);
  EXPECT_EQ(fxch.size, 2);
  // The displacement of a waiting form with an override is found where it is.
  Encoded w = Encode(Op(FSTCW, 2).mem(EBX_, 2, 0x1000, 4).seg(XREG_FS).o);
  EXPECT_EQ(w.hex, "9B 64 D9 BB 00 10 00 00");
  // Four bytes come first: 9B, 64, D9 and the ModRM byte BB. Counting without the WAIT byte or the
  // override would point one byte too early.
  EXPECT_EQ(w.dispOffset, 4);
}

// VMCLEAR and VMXON share 0F C7 with extension 6 and differ only in the prefix, 66 against F3.
// That 66 is part of the opcode, not an operand size, so it is there in both 16-bit and 32-bit
// mode.
TEST(EncVmxEmmi, Encodings) {
  // VMREAD writes its first operand, which goes in rm, while VMWRITE reads its second from rm. The
  // same pair ECX,EDX therefore gives D1 for one and CA for the other.
  const Case cases[] = {
      {"VMPTRST [EBX]", Op(VMPTRST, 2).mem(EBX_, 8), "0F C7 3B"},
      {"VMXON [EBX]", Op(VMXON, 2).mem(EBX_, 8), "F3 0F C7 33"},
      {"VMCLEAR FS:[EBX]", Op(VMCLEAR, 2).mem(EBX_, 8).seg(XREG_FS), "64 66 0F C7 33"},
      {"VMCLEAR [EBX] in 16-bit mode", Op(VMCLEAR, 2, 16).mem(EBX_, 8), "67 66 0F C7 33"},
      {"VMREAD ECX,EDX", Op(VMREAD, 6).r1(XREG_ECX).r2(XREG_EDX), "0F 78 D1"},
      {"VMREAD RCX,RDX", Op(VMREAD, 6, 64).r1(XREG_RCX).r2(XREG_RDX), "48 0F 78 D1"},
      {"VMREAD [EBX],ECX", Op(VMREAD, 8).r1(XREG_ECX).mem(EBX_, 4), "0F 78 0B"},
      {"VMWRITE ECX,EDX", Op(VMWRITE, 6).r1(XREG_ECX).r2(XREG_EDX), "0F 79 CA"},
      {"VMWRITE [EBX],ECX", Op(VMWRITE, 8).r1(XREG_ECX).mem(EBX_, 4), "0F 79 0B"},
      {"VMCALL", Op(VMCALL, 0), "0F 01 C1"},
  };
  RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// The EMMI instructions: no other assembler here knows them, so every code
// has its expected bytes here.
TEST(EncVmxEmmi, EmmiEveryCode) {
  // registerForm tells whether form 6 encodes two MMX registers. Where it is false, the
  // instruction exists with a memory source only and the loop checks that branch instead.
  struct EmmiCode {
    uint32_t code;
    uint8_t opcode;
    bool registerForm;
  };
  const EmmiCode codes[] = {
      {0x41F10001, 0x51, true},  {0x41F10002, 0x50, true},  {0x41F10003, 0x54, false},
      {0x41F10004, 0x5E, false}, {0x41F10005, 0x52, true},  {0x41F10006, 0x5D, true},
      {0x41F10007, 0x58, false}, {0x41F10008, 0x5A, false}, {0x41F10009, 0x5B, false},
      {0x41F1000A, 0x5C, false}, {0x41F1000B, 0x55, true},
  };
  char op[3];
  for (const EmmiCode& c : codes) {
    std::snprintf(op, sizeof(op), "%02X", c.opcode);
    std::string o = op;
    // The lines below are shared by all codes, so the trace adds the opcode to a failure message;
    // without it the failing entry could not be told.
    SCOPED_TRACE(o);
    // Four memory cases follow: plain, with a segment override, with 67 in 16-bit mode, and with a
    // SIB byte plus disp8. In 0B, MM1 is reg 1 and EBX is rm 3.
    EXPECT_EQ(EncodeHex(Op(c.code, 7).r1(XREG_MM1).mem(EBX_, 8)), "0F " + o + " 0B");
    EXPECT_EQ(EncodeHex(Op(c.code, 7).r1(XREG_MM1).mem(EBX_, 8).seg(XREG_FS)), "64 0F " + o + " 0B");
    EXPECT_EQ(EncodeHex(Op(c.code, 7, 16).r1(XREG_MM1).mem(EBX_, 8)), "67 0F " + o + " 0B");
    // 7C is mod 01, reg 7 for MM7 and rm 4 for a SIB byte. 88 is scale 4, index ECX and base EAX,
    // and 10 is the displacement.
    EXPECT_EQ(EncodeHex(Op(c.code, 7).r1(XREG_MM7).sib(XREG_EAX, XREG_ECX, 4, 8, 0x10, 1)), "0F " + o + " 7C 88 10");
    if (c.registerForm) {
      EXPECT_EQ(EncodeHex(Op(c.code, 6).r1(XREG_MM1).r2(XREG_MM3)), "0F " + o + " CB");
      // Two registers involve no address, so unlike the memory form this one takes no 67 in 16-bit
      // mode.
      EXPECT_EQ(EncodeHex(Op(c.code, 6, 16).r1(XREG_MM1).r2(XREG_MM3)), "0F " + o + " CB");
      // There is no store to memory: form 8 must be refused and yield no bytes, not fall back to
      // the load.
      EXPECT_EQ(EncodeHex(Op(c.code, 8).r1(XREG_MM1).mem(EBX_, 8)), "");
    } else {
      // The memory-only instructions ignore the form word.
      EXPECT_EQ(EncodeHex(Op(c.code, 6).r1(XREG_MM1).mem(EBX_, 8)), "0F " + o + " 0B");
    }
  }
}

TEST(EncGeneral, UnhandledFormsWriteNothing) {
  // Kind-2 encoders keep kind 2; encoders that set the kind per branch leave it.
  Encoded notForm = Encode(Op(NOT_, 6).r1(XREG_ECX).r2(XREG_EDX).o);
  EXPECT_FALSE(notForm.ok);
  EXPECT_EQ(notForm.size, 0);
  // NOT reports the full kind although nothing was encoded, so callers must look at the result of
  // EncodeInsn or the size, not at the kind, to learn whether there are bytes.
  EXPECT_EQ(notForm.kind, ENC_FULL);
  Encoded ret = Encode(Op(RET, 6).o);
  EXPECT_FALSE(ret.ok);
  EXPECT_EQ(ret.kind, ENC_NONE);
  // Each entry breaks one condition of an otherwise known instruction: a wrong register, operand
  // size, immediate size or form. An encoder that became more lenient would emit bytes for an
  // instruction the processor does not have.
  const Op empty[] = {
      Op(RCL, 6).r1(XREG_ECX).r2(XREG_DL),              // count register other than CL
      Op(SHLD, 14).r1(XREG_ECX).r2(XREG_EDX).imm(4, 4),  // immediate not one byte
      Op(CLFLUSH, 2).mem(EBX_, 4),                      // memory size without encoding
      Op(CMPXCHG16B, 2).mem(EBX_, 8),
      Op(VMXON, 2).mem(EBX_, 4),
      Op(VMPTRST, 2).mem(EBX_, 4),
      Op(FCMOVB, 6).r1(XREG_ST3).r2(XREG_ST0),            // ST0 missing where required
      Op(FDIVP, 6).r1(XREG_ST3).r2(XREG_ST1),
      Op(FSTSW, 1).r1(XREG_BX),
      Op(IN_, 6).r1(XREG_CL).r2(XREG_DX),
      Op(VMREAD, 7).r1(XREG_ECX).mem(EBX_, 4),
      Op(TEST, 7).r1(XREG_ECX).mem(EBX_, 4),
      // Encoders that ignore the form word still need a memory operand.
      Op(0x40000247, 6).r1(XREG_ECX).r2(XREG_EDX),       // PREFETCHNTA ECX, EDX
      Op(0x41F10007, 6).r1(XREG_MM1).r2(XREG_MM3),       // PMVZB MM1, MM3
      Op(LEA, 6).r1(XREG_ECX).r2(XREG_EDX),
      Op(LGDT, 1).r1(XREG_ECX),
  };
  for (const Op& op : empty) {
    Encoded e = Encode(op.o);
    // The code is printed in hexadecimal because these entries have no names.
    EXPECT_FALSE(e.ok) << std::hex << op.o.code;
    EXPECT_EQ(e.size, 0) << std::hex << op.o.code;
  }
}

// These encoders do not consult the form, so a wrong one must not change the bytes. What they do
// need are the operands themselves: LEA and LGDT without a memory operand are refused in the test
// above.
TEST(EncGeneral, FormWordIgnoredWhereTheEncodingIsFixed) {
  // The list mixes the matching form of some of these instructions with wrong ones: 7 is right for
  // LEA and 2 for LGDT, while 0 and 8 fit neither.
  for (int form : {0, 2, 7, 8}) {
    EXPECT_EQ(EncodeHex(Op(LEA, form).r1(XREG_ECX).mem(EBX_, 0, 4, 1)), "8D 4B 04") << form;
    EXPECT_EQ(EncodeHex(Op(LGDT, form).mem(EBX_, 6)), "0F 01 13") << form;
    EXPECT_EQ(EncodeHex(Op(INT_, form).imm(0x21, 1)), "CD 21") << form;
    EXPECT_EQ(EncodeHex(Op(FSTCW, form).mem(EBX_, 2)), "9B D9 3B") << form;
    EXPECT_EQ(EncodeHex(Op(VMPTRST, form).mem(EBX_, 8)), "0F C7 3B") << form;
  }
}

TEST(EncGeneral, ReEncodingGivesTheSameBytes) {
  // The displacement -8 is given as 0xFFFFFFF8 with size 1, so only its low byte F8 is written: 8B
  // 4D F8.
  CInsnOperands ops = Op(MOV, 7).r1(XREG_ECX).mem(XREG_EBP, 4, 0xFFFFFFF8, 1).o;
  CInsnCode code;
  code.Clear();
  ASSERT_TRUE(EncodeInsn(ops, code));
  uint8_t a[32], b[32];
  int na = WriteInsnBytes(code, a, true);
  // The code object is deliberately not cleared in between: a second encoding must replace the
  // first, leaving no old prefixes or bytes behind.
  ASSERT_TRUE(EncodeInsn(ops, code));
  int nb = WriteInsnBytes(code, b, true);
  EXPECT_EQ(HexBytes(a, na), HexBytes(b, nb));
  // Comparing the two runs alone would also pass if both were wrong in the same way, so the bytes
  // are fixed as well.
  EXPECT_EQ(HexBytes(a, na), "8B 4D F8");
  code.Free();
}

// Every code of the groups has an encoder: 270 general-purpose, 96 x87, 10
// VMX and 11 EMMI codes.
TEST(EncGeneral, TablesCoverTheGroups) {
  // Walks a whole table and returns its number of entries. The checks inside are EXPECT, since a
  // fatal ASSERT cannot be used in a function that returns a value.
  auto count = [](const EncoderTable& t, uint32_t group) {
    int n = 0;
    for (int i = 0; i < t.count; ++i) {
      EXPECT_EQ(t.entries[i].code >> 16, group) << std::hex << t.entries[i].code;
      // The lookup must lead back to this entry's own function. If a code were listed twice with
      // different encoders, one of the two entries would fail here.
      EXPECT_EQ(FindEncoder(t.entries[i].code), t.entries[i].encode) << std::hex << t.entries[i].code;
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count(g_encGeneral, 0x4000), 270);
  EXPECT_EQ(count(g_encX87, 0x4100), 96);
  // VMX and EMMI share one table, so the entries are counted by group, each comparison adding 0 or
  // 1. The lambda above expects a single group and would fail on the mixed table.
  int vmx = 0, emmi = 0;
  for (int i = 0; i < g_encVmxEmmi.count; ++i) {
    uint32_t g = g_encVmxEmmi.entries[i].code >> 16;
    vmx += g == 0x41F0;
    emmi += g == 0x41F1;
  }
  EXPECT_EQ(vmx, 10);
  EXPECT_EQ(emmi, 11);
}

}  // namespace
