// The frame's toolbars beyond the top row: docking on the bottom, left and
// right rows, floating windows, user-defined toolbars, the buttons a person
// drags on and off them, the toolbar menu, and the personalised menus that
// first show the basic and used commands.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "ide/framework/toolbarres.h"
#include "ide/framework/win32/frame.h"
#include "ide/framework/win32/menubar.h"

namespace zfw {

namespace {
constexpr int kGrip = 9;            // the gripper's depth on a docked row
constexpr UINT kToolBarMenuFirst = 0xEB00;
constexpr UINT_PTR kExpandTimer = 0x5A11;
constexpr COLORREF kImageMask = RGB(255, 0, 255);
const wchar_t kHolderClass[] = L"ZfwToolBarHolder";
const wchar_t kFloatClass[] = L"ZfwFloatToolBar";
const wchar_t kExpandText[] = L"\u00BB";

Rect R(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
bool Vertical(BarSide s) { return s == BarSide::Left || s == BarSide::Right; }

// One menu item as ReadItems found it. The dwTypeData pointer in info aims at a buffer that is
// gone once ReadItems returns, so the text counts only through the text member; WriteItems sets
// the pointer anew before it uses info.
struct SavedItem {
  MENUITEMINFOW info;
  std::wstring text;
};
}  // namespace

// What the frame has to remember between window messages for toolbar drags and shortened menus.
// One object serves the whole frame, so one drag at a time can be under way. State makes it on
// first use.
struct ToolBarState {
  // The procedures that ToolProc and RebarProc hand on to. There is one slot for the toolbars
  // together, not one per window, so toolbars hooked by HookToolBar must share the same earlier
  // procedure.
  WNDPROC toolProc = nullptr, rebarProc = nullptr;
  // A drag in progress: a toolbar by its gripper, or a button.
  enum class Drag { None, Bar, Button } drag = Drag::None;
  // The window that holds the capture for the drag. It stays set after FinishDrag, so drag, not
  // this handle, tells whether a drag is under way.
  HWND dragWindow = nullptr;
  // The toolbar's window id when a whole bar is dragged; 0 for a button drag.
  UINT dragBar = 0;
  // The button's index in dragWindow when a button is dragged; -1 for a bar drag.
  int dragIndex = -1;
  // Where the button went down, in screen coordinates, so that the release can be compared with it
  // even if the window has moved.
  POINT downAt = {};
  // Personalised menus.
  std::map<HMENU, std::vector<SavedItem>> saved;
  // menuOpen holds between the start and the end of a menu loop. While expanded is set
  // PersonaliseMenu leaves menus in full. reopen says that the menu now closing was closed only to
  // come back in full.
  bool menuOpen = false, expanded = false, reopen = false;
  // The menu bar's popup that was opened last, and its position there: for a submenu this is the
  // top-level menu that holds it. The chevron command uses both to open that menu again.
  HMENU lastTop = nullptr;
  int lastTopPos = -1;
  // The order of the toolbars in the bottom, left and right rows (window ids).
  std::vector<UINT> rowOrder;
};

namespace {

// Creates the state when it is first asked for. CancelToolBarDrag and the early exit of
// ToolBarMessage look at barState_ directly instead, so that they don't create it just to find
// nothing in it.
ToolBarState& State(CMDIFrameWndEx* f) {
  // barState_ is protected: reached through a derived accessor.
  struct Access : CMDIFrameWndEx {
    static std::shared_ptr<ToolBarState>& Of(CMDIFrameWndEx* f) { return static_cast<Access*>(f)->barState_; }
  };
  std::shared_ptr<ToolBarState>& s = Access::Of(f);
  if (!s) s = std::make_shared<ToolBarState>();
  return *s;
}

CMDIFrameWndEx* Frame() { return CMDIFrameWndEx::g_mainFrame; }

// The area the toolbar buttons take (union of the visible buttons' rects).
SIZE ButtonsSize(HWND tb) {
  SIZE s = {0, 0};
  int n = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    RECT r;
    if (!::SendMessageW(tb, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) continue;
    TBBUTTON b = {};
    ::SendMessageW(tb, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    // A hidden button takes no room. SetBarVertical hides the combo boxes' buttons on a vertical
    // toolbar, and without this test they would still widen it.
    if (b.fsState & TBSTATE_HIDDEN) continue;
    s.cx = std::max<LONG>(s.cx, r.right);
    s.cy = std::max<LONG>(s.cy, r.bottom);
  }
  // A toolbar without visible buttons still gets the size of one button, so that it can be seen
  // and dropped on: with a button size of 23 by 22 an empty toolbar measures 23 by 22.
  if (s.cx == 0 || s.cy == 0) {
    DWORD bs = static_cast<DWORD>(::SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0));
    s.cx = std::max<LONG>(s.cx, LOWORD(bs));
    s.cy = std::max<LONG>(s.cy, HIWORD(bs));
  }
  return s;
}

// One rectangle per button, so that a position in the result is also the button's index. A button
// whose rectangle can't be read stays in as an empty one; leaving it out would shift the indices
// after it.
std::vector<Rect> ButtonRects(HWND tb) {
  std::vector<Rect> out;
  int n = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    RECT r = {};
    ::SendMessageW(tb, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    out.push_back(R(r));
  }
  return out;
}

// Gives 0 when there is no button at the index, which callers take as no command.
int CommandAt(HWND tb, int index) {
  TBBUTTON b = {};
  if (!::SendMessageW(tb, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b))) return 0;
  return b.idCommand;
}

LRESULT CALLBACK ToolProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RebarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HolderProc(HWND, UINT, WPARAM, LPARAM);

// Registers the gripper window's and the floating window's class once per process; both run
// HolderProc, which tells them apart by the side of their toolbar. DockToolBar calls this before
// it creates either window.
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpfnWndProc = HolderProc;
  wc.lpszClassName = kHolderClass;
  ::RegisterClassW(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = kFloatClass;
  ::RegisterClassW(&wc);
}

// Where a dragged gripper or button went: the frame decides at the release.
void StartDrag(HWND window, ToolBarState::Drag kind, UINT bar, int index, POINT at) {
  // Only notes what was pressed and takes the capture, so that the release arrives at the same
  // window wherever the mouse goes. The point comes in the window's client coordinates and is kept
  // as a screen point.
  ToolBarState& s = State(Frame());
  s.drag = kind;
  s.dragWindow = window;
  s.dragBar = bar;
  s.dragIndex = index;
  s.downAt = at;
  ::ClientToScreen(window, &s.downAt);
  ::SetCapture(window);
}

// The toolbar under a screen point (on its row, floating or in its gripper window).
HWND ToolBarAtPoint(POINT screen) {
  // Climbs from the window under the point through its parents, so a combo box on a toolbar leads
  // to that toolbar. The menu bar is passed over and therefore never a target for buttons.
  CMDIFrameWndEx* f = Frame();
  for (HWND w = ::WindowFromPoint(screen); w; w = ::GetParent(w))
    for (const auto& b : f->ToolBars())
      if (!b.menu && (w == b.hwnd || (b.holder && w == b.holder))) return b.hwnd;
  return nullptr;
}

// Ends the drag at the release. True means that a drag was under way and the message is used up,
// even if nothing moved; false lets the caller pass the message on as an ordinary click.
bool FinishDrag(POINT client, HWND window) {
  CMDIFrameWndEx* f = Frame();
  ToolBarState& s = State(f);
  if (s.drag == ToolBarState::Drag::None) return false;
  ToolBarState::Drag kind = s.drag;
  // Cleared before anything else happens: releasing the capture and moving toolbars send messages
  // to these same procedures, which must no longer see a drag.
  s.drag = ToolBarState::Drag::None;
  if (::GetCapture() == window) ::ReleaseCapture();
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  // A press that strays up to 4 pixels in each direction is a click, not a drag: from (100, 100) a
  // release at (104, 96) does nothing, one at (105, 100) counts as a move.
  bool moved = std::abs(screen.x - s.downAt.x) > 4 || std::abs(screen.y - s.downAt.y) > 4;
  if (!moved) return true;
  if (kind == ToolBarState::Drag::Bar) {
    f->DropToolBar(s.dragBar, screen);
    return true;
  }
  // A button: moved onto a toolbar, or off every toolbar (removed).
  HWND from = s.dragWindow;
  int command = CommandAt(from, s.dragIndex);
  HWND to = ToolBarAtPoint(screen);
  if (!to) {
    f->RemoveToolButton(from, s.dragIndex);
    return true;
  }
  POINT local = screen;
  ::ScreenToClient(to, &local);
  const CMDIFrameWndEx::ToolBarBand* band = f->ToolBarOf(to);
  int index = InsertIndexAt(ButtonRects(to), local.x, local.y, band && Vertical(band->side));
  // Both sides of the button itself are its present place: for button 3, index 3 is just before it
  // and index 4 just after it.
  if (to == from && (index == s.dragIndex || index == s.dragIndex + 1)) return true;
  // Put in first, so that the button's image is still there to copy.
  int at = s.dragIndex;
  f->InsertToolButton(to, index, command);
  // A copy put in at or before the old button pushes that one up by one. Button 5 moved to index 2
  // is then removed at 6; button 2 moved to index 5 is still removed at 2.
  if (to == from && index <= at) ++at;
  f->RemoveToolButton(from, at);
  return true;
}

// Stands in front of the toolbar's own procedure. It keeps the messages of a button drag and the
// right click to itself and hands the rest on.
LRESULT CALLBACK ToolProc(HWND tb, UINT msg, WPARAM w, LPARAM l) {
  CMDIFrameWndEx* f = Frame();
  ToolBarState& s = State(f);
  switch (msg) {
    case WM_LBUTTONDOWN: {
      bool alt = ::GetKeyState(VK_MENU) < 0;
      // Buttons can be dragged while customising, or with Alt held if quick customising is on.
      // Otherwise the press goes to the toolbar and works as a normal click.
      if (!f->m_customizing && !(alt && f->m_quickCustomize)) break;
      POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      int index = static_cast<int>(::SendMessageW(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
      // TB_HITTEST gives a negative index for separators and for points beside the buttons. Those
      // and the customise button can't be dragged, as the customise button has to stay last on its
      // toolbar.
      if (index < 0 || CommandAt(tb, index) == static_cast<int>(f->m_customizeCommand)) {
        if (f->m_customizing) return 0;  // nothing runs while customising
        break;
      }
      StartDrag(tb, ToolBarState::Drag::Button, 0, index, p);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.drag != ToolBarState::Drag::None && s.dragWindow == tb) {
        POINT screen = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ::ClientToScreen(tb, &screen);
        ::SetCursor(::LoadCursorW(nullptr, ToolBarAtPoint(screen) ? IDC_ARROW : IDC_NO));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s.dragWindow == tb && FinishDrag(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, tb)) return 0;
      break;
    case WM_RBUTTONUP: {
      POINT p;
      ::GetCursorPos(&p);
      f->ShowToolBarMenu(p);
      return 0;
    }
    default:
      break;
  }
  return ::CallWindowProcW(s.toolProc, tb, msg, w, l);
}

LRESULT CALLBACK RebarProc(HWND rebar, UINT msg, WPARAM w, LPARAM l) {
  CMDIFrameWndEx* f = Frame();
  ToolBarState& s = State(f);
  switch (msg) {
    case WM_LBUTTONDOWN: {
      RBHITTESTINFO hit = {};
      hit.pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ::SendMessageW(rebar, RB_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.flags != RBHT_GRABBER || hit.iBand < 0) {
        // The whole of a band's head, left of its bar, is its gripper (the
        // rebar's own grabber is two pixels wide), also at the frame's edge
        // when the frame is maximised.
        hit.iBand = -1;
        const int n = static_cast<int>(::SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0));
        for (int i = 0; i < n && hit.iBand < 0; ++i) {
          RECT r = {}, head = {};
          ::SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
          ::SendMessageW(rebar, RB_GETBANDBORDERS, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&head));
          // A band that starts within 2 pixels of the rebar's left edge is taken to start at 0, so
          // the outermost pixels grip too: with left at 2 and a head of 9, x from 0 to 10 counts.
          const LONG from = r.left <= 2 ? 0 : r.left;
          if (hit.pt.y >= r.top && hit.pt.y < r.bottom && hit.pt.x >= from && hit.pt.x < r.left + head.left)
            hit.iBand = i;
        }
        if (hit.iBand < 0) break;
      }
      REBARBANDINFOW rbi = {sizeof rbi};
      rbi.fMask = RBBIM_ID;
      ::SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(hit.iBand), reinterpret_cast<LPARAM>(&rbi));
      // InsertRebarBand stores the toolbar's window id as the band's id, so the id read here is
      // the one that DropToolBar looks up.
      StartDrag(rebar, ToolBarState::Drag::Bar, rbi.wID, -1, hit.pt);
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.drag == ToolBarState::Drag::Bar && s.dragWindow == rebar) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s.dragWindow == rebar && FinishDrag(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, rebar)) return 0;
      break;
    case WM_RBUTTONUP: {
      POINT p;
      ::GetCursorPos(&p);
      f->ShowToolBarMenu(p);
      return 0;
    }
    default:
      break;
  }
  return ::CallWindowProcW(s.rebarProc, rebar, msg, w, l);
}

