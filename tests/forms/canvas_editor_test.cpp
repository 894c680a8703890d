// The canvas window's behaviour without a window system: scroll ranges,
// zoom limits, conversions, cursor choice, and the interaction controller
// fed mouse and key events; and the canvas-replay tool against its
// expected output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_editor.h"

using namespace canvas;

namespace {

// Drives the diagram editor by calling its event handlers directly, then checks rectangles,
// selection, scroll positions and mode. The host answers the editor's questions about keys and
// cursor from plain fields and records the menu it is asked to show, so a test sets those fields
// before it sends the event that reads them. Canvas joins one host, one document and one editor,
// and its helpers send whole gestures in the order press, move, release. State carries over from
// step to step within a test, so later expectations build on earlier moves. The replay tests run
// the separate tool as a process and judge its output and exit status.
class TestHost : public CDiagramEditorHost {
 public:
  // Only Shift and Control can be reported as down; any other key reads as up. Ctrl for mouse
  // events does not come from here but from the flags passed to the handler.
  bool IsKeyDown(unsigned key) override { return (key == kKeyShift && shift) || (key == kKeyControl && ctrl); }
  CPoint CursorPosition() override { return cursor; }
  // Keeps a copy of the items so that a test can look at them after the handler returns. The
  // result 0 stands for a menu closed without a choice, so showing a menu runs no command.
  unsigned TrackMenu(const std::vector<MenuItem>& items, CPoint) override {
    lastMenu = items;
    return 0;
  }
  bool shift = false, ctrl = false;
  CPoint cursor;
  std::vector<MenuItem> lastMenu;
};

struct Canvas {
  // The paper size is set before Create, so the editor computes its first scroll ranges from it.
  // The default paper of 0 x 0 makes the virtual size follow the client area.
  explicit Canvas(int w = 400, int h = 300, int paperW = 0, int paperH = 0) {
    doc.SetVirtualSize(CSize(paperW, paperH));
    editor.SetHost(&host);
    editor.Create(CRect(0, 0, w, h), &doc);
  }
  // Returns the entity so that a test can select it and read its rectangle later. Entities added
  // later lie further back in the index order, and GetAt counts from 0 in that order.
  CDiagramEntity* Add(int l, int t, int r, int b) {
    auto* e = new CDiagramEntity;
    e->SetRect(l, t, r, b);
    doc.Add(e);
    return e;
  }
  // The move carries the left-button flag on top of the caller's flags, as a real drag would.
  // There is a single move straight to the target, so a result depends on the two end points and
  // not on a path between them.
  void Drag(CPoint from, CPoint to, unsigned flags = 0) {
    editor.OnLButtonDown(flags, from);
    editor.OnMouseMove(flags | kMouseLeft, to);
    editor.OnLButtonUp(flags, to);
  }
  // Sends no mouse move at all, which lets tests tell a plain click from a drag of zero or more
  // pixels.
  void Click(CPoint p, unsigned flags = 0) {
    editor.OnLButtonDown(flags, p);
    editor.OnLButtonUp(flags, p);
  }
  // The modifiers live in the host only while OnKeyDown runs and are cleared afterwards. Without
  // that reset a later key or mouse event in the same test would still see Shift or Ctrl held.
  void Key(unsigned key, bool shift = false, bool ctrl = false) {
    host.shift = shift;
    host.ctrl = ctrl;
    editor.OnKeyDown(key);
    host.shift = host.ctrl = false;
  }
  // The editor holds the addresses of host and doc, so it is declared last: members are destroyed
  // in reverse order, and the editor goes before the two objects it points to.
  TestHost host;
  CDiagramEntityContainer doc;
  CDiagramEditor editor;
};

}  // namespace

