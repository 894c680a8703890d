// Operand validation: the primitive checks and the rules of the codes.
#include <gtest/gtest.h>

#include "x86_test_util.h"

namespace {

// These numbers must match the library's own codes. A mistyped one that has no rule is accepted
// with 0, as UnknownCodeIsAccepted shows, so a row that expects 0 would pass without testing any
// rule.
constexpr uint32_t ADD = 0x40000006, TEST_ = 0x40000330, MOV = 0x40000192, NEG = 0x40000210,
                   NOT_ = 0x40000212, CLC = 0x40000025, CDQE = 0x40000024, AAA = 0x40000001,
                   JMP = 0x40000141, JZ = 0x4000013D, JCXZ = 0x4000013E, CALL = 0x40000020,
                   CALLF = 0x40000021, ENTER = 0x40000080, PUSH = 0x4000024B, POP = 0x40000241,
                   SHL = 0x40000283, SHLD = 0x4000030B, BT = 0x40000014, IMUL = 0x40000101,
                   LEA = 0x40000167, LGDT = 0x4000016A, MOVZX = 0x4000019A, MOVSXD = 0x40000199,
                   IN = 0x40000102, CMPXCHG16B = 0x40000050, LSL = 0x40000178, FADD = 0x41000004,
                   FADDP = 0x41000005, FCMOVB = 0x4100000C, FSTENV = 0x41000066, FXSAVE = 0x410000AC,
                   FSTSW = 0x4100008D, ADDPD = 0x41100001, MOVD = 0x4110006D, MOVQ = 0x4110006E,
                   CVTSI2SD = 0x4110002D, CVTSD2SI = 0x4110002B, PADDB = 0x411000C0,
                   BLENDVPD = 0x41300003, PINSRQ = 0x4130002B, CRC32 = 0x41300005, INVLPGA = 0x41210002,
                   EXTRQ = 0x41210102, VMREAD = 0x41F00004, VMPTRST = 0x41F00001, PADDSIW = 0x41F10001,
                   PMOVMSKB = 0x41100103, CVTSS2SI = 0x41100040, PREFETCHNTA = 0x40000247,
                   ARPL = 0x40000008, PUSHAD = 0x4000024D, PUSHF = 0x4000024E, PUSHFD = 0x4000024F,
                   POPFD = 0x40000245, JECXZ = 0x4000013F, RCL = 0x40000260, VMWRITE = 0x41F00005;

// One row holds the operands that go in, then the result and the operand sizes that must come out.
// Rows are initialized by position, so a field added or moved here shifts the meaning of each
// value after it in the whole table.
struct Case {
  const char* what;
  uint32_t code;
  // The number of the operand shape. As the rows use them: 0 none, 1 register, 2 memory, 3
  // immediate, 4 far pointer, 5 relative displacement, 6 reg,reg, 7 reg,mem, 8 mem,reg, 9 reg,imm,
  // 10 mem,imm, 14 reg,reg,imm, 16 mem,reg,imm and 19 three registers.
  int form;
  int mode;
  // With two registers, reg1 is the first operand as written. With memory and one register, the
  // register is in reg1 in either order, so "test mem,reg" still puts EAX there and leaves reg2 at
  // 0.
  uint32_t reg1, reg2;
  // Zero leaves the memory operand as MakeOps cleared it, and memSize is then ignored. Otherwise
  // it is an addressing code such as ADDR32_EBX or a plain register code such as XREG_R8.
  uint32_t rmCode;
  // Zero means the size was not stated. The rule then either derives it, as CX makes [ebx] 2 bytes
  // wide, or answers 155 when nothing settles it. A stated size that disagrees with the register,
  // 4 against CX, gives 147.
  int memSize;
  // Bytes the immediate or displacement has before the check, or 0 if there is none. The rule may
  // widen or narrow it.
  int immSize;
  // Low 32 bits only; the high half stays zero in this table. The value can decide the result: a
  // 4-byte JCXZ displacement of 0 is accepted, and one of 7 gives 174.
  uint32_t immValue;
  // Zero for accepted, else an error number. In these rows 142 means the instruction does not
  // exist in bit mode 64, 143 something 64-bit outside that mode, 144 a form that is not taken,
  // 148 a register that cannot stand there, 155 a missing memory size and 156 an unsuitable one.
  // 174, 175 and 176 report a narrowing to 1, 2 and 4 bytes. The mode can win over the form: CDQE
  // in 32 with a bad form gives 143, not 144.
  int expect;
  // Zero is a real expectation here, since LEA clears a stated size of 4 to 0, so the marker for
  // "not checked" has to be negative.
  int expectMemSize;  // -1: not checked
  // Worth checking on refused rows too, because the size is changed even when an error comes back:
  // "add r8,imm4" returns 174 and leaves size 1.
  int expectImmSize;  // -1: not checked
};

// Rows differ from their neighbours in one operand, size or mode, so that a failure points at one
// part of a rule. Displacements show the pattern: JMP keeps a 1-byte one because it has a short
// form, CALL has none and goes from 1 to 4, and JZ takes 2 to 4 in 32-bit code but cuts 4 to 2 in
// 16-bit code with error 175. AH is refused beside R8B or SIL because those need a REX prefix,
// under which number 4 means SPL instead.
const Case kCases[] = {
    // Codes with the rule "0: ok".
    {"clc form 0", CLC, 0, 32, 0, 0, 0, 0, 0, 0, 0, -1, -1},
    {"clc form 0 in 64", CLC, 0, 64, 0, 0, 0, 0, 0, 0, 0, -1, -1},
    {"clc form 6", CLC, 6, 32, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 144, -1, -1},
    {"aaa in 64", AAA, 0, 64, 0, 0, 0, 0, 0, 0, 142, -1, -1},
    {"cdqe in 32, even a bad form", CDQE, 6, 32, 0, 0, 0, 0, 0, 0, 143, -1, -1},
    {"cdqe in 64", CDQE, 0, 64, 0, 0, 0, 0, 0, 0, 0, -1, -1},
    // General arithmetic.
    {"add reg,reg", ADD, 6, 32, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 0, -1, -1},
    {"add mixed sizes", ADD, 6, 32, XREG_EAX, XREG_CX, 0, 0, 0, 0, 145, -1, -1},
    {"add reg,mem fills", ADD, 7, 32, XREG_CX, 0, ADDR32_EBX, 0, 0, 0, 0, 2, -1},
    {"add reg,mem size differs", ADD, 7, 32, XREG_CX, 0, ADDR32_EBX, 4, 0, 0, 147, -1, -1},
    {"add r8,imm4", ADD, 9, 32, XREG_AL, 0, 0, 0, 4, 5, 174, -1, 1},
    {"add r16,imm1 widens", ADD, 9, 32, XREG_AX, 0, 0, 0, 1, 0x85, 0, -1, 2},
    {"add r64 in 32", ADD, 9, 32, XREG_RAX, 0, 0, 0, 4, 1, 143, -1, -1},
    {"add r64,imm8 in 64", ADD, 9, 64, XREG_RAX, 0, 0, 0, 8, 1, 176, -1, 4},
    {"add mem,imm no size", ADD, 10, 32, 0, 0, ADDR32_EBX, 0, 4, 1, 155, -1, -1},
    {"add m16,imm4", ADD, 10, 32, 0, 0, ADDR32_EBX, 2, 4, 1, 175, -1, 2},
    {"add m64,imm in 32", ADD, 10, 32, 0, 0, ADDR32_EBX, 8, 4, 1, 143, -1, -1},
    // reg, imm takes general registers only: others would be encoded as the
    // general register with the same number.
    {"add dr0,imm", ADD, 9, 32, XREG_DR1, 0, 0, 0, 1, 0x11, 148, -1, -1},
    {"add xmm0,imm", ADD, 9, 32, XREG_XMM0, 0, 0, 0, 4, 0x11, 148, -1, -1},
    {"test st0,imm", TEST_, 9, 32, XREG_ST0, 0, 0, 0, 4, 0x11, 148, -1, -1},
    {"test reg,mem refused", TEST_, 7, 32, XREG_EAX, 0, ADDR32_EBX, 4, 0, 0, 144, -1, -1},
    {"test mem,reg", TEST_, 8, 32, XREG_EAX, 0, ADDR32_EBX, 4, 0, 0, 0, -1, -1},
    // NOT has NEG's rule.
    {"not reg", NOT_, 1, 32, XREG_ECX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"not mem without size", NOT_, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 155, -1, -1},
    {"not form 0", NOT_, 0, 32, 0, 0, 0, 0, 0, 0, 144, -1, -1},
    {"neg xmm", NEG, 1, 32, XREG_XMM0, 0, 0, 0, 0, 0, 148, -1, -1},
    // MOV.
    {"mov sreg,r16", MOV, 6, 32, XREG_DS, XREG_AX, 0, 0, 0, 0, 0, -1, -1},
    {"mov sreg,r32", MOV, 6, 32, XREG_DS, XREG_EAX, 0, 0, 0, 0, 159, -1, -1},
    {"mov r32,sreg", MOV, 6, 32, XREG_EAX, XREG_DS, 0, 0, 0, 0, 0, -1, -1},
    {"mov r8,sreg", MOV, 6, 32, XREG_AL, XREG_DS, 0, 0, 0, 0, 159, -1, -1},
    {"mov r32,cr0", MOV, 6, 32, XREG_EAX, XREG_CR0, 0, 0, 0, 0, 0, -1, -1},
    {"mov r64,cr0 in 64", MOV, 6, 64, XREG_RAX, XREG_CR0, 0, 0, 0, 0, 0, -1, -1},
    {"mov r64,cr0 in 32", MOV, 6, 32, XREG_RAX, XREG_CR0, 0, 0, 0, 0, 143, -1, -1},
    {"mov r32,cr0 in 64", MOV, 6, 64, XREG_EAX, XREG_CR0, 0, 0, 0, 0, 148, -1, -1},
    {"mov dr1,r32 in 64", MOV, 6, 64, XREG_DR1, XREG_EAX, 0, 0, 0, 0, 148, -1, -1},
    {"mov sreg,mem fills 2", MOV, 7, 32, XREG_ES, 0, ADDR32_EBX, 0, 0, 0, 0, 2, -1},
    {"mov r32,imm1 widens", MOV, 9, 32, XREG_EAX, 0, 0, 0, 1, 0xFF, 0, -1, 4},
    {"mov r64,imm4 in 64 widens", MOV, 9, 64, XREG_RAX, 0, 0, 0, 4, 1, 0, -1, 8},
    {"mov m64,imm8 in 64", MOV, 10, 64, 0, 0, ADDR32_EBX, 8, 8, 1, 176, -1, 4},
    {"mov m32,imm", MOV, 10, 32, 0, 0, ADDR32_EBX, 4, 2, 1, 0, -1, 4},
    {"mov mem 10 bytes", MOV, 10, 32, 0, 0, ADDR32_EBX, 10, 2, 1, 156, -1, -1},
    {"mov mem 6 bytes", MOV, 10, 32, 0, 0, ADDR32_EBX, 6, 1, 1, 156, -1, -1},
    {"mov mem 3 bytes", MOV, 10, 32, 0, 0, ADDR32_EBX, 3, 1, 1, 156, -1, -1},
    // Branches.
    {"jmp short stays", JMP, 5, 32, 0, 0, 0, 0, 1, 5, 0, -1, 1},
    {"jz disp4 in 16", JZ, 5, 16, 0, 0, 0, 0, 4, 5, 175, -1, 2},
    {"jz disp2 in 32", JZ, 5, 32, 0, 0, 0, 0, 2, 5, 0, -1, 4},
    {"call disp1 widened", CALL, 5, 32, 0, 0, 0, 0, 1, 5, 0, -1, 4},
    {"jcxz zero", JCXZ, 5, 32, 0, 0, 0, 0, 4, 0, 0, -1, 1},
    {"jcxz nonzero", JCXZ, 5, 32, 0, 0, 0, 0, 4, 7, 174, -1, 1},
    {"jcxz in 64", JCXZ, 5, 64, 0, 0, 0, 0, 1, 7, 142, -1, -1},
    {"jecxz in 64", JECXZ, 5, 64, 0, 0, 0, 0, 1, 7, 0, -1, 1},
    {"far call in 64", CALLF, 4, 64, 0, 0, 0, 0, 4, 8, 142, -1, -1},
    {"push segment", PUSH, 1, 32, XREG_CS, 0, 0, 0, 0, 0, 0, -1, -1},
    {"pop cs", POP, 1, 32, XREG_CS, 0, 0, 0, 0, 0, 148, -1, -1},
    {"pop ds", POP, 1, 32, XREG_DS, 0, 0, 0, 0, 0, 0, -1, -1},
    {"push imm8", PUSH, 3, 32, 0, 0, 0, 0, 8, 1, 176, -1, 4},
    {"push mem no size", PUSH, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 155, -1, -1},
    {"push m64 in 32", PUSH, 2, 32, 0, 0, ADDR32_EBX, 8, 0, 0, 143, -1, -1},
    // Bit mode 64: stack and near-branch operands are 64-bit (PUSH/POP also
    // 16-bit); the pushes and pops of ES, CS, SS, DS and the 32-bit-only
    // stack instructions do not exist.
    {"push ecx in 64", PUSH, 1, 64, XREG_ECX, 0, 0, 0, 0, 0, 148, -1, -1},
    {"push cx in 64", PUSH, 1, 64, XREG_CX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"push rcx in 64", PUSH, 1, 64, XREG_RCX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"push cs in 64", PUSH, 1, 64, XREG_CS, 0, 0, 0, 0, 0, 148, -1, -1},
    {"push fs in 64", PUSH, 1, 64, XREG_FS, 0, 0, 0, 0, 0, 0, -1, -1},
    {"pop ds in 64", POP, 1, 64, XREG_DS, 0, 0, 0, 0, 0, 148, -1, -1},
    {"pop m32 in 64", POP, 2, 64, 0, 0, ADDR32_EBX, 4, 0, 0, 156, -1, -1},
    {"pop m16 in 64", POP, 2, 64, 0, 0, ADDR32_EBX, 2, 0, 0, 0, -1, -1},
    {"call ecx in 64", CALL, 1, 64, XREG_ECX, 0, 0, 0, 0, 0, 148, -1, -1},
    {"jmp cx in 64", JMP, 1, 64, XREG_CX, 0, 0, 0, 0, 0, 148, -1, -1},
    {"jmp m16 in 64", JMP, 2, 64, 0, 0, ADDR32_EBX, 2, 0, 0, 156, -1, -1},
    {"call m64 in 64", CALL, 2, 64, 0, 0, ADDR32_EBX, 8, 0, 0, 0, -1, -1},
    {"call ecx in 32", CALL, 1, 32, XREG_ECX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"pushad in 64", PUSHAD, 0, 64, 0, 0, 0, 0, 0, 0, 142, -1, -1},
    {"pushfd in 64", PUSHFD, 0, 64, 0, 0, 0, 0, 0, 0, 142, -1, -1},
    {"popfd in 64", POPFD, 0, 64, 0, 0, 0, 0, 0, 0, 142, -1, -1},
    {"pushfd in 32", PUSHFD, 0, 32, 0, 0, 0, 0, 0, 0, 0, -1, -1},
    {"pushf in 64", PUSHF, 0, 64, 0, 0, 0, 0, 0, 0, 0, -1, -1},
    {"arpl in 64", ARPL, 6, 64, XREG_CX, XREG_DX, 0, 0, 0, 0, 142, -1, -1},
    {"arpl in 32", ARPL, 6, 32, XREG_CX, XREG_DX, 0, 0, 0, 0, 0, -1, -1},
    // Shifts.
    {"shl reg,cl", SHL, 6, 32, XREG_EAX, XREG_CL, 0, 0, 0, 0, 0, -1, -1},
    {"shl reg,dl", SHL, 6, 32, XREG_EAX, XREG_DL, 0, 0, 0, 0, 148, -1, -1},
    {"shl mem,cl no size", SHL, 8, 32, XREG_CL, 0, ADDR32_EBX, 0, 0, 0, 155, -1, -1},
    {"shl reg,imm4", SHL, 9, 32, XREG_EAX, 0, 0, 0, 4, 3, 174, -1, 1},
    {"rcl m128,cl", RCL, 8, 32, XREG_CL, 0, ADDR32_EBX, 16, 0, 0, 156, -1, -1},
    {"rcl m6,imm", RCL, 10, 32, 0, 0, ADDR32_EBX, 6, 1, 3, 156, -1, -1},
    {"rcl m2,imm", RCL, 10, 32, 0, 0, ADDR32_EBX, 2, 1, 3, 0, -1, 1},
    {"shl r64 in 32", SHL, 9, 32, XREG_RAX, 0, 0, 0, 1, 3, 143, -1, -1},
    {"shld reg3 not cl", SHLD, 19, 32, XREG_EAX, XREG_EBX, 0, 0, 0, 0, 148, -1, -1},
    {"bt m8,imm", BT, 10, 32, 0, 0, ADDR32_EBX, 1, 1, 3, 156, -1, -1},
    {"imul r32,imm1 kept", IMUL, 9, 32, XREG_EAX, 0, 0, 0, 1, 3, 0, -1, 1},
    {"imul r16,imm4", IMUL, 9, 32, XREG_AX, 0, 0, 0, 4, 3, 175, -1, 2},
    {"imul r,r,imm2", IMUL, 14, 32, XREG_EAX, XREG_ECX, 0, 0, 2, 3, 0, -1, 4},
    {"imul r8,imm", IMUL, 9, 32, XREG_CL, 0, 0, 0, 1, 3, 148, -1, -1},
    {"imul mm0,imm", IMUL, 9, 32, XREG_MM0, 0, 0, 0, 4, 3, 148, -1, -1},
    // Memory-size rules.
    {"lea clears memsize", LEA, 7, 32, XREG_EAX, 0, ADDR32_EBX, 4, 0, 0, 0, 0, -1},
    {"lgdt fills 4", LGDT, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 4, -1},
    {"lgdt fills 8 in 64", LGDT, 2, 64, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 8, -1},
    {"lgdt 8 in 32", LGDT, 2, 32, 0, 0, ADDR32_EBX, 8, 0, 0, 143, -1, -1},
    {"prefetch fills 1", PREFETCHNTA, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 1, -1},
    {"prefetch reg,mem refused", PREFETCHNTA, 7, 32, XREG_EAX, 0, ADDR32_EBX, 0, 0, 0, 144, -1, -1},
    {"prefetch without memory", PREFETCHNTA, 1, 32, XREG_EAX, 0, 0, 0, 0, 0, 144, -1, -1},
    {"cmpxchg16b in 32", CMPXCHG16B, 2, 32, 0, 0, ADDR32_EBX, 16, 0, 0, 143, -1, -1},
    {"movzx r32,r8", MOVZX, 6, 32, XREG_EAX, XREG_CL, 0, 0, 0, 0, 0, -1, -1},
    {"movzx r32,r32", MOVZX, 6, 32, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 153, -1, -1},
    {"movzx r16,mem fills 1", MOVZX, 7, 32, XREG_AX, 0, ADDR32_EBX, 0, 0, 0, 0, 1, -1},
    {"movzx r32,mem no size", MOVZX, 7, 32, XREG_EAX, 0, ADDR32_EBX, 0, 0, 0, 155, -1, -1},
    {"movsxd in 32", MOVSXD, 6, 32, XREG_RAX, XREG_EAX, 0, 0, 0, 0, 143, -1, -1},
    {"lsl r64,r32 in 64", LSL, 6, 64, XREG_RAX, XREG_EAX, 0, 0, 0, 0, 0, -1, -1},
    {"in al,dx", IN, 6, 32, XREG_AL, XREG_DX, 0, 0, 0, 0, 0, -1, -1},
    {"in cl,dx", IN, 6, 32, XREG_CL, XREG_DX, 0, 0, 0, 0, 148, -1, -1},
    // x87.
    {"fadd m32", FADD, 2, 32, 0, 0, ADDR32_EBX, 4, 0, 0, 0, -1, -1},
    {"fadd m16", FADD, 2, 32, 0, 0, ADDR32_EBX, 2, 0, 0, 156, -1, -1},
    {"fadd st1,st2", FADD, 6, 32, XREG_ST1, XREG_ST2, 0, 0, 0, 0, 152, -1, -1},
    {"fadd st0,eax", FADD, 6, 32, XREG_ST0, XREG_EAX, 0, 0, 0, 0, 145, -1, -1},
    {"faddp st1,st0", FADDP, 6, 32, XREG_ST1, XREG_ST0, 0, 0, 0, 0, 0, -1, -1},
    {"faddp st0,st1", FADDP, 6, 32, XREG_ST0, XREG_ST1, 0, 0, 0, 0, 152, -1, -1},
    {"fcmovb st1,st2", FCMOVB, 6, 32, XREG_ST1, XREG_ST2, 0, 0, 0, 0, 152, -1, -1},
    {"fstenv fills 14 in 16", FSTENV, 2, 16, 0, 0, ADDR16_BX, 0, 0, 0, 0, 14, -1},
    {"fstenv fills 28 in 32", FSTENV, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 28, -1},
    {"fxsave fills 512", FXSAVE, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 512, -1},
    {"fstsw eax", FSTSW, 1, 32, XREG_EAX, 0, 0, 0, 0, 0, 148, -1, -1},
    // SIMD.
    {"addpd xmm,mm", ADDPD, 6, 32, XREG_XMM0, XREG_MM1, 0, 0, 0, 0, 145, -1, -1},
    {"addpd xmm,mem fills 16", ADDPD, 7, 32, XREG_XMM0, 0, ADDR32_EBX, 0, 0, 0, 0, 16, -1},
    {"addpd xmm,m8", ADDPD, 7, 32, XREG_XMM0, 0, ADDR32_EBX, 8, 0, 0, 165, -1, -1},
    {"movd eax,mm0", MOVD, 6, 32, XREG_EAX, XREG_MM0, 0, 0, 0, 0, 0, -1, -1},
    {"movd eax,ecx", MOVD, 6, 32, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 150, -1, -1},
    {"movq rax,xmm1 in 32", MOVQ, 6, 32, XREG_RAX, XREG_XMM1, 0, 0, 0, 0, 143, -1, -1},
    {"cvtsi2sd xmm,r64 in 32", CVTSI2SD, 6, 32, XREG_XMM0, XREG_RAX, 0, 0, 0, 0, 143, -1, -1},
    {"cvtsd2si eax,xmm1", CVTSD2SI, 6, 32, XREG_EAX, XREG_XMM1, 0, 0, 0, 0, 0, -1, -1},
    {"cvtss2si eax,mm0", CVTSS2SI, 6, 32, XREG_EAX, XREG_MM0, 0, 0, 0, 0, 150, -1, -1},
    {"cvtss2si rax,xmm1 in 32", CVTSS2SI, 6, 32, XREG_RAX, XREG_XMM1, 0, 0, 0, 0, 143, -1, -1},
    {"paddb mm,mem fills 8", PADDB, 7, 32, XREG_MM1, 0, ADDR32_EBX, 0, 0, 0, 0, 8, -1},
    {"paddb eax,eax", PADDB, 6, 32, XREG_EAX, XREG_EAX, 0, 0, 0, 0, 149, -1, -1},
    {"pmovmskb eax,xmm1", PMOVMSKB, 6, 32, XREG_EAX, XREG_XMM1, 0, 0, 0, 0, 0, -1, -1},
    {"pinsrq in 32", PINSRQ, 14, 32, XREG_XMM1, XREG_RAX, 0, 0, 1, 1, 143, -1, -1},
    {"crc32 r32,r64", CRC32, 6, 64, XREG_EAX, XREG_RAX, 0, 0, 0, 0, 150, -1, -1},
    {"invlpga al,ecx", INVLPGA, 6, 32, XREG_AL, XREG_ECX, 0, 0, 0, 0, 149, -1, -1},
    {"invlpga eax,ecx", INVLPGA, 6, 32, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 0, -1, -1},
    {"invlpga ax,ecx in 64", INVLPGA, 6, 64, XREG_AX, XREG_ECX, 0, 0, 0, 0, 149, -1, -1},
    {"vmload al", 0x41210005, 1, 32, XREG_AL, 0, 0, 0, 0, 0, 148, -1, -1},
    {"vmload ax in 16", 0x41210005, 1, 16, XREG_AX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"vmsave ax in 64", 0x41210008, 1, 64, XREG_AX, 0, 0, 0, 0, 0, 148, -1, -1},
    {"vmsave eax in 64", 0x41210008, 1, 64, XREG_EAX, 0, 0, 0, 0, 0, 0, -1, -1},
    {"pextrq mem in 32", 0x41300027, 16, 32, XREG_XMM1, 0, ADDR32_EBX, 0, 1, 1, 143, -1, -1},
    {"pextrq mem in 64", 0x41300027, 16, 64, XREG_XMM1, 0, ADDR32_EBX, 0, 1, 1, 0, 8, -1},
    {"vmread r64 in 32", VMREAD, 6, 32, XREG_RAX, XREG_RCX, 0, 0, 0, 0, 143, -1, -1},
    {"vmread r32 in 64", VMREAD, 6, 64, XREG_EAX, XREG_ECX, 0, 0, 0, 0, 148, -1, -1},
    {"vmwrite mem,r32 in 64", VMWRITE, 8, 64, XREG_EAX, 0, ADDR32_EBX, 0, 0, 0, 148, -1, -1},
    {"vmwrite mem,r32 in 32", VMWRITE, 8, 32, XREG_EAX, 0, ADDR32_EBX, 0, 0, 0, 0, 4, -1},
    {"vmread mem,r64 fills 8", VMREAD, 8, 64, XREG_RAX, 0, ADDR32_EBX, 0, 0, 0, 0, 8, -1},
    {"vmread mem8,r64 accepted", VMREAD, 8, 64, XREG_RAX, 0, ADDR32_EBX, 8, 0, 0, 0, 8, -1},
    {"vmptrst fills 8", VMPTRST, 2, 32, 0, 0, ADDR32_EBX, 0, 0, 0, 0, 8, -1},
    {"paddsiw mm,xmm", PADDSIW, 6, 32, XREG_MM0, XREG_XMM0, 0, 0, 0, 0, 145, -1, -1},
    {"pmvzb mm,mm", 0x41F10007, 6, 32, XREG_MM0, XREG_MM1, 0, 0, 0, 0, 144, -1, -1},
    {"pmvzb mm,mem", 0x41F10007, 7, 32, XREG_MM0, 0, ADDR32_EBX, 0, 0, 0, 0, 8, -1},
    // Operands no encoding can express.
    {"r8d in 32", ADD, 6, 32, XREG_R8D, XREG_EAX, 0, 0, 0, 0, 148, -1, -1},
    {"sil in 32", ADD, 6, 32, XREG_SIL, XREG_AL, 0, 0, 0, 0, 148, -1, -1},
    {"xmm9 in 64", ADDPD, 6, 64, XREG_XMM9, XREG_XMM0, 0, 0, 0, 0, 148, -1, -1},
    {"ah beside r8b in 64", ADD, 6, 64, XREG_AH, XREG_R8B, 0, 0, 0, 0, 148, -1, -1},
    {"ah beside sil in 64", ADD, 6, 64, XREG_SIL, XREG_AH, 0, 0, 0, 0, 148, -1, -1},
    {"ah with [r8] in 64", ADD, 7, 64, XREG_AH, 0, XREG_R8, 1, 0, 0, 148, -1, -1},
    {"[r8] in 32", ADD, 7, 32, XREG_EAX, 0, XREG_R8D, 4, 0, 0, 148, -1, -1},
    // REX reaches R8..R15 and SPL..DIL in bit mode 64.
    {"r8d in 64", ADD, 6, 64, XREG_R8D, XREG_EAX, 0, 0, 0, 0, 0, -1, -1},
    {"r9 in 64", ADD, 6, 64, XREG_R9, XREG_RAX, 0, 0, 0, 0, 0, -1, -1},
    {"sil in 64", ADD, 6, 64, XREG_SIL, XREG_AL, 0, 0, 0, 0, 0, -1, -1},
    {"[r8] in 64", ADD, 7, 64, XREG_EAX, 0, XREG_R8, 4, 0, 0, 0, -1, -1},
    {"movzx rax,ah in 64", MOVZX, 6, 64, XREG_RAX, XREG_AH, 0, 0, 0, 0, 148, -1, -1},
    {"16-bit addressing in 64", ADD, 7, 64, XREG_EAX, 0, ADDR16_BX_SI, 4, 0, 0, 144, -1, -1},
    {"memory form without memory", ADD, 7, 32, XREG_EAX, 0, XREG_NONE, 4, 0, 0, 144, -1, -1},
    {"[cx] as memory", ADD, 7, 32, XREG_EAX, 0, XREG_CX, 4, 0, 0, 148, -1, -1},
    {"[rax] in 32", ADD, 7, 32, XREG_EAX, 0, XREG_RAX, 4, 0, 0, 143, -1, -1},
    {"[rax] in 64", ADD, 7, 64, XREG_EAX, 0, XREG_RAX, 4, 0, 0, 0, -1, -1},
};

}  // namespace

