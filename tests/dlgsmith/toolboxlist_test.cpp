/*
 * Checks the toolbox's row table and how mouse positions act on it. A y coordinate plus a scroll
 * position gives a row; a press on a row selects it, while hovering moves a separate hot row. The
 * selected row in turn gives the control type code, 0 for the pointer.
 */
#include "dlgsmith/shell/toolboxlist.h"

#include <gtest/gtest.h>

#include "dlgsmith/dialog/controls.h"

namespace dlg {
namespace {

TEST(ToolboxList, PointerFirstThenEveryTypeByName) {
  ToolboxList list;
  const auto& rows = list.Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].code, 0);
  EXPECT_EQ(rows[0].name, u"Cursor");
  // Codes index this array directly, so the 24 rows after the pointer must use distinct codes from
  // 1 to 24.
  bool seen[25] = {};
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_NE(rows[i].code, 0);
    EXPECT_FALSE(seen[rows[i].code]) << rows[i].code;
    seen[rows[i].code] = true;
    // Row 0 stays outside the name order: "Animation" sorts before "Cursor" yet follows it.
    if (i > 1) EXPECT_LT(rows[i - 1].name, rows[i].name);
    EXPECT_EQ(rows[i].name, ControlTypeTable()[static_cast<size_t>(rows[i].code)].displayName);
  }
  EXPECT_EQ(rows[1].name, u"Animation");
  EXPECT_EQ(rows[2].name, u"Button");
  EXPECT_EQ(list.SelectedType(), 0);
}

TEST(ToolboxList, PressesSelectTheRowUnderThemAndIgnoreTheRest) {
  struct Case {
    int y, position, row;
  } cases[] = {
      {0, 0, 0},          // the pointer
      {19, 0, 0},         // its last pixel
      {20, 0, 1},         // the second row
      {5, 40, 2},         // scrolled by two rows
      {24 * 20 + 19, 0, 24},  // the last row
      {25 * 20, 0, -1},   // below the table: ignored
      {-1, 0, -1},
  };
  // Rows are 20 pixels high: y 5 scrolled by 40 is 45, and 45 / 20 gives row 2.
  for (const Case& c : cases) {
    ToolboxList list;
    // No case hits row 3, so finding it still selected proves that a press was ignored.
    list.Select(3);
    EXPECT_EQ(list.RowAt(c.y, c.position), c.row) << c.y;
    EXPECT_EQ(list.Press(c.y, c.position), c.row >= 0);
    EXPECT_EQ(list.Selected(), c.row >= 0 ? c.row : 3) << c.y;
  }
}

TEST(ToolboxList, SelectedTypeFollowsTheRowAndReturnsToThePointer) {
  ToolboxList list;
  const int button = list.RowOfName(u"Button");
  ASSERT_GT(button, 0);
  EXPECT_EQ(list.RowOfCode(kCtlButton), button);
  list.Press(ToolboxList::RowTop(button, 0) + 3, 0);
  EXPECT_EQ(list.SelectedType(), kCtlButton);
  list.SelectPointer();
  EXPECT_EQ(list.SelectedType(), 0);
}

TEST(ToolboxList, HotRowFollowsTheMouseAndClearsOnLeaving) {
  ToolboxList list;
  int previous = 0;
  // 25 and 30 both fall in row 1, so only the first reports a change; 45 enters row 2.
  EXPECT_TRUE(list.Hover(25, 0, previous));
  EXPECT_EQ(previous, -1);
  EXPECT_EQ(list.Hot(), 1);
  EXPECT_FALSE(list.Hover(30, 0, previous));
  EXPECT_TRUE(list.Hover(45, 0, previous));
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(list.Hot(), 2);
  list.Select(4);
  list.ClearHot();  // a scroll or the mouse leaving: the selection stays
  EXPECT_EQ(list.Hot(), -1);
  EXPECT_EQ(list.Selected(), 4);
  const std::string dump = list.Dump();
  EXPECT_NE(dump.find("> "), std::string::npos);
  EXPECT_EQ(dump.find("* "), std::string::npos);
}

}  // namespace
}  // namespace dlg
