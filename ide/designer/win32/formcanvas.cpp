// The canvas window of a designed window: messages to the portable form
// canvas, painting through one memory bitmap, and the toolbox drop target.
#include "ide/designer/win32/formview.h"

#include <windowsx.h>

namespace zdesigner {

namespace {

LPCWSTR CursorId(canvas::Cursor c) {
  switch (c) {
    case canvas::Cursor::kSizeAll: return IDC_SIZEALL;
    case canvas::Cursor::kSizeNWSE: return IDC_SIZENWSE;
    case canvas::Cursor::kSizeNESW: return IDC_SIZENESW;
    case canvas::Cursor::kSizeNS: return IDC_SIZENS;
    case canvas::Cursor::kSizeWE: return IDC_SIZEWE;
    case canvas::Cursor::kCross: return IDC_CROSS;
    default: return IDC_ARROW;
  }
}

// The macros sign-extend each word, which matters while the mouse is captured and leaves the
// canvas: a point 10 pixels left of it arrives as 0xFFF6 and becomes -10, where LOWORD would give
// 65526.
canvas::CPoint PointOf(LPARAM l) { return canvas::CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }

}  // namespace

CZFLCanvasWnd::CZFLCanvasWnd() = default;

// DestroyWindow sends WM_DESTROY back into WindowProc while the members are still alive. That
// handler calls Revoke again, so Revoke has to accept a second call.
CZFLCanvasWnd::~CZFLCanvasWnd() {
  if (drop_) drop_->Revoke();
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

// The window comes first: the editor draws and captures through it, and the drop target registers
// on its handle. When CreateEx fails, neither has been set up.
bool CZFLCanvasWnd::Create(HWND host, const RECT& rect, uint32_t windowHandle, HWND owner) {
  owner_ = owner;
  if (!CreateEx(0, L"ZFLCanvas", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, host, nullptr))
    return false;
  editor_.SetHost(this);
  editor_.CreateForm(canvas::CRect(rect.left, rect.top, rect.right, rect.bottom), windowHandle);
  drop_ = std::make_unique<zfw::CToolboxDropTarget>(m_hWnd, [this](int id, POINT p) {
    editor_.Drop(canvas::CPoint(p.x, p.y), id);
    // New live controls are the host's newest children: the canvas stays
    // above them.
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Redraw();
    return true;
  });
  drop_->Register();
  return true;
}

// RDW_UPDATENOW paints before the call returns, so a caller sees the new state at once and not at
// the next idle moment.
void CZFLCanvasWnd::Redraw() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
void CZFLCanvasWnd::SetRedraw(bool on) { Send(WM_SETREDRAW, on ? TRUE : FALSE); }
// Capture is released only when this window holds it; otherwise the call would take the mouse away
// from another window.
void CZFLCanvasWnd::SetCapture(bool on) {
  if (on)
    ::SetCapture(m_hWnd);
  else if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
}
void CZFLCanvasWnd::SetFocus() { ::SetFocus(m_hWnd); }
// kNone leaves the present cursor alone, while a value that CursorId does not list shows the
// arrow.
void CZFLCanvasWnd::SetCursor(canvas::Cursor c) {
  if (c != canvas::Cursor::kNone) ::SetCursor(::LoadCursorW(nullptr, CursorId(c)));
}
// GetAsyncKeyState gives the key as it is now, GetKeyState as it was at the last message taken
// from the queue. The high bit of either one counts as down.
bool CZFLCanvasWnd::IsKeyDown(unsigned key) {
  return ((::GetAsyncKeyState(static_cast<int>(key)) | ::GetKeyState(static_cast<int>(key))) & 0x8000) != 0;
}
void CZFLCanvasWnd::StartTimer(unsigned id, int ms) { ::SetTimer(m_hWnd, id, static_cast<UINT>(ms), nullptr); }
void CZFLCanvasWnd::StopTimer(unsigned id) { ::KillTimer(m_hWnd, id); }
// The focus rectangle is drawn by XOR straight on the window, outside Paint, so a second call with
// the same rectangle takes it away again.
void CZFLCanvasWnd::DrawFocusRect(const canvas::CRect& r) {
  HDC dc = ::GetDC(m_hWnd);
  RECT rc = {r.left, r.top, r.right, r.bottom};
  ::DrawFocusRect(dc, &rc);
  ::ReleaseDC(m_hWnd, dc);
}
// TPM_RETURNCMD makes the menu return the chosen id and post no WM_COMMAND. A cancelled menu
// returns 0, which no real item can have because id 0 stands for a separator.
unsigned CZFLCanvasWnd::TrackMenu(const std::vector<canvas::MenuItem>& items, canvas::CPoint screen) {
  HMENU menu = ::CreatePopupMenu();
  for (const canvas::MenuItem& item : items) {
    if (item.id == 0)
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), item.id,
                    reinterpret_cast<const wchar_t*>(item.text.c_str()));
  }
  unsigned id = static_cast<unsigned>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  return id;
}
canvas::CPoint CZFLCanvasWnd::ClientToScreen(canvas::CPoint p) {
  POINT pt = {p.x, p.y};
  ::ClientToScreen(m_hWnd, &pt);
  return canvas::CPoint(pt.x, pt.y);
}
canvas::CPoint CZFLCanvasWnd::CursorPosition() {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  return canvas::CPoint(pt.x, pt.y);
}

