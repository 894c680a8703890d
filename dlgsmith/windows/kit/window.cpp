/*
 * Carries messages from one Win32 window class to C++ objects. The class procedure reads the
 * object from the window's user data, feeds the shared button-press tracker, then calls the
 * object's HandleMessage; overrides pass what they do not answer down to the base, which ends in
 * DefWindowProcW. On that path sit scroll windows, splitter bars, listener windows and dock panels
 * with floating frames, where panels and frames report caption gestures to a host and leave the
 * layout to it. RegisterKitClasses has to run before a window is created, since creation uses the
 * class and the stored instance.
 */
#include "dlgsmith/windows/kit/window.h"

#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/keys.h"

#include <windowsx.h>

#include <algorithm>

namespace dlg::kit {

const wchar_t kWindowClass[] = L"Window";

namespace {
HINSTANCE g_instance = nullptr;
PressTracker g_press;
}

HINSTANCE KitInstance() { return g_instance; }

ThemeColours& Colours() {
  static ThemeColours colours;
  return colours;
}

namespace {
InterfaceColours g_interface;
bool g_themed = false;
bool g_computed = false;
}  // namespace

const InterfaceColours& Interface() {
  if (!g_computed) ComputeInterfaceColours();
  return g_interface;
}

bool ThemesAvailable() { return g_themed; }

// May run again to refresh the colours: a run replaces the cached set and the bar and separator
// entries of Colours, whose other entries keep their values.
void ComputeInterfaceColours() {
  g_computed = true;
  SystemColours system;
  system.window = GetSysColor(COLOR_WINDOW);
  system.highlight = GetSysColor(COLOR_HIGHLIGHT);
  system.buttonFace = GetSysColor(COLOR_BTNFACE);
  system.grayText = GetSysColor(COLOR_GRAYTEXT);
  system.darkShadow = GetSysColor(COLOR_3DDKSHADOW);
  VisualStyle style;
  // UxTheme from the system folder only.
  if (HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using IsThemeActiveFn = BOOL(WINAPI*)();
    using NameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    auto isActive = reinterpret_cast<IsThemeActiveFn>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "IsThemeActive")));
    auto name = reinterpret_cast<NameFn>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "GetCurrentThemeName")));
    wchar_t file[MAX_PATH] = {}, scheme[MAX_PATH] = {};
    // If the library, either function or an active theme is missing, style stays empty and
    // ComputeThemeColours has only the system colours to work from.
    if (isActive && name && isActive() && name(file, MAX_PATH, scheme, MAX_PATH, nullptr, 0) == S_OK) {
      style.fileName.assign(file, file + lstrlenW(file));
      style.scheme.assign(scheme, scheme + lstrlenW(scheme));
    }
  }
  g_interface = ComputeThemeColours(system, style, &g_themed);
  ThemeColours& c = Colours();
  c.barBack = g_interface.barTop;
  c.separator = g_interface.separator;
}

void FillGradient(HDC dc, COLORREF start, COLORREF end, bool vertical, const RECT& rect) {
  const int n = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  if (n <= 0) return;
  if (start == end) {
    HBRUSH brush = CreateSolidBrush(start);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return;
  }
  // One brush per line, deleted at once so that handles do not pile up over a tall area. For 24
  // rows i runs from 0 to 23, and each rectangle covers one pixel because FillRect leaves out the
  // right and bottom edges.
  for (int i = 0; i < n; ++i) {
    RECT line = vertical ? RECT{rect.left, rect.top + i, rect.right, rect.top + i + 1}
                         : RECT{rect.left + i, rect.top, rect.left + i + 1, rect.bottom};
    HBRUSH brush = CreateSolidBrush(GradientLine(start, end, i, n));
    FillRect(dc, &line, brush);
    DeleteObject(brush);
  }
}

