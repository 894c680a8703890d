#include "ide/framework/win32/panes.h"

#include <commctrl.h>

namespace zfw {

bool CDockablePane::Create(const std::wstring& title, HWND frame, UINT id) {
  m_title = title;
  m_id = id;
  return CreateEx(0, L"ZfwDockPane", title.c_str(), WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

bool CDockablePane::IsVisiblePane() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

LRESULT CDockablePane::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SIZE) {
    AdjustLayout(LOWORD(l), HIWORD(l));
    return 0;
  }
  if (msg == WM_COMMAND || msg == WM_NOTIFY) {
    // Commands of the pane's own children first, then the frame's router.
    if (msg == WM_COMMAND && l == 0 && Commands().Execute(LOWORD(w))) return 0;
    return ::SendMessageW(::GetParent(m_hWnd), msg, w, l);
  }
  return Default(msg, w, l);
}

void CDockArea::Attach(CDockablePane* pane, HWND frame) {
  pane->m_area = this;
  this->frame = frame;
  panes.push_back(pane);
  if (panes.size() == 2 && !tabs) {
    tabs = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_CLIPSIBLINGS | TCS_BOTTOM | TCS_FOCUSNEVER, 0, 0, 0,
                             0, frame, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    TCITEMW first = {TCIF_TEXT};
    first.pszText = const_cast<wchar_t*>(panes[0]->m_title.c_str());
    ::SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&first));
  }
  if (tabs) {
    TCITEMW item = {TCIF_TEXT};
    item.pszText = const_cast<wchar_t*>(pane->m_title.c_str());
    ::SendMessageW(tabs, TCM_INSERTITEMW, panes.size() - 1, reinterpret_cast<LPARAM>(&item));
  }
  if (active < 0) active = 0;
}

void CDockArea::SetActive(int index) {
  if (index < 0 || index >= static_cast<int>(panes.size())) return;
  active = index;
  if (tabs) ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (size_t i = 0; i < panes.size(); ++i)
    ::ShowWindow(panes[i]->m_hWnd, static_cast<int>(i) == index && !rect.Empty() ? SW_SHOWNA : SW_HIDE);
  Layout(rect);
  // The caption names the pane shown now.
  if (frame && !rect.Empty()) {
    RECT cap = {rect.left, rect.top, rect.right, rect.top + kCaption};
    ::InvalidateRect(frame, &cap, FALSE);
  }
}

void CDockArea::ShowPane(CDockablePane* pane) {
  for (size_t i = 0; i < panes.size(); ++i)
    if (panes[i] == pane && active != static_cast<int>(i)) SetActive(static_cast<int>(i));
}

void CDockArea::Layout(const Rect& r) {
  rect = r;
  bool shown = !r.Empty() && !panes.empty();
  int tabH = tabs ? kTabs : 0;
  if (tabs) {
    ::ShowWindow(tabs, shown ? SW_SHOWNA : SW_HIDE);
    ::SetWindowPos(tabs, nullptr, r.left, r.bottom - tabH, r.Width(), tabH, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (size_t i = 0; i < panes.size(); ++i) {
    HWND h = panes[i]->m_hWnd;
    bool on = shown && static_cast<int>(i) == active;
    if (on)
      ::SetWindowPos(h, nullptr, r.left, r.top + kCaption, r.Width(), r.Height() - kCaption - tabH,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      ::ShowWindow(h, SW_HIDE);
  }
}

void CDockArea::PaintCaption(HDC dc, COLORREF back, COLORREF textColor, COLORREF border) const {
  if (rect.Empty() || active < 0) return;
  RECT cap = {rect.left, rect.top, rect.right, rect.top + kCaption};
  HBRUSH fill = ::CreateSolidBrush(back);
  ::FillRect(dc, &cap, fill);
  ::DeleteObject(fill);
  RECT line = {cap.left, cap.bottom - 1, cap.right, cap.bottom};
  HBRUSH edge = ::CreateSolidBrush(border);
  ::FillRect(dc, &line, edge);
  ::DeleteObject(edge);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, textColor);
  RECT text = cap;
  text.left += 4;
  if (HICON icon = panes[static_cast<size_t>(active)]->m_icon) {
    ::DrawIconEx(dc, cap.left + 2, cap.top + (kCaption - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
    text.left += 18;
  }
  const std::wstring& title = panes[static_cast<size_t>(active)]->m_title;
  ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
}

}  // namespace zfw
