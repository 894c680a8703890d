// The further statement forms (multiplication and division pairs, IMUL
// forms, double shifts, ports, ENTER, far branches, system registers, x87)
// against llvm-mc, the encodings where {load}/{store} or the operand size
// of segment registers matter against GNU as byte for byte, and every
// statement's bytes decoded again by the disassembler's decoder into the
// operand block ZASM made.
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "dzasm/decoder.h"
#include "foundation/errorlist.h"
#include "x86/insn.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/tree.h"

namespace {

// Links a ZASM statement to assembler text for the same instruction. The tests join the rows, in
// table order, into two sources, assemble each and compare by position, so the order of the rows
// is the link between a statement, its reference text and its place in both results.
struct Row {
  // One statement in ZASM's notation, without indentation or line end; the tests or OneFunction
  // add what surrounds it. It also labels a failed comparison.
  const char* zasm;
  // The same instruction in Intel syntax. Rows meant for GNU as may begin with {load}, which picks
  // between two encodings of one instruction.
  const char* intel;
};

// Data of the x87 sizes besides the common head.
const std::string kX87Head = std::string(kHead) + ".data\n{\n8.° d\n4.° fl\n8° q8\n10.° t\n}\n";

// Assembles the rows into one function and compares llvm-objdump's text of
// ZASM's object with that of llvm-mc's, one instruction per row.
void ExpectSameAsLlvmMc(const std::string& name, const std::vector<Row>& rows) {
  // Both sources are built in the same pass so that their order cannot differ. Names such as g, d
  // or t have no definition on the Intel side; the assembler takes them as undefined external
  // symbols.
  std::vector<std::string> zasm;
  std::string intel = ".intel_syntax noprefix\n";
  for (const Row& r : rows) {
    zasm.push_back(r.zasm);
    intel += std::string(r.intel) + "\n";
  }
  std::string dir = MakeScratchDir(name);
  // The statements stand inside a function, after kX87Head, which supplies d, fl, q8 and t besides
  // the names of the common head. General rows get the same head, so a single helper serves both
  // kinds of table.
  WriteText(dir + "/f.zam", OneFunction(zasm, kX87Head));
  std::string out;
  // A failed assembly would leave no object to read, so this is an assertion, with ZASM's own
  // output as its message. ASSERT_EQ returns from this helper, which therefore has to return void.
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  WriteFileBytes(dir + "/m.s", intel);
  Tool("/usr/bin/llvm-mc", {"-triple=i686-pc-win32", "-filetype=obj", dir + "/m.s", "-o", dir + "/m.obj"});
  // One disassembler prints both objects, so differences of spelling between the two notations
  // cancel out: a bare "fcom" and "fcom st(1)" come out alike. The comparison is of text, so two
  // encodings of one instruction, such as 8B C3 and 89 D8 for mov eax, ebx, count as equal.
  // EncodingChoicesAgreeWithGnuAs compares bytes for that reason.
  std::vector<std::string> ours = Disassemble(dir + "/f.obj");
  std::vector<std::string> theirs = Disassemble(dir + "/m.obj");
  // Prologue (push ebp, mov ebp, esp) and epilogue (leave, ret 4) around.
  ASSERT_EQ(ours.size(), theirs.size() + 4);
  // The reference holds no frame, so its first instruction, theirs[0], belongs to ours[2], after
  // push ebp and mov ebp, esp. With n reference instructions the last one compared is ours[n + 1],
  // which leaves the two of the epilogue. The size assertion before the loop keeps these indexes
  // in range.
  for (size_t i = 0; i < theirs.size(); ++i) EXPECT_EQ(theirs[i], ours[i + 2]) << rows[i].zasm;
}

// Many memory operands here carry no size and take it from the register beside them: [EBX] is a
// dword against EDX : EAX, a word against DX : AX and a byte in a product with AL. Where no
// register settles the size it is written out, as in [4°|EBX] BTR 5. The ± in an operator selects
// the signed instruction, so ÷±= is idiv while /= is div.
TEST(InsnForms, MultiplyDivideShiftPortEnterFarAgreeWithLlvmMc) {
  // Operand order differs between the two columns in places, so a row must be read by its effect.
  // [EBX] BSF EAX scans memory into EAX, EAX MOVNTI [EBX] stores EAX to memory, and EAX >≯ EBX ,
  // CL shifts EBX. The IMUL constants 10 and 1000 lie on either side of the signed byte limit of
  // 127, so both immediate widths are produced. EAX ×±= 10 becomes the three-operand form with EAX
  // as both source and destination.
  ExpectSameAsLlvmMc(
      "insn_general",
      {
          // Division by a register pair, multiplication into one.
          {"EDX : EAX /= [EBX]", "div dword ptr [ebx]"},
          {"DX : AX /= [EBX]", "div word ptr [ebx]"},
          {"EDX : EAX ÷±= [4°|EBX]", "idiv dword ptr [ebx]"},
          {"EDX : EAX ÷±= g", "idiv dword ptr [g]"},
          {"EDX : EAX /= ECX", "div ecx"},
          {"DX : AX ÷±= CX", "idiv cx"},
          {"AX /= BL", "div bl"},
          {"AX ÷±= CL", "idiv cl"},
          {"AX = AL ×± BL", "imul bl"},
          {"AX = AL * BL", "mul bl"},
          {"AX = AL ×± [EBX]", "imul byte ptr [ebx]"},
          {"AX = AL * b", "mul byte ptr [b]"},
          {"EDX : EAX = EAX * ECX", "mul ecx"},
          {"EDX : EAX = EAX ×± ECX", "imul ecx"},
          {"DX : AX = AX * CX", "mul cx"},
          {"EDX : EAX = EAX * [EBX]", "mul dword ptr [ebx]"},
          {"EDX : EAX = EAX ×± g", "imul dword ptr [g]"},
          {"DX : AX = AX ×± h", "imul word ptr [h]"},
          {"EDX : EAX = EAX * p", "mul dword ptr [ebp+8]"},
          // IMUL with two and three operands, immediates of each size class.
          {"EAX ×±= EBX", "imul eax, ebx"},
          {"EAX ×±= [EBX]", "imul eax, dword ptr [ebx]"},
          {"EAX ×±= 10", "imul eax, eax, 10"},
          {"EAX ×±= 1000", "imul eax, eax, 1000"},
          {"EAX = EBX ×± 10", "imul eax, ebx, 10"},
          {"EAX = EBX ×± 100000", "imul eax, ebx, 100000"},
          {"AX = BX ×± 300", "imul ax, bx, 300"},
          {"EAX = [EBX] ×± 3", "imul eax, dword ptr [ebx], 3"},
          {"EAX = g ×± 7", "imul eax, dword ptr [g], 7"},
          {"ECX = [ESI*4+EBX+8] ×± -2", "imul ecx, dword ptr [ebx+esi*4+8], -2"},
          // Double shifts: the arrow points at the destination.
          {"EAX ≮< EBX , CL", "shld eax, ebx, cl"},
          {"EAX >≯ EBX , CL", "shrd ebx, eax, cl"},
          {"EAX ≮< EBX , 4", "shld eax, ebx, 4"},
          {"EAX >≯ EBX , 4", "shrd ebx, eax, 4"},
          {"[EBX] ≮< EAX , CL", "shld dword ptr [ebx], eax, cl"},
          {"[EBX] ≮< EAX , 3", "shld dword ptr [ebx], eax, 3"},
          {"EAX >≯ [EBX] , CL", "shrd dword ptr [ebx], eax, cl"},
          {"EAX >≯ g , 5", "shrd dword ptr [g], eax, 5"},
          {"AX ≮< BX , CL", "shld ax, bx, cl"},
          // Ports.
          {"AL << DX", "in al, dx"},
          {"EAX << DX", "in eax, dx"},
          {"AX >> DX", "out dx, ax"},
          {"AL >> DX", "out dx, al"},
          {"AL << 0x60", "in al, 0x60"},
          {"EAX >> 0x80", "out 0x80, eax"},
          {"REP [1°|EDI] <<≌ DX", "rep insb"},
          {"[2°|EDI] <<≌ DX", "insw"},
          {"[4°|ESI] ≌>> DX", "outsd"},
          {"REP [1°|ESI] ≌>> DX", "rep outsb"},
          // ENTER, far branches.
          {"▽ 16 , 0", "enter 16, 0"},
          {"▽ 1000 , 2", "enter 1000, 2"},
          {"↘↘ 0x10 : 0x1000", "lcall 0x10, 0x1000"},
          {"→→ 8 : 0x401000", "ljmp 8, 0x401000"},
          {"↘↘ [EBX]", "call fword ptr [ebx]"},
          {"→→ [EBX]", "jmp fword ptr [ebx]"},
          // System registers, control and debug registers.
          {"GDTR = [EBX]", "lgdt [ebx]"},
          {"IDTR = [EBX]", "lidt [ebx]"},
          {"LDTR = [2°|EBX]", "lldt word ptr [ebx]"},
          {"TR = [EBX]", "ltr word ptr [ebx]"},
          {"MSW = [EBX]", "lmsw word ptr [ebx]"},
          {"[EBX] = GDTR", "sgdt [ebx]"},
          {"[EBX] = IDTR", "sidt [ebx]"},
          {"[EBX] = LDTR", "sldt word ptr [ebx]"},
          {"[EBX] = TR", "str word ptr [ebx]"},
          {"[EBX] = MSW", "smsw word ptr [ebx]"},
          {"LDTR = AX", "lldt ax"},
          {"TR = AX", "ltr ax"},
          {"MSW = AX", "lmsw ax"},
          {"AX = LDTR", "sldt ax"},
          {"EAX = MSW", "smsw eax"},
          {"AX = TR", "str ax"},
          {"CR0 = EAX", "mov cr0, eax"},
          {"EAX = CR3", "mov eax, cr3"},
          {"DR7 = EAX", "mov dr7, eax"},
          {"EAX = DR6", "mov eax, dr6"},
          {"DS = [EBX]", "mov ds, word ptr [ebx]"},
          {"[EBX] = FS", "mov word ptr [ebx], fs"},
          {"CR0 . TS ∠ 0", "clts"},
          // Flags, BCD adjustments, byte swaps, identification.
          {"§ = AH", "sahf"},
          {"AH = §", "lahf"},
          {"§ C ~", "cmc"},
          {"AL AAA", "aaa"},
          {"AL DAA", "daa"},
          {"AL DAS", "das"},
          {"AL AAS", "aas"},
          {"AL XLAT", "xlatb"},
          {"AX AAD", "aad"},
          {"AX AAM", "aam"},
          {"↑ 3", "int 3"},
          {"AX VERR", "verr ax"},
          {"AX VERW", "verw ax"},
          {"[EBX] VERR", "verr word ptr [ebx]"},
          {"EAX BSWAP", "bswap eax"},
          {"CPUID EAX : EBX : ECX : EDX", "cpuid"},
          {"RDTSC", "rdtsc"},
          // Exchange-and-add, compare-and-exchange, bit tests and scans.
          {"[EBX] ∽+= EAX", "xadd dword ptr [ebx], eax"},
          {"EAX ∽+= EBX", "xadd eax, ebx"},
          {"[EBX] ∞∽ ECX", "cmpxchg dword ptr [ebx], ecx"},
          {"EAX ∞∽ ECX", "cmpxchg eax, ecx"},
          {"EDX : EAX ∞∽ [EBX]", "cmpxchg8b qword ptr [ebx]"},
          {"[EBX] ARPL AX", "arpl word ptr [ebx], ax"},
          {"[EBX] BSF EAX", "bsf eax, dword ptr [ebx]"},
          {"[EBX] BSR EAX", "bsr eax, dword ptr [ebx]"},
          {"EAX BT 3", "bt eax, 3"},
          {"[EBX] BTS EAX", "bts dword ptr [ebx], eax"},
          {"[4°|EBX] BTR 5", "btr dword ptr [ebx], 5"},
          {"g BTC 7", "btc dword ptr [g], 7"},
          {"EAX BT ECX", "bt eax, ecx"},
          {"EAX BOUND [EBX]", "bound eax, [ebx]"},
          {"EAX LAR [EBX]", "lar eax, word ptr [ebx]"},
          {"EAX LSL ECX", "lsl eax, ecx"},
          {"EAX @= [EBX+ESI*2+4]", "lea eax, [ebx+esi*2+4]"},
          {"EAX @= g", "lea eax, [g]"},
          {"EAX MOVNTI [EBX]", "movnti dword ptr [ebx], eax"},
          {"PREFETCHNTA [EBX]", "prefetchnta byte ptr [ebx]"},
          {"PREFETCHT0 [EBX]", "prefetcht0 byte ptr [ebx]"},
          {"CLFLUSH [EBX]", "clflush byte ptr [ebx]"},
          {"INVLPG [EBX]", "invlpg byte ptr [ebx]"},
          // TEST's immediate is as wide as its register.
          {"EAX TEST 3", "test eax, 3"},
          {"AL TEST 3", "test al, 3"},
          {"AX TEST 300", "test ax, 300"},
          {"[4°|EBX] TEST 3", "test dword ptr [ebx], 3"},
          {"[EBX] TEST EAX", "test dword ptr [ebx], eax"},
      });
}

// The dot in a size marks a float: [4.°|EBX] gives fsub dword while [4°|EBX] gives fiadd dword,
// though both are four bytes wide. A trailing ≯ adds the pop, and ≯≯ pops twice, as in fcompp. ∞
// is the ordinary compare, ∝ the unordered one, and a § after either puts the result in the
// processor's flags, as fcomi and fucomi do.
TEST(InsnForms, X87AgreesWithLlvmMc) {
  // Subtraction and division are tested with ST0 and with another register as destination because
  // the reverse bit of the opcode changes its sense between the two. D8 E0+i is fsub with ST0 as
  // destination, but DC E0+i is fsubr into ST(i). ST2 -= ST0 and ST2 = ST0 - ST2 would therefore
  // change places if the ST0 opcodes were carried over unchanged.
  ExpectSameAsLlvmMc(
      "insn_x87",
      {
          // Loads, arithmetic and compares of memory: a float type's size
          // picks the float instruction, an integer size the integer one.
          {"ST0 = d", "fld qword ptr [d]"},
          {"ST0 = fl", "fld dword ptr [fl]"},
          {"ST0 = t", "fld tbyte ptr [t]"},
          {"ST0 = [8.°|EBX]", "fld qword ptr [ebx]"},
          {"ST0 = [4°|EBX]", "fild dword ptr [ebx]"},
          {"ST0 = [2°|EBX]", "fild word ptr [ebx]"},
          {"ST0 = q8", "fild qword ptr [q8]"},
          {"ST0 += d", "fadd qword ptr [d]"},
          {"ST0 += [4°|EBX]", "fiadd dword ptr [ebx]"},
          {"ST0 -= [4.°|EBX]", "fsub dword ptr [ebx]"},
          {"ST0 -= [2°|EBX]", "fisub word ptr [ebx]"},
          {"ST0 *= d", "fmul qword ptr [d]"},
          {"ST0 *= g", "fimul dword ptr [g]"},
          {"ST0 /= d", "fdiv qword ptr [d]"},
          {"ST0 /= g", "fidiv dword ptr [g]"},
          {"ST0 ∞ d", "fcom qword ptr [d]"},
          {"ST0 ∞ g", "ficom dword ptr [g]"},
          {"d = ST0", "fst qword ptr [d]"},
          {"g = ST0", "fist dword ptr [g]"},
          {"d = ST0 ≯", "fstp qword ptr [d]"},
          {"t = ST0 ≯", "fstp tbyte ptr [t]"},
          {"g = ST0 ≯", "fistp dword ptr [g]"},
          {"q8 = ST0 ≯", "fistp qword ptr [q8]"},
          {"g = ST0 \\", "fisttp dword ptr [g]"},
          {"ST0 ∞ d ≯", "fcomp qword ptr [d]"},
          {"ST0 ∞ g ≯", "ficomp dword ptr [g]"},
          {"ST0 = d / ST0", "fdivr qword ptr [d]"},
          {"ST0 = g / ST0", "fidivr dword ptr [g]"},
          {"ST0 = d - ST0", "fsubr qword ptr [d]"},
          {"ST0 = g - ST0", "fisubr dword ptr [g]"},
          {"BCD ST0 = t ≮", "fbld tbyte ptr [t]"},
          {"t = BCD ST0 ≯", "fbstp tbyte ptr [t]"},
          {"FLDCW [2°|EBX]", "fldcw word ptr [ebx]"},
          {"FSTCW [2°|EBX]", "fstcw word ptr [ebx]"},
          {"FNSTCW [2°|EBX]", "fnstcw word ptr [ebx]"},
          {"FSTSW [2°|EBX]", "fstsw word ptr [ebx]"},
          {"FNSTSW [EBX]", "fnstsw word ptr [ebx]"},
          {"FLDENV [EBX]", "fldenv [ebx]"},
          {"FNSTENV [EBX]", "fnstenv [ebx]"},
          {"FSAVE [EBX]", "fsave [ebx]"},
          {"FRSTOR [EBX]", "frstor [ebx]"},
          {"FXSAVE [EBX]", "fxsave [ebx]"},
          {"FXRSTOR [EBX]", "fxrstor [ebx]"},
          // Register forms.
          {"FSTSW AX", "fstsw ax"},
          {"FNSTSW AX", "fnstsw ax"},
          {"FFREE ST3", "ffree st(3)"},
          {"ST0 -", "fchs"},
          {"ST0 ≈", "frndint"},
          {"ST0 √", "fsqrt"},
          {"ST0 --", "fdecstp"},
          {"ST0 ++", "fincstp"},
          {"ST0 tan", "fptan"},
          {"ST0 sin", "fsin"},
          {"ST0 cos", "fcos"},
          {"ST0 sincos", "fsincos"},
          {"| ST0 |", "fabs"},
          {"ST0 ∞ ST1", "fcom"},
          {"ST0 ∞ 0", "ftst"},
          {"ST0 ∞ ST3", "fcom st(3)"},
          {"ST0 = 1", "fld1"},
          {"ST0 = 0", "fldz"},
          {"ST0 = π", "fldpi"},
          {"ST0 = ST2", "fld st(2)"},
          {"ST0 %= ST1", "fprem"},
          {"ST0 %`= ST1", "fprem1"},
          {"ST0 ∝ ST1", "fucom"},
          {"ST0 ∽ ST1", "fxch"},
          {"ST0 += ST2", "fadd st, st(2)"},
          {"ST0 ∞§ ST2", "fcomi st, st(2)"},
          {"ST0 ∝§ ST2", "fucomi st, st(2)"},
          {"ST0 /= ST2", "fdiv st, st(2)"},
          {"ST0 *= ST2", "fmul st, st(2)"},
          {"ST0 -= ST2", "fsub st, st(2)"},
          {"ST0 ∝ ST3", "fucom st(3)"},
          {"ST0 ∽ ST3", "fxch st(3)"},
          {"ST2 += ST0", "fadd st(2), st"},
          {"ST2 /= ST0", "fdiv st(2), st"},
          {"ST2 *= ST0", "fmul st(2), st"},
          {"ST2 -= ST0", "fsub st(2), st"},
          {"ST2 = ST0", "fst st(2)"},
          {"ST0 ∞ ST1 ≯", "fcomp"},
          {"ST0 ∞ ST1 ≯≯", "fcompp"},
          {"ST0 ∝ ST1 ≯", "fucomp"},
          {"ST0 ∝ ST1 ≯≯", "fucompp"},
          {"ST0 ∞ ST2 ≯", "fcomp st(2)"},
          {"ST0 ∝ ST2 ≯", "fucomp st(2)"},
          {"ST0 ∞§ ST2 ≯", "fcomip st, st(2)"},
          {"ST0 ∝§ ST2 ≯", "fucomip st, st(2)"},
          {"ST1 += ST0 ≯", "faddp"},
          {"ST1 /= ST0 ≯", "fdivp"},
          {"ST1 *= ST0 ≯", "fmulp"},
          {"ST1 -= ST0 ≯", "fsubp"},
          {"ST3 += ST0 ≯", "faddp st(3), st"},
          {"ST3 /= ST0 ≯", "fdivp st(3), st"},
          {"ST3 -= ST0 ≯", "fsubp st(3), st"},
          {"ST3 = ST0 ≯", "fstp st(3)"},
          {"== ? ST0 = ST2", "fcmove st, st(2)"},
          {"∧ ? ST0 = ST2", "fcmovb st, st(2)"},
          {"!∧= ? ST0 = ST1", "fcmovnbe st, st(1)"},
          {"♀ ? ST0 = ST1", "fcmovnu st, st(1)"},
          {"♀♀ ? ST0 = ST1", "fcmovu st, st(1)"},
          {"ST0 *= 2 ＾ ST1", "fscale"},
          {"ST0 = ST2 / ST0", "fdivr st, st(2)"},
          {"ST0 = ST2 - ST0", "fsubr st, st(2)"},
          {"ST2 = ST0 / ST2", "fdivr st(2), st"},
          {"ST2 = ST0 - ST2", "fsubr st(2), st"},
          {"ST1 = ST0 / ST1 ≯", "fdivrp"},
          {"ST1 = ST0 - ST1 ≯", "fsubrp"},
          {"ST3 = ST0 / ST3 ≯", "fdivrp st(3), st"},
          {"ST3 = ST0 - ST3 ≯", "fsubrp st(3), st"},
          {"ST0 = ㏑ ( 2 )", "fldln2"},
          {"ST0 = 2 ＾ ST0 - 1", "f2xm1"},
          {"ST0 = ㏒ 2 ( 10 )", "fldl2t"},
          {"ST0 = ㏒ 2 ( e )", "fldl2e"},
          {"ST0 = ㏒ 10 ( 2 )", "fldlg2"},
          {"ST1 = arctan ( ST1 / ST0 )", "fpatan"},
          {"ST1 *= ㏒ 2 ( ST0 ) ≯", "fyl2x"},
          {"ST1 *= ㏒ 2 ( ST0 + 1 ) ≯", "fyl2xp1"},
          {"φ", "fnop"},
          {"ω", "wait"},
          {"FINIT", "finit"},
          {"FXAM", "fxam"},
      });
}

// The instruction bytes of a disassembly, one string per instruction.
std::vector<std::string> InstructionBytes(const std::string& obj) {
  // Each returned string is the run of byte pairs at the start of a disassembly line, joined
  // without spaces. A line "8b c3  mov ..." yields "8bc3", so a prefix byte in one object but not
  // in the other shows up as a difference.
  std::vector<std::string> out;
  for (const std::string& line :
       Instructions(Tool("/usr/bin/llvm-objdump", {"-d", "--no-leading-addr", obj}))) {
    size_t i = 0;
    std::string bytes;
    // A pair counts as a byte when a space or the line's end follows it. The start of a mnemonic
    // such as "add" is thus not taken for the byte ad, since a third letter follows. The casts are
    // needed because std::isxdigit is undefined for negative char values.
    while (i + 2 <= line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) &&
           std::isxdigit(static_cast<unsigned char>(line[i + 1])) && (i + 2 == line.size() || line[i + 2] == ' ')) {
      bytes += line.substr(i, 2);
      // Steps over two digits and the space after them. At the end of a line i may pass its
      // length, which the first condition of the loop catches.
      i += 3;
    }
    // Pushed even when no byte was found, so that the index in the result stays the index of the
    // instruction.
    out.push_back(bytes);
  }
  return out;
}