void PaintBuffered(HWND window, const std::function<void(HDC dc, const RECT& client)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
  // would give a monochrome picture. The minimum of 1 keeps a bitmap to draw on when the client
  // area is empty. Nothing clears the picture, so paint must cover the whole client.
  HBITMAP picture = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  HGDIOBJ old = SelectObject(memory, picture);
  paint(memory, client);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

void PaintBarGradient(HWND window, HDC dc) {
  RECT r;
  GetClientRect(window, &r);
  r.bottom = std::min<LONG>(r.bottom, 24);
  FillGradient(dc, Interface().barTop, Interface().barBottom, true, r);
}

void RegisterKitClasses(HINSTANCE instance) {
  if (g_instance) return;
  g_instance = instance;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without CS_DBLCLKS no double-click message would arrive, and both the press tracker and the
  // panel caption act on it.
  wc.style = CS_DBLCLKS;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  wc.lpfnWndProc = &Window::Procedure;
  RegisterClassExW(&wc);
}

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Unlinks the object before the window goes: the derived parts are already destroyed here, so
    // the messages DestroyWindow sends must fall to DefWindowProcW. hwnd_ is null if the window
    // was destroyed earlier, which prevents a second DestroyWindow.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

Window* Window::FromHandle(HWND hwnd) {
  wchar_t name[16];
  // The class name is checked first because user data in a window of another class belongs to that
  // class and must not be read as an object pointer. Null also comes back for a kit window that
  // has no object attached.
  if (!GetClassNameW(hwnd, name, 16) || lstrcmpW(name, kWindowClass) != 0) return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool Window::Create(DWORD exStyle, const wchar_t* text, DWORD style, int x, int y, int width, int height, HWND parent,
                    HMENU menuOrId) {
  // The object travels as the creation parameter; Procedure stores it on WM_NCCREATE and sets
  // hwnd_ there, so handlers can use hwnd_ before CreateWindowExW returns.
  hwnd_ = CreateWindowExW(exStyle, kWindowClass, text, style, x, y, width, height, parent, menuOrId, g_instance, this);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK Window::Procedure(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == UM_IDENTIFY) return kIdentification;
  if (m == UM_QUERY_WHEEL) {
    // Windows that take the raw wheel message answer the constant; every
    // other answer (DefWindowProcW's 0) is normalised to 0.
    Window* object = FromHandle(h);
    return object && object->HandleMessage(m, w, l) == kIdentification ? kIdentification : 0;
  }
  if (m == WM_NCCREATE) {
    auto* object = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    if (object) object->hwnd_ = h;
  }
  Window* object = FromHandle(h);
  // A dialog may name the class without creating an object for it.
  if (!object) return DefWindowProcW(h, m, w, l);
  // The press and the drag it may start, the same for every kit window.
  PressTracker& press = g_press;
  switch (m) {
    case WM_LBUTTONDOWN: {
      POINT cursor{};
      RECT outer{};
      GetCursorPos(&cursor);
      GetWindowRect(h, &outer);
      press.Press(reinterpret_cast<uintptr_t>(h), LOWORD(l), HIWORD(l), cursor.x - outer.left, cursor.y - outer.top);
      break;
    }
    case WM_MOUSEMOVE:
      if (press.Move(reinterpret_cast<uintptr_t>(h), (w & MK_LBUTTON) != 0, LOWORD(l), HIWORD(l)))
        object->OnBeginDrag(press.PointX(), press.PointY());
      break;
    case WM_LBUTTONUP:
      press.Release();
      break;
    case WM_LBUTTONDBLCLK:
      press.DoubleClick();
      break;
  }
  return object->HandleMessage(m, w, l);
}

const PressTracker& Window::Press() { return g_press; }

void Window::UnlockRedraw() {
  if (redrawLock_.Unlock()) Redraw();
}

void Window::Redraw() {
  if (redrawLock_.Held() || !hwnd_) return;
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
}

void Window::Invalidate() {
  if (redrawLock_.Held() || !hwnd_) return;
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::InvalidateArea(const RECT* rect, bool erase) {
  if (redrawLock_.Held() || !hwnd_) return;
  ::InvalidateRect(hwnd_, rect, erase ? TRUE : FALSE);
}

// ---- scroll window

void ScrollWindow::SetContentWidth(int width) {
  if (model_.SetContentWidth(width)) UpdateScrollBars();
}

void ScrollWindow::SetContentHeight(int height) {
  if (model_.SetContentHeight(height)) UpdateScrollBars();
}

void ScrollWindow::SetBar(int bar, const ScrollAxis& axis) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, axis.content, static_cast<UINT>(axis.client), axis.position, 0};
  SetScrollInfo(hwnd_, bar, &info, TRUE);
}

void ScrollWindow::UpdateScrollBars() {
  if (!hwnd_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (!model_.BeginUpdate(client.right, client.bottom)) return;
  // Showing or hiding a bar sends WM_SIZE back here: the update bit keeps
  // that from starting another update.
  ShowScrollBar(hwnd_, SB_HORZ, model_.horz.shown);
  if (model_.horz.shown) SetBar(SB_HORZ, model_.horz);
  ShowScrollBar(hwnd_, SB_VERT, model_.vert.shown);
  if (model_.vert.shown) SetBar(SB_VERT, model_.vert);
  // Measured again because a bar that was shown or hidden changed the client area. Both handlers
  // are then told of a full update even if no position moved.
  GetClientRect(hwnd_, &client);
  model_.FinishUpdate(client.right, client.bottom);
  OnHScrolled(ScrollModel::kFullUpdate);
  OnVScrolled(ScrollModel::kFullUpdate);
}

void ScrollWindow::OnScroll(bool vertical, int code, LPARAM count) {
  int track = 0;
  if (code == ScrollModel::kThumbTrack) {
    SCROLLINFO info{sizeof info, SIF_TRACKPOS};
    // The track position is asked for because the scroll message carries only 16 bits of it. The
    // bar chosen follows the rule that vertical requests go to the horizontal bar while the
    // vertical one is hidden.
    GetScrollInfo(hwnd_, vertical && model_.vert.shown ? SB_VERT : SB_HORZ, &info);
    track = info.nTrackPos;
  }
  const ScrollModel::Result result = model_.Scroll(vertical, code, static_cast<int>(count), track);
  // Comes before the early return, since an end of scrolling need not move anything. From here on
  // result.horizontal decides the axis, which may differ from the one requested.
  if (result.ended) OnEndScroll();
  if (!result.moved) return;
  SetBar(result.horizontal ? SB_HORZ : SB_VERT, result.horizontal ? model_.horz : model_.vert);
  if (result.horizontal) OnHScrolled(result.delta);
  else OnVScrolled(result.delta);
}

void ScrollWindow::ScrollToPosition(bool vertical, int position) {
  const ScrollModel::Result result = model_.MoveTo(vertical, position);
  if (!result.moved || !hwnd_) return;
  SetBar(vertical ? SB_VERT : SB_HORZ, vertical ? model_.vert : model_.horz);
  if (vertical) OnVScrolled(result.delta);
  else OnHScrolled(result.delta);
}

LRESULT ScrollWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // Both messages go on to the base afterwards: DefWindowProcW produces WM_SIZE from
      // WM_WINDOWPOSCHANGED, so swallowing that one would cost the window its size message.
      UpdateScrollBars();
      break;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), lParam);
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), lParam);
      return 0;
    case WM_MOUSEWHEEL: {
      // A wheel message that reached the window itself (sent to it, not
      // routed by the message loop) means what the loop makes of it.
      const WheelAction action = WheelTurn(GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0);
      if (action.zoom) return SendMessageW(hwnd_, UM_ZOOM, static_cast<WPARAM>(action.zoomIn), 0);
      SendMessageW(hwnd_, WM_VSCROLL, kWheelScroll, static_cast<LPARAM>(action.lines));
      SendMessageW(hwnd_, WM_VSCROLL, SB_ENDSCROLL, 0);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

// ---- client window

LRESULT ClientWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCDESTROY bypasses the listener so that the base can clear hwnd_ and the user data.
  if (!listener_ || message == WM_NCDESTROY) return Window::HandleMessage(message, wParam, lParam);
  if (message == WM_PAINT) {
    listener_->OnPaint(hwnd_);
    return 0;
  }
  if (message == WM_NOTIFY) return listener_->OnNotify(reinterpret_cast<NMHDR*>(lParam));
  int handled = 0;
  const LRESULT result = listener_->OnMessage(message, wParam, lParam, &handled);
  // The listener's result counts only if it set handled; otherwise it is dropped and the default
  // answer is used.
  return handled ? result : Window::HandleMessage(message, wParam, lParam);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The last message a window gets: the links are cut in both directions while the C++ object
  // lives on, its Handle now null. The handle is kept in a local because DefWindowProcW still
  // needs it.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    HWND h = hwnd_;
    hwnd_ = nullptr;
    return DefWindowProcW(h, message, wParam, lParam);
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}


