// Lexers 89 and 90 over Lexilla's helper library: styles per snippet (every
// byte of a multi-byte mark takes its mark's style), fold levels, restyling
// from a line inside a block comment, and the syntax-word files.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "ide/scilexer/zlexers.h"
#include "lexer_harness.h"
#include "port/port.h"

using namespace zlex;
using namespace zlex_test;

namespace {

// Adjacent runs may carry the same style, so a list of runs states the style of each byte, not
// where the lexer starts or ends a token.
struct Run {
  const char* text;
  int style;
};

// The function-local static reads the file on the first call only, and the returned reference
// stays valid for later tests. If the file can't be read the lists are empty, and the tests that
// expect keyword styles fail.
const std::vector<std::string>& AsmWords() {
  static const std::vector<std::string> lists =
      ReadSyntaxWords(ZT_SOURCE_DIR "/ide/scilexer/config/zasm/syntax_word.zhc", kAsmSetCount);
  return lists;
}
const std::vector<std::string>& ZmlWords() {
  static const std::vector<std::string> lists =
      ReadSyntaxWords(ZT_SOURCE_DIR "/ide/scilexer/config/zml/syntax_word.zhc", kZmlSetCount);
  return lists;
}

// Lexes the runs' texts joined and checks each run's bytes carry its style.
void ExpectStyles(int lexerNumber, const std::vector<Run>& runs) {
  // The runs are lexed as one text because the style of one often depends on its neighbours, such
  // as the name after a macro mark.
  std::string text;
  for (const Run& r : runs) text += r.text;
  TestDocument doc;
  doc.Set(text);
  LexerPtr lexer = MakeLexer(lexerNumber, lexerNumber == kLexerZasm ? AsmWords() : ZmlWords());
  LexAll(lexer.get(), doc);
  const std::string styles = Styles(doc);
  size_t at = 0;
  for (const Run& r : runs) {
    // Sizes and offsets count UTF-8 bytes, not characters: "∥" takes three bytes, and all three
    // must carry the style. Styles gives one character per byte, so at + i indexes both texts
    // alike.
    const size_t n = std::string(r.text).size();
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(static_cast<int>(styles[at + i]), r.style)
          << "run \"" << r.text << "\" byte " << i << " in \"" << text << "\"";
    }
    at += n;
  }
}

// The result has one entry per line, including the empty line after a final newline: "︼ }\nMOV\n"
// gives three entries.
std::string LevelsOf(int lexerNumber, const std::string& text) {
  TestDocument doc;
  doc.Set(text);
  LexerPtr lexer = MakeLexer(lexerNumber, lexerNumber == kLexerZasm ? AsmWords() : ZmlWords());
  LexAll(lexer.get(), doc);
  return Levels(doc);
}

// Each block comment holds the other kind's closing mark, which must not end it. Openers inside a
// line comment, such as "︻" or a quote, must have no effect either.
TEST(ZasmLexer, Comments) {
  ExpectStyles(kLexerZasm, {
      {"∥ 注释 MOV", kAsmLineComment}, {"\n", kAsmDefault},
      {"MOV", kAsmInstruction}, {" ", kAsmDefault}, {"// x ︻ \"", kAsmLineComment}, {"\n", kAsmDefault},
      {"「块\n注释 */ 」", kAsmBlockComment}, {"累加32", kAsmRegister},
      {"/* a 」\n b */", kAsmBlockComment}, {" ", kAsmDefault}, {"/", kAsmOperator},
  });
}

TEST(ZasmLexer, SectionMarksAndBraces) {
  ExpectStyles(kLexerZasm, {
      {"︻", kAsmDataMark}, {"﹃", kAsmConstMark}, {"﹁", kAsmReservedMark},
      {"︽", kAsmExternMark}, {"︷", kAsmCodeMark}, {"︸", kAsmCodeMark}, {"︾", kAsmExternMark},
      {"﹂", kAsmReservedMark}, {"﹄", kAsmConstMark}, {"︼", kAsmDataMark},
      {"{", kAsmOperator}, {"}", kAsmOperator},
  });
}

// An unclosed "《" ends at the line break, which is already default. A dot starts a directive only
// before a known word, with a space allowed between them; before "data" it is a plain operator.
TEST(ZasmLexer, IncludesAndLibraries) {
  ExpectStyles(kLexerZasm, {
      {"《a b.zah》", kAsmInclude}, {" ", kAsmDefault}, {"MOV", kAsmInstruction}, {"\n", kAsmDefault},
      {".包含文<*\\win.zah>", kAsmInclude}, {"\n", kAsmDefault},
      {"〈user32.lib〉", kAsmLibrary}, {"\n", kAsmDefault},
      {". 引用库 <*/kernel32.lib>", kAsmLibrary}, {"\n", kAsmDefault},
      {"《open", kAsmInclude}, {"\n", kAsmDefault},
      {".", kAsmOperator}, {"data", kAsmDefault},
  });
}