// A register-to-register instruction has two valid encodings, and a text comparison cannot tell
// them apart. EAX = EBX is 8B C3 in the load direction and 89 D8 in the store direction; {load}
// makes GNU as choose the first. For segment registers the matter is the 66 prefix: AX = ES is 66
// 8C C0, while EAX = DS is 8C D8.
TEST(InsnForms, EncodingChoicesAgreeWithGnuAs) {
  // Register-to-register forms take the load direction (8B, 03, ...); a
  // segment register moves and is pushed without an operand-size prefix
  // unless a 16-bit general register is written.
  const std::vector<Row> rows = {
      {"EAX = EBX", "{load} mov eax, ebx"},
      {"AL = BL", "{load} mov al, bl"},
      {"EAX += EBX", "{load} add eax, ebx"},
      {"EAX -= EBX", "{load} sub eax, ebx"},
      {"EAX ∞ EBX", "{load} cmp eax, ebx"},
      {"EAX ^= EBX", "{load} xor eax, ebx"},
      {"EAX |= EBX", "{load} or eax, ebx"},
      {"EAX &= EBX", "{load} and eax, ebx"},
      {"EAX +`= EBX", "{load} adc eax, ebx"},
      {"EAX -`= EBX", "{load} sbb eax, ebx"},
      {"ECX ∽ EBX", "{load} xchg ecx, ebx"},
      {"EAX TEST EBX", "test eax, ebx"},
      {"DS = AX", "mov ds, ax"},
      {"AX = ES", "mov ax, es"},
      {"EAX = DS", "mov eax, ds"},
      {"≮ DS", "push ds"},
      {"≯ ES", "pop es"},
      {"≮ FS", "push fs"},
      {"≯ GS", "pop gs"},
  };
  std::vector<std::string> zasm;
  std::string gnu = ".intel_syntax noprefix\n";
  for (const Row& r : rows) {
    zasm.push_back(r.zasm);
    gnu += std::string(r.intel) + "\n";
  }
  std::string dir = MakeScratchDir("insn_gnu_as");
  // The rows use registers alone, so the x87 data that ExpectSameAsLlvmMc adds is not needed here.
  WriteText(dir + "/f.zam", OneFunction(zasm));
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  WriteFileBytes(dir + "/g.s", gnu);
  // --32 selects 32-bit code even where as defaults to 64 bits, and -mnaked-reg admits register
  // names without a percent sign. The two objects need not share a file format, because just the
  // instruction bytes are taken from each.
  Tool("/usr/bin/as", {"--32", "-msyntax=intel", "-mnaked-reg", dir + "/g.s", "-o", dir + "/g.o"});
  std::vector<std::string> ours = InstructionBytes(dir + "/f.obj");
  std::vector<std::string> theirs = InstructionBytes(dir + "/g.o");
  ASSERT_EQ(ours.size(), theirs.size() + 4);
  // The same offset of two as in ExpectSameAsLlvmMc skips the prologue, which the GNU source does
  // not contain.
  for (size_t i = 0; i < theirs.size(); ++i) EXPECT_EQ(theirs[i], ours[i + 2]) << rows[i].zasm;
}

