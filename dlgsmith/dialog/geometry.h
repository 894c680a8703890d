// The editor's geometry of a control: its shown height, hit tests, the
// selection frame with its eight handles, and which directions it can be
// resized in. Plain arithmetic on the control's dialog-unit and pixel
// rectangles; the preview's measured client height comes in through
// ControlEditState.
#pragma once

#include <cstdint>

#include "dlgsmith/dialog/controls.h"

namespace dlg {

// Handle codes of a hit test: 0..7 clockwise from the top-left corner,
// 10 inside (move), 11 the drop-down button of a combo box, -1 nothing.
enum HandleCode : int { kHandleNone = -1, kHandleInside = 10, kHandleDropButton = 11 };

// Width of a combo box's drop-down button in pixels (the vertical scroll
// bar width of the standard metrics).
constexpr int32_t kDropButtonWidth = 17;

bool IsDropDownCombo(const Control& c);
// Height shown on the dialog: 13 DU for a drop-down combo box, else cy.
int32_t DisplayHeightDU(const Control& c);
// The shown height in pixels (a drop-down combo box: its field).
int32_t DisplayHeightPixels(const Control& c);
// Height used for layout in pixels: 21 for every combo box, else the pixel cy.
int32_t LayoutHeightPixels(const Control& c);
// (x, y, x + cx, y + shown height) in dialog units.
DuRect DisplayRect(const Control& c);
DuRect DialogRect(const Control& c);
DuRect PixelRect(const Control& c);

bool CanResizeWidth(const Control& c);
bool CanResizeHeight(const Control& c);
bool ShowsFixedHandles(const Control& c);
// Pictures showing an icon or a bitmap keep their pixel size.
bool HasImage(const Control& c);

// The control's own test of a pixel point of the canvas.
bool ControlHitTest(const Control& c, int32_t x, int32_t y);
bool IsOnDropButton(const Control& c, int32_t x, int32_t y);

// Recomputes the pixel rectangle on the dialog-unit grid, the frame and the
// handle rectangles.
void UpdateHandleRects(Control& c);
// Whether a handle can be used (the control resizes in its directions).
bool HandleUsable(const Control& c, int handle);
// Handle code under a pixel point (after UpdateHandleRects).
int HitTestHandles(const Control& c, int32_t x, int32_t y);

// Edge flags that a handle moves (0x10 left, 0x20 top, 0x40 right, 0x80 bottom).
uint8_t HandleEdges(int handle);

bool PointIn(const DuRect& r, int32_t x, int32_t y);

}  // namespace dlg
