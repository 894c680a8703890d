// The shared docking rules: the outline mode's zones and bands, the band a
// docked pane takes, and the smart mode's markers and their hits.
#include <gtest/gtest.h>

#include "docking/dockrules.h"

using namespace docking;

TEST(DockRules, OutlineZonesAndBands) {
  Rect t{100, 100, 400, 700};  // 300 x 600: bands of 100 both ways
  struct Case { int x, y; DropZone zone; Rect band; } cases[] = {
      {150, 400, kZoneLeft, {100, 100, 200, 700}},   {250, 150, kZoneTop, {100, 100, 400, 200}},
      {350, 400, kZoneRight, {300, 100, 400, 700}},  {250, 650, kZoneBottom, {100, 600, 400, 700}},
      {250, 400, kZoneNone, {}},                     {120, 120, kZoneLeft, {100, 100, 200, 700}},
      {50, 400, kZoneNone, {}},                      {400, 400, kZoneNone, {}},  // outside the target
  };
  for (const Case& c : cases) {
    Rect band{1, 1, 2, 2};
    EXPECT_EQ(ComputeDropZone(t, c.x, c.y, &band), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(band, c.band) << c.x << "," << c.y;
  }
  // A large target keeps bands of 100; a tiny one of a third.
  EXPECT_EQ(ComputeDropZone(Rect{0, 0, 1200, 900}, 99, 450, nullptr), kZoneLeft);
  EXPECT_EQ(ComputeDropZone(Rect{0, 0, 1200, 900}, 100, 450, nullptr), kZoneNone);
  EXPECT_EQ(ComputeDropZone(Rect{0, 0, 30, 60}, 9, 30, nullptr), kZoneLeft);
  EXPECT_EQ(ComputeDropZone(Rect{0, 0, 30, 60}, 10, 30, nullptr), kZoneNone);
  EXPECT_EQ(ComputeDropZone(Rect{}, 0, 0, nullptr), kZoneNone);
}

TEST(DockRules, ZoneBandsKeepAtMostHalfTheTarget) {
  Rect t{0, 0, 800, 600};
  EXPECT_EQ(ZoneBand(t, kZoneLeft, 200), (Rect{0, 0, 200, 600}));
  EXPECT_EQ(ZoneBand(t, kZoneTop, 150), (Rect{0, 0, 800, 150}));
  EXPECT_EQ(ZoneBand(t, kZoneRight, 200), (Rect{600, 0, 800, 600}));
  EXPECT_EQ(ZoneBand(t, kZoneBottom, 1000), (Rect{0, 300, 800, 600}));
  EXPECT_EQ(ZoneBand(t, kZoneCentre, 50), t);
  EXPECT_EQ(ZoneBand(t, kZoneNone, 50), Rect{});
  EXPECT_EQ(ZoneBand(t, kZoneLeft, -5), (Rect{0, 0, 0, 600}));
}

TEST(DockRules, MarkersAtTheEdgesAndADiamondOverTheTarget) {
  Rect frame{0, 0, 1000, 800}, target{200, 100, 600, 500};
  MarkerLayout m = LayOutMarkers(frame, target, kArmsAll);
  EXPECT_EQ(m.outer[kZoneLeft], (Rect{8, 384, 40, 416}));
  EXPECT_EQ(m.outer[kZoneTop], (Rect{484, 8, 516, 40}));
  EXPECT_EQ(m.outer[kZoneRight], (Rect{960, 384, 992, 416}));
  EXPECT_EQ(m.outer[kZoneBottom], (Rect{484, 760, 516, 792}));
  EXPECT_EQ(m.diamond[kZoneCentre], (Rect{384, 284, 416, 316}));
  EXPECT_EQ(m.diamond[kZoneLeft], (Rect{350, 284, 382, 316}));
  EXPECT_EQ(m.diamond[kZoneBottom], (Rect{384, 318, 416, 350}));
  // Hits: each marker's own zone; the gap between arms and the rest nothing.
  struct Case { int x, y; bool outer; DropZone zone; } cases[] = {
      {20, 400, true, kZoneLeft},    {500, 20, true, kZoneTop},       {980, 400, true, kZoneRight},
      {500, 780, true, kZoneBottom}, {400, 300, false, kZoneCentre},  {360, 300, false, kZoneLeft},
      {400, 270, false, kZoneTop},   {440, 300, false, kZoneRight},   {400, 330, false, kZoneBottom},
      {383, 300, false, kZoneNone},  {600, 600, false, kZoneNone},    {41, 400, false, kZoneNone},
  };
  for (const Case& c : cases) {
    MarkerHit h = HitMarker(m, c.x, c.y);
    EXPECT_EQ(h.zone, c.zone) << c.x << "," << c.y;
    if (c.zone != kZoneNone) EXPECT_EQ(h.outer, c.outer) << c.x << "," << c.y;
  }
  // Only the arms asked for; none without a target.
  m = LayOutMarkers(frame, target, kArmCentre | kArmTop | kArmBottom);
  EXPECT_TRUE(m.diamond[kZoneLeft].Empty());
  EXPECT_EQ(HitMarker(m, 360, 300).zone, kZoneNone);
  EXPECT_EQ(HitMarker(m, 400, 270).zone, kZoneTop);
  m = LayOutMarkers(frame, Rect{}, kArmsAll);
  for (const Rect& r : m.diamond) EXPECT_TRUE(r.Empty());
  // A diamond over an outer marker wins the hit.
  m = LayOutMarkers(frame, Rect{0, 300, 80, 500}, kArmsAll);
  EXPECT_FALSE(HitMarker(m, 40, 400).outer);
}

TEST(DockRules, AFloatingWindowOpensWhollyOnTheScreen) {
  const Rect work{0, 0, 1280, 994};  // the screen above a task bar
  struct Case { Rect window, want; } cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},      // inside: kept
      {{1100, 200, 1400, 400}, {980, 200, 1280, 400}},   // off the right: moved in
      {{-50, -30, 250, 170}, {0, 0, 300, 200}},          // off the top left
      {{500, 900, 800, 1100}, {500, 794, 800, 994}},     // below the work area
      {{-400, 700, 1500, 900}, {0, 700, 1280, 900}},     // wider than the screen: shrunk to it
      {{10, -2000, 300, 2000}, {10, 0, 300, 994}},       // taller
  };
  for (const Case& c : cases) EXPECT_EQ(KeepInside(c.window, work), c.want) << c.window.left << "," << c.window.top;
  const Rect w{5, 5, 50, 50};
  EXPECT_EQ(KeepInside(w, Rect{}), w);  // no work area known
}
