// The profile's recent-file list: order, case, limit and menu texts.
#include <gtest/gtest.h>

#include "ide/framework/recentfiles.h"

using zfw::RecentFileList;

TEST(RecentFiles, NewestFirstAtMostFourAndNamedAgainMovesToTheFront) {
  RecentFileList r(4);
  for (const char16_t* p : {u"C:\\a.zmp", u"C:\\b.zam", u"C:\\c.zmh", u"C:\\d.zah", u"C:\\e.zmp"}) r.Add(p);
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"C:\\e.zmp", u"C:\\d.zah", u"C:\\c.zmh", u"C:\\b.zam"}));
  // The same file in other capitals is the same entry, kept as now written.
  r.Add(u"c:\\C.ZMH");
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"c:\\C.ZMH", u"C:\\e.zmp", u"C:\\d.zah", u"C:\\b.zam"}));
  // Chinese folder names beside ASCII letters of another case.
  r.Add(u"C:\\代码\\x.zmp");
  r.Add(u"C:\\代码\\X.zmp");
  r.Add(u"C:\\代码2\\x.zmp");
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"C:\\代码2\\x.zmp", u"C:\\代码\\X.zmp", u"c:\\C.ZMH",
                                                    u"C:\\e.zmp"}));
  r.Add(u"");
  EXPECT_EQ(r.Files().size(), 4u);
  r.Remove(1);
  r.Remove(9);
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"C:\\代码2\\x.zmp", u"c:\\C.ZMH", u"C:\\e.zmp"}));
}

TEST(RecentFiles, AssignKeepsTheOrderDropsRepeatsAndCuts) {
  RecentFileList r(2);
  r.Assign({u"a", u"B", u"b", u"c"});
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"a", u"B"}));
  r.SetMax(1);
  EXPECT_EQ(r.Files(), (std::vector<std::u16string>{u"a"}));
  RecentFileList none(0);
  none.Add(u"a");
  EXPECT_TRUE(none.Files().empty());
}

TEST(RecentFiles, MenuTextsNumberFromOneAndDoubleAmpersands) {
  EXPECT_EQ(RecentFileList::MenuText(0, u"C:\\a.zmp"), u"&1 C:\\a.zmp");
  EXPECT_EQ(RecentFileList::MenuText(3, u"C:\\R&D\\b.zam"), u"&4 C:\\R&&D\\b.zam");
}

// A renamed or moved file, or a file below a renamed folder, keeps its place
// in the list under the new path, whatever the spelling of the old one.
TEST(RecentFiles, RenamedFilesAndFoldersFollow) {
  RecentFileList list(4);
  list.Assign({u"C:\\p\\a.zmp", u"C:\\p\\src\\x.zmp", u"C:\\p\\src2\\y.zmp", u"C:\\p\\b.zmp"});
  EXPECT_TRUE(list.Rename(u"c:/P/A.ZMP.", u"C:\\p\\inc\\a.zmp", false));
  EXPECT_TRUE(list.Rename(u"C:\\p\\src\\", u"C:\\p\\code", true));
  EXPECT_EQ(list.Files(), (std::vector<std::u16string>{u"C:\\p\\inc\\a.zmp", u"C:\\p\\code\\x.zmp",
                                                       u"C:\\p\\src2\\y.zmp", u"C:\\p\\b.zmp"}));
  EXPECT_FALSE(list.Rename(u"C:\\p\\none.zmp", u"C:\\p\\n.zmp", false));
  // Onto a file the list already names: one entry stays, the earlier one.
  EXPECT_TRUE(list.Rename(u"C:\\p\\b.zmp", u"C:\\p\\INC\\A.zmp", false));
  EXPECT_EQ(list.Files(), (std::vector<std::u16string>{u"C:\\p\\inc\\a.zmp", u"C:\\p\\code\\x.zmp",
                                                       u"C:\\p\\src2\\y.zmp"}));
}
