// The macro and include pass: statement grouping, macros, literals, joins,
// includes and library references, and their messages.
#include <random>
#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "zasm/context.h"
#include "zasm/macro.h"
#include "zasm_fixture.h"

namespace {

struct Tok {
  std::string text;
  int32_t code;
  int32_t file, line, column;
};

class Macro : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    WriteText(dir_ + "/lang.zic", "include 4052\nlibrary 4053\ndefine 4056\nMOV 40000192\n");
    FreshContext(dir_ + "/lang.zic");
    folder_ = port::FromUtf8(dir_ + "/prog");
    SetZasmProgramFolder(&folder_);
  }
  void TearDown() override { SetZasmProgramFolder(nullptr); }

  // Runs the pass over main.zam (other files written before).
  void Run(const std::string& utf8) {
    WriteText(dir_ + "/main.zam", utf8);
    CAsmContext& ctx = GetAsmContext();
    ctx.files.RemoveAll();
    ctx.errors.Reset();
    tokens_.Clear();
    CZASMLex* main = ctx.files.Open(W(dir_ + "/main.zam"));
    ASSERT_TRUE(main);
    CZasmMacroPass pass(ctx);
    pass.Run(main, tokens_);
  }
  // The token texts, an end of statement shown as ";".
  std::string Texts() {
    std::string s;
    for (CLinkNode* n = tokens_.GetFirst(); n; n = n->next) {
      auto* w = static_cast<CLexWord*>(n->item);
      s += (s.empty() ? "" : " ") + (w->code == zasm::kEndOfStatement ? std::string(";") : U8(w->text));
    }
    return s;
  }
  std::vector<Tok> Tokens() {
    std::vector<Tok> out;
    for (CLinkNode* n = tokens_.GetFirst(); n; n = n->next) {
      auto* w = static_cast<CLexWord*>(n->item);
      out.push_back({U8(w->text), w->code, w->fileIndex, w->line, w->column});
    }
    return out;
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
  std::string dir_;
  std::u16string folder_;
  CLexWordList tokens_;
};

TEST_F(Macro, StatementsAndMacros) {
  const struct {
    const char* source;
    const char* texts;
  } cases[] = {
      {"∵ PI 314\nx = PI\n", "x = 314 ;"},
      {"∵ ADD2(a, b) a+b\nADD2(1, 2)\n", "1 + 2 ;"},
      {"∵ ADD2 (a,b) a*b\ny ADD2 (x, 3) z\n", "y x * 3 z ;"},
      {"∵\n{\nONE 1\nTWO ONE+ONE\n}\nTWO\n", "1 + 1 ;"},
      {"∵ A 1\n!∵ A\nA\n", "A ;"},
      {"∵ A 1\n!∵\n{\nA\n}\nA\n", "A ;"},
      {"define M 5\nM\n", "5 ;"},  // a word spelling of ∵
      {"∵ E() 7\nE\n", "7 ;"},
      {"∵ Q \"q\"\nQ\n", "q ;"},
      {"∵ W(s) s s\nW(\"a b\")\n", "a b a b ;"},
      {"a b ...\nc\n", "a b c ;"},
      {"a …   \nc\n", "a c ;"},
      {"|--\na\nb\n--|\nc\n", "a b ; c ;"},
      {"﹉ a\nb ...\nc ﹍ d\n", "a b c ; d ;"},
      {"   \n\t\n", ""},
      {"a ...\n", ""},
      {"|--\na\n", ""},
      {"{ a } {\n", "{ a } { ;"},
      {"4° 10.° 16° 8 .°\n", "4° 10.° 16 ° 8.° ;"},
      {"16`FF 2`101 8`17 10`99\n", "FF 101 17 99 ;"},
      {"1.5 1.5f 1.5e+3 1.5e-3 1.5e3 1.x\n", "1.5 1.5f 1.5e+3 1.5e-3 1.5e3 1 . x ;"},
      {"'a' ‘字’ \"a b\" “宽 串”\n", "a 字 a b 宽 串 ;"},
      {"\"\\n\\t\\\\ \\\" \\// \\∥ ↙\"\n", "\n\t\\ \" // ∥ \n ;"},
  };
  for (const auto& c : cases) {
    Run(c.source);
    EXPECT_EQ(c.texts, Texts()) << c.source;
    EXPECT_EQ("", Errors()) << c.source;
  }
}

