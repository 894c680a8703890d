// The shell's tables: languages by extension, the line-number margin,
// Enter's indentation, the output line parse, the key table and the
// start-up action of a command-line path.
#include <gtest/gtest.h>

#include "ide/workspace/shell/shelllogic.h"

using namespace zshell;

// The last extension decides, in either letter case: "a.zam.bak" has no language although ".zam"
// is in it. A dot in a folder name does not count, so "dir.zam\file" has none either.
TEST(ShellLogic, LanguageByExtension) {
  struct Case {
    const char16_t* path;
    Language lang;
  } cases[] = {
      {u"a.zam", kLangZasm}, {u"A.ZAM", kLangZasm},     {u"x\\b.zah", kLangZasm}, {u"list.dza", kLangZasm},
      {u"h.zmp", kLangZml},  {u"H.Zmh", kLangZml},      {u"a.zam.bak", kLangNone}, {u"t.zat", kLangNone},
      {u"noext", kLangNone}, {u"dir.zam\\file", kLangNone}, {u"a.", kLangNone},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFromPath(c.path), c.lang);
  EXPECT_EQ(LexerOfLanguage(kLangZasm), 89);
  EXPECT_EQ(LexerOfLanguage(kLangZml), 90);
  EXPECT_EQ(LexerOfLanguage(kLangNone), 0);
}

TEST(ShellLogic, LineNumberMargin) {
  // The width is the number of digits in the line count times the character width plus the zoom:
  // 1000 lines at 9 give 4 * 9 = 36, and 50 lines at zoom 2 give 2 * (9 + 2) = 22. A count of 0
  // still gets one digit's room.
  EXPECT_EQ(LineNumberMarginWidth(9, 9, 0), 9);
  EXPECT_EQ(LineNumberMarginWidth(10, 9, 0), 18);
  EXPECT_EQ(LineNumberMarginWidth(1000, 9, 0), 36);
  EXPECT_EQ(LineNumberMarginWidth(0, 9, 0), 9);
  EXPECT_EQ(LineNumberMarginWidth(5, 9, -8), 4);   // zoomed out: never below 4
  // Here 9 - 10 makes the digit width negative, so the lower limit has to hold for the product -2
  // as well.
  EXPECT_EQ(LineNumberMarginWidth(50, 9, -10), 4);
  EXPECT_EQ(LineNumberMarginWidth(50, 9, 2), 22);
}

// The new line repeats the blanks and tabs the line starts with, as they are; an opening brace
// after them adds four spaces, so four before "{" become eight. A closing brace adds nothing.
TEST(ShellLogic, EnterIndentation) {
  EXPECT_EQ(EnterText(u"    {"), u"\n        ");
  EXPECT_EQ(EnterText(u"\tx = 1"), u"\n\t");
  EXPECT_EQ(EnterText(u"plain"), u"\n");
  EXPECT_EQ(EnterText(u"{"), u"\n    ");
  EXPECT_EQ(EnterText(u""), u"\n");
  // The document's own line end starts it.
  EXPECT_EQ(EnterText(u"    {", u"\r\n"), u"\r\n        ");
  EXPECT_EQ(EnterText(u"\tx", u"\r"), u"\r\t");
  EXPECT_EQ(EnterText(u" \t }"), u"\n \t ");
  std::u16string deep(300, u' ');
  // One line end plus an indent cut to 256 of the 300 blanks.
  EXPECT_EQ(EnterText(deep + u"x").size(), 1u + 256u);
}

TEST(ShellLogic, OutputLineParse) {
  struct Case {
    const char16_t* line;
    bool message, place;
    const char16_t* file;
    int line_, column;
  } cases[] = {
      {u"错误 C:\\p\\hello.zmp 行: 2 列: 1  E1002 缺少分号\n", true, true, u"C:\\p\\hello.zmp", 2, 1},
      {u"警告 C:\\my files\\a b.zam 行: 12 列: 7  未用变量\n", true, true, u"C:\\my files\\a b.zam", 12, 7},
      {u"错误 a.zmp 行: 5\n", true, true, u"a.zmp", 1, 1},  // no column: line 1, column 1
      {u"错误 a.zmp 行: x 列: y \n", true, true, u"a.zmp", 0, 0},
      {u"错误 没有位置", true, false, u"", 1, 1},
      {u"--------------------------------- Z语言编译报告 ---------------------------------", false, false, u"", 1, 1},
      {u"正在编译工程 Hello...", false, false, u"", 1, 1},
  };
  // A message needs its leading key word, a place needs the line key as well. Without the column
  // key the line number is dropped too, so "行: 5" gives 1; with both keys present, text that is no
  // number reads as 0.
  for (const Case& c : cases) {
    MessagePlace p = ParseMessageLine(c.line);
    EXPECT_EQ(p.isMessage, c.message);
    EXPECT_EQ(p.hasPlace, c.place);
    // Rows without a place hold fillers in their last three fields, which are not compared.
    if (c.place) {
      EXPECT_EQ(p.file, c.file);
      EXPECT_EQ(p.line, c.line_);
      EXPECT_EQ(p.column, c.column);
    }
  }
  // A line past 1023 characters is cut before the parse: the key beyond
  // the cut is not seen.
  std::u16string longLine(1030, u'x');
  // The key starts at index 1030, beyond the cut, so what is left is a run of x.
  longLine += u"错误 a.zmp 行: 1 列: 1  ";
  EXPECT_FALSE(ParseMessageLine(longLine).isMessage);
}

