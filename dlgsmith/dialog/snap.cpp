/*
 * Finds where a moving rectangle snaps and which lines explain it. ComputeSnap picks the nearest
 * target for each axis; CollectSnapGuides is then given the placed rectangle and lists what it now
 * matches exactly; SnapGuides::Build turns those lists into lines. The first two work in dialog
 * units and Build in pixels. ComputeSnap and CollectSnapGuides test the same control relations, so
 * a spacing rule changed in one must change in the other, or the guides will not agree with the
 * snapping.
 */
#include "dlgsmith/dialog/snap.h"

#include <algorithm>
#include <cstdlib>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/geometry.h"

namespace dlg {

void LayoutAids::SetMarginVisible(bool on) { flags = on ? (flags | kShowMargin) : (flags & ~kShowMargin); }

void LayoutAids::SetGridVisible(bool on) {
  // Switching the grid off does not bring snapping back.
  flags = on ? ((flags | kShowGrid) & ~kSnapToControls) : (flags & ~kShowGrid);
}

void LayoutAids::SetSnapVisible(bool on) {
  flags = on ? ((flags | kSnapToControls) & ~kShowGrid) : (flags & ~kSnapToControls);
}

LayoutAids& GetLayoutAids() {
  static LayoutAids aids;
  return aids;
}

int32_t SnapToStep(int32_t v, int32_t step) {
  // Also keeps a zero step away from the remainder below.
  if (step <= 0) return v;
  int32_t r = v % step;
  int32_t result = v - r;
  // With step 5, 12 gives 10 and 13 gives 15; with step 4, 6 is exactly half way and gives 4. A
  // negative remainder never passes this test, so negative values move towards zero: -4 gives 0
  // with step 5.
  if (r > step / 2) result += step;
  return result;
}

namespace {

// A control takes part in snapping when it is not selected and its
// position lies within the dialog's size.
bool IsSnapTarget(const Control& c, const DialogForm& form) {
  // Leaving out selected controls keeps a moving control from snapping to itself or to those
  // moving with it.
  return !c.IsSelected() && c.x <= form.cx && c.y <= form.cy;
}

// The best candidate of one axis: the low and high edges share it.
struct AxisSnap {
  int32_t best = 11;
  int32_t* out;
  int32_t size;
  // Writes the position of the low edge whichever edge matched: for a rectangle 40 wide with its
  // right edge at 97, target 100 is 3 away and places the left at 60. Only a strictly smaller
  // distance replaces the best, so on a tie the target tried first wins and the order of the calls
  // matters.
  void Try(int32_t edge, int32_t target, bool low) {
    int32_t d = std::abs(target - edge);
    if (d <= 9 && d < best) {
      best = d;
      *out = low ? target : target - size;
    }
  }
};

}  // namespace

void ComputeSnap(const DuRect& r, uint8_t edges, const DialogForm& form, const LayoutAids& aids, int32_t& x,
                 int32_t& y) {
  // An axis on which no target is near enough keeps this value.
  x = r.left;
  y = r.top;
  AxisSnap ax{11, &x, r.Width()}, ay{11, &y, r.Height()};
  const bool mvL = edges & kEdgeLeft, mvT = edges & kEdgeTop, mvR = edges & kEdgeRight, mvB = edges & kEdgeBottom;
  const int32_t s = aids.snapDistance, rs = aids.reducedSnapDistance;
  // The dialog's border, x first.
  if (aids.MarginShown()) {
    // A shown margin replaces the two border distances instead of adding to them.
    const int32_t m = aids.marginSize;
    if (mvL) ax.Try(r.left, m, true);
    if (mvR) ax.Try(r.right, form.cx - m, false);
    if (mvT) ay.Try(r.top, m, true);
    if (mvB) ay.Try(r.bottom, form.cy - m, false);
  } else {
    if (mvL) ax.Try(r.left, s, true), ax.Try(r.left, rs, true);
    // With the default distances and a dialog 200 wide, the right edge is drawn to 195 and 198.
    if (mvR) ax.Try(r.right, form.cx - s, false), ax.Try(r.right, form.cx - rs, false);
    if (mvT) ay.Try(r.top, s, true), ay.Try(r.top, rs, true);
    if (mvB) ay.Try(r.bottom, form.cy - s, false), ay.Try(r.bottom, form.cy - rs, false);
  }
  for (const auto& cp : form.Controls()) {
    const Control& c = *cp;
    if (!IsSnapTarget(c, form)) continue;
    DuRect o = DisplayRect(c);
    // Touching edges do not count as overlap. Spacing targets need this overlap on the other axis,
    // so that the gap lies between facing sides; aligned edges are tried without it.
    bool overlapY = o.top < r.bottom && r.top < o.bottom;
    bool overlapX = o.left < r.right && r.left < o.right;
    if (mvR) ax.Try(r.right, o.right, false);
    if (mvL) ax.Try(r.left, o.left, true);
    // With the default distances, a neighbour whose left edge is at 100 offers 95 and 98 to the
    // moving right edge.
    if (mvR && overlapY) ax.Try(r.right, o.left - s, false), ax.Try(r.right, o.left - rs, false);
    if (mvL && overlapY) ax.Try(r.left, o.right + s, true), ax.Try(r.left, o.right + rs, true);
    if (mvB) ay.Try(r.bottom, o.bottom, false);
    if (mvT) ay.Try(r.top, o.top, true);
    if (mvB && overlapX) ay.Try(r.bottom, o.top - s, false), ay.Try(r.bottom, o.top - rs, false);
    if (mvT && overlapX) ay.Try(r.top, o.bottom + s, true), ay.Try(r.top, o.bottom + rs, true);
  }
}

bool SnapGuideLists::Empty() const {
  return std::all_of(kinds.begin(), kinds.end(), [](const auto& k) { return k.empty(); });
}

void CollectSnapGuides(uint8_t edges, const DuRect& r, const DialogForm& form, const LayoutAids& aids,
                       SnapGuideLists& guides) {
  guides.Clear();
  const bool mvL = edges & kEdgeLeft, mvT = edges & kEdgeTop, mvR = edges & kEdgeRight, mvB = edges & kEdgeBottom;
  const int32_t s = aids.snapDistance, rs = aids.reducedSnapDistance;
  auto spaced = [&](int32_t gap) { return gap == s || gap == rs; };
  if (!aids.MarginShown()) {
    // A null entry stands for the dialog's border. It is listed only while the margin is hidden,
    // as ComputeSnap uses the border distances only then.
    if (mvL && spaced(r.left)) guides.kinds[4].push_back(nullptr);
    if (mvR && spaced(form.cx - r.right)) guides.kinds[6].push_back(nullptr);
    if (mvT && spaced(r.top)) guides.kinds[5].push_back(nullptr);
    if (mvB && spaced(form.cy - r.bottom)) guides.kinds[7].push_back(nullptr);
  }
  for (const auto& cp : form.Controls()) {
    const Control& c = *cp;
    if (!IsSnapTarget(c, form)) continue;
    DuRect o = DisplayRect(c);
    bool overlapY = o.top < r.bottom && r.top < o.bottom;
    bool overlapX = o.left < r.right && r.left < o.right;
    if (mvL && r.left == o.left) guides.kinds[0].push_back(&c);
    if (mvR && r.right == o.right) guides.kinds[2].push_back(&c);
    if (mvR && overlapY && spaced(o.left - r.right)) guides.kinds[6].push_back(&c);
    if (mvL && overlapY && spaced(r.left - o.right)) guides.kinds[4].push_back(&c);
    if (mvT && r.top == o.top) guides.kinds[1].push_back(&c);
    if (mvB && r.bottom == o.bottom) guides.kinds[3].push_back(&c);
    if (mvB && overlapX && spaced(o.top - r.bottom)) guides.kinds[7].push_back(&c);
    if (mvT && overlapX && spaced(r.top - o.bottom)) guides.kinds[5].push_back(&c);
  }
}

namespace {

// AddLine's binary search needs the lines kept in this order. The bottom is left out, so it cannot
// tell two lines apart.
bool LineLess(const DuRect& a, const DuRect& b) {
  if (a.left != b.left) return a.left < b.left;
  if (a.top != b.top) return a.top < b.top;
  return a.right < b.right;
}

int32_t Top(const Control& c) { return c.py; }
// The height comes from LayoutHeightPixels and not from the pcy field, so code that needs a bottom
// edge here should call this.
int32_t Bottom(const Control& c) { return c.py + LayoutHeightPixels(c); }
int32_t Left(const Control& c) { return c.px; }
int32_t Right(const Control& c) { return c.px + c.pcx; }

}  // namespace

bool SnapGuides::AddLine(const DuRect& r) {
  auto it = std::lower_bound(lines_.begin(), lines_.end(), r, LineLess);
  // The search gives the first line not less than the new one; if the new one is not less either,
  // the two are equal in this order.
  if (it != lines_.end() && !LineLess(r, *it)) return false;
  lines_.insert(it, r);
  invalidated_.push_back(r);
  return true;
}

// Returns how many lines were dropped; unlike Build, it does not add them to the invalidated list.
size_t SnapGuides::Clear() {
  size_t n = lines_.size();
  lines_.clear();
  return n;
}

void SnapGuides::Build(const DuRect& m, const SnapGuideLists& g, int32_t clientWidth, int32_t clientHeight) {
  // Old lines are recorded before they are dropped, and AddLine records the new ones, so the list
  // covers both what to erase and what to draw.
  for (const DuRect& r : lines_) invalidated_.push_back(r);
  lines_.clear();
  // Edge lines: kinds 2, 0 vertical, 3, 1 horizontal, over M and the listed controls.
  auto vertical = [&](int kind, int32_t x0) {
    const auto& list = g.kinds[kind];
    if (list.empty()) return;
    // One line spans everything aligned: a moving rectangle from 40 to 60 with controls at 10 to
    // 30 and 80 to 100 gets a line from 10 to 100.
    int32_t top = m.top, bottom = m.bottom;
    for (const Control* c : list)
      if (c) top = std::min(top, Top(*c)), bottom = std::max(bottom, Bottom(*c));
    AddLine({x0, top, x0 + 1, bottom});
  };
  auto horizontal = [&](int kind, int32_t y0) {
    const auto& list = g.kinds[kind];
    if (list.empty()) return;
    int32_t left = m.left, right = m.right;
    for (const Control* c : list)
      if (c) left = std::min(left, Left(*c)), right = std::max(right, Right(*c));
    AddLine({left, y0, right, y0 + 1});
  };
  // Right and bottom are exclusive, so these positions, like the minus one for left and top, put
  // the lines just outside the rectangle.
  vertical(2, m.right);
  vertical(0, m.left - 1);
  horizontal(3, m.bottom);
  horizontal(1, m.top - 1);
  // Spacing lines, one per entry, both end pixels included.
  auto rowOf = [&](const Control* c) {
    // Takes the middle of the shared height: 10 to 50 against 30 to 90 share 30 to 50, so the line
    // lies at 40. For the border it is the middle of the moving rectangle.
    return c ? (std::max(m.top, Top(*c)) + std::min(m.bottom, Bottom(*c))) / 2 : (m.top + m.bottom) / 2;
  };
  auto columnOf = [&](const Control* c) {
    return c ? (std::max(m.left, Left(*c)) + std::min(m.right, Right(*c))) / 2 : (m.left + m.right) / 2;
  };
  for (const Control* c : g.kinds[4]) {
    // Without a control the line starts at the client area's edge, 0; kind 6 ends at the client
    // width in the same way.
    int32_t e = rowOf(c), a = c ? Right(*c) : 0;
    AddLine({a, e, m.left + 1, e + 1});
  }
  for (const Control* c : g.kinds[6]) {
    int32_t e = rowOf(c), b = c ? Left(*c) : clientWidth;
    AddLine({m.right, e, b + 1, e + 1});
  }
  for (const Control* c : g.kinds[5]) {
    int32_t e = columnOf(c), a = c ? Bottom(*c) : 0;
    AddLine({e, a, e + 1, m.top + 1});
  }
  for (const Control* c : g.kinds[7]) {
    int32_t e = columnOf(c), b = c ? Top(*c) : clientHeight;
    AddLine({e, m.bottom, e + 1, b + 1});
  }
}

}  // namespace dlg