// A comment mark inside quotes of any kind is text, and a quote inside a
// comment is comment. Literals of the four kinds are drawn from pieces the
// lexer treats apart (the comment marks "//", "/*", "∥", "「", the other
// kinds' quotes, backslashes, escapes, GBK text), each spelled as a source
// writes it inside that kind; the literal read back holds the pieces' own
// characters, and the comments after them (holding quotes) leave nothing.
TEST_F(Macro, CommentMarksInsideLiteralsAreText) {
  struct Piece {
    const char* text;  // the characters (UTF-8)
    const char* source;
  };
  const Piece common[] = {
      {"/", "/"},     {"//", "//"},     {"/*", "/*"},     {"*/", "*/"},       {"∥", "∥"},    {"「", "「"},
      {"」", "」"},   {"\\", "\\\\"},   {"\n", "\\n"},    {"\n", "↙"},       {"\t", "\\t"}, {" ", " "},
      {"a", "a"},     {"中文", "中文"}, {"//", "\\//"},   {"∥", "\\∥"},      {"{", "{"},    {",", ","}};
  struct Kind {
    const char* open;
    const char* close;
    const Piece own[3];  // quotes as this kind spells them
  };
  const Kind kinds[] = {
      {"\"", "\"", {{"\"", "\\\""}, {"'", "'"}, {"”", "”"}}},
      {"“", "”", {{"”", "\\”"}, {"\"", "\""}, {"'", "'"}}},
  };
  const char* const comments[] = {"∥ it's \"open", "「 \"q\" “ 」", "// “ \" ∥ '", "/* ' \" */"};
  std::mt19937 rng(762);
  for (int round = 0; round < 150; ++round) {
    std::string source, expected;
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
      const Kind& kind = kinds[rng() % 2];
      std::string text, spelled;
      for (int n = static_cast<int>(rng() % 7); n > 0; --n) {
        const Piece& p = rng() % 4 == 0 ? kind.own[rng() % 3] : common[rng() % (sizeof common / sizeof common[0])];
        text += p.text;
        spelled += p.source;
      }
      source += std::string("x ") + kind.open + spelled + kind.close + " " + comments[rng() % 4] + "\n";
      expected += (expected.empty() ? "" : " ") + std::string("x ") + text + " ;";
    }
    source += "y '/' '\"' ‘”’ ∥ '\n";
    expected += " y / \" ” ;";
    Run(source);
    EXPECT_EQ(expected, Texts()) << source;
    EXPECT_EQ("", Errors()) << source;
  }
}

TEST_F(Macro, TokenCodesAndPositions) {
  Run("∵ PI 314\n  x = PI 4°\n16`FF 1.5e3 'c' \"s\"\n");
  std::vector<Tok> t = Tokens();
  ASSERT_EQ(10u, t.size()) << Texts();
  EXPECT_EQ(0, t[0].code);  // x: an identifier until the parser sees it
  EXPECT_EQ(2, t[0].line);
  EXPECT_EQ(3, t[0].column);
  EXPECT_EQ(12295, t[2].code);  // 314, classified again, at the macro name
  EXPECT_EQ(2, t[2].line);
  EXPECT_EQ(7, t[2].column);
  EXPECT_EQ(zasm::kTypeName, t[3].code);
  EXPECT_EQ(zasm::kEndOfStatement, t[4].code);
  EXPECT_EQ("°", t[4].text);  // the end token carries the last token's text
  EXPECT_EQ(12294, t[5].code);
  EXPECT_EQ(4, t[5].column);  // the digits' own position
  EXPECT_EQ(12301, t[6].code);
  EXPECT_EQ(12289, t[7].code);
  EXPECT_EQ(12291, t[8].code);
  EXPECT_EQ(17, t[8].column);
}

TEST_F(Macro, Messages) {
  const struct {
    const char* source;
    const char* errors;
    const char* texts;
  } cases[] = {
      {"∵ 1A 2\n", "6:1A@1:3", ""},
      {"∵ MOV 2\n", "6:MOV@1:3", ""},
      {"!∵ NOPE\nx\n", "7:NOPE@1:4", ""},
      {"!∵ 12\n", "6:12@1:4", ""},
      {"∵ A 1\n∵ A 2\n", "8:A@2:3", ""},
      {"∵ F(a b) a\n", "9:b@1:7", ""},
      {"∵ F(a,1) a\n", "9:1@1:7", ""},
      {"∵ F(a, \n", "9:,@1:6", ""},
      {"∵ F(a,a) a\n", "10:a@1:7", ""},
      {"∵ ADD2(a, b) a+b\nADD2(1)\n", "11:ADD2@2:1", ""},
      {"∵ ADD2(a, b) a+b\nADD2(1,2,3)\n", "11:ADD2@2:1", ""},
      {"∵ ADD2(a, b) a+b\nADD2 1\n", "11:ADD2@2:1", ""},
      {"∵ ADD2(a, b) a+b\nADD2(1, 2\n", "11:ADD2@2:1", ""},
      {"∵ LOOP LOOP\nx LOOP\n", "11:LOOP@2:3", ""},
      {"∵ P Q\n∵ Q P\nP\n", "11:P@3:1", ""},
      {"∵\nx\n", "12:x@2:1", ""},
      {"!∵\n{ x\n", "13:{@2:1", ""},
      {"2`102\n", "17:102@1:3", ""},
      {"16`\n", "17:`@1:3", ""},
      {"\"a\\q\"\n", "18:q@1:4", ""},
      {"'ab'\n", "19:'@1:1", ""},
      {"'字'\n", "19:'@1:1", ""},
      {"'a\n", "19:'@1:1", ""},
      {"‘ab’\n", "20:‘@1:1", ""},
      {"\"abc\n", "21:\"@1:1", ""},
      {"“abc\n", "22:“@1:1", ""},
      {"∵\n{\nA 1\n", "23:1@3:3", ""},
      // A failing statement abandons the rest of its file.
      {"a\n'xy'\nb\n", "19:'@2:1", "a ;"},
  };
  for (const auto& c : cases) {
    Run(c.source);
    EXPECT_EQ(c.errors, Errors()) << c.source;
    EXPECT_EQ(c.texts, Texts()) << c.source;
  }
  // The second definition's message keeps the first one's place.
  Run("∵ A 1\n  ∵ A 2\n");
  auto* e = static_cast<CErrorEntry*>(GetAsmContext().errors.GetFirst()->item);
  ASSERT_TRUE(e->HasSecondPosition());
  EXPECT_EQ(1, e->secondLine);
  EXPECT_EQ(3, e->secondColumn);
}

