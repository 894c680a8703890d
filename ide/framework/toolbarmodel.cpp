/*
 * Works out toolbar docking, insertion places and user toolbar names from the arguments alone,
 * keeping no state and calling no window functions. Two functions turn a drop point into a side,
 * two turn it into an index for inserting into a list of rectangles, and two find an unused id or
 * title. An insertion index runs from 0 to the size of the list, the latter meaning at the end.
 */
#include "ide/framework/toolbarmodel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zfw {

BarSide DropSide(const Rect& frame, int x, int y, int reach) {
  if (!frame.Contains(x, y)) return BarSide::Floating;
  // The - 1 gives the last pixel row and column distance 0, like the first: with bottom at 100, y
  // = 99 yields 0.
  int top = y - frame.top, bottom = frame.bottom - 1 - y, left = x - frame.left, right = frame.right - 1 - x;
  int best = std::min(std::min(top, bottom), std::min(left, right));
  if (best > reach) return BarSide::Floating;
  if (top == best) return BarSide::Top;
  if (bottom == best) return BarSide::Bottom;
  if (left == best) return BarSide::Left;
  return BarSide::Right;
}

BarSide BarDropSide(const Rect& client, const Rect rows[4], int x, int y, int reach) {
  static const BarSide kSides[4] = {BarSide::Top, BarSide::Bottom, BarSide::Left, BarSide::Right};
  // Rows come before distances, so a drop on a second or third row docks there even when it lies
  // farther than reach from the edge.
  for (int i = 0; i < 4; ++i)
    if (!rows[i].Empty() && rows[i].Contains(x, y)) return kSides[i];
  if (client.Empty()) return BarSide::Floating;
  // Within reach of the client area on every side, so that a drop on the
  // menu bar or just past an edge counts.
  const Rect near{client.left - reach, client.top - reach, client.right + reach, client.bottom + reach};
  if (!near.Contains(x, y)) return BarSide::Floating;
  // Absolute values, because the point may lie up to reach outside the client area.
  const int dist[4] = {std::abs(y - client.top), std::abs(client.bottom - 1 - y), std::abs(x - client.left),
                       std::abs(client.right - 1 - x)};
  int best = 0;
  // The strict comparison keeps the earlier side on a tie, which makes the order of kSides the
  // priority.
  for (int i = 1; i < 4; ++i)
    if (dist[i] < dist[best]) best = i;
  // Still needed after the test against near, which also holds the middle: in an 800 by 600 client
  // with reach 30, (400, 300) is 299 from its nearest edge and floats.
  return dist[best] <= reach ? kSides[best] : BarSide::Floating;
}

int RowInsertIndex(const std::vector<Rect>& rects, int x, int y, bool vertical) {
  // Turned so that a vertical row reads like a horizontal one.
  auto along = [vertical](const Rect& r) { return vertical ? Rect{r.top, r.left, r.bottom, r.right} : r; };
  const int px = vertical ? y : x, py = vertical ? x : y;
  int index = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect r = along(rects[i]);
    // Doubling the offset avoids rounding half of an odd width: at width 25, offset 12 goes before
    // (24 < 25) and 13 after.
    if (r.Contains(px, py)) return static_cast<int>((px - r.left) * 2 < r.Width() ? i : i + 1);
    const bool lineAbove = r.bottom <= py;
    const bool sameLine = r.top <= py && py < r.bottom;
    // A later match overwrites an earlier one, so rects must be in reading order for the last
    // toolbar before the point to win.
    if (lineAbove || (sameLine && r.left <= px)) index = static_cast<int>(i + 1);
  }
  return index;
}

int InsertIndexAt(const std::vector<Rect>& rects, int x, int y, bool vertical) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    if (!r.Contains(x, y)) continue;
    bool firstHalf = vertical ? (y - r.top) * 2 < r.Height() : (x - r.left) * 2 < r.Width();
    return static_cast<int>(firstHalf ? i : i + 1);
  }
  // Between or beyond the buttons: after the last one that lies before it.
  int index = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    // Only the main axis counts here, so a point above or below a horizontal bar is still placed
    // by its x.
    if (vertical ? r.top <= y : r.left <= x) index = static_cast<int>(i + 1);
  }
  return index;
}

unsigned NextUserToolBarId(const std::vector<unsigned>& taken) {
  for (unsigned id = kFirstUserToolBar; id <= kLastUserToolBar; ++id)
    if (std::find(taken.begin(), taken.end(), id) == taken.end()) return id;
  return 0;
}

std::u16string NewUserToolBarTitle(const std::vector<std::u16string>& titles) {
  // Ends at the latest one past the number of titles, since those cannot use up more numbers than
  // that.
  for (int n = 1;; ++n) {
    std::u16string t = u"自定义 ";
    for (char c : std::to_string(n)) t += static_cast<char16_t>(c);
    if (std::find(titles.begin(), titles.end(), t) == titles.end()) return t;
  }
}

}  // namespace zfw
