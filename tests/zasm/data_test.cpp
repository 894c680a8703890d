// Type definitions, data blocks and their objects: bytes, layout and
// messages at their tokens; the objects checked by llvm-readobj,
// llvm-objdump and lld-link.
#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "zasm/context.h"
#include "zasm/data.h"
#include "zasm/driver.h"
#include "zasm/objout.h"
#include "zasm/types.h"
#include "zasm_fixture.h"

namespace {

class Data : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    FreshContext(AsciiLanguageFile());
  }
  void TearDown() override { GetAsmContext().ClearRun(); }

  // Assembles a source in process; the object model in object_.
  void Assemble(const std::string& utf8) {
    CAsmContext& ctx = GetAsmContext();
    ctx.ClearRun();
    WriteText(dir_ + "/s.zam", utf8);
    source_ = dir_ + "/s.zam";
    CZasmOptions options;
    options.sourcePath = source_.c_str();
    CLexWordList tokens;
    ZasmAssemble(options, tokens);
    object_ = zobj::ObjectFile();
    if (ctx.errors.GetErrorCount() == 0) {
      CCoffWriter writer;
      ASSERT_TRUE(writer.Open(dir_ + "/s.obj", &ctx.root, &ctx.scopes));
      ASSERT_TRUE(writer.Build(object_, nullptr));
    }
  }
  // "code:text@line:column" of every entry.
  std::string Errors() {
    std::string s;
    for (CLinkNode* n = GetAsmContext().errors.GetFirst(); n; n = n->next) {
      auto* e = static_cast<CErrorEntry*>(n->item);
      s += (s.empty() ? "" : ", ") + std::to_string(e->code) + ":" + U8(e->text) + "@" +
           std::to_string(e->line) + ":" + std::to_string(e->column);
    }
    return s;
  }
  const zobj::Section* Section(const std::string& name) {
    for (const zobj::Section& s : object_.sections)
      if (s.name == name) return &s;
    return nullptr;
  }
  // Hex bytes of the variable `name` (size bytes from its symbol's value).
  std::string Bytes(const std::string& name, size_t size) {
    for (const zobj::Symbol& sym : object_.symbols) {
      if (sym.name != name || sym.section < 1) continue;
      const zobj::Section& s = object_.sections[sym.section - 1];
      std::string hex;
      char b[4];
      for (size_t i = 0; i < size && sym.value + i < s.data.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", s.data[sym.value + i]);
        hex += b;
      }
      return hex;
    }
    return "(none)";
  }
  int64_t Offset(const std::string& name) {
    for (const zobj::Symbol& sym : object_.symbols)
      if (sym.name == name) return sym.value;
    return -1;
  }
  std::string dir_, source_;
  zobj::ObjectFile object_;
};

TEST_F(Data, DeclarationsToBytes) {
  const struct {
    const char* line;
    const char* bytes;
    const char* errors;
  } cases[] = {
      {"4° a .. 2 * 3 + 1 = 1", "01000000000000000000000000000000000000000000000000000000", ""},
      {"1° a .. = \"ab\"", "616200", ""},
      {"2° a .. = \"ab\"", "610062000000", ""},
      {"1° a = 300", "2c", "171:1°@3:1"},
      {"2° a = 200", "c800", ""},
      {"4° a = -1", "ffffffff", ""},
      {"2° a = -2, 3", "(none)", "55:-@3:8"},
      {"4° a .. 2 = 0x10, 16`20", "1000000020000000", ""},
      {"8.° a = 0.1", "9a9999999999b93f", ""},
      {"4.° a = 1.5", "0000c03f", ""},
      {"10.° a = 1", "0000000000000080ff3f", ""},
      {"4° a = 2.75", "02000000", ""},
      {"2° a .. = ‘字’, 'x'", "575b7800", ""},
      {"1° a .. 2 .. 3", "000000000000", ""},
      {"1° a .. ..", "(none)", "49:..@3:9"},
      {"1° a ..", "(none)", "52:..@3:6"},  // at the end token, which carries the last word
      {"1° a .. 65536 * 65536", "(none)", "49:65536@3:17"},
      {"4° a .. 0x7FFFFFFF", "(none)", "49:a@3:4"},
      {"4° a .. 4 / 0", "(none)", "49:0@3:13"},
      {"4° a .. 0", "(none)", "49:0@3:9"},
      {"4° a = 0x1FFFFFFFF", "(none)", "54:0x1FFFFFFFF@3:8"},
      {"4° a =", "(none)", "53:=@3:6"},
      {"4° a = 1 2", "(none)", "54:2@3:10"},
      {"4° a .. = 1, 2, 3, 4, 5, 6 ", "010000000200000003000000040000000500000006000000", ""},
      {"q a", "(none)", "48:q@3:1"},
      {"4° 4°", "(none)", "30:4°@3:4"},
  };
  for (const auto& c : cases) {
    Assemble(std::string(".data\n{\n") + c.line + "\n1° pad = 0\n}\n");
    EXPECT_EQ(c.errors, Errors()) << c.line;
    if (c.bytes[0] != '(') {
      std::string bytes = c.bytes;
      EXPECT_EQ(bytes, Bytes("a", bytes.size() / 2)) << c.line;
    }
  }
}

