/*
 * Checks how keyword vocabulary files are read into a table of spellings and codes. Each test
 * writes small files into a scratch directory, loads them and looks spellings up again;
 * GetIncludePath is also called directly on lines taken from a loaded file. The cases cover which
 * definition lines count, comments, includes and the ways a load fails. The last test loads the
 * two shipped vocabularies and compares the sets of codes they define.
 */
#include "zml/language.h"

#include <set>

#include "zml_fixture.h"

namespace {

class Lang : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Runs before the table is created and before a test loads its first file.
    CZMLInterCodeLex::Configure();
    ASSERT_TRUE(table_.Create(CInterCodeTable::kDefaultExpected));
  }
  void Write(const std::string& name, const std::string& utf8) {
    WriteFileBytes(dir_ + "/" + name, Sys(utf8));
  }
  bool Load(const std::string& name) {
    return CZMLInterCodeLex::LoadLanguageFile(W(dir_ + "/" + name), table_);
  }
  // Gives -1 for a spelling without an entry, so tests can check refused and missing definitions
  // the same way as codes.
  int32_t CodeOf(const std::string& spelling) {
    CInterCodeEntry* e = table_.FindEntry(W(spelling));
    return e ? e->m_code : -1;
  }
  std::string dir_;
  CInterCodeTable table_;
};

TEST_F(Lang, DefinitionsAndFirstWins) {
  // Codes are hexadecimal with or without 0x, and reading stops at the first other character, so
  // 4074zz gives 0x4074. The lines for 2020, 40000001, 200000 and -4072 define nothing, and
  // neither does one with "=" before its number, yet the load still succeeds. The value 1FFFFE is
  // accepted.
  Write("a.zic",
        "if 0x4072\nalso 4072 ∥ a comment does not count\ndup 4055\ndup 4056\n"
        "three = 4073\nlow 2020\ninsn 40000001\nneg -4072\n  spaced\t  0X4073  \n"
        "hexstop 4074zz\nmax 1FFFFE\nover 200000\ntype 101004\n");
  ASSERT_TRUE(Load("a.zic"));
  EXPECT_EQ(0x4072, CodeOf("if"));
  EXPECT_EQ(0x4072, CodeOf("also"));
  EXPECT_EQ(0x4055, CodeOf("dup"));
  EXPECT_EQ(-1, CodeOf("three"));
  EXPECT_EQ(-1, CodeOf("low"));
  EXPECT_EQ(-1, CodeOf("insn"));
  EXPECT_EQ(-1, CodeOf("neg"));
  EXPECT_EQ(0x4073, CodeOf("spaced"));
  EXPECT_EQ(0x4074, CodeOf("hexstop"));
  EXPECT_EQ(0x1FFFFE, CodeOf("max"));
  EXPECT_EQ(-1, CodeOf("over"));
  EXPECT_EQ(0x101004, CodeOf("type"));
}

TEST_F(Lang, BlockCommentsSpanLines) {
  // The comment opens after the code of "a" and closes in the middle of the third line, so "b" and
  // "c" are hidden while "d", on the closing line, counts again.
  Write("b.zic", "a 4070 「 hidden\nb 4071\nc 4072 」 d 4073\ne 4074\n");
  ASSERT_TRUE(Load("b.zic"));
  EXPECT_EQ(0x4070, CodeOf("a"));
  EXPECT_EQ(-1, CodeOf("b"));
  EXPECT_EQ(-1, CodeOf("c"));
  EXPECT_EQ(0x4073, CodeOf("d"));
  EXPECT_EQ(0x4074, CodeOf("e"));
}

TEST_F(Lang, IncludesAreRelativeToTheIncludingFile) {
  // Blanks inside the marks are dropped and backslashes separate directories, so the second line
  // means ../common.zic. A leading slash still starts at the including file's directory, text
  // after the closing mark is ignored, and a line without that mark does not fail the load.
  Write("lang/main.zic", "《sub/more.zic》\n《 ..\\ com mon.zic 》\n《/x.zic》 ignored rest\n《never\n");
  Write("lang/sub/more.zic", "more 4070\n");
  Write("common.zic", "common 4071\n");
  Write("lang/x.zic", "x 4072\n");
  ASSERT_TRUE(Load("lang/main.zic"));
  EXPECT_EQ(0x4070, CodeOf("more"));
  EXPECT_EQ(0x4071, CodeOf("common"));
  EXPECT_EQ(0x4072, CodeOf("x"));
}