// The bytes of one section as hexadecimal text (llvm-objdump -s).
std::string SectionHex(const std::string& obj, const std::string& section) {
  // Collects the digits of all dump lines into one string, so two sections can be compared whole,
  // without splitting them into instructions. A dump without data lines gives an empty string,
  // which the caller has to rule out before comparing.
  std::string hex;
  std::istringstream in(Tool("/usr/bin/llvm-objdump", {"-s", "--section=" + section, obj}));
  std::string line;
  while (std::getline(in, line)) {
    // " 0000 558bec8b c3052c01 ...  ascii": the offset, then four groups.
    if (line.size() < 7 || line[0] != ' ' || !std::isxdigit(static_cast<unsigned char>(line[1]))) continue;
    // Column 6 follows the leading space, four offset digits and a space. Four groups of eight
    // digits with three spaces between them make 35 characters. Stopping there keeps out the ASCII
    // column, whose letters a to f would pass for hex digits. The layout holds for offsets of four
    // digits, so for sections of up to 64 KiB. The length check above keeps substr within the
    // line.
    std::string groups = line.substr(6, 35);
    for (char c : groups)
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  }
  return hex;
}

// The section is compared as raw bytes because a disassembler set to 32-bit code would split
// 16-bit code wrongly. AX += 300 is 05 2C 01 here, and a 32-bit reading of 05 would take four
// immediate bytes instead of two and swallow the start of the next instruction. Rows of note are
// [BP], which has no form without a displacement and needs a zero byte, and EAX = EBX, which needs
// the 66 prefix in this mode.
TEST(InsnForms, SixteenBitCodeAgreesWithGnuAs) {
  // Prologue and epilogue included: push bp, mov bp, sp ... leave, ret 2.
  const std::vector<Row> rows = {
      {"AX = BX", "{load} mov ax, bx"},
      {"AX += 300", "add ax, 300"},
      {"AX = [BX+SI+4]", "mov ax, word ptr [bx+si+4]"},
      {"AX = [BP+DI]", "mov ax, word ptr [bp+di]"},
      {"AX = [SI]", "mov ax, word ptr [si]"},
      {"AX = [BP]", "mov ax, word ptr [bp]"},
      {"AX = p", "mov ax, word ptr [bp+4]"},
      {"≮ AX", "push ax"},
      {"≮ 5", "push 5"},
      {"DX : AX /= CX", "div cx"},
      {"DX : AX = AX * [2°|BX]", "mul word ptr [bx]"},
      {"AX = BX ×± 10", "imul ax, bx, 10"},
      {"AX ≮< BX , CL", "shld ax, bx, cl"},
      {"AL << DX", "in al, dx"},
      {"▽ 8 , 0", "enter 8, 0"},
      {"ST0 = [8.°|BX]", "fld qword ptr [bx]"},
      {"EAX = EBX", "{load} mov eax, ebx"},
      {"REP [2°|DI] ≌ [2°|SI]", "rep movsw"},
  };
  // The parameter is two bytes wide. Above BP lie the saved BP at 0 and the return address at 2,
  // so p is at bp+4, the address its row expects, and the function ends with ret 2.
  std::string zasm = ".bits 16\n.code\n{\nfunc f(2° p)\n{\n";
  // The reference writes the frame itself, since whole sections are compared. {load} on mov bp, sp
  // asks for 8B EC, the direction ZASM's prologue uses.
  std::string gnu = ".code16\n.intel_syntax noprefix\npush bp\n{load} mov bp, sp\n";
  for (const Row& r : rows) {
    zasm += std::string("  ") + r.zasm + "\n";
    gnu += std::string(r.intel) + "\n";
  }
  zasm += "}\n}\n";
  gnu += "leave\nret 2\n";
  std::string dir = MakeScratchDir("insn_bits16");
  WriteText(dir + "/f.zam", zasm);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  WriteFileBytes(dir + "/g.s", gnu);
  Tool("/usr/bin/as", {"--32", "-msyntax=intel", "-mnaked-reg", dir + "/g.s", "-o", dir + "/g.o"});
  std::string ours = SectionHex(dir + "/f.obj", ".code");
  // If neither dump held any data, the two empty strings would be equal and the test would pass
  // without comparing a byte.
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(SectionHex(dir + "/g.o", ".text"), ours);
}