TEST(CanvasWindow, ScrollRangesFollowPaperAndZoom) {
  Canvas c(400, 300, 1000, 800);
  EXPECT_TRUE(c.editor.HScroll().present);
  EXPECT_TRUE(c.editor.VScroll().present);
  EXPECT_EQ(1000, c.editor.HScroll().max);
  EXPECT_EQ(800, c.editor.VScroll().max);
  EXPECT_EQ(400, c.editor.HScroll().page);
  EXPECT_EQ(300, c.editor.VScroll().page);
  // At a quarter the paper measures 250 x 200 on screen, which fits in the 400 x 300 client area,
  // so both bars must go.
  c.editor.SetZoom(0.25);
  EXPECT_FALSE(c.editor.HScroll().present);
  EXPECT_FALSE(c.editor.VScroll().present);
  // A paper of 0 x 0 follows the client area: no scroll bars.
  Canvas follow(400, 300);
  EXPECT_EQ(CSize(400, 300), follow.editor.GetVirtualSize());
  EXPECT_FALSE(follow.editor.HScroll().present);
  follow.editor.OnSize(500, 200);
  EXPECT_EQ(CSize(500, 200), follow.editor.GetVirtualSize());
}

TEST(CanvasWindow, ScrollPositions) {
  Canvas c(400, 300, 1000, 800);
  c.editor.SetHScrollPos(-5);
  EXPECT_EQ(0, c.editor.HScroll().pos);
  // The page step equals the client width, so from 0 it lands on 400. The negative position just
  // before was raised to 0 and not stored.
  c.editor.OnHScroll(3, 0);  // page right
  EXPECT_EQ(400, c.editor.HScroll().pos);
  c.editor.OnHScroll(7, 0);  // to the end: the range less the page
  // The last position counts the range's end as inclusive: 1000 - 400 + 1 = 601.
  EXPECT_EQ(601, c.editor.HScroll().pos);
  c.editor.OnVScroll(5, 120);  // thumb
  EXPECT_EQ(120, c.editor.VScroll().pos);
  // Conversions take the scroll position and the zoom.
  CPoint p(10, 10);
  c.editor.ScreenToVirtual(p);
  // Screen to virtual adds the scroll position and then divides by the zoom: (10 + 601) / 1 = 611
  // and (10 + 120) / 1 = 130.
  EXPECT_EQ(CPoint(611, 130), p);
  c.editor.SetZoom(2);
  c.editor.SetHScrollPos(6);
  c.editor.SetVScrollPos(10);
  CRect r(30, 20, 10, 40);  // normalised first
  c.editor.VirtualToScreenRect(r);
  // The inverse multiplies by the zoom before it takes the scroll position off. The normalised
  // rectangle is 10, 20, 30, 40; doubled it is 20, 40, 60, 80, and less 6 across and 10 down it
  // gives 14, 30, 54, 70.
  EXPECT_EQ(CRect(14, 30, 54, 70), r);
}

TEST(CanvasWindow, ZoomIsClampedAboveZero) {
  Canvas c;
  // Values above 10 are cut to 10, while zero and negative ones are raised to the least zoom. A
  // value inside the limits, or equal to the upper one, passes unchanged.
  struct Case { double in, out; } cases[] = {{20, 10}, {-1, CDiagramEditor::kLeastZoom}, {0, CDiagramEditor::kLeastZoom},
                                             {1.5, 1.5}, {10, 10}};
  for (const Case& z : cases) {
    c.editor.SetZoom(z.in);
    EXPECT_DOUBLE_EQ(z.out, c.editor.GetZoom()) << z.in;
  }
  // The lower limit itself may not become zero either, since the conversions divide by the zoom.
  c.editor.SetZoomMin(0);
  EXPECT_GT(c.editor.GetZoomMin(), 0);
  // The keypad's minus key at the least zoom stays there; the conversions work.
  c.editor.SetZoom(0);
  c.Key(kKeySubtract);
  EXPECT_GT(c.editor.GetZoom(), 0);
  CPoint p(5, 5);
  c.editor.ScreenToVirtual(p);
  // The least zoom is 0.01, so 5 screen pixels stand for 5 / 0.01 = 500 virtual units. A zero zoom
  // would have made this a division by zero.
  EXPECT_EQ(CPoint(500, 500), p);
}

