/*
 * Computes docking geometry from its arguments alone, without windows or stored state, so it can
 * be asked again on each mouse move. For markers, the layout made by LayOutMarkers is passed to
 * HitMarker; both index its arrays by DropZone value, so the enum's order matters. A zone found
 * either way can be turned into a rectangle by ZoneBand.
 */
#include "docking/dockrules.h"

#include <algorithm>

namespace docking {

Rect KeepInside(const Rect& window, const Rect& work) {
  if (work.Empty()) return window;
  const int32_t w = std::min(window.Width(), work.Width()), h = std::min(window.Height(), work.Height());
  // The size is cut first, so the right limit is never left of work.left. With work 0 to 1000 and
  // a window from 900 to 1200, the width stays 300 and left becomes 700.
  const int32_t left = std::max(work.left, std::min(window.left, work.right - w));
  const int32_t top = std::max(work.top, std::min(window.top, work.bottom - h));
  return Rect{left, top, left + w, top + h};
}

DropZone ComputeDropZone(const Rect& t, int x, int y, Rect* band) {
  const int32_t bw = std::min(t.Width() / 3, 100);
  const int32_t bh = std::min(t.Height() / 3, 100);
  Rect r = t;
  DropZone zone = kZoneNone;
  // The first matching test wins, so a corner belongs to left or right only where that test comes
  // earlier: the point (50, 50) in a 600 by 600 target at the origin gives left, not top.
  if (!t.Contains(x, y)) {
    zone = kZoneNone;
  } else if (x - t.left < bw) {
    zone = kZoneLeft;
    r.right = t.left + bw;
  } else if (y - t.top < bh) {
    zone = kZoneTop;
    r.bottom = t.top + bh;
  } else if (x - t.left > t.Width() - bw) {
    zone = kZoneRight;
    r.left = t.right - bw;
  } else if (y - t.top > t.Height() - bh) {
    zone = kZoneBottom;
    r.top = t.bottom - bh;
  }
  if (band) *band = zone == kZoneNone ? Rect{} : r;
  return zone;
}

Rect ZoneBand(const Rect& t, DropZone zone, int size) {
  Rect r = t;
  // A negative size gives an empty band; 300 on a target 400 wide gives 200.
  const int32_t w = std::min<int32_t>(std::max(size, 0), t.Width() / 2);
  const int32_t h = std::min<int32_t>(std::max(size, 0), t.Height() / 2);
  switch (zone) {
    case kZoneLeft: r.right = t.left + w; break;
    case kZoneTop: r.bottom = t.top + h; break;
    case kZoneRight: r.left = t.right - w; break;
    case kZoneBottom: r.top = t.bottom - h; break;
    case kZoneCentre: break;
    default: return Rect{};
  }
  return r;
}

namespace {
Rect Square(int cx, int cy) {
  const int h = kMarkerSize / 2;
  return Rect{cx - h, cy - h, cx - h + kMarkerSize, cy - h + kMarkerSize};
}
}  // namespace

MarkerLayout LayOutMarkers(const Rect& frame, const Rect& target, unsigned arms) {
  MarkerLayout m;
  const int cx = frame.left + frame.Width() / 2, cy = frame.top + frame.Height() / 2;
  // The distance from edge to marker centre: 8 + 16 = 24, so the left marker covers 8 to 40.
  const int in = kOuterMargin + kMarkerSize / 2;
  m.outer[kZoneLeft] = Square(frame.left + in, cy);
  m.outer[kZoneTop] = Square(cx, frame.top + in);
  m.outer[kZoneRight] = Square(frame.right - in, cy);
  m.outer[kZoneBottom] = Square(cx, frame.bottom - in);
  if (target.Empty()) return m;
  const int tx = target.left + target.Width() / 2, ty = target.top + target.Height() / 2;
  const int step = kMarkerSize + kMarkerGap;
  const struct { DropZone zone; int dx, dy; } arm[] = {
      {kZoneCentre, 0, 0}, {kZoneLeft, -step, 0}, {kZoneTop, 0, -step}, {kZoneRight, step, 0}, {kZoneBottom, 0, step}};
  // Arms not asked for keep their empty default, which contains no point, so HitMarker needs no
  // mask.
  for (const auto& a : arm)
    if (arms & (1u << a.zone)) m.diamond[a.zone] = Square(tx + a.dx, ty + a.dy);
  return m;
}

MarkerHit HitMarker(const MarkerLayout& m, int x, int y) {
  MarkerHit hit;
  for (int z = kZoneLeft; z <= kZoneCentre; ++z)
    if (m.diamond[z].Contains(x, y)) {
      hit.zone = static_cast<DropZone>(z);
      return hit;
    }
  for (int z = kZoneLeft; z <= kZoneBottom; ++z)
    if (m.outer[z].Contains(x, y)) {
      hit.outer = true;
      hit.zone = static_cast<DropZone>(z);
      return hit;
    }
  return hit;
}

}  // namespace docking
