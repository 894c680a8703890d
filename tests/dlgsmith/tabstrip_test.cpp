#include <gtest/gtest.h>

#include "dlgsmith/shell/tabstrip.h"

using namespace dlg;

namespace {
const int kKeys[8] = {};
const void* Key(int i) { return &kKeys[i]; }

// Tabs whose titles measure 48 pixels: 100 wide, 108 on the strip.
TabStripModel Strip(int tabs, int areaWidth) {
  TabStripModel strip;
  strip.SetAreaWidth(areaWidth);
  for (int i = 0; i < tabs; ++i) EXPECT_TRUE(strip.Add(Key(i), u"IDD_X", 48));
  return strip;
}
}  // namespace

TEST(TabStrip, AddingSelectsAndScrollsIntoView) {
  TabStripModel strip = Strip(3, 400);  // 350 visible
  EXPECT_EQ(strip.Total(), 12 + 3 * 108);
  EXPECT_EQ(strip.Current(), 2);
  EXPECT_EQ(strip.TabLeft(2), 2 + 2 * 108);
  EXPECT_EQ(strip.Offset(), 0);  // 218 + 100 + 18 − 350 < 0
  EXPECT_TRUE(strip.Add(Key(3), u"IDD_Y", 48));
  EXPECT_EQ(strip.Offset(), -(326 + 100 - 350 + 18));
  // Adding a key that has a tab selects it again and scrolls back.
  EXPECT_TRUE(strip.Add(Key(0), u"IDD_X", 48));
  EXPECT_EQ(strip.Count(), 4);
  EXPECT_EQ(strip.Current(), 0);
  EXPECT_EQ(strip.Offset(), 0);
}

TEST(TabStrip, TooWideAStripRefusesTheTab) {
  TabStripModel strip;
  strip.SetAreaWidth(500);
  EXPECT_TRUE(strip.Add(Key(0), u"a", 32766 - 12 - 52 - 8 - 100));
  EXPECT_FALSE(strip.Add(Key(1), u"b", 100));
  EXPECT_EQ(strip.Count(), 1);
  EXPECT_EQ(strip.Current(), 0);
}

TEST(TabStrip, HitTesting) {
  TabStripModel strip = Strip(2, 600);
  struct Case {
    int x, y, index;
    bool onClose;
  } cases[] = {
      {3, 10, -1, false},   {4, 10, 0, false},    {118, 10, 0, false},  {119, 10, 1, false},
      {97, 7, 0, true},     {88, 16, 0, true},    {87, 10, 0, false},   {97, 6, 0, false},
      {205, 12, 1, true},   {226, 10, 1, false},  {227, 10, -1, false},
  };
  for (const Case& c : cases) {
    TabStripModel::Hit hit = strip.HitTest(c.x, c.y);
    EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
    EXPECT_EQ(hit.onClose, c.onClose) << c.x << "," << c.y;
  }
}

TEST(TabStrip, ClosingPicksTheNextOrThePreviousTab) {
  TabStripModel strip = Strip(3, 1000);
  strip.SetCurrent(1);
  EXPECT_TRUE(strip.Remove(Key(1)));
  EXPECT_EQ(strip.Current(), 1);  // the next one, now at 1
  EXPECT_EQ(strip.CurrentKey(), Key(2));
  EXPECT_TRUE(strip.Remove(Key(2)));
  EXPECT_EQ(strip.CurrentKey(), Key(0));  // the last closed: the one before
  EXPECT_FALSE(strip.Remove(Key(2)));
  strip.SetCurrent(0);
  EXPECT_TRUE(strip.Remove(Key(0)));
  EXPECT_EQ(strip.Current(), -1);
  EXPECT_EQ(strip.Total(), 12);
  // A tab closed before the current one keeps the same tab current.
  TabStripModel other = Strip(3, 1000);
  EXPECT_TRUE(other.Remove(Key(0)));
  EXPECT_EQ(other.CurrentKey(), Key(2));
}

TEST(TabStrip, CornerButtonsScrollByFourPixels) {
  TabStripModel strip = Strip(5, 300);  // 250 visible, 552 of tabs
  strip.SetCurrent(0);
  strip.ScrollIntoView(0);
  EXPECT_EQ(strip.Offset(), 0);
  EXPECT_FALSE(strip.TickLeft());  // stops at 0
  int ticks = 0;
  while (strip.TickRight()) ++ticks;
  EXPECT_GE(strip.VisibleWidth(), strip.Offset() + strip.Total());
  EXPECT_EQ(ticks, (552 - 250 + 3) / 4);
  while (strip.TickLeft()) {
  }
  EXPECT_EQ(strip.Offset(), 0);
  // Closing tabs leaves no empty space on the right.
  for (int i = 0; i < 40; ++i) strip.TickRight();
  const int before = strip.Offset();
  EXPECT_LT(before, 0);
  strip.Remove(Key(4));
  strip.Remove(Key(3));
  EXPECT_EQ(strip.Offset(), std::min(0, 250 - strip.Total()));
}

#include "dlgsmith/shell/statuspanes.h"

