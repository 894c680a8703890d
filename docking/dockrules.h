// Docking rules shared by every frame that docks panes: where a drop on a
// target goes (the outline mode: the edge bands of the target), the band a
// pane would take there, and the docking markers of the smart mode (four at
// the frame's edges, a diamond of five over the target under the cursor).
// Rectangles are in one coordinate space chosen by the caller.
#pragma once

#include <cstdint>

namespace docking {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

enum DropZone : int { kZoneNone = 0, kZoneLeft, kZoneTop, kZoneRight, kZoneBottom, kZoneCentre };

// The zone of a target under the cursor in the outline mode: the edge band
// (a third of the target, at most 100 pixels) that holds the point, tested
// left, top, right, bottom. The band comes back in band (empty for none).
DropZone ComputeDropZone(const Rect& target, int x, int y, Rect* band);

// The part of target a pane docked on its zone side would take: size pixels
// deep (at most half the target); the whole target for the centre.
Rect ZoneBand(const Rect& target, DropZone zone, int size);

// A window about to float, moved (and, where it is larger, shrunk) so that
// it lies wholly inside the screen's work area; an empty work area leaves
// it as it is.
Rect KeepInside(const Rect& window, const Rect& work);

// The smart mode's markers. Each marker is a square of kMarkerSize pixels.
constexpr int kMarkerSize = 32;
constexpr int kMarkerGap = 2;      // between the diamond's centre and its arms
constexpr int kOuterMargin = 8;    // between an outer marker and the frame's edge

enum : unsigned {
  kArmLeft = 1u << kZoneLeft,
  kArmTop = 1u << kZoneTop,
  kArmRight = 1u << kZoneRight,
  kArmBottom = 1u << kZoneBottom,
  kArmCentre = 1u << kZoneCentre,
  kArmsAll = kArmLeft | kArmTop | kArmRight | kArmBottom | kArmCentre,
};

struct MarkerLayout {
  Rect outer[5];    // by zone: the frame-edge markers (index 1..4); [0] unused
  Rect diamond[6];  // by zone: the diamond's arms and centre (1..5); empty where not offered
};

// Outer markers sit at the middle of each edge of frame; the diamond is
// centred in target with the arms of arms (empty target: no diamond). A
// diamond too close to an outer marker keeps both: the diamond wins a hit.
MarkerLayout LayOutMarkers(const Rect& frame, const Rect& target, unsigned arms);

struct MarkerHit {
  bool outer = false;  // a frame-edge marker (else the diamond)
  DropZone zone = kZoneNone;
};
MarkerHit HitMarker(const MarkerLayout& layout, int x, int y);

}  // namespace docking
