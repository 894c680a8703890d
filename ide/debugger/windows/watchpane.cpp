// The docking panes of the debugger's windows: each hosts one child
// window, and a pane lower than what the child needs scrolls it.
#include <algorithm>

#include "ide/debugger/windows/debugwindows.h"

namespace zdbgwin {

// A result of 0 tells AdjustLayout that nothing scrolls, so the child is simply sized to the whole
// pane.
int CWatchPaneBase::ContentHeightFor(int) const { return 0; }

// Stores the child's current outer size. Without a child, or when the call fails, natural_ keeps
// its former value.
void CWatchPaneBase::NoteNaturalSize() {
  RECT r = {};
  if (child_ && ::GetWindowRect(child_, &r)) natural_ = {r.right - r.left, r.bottom - r.top};
}

void CWatchPaneBase::AdjustLayout(int cx, int cy) {
  if (!child_) return;
  // Showing or hiding the scroll bar sizes the pane again: that inner call
  // is left out, this one goes on with the client width it finds.
  if (inLayout_) return;
  int need = ContentHeightFor(cx);
  if (need <= 0) {
    ::SetWindowPos(child_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    return;
  }
  inLayout_ = true;
  int width = cx;
  // A pane of zero height gets no bar, however tall the content is.
  bool bar = need > cy && cy > 0;
  if (bar) {
    width = std::max(0, cx - ::GetSystemMetrics(SM_CXVSCROLL));
    // The bar narrows the child, and the height needed can depend on the width, so it is asked for
    // again. Whether to show the bar is not decided a second time.
    need = ContentHeightFor(width);
  }
  contentHeight_ = std::max(need, cy);
  page_ = cy;
  ::ShowScrollBar(m_hWnd, SB_VERT, bar);
  // ShowScrollBar has changed the client area by now, so the real width replaces the estimate made
  // from the system metric.
  if (bar) {
    RECT c = {};
    ::GetClientRect(m_hWnd, &c);
    width = c.right;
  }
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS};
  // nMax is inclusive. With content of 500 and a page of 200 it is 499, and Windows lets the thumb
  // go to 499 - 200 + 1 = 300, where the last row is just in view.
  si.nMax = contentHeight_ - 1;
  si.nPage = static_cast<UINT>(std::max(cy, 0));
  scroll_ = zdbg::ClampScroll(scroll_, contentHeight_, cy);
  si.nPos = scroll_;
  if (bar) ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  ::SetWindowPos(child_, nullptr, 0, -scroll_, width, contentHeight_, SWP_NOZORDER | SWP_NOACTIVATE);
  inLayout_ = false;
}

void CWatchPaneBase::ScrollTo(int position) {
  position = zdbg::ClampScroll(position, contentHeight_, page_);
  if (position == scroll_) return;
  scroll_ = position;
  ::SetScrollPos(m_hWnd, SB_VERT, scroll_, TRUE);
  RECT r = {};
  ::GetWindowRect(child_, &r);
  ::SetWindowPos(child_, nullptr, 0, -scroll_, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

LRESULT CWatchPaneBase::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_VSCROLL && contentHeight_ > 0) {
    // The thumb position is taken from nTrackPos because the message itself carries only 16 bits
    // of it.
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    int line = 20, pos = scroll_;
    switch (LOWORD(w)) {
      case SB_LINEUP: pos -= line; break;
      case SB_LINEDOWN: pos += line; break;
      case SB_PAGEUP: pos -= page_; break;
      case SB_PAGEDOWN: pos += page_; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = si.nTrackPos; break;
      case SB_TOP: pos = 0; break;
      // This lies beyond the last position; ScrollTo clamps it, as it does the line and page
      // steps.
      case SB_BOTTOM: pos = contentHeight_; break;
      default: break;
    }
    ScrollTo(pos);
    return 0;
  }
  if (msg == WM_MOUSEWHEEL && contentHeight_ > page_) {
    // One notch away from the user is a delta of 120 and moves the content by 40 pixels towards
    // its top.
    ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 40);
    return 0;
  }
  return zfw::CDockablePane::WindowProc(msg, w, l);
}

}  // namespace zdbgwin