// An escaped quote does not close its literal. An unclosed string stops at the line end, so "MOV"
// on the next line is an instruction again.
TEST(ZasmLexer, Literals) {
  ExpectStyles(kLexerZasm, {
      {"\"a\\\"b ∥\"", kAsmString}, {" ", kAsmDefault}, {"'c'", kAsmChar}, {" ", kAsmDefault},
      {"‘字’", kAsmWideChar}, {" ", kAsmDefault}, {"“宽 」”", kAsmWideString}, {" ", kAsmDefault},
      {"'\\''", kAsmChar}, {" ", kAsmDefault}, {"\"open", kAsmString}, {"\n", kAsmDefault},
      {"MOV", kAsmInstruction},
  });
}

// "@" belongs to a name in "x@y" but starts an operator in "x@=y". Instruction words are
// case-sensitive, so "mov" stays default. The sign in "1.5e+3" is part of the number.
TEST(ZasmLexer, NumbersWordsAndOperators) {
  ExpectStyles(kLexerZasm, {
      {"0x1F", kAsmNumber}, {" ", kAsmDefault}, {"12", kAsmNumber}, {" ", kAsmDefault},
      {"16`FF", kAsmNumber}, {" ", kAsmDefault}, {"1.5e+3", kAsmNumber}, {" ", kAsmDefault},
      {"2`101", kAsmNumber}, {" ", kAsmDefault}, {"4", kAsmNumber}, {"°", kAsmOperator},
      {" ", kAsmDefault}, {"x@y", kAsmDefault}, {" ", kAsmDefault}, {"x", kAsmDefault},
      {"@=", kAsmOperator}, {"y", kAsmDefault}, {" ", kAsmDefault}, {"a±b", kAsmDefault},
      {" ", kAsmDefault}, {"≮◎", kAsmOperator}, {"累加32", kAsmRegister}, {"+=", kAsmOperator},
      {"FLD", kAsmFpuInstruction}, {" ", kAsmDefault}, {"ADDPS", kAsmFpuInstruction},
      {" ", kAsmDefault}, {"mov", kAsmDefault}, {" ", kAsmDefault}, {"函数", kAsmDefinition},
      {" ", kAsmDefault}, {"调用", kAsmWordOperator}, {" ", kAsmDefault}, {"f", kAsmDefault},
  });
}

// Only the name right after the definition word or "∵" is styled as a macro. The last "∵" has no
// name on its line and must not reach over the break, so the final "ONE" stays default.
TEST(ZasmLexer, MacroNames) {
  ExpectStyles(kLexerZasm, {
      {"宏定义", kAsmMacro}, {" ", kAsmDefault}, {"ONE", kAsmMacro}, {" ", kAsmDefault},
      {"1", kAsmNumber}, {"\n", kAsmDefault},
      {"∵", kAsmOperator}, {" ", kAsmDefault}, {"ADD2", kAsmMacro}, {"(", kAsmOperator},
      {"a", kAsmDefault}, {")", kAsmOperator}, {"\n", kAsmDefault},
      {"!", kAsmOperator}, {"∵", kAsmOperator}, {" ", kAsmDefault}, {"ONE", kAsmMacro},
      {"\n", kAsmDefault}, {"∵", kAsmOperator}, {"\n", kAsmDefault}, {"ONE", kAsmDefault},
  });
}

TEST(ZasmLexer, FoldLevels) {
  // A line's level is the depth before its own marks count. The line of a closing mark therefore
  // keeps the inner level and the drop shows on the next line: "{" is 1h, its body and "}" are 2,
  // and "︸" is 1.
  EXPECT_EQ(LevelsOf(kLexerZasm, "︻\n4° g = 1\n︼\n︷\n入口 s()\n{\n ≮ 3\n}\n︸\n"),
            "0h 1 1 0h 1 1h 2 2 1 0");
  // A block comment folds from its first to its last line; one on a single
  // line does not.
  EXPECT_EQ(LevelsOf(kLexerZasm, "「a\nb\nc」\n/*x*/ {\n}"), "0h 1 1 0h 1");
  // Stray closing marks never take the level below the base.
  EXPECT_EQ(LevelsOf(kLexerZasm, "︼ }\nMOV\n"), "0 0 0");
}

