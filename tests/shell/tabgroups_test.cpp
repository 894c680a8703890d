#include <gtest/gtest.h>

#include "ide/framework/tabgroups.h"

namespace zfw {
namespace {

const Rect kArea{0, 0, 800, 600};
int Width(int) { return 60; }

TabGroups ThreeDocs() {
  TabGroups t;
  for (int d : {1, 2, 3}) t.Add(d);
  return t;
}

TEST(TabGroups, DocumentsJoinTheActiveGroupWithTheirOwnColours) {
  TabGroups t = ThreeDocs();
  ASSERT_EQ(t.Groups().size(), 1u);
  EXPECT_EQ(t.Groups()[0].docs, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t.ActiveDoc(), 3);
  EXPECT_EQ(t.ColourOf(1), 0);
  EXPECT_EQ(t.ColourOf(3), 2);
  // Colours stay with their documents, and wrap round the palette.
  t.Remove(2);
  EXPECT_EQ(t.ColourOf(3), 2);
  for (int d = 10; d < 10 + TabGroups::kPalette; ++d) t.Add(d);
  EXPECT_EQ(t.ColourOf(10), 3);
  EXPECT_EQ(t.ColourOf(10 + TabGroups::kPalette - 1), 2);
  // Closing the active tab activates the one in its place.
  TabGroups u = ThreeDocs();
  u.Activate(2);
  u.Remove(2);
  EXPECT_EQ(u.ActiveDoc(), 3);
  u.Remove(3);
  EXPECT_EQ(u.ActiveDoc(), 1);
  u.Remove(1);
  EXPECT_TRUE(u.Groups().empty());
  u.Add(4);
  EXPECT_EQ(u.ActiveDoc(), 4);
}

TEST(TabGroups, NewGroupsSplitOneWayAndEmptyGroupsGo) {
  TabGroups t = ThreeDocs();
  EXPECT_FALSE(t.CanNewGroup(9, GroupSplit::Vertical));
  ASSERT_TRUE(t.NewGroup(3, GroupSplit::Vertical));
  EXPECT_EQ(t.Split(), GroupSplit::Vertical);
  EXPECT_EQ(t.GroupOf(3), 1);
  EXPECT_EQ(t.ActiveGroup(), 1);
  EXPECT_EQ(t.ShownDocs(), (std::vector<int>{2, 3}));
  // A lone document makes no new group, and groups split one way only.
  EXPECT_FALSE(t.NewGroup(3, GroupSplit::Vertical));
  EXPECT_FALSE(t.NewGroup(1, GroupSplit::Horizontal));
  ASSERT_TRUE(t.NewGroup(1, GroupSplit::Vertical));
  EXPECT_EQ(t.Groups().size(), 3u);
  EXPECT_EQ(t.GroupOf(1), 1);  // right after its own group
  // New documents join the active group.
  t.Add(4);
  EXPECT_EQ(t.GroupOf(4), 1);
  // Moving the last documents out removes their groups.
  EXPECT_TRUE(t.MoveTo(1, 0));
  EXPECT_TRUE(t.MoveTo(4, 2, 0));
  EXPECT_EQ(t.Groups().size(), 2u);
  EXPECT_EQ(t.Groups()[1].docs, (std::vector<int>{4, 3}));
  EXPECT_EQ(t.ActiveGroup(), 1);
  EXPECT_TRUE(t.MoveTo(4, 0));
  EXPECT_TRUE(t.MoveTo(3, 0, 1));
  EXPECT_EQ(t.Groups().size(), 1u);
  EXPECT_EQ(t.Split(), GroupSplit::None);
  EXPECT_EQ(t.Groups()[0].docs, (std::vector<int>{2, 3, 1, 4}));
  EXPECT_TRUE(t.NewGroup(2, GroupSplit::Horizontal));
  EXPECT_EQ(t.Split(), GroupSplit::Horizontal);
  // Reordering within a strip.
  EXPECT_TRUE(t.MoveTo(4, 0, 0));
  EXPECT_EQ(t.Groups()[0].docs, (std::vector<int>{4, 3, 1}));
  EXPECT_FALSE(t.MoveTo(4, 0, 1));  // its own place
  EXPECT_FALSE(t.MoveTo(4, 5));
  EXPECT_EQ(t.Neighbour(4, 1), 1);
  EXPECT_EQ(t.Neighbour(4, -1), -1);
}

TEST(TabGroups, LayoutSharesTheAreaAndKeepsTheActiveTabShown) {
  TabGroups t = ThreeDocs();
  auto one = t.LayoutAll(kArea, Width);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].strip, (Rect{0, 0, 800, TabGroups::kStripHeight}));
  EXPECT_EQ(one[0].content, (Rect{0, TabGroups::kStripHeight, 800, 600}));
  EXPECT_EQ(one[0].list.right, 797);
  // Tabs run left to right, overlapping by half a slant; the close button
  // sits on the active (last) tab.
  EXPECT_EQ(one[0].tabs[1].left, one[0].tabs[0].right - TabGroups::kSlant / 2);
  EXPECT_TRUE(one[0].close.left > one[0].tabs[2].left && one[0].close.right <= one[0].tabs[2].right);
  t.NewGroup(3, GroupSplit::Vertical);
  auto two = t.LayoutAll(kArea, Width);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].group, (Rect{0, 0, 397, 600}));
  EXPECT_EQ(two[1].group, (Rect{402, 0, 800, 600}));
  TabGroups s = ThreeDocs();
  s.NewGroup(3, GroupSplit::Horizontal);
  auto stacked = s.LayoutAll(kArea, Width);
  EXPECT_EQ(stacked[1].group, (Rect{0, 302, 800, 600}));
  // A strip too narrow for all tabs still shows the active one.
  TabGroups many;
  for (int d = 1; d <= 12; ++d) many.Add(d);
  many.Activate(12);
  auto narrow = many.LayoutAll({0, 0, 300, 200}, Width);
  EXPECT_TRUE(narrow[0].tabs[0].Empty());
  EXPECT_FALSE(narrow[0].tabs[11].Empty());
  EXPECT_LT(narrow[0].tabs[11].right, narrow[0].list.left);
}