// Finds the band through the read-only list, then fetches it with FindToolBar to get a pointer
// that may be changed. Null while CreateWindowExW is still running, because the holder is recorded
// only after it returns.
CMDIFrameWndEx::ToolBarBand* BandOfHolder(HWND holder) {
  CMDIFrameWndEx* f = Frame();
  for (const auto& b : f->ToolBars())
    if (b.holder == holder) return f->FindToolBar(b.windowId);
  return nullptr;
}

// Moves a floating toolbar with a message loop of its own until the button is released, then lets
// DropToolBar decide whether it docks. Messages that have nothing to do with the drag are
// dispatched as usual, so the frame goes on painting.
void MoveFloatingBar(CMDIFrameWndEx* f, UINT windowId, HWND h, POINT start) {
  RECT from;
  ::GetWindowRect(h, &from);
  // The distance from the window's corner to the mouse, kept for the whole move. A window at (100,
  // 100) gripped at (130, 108) has a grab of (30, 8); with the mouse at (500, 300) it stands at
  // (470, 292).
  const POINT grab = {start.x - from.left, start.y - from.top};
  ::SetCapture(h);
  bool cancelled = false;
  POINT at = start;
  MSG m;
  // Also ends when another window takes the capture, since the release would then never arrive
  // here. The point in MSG is in screen coordinates for client and caption messages alike.
  while (::GetCapture() == h && ::GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE || m.message == WM_LBUTTONUP ||
        m.message == WM_NCLBUTTONUP) {
      at = m.pt;
      ::SetWindowPos(h, nullptr, at.x - grab.x, at.y - grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
      continue;
    }
    if ((m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) || m.message == WM_RBUTTONDOWN) {
      cancelled = true;
      break;
    }
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  if (::GetCapture() == h) ::ReleaseCapture();
  // The window has followed the mouse all along, so a cancelled move has to put it back at the
  // rectangle noted at the start.
  if (cancelled) {
    ::SetWindowPos(h, nullptr, from.left, from.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  f->DropToolBar(windowId, at);
}

// A docked row's gripper window, and the floating toolbar's window.
LRESULT CALLBACK HolderProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  CMDIFrameWndEx* f = Frame();
  // Null during the window's creation, hence the test for band before each use; such messages go
  // to DefWindowProcW.
  CMDIFrameWndEx::ToolBarBand* band = f ? BandOfHolder(h) : nullptr;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      RECT rc;
      ::GetClientRect(h, &rc);
      ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      if (band && band->side != BarSide::Floating) {
        // Two etched lines along the leading edge.
        bool vertical = Vertical(band->side);
        // For a toolbar in the bottom row the lines cover x from 2 to 4 and from 5 to 7, in a side
        // column the same span of y. That stays inside the depth of kGrip, and the toolbar itself
        // begins at kGrip + 2.
        for (int i = 0; i < 2; ++i) {
          RECT g = vertical ? RECT{3, 2 + i * 3, rc.right - 3, 4 + i * 3} : RECT{2 + i * 3, 3, 4 + i * 3, rc.bottom - 3};
          ::DrawEdge(dc, &g, BDR_RAISEDINNER, BF_RECT);
        }
      }
      ::EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (band && band->side != BarSide::Floating) {
        StartDrag(h, ToolBarState::Drag::Bar, band->windowId, -1, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (State(f).drag == ToolBarState::Drag::Bar && State(f).dragWindow == h) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (State(f).dragWindow == h && FinishDrag(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, h)) return 0;
      break;
    case WM_RBUTTONUP: {
      POINT p;
      ::GetCursorPos(&p);
      f->ShowToolBarMenu(p);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // A floating toolbar (or the menu bar) used with the mouse leaves the
      // activation and the keyboard where they were, as a docked one does;
      // a combo box on it takes the focus by itself when clicked.
      if (band && band->side == BarSide::Floating) return MA_NOACTIVATE;
      break;
    case WM_NCLBUTTONDBLCLK:
      // A double click on a floating toolbar's caption docks it where it was.
      if (band && band->side == BarSide::Floating && w == HTCAPTION) {
        f->DockToolBar(band->windowId, band->lastDocked);
        return 0;
      }
      break;
    case WM_NCLBUTTONDOWN:
      // A floating toolbar dragged by its caption follows the mouse; let go
      // on a row or near an edge of the frame it docks there, elsewhere it
      // stays floating where it is; Esc or the right button puts it back.
      if (band && band->side == BarSide::Floating && w == HTCAPTION) {
        POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (DetectDrag(h, p)) MoveFloatingBar(f, band->windowId, h, p);
        // Not passed on even when no drag followed: DefWindowProcW would start the system's own
        // move loop, and the toolbar could then be moved without ever being offered a row to dock
        // on.
        return 0;
      }
      break;
    case WM_CLOSE:
      if (band && !band->menu) f->ShowToolBar(band->windowId, false);  // the menu bar stays
      // Closing only hides. DefWindowProcW would destroy the window, and the toolbar inside it
      // would go too.
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

// Turns a toolbar to a column or back to a line. Call it before measuring with ButtonsSize, since
// both the wrapping and the hidden combo boxes change the result.
void SetBarVertical(CMDIFrameWndEx::ToolBarBand& band, bool vertical) {
  HWND tb = band.hwnd;
  int n = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTONINFOW info = {sizeof info};
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    ::SendMessageW(tb, TB_GETBUTTONINFOW, i, reinterpret_cast<LPARAM>(&info));
    // With the wrap state on each button every button begins a new line, which makes the column.
    // Buttons already in the wanted state are left alone to save needless updates.
    BYTE want = static_cast<BYTE>(vertical ? (info.fsState | TBSTATE_WRAP) : (info.fsState & ~TBSTATE_WRAP));
    if (want == info.fsState) continue;
    info.fsState = want;
    ::SendMessageW(tb, TB_SETBUTTONINFOW, i, reinterpret_cast<LPARAM>(&info));
  }
  if (band.menu && Frame()->m_menuBar) Frame()->m_menuBar->FitItems(vertical);
  // Combo boxes have no room on a vertical toolbar.
  for (const auto& c : band.combos) {
    ::SendMessageW(tb, TB_HIDEBUTTON, static_cast<WPARAM>(c.first), vertical);
    ::ShowWindow(c.second, vertical ? SW_HIDE : SW_SHOWNA);
  }
}

// Lays the combo boxes over their buttons. They are windows apart from the buttons and don't
// follow by themselves, so this has to run after each change of the buttons' order or size.
void PlaceCombos(CMDIFrameWndEx::ToolBarBand& band) {
  for (const auto& c : band.combos) {
    int index = static_cast<int>(::SendMessageW(band.hwnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(c.first), 0));
    RECT r = {};
    // A combo box whose button is gone or hidden has no rectangle and stays where it was. The
    // height given to a drop-down combo box includes its list, so it is not taken from the button.
    if (index < 0 || !::SendMessageW(band.hwnd, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r))) continue;
    ::SetWindowPos(c.second, nullptr, r.left, r.top, r.right - r.left, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The rectangles (frame client coordinates) of the toolbars docked on a
// side, in their row's order, leaving out `except`; their window ids in ids.
std::vector<Rect> RowRects(CMDIFrameWndEx* f, BarSide side, UINT except, std::vector<UINT>* ids) {
  std::vector<Rect> out;
  // Window rectangles come in screen coordinates; the rows are compared with the mouse in the
  // frame's client coordinates, so they are converted here.
  auto add = [&](HWND h, UINT id) {
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, f->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    out.push_back(R(r));
    ids->push_back(id);
  };
  if (side == BarSide::Top) {
    if (!f->m_rebar || !::IsWindowVisible(f->m_rebar)) return out;
    int n = static_cast<int>(::SendMessageW(f->m_rebar, RB_GETBANDCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      REBARBANDINFOW rbi = {sizeof rbi};
      rbi.fMask = RBBIM_ID | RBBIM_STYLE;
      ::SendMessageW(f->m_rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rbi));
      // Hidden bands take no room, and the toolbar being moved must not count as its own
      // neighbour.
      if (rbi.fStyle & RBBS_HIDDEN || rbi.wID == except) continue;
      RECT r = {};
      ::SendMessageW(f->m_rebar, RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
      ::MapWindowPoints(f->m_rebar, f->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      out.push_back(R(r));
      ids->push_back(rbi.wID);
    }
    return out;
  }
  for (UINT id : State(f).rowOrder) {
    // The list holds the ids of three rows together, so each is checked for its side. An id can
    // outlast its toolbar, as DeleteUserToolBar doesn't take it out, hence the test for null.
    const CMDIFrameWndEx::ToolBarBand* b = f->FindToolBar(id);
    if (b && id != except && b->side == side && b->holder && !b->hidden) add(b->holder, id);
  }
  return out;
}

void SizeFloating(CMDIFrameWndEx::ToolBarBand& band) {
  SIZE s = ButtonsSize(band.hwnd);
  ::SetWindowPos(band.hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // At least 120 wide, so that a toolbar of one or two buttons still has a caption to grip:
  // buttons of 60 by 22 get a client area of 120 by 22. The caption and the borders are added to
  // that.
  RECT r = {0, 0, std::max<LONG>(s.cx, 120), s.cy};
  DWORD style = static_cast<DWORD>(::GetWindowLongW(band.holder, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(::GetWindowLongW(band.holder, GWL_EXSTYLE));
  ::AdjustWindowRectEx(&r, style, FALSE, ex);
  ::SetWindowPos(band.holder, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// After its buttons changed: the combos in place and the toolbar's room.
void RefreshBar(CMDIFrameWndEx* f, CMDIFrameWndEx::ToolBarBand& band) {
  // The top row and a floating window have to be told the new size here. For the bottom, left and
  // right rows LayoutToolBarRows measures the buttons afresh each time.
  PlaceCombos(band);
  SIZE s = ButtonsSize(band.hwnd);
  if (band.side == BarSide::Top && f->m_rebar) {
    int index = static_cast<int>(::SendMessageW(f->m_rebar, RB_IDTOINDEX, band.windowId, 0));
    if (index >= 0) {
      REBARBANDINFOW rbi = {sizeof rbi};
      rbi.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
      rbi.cxMinChild = static_cast<UINT>(s.cx);
      rbi.cyMinChild = static_cast<UINT>(s.cy);
      rbi.cx = rbi.cxIdeal = static_cast<UINT>(s.cx) + 16;
      ::SendMessageW(f->m_rebar, RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rbi));
    }
  } else if (band.side == BarSide::Floating && band.holder) {
    SizeFloating(band);
  }
  ::InvalidateRect(band.hwnd, nullptr, TRUE);
  f->RecalcLayout();
}

// Adds the toolbar to the top row as a band, with its minimum size taken from its buttons. An
// index of -1 appends it. PackRebar should follow, as the line breaks depend on the bands' order.
void InsertRebarBand(CMDIFrameWndEx* f, CMDIFrameWndEx::ToolBarBand& band, int at = -1) {
  SIZE s = ButtonsSize(band.hwnd);
  REBARBANDINFOW rbi = {sizeof rbi};
  rbi.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_IDEALSIZE;
  // The menu bar's texts need no edge above and below (a row as low as a
  // window menu).
  rbi.fStyle = RBBS_GRIPPERALWAYS | (band.menu ? 0 : RBBS_CHILDEDGE);
  rbi.hwndChild = band.hwnd;
  rbi.cxMinChild = static_cast<UINT>(s.cx);
  rbi.cyMinChild = static_cast<UINT>(s.cy);
  rbi.cx = rbi.cxIdeal = static_cast<UINT>(s.cx) + 16;
  rbi.wID = band.windowId;
  // The menu bar goes back to the first row, which it keeps to itself;
  // other bands where asked, never before it.
  int where = band.menu ? 0 : at;
  // A band asked to go first goes second if the menu bar is there: index 0 becomes 1. Without the
  // menu bar in the rebar, 0 is kept.
  if (where == 0 && !band.menu &&
      ::SendMessageW(f->m_rebar, RB_IDTOINDEX, CMFCMenuBar::kWindowId, 0) == 0)
    where = 1;
  ::SendMessageW(f->m_rebar, RB_INSERTBANDW, static_cast<WPARAM>(where), reinterpret_cast<LPARAM>(&rbi));
}

// The top row's bands packed to the left after one came or went.
void PackRebar(HWND rebar) {
  // Works by band index, so it has to run again after each insert, delete or move. It first sets
  // the line breaks, then the widths.
  int n = static_cast<int>(::SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0));
  // The menu bar keeps the first row to itself: the band after it breaks.
  for (int i = 0; i < n; ++i) {
    REBARBANDINFOW rbi = {sizeof rbi};
    rbi.fMask = RBBIM_STYLE | RBBIM_ID;
    ::SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rbi));
    // Only the second band can break, and only behind the menu bar. With the menu bar, A and B in
    // the rebar, A begins a line and B follows on it; once the menu bar has left, the break is
    // taken off again.
    bool breaks = i == 1 && static_cast<int>(::SendMessageW(rebar, RB_IDTOINDEX, CMFCMenuBar::kWindowId, 0)) == 0;
    if (i == 0 || breaks == ((rbi.fStyle & RBBS_BREAK) != 0)) continue;
    rbi.fMask = RBBIM_STYLE;
    rbi.fStyle = breaks ? (rbi.fStyle | RBBS_BREAK) : (rbi.fStyle & ~RBBS_BREAK);
    ::SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rbi));
  }
  // Shrinking all bands but the last and then stretching that one pushes them to the left and
  // leaves the free room at the right end.
  for (int i = 0; i + 1 < n; ++i) ::SendMessageW(rebar, RB_MINIMIZEBAND, static_cast<WPARAM>(i), 0);
  if (n > 0) ::SendMessageW(rebar, RB_MAXIMIZEBAND, static_cast<WPARAM>(n - 1), 0);
}

// Every button as wide as its own content (a toolbar that holds a text
// button would otherwise widen all of them to it).
void AutoSizeButtons(HWND tb) {
  int n = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTONINFOW info = {sizeof info};
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE;
    ::SendMessageW(tb, TB_GETBUTTONINFOW, i, reinterpret_cast<LPARAM>(&info));
    // Separators keep the width they were given. That matters for combo boxes, whose place on the
    // toolbar can be a separator of the box's width.
    if (info.fsStyle & (BTNS_SEP | BTNS_AUTOSIZE)) continue;
    info.fsStyle |= BTNS_AUTOSIZE;
    ::SendMessageW(tb, TB_SETBUTTONINFOW, i, reinterpret_cast<LPARAM>(&info));
  }
}

}  // namespace

void CMDIFrameWndEx::HookToolBar(HWND toolBar) {
  ToolBarState& s = State(this);
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(toolBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolProc)));
  // A toolbar hooked a second time gives back ToolProc itself. Storing that would make ToolProc
  // call itself without end.
  if (old != &ToolProc) s.toolProc = old;
  ::SendMessageW(toolBar, TB_SETEXTENDEDSTYLE, 0,
                 ::SendMessageW(toolBar, TB_GETEXTENDEDSTYLE, 0, 0) | TBSTYLE_EX_MIXEDBUTTONS);
  // A floating toolbar's window is never activated (its clicks leave the
  // activation where it was): its tips show all the same.
  if (HWND tips = reinterpret_cast<HWND>(::SendMessageW(toolBar, TB_GETTOOLTIPS, 0, 0)))
    ::SetWindowLongPtrW(tips, GWL_STYLE, ::GetWindowLongPtrW(tips, GWL_STYLE) | TTS_ALWAYSTIP);
  // The rebar is hooked once, along with the first toolbar that is hooked after it exists.
  if (m_rebar && !s.rebarProc)
    s.rebarProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_rebar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RebarProc)));
}

// The pointer leads into toolBars_ and holds only until a toolbar is added or deleted; look it up
// again after that.
CMDIFrameWndEx::ToolBarBand* CMDIFrameWndEx::FindToolBar(UINT windowId) {
  for (ToolBarBand& b : toolBars_)
    if (b.windowId == windowId) return &b;
  return nullptr;
}

CMDIFrameWndEx::ToolBarBand* CMDIFrameWndEx::ToolBarOf(HWND toolBar) {
  for (ToolBarBand& b : toolBars_)
    if (b.hwnd == toolBar) return &b;
  return nullptr;
}

// Visibility is kept in two places: in the hidden flag for floating toolbars and the bottom, left
// and right rows, and in the rebar band's own style for the top row. IsToolBarVisible reads the
// same two.
void CMDIFrameWndEx::ShowToolBar(UINT windowId, bool show) {
  ToolBarBand* band = FindToolBar(windowId);
  if (band && band->side != BarSide::Top) {
    band->hidden = !show;
    if (band->holder) ::ShowWindow(band->holder, show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
    return;
  }
  // Also reached with an id that toolBars_ doesn't know, as long as the rebar has a band for it.
  if (!m_rebar) return;
  int index = static_cast<int>(::SendMessageW(m_rebar, RB_IDTOINDEX, windowId, 0));
  if (index < 0) return;
  ::SendMessageW(m_rebar, RB_SHOWBAND, static_cast<WPARAM>(index), show ? TRUE : FALSE);
  RecalcLayout();
}

bool CMDIFrameWndEx::IsToolBarVisible(UINT windowId) const {
  for (const ToolBarBand& b : toolBars_)
    if (b.windowId == windowId && b.side != BarSide::Top) return !b.hidden;
  if (!m_rebar) return false;
  int index = static_cast<int>(::SendMessageW(m_rebar, RB_IDTOINDEX, windowId, 0));
  if (index < 0) return false;
  REBARBANDINFOW rbi = {sizeof rbi};
  rbi.fMask = RBBIM_STYLE;
  ::SendMessageW(m_rebar, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rbi));
  return !(rbi.fStyle & RBBS_HIDDEN);
}

// Moves a toolbar to a side or lets it float: it is taken off its present place, turned as needed,
// and given a new band or holder window. rowIndex counts the row's other toolbars without this
// one, and a negative value means the end. A floatAt.x of -1 means that no position was given.
void CMDIFrameWndEx::DockToolBar(UINT windowId, BarSide side, POINT floatAt, int rowIndex) {
  ToolBarBand* band = FindToolBar(windowId);
  if (!band) return;
  ToolBarState& state = State(this);
  // Its place among the bottom, left and right rows' toolbars.
  auto& order = state.rowOrder;
  // Taken out first in every case, so an id stands in the list at most once, and not at all while
  // its toolbar is floating or in the top row.
  order.erase(std::remove(order.begin(), order.end(), windowId), order.end());
  if (side != BarSide::Top && side != BarSide::Floating) {
    std::vector<UINT> ids;
    RowRects(this, side, windowId, &ids);
    // Turns the place within one row into a place in the shared list. With 10 and 30 at the bottom
    // and 20 on the left, stored as 10, 20, 30, docking 40 at the bottom with rowIndex 1 goes
    // before 30: 10, 20, 40, 30.
    auto at = order.end();
    if (rowIndex >= 0 && rowIndex < static_cast<int>(ids.size()))
      at = std::find(order.begin(), order.end(), ids[static_cast<size_t>(rowIndex)]);
    order.insert(at, windowId);
  }
  // On the same side the windows are kept and only the order changes. Floating is left out of
  // this, as a new toolbar is marked floating before it has a window to float in.
  if (band->side == side && side != BarSide::Floating) {
    if (side == BarSide::Top && m_rebar && rowIndex >= 0) {
      // Moved within the top row: taken out and put in again at its new
      // place, with its own width.
      int from = static_cast<int>(::SendMessageW(m_rebar, RB_IDTOINDEX, windowId, 0));
      // rowIndex was counted without this band, so it fits once the band is deleted. In menu bar,
      // A, B, C, moving A behind B gives 2: after the delete that index lies between B and C. An
      // index equal to the present one means no move.
      if (from >= 0 && from != rowIndex) {
        ::SendMessageW(m_rebar, RB_DELETEBAND, static_cast<WPARAM>(from), 0);
        InsertRebarBand(this, *band, rowIndex);
        ::ShowWindow(band->hwnd, SW_SHOWNA);
        PackRebar(m_rebar);
      }
    }
    RecalcLayout();
    return;
  }
  RegisterClasses();
  HWND tb = band->hwnd;
  // Off its present place.
  if (band->side == BarSide::Top && m_rebar) {
    int index = static_cast<int>(::SendMessageW(m_rebar, RB_IDTOINDEX, windowId, 0));
    if (index >= 0) ::SendMessageW(m_rebar, RB_DELETEBAND, static_cast<WPARAM>(index), 0);
    PackRebar(m_rebar);
  }
  ::SetParent(tb, m_hWnd);
  // The toolbar has been handed to the frame just before this, because destroying the holder
  // destroys its child windows as well.
  if (band->holder) {
    POINT was = {-1, -1};
    if (band->side == BarSide::Floating) {
      RECT r;
      ::GetWindowRect(band->holder, &r);
      was = {r.left, r.top};
    }
    ::DestroyWindow(band->holder);
    band->holder = nullptr;
    // A toolbar that is already floating and gets no new position stays where it was; that is why
    // its corner is read before the window goes.
    if (side == BarSide::Floating && floatAt.x == -1) floatAt = was;
  }
  // Must come before the new band or window is sized, since both take their size from the buttons
  // as they are laid out now.
  SetBarVertical(*band, Vertical(side));
  band->hidden = false;
  band->side = side;
  // Remembered for a double click on the floating caption, which docks the toolbar on this side
  // again.
  if (side != BarSide::Floating) band->lastDocked = side;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  if (side == BarSide::Top) {
    ::SetParent(tb, m_rebar);
    InsertRebarBand(this, *band, rowIndex);
    PackRebar(m_rebar);
  } else if (side == BarSide::Floating) {
    // Without any position it opens a fixed distance from the frame's corner: a frame at (100, 50)
    // puts it at (420, 210).
    if (floatAt.x == -1) {
      RECT fr;
      ::GetWindowRect(m_hWnd, &fr);
      floatAt = {fr.left + 320, fr.top + 160};
    }
    // The size given here is provisional; SizeFloating sets the real one once the toolbar is
    // inside. As a popup owned by the frame the window stays above it. The menu bar gets no close
    // button.
    band->holder = ::CreateWindowExW(WS_EX_TOOLWINDOW, kFloatClass, band->title.c_str(),
                                     WS_POPUP | WS_CAPTION | (band->menu ? 0 : WS_SYSMENU) | WS_CLIPCHILDREN,
                                     floatAt.x, floatAt.y, 100, 40, m_hWnd, nullptr, inst, nullptr);
    ::SetParent(tb, band->holder);
    SizeFloating(*band);
    RECT hr;
    ::GetWindowRect(band->holder, &hr);
    const Rect on = docking::KeepInside(R(hr), WorkArea(m_hWnd));
    ::SetWindowPos(band->holder, nullptr, on.left, on.top, on.Width(), on.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(band->holder, SW_SHOWNA);
  } else {
    band->holder = ::CreateWindowExW(0, kHolderClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                     10, 10, m_hWnd, nullptr, inst, nullptr);
    ::SetParent(tb, band->holder);
    ::ShowWindow(band->holder, SW_SHOWNA);
  }
  ::ShowWindow(tb, SW_SHOWNA);
  // The combo boxes follow last, when the buttons have reached their final places.
  PlaceCombos(*band);
  RecalcLayout();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Decides from the release point whether a toolbar docks and at which place in the row, then
// leaves the move to DockToolBar. Both the gripper drags and MoveFloatingBar end here.
void CMDIFrameWndEx::DropToolBar(UINT windowId, POINT screen) {
  ToolBarBand* band = FindToolBar(windowId);
  if (!band) return;
  POINT p = screen;
  ::ScreenToClient(m_hWnd, &p);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The rows as they stand, and how near an edge counts: a toolbar's height.
  static const BarSide kSides[4] = {BarSide::Top, BarSide::Bottom, BarSide::Left, BarSide::Right};
  // One rectangle around the toolbars of each side, in the order of kSides. A side without
  // toolbars keeps an empty one. The dragged toolbar is still counted here; it is left out only
  // when the place in the row is worked out.
  Rect rows[4];
  for (int i = 0; i < 4; ++i) {
    std::vector<UINT> ids;
    for (const Rect& r : RowRects(this, kSides[i], 0, &ids))
      rows[i] = rows[i].Empty() ? r
                                : Rect{std::min(rows[i].left, r.left), std::min(rows[i].top, r.top),
                                       std::max(rows[i].right, r.right), std::max(rows[i].bottom, r.bottom)};
  }
  if (m_rebar && ::IsWindowVisible(m_rebar)) {
    // The whole top band, the room right of its toolbars too.
    RECT r;
    ::GetWindowRect(m_rebar, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (r.bottom > r.top) rows[0] = R(r);
  }
  const SIZE size = ButtonsSize(band->hwnd);
  // The smaller side of the toolbar, at least 22, plus 4: buttons of 200 by 22 reach 26 pixels,
  // buttons of 200 by 30 reach 34.
  const int reach = std::max<int>(std::min(size.cx, size.cy), 22) + 4;
  const BarSide side = BarDropSide(R(rc), rows, p.x, p.y, reach);
  int index = -1;
  if (side != BarSide::Floating) {
    std::vector<UINT> ids;
    std::vector<Rect> rects = RowRects(this, side, windowId, &ids);
    if (!rects.empty()) {
      // A drop beside the row (on the menu bar, past its end) counts on its
      // nearest line.
      Rect all = rects[0];
      for (const Rect& r : rects)
        all = Rect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                   std::max(all.bottom, r.bottom)};
      // Only the coordinate across the row is pulled in; the one along it decides the place. For a
      // row from y 30 to 52 a drop at y 10 counts as 30 and one at 80 as 51.
      const int x = Vertical(side) ? std::max<int>(all.left, std::min<int>(p.x, all.right - 1)) : p.x;
      const int y = Vertical(side) ? p.y : std::max<int>(all.top, std::min<int>(p.y, all.bottom - 1));
      index = RowInsertIndex(rects, x, y, Vertical(side));
    }
  }
  // A floating toolbar let go away from the rows stays where it is.
  if (side == BarSide::Floating && band->side == BarSide::Floating) return;
  DockToolBar(windowId, side, screen, index);
}

// Ends a drag without moving anything; true if there was one. The drag is cleared before the
// capture goes, so that the later button release finds nothing to finish.
bool CMDIFrameWndEx::CancelToolBarDrag() {
  if (!barState_ || barState_->drag == ToolBarState::Drag::None) return false;
  ToolBarState& s = *barState_;
  s.drag = ToolBarState::Drag::None;
  if (s.dragWindow && ::GetCapture() == s.dragWindow) ::ReleaseCapture();
  s.dragWindow = nullptr;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  return true;
}

// Takes the docked rows off the given rectangle and returns what is left. With move false nothing
// is placed and only the remaining room is worked out, by the same measurements.
Rect CMDIFrameWndEx::LayoutToolBarRows(const Rect& inside, bool move) {
  Rect r = inside;
  // The bottom row spans the width; the left and right columns the rest.
  for (BarSide side : {BarSide::Bottom, BarSide::Left, BarSide::Right}) {
    int thickness = 0;
    std::vector<std::pair<HWND, SIZE>> row;
    std::vector<const ToolBarBand*> bars;
    for (const ToolBarBand& b : toolBars_)
      if (b.side == side && b.holder && !b.hidden) bars.push_back(&b);
    // In the row's order (a toolbar dropped into the row went where it was dropped).
    const std::vector<UINT>& order = State(this).rowOrder;
    // A toolbar that isn't in the list ranks behind the listed ones, and the stable sort keeps
    // such toolbars in the order of toolBars_.
    auto rank = [&order](const ToolBarBand* b) { return std::find(order.begin(), order.end(), b->windowId) - order.begin(); };
    std::stable_sort(bars.begin(), bars.end(), [&rank](const ToolBarBand* a, const ToolBarBand* b) { return rank(a) < rank(b); });
    for (const ToolBarBand* bp : bars) {
      const ToolBarBand& b = *bp;
      SIZE s = ButtonsSize(b.hwnd);
      // Room for the gripper along the row and a 2-pixel edge around the buttons: buttons of 200
      // by 22 make a holder of 213 by 26 in the bottom row, with the toolbar at (11, 2).
      SIZE h = Vertical(side) ? SIZE{s.cx + 4, s.cy + kGrip + 4} : SIZE{s.cx + kGrip + 4, s.cy + 4};
      row.push_back({b.hwnd, h});
      thickness = std::max<int>(thickness, Vertical(side) ? h.cx : h.cy);
    }
    if (row.empty()) continue;
    int along = Vertical(side) ? r.top : r.left;
    for (const auto& [tb, h] : row) {
      if (!move) break;
      HWND holder = ::GetParent(tb);
      // Toolbars of one row all get the thickness of the thickest, and follow each other from the
      // top or the left.
      int x = side == BarSide::Left ? r.left : side == BarSide::Right ? r.right - thickness : along;
      int y = side == BarSide::Bottom ? r.bottom - thickness : along;
      int cx = Vertical(side) ? thickness : h.cx, cy = Vertical(side) ? h.cy : thickness;
      ::SetWindowPos(holder, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
      SIZE s = ButtonsSize(tb);
      ::SetWindowPos(tb, nullptr, Vertical(side) ? 2 : kGrip + 2, Vertical(side) ? kGrip + 2 : 2, s.cx, s.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      along += Vertical(side) ? h.cy : h.cx;
    }
    // The next side starts from what this one leaves. In 800 by 600 a bottom row 26 thick ends the
    // columns at 574, and a left column 27 wide makes the remaining area begin at x 27.
    if (side == BarSide::Bottom) r.bottom -= thickness;
    if (side == BarSide::Left) r.left += thickness;
    if (side == BarSide::Right) r.right -= thickness;
  }
  return r;
}

// Looks for the first toolbar with an image for the command. The list still belongs to that
// toolbar: the caller may copy from it but not destroy it.
bool CMDIFrameWndEx::CommandImage(int command, HIMAGELIST* list, int* index) const {
  for (const ToolBarBand& b : toolBars_) {
    if (b.menu) continue;
    int i = static_cast<int>(::SendMessageW(b.hwnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0));
    if (i < 0) continue;
    TBBUTTON t = {};
    ::SendMessageW(b.hwnd, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&t));
    // A separator's iBitmap holds its width, not an image, and negative values stand for no image
    // or one that is asked for later.
    if ((t.fsStyle & BTNS_SEP) || t.iBitmap < 0) continue;
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(b.hwnd, TB_GETIMAGELIST, 0, 0));
    if (!images || t.iBitmap >= ::ImageList_GetImageCount(images)) continue;
    *list = images;
    *index = t.iBitmap;
    return true;
  }
  return false;
}

// Searches the combo boxes described for each toolbar, so a combo command can be added to a
// toolbar other than its own. The pointer leads into toolBars_ and is good only while that list is
// unchanged.
const CMDIFrameWndEx::ToolCombo* CMDIFrameWndEx::ComboSpec(int command) const {
  for (const ToolBarBand& b : toolBars_)
    for (const ToolCombo& c : b.comboSpecs)
      if (c.command == command) return &c;
  return nullptr;
}

// Adds a command as a combo box, an image button or, failing both, a text button. False if the
// window is not one of the frame's toolbars or the command is not positive; an index out of range
// is pulled in.
bool CMDIFrameWndEx::InsertToolButton(HWND toolBar, int index, int command) {
  ToolBarBand* band = ToolBarOf(toolBar);
  if (!band || command <= 0) return false;
  // The customise button stays last.
  int n = static_cast<int>(::SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0));
  // With 5 buttons of which the last is the customise button the limit is 4, so an index of 5
  // becomes 4 and the new button lands just before it.
  int limit = n > 0 && CommandAt(toolBar, n - 1) == static_cast<int>(m_customizeCommand) ? n - 1 : n;
  index = std::max(0, std::min(index, limit));
  TBBUTTON t = {};
  t.idCommand = command;
  t.fsState = TBSTATE_ENABLED | (Vertical(band->side) ? TBSTATE_WRAP : 0);
  t.fsStyle = BTNS_BUTTON;
  t.iBitmap = I_IMAGENONE;
  HIMAGELIST from = nullptr;
  int image = -1;
  const ToolCombo* combo = ComboSpec(command);
  if (!combo && CommandImage(command, &from, &image)) {
    HIMAGELIST mine = reinterpret_cast<HIMAGELIST>(::SendMessageW(toolBar, TB_GETIMAGELIST, 0, 0));
    // An image index means something only in its own list. If the toolbar uses another list the
    // image is copied into it, and the temporary icon is destroyed afterwards.
    if (from == mine) {
      t.iBitmap = image;
    } else if (mine) {
      HICON icon = ::ImageList_GetIcon(from, image, ILD_NORMAL);
      t.iBitmap = ::ImageList_AddIcon(mine, icon);
      ::DestroyIcon(icon);
    }
  }
  // Declared out here because t.iString points into it, and it has to live until the insert
  // message has been sent.
  std::wstring text;
  if (!combo && t.iBitmap == I_IMAGENONE) {
    // Without an image the button shows the command's tooltip text.
    text = ToolTipText(command);
    if (text.empty()) text = std::to_wstring(command);
    t.fsStyle |= BTNS_SHOWTEXT | BTNS_AUTOSIZE;
    t.iString = reinterpret_cast<INT_PTR>(text.c_str());
    ::SetWindowLongW(toolBar, GWL_STYLE, ::GetWindowLongW(toolBar, GWL_STYLE) | TBSTYLE_LIST);
  }
  ::SendMessageW(toolBar, TB_INSERTBUTTONW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&t));
  // Only a text button can be so wide that it stretches the others, so image buttons and combo
  // boxes don't need this pass.
  if (!text.empty()) AutoSizeButtons(toolBar);
  if (combo) {
    if (HWND box = ReplaceButtonWithCombo(toolBar, command, combo->width, combo->dropDownList, combo->items)) {
      band = ToolBarOf(toolBar);
      band->combos.push_back({command, box});
      if (Vertical(band->side)) SetBarVertical(*band, true);
    }
  }
  // Runs for each kind of button: the toolbar has a new size, and combo boxes behind the new
  // button have to move along.
  RefreshBar(this, *ToolBarOf(toolBar));
  return true;
}

void CMDIFrameWndEx::RemoveToolButton(HWND toolBar, int index) {
  ToolBarBand* band = ToolBarOf(toolBar);
  if (!band) return;
  int command = CommandAt(toolBar, index);
  // The customise button can't be taken off. A command of 0, as a separator may have, is removed
  // without a search for a combo box.
  if (command && command == static_cast<int>(m_customizeCommand)) return;
  if (command) {
    // Its combo box goes with it (the first one of the command on this toolbar).
    for (auto it = band->combos.begin(); it != band->combos.end(); ++it)
      if (it->first == command) {
        ::DestroyWindow(it->second);
        band->combos.erase(it);
        break;
      }
  }
  ::SendMessageW(toolBar, TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
  RefreshBar(this, *band);
}

// Puts a command that isn't dragged from a toolbar onto the one under the point. False when there
// is none there, otherwise what InsertToolButton returns.
bool CMDIFrameWndEx::DropCommandAt(int command, POINT screen) {
  HWND to = ToolBarAtPoint(screen);
  if (!to) return false;
  POINT local = screen;
  ::ScreenToClient(to, &local);
  ToolBarBand* band = ToolBarOf(to);
  return InsertToolButton(to, InsertIndexAt(ButtonRects(to), local.x, local.y, Vertical(band->side)), command);
}

// Makes an empty floating toolbar with an image list of its own. Null if no id is free or the
// window can't be created; in both cases toolBars_ is unchanged.
HWND CMDIFrameWndEx::CreateUserToolBar(const std::wstring& title) {
  std::vector<unsigned> taken;
  for (const ToolBarBand& b : toolBars_) taken.push_back(b.windowId);
  unsigned id = NextUserToolBarId(taken);
  if (!id) return nullptr;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HWND tb = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, title.c_str(),
                              WS_CHILD | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST |
                                  CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                              0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), inst, nullptr);
  if (!tb) return nullptr;
  ::SendMessageW(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(m_hWnd), 0);
  ::SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Images as large as the first toolbar's; the user's buttons copy theirs.
  int cx = 16, cy = 15;
  if (!toolBars_.empty())
    if (HIMAGELIST first = reinterpret_cast<HIMAGELIST>(::SendMessageW(toolBars_[0].hwnd, TB_GETIMAGELIST, 0, 0)))
      ::ImageList_GetIconSize(first, &cx, &cy);
  // This list is the toolbar's own: the control doesn't free it, so DeleteUserToolBar does. Later
  // buttons have their images copied into it.
  HIMAGELIST images = ::ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, 4, 4);
  ::SendMessageW(tb, TB_SETBITMAPSIZE, 0, MAKELONG(cx, cy));
  ::SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  ToolBarBand band;
  band.windowId = id;
  band.title = title;
  band.hwnd = tb;
  band.user = true;
  band.side = BarSide::Floating;
  // Has to be in the list before DockToolBar, which finds it by id. Adding it can move the other
  // entries in memory, so band pointers taken earlier are no longer good.
  toolBars_.push_back(band);
  HookToolBar(tb);
  if (m_customizeCommand) {
    TBBUTTON t = {};
    t.idCommand = static_cast<int>(m_customizeCommand);
    t.fsState = TBSTATE_ENABLED;
    t.fsStyle = BTNS_BUTTON;
    t.iBitmap = I_IMAGENONE;
    HIMAGELIST from = nullptr;
    int image = -1;
    // The customise button copies its image from a toolbar that already shows it; without one it
    // is added with no image.
    if (CommandImage(t.idCommand, &from, &image)) {
      HICON icon = ::ImageList_GetIcon(from, image, ILD_NORMAL);
      t.iBitmap = ::ImageList_AddIcon(images, icon);
      ::DestroyIcon(icon);
    }
    ::SendMessageW(tb, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&t));
  }
  DockToolBar(id, BarSide::Floating);
  return tb;
}