TEST_F(Macro, ExpansionIsBounded) {
  // Each pass doubles the statement: the growth bound stops it long before
  // memory runs out.
  Run("∵ D D D\nD\n");
  EXPECT_EQ("11:D@2:1", Errors());
}

// A name is the source text between the marks, trimmed: blanks inside stay
// (the file without them is not read); a comment before the statement, lone
// CR line ends and a block comment read as the lexer reads them.
TEST_F(Macro, IncludeNamesAndLinesAsWritten) {
  WriteText(dir_ + "/a b.zah", "ab\n");
  WriteText(dir_ + "/ab.zah", "nob\n");
  WriteText(dir_ + "/sub dir/x.zah", "xb\n");
  WriteText(dir_ + "/c.zah", "c\n");
  Run("《 a b.zah 》\r/* c */ .include < sub dir\\x.zah >\r「 《gone.zah》 」《c.zah》\n/* 《gone.zah》\n*/ end\n");
  EXPECT_EQ("ab ; xb ; c ; end ;", Texts());
  EXPECT_EQ("", Errors());
}

TEST_F(Macro, Includes) {
  WriteText(dir_ + "/inc/a.zah", "∵ FROM_A 1\na1\n《b.zah》\n");
  WriteText(dir_ + "/inc/b.zah", "b1\n");
  WriteText(dir_ + "/up.zah", "up\n");
  WriteText(dir_ + "/prog/Include/win.zah", "win\n");
  Run("《inc/a.zah》\nFROM_A\n《inc\\a.zah》\n.include<*\\win.zah>\n《 * /win.zah 》\n"
      "《inc\\..\\up.zah》\n《main.zam》\nend\n");
  EXPECT_EQ("a1 ; b1 ; 1 ; win ; up ; end ;", Texts());
  EXPECT_EQ("", Errors());
  std::vector<Tok> t = Tokens();
  EXPECT_EQ(1, t[0].file);  // a.zah was the second file opened
  EXPECT_EQ(2, t[2].file);
  EXPECT_EQ(0, t[4].file);  // the macro, expanded back in the main file
  CWString path;
  ASSERT_TRUE(GetAsmContext().files.GetFileName(3, path));
  EXPECT_EQ(dir_ + "/prog\\Include\\win.zah", U8(path));
}

TEST_F(Macro, EmptyHeaderAddsNothing) {
  WriteText(dir_ + "/empty.zah", "");
  Run("《empty.zah》\nx\n");
  EXPECT_EQ("x ;", Texts());
  EXPECT_EQ("", Errors());
}

TEST_F(Macro, IncludeMessages) {
  const struct {
    const char* source;
    const char* errors;
  } cases[] = {
      {"《》\nx\n", "168:《@1:1"},
      {"〈 〉\nx\n", "169:〈@1:1"},
      {"《 * 》\n", "168:《@1:1"},
      {".include\n", "14:.@1:1"},
      {".include a.zah>\n", "14:a@1:10"},
      {".include<a.zah\n", "15:zah@1:12"},
      {"《a.zah\n", "15:zah@1:4"},
      {".library<a.lib\n", "16:lib@1:12"},
      {"〈a.lib\n", "16:lib@1:4"},
  };
  for (const auto& c : cases) {
    Run(c.source);
    EXPECT_EQ(c.errors, Errors()) << c.source;
  }
  Run("《absent.zah》\nx\n");
  ASSERT_EQ(1, GetAsmContext().errors.GetCount());
  auto* e = static_cast<CErrorEntry*>(GetAsmContext().errors.GetFirst()->item);
  EXPECT_EQ(3, e->code);
  EXPECT_EQ(dir_ + "/absent.zah", U8(e->text));
  EXPECT_EQ(-1, e->line);
  EXPECT_EQ("x ;", Texts());  // only its own statement is affected
}

TEST_F(Macro, LibraryReferencesAndBraceCount) {
  Run("〈user32.lib〉\n.library<*/kernel32.lib>\n{\n{ }\n}\n");
  std::vector<Tok> t = Tokens();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(zasm::kLibraryPath, t[0].code);
  EXPECT_EQ(dir_ + "/user32.lib", t[0].text);
  EXPECT_EQ(zasm::kEndOfStatement, t[1].code);
  EXPECT_EQ(dir_ + "/prog\\lib\\kernel32.lib", t[2].text);
  EXPECT_EQ(2, GetAsmContext().scopeCounter);
}

}  // namespace
