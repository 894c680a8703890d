/*
 * Checks the parts that turn lines of text into actions on a program: splitting arguments,
 * comparing menu texts, naming keys, running a verb's handler and reading the window stacking. The
 * tests share no state and can run in any order, since each builds its own input and passes plain
 * strings in, with no window needed. Tables of cases carry the refusals beside the accepted forms,
 * because a refused line must be told apart from an empty one.
 */
#include <gtest/gtest.h>

#include "port/testhook/verbs.h"

using testhook::Args;
using testhook::KeyChord;
using testhook::VerbTable;

TEST(TestHookArgs, ShapesReadTheirParts) {
  struct Case {
    const char16_t* shape;
    const char16_t* arg;
    bool ok;
    // Numbers are signed ints; 99999999999 does not fit one and is refused, not wrapped.
    std::vector<int> ints;
    // Text runs to the end of the argument as written: "3  hello world " under "n text" drops both
    // spaces after the 3 but keeps the trailing one.
    std::u16string text;
    // A path splits at "/" unless it is written with " > "; then a slash belongs to the item's
    // name, so 编辑 > 注释/取消注释 has two parts, not three.
    std::vector<std::u16string> path;
  } cases[] = {
      {u"", u"", true, {}, u"", {}},
      {u"", u"x", false, {}, u"", {}},
      {u"n", u"42", true, {42}, u"", {}},
      {u"n", u"-7", true, {-7}, u"", {}},
      {u"n", u"4x", false, {}, u"", {}},
      {u"n", u"", false, {}, u"", {}},
      {u"n n", u"1 2 3", false, {}, u"", {}},
      {u"n text", u"3  hello world ", true, {3}, u"hello world ", {}},
      {u"text", u"", true, {}, u"", {}},
      {u"path", u"文件/新建/Z界面描述编辑", true, {}, u"", {u"文件", u"新建", u"Z界面描述编辑"}},
      {u"path", u"编辑 > 注释/取消注释", true, {}, u"", {u"编辑", u"注释/取消注释"}},
      {u"path", u"  ", false, {}, u"", {}},
      {u"n path", u"2 生成/生成", true, {2}, u"", {u"生成", u"生成"}},
      {u"n n n", u"99999999999 1 1", false, {}, u"", {}},
  };
  for (const Case& c : cases) {
    Args a;
    std::u16string error;
    bool ok = testhook::ParseArgs(c.shape, c.arg, a, &error);
    // A mismatch prints the argument's length in UTF-16 units, such as 5 for "1 2 3".
    EXPECT_EQ(ok, c.ok) << std::string(c.arg, c.arg + std::char_traits<char16_t>::length(c.arg)).size();
    if (!ok) {
      // A refusal must give its reason; what it leaves in the parts is not checked.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(a.ints, c.ints);
    EXPECT_EQ(a.text, c.text);
    EXPECT_EQ(a.path, c.path);
  }
}

TEST(TestHookMenus, PlainTextsMatchAsAPersonReadsThem) {
  // The bracketed mnemonic goes as a whole, and so does everything from the tab on.
  EXPECT_EQ(testhook::PlainMenuText(u"新建(&N)\tCtrl+N"), u"新建");
  EXPECT_EQ(testhook::PlainMenuText(u"&Save\tCtrl+S"), u"Save");
  // A doubled ampersand stands for a real one, so only single ones are removed.
  EXPECT_EQ(testhook::PlainMenuText(u"A && B"), u"A & B");
  EXPECT_EQ(testhook::PlainMenuText(u"另存为(&A)..."), u"另存为...");
  // The wanted text may leave out the label's final dots.
  EXPECT_TRUE(testhook::MenuTextMatches(u"另存为(&A)...", u"另存为"));
  EXPECT_TRUE(testhook::MenuTextMatches(u"属性...", u"属性..."));
  EXPECT_TRUE(testhook::MenuTextMatches(u"生成(&B)\tF7", u"生成"));
  // The whole label has to match, or 生成 would also pick this longer item.
  EXPECT_FALSE(testhook::MenuTextMatches(u"生成所有工程", u"生成"));
  // An empty label matches nothing, not even an empty request.
  EXPECT_FALSE(testhook::MenuTextMatches(u"", u""));
}

TEST(TestHookKeys, ChordsNameTheirKeys) {
  struct Case {
    const char16_t* spec;
    bool ok, ctrl, shift, alt;
    // A Windows virtual-key code: letters and digits are their capital ASCII codes, and F1 is
    // 0x70, so F7 is 0x70 + 6 = 0x76. The codes end at F24, hence F25 is refused.
    int vk;
  } cases[] = {
      {u"Ctrl+N", true, true, false, false, 'N'}, {u"F7", true, false, false, false, 0x76},
      {u"Shift+F5", true, false, true, false, 0x74}, {u"Alt+F4", true, false, false, true, 0x73},
      {u"ctrl+shift+s", true, true, true, false, 'S'}, {u"Enter", true, false, false, false, 0x0D},
      {u"Down", true, false, false, false, 0x28}, {u"F25", false, false, false, false, 0},
      {u"Hyper+X", false, false, false, false, 0}, {u"Ctrl+", false, false, false, false, 0},
      {u"Delete", true, false, false, false, 0x2E}, {u"7", true, false, false, false, '7'},
      {u"Alt", true, false, false, true, 0x12},  // Alt alone, a system key
  };
  for (const Case& c : cases) {
    KeyChord k;
    bool ok = testhook::ParseKeyChord(c.spec, k);
    // A wrong verdict ends the test here, before the fields of a chord that may not have been
    // filled are compared.
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    EXPECT_EQ(k.ctrl, c.ctrl);
    EXPECT_EQ(k.shift, c.shift);
    EXPECT_EQ(k.alt, c.alt);
    EXPECT_EQ(k.vk, c.vk);
  }
  std::vector<KeyChord> chords;
  EXPECT_TRUE(testhook::ParseKeyChords(u"Down Down Enter", chords));
  EXPECT_EQ(chords.size(), 3u);
  // One bad name refuses the list, although the chord before it is good.
  EXPECT_FALSE(testhook::ParseKeyChords(u"Down Nope", chords));
}

TEST(TestHookTable, RunsOneHandlerPerVerb) {
  VerbTable table;
  // The handlers hold this by reference, so it has to be alive whenever the table runs one.
  std::vector<std::u16string> ran;
  table.Add(u"menu", u"path", [&](const Args& a) { ran.push_back(u"menu:" + a.path.back()); });
  // Turns a single digit into its character, so it suits 0 to 9 only; had this handler stayed,
  // "wait 5" would record "wait:5".
  table.Add(u"wait", u"n", [&](const Args& a) { ran.push_back(u"wait:" + std::u16string(1, char16_t(u'0' + a.ints[0]))); });
  table.Add(u"wait", u"n", [&](const Args&) { ran.push_back(u"wait2"); });  // replaces
  std::u16string error;
  EXPECT_EQ(table.Run(u"menu 文件/保存", &error), VerbTable::Result::Ran);
  EXPECT_EQ(table.Run(u"wait 5", &error), VerbTable::Result::Ran);
  EXPECT_EQ(table.Run(u"  # a comment", &error), VerbTable::Result::Blank);
  EXPECT_EQ(table.Run(u"", &error), VerbTable::Result::Blank);
  EXPECT_EQ(table.Run(u"wait", &error), VerbTable::Result::BadArgs);
  // The error names the verb whose arguments were wrong.
  EXPECT_NE(error.find(u"wait"), std::u16string::npos);
  EXPECT_EQ(table.Run(u"fly away", &error), VerbTable::Result::Unknown);
  // Adding "wait" again replaced its entry, leaving two verbs after three calls.
  EXPECT_EQ(table.Verbs().size(), 2u);
  // Blank, badly formed and unknown lines reach no handler, so just the two good lines are
  // recorded, in order.
  EXPECT_EQ(ran, (std::vector<std::u16string>{u"menu:保存", u"wait2"}));
}

// xwininfo's tree as it prints it under a wine virtual desktop: the
// desktop's children, the topmost first, then a window nested deeper.
TEST(TestHookXTree, ReadsTheStackingOfEachLevel) {
  const std::string text =
      "\n"
      "xwininfo: Window id: 0x50d (the root window) (has no name)\n"
      "\n"
      "  Root window id: 0x50d (the root window) (has no name)\n"
      "  Parent window id: 0x0 (none)\n"
      "     2 children:\n"
      "     0xa00008 \"iw - Wine desktop\": (\"explorer.exe\" \"explorer.exe\")  1280x1024+0+0  +0+0\n"
      "        3 children:\n"
      "        0xe00008 \"\xe8\xbe\x93\xe5\x87\xba\": (\"zlide.exe\" \"zlide.exe\")  1076x185+204+819  +204+819\n"
      "        0xe00001 \"ZLIDE - [a.zmp]\": (\"zlide.exe\" \"zlide.exe\")  1280x1024+0+0  +0+0\n"
      "           1 child:\n"
      "           0xe00011 (has no name): ()  10x10+0+0  +0+0\n"
      "        0xe00007 \"std\": (\"zlide.exe\" \"zlide.exe\")  283x44+644+483  +644+483\n"
      "     0x400003 \"Default IME\": (\"explorer.exe\" \"explorer.exe\")  1x1+0+0  +0+0\n";
  std::vector<testhook::XTreeWindow> tree = testhook::ParseXTree(text);
  // The root window's header lines make no entry. The size is asserted first because the checks
  // below index up to 5.
  ASSERT_EQ(tree.size(), 6u);
  EXPECT_EQ(tree[0].id, 0xa00008u);
  // A parent is an index into this same list, or -1 for a window directly under the root.
  EXPECT_EQ(tree[0].parent, -1);
  EXPECT_EQ(tree[1].parent, 0);
  EXPECT_EQ(tree[3].id, 0xe00011u);
  EXPECT_EQ(tree[3].parent, 2);
  // The indentation steps back from the nested window to its parent's level, so this one belongs
  // to entry 0 again, not to entry 2.
  EXPECT_EQ(tree[4].parent, 0);
  EXPECT_EQ(tree[5].parent, -1);
  // The floating pane above the frame, the frame above the toolbar.
  EXPECT_TRUE(testhook::XAbove(tree, 0xe00008, 0xe00001));
  EXPECT_TRUE(testhook::XAbove(tree, 0xe00001, 0xe00007));
  EXPECT_FALSE(testhook::XAbove(tree, 0xe00007, 0xe00001));
  // Not siblings, or not there: no answer either way.
  EXPECT_FALSE(testhook::XAbove(tree, 0xe00011, 0xe00007));
  EXPECT_FALSE(testhook::XAbove(tree, 0xa00008, 0xe00001));
  EXPECT_FALSE(testhook::XAbove(tree, 0x1234, 0xe00001));
  EXPECT_TRUE(testhook::ParseXTree("").empty());
}