// Deletes only toolbars that were made by CreateUserToolBar; for others, and for unknown ids, it
// returns false and changes nothing.
bool CMDIFrameWndEx::DeleteUserToolBar(UINT windowId) {
  for (auto it = toolBars_.begin(); it != toolBars_.end(); ++it) {
    if (it->windowId != windowId) continue;
    if (!it->user) return false;
    if (it->side == BarSide::Top && m_rebar) {
      int index = static_cast<int>(::SendMessageW(m_rebar, RB_IDTOINDEX, windowId, 0));
      if (index >= 0) ::SendMessageW(m_rebar, RB_DELETEBAND, static_cast<WPARAM>(index), 0);
    }
    // Asked for while the window still exists, and destroyed only after the window that draws with
    // it.
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(it->hwnd, TB_GETIMAGELIST, 0, 0));
    ::DestroyWindow(it->hwnd);
    if (images) ::ImageList_Destroy(images);
    if (it->holder) ::DestroyWindow(it->holder);
    toolBars_.erase(it);
    RecalcLayout();
    return true;
  }
  return false;
}

// An empty title is ignored. Only a floating toolbar shows its title, in the caption of its
// holder, so that window is renamed too.
void CMDIFrameWndEx::RenameToolBar(UINT windowId, const std::wstring& title) {
  ToolBarBand* band = FindToolBar(windowId);
  if (!band || title.empty()) return;
  band->title = title;
  ::SetWindowTextW(band->hwnd, title.c_str());
  if (band->side == BarSide::Floating && band->holder) ::SetWindowTextW(band->holder, title.c_str());
}

