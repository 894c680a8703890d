// The dialog editor's Win32 side: dialog base units measured with GDI, the
// preview dialog with one real, hidden child window per control, the
// canvas picture printed from those windows, and the test dialog.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/model/messages.h"

namespace dlg {

// Text measuring and dialog base units from GDI: the average width of the
// 52 Latin letters of the dialog font, rounded as the dialog manager
// rounds it, and the font's character height.
class GdiTextMetrics : public TextMetrics {
 public:
  int TextWidth(std::u16string_view text) override;
  void DialogBaseUnits(std::u16string_view face, int pointSize, int weight, bool italic, int charset, int& width,
                       int& height) override;
  // The dialog manager's own units of the system font.
  void SystemDialogBaseUnits(int& width, int& height) override;
  void AdjustWindowFrame(uint32_t style, uint32_t exStyle, int& width, int& height) override;
  int LogPixelsY() override;
};

// The dialog font at its point size plus the zoom offset; a copy of the
// system font for a dialog that names none.
HFONT CreateDialogFont(const DialogForm& form);

// An image made for a picture's window: a bitmap, or an icon.
struct ControlImage {
  HANDLE handle = nullptr;
  bool icon = false;
};

// The preview of one form: the disabled child dialog the dialog manager
// creates from the form's header, and the controls' windows by serial.
class PreviewSet {
 public:
  PreviewSet() = default;
  ~PreviewSet();
  PreviewSet(const PreviewSet&) = delete;
  PreviewSet& operator=(const PreviewSet&) = delete;

  bool Create(DialogForm& form, HWND parent);
  void Destroy();
  // (Re)creates the preview window of one control at the control's
  // rectangle. Whatever the window then makes of its place and size stays
  // the window's: nothing is read back into the control.
  HWND CreateControlPreview(Control& c);
  // The control's window was made for the rectangle the control holds now.
  bool PlacedAsModel(const Control& c) const;
  HWND Dialog() const { return dialog_; }
  HWND WindowOf(const Control& c) const;
  // Paints the canvas into a device context: background, margin, grid,
  // the controls printed from their previews, band, guides and the
  // selection handles.
  void Paint(HDC dc, const FormEditor& editor) const;

 private:
  DialogForm* form_ = nullptr;
  HWND dialog_ = nullptr;
  HFONT font_ = nullptr;
  std::map<int32_t, HWND> windows_;
  std::map<int32_t, DuRect> placed_;  // the pixel rectangle each window was made for
  std::map<int32_t, ControlImage> images_;  // pictures showing the document's images
};

// Prints a control's preview window into a device context as the canvas
// shows it (its frame, content and the border of edit-like controls).
void PrintPreviewWindow(const Control& c, HWND window, HDC dc);

// The test dialog: a modal popup with one window per control of its real
// class; Enter, Escape and buttons with ID 1 or 2 close it.
int ShowTestDialog(DialogForm& form, HWND owner);
// The same dialog modeless, for checks; closed by IDOK or IDCANCEL.
HWND CreateTestDialog(DialogForm& form, HWND owner);
// The template Dlgsmith writes for the form (without its menu, which lives
// in the document), given to the system's dialog manager hidden and with
// DS_NOFAILCREATE, so that controls whose class does not exist here are
// skipped instead of failing the dialog. For checks against the canvas.
HWND CreateDialogFromWrittenTemplate(DialogForm& form, DLGPROC procedure);

}  // namespace dlg
