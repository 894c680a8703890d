// The window kit's rules without windows: the redraw lock, the press that
// becomes a drag, and the scroll positions of a scrolled window.
#include "dlgsmith/shell/kitrules.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(RedrawLock, NestsAndRedrawsOnceAtTheLastUnlock) {
  RedrawLock lock;
  EXPECT_TRUE(lock.Unlock());  // an unlock without a lock still redraws
  EXPECT_EQ(lock.Count(), 0);
  lock.Lock();
  lock.Lock();
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.Unlock());
  EXPECT_TRUE(lock.Unlock());
  lock.Lock();
  lock.Release();  // no redraw, and never below 0
  lock.Release();
  EXPECT_EQ(lock.Count(), 0);
  EXPECT_FALSE(lock.Held());
}

TEST(PressTracker, MovesBeyondTwoPixelsStartOneDrag) {
  struct Case {
    int dx, dy;
    bool starts;
  };
  const Case cases[] = {{2, 2, false}, {-2, -2, false}, {3, 0, true}, {-3, 0, true}, {0, 3, true}, {0, -3, true}, {2, -3, true}};
  for (const Case& c : cases) {
    PressTracker t;
    t.Press(7, 100, 100, 40, 50);
    EXPECT_EQ(t.Move(7, true, static_cast<uint16_t>(100 + c.dx), static_cast<uint16_t>(100 + c.dy)), c.starts)
        << c.dx << "," << c.dy;
  }
  PressTracker t;
  t.Press(7, 10, 10, 40, 50);
  EXPECT_FALSE(t.Move(8, true, 30, 30));   // another window
  EXPECT_FALSE(t.Move(7, false, 30, 30));  // the button is up
  EXPECT_TRUE(t.Move(7, true, 30, 30));
  EXPECT_EQ(t.PointX(), 40);
  EXPECT_EQ(t.PointY(), 50);
  EXPECT_FALSE(t.Move(7, true, 60, 60));  // one drag per press
  // A double click clears the drag: the next move may start another.
  t.DoubleClick();
  EXPECT_TRUE(t.Move(7, true, 90, 90));
  t.Release();
  EXPECT_EQ(t.X(), PressTracker::kNoPress);
  EXPECT_EQ(t.Window(), 0u);
  EXPECT_FALSE(t.Move(7, true, 10, 10));
  // Coordinates left of or above the window (a captured mouse).
  t.Press(7, 1, 1, 0, 0);
  EXPECT_FALSE(t.Move(7, true, static_cast<uint16_t>(-1), static_cast<uint16_t>(-1)));
  EXPECT_TRUE(t.Move(7, true, static_cast<uint16_t>(-5), 1));
}

ScrollModel Shown(int contentWidth, int contentHeight, int clientWidth, int clientHeight) {
  ScrollModel m;
  m.SetContentWidth(contentWidth);
  m.SetContentHeight(contentHeight);
  EXPECT_TRUE(m.BeginUpdate(clientWidth, clientHeight));
  m.FinishUpdate(clientWidth, clientHeight);
  return m;
}

TEST(ScrollModel, BarsAndClampsOfAnUpdate) {
  ScrollModel m = Shown(100, 200, 100, 100);
  // Content as large as the client still shows the bar.
  EXPECT_TRUE(m.horz.shown);
  EXPECT_TRUE(m.vert.shown);
  EXPECT_EQ(m.state & (ScrollModel::kHorzShown | ScrollModel::kVertShown), ScrollModel::kHorzShown | ScrollModel::kVertShown);
  EXPECT_EQ(m.state & ScrollModel::kUpdating, 0u);
  // The update clamps to content - client; SB_BOTTOM goes one further.
  m.vert.position = 150;
  ASSERT_TRUE(m.BeginUpdate(100, 100));
  m.FinishUpdate(100, 100);
  EXPECT_EQ(m.vert.position, 100);
  ScrollModel::Result r = m.Scroll(true, ScrollModel::kBottom, 0, 0);
  EXPECT_EQ(m.vert.position, 101);
  EXPECT_TRUE(r.moved);
  EXPECT_EQ(r.delta, 1);
  // A smaller content hides the bar and resets its position.
  EXPECT_TRUE(m.SetContentHeight(50));
  ASSERT_TRUE(m.BeginUpdate(100, 100));
  EXPECT_FALSE(m.vert.shown);
  EXPECT_EQ(m.vert.position, 0);
  // Re-entry while an update runs, and an empty client, change nothing.
  EXPECT_FALSE(m.BeginUpdate(100, 100));
  m.FinishUpdate(100, 100);
  EXPECT_FALSE(m.BeginUpdate(0, 100));
  EXPECT_EQ(m.state & ScrollModel::kUpdating, 0u);
  EXPECT_FALSE(m.SetContentHeight(50));  // the same size: nothing to do
}