// Brings a built-in toolbar back to the buttons in its resource. The resource is read and parsed
// before anything is touched, so if that fails the toolbar stays as it is.
void CMDIFrameWndEx::ResetToolBar(UINT windowId) {
  ToolBarBand* band = FindToolBar(windowId);
  if (!band || band->user || band->menu) return;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HRSRC res = ::FindResourceW(inst, MAKEINTRESOURCEW(band->resourceId), MAKEINTRESOURCEW(241));
  HGLOBAL mem = res ? ::LoadResource(inst, res) : nullptr;
  ToolBarResource bar;
  if (!mem || !ParseToolBarResource(static_cast<const uint8_t*>(::LockResource(mem)), ::SizeofResource(inst, res), bar))
    return;
  HWND tb = band->hwnd;
  int customizeImage = I_IMAGENONE;
  int n = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON t = {};
    ::SendMessageW(tb, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&t));
    // The image index of the customise button isn't taken from the resource, so it is noted before
    // the buttons are deleted and handed to AddResourceButtons.
    if (t.idCommand == static_cast<int>(m_customizeCommand)) customizeImage = t.iBitmap;
  }
  // Combo boxes the toolbar still has keep their windows (and their text).
  std::vector<std::pair<int, HWND>> kept;
  for (const auto& c : band->combos) {
    bool wanted = false;
    for (const ToolCombo& s : band->comboSpecs) wanted |= s.command == c.first;
    bool dup = false;
    for (const auto& k : kept) dup |= k.first == c.first;
    // One box is kept for each command the toolbar has by its description; second copies and boxes
    // added from other toolbars are destroyed.
    if (wanted && !dup) {
      kept.push_back(c);
    } else {
      ::DestroyWindow(c.second);
    }
  }
  band->combos.clear();
  while (::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0) > 0) ::SendMessageW(tb, TB_DELETEBUTTON, 0, 0);
  AddResourceButtons(tb, bar, customizeImage);
  for (const ToolCombo& c : band->comboSpecs) {
    HWND old = nullptr;
    for (const auto& k : kept)
      if (k.first == c.command) old = k.second;
    if (old) {
      // The resource's plain button becomes a separator as wide as the box. The kept window is
      // laid over it when RefreshBar runs at the end.
      TBBUTTONINFOW info = {sizeof info};
      info.dwMask = TBIF_SIZE | TBIF_STYLE | TBIF_IMAGE;
      info.cx = static_cast<WORD>(c.width);
      info.fsStyle = BTNS_SEP;
      info.iImage = I_IMAGENONE;
      ::SendMessageW(tb, TB_SETBUTTONINFOW, static_cast<WPARAM>(c.command), reinterpret_cast<LPARAM>(&info));
      band->combos.push_back({c.command, old});
    } else if (HWND box = ReplaceButtonWithCombo(tb, c.command, c.width, c.dropDownList, c.items)) {
      band = FindToolBar(windowId);
      band->combos.push_back({c.command, box});
    }
  }
  band = FindToolBar(windowId);
  SetBarVertical(*band, Vertical(band->side));
  // Goes back to the initial visibility too, so a reset can hide a toolbar that is on screen.
  ShowToolBar(windowId, band->shownAtStart);
  RefreshBar(this, *FindToolBar(windowId));
}