// ---- splitter

void SplitterBar::InvertLine(int offset) {
  // Drawn on the parent's surface over the neighbours, 3 pixels thick.
  HWND parent = GetParent(hwnd_);
  RECT bar;
  GetWindowRect(hwnd_, &bar);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bar), 2);
  // vertical_ stands for a bar that moves up and down, so its offset is added to y.
  if (vertical_) OffsetRect(&bar, 0, offset);
  else OffsetRect(&bar, offset, 0);
  HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!dc) dc = GetDC(parent);
  static const WORD checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH brush = CreatePatternBrush(pattern);
  HGDIOBJ old = SelectObject(dc, brush);
  // Inverts the pixels, so a second call with the same offset wipes the line. Callers have to keep
  // the calls paired, or a stray line stays on the screen.
  PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(pattern);
  ReleaseDC(parent, dc);
}

void SplitterBar::EndDrag(bool apply) {
  if (!dragging_) return;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise call EndDrag again.
  dragging_ = false;
  // The line must go before onMove_ runs: it is placed relative to the bar, and once the bar has
  // moved the inversion would miss it.
  InvertLine(offset_);
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (apply && offset_ != 0 && onMove_) onMove_(owner_, hwnd_, offset_);
  if (focus_ && IsWindow(focus_)) SetFocus(focus_);
  focus_ = nullptr;
}

