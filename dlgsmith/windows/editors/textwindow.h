// The Plain Text view of a file-backed resource: the payload in its own
// encoding in an edit control, the Charset choice (ANSI, Unicode or UTF-8)
// and the save of the edited text into the resource's storage, where the
// text the user did not touch keeps its bytes.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/windows/editors/contentwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class TextView : public ContentView {
 public:
  explicit TextView(FileResourceWindow& owner);
  ~TextView() override;

  bool CreateView(HWND parent) override;
  void Reload() override;
  int GetCommandId() const override { return kCmdPlainText; }
  HWND Handle() const override { return edit_; }
  bool SaveTo(DataSource& source) override;
  bool CanSave() const override { return true; }
  // Undo, Cut, Copy and Paste run in the edit control, as its keys do.
  bool CanRunEditCommand(int command) override;
  bool RunEditCommand(int command) override;
  // The caret's line and column in the two halves of the status area.
  void PaintStatus(HDC dc, const RECT& area) override;
  void AddProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;
  // The charset, the caret's line and column, then the text.
  std::u16string Dump() override;
  std::u16string StatusText() override;

  // 0 ANSI, 1 Unicode, 2 UTF-8.
  int Charset() const { return charset_.Choice(); }
  std::u16string Text() const;

 private:
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);

  HWND edit_ = nullptr;
  PlainTextPayload read_;  // the payload as read or last saved
  HFONT font_ = nullptr;
  ChoiceTable charsets_;
  PropertyItem category_;
  PropertyItem charset_;
};

}  // namespace dlg