// Runs each row through the complete check. The EXPECT macros do not stop at a failure, so one run
// reports every broken row by its description.
TEST(X86Validate, RuleTable) {
  for (const Case& c : kCases) {
    // Built anew for each row, because CheckInsnOperands writes fitted sizes back into the
    // operands and these must not leak into the next row.
    CInsnOperands ops = MakeOps(c.code, c.form, c.mode);
    ops.reg1 = c.reg1;
    ops.reg2 = c.reg2;
    if (c.rmCode) ops.rm = MakeMem(c.rmCode, 0, 0, c.memSize);
    // Set even for rows without an immediate, where it simply has size 0 and value 0.
    ops.imm = MakeImm(c.immSize, c.immValue);
    int r = CheckInsnOperands(ops);
    EXPECT_EQ(r, c.expect) << c.what;
    // The sizes are read after the call, since they are results of the check and not the inputs
    // set above.
    if (c.expectMemSize >= 0) {
      EXPECT_EQ(ops.rm.memSize, c.expectMemSize) << c.what;
    }
    if (c.expectImmSize >= 0) {
      EXPECT_EQ(ops.imm.size, c.expectImmSize) << c.what;
    }
  }
}

// Calls the single checks directly with their kind numbers, so the instruction code and form can
// stay 0. Operands carry over from one step to the next, which makes the order of the lines
// matter.
TEST(X86Validate, PrimitiveKinds) {
  CInsnOperands ops = MakeOps(0, 0, 32);
  ops.rm = MakeMem(ADDR32_EBX);
  EXPECT_EQ(CheckMemSize(ops, 7), 0);
  EXPECT_EQ(ops.rm.memSize, 1);
  // The previous check filled in 1. Without this reset, the next one would see a stated size and
  // not a missing one.
  ops.rm.memSize = 0;
  // Kind 14 has no size to fall back on, so it reports the gap and leaves the field at 0.
  EXPECT_EQ(CheckMemSize(ops, 14), 155);
  EXPECT_EQ(ops.rm.memSize, 0);
  // Kind 21 fills a size that depends on the bit mode: 108 bytes in 32-bit code here, 94 in 16-bit
  // code below.
  EXPECT_EQ(CheckMemSize(ops, 21), 0);
  EXPECT_EQ(ops.rm.memSize, 108);
  ops.bitMode = 16;
  ops.rm.memSize = 0;
  EXPECT_EQ(CheckMemSize(ops, 21), 0);
  EXPECT_EQ(ops.rm.memSize, 94);
  EXPECT_EQ(CheckMemSize(ops, 99), 0);  // unknown kinds accept

  // Starts afresh, as the steps above left the operands in bit mode 16 with a filled memory size.
  ops = MakeOps(0, 0, 32);
  ops.reg1 = XREG_EAX;
  ops.rm = MakeMem(ADDR32_EBX, 0, 0, 4);
  EXPECT_EQ(CheckRegMem(ops, 41), 0);
  // Kind 41 succeeds and discards the stated size of 4, the same effect the table expects of LEA.
  EXPECT_EQ(ops.rm.memSize, 0);

  ops.reg1 = XREG_EAX;
  ops.reg2 = XREG_XMM1;
  // Kind 34 pairs a general register with an XMM source. Its three answers here match the CVTSS2SI
  // rows: EAX with XMM1 passes, RAX in 32-bit code gives 143, and an MMX source gives 150.
  EXPECT_EQ(CheckRegPair(ops, 34), 0);
  // reg2 is still XMM1, so the change of result comes from the first register alone.
  ops.reg1 = XREG_RAX;
  EXPECT_EQ(CheckRegPair(ops, 34), 143);
  ops.reg1 = XREG_EAX;
  ops.reg2 = XREG_MM0;
  EXPECT_EQ(CheckRegPair(ops, 34), 150);
  ops.reg1 = XREG_XMM0;
  ops.reg2 = XREG_MM0;
  // Kind 30 wants both registers from the same class. XMM0 and MM0 are each plausible alone, and
  // the mismatch gives 145, as in the row "addpd xmm,mm".
  EXPECT_EQ(CheckRegPair(ops, 30), 145);
  ops.reg1 = XREG_RAX;
  // The same register fails for different reasons: kind 3 objects to a 64-bit register outside bit
  // mode 64, kind 1 to the register itself, and the unknown kind 77 accepts it.
  EXPECT_EQ(CheckRegister(ops, 3), 143);
  EXPECT_EQ(CheckRegister(ops, 1), 148);
  EXPECT_EQ(CheckRegister(ops, 77), 0);
}

