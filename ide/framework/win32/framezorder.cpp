// The frame's own top-level windows (floating panes and toolbars, its
// dialogs and their questions) stay above it: whatever reorders the
// windows on the screen (the frame maximised or activated, a drag's
// topmost feedback, a dialog's question answered), the ones that ended up
// behind the frame are put back just above it, in their order.
#include "ide/framework/win32/frame.h"

#include <vector>

namespace zfw {

namespace {
bool OwnedBy(HWND h, HWND frame) {
  for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
    if (o == frame) return true;
  return false;
}
}  // namespace

UINT CMDIFrameWndEx::KeepOwnedAboveMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"ZfwKeepOwnedAbove");
  return id;
}

void CMDIFrameWndEx::KeepOwnedAbove() {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  std::vector<HWND> lost;  // the topmost first
  bool below = false;
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == m_hWnd) {
      below = true;
      continue;
    }
    if (below && ::IsWindowVisible(h) && !(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) && OwnedBy(h, m_hWnd))
      lost.push_back(h);
  }
  for (HWND h : lost) {
    // Right above the frame: under the window now above it (the ones put
    // back before this one), or on top when none is.
    HWND above = ::GetWindow(m_hWnd, GW_HWNDPREV);
    if (above && (::GetWindowLongW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) above = nullptr;
    ::SetWindowPos(h, above ? above : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
}

}  // namespace zfw
