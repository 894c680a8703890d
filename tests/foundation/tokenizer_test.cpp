/*
 * Checks how a tokenizer cuts text into numbered lines of words and how a word list moves its
 * cursor over coded words. The split tests choose class-wide settings, run SplitLines or the
 * BeginLines and NextLine pair, and compare the result with a string that Dump builds from the
 * line and word nodes. Because those settings are static, they must be set after the fixture's
 * reset and before the split. Derived lexers in the middle replace the scanner and the line and
 * word factories, also to force allocation failures. The list tests at the end fill a CLexWordList
 * with codes and follow its cursor through searches, saves and restores.
 */
#include "foundation/tokenizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "port/port.h"

namespace {

// Every test starts and ends with the initial class-wide settings.
class TokenizerTest : public ::testing::Test {
 protected:
  // The settings outlive each tokenizer object, so delimiters left by one test would change the
  // words of the next one in the same process.
  void SetUp() override { CWStringTokenizer::ResetSettings(); }
  void TearDown() override { CWStringTokenizer::ResetSettings(); }
};

// The view takes its length from the string instead of looking for a terminator.
std::string U8(const CWString& s) { return port::ToUtf8(std::u16string_view(s.GetText(), s.GetLength())); }

// Lines as "N:word@col,word@col#comment", joined by '|'.
std::string Dump(CWStringTokenizer& t) {
  std::string out;
  // Follows the node links directly, so a dump needs no MoveFirst beforehand.
  for (CLinkNode* ln = t.GetFirst(); ln; ln = ln->next) {
    CWStringLine* line = static_cast<CWStringLine*>(ln->item);
    if (!out.empty()) out += '|';
    out += std::to_string(line->lineNumber) + ":";
    // A flag is needed here because `out` already holds the line number and can't show whether a
    // word came before. A comma that is itself a word follows its separator, which gives `,,@2`.
    bool first = true;
    for (CLinkNode* wn = line->GetFirst(); wn; wn = wn->next) {
      CLineWord* w = static_cast<CLineWord*>(wn->item);
      if (!first) out += ',';
      first = false;
      out += U8(w->text) + "@" + std::to_string(w->column);
    }
    // A line without comment text gets no '#', so an empty comment and no comment look the same in
    // a dump.
    if (!line->comment.IsEmpty()) out += "#" + U8(line->comment);
  }
  return out;
}

// Settings of the two kinds of users: language files (blanks skipped,
// comments on) and sources (blanks kept, escape character).
void LanguageFileSettings() {
  // Blanks still separate words and still count in the columns; they only yield no words of their
  // own. `a = 10` therefore puts the equals sign at column 3 and 10 at column 5.
  CWStringTokenizer::SetSkipBlanks(true);
  CWStringTokenizer::EnableComments(true);
  CWStringTokenizer::SetLineCommentMark(u'\u2225');
  CWStringTokenizer::SetBlockCommentMarks();
  // The comment markers are delimiters as well, so that each one is cut out as a separate word
  // that can be recognised as a marker. With comments off they stay in the line as ordinary words.
  for (char16_t c : std::u16string(u" \t=,\u2225\u300C\u300D\u300A\u300B\r\n"))
    CWStringTokenizer::AddDelimiter(c);
}

// Leaves the blank setting alone and so relies on the reset state, in which blanks are kept.
// Called after LanguageFileSettings without a reset, it would go on skipping them.
void SourceSettings() {
  CWStringTokenizer::EnableComments(true);
  CWStringTokenizer::SetLineCommentMark(u'\u2225');
  CWStringTokenizer::SetBlockCommentMarks();
  // The escape character is also in the delimiter list below, so it becomes a word and the marker
  // after it an ordinary word: `a\∥b` gives four words at columns 1 to 4.
  CWStringTokenizer::SetEscapeChar(u'\\');
  for (char16_t c : std::u16string(u" \t\\\u2225\u300C\u300D\r\n"))
    CWStringTokenizer::AddDelimiter(c);
}

// One row of the split table. `setup` is a function and not a finished state, because the settings
// are static and must be applied inside the running test, after the fixture's reset. `lines` is
// the expected result in Dump's format.
struct SplitCase {
  const char* name;
  std::function<void()> setup;
  std::u16string text;
  std::string lines;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture puts a settings reset before and after every row, so the rows can't
// influence each other.
class TokenizerSplit : public TokenizerTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TokenizerSplit, CutsLinesAndWords) {
  const SplitCase& c = GetParam();
  c.setup();
  CWStringTokenizer t;
  ASSERT_TRUE(t.SplitLines(CWString(c.text.c_str())));
  EXPECT_EQ(c.lines, Dump(t));
  // Holds for the whole table only because each row closes the block comments it opens. A row that
  // ends inside a block comment needs a test of its own.
  EXPECT_FALSE(t.InBlockComment());
}

// Line by line, the same lines come out, one held at a time.
TEST_P(TokenizerSplit, LineByLineGivesTheSameLines) {
  const SplitCase& c = GetParam();
  c.setup();
  // `whole` splits everything at once and supplies the final line counter that the stepwise run
  // must reach.
  CWStringTokenizer whole, t;
  ASSERT_TRUE(whole.SplitLines(CWString(c.text.c_str())));
  ASSERT_TRUE(t.BeginLines(CWString(c.text.c_str())));
  std::string lines;
  while (CWStringLine* line = t.NextLine()) {
    // The list holds just the line returned last, so Dump(t) below prints one line and the loop
    // can join the pieces with the same separator. A line pointer from an earlier round must not
    // be used after the next call.
    ASSERT_EQ(1, t.GetCount());
    ASSERT_EQ(line, t.GetFirst()->item);
    if (!lines.empty()) lines += '|';
    lines += Dump(t);
  }
  EXPECT_EQ(c.lines, lines);
  // The call that returns null also removes the last line from the list.
  EXPECT_EQ(0, t.GetCount());
  EXPECT_FALSE(t.LinesFailed());
  EXPECT_FALSE(t.InBlockComment());
  // Lines that yield nothing, such as empty or comment-only ones, must move both counters alike,
  // even at the end of the text.
  EXPECT_EQ(whole.GetLineCounter(), t.GetLineCounter());
  EXPECT_EQ(nullptr, t.NextLine());  // stays at the end
}

// The result becomes part of the test name, so row names have to be unique and made of letters and
// digits.
std::string Name(const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerSplit,
    ::testing::Values(
        SplitCase{"DelimitersAreWords", LanguageFileSettings, u"a = 10", "1:a@1,=@3,10@5"},
        SplitCase{"TabCountsFour", LanguageFileSettings, u"\tb\t= c", "1:b@5,=@10,c@12"},
        SplitCase{"BlanksKeptWithoutSkipping", SourceSettings, u"a b\tc", "1:a@1, @2,b@3,\t@4,c@8"},
        SplitCase{"CommentOnlyLineCountsButYieldsNoLine", LanguageFileSettings,
                  u"x\n\u2225 only a comment\ny", "1:x@1|3:y@1"},
        SplitCase{"LineCommentText", LanguageFileSettings, u"a 1\u2225 note", "1:a@1,1@3# note"},
        SplitCase{"BlockCommentAcrossLines", LanguageFileSettings,
                  u"p\nq\nr \u300Cs\nt u\nu\u300Dv w\nz",
                  "1:p@1|2:q@1|3:r@1|5:v@3,w@5|6:z@1"},
        SplitCase{"BlockCommentInsideOneLine", LanguageFileSettings, u"a\u300Cb\u300Dc",
                  "1:a@1,c@5"},
        SplitCase{"BlockCommentAtLineEnd", LanguageFileSettings, u"a\u300C\nb\n\u300Dc",
                  "1:a@1|3:c@2"},
        SplitCase{"LineCommentInsideBlockCommentIgnored", LanguageFileSettings,
                  u"\u300C\u2225x\n\u300Dy", "2:y@2"},
        SplitCase{"EscapeHidesCommentMarker", SourceSettings, u"a\\\u2225b",
                  "1:a@1,\\@2,\u2225@3,b@4"},
        SplitCase{"EscapeHidesBlockStart", SourceSettings, u"\\\u300Cx", "1:\\@1,\u300C@2,x@3"},
        SplitCase{"EscapeEndsAtNextDelimiter", SourceSettings, u"\\ \u2225c",
                  "1:\\@1, @2#c"},
        SplitCase{"MarkersAreWordsWithCommentsOff",
                  [] {
                    // Order matters: LanguageFileSettings turns comments on, so they can be turned
                    // off only after it. The marks stay set but no longer have an effect.
                    LanguageFileSettings();
                    CWStringTokenizer::EnableComments(false);
                  },
                  u"a\u2225b\u300Cc", "1:a@1,\u2225@2,b@3,\u300C@4,c@5"},
        SplitCase{"LastLineWithoutLf", LanguageFileSettings, u"a\nb", "1:a@1|2:b@1"},
        SplitCase{"FinalLfAddsNoLine", LanguageFileSettings, u"a\nb\n", "1:a@1|2:b@1"},
        SplitCase{"CrLfLeavesNoCrWords", SourceSettings, u"a b\r\nc\r\n", "1:a@1, @2,b@3|2:c@1"},
        SplitCase{"LoneCrAlwaysDropped", SourceSettings, u"\r\n\r", ""},
        SplitCase{"LoneCrEndsALine", LanguageFileSettings, u"a\rb\r\rc\r", "1:a@1|2:b@1|4:c@1"},
        SplitCase{"MixedLineEnds", LanguageFileSettings, u"a\r\nb\nc\rd\n\re", "1:a@1|2:b@1|3:c@1|4:d@1|6:e@1"},
        SplitCase{"LoneCrEndsALineComment", LanguageFileSettings, u"a\u2225 x\rb\nc",
                  "1:a@1# x|2:b@1|3:c@1"},
        SplitCase{"LoneCrInsideBlockComment", LanguageFileSettings, u"a\u300C\rb\r\u300Dc",
                  "1:a@1|3:c@2"},
        SplitCase{"NoDelimitersOneWordPerLine", [] {}, u"a b\n\nc", "1:a b@1|3:c@1"},
        SplitCase{"EmptyLinesOnly", LanguageFileSettings, u"\n\n\n", ""},
        SplitCase{"FirstAddedDelimiterWinsATie",
                  [] {
                    // Both delimiters match at the same place in `a==b`. The single sign was added
                    // first and wins, so the pair is cut into two words.
                    CWStringTokenizer::AddDelimiter(u'=');
                    // Adding to the delimiter list itself allows a delimiter longer than the
                    // single character passed to AddDelimiter.
                    CWStringTokenizer::GetDelimiters().Add(CWString(u"=="));
                  },
                  u"a==b", "1:a@1,=@2,=@3,b@4"},
        SplitCase{"LongerDelimiterAddedFirst",
                  [] {
                    // The same two delimiters in the other order: now the pair wins at column 2,
                    // and the single sign is still found alone at column 5. A longer delimiter has
                    // to be added before any delimiter that is its prefix.
                    CWStringTokenizer::GetDelimiters().Add(CWString(u"=="));
                    CWStringTokenizer::AddDelimiter(u'=');
                  },
                  u"a==b=c", "1:a@1,==@2,b@4,=@5,c@6"},
        SplitCase{"SurrogatePairsAreTwoUnits", SourceSettings, u"\U0001F600 x",
                  "1:\U0001F600@1, @3,x@4"}),
    Name);

TEST_F(TokenizerTest, EmptyTextIsAPerProgramChoice) {
  CWStringTokenizer t;
  EXPECT_TRUE(CWStringTokenizer::AcceptsEmptyText());
  EXPECT_TRUE(t.SplitLines(CWString()));  // the compiler's build
  EXPECT_EQ(0, t.GetCount());
  EXPECT_TRUE(t.BeginLines(CWString()));
  EXPECT_EQ(nullptr, t.NextLine());
  // Switched off, the setting makes both entry points refuse an empty text.
  CWStringTokenizer::SetAcceptEmptyText(false);  // the assembler's build
  EXPECT_FALSE(t.SplitLines(CWString()));
  EXPECT_FALSE(t.BeginLines(CWString()));
  // A text with only a line end isn't empty: it is accepted although it yields no lines.
  EXPECT_TRUE(t.SplitLines(CWString(u"\n")));
  EXPECT_EQ(0, t.GetCount());
  CWStringTokenizer::ResetSettings();
  EXPECT_TRUE(CWStringTokenizer::AcceptsEmptyText());
}

// Equal words of one text share one buffer; a later change of one word's
// text leaves the others as they were.
TEST_F(TokenizerTest, EqualWordsShareTheirText) {
  CWStringTokenizer::AddDelimiter(u' ');
  CWStringTokenizer t;
  ASSERT_TRUE(t.SplitLines(CWString(u"count x\ncount y count")));
  // Finds a word by zero-based line and word index. Blanks are kept in this test and count as
  // words, so the second `count` of line two has index 4. There is no end check, so both indexes
  // must exist.
  auto word = [&](int line, int index) {
    CLinkNode* l = t.GetFirst();
    while (line-- > 0) l = l->next;
    CLinkNode* w = static_cast<CWStringLine*>(l->item)->GetFirst();
    while (index-- > 0) w = w->next;
    return static_cast<CLineWord*>(w->item);
  };
  CLineWord* a = word(0, 0);
  CLineWord* b = word(1, 0);
  CLineWord* c = word(1, 4);
  // Comparing the text pointers, not the characters, is what proves the sharing.
  EXPECT_EQ(a->text.GetText(), b->text.GetText());
  EXPECT_EQ(a->text.GetText(), c->text.GetText());
  EXPECT_NE(a->text.GetText(), word(0, 2)->text.GetText());
  // Appending detaches this word from the shared buffer first; the two other words keep the old
  // one.
  b->text.AppendText(u"er");
  EXPECT_EQ("counter", U8(b->text));
  EXPECT_EQ("count", U8(a->text));
  EXPECT_EQ("count", U8(c->text));
}

TEST_F(TokenizerTest, ResetClearsEverySetting) {
  SourceSettings();
  // SourceSettings doesn't touch this one, so it is set here to give the reset something to undo.
  CWStringTokenizer::SetSkipBlanks(true);
  CWStringTokenizer::ResetSettings();
  EXPECT_EQ(0, CWStringTokenizer::GetDelimiters().GetCount());
  EXPECT_TRUE(CWStringTokenizer::GetLineCommentMark().IsEmpty());
  EXPECT_TRUE(CWStringTokenizer::GetBlockCommentStart().IsEmpty());
  EXPECT_TRUE(CWStringTokenizer::GetBlockCommentEnd().IsEmpty());
  EXPECT_EQ(0, CWStringTokenizer::GetEscapeChar());
  EXPECT_FALSE(CWStringTokenizer::CommentsEnabled());
  EXPECT_FALSE(CWStringTokenizer::SkipBlanks());
}

TEST_F(TokenizerTest, SettingsAreSharedByAllTokenizers) {
  // Created before the delimiter is added, yet it splits like `b`: the settings are read when a
  // text is split, not when the tokenizer is constructed.
  CWStringTokenizer a;
  CWStringTokenizer::AddDelimiter(u',');
  CWStringTokenizer b;
  ASSERT_TRUE(a.SplitLines(CWString(u"x,y")));
  ASSERT_TRUE(b.SplitLines(CWString(u"x,y")));
  EXPECT_EQ(Dump(a), Dump(b));
  EXPECT_EQ("1:x@1,,@2,y@3", Dump(b));
}

TEST_F(TokenizerTest, FindDelimiterAndWidth) {
  CWStringTokenizer::AddDelimiter(u'b');
  CWStringTokenizer::AddDelimiter(u'a');
  CWStringTokenizer t;
  CWString d;
  // The nearest match wins, whatever the order of adding: `b` was added first, but `a` stands at
  // index 0. The order decides only between matches at the same index.
  EXPECT_EQ(0, t.FindDelimiter(CWString(u"abab"), 0, d));
  EXPECT_TRUE(d.EqualsChar(u'a'));
  EXPECT_EQ(1, t.FindDelimiter(CWString(u"abab"), 1, d));
  EXPECT_TRUE(d.EqualsChar(u'b'));
  // Without a match the result is the text length, here 5, and the delimiter is emptied, so a
  // caller can take everything up to the returned index as a word.
  EXPECT_EQ(5, t.FindDelimiter(CWString(u"xyzzy"), 0, d));
  EXPECT_TRUE(d.IsEmpty());
  // A start outside the text searches from the beginning.
  EXPECT_EQ(0, t.FindDelimiter(CWString(u"ab"), 7, d));
  EXPECT_EQ(0, CWStringTokenizer::GetDisplayWidth(CWString()));
  // Two tabs of four columns and one character make 9.
  EXPECT_EQ(9, CWStringTokenizer::GetDisplayWidth(CWString(u"\t\tx")));
  EXPECT_TRUE(t.IsBlank(CWString(u"\n")));
  EXPECT_FALSE(t.IsBlank(CWString(u"  ")));
  EXPECT_FALSE(t.IsBlank(CWString(u"x")));
}

// A lexer in the way the tools derive one: its own scanner with a
// two-character comment marker and words that carry a code.
struct CodedWord : CLineWord {
  int code = 0;
};
struct CodedLine : CWStringLine {
  // The line is the factory for its words. Together with SlashLexer::NewLine this makes each word
  // of a split a CodedWord.
  CLineWord* NewWord() override { return new CodedWord; }
};
// Replaces the three points a derived lexer can change here: which word starts a line comment,
// which line type is made, and where the next delimiter stands. The class-wide delimiter list
// plays no part in its scanner.
class SlashLexer : public CWStringTokenizer {
 public:
  bool IsLineComment(const CWString& w) override { return w.Equals(u"//"); }
  CWStringLine* NewLine() override { return new CodedLine; }
  // Keeps the contract of the base scanner: the index of the next delimiter with its text in
  // `delim`, or the text length with `delim` empty.
  int32_t FindDelimiter(const CWString& text, int32_t start, CWString& delim) override {
    for (int32_t i = start; i < text.GetLength(); ++i) {
      char16_t c = text.GetAt(i);
      // The bound is tested before the next character is read. A single slash falls through and
      // stays inside its word, as in `a/b`.
      if (c == u'/' && i + 1 < text.GetLength() && text.GetAt(i + 1) == u'/') {
        delim = CWString(u"//");
        return i;
      }
      if (c == u' ' || c == u';') {
        delim.AssignChar(c);
        return i;
      }
    }
    // `delim` may still hold the delimiter of an earlier call and must be emptied to report that
    // nothing was found.
    delim.Release();
    return text.GetLength();
  }
};

TEST_F(TokenizerTest, DerivedScannerAndWords) {
  // The reset state has comments off, and the overridden IsLineComment takes effect only with them
  // on. No line comment mark has to be set, since the override decides.
  CWStringTokenizer::EnableComments(true);
  SlashLexer lex;
  ASSERT_TRUE(lex.SplitLines(CWString(u"x=1; // note\na/b")));
  EXPECT_EQ("1:x=1@1,;@4, @5# note|2:a/b@1", Dump(lex));
  lex.MoveFirst();
  CWStringLine* line = lex.GetCurrent();
  line->MoveFirst();
  // The cast succeeds only if the words were made by the overridden factories.
  CodedWord* w = dynamic_cast<CodedWord*>(line->GetCurrent());
  ASSERT_NE(nullptr, w);
  w->code = 12295;
}

// Out of memory while making lines or words: splitting stops with false and
// the lines made before stay.
struct FailingLine : CWStringLine {
  // Makes one word and then reports failure by returning null, so any line with a second word
  // fails halfway.
  CLineWord* NewWord() override { return GetCount() < 1 ? CWStringLine::NewWord() : nullptr; }
};
class FailingTokenizer : public CWStringTokenizer {
 public:
  // Number of lines that NewLine still hands out. With 2, the first two calls succeed and the
  // third returns null.
  int linesLeft = 2;
  bool failWords = false;
  CWStringLine* NewLine() override {
    if (linesLeft-- <= 0) return nullptr;
    return failWords ? new FailingLine : CWStringTokenizer::NewLine();
  }
};

TEST_F(TokenizerTest, AllocationFailureStopsSplitting) {
  CWStringTokenizer::AddDelimiter(u' ');
  FailingTokenizer t;
  EXPECT_FALSE(t.SplitLines(CWString(u"a\nb\nc\nd")));
  EXPECT_EQ("1:a@1|2:b@1", Dump(t));
  // The line on which the failure happened is counted too: two lines were made, and the counter
  // stands at 3.
  EXPECT_EQ(3, t.GetLineCounter());
  FailingTokenizer w;
  w.failWords = true;
  EXPECT_FALSE(w.SplitLines(CWString(u"x\ny z")));
  EXPECT_EQ("1:x@1", Dump(w));
  // Line by line: the lines before the failure come out, then the end with
  // the failure recorded.
  FailingTokenizer s;
  ASSERT_TRUE(s.BeginLines(CWString(u"a\nb\nc\nd")));
  ASSERT_NE(nullptr, s.NextLine());
  ASSERT_NE(nullptr, s.NextLine());
  EXPECT_EQ("2:b@1", Dump(s));
  // The failure isn't known until the call that meets it. A null from NextLine means either the
  // end or a failure, so callers have to ask LinesFailed afterwards.
  EXPECT_FALSE(s.LinesFailed());
  EXPECT_EQ(nullptr, s.NextLine());
  EXPECT_TRUE(s.LinesFailed());
  EXPECT_EQ(nullptr, s.NextLine());
}

TEST_F(TokenizerTest, LoadFileReadsSystemCodePage) {
  LanguageFileSettings();
  // GBK bytes of "变量 = 0x4055", a comment line and "x", with CR LF line ends.
  const std::string gbk = "\xb1\xe4\xc1\xbf = 0x4055\r\n\xa1\xce note\r\nx\r\n";
  ASSERT_TRUE(port::WriteWholeFile(u"tok_gbk.zic", gbk));
  CWStringTokenizer t;
  CWString path(u"tok_gbk.zic");
  ASSERT_TRUE(t.LoadFile(path));
  EXPECT_TRUE(t.GetPath().Equals(path));
  // Columns count UTF-16 units and not the bytes of the file: the first word takes four bytes but
  // two columns, so the equals sign is at 4. The comment line still uses up number 2.
  EXPECT_EQ("1:\xe5\x8f\x98\xe9\x87\x8f@1,=@4,0x4055@6|3:x@1", Dump(t));

  CWString text;
  // The explicit length keeps the zero byte and what follows it in the file. Reading then ends the
  // text at that zero.
  ASSERT_TRUE(port::WriteWholeFile(u"tok_nul.txt", std::string("ab\0cd", 5)));
  ASSERT_TRUE(ReadWideTextFile(CWString(u"tok_nul.txt"), text));
  EXPECT_TRUE(text.Equals(u"ab"));
}

TEST_F(TokenizerTest, LoadFileFailures) {
  CWStringTokenizer t;
  EXPECT_FALSE(t.LoadFile(CWString(u"no_such_dir\\no_such_file.zic")));
  // The path is stored only for a file that was read; after a failure it stays empty here.
  EXPECT_TRUE(t.GetPath().IsEmpty());
  ASSERT_TRUE(port::WriteWholeFile(u"tok_empty.zam", ""));
  EXPECT_TRUE(t.LoadFile(CWString(u"tok_empty.zam")));
  // LoadFile follows the same setting as SplitLines, so an empty file loads or fails depending on
  // it.
  CWStringTokenizer::SetAcceptEmptyText(false);
  EXPECT_FALSE(t.LoadFile(CWString(u"tok_empty.zam")));
}

// --- Token list -------------------------------------------------------------------

enum : int32_t { kX = 0, kOpen = kOpenBraceCode, kClose = kCloseBraceCode };

// Numbers the columns from 1 in list order, which lets CursorAt turn a word's column back into its
// index.
void Fill(CLexWordList& list, const std::vector<int32_t>& codes) {
  int col = 1;
  for (int32_t c : codes) list.Add(CWString(u"w"), 0, 1, col++, c);
}

// Index of the cursor word (by column), -1 at the end.
int CursorAt(const CLexWordList& list) {
  CLexWord* w = list.GetCurrent();
  return w ? w->column - 1 : -1;
}

// The index must not exceed the number of words; the tests use it only for words that exist.
void MoveTo(CLexWordList& list, int index) {
  list.MoveFirst();
  for (int i = 0; i < index; ++i) list.MoveNext();
}

// One search: the codes in the list, the start index, the three codes passed to SkipToClose, and
// the expected result with the cursor index afterwards. An `at` of -1 means the end of the list,
// and a `stop` of -1 is used where no word carries the stop code.
struct SkipCase {
  std::vector<int32_t> codes;
  int from;
  int32_t open, close, stop;
  bool found;
  int at;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << "from " << c.from << " open " << c.open << " close " << c.close << " stop " << c.stop; }

class LexWordListSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(LexWordListSkip, FindsTheCloseOfTheCurrentLevel) {
  const SkipCase& c = GetParam();
  CLexWordList list;
  Fill(list, c.codes);
  MoveTo(list, c.from);
  EXPECT_EQ(c.found, list.SkipToClose(c.open, c.close, c.stop));
  EXPECT_EQ(c.at, CursorAt(list));
}

// The word under the cursor counts. In the first row the search starts on the inner open at index
// 1, whose close is at 3, so the close of the surrounding level is at 4. The second row starts one
// word later, with nothing open, and ends at 3. Without any close the cursor runs to the end, and
// a stop code ends the search on that word with false. In the fifth row the nested pair is
// finished at index 2 and the stop at 3 comes before the outer close.
INSTANTIATE_TEST_SUITE_P(
    Table, LexWordListSkip,
    ::testing::Values(SkipCase{{kOpen, kOpen, kX, kClose, kClose}, 1, kOpen, kClose, -1, true, 4},
                      SkipCase{{kOpen, kOpen, kX, kClose, kClose}, 2, kOpen, kClose, -1, true, 3},
                      SkipCase{{kOpen, kX, kX}, 1, kOpen, kClose, -1, false, -1},
                      SkipCase{{kOpen, kX, 4097, kClose}, 1, kOpen, kClose, 4097, false, 2},
                      SkipCase{{8306, 8306, 8307, 4097, 8307}, 1, 8306, 8307, 4097, false, 3},
                      SkipCase{{kClose}, 0, kOpen, kClose, -1, true, 0}));

TEST(LexWordList, BraceShortcutsAndFindCode) {
  CLexWordList list;
  Fill(list, {kX, kOpen, kOpen, kX, kClose, kClose, 4097, 7});
  list.MoveFirst();
  ASSERT_TRUE(list.SeekOpenBrace());
  EXPECT_EQ(1, CursorAt(list));
  // Stepping past the open brace is required. From index 1 the outer brace would count as nested,
  // both closes would be used up and the search would fail. From index 2 only the inner one is
  // nested, and the close at 5 is found.
  list.MoveNext();
  ASSERT_TRUE(list.SkipToCloseBrace());
  EXPECT_EQ(5, CursorAt(list));
  // FindCode includes the cursor word and can stop at an end of statement.
  EXPECT_TRUE(list.FindCode(kClose, false));
  EXPECT_EQ(5, CursorAt(list));
  // The search ends on the word with code 4097 at index 6, before reaching the 7, and leaves the
  // cursor there. The next call, with the flag off, passes over that word.
  EXPECT_FALSE(list.FindCode(7, true));
  EXPECT_EQ(6, CursorAt(list));
  EXPECT_TRUE(list.FindCode(7, false));
  EXPECT_EQ(7, CursorAt(list));
  EXPECT_FALSE(list.FindCode(99, false));
  EXPECT_EQ(-1, CursorAt(list));
}

TEST(LexWordList, CursorPeekSaveAndRestore) {
  CLexWordList list;
  EXPECT_EQ(nullptr, list.GetCurrent());
  EXPECT_EQ(nullptr, list.Next(true));
  Fill(list, {1, 2, 3});
  list.MoveFirst();
  // With true, Next only looks ahead; with false it moves the cursor as well.
  EXPECT_EQ(2, list.Next(true)->code);
  EXPECT_EQ(1, list.GetCurrent()->code);
  list.SaveCursor();
  EXPECT_EQ(2, list.Next(false)->code);
  list.SaveCursor();
  EXPECT_EQ(3, list.Next(false)->code);
  // Looking past the last word gives null and leaves the cursor on that word, unlike a real step,
  // which goes to the end.
  EXPECT_EQ(nullptr, list.Next(true));
  list.RestoreCursor(true);  // drops the saved position only
  // Saved positions form a stack. The words with codes 1 and 2 were saved; dropping the upper one
  // leaves the cursor on 3 and the depth at 1, and the next restore goes back to 1.
  EXPECT_EQ(3, list.GetCurrent()->code);
  EXPECT_EQ(1, list.GetSavedDepth());
  list.RestoreCursor(false);
  EXPECT_EQ(1, list.GetCurrent()->code);
  list.RestoreCursor(false);  // nothing saved: nothing happens
  EXPECT_EQ(1, list.GetCurrent()->code);
  list.Next(false);
  list.Next(false);
  EXPECT_EQ(nullptr, list.Next(false));
  EXPECT_TRUE(list.IsEnd());
  // A saved position at the end restores to the end.
  list.SaveCursor();
  list.MoveFirst();
  list.RestoreCursor(false);
  EXPECT_TRUE(list.IsEnd());
}

TEST(LexWordList, AddFormsAndClear) {
  CLexWordList list;
  CWString text(u"abc");
  CLexWord* w = list.Add(text, 2, 3, 4, 5);
  ASSERT_NE(nullptr, w);
  // The list shares the caller's buffer and doesn't copy the characters, so the count goes from 1
  // to 2.
  EXPECT_EQ(2, text.GetRefCount());
  CLexWord* copy = list.AddCopy(*w);
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(copy->text.Equals(u"abc"));
  EXPECT_EQ(2, copy->fileIndex);
  EXPECT_EQ(3, copy->line);
  EXPECT_EQ(4, copy->column);
  EXPECT_EQ(5, copy->code);
  // Takes line, column and file index in this order, whereas Add takes the file index first.
  CLexWord* semi = list.AddSemicolon(7, 8, 1);
  EXPECT_EQ(kZmlEndTokenCode, semi->code);
  EXPECT_TRUE(semi->text.IsEmpty());
  EXPECT_EQ(7, semi->line);
  EXPECT_EQ(8, semi->column);
  EXPECT_EQ(1, semi->fileIndex);
  EXPECT_EQ(kZasmEndTokenCode, list.AddEndToken(kZasmEndTokenCode, 1, 1, 0)->code);
  EXPECT_EQ(4, list.GetCount());
  list.MoveFirst();
  list.SaveCursor();
  list.Clear();
  EXPECT_EQ(0, list.GetCount());
  // Clear must drop the saved positions too, since the words they refer to are gone.
  EXPECT_EQ(0, list.GetSavedDepth());
  // Back to 1: both words that held this text have let go of it. `w`, `copy` and `semi` must not
  // be used from here on.
  EXPECT_EQ(1, text.GetRefCount());
  EXPECT_NE(nullptr, list.Add(CWString(u"again"), 0, 1, 1, 0));
  list.MoveFirst();
  EXPECT_TRUE(list.GetCurrent()->text.Equals(u"again"));
}

}  // namespace