// FitImmediate changes the value in place to the wanted size. Widening to 2 or 4 bytes repeats the
// sign bit of the old size, while narrowing returns an error chosen by the target size and still
// sets that size.
TEST(X86Validate, FitImmediate) {
  CImmValue v = MakeImm(4, 0x12345678);
  EXPECT_EQ(FitImmediate(v, 1), 174);
  EXPECT_EQ(v.size, 1);
  // The bytes above the new size remain, so whoever reads the value has to go by size and take
  // only 0x78 here.
  EXPECT_EQ(v.value, 0x12345678u);  // narrowing keeps the stored bytes

  v = MakeImm(1, 0x85);
  EXPECT_EQ(FitImmediate(v, 2), 0);
  EXPECT_EQ(v.size, 2);
  // 0x85 has its top bit set, so it is extended as a negative byte to 0xFF85. The mask limits the
  // test to the two bytes that count at size 2.
  EXPECT_EQ(v.value & 0xFFFF, 0xFF85u);

  v = MakeImm(2, 0x8000);
  EXPECT_EQ(FitImmediate(v, 4), 0);
  // The sign bit is taken from bit 15 because the old size was 2.
  EXPECT_EQ(v.value, 0xFFFF8000u);

  v = MakeImm(8, 1);
  v.valueHigh = 7;
  // The high half need not be in use for this error: the row "push imm8" passes the value 1 with a
  // zero high half and gets 176 as well.
  EXPECT_EQ(FitImmediate(v, 4), 176);
  EXPECT_EQ(v.size, 4);
  EXPECT_EQ(v.valueHigh, 7u);

  v = MakeImm(4, 0xFFFFFFFF);
  v.valueHigh = 0x11;
  EXPECT_EQ(FitImmediate(v, 8), 0);
  EXPECT_EQ(v.size, 8);
  EXPECT_EQ(v.value, 0xFFFFFFFFu);
  // Widening to 8 bytes does not extend the sign. 0xFFFFFFFF would otherwise force the high half
  // to 0xFFFFFFFF, but the 0x11 stays, so the caller has to supply the high half.
  EXPECT_EQ(v.valueHigh, 0x11u);

  v = MakeImm(2, 5);
  EXPECT_EQ(FitImmediate(v, 2), 0);
  // A target of 3 bytes changes nothing and still returns 0, so success alone does not prove that
  // the size is now the one asked for.
  EXPECT_EQ(FitImmediate(v, 3), 0);
  EXPECT_EQ(v.size, 2);
}

