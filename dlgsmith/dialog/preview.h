// What the window layer creates for a dialog and its controls: the template
// header handed to the dialog manager for the preview and the test dialog,
// the class, text, styles and rectangle of each control's window, the
// dialog's own resize handles and the arithmetic of resizing the dialog by
// them. Decisions only; the Win32 layer carries them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/dialog/controls.h"

namespace dlg {

class DialogForm;

// Window classes of Dlgsmith itself: their procedures expect objects of the
// program, so a control of such a class never gets a real window.
bool IsOwnWindowClass(std::u16string_view className);

struct ControlWindowSpec {
  bool create = false;   // false: painted as a control whose class cannot be created
  std::u16string className;
  std::u16string text;
  uint32_t style = 0, exStyle = 0;
  DuRect pixels;         // left, top, right, bottom in the form's client pixels
};

// The hidden preview window of a control on the canvas.
ControlWindowSpec PreviewWindowSpec(const Control& c);
// The control's window in the test dialog (the real class, WS_VISIBLE kept).
ControlWindowSpec TestWindowSpec(const Control& c);

// The 2-pixel themed border drawn over the printed previews of edit-like
// types (edit, list box, hot key, list view, rich edit, date and time
// picker, IP address), and its theme part and state for the preview
// window's style: edit, list box and list view use theme part number 1,
// with state 4 when disabled, an edit 6 when read-only, else 1; the other
// types 0 and 0.
bool HasThemedBorder(int code);
void ThemedBorderPartState(int code, uint32_t windowStyle, int& part, int& state);

// Header styles: the preview is a disabled child, the test dialog a visible
// popup.
uint32_t PreviewHeaderStyle(uint32_t style);
uint32_t PreviewWindowStyle(uint32_t style);
uint32_t TestDialogStyle(uint32_t style);
// The 24-byte DLGTEMPLATE header with the given style: no menu, the
// standard class, no title, no controls; DS_SETFONT is cleared because no
// font block follows.
std::vector<uint8_t> DialogHeaderBytes(const DialogForm& form, uint32_t style);

// The dialog's own handles in the editor's content coordinates, w and h the
// preview window's pixel size: five fixed ones, then right-middle (3),
// bottom-right (4) and bottom-middle (5).
std::array<DuRect, 8> DialogHandleRects(int32_t w, int32_t h);
// 3, 4 or 5 for the active handle under a content point, else -1.
int HitDialogHandle(int32_t w, int32_t h, int32_t x, int32_t y);

// One step of resizing the dialog by its handle: the new size in dialog
// units for a cursor offset from the preview's outer corner minus the frame
// (px, py), limited by the right-most and bottom-most control plus the
// margin offset (5 without controls). Handle 5 keeps the width, 3 the height.
void DialogResizeStep(const DialogForm& form, int handle, int32_t px, int32_t py, int32_t marginOffset,
                      int32_t& cx, int32_t& cy);

}  // namespace dlg
