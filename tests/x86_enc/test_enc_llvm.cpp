// Spot checks of the general-purpose, x87 and VMX encoders against llvm-mc:
// llvm-mc decodes our bytes and assembles the same instruction from Intel
// text, and the two decodings must print alike. Encodings legitimately
// differ (03 CA and 01 D1 are both ADD ECX, EDX), so the bytes themselves are
// not compared. A text starting with '=' is the expected decoding itself
// (relative branches, whose assembler text would name a target).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/support/test_files.h"
#include "tests/x86_enc/enc_test_util.h"

namespace {

// One case: op holds the operand block that our encoder turns into bytes, and text says which
// instruction those bytes must amount to. The two are written by hand side by side, and
// CompareWithLlvmMc refers to a case by its position in the list, from the label in the reference
// file to the final comparison.
struct McCase {
  Op op;
  const char* text;
};

// Address codes for the first argument of Op::mem, where a plain register such as XREG_EBP may
// stand as well. In the cases below the first two give [ebx] and [esi], ABS32 gives a bare
// displacement without a base, and the last two give the 16-bit forms [bx+si] and [bp+di].
constexpr uint32_t EBX_ = 0x1B0D0303;
constexpr uint32_t ESI_ = 0x1B100306;
constexpr uint32_t ABS32 = 0x1B0F0305;
constexpr uint32_t BX_SI = 0x1B010100;
constexpr uint32_t BP_DI = 0x1B040103;

// Found through the search path of the shell, as no directory is given. HaveLlvmMc has the same
// name inside its own command string, so the two must be changed together.
const char* kLlvmMc = "llvm-mc";

// The static local is set on the first call only, so the shell is started once per process however
// many tests ask. A shell that cannot find the program ends with a non-zero status, which reads as
// false here.
bool HaveLlvmMc() {
  static const bool have = std::system("llvm-mc --version > /dev/null 2>&1") == 0;
  return have;
}

// One instruction line of llvm-mc's output with the comment removed and
// blanks collapsed; empty for lines that hold no instruction.
std::string InstructionText(std::string line) {
  // With -show-encoding llvm-mc appends the bytes as a comment. They must go, because equal
  // instructions may have unequal bytes: "add ecx, edx    # encoding: [0x01,0xd1]" has to become
  // "add ecx, edx" to match the decoding of 03 CA.
  size_t enc = line.find('#');
  if (enc != std::string::npos) line.erase(enc);
  std::string out;
  bool blank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written once another character follows. That drops
      // leading blanks, since out is still empty, and trailing ones, since nothing follows them; a
      // tab between mnemonic and operands becomes one space.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  // A leading dot marks an assembler directive such as .text, which llvm-mc prints among the
  // instructions. Labels are not filtered here, so the reader of the reference output has to pick
  // them out before it calls this function.
  if (out.empty() || out[0] == '#' || out[0] == '.') return "";
  return out;
}

// The target used to decode our bytes. The reference text is assembled with plain i386 for 16-bit
// cases too and switched by a .code16 directive instead. Any mode other than 16 and 64 is taken as
// 32-bit.
const char* Triple(int bitMode) {
  return bitMode == 16 ? "i386-unknown-unknown-code16" : bitMode == 64 ? "x86_64" : "i386";
}

// Runs llvm-mc over all cases of one bit mode; answers the mismatches.
std::vector<std::string> CompareWithLlvmMc(const std::vector<McCase>& cases, int bitMode) {
  // Problems are gathered and not raised at once, so a single pair of llvm-mc runs reports on the
  // whole list. Tool errors come before the mismatches, which often explains the latter.
  std::vector<std::string> problems;
  // The file names depend on the bit mode alone and are relative to the working directory. Two
  // tests of the same mode, such as X87 and Vmx, write the same files one after the other, so what
  // remains after a run belongs to the last of them.
  const std::string base = "llvm_mc_" + std::to_string(bitMode);

  // Our bytes, one line per case, each followed by UD2 (0F 0B) as a
  // separator: the disassembler's own encoding comments leave out prefixes
  // that it ignores, so they cannot tell where a case ends.
  {
    // The inner block matters: leaving it closes the stream and flushes the file before llvm-mc is
    // started on it.
    std::ofstream out(base + "_ours.txt");
    for (const McCase& c : cases) {
      Encoded e = Encode(c.op.o);
      // The case stays in the file even when there are no bytes. Its line then holds just the
      // separator, so the cases after it keep their index, and its empty decoding is reported as a
      // mismatch as well.
      if (!e.ok) problems.push_back(std::string(c.text) + ": our encoder wrote nothing");
      std::string hex = e.hex;
      std::string line;
      // The hex text has two digits per byte and one character between bytes, hence the step of
      // three. "03 CA" gives "03" at i = 0 and "CA" at i = 3, which is written as "0x03 0xCA ".
      for (size_t i = 0; i < hex.size(); i += 3) line += "0x" + hex.substr(i, 2) + " ";
      out << line << "0x0f 0x0b\n";
    }
  }
  // The reference text, each case behind its own label.
  {
    // Scoped like the block above, so that the file is complete before the second llvm-mc run
    // reads it.
    std::ofstream out(base + "_ref.s");
    // Has to precede the first instruction, because the command line for the reference selects
    // i386 and the assembler would otherwise choose 32-bit encodings.
    if (bitMode == 16) out << ".code16\n";
    // A text with '=' is no assembler input, so a NOP takes its place. It keeps the label numbers
    // equal to the case indexes; its decoding is never compared, since the expected text comes
    // from the case itself.
    for (size_t i = 0; i < cases.size(); ++i)
      out << "c" << i << ":\n" << (cases[i].text[0] == '=' ? "nop" : cases[i].text) << "\n";
  }
  // Output variant 1 is Intel syntax. Both commands need it, as the results are compared as plain
  // strings. Standard output and standard error go to separate files, so that messages do not mix
  // with the instructions.
  std::string cmd = std::string(kLlvmMc) + " -disassemble -show-encoding -output-asm-variant=1 -triple=" +
                    Triple(bitMode) + " " + base + "_ours.txt > " + base + "_ours.out 2> " + base + "_ours.err";
  // The exit status is not used. Trouble shows in the error file, which is read after both runs.
  std::system(cmd.c_str());
  // The reference run needs two syntax options: -x86-asm-syntax=intel makes the assembler read the
  // case texts as Intel syntax, while the output variant governs only what it prints.
  cmd = std::string(kLlvmMc) + " -show-encoding -x86-asm-syntax=intel -output-asm-variant=1 -triple=" +
        (bitMode == 64 ? "x86_64" : "i386") + " " + base + "_ref.s > " + base + "_ref.out 2> " + base + "_ref.err";
  std::system(cmd.c_str());
  // Anything on standard error counts as a problem, a warning included, and the whole text becomes
  // one entry. The comparison still goes ahead, so the list also shows which cases the message
  // concerns.
  std::string err = ReadAll(base + "_ours.err");
  if (!err.empty()) problems.push_back("llvm-mc could not decode our bytes:\n" + err);
  err = ReadAll(base + "_ref.err");
  if (!err.empty()) problems.push_back("llvm-mc could not assemble the reference:\n" + err);

  // Our decodings, split at the separators.
  std::vector<std::string> ours(cases.size());
  {
    // llvm-mc prints one instruction per line and keeps no trace of our input lines, so the cases
    // can only be told apart by the UD2 that ends each one.
    std::istringstream in(ReadAll(base + "_ours.out"));
    std::string line;
    // Moves on only at a separator, never per instruction, because one case may decode to several
    // instructions or to none.
    size_t index = 0;
    // The bound ends the loop after the last separator, which keeps ours[index] within the vector
    // whatever else is printed.
    while (std::getline(in, line) && index < cases.size()) {
      std::string text = InstructionText(line);
      if (text.empty()) continue;
      // Every UD2 is taken as a separator, so UD2 itself cannot be a case in these lists: its
      // decoding would shift all later cases by one.
      if (text == "ud2") {
        ++index;
        continue;
      }
      // Several instructions in one case are joined and not reduced to the first. FSTCW, for
      // example, is a WAIT followed by FNSTCW and gives two parts on both sides, while a stray
      // byte from our encoder adds a part that the reference lacks.
      if (!ours[index].empty()) ours[index] += " | ";
      ours[index] += text;
    }
  }
  // The reference decodings, split by the labels.
  std::vector<std::string> ref(cases.size());
  {
    std::istringstream in(ReadAll(base + "_ref.out"));
    std::string line;
    // Negative until the first label is met, so anything printed ahead of c0 belongs to no case
    // and is dropped by the range test below.
    long index = -1;
    while (std::getline(in, line)) {
      // Labels stand at the start of the line, whereas instructions are indented. The closing
      // colon is required too, so a line that begins with a mnemonic such as call or cdq would
      // still not pass for a label.
      if (!line.empty() && line[0] == 'c' && line.back() == ':') {
        // Parsing starts after the 'c' and stops at the colon: "c12:" gives 12. The number is
        // taken from the label and not counted, so a reference that fails to assemble leaves its
        // own entry empty and does not shift the others.
        index = std::strtol(line.c_str() + 1, nullptr, 10);
        continue;
      }
      std::string text = InstructionText(line);
      // The cast keeps the comparison signed. Against the unsigned size() an index of -1 would be
      // converted to a huge value.
      if (text.empty() || index < 0 || index >= (long)cases.size()) continue;
      // Must join with the same separator as the loop over our decodings, or cases with more than
      // one instruction would differ in text alone.
      if (!ref[index].empty()) ref[index] += " | ";
      ref[index] += text;
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const char* t = cases[i].text;
    // For "=call 17" the expected text is "call 17", the part behind the sign. Such a text has to
    // be spelled just as llvm-mc prints it after blanks are collapsed, because it passes through
    // no assembler.
    std::string expected = t[0] == '=' ? std::string(t + 1) : ref[i];
    // An exact string comparison, so operand size, segment and the printed form of numbers all
    // count. The message encodes the case a second time to show its bytes, since the first result
    // was not kept.
    if (ours[i] != expected)
      problems.push_back("bit mode " + std::to_string(bitMode) + ", \"" + t + "\": ours [" +
                         Encode(cases[i].op.o).hex + "] decodes as \"" + ours[i] + "\", expected \"" +
                         expected + "\"");
  }
  return problems;
}

// Runs one list through the comparison and turns the outcome into test results. It must return
// void, as GTEST_SKIP and ASSERT_EQ leave it by a plain return. They end this function and not the
// test that called it, so a test with two lists still goes on to its second call.
void Check(const std::vector<McCase>& cases, int bitMode) {
  if (!HaveLlvmMc()) GTEST_SKIP() << "llvm-mc is not installed";
  // The whole list is decoded with one target, so a case built for another mode would be read
  // wrongly. This catches a forgotten third argument of Op, without which a case is 32-bit.
  for (const McCase& c : cases) ASSERT_EQ(c.op.o.bitMode, bitMode) << c.text;
  std::vector<std::string> problems = CompareWithLlvmMc(cases, bitMode);
  // ADD_FAILURE does not stop the test, so every entry is shown in one run.
  for (const std::string& p : problems) ADD_FAILURE() << p;
  std::printf("[ llvm-mc  ] %zu cases in bit mode %d, %zu mismatches\n", cases.size(), bitMode, problems.size());
}

// Codes.
enum : uint32_t {
  // The code picks the instruction, and Op takes it as its first argument together with a form
  // number. These values must agree with those the encoder knows: a wrong one encodes as some
  // other instruction or not at all, and shows up as a mismatch in every case that uses it.
  ADC = 0x40000005, ADD = 0x40000006, AND_ = 0x40000007, CMP = 0x40000049, OR_ = 0x40000220,
  SBB = 0x40000285, SUB = 0x40000318, XOR_ = 0x40000373, TEST = 0x40000330, MOV = 0x40000192,
  XCHG = 0x40000371, XADD = 0x40000370, CMPXCHG = 0x4000004E, INC = 0x40000103, DEC = 0x40000072,
  NOT_ = 0x40000212, NEG = 0x40000210, MUL = 0x4000019B, DIV = 0x40000073, IDIV = 0x40000100,
  IMUL = 0x40000101, BT = 0x40000014, BTC = 0x40000015, BTR = 0x40000016, BTS = 0x40000017,
  BSF = 0x40000011, BSR = 0x40000012, BSWAP = 0x40000013, RCL = 0x40000260, RCR = 0x40000261,
  // SAL and SHL have separate codes although they are the same operation. Their cases both expect
  // "shl", the only name the disassembler prints.
  ROL = 0x40000262, ROR = 0x40000263, SAL = 0x40000281, SAR = 0x40000282, SHL = 0x40000283,
  SHR = 0x40000284, SHLD = 0x4000030B, SHRD = 0x4000030C, MOVSX = 0x40000198, MOVZX = 0x4000019A,
  // Condition names have synonyms too: NGE is the same condition as L, and PO the same as NP. The
  // texts below therefore say cmovl, cmovnp and setl for CMOVNGE, CMOVPO and SETNGE.
  MOVSXD = 0x40000199, CMOVA = 0x4000002B, CMOVNGE = 0x4000003C, CMOVPO = 0x40000046,
  SETNGE = 0x40000302, SETE = 0x40000293, SETA = 0x40000299, CALL = 0x40000020, JMP = 0x40000141,
  JMPF = 0x40000142, JA = 0x40000120, JGE = 0x40000127, JNZ = 0x40000137, LOOPNE = 0x40000176,
  JECXZ = 0x4000013F, JCXZ = 0x4000013E, RET = 0x4000026D, RETF = 0x4000026E, INT_ = 0x40000107,
  ENTER = 0x40000080, PUSH = 0x4000024B, POP = 0x40000241, CBW = 0x40000022, CWDE = 0x40000023,
  CDQ = 0x40000053, CQO = 0x40000054, STOSW = 0x40000314, MOVSB = 0x40000194,
  SCASD = 0x40000288, STOSD = 0x40000315, PUSHFD = 0x4000024F, POPF = 0x40000244, LEAVE = 0x40000168,
  CPUID = 0x40000051, RDTSC = 0x40000266, SYSEXIT = 0x4000031C, SYSRET = 0x4000031D,
  // In Intel syntax CMPSD and MOVSD each name both a string instruction and an SSE2 instruction.
  // The cases below use these two codes with XMM operands, that is, for the SSE2 meaning.
  CMPSD = 0x4000004C, MOVSD = 0x40000196, LGDT = 0x4000016A, SIDT = 0x4000030D, SLDT = 0x4000030E,
  STR = 0x40000317, LLDT = 0x4000016C, SMSW = 0x4000030F, LMSW = 0x4000016D, VERR = 0x40000350,
  VERW = 0x40000351, INVLPG = 0x4000010A, CLFLUSH = 0x40000027, CMPXCHG8B = 0x4000004F,
  CMPXCHG16B = 0x40000050, PREFETCHT1 = 0x40000249, NOP = 0x40000211, LEA = 0x40000167,
  LDS = 0x40000162, LES = 0x40000164, LSS = 0x40000163, LFS = 0x40000165, LGS = 0x40000166,
  BOUND = 0x40000010, MOVNTI = 0x40000193, LAR = 0x40000161, LSL = 0x40000178, ARPL = 0x40000008,
  IN_ = 0x40000102, OUT_ = 0x40000221, AAM = 0x40000003, AAD = 0x40000002,
  FADD = 0x41000004, FMUL = 0x41000067, FSUB = 0x4100008F, FSUBR = 0x410000A2, FDIV = 0x4100002D,
  FDIVR = 0x41000040, FADDP = 0x41000005, FSUBRP = 0x410000A3, FDIVP = 0x4100002E,
  FCOM = 0x41000024, FCOMP = 0x41000025, FIADD = 0x41000006, FIMUL = 0x41000069,
  FIDIVR = 0x41000042, FICOMP = 0x41000045, FLD = 0x4100004D, FST = 0x41000087, FSTP = 0x41000088,
  FILD = 0x41000046, FIST = 0x4100004A, FISTP = 0x4100004B, FISTTP = 0x4100004C, FBLD = 0x41000007,
  // FSTCW and FNSTCW have codes of their own, as do FSTSW and FNSTSW. The first of each pair is
  // the second with a WAIT (9B) in front, so they share the opcode but differ by one byte.
  FBSTP = 0x41000008, FLDCW = 0x41000065, FSTCW = 0x41000089, FNSTCW = 0x4100008A,
  FLDENV = 0x41000066, FSTENV = 0x4100008B, FSAVE = 0x41000081, FRSTOR = 0x41000080,
  FXSAVE = 0x410000AD, FXRSTOR = 0x410000AC, FSTSW = 0x4100008D, FNSTSW = 0x4100008E,
  FXCH = 0x410000AB, FUCOM = 0x410000A6, FUCOMP = 0x410000A7, FCMOVB = 0x4100000C,
  FCMOVNBE = 0x41000022, FCOMI = 0x41000027, FUCOMIP = 0x4100002A, FFREE = 0x41000043,
  FLDPI = 0x41000061, FSQRT = 0x41000086, FINIT = 0x41000048, FNCLEX = 0x4100000B, EMMS = 0x41000001,
  VMPTRST = 0x41F00001, VMCLEAR = 0x41F00002, VMPTRLD = 0x41F00003, VMREAD = 0x41F00004,
  VMWRITE = 0x41F00005, VMLAUNCH = 0x41F00007, VMXON = 0x41F0000A,
};

// The second argument of Op is the operand form, as the cases show: 0 none, 1 register, 2 memory,
// 3 immediate, 4 far pointer, 5 relative target, 6 register and register, 7 register from memory,
// 8 memory from register, 9 register and immediate, 10 memory and immediate, 11 two immediates, 14
// to 16 two operands plus an immediate, 19 and 20 with a third register. In form 8 the register is
// still set by r1, although the text names it last.
TEST(EncLlvmMc, GeneralPurpose32) {
  // mem takes base, operand size, displacement and displacement size in bytes: (XREG_EBP, 4,
  // 0xFFFFFFF8, 1) is dword ptr [ebp-8], with -8 stored in one byte. sib takes base, index and
  // scale ahead of these: (XREG_EAX, XREG_ECX, 4, 1, 0x10, 1) is byte ptr [eax+4*ecx+0x10]. ESP as
  // index means no index, since that value of the index field is reserved for it. imm takes a
  // value and its size.
  const std::vector<McCase> cases = {
      {Op(ADD, 6).r1(XREG_ECX).r2(XREG_EDX), "add ecx, edx"},
      {Op(ADC, 6).r1(XREG_CL).r2(XREG_DL), "adc cl, dl"},
      {Op(SBB, 6).r1(XREG_CX).r2(XREG_DX), "sbb cx, dx"},
      {Op(SUB, 7).r1(XREG_ECX).mem(EBX_, 4), "sub ecx, dword ptr [ebx]"},
      {Op(AND_, 8).r1(XREG_ECX).mem(EBX_, 4, 0x11, 1), "and dword ptr [ebx+0x11], ecx"},
      {Op(OR_, 8).r1(XREG_DL).mem(BX_SI, 1, 0x1234, 2), "or byte ptr [bx+si+0x1234], dl"},
      {Op(XOR_, 9).r1(XREG_AL).imm(0x11, 1), "xor al, 0x11"},
      {Op(CMP, 9).r1(XREG_AX).imm(0x2211, 2), "cmp ax, 0x2211"},
      {Op(ADD, 9).r1(XREG_EAX).imm(0x11, 4), "add eax, 0x11"},
      {Op(ADD, 9).r1(XREG_ECX).imm(0x11223344, 4), "add ecx, 0x11223344"},
      {Op(ADD, 9).r1(XREG_ECX).imm(0x7F, 1), "add ecx, 0x7f"},
      {Op(SUB, 9).r1(XREG_BL).imm(0x81, 1), "sub bl, -127"},
      {Op(CMP, 10).mem(EBX_, 4).imm(0x11, 1), "cmp dword ptr [ebx], 0x11"},
      {Op(CMP, 10).mem(EBX_, 2).imm(0x1122, 2), "cmp word ptr [ebx], 0x1122"},
      {Op(AND_, 10).sib(XREG_EAX, XREG_ECX, 4, 1, 0x10, 1).imm(0x11, 1), "and byte ptr [eax+4*ecx+0x10], 0x11"},
      {Op(ADD, 10).mem(ABS32, 4, 0x1000, 4).seg(XREG_GS).imm(5, 4), "add dword ptr gs:[0x1000], 5"},
      {Op(TEST, 6).r1(XREG_ECX).r2(XREG_EDX), "test ecx, edx"},
      {Op(TEST, 8).r1(XREG_ECX).mem(EBX_, 4), "test dword ptr [ebx], ecx"},
      {Op(TEST, 9).r1(XREG_EAX).imm(5, 4), "test eax, 5"},
      {Op(TEST, 9).r1(XREG_DL).imm(5, 1), "test dl, 5"},
      {Op(TEST, 10).mem(EBX_, 2).imm(5, 2), "test word ptr [ebx], 5"},
      {Op(MOV, 6).r1(XREG_ECX).r2(XREG_EDX), "mov ecx, edx"},
      {Op(MOV, 6).r1(XREG_AH).r2(XREG_DL), "mov ah, dl"},
      {Op(MOV, 6).r1(XREG_ES).r2(XREG_CX), "mov es, ecx"},  // 8E C1 either way; llvm-mc prints the decoding with ECX
      {Op(MOV, 6).r1(XREG_ECX).r2(XREG_CR2), "mov ecx, cr2"},
      {Op(MOV, 6).r1(XREG_CR3).r2(XREG_EAX), "mov cr3, eax"},
      {Op(MOV, 6).r1(XREG_DR7).r2(XREG_EDX), "mov dr7, edx"},
      {Op(MOV, 6).r1(XREG_ESI).r2(XREG_DR6), "mov esi, dr6"},
      {Op(MOV, 7).r1(XREG_EAX).mem(ABS32, 4, 0x11223344, 4), "mov eax, dword ptr [0x11223344]"},
      {Op(MOV, 7).r1(XREG_AL).mem(ABS32, 1, 0x1000, 4).seg(XREG_FS), "mov al, byte ptr fs:[0x1000]"},
      {Op(MOV, 8).r1(XREG_AX).mem(ABS32, 2, 0x1000, 4), "mov word ptr [0x1000], ax"},
      {Op(MOV, 7).r1(XREG_ECX).mem(ABS32, 4, 0x11223344, 4), "mov ecx, dword ptr [0x11223344]"},
      {Op(MOV, 7).r1(XREG_ECX).mem(XREG_EBP, 4, 0xFFFFFFF8, 1), "mov ecx, dword ptr [ebp-8]"},
      {Op(MOV, 8).r1(XREG_EDX).mem(XREG_ECX, 4, 0x100, 4), "mov dword ptr [ecx+0x100], edx"},
      {Op(MOV, 8).r1(XREG_EAX).sib(XREG_ESP, XREG_ESP, 1, 4, 4, 1), "mov dword ptr [esp+4], eax"},
      {Op(MOV, 7).r1(XREG_EAX).mem(XREG_EBP, 4), "mov eax, dword ptr [ebp]"},
      {Op(MOV, 7).r1(XREG_EAX).mem(XREG_ESP, 4), "mov eax, dword ptr [esp]"},
      {Op(MOV, 7).r1(XREG_EAX).sib(XREG_EBP, XREG_ESI, 8, 4), "mov eax, dword ptr [ebp+8*esi]"},
      {Op(MOV, 7).r1(XREG_ES).mem(EBX_, 2), "mov es, word ptr [ebx]"},
      {Op(MOV, 8).r1(XREG_GS).mem(EBX_, 2), "mov word ptr [ebx], gs"},
      {Op(MOV, 9).r1(XREG_ECX).imm(0x11223344, 4), "mov ecx, 0x11223344"},
      {Op(MOV, 9).r1(XREG_BH).imm(5, 1), "mov bh, 5"},
      {Op(MOV, 9).r1(XREG_SI).imm(0x1234, 2), "mov si, 0x1234"},
      {Op(MOV, 10).mem(EBX_, 1).imm(5, 1), "mov byte ptr [ebx], 5"},
      {Op(MOV, 10).mem(ESI_, 4, 8, 1).imm(0x12345678, 4), "mov dword ptr [esi+8], 0x12345678"},
      {Op(XCHG, 6).r1(XREG_EAX).r2(XREG_ECX), "xchg eax, ecx"},
      {Op(XCHG, 6).r1(XREG_EDX).r2(XREG_EAX), "xchg edx, eax"},
      {Op(XCHG, 6).r1(XREG_AX).r2(XREG_CX), "xchg ax, cx"},
      {Op(XCHG, 6).r1(XREG_AL).r2(XREG_CL), "xchg al, cl"},
      {Op(XCHG, 6).r1(XREG_ECX).r2(XREG_EDX), "xchg ecx, edx"},
      {Op(XCHG, 7).r1(XREG_ECX).mem(EBX_, 4), "xchg ecx, dword ptr [ebx]"},
      {Op(XADD, 6).r1(XREG_ECX).r2(XREG_EDX), "xadd ecx, edx"},
      {Op(XADD, 8).r1(XREG_CL).mem(EBX_, 1), "xadd byte ptr [ebx], cl"},
      {Op(CMPXCHG, 6).r1(XREG_CX).r2(XREG_DX), "cmpxchg cx, dx"},
      {Op(CMPXCHG, 8).r1(XREG_ECX).mem(EBX_, 4), "cmpxchg dword ptr [ebx], ecx"},
      {Op(INC, 1).r1(XREG_ECX), "inc ecx"},
      {Op(INC, 2).mem(EBX_, 2), "inc word ptr [ebx]"},
      {Op(DEC, 1).r1(XREG_CL), "dec cl"},
      {Op(NOT_, 1).r1(XREG_ECX), "not ecx"},
      {Op(NOT_, 2).mem(EBX_, 1), "not byte ptr [ebx]"},
      {Op(NEG, 2).mem(EBX_, 4), "neg dword ptr [ebx]"},
      {Op(MUL, 1).r1(XREG_ECX), "mul ecx"},
      {Op(DIV, 1).r1(XREG_CX), "div cx"},
      {Op(IDIV, 2).mem(EBX_, 4), "idiv dword ptr [ebx]"},
      {Op(IMUL, 1).r1(XREG_ECX), "imul ecx"},
      {Op(IMUL, 6).r1(XREG_ECX).r2(XREG_EDX), "imul ecx, edx"},
      {Op(IMUL, 7).r1(XREG_CX).mem(EBX_, 2), "imul cx, word ptr [ebx]"},
      {Op(IMUL, 9).r1(XREG_ECX).imm(0x11, 1), "imul ecx, ecx, 0x11"},
      {Op(IMUL, 9).r1(XREG_ECX).imm(0x1111, 4), "imul ecx, ecx, 0x1111"},
      {Op(IMUL, 14).r1(XREG_ECX).r2(XREG_EDX).imm(3, 1), "imul ecx, edx, 3"},
      {Op(IMUL, 14).r1(XREG_CX).r2(XREG_DX).imm(300, 2), "imul cx, dx, 300"},
      {Op(IMUL, 15).r1(XREG_ECX).mem(EBX_, 4).imm(0x11223344, 4), "imul ecx, dword ptr [ebx], 0x11223344"},
      {Op(BT, 6).r1(XREG_ECX).r2(XREG_EDX), "bt ecx, edx"},
      {Op(BTC, 8).r1(XREG_ECX).mem(EBX_, 4), "btc dword ptr [ebx], ecx"},
      {Op(BTR, 9).r1(XREG_CX).imm(3, 1), "btr cx, 3"},
      {Op(BTS, 10).mem(EBX_, 2).imm(5, 1), "bts word ptr [ebx], 5"},
      {Op(BSF, 6).r1(XREG_ECX).r2(XREG_EDX), "bsf ecx, edx"},
      {Op(BSR, 7).r1(XREG_CX).mem(EBX_, 2), "bsr cx, word ptr [ebx]"},
      {Op(BSWAP, 1).r1(XREG_EDI), "bswap edi"},
      {Op(SHL, 9).r1(XREG_ECX).imm(1, 1), "shl ecx, 1"},
      {Op(SHL, 9).r1(XREG_ECX).imm(2, 1), "shl ecx, 2"},
      {Op(SAL, 9).r1(XREG_DL).imm(3, 1), "shl dl, 3"},
      {Op(SAR, 6).r1(XREG_ECX).r2(XREG_CL), "sar ecx, cl"},
      {Op(SHR, 6).r1(XREG_AX).r2(XREG_CL), "shr ax, cl"},
      {Op(ROL, 8).r1(XREG_CL).mem(EBX_, 1), "rol byte ptr [ebx], cl"},
      {Op(ROR, 10).mem(EBX_, 4).imm(3, 1), "ror dword ptr [ebx], 3"},
      {Op(RCL, 10).mem(EBX_, 2).imm(1, 1), "rcl word ptr [ebx], 1"},
      {Op(RCR, 9).r1(XREG_BL).imm(1, 1), "rcr bl, 1"},
      {Op(SHLD, 14).r1(XREG_ECX).r2(XREG_EDX).imm(4, 1), "shld ecx, edx, 4"},
      {Op(SHLD, 16).mem(EBX_, 4).r1(XREG_ECX).imm(4, 1), "shld dword ptr [ebx], ecx, 4"},
      {Op(SHRD, 19).r1(XREG_CX).r2(XREG_DX).r3(XREG_CL), "shrd cx, dx, cl"},
      {Op(SHRD, 20).mem(EBX_, 4).r1(XREG_ECX).r3(XREG_CL), "shrd dword ptr [ebx], ecx, cl"},
      {Op(MOVSX, 6).r1(XREG_ECX).r2(XREG_DL), "movsx ecx, dl"},
      {Op(MOVSX, 6).r1(XREG_ECX).r2(XREG_DX), "movsx ecx, dx"},
      {Op(MOVZX, 6).r1(XREG_CX).r2(XREG_DL), "movzx cx, dl"},
      {Op(MOVZX, 7).r1(XREG_ECX).mem(EBX_, 1), "movzx ecx, byte ptr [ebx]"},
      {Op(MOVSX, 7).r1(XREG_ECX).mem(EBX_, 2), "movsx ecx, word ptr [ebx]"},
      {Op(CMOVA, 6).r1(XREG_ECX).r2(XREG_EDX), "cmova ecx, edx"},
      {Op(CMOVNGE, 7).r1(XREG_ECX).mem(EBX_, 4), "cmovl ecx, dword ptr [ebx]"},
      {Op(CMOVPO, 6).r1(XREG_AX).r2(XREG_BX), "cmovnp ax, bx"},
      {Op(SETNGE, 1).r1(XREG_CL), "setl cl"},
      {Op(SETE, 2).mem(EBX_, 1), "sete byte ptr [ebx]"},
      {Op(SETA, 1).r1(XREG_AH), "seta ah"},
      {Op(CALL, 1).r1(XREG_ECX), "call ecx"},
      {Op(CALL, 2).mem(EBX_, 4), "call dword ptr [ebx]"},
      {Op(CALL, 5).imm(0x11, 4), "=call 17"},
      {Op(JMP, 1).r1(XREG_EAX), "jmp eax"},
      {Op(JMP, 2).mem(EBX_, 4, 4, 1), "jmp dword ptr [ebx+4]"},
      {Op(JMP, 5).imm(0x11, 1), "=jmp 17"},
      {Op(JMP, 5).imm(0x11, 4), "=jmp 17"},
      {Op(JMPF, 4).imm(0x2211, 2).disp(0x88776655, 4), "ljmp 0x2211, 0x88776655"},
      {Op(JMPF, 2).mem(EBX_, 4), "ljmp dword ptr [ebx]"},
      {Op(JA, 5).imm(0x11, 1), "=ja 17"},
      {Op(JGE, 5).imm(0x11, 4), "=jge 17"},
      {Op(JNZ, 5).imm(0xFFFFFFF0, 4), "=jne -16"},
      {Op(LOOPNE, 5).imm(0x11, 1), "=loopne 17"},
      {Op(JECXZ, 5).imm(0x11, 1), "=jecxz 17"},
      {Op(JCXZ, 5).imm(0x11, 1), "=jcxz 17"},
      {Op(RET, 0), "ret"},
      {Op(RET, 3).imm(8, 2), "ret 8"},
      {Op(RETF, 0), "retf"},
      {Op(INT_, 3).imm(0x21, 1), "int 0x21"},
      {Op(INT_, 3).imm(3, 1), "int3"},
      {Op(ENTER, 11).imm(0x10, 2).imm2(2, 1), "enter 16, 2"},
      {Op(PUSH, 1).r1(XREG_ECX), "push ecx"},
      {Op(PUSH, 1).r1(XREG_CX), "push cx"},
      {Op(PUSH, 1).r1(XREG_FS), "push fs"},
      {Op(PUSH, 1).r1(XREG_DS), "push ds"},
      {Op(POP, 1).r1(XREG_GS), "pop gs"},
      {Op(POP, 1).r1(XREG_SS), "pop ss"},
      {Op(POP, 1).r1(XREG_EDI), "pop edi"},
      {Op(PUSH, 2).mem(EBX_, 4), "push dword ptr [ebx]"},
      {Op(PUSH, 2).mem(EBX_, 2), "push word ptr [ebx]"},
      {Op(POP, 2).mem(EBX_, 4), "pop dword ptr [ebx]"},
      {Op(PUSH, 3).imm(0x11, 1), "push 0x11"},
      {Op(PUSH, 3).imm(0x11223344, 4), "push 0x11223344"},
      {Op(CBW, 0), "cbw"},
      {Op(CWDE, 0), "cwde"},
      {Op(CDQ, 0), "cdq"},
      {Op(STOSW, 0), "stosw"},
      {Op(STOSD, 0).rep(0xF3), "rep stosd"},
      {Op(MOVSB, 0).rep(0xF3), "rep movsb"},
      {Op(SCASD, 0).rep(0xF2), "repne scasd"},
      {Op(PUSHFD, 0), "pushfd"},
      {Op(POPF, 0), "popf"},
      {Op(LEAVE, 0), "leave"},
      {Op(CPUID, 0), "cpuid"},
      {Op(RDTSC, 0), "rdtsc"},
      {Op(AAM, 3).imm(16, 1), "aam 16"},
      {Op(AAD, 0), "aad"},
      {Op(CMPSD, 14).r1(XREG_XMM1).r2(XREG_XMM2).imm(3, 1), "cmpsd xmm1, xmm2, 3"},
      {Op(CMPSD, 15).r1(XREG_XMM1).mem(EBX_, 8).imm(1, 1), "cmpsd xmm1, qword ptr [ebx], 1"},
      {Op(MOVSD, 6).r1(XREG_XMM2).r2(XREG_XMM0), "movsd xmm2, xmm0"},
      {Op(MOVSD, 7).r1(XREG_XMM2).mem(EBX_, 8).seg(XREG_FS), "movsd xmm2, qword ptr fs:[ebx]"},
      {Op(MOVSD, 8).r1(XREG_XMM5).mem(XREG_ECX, 8, 8, 1), "movsd qword ptr [ecx+8], xmm5"},
      {Op(LGDT, 2).mem(EBX_, 6), "lgdt [ebx]"},
      {Op(SIDT, 2).mem(EBX_, 6), "sidt [ebx]"},
      {Op(SLDT, 1).r1(XREG_CX), "sldt cx"},
      {Op(SLDT, 1).r1(XREG_ECX), "sldt ecx"},
      {Op(STR, 2).mem(EBX_, 2), "str word ptr [ebx]"},
      {Op(LLDT, 1).r1(XREG_AX), "lldt ax"},
      {Op(SMSW, 1).r1(XREG_EAX), "smsw eax"},
      {Op(LMSW, 2).mem(EBX_, 2), "lmsw word ptr [ebx]"},
      {Op(VERR, 1).r1(XREG_CX), "verr cx"},
      {Op(VERW, 2).mem(EBX_, 2), "verw word ptr [ebx]"},
      {Op(INVLPG, 2).mem(EBX_, 1), "invlpg byte ptr [ebx]"},
      {Op(CLFLUSH, 2).mem(EBX_, 1), "clflush byte ptr [ebx]"},
      {Op(CMPXCHG8B, 2).mem(EBX_, 8), "cmpxchg8b qword ptr [ebx]"},
      {Op(PREFETCHT1, 2).mem(EBX_, 1), "prefetcht1 byte ptr [ebx]"},
      {Op(NOP, 1).r1(XREG_ECX), "nop ecx"},
      {Op(NOP, 2).mem(EBX_, 2), "nop word ptr [ebx]"},
      {Op(LEA, 7).r1(XREG_ECX).sib(XREG_EBX, XREG_EAX, 2, 0, 4, 1), "lea ecx, [ebx+2*eax+4]"},
      {Op(LEA, 7).r1(XREG_CX).mem(EBX_, 0), "lea cx, [ebx]"},
      {Op(LDS, 7).r1(XREG_ECX).mem(EBX_, 6), "lds ecx, [ebx]"},
      {Op(LES, 7).r1(XREG_CX).mem(EBX_, 4), "les cx, [ebx]"},
      {Op(LSS, 7).r1(XREG_ECX).mem(EBX_, 6), "lss ecx, [ebx]"},
      {Op(LFS, 7).r1(XREG_ECX).mem(EBX_, 6), "lfs ecx, [ebx]"},
      {Op(LGS, 7).r1(XREG_ECX).mem(EBX_, 6), "lgs ecx, [ebx]"},
      {Op(BOUND, 7).r1(XREG_ECX).mem(EBX_, 4), "bound ecx, dword ptr [ebx]"},
      {Op(MOVNTI, 8).r1(XREG_ECX).mem(EBX_, 4), "movnti dword ptr [ebx], ecx"},
      {Op(LAR, 6).r1(XREG_ECX).r2(XREG_EDX), "lar ecx, edx"},
      {Op(LSL, 7).r1(XREG_ECX).mem(EBX_, 2), "lsl ecx, word ptr [ebx]"},
      {Op(ARPL, 6).r1(XREG_CX).r2(XREG_DX), "arpl cx, dx"},
      {Op(ARPL, 8).r1(XREG_CX).mem(EBX_, 2), "arpl word ptr [ebx], cx"},
      {Op(IN_, 6).r1(XREG_AL).r2(XREG_DX), "in al, dx"},
      {Op(IN_, 9).r1(XREG_EAX).imm(0x11, 1), "in eax, 0x11"},
      {Op(OUT_, 6).r1(XREG_AX).r2(XREG_DX), "out dx, ax"},
      {Op(OUT_, 9).r1(XREG_AL).imm(0x11, 1), "out 0x11, al"},
  };
  // Immediates are printed signed, which is why 0x81 in a byte is written as -127 (129 - 256). The
  // branch texts give the displacement itself, 0x11 as 17 and 0xFFFFFFF0 as -16. They do not tell
  // its width: JMP with one byte and with four bytes both read "jmp 17".
  Check(cases, 32);
}

// In 16-bit mode the size prefixes change their meaning: 32-bit operands need 66 and 32-bit
// addresses need 67, while the 16-bit ones need neither. The list mixes both kinds, so a prefix
// missing or added by mistake prints another register or address.
TEST(EncLlvmMc, GeneralPurpose16) {
  // The bare address [0x1234] and [bp+4] share the value 6 in the rm field and are told apart by
  // the mod field alone. BP without a displacement cannot be encoded as such, because that pattern
  // means the bare 16-bit address.
  const std::vector<McCase> cases = {
      {Op(ADD, 6, 16).r1(XREG_CX).r2(XREG_DX), "add cx, dx"},
      {Op(ADD, 6, 16).r1(XREG_ECX).r2(XREG_EDX), "add ecx, edx"},
      {Op(ADD, 9, 16).r1(XREG_EAX).imm(0x11, 4), "add eax, 0x11"},
      {Op(MOV, 7, 16).r1(XREG_AX).mem(BX_SI, 2), "mov ax, word ptr [bx+si]"},
      {Op(MOV, 7, 16).r1(XREG_EAX).mem(EBX_, 4), "mov eax, dword ptr [ebx]"},
      {Op(MOV, 7, 16).r1(XREG_AX).mem(0x1B070106, 2, 0x1234, 2), "mov ax, word ptr [0x1234]"},
      {Op(MOV, 8, 16).r1(XREG_CL).mem(0x1B090106, 1, 4, 1), "mov byte ptr [bp+4], cl"},
      {Op(MOV, 8, 16).r1(XREG_CL).mem(BP_DI, 1), "mov byte ptr [bp+di], cl"},
      {Op(MOV, 10, 16).mem(BX_SI, 4).imm(5, 4), "mov dword ptr [bx+si], 5"},
      {Op(INC, 1, 16).r1(XREG_ECX), "inc ecx"},
      {Op(BSWAP, 1, 16).r1(XREG_ECX), "bswap ecx"},
      {Op(MOVZX, 6, 16).r1(XREG_EAX).r2(XREG_DL), "movzx eax, dl"},
      {Op(PUSH, 1, 16).r1(XREG_ECX), "push ecx"},
      {Op(PUSH, 3, 16).imm(0x1234, 2), "push 0x1234"},
      {Op(CALL, 1, 16).r1(XREG_CX), "call cx"},
      {Op(CALL, 5, 16).imm(0x11, 2), "=call 17"},
      {Op(JMP, 5, 16).imm(0x11, 4), "=jmp 17"},
      {Op(JNZ, 5, 16).imm(0x11, 2), "=jne 17"},
      {Op(JCXZ, 5, 16).imm(0x11, 1), "=jcxz 17"},
      {Op(JECXZ, 5, 16).imm(0x11, 1), "=jecxz 17"},
      {Op(RET, 3, 16).imm(8, 2), "ret 8"},
      // CBW and CWDE are left out here: llvm-mc 14 decodes 98 in 16-bit mode
      // as CWDE (its own assembler writes 98 for CBW); the byte tests hold them.
      {Op(STOSD, 0, 16).rep(0xF3), "rep stosd"},
      {Op(LGDT, 2, 16).mem(EBX_, 6), "lgdt [ebx]"},
      {Op(INVLPG, 2, 16).mem(EBX_, 1), "invlpg byte ptr [ebx]"},
      {Op(CLFLUSH, 2, 16).mem(EBX_, 1), "clflush byte ptr [ebx]"},
      {Op(CMPXCHG8B, 2, 16).mem(ESI_, 8), "cmpxchg8b qword ptr [esi]"},
      {Op(SIDT, 2, 16).mem(BX_SI, 6), "sidt [bx+si]"},
      {Op(VERR, 1, 16).r1(XREG_CX), "verr cx"},
      {Op(MOVSD, 7, 16).r1(XREG_XMM1).mem(EBX_, 8), "movsd xmm1, qword ptr [ebx]"},
      {Op(LEA, 7, 16).r1(XREG_AX).mem(EBX_, 0, 4, 1), "lea ax, [ebx+4]"},
  };
  // Mode 16 selects both the code16 target for our bytes and the .code16 line in the reference.
  // Each case above has to pass 16 to Op, or the mode check stops the run before llvm-mc is
  // started.
  Check(cases, 16);
}

// 64-bit operands and the registers R8 to R15 depend on the REX prefix, whose bits are separate
// for the register, index and base fields. The MOV of R12 from [r13+8*r14+0x10] needs all three
// extension bits at once; losing one would print a low register in its place.
TEST(EncLlvmMc, GeneralPurpose64) {
  // Two cases here have a tempting wrong encoding. XCHG EAX, EAX must not become 90, which is NOP
  // in this mode and leaves the upper half of RAX alone. The absolute address 0x1000 needs a SIB
  // byte, because the short pattern used in 32-bit mode is relative to RIP here.
  const std::vector<McCase> cases = {
      {Op(ADD, 6, 64).r1(XREG_RCX).r2(XREG_RDX), "add rcx, rdx"},
      {Op(ADD, 6, 64).r1(XREG_R9).r2(XREG_R10), "add r9, r10"},
      {Op(ADD, 9, 64).r1(XREG_RAX).imm(0x11, 4), "add rax, 0x11"},
      {Op(ADD, 9, 64).r1(XREG_R9).imm(0x11, 4), "add r9, 0x11"},
      {Op(SUB, 7, 64).r1(XREG_RCX).mem(XREG_RAX, 8), "sub rcx, qword ptr [rax]"},
      {Op(MOV, 9, 64).r1(XREG_RAX).imm(0x1122334455667788ull, 8), "movabs rax, 0x1122334455667788"},
      {Op(MOV, 7, 64).r1(XREG_R12).sib(XREG_R13, XREG_R14, 8, 8, 0x10, 1), "mov r12, qword ptr [r13+8*r14+0x10]"},
      {Op(MOV, 7, 64).r1(XREG_EAX).mem(ABS32, 4, 0x1000, 4), "mov eax, dword ptr [0x1000]"},
      {Op(MOV, 6, 64).r1(XREG_RCX).r2(XREG_FS), "mov rcx, fs"},
      {Op(XCHG, 6, 64).r1(XREG_R9).r2(XREG_RAX), "xchg r9, rax"},
      {Op(XCHG, 6, 64).r1(XREG_RAX).r2(XREG_RDX), "xchg rax, rdx"},
      {Op(XCHG, 6, 64).r1(XREG_EAX).r2(XREG_EAX), "xchg eax, eax"},
      {Op(TEST, 9, 64).r1(XREG_RAX).imm(5, 4), "test rax, 5"},
      {Op(IMUL, 15, 64).r1(XREG_R9).mem(XREG_RAX, 8).imm(2, 1), "imul r9, qword ptr [rax], 2"},
      {Op(SAR, 9, 64).r1(XREG_RCX).imm(1, 1), "sar rcx, 1"},
      {Op(SAR, 9, 64).r1(XREG_RCX).imm(3, 1), "sar rcx, 3"},
      {Op(SHLD, 14, 64).r1(XREG_R9).r2(XREG_RDX).imm(4, 1), "shld r9, rdx, 4"},
      {Op(BSWAP, 1, 64).r1(XREG_R9), "bswap r9"},
      {Op(MOVSXD, 6, 64).r1(XREG_RCX).r2(XREG_EDX), "movsxd rcx, edx"},
      {Op(MOVZX, 7, 64).r1(XREG_RCX).mem(XREG_RBX, 2), "movzx rcx, word ptr [rbx]"},
      {Op(BT, 9, 64).r1(XREG_R8).imm(3, 1), "bt r8, 3"},
      {Op(NEG, 1, 64).r1(XREG_R15), "neg r15"},
      {Op(PUSH, 1, 64).r1(XREG_R9), "push r9"},
      {Op(POP, 1, 64).r1(XREG_RBX), "pop rbx"},
      {Op(CALL, 2, 64).mem(XREG_RAX, 8), "call qword ptr [rax]"},
      {Op(LEA, 7, 64).r1(XREG_RCX).mem(XREG_RSP, 0, 8, 1), "lea rcx, [rsp+8]"},
      {Op(LSS, 7, 64).r1(XREG_RCX).mem(XREG_RBX, 10), "lss rcx, [rbx]"},
      {Op(CMPXCHG16B, 2, 64).mem(XREG_RBX, 16), "cmpxchg16b xmmword ptr [rbx]"},
      {Op(CQO, 0, 64), "cqo"},
      {Op(SYSEXIT, 0, 64), "sysexitq"},
      {Op(SYSRET, 0, 64), "sysret"},
      {Op(JECXZ, 5, 64).imm(0x11, 1), "=jecxz 17"},
  };
  // An immediate of four bytes is sign-extended to 64 bits, as in the ADD and TEST cases with RAX.
  // Only MOV to a register carries a full eight bytes, which llvm-mc prints as movabs.
  Check(cases, 64);
}

// The arithmetic instructions are tried with ST0 as destination and as source, since the two
// directions use different opcode bytes. For FSUB, FSUBR, FDIV and FDIVR the reg fields are also
// swapped between the directions: D8 E0+i is FSUB ST, ST(i), but DC E0+i is FSUBR ST(i), ST.
TEST(EncLlvmMc, X87) {
  // In the waiting forms such as FSTCW, 9B is an instruction of its own, so a segment prefix must
  // follow it: FS belongs in 9B 64 D9, as in 64 9B D9 it would apply to the WAIT. The cases with a
  // segment fail if that order is reversed.
  const std::vector<McCase> cases = {
      {Op(FADD, 2).mem(EBX_, 4), "fadd dword ptr [ebx]"},
      {Op(FADD, 2).mem(EBX_, 8).seg(XREG_FS), "fadd qword ptr fs:[ebx]"},
      {Op(FMUL, 6).r1(XREG_ST0).r2(XREG_ST3), "fmul st, st(3)"},
      {Op(FMUL, 6).r1(XREG_ST3).r2(XREG_ST0), "fmul st(3), st"},
      {Op(FSUB, 6).r1(XREG_ST0).r2(XREG_ST3), "fsub st, st(3)"},
      {Op(FSUB, 6).r1(XREG_ST3).r2(XREG_ST0), "fsub st(3), st"},
      {Op(FSUBR, 6).r1(XREG_ST0).r2(XREG_ST3), "fsubr st, st(3)"},
      {Op(FSUBR, 6).r1(XREG_ST3).r2(XREG_ST0), "fsubr st(3), st"},
      {Op(FDIV, 6).r1(XREG_ST0).r2(XREG_ST3), "fdiv st, st(3)"},
      {Op(FDIV, 6).r1(XREG_ST3).r2(XREG_ST0), "fdiv st(3), st"},
      {Op(FDIVR, 6).r1(XREG_ST0).r2(XREG_ST3), "fdivr st, st(3)"},
      {Op(FDIVR, 6).r1(XREG_ST3).r2(XREG_ST0), "fdivr st(3), st"},
      {Op(FDIVR, 2).mem(EBX_, 8), "fdivr qword ptr [ebx]"},
      {Op(FADDP, 0), "faddp"},
      {Op(FADDP, 6).r1(XREG_ST3).r2(XREG_ST0), "faddp st(3), st"},
      {Op(FSUBRP, 6).r1(XREG_ST3).r2(XREG_ST0), "fsubrp st(3), st"},
      {Op(FDIVP, 0), "fdivp"},
      {Op(FDIVP, 6).r1(XREG_ST3).r2(XREG_ST0), "fdivp st(3), st"},
      {Op(FCOM, 0), "fcom"},
      {Op(FCOM, 1).r1(XREG_ST3), "fcom st(3)"},
      {Op(FCOMP, 2).mem(EBX_, 4), "fcomp dword ptr [ebx]"},
      {Op(FIADD, 2).mem(EBX_, 2), "fiadd word ptr [ebx]"},
      {Op(FIMUL, 2).mem(EBX_, 4), "fimul dword ptr [ebx]"},
      {Op(FIDIVR, 2).mem(EBX_, 2), "fidivr word ptr [ebx]"},
      {Op(FICOMP, 2).mem(EBX_, 4), "ficomp dword ptr [ebx]"},
      {Op(FLD, 2).mem(XREG_EBP, 8, 0xFFFFFFF8, 1), "fld qword ptr [ebp-8]"},
      {Op(FLD, 2).mem(EBX_, 10), "fld tbyte ptr [ebx]"},
      {Op(FLD, 1).r1(XREG_ST3), "fld st(3)"},
      {Op(FST, 2).mem(EBX_, 4), "fst dword ptr [ebx]"},
      {Op(FST, 1).r1(XREG_ST3), "fst st(3)"},
      {Op(FSTP, 2).mem(EBX_, 10), "fstp tbyte ptr [ebx]"},
      {Op(FSTP, 1).r1(XREG_ST1), "fstp st(1)"},
      {Op(FILD, 2).mem(EBX_, 2), "fild word ptr [ebx]"},
      {Op(FILD, 2).mem(EBX_, 8), "fild qword ptr [ebx]"},
      {Op(FIST, 2).mem(EBX_, 4), "fist dword ptr [ebx]"},
      {Op(FISTP, 2).mem(EBX_, 8), "fistp qword ptr [ebx]"},
      {Op(FISTTP, 2).mem(EBX_, 8), "fisttp qword ptr [ebx]"},
      {Op(FISTTP, 2).mem(EBX_, 2), "fisttp word ptr [ebx]"},
      {Op(FBLD, 2).mem(EBX_, 10), "fbld tbyte ptr [ebx]"},
      {Op(FBSTP, 2).mem(EBX_, 10), "fbstp tbyte ptr [ebx]"},
      {Op(FLDCW, 2).mem(EBX_, 2), "fldcw word ptr [ebx]"},
      {Op(FSTCW, 2).mem(EBX_, 2), "fstcw word ptr [ebx]"},
      {Op(FSTCW, 2).mem(EBX_, 2).seg(XREG_FS), "fstcw word ptr fs:[ebx]"},
      {Op(FNSTCW, 2).mem(EBX_, 2).seg(XREG_FS), "fnstcw word ptr fs:[ebx]"},
      {Op(FLDENV, 2).mem(EBX_, 28), "fldenv [ebx]"},
      {Op(FSTENV, 2).mem(EBX_, 28).seg(XREG_GS), "fstenv gs:[ebx]"},
      {Op(FSAVE, 2).mem(EBX_, 108), "fsave [ebx]"},
      {Op(FRSTOR, 2).mem(EBX_, 108), "frstor [ebx]"},
      {Op(FXSAVE, 2).mem(EBX_, 512), "fxsave [ebx]"},
      {Op(FXRSTOR, 2).mem(EBX_, 512), "fxrstor [ebx]"},
      {Op(FSTSW, 1).r1(XREG_AX), "fstsw ax"},
      {Op(FNSTSW, 1).r1(XREG_AX), "fnstsw ax"},
      {Op(FSTSW, 2).mem(EBX_, 2).seg(XREG_ES), "fstsw word ptr es:[ebx]"},
      {Op(FNSTSW, 2).mem(EBX_, 2), "fnstsw word ptr [ebx]"},
      {Op(FXCH, 0), "fxch"},
      {Op(FXCH, 1).r1(XREG_ST3), "fxch st(3)"},
      {Op(FUCOM, 1).r1(XREG_ST2), "fucom st(2)"},
      {Op(FUCOMP, 0), "fucomp"},
      {Op(FCMOVB, 6).r1(XREG_ST0).r2(XREG_ST3), "fcmovb st, st(3)"},
      {Op(FCMOVNBE, 6).r1(XREG_ST0).r2(XREG_ST5), "fcmovnbe st, st(5)"},
      {Op(FCOMI, 6).r1(XREG_ST0).r2(XREG_ST3), "fcomi st, st(3)"},
      {Op(FUCOMIP, 6).r1(XREG_ST0).r2(XREG_ST3), "fucomip st, st(3)"},
      {Op(FFREE, 1).r1(XREG_ST3), "ffree st(3)"},
      {Op(FLDPI, 0), "fldpi"},
      {Op(FSQRT, 0), "fsqrt"},
      {Op(FINIT, 0), "finit"},
      {Op(FNCLEX, 0), "fnclex"},
      {Op(EMMS, 0), "emms"},
  };
  // The memory size chooses the opcode for the same code: FLD has different ones for 4, 8 and 10
  // bytes, and FILD for 2 and 8. Forms without operands rely on the implied ST(1), as in FADDP and
  // FXCH.
  Check(cases, 32);
}

// Joins the WAIT rule with 16-bit mode, where [ebx] needs the address-size prefix 67. This prefix
// too must stand behind the 9B, next to the instruction that it is meant for.
TEST(EncLlvmMc, X87And16BitAddressing) {
  // FSTENV is given 14 bytes here and 28 in the 32-bit list, as the environment image is smaller
  // with a 16-bit operand size.
  const std::vector<McCase> cases = {
      {Op(FADD, 2, 16).mem(EBX_, 4), "fadd dword ptr [ebx]"},
      {Op(FLD, 2, 16).mem(BX_SI, 8), "fld qword ptr [bx+si]"},
      {Op(FSTCW, 2, 16).mem(EBX_, 2), "fstcw word ptr [ebx]"},
      {Op(FSTCW, 2, 16).mem(EBX_, 2).seg(XREG_FS), "fstcw word ptr fs:[ebx]"},
      {Op(FSAVE, 2, 16).mem(EBX_, 108).seg(XREG_GS), "fsave gs:[ebx]"},
      {Op(FSTSW, 2, 16).mem(BX_SI, 2).seg(XREG_SS), "fstsw word ptr ss:[bx+si]"},
      {Op(FSTENV, 2, 16).mem(BX_SI, 14), "fstenv [bx+si]"},
      {Op(FXSAVE, 2, 16).mem(ESI_, 512), "fxsave [esi]"},
      {Op(VMPTRLD, 2, 16).mem(EBX_, 8), "vmptrld qword ptr [ebx]"},
  };
  Check(cases, 16);
}

// VMPTRLD, VMPTRST, VMCLEAR and VMXON all take an eight-byte memory operand, in every mode,
// because it holds or points to a physical address. Some of them differ only in their mandatory
// prefix, so a wrong prefix decodes as one of the others.
TEST(EncLlvmMc, Vmx) {
  // Form 8 has opposite directions for the two instructions. VMREAD writes memory and its register
  // names the field, so the text puts memory first; VMWRITE reads memory and has the register
  // first, although both cases are built by the same calls.
  const std::vector<McCase> cases = {
      {Op(VMPTRST, 2).mem(EBX_, 8), "vmptrst qword ptr [ebx]"},
      {Op(VMPTRLD, 2).mem(EBX_, 8), "vmptrld qword ptr [ebx]"},
      {Op(VMCLEAR, 2).mem(EBX_, 8).seg(XREG_FS), "vmclear qword ptr fs:[ebx]"},
      {Op(VMXON, 2).mem(ESI_, 8, 4, 1), "vmxon qword ptr [esi+4]"},
      {Op(VMREAD, 6).r1(XREG_ECX).r2(XREG_EDX), "vmread ecx, edx"},
      {Op(VMREAD, 8).r1(XREG_ECX).mem(EBX_, 4), "vmread dword ptr [ebx], ecx"},
      {Op(VMWRITE, 6).r1(XREG_ECX).r2(XREG_EDX), "vmwrite ecx, edx"},
      {Op(VMWRITE, 8).r1(XREG_ECX).mem(EBX_, 4), "vmwrite ecx, dword ptr [ebx]"},
      {Op(VMLAUNCH, 0), "vmlaunch"},
  };
  Check(cases, 32);
  // A list of its own, as Check accepts one bit mode per call. In 64-bit mode VMREAD and VMWRITE
  // work on 64-bit operands by default, which is why the cases use RCX, RDX and R9.
  const std::vector<McCase> cases64 = {
      {Op(VMREAD, 6, 64).r1(XREG_RCX).r2(XREG_RDX), "vmread rcx, rdx"},
      {Op(VMWRITE, 8, 64).r1(XREG_R9).mem(XREG_RBX, 8), "vmwrite r9, qword ptr [rbx]"},
      {Op(VMPTRST, 2, 64).mem(XREG_RAX, 8), "vmptrst qword ptr [rax]"},
  };
  Check(cases64, 64);
}

}  // namespace
