// The assembler's language files: codes kept, includes, first definition,
// failures; the shipped default vocabulary.
#include <map>
#include <set>

#include "zasm/context.h"
#include "zasm/driver.h"
#include "zasm/language.h"
#include "zasm/lexer.h"
#include "zasm_fixture.h"

namespace {

class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    GetAsmContext().ClearRun();
  }
  bool Load(const std::string& name) { return CZASMInterCodeLex::Load(W(dir_ + "/" + name)); }
  int32_t CodeOf(const std::string& spelling) {
    CInterCodeEntry* e = GetAsmContext().keywords.FindEntry(W(spelling));
    return e ? e->m_code : -1;
  }
  std::string dir_;
};

TEST_F(Language, DefinitionsIncludesAndFirstWins) {
  WriteText(dir_ + "/z/common.zic", "common 4100\nfirst 4200\n");
  WriteText(dir_ + "/z/lang/sub/extra.zic", "extra 4101\nlater 4300\n");
  WriteText(dir_ + "/z/lang/more.zic", "more 4102\n");
  WriteText(dir_ + "/z/lang/chinese.zic",
            "first 4201\n《..\\common.zic》\n《sub/extra.zic》 《more.zic》\n《more.zic》\nlater 4301\n"
            "low 3FFF\nedge 4000\nkept 4001\nthree = 4002\n∥ comment only\n「\nblock 4003\n」\n"
            "reg 12010300\ninsn 40000192\n");
  ASSERT_TRUE(Load("z/lang/chinese.zic"));
  EXPECT_EQ(0x4100, CodeOf("common"));
  EXPECT_EQ(0x4101, CodeOf("extra"));
  EXPECT_EQ(0x4102, CodeOf("more"));
  EXPECT_EQ(0x4201, CodeOf("first"));  // the including file's line came first
  EXPECT_EQ(0x4300, CodeOf("later"));  // the included file's line came first
  EXPECT_EQ(-1, CodeOf("low"));
  EXPECT_EQ(-1, CodeOf("edge"));
  EXPECT_EQ(0x4001, CodeOf("kept"));
  EXPECT_EQ(-1, CodeOf("three"));
  EXPECT_EQ(-1, CodeOf("block"));
  EXPECT_EQ(0x12010300, CodeOf("reg"));
  EXPECT_EQ(0x40000192, CodeOf("insn"));
  EXPECT_EQ(0, GetAsmContext().errors.GetCount());
}

TEST_F(Language, TwoIncludesOnOneLineBothLoad) {
  // The delimiters stay set for the whole load: a second include in a file
  // still splits into words.
  WriteText(dir_ + "/a.zic", "《b.zic》\n《c.zic》\n");
  WriteText(dir_ + "/b.zic", "bee 4100\n");
  WriteText(dir_ + "/c.zic", "cee 4101\n");
  ASSERT_TRUE(Load("a.zic"));
  EXPECT_EQ(0x4100, CodeOf("bee"));
  EXPECT_EQ(0x4101, CodeOf("cee"));
}

TEST_F(Language, FailuresRecordErrorFour) {
  const std::pair<const char*, const char*> files[] = {
      {"cycle.zic", "a 4100\n《loop.zic》\n"},
      {"loop.zic", "《cycle.zic》\n"},
      {"self.zic", "《./self.zic》\n"},
      {"empty.zic", ""},
      {"incempty.zic", "《empty.zic》\n"},
      {"missing.zic", "《nothere.zic》\n"},
  };
  for (const auto& f : files) WriteText(dir_ + "/" + f.first, f.second);
  for (const char* name : {"cycle.zic", "self.zic", "empty.zic", "incempty.zic", "missing.zic", "absent.zic"}) {
    EXPECT_FALSE(Load(name)) << name;
    ASSERT_EQ(1, GetAsmContext().errors.GetCount()) << name;
    auto* e = static_cast<CErrorEntry*>(GetAsmContext().errors.GetFirst()->item);
    EXPECT_EQ(4, e->code);
    EXPECT_EQ(dir_ + "/" + name, U8(e->text));
  }
}

TEST_F(Language, DefaultVocabulary) {
  ASSERT_TRUE(ZasmLoadLanguageFile(DefaultLanguageFile().c_str()));
  // Every spelling shared with the disassembler's Chinese file has its code.
  std::string bytes;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(ChineseDisassemblerFile()), bytes));
  std::u16string text = port::FromSystemCodePage(bytes);
  size_t pos = text.find(u'\n') + 1;  // after the header line
  int shared = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    size_t space = line.find(u' ');
    if (space == std::u16string::npos) continue;
    std::u16string spelling = line.substr(0, space);
    int32_t code = static_cast<int32_t>(std::stoul(port::ToUtf8(line.substr(space + 1)), nullptr, 16));
    CInterCodeEntry* e = GetAsmContext().keywords.FindEntry(spelling.c_str());
    if (!e) continue;
    ++shared;
    EXPECT_EQ(code, e->m_code) << port::ToUtf8(spelling);
  }
  EXPECT_GT(shared, 700);
  // The words the editor inserts lex to their codes.
  const std::pair<const char*, int32_t> words[] = {
      {"数据段", 16481}, {"只读段", 16482}, {"预留段", 16483}, {"代码段", 16484},
      {"引用段", 16485}, {"包含文", 16466}, {"引用库", 16467}, {"位模式", 16465},
      {"指令集", 16468}, {"嵌入", 16544},   {"函数", 8256},    {"如果", 8257},
      {"否则如果", 8506}, {"否则", 8258},   {"循环", 8197},    {"入口", 8240},
      {"跳出", 8205},    {"继续", 8206},    {"退出", 8207},    {"结构体", 8269},
      {"联合体", 8270},  {"枚举", 8271},    {"类型重定义", 8261}, {"宏定义", 8272},
      {"累加32", 0x12010300}, {"浮0", 0x17010300}, {"ADD", 0x40000006}, {"重复", 0x40000268},
      {"扫描串", 0x4000028A}, {"SCAS", 0x4000028A},
  };
  for (const auto& w : words) {
    std::u16string s = port::FromUtf8(w.first);
    EXPECT_EQ(w.second, ZasmClassifyText(s.c_str(), static_cast<int>(s.size()), &GetAsmContext().keywords))
        << w.first;
  }
  // Left to the lexer's own rules or to their text.
  for (const char* word : {"C", "D", "I", "e", "TS", "sin", "cos", "tan", "log", "ln", "BCD", "sincos", "arctan"})
    EXPECT_EQ(nullptr, GetAsmContext().keywords.FindEntry(W(word))) << word;
}

TEST_F(Language, AsciiVocabulary) {
  ASSERT_TRUE(ZasmLoadLanguageFile(AsciiLanguageFile().c_str()));
  EXPECT_EQ(0x40000192, CodeOf("MOV"));
  EXPECT_EQ(0x12010300, CodeOf("EAX"));
  EXPECT_EQ(0x17010300, CodeOf("ST0"));
  EXPECT_EQ(0x4061, CodeOf("data"));
  EXPECT_EQ(0x1C000001, CodeOf("GDTR"));
  EXPECT_EQ(0x40000268, CodeOf("REP"));
}

}  // namespace
