// Code blocks: every statement form against llvm-mc (llvm-objdump's AT&T
// text of both objects, one instruction per statement), relocations seen by
// llvm-objdump and llvm-readobj, messages at their statements, and a program
// linked with lld-link and run under the Unicorn runner.
#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "zasm/code.h"
#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/objout.h"
#include "code_fixture.h"

namespace {

// Every row is compiled into one single function, so a row must yield exactly one instruction and
// must not depend on the row before it. Comparison is on disassembled text rather than bytes: an
// encoding of a different length still agrees when it prints the same, which is why byte layouts
// are checked in the tests further down.
TEST(CodeForms, EveryStatementAgreesWithLlvmMc) {
  // ZASM statement, the same instruction in Intel syntax.
  const struct {
    // The constant rows pin the expression rules: `*` binds tighter than `+` (2+3*4 is 14), `|` is
    // applied before a following `*` (1|2*4 is 3*4 = 12), and `%` keeps the sign of the dividend
    // (-5%3 is -2).
    const char* zasm;
    // Offsets follow from the declarations in kHead. arr is 2 by 3 of four bytes, so arr:1:2 lies
    // at (1*3+2)*4 = 20 and arr:1 at 12. In q, y starts after the four bytes of x and has two-byte
    // elements, so q.y:2 is 4+2*2 = 8. The parameter p is at ebp+8, above the saved ebp and the
    // return address.
    const char* intel;
  } cases[] = {
      {"EAX = EBX", "mov eax, ebx"},
      {"AX = BX", "mov ax, bx"},
      {"AL = CL", "mov al, cl"},
      {"EAX += ECX", "add eax, ecx"},
      {"EAX ADD ECX", "add eax, ecx"},
      {"EAX -= ECX", "sub eax, ecx"},
      {"EAX &= EDX", "and eax, edx"},
      {"EAX |= EDX", "or eax, edx"},
      {"EAX ^= EAX", "xor eax, eax"},
      {"EAX ∞ EBX", "cmp eax, ebx"},
      {"EAX +`= EBX", "adc eax, ebx"},
      {"EAX -`= EBX", "sbb eax, ebx"},
      {"EAX ∽ EBX", "xchg eax, ebx"},
      {"EAX TEST EBX", "test eax, ebx"},
      {"EAX += 3", "add eax, 3"},
      {"EAX += 1000", "add eax, 1000"},
      {"EAX += 100000", "add eax, 100000"},
      {"AX += 300", "add ax, 300"},
      {"AL += 5", "add al, 5"},
      {"EAX ∞ 5", "cmp eax, 5"},
      {"EAX = 2+3*4", "mov eax, 14"},
      {"EAX = 1|2*4", "mov eax, 12"},
      {"EAX = -5%3", "mov eax, -2"},
      {"EAX = (1+2)*3", "mov eax, 9"},
      {"EAX = ~0", "mov eax, -1"},
      {"EAX = 'A'", "mov eax, 65"},
      {"ECX = [EBX]", "mov ecx, dword ptr [ebx]"},
      {"[EBX] = ECX", "mov dword ptr [ebx], ecx"},
      {"ECX = [EBX+ESI*4+8]", "mov ecx, dword ptr [ebx+esi*4+8]"},
      {"ECX = [ESI*4+EBX-8]", "mov ecx, dword ptr [ebx+esi*4-8]"},
      {"ECX = [ESI*4+8]", "mov ecx, dword ptr [esi*4+8]"},
      {"ECX = [EBX+1000]", "mov ecx, dword ptr [ebx+1000]"},
      {"ECX = [EBX-128]", "mov ecx, dword ptr [ebx-128]"},
      {"EDX = [EBP]", "mov edx, dword ptr [ebp]"},
      {"ECX = [ESP+EAX*2]", "mov ecx, dword ptr [esp+eax*2]"},
      {"ECX = [EAX+ESP]", "mov ecx, dword ptr [esp+eax]"},
      {"ECX = [0x1000]", "mov ecx, dword ptr [0x1000]"},
      {"[4°|EBX] += 1", "add dword ptr [ebx], 1"},
      {"[2°|EBX] = 5", "mov word ptr [ebx], 5"},
      {"[1°|EBX] -= 7", "sub byte ptr [ebx], 7"},
      {"[4°|FS:EBX] = 1", "mov dword ptr fs:[ebx], 1"},
      {"EAX = [4°|ES:EDI]", "mov eax, dword ptr es:[edi]"},
      {"EAX += [EBX]", "add eax, dword ptr [ebx]"},
      {"[EBX] += EAX", "add dword ptr [ebx], eax"},
      {"EAX = g", "mov eax, dword ptr [g]"},
      {"g = EAX", "mov dword ptr [g], eax"},
      {"g += 1", "add dword ptr [g], 1"},
      {"EAX = [&g+8]", "mov eax, dword ptr [g+8]"},
      {"AX = h", "mov ax, word ptr [h]"},
      {"CL = b", "mov cl, byte ptr [b]"},
      {"EAX = p", "mov eax, dword ptr [ebp+8]"},
      {"p = 5", "mov dword ptr [ebp+8], 5"},
      {"EAX = ev", "mov eax, dword ptr [ev]"},
      {"EAX = &g", "mov eax, offset g"},
      {"≮ 7", "push 7"},
      {"≮ 1000", "push 1000"},
      {"≮ EAX", "push eax"},
      {"≯ ECX", "pop ecx"},
      {"≮ [4°|EBX]", "push dword ptr [ebx]"},
      {"≮ g", "push dword ptr [g]"},
      {"≯ [4°|EBX]", "pop dword ptr [ebx]"},
      {"EAX ≮◎ 3", "shl eax, 3"},
      {"EAX ≮◎ 1", "shl eax, 1"},
      {"EAX ◎≯ 2", "shr eax, 2"},
      {"EAX ±≯ CL", "sar eax, cl"},
      {"EAX ≮≮ 4", "rol eax, 4"},
      {"[4°|EBX] ≮± 2", "sal dword ptr [ebx], 2"},
      {"EAX ++", "inc eax"},
      {"EAX --", "dec eax"},
      {"EAX ~", "not eax"},
      {"EAX ˉ", "neg eax"},
      {"[4°|EBX] ++", "inc dword ptr [ebx]"},
      {"[2°|EBX] ~", "not word ptr [ebx]"},
      {"AX /= [EBX]", "div byte ptr [ebx]"},
      {"AX ÷±= [EBX]", "idiv byte ptr [ebx]"},
      {"EAX ∽ [EBX]", "xchg eax, dword ptr [ebx]"},
      {"↑ 0x21", "int 0x21"},
      {"↘ EAX", "call eax"},
      {"→ EAX", "jmp eax"},
      {"↘ [EBX]", "call dword ptr [ebx]"},
      {"Φ", "nop"},
      {"△", "leave"},
      {"↖", "ret"},
      {"↖ 8", "ret 8"},
      {"AL ≌ [ESI]", "lodsb"},
      {"EAX ≌ [ESI]", "lodsd"},
      {"[EDI] ≌ AL", "stosb"},
      {"[EDI] ≌ AX", "stosw"},
      {"AL SCAS [EDI]", "scasb"},
      {"REP [EDI] ≌ EAX", "rep stosd"},
      {"REPNE AL SCAS [EDI]", "repne scasb"},
      {"REPE EAX SCAS [EDI]", "repe scasd"},
      {"[1°|ESI] ∞≌ [1°|EDI]", "cmpsb"},
      {"REPE [4°|ESI] ∞≌ [4°|EDI]", "repe cmpsd"},
      {"[2°|EDI] ≌ [2°|ESI]", "movsw"},
      {"REP [2°|EDI] ≌ [2°|ESI]", "rep movsw"},
      {"REP [1°|EDI] ≌ [1°|ESI]", "rep movsb"},
      {"EAX BSF EBX", "bsf ebx, eax"},
      {"EAX = q.x", "mov eax, dword ptr [q]"},
      {"AX = q.y:2", "mov ax, word ptr [q+8]"},
      {"EAX = arr:1:2", "mov eax, dword ptr [arr+20]"},
      {"EAX = arr:1", "mov eax, dword ptr [arr+12]"},
      {"EAX = [&q.y+2]", "mov eax, dword ptr [q+6]"},
      {"EAX = &arr:0:1", "mov eax, offset arr+4"},
      {"§ C ∠ 1", "stc"},
      {"§ D ∠ 0", "cld"},
      {"AX = AL <±", "cbw"},
      {"EAX = AX <±", "cwde"},
      {"EAX = BX <±", "movsx eax, bx"},
      {"EAX = CL <◎", "movzx eax, cl"},
      {"EAX = [1°|EBX] <◎", "movzx eax, byte ptr [ebx]"},
      {"EAX = [2°|EBX] <±", "movsx eax, word ptr [ebx]"},
      {"EDX : EAX = EAX <±", "cdq"},
      {"== ? AL ∠ 1", "sete al"},
      {"!= ? [1°|EBX] ∠ 1", "setne byte ptr [ebx]"},
      {"< ? EAX = EBX", "cmovl eax, ebx"},
      {"∨ ? EAX = [EBX]", "cmova eax, dword ptr [ebx]"},
      {"ES : EAX = [EBX]", "les eax, dword ptr [ebx]"},
  };
  // Both sources are built in the same loop, so instruction i of either listing belongs to
  // cases[i]. A row that gave two instructions, or none, would shift all rows after it.
  std::vector<std::string> zasm;
  // With noprefix, llvm-mc accepts bare register names. g, h, q and the others stay undefined
  // symbols there; the disassembly is taken without relocations, so only the constant added to a
  // symbol is compared, not its name.
  std::string intel = ".intel_syntax noprefix\n";
  for (const auto& c : cases) {
    zasm.push_back(c.zasm);
    intel += std::string(c.intel) + "\n";
  }
  std::string dir = MakeScratchDir("code_forms");
  WriteText(dir + "/f.zam", OneFunction(zasm));
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/f.zam", "-l", AsciiLanguageFile(), "-o", dir + "/f.obj"}, out)) << out;
  WriteFileBytes(dir + "/m.s", intel);
  Tool("/usr/bin/llvm-mc", {"-triple=i686-pc-win32", "-filetype=obj", dir + "/m.s", "-o", dir + "/m.obj"});
  std::vector<std::string> ours = Disassemble(dir + "/f.obj");
  std::vector<std::string> theirs = Disassemble(dir + "/m.obj");
  // Prologue: push ebp, mov ebp, esp; epilogue: leave, ret $4.
  ASSERT_EQ(ours.size(), theirs.size() + 4);
  // The size check above must stay an ASSERT: it guarantees at least four entries, which the fixed
  // indices here and the i + 2 in the loop rely on.
  EXPECT_EQ("pushl %ebp", ours[0]);
  EXPECT_EQ("movl %esp, %ebp", ours[1]);
  EXPECT_EQ("leave", ours[ours.size() - 2]);
  // f has one four-byte parameter and removes it itself on return, hence the operand 4.
  EXPECT_EQ("retl $4", ours.back());
  // The offset 2 skips the prologue. The trailing statement text names the failing row, since the
  // AT&T text alone does not show which ZASM form produced it.
  for (size_t i = 0; i < theirs.size(); ++i) EXPECT_EQ(theirs[i], ours[i + 2]) << cases[i].zasm;
}

// The expected addresses depend on the exact length of each instruction ahead of them, so a
// statement inserted before `fwd` changes nearly all of them. `later` stands first in the block to
// start at offset 0, and it calls f, which is defined only after it.
TEST(CodeForms, BranchesLabelsAndRelocations) {
  std::string dir = MakeScratchDir("code_branches");
  WriteText(dir + "/b.zam", std::string(kHead) +
                                ".code\n{\nfunc later(4° a, 4° b)\n{\n"
                                "  → fwd\n"
                                "～ back\n"
                                "  EAX ++\n"
                                "～ fwd:\n"
                                "  != ? → back\n"
                                "  ↘ ExitProcess\n"
                                "  ↘ f\n"
                                "  EAX = back\n"
                                "  ECX == 0 ? → back\n"
                                "}\n"
                                "func : C f()\n{\n  Φ\n}\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/b.zam", "-l", AsciiLanguageFile(), "-o", dir + "/b.obj"}, out)) << out;
  std::string dump = Tool("/usr/bin/llvm-objdump", {"-d", "-r", dir + "/b.obj"});
  // A forward jump gets the machine word; after the fix-up it lands on the
  // label.
  EXPECT_NE(std::string::npos, dump.find("3: e9 02 00 00 00"));
  // The prologue takes bytes 0 to 2 and the jump bytes 3 to 7, so `back` is at 8. The increment
  // takes two bytes there, which puts `fwd` at 0xa; the field holds 0xa - 8 = 2.
  EXPECT_NE(std::string::npos, dump.find("jmp\t0xa")) << dump;
  // The backward jump sits at `fwd` and has to return to `back` at 8, the same value that the
  // address load further down carries in its field.
  EXPECT_NE(std::string::npos, dump.find("jne\t0x8")) << dump;
  // Calls of an external and of a defined function: REL32 with 0 in the field.
  EXPECT_NE(std::string::npos, dump.find("e8 00 00 00 00")) << dump;
  // The suffix is the byte count of the parameters: one four-byte status gives @4, and the two
  // parameters of `later` give @8.
  EXPECT_NE(std::string::npos, dump.find("IMAGE_REL_I386_REL32\t_ExitProcess@4")) << dump;
  EXPECT_NE(std::string::npos, dump.find("IMAGE_REL_I386_REL32\t_f")) << dump;
  // A label as an address: DIR32 against the code section, its offset kept.
  EXPECT_NE(std::string::npos, dump.find("b8 08 00 00 00")) << dump;
  // The relocation names the section, not the label, so the 8 found in the instruction field is
  // what selects `back` within it.
  EXPECT_NE(std::string::npos, dump.find("IMAGE_REL_I386_DIR32\t.code")) << dump;
  // Comparing ECX with 0 in front of a jump becomes a single jecxz instead of a compare and a
  // conditional jump. That instruction only has a one-byte displacement, so its label must be
  // near.
  EXPECT_NE(std::string::npos, dump.find("jecxz")) << dump;
  std::string symbols = Tool("/usr/bin/llvm-readobj", {"--relocations", "--symbols", dir + "/b.obj"});
  EXPECT_NE(std::string::npos, symbols.find("Name: _later@8")) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("ComplexType: Function")) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("StorageClass: External")) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("Name: _f\n")) << symbols;  // C style: no "@"
}

