// The hex view window: paints the model into an off-screen bitmap and
// routes keys, mouse, scrolling and the clipboard to it.
#include <cstring>
#include <exception>
#include <stdexcept>

#include "ide/debugger/windows/debugwindows.h"

#include <windowsx.h>

namespace zdbgwin {

namespace {
constexpr UINT_PTR kAutoScrollTimer = 1024;
constexpr COLORREF kBack = RGB(210, 210, 210);
constexpr COLORREF kAddrBack = RGB(90, 0, 0), kAddrText = RGB(255, 0, 0);
constexpr COLORREF kHexBack = RGB(180, 210, 190), kHexText = RGB(0, 0, 255);
constexpr COLORREF kCharBack = RGB(0, 20, 0), kCharText = RGB(0, 255, 0);
constexpr int kIdCopy = 57634, kIdPaste = 57637, kIdSelectAll = 57642;

// ETO_OPAQUE with no string fills the rectangle with the background colour, so no brush is needed.
// The colour stays set in the DC afterwards, and opaque text drawn next would use it.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  RECT rc = {l, t, r, b};
  ::SetBkColor(dc, c);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}
void Text(HDC dc, int x, int y, const std::string& s) {
  std::wstring w(s.begin(), s.end());
  ::TextOutW(dc, x, y, w.c_str(), static_cast<int>(w.size()));
}
}  // namespace

namespace {
int g_liveViews = 0;
}

// Starts with a stock font, which ownsFont_ = false keeps from being deleted. Registration may
// throw; the count goes up only after it, because no destructor runs for a half-built object and
// nothing would count it down again.
CHexEditBase::CHexEditBase() {
  font_ = static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT));
  RegisterSelfCreatingClass();
  ++g_liveViews;
}

CHexEditBase::~CHexEditBase() {
  --g_liveViews;
  if (ownsFont_) ::DeleteObject(font_);
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

int CHexEditBase::LiveCount() { return g_liveViews; }

// Registers the class once per process; later calls find it and return. Only the constructor calls
// this, so CreateWindowEx with this class name works only after some view has been constructed.
void CHexEditBase::RegisterSelfCreatingClass() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {sizeof wc};
  if (::GetClassInfoExW(inst, kSelfCreatingClass, &wc)) return;
  wc = {sizeof wc};
  // CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK, which selects through the
  // model's DoubleClick.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = SelfCreatingProc;
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = kSelfCreatingClass;
  if (!::RegisterClassExW(&wc)) throw std::runtime_error("cannot register the hex view's window class");
}

// The procedure of the self-creating class: the window's first message makes
// its view, which subclasses the window and from then on handles everything
// but what it passes back here (which goes to DefWindowProc).
LRESULT CALLBACK CHexEditBase::SelfCreatingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // WM_NCCREATE comes before WM_CREATE, so the view is attached in time to handle WM_CREATE
  // itself. FALSE makes CreateWindowEx fail; exceptions are caught because they must not pass
  // through the system's window call.
  if (msg == WM_NCCREATE && !zfw::CWnd::FromHandle(hwnd)) {
    CHexEditBase* view = nullptr;
    try {
      view = new CHexEditBase;
    } catch (const std::exception&) {
      return FALSE;
    }
    // From here the view belongs to its window and PostNcDestroy frees it. The explicit delete
    // below covers the case where it never got attached.
    view->autoDelete_ = true;
    if (!view->SubclassCtrl(hwnd)) {
      delete view;
      return FALSE;
    }
    ::DefWindowProcW(hwnd, msg, w, l);
    return TRUE;
  }
  return ::DefWindowProcW(hwnd, msg, w, l);
}

// A self-made view ends here, so nothing may touch the object after this call. Other views belong
// to whoever declared them.
void CHexEditBase::PostNcDestroy() {
  if (autoDelete_) delete this;
}

UINT CHexEditBase::ClipboardFormat() {
  // The system gives the same number for the same name in every process of the session, so views
  // in different processes can exchange blocks. The static keeps it after the first call.
  static UINT format = ::RegisterClipboardFormatW(L"BinaryData");
  return format;
}