TEST(ShellLogic, KeyTableIssuesEachCommandOnce) {
  auto key = [](int vk, bool shift = false, bool ctrl = false) {
    KeyInput k;
    k.vk = vk;
    k.shift = shift;
    k.ctrl = ctrl;
    return TranslateFrameKey(k);
  };
  EXPECT_EQ(key(0x76).command, 32780);  // F7 compiles
  EXPECT_EQ(key(0x76).effect, kKeyCommand);
  EXPECT_EQ(key(0x70).command, 33122);
  EXPECT_EQ(key(0x72).command, 57640);
  EXPECT_EQ(key(0x74).command, 33092);
  EXPECT_EQ(key(0x77).command, 32784);
  EXPECT_EQ(key(0x7A).command, 33145);
  EXPECT_EQ(key(0x7A, true).command, 33147);
  EXPECT_EQ(key('S', true, true).command, 33084);
  EXPECT_EQ(key('A').effect, kKeyPass);
  KeyInput f10;
  f10.vk = 0x79;
  // Windows sends F10 as a system key message, so the flag is set here, unlike for the function
  // keys above.
  f10.sysKey = true;
  EXPECT_EQ(TranslateFrameKey(f10).command, 33098);
  KeyInput ctrlC{'C', false, true, false, false, true};
  EXPECT_EQ(TranslateFrameKey(ctrlC).effect, kKeyCopyOutput);
  KeyInput ctrlT{'T', false, true, false, true, false};
  EXPECT_EQ(TranslateFrameKey(ctrlT).effect, kKeyCommandToView);
  // These Ctrl letters are swallowed while the code view has the key and passed on elsewhere; the
  // same input is tried twice with just that flag changed.
  for (int vk : {'B', 'E', 'Q', 'R', 'W'}) {
    KeyInput k{vk, false, true, false, true, false};
    EXPECT_EQ(TranslateFrameKey(k).effect, kKeyConsume);
    k.inCodeView = false;
    EXPECT_EQ(TranslateFrameKey(k).effect, kKeyPass);
  }
}

TEST(ShellLogic, StartActionsAndOpenableFiles) {
  EXPECT_EQ(StartActionOf(u"S.zsl"), StartAction::OpenSolution);
  EXPECT_EQ(StartActionOf(u"S.ZSL"), StartAction::OpenSolution);
  // A project file is recognised but refused, unlike "t.txt", which starts nothing.
  EXPECT_EQ(StartActionOf(u"p.zpr"), StartAction::RefuseProject);
  EXPECT_EQ(StartActionOf(u"a.ZMP"), StartAction::OpenDocument);
  EXPECT_EQ(StartActionOf(u"f.zfl"), StartAction::OpenDocument);
  EXPECT_EQ(StartActionOf(u"t.txt"), StartAction::Nothing);
  EXPECT_EQ(StartActionOf(u""), StartAction::Nothing);
  EXPECT_TRUE(OpensInIde(u"a.ZMP"));
  EXPECT_TRUE(OpensInIde(u"a.z"));
  EXPECT_TRUE(OpensInIde(u"a.dza"));
  EXPECT_FALSE(OpensInIde(u"a.txt"));
  EXPECT_FALSE(OpensInIde(u"a.zpr"));
  // Line and column come in counted from 0 and are shown counted from 1.
  EXPECT_EQ(LineColumnText(0, 0), u"行:1 列:1");
  EXPECT_EQ(LineColumnText(9, 4), u"行:10 列:5");
}

TEST(ShellLogic, OpenSourceAtCaretPlan) {
  // Open document, line 5, column -1: activated without moving the caret.
  SourceJump open = PlanSourceJump(true, 5, -1);
  EXPECT_FALSE(open.moveCaret);
  // Not open before: opened with the caret at line 0, column 0.
  SourceJump fresh = PlanSourceJump(false, 5, -1);
  EXPECT_TRUE(fresh.moveCaret);
  // The requested line is kept for a newly opened document; the column -1 becomes 0.
  EXPECT_EQ(fresh.line, 5);
  EXPECT_EQ(fresh.column, 0);
  SourceJump none = PlanSourceJump(false, -1, -1);
  EXPECT_TRUE(none.moveCaret);
  EXPECT_EQ(none.line, 0);
  // Column 0 is a real position, so the caret moves even in a document already open, where -1 left
  // it alone.
  SourceJump exact = PlanSourceJump(true, 1, 0);
  EXPECT_TRUE(exact.moveCaret);
  EXPECT_EQ(exact.line, 1);
}
