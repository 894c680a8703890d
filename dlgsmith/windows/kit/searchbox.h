// The caption search box of a docking panel: an Edit that shows the grey
// cue "Enter search here" while it is empty and lacks the focus, holds at
// most 128 characters, and tells its panel when the user's filter changed.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/shell/searchcue.h"

namespace dlg::kit {

class SearchBox {
 public:
  SearchBox() = default;
  SearchBox(const SearchBox&) = delete;
  SearchBox& operator=(const SearchBox&) = delete;

  // Makes the Edit as a child of the panel with that control id.
  bool Create(HWND parent, int id, int x, int y, int width, int height);
  HWND Handle() const { return edit_; }
  // The filter (empty while the cue shows).
  const std::u16string& Text() const { return cue_.Text(); }
  // Puts text into the box as typing would; the box's EN_CHANGE filters.
  void SetText(const std::wstring& text);
  // EN_CHANGE of the box: true when the filter changed through it.
  bool OnChange();
  // WM_CTLCOLOREDIT for this box: grey text on the window colour while the
  // cue shows; 0 otherwise (the default colours).
  LRESULT OnColor(HDC dc) const;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  std::u16string BoxText() const;
  void PutText(const std::u16string& text);

  HWND edit_ = nullptr;
  SearchCue cue_;
};

}  // namespace dlg::kit