// The exit code proves the whole path. twice(3) loads 3 and jumps over `EAX = 100`, doubles to 6
// and adds base, giving 7. Falling through at `skip` would give 201 instead. `start` never adjusts
// the stack after the call, because `twice` drops its own argument.
TEST(CodeProgram, LinksAndRunsWithExitCodeSeven) {
  std::string dir = MakeScratchDir("code_program");
  WriteText(dir + "/run.zam",
            ".data\n{\n4° base = 1\n}\n"
            ".import\n{\nfunc ExitProcess(4° status)\n}\n"
            ".code\n{\n"
            "entry start()\n{\n  ≮ 3\n  ↘ twice\n  ≮ EAX\n  ↘ ExitProcess\n}\n"
            "func twice(4° x)\n{ <EBX, ESI>\n  EAX = x\n  → add\n～ skip\n  EAX = 100\n～ add\n"
            "  EBX = EAX\n  EAX += EBX\n  EAX += base\n}\n"
            "}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/run.zam", "-l", AsciiLanguageFile(), "-o", dir + "/run.obj"}, out)) << out;
  std::string dump = Tool("/usr/bin/llvm-objdump", {"-d", dir + "/run.obj"});
  // Saved registers pushed after the frame, popped in reverse before leave.
  EXPECT_NE(std::string::npos, dump.find("pushl\t%ebx\n")) << dump;
  EXPECT_LT(dump.find("popl\t%esi"), dump.find("popl\t%ebx"));
  // No /ENTRY is passed, so the linker has to learn the entry point from the object. ExitProcess
  // is resolved by the import library named last, as /NODEFAULTLIB keeps default libraries out.
  Tool("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:" + dir + "/run.exe",
                             dir + "/run.obj", std::string(ZASM_PROGRAM_DIR) + "/lib/kernel32.lib"});
  // Tool checks that the runner itself returns 0; the exit code of the emulated program is read
  // from the runner's output.
  std::string run = Tool(ZT_RUN_PROGRAM, {dir + "/run.exe"});
  EXPECT_NE(std::string::npos, run.find("[exit code 7]")) << run;
}