// Reads all it needs from the placeholder before destroying it, then creates the view in its
// place. A failed creation returns false with the placeholder already gone.
bool CHexEditBase::ReplaceControl(HWND dialog, int id) {
  HWND old = ::GetDlgItem(dialog, id);
  if (!old) return false;
  RECT r;
  ::GetWindowRect(old, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  DWORD style = static_cast<DWORD>(::GetWindowLongW(old, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(::GetWindowLongW(old, GWL_EXSTYLE));
  // The neighbour in the z-order is kept because that order is also the dialog's tab order; the
  // view goes back right behind it, or to the top when the placeholder was first.
  HWND after = ::GetWindow(old, GW_HWNDPREV);
  ::DestroyWindow(old);
  id_ = id;
  // The scroll bar bits are dropped because UpdateScrollBars shows and hides the bars to suit the
  // data.
  style &= ~(WS_VSCROLL | WS_HSCROLL);
  if (!CreateEx(ex, L"CHexEditBase", L"", style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
    return false;
  ::SetWindowPos(m_hWnd, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  model_.SetMultiLine((style & ES_MULTILINE) != 0);
  TakeMetrics();
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  model_.SetClientSize(c.right, c.bottom);
  ::PostMessageW(m_hWnd, WM_HEXVIEW_UPDATE_SCROLLBARS, 0, 0);
  return true;
}

void CHexEditBase::TakeMetrics() {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, font_);
  // The size used if measuring fails. One "0" stands for every character, which holds only for a
  // fixed-pitch font; WM_SETFONT keeps to that.
  SIZE s = {8, 16};
  ::GetTextExtentPoint32W(dc, L"0", 1, &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  model_.SetMetrics(s.cx, s.cy);
}

// Replaces the bytes and works without a window too; the layout, repaint and caret are then left
// out. No EN_CHANGE is sent, so a parent that loads data does not hear its own change.
void CHexEditBase::SetData(uint32_t length, const uint8_t* bytes) {
  try {
    model_.SetData(length, bytes);
  } catch (const std::exception&) {  // no room for the copy: the view shows nothing
    model_.SetData(0, nullptr);
  }
  if (m_hWnd) {
    model_.Layout();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::PostMessageW(m_hWnd, WM_HEXVIEW_UPDATE_SCROLLBARS, 0, 0);
    PlaceCaret();
  }
}

void CHexEditBase::SetReadOnly(bool readOnly, bool redraw) {
  model_.SetReadOnly(readOnly);
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHexEditBase::OnExtendContextMenu(HMENU) {}

void CHexEditBase::OnCaretMoved(int x, int y) { ::SetCaretPos(x, y); }

// Brings the system caret into line with the model after anything that may have moved or hidden
// it. The caret is one shared resource per message queue, so it is destroyed only if this view
// made it; otherwise another window could lose its own.
void CHexEditBase::PlaceCaret() {
  zdbg::HexCaretPlace p = model_.Caret();
  if (!p.shown) {
    if (caretCreated_) ::DestroyCaret();
    caretCreated_ = false;
    return;
  }
  // A caret cannot be resized, so a new width or height takes a new CreateCaret, which replaces
  // the old one.
  if (!caretCreated_ || caretW_ != p.width || caretH_ != p.height) {
    ::CreateCaret(m_hWnd, nullptr, p.width, p.height);
    caretCreated_ = true;
    caretW_ = p.width;
    caretH_ = p.height;
  }
  // Runs each time a visible caret is placed, so also after scrolling or resizing, and not only
  // when it moves to another byte.
  OnCaretMoved(p.x, p.y);
  ::ShowCaret(m_hWnd);
}

// Tells the parent as an edit control would, with the id in the low word. It follows typed changes
// and pastes, and the parent handles it before this returns.
void CHexEditBase::Changed() {
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id_, EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CHexEditBase::UpdateScrollBars() {
  // The limits read below come from the layout, so it has to be current first.
  model_.EnsureLayout();
  SCROLLINFO si = {sizeof si, SIF_ALL | SIF_DISABLENOSCROLL};
  if (model_.maxTopRow() > 0) {
    si.nMin = 0;
    // A scroll bar's last position is nMax - nPage + 1, so the page is added here. With maxTopRow
    // 10 and 5 full rows, nMax is 14 and the thumb stops at 14 - 5 + 1 = 10.
    si.nMax = static_cast<int>(model_.maxTopRow() + model_.fullRows() - 1);
    si.nPage = static_cast<UINT>(model_.fullRows());
    si.nPos = static_cast<int>(model_.topRow());
    ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    ::EnableScrollBar(m_hWnd, SB_VERT, ESB_ENABLE_BOTH);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  } else {
    ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  }
  if (model_.maxHOffset() > 0) {
    int width = model_.areaRight() - model_.areaLeft();
    si.nMin = 0;
    // Same sum in pixels: with a maximum offset of 40 and a width of 200, nMax is 239 and the last
    // position 239 - 200 + 1 = 40.
    si.nMax = static_cast<int>(model_.maxHOffset()) + width - 1;
    si.nPage = static_cast<UINT>(width);
    si.nPos = static_cast<int>(model_.hOffset());
    ::ShowScrollBar(m_hWnd, SB_HORZ, TRUE);
    ::EnableScrollBar(m_hWnd, SB_HORZ, ESB_ENABLE_BOTH);
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  } else {
    ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
  }
}

// Draws everything into a bitmap and copies it over in one step, so the window does not flicker.
// With no data only the background is drawn.
void CHexEditBase::Paint() {
  PAINTSTRUCT ps;
  HDC target = ::BeginPaint(m_hWnd, &ps);
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bmp = ::CreateCompatibleBitmap(target, c.right, c.bottom);
  HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
  HGDIOBJ oldFont = ::SelectObject(dc, font_);
  model_.EnsureLayout();
  Fill(dc, 0, 0, c.right, c.bottom, kBack);
  zdbg::HexViewModel& m = model_;
  // Set after the background fill, so the margins are painted but scrolled columns cannot run into
  // them.
  HRGN clip = ::CreateRectRgn(m.areaLeft() - 2, m.areaTop(), m.areaRight() + 2, m.areaBottom());
  ::SelectClipRgn(dc, clip);
  if (m.length()) {
    // All columns hang off this one x, so subtracting the horizontal offset moves them together.
    int left = m.areaLeft() - static_cast<int>(m.hOffset());
    int lh = m.lineHeight(), cw = m.charWidth();
    uint32_t rows = m.rowCount();
    // Stops at the end of the data. With 100 rows, top row 95 and 10 visible rows, the sum 105 is
    // cut to 100 and rows 95 to 99 are drawn.
    uint32_t last = std::min<uint32_t>(rows, m.topRow() + static_cast<uint32_t>(m.visibleRows()));
    bool focus = ::GetFocus() == m_hWnd;
    if (m.showAddress()) {
      Fill(dc, left, m.areaTop(), left + static_cast<int>(m.addressWidth()), m.areaBottom(), kAddrBack);
      ::SetTextColor(dc, kAddrText);
      ::SetBkColor(dc, kAddrBack);
      ::SetBkMode(dc, OPAQUE);
      for (uint32_t r = m.topRow(); r < last; ++r)
        Text(dc, left, m.areaTop() + static_cast<int>(r - m.topRow()) * lh, m.AddressText(r));
    }
    int hx = left + static_cast<int>(m.hexX());
    Fill(dc, hx, m.areaTop(), hx + static_cast<int>(m.hexWidth()), m.areaBottom(), kHexBack);
    COLORREF selBack = ::GetSysColor(focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    COLORREF selText = ::GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    for (uint32_t r = m.topRow(); r < last; ++r) {
      int y = m.areaTop() + static_cast<int>(r - m.topRow()) * lh;
      std::string row = m.RowHex(r);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, kHexText);
      Text(dc, hx, y, row);
      uint32_t a, b;
      // Without focus a single-line view hides its selection, while a multi-line view keeps
      // showing it in the button colours.
      if (m.RowSelection(r, a, b) && (focus || m.multiLine())) {
        // Each byte takes three cells, two digits and a gap, and b is the last selected byte. For
        // a = 2 and b = 4 the bar runs from cell 6 to cell 14 and the text is 8 characters, "XX XX
        // XX", without the gap after the last byte.
        int x1 = hx + static_cast<int>(3 * a) * cw, x2 = hx + static_cast<int>(3 * b + 2) * cw;
        Fill(dc, x1, y + 1, x2, y + lh, selBack);
        ::SetTextColor(dc, selText);
        Text(dc, x1, y, row.substr(3 * a, 3 * (b - a) + 2));
      }
    }
    if (m.showChars()) {
      int cx = left + static_cast<int>(m.charX());
      Fill(dc, cx, m.areaTop(), cx + static_cast<int>(m.charWidthColumn()), m.areaBottom(), kCharBack);
      ::SetBkMode(dc, OPAQUE);
      ::SetBkColor(dc, kCharBack);
      ::SetTextColor(dc, kCharText);
      for (uint32_t r = m.topRow(); r < last; ++r)
        Text(dc, cx, m.areaTop() + static_cast<int>(r - m.topRow()) * lh, m.RowChars(r));
    }
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(clip);
  ::BitBlt(target, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBmp);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::EndPaint(m_hWnd, &ps);
}

// Puts the selection on the clipboard twice: as a binary block that Paste reads back, and as text
// for other programs.
bool CHexEditBase::Copy() {
  if (!model_.HasSelection()) return false;
  std::string text = model_.CopyText();
  std::vector<uint8_t> block = model_.CopyBlock();
  if (!::OpenClipboard(m_hWnd)) return false;
  ::EmptyClipboard();
  HGLOBAL b = ::GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (b) {
    std::memcpy(::GlobalLock(b), block.data(), block.size());
    ::GlobalUnlock(b);
    // SetClipboardData takes over the memory when it succeeds, so it is freed here only on
    // failure. The text below follows the same rule.
    if (!::SetClipboardData(ClipboardFormat(), b)) ::GlobalFree(b);
  }
  std::wstring wide(text.begin(), text.end());
  // The extra character is the terminating zero that CF_UNICODETEXT requires.
  HGLOBAL t = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (t) {
    std::memcpy(::GlobalLock(t), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(t);
    if (!::SetClipboardData(CF_UNICODETEXT, t)) ::GlobalFree(t);
  }
  ::CloseClipboard();
  return true;
}

// Takes only the view's own binary format, never text. False when read-only, empty, without such a
// block, or when the model changed nothing.
bool CHexEditBase::Paste() {
  if (model_.readOnly() || !model_.length()) return false;
  if (!::OpenClipboard(m_hWnd)) return false;
  bool changed = false;
  if (HANDLE h = ::GetClipboardData(ClipboardFormat())) {
    // GlobalSize may be more than was asked for when the block was allocated, so this is an upper
    // bound on the data.
    SIZE_T size = ::GlobalSize(h);
    if (const uint8_t* p = static_cast<const uint8_t*>(::GlobalLock(h))) {
      changed = model_.Paste(p, size);
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  // The parent is told after the clipboard is closed, since its handler runs inside Changed and
  // may want to open the clipboard itself.
  if (changed) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    PlaceCaret();
    Changed();
  }
  return changed;
}

bool CHexEditBase::SelectAll() {
  if (!model_.SelectAll()) return false;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

LRESULT CHexEditBase::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  auto redraw = [this] { ::InvalidateRect(m_hWnd, nullptr, FALSE); };
  switch (msg) {
    case WM_CREATE:
      // A window made by the self-creating class sets itself up here (a
      // replaced placeholder does it after creation).
      model_.SetMultiLine((::GetWindowLongW(m_hWnd, GWL_STYLE) & ES_MULTILINE) != 0);
      // ReplaceControl has already set id_ before it creates the window; only a self-made view
      // reads it from the window here.
      if (!id_) id_ = ::GetDlgCtrlID(m_hWnd);
      TakeMetrics();
      break;
    case WM_PAINT: Paint(); return 0;
    // Paint covers the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_SETCURSOR:
      // Outside the client area, as over the scroll bars, the default handling picks the cursor.
      if (LOWORD(l) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      break;
    case WM_SIZE:
      model_.SetClientSize(LOWORD(l), HIWORD(l));
      ::PostMessageW(m_hWnd, WM_HEXVIEW_UPDATE_SCROLLBARS, 0, 0);
      PlaceCaret();
      redraw();
      return 0;
    case WM_HEXVIEW_UPDATE_SCROLLBARS: UpdateScrollBars(); return 0;
    case WM_SETFOCUS:
      model_.SetFocus(true);
      // An empty view gets no caret.
      if (model_.length()) PlaceCaret();
      redraw();
      return 0;
    case WM_KILLFOCUS:
      model_.SetFocus(false);
      // The caret must not outlive the focus, because the next window to get the focus may create
      // its own. PlaceCaret makes a new one when needed.
      if (caretCreated_) ::DestroyCaret();
      caretCreated_ = false;
      redraw();
      return 0;
    // Without this a dialog would keep the arrows, Tab and Enter for itself.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_VSCROLL: {
      // The thumb position is fetched because the message carries only 16 bits of it, too few for
      // views of more than 65535 rows.
      SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      model_.VScroll(LOWORD(w), static_cast<uint32_t>(si.nTrackPos));
      UpdateScrollBars();
      PlaceCaret();
      redraw();
      return 0;
    }
    case WM_HSCROLL:
      model_.HScroll(LOWORD(w), static_cast<short>(HIWORD(w)));
      UpdateScrollBars();
      PlaceCaret();
      redraw();
      return 0;
    case WM_MOUSEWHEEL:
      model_.Wheel(GET_WHEEL_DELTA_WPARAM(w));
      UpdateScrollBars();
      PlaceCaret();
      redraw();
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      // The focus is set first, so WM_SETFOCUS has already told the model before the click reaches
      // it. The system's drag distances go along for the model to use.
      model_.ButtonDown(GET_X_LPARAM(l), GET_Y_LPARAM(l), ::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
      PlaceCaret();
      ::SetCapture(m_hWnd);
      redraw();
      return 0;
    case WM_MOUSEMOVE:
      // True from the model asks for automatic scrolling. Setting a timer under an id already in
      // use restarts that timer, so repeated moves do not pile up timers.
      if (model_.MouseMove(GET_X_LPARAM(l), GET_Y_LPARAM(l), (w & MK_LBUTTON) != 0))
        ::SetTimer(m_hWnd, kAutoScrollTimer, 5, nullptr);
      else
        ::KillTimer(m_hWnd, kAutoScrollTimer);
      if (w & MK_LBUTTON) {
        PlaceCaret();
        redraw();
      }
      return 0;
    case WM_TIMER:
      // Keeps scrolling while the mouse is held still during a drag, when no WM_MOUSEMOVE arrives.
      if (w == kAutoScrollTimer) {
        model_.Timer();
        UpdateScrollBars();
        PlaceCaret();
        redraw();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      ::ReleaseCapture();
      ::KillTimer(m_hWnd, kAutoScrollTimer);
      model_.ButtonUp();
      redraw();
      return 0;
    case WM_LBUTTONDBLCLK:
      ::SetFocus(m_hWnd);
      model_.DoubleClick(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      PlaceCaret();
      redraw();
      return 0;
    case WM_KEYDOWN: {
      bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
      if (ctrl && (w == 'A' || w == 'C' || w == 'V')) {
        if (w == 'A') SelectAll();
        if (w == 'C') Copy();
        if (w == 'V') Paste();
        return 0;
      }
      // The view asked for all keys, so it must pass Tab on itself. A wParam of 1 goes to the
      // previous control and 0 to the next.
      if (w == VK_TAB) {
        ::SendMessageW(::GetParent(m_hWnd), WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return 0;
      }
      zdbg::HexKey key;
      switch (w) {
        case VK_PRIOR: key = zdbg::HexKey::kPageUp; break;
        case VK_NEXT: key = zdbg::HexKey::kPageDown; break;
        case VK_UP: key = zdbg::HexKey::kUp; break;
        case VK_DOWN: key = zdbg::HexKey::kDown; break;
        case VK_LEFT: key = zdbg::HexKey::kLeft; break;
        case VK_RIGHT: key = zdbg::HexKey::kRight; break;
        case VK_HOME: key = zdbg::HexKey::kHome; break;
        case VK_END: key = zdbg::HexKey::kEnd; break;
        // Other keys end here; those that produce characters come back as WM_CHAR.
        default: return 0;
      }
      if (model_.KeyDown(key, shift)) {
        UpdateScrollBars();
        PlaceCaret();
        redraw();
      }
      return 0;
    }
    case WM_CHAR:
      if (model_.Char(static_cast<uint32_t>(w), ::GetKeyState(VK_SHIFT) < 0)) {
        UpdateScrollBars();
        PlaceCaret();
        redraw();
        // Sent only for characters the model accepted, and after the repaint request, so the
        // parent sees the new bytes in the model.
        Changed();
        return 0;
      }
      return 1;
    case WM_CONTEXTMENU: {
      POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // Position -1, -1 is a keyboard request: the caret stays and the menu opens near the corner.
      // A click is first given to the model in client coordinates, before the menu reads the
      // selection state.
      if (p.x == -1 && p.y == -1) {
        p = {5, 5};
      } else {
        ::ScreenToClient(m_hWnd, &p);
        model_.ContextMenuAt(p.x, p.y);
        PlaceCaret();
        redraw();
      }
      HMENU menu = ::CreatePopupMenu();
      ::AppendMenuW(menu, MF_STRING | (model_.HasSelection() ? 0 : MF_GRAYED), kIdCopy, L"Copy");
      bool canPaste = !model_.readOnly() && ::IsClipboardFormatAvailable(ClipboardFormat());
      ::AppendMenuW(menu, MF_STRING | (canPaste ? 0 : MF_GRAYED), kIdPaste, L"Paste");
      // Called before the menu is shown, while p is still in client pixels. The item chosen
      // arrives as WM_COMMAND below, where numbers not known here go to the default handling.
      OnExtendContextMenu(menu);
      ::ClientToScreen(m_hWnd, &p);
      ::TrackPopupMenu(menu, TPM_LEFTBUTTON, p.x, p.y, 0, m_hWnd, nullptr);
      ::DestroyMenu(menu);
      return 0;
    }
    case WM_COMMAND:
      // The comma drops the bool result, so the message returns 0 whether or not anything was
      // copied.
      if (LOWORD(w) == kIdCopy) return Copy(), 0;
      if (LOWORD(w) == kIdPaste) return Paste(), 0;
      if (LOWORD(w) == kIdSelectAll) return SelectAll(), 0;
      break;
    case WM_SETFONT: {
      HFONT f = reinterpret_cast<HFONT>(w);
      LOGFONTW lf;
      // The low two bits hold the pitch. Only a font marked fixed is taken, as one character width
      // places every column; for any other the present font stays.
      if (f && ::GetObjectW(f, sizeof lf, &lf) && (lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
        // The view keeps a copy, so the sender may delete its own font at any time. WM_GETFONT
        // therefore returns the copy and not the handle that was sent.
        HFONT copy = ::CreateFontIndirectW(&lf);
        if (copy) {
          if (ownsFont_) ::DeleteObject(font_);
          font_ = copy;
          ownsFont_ = true;
        }
      }
      if (!font_) font_ = static_cast<HFONT>(::GetStockObject(SYSTEM_FIXED_FONT));
      TakeMetrics();
      if (l) redraw();
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    default: break;
  }
  return Default(msg, w, l);
}

void CMemWatchHexEdit::OnCaretMoved(int x, int y) {
  CHexEditBase::OnCaretMoved(x, y);
  // The point lives on this stack frame. SendMessage waits for the parent, so the pointer is good
  // during the handler, which must copy the values if it needs them later.
  POINT p = {x, y};
  ::SendMessageW(::GetParent(m_hWnd), WM_HEXVIEW_CARET_MOVED, reinterpret_cast<WPARAM>(m_hWnd),
                 reinterpret_cast<LPARAM>(&p));
}

}  // namespace zdbgwin
