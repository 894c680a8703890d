/*
 * Decides which windows stand for a dialog and its controls, but creates none: callers get back
 * specs, style words, header bytes and rectangles. Both spec functions begin with the same style
 * adjustment and then part ways over visibility, class and text. For resizing, HitDialogHandle
 * turns a point into a handle number, and DialogResizeStep uses that number to choose which sides
 * change. No state is carried from one call to the next.
 */
#include "dlgsmith/dialog/preview.h"

#include <algorithm>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/geometry.h"

namespace dlg {

namespace {

// Folds only ASCII A to Z, so the result does not depend on a locale and other letters must match
// exactly.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// WS_CHILD and WS_VISIBLE added; a border becomes a client edge.
void CommonWindowStyle(const Control& c, uint32_t& style, uint32_t& exStyle) {
  style = c.style | 0x50000000;
  exStyle = c.exStyle;
  if (style & 0x800000) {
    style &= ~0x800000u;
    exStyle |= 0x200;
  }
}

}  // namespace

// Ignores case because Windows itself matches window class names that way.
bool IsOwnWindowClass(std::u16string_view name) {
  static const char16_t* const kOwn[] = {u"Window", u"DlgsmithWnd", u"Link", u"MyMDIClient", u"ListBoxOwner",
                                         u"NotifyWnd"};
  for (const char16_t* own : kOwn)
    if (EqualNoCase(name, own)) return true;
  return false;
}

ControlWindowSpec PreviewWindowSpec(const Control& c) {
  ControlWindowSpec s;
  // The substituted class also feeds the create test below, so a rich edit is judged as EDIT here
  // and by its real class in TestWindowSpec.
  s.className = c.GetTypeCode() == kCtlRichEdit ? std::u16string(u"EDIT") : c.GetClassName();
  CommonWindowStyle(c, s.style, s.exStyle);
  // An owner-draw push button previews as an ordinary one.
  if (c.GetTypeCode() == kCtlButton && (s.style & 0xF) == 0xB) s.style &= ~0xFu;
  // Must follow CommonWindowStyle, which has just switched WS_VISIBLE on.
  s.style &= ~0x10000000u;  // created hidden; the canvas prints it
  const int code = c.GetTypeCode();
  if (code == kCtlAnimation || code == kCtlGroupBox || code == kCtlPicture) s.exStyle |= 0x20;
  s.text = c.HasCaption() ? c.GetDisplayText() : c.GetTypeDefaultText();
  s.pixels = {c.px, c.py, c.px + c.pcx, c.py + c.pcy};
  s.create = !s.className.empty() && !IsOwnWindowClass(s.className) && !EqualNoCase(s.className, u"NativeFontCtl");
  return s;
}

ControlWindowSpec TestWindowSpec(const Control& c) {
  ControlWindowSpec s;
  s.className = c.GetClassName();
  CommonWindowStyle(c, s.style, s.exStyle);
  // Swaps the WS_VISIBLE bit that CommonWindowStyle forced on for the control's own, so a control
  // designed as hidden stays hidden in the test dialog.
  s.style = (s.style & ~0x10000000u) | (c.style & 0x10000000u);
  s.text = c.HasCaption() ? c.GetDisplayText() : std::u16string();
  s.pixels = {c.px, c.py, c.px + c.pcx, c.py + c.pcy};
  s.create = !s.className.empty() && !IsOwnWindowClass(s.className) && !EqualNoCase(s.className, u"NativeFontCtl");
  return s;
}

// The mask drops the popup, child, visible, disabled and clip-children bits before the fixed ones
// go in: 0x90C80000 becomes 0x00C80000, then 0x4AC80000.
uint32_t PreviewHeaderStyle(uint32_t style) { return (style & 0x25FFFFFF) | 0x4A000000; }
uint32_t PreviewWindowStyle(uint32_t style) { return (style & 0x25FFFFFF) | 0x5A000000; }
uint32_t TestDialogStyle(uint32_t style) { return (style & 0x23FFFFFF) | 0x94000000; }

std::vector<uint8_t> DialogHeaderBytes(const DialogForm& form, uint32_t style) {
  std::vector<uint8_t> b;
  auto dword = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto word = [&b](int32_t v) {
    // Keeps the low 16 bits in little-endian order, so -1 is written as FF FF.
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  dword(style & ~0x40u);
  dword(form.exStyle);
  word(0);
  word(form.x), word(form.y), word(form.cx), word(form.cy);
  word(0), word(0), word(0);
  return b;
}

// The preview spans 10 to w + 10, with 6-pixel squares around it. For w = 200 the middle squares
// run from 107 to 113 and the right ones from 210 to 216.
std::array<DuRect, 8> DialogHandleRects(int32_t w, int32_t h) {
  return {DuRect{4, 4, 10, 10},
          DuRect{w / 2 + 7, 4, w / 2 + 13, 10},
          DuRect{w + 10, 4, w + 16, 10},
          DuRect{4, h / 2 + 7, 10, h / 2 + 13},
          DuRect{4, h + 10, 10, h + 16},
          DuRect{w + 10, h / 2 + 7, w + 16, h / 2 + 13},
          DuRect{w + 10, h + 10, w + 16, h + 16},
          DuRect{w / 2 + 7, h + 10, w / 2 + 13, h + 16}};
}

int HitDialogHandle(int32_t w, int32_t h, int32_t x, int32_t y) {
  auto r = DialogHandleRects(w, h);
  // Array slots 5, 6 and 7 are handles 3, 4 and 5; a change to the rectangle order must be matched
  // here.
  if (PointIn(r[5], x, y)) return 3;
  if (PointIn(r[6], x, y)) return 4;
  if (PointIn(r[7], x, y)) return 5;
  return -1;
}

void DialogResizeStep(const DialogForm& form, int handle, int32_t px, int32_t py, int32_t marginOffset,
                      int32_t& cx, int32_t& cy) {
  int32_t minX = 5, minY = 5;
  bool any = false;
  for (const auto& c : form.Controls()) {
    // The first control replaces the floor of 5 with 0, so that the controls alone set the limit.
    // One at x 10, 50 wide, with a margin offset of 7 gives a minimum width of 67.
    if (!any) minX = minY = 0;
    any = true;
    minX = std::max(minX, c->x + c->cx + marginOffset);
    minY = std::max(minY, c->y + c->cy + marginOffset);
  }
  // Starting from the current size leaves the side that is not dragged as it is, even if it is
  // below the minimum.
  cx = form.cx;
  cy = form.cy;
  if (handle == 3 || handle == 4) cx = std::max(form.ToDialogX(px), minX);
  if (handle == 4 || handle == 5) cy = std::max(form.ToDialogY(py), minY);
}

bool HasThemedBorder(int code) {
  switch (code) {
    case kCtlEdit: case kCtlListBox: case kCtlHotKey: case kCtlListView: case kCtlRichEdit:
    case kCtlDateTimePicker: case kCtlIpAddress:
      return true;
    default:
      return false;
  }
}

void ThemedBorderPartState(int code, uint32_t windowStyle, int& part, int& state) {
  part = state = 0;
  const bool disabled = (windowStyle & 0x08000000) != 0;  // WS_DISABLED
  if (code == kCtlEdit) {
    part = 1;
    // Disabled is tested first, so an edit that is both disabled and read-only gets state 4.
    state = disabled ? 4 : (windowStyle & 0x0800) ? 6 : 1;  // ES_READONLY
  } else if (code == kCtlListBox || code == kCtlListView) {
    part = 1;
    state = disabled ? 4 : 1;
  }
}

}  // namespace dlg