// The size-of sign gives a constant that is folded into the instruction. It binds tighter than
// arithmetic: ° AX + 1 is 2 + 1 = 3, and ° t * 2 + 1 is 10 * 2 + 1 = 21. Applied to a member or an
// indexed element it gives the size of that part, so q is 12, q.y is 6 and q.y:1 is 2. The last
// row uses the constant as a displacement.
TEST(InsnForms, SizeOfAgreesWithLlvmMc) {
  ExpectSameAsLlvmMc("insn_sizeof", {
                                        {"EAX = °EAX", "mov eax, 4"},
                                        {"EAX = ° AL", "mov eax, 1"},
                                        {"EAX = ° AX + 1", "mov eax, 3"},
                                        {"EAX = ° pt", "mov eax, 12"},
                                        {"EAX = ° 8°", "mov eax, 8"},
                                        {"EAX = ° g", "mov eax, 4"},
                                        {"EAX = ° q", "mov eax, 12"},
                                        {"EAX = ° q.y", "mov eax, 6"},
                                        {"EAX = ° q.y:1", "mov eax, 2"},
                                        {"EAX = ° arr", "mov eax, 24"},
                                        {"EAX = ° arr:1", "mov eax, 4"},
                                        {"EAX = ° arr:1:2", "mov eax, 4"},
                                        {"EAX = ° p", "mov eax, 4"},
                                        {"EAX = ° d", "mov eax, 8"},
                                        {"EAX = ° t * 2 + 1", "mov eax, 21"},
                                        {"[EBX + ° q.y] = ECX", "mov dword ptr [ebx+6], ecx"},
                                    });
}