TEST(CanvasWindow, Snap) {
  Canvas c;
  // The grid step is 8 and a value goes to the nearest multiple, with the exact middle going up:
  // 12 lies halfway between 8 and 16 and gives 16, while 11 gives 8. In the same way 4 gives 8 and
  // 3 gives 0.
  struct Case { int in, out; } cases[] = {{13, 16}, {12, 16}, {11, 8}, {0, 0}, {4, 8}, {3, 0}};
  for (const Case& s : cases) EXPECT_EQ(s.out, c.editor.SnapX(s.in)) << s.in;
}

TEST(CanvasWindow, PanCursorAndWheel) {
  Canvas c(400, 300, 1000, 800);
  c.editor.OnMButtonDown(0, CPoint(100, 100));
  ASSERT_TRUE(c.editor.IsPanning());
  // The cursor depends on the offset from the point where the middle button went down, here (100,
  // 100). An offset of 10 to the right is still too small to count as sideways, so it shows the
  // vertical arrow; 20 counts. When both axes count, equal signs give one diagonal and opposite
  // signs the other.
  struct Case { CPoint at; Cursor cursor; } cases[] = {
      {{110, 100}, Cursor::kSizeNS},  {{120, 100}, Cursor::kSizeWE},   {{120, 120}, Cursor::kSizeNWSE},
      {{80, 120}, Cursor::kSizeNESW}, {{80, 80}, Cursor::kSizeNWSE},   {{120, 80}, Cursor::kSizeNESW},
  };
  for (const Case& k : cases) {
    c.host.cursor = k.at;
    EXPECT_EQ(k.cursor, c.editor.ChooseCursor()) << k.at.x << "," << k.at.y;
  }
  c.host.cursor = CPoint(100 + 64, 100 + 32);
  // The timer does the panning, not the mouse move. Each tick scrolls by a sixteenth of the
  // offset: 64 / 16 = 4 across and 32 / 16 = 2 down.
  c.editor.OnTimer(c.editor.GetPanTimer());
  EXPECT_EQ(4, c.editor.HScroll().pos);
  EXPECT_EQ(2, c.editor.VScroll().pos);
  c.Key(kKeyEscape);
  EXPECT_FALSE(c.editor.IsPanning());
  c.editor.SetVScrollPos(50);
  // The accumulator is static and so shared by all editors in the process. It is zeroed here so
  // that a remainder from elsewhere cannot shift the count.
  CDiagramEditor::s_wheelAccumulator = 0;
  c.editor.OnMouseWheel(0, -60, CPoint());
  // Half a notch is only stored. The second -60 brings the sum to -120, one full notch, and the
  // view moves one step down to 51.
  EXPECT_EQ(50, c.editor.VScroll().pos);
  c.editor.OnMouseWheel(0, -60, CPoint());
  EXPECT_EQ(51, c.editor.VScroll().pos);
  c.editor.OnMouseWheel(0, 120, CPoint());
  EXPECT_EQ(50, c.editor.VScroll().pos);
}

TEST(CanvasWindow, HandleCursorOfSelectedObjects) {
  Canvas c;
  CDiagramEntity* e = c.Add(100, 100, 200, 160);
  c.host.cursor = CPoint(200, 160);
  // The point is exactly the entity's bottom-right corner, yet handles count only on a selected
  // entity. After Select(1) the same point gives the diagonal arrow.
  EXPECT_EQ(Cursor::kNone, c.editor.ChooseCursor());  // not selected
  e->Select(1);
  EXPECT_EQ(Cursor::kSizeNWSE, c.editor.ChooseCursor());
  c.host.cursor = CPoint(150, 100);
  EXPECT_EQ(Cursor::kSizeNS, c.editor.ChooseCursor());
  c.editor.StartDrawing(new CDiagramEntity);
  // Drawing mode wins over the handle that still lies under the cursor.
  EXPECT_EQ(Cursor::kCross, c.editor.ChooseCursor());
}