TEST(ZasmLexer, WithoutKeywordListsNoWordIsStyled) {
  TestDocument doc;
  doc.Set(".包含文<a> MOV 累加32");
  LexerPtr lexer = MakeLexer(kLexerZasm, {});
  LexAll(lexer.get(), doc);
  const std::string styles = Styles(doc);
  EXPECT_EQ(styles[0], kAsmInclude);  // the built-in spelling of the dot form
  // The offset is the byte length of the text before "MOV", so this looks at the first byte of
  // that word.
  EXPECT_EQ(styles[std::string(".包含文<a> ").size()], kAsmDefault);
}

// "∥" opens a comment for lexer 89 but is default text here. Word operators such as "sizeof" share
// the style of the symbol operators.
TEST(ZmlLexer, Snippet) {
  ExpectStyles(kLexerZml, {
      {"// 你好", kZmlLineComment}, {"\n", kZmlDefault},
      {".包含文本", kZmlMacro}, {" ", kZmlDefault}, {"<print.zmh>", kZmlString}, {"\n", kZmlDefault},
      {".", kZmlMacro}, {"宏", kZmlMacro}, {" ", kZmlDefault}, {"N", kZmlMacro}, {" ", kZmlDefault},
      {"10", kZmlNumber}, {"\n", kZmlDefault},
      {"主函数", kZmlKeyword}, {" ", kZmlDefault}, {"入口", kZmlDefault}, {"()", kZmlOperator},
      {"\n", kZmlDefault}, {"{", kZmlOperator}, {"\n", kZmlDefault},
      {"结构体", kZmlKeyword}, {" ", kZmlDefault}, {"取地址", kZmlOperator}, {" ", kZmlDefault},
      {"x", kZmlDefault}, {"+=", kZmlOperator}, {"1.5e-3", kZmlNumber}, {";", kZmlOperator},
      {" ", kZmlDefault}, {"/*块\n*/", kZmlBlockComment}, {"\"a\\\"b\"", kZmlString},
      {"'c'", kZmlChar}, {" ", kZmlDefault}, {"sizeof", kZmlOperator}, {" ", kZmlDefault},
      {"while", kZmlKeyword}, {" ", kZmlDefault}, {"∥", kZmlDefault}, {"\n", kZmlDefault},
      {"}", kZmlOperator},
  });
}

// The line holding the brace is the fold header, not the function or condition line above it.
TEST(ZmlLexer, FoldLevels) {
  EXPECT_EQ(LevelsOf(kLexerZml, "主函数 入口()\n{\n如果 (1)\n{\n}\n}\n"), "0 0h 1 1h 2 1 0");
  EXPECT_EQ(LevelsOf(kLexerZml, "/*\na\n*/\nx"), "0h 1 1 0");
}

// After an edit the component lexes again from the start of the changed line,
// with the style before it as initial style. From a line inside a block
// comment, the result must equal a full lexing: the comment kind ("「" or
// "/*") comes from the previous line's state, so "*/" inside "「…」" does not
// end it.
TEST(Restyling, FromInsideABlockCommentMatchesFullLexing) {
  // The second text has an empty line inside the comment, so the comment state must pass through a
  // line that has no text of its own.
  const struct {
    int lexer;
    const char* text;
  } cases[] = {
      {kLexerZasm, "MOV\n「 a\n b */ c\n d 」 MOV 累加32\n︻\n/* x\n 」 y\n*/ FLD\n︼\n"},
      {kLexerZasm, "/*\n\n「\n*/ ∥ c\n"},
      {kLexerZml, "x\n/* a\n b\n c */ 如果 {\n}\n"},
  };
  for (const auto& c : cases) {
    const auto& lists = c.lexer == kLexerZasm ? AsmWords() : ZmlWords();
    TestDocument full;
    full.Set(c.text);
    LexerPtr lexer = MakeLexer(c.lexer, lists);
    LexAll(lexer.get(), full);
    const Sci_Position lines = full.LineFromPosition(full.Length()) + 1;
    for (Sci_Position line = 1; line < lines; ++line) {
      TestDocument doc;
      doc.Set(c.text);
      LexerPtr again = MakeLexer(c.lexer, lists);
      // The full pass must come first, since the restart takes its state from what lies before the
      // line. A new document and lexer per round keep one restart from affecting the next.
      LexAll(again.get(), doc);
      // Spoil everything from the line on, then lex from there.
      for (Sci_Position p = doc.LineStart(line); p < doc.Length(); ++p) {
        // Any byte the restart skips keeps style 31 instead of getting its own style back.
        doc.StartStyling(p);
        doc.SetStyleFor(1, 31);
      }
      // This is the base level without a header flag, which Levels prints as "0". The start line
      // is reset as well, so its old level can't help the restart.
      for (Sci_Position l = line; l < lines; ++l) doc.SetLevel(l, 0x400);
      LexFromLine(again.get(), doc, line);
      EXPECT_EQ(Styles(doc), Styles(full)) << c.text << " from line " << line;
      EXPECT_EQ(Levels(doc), Levels(full)) << c.text << " from line " << line;
    }
  }
}