TEST_F(Data, StructsUnionsEnumsAndAliases) {
  Assemble(
      "struct point\n{\n4° x\n4° y\n}\n"
      "struct rec\n{\n1° a\n1° b .. 2\n}\n"
      "union u\n{\n1° b\n4° w\n2° h\n}\n"
      "enum color\n{\nred\ngreen = 5\nblue\n}\n"
      "4° typedef word\n"
      "struct bytes\n{\n1° m .. 2*8\n}\n"
      ".data\n{\npoint p = 1, 2\nrec r = 1, 2, 3\nu un = 0x11223344\nword w = 9\nbytes bb\n}\n");
  ASSERT_EQ("", Errors());
  EXPECT_EQ("0100000002000000", Bytes("p", 8));
  EXPECT_EQ("01000203", Bytes("r", 4));  // b placed at 1 + 1 mod 2
  EXPECT_EQ("44332211", Bytes("un", 4));
  EXPECT_EQ("09000000", Bytes("w", 4));
  EXPECT_EQ("00000000", Bytes("red", 4));
  EXPECT_EQ("05000000", Bytes("green", 4));
  EXPECT_EQ("06000000", Bytes("blue", 4));
  CAsmContext& ctx = GetAsmContext();
  auto* point = static_cast<CClassDefine*>(ctx.FindSymbol(W("point"))->object);
  EXPECT_EQ(8, point->size);
  auto* bytes = static_cast<CClassDefine*>(ctx.FindSymbol(W("bytes"))->object);
  EXPECT_EQ(16, bytes->size);
  EXPECT_EQ(16, static_cast<CClassDefine::CVar*>(bytes->members->GetFirst()->item)->dimensions.GetTop()->value);
  EXPECT_EQ(ctx.FindSymbol(W("4°"))->object, ctx.FindSymbol(W("word"))->object);
  auto* color = static_cast<CClassDefine*>(ctx.FindSymbol(W("color"))->object);
  EXPECT_EQ(12, color->size);
}

TEST_F(Data, TypeMessages) {
  const struct {
    const char* source;
    const char* errors;
  } cases[] = {
      {"struct\n", "32:struct@1:1"},
      {"union\n", "34:union@1:1"},
      {"struct s x\n", "33:x@1:10"},
      {"struct s\nx\n", "33:x@2:1"},
      {"struct s\n{\nq m\n}\n", "37:q@3:1"},
      {"struct s\n{\n4° m\n4° m\n}\n", "39:m@4:4"},
      {"struct s\n{\n4° 1m\n}\n", "38:1m@3:4"},
      {"struct s\n{\n4° m .. 0\n}\n", "40:0@3:9"},
      {"struct s\n{\n4° m .. 4/0\n}\n", "40:0@3:11"},
      {"struct s\n{\n4° m .. x\n}\n", "40:x@3:9"},
      {"struct s\n{\n4° m y\n}\n", "41:y@3:6"},
      {"struct s\n{\n4° m\n", "24:@-1:-1"},
      {"enum e x\n", "42:x@1:8"},
      {"enum\n{\na = x\n}\n", "44:x@3:5"},
      {"enum\n{\na + 1\n}\n", "44:+@3:3"},
      {"enum\n{\na = 0x1FFFFFFFF\n}\n", "45:0x1FFFFFFFF@3:5"},
      {"4° x\n", "46:x@1:4"},
      {"struct s\n{\n4° m\n}\nstruct s\n", "30:s@5:8"},  // a type name cannot be declared again
  };
  for (const auto& c : cases) {
    Assemble(c.source);
    std::string errors = Errors();
    // A run whose only fault is an empty tree ends with error 5 after it.
    EXPECT_EQ(c.errors, errors.substr(0, std::string(c.errors).size())) << c.source << " -> " << errors;
  }
  // The struct's own type for a member.
  Assemble("struct s\n{\n4° m\n}\nstruct t\n{\nt m\n}\n");
  EXPECT_EQ("36:t@7:1", Errors());
  // A nested type cannot hold the type that encloses it (the types would
  // contain each other).
  Assemble("struct a\n{\nstruct b\n{\na m\n}\n4° n\n}\n");
  EXPECT_EQ("36:a@5:1", Errors().substr(0, 8));
  // Nesting deeper than 256 types is refused, without running out of stack.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "struct s" + std::to_string(i) + "\n{\n";
  Assemble(deep);
  EXPECT_EQ("33:struct@513:1", Errors().substr(0, 15));  // the 257th, on line 2 * 256 + 1
  // The earlier definition's place travels with error 31.
  Assemble(".data\n{\n4° v\n  4° v\n}\n");
  auto* e = static_cast<CErrorEntry*>(GetAsmContext().errors.GetFirst()->item);
  EXPECT_EQ(31, e->code);
  EXPECT_EQ(4, e->line);
  EXPECT_EQ(3, e->secondLine);
  EXPECT_EQ(4, e->secondColumn);
}

