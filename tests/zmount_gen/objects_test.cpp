// The object file as llvm-readobj and llvm-objdump read it, the edge cases of
// frames and instruction sequences, and the failures that must stop a compile.
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

// Builds small programs with Prog and checks what comes out at three levels: the symbol, section
// and relocation dump, the raw bytes of the file, and the disassembly split by function. Some
// programs are also linked, and one is run to see its output. DisassembleFull turns objdump's text
// into one Listing per function, which HasSequence and HasBytes then search. The failure cases
// check the error text and that no object file is left behind.
std::string ReadObj(const std::string& obj, const std::vector<std::u16string>& what) {
  std::vector<std::u16string> args = what;
  args.push_back(U(obj));
  return RunTool(u"/usr/bin/llvm-readobj", args);
}

TEST(Objects, EmptyProgram) {
  Prog p;
  Built b = Build(p, "empty", false);
  ASSERT_TRUE(b.ok) << b.error;
  std::string out = ReadObj(b.obj, {u"--sections", u"--symbols"});
  std::vector<std::string> sections;
  // Captures the name that follows each section number, so the list also proves the order of the
  // sections.
  std::regex sectionName("Section \\{\\s*Number: \\d+\\s*Name: (\\S+)");
  for (std::sregex_iterator it(out.begin(), out.end(), sectionName);
       it != std::sregex_iterator(); ++it)
    sections.push_back((*it)[1]);
  EXPECT_EQ((std::vector<std::string>{".data", ".code", ".drectve"}), sections) << out;
  size_t rawZero = 0, pos = 0;
  while ((pos = out.find("RawDataSize: 0\n", pos)) != std::string::npos) ++rawZero, ++pos;
  // All three sections must be present and empty. The newline in the searched text ties the match
  // to a size of exactly 0.
  EXPECT_EQ(3u, rawZero) << out;
  std::string bytes;
  port::ReadWholeFile(U(b.obj), bytes);
  // A COFF file header is 20 bytes long, so this guards the indexed read that follows.
  ASSERT_GE(bytes.size(), 20u);
  // The count is a little-endian 32-bit field at offset 12; its low byte is enough for 6.
  EXPECT_EQ(6u, (uint8_t)bytes[12]);  // NumberOfSymbols
  // With no long names the string table is just its own length field, which counts itself: 4. The
  // explicit length is needed because the literal contains zero bytes.
  EXPECT_EQ(std::string("\x04\0\0\0", 4), bytes.substr(bytes.size() - 4));
}

