/*
 * Cuts the frame's rectangle into docking areas, splitters and the client, and turns splitter
 * drags back into area sizes. Compute only reads the stored sizes; GrowForContent and DragSplitter
 * change them, so a new Compute is needed to see their effect.
 */
#include "ide/framework/docklayout.h"

#include <algorithm>

namespace zfw {

namespace {
// When hi is below lo the result is lo, so a cramped frame yields the minimum and not a negative
// size.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
}  // namespace

void DockLayout::GrowForContent(DockSide side, int wanted, const Rect& frame) {
  DockArea& a = Side(side);
  int span = side == DockSide::Bottom || side == DockSide::Top ? frame.Height() : frame.Width();
  int limit = span * kMaxShare / 100;
  // In a frame 1000 wide the limit is 600: a wanted 700 becomes 600, and an area already 650 wide
  // stays as it is.
  int target = wanted < limit ? wanted : limit;
  if (target > a.size) a.size = target;
}

DockResult DockLayout::Compute(const Rect& frame) const {
  DockResult r;
  Rect rest = frame;
  auto fit = [&](const DockArea& a, int span) {
    // An area never takes the client's minimum and never grows past what is left.
    int room = span - kMinClient - kSplitter;
    // The 0 skips the area's block below and leaves its rectangles empty. A span of 60 leaves 60 -
    // 40 - 4 = 16, less than kMinArea, so the area is dropped for this layout while its size is
    // kept.
    if (!a.visible || room < kMinArea) return 0;
    return Clamp(a.size, kMinArea, room);
  };
  // Each area is cut from what the earlier ones left, so this order decides who owns the corners
  // and who loses out first. A left area of 200 in a frame 400 wide leaves 196 for the others.
  if (int w = fit(left, rest.Width())) {
    r.left = {rest.left, rest.top, rest.left + w, rest.bottom};
    r.leftSplit = {r.left.right, rest.top, r.left.right + kSplitter, rest.bottom};
    rest.left = r.leftSplit.right;
  }
  if (int h = fit(bottom, rest.Height())) {
    r.bottom = {rest.left, rest.bottom - h, rest.right, rest.bottom};
    r.bottomSplit = {rest.left, r.bottom.top - kSplitter, rest.right, r.bottom.top};
    rest.bottom = r.bottomSplit.top;
  }
  if (int w = fit(right, rest.Width())) {
    r.right = {rest.right - w, rest.top, rest.right, rest.bottom};
    r.rightSplit = {r.right.left - kSplitter, rest.top, r.right.left, rest.bottom};
    rest.right = r.rightSplit.left;
  }
  if (int h = fit(top, rest.Height())) {
    r.top = {rest.left, rest.top, rest.right, rest.top + h};
    r.topSplit = {rest.left, r.top.bottom, rest.right, r.top.bottom + kSplitter};
    rest.top = r.topSplit.bottom;
  }
  r.client = rest;
  return r;
}

int DockLayout::HitSplitter(const DockResult& r, int x, int y) const {
  if (r.leftSplit.Contains(x, y)) return static_cast<int>(DockSide::Left) + 1;
  if (r.rightSplit.Contains(x, y)) return static_cast<int>(DockSide::Right) + 1;
  if (r.bottomSplit.Contains(x, y)) return static_cast<int>(DockSide::Bottom) + 1;
  if (r.topSplit.Contains(x, y)) return static_cast<int>(DockSide::Top) + 1;
  return 0;
}

void DockLayout::DragSplitter(DockSide side, const Rect& frame, int x, int y) {
  DockResult now = Compute(frame);
  switch (side) {
    case DockSide::Left: {
      int rightUsed = now.right.Empty() ? 0 : now.right.Width() + kSplitter;
      // The opposite area counts only if it is laid out now. In a frame 800 wide with a right area
      // of 200, left can reach 800 - 204 - 40 - 4 = 552.
      left.size = Clamp(x - frame.left, kMinArea, frame.Width() - rightUsed - kMinClient - kSplitter);
      break;
    }
    case DockSide::Right: {
      int leftUsed = now.left.Empty() ? 0 : now.left.Width() + kSplitter;
      // The point becomes the splitter's left edge, so the area itself starts kSplitter further
      // right.
      right.size = Clamp(frame.right - x - kSplitter, kMinArea, frame.Width() - leftUsed - kMinClient - kSplitter);
      break;
    }
    case DockSide::Bottom: {
      int topUsed = now.top.Empty() ? 0 : now.top.Height() + kSplitter;
      bottom.size = Clamp(frame.bottom - y - kSplitter, kMinArea, frame.Height() - topUsed - kMinClient - kSplitter);
      break;
    }
    case DockSide::Top: {
      int bottomUsed = now.bottom.Empty() ? 0 : now.bottom.Height() + kSplitter;
      top.size = Clamp(y - frame.top, kMinArea, frame.Height() - bottomUsed - kMinClient - kSplitter);
      break;
    }
  }
}

int HitTab(const Rect& strip, int tabCount, int maxWidth, int x, int y) {
  if (tabCount <= 0 || !strip.Contains(x, y)) return -1;
  // Four tabs in a strip 300 wide with maxWidth 100 get 75 each, so a point 160 from the left is
  // tab 2. Space after the last tab gives -1.
  int w = std::min(maxWidth, strip.Width() / tabCount);
  if (w <= 0) return -1;
  int i = (x - strip.left) / w;
  return i < tabCount ? i : -1;
}

}  // namespace zfw