// Runs the assembler in-process on the shared global context and turns its error list into text.
// The language file is loaded once per test, and ClearRun separates the runs within a test.
class CodeMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the running test keeps the source files of different tests apart.
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    FreshContext(AsciiLanguageFile());
  }
  // Messages leaves the errors of its last run in the context, so they are dropped here before
  // another test uses it.
  void TearDown() override { GetAsmContext().ClearRun(); }
  // The messages of one statement at line 23 of a one-function source.
  std::string Messages(const std::string& statement) {
    CAsmContext& ctx = GetAsmContext();
    // Without this, the errors of the previous statement would still be in the list and appear in
    // this result.
    ctx.ClearRun();
    WriteText(dir_ + "/s.zam", OneFunction({statement}));
    std::string source = dir_ + "/s.zam";
    CZasmOptions options;
    // Only the pointer is stored, so `source` has to stay alive and unchanged until ZasmAssemble
    // returns.
    options.sourcePath = source.c_str();
    CLexWordList tokens;
    ZasmAssemble(options, tokens);
    std::string s;
    // Entries are joined in list order, so a row with several messages also checks their order.
    for (CLinkNode* n = ctx.errors.GetFirst(); n; n = n->next) {
      auto* e = static_cast<CErrorEntry*>(n->item);
      s += (s.empty() ? "" : ", ") + std::to_string(e->code) + ":" + U8(e->text) + "@" + std::to_string(e->line) +
           ":" + std::to_string(e->column);
    }
    return s;
  }
  std::string dir_;
};

