// Where the frame's bars, docking areas and MDI client go. Portable: the
// frame window asks this for rectangles and only moves its children.
#pragma once

#include <vector>

namespace zfw {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

enum class DockSide { Left, Right, Bottom };

// One docking area: a tab group of panes with a caption and a splitter on
// its inner edge. size is the width (left, right) or height (bottom).
struct DockArea {
  DockSide side = DockSide::Left;
  int size = 200;
  bool visible = true;
};

struct DockResult {
  Rect client;                  // the MDI client
  Rect left, right, bottom;     // area rectangles, without splitters (empty when hidden)
  Rect leftSplit, rightSplit, bottomSplit;  // splitter bars
};

class DockLayout {
 public:
  static constexpr int kSplitter = 4;
  static constexpr int kMinClient = 40;  // the MDI client keeps at least this much
  static constexpr int kMinArea = 24;

  DockArea left{DockSide::Left, 200, true};
  DockArea right{DockSide::Right, 200, true};
  DockArea bottom{DockSide::Bottom, 100, true};

  // frame: the frame's client rectangle minus the top bars and the status bar.
  // The left area runs the full height, the bottom area spans what is to the
  // right of it, and the right area stands above the bottom area (the order
  // in which the panes are docked).
  DockResult Compute(const Rect& frame) const;

  // Which splitter a point falls on: 0 none, else the side + 1.
  int HitSplitter(const DockResult& r, int x, int y) const;
  // A pane's first showing: the area grows (never shrinks) towards the
  // size the pane's content needs, taking at most kMaxShare percent of the
  // frame's width (left, right) or height (bottom).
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