TEST(CanvasWindow, SaveGivesPaperAndObjectLines) {
  Canvas c(400, 300, 640, 480);
  c.Add(10, 20, 110, 70);
  c.Add(1, 2, 3, 4);
  c.doc.SetModified(true);
  std::vector<std::u16string> lines;
  c.editor.Save(lines);
  // One line for the paper comes first, then one for each object in document order. Saving also
  // clears the modified flag, which was set by hand above so that the change can be seen.
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(u"paper:640,480;", lines[0]);
  EXPECT_EQ(u"basic:10.000000,20.000000,110.000000,70.000000,,,0;", lines[1]);
  EXPECT_FALSE(c.doc.IsModified());
}

TEST(CanvasInteraction, ClicksAndDrags) {
  Canvas c;
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  CDiagramEntity* b = c.Add(100, 10, 140, 30);
  a->Select(1);
  b->Select(1);
  // Two selected: a drag on either body moves both, keeping their distance.
  c.Drag(CPoint(20, 20), CPoint(25, 40));
  EXPECT_EQ(CRect(15, 30, 55, 50), a->GetRect());
  EXPECT_EQ(CRect(105, 30, 145, 50), b->GetRect());
  EXPECT_TRUE(c.doc.IsModified());
  // A click on empty paper unselects; one on an unselected object selects
  // only it.
  c.Click(CPoint(300, 250));
  EXPECT_EQ(0, c.doc.GetSelectedCount());
  a->Select(1);
  c.Click(CPoint(120, 40));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // Ctrl toggles and never drags, also on a handle.
  c.Drag(CPoint(30, 40), CPoint(60, 60), kMouseControl);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(CRect(15, 30, 55, 50), a->GetRect());
  c.Click(CPoint(55, 50), kMouseControl);  // bottom-right handle of a
  EXPECT_FALSE(a->IsSelected());
  // Resizing by the bottom-right handle.
  c.Drag(CPoint(145, 50), CPoint(160, 70));
  EXPECT_EQ(CRect(105, 30, 160, 70), b->GetRect());
}

TEST(CanvasInteraction, RubberBand) {
  Canvas c;
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  CDiagramEntity* b = c.Add(100, 10, 140, 30);
  c.Drag(CPoint(200, 200), CPoint(300, 250));
  EXPECT_EQ(0, c.doc.GetSelectedCount());
  // The band from (0, 0) to (60, 60) covers a, which ends at 50, but stops short of b, which
  // starts at 100.
  c.Drag(CPoint(0, 0), CPoint(60, 60));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  // Without movement: the square around the point, from (x-1, y-1) to (x+1, y+1).
  c.Click(CPoint(70, 70));
  // The point lies one pixel outside b's corner at (140, 30). The square runs from (140, 30) to
  // (142, 32) and so just touches it, which shows that touching is enough and the object need not
  // lie inside.
  c.Click(CPoint(141, 31));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
}

TEST(CanvasInteraction, SnapOnRelease) {
  Canvas c;
  CDiagramEntity* a = c.Add(0, 0, 20, 20);
  c.editor.SetSnapToGrid(true);
  c.editor.OnLButtonDown(0, CPoint(5, 5));
  c.editor.SetSnapToGrid(false);  // moving without snapping ...
  c.editor.OnMouseMove(kMouseLeft, CPoint(18, 5));
  // The pointer moved from 5 to 18, so the unsnapped left edge is 13. It is off the grid, which
  // gives the release something to correct.
  EXPECT_EQ(13, a->GetRect().left);
  c.editor.SetSnapToGrid(true);  // ... the release snaps
  c.editor.OnLButtonUp(0, CPoint(18, 5));
  // The left edge 13 goes to 16 and the whole rectangle moves with it, so the width stays 20 and
  // the right edge is 36, which is no multiple of 8.
  EXPECT_EQ(CRect(16, 0, 36, 20), a->GetRect());
  // Resizing snaps only the dragged handle's edges.
  c.Drag(CPoint(36, 20), CPoint(45, 27));
  // The right edge 45 goes to 48 and the bottom edge 27 to 24. Left and top belong to no dragged
  // handle and stay at 16 and 0.
  EXPECT_EQ(CRect(16, 0, 48, 24), a->GetRect());
}

