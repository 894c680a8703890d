// The frame's pane groups: floating, docking at drop targets, docking back,
// auto-hide strips and slide-out, hiding and showing panes.
#include <gtest/gtest.h>

#include "ide/framework/dockmodel.h"

using namespace zfw;

namespace {

// The IDE's first layout: the explorer (150) with CPU (317) and toolbox
// (322) on the left, the output (149) with memory and variables (318-320)
// at the bottom, the properties (323) on the right.
struct Ide {
  DockModel m;
  Rect frame{0, 30, 1000, 730};
  Ide() {
    m.AddGroup(150, DockSide::Left);
    m.AddGroup(149, DockSide::Bottom);
    m.AddGroup(323, DockSide::Right);
    m.AddTab(317, 150);
    m.AddTab(318, 149);
    m.AddTab(319, 149);
    m.AddTab(320, 149);
    m.AddTab(322, 150);
    m.sizes.bottom.size = 160;
  }
  DockModelLayout L() const { return m.Compute(frame, [](int) { return 50; }); }
  int G(int pane) const { return m.GroupOf(pane); }
};

int Cx(const Rect& r) { return (r.left + r.right) / 2; }
int Cy(const Rect& r) { return (r.top + r.bottom) / 2; }

}  // namespace

TEST(DockModel, FirstLayoutHasThreeGroupsInTheirAreas) {
  Ide ide;
  DockModelLayout l = ide.L();
  ASSERT_EQ(l.groups.size(), 3u);
  EXPECT_EQ(*l.GroupRect(ide.G(150)), l.areas.left);
  EXPECT_EQ(*l.GroupRect(ide.G(149)), l.areas.bottom);
  EXPECT_EQ(*l.GroupRect(ide.G(323)), l.areas.right);
  EXPECT_TRUE(l.areas.top.Empty());
  EXPECT_EQ(ide.m.Dump(),
            "group 1 docked left: 150* 317 322\ngroup 2 docked bottom: 149* 318 319 320\ngroup 3 docked right: 323*\n");
}

TEST(DockModel, FloatDockOnAMarkerFloatAndDockBack) {
  Ide ide;
  // The output's tab dragged out: it floats alone; the bottom group keeps the rest.
  int out = ide.m.FloatPane(149, Rect{300, 300, 600, 450});
  EXPECT_EQ(ide.m.Group(out)->state, GroupState::Floating);
  EXPECT_EQ(ide.m.Group(ide.G(318))->panes, (std::vector<int>{318, 319, 320}));
  // Over the frame's left marker (smart mode) it docks on the left, below the explorer.
  DockModelLayout l = ide.L();
  const Rect left = docking::LayOutMarkers(l.dockRect, Rect{}, 0).outer[docking::kZoneLeft];
  DropTarget t = ide.m.FindDrop(l, {}, out, Cx(left), Cy(left), true);
  ASSERT_EQ(t.kind, DropTarget::Side);
  EXPECT_EQ(t.side, DockSide::Left);
  // The outer marker: the outermost place of the side, above the explorer;
  // the outline shows that place, not the whole side.
  const Rect shown = t.band;
  ASSERT_TRUE(ide.m.Dock(out, t));
  EXPECT_EQ(ide.m.SideStack(DockSide::Left), (std::vector<int>{out, ide.G(150)}));
  l = ide.L();
  const Rect a = *l.GroupRect(out), b = *l.GroupRect(ide.G(150));
  EXPECT_EQ(shown, a);
  EXPECT_LT(shown.Height(), 700 / 2 + 1);
  EXPECT_EQ(a.top, l.areas.left.top);
  EXPECT_EQ(b.bottom, l.areas.left.bottom);
  EXPECT_EQ(a.bottom + DockModel::kGroupGap, b.top);
  // A double click floats it, another docks it back in the same place.
  ASSERT_TRUE(ide.m.FloatGroup(out, Rect{10, 10, 200, 200}));
  EXPECT_EQ(ide.m.SideStack(DockSide::Left), (std::vector<int>{ide.G(150)}));
  ASSERT_TRUE(ide.m.DockBack(out));
  EXPECT_EQ(ide.m.SideStack(DockSide::Left), (std::vector<int>{out, ide.G(150)}));
  // Floated from a tab, a pane docks back as a tab of the group it left.
  int mem = ide.m.FloatPane(318, Rect{});
  ASSERT_TRUE(ide.m.DockBack(mem));
  EXPECT_EQ(ide.m.Group(ide.G(319))->panes, (std::vector<int>{319, 320, 318}));
  EXPECT_EQ(ide.m.ActivePane(*ide.m.Group(ide.G(318))), 318);
  // Nothing docks onto itself or nowhere.
  EXPECT_FALSE(ide.m.Dock(ide.G(150), DropTarget{}));
  DropTarget self{DropTarget::Tab, DockSide::Left, ide.G(150)};
  EXPECT_FALSE(ide.m.Dock(ide.G(150), self));
}