TEST_F(Data, Layout) {
  Assemble(".data\n{\n1° six .. 6\n4° a\n1° five .. 5\n4° b\n}\n");
  ASSERT_EQ("", Errors());
  EXPECT_EQ(8, Offset("a"));  // 6 + 6 mod 4
  EXPECT_EQ(12, Offset("five"));
  EXPECT_EQ(18, Offset("b"));  // 17 + 17 mod 4 = 18
  EXPECT_EQ(24u, Section(".data")->data.size());  // 22 + 22 mod 4
  // An enumeration alone fills ".data": no error 5.
  Assemble("enum\n{\nx\n}\n");
  EXPECT_EQ("", Errors());
  EXPECT_EQ("00000000", Bytes("x", 4));
  Assemble("struct s\n{\n4° m\n}\n");
  EXPECT_EQ("5:@-1:-1", Errors());
}

// Sizes are computed in 64 bits: a type or a section past what a 32-bit
// object holds is refused, naming the type or the variable that crosses the
// limit, instead of being cut to 2 GB with overlapping members.
TEST_F(Data, SizesPastAnObjectAreRefused) {
  const struct {
    const char* source;
    const char* messages;
  } cases[] = {
      {"struct s\n{\n4° a .. 300000000\n4° b .. 300000000\n4° c .. 300000000\n4° d .. 300000000\n}\n"
       ".bss\n{\ns g\n}\n",
       "178:s@1:8"},
      {"union u\n{\n1° a .. 0x7FFFFFFF\n4° b .. 0x20000000\n}\n", "178:u@1:7"},
      // Dimensions whose product is far past 32 bits.
      {"struct m\n{\n1° a .. 0x7FFFFFFF .. 0x7FFFFFFF .. 0x7FFFFFFF\n}\n", "178:m@1:8"},
      {"struct m\n{\n1° a .. 0x7FFFFFFF .. 16 .. 0x7FFFFFFF\n}\n", "178:m@1:8"},
      // Members that fit one by one, a structure that does not; its
      // variables add nothing more.
      {"struct h\n{\n1° a .. 1200000000\n}\nstruct t\n{\nh x\nh y\n}\n.data\n{\nt v\n}\n", "178:t@5:8"},
      {".bss\n{\n1° a .. 1200000000\n1° b .. 1200000000\n1° c .. 4\n}\n", "179:b@4:4"},
      {".bss\n{\n1° a .. 0x7FFFFFFF\n1° b\n}\n", "179:b@4:4"},
      // The largest that fit.
      // The largest that fit (an array's alignment is 4: E + E mod 4 ends
      // the structure).
      {"struct f\n{\n1° a .. 0x7FFFFFFF\n}\n", "178:f@1:8"},
      {"struct f\n{\n1° a .. 0x7FFFFFFC\n}\n.bss\n{\nf g\n}\n", ""},
      {".bss\n{\n1° a .. 0x7FFFFFF8\n4° b\n}\n", ""},
  };
  for (const auto& c : cases) {
    Assemble(c.source);
    EXPECT_EQ(c.messages, Errors()) << c.source;
  }
  ASSERT_NE(nullptr, Section(".bss"));
  EXPECT_EQ(0x7FFFFFFCu, Section(".bss")->bssSize);
  EXPECT_EQ(0x7FFFFFF8, Offset("b"));
}