TEST(CanvasInteraction, RestraintStopsAtThePaper) {
  Canvas c(400, 300, 200, 100);
  c.editor.SetRestraints(RestraintPaper);
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  CDiagramEntity* b = c.Add(60, 10, 70, 30);
  a->Select(1);
  b->Select(1);
  // The pointer asks for 370 to the right, but b's right edge at 70 has only 130 left before the
  // paper ends at 200. The whole selection is held to that step, so a moves from 10 to 140 and the
  // gap between them is kept.
  c.Drag(CPoint(20, 20), CPoint(390, 20));
  EXPECT_EQ(200, b->GetRect().right);
  EXPECT_EQ(CRect(140, 10, 180, 30), a->GetRect());
  // Drawing mode outside the area creates nothing.
  c.editor.StartDrawing(new CDiagramEntity);
  c.Click(CPoint(250, 50));
  EXPECT_EQ(2, c.doc.GetSize());
  // The refused click also ends drawing mode, so the next press acts as a normal one.
  EXPECT_EQ(ModeIdle, c.editor.GetInteractMode());
}

TEST(CanvasInteraction, DrawingMode) {
  Canvas c;
  c.editor.StartDrawing(new CDiagramEntity);
  c.editor.OnLButtonDown(0, CPoint(30, 40));
  ASSERT_EQ(1, c.doc.GetSize());
  // The press already adds the new entity, one unit wide and high, and selects it. The following
  // move then sizes it by its bottom-right corner, so the start point stays fixed.
  EXPECT_EQ(CRect(30, 40, 31, 41), c.doc.GetAt(0)->GetRect());
  EXPECT_TRUE(c.doc.GetAt(0)->IsSelected());
  c.editor.OnMouseMove(kMouseLeft, CPoint(80, 60));
  c.editor.OnLButtonUp(0, CPoint(80, 60));
  EXPECT_EQ(CRect(30, 40, 80, 60), c.doc.GetAt(0)->GetRect());
  EXPECT_EQ(ModeIdle, c.editor.GetInteractMode());
  c.editor.SetKeepDrawing(true);
  c.editor.StartDrawing(new CDiagramEntity);
  c.Click(CPoint(100, 100));
  // With keep-drawing on, finishing one object leaves the mode active for the next. Without it the
  // first half of the test went back to idle.
  EXPECT_EQ(ModeDrawing, c.editor.GetInteractMode());
}

// A plain arrow moves the entity, and Shift with an arrow moves its right or bottom edge. In the
// snapped move the left edge goes 10 + 8 = 18 to 16, and the top edge, though not moved, goes from
// 10 to 8. In the snapped resize the bottom goes 30 + 8 = 38 to 40 and the right edge 50 to 48.
TEST(CanvasInteraction, ArrowSteps) {
  struct Case {
    bool snap;
    double zoom;
    unsigned key;
    bool shift;
    CRect expected;
  } cases[] = {
      {false, 1, kKeyRight, false, {11, 10, 51, 30}},
      {false, 1, kKeyUp, false, {10, 9, 50, 29}},
      {false, 0.5, kKeyLeft, false, {8, 10, 48, 30}},   // 1 / zoom
      {false, 4, kKeyDown, false, {10, 11, 50, 31}},    // at least 1
      {true, 1, kKeyRight, false, {16, 8, 56, 28}},     // the grid, snapped
      {true, 1, kKeyDown, true, {10, 10, 48, 40}},      // resize: right and bottom snap
      {false, 1, kKeyLeft, true, {10, 10, 49, 30}},
  };
  for (const Case& k : cases) {
    Canvas c;
    CDiagramEntity* a = c.Add(10, 10, 50, 30);
    a->Select(1);
    c.editor.SetSnapToGrid(k.snap);
    c.editor.SetZoom(k.zoom);
    c.Key(k.key, k.shift);
    EXPECT_EQ(k.expected, a->GetRect()) << k.key << " snap " << k.snap << " zoom " << k.zoom;
    EXPECT_TRUE(c.doc.IsModified());
  }
}