TEST(InsnForms, MessagesAtTheirStatements) {
  const struct {
    const char* statement;
    const char* messages;
  } cases[] = {
      // Memory sized against the register pair or AL.
      {"EDX : EAX /= [2°|EBX]", "160:EDX@23:3"},
      {"DX : AX ÷±= [4°|EBX]", "160:DX@23:3"},
      {"AX = AL * [2°|EBX]", "160:AX@23:3"},
      {"AX = AL ×± [4°|EBX]", "160:AX@23:3"},
      {"EDX : EAX = EAX * [2°|EBX]", "160:EDX@23:3"},
      {"DX : AX = AX ×± g", "160:DX@23:3"},
      // Forms that are not rows.
      {"AX = AL ×± EBX", "101:AX@23:3"},
      {"EDX : EAX /= BX", "101:EDX@23:3"},
      {"EDX : EAX = ECX * [EBX]", "101:EDX@23:3"},
      {"ECX : EAX = EAX * [EBX]", "101:ECX@23:3"},
      {"EAX = [EBX] ×± ECX", "101:EAX@23:3"},
      {"EAX ≮< EBX , EDX", "101:EAX@23:3"},
      {"[EBX] ≮< [ECX] , CL", "101:[@23:3"},
      {"→→ 5", "101:→→@23:3"},
      {"ST0 ^= [EBX]", "101:ST0@23:3"},
      {"ST1 += [EBX]", "101:ST1@23:3"},
      {"ST0 = [EBX] * ST0", "101:ST0@23:3"},
      {"GDTR = EAX", "101:GDTR@23:3"},
      {"▽ 16", "101:▽@23:3"},
      {"EAX TEST [EBX]", "101:EAX@23:3"},
      {"!∨ ? ST0 = ST1", "101:!∨@23:3"},
      // Size-of a word that is neither a type nor a variable, and of a
      // reference whose index or member is wrong.
      {"EAX = ° zork", "115:°@23:9"},
      {"EAX = ° arr:2", "51:°@23:9"},
      {"EAX = ° q.z", "104:°@23:9"},
      {"EAX = °", "115:°@23:9"},
      // A repeat keyword before a port instruction that is not a string one.
      {"REP AL << DX", "103:REP@23:3"},
      // The checks of the finished instruction.
      {"EBX << DX", "101:EBX@23:3"},
      {"EDX : EAX ∞∽ [2°|EBX]", "163:EDX@23:3"},
  };
  std::string dir = MakeScratchDir("insn_messages");
  // One context and one scratch file serve the whole table; each case overwrites s.zam before it
  // is read.
  FreshContext(AsciiLanguageFile());
  for (const auto& c : cases) {
    WriteText(dir + "/s.zam", OneFunction({c.statement}));
    // An expectation rather than an assertion, so a failing case does not hide the ones after it.
    EXPECT_EQ(c.messages, MessagesOf(dir + "/s.zam")) << c.statement;
  }
}

}  // namespace

