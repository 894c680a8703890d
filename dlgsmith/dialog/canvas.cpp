/*
 * Converts between a form's dialog units and the pixels of its scrolled preview, and lays out
 * child rectangles when their container changes size. MakeCanvasLayout takes a snapshot of the
 * form's sizes, so a changed form needs a new layout before DialogHandleDragSize measures a drag
 * against it. The anchor and minimum-size helpers work on values and keep no state between calls.
 */
#include "dlgsmith/dialog/canvas.h"

#include <algorithm>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/preview.h"

namespace dlg {

CanvasLayout MakeCanvasLayout(const DialogForm& form, int32_t scrollX, int32_t scrollY) {
  CanvasLayout l;
  l.outerWidth = form.pixelWidth;
  l.outerHeight = form.pixelHeight;
  l.clientWidth = form.ToPixelX(form.cx);
  l.clientHeight = form.ToPixelY(form.cy);
  l.scrollX = scrollX;
  l.scrollY = scrollY;
  return l;
}

void DialogHandleDragSize(const DialogForm& form, const CanvasLayout& layout, int handle, int32_t x, int32_t y,
                          int32_t marginOffset, int32_t& cx, int32_t& cy) {
  // The point in content coordinates, less the preview's corner and frame.
  const int32_t fw = layout.outerWidth - layout.clientWidth, fh = layout.outerHeight - layout.clientHeight;
  // The whole frame width comes off, left and right together, since the point is measured at the
  // outer right edge: with outer width 306, client width 300 and no scroll, x = 316 gives 316 - 10
  // - 6 = 300.
  const int32_t px = x + layout.scrollX - CanvasLayout::kOffset - fw;
  const int32_t py = y + layout.scrollY - CanvasLayout::kOffset - fh;
  DialogResizeStep(form, handle, px, py, marginOffset, cx, cy);
}

AnchorRect Anchored(const AnchorRect& start, int flags, int32_t dw, int32_t dh) {
  AnchorRect r = start;
  if (flags & kAnchorRight) {
    r.right += dw;
    if (!(flags & kAnchorLeft)) r.left += dw;
  }
  if (flags & kAnchorBottom) {
    r.bottom += dh;
    if (!(flags & kAnchorTop)) r.top += dh;
  }
  return r;
}

int WizardAnchor(int controlId) {
  switch (controlId) {
    case 1001: return 15;                          // the list
    case 1010: case 1011: return 6;                // Up, Down
    case 1039: case 1017: case 1018: return 13;    // group box, drop-down lists
    case 1015: case 1016: return 9;                // radio buttons
    case 1081: case 1098: case 1: case 2: return 12;  // check box, Recalculate, OK, Cancel
    default: return kAnchorLeft | kAnchorTop;
  }
}

AnchorRect KeepMinimumSize(const AnchorRect& r, int edge, int32_t minWidth, int32_t minHeight) {
  AnchorRect out = r;
  const bool left = edge == 1 || edge == 4 || edge == 7, top = edge == 3 || edge == 4 || edge == 5;
  // With a minimum of 400, right at 600 and the left edge dragged to 350, left goes back to 200.
  if (out.right - out.left < minWidth) {
    if (left) out.left = out.right - minWidth;
    else out.right = out.left + minWidth;
  }
  if (out.bottom - out.top < minHeight) {
    if (top) out.top = out.bottom - minHeight;
    else out.bottom = out.top + minHeight;
  }
  return out;
}

}  // namespace dlg
