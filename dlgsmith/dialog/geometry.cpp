/*
 * Works out where a control can be grabbed and what a pixel point on it means. UpdateHandleRects
 * stores the frame and handles in the control's edit state, and HitTestHandles reads them back, so
 * a moved or resized control needs the update first. The resize rules feed HandleUsable, which
 * decides whether a handle counts as hit. Drop-down combo boxes and pictures get their own
 * treatment along the way.
 */
#include "dlgsmith/dialog/geometry.h"

#include "dlgsmith/dialog/dialogform.h"

namespace dlg {

namespace {

bool IsPictureType(const Control& c, int v) {
  return c.GetTypeCode() == kCtlPicture && c.SupportsProperty(159) && c.GetPropertyValue(159) == v;
}

}  // namespace

// Right and bottom edges are outside, so adjoining rectangles never share a point.
bool PointIn(const DuRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool IsDropDownCombo(const Control& c) {
  if (c.GetTypeCode() != kCtlComboBox) return false;
  uint32_t type = c.style & 0x3;
  return type == 0x2 || type == 0x3;
}

int32_t DisplayHeightDU(const Control& c) { return IsDropDownCombo(c) ? 13 : c.cy; }

// Prefers the measured height; a negative one means none is available. Without a form, 13 is used
// unconverted.
int32_t DisplayHeightPixels(const Control& c) {
  if (!IsDropDownCombo(c)) return c.pcy;
  if (c.Edit().previewClientHeight >= 0) return c.Edit().previewClientHeight;
  return c.form ? c.form->ToPixelY(13) : 13;
}

int32_t LayoutHeightPixels(const Control& c) { return c.GetTypeCode() == kCtlComboBox ? 21 : c.pcy; }

DuRect DisplayRect(const Control& c) { return {c.x, c.y, c.x + c.cx, c.y + DisplayHeightDU(c)}; }
DuRect DialogRect(const Control& c) { return {c.x, c.y, c.x + c.cx, c.y + c.cy}; }
DuRect PixelRect(const Control& c) { return {c.px, c.py, c.px + c.pcx, c.py + c.pcy}; }

// The low five bits hold the static control's type, 0x3 for an icon and 0xE for a bitmap.
bool HasImage(const Control& c) {
  if (c.GetTypeCode() != kCtlPicture) return false;
  uint32_t t = c.style & 0x1F;
  return t == 0x3 || t == 0xE;
}

// A drop-down combo box changes width while closed and height while open. An image needs style
// 0x40 to be resizable.
bool CanResizeWidth(const Control& c) {
  switch (c.GetTypeCode()) {
    case kCtlComboBox:
      return IsDropDownCombo(c) ? !c.Edit().listOpen : true;
    case kCtlPicture:
      if (HasImage(c)) return (c.style & 0x40) != 0;
      return (c.style & 0x1F) != 0x11;  // etched vertical line
    default:
      return true;
  }
}

bool CanResizeHeight(const Control& c) {
  switch (c.GetTypeCode()) {
    case kCtlComboBox:
      return IsDropDownCombo(c) ? c.Edit().listOpen : true;
    case kCtlPicture:
      if (HasImage(c)) return (c.style & 0x40) != 0;
      return (c.style & 0x1F) != 0x10;  // etched horizontal line
    default:
      return true;
  }
}

bool ShowsFixedHandles(const Control& c) {
  if (c.GetTypeCode() != kCtlPicture) return true;
  uint32_t t = c.style & 0x1F;
  return t != 0x10 && t != 0x11;
}

bool ControlHitTest(const Control& c, int32_t x, int32_t y) {
  switch (c.GetTypeCode()) {
    case kCtlGroupBox: {
      // Only the frame and the caption band: controls inside stay reachable.
      DuRect inner{c.px + 10, c.py + 14, c.px + c.pcx - 10, c.py + c.pcy - 8};
      return !PointIn(inner, x, y);
    }
    case kCtlComboBox:
      // Points below the field belong to the closed-up list area and don't count.
      return !IsDropDownCombo(c) || y < c.py + DisplayHeightPixels(c);
    case kCtlPicture:
      if (IsPictureType(c, 0)) {
        DuRect inner{c.px + 6, c.py + 6, c.px + c.pcx - 6, c.py + c.pcy - 6};
        return !PointIn(inner, x, y);
      }
      return true;
    default:
      return true;
  }
}

bool IsOnDropButton(const Control& c, int32_t x, int32_t y) {
  if (!IsDropDownCombo(c)) return false;
  DuRect button{c.px + c.pcx - kDropButtonWidth, c.py, c.px + c.pcx, c.py + DisplayHeightPixels(c)};
  return PointIn(button, x, y);
}

void UpdateHandleRects(Control& c) {
  // Image controls keep their pixel size, so theirs isn't recomputed from dialog units.
  if (c.form && !HasImage(c)) c.UpdatePixelRect();
  int32_t x = c.px, y = c.py, w = c.pcx;
  int32_t h = IsDropDownCombo(c) && !c.Edit().listOpen ? DisplayHeightPixels(c) : c.pcy;
  ControlEditState& e = c.Edit();
  e.frame = {x - 6, y - 6, x + w + 6, y + h + 6};
  // Handles lie just outside the control, six pixels wide: at x 100 with width 80, the top middle
  // one spans 137 to 143.
  e.handles[0] = {x - 6, y - 6, x, y};
  e.handles[1] = {x + w / 2 - 3, y - 6, x + w / 2 + 3, y};
  e.handles[2] = {x + w, y - 6, x + w + 6, y};
  e.handles[3] = {x + w, y + h / 2 - 3, x + w + 6, y + h / 2 + 3};
  e.handles[4] = {x + w, y + h, x + w + 6, y + h + 6};
  e.handles[5] = {x + w / 2 - 3, y + h, x + w / 2 + 3, y + h + 6};
  e.handles[6] = {x - 6, y + h, x, y + h + 6};
  e.handles[7] = {x - 6, y + h / 2 - 3, x, y + h / 2 + 3};
}

bool HandleUsable(const Control& c, int handle) {
  bool w = CanResizeWidth(c), h = CanResizeHeight(c);
  switch (handle) {
    case 0: case 2: case 4: case 6: return w && h;
    case 1: case 5: return h;
    case 3: case 7: return w;
    default: return false;
  }
}

int HitTestHandles(const Control& c, int32_t x, int32_t y) {
  const ControlEditState& e = c.Edit();
  if (IsDropDownCombo(c)) {
    // The button lies inside the frame, so it is tested before the frame can claim the point.
    if (IsOnDropButton(c, x, y)) return kHandleDropButton;
    if (!c.Edit().listOpen) {
      if (PointIn(e.handles[3], x, y)) return 3;
      if (PointIn(e.handles[7], x, y)) return 7;
      return PointIn(e.frame, x, y) ? kHandleInside : kHandleNone;
    }
    // With the list open, only the bottom handle responds.
    return PointIn(e.handles[5], x, y) ? 5 : kHandleNone;
  }
  if (!PointIn(e.frame, x, y) || !ControlHitTest(c, x, y)) return kHandleNone;
  // An unusable handle is passed over and the point counts as inside, so it still moves the
  // control.
  for (int i = 0; i < 8; ++i)
    if (PointIn(e.handles[i], x, y) && HandleUsable(c, i)) return i;
  return kHandleInside;
}

// Corners combine two edges: handle 0 is 0x10 | 0x20 = 0x30. Other codes, such as kHandleInside,
// move no edge.
uint8_t HandleEdges(int handle) {
  static const uint8_t kEdges[8] = {0x30, 0x20, 0x60, 0x40, 0xC0, 0x80, 0x90, 0x10};
  return handle >= 0 && handle < 8 ? kEdges[handle] : 0;
}

}  // namespace dlg