TEST(DockModel, TwoPanesFloatTogetherAndTheDiamondSplitsOrTabs) {
  Ide ide;
  int out = ide.m.FloatPane(149, Rect{});
  int mem = ide.m.FloatPane(318, Rect{});
  DockModelLayout l = ide.L();
  DockModel::Floats floats = {{out, Rect{400, 200, 700, 400}}};
  // The centre of the other floating window: one floating window of two tabs.
  DropTarget t = ide.m.FindDrop(l, floats, mem, 550, 300, true);
  ASSERT_EQ(t.kind, DropTarget::Tab);
  EXPECT_EQ(t.group, out);
  ASSERT_TRUE(ide.m.Dock(mem, t));
  EXPECT_EQ(ide.m.Group(out)->panes, (std::vector<int>{149, 318}));
  EXPECT_EQ(ide.m.Group(out)->state, GroupState::Floating);
  EXPECT_EQ(ide.m.Group(mem), nullptr);
  // The outline mode over it makes a tab too.
  EXPECT_EQ(ide.m.FindDrop(l, floats, ide.G(323), 410, 210, false).kind, DropTarget::Tab);
  // The diamond over the left group: its top arm splits above it, its
  // centre makes a tab, the side arms are not offered.
  const Rect g = *l.GroupRect(ide.G(150));
  docking::MarkerLayout mk = ide.m.Markers(l, {}, out, Cx(g), Cy(g));
  EXPECT_TRUE(mk.diamond[docking::kZoneLeft].Empty());
  const Rect top = mk.diamond[docking::kZoneTop];
  t = ide.m.FindDrop(l, {}, out, Cx(top), Cy(top), true);
  ASSERT_EQ(t.kind, DropTarget::Split);
  EXPECT_TRUE(t.before);
  {
    // The outline is the upper part of the group's place, where a split puts it.
    DockModel trial = ide.m;
    ASSERT_TRUE(trial.Dock(out, t));
    const Rect got = *trial.Compute(ide.frame, [](int) { return 50; }).GroupRect(out);
    EXPECT_EQ(t.band, got);
    EXPECT_EQ(t.band.top, g.top);
    EXPECT_LT(t.band.bottom, g.bottom);
  }
  t = ide.m.FindDrop(l, {}, out, Cx(g), Cy(g), true);
  EXPECT_EQ(t.kind, DropTarget::Tab);
  // The client's diamond docks on the frame's sides; its centre is not a target.
  const Rect c = l.areas.client;
  mk = ide.m.Markers(l, {}, out, Cx(c), Cy(c));
  EXPECT_TRUE(mk.diamond[docking::kZoneCentre].Empty());
  const Rect up = mk.diamond[docking::kZoneTop];
  t = ide.m.FindDrop(l, {}, out, Cx(up), Cy(up), true);
  ASSERT_EQ(t.kind, DropTarget::Side);
  EXPECT_EQ(t.side, DockSide::Top);
  ASSERT_TRUE(ide.m.Dock(out, t));
  l = ide.L();
  EXPECT_FALSE(l.areas.top.Empty());
  EXPECT_EQ(*l.GroupRect(out), l.areas.top);
  EXPECT_EQ(l.areas.top.top, ide.frame.top);
  EXPECT_EQ(l.areas.client.top, l.areas.top.bottom + DockLayout::kSplitter);
  EXPECT_EQ(ide.m.FindDrop(l, {}, out, Cx(l.areas.client), Cy(l.areas.client), true).kind, DropTarget::None);
}

