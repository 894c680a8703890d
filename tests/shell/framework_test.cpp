// The class layer's portable pieces: docking layout, splitters, tab hits,
// the status bar's widths and command routing with update-UI.
#include <gtest/gtest.h>

#include "ide/framework/anchors.h"
#include "ide/framework/commandtable.h"
#include "ide/framework/docklayout.h"
#include "ide/framework/looks.h"
#include "ide/framework/statuswidths.h"

using namespace zfw;

TEST(DockLayout, AreasInDockingOrderAroundTheClient) {
  DockLayout d;
  Rect frame{0, 30, 1000, 730};
  DockResult r = d.Compute(frame);
  EXPECT_EQ(r.left, (Rect{0, 30, 200, 730}));  // full height
  EXPECT_EQ(r.leftSplit, (Rect{200, 30, 204, 730}));
  EXPECT_EQ(r.bottom, (Rect{204, 630, 1000, 730}));  // right of the left area
  EXPECT_EQ(r.bottomSplit, (Rect{204, 626, 1000, 630}));
  EXPECT_EQ(r.right, (Rect{800, 30, 1000, 626}));  // above the bottom area
  EXPECT_EQ(r.client, (Rect{204, 30, 796, 626}));
}

TEST(DockLayout, HiddenAreasAndTinyFramesLeaveTheClient) {
  DockLayout d;
  d.right.visible = false;
  d.bottom.visible = false;
  DockResult r = d.Compute({0, 0, 600, 400});
  EXPECT_TRUE(r.right.Empty());
  EXPECT_TRUE(r.bottom.Empty());
  EXPECT_EQ(r.client, (Rect{204, 0, 600, 400}));

  // A frame too small for any area: everything goes to the client.
  DockLayout small;
  DockResult s = small.Compute({0, 0, 50, 50});
  EXPECT_TRUE(s.left.Empty() && s.right.Empty() && s.bottom.Empty());
  EXPECT_EQ(s.client, (Rect{0, 0, 50, 50}));

  // Oversized areas are cut so that the client keeps its minimum.
  DockLayout big;
  big.left.size = 5000;
  DockResult b = big.Compute({0, 0, 800, 600});
  EXPECT_GE(b.client.Width(), 0);
  EXPECT_LE(b.left.Width(), 800 - DockLayout::kMinClient - DockLayout::kSplitter);
}

TEST(DockLayout, SplittersHitAndDragWithinLimits) {
  DockLayout d;
  Rect frame{0, 0, 1000, 700};
  DockResult r = d.Compute(frame);
  EXPECT_EQ(d.HitSplitter(r, 201, 100), 1);
  EXPECT_EQ(d.HitSplitter(r, 797, 100), 2);
  EXPECT_EQ(d.HitSplitter(r, 500, 597), 3);
  EXPECT_EQ(d.HitSplitter(r, 500, 300), 0);
  d.DragSplitter(DockSide::Left, frame, 300, 0);
  EXPECT_EQ(d.left.size, 300);
  d.DragSplitter(DockSide::Left, frame, 5, 0);
  EXPECT_EQ(d.left.size, DockLayout::kMinArea);
  d.DragSplitter(DockSide::Bottom, frame, 0, 500);
  EXPECT_EQ(d.bottom.size, 196);
  d.DragSplitter(DockSide::Right, frame, 10, 0);  // past the client: clamped
  DockResult after = d.Compute(frame);
  EXPECT_GE(after.client.Width(), DockLayout::kMinClient);
}

TEST(DockLayout, AreasGrowForTheirContentWithinTheirShare) {
  struct Case {
    DockSide side;
    int before, wanted, after;
  } cases[] = {
      {DockSide::Left, 200, 320, 320},     // room enough: the content's size
      {DockSide::Left, 200, 150, 200},     // never shrinks
      {DockSide::Left, 200, 900, 600},     // at most 60% of the width (1000)
      {DockSide::Bottom, 100, 260, 260},   // the bottom area by height
      {DockSide::Bottom, 100, 500, 360},   // 60% of the height (600)
      {DockSide::Right, 200, 0, 200},      // no wish, no change
  };
  for (const Case& c : cases) {
    DockLayout d;
    DockArea& a = c.side == DockSide::Left ? d.left : c.side == DockSide::Right ? d.right : d.bottom;
    a.size = c.before;
    d.GrowForContent(c.side, c.wanted, Rect{0, 50, 1000, 650});
    EXPECT_EQ(a.size, c.after) << static_cast<int>(c.side) << " " << c.wanted;
    DockResult r = d.Compute(Rect{0, 50, 1000, 650});
    EXPECT_GE(r.client.Width(), DockLayout::kMinClient);
    EXPECT_GE(r.client.Height(), DockLayout::kMinClient);
  }
}

