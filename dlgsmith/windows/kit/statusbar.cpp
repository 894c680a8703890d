/*
 * Draws a three-pane bar through an off-screen bitmap and turns mouse input into encoding changes
 * or sizing of the main window. The rectangles in panes_ are laid out from the client size and the
 * grip state; painting and hit tests both read them, so what is drawn and what reacts stay
 * together. The encoding is not kept here: painting and the menu read it from the document each
 * time.
 */
#include "dlgsmith/windows/kit/statusbar.h"

#include <windowsx.h>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg::kit {

namespace {
RECT ToRect(const PaneRect& p) { return RECT{p.left, p.top, p.right, p.bottom}; }
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

bool StatusBar::CreateBar(HWND parent) {
  encodingMenu_ = CreatePopupMenu();
  // Menu ids are the encoding number plus 1000, so encoding 2 gets 1002 and none equals the 0 that
  // TrackPopupMenu returns for a cancelled menu.
  for (int e = 0; e < 3; ++e) AppendMenuW(encodingMenu_, MF_STRING, 1000 + e, Wide(EncodingName(e)).c_str());
  return Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 10, kHeight, parent);
}

StatusBar::~StatusBar() {
  // A pop-up menu that belongs to no window is not freed with one, so the bar destroys it.
  if (encodingMenu_) DestroyMenu(encodingMenu_);
}

void StatusBar::SetText(std::wstring text) {
  text_ = std::move(text);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void StatusBar::SetInfoPainter(std::function<void(HDC, const RECT&)> painter) {
  // The painter is kept and called on each paint, so whatever it refers to must live until another
  // one, or an empty one, is set.
  infoPainter_ = std::move(painter);
  InvalidateInfoPane();
}

void StatusBar::InvalidateInfoPane() {
  if (!hwnd_) return;
  RECT r = ToRect(panes_.panes[1]);
  InvalidateRect(hwnd_, &r, FALSE);
}

void StatusBar::SetGripHidden(bool hidden) {
  if (gripHidden_ == hidden) return;
  gripHidden_ = hidden;
  // The grip is an input of the layout, so the panes are worked out again and not just repainted.
  panes_ = LayoutStatusPanes(width_, height_, !gripHidden_);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT StatusBar::EncodingPane() const { return ToRect(panes_.panes[2]); }

void StatusBar::SetEncoding(int encoding) {
  ChooseScriptEncoding(encoding);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void StatusBar::Paint(HDC target) {
  if (width_ <= 0 || height_ <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width_, height_);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, width_, height_};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  for (const PaneRect& p : panes_.panes) {
    RECT r = ToRect(p);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  // The painter gets the pane without its one-pixel frame. It runs before the bar selects its font
  // and text colours, so it has to set its own.
  RECT info = ToRect(panes_.panes[1]);
  InflateRect(&info, -1, -1);
  if (infoPainter_) infoPainter_(dc, info);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT message = ToRect(panes_.panes[0]);
  InflateRect(&message, -1, -1);
  // With the inset above, a pane starting at x = 100 has its text at 108: 1 for the frame and 7 as
  // margin.
  message.left += 7;
  message.top += 2;
  DrawTextW(dc, text_.c_str(), -1, &message, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (!gripHidden_) {
    RECT grip = ToRect(panes_.grip);
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  RECT encoding = ToRect(panes_.panes[2]);
  InflateRect(&encoding, -1, -1);
  encoding.left += 7;
  encoding.top += 2;
  DrawTextW(dc, Wide(EncodingName(DocumentScriptEncoding())).c_str(), -1, &encoding, DT_SINGLELINE | DT_NOPREFIX);
  BitBlt(target, 0, 0, width_, height_, dc, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old objects go back first.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

LRESULT StatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      RECT r;
      GetClientRect(hwnd_, &r);
      width_ = r.right;
      height_ = r.bottom;
      panes_ = LayoutStatusPanes(width_, height_, !gripHidden_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so claiming the erase as done avoids flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      // The same test as in WM_LBUTTONDOWN; change both together, or the cursor will promise
      // sizing where a press does nothing. With the encoding pane ending at 400, the corner starts
      // at x = 403.
      if (!gripHidden_ && p.x > panes_.panes[2].right + 2 && p.y > 2) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENWSE)));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      // The corner sizes the main window.
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (!gripHidden_ && x > panes_.panes[2].right + 2 && y > 2) {
        HWND main = GetAncestor(hwnd_, GA_ROOT);
        // The system's sizing loop takes the mouse itself, so any capture is given up before it
        // starts.
        ReleaseCapture();
        SendMessageW(main, WM_SYSCOMMAND, SC_SIZE | 8 /* bottom right */, 0);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      RECT inner = ToRect(panes_.panes[2]);
      InflateRect(&inner, -1, -1);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&inner, p)) SetEncoding(NextEncoding(DocumentScriptEncoding()));
      return 0;
    }
    case WM_RBUTTONUP: {
      RECT inner = ToRect(panes_.panes[2]);
      InflateRect(&inner, -1, -1);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!PtInRect(&inner, p)) return 0;
      // The encoding can change between two openings, so the check marks are set afresh each time.
      for (int e = 0; e < 3; ++e)
        CheckMenuItem(encodingMenu_, 1000 + e, MF_BYCOMMAND | (e == DocumentScriptEncoding() ? MF_CHECKED : MF_UNCHECKED));
      ClientToScreen(hwnd_, &p);
      const int chosen = TrackPopupMenu(encodingMenu_, TPM_RETURNCMD | TPM_NONOTIFY, p.x, p.y, 0,
                                        GetAncestor(hwnd_, GA_ROOT), nullptr);
      // A cancelled menu gives 0, which fails this test and leaves the encoding alone.
      if (chosen >= 1000 && chosen <= 1002) SetEncoding(chosen - 1000);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg::kit