TEST(StatusBar, PanesAndGrip) {
  StatusPanes s = LayoutStatusPanes(800, 21, true);
  EXPECT_EQ(s.panes[0].right, 800 - 21 - 252);
  EXPECT_EQ(s.panes[1].left, 800 - 21 - 250);
  EXPECT_EQ(s.panes[1].right, 800 - 21 - 52);
  EXPECT_EQ(s.panes[2].left, 800 - 21 - 50);
  EXPECT_EQ(s.panes[2].right, 800 - 21);
  EXPECT_EQ(s.grip.left, 800 - 21);
  EXPECT_EQ(s.grip.right, 800);
  EXPECT_EQ(s.panes[0].top, 2);
  // Maximized: no grip, the encoding pane ends at the right edge.
  StatusPanes m = LayoutStatusPanes(800, 21, false);
  EXPECT_EQ(m.panes[2].right, 800);
  EXPECT_EQ(m.grip.right - m.grip.left, 0);
  // Three double clicks come back to the first encoding.
  int e = 0;
  for (int i = 0; i < 3; ++i) e = NextEncoding(e);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(NextEncoding(1), 2);
}

#include "dlgsmith/shell/toolstripmodel.h"

namespace {
ToolStripModel MainStrip() {
  ToolStripModel strip(true);
  strip.Add({ToolStripModel::kButton, 40007, u"New project"});
  strip.Add({ToolStripModel::kSeparator});
  strip.Add({ToolStripModel::kDropDown, 40004, u"Undo"});
  return strip;
}
}  // namespace

TEST(ToolStrip, WidthsAndPlaces) {
  ToolStripModel strip = MainStrip();
  EXPECT_EQ(strip.Width(), 15 + 23 + 5 + 34);  // 77
  EXPECT_EQ(strip.Items()[0].x, 8);
  EXPECT_EQ(strip.Items()[2].x, 8 + 23 + 5);
  EXPECT_EQ(ToolStripModel(false).Width(), 7);
  ToolStripModel::Item label{ToolStripModel::kToggle, 42030, u"", u"Test", 30};
  EXPECT_EQ(label.Width(), 23 + 30 + 4);
  EXPECT_EQ(strip.ItemAt(7, 10), -1);
  EXPECT_EQ(strip.ItemAt(8, 10), 0);
  EXPECT_EQ(strip.ItemAt(31, 10), 1);
  EXPECT_EQ(strip.ItemAt(40, 0), -1);  // above the items
  EXPECT_EQ(strip.ItemAt(40, 24), -1);
}

TEST(ToolStrip, PressAndRelease) {
  ToolStripModel strip = MainStrip();
  const int undoX = strip.Items()[2].x;
  // The arrow part (x > 22 inside the item) opens the menu and runs nothing.
  EXPECT_EQ(strip.Press(undoX + 23, 10), 40004);
  EXPECT_EQ(strip.ReleaseButton().command, 0);
  // The body runs the command on release.
  EXPECT_EQ(strip.Press(undoX + 22, 10), 0);
  EXPECT_EQ(strip.State(2), 2);
  EXPECT_EQ(strip.ReleaseButton().command, 40004);
  // Pressing, moving off and releasing runs nothing.
  strip.Press(10, 10);
  strip.Move(undoX + 5, 10);
  EXPECT_EQ(strip.State(0), 1);
  EXPECT_EQ(strip.ReleaseButton().command, 0);
  // A disabled item is not pressed.
  EXPECT_TRUE(strip.SetEnabled(40007, false));
  EXPECT_FALSE(strip.SetEnabled(40007, false));
  EXPECT_FALSE(strip.SetEnabled(99999, true));
  strip.Press(10, 10);
  EXPECT_EQ(strip.Pressed(), -1);
  EXPECT_EQ(strip.ReleaseButton().command, 0);
  // A toggle runs its command; its check mark changes by the handler.
  ToolStripModel toggles(false);
  toggles.Add({ToolStripModel::kToggle, 42030, u"Grid"});
  toggles.Press(3, 10);
  EXPECT_EQ(toggles.ReleaseButton().command, 42030);
  EXPECT_FALSE(toggles.Items()[0].checked);
  EXPECT_TRUE(toggles.SetChecked(42030, true));
}

TEST(TabMenu, ExplorerCommandLine) {
  struct Case {
    const char16_t* folder;
    const char16_t* path;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\windows", u"C:\\work\\my app\\page.html", u"\"C:\\windows\\explorer.exe\" /select,\"C:\\work\\my app\\page.html\""},
      {u"C:\\windows\\", u"\\\\server\\share\\a.xml", u"\"C:\\windows\\explorer.exe\" /select,\"\\\\server\\share\\a.xml\""},
      // A comma or a blank stays inside the one quoted argument.
      {u"C:\\windows", u"C:\\a, b\\x.bin", u"\"C:\\windows\\explorer.exe\" /select,\"C:\\a, b\\x.bin\""},
      // Nothing is run for a relative path, an empty one, or one that could end the argument early.
      {u"C:\\windows", u"page.html", u""},
      {u"C:\\windows", u"", u""},
      {u"C:\\windows", u"C:\\a\" /e,\"C:\\b", u""},
      {u"C:\\windows", u"C:\\a\nb", u""},
      {u"", u"C:\\a.xml", u""},
      {u"windows", u"C:\\a.xml", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExplorerCommandLine(c.folder, c.path), std::u16string(c.expected));
}
