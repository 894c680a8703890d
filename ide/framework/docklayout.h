// Where the frame's bars, docking areas and MDI client go. Portable: the
// frame window asks this for rectangles and only moves its children.
#pragma once

#include <vector>

#include "docking/dockrules.h"

namespace zfw {

using Rect = docking::Rect;

enum class DockSide { Left, Right, Bottom, Top };

// One docking area: a tab group of panes with a caption and a splitter on
// its inner edge. size is the width (left, right) or height (bottom, top).
struct DockArea {
  DockSide side = DockSide::Left;
  int size = 200;
  bool visible = true;
};

struct DockResult {
  Rect client;                  // the MDI client
  Rect left, right, bottom, top;  // area rectangles, without splitters (empty when hidden)
  Rect leftSplit, rightSplit, bottomSplit, topSplit;  // splitter bars
  const Rect& Area(DockSide s) const { return s == DockSide::Left ? left : s == DockSide::Right ? right : s == DockSide::Bottom ? bottom : top; }
  const Rect& Split(DockSide s) const {
    return s == DockSide::Left ? leftSplit : s == DockSide::Right ? rightSplit : s == DockSide::Bottom ? bottomSplit : topSplit;
  }
};

class DockLayout {
 public:
  static constexpr int kSplitter = 4;
  static constexpr int kMinClient = 40;  // the MDI client keeps at least this much
  static constexpr int kMinArea = 24;

  DockArea left{DockSide::Left, 200, true};
  DockArea right{DockSide::Right, 200, true};
  DockArea bottom{DockSide::Bottom, 100, true};
  DockArea top{DockSide::Top, 100, false};
  DockArea& Side(DockSide s) { return s == DockSide::Left ? left : s == DockSide::Right ? right : s == DockSide::Bottom ? bottom : top; }
  const DockArea& Side(DockSide s) const {
    return s == DockSide::Left ? left : s == DockSide::Right ? right : s == DockSide::Bottom ? bottom : top;
  }

  // frame: the frame's client rectangle minus the top bars and the status bar.
  // The left area runs the full height, the bottom area spans what is to the
  // right of it, and the right area stands above the bottom area (the order
  // in which the panes are docked); the top area spans what is left above
  // the client.
  DockResult Compute(const Rect& frame) const;

  // Which splitter a point falls on: 0 none, else the side + 1.
  int HitSplitter(const DockResult& r, int x, int y) const;
  // A pane's first showing: the area grows (never shrinks) towards the
  // size the pane's content needs, taking at most kMaxShare percent of the
  // frame's width (left, right) or height (bottom, top).
  static constexpr int kMaxShare = 60;
  void GrowForContent(DockSide side, int wanted, const Rect& frame);

  // Moves a splitter to a point, clamping so that the client keeps its
  // minimum and the area its own.
  void DragSplitter(DockSide side, const Rect& frame, int x, int y);
};

// The tab strip of an area: the tab that a point selects, tabs of equal
// width each at most maxWidth. -1 when outside.
int HitTab(const Rect& strip, int tabCount, int maxWidth, int x, int y);

}  // namespace zfw
