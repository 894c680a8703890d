// The frame's own top-level windows (floating panes and toolbars, its
// dialogs and their questions) stay above it.
//
// Two things put them behind it. The order of the windows itself: a window
// that ends up below the frame (the frame maximised or moved to the top
// without its owned windows) is put back just above it. And the screen's
// own stacking under wine's X11 driver, which can differ from that order:
// every change of the keyboard focus to a window of the frame raises the
// frame's X window to the top (of the virtual desktop), over its owned
// windows, while the order of the windows still has them above it; and the
// driver carries a change of order to the screen only for a window that
// becomes the first of all. So after the focus moved into the frame, or the
// frame was activated, its owned windows are raised one after another, the
// lowest first, each to the top of the order: a hidden window put on top
// first makes every one of them a real move, which the driver then shows.
// On Windows, where owned windows always stand above their owner, this
// changes nothing.
#include "ide/framework/win32/frame.h"

#include <string>
#include <vector>

namespace zfw {

namespace {
bool OwnedBy(HWND h, HWND frame) {
  for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
    if (o == frame) return true;
  return false;
}

bool Topmost(HWND h) { return (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A dialog of the frame's that takes input (or a window it owns).
bool IsOpenDialog(HWND h, HWND frame) {
  for (HWND o = h; o && o != frame; o = ::GetWindow(o, GW_OWNER)) {
    wchar_t cls[16] = {};
    ::GetClassNameW(o, cls, 15);
    if (std::wstring(cls) == L"#32770" && ::IsWindowEnabled(o)) return true;
  }
  return false;
}

HHOOK g_focusHook = nullptr, g_orderHook = nullptr;

// One of the frame's windows moved in the order while a modal dialog runs:
// checked once the move is done.
LRESULT CALLBACK OrderHook(int code, WPARAM w, LPARAM l) {
  const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(l);
  CMDIFrameWndEx* f = CMDIFrameWndEx::g_mainFrame;
  if (code == HC_ACTION && m->message == WM_WINDOWPOSCHANGED && f && f->m_hWnd && !::IsWindowEnabled(f->m_hWnd) &&
      !(reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags & SWP_NOZORDER) && OwnedBy(m->hwnd, f->m_hWnd))
    ::PostMessageW(f->m_hWnd, CMDIFrameWndEx::KeepOwnedAboveMessage(), 2, 0);
  return ::CallNextHookEx(g_orderHook, code, w, l);
}

// The focus set to a window of the main frame (not one of its owned
// windows): the stacking is checked once the change is done.
LRESULT CALLBACK FocusHook(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_ACTIVATE) {
    // One of the frame's own windows activated (a floating pane clicked
    // while a modal dialog runs): the dialog stays in front of it.
    CMDIFrameWndEx* f = CMDIFrameWndEx::g_mainFrame;
    HWND to = reinterpret_cast<HWND>(w);
    if (f && f->m_hWnd && to && to != f->m_hWnd && OwnedBy(to, f->m_hWnd) && !::IsWindowEnabled(f->m_hWnd))
      ::PostMessageW(f->m_hWnd, CMDIFrameWndEx::KeepOwnedAboveMessage(), 1, 0);
  }
  if (code == HCBT_SETFOCUS) {
    CMDIFrameWndEx* f = CMDIFrameWndEx::g_mainFrame;
    HWND to = reinterpret_cast<HWND>(w);
    if (f && f->m_hWnd && to && ::GetAncestor(to, GA_ROOT) == f->m_hWnd)
      ::PostMessageW(f->m_hWnd, CMDIFrameWndEx::KeepOwnedAboveMessage(), 1, 0);
  }
  return ::CallNextHookEx(g_focusHook, code, w, l);
}
}  // namespace

UINT CMDIFrameWndEx::KeepOwnedAboveMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"ZfwKeepOwnedAbove");
  return id;
}

void CMDIFrameWndEx::WatchFocusForStacking() {
  if (!g_focusHook) g_focusHook = ::SetWindowsHookExW(WH_CBT, FocusHook, nullptr, ::GetCurrentThreadId());
  if (!g_orderHook) g_orderHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, OrderHook, nullptr, ::GetCurrentThreadId());
}

std::vector<HWND> CMDIFrameWndEx::OwnedTopWindows(bool* anyBelow) const {
  std::vector<HWND> out;  // the topmost first
  bool below = false;
  if (anyBelow) *anyBelow = false;
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == m_hWnd) {
      below = true;
      continue;
    }
    if (::IsWindowVisible(h) && !Topmost(h) && OwnedBy(h, m_hWnd)) {
      out.push_back(h);
      if (below && anyBelow) *anyBelow = true;
    }
  }
  return out;
}

void CMDIFrameWndEx::KeepOwnedAbove(bool raise) {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  bool anyBelow = false;
  std::vector<HWND> owned = OwnedTopWindows(&anyBelow);
  if (owned.empty()) return;
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  HWND front = ::GetForegroundWindow();
  if (front != m_hWnd && !(front && OwnedBy(front, m_hWnd))) {
    // In the background its windows keep their place among the other
    // programs': the ones behind it go back right above it, in their order.
    if (!anyBelow) return;
    for (HWND h : owned) {
      bool lost = false;
      for (HWND n = ::GetWindow(m_hWnd, GW_HWNDNEXT); n && !lost; n = ::GetWindow(n, GW_HWNDNEXT)) lost = n == h;
      if (!lost) continue;
      HWND above = ::GetWindow(m_hWnd, GW_HWNDPREV);
      if (above && Topmost(above)) above = nullptr;
      ::SetWindowPos(h, above ? above : HWND_TOP, 0, 0, 0, 0, flags);
    }
    return;
  }
  if (!anyBelow && !raise) return;
  if (!stackHelper_)
    stackHelper_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", nullptr, WS_POPUP, 0, 0, 0, 0,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (stackHelper_) ::SetWindowPos(stackHelper_, HWND_TOP, 0, 0, 0, 0, flags);
  // While a modal dialog runs (the frame disabled), the frame's dialogs
  // (and what they own) go on top of its other windows.
  const bool modal = !::IsWindowEnabled(m_hWnd);
  auto isDialog = [this](HWND h) { return IsOpenDialog(h, m_hWnd); };
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
      if (::IsWindow(*it) && (!modal || isDialog(*it) == (pass == 1)) && (modal || pass == 0))
        ::SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, flags);
}

void CMDIFrameWndEx::KeepDialogsInFront() {
  if (!m_hWnd || ::IsWindowEnabled(m_hWnd)) return;
  // Raised again only when one of its other windows lies above a dialog
  // (the topmost first: a dialog seen after another window is below it).
  std::vector<HWND> owned = OwnedTopWindows();
  bool other = false;
  for (HWND h : owned) {
    if (IsOpenDialog(h, m_hWnd)) {
      if (other) return KeepOwnedAbove(true);
    } else {
      other = true;
    }
  }
}

}  // namespace zfw