TEST_F(Lang, GetIncludePath) {
  CZMLInterCodeLex lex;
  Write("inc.zic", "《 a / b.zic 》\n《..\\..\\c.zic》\n《》\n");
  ASSERT_TRUE(lex.LoadFile(W(dir_ + "/inc.zic")));
  std::vector<CWStringLine*> lines;
  for (CLinkNode* n = lex.GetFirst(); n; n = n->next) lines.push_back(static_cast<CWStringLine*>(n->item));
  ASSERT_EQ(3u, lines.size());
  CWString out;
  ASSERT_TRUE(CZMLInterCodeLex::GetIncludePath(W("c:\\lang\\main.zic"), lines[0], out));
  EXPECT_EQ("c:\\lang\\a\\b.zic", Utf8(out));
  // Two ".." steps remove sub and then lang, which leaves c:\c.zic.
  ASSERT_TRUE(CZMLInterCodeLex::GetIncludePath(W("c:\\lang\\sub\\main.zic"), lines[1], out));
  EXPECT_EQ("c:\\c.zic", Utf8(out));
  // A pair of marks with nothing between them yields no path.
  EXPECT_FALSE(CZMLInterCodeLex::GetIncludePath(W("c:\\lang\\main.zic"), lines[2], out));
}

TEST_F(Lang, MissingFilesAndCyclesFail) {
  Write("m.zic", "a 4070\n《nothere.zic》\nb 4071\n");
  EXPECT_FALSE(Load("m.zic"));
  EXPECT_EQ(0x4070, CodeOf("a"));  // definitions made so far stay
  // The load ends at the include that cannot be read, so the line after it is not reached.
  EXPECT_EQ(-1, CodeOf("b"));
  EXPECT_FALSE(Load("absent.zic"));

  Write("self.zic", "s 4070\n《self.zic》\n");
  EXPECT_FALSE(Load("self.zic"));
  Write("p.zic", "《q.zic》\n");
  // The way back to p.zic is spelled with "./", unlike the name first loaded.
  Write("q.zic", "《./p.zic》\n");
  EXPECT_FALSE(Load("p.zic"));
  // A cycle through paths spelled ever longer ends at the depth limit.
  Write("d/keep.zic", "");
  // The directory d exists because of keep.zic, so this path leads back to r.zic itself.
  Write("r.zic", "《d/../r.zic》\n");
  EXPECT_FALSE(Load("r.zic"));
}

TEST_F(Lang, ShippedVocabulariesDefineTheSameCodes) {
  CInterCodeTable chinese, english;
  ASSERT_TRUE(chinese.Create(100));
  ASSERT_TRUE(english.Create(100));
  ASSERT_TRUE(CZMLInterCodeLex::LoadLanguageFile(W(DefaultLanguageFile()), chinese));
  ASSERT_TRUE(CZMLInterCodeLex::LoadLanguageFile(W(EnglishLanguageFile()), english));
  // Collects distinct codes, skipping buckets without a value. Synonyms such as the two spellings
  // of 0x4078 count once, so the 34 below is a number of codes, not of words.
  auto codes = [](CInterCodeTable& t) {
    std::set<int32_t> out;
    for (int i = 0; i < t.GetBucketCount(); ++i)
      if (auto* e = static_cast<CInterCodeEntry*>(t.GetValueAt(i))) out.insert(e->m_code);
    return out;
  };
  EXPECT_EQ(codes(chinese), codes(english));
  EXPECT_EQ(34u, codes(english).size());
  // The spellings the messages and the form designer name.
  const std::pair<const char*, int32_t> chineseWords[] = {
      {"否则如果", 0x4073}, {"否则", 0x4074},   {"设", 0x100009},        {"执行", 0x10000A},
      {"当", 0x4075},       {"分支", 0x10000B}, {"选择分支", 0x10000C},  {"选择分支默认", 0x10000D},
      {"中断", 0x4076},     {"继续", 0x4077},   {"函数返回", 0x4078},    {"返回", 0x4078},
      {"跳到", 0x100008},   {"标签", 0x407B},   {"主函数", 0x4070},      {"外部引用块", 0x4065},
      {"包含文本", 0x4052}, {"引用库", 0x4053}, {"宏", 0x4056},          {"取消宏", 0x100001},
      {"界面描述", 0x10000F}, {"类型重定义", 0x4055}, {"结构体", 0x4057}, {"联合体", 0x4058},
      {"枚举", 0x4059},     {"函数", 0x4071}};
  for (const auto& w : chineseWords) {
    CInterCodeEntry* e = chinese.FindEntry(W(w.first));
    ASSERT_TRUE(e) << w.first;
    EXPECT_EQ(w.second, e->m_code) << w.first;
  }
  std::string raw;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(EnglishLanguageFile()), raw));
  // Pure ASCII reads the same as GBK and as UTF-8. The bytes are taken as unsigned because a
  // signed char of 0x80 or more would be negative and pass the comparison.
  for (unsigned char c : raw) EXPECT_LT(c, 0x80);
}

}  // namespace
