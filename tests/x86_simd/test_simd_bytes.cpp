// Fixed-byte cases of the SIMD encoders: the encodings whose bytes are fixed
// by the instruction set manuals and by the decisions of this library
// (operand roles, prefix order, MMX or XMM choice, REX, address-size prefix,
// what is written when an operand does not fit).
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/x86_simd/simd_test_util.h"
#include "x86/enc_simd.h"

namespace {

using simdtest::Encode;
using simdtest::Encoded;
using simdtest::Ops;

// The fixed underlying type lets these constants pass as 32-bit instruction codes. They are
// literal copies of the library's numbers and must be kept in step with them, or a row would
// encode a different instruction from the one its text names.
enum : uint32_t {
  ADDPD = 0x41100001, ANDPD = 0x41100007, CMPPS = 0x4110000C, CMPSS = 0x4110000E, CVTPI2PS = 0x41100027,
  CVTSD2SI = 0x4110002B, CVTSI2SD = 0x4110002D, CVTSS2SI = 0x41100040, HADDPS = 0x4110004C,
  LDMXCSR = 0x41100060, MOVAPS = 0x4110006C, MOVD = 0x4110006D, MOVQ = 0x4110006E, MOVDQ2Q = 0x41100082,
  MOVQ2DQ = 0x4110008F, PABSB = 0x411000AC, PACKUSDW = 0x4130000C, PADDB = 0x411000C2, PADDD = 0x411000C4,
  PALIGNR = 0x411000CA, PEXTRW = 0x411000E5, PINSRW = 0x411000EC, PMOVMSKB = 0x41100103,
  PSLLDQ = 0x41100123, PSLLW = 0x41100124, PSRAW = 0x41100127, PSRLDQ = 0x41100129,
  PUNPCKLQDQ = 0x4110014C, RSQRTSS = 0x41100161, STMXCSR = 0x41100168, BLENDVPD = 0x41300003,
  BLENDVPS = 0x41300004, CRC32 = 0x41300005, EXTRACTPS = 0x41300008, PBLENDVB = 0x4130000D,
  PEXTRQ = 0x41300027, PINSRD = 0x4130002A, PINSRQ = 0x4130002B, POPCNT = 0x41300062, ROUNDSD = 0x41300066,
  FEMMS = 0x41200001, PFADD = 0x41200006, PMULHRW = 0x41200028, PREFETCHW = 0x4120002A,
  INVLPGA = 0x41210002, SKINIT = 0x41210003, VMLOAD = 0x41210005, VMRUN = 0x41210007, VMSAVE = 0x41210008,
  LZCNT = 0x41210101, EXTRQ = 0x41210102, INSERTQ = 0x41210103, MOVNTSD = 0x41210104,
};

// The text in what serves as the failure message and has no influence on the result. The operand
// block comes from op, so text and builder calls must be changed together.
struct ByteCase {
  const char* what;
  Ops op;
  const char* hex;  // "" = nothing written (size 0)
};

// An empty hex string is a full expectation of its own: the encoder has to write nothing and also
// report failure. A row with bytes needs both the exact bytes and success, so an encoder that
// writes correct bytes but returns false is caught.
void CheckBytes(const std::vector<ByteCase>& cases) {
  for (const ByteCase& c : cases) {
    Encoded e = Encode(c.op.o);
    EXPECT_EQ(e.hex, c.hex) << c.what;
    EXPECT_EQ(e.ok, c.hex[0] != 0) << c.what;
  }
}

// The arguments of Ops are code, form number and bit mode, with 32 when the mode is left out. Form
// 6 is register, register; 7 register, memory; 8 memory, register; 14, 15 and 16 are the same
// three with an immediate. As in the operand blocks elsewhere, r1 is the register even when memory
// is the destination.
TEST(SimdBytes, MmxOrXmmChoiceAndOperandRoles) {
  // The last byte shows the roles. PADDB mm1, mm2 ends in CA = 11 001 010: reg is 1, the
  // destination, and rm is 2. MOVD ecx, mm2 ends in D1 = 11 010 001: the general register always
  // goes to rm in this instruction, so the destination is there and opcode 7E replaces 6E. An XMM
  // operand adds 66 to the MMX encoding, except where MOVQ has opcodes of its own, such as F3 0F
  // 7E.
  CheckBytes({
      {"PADDB mm1, mm2", Ops(PADDB, 6).r1(XREG_MM1).r2(XREG_MM2), "0F FC CA"},
      {"PADDB xmm1, xmm2", Ops(PADDB, 6).r1(XREG_XMM1).r2(XREG_XMM2), "66 0F FC CA"},
      {"PADDB with general registers", Ops(PADDB, 6).r1(XREG_EAX).r2(XREG_ECX), ""},
      {"PABSB xmm1, [EBX]", Ops(PABSB, 7).r1(XREG_XMM1).mem(ADDR32_EBX, 16), "66 0F 38 1C 0B"},
      {"PABSB with general registers", Ops(PABSB, 6).r1(XREG_EAX).r2(XREG_ECX), ""},
      {"PALIGNR mm1, mm2, 0x11", Ops(PALIGNR, 14).r1(XREG_MM1).r2(XREG_MM2).imm(0x11, 1), "0F 3A 0F CA 11"},
      {"PALIGNR xmm1, xmm2, 0x11", Ops(PALIGNR, 14).r1(XREG_XMM1).r2(XREG_XMM2).imm(0x11, 1),
       "66 0F 3A 0F CA 11"},
      {"PUNPCKLQDQ xmm1, xmm2", Ops(PUNPCKLQDQ, 6).r1(XREG_XMM1).r2(XREG_XMM2), "66 0F 6C CA"},
      {"MOVD ecx, mm2", Ops(MOVD, 6).r1(XREG_ECX).r2(XREG_MM2), "0F 7E D1"},
      {"MOVD mm1, edx", Ops(MOVD, 6).r1(XREG_MM1).r2(XREG_EDX), "0F 6E CA"},
      {"MOVD xmm1, edx", Ops(MOVD, 6).r1(XREG_XMM1).r2(XREG_EDX), "66 0F 6E CA"},
      {"MOVD edx, xmm1", Ops(MOVD, 6).r1(XREG_EDX).r2(XREG_XMM1), "66 0F 7E CA"},
      {"MOVD [EBX], xmm1", Ops(MOVD, 8).r1(XREG_XMM1).mem(ADDR32_EBX, 4), "66 0F 7E 0B"},
      {"MOVQ xmm1, xmm2", Ops(MOVQ, 6).r1(XREG_XMM1).r2(XREG_XMM2), "F3 0F 7E CA"},
      {"MOVQ qword [EBX], xmm1", Ops(MOVQ, 8).r1(XREG_XMM1).mem(ADDR32_EBX, 8), "66 0F D6 0B"},
      {"MOVQ mm1, mm2", Ops(MOVQ, 6).r1(XREG_MM1).r2(XREG_MM2), "0F 6F CA"},
      {"MOVQ [EBX], mm1", Ops(MOVQ, 8).r1(XREG_MM1).mem(ADDR32_EBX, 8), "0F 7F 0B"},
      {"MOVQ xmm1, rax", Ops(MOVQ, 6, 64).r1(XREG_XMM1).r2(XREG_RAX), "66 48 0F 6E C8"},
      {"MOVQ rax, xmm1", Ops(MOVQ, 6, 64).r1(XREG_RAX).r2(XREG_XMM1), "66 48 0F 7E C8"},
      {"MOVQ mm1, rdx", Ops(MOVQ, 6, 64).r1(XREG_MM1).r2(XREG_RDX), "48 0F 6E CA"},
      {"MOVQ with two general registers", Ops(MOVQ, 6, 64).r1(XREG_RAX).r2(XREG_RDX), ""},
      {"MOVDQ2Q mm1, xmm2", Ops(MOVDQ2Q, 6).r1(XREG_MM1).r2(XREG_XMM2), "F2 0F D6 CA"},
      {"MOVQ2DQ xmm1, mm2", Ops(MOVQ2DQ, 6).r1(XREG_XMM1).r2(XREG_MM2), "F3 0F D6 CA"},
      {"MOVAPS [EBX], xmm1", Ops(MOVAPS, 8).r1(XREG_XMM1).mem(ADDR32_EBX, 16), "0F 29 0B"},
      {"MOVAPS xmm1, xmm2", Ops(MOVAPS, 6).r1(XREG_XMM1).r2(XREG_XMM2), "0F 28 CA"},
      {"PEXTRW ecx, xmm2, 0x11", Ops(PEXTRW, 14).r1(XREG_ECX).r2(XREG_XMM2).imm(0x11, 1), "66 0F C5 CA 11"},
      {"PEXTRW ecx, mm2, 0x11", Ops(PEXTRW, 14).r1(XREG_ECX).r2(XREG_MM2).imm(0x11, 1), "0F C5 CA 11"},
      {"PINSRW mm1, edx, 0x11", Ops(PINSRW, 14).r1(XREG_MM1).r2(XREG_EDX).imm(0x11, 1), "0F C4 CA 11"},
      {"PINSRW xmm1, word [EBX], 0x11", Ops(PINSRW, 15).r1(XREG_XMM1).mem(ADDR32_EBX, 2).imm(0x11, 1),
       "66 0F C4 0B 11"},
      {"PMOVMSKB ecx, xmm2", Ops(PMOVMSKB, 6).r1(XREG_ECX).r2(XREG_XMM2), "66 0F D7 CA"},
      {"PMOVMSKB rcx, mm2", Ops(PMOVMSKB, 6, 64).r1(XREG_RCX).r2(XREG_MM2), "48 0F D7 CA"},
  });
}

// In these rows the prefix belongs to the instruction and does not follow from the register class,
// apart from the shifts, which still choose between MMX and XMM. REX.W (48) comes from the general
// register or from the memory size: CVTSI2SD with a qword source has it and with a dword source
// does not, while CVTSS2SI takes it from its RDX destination although the source is a dword.
TEST(SimdBytes, FixedPrefixRowsAndImmediates) {
  // The shifts by an immediate have no second register, so reg holds an opcode extension. PSRAW
  // xmm1 gives E1 = 11 100 001, extension 4 and register 1; PSLLW gives F1, extension 6. LDMXCSR
  // and STMXCSR share 0F AE and differ in the same way: 13 = 00 010 011 is extension 2 and 1B is
  // extension 3, both with [EBX] as rm.
  CheckBytes({
      {"ANDPD xmm1, xmm2", Ops(ANDPD, 6).r1(XREG_XMM1).r2(XREG_XMM2), "66 0F 54 CA"},
      {"CMPPS xmm1, xmm2, 0x11", Ops(CMPPS, 14).r1(XREG_XMM1).r2(XREG_XMM2).imm(0x11, 1), "0F C2 CA 11"},
      {"CMPSS xmm1, dword [EBX], 0x11", Ops(CMPSS, 15).r1(XREG_XMM1).mem(ADDR32_EBX, 4).imm(0x11, 1),
       "F3 0F C2 0B 11"},
      {"HADDPS xmm1, [EBX]", Ops(HADDPS, 7).r1(XREG_XMM1).mem(ADDR32_EBX, 16), "F2 0F 7C 0B"},
      {"RSQRTSS xmm1, xmm2", Ops(RSQRTSS, 6).r1(XREG_XMM1).r2(XREG_XMM2), "F3 0F 52 CA"},
      {"CVTPI2PS xmm1, mm2", Ops(CVTPI2PS, 6).r1(XREG_XMM1).r2(XREG_MM2), "0F 2A CA"},
      {"CVTSD2SI rdx, xmm2", Ops(CVTSD2SI, 6, 64).r1(XREG_RDX).r2(XREG_XMM2), "F2 48 0F 2D D2"},
      {"CVTSD2SI edx, xmm2", Ops(CVTSD2SI, 6).r1(XREG_EDX).r2(XREG_XMM2), "F2 0F 2D D2"},
      {"CVTSI2SD xmm1, qword [RBX]", Ops(CVTSI2SD, 7, 64).r1(XREG_XMM1).mem(XREG_RBX, 8), "F2 48 0F 2A 0B"},
      {"CVTSI2SD xmm1, dword [RBX]", Ops(CVTSI2SD, 7, 64).r1(XREG_XMM1).mem(XREG_RBX, 4), "F2 0F 2A 0B"},
      {"CVTSI2SD xmm1, rdx", Ops(CVTSI2SD, 6, 64).r1(XREG_XMM1).r2(XREG_RDX), "F2 48 0F 2A CA"},
      {"CVTSS2SI rdx, dword [RBX]", Ops(CVTSS2SI, 7, 64).r1(XREG_RDX).mem(XREG_RBX, 4), "F3 48 0F 2D 13"},
      {"PSRAW xmm1, 0x11", Ops(PSRAW, 9).r1(XREG_XMM1).imm(0x11, 1), "66 0F 71 E1 11"},
      {"PSRAW mm1, mm2", Ops(PSRAW, 6).r1(XREG_MM1).r2(XREG_MM2), "0F E1 CA"},
      {"PSLLW mm1, 0x11", Ops(PSLLW, 9).r1(XREG_MM1).imm(0x11, 1), "0F 71 F1 11"},
      {"PSRLDQ xmm1, 0x11", Ops(PSRLDQ, 9).r1(XREG_XMM1).imm(0x11, 1), "66 0F 73 D9 11"},
      {"PSLLDQ xmm1, 0x11", Ops(PSLLDQ, 9).r1(XREG_XMM1).imm(0x11, 1), "66 0F 73 F9 11"},
      {"LDMXCSR dword [EBX]", Ops(LDMXCSR, 2).mem(ADDR32_EBX, 4), "0F AE 13"},
      {"LDMXCSR qword [EBX]", Ops(LDMXCSR, 2).mem(ADDR32_EBX, 8), ""},
      {"STMXCSR dword [EBX]", Ops(STMXCSR, 2).mem(ADDR32_EBX, 4), "0F AE 1B"},
      {"MOVNTSD [EBX], xmm1", Ops(MOVNTSD, 8).r1(XREG_XMM1).mem(ADDR32_EBX, 8), "F2 0F 2B 0B"},
  });
}

// BLENDVPS, BLENDVPD and PBLENDVB read XMM0 implicitly. It leaves no trace in the bytes, so a
// different third register cannot be expressed and has to be refused. EXTRACTPS and PEXTRQ put the
// XMM source in reg and the destination in rm: D1 = 11 010 001 for ecx, xmm2.
TEST(SimdBytes, Sse4) {
  // CRC32 takes its opcode from the source size, F0 for a byte and F1 for the wider ones, but
  // REX.W may come from the destination, as in rdx, byte [RBX]. The 66 prefix depends on the bit
  // mode: DX needs it in mode 32, EDX needs it in mode 16. It stands before the mandatory F2 or
  // F3, and with a 16-bit address the order is 66 67 F3.
  CheckBytes({
      {"BLENDVPS xmm1, [EBX], XMM0", Ops(BLENDVPS, 21).r1(XREG_XMM1).mem(ADDR32_EBX, 16).r3(XREG_XMM0),
       "66 0F 38 14 0B"},
      {"BLENDVPD xmm1, xmm2, XMM0", Ops(BLENDVPD, 19).r1(XREG_XMM1).r2(XREG_XMM2).r3(XREG_XMM0), "66 0F 38 15 CA"},
      {"BLENDVPD with XMM3 third", Ops(BLENDVPD, 19).r1(XREG_XMM1).r2(XREG_XMM2).r3(XREG_XMM3), ""},
      {"PBLENDVB with XMM3 third", Ops(PBLENDVB, 21).r1(XREG_XMM1).mem(ADDR32_EBX, 16).r3(XREG_XMM3), ""},
      {"EXTRACTPS ecx, xmm2, 0x11", Ops(EXTRACTPS, 14).r1(XREG_ECX).r2(XREG_XMM2).imm(0x11, 1),
       "66 0F 3A 17 D1 11"},
      {"EXTRACTPS dword [EBX], xmm1, 0x11", Ops(EXTRACTPS, 16).r1(XREG_XMM1).mem(ADDR32_EBX, 4).imm(0x11, 1),
       "66 0F 3A 17 0B 11"},
      {"PEXTRQ qword [RBX], xmm1, 0x11", Ops(PEXTRQ, 16, 64).r1(XREG_XMM1).mem(XREG_RBX, 8).imm(0x11, 1),
       "66 48 0F 3A 16 0B 11"},
      {"PEXTRQ rcx, xmm2, 0x11", Ops(PEXTRQ, 14, 64).r1(XREG_RCX).r2(XREG_XMM2).imm(0x11, 1),
       "66 48 0F 3A 16 D1 11"},
      {"PINSRD xmm1, edx, 0x11", Ops(PINSRD, 14).r1(XREG_XMM1).r2(XREG_EDX).imm(0x11, 1), "66 0F 3A 22 CA 11"},
      {"PINSRQ xmm1, rdx, 0x11", Ops(PINSRQ, 14, 64).r1(XREG_XMM1).r2(XREG_RDX).imm(0x11, 1),
       "66 48 0F 3A 22 CA 11"},
      {"CRC32 ecx, dl", Ops(CRC32, 6).r1(XREG_ECX).r2(XREG_DL), "F2 0F 38 F0 CA"},
      {"CRC32 ecx, dx", Ops(CRC32, 6).r1(XREG_ECX).r2(XREG_DX), "66 F2 0F 38 F1 CA"},
      {"CRC32 ecx, dx in bit mode 16", Ops(CRC32, 6, 16).r1(XREG_ECX).r2(XREG_DX), "F2 0F 38 F1 CA"},
      {"CRC32 ecx, edx in bit mode 16", Ops(CRC32, 6, 16).r1(XREG_ECX).r2(XREG_EDX), "66 F2 0F 38 F1 CA"},
      {"CRC32 rdx, qword [RBX]", Ops(CRC32, 7, 64).r1(XREG_RDX).mem(XREG_RBX, 8), "F2 48 0F 38 F1 13"},
      {"CRC32 rdx, byte [RBX]", Ops(CRC32, 7, 64).r1(XREG_RDX).mem(XREG_RBX, 1), "F2 48 0F 38 F0 13"},
      {"POPCNT ecx, edx", Ops(POPCNT, 6).r1(XREG_ECX).r2(XREG_EDX), "F3 0F B8 CA"},
      {"POPCNT dx, bp", Ops(POPCNT, 6).r1(XREG_DX).r2(XREG_BP), "66 F3 0F B8 D5"},
      {"POPCNT rdx, rsi", Ops(POPCNT, 6, 64).r1(XREG_RDX).r2(XREG_RSI), "F3 48 0F B8 D6"},
      {"POPCNT dx, word [BX] in bit mode 32", Ops(POPCNT, 7).r1(XREG_DX).mem(ADDR16_BX, 2),
       "66 67 F3 0F B8 17"},
      {"ROUNDSD xmm1, qword [EBX], 0x11", Ops(ROUNDSD, 15).r1(XREG_XMM1).mem(ADDR32_EBX, 8).imm(0x11, 1),
       "66 0F 3A 0B 0B 11"},
      {"PACKUSDW xmm1, [EBX]", Ops(PACKUSDW, 7).r1(XREG_XMM1).mem(ADDR32_EBX, 16), "66 0F 38 2B 0B"},
  });
}

// The 3DNow! instructions share the opcode 0F 0F and are told apart by a last byte that follows
// ModRM and displacement. PFADD mm1, [EBX+0x10] is 0F 0F, 4B = 01 001 011, the displacement 10,
// then 9E. With a 4-byte displacement the ModRM byte becomes 8B and 9E still comes last.
TEST(SimdBytes, AmdGroups) {
  // The SVM instructions imply the accumulator, so ECX is refused. For VMLOAD and VMSAVE its width
  // is an address width and can call for 67; SKINIT takes EAX in mode 16 without a prefix. EXTRQ
  // with two immediates has extension 0 in reg and the register in rm, C1 = 11 000 001, and then
  // both immediates in operand order.
  CheckBytes({
      {"PFADD mm1, mm2", Ops(PFADD, 6).r1(XREG_MM1).r2(XREG_MM2), "0F 0F CA 9E"},
      {"PFADD mm1, [EBX+0x10]", Ops(PFADD, 7).r1(XREG_MM1).mem(ADDR32_EBX, 8, 0x10, 1), "0F 0F 4B 10 9E"},
      {"PFADD mm1, [EBX+0x12345678]", Ops(PFADD, 7).r1(XREG_MM1).mem(ADDR32_EBX, 8, 0x12345678, 4),
       "0F 0F 8B 78 56 34 12 9E"},
      {"PMULHRW mm1, mm2", Ops(PMULHRW, 6).r1(XREG_MM1).r2(XREG_MM2), "0F 0F CA B7"},
      {"PREFETCHW byte [EBX]", Ops(PREFETCHW, 2).mem(ADDR32_EBX, 1), "0F 0D 0B"},
      {"PREFETCHW dword [EBX]", Ops(PREFETCHW, 2).mem(ADDR32_EBX, 4), ""},
      {"VMLOAD ECX", Ops(VMLOAD, 1).r1(XREG_ECX), ""},
      {"VMLOAD RAX", Ops(VMLOAD, 1, 64).r1(XREG_RAX), "0F 01 DA"},
      {"VMLOAD EAX", Ops(VMLOAD, 1).r1(XREG_EAX), "0F 01 DA"},
      {"VMSAVE AX", Ops(VMSAVE, 1).r1(XREG_AX), "67 0F 01 DB"},
      {"VMSAVE EAX in bit mode 64", Ops(VMSAVE, 1, 64).r1(XREG_EAX), "67 0F 01 DB"},
      {"SKINIT EAX", Ops(SKINIT, 1).r1(XREG_EAX), "0F 01 DE"},
      {"SKINIT EAX in bit mode 16", Ops(SKINIT, 1, 16).r1(XREG_EAX), "0F 01 DE"},
      {"SKINIT ECX", Ops(SKINIT, 1).r1(XREG_ECX), ""},
      {"EXTRQ xmm1, 0x11, 0x22", Ops(EXTRQ, 17).r1(XREG_XMM1).imm(0x11, 1).imm2(0x22, 1), "66 0F 78 C1 11 22"},
      {"EXTRQ xmm1, xmm2", Ops(EXTRQ, 6).r1(XREG_XMM1).r2(XREG_XMM2), "66 0F 79 CA"},
      {"INSERTQ xmm1, xmm2, 0x11, 0x22", Ops(INSERTQ, 22).r1(XREG_XMM1).r2(XREG_XMM2).imm(0x11, 1).imm2(0x22, 1),
       "F2 0F 78 CA 11 22"},
      {"INSERTQ xmm1, xmm2", Ops(INSERTQ, 6).r1(XREG_XMM1).r2(XREG_XMM2), "F2 0F 79 CA"},
      {"LZCNT ax, word [EBX]", Ops(LZCNT, 7).r1(XREG_AX).mem(ADDR32_EBX, 2), "66 F3 0F BD 03"},
      {"LZCNT rax, rcx", Ops(LZCNT, 6, 64).r1(XREG_RAX).r2(XREG_RCX), "F3 48 0F BD C1"},
  });
}

// These instructions have no explicit operands, so form 0 is used and the same bytes are expected
// in all three bit modes. The kind is checked as well, because the bytes alone would not show
// whether the encoder chose the short representation.
TEST(SimdBytes, ShortForms) {
  struct Fixed {
    uint32_t code;
    const char* hex;
  };
  // Three of the codes have no name in the enumeration above and are written as numbers.
  const Fixed fixed[] = {{FEMMS, "0F 0E"},      {0x41210001, "0F 01 DD"}, {0x41210004, "0F 01 DC"},
                         {0x41210006, "0F 01 D9"}, {VMRUN, "0F 01 D8"}};
  for (const Fixed& f : fixed) {
    for (int mode : {16, 32, 64}) {
      Encoded e = Encode(Ops(f.code, 0, mode).o);
      // The code is streamed in hexadecimal so that a failure can be matched with the table.
      EXPECT_EQ(e.kind, ENC_SHORT) << std::hex << f.code;
      EXPECT_EQ(e.hex, f.hex) << std::hex << f.code;
    }
  }
}

// The address-size prefix follows the addressing form against the bit mode
// for every SIMD memory operand; the segment override comes first, the
// mandatory prefix last before REX and the opcode.
TEST(SimdBytes, AddressSizeAndPrefixOrder) {
  // The address bytes follow the addressing form. [ESP] needs a SIB byte: 0C 24. [EBP] has no
  // encoding without displacement, so a zero byte is added: 4D 00. [EAX+4*ECX+0x10] is 4C 88 10,
  // where 88 = 10 001 000 holds scale 4, index 1 and base 0. In mode 64 the absolute address goes
  // through a SIB byte without base, 0C 25, because the shorter ModRM form means RIP-relative
  // there.
  CheckBytes({
      {"ADDPD xmm1, fs:[EBX]", Ops(ADDPD, 7).r1(XREG_XMM1).mem(ADDR32_EBX, 16).seg(XREG_FS), "64 66 0F 58 0B"},
      {"ADDPD xmm1, [EBX] in bit mode 16", Ops(ADDPD, 7, 16).r1(XREG_XMM1).mem(ADDR32_EBX, 16), "67 66 0F 58 0B"},
      {"ADDPD xmm1, fs:[BX+SI] in bit mode 32",
       Ops(ADDPD, 7).r1(XREG_XMM1).mem(ADDR16_BX_SI, 16).seg(XREG_FS), "64 67 66 0F 58 08"},
      {"ADDPD xmm1, [BX+SI] in bit mode 16", Ops(ADDPD, 7, 16).r1(XREG_XMM1).mem(ADDR16_BX_SI, 16), "66 0F 58 08"},
      {"PADDB mm1, [BX+SI] in bit mode 32", Ops(PADDB, 7).r1(XREG_MM1).mem(ADDR16_BX_SI, 8), "67 0F FC 08"},
      {"PFADD mm1, [EBX] in bit mode 16", Ops(PFADD, 7, 16).r1(XREG_MM1).mem(ADDR32_EBX, 8), "67 0F 0F 0B 9E"},
      {"LDMXCSR [BX+SI] in bit mode 32", Ops(LDMXCSR, 2).mem(ADDR16_BX_SI, 4), "67 0F AE 10"},
      {"CVTSI2SD xmm1, qword [EBX] in bit mode 64", Ops(CVTSI2SD, 7, 64).r1(XREG_XMM1).mem(XREG_EBX, 8),
       "67 F2 48 0F 2A 0B"},
      {"PADDD xmm1, [ESP]", Ops(PADDD, 7).r1(XREG_XMM1).mem(XREG_ESP, 16), "66 0F FE 0C 24"},
      {"PADDD xmm1, [EBP]", Ops(PADDD, 7).r1(XREG_XMM1).mem(XREG_EBP, 16), "66 0F FE 4D 00"},
      {"PADDD xmm1, [EAX+4*ECX+0x10]", Ops(PADDD, 7).r1(XREG_XMM1).sib(XREG_EAX, XREG_ECX, 4, 16, 0x10, 1),
       "66 0F FE 4C 88 10"},
      {"MOVAPS xmm1, [0x1000] in bit mode 64", Ops(MOVAPS, 7, 64).r1(XREG_XMM1).mem(ADDR32_ABS, 16, 0x1000, 4),
       "0F 28 0C 25 00 10 00 00"},
  });
}

// PEXTRW with a memory destination: the SSE4.1 form 66 0F 3A 15 for XMM;
// the MMX memory form does not exist.
TEST(SimdBytes, PextrwMemoryDestination) {
  // Here the XMM source is in reg and memory in rm, 0B = 00 001 011, the reverse of the register
  // form 0F C5, which has its destination in reg. The row in mode 16 has no 67, since [BX+SI] is
  // the native address width.
  CheckBytes({
      {"PEXTRW word [EBX], xmm1, 0x11", Ops(PEXTRW, 16).r1(XREG_XMM1).mem(ADDR32_EBX, 2).imm(0x11, 1),
       "66 0F 3A 15 0B 11"},
      {"PEXTRW word [BX+SI], xmm1, 0x11 in bit mode 16",
       Ops(PEXTRW, 16, 16).r1(XREG_XMM1).mem(ADDR16_BX_SI, 2).imm(0x11, 1), "66 0F 3A 15 08 11"},
      {"PEXTRW word [EBX], mm1, 0x11", Ops(PEXTRW, 16).r1(XREG_MM1).mem(ADDR32_EBX, 2).imm(0x11, 1), ""},
  });
  // Validation refuses the MMX memory form as an unsupported operand form.
  CInsnOperands mmx = Ops(PEXTRW, 16).r1(XREG_MM1).mem(ADDR32_EBX, 2).imm(0x11, 1).o;
  // The encoder's refusal in the last row does not depend on the validator, so both are checked.
  // 144 is the exact code expected, not just some error.
  EXPECT_EQ(144, CheckInsnOperands(mmx));
  CInsnOperands xmm = Ops(PEXTRW, 16).r1(XREG_XMM1).mem(ADDR32_EBX, 2).imm(0x11, 1).o;
  // The same block with an XMM register must give 0, which shows that the register class alone
  // caused the refusal.
  EXPECT_EQ(0, CheckInsnOperands(xmm));
}

// ===========================================================================
// WAITING ON VALIDATION: operand blocks whose validation result should
// change (the validation rules are maintained apart from the encoders).
// Each row holds the result today and the result wanted; the test passes
// with either, and says so when the wanted one has arrived. Where the wanted
// result accepts the block, the encoder's bytes for it are checked already.
// ===========================================================================
struct WaitingCase {
  const char* what;
  Ops op;
  int current;           // validation result today
  int wanted;            // validation result wanted
  const char* hex;       // encoder bytes once accepted ("" when refused)
};

// A row fails when validation gives a third value or when the encoder disagrees with the wanted
// outcome. The encoder is tested apart from validation: its bytes are compared even while the
// block is still refused with 144.
TEST(SimdBytes, WaitingOnValidation) {
  const WaitingCase cases[] = {
      // PACKUSDW has a register source too (66 0F 38 2B /r, like every
      // other SSE4.1 packed operation); the rule admits only form 7.
      {"PACKUSDW xmm1, xmm2", Ops(PACKUSDW, 6).r1(XREG_XMM1).r2(XREG_XMM2), 144, 0, "66 0F 38 2B CA"},
  };
  for (const WaitingCase& c : cases) {
    // Validation works on a copy, so the encoder below gets the block exactly as the row built it.
    CInsnOperands ops = c.op.o;
    int result = CheckInsnOperands(ops);
    if (result == c.wanted)
      std::printf("[ waiting  ] resolved: %s now gives %d\n", c.what, result);
    else
      EXPECT_EQ(result, c.current) << c.what << ": validation changed, but not to " << c.wanted;
    // A wanted result of 0 calls for exact bytes, here CA = 11 001 010 for xmm1, xmm2. For any
    // other wanted result the encoder must refuse the block too.
    if (c.wanted == 0) {
      EXPECT_EQ(Encode(c.op.o).hex, c.hex) << c.what;
    } else {
      EXPECT_FALSE(Encode(c.op.o).ok) << c.what;
    }
  }
}

// INVLPGA, VMLOAD and VMSAVE name rAX as an address register: its width is
// chosen by the address-size prefix against the bit mode.
TEST(SimdBytes, ImplicitAddressRegister) {
  // The register appears in no byte; it only decides about 67. AX needs the prefix in mode 32 but
  // not in mode 16, and EAX the other way round. In mode 64 the prefix selects EAX, which leaves
  // no way to express AX, just as RAX cannot be expressed in mode 32. The second register has to
  // be ECX, so EDX is refused.
  CheckBytes({
      {"INVLPGA EAX, ECX", Ops(INVLPGA, 6).r1(XREG_EAX).r2(XREG_ECX), "0F 01 DF"},
      {"INVLPGA AX, ECX", Ops(INVLPGA, 6).r1(XREG_AX).r2(XREG_ECX), "67 0F 01 DF"},
      {"INVLPGA AX, ECX in bit mode 16", Ops(INVLPGA, 6, 16).r1(XREG_AX).r2(XREG_ECX), "0F 01 DF"},
      {"INVLPGA EAX, ECX in bit mode 16", Ops(INVLPGA, 6, 16).r1(XREG_EAX).r2(XREG_ECX), "67 0F 01 DF"},
      {"INVLPGA RAX, ECX in bit mode 64", Ops(INVLPGA, 6, 64).r1(XREG_RAX).r2(XREG_ECX), "0F 01 DF"},
      {"INVLPGA EAX, ECX in bit mode 64", Ops(INVLPGA, 6, 64).r1(XREG_EAX).r2(XREG_ECX), "67 0F 01 DF"},
      {"INVLPGA AX, ECX in bit mode 64 (no 16-bit addresses)", Ops(INVLPGA, 6, 64).r1(XREG_AX).r2(XREG_ECX), ""},
      {"INVLPGA RAX, ECX in bit mode 32", Ops(INVLPGA, 6).r1(XREG_RAX).r2(XREG_ECX), ""},
      {"INVLPGA EAX, EDX", Ops(INVLPGA, 6).r1(XREG_EAX).r2(XREG_EDX), ""},
      {"VMLOAD AX in bit mode 16", Ops(VMLOAD, 1, 16).r1(XREG_AX), "0F 01 DA"},
      {"VMLOAD AL", Ops(VMLOAD, 1).r1(XREG_AL), ""},
  });
}

// Builder families on their own.
TEST(SimdBytes, BuilderFamilies) {
  // Wraps a bare encoding so that WriteInsnBytes can read it. It works on a copy, so the caller's
  // encoding can still be inspected afterwards. Because data points at that local copy, Free is
  // not called on code.
  auto bytes = [](const CInsnEncoding& f) {
    CInsnEncoding copy = f;
    CInsnCode code;
    code.kind = ENC_FULL;
    code.data = &copy;
    uint8_t buf[kMaxInsnBytes];
    int n = WriteInsnBytes(code, buf, true);
    return simdtest::Hex(buf, n);
  };
  // One encoding serves all the builders below, so it is cleared before each call; otherwise
  // fields of the previous instruction could remain in the result.
  CInsnEncoding f;
  f.Clear();
  // General registers fit neither the MMX nor the XMM variant. The builder reports the class it
  // found and leaves the encoding empty, so the result is no bytes at all.
  EXPECT_EQ(BuildMmxXmmRegReg(f, XREG_ECX, XREG_EDX, 0xFC), RC_GP32);
  EXPECT_EQ(bytes(f), "");
  f.Clear();
  // The returned class tells the caller which variant was built: RC_XMM goes with the 66 prefix in
  // the bytes checked next.
  EXPECT_EQ(BuildMmxXmm0F38RegReg(f, XREG_XMM1, XREG_XMM2, 0x00), RC_XMM);
  EXPECT_EQ(bytes(f), "66 0F 38 00 CA");
  f.Clear();
  CRmOperand rm;
  rm.Clear();
  // [EBX+0x10] with a one-byte displacement, used by both memory builders below.
  rm.rmCode = ADDR32_EBX;
  rm.disp.size = 1;
  rm.disp.value = 0x10;
  Build3DNowRegMem(f, XREG_MM1, rm, 0x9E);
  EXPECT_EQ(bytes(f), "0F 0F 4B 10 9E");
  // The 3DNow! opcode suffix is stored in the immediate field, which is how it gets written after
  // the displacement. Its length therefore counts as 1 although the instruction has no immediate
  // operand.
  EXPECT_EQ(f.immLength, 1);
  f.Clear();
  // 53 = 01 010 011 has XMM2 in reg and [EBX] with a byte displacement in rm. The 66 belongs to
  // this builder and is not derived from the register.
  Build660F38RegMem(f, XREG_XMM2, rm, 0x17);
  EXPECT_EQ(bytes(f), "66 0F 38 17 53 10");
}

// Re-encoding the same instruction (a fix-up pass) gives the same bytes.
TEST(SimdBytes, ReencodingIsStable) {
  CInsn insn;
  insn.ops = Ops(PINSRW, 15).r1(XREG_XMM1).mem(ADDR32_EBX, 2, 0x20, 1).imm(3, 1).o;
  ASSERT_TRUE(insn.Encode());
  uint8_t first[kMaxInsnBytes], second[kMaxInsnBytes];
  int n1 = insn.WriteBytes(first, true);
  // The second Encode runs on the same object without a clear in between, so anything left from
  // the first pass, such as a doubled prefix or immediate, would change the bytes.
  ASSERT_TRUE(insn.Encode());
  int n2 = insn.WriteBytes(second, true);
  EXPECT_EQ(simdtest::Hex(first, n1), simdtest::Hex(second, n2));
  // Comparing the two passes with each other would also succeed if both were wrong in the same
  // way, so the bytes are fixed here too.
  EXPECT_EQ(simdtest::Hex(first, n1), "66 0F C4 4B 20 03");
  // Offsets count from the first byte, prefix included. In 66 0F C4 4B 20 03 the displacement 20
  // is at 4 and the immediate 03 at 5. A fix-up patches these places, so a missed prefix byte
  // would shift both.
  EXPECT_EQ(insn.GetImmediateOffset(), 5);
  EXPECT_EQ(insn.GetDisplacementOffset(), 4);
}

}  // namespace