TEST(CanvasInteraction, AlignmentTakesTheLastSelected) {
  struct Case {
    // A pointer to member lets one loop run the different commands, since they share the same
    // signature. Columns a and b are the rectangles expected afterwards, and b repeats its
    // starting values because the reference object never changes.
    void (CDiagramEditor::*op)();
    CRect a, b;
  } cases[] = {
      {&CDiagramEditor::AlignLeft, {100, 10, 140, 30}, {100, 50, 120, 90}},
      {&CDiagramEditor::AlignRight, {80, 10, 120, 30}, {100, 50, 120, 90}},
      {&CDiagramEditor::AlignTop, {10, 50, 50, 70}, {100, 50, 120, 90}},
      {&CDiagramEditor::AlignBottom, {10, 70, 50, 90}, {100, 50, 120, 90}},
      {&CDiagramEditor::MakeSameSize, {10, 10, 30, 50}, {100, 50, 120, 90}},
  };
  for (const Case& k : cases) {
    // A fresh canvas for each row, since the commands change the rectangles the next row starts
    // from.
    Canvas c;
    CDiagramEntity* a = c.Add(10, 10, 50, 30);
    CDiagramEntity* b = c.Add(100, 50, 120, 90);
    a->Select(1);
    (c.editor.*k.op)();  // one selected: nothing
    EXPECT_EQ(CRect(10, 10, 50, 30), a->GetRect());
    // The reference is b, selected after a. AlignRight, for example, puts a's right edge at 120
    // and keeps its width of 40, so its left edge becomes 80; MakeSameSize gives a the size 20 x
    // 40 at its old corner.
    b->Select(1);
    (c.editor.*k.op)();
    EXPECT_EQ(k.a, a->GetRect());
    EXPECT_EQ(k.b, b->GetRect());
  }
}

TEST(CanvasInteraction, CutAndUndoTwice) {
  Canvas c;
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  c.Add(100, 10, 140, 30);
  a->Select(1);
  // Shift+Delete is cut: the object leaves the document and one copy goes to the clipboard, which
  // the paste count shows.
  c.Key(kKeyDelete, true);
  EXPECT_EQ(1, c.doc.GetSize());
  EXPECT_EQ(1, c.doc.GetPasteCount());
  c.Key('Z', false, true);
  EXPECT_EQ(2, c.doc.GetSize());
  c.Key('Z', false, true);  // the cut took two snapshots of one state
  EXPECT_EQ(2, c.doc.GetSize());
  c.Key('Z', false, true);  // history empty
  EXPECT_EQ(2, c.doc.GetSize());
  // Paste lies 10 right of and below the cut object, selected.
  c.Key(kKeyInsert, true);
  // The undo steps brought back the document but left the clipboard filled, so the paste adds a
  // third object at the end of the order.
  ASSERT_EQ(3, c.doc.GetSize());
  EXPECT_EQ(CRect(20, 20, 60, 40), c.doc.GetAt(2)->GetRect());
}