// The whole client area is drawn into a bitmap and copied in one go, so half-drawn states never
// reach the screen. That is also why WM_ERASEBKGND only answers TRUE.
void CZFLCanvasWnd::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // An empty client area skips the drawing but still runs BeginPaint and EndPaint. Without that
  // pair the area stays invalid and WM_PAINT keeps coming.
  if (rc.right > 0 && rc.bottom > 0) {
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    CGdiSurface surface(mem);
    // Painting may leave the origin of the memory DC shifted. BitBlt reads its source in logical
    // coordinates, so the origin goes back to 0,0 before the copy. The old bitmap is selected
    // again before the new one is deleted.
    editor_.Paint(surface);
    ::SetWindowOrgEx(mem, 0, 0, nullptr);
    ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
}

// A case that returns has dealt with the message; one that breaks also hands it to Default.
LRESULT CZFLCanvasWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  unsigned flags = static_cast<unsigned>(w);
  switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: editor_.OnSize(LOWORD(l), HIWORD(l)); return 0;
    // Asks dialog key handling to leave keys such as Tab, Enter and the arrows to the canvas,
    // where they arrive as WM_KEYDOWN.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT && editor_.OnSetCursor()) return TRUE;
      break;
    case WM_LBUTTONDOWN: editor_.OnLButtonDown(flags, PointOf(l)); return 0;
    case WM_LBUTTONUP: editor_.OnLButtonUp(flags, PointOf(l)); return 0;
    case WM_LBUTTONDBLCLK: editor_.OnLButtonDblClk(flags, PointOf(l)); return 0;
    case WM_RBUTTONDOWN: editor_.OnRButtonDown(flags, PointOf(l)); return 0;
    case WM_RBUTTONUP: editor_.OnRButtonUp(flags, PointOf(l)); return 0;
    case WM_MBUTTONDOWN: editor_.OnMButtonDown(flags, PointOf(l)); return 0;
    // DesignWindowProc answers kNotifyActivate with ActivateDesignWindow, where a non-zero lParam
    // also shows the window's properties.
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      Runtime().SendHostCommand(editor_.WindowHandle(), canvas::kNotifyActivate, 1);
      break;
    case WM_MOUSEMOVE: editor_.OnMouseMove(flags, PointOf(l)); return 0;
    // Unlike the other mouse messages, the wheel message carries screen coordinates, so the point
    // is converted first.
    case WM_MOUSEWHEEL: {
      POINT pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ::ScreenToClient(m_hWnd, &pt);
      editor_.OnMouseWheel(GET_KEYSTATE_WPARAM(w), GET_WHEEL_DELTA_WPARAM(w), canvas::CPoint(pt.x, pt.y));
      return 0;
    }
    case WM_KEYDOWN: editor_.OnKeyDown(static_cast<unsigned>(w)); return 0;
    case WM_TIMER: editor_.OnTimer(static_cast<unsigned>(w)); return 0;
    case WM_KILLFOCUS: editor_.OnKillFocus(); break;
    case WM_COMMAND: editor_.OnCommand(LOWORD(w)); return 0;
    case WM_CLOSE: ::DestroyWindow(m_hWnd); return 0;
    case WM_DESTROY:
      // OLE lets go of the drop target while the window still exists.
      if (drop_) drop_->Revoke();
      break;
    default: break;
  }
  return Default(msg, w, l);
}

}  // namespace zdesigner
