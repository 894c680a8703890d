// The source lexer: where words split and which code each word gets.
#include <string>
#include <vector>

#include "zasm/context.h"
#include "zasm/lexer.h"
#include "zasm_fixture.h"

namespace {

struct Word {
  std::string text;
  int32_t code;
};

class Lexer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    WriteText(dir_ + "/lang.zic",
              "STRUCT 4057\nPUSH 4000024B\nMOV 40000192\nEAX 12010300\nDATA 4061\nFF 4070\n");
    FreshContext(dir_ + "/lang.zic");
  }
  // The words of a one-file source (blanks left out unless asked for).
  std::vector<Word> Lex(const std::string& utf8, bool blanks = false) {
    WriteText(dir_ + "/s.zam", utf8);
    CZASMLex* lexer = GetAsmContext().files.Open(W(dir_ + "/s.zam"));
    std::vector<Word> out;
    if (!lexer) return out;
    for (CLinkNode* l = lexer->GetFirst(); l; l = l->next)
      for (CLinkNode* w = static_cast<CWStringLine*>(l->item)->GetFirst(); w; w = w->next) {
        auto* word = static_cast<CZASMLexWord*>(w->item);
        if (!blanks && ZasmIsBlank(word->code)) continue;
        out.push_back({U8(word->text), word->code});
      }
    return out;
  }
  std::string Split(const std::string& utf8) {
    std::string s;
    for (const Word& w : Lex(utf8)) s += (s.empty() ? "" : "|") + w.text;
    return s;
  }
  std::string dir_;
};

TEST_F(Lexer, WordsSplitAtTheLongestDelimiter) {
  const std::pair<const char*, const char*> cases[] = {
      {"a+=b", "a|+=|b"},
      {"a+`=b", "a|+`=|b"},
      {"x@y", "x@y"},
      {"x@=y", "x|@=|y"},
      {"a±b ±≯c", "a±b|±≯|c"},
      {"!∨=a !∨b !∵ !x", "!∨=|a|!∨|b|!∵|!|x"},
      {"a...b..c.°d.e", "a|...|b|..|c|.°|d|.|e"},
      {"≮≮≮@≯≯`≯≯≯", "≮≮|≮@|≯≯`|≯≯|≯"},
      {"↖$↖↖↖↑↖x", "↖$|↖↖|↖↑|↖|x"},
      {"|--a--|", "|--|a|--|"},
      {"16`FF 0x1F", "16|`|FF|0x1F"},
      {"a//comment", "a"},
      {"a/*x*/b", "a|b"},
      {"a∥comment", "a"},
      {"a「x」b", "a|b"},
      {"《..\\x.zah》", "《|..|\\|x|.|zah|》"},
      {"\\n\\r\\t\\x", "\\n|\\r|\\t|\\|x"},
      {"︻数据︼", "︻|数据|︼"},
      {"$a#b_c", "$a#b_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, Split(c.first)) << c.first;
}

TEST_F(Lexer, WordCodes) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0x1F", 12293}, {"0X1f", 12293}, {"0x", 0},      {"1F", 0},       {"12", 12295},
      {"0x1G", 0},     {"ln", 8268},    {"log", 8267},  {"㏑", 8268},    {"㏒", 8267},
      {"==", 8452},    {">=", 8221},    {"≥", 8221},    {"&&", 8260},    {"||", 8259},
      {"..", 8275},    {"‥", 8275},     {"×", 8225},    {"*", 8225},     {"×=", 8467},
      {"*=", 8467},    {"：", 8238},    {"ˇ", 8238},     {"′", 8216},     {"`", 8216},
      {"<<≌", 8716},   {"≌>>", 8715},   {"BCD", 8961},  {"sincos", 8966}, {"arctan", 8963},
      {"\\n", 8507},   {"\\", 8316},    {"{", 8302},    {"}", 8303},     {"︷", 8294},
      {"﹉", 8277},     {"!∵", 8504},    {"∵", 8272},    {".°", 8503},    {"@=", 8505},
      {"STRUCT", 8269},                 // keyword 0x4057 stands for ∑
      {"PUSH", 8209},                   // instruction 0x4000024B stands for ≮
      {"MOV", 0x40000192},             {"EAX", 0x12010300}, {"DATA", 0x4061},
      {"FF", 8240},                     // 0x4070 stands for ∏
      {"mov", 0},      {"Sin", 0},       {"...", 0},     {"|--", 0},
  };
  for (const auto& c : cases) {
    std::vector<Word> words = Lex(c.first);
    ASSERT_EQ(1u, words.size()) << c.first;
    EXPECT_EQ(c.second, words[0].code) << c.first;
  }
}