// 64-bit code: base and index registers of 64 bits, R8..R15 and SPL..DIL
// through REX prefixes, eight-byte parameter slots above the saved RBP and
// the return address. The object stays an i386 COFF file, so its bytes are
// disassembled as x86-64 explicitly.
TEST(InsnForms, SixtyFourBitCodeAgreesWithLlvmMc) {
  // Several rows pick registers whose low three bits have a special meaning in the address byte.
  // RSP and R12 share 100, which announces a SIB byte, so [R12] needs one. RBP and R13 share 101,
  // which without a displacement means something else, so [R13] needs a zero displacement byte.
  // SIL, DIL and SPL need a REX prefix even though their numbers are below 8, because without it
  // the same codes name DH, BH and AH.
  const std::vector<Row> rows = {
      {"RAX = RBX", "mov rax, rbx"},
      {"EAX = [RBX]", "mov eax, dword ptr [rbx]"},
      {"RAX = [RSP+8]", "mov rax, qword ptr [rsp+8]"},
      {"RAX = [RSP]", "mov rax, qword ptr [rsp]"},
      {"RAX = [RBP]", "mov rax, qword ptr [rbp]"},
      {"EAX = [R8+RAX*4]", "mov eax, dword ptr [r8+rax*4]"},
      {"R9 = [R10+R11*8+16]", "mov r9, qword ptr [r10+r11*8+16]"},
      {"RCX = [R12]", "mov rcx, qword ptr [r12]"},
      {"RCX = [R13]", "mov rcx, qword ptr [r13]"},
      {"RDX = [R13+300]", "mov rdx, qword ptr [r13+300]"},
      {"EAX = [RSI*8+4]", "mov eax, dword ptr [8*rsi+4]"},
      {"EAX = [R9*2+4]", "mov eax, dword ptr [2*r9+4]"},
      {"EAX = [RDI+R12]", "mov eax, dword ptr [r12+rdi]"},
      {"EAX = [RSP+R15]", "mov eax, dword ptr [rsp+r15]"},
      {"[8°|R14] = R15", "mov qword ptr [r14], r15"},
      {"[4°|R8] += 5", "add dword ptr [r8], 5"},
      // The first register term is the index, the second the base.
      {"[1°|R8+RCX] = SIL", "mov byte ptr [rcx+r8], sil"},
      {"R8D = ECX", "mov r8d, ecx"},
      {"ECX = R8D", "mov ecx, r8d"},
      {"R8W = AX", "mov r8w, ax"},
      {"R8B = DIL", "mov r8b, dil"},
      {"SPL += 3", "add spl, 3"},
      // MOV of a 64-bit register by a constant is B8+r with eight bytes.
      {"R10 = 5", "movabs r10, 5"},
      {"R10D = 5", "mov r10d, 5"},
      {"R11B = 5", "mov r11b, 5"},
      {"R9 += R10", "add r9, r10"},
      {"R9D -= [RAX]", "sub r9d, dword ptr [rax]"},
      {"R12 ∞ 1000", "cmp r12, 1000"},
      {"R13 TEST R14", "test r13, r14"},
      {"R8 ∽ RAX", "xchg r8, rax"},
      {"R9D ∽ EAX", "xchg r9d, eax"},
      {"≮ R12", "push r12"},
      {"≯ R13", "pop r13"},
      {"≮ [8°|R9]", "push qword ptr [r9]"},
      {"R8 ++", "inc r8"},
      {"R9D ˉ", "neg r9d"},
      {"R10 ≮◎ 3", "shl r10, 3"},
      {"R11D = R8B <◎", "movzx r11d, r8b"},
      {"RAX = [2°|R8] <±", "movsx rax, word ptr [r8]"},
      {"R8 = [4°|RBX] <±", "movsxd r8, dword ptr [rbx]"},
      {"R8 ×±= R9", "imul r8, r9"},
      {"R8D = R9D ×± 10", "imul r8d, r9d, 10"},
      {"R8 = [R10] ×± 1000", "imul r8, qword ptr [r10], 1000"},
      {"< ? R8 = [R9]", "cmovl r8, qword ptr [r9]"},
      {"== ? R8B ∠ 1", "sete r8b"},
      {"RDX : RAX /= R9", "div r9"},
      {"RDX : RAX ÷±= [8°|R10]", "idiv qword ptr [r10]"},
      {"ST0 = [8.°|R11]", "fld qword ptr [r11]"},
      {"EAX = g", "mov eax, dword ptr [g]"},
      {"[4°|&g+RBX*4] = 1", "mov dword ptr [g+4*rbx], 1"},
      // A 32-bit base register addresses through itself, with the
      // address-size prefix, not through its 64-bit register.
      {"EAX = [4°|EBX+8]", "mov eax, dword ptr [ebx+8]"},
      {"[4°|EBP] = ECX", "mov dword ptr [ebp], ecx"},
      {"RAX = [EDI-300]", "mov rax, qword ptr [edi-300]"},
      {"[1°|EAX] += 1", "add byte ptr [eax], 1"},
      {"RSI @= [ESI+4]", "lea rsi, [esi+4]"},
      // A constant past 0x7FFFFFFF is loaded as written, in eight bytes;
      // -1 is -1.
      {"RCX = 0xFFFFFFFF", "movabs rcx, 0xFFFFFFFF"},
      {"RCX = 0x7FFFFFFF + 1", "movabs rcx, 0x80000000"},
      {"RDX = -1", "movabs rdx, -1"},
      {"RAX &= -1", "and rax, -1"},
      {"RAX += -2147483648", "add rax, -2147483648"},
      {"EAX = p", "mov eax, dword ptr [rbp+16]"},
      {"ECX = q", "mov ecx, dword ptr [rbp+24]"},
  };
  // Both parameters are declared with four bytes but take a slot of eight. The saved RBP and the
  // return address fill 16 bytes, so p is at rbp+16 and q at rbp+24.
  std::string zasm = ".bits 64\n.data\n{\n4° g\n}\n.code\n{\nfunc f(4° p, 4° q)\n{\n";
  std::string intel = ".intel_syntax noprefix\npush rbp\nmov rbp, rsp\n";
  for (const Row& r : rows) {
    zasm += std::string("  ") + r.zasm + "\n";
    intel += std::string(r.intel) + "\n";
  }
  zasm += "}\n}\n";
  // Two slots of eight bytes make the 16 that the return removes. The reference contains the whole
  // frame here, unlike in ExpectSameAsLlvmMc, so both listings line up without an offset.
  intel += "leave\nret 16\n";
  std::string dir = MakeScratchDir("insn_bits64");
  WriteText(dir + "/f.zam", zasm);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  WriteFileBytes(dir + "/m.s", intel);
  Tool("/usr/bin/llvm-mc", {"-triple=x86_64-pc-win32", "-filetype=obj", dir + "/m.s", "-o", dir + "/m.obj"});
  // Read by the object's own i386 header, a REX prefix would become an instruction of its own: 48
  // 8B C3 would print as dec eax followed by mov eax, ebx. The same options serve both objects, so
  // they are printed in the same style.
  auto disassemble64 = [](const std::string& obj) {
    return Instructions(Tool("/usr/bin/llvm-objdump",
                             {"-d", "--triple=x86_64", "--no-show-raw-insn", "--no-leading-addr", obj}));
  };
  std::vector<std::string> ours = disassemble64(dir + "/f.obj");
  std::vector<std::string> theirs = disassemble64(dir + "/m.obj");
  // Four frame instructions plus one for each row. Checking the reference against the table first
  // ensures that rows[i - 2] names the right statement when a comparison fails.
  ASSERT_EQ(theirs.size(), rows.size() + 4);
  ASSERT_EQ(ours.size(), theirs.size());
  // Indexes 0 and 1 are the prologue and the last two are leave and ret, which have no row and are
  // labelled "frame". The parentheses are needed because << binds tighter than the conditional
  // operator.
  for (size_t i = 0; i < theirs.size(); ++i)
    EXPECT_EQ(theirs[i], ours[i]) << (i >= 2 && i < rows.size() + 2 ? rows[i - 2].zasm : "frame");
}