TEST(ScrollModel, ContentGrowsToTheStepAndPositionsSnapUp) {
  ScrollModel m;
  m.vert.step = 16;
  m.vert.client = 100;  // 100 mod 16 = 4: the content grows by 12
  EXPECT_TRUE(m.SetContentHeight(300));
  EXPECT_EQ(m.vert.content, 312);
  m.vert.position = 17;
  m.Snap();
  EXPECT_EQ(m.vert.position, 32);
  m.vert.position = 32;
  m.Snap();
  EXPECT_EQ(m.vert.position, 32);
}

TEST(ScrollModel, RequestsByCode) {
  struct Case {
    int code, count, track;
    int position;  // from 40, content 400, client 80 (line 10, page 20)
    bool scrolling;
  };
  const Case cases[] = {
      {ScrollModel::kLineUp, 0, 0, 30, true},   {ScrollModel::kLineDown, 0, 0, 50, true}, {ScrollModel::kPageUp, 0, 0, 20, true},
      {ScrollModel::kPageDown, 0, 0, 60, true}, {ScrollModel::kThumbTrack, 0, 123, 123, true}, {ScrollModel::kTop, 0, 0, 0, true},
      {ScrollModel::kBottom, 0, 0, 321, true},  {ScrollModel::kWheel, 3, 0, 70, false}, {ScrollModel::kWheel, -3, 0, 10, false},
      {ScrollModel::kWheel, -9, 0, 0, false},   {ScrollModel::kWheel, 90, 0, 321, false},
      // A thumb position changes nothing and leaves the scroll in progress.
      {ScrollModel::kThumbPosition, 0, 200, 40, true},
  };
  for (const Case& c : cases) {
    ScrollModel m = Shown(50, 400, 80, 80);
    m.vert.position = 40;
    m.state &= ~ScrollModel::kScrolling;
    ScrollModel::Result r = m.Scroll(true, c.code, c.count, c.track);
    EXPECT_EQ(m.vert.position, c.position) << c.code << " " << c.count;
    EXPECT_EQ((m.state & ScrollModel::kScrolling) != 0, c.scrolling) << c.code;
    EXPECT_EQ(r.moved, c.position != 40) << c.code;
    EXPECT_EQ(r.delta, c.position - 40) << c.code;
    EXPECT_FALSE(r.horizontal);
  }
  ScrollModel m = Shown(50, 400, 80, 80);
  m.Scroll(true, ScrollModel::kThumbPosition, 0, 0);
  ScrollModel::Result end = m.Scroll(true, ScrollModel::kEnd, 0, 0);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(m.state & ScrollModel::kScrolling, 0u);
}

TEST(ScrollModel, TheWheelScrollsSidewaysWithOnlyAHorizontalBar) {
  ScrollModel m = Shown(400, 50, 80, 80);
  ASSERT_TRUE(m.horz.shown);
  ASSERT_FALSE(m.vert.shown);
  ScrollModel::Result r = m.Scroll(true, ScrollModel::kWheel, 3, 0);
  EXPECT_TRUE(r.horizontal);
  EXPECT_EQ(m.horz.position, 30);  // three line units of client / 8
  // No bars: nothing moves and nothing is told.
  ScrollModel none = Shown(10, 10, 80, 80);
  r = none.Scroll(true, ScrollModel::kWheel, 3, 0);
  EXPECT_FALSE(r.moved);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(none.state & ScrollModel::kScrolling, 0u);
}


