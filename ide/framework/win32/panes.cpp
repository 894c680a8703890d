/*
 * Hosts dockable pane windows and arranges each group of them inside one rectangle of a host
 * window, with a painted caption above and tabs below. Sync hands an area its panes and host, and
 * decides which pane is active and whether a tab control exists; Layout then gives the windows
 * their places. SetActive switches panes within the rectangle Layout last stored, so that
 * rectangle links the two. The caption is no window: the host has to call PaintCaption, which
 * draws its buttons where CloseButton and PinButton compute them.
 */
#include "ide/framework/win32/panes.h"

#include <commctrl.h>

#include <algorithm>

namespace zfw {

bool CDockablePane::Create(const std::wstring& title, HWND frame, UINT id) {
  m_title = title;
  m_id = id;
  // Without WS_VISIBLE the pane starts hidden and with no size; CDockArea::Layout later places and
  // shows it. For a child window the menu argument carries the id.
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
    // The parent's result is returned because senders of WM_NOTIFY may act on it. The parent is
    // looked up each time, since Sync can move the pane to another host.
    return ::SendMessageW(::GetParent(m_hWnd), msg, w, l);
  }
  return Default(msg, w, l);
}

CDockArea::~CDockArea() {
  // A child window dies with its parent, so the tab control may already be gone if the host was
  // destroyed first.
  if (tabs && ::IsWindow(tabs)) ::DestroyWindow(tabs);
}

void CDockArea::Sync(const std::vector<CDockablePane*>& shown, CDockablePane* activePane, HWND host) {
  // A dropped pane is hidden only while it still names this area as its owner; one that another
  // area has already taken is left alone. Dropped panes must still exist here, as m_area is read
  // through the old list.
  for (CDockablePane* p : panes)
    if (std::find(shown.begin(), shown.end(), p) == shown.end() && p->m_area == this) {
      ::ShowWindow(p->m_hWnd, SW_HIDE);
      p->m_area = nullptr;
    }
  panes = shown;
  frame = host;
  for (CDockablePane* p : panes) {
    p->m_area = this;
    if (::GetParent(p->m_hWnd) != host) ::SetParent(p->m_hWnd, host);
  }
  active = 0;
  for (size_t i = 0; i < panes.size(); ++i)
    if (panes[i] == activePane) active = static_cast<int>(i);
  if (panes.empty()) active = -1;
  // One pane needs no tabs, and after a change of host the control is made anew in the new host
  // below.
  if (tabs && (panes.size() < 2 || ::GetParent(tabs) != host)) {
    ::DestroyWindow(tabs);
    tabs = nullptr;
  }
  if (panes.size() >= 2) {
    if (!tabs) {
      // Created hidden and without size: a Layout call has to follow Sync before the tabs appear.
      tabs = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_CLIPSIBLINGS | TCS_BOTTOM | TCS_FOCUSNEVER, 0, 0,
                               0, 0, host, nullptr, ::GetModuleHandleW(nullptr), nullptr);
      ::SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    }
    ::SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < panes.size(); ++i) {
      TCITEMW item = {TCIF_TEXT};
      item.pszText = const_cast<wchar_t*>(panes[i]->m_title.c_str());
      ::SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(active), 0);
  }
}

Rect CDockArea::CloseButton() const {
  Rect c = CaptionRect();
  if (c.Empty()) return Rect{};
  // Centres the button in the caption: (20 - 16) / 2 leaves 2 pixels above. With a caption from 0
  // to 200 across, the cross spans 182 to 198 and the pin 164 to 180.
  int top = c.top + (kCaption - kButton) / 2;
  return Rect{c.right - 2 - kButton, top, c.right - 2, top + kButton};
}

Rect CDockArea::PinButton() const {
  Rect x = CloseButton();
  if (x.Empty() || !pin) return Rect{};
  return Rect{x.left - 2 - kButton, x.top, x.left - 2, x.bottom};
}