// Lexer numbers other than 89 and 90 give no lexer.
TEST(LexerFactory, OnlyTheTwoNumbers) {
  for (int n : {0, 1, 3, 88, 91, -1}) EXPECT_EQ(CreateLexer(n), nullptr) << n;
  // LexerPtr takes over the raw pointers and calls Release on them when the test ends.
  LexerPtr zasm(CreateLexer(89)), zml(CreateLexer(90));
  ASSERT_TRUE(zasm && zml);
  EXPECT_EQ(zasm->GetIdentifier(), 89);
  EXPECT_EQ(zml->GetIdentifier(), 90);
}

// The spellings of the shipped language files, by the same reading as the
// tools: a line of exactly two words, spelling and hexadecimal code.
std::set<std::string> LanguageSpellings(const std::vector<std::string>& files) {
  std::set<std::string> out;
  for (const std::string& f : files) {
    std::string bytes;
    // An ASSERT macro can't be used here because it returns without a value, and this function
    // returns a set.
    EXPECT_TRUE(port::ReadWholeFile(port::FromUtf8(f), bytes)) << f;
    // Converting to UTF-8 puts the spellings in the same encoding as the lists from
    // ReadSyntaxWords, so they compare byte for byte.
    std::istringstream in(port::ToUtf8(port::FromGbk(bytes)));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string spelling, code, rest;
      // The third read has to fail: a line with one word or with three is skipped.
      if (!(words >> spelling >> code) || (words >> rest)) continue;
      // This checks characters, not the form of the number: "0x1F" passes, while "1Fh" is skipped
      // because of the "h".
      if (code.find_first_not_of("0123456789abcdefABCDEFx") != std::string::npos) continue;
      out.insert(spelling);
    }
  }
  return out;
}

TEST(SyntaxWords, EveryWordIsASpellingOfTheLanguageFiles) {
  const struct {
    const std::vector<std::string>* lists;
    size_t count;
    std::vector<std::string> files;
  } cases[] = {
      {&AsmWords(), kAsmSetCount, {ZT_SOURCE_DIR "/zasm/language/default.zic"}},
      {&ZmlWords(), kZmlSetCount,
       {ZT_SOURCE_DIR "/zml/language/default.zic", ZT_SOURCE_DIR "/zml/language/english.zic"}},
  };
  for (const auto& c : cases) {
    const std::set<std::string> spellings = LanguageSpellings(c.files);
    // ASSERT stops the test here, because the loop below indexes the lists up to count.
    ASSERT_EQ(c.lists->size(), c.count);
    // The set is new for each language, so both may share a word, but within one language a word
    // may occur only once, even in the same list.
    std::set<std::string> seen;
    for (size_t i = 0; i < c.count; ++i) {
      std::istringstream words((*c.lists)[i]);
      std::string w;
      // Without this count an empty list would pass unnoticed, as the loop would check nothing.
      int n = 0;
      while (words >> w) {
        ++n;
        EXPECT_TRUE(spellings.count(w)) << "list " << i << ": " << w;
        EXPECT_TRUE(seen.insert(w).second) << "in two lists: " << w;
      }
      EXPECT_GT(n, 0) << "list " << i << " is empty";
    }
  }
}

// The header order in the files is the keyword-set order: "%%0" .. "%%7"
// (ZML "%%0" .. "%%3"), each once.
TEST(SyntaxWords, HeadersInKeywordSetOrder) {
  const struct {
    const char* path;
    int count;
  } cases[] = {{ZT_SOURCE_DIR "/ide/scilexer/config/zasm/syntax_word.zhc", 8},
               {ZT_SOURCE_DIR "/ide/scilexer/config/zml/syntax_word.zhc", 4}};
  for (const auto& c : cases) {
    std::ifstream in(c.path, std::ios::binary);
    // The digit after each "%%" is collected in file order, so one comparison with "01234567" or
    // "0123" catches a missing, repeated or misplaced header. An unreadable file leaves the text
    // empty and fails too.
    std::string line, order;
    while (std::getline(in, line))
      if (line.compare(0, 2, "%%") == 0) order += line.substr(2, 1);
    std::string want;
    for (int i = 0; i < c.count; ++i) want += static_cast<char>('0' + i);
    EXPECT_EQ(order, want) << c.path;
  }
}

}  // namespace