// Lists the toolbars with a mark at the visible ones and switches the chosen one. An entry's id is
// kToolBarMenuFirst plus the position in toolBars_; the menu bar is left out but still counts, so
// the ids fit the positions.
void CMDIFrameWndEx::ShowToolBarMenu(POINT screen) {
  HMENU menu = ::CreatePopupMenu();
  UINT i = 0;
  for (const ToolBarBand& b : toolBars_) {
    ++i;
    if (b.menu) continue;  // the menu bar cannot be hidden
    ::AppendMenuW(menu, MF_STRING | (IsToolBarVisible(b.windowId) ? MF_CHECKED : 0), kToolBarMenuFirst + i - 1,
                  b.title.c_str());
  }
  if (m_customizeCommand) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, m_customizeCommand, LoadStr(m_customizeText).c_str());
  }
  // The menu's owner is a window of its own: the frame would grey entries
  // it does not know as commands.
  HWND owner = ::CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 0, 0, m_hWnd, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent; 0 means the
  // menu was dismissed.
  UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                     screen.x, screen.y, 0, owner ? owner : m_hWnd, nullptr));
  if (owner) ::DestroyWindow(owner);
  ::DestroyMenu(menu);
  // With the menu bar at position 0, the toolbar behind it has the id 0xEB01, and taking off the
  // first id gives position 1 again. The customise command is posted, so it runs after this
  // function has cleaned up.
  if (chosen >= kToolBarMenuFirst && chosen < kToolBarMenuFirst + toolBars_.size()) {
    UINT id = toolBars_[chosen - kToolBarMenuFirst].windowId;
    ShowToolBar(id, !IsToolBarVisible(id));
  } else if (chosen && chosen == m_customizeCommand) {
    ::PostMessageW(m_hWnd, WM_COMMAND, m_customizeCommand, 0);
  }
}