// Columns count characters from 1, not bytes. OneFunction indents by two spaces, so a statement
// starts at column 3 and the right side of `EAX = ` at 9. In `ECX == 0 ? → ExitProcess` the arrow
// counts as one column, which puts the name at 16.
TEST_F(CodeMessages, AtTheirStatements) {
  const struct {
    const char* statement;
    // The number before the colon is the message code, followed by the word it is reported at.
    // Both are part of the expectation, and so is the absence of further messages.
    const char* messages;
  } cases[] = {
      {"EAX = = EBX", "101:EAX@23:3"},
      {"EAX EBX ECX EDX ESI EDI EBP ESP", "101:EAX@23:3"},
      {"REP EAX += EBX", "103:REP@23:3"},
      {"REP EAX = [EBX]", "103:REP@23:3"},
      {"ECX == 0 ? → ExitProcess", "102:ExitProcess@23:16"},
      {"EAX = \"text\"", "96:text@23:9"},
      {"EAX = &p", "140:&@23:9"},
      {"EAX = [EAX+EBX+ECX]", "123:[@23:9"},
      {"EAX = [EBX*2+ESI*2]", "130:[@23:9"},
      {"EAX = [EAX*3]", "131:[@23:9"},
      {"EAX = [ESP]", "132:[@23:9"},
      {"EAX = [EAX-EBX]", "132:[@23:9"},
      {"EAX = [ESP*2+EAX]", "133:[@23:9"},
      {"EAX = [EAX*EBX]", "124:[@23:9"},
      {"EAX = 7/0", "126:7@23:9"},
      {"EAX = 7%0", "126:7@23:9"},
      {"EAX = [-EAX]", "117:[@23:9"},
      {"EAX = ()", "122:(@23:9"},
      {"EAX = [EBX", "108:[@23:9"},
      {"EAX = 99999999999", "117:99999999999@23:9"},
      {"AX /= [2°|EBX]", "160:AX@23:3"},
      {"EAX = [4° EBX]", "114:[@23:9"},
      {"zork", "25:zork@23:3"},
      {"AL += 300", "174:AL@23:3"},
      {"LOOP ExitProcess", "102:ExitProcess@23:8"},
      {"EAX = arr:2", "51:arr@23:9"},
      {"EAX = arr:x", "50:arr@23:9"},
      {"EAX = q.z", "104:q@23:9"},
      {"AX = q.y:3", "106:q@23:8"},
      // A local whose declaration failed, then used in an address.
      {"4° loc .. x\n  EAX = [&loc + ECX * 4]", "84:..@23:10, 118:[@24:9"},
  };
  // Each row gets a run of its own, so an error in one statement cannot hide or add messages in
  // the next.
  for (const auto& c : cases) EXPECT_EQ(c.messages, Messages(c.statement)) << c.statement;
}