// Memory operands that no mode can address, and 64-bit registers outside
// 64-bit code.
TEST(InsnForms, SixtyFourBitMemoryMessages) {
  // RSP cannot be an index, which is why RSP*2 is refused, and RSP+RSP with it. AH cannot go with
  // R8 because the REX prefix that R8 needs turns AH's code into SPL. For the constants, RAX &=
  // 0xFFFFFFFF encoded in 32 bits would be sign-extended to all ones and leave RAX unchanged.
  // SixtyFourBitCodeAgreesWithLlvmMc holds the accepted counterparts: -1 for these operations, and
  // 0xFFFFFFFF loaded by MOV in eight bytes.
  const struct {
    // The mode as text, placed directly after ".bits ". Every source states its own mode, so cases
    // of 16, 32 and 64 bits can share the table.
    const char* bits;
    const char* statement;
    const char* messages;
  } cases[] = {
      {"64", "EAX = [RBX+ECX]", "132:[@6:7"},
      {"64", "EAX = [RSP*2]", "132:[@6:7"},
      {"64", "EAX = [RSP*2+RBX]", "133:[@6:7"},
      // The same register twice is one term with multiplier 2.
      {"64", "EAX = [RSP+RSP]", "132:[@6:7"},
      {"64", "EAX = [AX]", "132:[@6:7"},
      {"64", "AH = [R8]", "148:AH@6:1"},
      {"32", "EAX = [R8]", "132:[@6:7"},
      {"32", "EAX = [RBX]", "132:[@6:7"},
      {"32", "EAX = [RBX+RCX]", "143:EAX@6:1"},
      {"32", "R8D = EAX", "148:R8D@6:1"},
      // A constant that a 64-bit operand would take sign-extended from 32
      // bits, though written otherwise: refused but for MOV to a register.
      {"64", "RAX &= 0xFFFFFFFF", "154:RAX@6:1"},
      {"64", "RAX += 0x80000000", "154:RAX@6:1"},
      {"64", "RAX ∞ 4294967295", "154:RAX@6:1"},
      {"64", "RAX TEST 0xFFFFFFFF", "154:RAX@6:1"},
      {"64", "[8°|RBX] = 0xFFFFFFFF", "154:[@6:1"},
      {"64", "R9 = R10 ×± 0x80000000", "154:R9@6:1"},
      {"64", "≮ 0xFFFFFFFF", "154:≮@6:1"},
      {"64", "RAX -= 0xFFFFFFFF + 1", "154:RAX@6:1"},
      // The SCAS word alone has no instruction, in any mode.
      {"16", "SCAS", "144:SCAS@6:1"},
      {"32", "SCAS", "144:SCAS@6:1"},
      {"64", "SCAS", "144:SCAS@6:1"},
  };
  std::string dir = MakeScratchDir("insn_messages64");
  FreshContext(AsciiLanguageFile());
  for (const auto& c : cases) {
    // Five lines come before the statement, which is not indented, so it starts at 6:1. In "EAX =
    // [RBX+ECX]" the bracket is the seventh character, hence 6:7 for messages about the address
    // itself. Any change to this wrapper shifts the positions in the table.
    WriteText(dir + "/s.zam", std::string(".bits ") + c.bits + "\n.code\n{\nfunc f()\n{\n" + c.statement + "\n}\n}\n");
    EXPECT_EQ(c.messages, MessagesOf(dir + "/s.zam")) << c.bits << ": " << c.statement;
  }
}