TEST(Objects, SymbolsRelocationsAndDirectives) {
  Prog p;
  p.Runtime();
  // f / g: a function with a second name; a C-style one; a declared-only one never used.
  CFunctionNode* fg = p.Func(u"f", ZM_CALL_DEFAULT, {{u"int32", u"a"}, {u"int32", u"b"}}, {}, false, false, u"g");
  CSentenceNode* body = p.Body(fg);
  p.EndBody(fg, body);
  CFunctionNode* fc = p.Func(u"cfun", ZM_CALL_C, {{u"int32", u"a"}}, {});
  body = p.Body(fc);
  p.EndBody(fc, body);
  p.Func(u"unused", ZM_CALL_STDCALL, {{u"int32", u"a"}}, {}, false, true);
  p.Func(u"external", ZM_CALL_STDCALL, {{u"int32", u"a"}}, {}, false, true);
  // Declared without a body but marked used, so it must appear as a symbol to be linked. The
  // function named unused lacks the mark and must not appear at all.
  zmount_interface_SetSymbolUsed(p.Sym(u"external"), true);
  // Two overloads whose plain names would collide: each is named after its
  // parameter types, and the first keeps the plain name beside it.
  for (const char16_t* t : {u"int32", u"int8"}) {
    CFunctionNode* ov = p.Func(u"ov", ZM_CALL_DEFAULT, {{t, u"a"}}, {});
    p.EndBody(ov, p.Body(ov));
  }
  p.Global(u"int32", u"\u6570\u503c\u53d8\u91cf");  // four GBK characters: 8 bytes, still a long name
  p.Global(u"int32", u"gv");
  CFunctionNode* m = p.Func(u"main", ZM_CALL_C, {}, {}, true);  // C-style entry: no @N anywhere
  body = p.Body(m);
  p.Insn1(body, 3, p.Op(u"gv"));
  // Called by its first name, though the symbol in the object carries the second one, _g@8.
  p.Call(body, p.Sym(u"f"), {1, 2});
  p.Call(body, p.Sym(u"external"), {3});
  p.Exit(body, 0);
  p.EndBody(m, body);
  Built b = Build(p, "symbols", false);
  ASSERT_TRUE(b.ok) << b.error;
  // Functions with bodies are numbered in order; a declared-only one between
  // them keeps -1 and the code start of the next one.
  CFunctionNode* unused = p.Sym(u"unused")->function;
  EXPECT_EQ(0, fg->number);
  EXPECT_EQ(1, fc->number);
  EXPECT_EQ(-1, unused->number);
  // The numbers in between belong to the two ov functions: f is 0, cfun 1, the overloads 2 and 3,
  // main 4.
  EXPECT_EQ(4, m->number);
  // The next function with a body after unused is the first ov, so the two share a code start.
  EXPECT_EQ(p.Sym(u"ov")->function->codeStart, unused->codeStart);
  std::string out = ReadObj(b.obj, {u"--symbols", u"--relocations", u"--sections"});
  // The closing newline in some entries rules out a suffix, so _cfun and _main must stand bare.
  // The number after @ counts stack bytes: 8 for two int32 parameters, and 4 even for a single
  // int8.
  for (const char* expected : {"Name: _g@8", "Name: _cfun\n", "Name: _ov@4\n", "Name: _ov@4$int32\n", "Name: _ov@4$int8\n", "Name: _main\n", "Name: _external@4",
                               "Name: _ExitProcess@4", "Name: _printf", "Name: gv"})
    EXPECT_NE(std::string::npos, out.find(expected)) << expected << "\n" << out;
  EXPECT_EQ(std::string::npos, out.find("unused")) << out;
  EXPECT_NE(std::string::npos, out.find("IMAGE_REL_I386_REL32 _external@4")) << out;
  EXPECT_NE(std::string::npos, out.find("IMAGE_REL_I386_DIR32 gv")) << out;
  // Calls to functions defined here are resolved, not relocated.
  EXPECT_EQ(std::string::npos, out.find("REL32 _g@8")) << out;
  // Both names of f / g hold the same symbol index.
  CSymbol* f = p.Sym(u"f");
  CSymbol* g = p.Sym(u"g");
  EXPECT_GE(f->fileSymbolIndex, 0);
  // Otherwise calls made through the two names would refer to different symbols.
  EXPECT_EQ(f->fileSymbolIndex, g->fileSymbolIndex);
  // The GBK name goes to the string table.
  std::string bytes;
  port::ReadWholeFile(U(b.obj), bytes);
  // Names in the string table end with a zero byte, so including it checks the whole name and not
  // just its beginning.
  EXPECT_NE(std::string::npos, bytes.find(port::ToGbk(u"\u6570\u503c\u53d8\u91cf") + '\0'));
  // The directive names the entry exactly as its symbol, without terminator.
  EXPECT_NE(std::string::npos, bytes.find(" /ENTRY:main"));
  // The search above would also match a decorated name, so this one excludes the @ form.
  EXPECT_EQ(std::string::npos, bytes.find(" /ENTRY:main@"));
}

