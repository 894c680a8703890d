#include <random>

#include "zml_fixture.h"

namespace {

using Pre = ZmlFrontTest;

TEST_F(Pre, EmptySourceGivesEmptyList) {
  EXPECT_TRUE(ReadText(""));
  EXPECT_EQ("", Dump());
  EXPECT_TRUE(ReadText("// only a comment\n\n"));
  EXPECT_EQ("", Dump());
}

TEST_F(Pre, BlanksDroppedAndEndTokenAppended) {
  ASSERT_TRUE(ReadText("a = b;\n  c\t;"));
  EXPECT_EQ("a:0@0,1,1 =:8213@0,1,3 b:0@0,1,5 ;:8317@0,1,6 c:0@0,2,3 ;:8317@0,2,8 ;:8317@0,2,8",
            Dump(true));
}

TEST_F(Pre, KeywordsComeFromTheLanguageFile) {
  ASSERT_TRUE(ReadText("function f() { return; }"));
  EXPECT_EQ("function:16497 f:0 (:8306 ):8307 {:8302 return:16504 ;:8317 }:8303 ;:8317", Dump());
}

TEST_F(Pre, ContinuationJoinsLines) {
  ASSERT_TRUE(ReadText("macro sum(a,...\nb) a + ...\n b\nx = sum(1,2);"));
  EXPECT_EQ("x:0 =:8213 1:12295 +:8223 2:12295 ;:8317 ;:8317", Dump());
  // A blank after "..." makes it an ordinary word.
  EXPECT_TRUE(ReadText("x ... \ny"));
  EXPECT_EQ("x:0 ...:0 y:0 ;:8317", Dump());
}

TEST_F(Pre, MacroDefinitionsAndReferences) {
  ASSERT_TRUE(ReadText("macro ten 10\ny = ten;"));
  EXPECT_EQ("y:0@0,2,1 =:8213@0,2,3 10:12295@0,2,5 ;:8317@0,2,8 ;:8317@0,2,8", Dump(true));
  ASSERT_TRUE(ReadText("macro sq(x) x * x\nsq(3)"));
  EXPECT_EQ("3:12295 *:8225 3:12295 ;:8317", Dump());
  // A macro body naming another macro expands again.
  ASSERT_TRUE(ReadText("macro one 1\nmacro two one + one\nmacro\n{\nthree two + one\n}\nthree"));
  EXPECT_EQ("1:12295 +:8223 1:12295 +:8223 1:12295 ;:8317", Dump());
  // Removal makes the name an identifier again.
  ASSERT_TRUE(ReadText("macro ten 10\nunmacro ten\nten"));
  EXPECT_EQ("ten:0 ;:8317", Dump());
  ASSERT_TRUE(ReadText("macro a 1\nmacro b 2\nunmacro\n{\na\n}\na b"));
  EXPECT_EQ("a:0 2:12295 ;:8317", Dump());
}

TEST_F(Pre, RecursiveMacrosAreRefused) {
  EXPECT_FALSE(ReadText("macro self self + 1\nx = self;"));
  EXPECT_EQ("196@2,5", FirstMessage());
  g_zmlErrors.Reset();
  EXPECT_FALSE(ReadText("macro a b\nmacro b a\na"));
  EXPECT_EQ("196@3,1", FirstMessage());
  g_zmlErrors.Reset();
  // Doubling on every pass is stopped before memory runs out.
  EXPECT_FALSE(ReadText("macro d d d\nd"));
  EXPECT_EQ(196, static_cast<CErrorEntry*>(g_zmlErrors.GetFirst()->item)->code);
}

TEST_F(Pre, Literals) {
  ASSERT_TRUE(ReadText(R"('a' ' ' "" "a b" "a\nb" "a\\nb" "q\"q" "c\//d" "t\tx")"));
  std::vector<std::pair<std::u16string, int>> expected = {
      {u"a", 12289},    {u" ", 12289},       {u"", 12291},       {u"a b", 12291},
      {u"a\nb", 12291}, {u"a\\nb", 12291},   {u"q\"q", 12291},   {u"c//d", 12291},
      {u"t\tx", 12291}, {u"", 8317}};
  EXPECT_EQ(expected, Tokens());
}

// A comment mark inside quotes is text, and a quote inside a comment is
// comment. Literals are drawn from pieces of every kind the lexer treats
// apart (comment marks of both languages, quotes, backslashes, escapes,
// blanks, GBK text), each written as a source spells it; the literal read
// back must hold the pieces' own characters. Comments holding quotes and
// comment marks follow on the same lines and must leave no token.
TEST_F(Pre, CommentMarksInsideLiteralsAreText) {
  struct Piece {
    const char* text;    // the characters (UTF-8)
    const char* source;  // as written inside double quotes
  };
  const Piece pieces[] = {
      {"/", "/"},   {"//", "//"},   {"/*", "/*"},  {"*/", "*/"},   {"*", "*"},     {"'", "'"},
      {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\t", "\\t"}, {"\r", "\\r"}, {" ", " "},
      {"a", "a"},   {"n", "n"},     {"∥", "∥"},    {"「", "「"},   {"」", "」"},   {"中文", "中文"},
      {";", ";"},   {"{", "{"},     {"=", "="},    {"\\//", "\\\\\\//"}};
  const char* const comments[] = {"// it's \"open", "/* \"q\" ' */", "// /* \" */ \"", "/* ' \"\n \" */"};
  std::mt19937 rng(761);
  for (int round = 0; round < 150; ++round) {
    std::string source, expectedDump;
    std::vector<std::string> expected;
    int literals = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < literals; ++k) {
      std::string text, spelled;
      for (int n = static_cast<int>(rng() % 7); n > 0; --n) {
        const Piece& p = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        text += p.text;
        spelled += p.source;
      }
      expected.push_back(text);
      source += "x = \"" + spelled + "\"; " + comments[rng() % 4] + "\n";
    }
    // A character literal of a comment mark's first character and of a quote.
    source += "c = '/'; d = '\"'; // '\n";
    expected.push_back("/");
    expected.push_back("\"");
    ASSERT_TRUE(ReadText(source)) << source << FirstMessage();
    std::vector<std::string> got;
    int others = 0;
    for (const auto& t : Tokens()) {
      if (t.second == 12291 || t.second == 12289)
        got.push_back(port::ToUtf8(t.first));
      else if (t.second != 8317 && t.second != 8213 && t.first != u"x" && t.first != u"c" && t.first != u"d")
        ++others;
    }
    EXPECT_EQ(expected, got) << source;
    EXPECT_EQ(0, others) << source << Dump();
  }
  // The reproducer's literals, and a comment mark escaped as before.
  ASSERT_TRUE(ReadText("p = \"http://a.b/c\"; q = \"/* x\"; r = \"a//\"; s = \"c\\//d\"; /* \" */ t = \"*/\";"));
  EXPECT_EQ("p:0 =:8213 http://a.b/c:12291 ;:8317 q:0 =:8213 /* x:12291 ;:8317 r:0 =:8213 a//:12291 ;:8317 "
            "s:0 =:8213 c//d:12291 ;:8317 t:0 =:8213 */:12291 ;:8317 ;:8317",
            Dump());
  // A literal left open does not run into the next line: its comment is still a comment.
  EXPECT_FALSE(ReadText("x = \"a // b\ny = 1; // \"\n"));
  EXPECT_EQ("206@1,5", FirstMessage());
}

TEST_F(Pre, FloatingPointForms) {
  ASSERT_TRUE(ReadText("1.5 1.5f 2.5F 1.5e10 1.5e+10 3.25E-2 1.e5 7"));
  EXPECT_EQ("1.5:12299 1.5f:12300 2.5F:12300 1.5e10:12301 1.5e+10:12301 3.25E-2:12301 "
            "1:12295 .:8235 e5:0 7:12295 ;:8317",
            Dump());
}

TEST_F(Pre, IncludesAreRelativeToTheIncluder) {
  Write("src/a.zmp", "a1\n.include <../inc/b.zmh>\n.include <sub/c.zmh>\na2");
  Write("inc/b.zmh", "b1");
  Write("src/sub/c.zmh", "c1\n.include <..\\d.zmh>\n.include <../../inc/b.zmh>\nc2");
  Write("src/d.zmh", "d1");
  ASSERT_TRUE(Read("src/a.zmp"));
  // File indexes follow the load order; b.zmh is included once.
  EXPECT_EQ("a1:0@0,1,1 b1:0@1,1,1 c1:0@2,1,1 d1:0@3,1,1 c2:0@2,4,1 a2:0@0,4,1 ;:8317@0,4,1",
            Dump(true));
  CWString name;
  ASSERT_TRUE(compiler_.Source().GetFileName(3, name));
  EXPECT_EQ(Path("src/") + "d.zmh", Utf8(name));
  EXPECT_FALSE(compiler_.Source().GetFileName(4, name));
  EXPECT_FALSE(compiler_.Source().GetFileName(-1, name));
}

TEST_F(Pre, SystemIncludesAndLibraries) {
  Write("Include/sys.zmh", "s1");
  ASSERT_TRUE(ReadText(".include < * sys.zmh >\n.library <*kernel32.lib>\n.library <my lib.lib>"));
  // A name is the text between the marks, trimmed: the blank inside stays.
  EXPECT_EQ("s1:0@1,1,1 " + Path("lib/") + "kernel32.lib:4208@0,2,1 " + Path("") +
                "my lib.lib:4208@0,3,1 ;:8317@0,3,1",
            Dump(true));
}

// Include lines as the compiler takes them: a name with blanks is read as
// written (a file of the same name without them is not), a comment before
// the statement on its line does not hide it, lone CR line ends end lines,
// and an include inside a block comment is no include.
TEST_F(Pre, IncludeNamesAndLinesAsWritten) {
  // One context reads every case: each includes files of its own (a file
  // is read once per context).
  Write("my h.zmh", "hb");
  Write("myh.zmh", "hn");
  Write("sub dir/x.zmh", "xb");
  Write("subdir/x.zmh", "xn");
  for (const char* name : {"c2", "c3", "d3", "e3", "c4"}) Write(std::string(name) + ".zmh", name);
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {".include <my h.zmh>\n.include < sub dir\\x.zmh >", "hb:0 xb:0 ;:8317"},
      {"/* c */ .include <c2.zmh>", "c2:0 ;:8317"},
      {".include <c3.zmh>\r.include <d3.zmh>\r\n.include <e3.zmh>\r", "c3:0 d3:0 e3:0 ;:8317"},
      {"a /* .include <gone.zmh>\n.include <gone.zmh> */ b\n.include <c4.zmh> // .include <gone.zmh>",
       "a:0 b:0 c4:0 ;:8317"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ReadText(c.text)) << c.text;
    EXPECT_EQ(c.tokens, Dump()) << c.text;
    EXPECT_EQ(0, g_zmlErrors.GetCount()) << c.text;
  }
}

TEST_F(Pre, IncludeCyclesEndAndTheMainSourceIsNotReread) {
  Write("a.zmh", "a\n.include <b.zmh>");
  Write("b.zmh", "b\n.include <a.zmh>\n.include <./sub/../b.zmh>");
  ASSERT_TRUE(ReadText("m1\n.include <a.zmh>\n.include <main.zmp>\nm2"));
  EXPECT_EQ("m1:0 a:0 b:0 m2:0 ;:8317", Dump());
  EXPECT_EQ(0, g_zmlErrors.GetCount());
}

TEST_F(Pre, IncludeNestingIsBounded) {
  // 70 distinct files, each including the next: reading stops at the limit.
  for (int i = 0; i < 70; ++i)
    Write("n" + std::to_string(i) + ".zmh", "w\n.include <n" + std::to_string(i + 1) + ".zmh>");
  EXPECT_FALSE(ReadText(".include <n0.zmh>"));
  auto* e = static_cast<CErrorEntry*>(g_zmlErrors.GetFirst()->item);
  EXPECT_EQ(188, e->code);
  EXPECT_EQ(Path("n64.zmh"), Utf8(e->text));
}

TEST_F(Pre, UnreadableIncludeIsRecordedAndReadingGoesOn) {
  ASSERT_TRUE(ReadText("x\n.include <missing.zmh>\ny"));
  EXPECT_EQ("x:0 y:0 ;:8317", Dump());
  ASSERT_EQ(1, g_zmlErrors.GetCount());
  auto* e = static_cast<CErrorEntry*>(g_zmlErrors.GetFirst()->item);
  EXPECT_EQ(188, e->code);
  EXPECT_EQ(-1, e->fileIndex);
  EXPECT_EQ(Path("missing.zmh"), Utf8(e->text));
}

// A form block's body is one word, cut by the form description's rules: a
// quoted text and a /* */ comment are one piece each, whatever they hold.
TEST_F(Pre, FormBlockBodyIsOneWord) {
  ASSERT_TRUE(ReadText("x\nform F {\n  a b\n\n  { c }\n}\ny"));
  EXPECT_EQ("x:0 form:1048591 _:4098 F:0 _:4098 {:8302 \n  a b\n\n  { c }\n:12310 }:8303 y:0 ;:8317", Dump());
  ASSERT_TRUE(ReadText("form\nF\n{ a<t=\"}//\"\"{\"> /* } */ { } } y // z\nw"));
  EXPECT_EQ("form:1048591 \\n:4101 F:0 \\n:4101 {:8302  a<t=\"}//\"\"{\"> /* } */ { } :12310 }:8303 y:0 w:0 ;:8317",
            Dump());
}

TEST_F(Pre, MainSourceUnreadable) {
  EXPECT_FALSE(Read("nothing.zmp"));
  EXPECT_EQ("188@-1,-1", FirstMessage());
}

// Source snippet -> first message code, line, column.
struct ErrorCase {
  const char* source;
  const char* message;
};

class PreErrors : public ZmlFrontTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PreErrors, RecordsMessageAtWord) {
  EXPECT_FALSE(ReadText(GetParam().source));
  EXPECT_EQ(GetParam().message, FirstMessage()) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreErrors,
    ::testing::Values(
        ErrorCase{"macro 1x 2", "191@1,7"}, ErrorCase{"macro function 2", "191@1,7"},
        ErrorCase{"unmacro 9", "191@1,9"}, ErrorCase{"unmacro nothing", "192@1,9"},
        ErrorCase{"macro a 1\nmacro a 2", "193@2,7"}, ErrorCase{"macro f(x y) x", "194@1,10"},
        ErrorCase{"macro f(x,1) x", "194@1,11"}, ErrorCase{"macro f(x,", "194@1,7"},
        ErrorCase{"macro f(x,x) x", "195@1,11"}, ErrorCase{"macro sq(x) x*x\nsq (3)", "196@2,1"},
        ErrorCase{"macro sq(x) x*x\nsq(3,4)", "196@2,1"},
        ErrorCase{"macro sq(x) x*x\n  sq(3", "196@2,3"},
        ErrorCase{"macro\nx 1", "197@2,1"}, ErrorCase{"unmacro\n  x", "198@2,3"},
        ErrorCase{"macro\n{\na 1\n", "208@3,3"}, ErrorCase{"\"a\\qb\"", "203@1,4"},
        ErrorCase{"'ab'", "204@1,1"}, ErrorCase{"x = '';", "204@1,5"},
        ErrorCase{"'\xe4\xb8\xad'", "204@1,1"}, ErrorCase{"  'a", "204@1,3"},
        ErrorCase{"x = \"abc", "206@1,5"}));

// Directive errors are recorded, and reading goes on.
TEST_F(Pre, DirectiveErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {".include", "199@1,1"},       {".include x.zmh", "199@1,10"},
      {".include <x.zmh", "200@1,13"}, {".library <x.lib", "201@1,13"},
      {".include <>", "342@1,1"},    {".library < * >", "343@1,1"},
  };
  for (const auto& c : cases) {
    g_zmlErrors.Reset();
    EXPECT_TRUE(ReadText(std::string(c.first) + "\nz")) << c.first;
    EXPECT_EQ(c.second, FirstMessage()) << c.first;
    EXPECT_EQ("z:0 ;:8317", Dump()) << c.first;
  }
}

}  // namespace
