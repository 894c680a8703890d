/*
 * Checks the options pages' logic without a window: the page table's parent links and fallback
 * page, then the text and list helpers for include paths, macro names, language files and code
 * pages.
 */
#include <gtest/gtest.h>

#include <set>

#include "dlgsmith/shell/optionpages.h"

using namespace dlg;

TEST(OptionPages, TableParentsAndThePageShownLast) {
  OptionsPageTable table;
  table.Add({-1, u"Dialog Editor", 134, 0, 0});
  table.Add({-1, u"Control preferences", 146, 134, 0});
  table.Add({-1, u"Button", 142, 146, 1});
  table.Add({-1, u"Orphan", 142, 999, 2});
  // The table starts with five pages, so the added ones are 5 to 8. Button's parent 146 is the
  // template of page 6; Orphan's 999 matches no page and gives -1.
  const int expected[] = {-1, 0, -1, 2, 2, -1, 5, 6, -1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table.ParentIndex(i), expected[i]) << i;
  EXPECT_EQ(table.IndexForKey(130), 1);
  EXPECT_EQ(table.IndexForKey(142), 7);  // the first page with that template
  // An unknown key falls back to the page last shown, 0 until one is set.
  EXPECT_EQ(table.IndexForKey(12345), 0);
  table.SetLastShown(4);
  EXPECT_EQ(table.IndexForKey(12345), 4);
  table.SetLastShown(99);  // out of range: unchanged
  EXPECT_EQ(table.LastShown(), 4);
}

TEST(OptionPages, IncludePaths) {
  std::set<std::u16string> folders = {u"C:\\sdk\\include\\", u"D:\\"};
  // The folders end in a backslash, so a path is found only if it is appended before the lookup.
  auto exists = [&](const std::u16string& p) { return folders.count(p) != 0; };
  std::vector<std::u16string> paths;
  struct Case {
    const char16_t* text;
    bool added;
  } cases[] = {
      {u"C:\\sdk\\include", true},    // backslash appended
      {u"C:\\sdk\\include\\", true},  // duplicates are allowed
      {u"D:", true},                  // a drive's root
      {u"E:", false},                 // a drive that does not exist
      {u"sdk\\include", false},       // relative
      {u"\\\\server\\share", false},  // network
      {u"C:\\missing", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AddIncludePath(paths, c.text, exists), c.added) << c.text[0];
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"C:\\sdk\\include\\", u"C:\\sdk\\include\\", u"D:\\"}));
}

TEST(OptionPages, MacroNames) {
  struct Case {
    std::u16string typed, stored;
  } cases[] = {
      {u"UN ICODE", u"UN"},
      {u"_UNICODE", u"_UNICODE"},
      {u"A-B", u"A"},
      {u"", u""},
      {std::u16string(70, u'X'), std::u16string(59, u'X')},
  };
  // A name is cut at the first character that is neither alphanumeric nor an underscore, and at 59
  // characters.
  for (const Case& c : cases) EXPECT_EQ(SanitiseMacroName(c.typed, IsAsciiAlphaNumeric), c.stored);
}

TEST(OptionPages, ListsSummaryAndCodePages) {
  // The extension matches in either case, and a bare .txt leaves an empty entry.
  EXPECT_EQ(TextFileEntries({u"Chinese.txt", u"readme.md", u"German.TXT", u".txt", u"x"}),
            (std::vector<std::u16string>{u"Chinese", u"German", u""}));
  // None checked gives 0, all 1, some 2.
  EXPECT_EQ(ForceControlSummary(0, 24), 0);
  EXPECT_EQ(ForceControlSummary(24, 24), 1);
  EXPECT_EQ(ForceControlSummary(23, 24), 2);
  EXPECT_EQ(CodePageName(936, u"936  (ANSI/OEM - Simplified Chinese GBK)"), u"936  (ANSI/OEM - Simplified Chinese GBK)");
  EXPECT_EQ(CodePageName(437, u""), u"437   (Unknown)");
  EXPECT_EQ(CodePageName(20127, u""), u"20127 (Unknown)");
}