TEST_F(CodeMessages, OneByteTargetsThatDoNotFit) {
  // LOOP reaches 127 bytes forward: 40 five-byte instructions do not fit.
  std::vector<std::string> body = {"LOOP far", "LOOP near"};
  // The constant 100000 needs a full four-byte immediate, which makes each instruction five bytes
  // long; a small constant could be encoded shorter and bring `far` back within reach.
  for (int i = 0; i < 40; ++i) body.push_back("EAX += 100000");
  // Placed directly after the second LOOP, `near` is at distance 0 and must be accepted. The
  // distance to `far` is the two bytes of that LOOP plus 40*5, so 202.
  body.insert(body.begin() + 2, "～ near");
  body.push_back("～ far");
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  WriteText(dir_ + "/l.zam", OneFunction(body));
  std::string source = dir_ + "/l.zam";
  CZasmOptions options;
  options.sourcePath = source.c_str();
  CLexWordList tokens;
  ZasmAssemble(options, tokens);
  // An ASSERT, because the next line dereferences the first entry. Exactly one error also shows
  // that `LOOP near` passed.
  ASSERT_EQ(1, ctx.errors.GetErrorCount());
  auto* e = static_cast<CErrorEntry*>(ctx.errors.GetFirst()->item);
  EXPECT_EQ(154, e->code);
  EXPECT_EQ(23, e->line);
}

