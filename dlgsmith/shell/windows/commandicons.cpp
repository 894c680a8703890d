/*
 * Paints one small picture per command number from boxes, lines and simple shapes at offsets from
 * x and y. DrawCommandIcon first settles the colours for the enabled or disabled state, then a
 * switch picks the shapes; the helpers take finished colours and know nothing of the state. Later
 * shapes cover earlier ones, so the order of the calls is part of each picture.
 */
#include "dlgsmith/shell/windows/commandicons.h"

#include <initializer_list>

namespace dlg {

namespace {

// Selects a new pen for as long as the object lives. The destructor puts the old pen back before
// deleting its own, since a GDI object must not be deleted while selected. A copy would delete the
// same pen twice, so use it only as a local.
struct Pen {
  Pen(HDC dc, COLORREF colour, int width = 1) : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)) {
    old_ = SelectObject(dc, pen_);
  }
  ~Pen() {
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

// Right and bottom are exclusive, as in any RECT: from x + 1 to x + 15 the box covers 14 pixels,
// the last at x + 14. The frame is painted over the outermost pixels of the fill.
void Box(HDC dc, int l, int t, int r, int b, COLORREF fill, COLORREF line) {
  HBRUSH brush = CreateSolidBrush(fill);
  RECT rect{l, t, r, b};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  HBRUSH frame = CreateSolidBrush(line);
  FrameRect(dc, &rect, frame);
  DeleteObject(frame);
}

// LineTo leaves out the end point: with a one-pixel pen, a line from x + 5 to x + 11 ends at x +
// 10. The colour comes from the pen selected at the time, so a Pen must be alive in the caller.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A page with a folded corner.
void Page(HDC dc, int x, int y, COLORREF ink, COLORREF paper) {
  Box(dc, x + 3, y + 1, x + 13, y + 15, paper, ink);
  Pen pen(dc, ink);
  Line(dc, x + 9, y + 1, x + 12, y + 4);
}

void Arrow(HDC dc, int x, int y, bool left, COLORREF ink) {
  Pen pen(dc, ink, 2);
  Arc(dc, x + 2, y + 4, x + 14, y + 15, left ? x + 14 : x + 2, y + 10, left ? x + 2 : x + 14, y + 10);
  POINT head[3];
  // The two heads mirror each other across the 16-pixel width: 1 and 15, 7 and 9, 4 and 12 each
  // add up to 16. Both tips point down, at y + 10.
  if (left) head[0] = {x + 1, y + 6}, head[1] = {x + 7, y + 6}, head[2] = {x + 4, y + 10};
  else head[0] = {x + 15, y + 6}, head[1] = {x + 9, y + 6}, head[2] = {x + 12, y + 10};
  HBRUSH brush = CreateSolidBrush(ink);
  HGDIOBJ old = SelectObject(dc, brush);
  Polygon(dc, head, 3);
  SelectObject(dc, old);
  DeleteObject(brush);
}

}  // namespace

void DrawCommandIcon(HDC dc, int x, int y, int command, bool enabled) {
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF ink = enabled ? RGB(40, 40, 40) : grey;
  const COLORREF paper = enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
  // Disabled, the coloured areas fall back to the button face, leaving mainly grey outlines.
  auto tint = [&](COLORREF c) { return enabled ? c : GetSysColor(COLOR_BTNFACE); };
  switch (command) {
    case 40007:  // New project
      Page(dc, x, y, ink, paper);
      break;
    case 40008: {  // Open
      Box(dc, x + 1, y + 4, x + 15, y + 14, tint(RGB(240, 200, 80)), ink);
      // The tab's lower frame falls on y + 4, the same row as the body's upper frame, so the two
      // shapes join without a double line.
      Box(dc, x + 1, y + 2, x + 7, y + 5, tint(RGB(240, 200, 80)), ink);
      break;
    }
    case 40125:  // Save
      Box(dc, x + 1, y + 1, x + 15, y + 15, tint(RGB(60, 90, 170)), ink);
      Box(dc, x + 4, y + 2, x + 12, y + 7, paper, ink);
      Box(dc, x + 5, y + 10, x + 11, y + 15, tint(RGB(200, 200, 200)), ink);
      break;
    case 40010: {  // Code preview
      Page(dc, x, y, ink, paper);
      // A case that declares a Pen needs its own braces: C++ does not allow a jump to a later
      // label past the initialisation, and the block's end restores the old pen.
      Pen pen(dc, enabled ? RGB(0, 90, 160) : grey);
      for (int row : {5, 8, 11}) Line(dc, x + 5, y + row, x + 11, y + row);
      break;
    }
    case 40001: {  // Cut
      Pen pen(dc, ink);
      Line(dc, x + 4, y + 1, x + 11, y + 10);
      Line(dc, x + 11, y + 1, x + 4, y + 10);
      Ellipse(dc, x + 1, y + 9, x + 7, y + 15);
      Ellipse(dc, x + 9, y + 9, x + 15, y + 15);
      break;
    }
    case 40000:  // Copy
      Box(dc, x + 1, y + 1, x + 10, y + 12, paper, ink);
      // Drawn second so that its paper hides the corner of the sheet behind it.
      Box(dc, x + 6, y + 4, x + 15, y + 15, paper, ink);
      break;
    case 40009:  // Paste
      Box(dc, x + 2, y + 2, x + 13, y + 15, tint(RGB(190, 140, 80)), ink);
      Box(dc, x + 5, y + 1, x + 10, y + 4, tint(RGB(200, 200, 200)), ink);
      Box(dc, x + 7, y + 6, x + 15, y + 15, paper, ink);
      break;
    case 40004:  // Undo
    case 40003:  // Redo
      Arrow(dc, x, y, command == 40004, enabled ? RGB(0, 110, 200) : grey);
      break;
    case 40102:  // Insert a Dialog
      Box(dc, x + 1, y + 2, x + 15, y + 14, paper, ink);
      Box(dc, x + 1, y + 2, x + 15, y + 5, tint(RGB(40, 90, 200)), ink);
      Box(dc, x + 9, y + 10, x + 13, y + 12, tint(RGB(210, 210, 210)), ink);
      break;
    case 40101: {  // Insert a Menu
      Box(dc, x + 1, y + 1, x + 15, y + 4, tint(RGB(210, 210, 210)), ink);
      Box(dc, x + 3, y + 4, x + 12, y + 15, paper, ink);
      Pen pen(dc, ink);
      for (int row : {7, 10, 13}) Line(dc, x + 5, y + row, x + 10, y + row);
      break;
    }
    case 40005: {  // Symbol list
      Pen pen(dc, enabled ? RGB(150, 40, 40) : grey, 2);
      Line(dc, x + 6, y + 2, x + 4, y + 14);
      Line(dc, x + 11, y + 2, x + 9, y + 14);
      Line(dc, x + 2, y + 6, x + 14, y + 6);
      Line(dc, x + 2, y + 10, x + 14, y + 10);
      break;
    }
    case 40128:    // Errors
    case 40130: {  // Messages
      const COLORREF fill = tint(command == 40128 ? RGB(210, 40, 40) : RGB(40, 110, 210));
      HBRUSH brush = CreateSolidBrush(fill);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // The same colour as the fill, so that the disc has no rim.
      Pen pen(dc, fill);
      Ellipse(dc, x + 1, y + 1, x + 15, y + 15);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      // Selected while pen is still alive. Locals end in reverse order, so white gives the DC back
      // to pen, and pen then restores the original.
      Pen white(dc, RGB(255, 255, 255), 2);
      if (command == 40128) {
        Line(dc, x + 5, y + 5, x + 11, y + 11);
        Line(dc, x + 11, y + 5, x + 5, y + 11);
      } else {
        Line(dc, x + 8, y + 7, x + 8, y + 12);
        Line(dc, x + 8, y + 4, x + 8, y + 5);
      }
      break;
    }
    case 40129: {  // Warnings
      POINT triangle[3] = {{x + 8, y + 1}, {x + 15, y + 14}, {x + 1, y + 14}};
      HBRUSH brush = CreateSolidBrush(tint(RGB(240, 190, 30)));
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      Pen pen(dc, ink);
      Polygon(dc, triangle, 3);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      Line(dc, x + 8, y + 5, x + 8, y + 10);
      Line(dc, x + 8, y + 11, x + 8, y + 13);
      break;
    }
    default:
      // A command without a case of its own still gets a plain box.
      Box(dc, x + 3, y + 3, x + 13, y + 13, paper, ink);
      break;
  }
}

}  // namespace dlg