// --- Personalised menus -------------------------------------------------------

namespace {

// The system's menu windows have the class #32768. Whether one is on screen decides if a menu must
// be closed and opened again or can be filled at once.
bool RealMenuShown() {
  HWND popup = ::FindWindowW(L"#32768", nullptr);
  return popup && ::IsWindowVisible(popup);
}

// Reads the items in menu order, so an index here is also the position in the menu. Texts are cut
// at 511 characters.
std::vector<SavedItem> ReadItems(HMENU menu) {
  std::vector<SavedItem> items;
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    SavedItem s;
    wchar_t text[512] = {};
    s.info = {sizeof s.info};
    s.info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
    s.info.dwTypeData = text;
    s.info.cch = 511;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &s.info);
    s.text = text;
    items.push_back(s);
  }
  return items;
}

// Empties the menu and puts in the items named by which, in that order. RemoveMenu leaves submenus
// alive where DeleteMenu would destroy them, and the saved items still refer to their handles.
void WriteItems(HMENU menu, std::vector<SavedItem>& items, const std::vector<size_t>& which) {
  while (::GetMenuItemCount(menu) > 0) ::RemoveMenu(menu, 0, MF_BYPOSITION);
  UINT pos = 0;
  for (size_t i : which) {
    MENUITEMINFOW info = items[i].info;
    info.dwTypeData = items[i].text.data();
    info.cch = static_cast<UINT>(items[i].text.size());
    if (info.fType & MFT_SEPARATOR) info.fMask &= ~static_cast<UINT>(MIIM_STRING);
    ::InsertMenuItemW(menu, pos++, TRUE, &info);
  }
}