// These sources are complete and do without kHead, so lines count from the first line of each
// string. The overload rows show that slots decide, not bytes: (4°) and (2°, 2°) are both four
// bytes yet may coexist, while (1°, 4°) and (2°, 2°) collide as two slots each.
TEST_F(CodeMessages, FunctionHeaders) {
  const struct {
    const char* source;
    const char* messages;
  } cases[] = {
      {".code\n{\nfunc\n}\n", "59:func@3:1"},
      {".code\n{\nfunc : X f()\n{\n}\n}\n", "60:X@3:8"},
      {".code\n{\nfunc f : f()\n{\n}\n}\n", "62:f@3:10"},
      {".code\n{\nfunc f(4° a, 4° a)\n{\n}\n}\n", "70:a@3:17"},
      {".code\n{\nfunc f(8° a)\n{\n}\n}\n", "69:8°@3:8"},
      {".code\n{\nfunc f(..)\n{\n}\n}\n", "68:..@3:8"},
      {".code\n{\nfunc f(4°)\n{\n}\n}\n", "66:)@3:10"},
      {".code\n{\nfunc f()\n{\n}\nfunc f()\n{\n}\n}\n", "64:f@6:6"},
      {".code\n{\nentry s()\n{\n}\nentry t()\n{\n}\n}\n", "75:entry@6:1"},
      {".code\n{\nx\n}\n", "74:x@3:1"},
      // Overloads by parameter slots, one a parameter whatever its size,
      // declared and defined.
      {".import\n{\nfunc o()\nfunc o(4° a)\n}\n.code\n{\nfunc d()\n{\n}\nfunc d(4° a)\n{\n}\n}\n", ""},
      {".import\n{\nfunc o(4° a)\nfunc o(2° a, 2° b)\n}\n.code\n{\nfunc d()\n{\n}\n}\n", ""},
      {".import\n{\nfunc o(4° a)\nfunc o(2° a)\n}\n", "64:o@4:6"},
      {".import\n{\nfunc o(1° a, 4° b)\nfunc o(2° a, 2° b)\n}\n", "64:o@4:6"},
      {".data\n{\n4° v\n}\n.import\n{\nfunc v()\n}\n", "63:v@7:6"},
  };
  for (const auto& c : cases) {
    CAsmContext& ctx = GetAsmContext();
    // All rows share one context; functions and errors left from the previous row would otherwise
    // mix with this one, and names such as f and o recur.
    ctx.ClearRun();
    WriteText(dir_ + "/h.zam", c.source);
    std::string source = dir_ + "/h.zam";
    CZasmOptions options;
    options.sourcePath = source.c_str();
    CLexWordList tokens;
    ZasmAssemble(options, tokens);
    std::string s;
    for (CLinkNode* n = ctx.errors.GetFirst(); n; n = n->next) {
      auto* e = static_cast<CErrorEntry*>(n->item);
      s += (s.empty() ? "" : ", ") + std::to_string(e->code) + ":" + U8(e->text) + "@" + std::to_string(e->line) +
           ":" + std::to_string(e->column);
    }
    EXPECT_EQ(c.messages, s) << c.source;
  }
}