void CDockArea::SetActive(int index) {
  if (index < 0 || index >= static_cast<int>(panes.size())) return;
  active = index;
  if (tabs) ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (size_t i = 0; i < panes.size(); ++i)
    ::ShowWindow(panes[i]->m_hWnd, static_cast<int>(i) == index && !rect.Empty() ? SW_SHOWNA : SW_HIDE);
  // Runs again with the stored rectangle because the newly active pane may never have been placed
  // at the area's present size.
  Layout(rect);
  // The caption names the pane shown now.
  if (frame && !rect.Empty() && caption) {
    RECT cap = {rect.left, rect.top, rect.right, rect.top + kCaption};
    ::InvalidateRect(frame, &cap, FALSE);
  }
}

void CDockArea::ShowPane(CDockablePane* pane) {
  // Does nothing when the pane is already active or belongs to another area.
  for (size_t i = 0; i < panes.size(); ++i)
    if (panes[i] == pane && active != static_cast<int>(i)) SetActive(static_cast<int>(i));
}

void CDockArea::Layout(const Rect& r) {
  // Stored even when empty: an empty rectangle marks the area as not shown, and SetActive then
  // keeps the panes hidden.
  rect = r;
  bool shown = !r.Empty() && !panes.empty();
  int tabH = tabs ? kTabs : 0;
  int capH = caption ? kCaption : 0;
  if (tabs) {
    ::ShowWindow(tabs, shown ? SW_SHOWNA : SW_HIDE);
    ::SetWindowPos(tabs, nullptr, r.left, r.bottom - tabH, r.Width(), tabH, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (size_t i = 0; i < panes.size(); ++i) {
    HWND h = panes[i]->m_hWnd;
    // At most one pane is visible. In an area 300 high with caption and tabs it gets 300 - 20 - 22
    // = 258.
    bool on = shown && static_cast<int>(i) == active;
    if (on)
      ::SetWindowPos(h, nullptr, r.left, r.top + capH, r.Width(), r.Height() - capH - tabH,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      ::ShowWindow(h, SW_HIDE);
  }
}

void CDockArea::PaintCaption(HDC dc, COLORREF back, COLORREF textColor, COLORREF border, bool pinned) const {
  // The check on active also protects the panes lookups below, as Sync sets -1 for an empty area.
  if (rect.Empty() || active < 0 || !caption) return;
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
  // The title stops 2 pixels before the leftmost button, and longer text ends in an ellipsis.
  text.right = (pin ? PinButton().left : CloseButton().left) - 2;
  if (HICON icon = panes[static_cast<size_t>(active)]->m_icon) {
    ::DrawIconEx(dc, cap.left + 2, cap.top + (kCaption - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
    text.left += 18;
  }
  const std::wstring& title = panes[static_cast<size_t>(active)]->m_title;
  ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The buttons: a cross, and a pin (upright when docked, lying when auto-hidden).
  HPEN pen = ::CreatePen(PS_SOLID, 1, textColor);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // LineTo leaves out its end point, so the second stroke starts at right - 5 and aims at left + 3
  // to cover the same columns as the first.
  Rect x = CloseButton();
  ::MoveToEx(dc, x.left + 4, x.top + 4, nullptr);
  ::LineTo(dc, x.right - 4, x.bottom - 4);
  ::MoveToEx(dc, x.right - 5, x.top + 4, nullptr);
  ::LineTo(dc, x.left + 3, x.bottom - 4);
  if (pin) {
    Rect p = PinButton();
    int cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    if (pinned) {
      ::Rectangle(dc, cx - 3, p.top + 3, cx + 3, cy + 2);
      ::MoveToEx(dc, p.left + 3, cy + 2, nullptr);
      ::LineTo(dc, p.right - 3, cy + 2);
      ::MoveToEx(dc, cx, cy + 2, nullptr);
      ::LineTo(dc, cx, p.bottom - 2);
    } else {
      ::Rectangle(dc, cx - 1, cy - 3, p.right - 3, cy + 3);
      ::MoveToEx(dc, cx - 1, p.top + 3, nullptr);
      ::LineTo(dc, cx - 1, p.bottom - 3);
      ::MoveToEx(dc, p.left + 2, cy, nullptr);
      ::LineTo(dc, cx - 1, cy);
    }
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::SelectObject(dc, old);
}

}  // namespace zfw