TEST(DockModel, OutlineModeBands) {
  Ide ide;
  int out = ide.m.FloatPane(149, Rect{});
  DockModelLayout l = ide.L();
  const Rect c = l.areas.client, g = *l.GroupRect(ide.G(150));
  struct Case { int x, y; DropTarget::Kind kind; } cases[] = {
      {c.left + 5, Cy(c), DropTarget::Side},   {Cx(c), Cy(c), DropTarget::None},
      {Cx(g), Cy(g), DropTarget::Tab},         {Cx(g), g.top + 5, DropTarget::Split},
      {g.left + 5, Cy(g), DropTarget::Tab},    {Cx(g), g.bottom - 5, DropTarget::Split},
  };
  for (const Case& k : cases) EXPECT_EQ(ide.m.FindDrop(l, {}, out, k.x, k.y, false).kind, k.kind) << k.x << "," << k.y;
  DropTarget t = ide.m.FindDrop(l, {}, out, c.left + 5, Cy(c), false);
  EXPECT_EQ(t.side, DockSide::Left);
  // The innermost place of the left side: below the explorer's group.
  EXPECT_EQ(t.band.left, l.areas.left.left);
  EXPECT_EQ(t.band.bottom, l.areas.left.bottom);
  EXPECT_GT(t.band.top, g.top);
  EXPECT_FALSE(ide.m.FindDrop(l, {}, out, Cx(g), g.bottom - 5, false).before);
}

TEST(DockModel, AutoHideStripsSlideOutAndPinBack) {
  Ide ide;
  const int left = ide.G(150), bottom = ide.G(149);
  ASSERT_TRUE(ide.m.SetAutoHide(left, true));
  ASSERT_TRUE(ide.m.SetAutoHide(bottom, true));
  DockModelLayout l = ide.L();
  EXPECT_EQ(l.strips[0], (Rect{0, 30, 22, 730}));                  // left: the full height
  EXPECT_EQ(l.strips[2], (Rect{22, 708, 1000, 730}));               // bottom: right of it
  EXPECT_TRUE(l.strips[1].Empty());
  EXPECT_TRUE(l.areas.left.Empty());
  EXPECT_TRUE(l.areas.bottom.Empty());
  EXPECT_EQ(l.areas.client.left, 22);
  EXPECT_EQ(l.groups.size(), 1u);
  // One tab a pane, along the strip, groups apart.
  ASSERT_EQ(l.stripTabs.size(), 7u);
  EXPECT_EQ(l.stripTabs[0].pane, 150);
  EXPECT_EQ(l.stripTabs[0].rect, (Rect{2, 34, 20, 84}));
  EXPECT_EQ(l.stripTabs[1].rect, (Rect{2, 85, 20, 135}));
  EXPECT_EQ(l.stripTabs[3].pane, 149);
  EXPECT_EQ(l.stripTabs[3].rect, (Rect{26, 710, 76, 728}));
  // It slides out over the client beside its strip, its own size deep.
  EXPECT_EQ(ide.m.SlideRect(left, l), (Rect{22, 30, 222, 730}));
  EXPECT_EQ(ide.m.SlideRect(bottom, l), (Rect{22, 548, 1000, 708}));
  EXPECT_EQ(ide.m.SlideRect(ide.G(323), l), Rect{});
  // A closed pane leaves its strip; the pin docks the group again.
  ide.m.ShowPane(322, false);
  EXPECT_EQ(ide.L().stripTabs.size(), 6u);
  ASSERT_TRUE(ide.m.SetAutoHide(left, false));
  l = ide.L();
  EXPECT_TRUE(l.strips[0].Empty());
  EXPECT_EQ(*l.GroupRect(left), l.areas.left);
  EXPECT_EQ(l.areas.left.left, 0);
}

TEST(DockModel, ClosedPanesComeBackWhereTheyWere) {
  Ide ide;
  ide.m.ShowPane(323, false);
  DockModelLayout l = ide.L();
  EXPECT_TRUE(l.areas.right.Empty());
  EXPECT_EQ(l.groups.size(), 2u);
  ide.m.SetActive(320);
  ide.m.ShowPane(320, false);
  EXPECT_EQ(ide.m.ActivePane(*ide.m.Group(ide.G(149))), 149);
  ide.m.ShowPane(323, true);
  ide.m.ShowPane(320, true);
  EXPECT_EQ(ide.m.Dump(),
            "group 1 docked left: 150* 317 322\ngroup 2 docked bottom: 149 318 319 320*\ngroup 3 docked right: 323*\n");
  EXPECT_EQ(*ide.L().GroupRect(ide.G(323)), ide.L().areas.right);
  // Every pane of a floating group closed: the group takes no room and
  // comes back floating.
  int out = ide.m.FloatPane(149, Rect{});
  ide.m.ShowPane(149, false);
  EXPECT_FALSE(ide.m.IsPaneShown(149));
  ide.m.ShowPane(149, true);
  EXPECT_EQ(ide.m.Group(out)->state, GroupState::Floating);
}