TEST(CanvasInteraction, KeysAndMenus) {
  Canvas c;
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  CDiagramEntity* b = c.Add(100, 10, 140, 30);
  a->Select(1);
  b->Select(1);
  // Changing the order works on a single selected object. The same key moves a from index 0 to 1
  // further down, once b has been unselected.
  c.Key(kKeyPageUp);  // two selected: nothing
  EXPECT_EQ(a, c.doc.GetAt(0));
  // The menu opens on the release of the right button. Over empty paper it is the canvas menu with
  // 6 items, and the selection decides which of them are enabled.
  c.editor.OnRButtonUp(0, CPoint(300, 200));
  ASSERT_EQ(6u, c.host.lastMenu.size());
  EXPECT_TRUE(c.host.lastMenu[4].enabled);   // Group
  EXPECT_FALSE(c.host.lastMenu[2].enabled);  // Paste: nothing copied
  b->Select(0);
  c.editor.OnRButtonUp(0, CPoint(300, 200));
  EXPECT_FALSE(c.host.lastMenu[4].enabled);
  EXPECT_FALSE(c.host.lastMenu[5].enabled);
  // One selected under the mouse: the object's own menu.
  c.editor.OnRButtonUp(0, CPoint(20, 20));
  ASSERT_EQ(10u, c.host.lastMenu.size());
  c.Key(kKeyPageUp);
  EXPECT_EQ(a, c.doc.GetAt(1));
  c.Key(kKeyInsert);  // duplicate: the copy 10 and 10 away, the source unselected
  ASSERT_EQ(3, c.doc.GetSize());
  EXPECT_EQ(CRect(20, 20, 60, 40), c.doc.GetAt(2)->GetRect());
  EXPECT_FALSE(a->IsSelected());
  // Ctrl+A takes in the two objects and the copy, so the Delete after it empties the document.
  c.Key('A', false, true);
  EXPECT_EQ(3, c.doc.GetSelectedCount());
  c.Key(kKeyDelete);
  EXPECT_EQ(0, c.doc.GetSize());
  // With every keyboard flag clear nothing happens.
  c.Add(0, 0, 5, 5)->Select(1);
  c.editor.SetKeyboardFlags(0);
  c.Key(kKeyDelete);
  EXPECT_EQ(1, c.doc.GetSize());
}

TEST(CanvasInteraction, RightButtonSelectsTheObjectUnderIt) {
  Canvas c;
  CDiagramEntity* a = c.Add(10, 10, 50, 30);
  CDiagramEntity* b = c.Add(20, 20, 60, 40);
  // Both rectangles contain (25, 25). Only b is selected, so the object added later counts as the
  // one on top.
  c.editor.OnRButtonDown(0, CPoint(25, 25));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  a->Select(1);
  c.editor.OnRButtonDown(0, CPoint(25, 25));  // only selected objects there: kept
  EXPECT_EQ(2, c.doc.GetSelectedCount());
}

TEST(CanvasReplay, ScriptsGiveTheirExpectedCanvas) {
  for (const char* name : {"snap_select_cut", "drawing_restraint"}) {
    std::string base = std::string(REPLAY_SCRIPTS) + "/" + name;
    std::string command = std::string(CANVAS_REPLAY) + " " + base + ".txt";
    // Reads the tool's standard output through a pipe until fread gives 0, and only then calls
    // pclose, whose result is the exit status. The two paths are macros that the build must
    // define.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(0, pclose(pipe));
    // Opened in binary so that line ends are compared byte for byte. The tool has to reproduce the
    // expected text exactly, including its last line break.
    std::ifstream expected(base + ".expected", std::ios::binary);
    std::stringstream want;
    want << expected.rdbuf();
    EXPECT_EQ(want.str(), out) << name;
  }
}

TEST(CanvasReplay, BadScriptsFail) {
  std::string path = "scratch_bad_replay.txt";
  // The stream is a temporary, so it is closed at the end of this statement and the line is on
  // disk before the tool starts.
  std::ofstream(path) << "object 1 2 3\n";
  std::string command = std::string(CANVAS_REPLAY) + " " + path + " 2>/dev/null";
  // The tool must report failure by its exit status for a malformed line as well as for a file
  // that does not exist. Its error text is discarded to keep the test output readable.
  EXPECT_NE(0, system(command.c_str()));
  command = std::string(CANVAS_REPLAY) + " no-such-file.txt 2>/dev/null";
  EXPECT_NE(0, system(command.c_str()));
}