MenuEntry EntryOf(HMENU menu, const MENUITEMINFOW& info, int depth);

std::vector<MenuEntry> EntriesOf(HMENU menu, int depth) {
  std::vector<MenuEntry> out;
  for (const SavedItem& s : ReadItems(menu)) out.push_back(EntryOf(menu, s.info, depth));
  return out;
}

// Together with EntriesOf this turns a menu into the entries that m_basicCommands judges. Each
// item gives exactly one entry, separators too, so the indices of both lists agree.
MenuEntry EntryOf(HMENU, const MENUITEMINFOW& info, int depth) {
  MenuEntry e;
  if (info.fType & MFT_SEPARATOR) {
    e.kind = MenuEntry::Separator;
  } else if (info.hSubMenu) {
    e.kind = MenuEntry::Popup;
    // Eight levels are followed, which keeps the recursion finite; a popup further down counts as
    // having no children.
    if (depth < 8) e.children = EntriesOf(info.hSubMenu, depth + 1);
  } else {
    e.id = static_cast<int>(info.wID);
  }
  return e;
}

// The top-level position in the menu bar of a popup or of the popup holding it.
int TopPosition(HMENU bar, HMENU popup) {
  // True if the menu is the popup or holds it at some level. If File stands at position 0, File
  // itself and a submenu inside it both give 0; a context menu isn't found and gives -1.
  std::function<bool(HMENU, int)> holds = [&](HMENU m, int depth) {
    if (m == popup) return true;
    if (depth > 8) return false;
    int n = ::GetMenuItemCount(m);
    for (int i = 0; i < n; ++i)
      if (HMENU sub = ::GetSubMenu(m, i))
        if (holds(sub, depth + 1)) return true;
    return false;
  };
  int n = bar ? ::GetMenuItemCount(bar) : 0;
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(bar, i))
      if (holds(sub, 0)) return i;
  return -1;
}