TEST(TabGroups, HitsAndDropTargets) {
  TabGroups t = ThreeDocs();
  auto l = t.LayoutAll(kArea, Width);
  const Rect& tab1 = l[0].tabs[0];
  struct Case {
    int x, y;
    TabHit::Part part;
    int doc;
  } hits[] = {
      {tab1.left + 20, 12, TabHit::Tab, 1},
      {(l[0].close.left + l[0].close.right) / 2, 12, TabHit::Close, 3},
      {l[0].list.left + 2, 12, TabHit::List, -1},
      {700, 12, TabHit::Strip, -1},
      {400, 300, TabHit::Content, -1},
      {900, 300, TabHit::None, -1},
  };
  for (const Case& c : hits) {
    TabHit h = t.HitTest(l, c.x, c.y);
    EXPECT_EQ(h.part, c.part) << c.x << "," << c.y;
    EXPECT_EQ(h.doc, c.doc) << c.x << "," << c.y;
  }
  struct Drop {
    int x, y;
    TabDrop::Kind kind;
    int group, index;
  } drops[] = {
      {790, 300, TabDrop::NewVertical, 0, -1},   // the right half
      {420, 590, TabDrop::NewVertical, 0, -1},   // the right half comes first
      {300, 590, TabDrop::NewHorizontal, 0, -1}, // the lower half
      {300, 300, TabDrop::Ask, 0, -1},           // the upper left quarter
      {tab1.left + 5, 12, TabDrop::Reorder, 0, 0},
      {700, 12, TabDrop::Reorder, 0, 3},
      {-5, 300, TabDrop::None, -1, -1},
  };
  for (const Drop& d : drops) {
    TabDrop r = t.DropTarget(l, 3, d.x, d.y);
    EXPECT_EQ(r.kind, d.kind) << d.x << "," << d.y;
    EXPECT_EQ(r.group, d.group) << d.x << "," << d.y;
    EXPECT_EQ(r.index, d.index) << d.x << "," << d.y;
  }
  // With two groups side by side: the other group takes the tab; its own
  // right edge no longer offers a horizontal split.
  ASSERT_TRUE(t.Apply(3, t.DropTarget(l, 3, 790, 300)));
  l = t.LayoutAll(kArea, Width);
  TabDrop into = t.DropTarget(l, 1, 600, 300);
  EXPECT_EQ(into.kind, TabDrop::ToGroup);
  EXPECT_EQ(into.group, 1);
  EXPECT_EQ(t.DropTarget(l, 1, 100, 590).kind, TabDrop::Ask);  // no stacking beside a side-by-side split
  EXPECT_EQ(t.DropTarget(l, 3, 790, 300).kind, TabDrop::Ask);  // alone in its group, another group exists
  ASSERT_TRUE(t.Apply(3, t.DropTarget(l, 3, l[0].tabs[0].left + 2, 12)));
  EXPECT_EQ(t.Groups().size(), 1u);
  EXPECT_EQ(t.Groups()[0].docs, (std::vector<int>{3, 1, 2}));
  TabGroups lone;
  lone.Add(1);
  auto ll = lone.LayoutAll(kArea, Width);
  EXPECT_EQ(lone.DropTarget(ll, 1, 790, 300).kind, TabDrop::None);
}

}  // namespace
}  // namespace zfw