TEST(Dialogs, CentredOnTheOwnerInsideTheWorkArea) {
  struct Case {
    zfw::AnchorRect owner;
    int w, h;
    zfw::AnchorRect want;
  } cases[] = {
      {{0, 0, 1000, 800}, 400, 300, {300, 250, 700, 550}},       // centred
      {{-500, -100, 300, 400}, 400, 300, {0, 0, 400, 300}},      // owner partly off-screen: kept inside
      {{900, 700, 1280, 1024}, 400, 300, {880, 700, 1280, 1000}},  // pushed back from the far edges
      {{0, 0, 1280, 1000}, 1500, 1200, {0, 0, 1500, 1200}},      // larger than the work area: top-left shown
  };
  for (const Case& c : cases) {
    zfw::AnchorRect r = zfw::CentredOn(c.owner, c.w, c.h, {0, 0, 1280, 1000});
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST(DockLayout, TabHits) {
  Rect strip{0, 0, 300, 20};
  EXPECT_EQ(HitTab(strip, 3, 120, 10, 5), 0);
  EXPECT_EQ(HitTab(strip, 3, 120, 150, 5), 1);
  EXPECT_EQ(HitTab(strip, 3, 80, 250, 5), -1);  // past the last tab
  EXPECT_EQ(HitTab(strip, 0, 80, 10, 5), -1);
  EXPECT_EQ(HitTab(strip, 2, 80, 10, 25), -1);
}

TEST(StatusWidths, SpacerIsClientMinusIndicatorsMinus300) {
  std::vector<int> w{0, 0, 120, 40, 40, 40};
  EXPECT_EQ(SpacerWidth(1000, w), 1000 - 240 - 300);
  EXPECT_EQ(SpacerWidth(400, w), 0);  // never negative
  std::vector<int> edges = StatusPaneEdges(1000, w);
  ASSERT_EQ(edges.size(), 6u);
  EXPECT_EQ(w[1], 460);
  EXPECT_EQ(edges[0], 300);  // the message pane keeps 300
  EXPECT_EQ(edges[1], 760);
  EXPECT_EQ(edges[2], 880);
  EXPECT_EQ(edges[5], -1);
}

TEST(CommandTable, RoutingOrderUpdateUiAndDisabledCommands) {
  CommandTable view, frame;
  int ran = 0;
  bool enabled = false;
  view.On(57634, [&] { ran = 1; }, [&](CmdUI& ui) { ui.Enable(enabled); });
  frame.On(57634, [&] { ran = 2; });
  frame.On(32780, [&] { ran = 3; });
  CommandRouter router;
  router.SetTargets({&view, &frame});
  // The view knows copy but it is disabled: it is refused, not passed on.
  EXPECT_TRUE(router.Execute(57634));
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(router.QueryState(57634).enabled);
  enabled = true;
  EXPECT_TRUE(router.Execute(57634));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(router.Execute(32780));
  EXPECT_EQ(ran, 3);
  EXPECT_FALSE(router.Execute(1));
  EXPECT_FALSE(router.QueryState(1).enabled);
  CommandTable status;
  status.On(59142, nullptr, [](CmdUI& ui) { ui.SetText(u"行:1 列:1"); });
  router.SetTargets({&status});
  CmdUI ui = router.QueryState(59142);
  EXPECT_TRUE(ui.enabled && ui.hasText);
  EXPECT_EQ(ui.text, u"行:1 列:1");
}

// A command registered twice in one table: the later handler serves, and
// the id is recorded so that the checks find the stand-in left behind.
TEST(CommandTable, RegisteringAnIdTwiceIsRecorded) {
  CommandTable t;
  int ran = 0;
  t.On(32903, [&] { ran = 1; }, [](CmdUI& ui) { ui.Enable(false); });
  t.OnRange(210, 212, [&](int id) { ran = id; });
  EXPECT_TRUE(t.RegisteredTwice().empty());
  t.On(32903, [&] { ran = 2; });
  t.OnRange(212, 213, [&](int id) { ran = id; });
  EXPECT_EQ(t.RegisteredTwice(), (std::vector<int>{32903, 212}));
  EXPECT_TRUE(t.Execute(32903));
  EXPECT_EQ(ran, 2);
}

TEST(Looks, NineLooksWith212FollowingTheSystem) {
  for (int id = kFirstLook; id <= kLastLook; ++id) {
    const LookPalette& l = FindLook(id);
    EXPECT_EQ(l.id, id);
    EXPECT_EQ(l.followsSystem, id == 212);
    if (id != 212) EXPECT_NE(l.face, l.caption);
  }
  EXPECT_EQ(FindLook(209).id, kDefaultLook);
  EXPECT_EQ(FindLook(300).id, kDefaultLook);
}
