// The code view's text commands: the inserted texts by view language, the
// indentation and comment transforms of a selection, and skeletons and
// snippets indented from the caret's line.
#include <gtest/gtest.h>

#include "ide/workspace/commands/edittext.h"

using namespace zedit;

namespace {

struct Case {
  const char16_t* in;
  const char16_t* out;
};

TEST(EditText, IncreaseIndent) {
  const Case cases[] = {
      {u"", u"    "},                            // an empty selection gets four blanks
      {u"a", u"    a"},
      {u"a\nb", u"    a\n    b"},
      {u"a\n", u"    a\n    "},                  // the empty line after a final line feed too
      {u"\ta\r\n\tb", u"    \ta\r\n    \tb"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncreaseIndent(c.in), c.out) << std::u16string(c.in).size();
}

TEST(EditText, DecreaseIndent) {
  const Case cases[] = {
      {u"\t\ta\n\tb", u"\t\ta\nb"},             // a leading tab stays; a later one goes
      {u"      a\n  b\n     c", u"  a\nb\n c"},  // at most four blanks a line
      {u"a\n\n    b", u"a\n\nb"},
      {u"", u""},
      {u" ", u""},
      {u"\n \t x", u"\n\t x"},                   // blanks before a tab go, the tab stays
  };
  for (const auto& c : cases) EXPECT_EQ(DecreaseIndent(c.in), c.out) << std::u16string(c.in).size();
}

TEST(EditText, CommentLines) {
  const Case cases[] = {
      {u"    a\n    b", u"//    a\n    //b"},  // the first line's mark before its blanks
      {u"a\n\tb", u"//a\n\t//b"},
      {u"a\n\t\tb", u"//a\n\t//\tb"},          // one tab only
      {u"a\n      b", u"//a\n    //  b"},      // up to four blanks
      {u"a\n", u"//a\n"},                      // nothing after a final line feed
      {u"", u"//"},
      {u"a\r\nb", u"//a\r\n//b"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentLines(c.in), c.out) << std::u16string(c.in).size();
}

TEST(EditText, UncommentLines) {
  const Case cases[] = {
      {u"//a\n//b", u"a\nb"},
      {u"  //a\n  //b", u"  //a\n  b"},        // the first line's blanks keep its mark
      {u"/", u"/"},
      {u"//", u""},
      {u"a\n \t//b\n//", u"a\n \tb\n"},
      {u"a\nb//c", u"a\nb//c"},                // only right after the indentation
      {u"////a", u"//a"},
  };
  for (const auto& c : cases) EXPECT_EQ(UncommentLines(c.in), c.out) << std::u16string(c.in).size();
  // Round trip of a block indented by a tab.
  std::u16string block = u"x\n\ty\n\tz";
  EXPECT_EQ(UncommentLines(CommentLines(block)), block);
}

// A file may end its lines with LF, CR LF or a lone CR: each transform
// acts on every line whichever it is. Texts drawn (fixed seeds) from
// lines with blanks, tabs and comment marks, compared with the same text
// in line feeds.
TEST(EditText, EveryLineEndStartsALine) {
  const char16_t* const pieces[] = {u"a", u"    b", u"\tc", u"//d", u"  //e", u"", u"\t\tf", u"      g", u" \t h"};
  using Transform = std::u16string (*)(std::u16string_view);
  const Transform transforms[] = {IncreaseIndent, DecreaseIndent, CommentLines, UncommentLines};
  auto withEnds = [](const std::u16string& lf, const std::u16string& end) {
    std::u16string out;
    for (char16_t c : lf) {
      if (c == u'\n') out += end;
      else out += c;
    }
    return out;
  };
  unsigned state = 7;
  for (int n = 0; n < 300; ++n) {
    std::u16string lf;
    int lines = 1 + static_cast<int>((state = state * 1103515245u + 12345u) >> 16) % 5;
    for (int k = 0; k < lines; ++k) {
      if (k) lf += u'\n';
      lf += pieces[((state = state * 1103515245u + 12345u) >> 16) % 9];
    }
    if ((state >> 20) % 3 == 0) lf += u'\n';
    for (Transform t : transforms) {
      std::u16string expected = t(lf);
      EXPECT_EQ(t(withEnds(lf, u"\r")), withEnds(expected, u"\r")) << n;
      EXPECT_EQ(t(withEnds(lf, u"\r\n")), withEnds(expected, u"\r\n")) << n;
    }
  }
  // The lone-CR file of three lines, indented and commented whole.
  EXPECT_EQ(IncreaseIndent(u"a\rb\rc"), u"    a\r    b\r    c");
  EXPECT_EQ(CommentLines(u"a\rb\rc"), u"//a\r//b\r//c");
}

TEST(EditText, InsertTextsByLanguage) {
  EXPECT_EQ(std::u16string(InsertTextOf(32812, kZasm)), u"∥");
  EXPECT_EQ(std::u16string(InsertTextOf(32817, kZasm)), u"︻\n\n︼");
  EXPECT_EQ(std::u16string(InsertTextOf(33106, kZasm)), u"︽\n\n︾");
  EXPECT_EQ(std::u16string(InsertTextOf(32986, kZasm)), u"累加低 ");
  EXPECT_EQ(std::u16string(InsertTextOf(33058, kZasm)), u"流7 ");
  EXPECT_EQ(std::u16string(InsertTextOf(33072, kZasm)), u"函数 函数名()\n{\n}");
  EXPECT_EQ(std::u16string(InsertTextOf(33120, kZml)), u"循环()\n{\n}");
  EXPECT_EQ(std::u16string(InsertTextOf(33059, kZasm)), u".包含文<*zasm32.zah>\n");
  // Another language's command, or none, does nothing.
  for (int id : {32812, 32986, 33065, 33059}) {
    EXPECT_EQ(InsertTextOf(id, kZml), nullptr) << id;
    EXPECT_EQ(InsertTextOf(id, kNoLanguage), nullptr) << id;
  }
  EXPECT_EQ(InsertTextOf(33116, kZasm), nullptr);
  EXPECT_EQ(InsertTextOf(33016, kZasm), nullptr);  // a gap in the register ids
  EXPECT_TRUE(IsStatementCommand(33067));
  EXPECT_FALSE(IsStatementCommand(32825));
}

TEST(EditText, SkeletonIndentation) {
  const char16_t* sk = u"如果()\n{\n}";
  EXPECT_EQ(IndentSkeleton(sk, 0, "\tabc"), sk);  // caret at offset 0: unindented
  EXPECT_EQ(IndentSkeleton(sk, 2, "  x"), u"如果()\n  {\n  }");
  EXPECT_EQ(IndentSkeleton(sk, 1, "\t\t"), u"如果()\n\t{\n\t}");    // byte at the caret is a tab
  EXPECT_EQ(IndentSkeleton(sk, 1, "\tx"), u"如果()\n {\n }");       // byte at the caret is no tab
  EXPECT_EQ(IndentSkeleton(sk, 3, "\t\t\t"), u"如果()\n   {\n   }");  // past the line's end: blank
  std::string longLine(300, '\t');
  EXPECT_EQ(IndentSkeleton(u"a\nb", 256, longLine), u"a\n" + std::u16string(256, u' ') + u"b");
  EXPECT_EQ(IndentSkeleton(u"a\nb", 254, longLine), u"a\n" + std::u16string(254, u'\t') + u"b");
}

TEST(EditText, SnippetIndentation) {
  EXPECT_EQ(IndentLikeLine(u"a\nb", u"\tx"), u"a\n\tb");
  EXPECT_EQ(IndentLikeLine(u"a\nb", u"x"), u"a\nb");
  EXPECT_EQ(IndentLikeLine(u"a\nb\n", u" \t y"), u"a\n \t b\n \t ");
  std::u16string wide(300, u' ');
  EXPECT_EQ(IndentLikeLine(u"\n", wide), u"\n" + std::u16string(256, u' '));
}

TEST(EditText, ReferencePicks) {
  const ReferencePick* p = FindReferencePick(33061);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(ReferenceTitle(*p)), u"包含系统文件");
  EXPECT_EQ(ReferenceLine(*p, u"windows.zah"), u".包含文<*windows.zah>\n");
  p = FindReferencePick(33114);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->language, kZml);
  EXPECT_EQ(std::u16string(ReferenceTitle(*p)), u"引用本地库文件");
  EXPECT_EQ(std::u16string(ReferenceFilter(*p)), u"库文件(*.lib)|*.lib|所有文件(*.*)|*.*|");
  EXPECT_EQ(ReferenceLine(*p, u".\\a.lib"), u".引用库<.\\a.lib>\n");
  EXPECT_EQ(std::u16string(ReferenceFilter(*FindReferencePick(33112))),
            u"Z中间语言文件(*.zmh *.zmp *.zfl)|*.zmh;*.zmp;*.zfl|所有文件(*.*)|*.*|");
  EXPECT_EQ(FindReferencePick(33064), nullptr);
  EXPECT_EQ(SchemeOf(33110), kZasm);
  EXPECT_EQ(SchemeOf(33111), kZml);
}

}  // namespace