LRESULT SplitterBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(vertical_ ? IDC_SIZENS : IDC_SIZEWE)));
      return TRUE;
    case WM_LBUTTONDOWN: {
      focus_ = GetFocus();
      SetFocus(hwnd_);
      lowest_ = -100000;
      highest_ = 100000;
      // Without a range handler the bounds are wide open; a handler that returns false pins both
      // to 0 and the bar cannot move. The handler must keep lowest_ at or below highest_, as
      // std::clamp requires.
      if (range_ && !range_(owner_, hwnd_, &lowest_, &highest_)) lowest_ = highest_ = 0;
      start_ = vertical_ ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      offset_ = 0;
      dragging_ = true;
      InvertLine(0);
      SetCapture(hwnd_);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const int along = vertical_ ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        // A press at 1 and a mouse at 41 ask for 40; with highest_ at 25 the line stops at 25. The
        // drag moves only the line, not the bar, so the bar's coordinates stay a steady base.
        const int offset = std::clamp(along - start_, lowest_, highest_);
        if (offset != offset_) {
          InvertLine(offset_);
          offset_ = offset;
          InvertLine(offset_);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      EndDrag(true);
      return 0;
    case WM_KEYDOWN:
    case UM_KEYDOWN:
      if (wParam == VK_ESCAPE && dragging_) {
        EndDrag(false);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (dragging_ && reinterpret_cast<HWND>(lParam) != hwnd_) EndDrag(false);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      HBRUSH brush = CreateSolidBrush(Colours().barBack);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      return 1;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

// ---- caption menu

int TrackCaptionMenu(bool floating, HWND owner) {
  // Built on the first call and kept for later ones. The order of the texts has to match
  // CaptionChoice, because each item's id is its index plus 1.
  static HMENU menu = [] {
    HMENU m = CreatePopupMenu();
    const uint32_t texts[] = {33, 34, 2};  // "Floating", "Docking", "Close"
    for (int i = 0; i < 3; ++i)
      AppendMenuW(m, MF_STRING, static_cast<UINT_PTR>(i + 1), reinterpret_cast<const wchar_t*>(GetUiString(texts[i]).c_str()));
    return m;
  }();
  CheckMenuItem(menu, kCaptionFloat, MF_BYCOMMAND | (floating ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, kCaptionDock, MF_BYCOMMAND | (floating ? MF_UNCHECKED : MF_CHECKED));
  POINT at;
  GetCursorPos(&at);
  return static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
}

// ---- floating frame

LRESULT FloatingFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (panel_ && panel_->Handle()) MoveWindow(panel_->Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // The title bar docks the panel back (instead of maximising the frame).
      if (wParam != HTCAPTION) return 0;
      // Docking through SetFloating(false) deletes this frame, so nothing of it may be used after
      // the call.
      panel_->Host()->DockPanelFromCaption(panel_);
      return 0;
    case WM_NCLBUTTONDOWN: {
      // The title bar drags the frame itself, so that the drop band shows
      // over the main window and a release there docks the panel.
      if (wParam != HTCAPTION) break;
      RECT r;
      GetWindowRect(hwnd_, &r);
      press_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The message gives screen coordinates: a press at (260, 160) on a frame at (200, 150) is a
      // grab of (60, 10).
      grab_ = POINT{press_.x - r.left, press_.y - r.top};
      pressed_ = true;
      SetCapture(hwnd_);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (pressed_ && !dragging_) {
        POINT p;
        GetCursorPos(&p);
        if (p.x - press_.x > 2 || press_.x - p.x > 2 || p.y - press_.y > 2 || press_.y - p.y > 2) {
          dragging_ = true;
          panel_->Host()->BeginPanelDrag(panel_, grab_.x, grab_.y);
        }
      }
      if (dragging_) panel_->Host()->TrackPanelDrag(panel_);
      return 0;
    case WM_LBUTTONUP: {
      // Saved first, because the flags are cleared before the capture is released and
      // WM_CAPTURECHANGED clears them again.
      const bool dropped = dragging_;
      pressed_ = dragging_ = false;
      if (GetCapture() == hwnd_) ReleaseCapture();
      // The drop may dock the panel, which closes this frame: nothing of
      // it is used after.
      if (dropped) panel_->Host()->DropPanel(panel_);
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = dragging_ = false;
      return 0;
    case WM_NCRBUTTONDOWN: {
      if (wParam != HTCAPTION) return 0;
      DockPanel* panel = panel_;
      const int choice = TrackCaptionMenu(true, GetWindow(hwnd_, GW_OWNER));
      if (choice == kCaptionDock) panel->Host()->DockPanelFromCaption(panel);
      else if (choice == kCaptionClose) panel->Host()->PanelClosed(panel);
      return 0;
    }
    case WM_CLOSE:
      panel_->Host()->PanelClosed(panel_);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

// ---- panel

DockPanel::~DockPanel() { delete frame_; }

bool DockPanel::CreatePanel(HWND mainWindow) {
  mainWindow_ = mainWindow;
  // Starts hidden, with a placeholder size of 100 by 100. A WM_SIZE during this call finds no
  // content window yet, which the handler checks for.
  if (!Create(0, title_.c_str(), WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 100, 100, mainWindow,
              reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId_))))
    return false;
  // Set before the content window is created, so its first messages already reach the panel.
  content_.SetListener(this);
  return content_.Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, kCaptionHeight, 100,
                         100 - kCaptionHeight, hwnd_);
}

void DockPanel::SetFillingChild(HWND child) {
  // Only the handle is kept; the child is not owned here. It is sized at once if the content
  // window exists, and again when OnMessage sees a WM_SIZE.
  filling_ = child;
  RECT r{};
  if (child && content_.Handle() && GetClientRect(content_.Handle(), &r))
    MoveWindow(child, 0, 0, r.right, r.bottom, TRUE);
}

LRESULT DockPanel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
  switch (message) {
    // What controls tell their parent goes to the panel's handlers, as if
    // they were the panel's own children.
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      *handled = 1;
      return HandleMessage(message, wParam, lParam);
    case WM_SIZE:
      if (filling_) MoveWindow(filling_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    default:
      return 0;
  }
}

void DockPanel::OnPaint(HWND window) {
  // The controls cover the content; what they leave shows the background.
  PAINTSTRUCT ps;
  // The pair marks the window as painted, and BeginPaint has the class brush erase it; without
  // them WM_PAINT would keep coming.
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}

void DockPanel::SetFloating(bool floating, const RECT* frameRect) {
  if (floating == IsFloating()) return;
  if (floating) {
    frame_ = new FloatingFrame(this);
    // With no rectangle given the frame is 200 by 300 pixels at (100, 100). That is the outer
    // size, so the panel is fitted to the client area afterwards.
    RECT r = frameRect ? *frameRect : RECT{100, 100, 300, 400};
    frame_->Create(WS_EX_TOOLWINDOW, title_.c_str(), WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, r.left, r.top,
                   r.right - r.left, r.bottom - r.top, mainWindow_);
    SetParent(hwnd_, frame_->Handle());
    RECT c;
    GetClientRect(frame_->Handle(), &c);
    MoveWindow(hwnd_, 0, 0, c.right, c.bottom, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    ShowWindow(frame_->Handle(), SW_SHOWNOACTIVATE);
  } else {
    ShowWindow(hwnd_, SW_HIDE);
    // Moved out before the frame is deleted, because destroying a window destroys its children
    // too. The panel is left hidden, for the caller to place and show.
    SetParent(hwnd_, mainWindow_);
    delete frame_;
    frame_ = nullptr;
  }
}

void DockPanel::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  RECT caption{0, 0, 30000, kCaptionHeight};
  // Only the caption changes colour. No erase is needed, since WM_PAINT fills that strip itself.
  InvalidateRect(hwnd_, &caption, FALSE);
}

LRESULT DockPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // A height of 300 leaves 280 for the content; 20 or less leaves 0, never a negative size.
      const int w = LOWORD(lParam), h = HIWORD(lParam) > kCaptionHeight ? HIWORD(lParam) - kCaptionHeight : 0;
      if (content_.Handle()) MoveWindow(content_.Handle(), 0, kCaptionHeight, w, h, TRUE);
      OnContentResize(w, h);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT r;
      GetClientRect(hwnd_, &r);
      r.bottom = kCaptionHeight;
      HBRUSH brush = CreateSolidBrush(active_ ? Colours().captionActive : Colours().captionInactive);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Colours().barText);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      r.left += 4;
      DrawTextW(dc, title_.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
      SelectObject(dc, old);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      int y = static_cast<short>(HIWORD(lParam));
      host_->ActivatePanel(this);
      if (y < kCaptionHeight) {
        // A press on the caption becomes a docking drag once the mouse
        // moves more than 2 pixels; a click (or double click) does not.
        pressed_ = true;
        press_ = POINT{static_cast<short>(LOWORD(lParam)), y};
        SetCapture(hwnd_);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (static_cast<short>(HIWORD(lParam)) < kCaptionHeight && !IsFloating()) host_->FloatPanelFromCaption(this);
      return 0;
    case WM_RBUTTONDOWN: {
      if (static_cast<short>(HIWORD(lParam)) >= kCaptionHeight) break;
      const int choice = TrackCaptionMenu(IsFloating(), mainWindow_);
      if (choice == kCaptionFloat && !IsFloating()) host_->FloatPanelFromCaption(this);
      else if (choice == kCaptionDock && IsFloating()) host_->DockPanelFromCaption(this);
      else if (choice == kCaptionClose) host_->PanelClosed(this);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (pressed_ && !dragging_) {
        // Signed reading matters while the mouse is captured: left of the panel x is negative, and
        // -5 read as a plain LOWORD would be 65531.
        const int dx = static_cast<short>(LOWORD(lParam)) - press_.x, dy = static_cast<short>(HIWORD(lParam)) - press_.y;
        if (dx > 2 || dx < -2 || dy > 2 || dy < -2) {
          dragging_ = true;
          host_->BeginPanelDrag(this, press_.x, press_.y);
        }
      }
      if (dragging_) host_->TrackPanelDrag(this);
      return 0;
    case WM_LBUTTONUP:
      pressed_ = false;
      if (GetCapture() == hwnd_) ReleaseCapture();
      if (dragging_) {
        dragging_ = false;
        host_->DropPanel(this);
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      pressed_ = false;
      return 0;
    case WM_MOUSEACTIVATE:
      // DefWindowProcW hands this message up from child windows, so a press inside a control
      // activates the panel although WM_LBUTTONDOWN goes to the control.
      host_->ActivatePanel(this);
      return MA_ACTIVATE;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLOREDIT:
      if (search_.Handle() && reinterpret_cast<HWND>(lParam) == search_.Handle())
        if (LRESULT brush = search_.OnColor(reinterpret_cast<HDC>(wParam))) return brush;
      break;
    case WM_COMMAND:
      if (search_.Handle() && reinterpret_cast<HWND>(lParam) == search_.Handle()) {
        // Search box commands end here even when the filter did not change, so OnCommand never
        // sees them.
        if (HIWORD(wParam) == EN_CHANGE && search_.OnChange()) OnSearchChanged(search_.Text());
        return 0;
      }
      return OnCommand(wParam, lParam);
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg::kit