// The object (time stamp 0) and the messages of an in-process run; keep
// leaves every instruction record in the list until the end.
std::pair<std::vector<uint8_t>, std::string> ObjectAndMessages(const std::string& source, bool keep) {
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  // Set after ClearRun and reset right after the run, since the context is shared and the setting
  // must not reach other tests.
  ctx.keepInstructionRecords = keep;
  CZasmOptions options;
  options.sourcePath = source.c_str();
  CLexWordList tokens;
  ZasmAssemble(options, tokens);
  ctx.keepInstructionRecords = false;
  std::pair<std::vector<uint8_t>, std::string> out;
  for (CLinkNode* n = ctx.errors.GetFirst(); n; n = n->next) {
    auto* e = static_cast<CErrorEntry*>(n->item);
    // Columns are left out here and each entry ends in a space, which is why the expected strings
    // do too.
    out.second += std::to_string(e->code) + ":" + U8(e->text) + "@" + std::to_string(e->line) + " ";
  }
  // After an error no object is built and the bytes stay empty, so for failing sources the
  // comparison rests on the messages alone.
  if (ctx.errors.GetErrorCount() == 0) {
    CCoffWriter writer;
    zobj::ObjectFile object;
    std::string error;
    EXPECT_TRUE(writer.Open(source + ".obj", &ctx.root, &ctx.scopes));
    EXPECT_TRUE(writer.Build(object, &error)) << error;
    // The fixed time stamp makes the bytes of two separate runs comparable.
    zobj::SerializeResult r = zobj::SerializeObject(object, 0);
    EXPECT_TRUE(r.ok) << r.error;
    out.first = r.bytes;
  }
  // The writer was handed pointers to the root and scopes of this run, so the run is cleared only
  // once the bytes have been copied out.
  ctx.ClearRun();
  return out;
}