// Two instructions with two constants each. A far pointer keeps its selector in imm and its offset
// in the displacement of rm, whereas ENTER uses imm and imm2.
TEST(X86Validate, FarPointerAndEnter) {
  CInsnOperands ops = MakeOps(0x40000021, FORM_FAR, 32);
  ops.imm = MakeImm(4, 0x10);
  ops.rm.disp = MakeImm(4, 0x1000);
  EXPECT_EQ(CheckInsnOperands(ops), 0);  // the selector's narrowing is not reported
  EXPECT_EQ(ops.imm.size, 2);
  // The offset already has the width of 32-bit code and is left alone, while the selector is cut
  // from 4 bytes to 2.
  EXPECT_EQ(ops.rm.disp.size, 4);

  ops = MakeOps(0x40000080, FORM_IMM_IMM, 32);
  ops.imm = MakeImm(4, 0x10);
  ops.imm2 = MakeImm(4, 2);
  // Both constants are narrowed, but 174 is the answer for a cut to one byte, so the reported
  // error is that of imm2. The cut of imm from 4 to 2 shows only in its size.
  EXPECT_EQ(CheckInsnOperands(ops), 174);
  EXPECT_EQ(ops.imm.size, 2);
  EXPECT_EQ(ops.imm2.size, 1);
}

// This form of BLENDVPD takes its mask from XMM0 implicitly. The encoding has no field for another
// register, so a different third operand must be refused with 151 or it would silently be read as
// XMM0.
TEST(X86Validate, ThirdRegisterXmm0) {
  CInsnOperands ops = MakeOps(0x41300003, FORM_REG_REG_REG, 32);  // BLENDVPD
  ops.reg1 = XREG_XMM1;
  ops.reg2 = XREG_XMM2;
  ops.SetReg3(XREG_XMM0);
  EXPECT_EQ(CheckInsnOperands(ops), 0);
  ops.SetReg3(XREG_XMM3);
  EXPECT_EQ(CheckInsnOperands(ops), 151);
}

// A result of 0 can also mean that there was no rule to apply: this form wants two registers, none
// is set, and it still passes. HasCheckRule tells the two cases apart.
TEST(X86Validate, UnknownCodeIsAccepted) {
  CInsnOperands ops = MakeOps(0x40000140, FORM_REG_REG, 32);
  EXPECT_EQ(CheckInsnOperands(ops), 0);
  EXPECT_FALSE(HasCheckRule(0x40000140));
  EXPECT_TRUE(HasCheckRule(0x40000212));
}