// A variable without initial values holds no bytes of its own: a reserved
// section has only a size in the object, and the data section's zeros come
// from the section.
TEST_F(Data, UninitialisedVariablesHoldNoBuffer) {
  Assemble(".bss\n{\n1° big .. 500000000\n}\n.data\n{\n4° z .. 2\n4° one = 1\n}\n");
  ASSERT_EQ("", Errors());
  for (const char* name : {"big", "z"}) {
    CAsmSymbol* s = GetAsmContext().FindSymbol(W(name));
    ASSERT_NE(nullptr, s) << name;
    auto* v = static_cast<CVarDeclareNode*>(s->object);
    ASSERT_NE(nullptr, v) << name;
    EXPECT_EQ(nullptr, v->data) << name;
  }
  EXPECT_EQ(500000000u, Section(".bss")->bssSize);
  EXPECT_TRUE(Section(".bss")->data.empty());
  EXPECT_EQ("0000000000000000", Bytes("z", 8));
  EXPECT_EQ("01000000", Bytes("one", 4));
}

TEST_F(Data, BlocksAndTopLevel) {
  Assemble("︻\n4° a = 1\n︼\n﹃\n4° c\n﹄\n﹁\n4° z = 1\n4° y .. 4\n﹂\n.import\n{\n4° ext\n}\n");
  EXPECT_EQ("172:c@5:4, 173:z@8:4", Errors());
  EXPECT_EQ(20u, Section(".bss")->bssSize);
  EXPECT_TRUE(Section(".bss")->data.empty());
  for (const zobj::Symbol& s : object_.symbols) EXPECT_NE("ext", s.name);  // never used
  const struct {
    const char* source;
    const char* errors;
  } cases[] = {
      {".bits 16\n.bits 32\n.bits 64\n", "5:@-1:-1"},
      {".bits 20\n", "26:20@1:7"},
      {".bits\n", "170:bits@1:2, 5:@-1:-1"},
      {".bits 16 x\n", "27:x@1:10"},
      {"stray\n.data\n{\n4° a\n}\n", "25:stray@1:1"},
      {".data x\n", "47:x@1:7"},
      {".data\n4° a\n", "47:4°@2:1"},
      {".data\n{\n4° a\n} x\n", "47:x@4:3"},
      {".data\n{\n4° a\n", "24:@-1:-1"},
      {".import\n{\nx\n}\n", "72:x@3:1"},
      {".import\n{\n4° e = 1\n}\n", "71:=@3:6"},
      {".insnset MOV\n", "28:MOV@1:10"},
  };
  for (const auto& c : cases) {
    Assemble(c.source);
    EXPECT_EQ(c.errors, Errors()) << c.source;
  }
  // A quotation mark in a library path would end the directive's quoting
  // (the name is the text between the marks, quotes and all).
  Assemble("〈a'\"'b.lib〉\n.data\n{\n4° a\n}\n");
  EXPECT_EQ("29:" + dir_ + "/a'\"'b.lib@1:1", Errors());
  Assemble("〈user32.lib〉\n.library<kernel32.lib>\n.data\n{\n4° a\n}\n");
  ASSERT_EQ("", Errors());
  const zobj::Section* d = Section(".drectve");
  ASSERT_TRUE(d);
  std::string folder = dir_ + "/";
  EXPECT_EQ(" /DEFAULTLIB:\"" + folder + "user32.lib\" /DEFAULTLIB:\"" + folder + "kernel32.lib\"",
            std::string(d->data.begin(), d->data.end()));
  Assemble(".data\n{\n4° a\n}\n");
  ASSERT_TRUE(Section(".drectve"));
  EXPECT_TRUE(Section(".drectve")->data.empty());
}

TEST_F(Data, AnonymousStringConstants) {
  Assemble(".const\n{\n2° first = 7\n}\n");
  ASSERT_EQ("", Errors());
  CAsmContext& ctx = GetAsmContext();
  ctx.labelCounter = 0x1A;
  CLexWord text;
  text.text = W("hi");
  text.code = zasm::kStringLiteral;
  text.line = 9;
  ASSERT_TRUE(MakeStringConstant(ctx.root, &text));
  EXPECT_EQ("_$Lable@0000001A", U8(text.text));
  EXPECT_EQ(4216, text.code);
  CLexWord wide;
  wide.text = W("字");
  wide.code = zasm::kWideStringLiteral;
  ASSERT_TRUE(MakeStringConstant(ctx.root, &wide));
  EXPECT_EQ("_$Lable@0000001B", U8(wide.text));
  CCoffWriter writer;
  ASSERT_TRUE(writer.Open(dir_ + "/c.obj", &ctx.root, &ctx.scopes));
  ASSERT_TRUE(writer.Build(object_, nullptr));
  EXPECT_EQ("686900", Bytes("_$Lable@0000001A", 3));
  EXPECT_EQ(4, Offset("_$Lable@0000001A"));  // after first: 2 + 2 mod 3
  EXPECT_EQ("575b0000", Bytes("_$Lable@0000001B", 4));
  EXPECT_EQ("", Errors());
}