TEST_F(Lexer, BlanksAndColumns) {
  std::vector<Word> words = Lex("a\tb c\r\n", true);
  ASSERT_EQ(5u, words.size());
  EXPECT_EQ(zasm::kTab, words[1].code);
  EXPECT_EQ(zasm::kSpace, words[3].code);
  WriteText(dir_ + "/c.zam", "\tab cd\n\nx");
  CZASMLex* lexer = GetAsmContext().files.Open(W(dir_ + "/c.zam"));
  ASSERT_TRUE(lexer);
  auto* line1 = static_cast<CWStringLine*>(lexer->GetFirst()->item);
  auto* ab = static_cast<CZASMLexWord*>(line1->GetFirst()->next->item);
  EXPECT_EQ(5, ab->column);  // a tab counts 4 columns
  auto* line3 = static_cast<CWStringLine*>(lexer->GetFirst()->next->item);
  EXPECT_EQ(3, line3->lineNumber);
}

TEST_F(Lexer, SourceFileList) {
  CZASMLexList& files = GetAsmContext().files;
  WriteText(dir_ + "/one.zam", "a\n");
  WriteText(dir_ + "/two.zam", "b\n");
  CZASMLex* one = files.Open(W(dir_ + "/one.zam"));
  CZASMLex* two = files.Open(W(dir_ + "/two.zam"));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(0, files.IndexOf(one));
  EXPECT_EQ(1, files.IndexOf(two));
  // The same path again: the same lexer, read again from disk.
  WriteText(dir_ + "/one.zam", "changed words\n");
  EXPECT_EQ(one, files.Open(W(dir_ + "/one.zam")));
  EXPECT_EQ(2, static_cast<CWStringLine*>(one->GetFirst()->item)->GetCount() - 1);
  EXPECT_EQ(2, files.GetCount());
  EXPECT_EQ(nullptr, files.Open(W(dir_ + "/absent.zam")));
  EXPECT_EQ(2, files.GetCount());
  CWString path;
  EXPECT_TRUE(files.GetFileName(1, path));
  EXPECT_EQ(dir_ + "/two.zam", U8(path));
  EXPECT_FALSE(files.GetFileName(2, path));
  EXPECT_FALSE(files.GetFileName(-1, path));
  files.FreeLines();
  EXPECT_EQ(0, one->GetCount());
  EXPECT_TRUE(files.GetFileName(0, path));
  // An empty source reads as a file without lines.
  WriteText(dir_ + "/empty.zam", "");
  CZASMLex* empty = files.Open(W(dir_ + "/empty.zam"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(0, empty->GetCount());
}

TEST_F(Lexer, Predicates) {
  EXPECT_TRUE(ZasmIsOperator(8223));
  EXPECT_FALSE(ZasmIsOperator(8302));
  EXPECT_TRUE(ZasmIsConditionOperator(8452));
  EXPECT_FALSE(ZasmIsConditionOperator(8223));
  EXPECT_TRUE(ZasmIsRegister(0x12010300));
  EXPECT_FALSE(ZasmIsRegister(0x17010300));
  EXPECT_TRUE(ZasmIsX87Register(0x17010300));
  EXPECT_TRUE(ZasmIsAnyRegister(0x17010300));
  EXPECT_TRUE(ZasmIsSegmentRegister(0x1A010301));
  const struct {
    const char* text;
    int32_t code;
    uint32_t value;
  } numbers[] = {{"0x1F", 12293, 31}, {"1F", 12294, 31}, {"12", 12295, 12}, {"12", 12296, 12},
                 {"17", 12297, 15},   {"101", 12298, 5}, {"0x1FFFFFFFF", 12293, 0xFFFFFFFF}};
  for (const auto& n : numbers) {
    CLexWord w;
    w.text = W(n.text);
    w.code = n.code;
    uint32_t v = 0;
    bool overflow = false;
    ASSERT_TRUE(ZasmNumberValue(&w, v, &overflow)) << n.text;
    EXPECT_EQ(n.value, v) << n.text;
    EXPECT_EQ(std::string(n.text) == "0x1FFFFFFFF", overflow);
    EXPECT_TRUE(ZasmNumberEquals(&w, n.value));
  }
  CLexWord fraction;
  fraction.text = W("1.5");
  fraction.code = 12299;
  uint32_t v;
  EXPECT_FALSE(ZasmNumberValue(&fraction, v));
  EXPECT_TRUE(ZasmIsLiteral(12299));
  EXPECT_FALSE(ZasmIsNumber(12299));
}

}  // namespace
