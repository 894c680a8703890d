/*
 * Wraps a plain Edit that shows a cue text while idle and keeps that cue apart from the user's
 * filter. The state is kept in the SearchCue: the subclass procedure reports focus changes to it,
 * and OnChange, meant for the Edit's EN_CHANGE, reports new text. Its answers decide when the box
 * is emptied or given the cue again.
 */
#include "dlgsmith/windows/kit/searchbox.h"

#include <commctrl.h>

#include "dlgsmith/model/textfile.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

namespace {
constexpr uint32_t kCueText = 966;  // "Enter search here"
}

bool SearchBox::Create(HWND parent, int id, int x, int y, int width, int height) {
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x, y, width, height,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), KitInstance(), nullptr);
  if (!edit_) return false;
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  SendMessageW(edit_, EM_LIMITTEXT, SearchCue::kMaxLength, 0);
  // The subclass keeps a raw pointer to this object, so the object must outlive the Edit.
  SetWindowSubclass(edit_, &SearchBox::Proc, 1, reinterpret_cast<DWORD_PTR>(this));
  PutText(GetUiString(kCueText));
  return true;
}

std::u16string SearchBox::BoxText() const {
  // GetWindowTextW also writes a terminating null, hence the extra character; the resize drops it
  // again.
  const int length = GetWindowTextLengthW(edit_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), length + 1)));
  return std::u16string(text.begin(), text.end());
}

void SearchBox::PutText(const std::u16string& text) {
  // SetWindowTextW raises EN_CHANGE before it returns, so the flag must be set around the call for
  // the cue's text not to count as typing.
  cue_.SetProgrammatic(true);
  SetWindowTextW(edit_, reinterpret_cast<const wchar_t*>(text.c_str()));
  cue_.SetProgrammatic(false);
}

void SearchBox::SetText(const std::wstring& text) {
  if (!edit_) return;
  // Without the focus the cue's text is replaced first, as a click would.
  if (GetFocus() != edit_ && cue_.ShowsCue()) PutText(u"");
  SetWindowTextW(edit_, text.c_str());
  // Without the focus no WM_KILLFOCUS will follow, so the cue's state is settled here.
  if (GetFocus() != edit_) cue_.OnBlur(BoxText());
  if (cue_.ShowsCue()) PutText(GetUiString(kCueText));
}

bool SearchBox::OnChange() {
  if (!edit_) return false;
  InvalidateRect(edit_, nullptr, TRUE);
  return cue_.OnChange(BoxText());
}

LRESULT SearchBox::OnColor(HDC dc) const {
  if (!cue_.ShowsCue()) return 0;
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT CALLBACK SearchBox::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* box = reinterpret_cast<SearchBox*>(data);
  switch (message) {
    case WM_SETFOCUS:
      if (box->cue_.OnFocus()) box->PutText(u"");
      break;
    case WM_KILLFOCUS:
      if (box->cue_.OnBlur(box->BoxText())) box->PutText(GetUiString(kCueText));
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, &SearchBox::Proc, 1);
      // With the handle cleared, later SetText and OnChange calls return early.
      box->edit_ = nullptr;
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace dlg::kit