TEST(Objects, ExternalVariableIsUndefinedExternal) {
  Prog p;
  p.Runtime();
  // The node is built by hand because isExtern must be set before mounting, and Global offers no
  // way to do that. The name holds the underscore itself: the C compiler adds one to shared, while
  // variables here are written as named.
  CVarDeclareNode* v = p.VarNode(p.T(u"int32"), u"int32", u"_shared", 1, {});
  v->isExtern = 1;
  ASSERT_NE(nullptr, zmount_interface_MountGlobalVar(p.ctx, v, false));
  // The bytes are a little-endian 9, the amount the program adds to the external variable.
  p.Global(u"int32", u"after", 1, {9, 0, 0, 0});
  CFunctionNode* m = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* body = p.Body(m);
  p.Insn(body, 2, p.Op(u"_shared"), p.Op(u"after"));
  p.Print(body, p.Op(u"_shared"));
  p.Exit(body, 0);
  p.EndBody(m, body);
  Built b = Build(p, "extvar", false);
  ASSERT_TRUE(b.ok) << b.error;
  std::string out = ReadObj(b.obj, {u"--symbols", u"--relocations"});
  std::smatch match;
  // The [^}]* part cannot leave the symbol's own braces, so the storage class found belongs to
  // _shared.
  ASSERT_TRUE(std::regex_search(out, match, std::regex("Name: _shared\\s+Value: 0\\s+Section: IMAGE_SYM_UNDEFINED \\(0\\)"
                                                       "[^}]*StorageClass: External")))
      << out;
  EXPECT_NE(std::string::npos, out.find("IMAGE_REL_I386_DIR32 _shared")) << out;
  // Linked with a C object that defines the variable, the program adds into it.
  port::WriteWholeFile(u"shared.c", "int shared = 33;\n");
  RunTool(u"/usr/bin/i686-w64-mingw32-gcc", {u"-c", u"-O1", u"-o", u"shared.o", u"shared.c"});
  RuntimeLib();
  RunTool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/OUT:extvar.exe",
                                 u"extvar.obj", u"shared.o", u"zg_k32.lib", u"zg_crt.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("extvar.exe");
  ASSERT_TRUE(r.ok) << r.error;
  // 33 from the C object plus 9 is 42; the space comes from the "%d " format.
  EXPECT_EQ("42 ", r.output);
}