TEST(CodeEncodedEarly, SameObjectAndMessagesAsFromTheKeptRecords) {
  // Each function's code is encoded once it is generated; what waits for a
  // later function or would be reported by the final pass stays a record.
  // Either way the object and the messages are those of records kept to the
  // end.
  const std::string later = "func later(4° a)\n{\n  EAX = f\n  ↘ f\n  EAX = g\n}\n";
  std::string far = "  LOOP far\n";
  // 200 bytes of code between LOOP and its label, beyond the 127 that a one-byte displacement
  // reaches forward.
  for (int i = 0; i < 40; ++i) far += "  EAX += 100000\n";
  far += "～ far\n";
  const struct {
    const char* name;
    std::string body;  // of f, then `later`
    const char* messages;
  } cases[] = {
      {"relocations around a value of a later function",
       "  ↘ ExitProcess\n  EAX = g\n  EAX = later\n  g = later\n  EAX = ev\n  ↘ later\n  AX = h\n", ""},
      {"jumps both ways and data in the code",
       "～ back\n  → fwd\n  embed [4° | 1, 2, 3]\n～ fwd\n  ECX == 0 ? → fwd\n  != ? → back\n  EAX = fwd\n", ""},
      {"control flow", "  loop (EBX > 0)\n  {\n    if (EBX == 3)\n    {\n      EAX = later\n      break\n    }\n    EBX -= 1\n  }\n  exit EAX\n", ""},
      {"a one-byte target that does not fit", far, "154:LOOP@23 "},
      {"a one-byte target that does not fit, then an error in a later function",
       far + "}\nfunc other()\n{\n  zork\n", "25:zork@68 "},
  };
  std::string dir = MakeScratchDir("code_encoded_early");
  FreshContext(AsciiLanguageFile());
  for (const auto& c : cases) {
    std::string source = dir + "/e.zam";
    std::string text = OneFunction({c.body});
    // The text ends in two closing braces, each with a line break. Going back two characters lands
    // between them, after the last function and still inside the code block.
    text.insert(text.size() - 2, later);  // before the block's closing brace
    WriteText(source, text);
    auto early = ObjectAndMessages(source, false);
    auto kept = ObjectAndMessages(source, true);
    // The expected text is checked as well as the equality of both modes, which alone would also
    // hold if both were wrong in the same way.
    EXPECT_EQ(c.messages, early.second) << c.name;
    EXPECT_EQ(kept.second, early.second) << c.name;
    EXPECT_EQ(kept.first, early.first) << c.name;
    // Two empty objects would compare equal, so a source without messages must also have produced
    // bytes.
    if (!*c.messages) EXPECT_FALSE(early.first.empty()) << c.name;
  }
  // A later function's value: a record kept to the end, its relocation in
  // code order among those encoded early.
  std::string source = dir + "/r.zam";
  std::string text = OneFunction({cases[0].body});
  text.insert(text.size() - 2, later);
  WriteText(source, text);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", source, "-l", AsciiLanguageFile(), "-o", dir + "/r.obj"}, out)) << out;
  std::string relocations = Tool("/usr/bin/llvm-readobj", {"--relocations", dir + "/r.obj"});
  // Eight entries come from f and the last three from `later`. `g = later` accounts for the fourth
  // and fifth, with the value listed before the destination.
  const char* order[] = {"REL32 _ExitProcess@4", "DIR32 g", "DIR32 _later@4", "DIR32 _later@4", "DIR32 g",
                         "DIR32 ev",           "REL32 _later@4", "DIR32 h", "DIR32 _f@4", "REL32 _f@4", "DIR32 g"};
  size_t at = 0;
  for (const char* name : order) {
    // The search resumes after the previous match, which enforces the order. The prefix and the
    // opening parenthesis bound the name, so that `g` cannot match part of a longer one.
    at = relocations.find(std::string("_I386_") + name + " (", at);
    ASSERT_NE(std::string::npos, at) << name << "\n" << relocations;
    // Steps past the match, so that the two consecutive `_later@4` entries need two separate
    // relocations. The ASSERT before it matters: incrementing npos would wrap to 0 and restart the
    // search from the top.
    ++at;
  }
}

// The two functions draw their limits differently. ImmSizeClass leaves a class one short of the
// signed maximum, so 127 already needs two bytes and 2147483647 falls into class 8. DispSize still
// accepts 127 as one byte but gives -128 four, and returns 0 for a displacement of zero.
TEST(CodeSizes, BoundsOfTheSizeClasses) {
  EXPECT_EQ(1, ImmSizeClass(126));
  EXPECT_EQ(2, ImmSizeClass(127));
  EXPECT_EQ(1, ImmSizeClass(-126));
  EXPECT_EQ(2, ImmSizeClass(32766));
  EXPECT_EQ(4, ImmSizeClass(32767));
  EXPECT_EQ(4, ImmSizeClass(2147483646));
  EXPECT_EQ(8, ImmSizeClass(2147483647));
  EXPECT_EQ(8, ImmSizeClass(-2147483647));
  EXPECT_EQ(0, DispSize(0));
  EXPECT_EQ(1, DispSize(127));
  EXPECT_EQ(1, DispSize(-127));
  EXPECT_EQ(4, DispSize(-128));
}

}  // namespace