// Writes back every shortened menu in full. The chevron goes as well, since WriteItems empties the
// menu first and the chevron isn't among the saved items.
void RestoreMenus(ToolBarState& s) {
  for (auto& [menu, items] : s.saved) {
    std::vector<size_t> all;
    for (size_t i = 0; i < items.size(); ++i) all.push_back(i);
    WriteItems(menu, items, all);
  }
  s.saved.clear();
}

}  // namespace

// Shortens a popup of the menu bar to its basic and used commands and adds the chevron. The full
// items are kept in the state until RestoreMenus puts them back.
void CMDIFrameWndEx::PersonaliseMenu(HMENU popup) {
  ToolBarState& s = State(this);
  HMENU bar = ShownMenu();
  int top = TopPosition(bar, popup);
  if (top < 0) return;  // only the menu bar's menus
  s.lastTop = ::GetSubMenu(bar, top);
  s.lastTopPos = top;
  // The last menu has been noted above, before this test, so it is known even when nothing is
  // shortened. A popup already in saved is left alone: reading it again would save the short form
  // as the full one.
  if (!m_basicCommands.enabled || !m_basicCommands.HasBasic() || s.expanded || s.saved.count(popup)) return;
  std::vector<SavedItem> items = ReadItems(popup);
  std::vector<MenuEntry> entries = EntriesOf(popup, 0);
  // The recent-file list, the panes' list and the MDI client's window
  // entries always show.
  for (const SavedItem& it : items)
    if ((it.info.wID >= 57616 && it.info.wID <= 57631) || it.info.wID >= 0xFF00 ||
        (it.info.wID >= static_cast<UINT>(CDockManager::kFirstPaneCommand) &&
         it.info.wID < static_cast<UINT>(CDockManager::kFirstPaneCommand + 64)))
      m_basicCommands.MarkUsed(static_cast<int>(it.info.wID));
  if (!m_basicCommands.HidesSomething(entries)) return;
  // The indices refer to entries but are used on items, which works because both lists were read
  // from the same unchanged menu.
  std::vector<size_t> kept = m_basicCommands.Filter(entries);
  WriteItems(popup, items, kept);
  ::AppendMenuW(popup, MF_STRING, kExpandMenuCommand, kExpandText);
  // Moved away only after WriteItems has used the items. If the menu stays open, the timer expands
  // it after 1000 milliseconds.
  s.saved[popup] = std::move(items);
  if (m_menuDelayExpand) ::SetTimer(m_hWnd, kExpandTimer, 1000, nullptr);
}

// Looks at the frame's messages first. True means the message is dealt with and result is set;
// false lets the frame handle it as usual, even if something was noted here.
bool CMDIFrameWndEx::ToolBarMessage(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  // The menu bar's keyboard mode ends when the frame loses the activation.
  if (msg == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE && m_menuBar) m_menuBar->LeaveKeyboardMode();
  // Without a state there is no drag and no shortened menu, so most messages can leave here
  // without creating one.
  if (!barState_ && msg != WM_INITMENUPOPUP && msg != WM_COMMAND) return false;
  ToolBarState& s = State(this);
  // Shared by the timer and by pointing at the chevron. With a menu on screen it only starts the
  // closing; the rest happens at WM_EXITMENULOOP, once the menu loop has ended.
  auto expand = [&] {
    if (s.expanded) return;
    if (RealMenuShown()) {
      // The open menu is closed and opened again in full (by the menu bar,
      // which keeps the still pointer from acting on what moved under it).
      s.reopen = true;
      if (m_menuBar && m_menuBar->Tracking())
        m_menuBar->ReopenInFull();
      else
        ::EndMenu();
    } else {
      s.expanded = true;
      RestoreMenus(s);
    }
  };
  switch (msg) {
    case WM_COMMAND:
      // Only menu commands (high word 0) and accelerators (1) count as used here. A control, a
      // toolbar included, sends its window in l and is passed by.
      if (l == 0 && HIWORD(w) <= 1) {
        UINT id = LOWORD(w);
        if (id == kExpandMenuCommand) {
          // The chevron: the last menu again, in full, where it opened.
          s.reopen = false;
          RECT r = {};
          HMENU bar = ShownMenu();
          if (m_menuBar && s.lastTop && s.lastTopPos >= 0) {
            // Set around the call so that PersonaliseMenu leaves the menu in full as it opens, and
            // taken back afterwards so that the next menu is shortened again.
            s.expanded = true;
            m_menuBar->Open(s.lastTopPos, false);
            s.expanded = false;
          } else if (s.lastTop && ::GetMenuItemRect(m_hWnd, bar, static_cast<UINT>(s.lastTopPos), &r)) {
            s.expanded = true;
            ::TrackPopupMenu(s.lastTop, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0, m_hWnd,
                             nullptr);
            s.expanded = false;
          }
          *result = 0;
          return true;
        }
        m_basicCommands.MarkUsed(static_cast<int>(id));
      }
      return false;
    case WM_ENTERMENULOOP:
      s.menuOpen = true;
      return false;
    // The menus are restored before anything is opened again, so that the second opening finds all
    // items. What follows depends on why the menu closed: to be opened again by the menu bar, to
    // be opened again by the chevron command, or for good.
    case WM_EXITMENULOOP:
      s.menuOpen = false;
      ::KillTimer(m_hWnd, kExpandTimer);
      RestoreMenus(s);
      if (s.reopen && m_menuBar && m_menuBar->Tracking()) {
        // The menu bar opens the same menu again, now in full.
        s.reopen = false;
        s.expanded = true;
      } else if (s.reopen) {
        // Cleared before the message goes out, so the reopened menu closes for good next time. The
        // command is posted because this menu loop is still ending.
        s.reopen = false;
        ::PostMessageW(m_hWnd, WM_COMMAND, kExpandMenuCommand, 0);
      } else {
        s.expanded = false;
      }
      return false;
    // A high word of 0xFFFF reports a closed menu, and with MF_POPUP the low word is a position
    // instead of a command, so neither may be compared with the chevron's id.
    case WM_MENUSELECT:
      // Pointing at the chevron expands the menu.
      if (LOWORD(w) == kExpandMenuCommand && HIWORD(w) != 0xFFFF && !(HIWORD(w) & MF_POPUP) && s.menuOpen) expand();
      return false;
    case WM_TIMER:
      // Windows timers repeat, so this one is stopped at its first tick. If the menu has closed in
      // the meantime or nothing was shortened, the tick has no effect.
      if (w != kExpandTimer) return false;
      ::KillTimer(m_hWnd, kExpandTimer);
      if (s.menuOpen && !s.saved.empty()) expand();
      *result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace zfw

namespace zfw {

// After the menu bar's items changed they are fitted again for its present direction, and only
// then measured for its band or window. Does nothing when there is no menu bar.
void CMDIFrameWndEx::MenuBarChanged() {
  ToolBarBand* band = m_menuBar ? FindToolBar(CMFCMenuBar::kWindowId) : nullptr;
  if (!band) return;
  SetBarVertical(*band, Vertical(band->side));
  RefreshBar(this, *band);
}

}  // namespace zfw