TEST(Objects, FailuresStopTheCompile) {
  // body adds the offending statement to an otherwise empty main, and message is text the error
  // must contain.
  struct Case {
    const char* name;
    std::function<void(Prog&, CSentenceNode*)> body;
    const char* message;
  };
  std::vector<Case> cases = {
      {"break", [](Prog& p, CSentenceNode* b) { p.Simple(b, ZM_SENT_BREAK); }, "break outside"},
      {"continue", [](Prog& p, CSentenceNode* b) { p.Simple(b, ZM_SENT_CONTINUE); }, "continue outside"},
      {"int64add",
       [](Prog& p, CSentenceNode* b) {
         p.Local(b, u"int64", u"w");
         // Addition is what fails here, not the type: assigning to an int64 is accepted.
         p.InsnV(b, 2, p.Op(u"w"), 1);
       },
       "64-bit"},
      {"float80",
       [](Prog& p, CSentenceNode* b) {
         p.Local(b, u"float80", u"e");
         p.Insn1(b, 3, p.Op(u"e"));
       },
       "float80"},
  };
  for (const Case& c : cases) {
    // Each case gets its own tree, since a tree can be generated only once and a failure must not
    // carry over.
    Prog p;
    CFunctionNode* m = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
    CSentenceNode* body = p.Body(m);
    c.body(p, body);
    p.EndBody(m, body);
    std::string error;
    EXPECT_FALSE(GenerateCode(p.ctx, &error)) << c.name;
    EXPECT_NE(std::string::npos, error.find(c.message)) << c.name << ": " << error;
    // The error must also name the function in which generation stopped.
    EXPECT_NE(std::string::npos, error.find("main")) << c.name << ": " << error;
    // The compiler asks for the object whatever generation answered: none is written.
    std::remove("failed.obj");
    EXPECT_FALSE(WriteObjectFile(p.ctx, "failed.obj", &error));
    EXPECT_NE(std::string::npos, error.find("generation failed")) << error;
    EXPECT_FALSE(std::ifstream("failed.obj").good());
  }
  // A call of a declared-only function that was never marked used has no symbol entry.
  {
    Prog p;
    p.Func(u"missing", ZM_CALL_STDCALL, {}, {}, false, true);
    CFunctionNode* m = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
    CSentenceNode* body = p.Body(m);
    p.Call(body, p.Sym(u"missing"), {});
    p.EndBody(m, body);
    std::remove("missing.obj");
    // The failure comes from the call in main; the declaration alone would simply be left out of
    // the symbols.
    Built b = Build(p, "missing", false);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(std::string::npos, b.error.find("missing")) << b.error;
    EXPECT_FALSE(std::ifstream("missing.obj").good());
  }
  // More relocations than a section header can count: the object carries
  // the extended count, and the linker takes every relocation.
  {
    Prog p;
    p.Global(u"int32", u"gv");
    p.Global(u"int32", u"gw");
    CFunctionNode* m = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
    CSentenceNode* body = p.Body(m);
    // Three relocations each: load gv, load gw, store gv.
    for (int i = 0; i < 65536 / 3 + 1; ++i) p.Insn(body, 2, p.Op(u"gv"), p.Op(u"gw"));
    p.EndBody(m, body);
    // Linked only and never run, so main needs no ExitProcess. The link still has to succeed with
    // every relocation applied.
    Built b = Build(p, "manyrelocs", true);
    ASSERT_TRUE(b.ok) << b.error;
    std::string out = ReadObj(b.obj, {u"--sections"});
    // 65536 / 3 + 1 = 21846 additions with three relocations each make 65538, more than the 65535
    // that the header's 16-bit count can hold. This flag tells readers to take the count from the
    // first relocation entry.
    EXPECT_NE(std::string::npos, out.find("IMAGE_SCN_LNK_NRELOC_OVFL")) << out;
    out = ReadObj(b.obj, {u"--relocations"});
    size_t count = 0;
    // Starting one past the last hit moves the search on, so each entry is counted once.
    for (size_t at = out.find("IMAGE_REL_I386_DIR32"); at != std::string::npos;
         at = out.find("IMAGE_REL_I386_DIR32", at + 1))
      ++count;
    EXPECT_GE(count, 3u * (65536 / 3 + 1));
  }
  // An unwritable path; a second generation of the same tree.
  {
    Prog p;
    CFunctionNode* m = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
    p.EndBody(m, p.Body(m));
    std::string error;
    ASSERT_TRUE(GenerateCode(p.ctx, &error)) << error;
    // The first run succeeded, so this refusal is due to the repetition alone.
    EXPECT_FALSE(GenerateCode(p.ctx, &error));
    EXPECT_NE(std::string::npos, error.find("already")) << error;
    EXPECT_FALSE(WriteObjectFile(p.ctx, "no/such/folder/x.obj", &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

namespace {

using namespace zg;

// The three vectors run in parallel: index i is the same instruction in each.
struct Listing {
  std::vector<std::string> bytes, text;
  std::vector<uint32_t> address;
};

// Reads the dump line by line. A header line selects the current function and each instruction
// line is added to it; lines before the first header are skipped. Functions are keyed by their
// symbol name, as in _plain.
std::map<std::string, Listing> DisassembleFull(const std::string& obj) {
  std::string out = RunTool(u"/usr/bin/llvm-objdump", {u"-d", u"--x86-asm-syntax=intel", u"--triple=i386", U(obj)});
  std::map<std::string, Listing> funcs;
  std::istringstream in(out);
  std::string line, current;
  std::regex head("^[0-9a-f]+ <(.*)>:$");
  // Splits a line into address, byte pairs and instruction text. Each pair must be followed by a
  // space, which is why the byte group ends in blanks that are trimmed below.
  std::regex insn("^\\s*([0-9a-f]+):\\s*((?:[0-9a-f]{2} )+)\\s*(.*)$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, head)) {
      current = m[1];
      // A typed name's fetch name ("$$" after it) labels the same code.
      if (current.size() > 2 && current.compare(current.size() - 2, 2, "$$") == 0) current.resize(current.size() - 2);
    } else if (!current.empty() && std::regex_match(line, m, insn)) {
      // The entry is created by the first instruction, so a label without code does not show up in
      // the map.
      Listing& l = funcs[current];
      l.address.push_back(std::stoul(m[1].str(), nullptr, 16));
      std::string b = m[2];
      while (!b.empty() && b.back() == ' ') b.pop_back();
      l.bytes.push_back(b);
      // objdump separates mnemonic and operands with a tab; one space instead lets the expected
      // text be written plainly.
      l.text.push_back(std::regex_replace(m[3].str(), std::regex("\\s+"), " "));
    }
  }
  return funcs;
}

std::string Show(const Listing& l) {
  std::string s;
  for (size_t i = 0; i < l.text.size(); ++i) s += l.bytes[i] + " | " + l.text[i] + "\n";
  return s;
}

// True when `want` occurs as consecutive instructions (by text).
bool HasSequence(const Listing& l, const std::vector<std::string>& want) {
  // Adding on the left avoids an unsigned wrap when want is longer than the listing; the loop then
  // does not run and the answer is false.
  for (size_t i = 0; i + want.size() <= l.text.size(); ++i) {
    bool ok = true;
    for (size_t k = 0; k < want.size() && ok; ++k) ok = l.text[i + k] == want[k];
    if (ok) return true;
  }
  return false;
}
// Compares the complete encoding of one instruction, so a matching beginning is not enough. It
// catches what the text hides, such as the length of a displacement.
bool HasBytes(const Listing& l, const std::string& bytes) {
  return std::find(l.bytes.begin(), l.bytes.end(), bytes) != l.bytes.end();
}

TEST(Objects, EdgeCaseSequences) {
  Prog p;
  p.Global(u"int32", u"g");
  p.Global(u"float32", u"gf");
  // Three int32 make 12 bytes. The second struct has 10, which is not a multiple of 4, so copying
  // it needs a tail of single bytes.
  CClassDefine* s3 = p.Struct(u"S3", {{u"int32", u"a"}, {u"int32", u"b"}, {u"int32", u"c"}});
  CClassDefine* s10 =
      p.Struct(u"S10", {{u"int16", u"a"}, {u"int16", u"b"}, {u"int16", u"c"}, {u"int16", u"d"}, {u"int16", u"e"}});
  auto fn = [&](const char16_t* name, uint32_t conv, std::initializer_list<Param> params,
                std::initializer_list<Param> results, std::function<void(CSentenceNode*)> body) {
    CFunctionNode* f = p.Func(name, conv, params, results);
    CSentenceNode* b = p.Body(f);
    body(b);
    p.EndBody(f, b);
  };
  fn(u"plain", ZM_CALL_C, {}, {}, [](CSentenceNode*) {});
  fn(u"frame12", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"a");
    p.Local(b, u"int32", u"b");
    p.Local(b, u"int32", u"c");
  });
  fn(u"byte1", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) { p.Local(b, u"int8", u"a"); });
  fn(u"init3", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) { p.Local(b, u"uint8", u"a", 3, {1, 2, 3}); });
  // The int8 takes a full 4-byte slot beside the int32, so the function has to pop 8 bytes.
  fn(u"ret8", ZM_CALL_DEFAULT, {{u"int8", u"a"}, {u"int32", u"b"}}, {}, [](CSentenceNode*) {});
  // There are no parameters but two results, a struct and an int32. The name therefore says @0
  // while the return is expected to pop 8 bytes.
  fn(u"ret8b", ZM_CALL_DEFAULT, {}, {{nullptr, u"", s3}, {u"int32", u""}}, [](CSentenceNode*) {});
  fn(u"mix", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"int16", u"x");
    p.Local(b, u"uint8", u"y");
    // The operands differ in width and sign: the int16 must be sign-extended and the uint8
    // zero-extended before the addition.
    p.Insn(b, 2, p.Op(u"x"), p.Op(u"y"));
  });
  fn(u"incg", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) { p.Insn1(b, 3, p.Op(u"g")); });
  fn(u"far", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"arr1", 30);
    p.Local(b, u"int32", u"x1");
    p.Local(b, u"int32", u"x2");
    p.InsnV(b, 1, p.Op(u"x2"), 1);  // frame offset 124: [ebp-128], 4-byte displacement
    p.InsnV(b, 1, p.Op(u"x1"), 2);  // frame offset 120: [ebp-124], 1-byte displacement
  });
  fn(u"rem", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"uint8", u"q");
    p.InsnV(b, 8, p.Op(u"q"), 10);
  });
  fn(u"block", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, nullptr, u"sa", 1, {}, s10);
    p.Local(b, nullptr, u"sb", 1, {}, s10);
    p.Insn(b, 1, p.Op(u"sa"), p.Op(u"sb"));
  });
  fn(u"c3", ZM_CALL_C, {{u"int32", u"a"}, {u"int32", u"b"}, {u"int32", u"c"}}, {}, [](CSentenceNode*) {});
  fn(u"loop", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"x");
    p.Call(b, p.Sym(u"c3"), {1, 2, 3});
    CSentenceNode* l = p.OpenCond(b, ZM_SENT_LOOP, {p.CmpV(20, p.Op(u"x"), 10)});
    p.Insn1(l, 3, p.Op(u"x"));
    // The loop is attached only after its increment is inside.
    p.Close(b, l);
  });
  fn(u"faddr", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"addr", u"fa");
    p.Insn(b, 1, p.Op(u"fa"), p.SymAddr(p.Sym(u"plain")));
  });
  fn(u"flt", ZM_CALL_C, {}, {}, [&](CSentenceNode* b) {
    p.Local(b, u"float64", u"f");
    p.Local(b, u"float32", u"h");
    p.InsnV(b, 2, p.Op(u"f"), 1);
    p.Insn(b, 4, p.Op(u"h"), p.Op(u"gf"));
    // The body stays empty, since only the comparison code is examined.
    CSentenceNode* i = p.OpenCond(b, ZM_SENT_IF, {p.Cmp(20, p.Op(u"f"), p.Op(u"h"))});
    p.Close(b, i);
  });
  Built built = Build(p, "edges", false);
  ASSERT_TRUE(built.ok) << built.error;
  auto funcs = DisassembleFull(built.obj);
  // The assertion leaves just this lambda when a function is absent, so the remaining checks still
  // run.
  auto check = [&](const char* name, std::vector<std::string> seq) {
    ASSERT_TRUE(funcs.count(name)) << name;
    EXPECT_TRUE(HasSequence(funcs[name], seq)) << name << "\n" << Show(funcs[name]);
  };
  check("_plain", {"push ebp", "mov ebp, esp", "leave", "ret 0"});
  // The return keeps its 16-bit operand even when there is nothing to pop; the short one-byte form
  // is not expected.
  EXPECT_TRUE(HasBytes(funcs["_plain"], "c2 00 00"));
  // Adds -12 to esp, room for three int32 locals, with a 4-byte constant.
  EXPECT_TRUE(HasBytes(funcs["_frame12"], "81 c4 f4 ff ff ff")) << Show(funcs["_frame12"]);
  // One byte of locals takes a whole stack slot.
  EXPECT_TRUE(HasBytes(funcs["_byte1"], "81 c4 fc ff ff ff")) << Show(funcs["_byte1"]);
  // The array starts at the lowest address, so element 0 is at ebp - 3 and the last one just below
  // ebp.
  check("_init3", {"mov byte ptr [ebp - 3], 1", "mov byte ptr [ebp - 2], 2", "mov byte ptr [ebp - 1], 3", "leave"});
  check("_ret8@8$int8,int32", {"leave", "ret 8"});
  check("_ret8b@0$", {"leave", "ret 8"});
  check("_mix", {"movsx eax, word ptr [ebp - 2]", "movzx ecx, byte ptr [ebp - 3]", "add eax, ecx",
                 "mov word ptr [ebp - 2], ax"});
  // The address field is zero in the object and is filled in through the relocation for g.
  EXPECT_TRUE(HasBytes(funcs["_incg"], "ff 05 00 00 00 00")) << Show(funcs["_incg"]);
  check("_far", {"mov dword ptr [ebp - 128], eax"});
  check("_far", {"mov dword ptr [ebp - 124], eax"});
  // Four displacement bytes are expected for -128, although it would fit in a signed byte; -124
  // below takes the one-byte form, 84.
  EXPECT_TRUE(HasBytes(funcs["_far"], "89 85 80 ff ff ff")) << Show(funcs["_far"]);
  EXPECT_TRUE(HasBytes(funcs["_far"], "89 45 84")) << Show(funcs["_far"]);
  // div leaves the quotient in eax and the remainder in edx, so dl is what is stored. edx is
  // cleared first because it is the upper half of the dividend.
  check("_rem", {"movzx eax, byte ptr [ebp - 1]", "mov ecx, 10", "xor edx, edx", "div ecx", "mov byte ptr [ebp - 1], dl"});
  // The 10 bytes go as 4 + 4 + 1 + 1, through edx and then dl, with the target address in eax and
  // the source in ecx.
  check("_block", {"lea eax, [ebp - 10]", "lea ecx, [ebp - 20]", "mov edx, dword ptr [ecx]", "mov dword ptr [eax], edx",
                   "mov edx, dword ptr [ecx + 4]", "mov dword ptr [eax + 4], edx", "mov dl, byte ptr [ecx + 8]",
                   "mov byte ptr [eax + 8], dl", "mov dl, byte ptr [ecx + 9]", "mov byte ptr [eax + 9], dl"});
  // The disassembly shows just [ecx], so only the bytes reveal the zero displacement that is kept
  // in full.
  EXPECT_TRUE(HasBytes(funcs["_block"], "8b 91 00 00 00 00")) << "4-byte displacement";
  // while (x < 10) x++: begin; load; cmp; jge end; inc; jmp begin; end.
  {
    const Listing& l = funcs["_loop"];
    EXPECT_TRUE(HasSequence(l, {"push 3", "push 2", "push 1"})) << Show(l);
    // Adds 12 to esp: under the C convention the caller removes the three pushed arguments.
    EXPECT_TRUE(HasBytes(l, "83 c4 0c")) << Show(l);
    size_t i = 0;
    while (i < l.text.size() && l.text[i] != "cmp eax, 10") ++i;
    // Everything below is found relative to the comparison: load at i - 1, exit jump at i + 1,
    // increment at i + 2, jump back at i + 3.
    ASSERT_LT(i + 3, l.text.size()) << Show(l);
    EXPECT_EQ("mov eax, dword ptr [ebp - 4]", l.text[i - 1]);
    EXPECT_EQ("inc dword ptr [ebp - 4]", l.text[i + 2]);
    EXPECT_EQ("0f 8d", l.bytes[i + 1].substr(0, 5));  // JNL, long form
    EXPECT_EQ("e9", l.bytes[i + 3].substr(0, 2));
    // Parses from the first 0x, the target address; the conversion stops by itself at the first
    // character that is not a hex digit.
    uint32_t jgeTarget = std::stoul(l.text[i + 1].substr(l.text[i + 1].find("0x")), nullptr, 16);
    uint32_t jmpTarget = std::stoul(l.text[i + 3].substr(l.text[i + 3].find("0x")), nullptr, 16);
    EXPECT_EQ(l.address[i + 4], jgeTarget) << Show(l);
    // The jump back must reach the load, not the comparison, or the loop would keep testing the
    // old value in eax.
    EXPECT_EQ(l.address[i - 1], jmpTarget) << Show(l);
  }
  // The zero stands where the address of plain will go; the relocation for it is checked at the
  // end.
  check("_faddr", {"mov eax, 0", "mov dword ptr [ebp - 4], eax"});
  EXPECT_TRUE(HasBytes(funcs["_faddr"], "b8 00 00 00 00"));
  // fild can only read from memory, so the constant passes through the stack and is removed right
  // after.
  check("_flt", {"push 1", "fild dword ptr [esp]", "add esp, 4", "fadd qword ptr [ebp - 8]", "fstp qword ptr [ebp - 8]"});
  // fsubr takes the value on the FPU stack away from the memory operand, so loading gf first
  // yields h - gf.
  check("_flt", {"fld dword ptr [0]", "fsubr dword ptr [ebp - 12]", "fstp dword ptr [ebp - 12]"});
  // h is on top when fcompp compares it with f. In ah, 1 means h is below f and 64 means they are
  // equal, so a nonzero test against 65 says that f < h is false.
  check("_flt", {"fld qword ptr [ebp - 8]", "fld dword ptr [ebp - 12]", "fcompp", "fnstsw ax", "test ah, 65"});
  std::string relocs = ReadObj(built.obj, {u"--relocations"});
  EXPECT_NE(std::string::npos, relocs.find("IMAGE_REL_I386_DIR32 _plain")) << relocs;
  EXPECT_NE(std::string::npos, relocs.find("IMAGE_REL_I386_DIR32 gf")) << relocs;
}

}  // namespace