std::string RunTool(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(port::FromUtf8(a));
  std::string out;
  int rc = port::RunProcess(port::FromUtf8(program), wide.data(), static_cast<int>(wide.size()), out);
  EXPECT_EQ(0, rc) << program << ": " << out;
  return out;
}

TEST(DataObject, ReadobjObjdumpAndLink) {
  std::string dir = MakeScratchDir("data_object");
  WriteText(dir + "/data.zam",
            "struct point\n{\n4° x\n4° y\n}\n"
            "union u\n{\n1° b\n2° h\n}\nenum\n{\nk = 7\n}\npoint typedef pt\n"
            ".data\n{\npoint p = 0x11, 0x22\n1° s .. = \"hi\"\n4° n = -1\n}\n"
            ".const\n{\n2° c .. = 1, 2\n}\n"
            ".bss\n{\n4° buf .. 8\n}\n"
            "︻\npt q .. = 1, 2, 3, 4\nu un = 0x1234\n2° w .. = “宽”\n︼\n"
            "〈user32.lib〉\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/data.zam", "-l", AsciiLanguageFile(), "-o", dir + "/data.obj"}, out)) << out;
  std::string sections = RunTool("/usr/bin/llvm-readobj", {"--sections", "--symbols", dir + "/data.obj"});
  EXPECT_NE(std::string::npos, sections.find("Name: .const"));
  EXPECT_NE(std::string::npos, sections.find("IMAGE_SCN_CNT_UNINITIALIZED_DATA"));
  EXPECT_NE(std::string::npos, sections.find("RawDataSize: 32"));  // .bss
  EXPECT_NE(std::string::npos, sections.find("Name: k\n"));
  std::string directives = RunTool("/usr/bin/llvm-objdump", {"-s", "-j", ".drectve", dir + "/data.obj"});
  EXPECT_NE(std::string::npos, directives.find("/DEFAULTLIB:\"")) << directives;
  EXPECT_NE(std::string::npos, sections.find("Name: p\n    Value: 0\n    Section: .data (1)\n"
                                             "    BaseType: Null (0x0)\n    ComplexType: Null (0x0)\n"
                                             "    StorageClass: Static (0x3)"));
  std::string dump = RunTool("/usr/bin/llvm-objdump", {"-s", "-j", ".data", "-j", ".const", dir + "/data.obj"});
  // s (3 bytes, alignment 3) at 8 + 8 mod 3 = 10, n at 13 + 13 mod 4 = 14.
  EXPECT_NE(std::string::npos, dump.find(" 0000 11000000 22000000 00006869 0000ffff"));
  EXPECT_NE(std::string::npos, dump.find(" 0000 01000200"));

  WriteText(dir + "/entry.s", ".text\n.globl _start\n_start:\n  ret\n");
  RunTool("/usr/bin/llvm-mc", {"-triple=i686-pc-win32", "-filetype=obj", dir + "/entry.s", "-o", dir + "/entry.obj"});
  RunTool("/usr/bin/lld-link", {"/SAFESEH:NO", "/ENTRY:start", "/SUBSYSTEM:CONSOLE", "/NODEFAULTLIB",
                            "/OUT:" + dir + "/data.exe", dir + "/entry.obj", dir + "/data.obj"});
  std::string image = RunTool("/usr/bin/llvm-objdump", {"-s", "-j", ".data", dir + "/data.exe"});
  EXPECT_NE(std::string::npos, image.find("11000000 22000000 00006869 0000ffff"));

  // An object that cannot be written: -4, the object message, no file.
  ASSERT_EQ(-4, RunZasm({"-s", dir + "/data.zam", "-l", AsciiLanguageFile(), "-o", dir + "/none/x.obj"}, out));
  EXPECT_EQ(IconvGbk("错误：目标文件 \"" + dir + "/none/x.obj\" 无法打开!"), out);
}

}  // namespace
