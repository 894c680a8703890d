// Where the dialog lies on the dialog editor's canvas: the preview window
// (frame and client area) starts 10 pixels into the canvas's content, the
// content scrolls under the canvas's client area, and the dialog's own
// handles resize it. Pixel arithmetic only; the window layer paints and
// feeds mouse points through it.
#pragma once

#include <cstdint>

namespace dlg {

class DialogForm;

struct CanvasLayout {
  static constexpr int32_t kOffset = 10;   // content offset of the preview's outer corner
  static constexpr int32_t kSpare = 8;     // room right of and below the dialog's handles
  int32_t outerWidth = 0, outerHeight = 0;    // the preview window's size (frame included)
  int32_t clientWidth = 0, clientHeight = 0;  // the dialog's client size in pixels
  int32_t scrollX = 0, scrollY = 0;

  // Frame widths: left (= right = bottom) and top (caption included).
  int32_t FrameLeft() const { return (outerWidth - clientWidth) / 2; }
  int32_t FrameTop() const { return outerHeight - clientHeight - FrameLeft(); }
  // The dialog's client origin in the canvas's client coordinates.
  int32_t OriginX() const { return kOffset + FrameLeft() - scrollX; }
  int32_t OriginY() const { return kOffset + FrameTop() - scrollY; }
  // The content's size: the preview, its handles and some room.
  int32_t ContentWidth() const { return outerWidth + 2 * kOffset + kSpare; }
  int32_t ContentHeight() const { return outerHeight + 2 * kOffset + kSpare; }
};

// The layout of a form's preview at a scroll position.
CanvasLayout MakeCanvasLayout(const DialogForm& form, int32_t scrollX, int32_t scrollY);

// The dialog's size in dialog units while its handle 3 (right), 4 (corner)
// or 5 (bottom) is dragged to a point of the canvas's client area: the
// point less the frame gives the client size, limited by the right-most and
// bottom-most control plus the margin offset.
void DialogHandleDragSize(const DialogForm& form, const CanvasLayout& layout, int handle, int32_t x, int32_t y,
                          int32_t marginOffset, int32_t& cx, int32_t& cy);

// Anchored re-layout of a resizable dialog's children. Flags: 1 left, 2 top,
// 4 right, 8 bottom. Anchored on both sides a child stretches with the
// container's change of size, on the far side only it moves with it, else
// it stays.
enum : int { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };
struct AnchorRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const AnchorRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
AnchorRect Anchored(const AnchorRect& start, int flags, int32_t dw, int32_t dh);

// The tab order wizard's anchors by control ID: the list stretches, Up and
// Down follow the right edge, the group box and the drop-down lists stretch
// across and follow the bottom, the radio buttons follow the bottom, the
// check box, Recalculate, OK and Cancel follow the bottom right.
int WizardAnchor(int controlId);
// The wizard's smallest size in pixels while it is resized by its frame.
constexpr int32_t kWizardMinWidth = 400, kWizardMinHeight = 300;
// A sizing rectangle (left, top, right, bottom) kept at the minimum: the
// dragged edge (WMSZ_ code: 1 left, 2 right, 3 top, 4 top-left, 5 top-right,
// 6 bottom, 7 bottom-left, 8 bottom-right) gives way.
AnchorRect KeepMinimumSize(const AnchorRect& r, int edge, int32_t minWidth, int32_t minHeight);

}  // namespace dlg