TEST(ScrollModel, AnOwnersMoveStaysInTheContentAndSnaps) {
  struct Case {
    int step, to, position;
  };
  // Content 400 over a client of 80: positions 0 .. 320.
  const Case cases[] = {{0, 100, 100}, {0, -5, 0}, {0, 1000, 320}, {16, 33, 48}, {16, 320, 320}, {16, 0, 0}};
  for (const Case& c : cases) {
    ScrollModel m = Shown(50, 400, 80, 80);
    m.vert.step = c.step;
    m.vert.position = 0;
    const ScrollModel::Result r = m.MoveTo(true, c.to);
    EXPECT_EQ(m.vert.position, c.position) << c.step << " " << c.to;
    EXPECT_EQ(r.moved, c.position != 0);
    EXPECT_EQ(r.delta, c.position);
    EXPECT_FALSE(r.horizontal);
  }
  // An axis without a bar stays at 0; a move to where it is tells nothing.
  ScrollModel m = Shown(50, 400, 80, 80);
  EXPECT_FALSE(m.MoveTo(false, 30).moved);
  EXPECT_EQ(m.horz.position, 0);
  m.MoveTo(true, 40);
  EXPECT_FALSE(m.MoveTo(true, 40).moved);
}

TEST(ScrollModel, ResetForgetsAllButTheSteps) {
  ScrollModel m = Shown(400, 400, 80, 80);
  m.horz.step = 8;
  m.vert.step = 17;
  m.Scroll(true, ScrollModel::kWheel, 3, 0);
  ASSERT_NE(m.vert.position, 0);
  m.Reset();
  EXPECT_EQ(m.vert.position, 0);
  EXPECT_EQ(m.vert.content, ScrollModel{}.vert.content);
  EXPECT_FALSE(m.vert.shown);
  EXPECT_EQ(m.state, ScrollModel{}.state);
  EXPECT_EQ(m.horz.step, 8);
  EXPECT_EQ(m.vert.step, 17);
}

// The property grid's rows of 17 pixels: a wheel notch is three rows, the
// bar's ends show the first and the last row, and a client that is not a
// whole number of rows still reaches the last one.
TEST(ScrollModel, RowsOfAStepScrollByWholeRows) {
  struct Case {
    int code, count, from, position;
  };
  // 30 rows (510 pixels) over 100 pixels (100 mod 17 = 15: content 512).
  const Case cases[] = {
      {ScrollModel::kWheel, 3, 0, 51},       {ScrollModel::kWheel, -3, 51, 0},   {ScrollModel::kWheel, -3, 34, 0},
      {ScrollModel::kLineDown, 0, 0, 17},    {ScrollModel::kPageDown, 0, 0, 34}, {ScrollModel::kBottom, 0, 0, 425},
      {ScrollModel::kThumbTrack, 200, 0, 204}, {ScrollModel::kWheel, 90, 0, 425},
  };
  for (const Case& c : cases) {
    ScrollModel m;
    m.vert.step = 17;
    m.vert.client = 100;
    m.SetContentHeight(30 * 17);
    ASSERT_EQ(m.vert.content, 512);
    ASSERT_TRUE(m.BeginUpdate(200, 100));
    m.FinishUpdate(200, 100);
    m.vert.position = c.from;
    m.Scroll(true, c.code, c.code == ScrollModel::kWheel ? c.count : 0, c.count);
    EXPECT_EQ(m.vert.position, c.position) << c.code << " " << c.count;
    EXPECT_EQ(m.vert.position % 17, 0);
    // The last row is on screen at the bottom.
    EXPECT_LE(m.vert.position, 30 * 17 - 17);
  }
}

}  // namespace
}  // namespace dlg
