// The main menu's owner-drawn items: sizes, the pictures commands show or
// borrow, the text's two parts and the submenu arrow; what associating
// ".rc" files writes into the class registry; which dropped file opens.
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/shell/association.h"
#include "dlgsmith/shell/droppedfiles.h"
#include "dlgsmith/shell/menuitems.h"
#include "port/port.h"

using namespace dlg;

TEST(MenuItems, Sizes) {
  EXPECT_EQ(MenuItemWidth(0), 45);
  EXPECT_EQ(MenuItemWidth(100), 145);
  EXPECT_EQ(MenuItemHeight(false), 21);
  EXPECT_EQ(MenuItemHeight(true), 5);
}

TEST(MenuItems, Pictures) {
  struct Case {
    int command, picture;
  } cases[] = {
      {40008, 40008},  // its own picture
      {40004, 40004},
      {40005, 40005},
      {42011, 40009},  // borrowed: Paste's
      {42012, 40010},  // borrowed: Code preview's
      {42006, 0},      // borrows Icon's, which the strip does not draw
      {42027, 0},
      {42001, 0},      // other ids from 42000 have none
      {42032, 0},
      {40116, 0},      // below 42000 but without a picture
      {39999, 0},
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuPictureCommand(c.command), c.picture) << c.command;
}

TEST(MenuItems, TextParts) {
  struct Case {
    const char16_t* text;
    const char *label, *shortcut;
  } cases[] = {
      {u"&Open project...\tCtrl+O", "&Open project...", "Ctrl+O"},
      {u"Save As...", "Save As...", ""},
      {u"A\tB\tC", "A", "B\tC"},  // only the first tab splits
      {u"\tF1", "", "F1"},
      {u"", "", ""},
  };
  for (const Case& c : cases) {
    MenuText parts = SplitMenuText(c.text);
    EXPECT_EQ(port::ToUtf8(parts.label), c.label);
    EXPECT_EQ(port::ToUtf8(parts.shortcut), c.shortcut);
  }
}

TEST(MenuItems, SubmenuArrow) {
  // Rows 7..13, then one shorter at each end, from right − 10.
  auto columns = SubmenuArrowColumns(200);
  ASSERT_EQ(columns.size(), 4u);
  const int expected[4][3] = {{190, 7, 13}, {191, 8, 12}, {192, 9, 11}, {193, 10, 10}};
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].x, expected[i][0]);
    EXPECT_EQ(columns[i].top, expected[i][1]);
    EXPECT_EQ(columns[i].bottom, expected[i][2]);
  }
  // The arrow stays inside the strip the system is kept from.
  EXPECT_GE(columns.front().x, 200 - kMenuArrowStrip);
  EXPECT_LT(columns.back().x, 200);
}

TEST(RcAssociation, KeysAndValues) {
  auto values = RcAssociationValues(u"C:\\Program Files\\Dlgsmith\\Dlgsmith.exe");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(port::ToUtf8(values[0].key), ".rc");
  EXPECT_EQ(port::ToUtf8(values[0].value), "DlgsmithFile");
  EXPECT_EQ(port::ToUtf8(values[1].key), "DlgsmithFile\\DefaultIcon");
  EXPECT_EQ(port::ToUtf8(values[1].value), "C:\\Program Files\\Dlgsmith\\Dlgsmith.exe,1");
  EXPECT_EQ(port::ToUtf8(values[2].key), "DlgsmithFile\\shell\\Open\\Command");
  // Both the program and the file quoted: either may hold blanks.
  EXPECT_EQ(port::ToUtf8(values[2].value), "\"C:\\Program Files\\Dlgsmith\\Dlgsmith.exe\" \"%1\"");
}

TEST(DroppedFiles, TheLastScriptOpens) {
  struct Case {
    std::vector<std::u16string> names;
    int chosen;
  } cases[] = {
      {{u"C:\\a\\one.RC", u"C:\\a\\notes.txt"}, 0},  // any case; the text file is passed over
      {{u"a.rc", u"b.rc", u"c.txt"}, 1},                   // from the last: b.rc before a.rc
      {{u"notes.txt"}, -1},
      {{}, -1},
      {{u"rc", u".rc", u"x.rcx", u"x.r"}, 1},              // ".rc" alone ends in ".rc"
      {{u"x.Rc"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseDroppedScript(c.names), c.chosen);
}
