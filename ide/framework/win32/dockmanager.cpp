/*
 * Keeps the windows of docking panes in step with a DockModel: docked groups lie in the frame,
 * floating groups have their own windows, and one slide window serves the auto-hidden groups. User
 * actions change the model and then ask for a new layout; Layout calls Sync to make, move or
 * remove windows and then places the areas. The window procedures reach the manager through
 * g_docks and their group through a number in the window's user data. Init must come first, since
 * it sets that pointer and registers the window classes.
 */
#include "ide/framework/win32/dockmanager.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace zfw {

namespace {

constexpr UINT_PTR kSlideTimer = 1;
constexpr int kStripText = 8;  // a strip tab's room beyond its text and icon
// The manager the window procedures call. The last Init sets it and that manager's destructor
// clears it, so the procedures test it for null.
CDockManager* g_docks = nullptr;

// The number is stored after the window is created, so messages sent during creation read 0, the
// value slideGroup_ uses for no group.
int GroupOfWindow(HWND h) { return static_cast<int>(::GetWindowLongPtrW(h, GWLP_USERDATA)); }

Rect ScreenRect(HWND h) {
  RECT r = {};
  ::GetWindowRect(h, &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

// Docked areas and the layout use the frame's client coordinates, top-level windows those of the
// screen. With the client origin at (100,50), the rectangle (10,10,60,40) becomes (110,60,160,90).
Rect ToScreen(HWND frame, const Rect& r) {
  POINT o = {0, 0};
  ::ClientToScreen(frame, &o);
  return Rect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

Rect ToClient(HWND frame, const Rect& r) {
  POINT o = {0, 0};
  ::ClientToScreen(frame, &o);
  return Rect{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
}

COLORREF Face() { return ::GetSysColor(COLOR_BTNFACE); }


}  // namespace

// The monitor nearest to the window, without its taskbar. The result is empty if the monitor
// cannot be queried.
Rect WorkArea(HWND window) {
  MONITORINFO mi = {sizeof mi};
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi))
    return Rect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  return Rect{};
}

// Tells a drag from a click with a message loop of its own; start is in screen coordinates. On
// true the button is still down but the capture is released, and DragFloating takes it again.
// Other messages are dispatched meanwhile, so the state of the program can change during the call.
bool DetectDrag(HWND capture, POINT start) {
  ::SetCapture(capture);
  // The system's drag distance, but at least 2 pixels. With a distance of 4, a move of 5 starts a
  // drag and one of 4 does not.
  const int dx = std::max(::GetSystemMetrics(SM_CXDRAG), 2), dy = std::max(::GetSystemMetrics(SM_CYDRAG), 2);
  bool drag = false;
  MSG m;
  // Another window taking the capture also ends the wait, and counts as no drag.
  while (::GetCapture() == capture && ::GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (std::abs(m.pt.x - start.x) > dx || std::abs(m.pt.y - start.y) > dy) {
        drag = true;
        break;
      }
      // Small moves are swallowed, and so is the release or Escape that ends the loop: the window
      // pressed does not see them.
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP || (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE))
      break;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  if (::GetCapture() == capture) ::ReleaseCapture();
  return drag;
}

namespace {

// The group windows forward what the panes send up to the frame, after
// their own tab controls' notices.
LRESULT ForwardToFrame(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY && g_docks && g_docks->OnNotify(reinterpret_cast<NMHDR*>(l))) return 0;
  // A floating window is owned by the frame, while the slide window is its child and has no owner;
  // so the parent is the second choice.
  HWND owner = ::GetWindow(h, GW_OWNER);
  if (!owner) owner = ::GetParent(h);
  return owner ? ::SendMessageW(owner, msg, w, l) : 0;
}

LRESULT CALLBACK FloatProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  const int group = GroupOfWindow(h);
  switch (msg) {
    // The press is kept from DefWindowProcW, whose own move loop would move the window without the
    // docking feedback.
    case WM_NCLBUTTONDOWN:
      if (w != HTCAPTION || !g_docks) break;
      {
        POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT r;
        ::GetWindowRect(h, &r);
        // A press that moves drags the window with the docking feedback;
        // one that does not leaves it where it is.
        if (DetectDrag(h, p)) {
          // The mouse's offset from the window's corner: a window at (100,100) pressed at
          // (150,110) gives (50,10). DragFloating keeps that point under the mouse.
          POINT grab = {p.x - r.left, p.y - r.top};
          g_docks->DragFloating(group, grab);
        }
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (w != HTCAPTION || !g_docks) break;
      g_docks->DockBack(group);  // closes this window
      return 0;
    // The default handling would destroy the window and the panes inside it. Here the panes are
    // hidden through the model, and Sync decides what becomes of the window.
    case WM_CLOSE:
      if (g_docks) g_docks->CloseGroup(group);
      return 0;
    case WM_SIZE:
      if (g_docks)
        if (CDockArea* a = g_docks->AreaOf(group)) a->Layout(Rect{0, 0, LOWORD(l), HIWORD(l)});
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
      return ForwardToFrame(h, msg, w, l);
  }
  return ::DefWindowProcW(h, msg, w, l);
}

// Serves the window in which an auto-hidden group slides out. It is a child without a system
// caption, so caption, pin and close button are painted and hit-tested here.
LRESULT CALLBACK SlideProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  const int group = GroupOfWindow(h);
  CDockArea* a = g_docks ? g_docks->AreaOf(group) : nullptr;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      RECT rc;
      ::GetClientRect(h, &rc);
      HBRUSH face = ::CreateSolidBrush(Face());
      ::FillRect(dc, &rc, face);
      ::DeleteObject(face);
      if (a)
        a->PaintCaption(dc, ::GetSysColor(COLOR_ACTIVECAPTION), ::GetSysColor(COLOR_CAPTIONTEXT),
                        ::GetSysColor(COLOR_BTNSHADOW), false);
      ::EndPaint(h, &ps);
      return 0;
    }
    // WM_PAINT fills the whole client area, so erasing first would merely flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      if (a && g_docks) {
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        if (a->PinButton().Contains(x, y)) {
          // The pin works the other way round from the one in a docked caption: here it ends
          // auto-hide. The call may rearrange the areas, so the handler returns without touching
          // the area again.
          g_docks->SetAutoHide(group, false);
          return 0;
        }
        if (a->CloseButton().Contains(x, y)) {
          if (CDockablePane* p = a->ActivePane()) g_docks->ShowPane(p, false);
          return 0;
        }
        if (CDockablePane* p = a->ActivePane()) ::SetFocus(p->m_hWnd);
      }
      return 0;
    case WM_TIMER:
      // The timer polls, because no message tells this window that the mouse has left both it and
      // its strip tab.
      if (w == kSlideTimer && g_docks) g_docks->CheckSlideIn();
      return 0;
    case WM_SIZE:
      if (a) a->Layout(Rect{0, 0, LOWORD(l), HIWORD(l)});
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
      return ForwardToFrame(h, msg, w, l);
  }
  return ::DefWindowProcW(h, msg, w, l);
}

// A docking marker: an arrow towards its side, or the tab sign at the centre.
LRESULT CALLBACK MarkerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The mouse passes through to the window below. The floating window holds the capture during a
  // drag, and the zone is worked out from coordinates, not from the marker hit.
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(h, &ps);
    RECT rc;
    ::GetClientRect(h, &rc);
    HBRUSH back = ::CreateSolidBrush(RGB(236, 240, 248));
    ::FillRect(dc, &rc, back);
    ::DeleteObject(back);
    HBRUSH edge = ::CreateSolidBrush(RGB(90, 110, 150));
    ::FrameRect(dc, &rc, edge);
    // Stored by ShowDropFeedback when it makes the marker.
    const int zone = static_cast<int>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    // s is half the sign's size. In a marker of 32 by 32 the centre is (16,16), so the left arrow
    // has its tip at (9,16) and its base at x 19, from y 9 to 23.
    const int cx = rc.right / 2, cy = rc.bottom / 2, s = 7;
    HBRUSH arrow = ::CreateSolidBrush(RGB(40, 90, 180));
    // The old brush and pen are selected back before the new brush is deleted, since a brush still
    // selected must not be deleted.
    HGDIOBJ oldBrush = ::SelectObject(dc, arrow);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    POINT t[3];
    switch (zone) {
      case docking::kZoneLeft: t[0] = {cx - s, cy}; t[1] = {cx + s / 2, cy - s}; t[2] = {cx + s / 2, cy + s}; break;
      case docking::kZoneTop: t[0] = {cx, cy - s}; t[1] = {cx - s, cy + s / 2}; t[2] = {cx + s, cy + s / 2}; break;
      case docking::kZoneRight: t[0] = {cx + s, cy}; t[1] = {cx - s / 2, cy - s}; t[2] = {cx - s / 2, cy + s}; break;
      default: t[0] = {cx, cy + s}; t[1] = {cx - s, cy - s / 2}; t[2] = {cx + s, cy - s / 2}; break;
    }
    if (zone == docking::kZoneCentre) {
      RECT sq = {cx - s, cy - s, cx + s, cy + s};
      ::FrameRect(dc, &sq, arrow);
      RECT bar = {cx - s, cy - s, cx + s, cy - s + 4};
      ::FillRect(dc, &bar, arrow);
    } else {
      ::Polygon(dc, t, 3);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(arrow);
    ::DeleteObject(edge);
    ::EndPaint(h, &ps);
    return 0;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

LRESULT CALLBACK OutlineProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  // Filled whole in one colour; it looks like a frame because ShowDropFeedback cuts the middle out
  // of the window's region.
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    ::GetClientRect(h, &rc);
    HBRUSH b = ::CreateSolidBrush(RGB(40, 90, 180));
    ::FillRect(reinterpret_cast<HDC>(w), &rc, b);
    ::DeleteObject(b);
    return 1;
  }
  return ::DefWindowProcW(h, msg, w, l);
}

// A tab control's press: a drag out of it floats that pane. The tab
// control's class takes double clicks, so a press on the place of the one
// before comes as a double click when it follows within the double-click
// time: a tab pulled out and then, quickly, the tab that moved into its
// place. That second press is a press like any other: it chooses its tab
// and may start a drag.
LRESULT CALLBACK TabsProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR area) {
  if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && g_docks) {
    // Marks the notices the tab control sends while it handles the press, so that code reacting to
    // them can tell a press from a finished click.
    g_docks->tabPress = true;
    LRESULT r = ::DefSubclassProc(h, WM_LBUTTONDOWN, w, l);
    g_docks->tabPress = false;
    POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ::ClientToScreen(h, &p);
    const bool drag = DetectDrag(h, p);
    // The selection notice is sent again for a click, now with tabPress off.
    if (!drag) {
      // A click: the chosen tab stays, and its group may now fit it.
      NMHDR nm = {h, static_cast<UINT_PTR>(::GetDlgCtrlID(h)), static_cast<UINT>(TCN_SELCHANGE)};
      if (HWND parent = ::GetParent(h)) ::SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    if (drag) {
      TCHITTESTINFO hit = {};
      hit.pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // Tested at the place of the press, not where the mouse is now, so the tab dragged is the
      // one that was pressed. The tab's index is also its index in the area's panes.
      int tab = static_cast<int>(::SendMessageW(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      auto* a = reinterpret_cast<CDockArea*>(area);
      if (tab >= 0 && tab < static_cast<int>(a->panes.size())) {
        CDockablePane* pane = a->panes[static_cast<size_t>(tab)];
        RECT pr;
        ::GetWindowRect(pane->m_hWnd, &pr);
        // As large as the pane's content needs (its group was not grown for
        // it while the tab was pressed), on the screen.
        const int wdt = std::max({static_cast<int>(pr.right - pr.left), 200, pane->ContentSize(DockSide::Left)});
        const int hgt = std::max({static_cast<int>(pr.bottom - pr.top), 150, pane->ContentSize(DockSide::Bottom)});
        // A copy from before the pane leaves its group; DragFloating puts it back if the drag is
        // cancelled.
        const DockModel before = g_docks->model;
        // The mouse holds the window at the middle of its top, 10 pixels down. At (500,300) with a
        // size of 200 by 150 that gives (400,290,600,440), before KeepInside fits it to the
        // screen.
        const Rect place = docking::KeepInside(Rect{p.x - wdt / 2, p.y - 10, p.x + wdt / 2, p.y - 10 + hgt}, WorkArea(h));
        g_docks->model.FloatPane(static_cast<int>(pane->m_id), place);
        // The floating window is made during the layout and must exist before DragFloating, which
        // gives up when the group has none.
        g_docks->Relayout();
        // The pane's new floating window follows the mouse from here.
        g_docks->DragFloating(g_docks->model.GroupOf(static_cast<int>(pane->m_id)),
                              POINT{p.x - place.left, p.y - place.top}, &before);
      }
    }
    return r;
  }
  return ::DefSubclassProc(h, msg, w, l);
}

// A class already registered is left alone, so Init can run more than once in a process.
void Register(const wchar_t* name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc = {sizeof wc};
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour plus one as a background brush; such a brush is not created or
  // deleted.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

}  // namespace

// A later manager may have taken the pointer over, in which case it stays.
CDockManager::~CDockManager() {
  if (g_docks == this) g_docks = nullptr;
}

void CDockManager::Init(HWND frame) {
  frame_ = frame;
  g_docks = this;
  Register(L"ZfwFloatPanes", FloatProc, CS_DBLCLKS);
  Register(L"ZfwSlidePane", SlideProc, CS_DBLCLKS);
  Register(L"ZfwDockMarker", MarkerProc, 0);
  Register(L"ZfwDockOutline", OutlineProc, 0);
}

CDockablePane* CDockManager::Pane(int id) const {
  for (CDockablePane* p : panes_)
    if (static_cast<int>(p->m_id) == id) return p;
  return nullptr;
}

CDockArea* CDockManager::AreaOf(int group) const {
  auto it = areas_.find(group);
  return it == areas_.end() ? nullptr : it->second.get();
}

HWND CDockManager::FloatWindow(int group) const {
  auto it = floats_.find(group);
  return it == floats_.end() ? nullptr : it->second;
}

// The first area of the side's stack that has a place on the screen. With none, the reference is
// to the empty none_, so the caller need not test for null. Sync may remove the area, so do not
// keep the reference across it.
const CDockArea& CDockManager::FirstDocked(DockSide side) const {
  for (int id : model.SideStack(side))
    if (CDockArea* a = AreaOf(id))
      if (!a->rect.Empty()) return *a;
  return none_;
}

// The size counts for the first group on a side only: after one with 200, a second asking for 300
// leaves the side at 200.
void CDockManager::AddPane(CDockablePane* pane, DockSide side, int size) {
  panes_.push_back(pane);
  if (model.SideStack(side).empty()) model.sizes.Side(side).size = size;
  model.AddGroup(static_cast<int>(pane->m_id), side);
  Sync();
}

void CDockManager::AddTab(CDockablePane* pane, CDockablePane* to) {
  panes_.push_back(pane);
  model.AddTab(static_cast<int>(pane->m_id), static_cast<int>(to->m_id));
  Sync();
}

bool CDockManager::IsShown(const CDockablePane* pane) const { return model.IsPaneShown(static_cast<int>(pane->m_id)); }

void CDockManager::ShowPane(CDockablePane* pane, bool show) {
  const int id = static_cast<int>(pane->m_id);
  const PaneGroup* g = model.Group(model.GroupOf(id));
  if (!g) return;
  model.ShowPane(id, show);
  // A pane of an auto-hidden group would otherwise stay out of sight. It slides out without taking
  // the focus and is held until the user notices it. A group already out just gets a new layout.
  if (show && g->state == GroupState::AutoHidden && slideGroup_ != g->id) {
    Relayout();
    SlideOut(g->id, id, false, true);
    return;
  }
  // Closing the last pane of the group that is out would leave an empty slide window standing.
  if (!show && slideGroup_ == g->id && model.ShownPanes(*g).empty()) SlideIn();
  Relayout();
}

// The callback does the layout. The frame is repainted as well, because docked captions and strip
// tabs are drawn on the frame itself and not in windows of their own.
void CDockManager::Relayout() {
  if (relayout) relayout();
  ::InvalidateRect(frame_, nullptr, FALSE);
}

// The title's width plus 16 for the icon and kStripText: 50 pixels of text give 74. An id without
// a pane gets 40, so that the layout still has a length to use.
int CDockManager::TabLength(int pane) const {
  CDockablePane* p = Pane(pane);
  if (!p) return 40;
  HDC dc = ::GetDC(frame_);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE s = {};
  ::GetTextExtentPoint32W(dc, p->m_title.c_str(), static_cast<int>(p->m_title.size()), &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(frame_, dc);
  return s.cx + 16 + kStripText;
}

// Brings areas and windows in line with the model's groups. The order matters: areas of vanished
// groups go first, then the panes' pointers to them, then floating windows no longer needed, and
// only then is each remaining group given its area and host window.
void CDockManager::Sync() {
  // Areas for the groups there are, none for the ones gone.
  for (auto it = areas_.begin(); it != areas_.end();)
    it = model.Group(it->first) ? std::next(it) : areas_.erase(it);
  // A pane keeps no pointer to an area that went (its group merged into another).
  for (CDockablePane* p : panes_) {
    // The pointers are compared but not followed, since the area behind m_area may already be
    // deleted.
    bool live = false;
    for (const auto& a : areas_) live = live || a.second.get() == p->m_area;
    if (!live) p->m_area = nullptr;
  }
  for (auto it = floats_.begin(); it != floats_.end();) {
    const PaneGroup* g = model.Group(it->first);
    if (!g || g->state != GroupState::Floating) {
      // The panes leave the window before it goes: they live on elsewhere.
      for (CDockablePane* p : panes_)
        if (::GetParent(p->m_hWnd) == it->second) {
          ::ShowWindow(p->m_hWnd, SW_HIDE);
          ::SetParent(p->m_hWnd, frame_);
        }
      ::DestroyWindow(it->second);
      it = floats_.erase(it);
    } else {
      ++it;
    }
  }
  // A group that is no longer auto-hidden, or has nothing to show, must leave the slide window.
  // SlideIn clears slideGroup_ before it asks for a layout, so if that leads back here this step
  // is not repeated.
  if (slideGroup_) {
    const PaneGroup* g = model.Group(slideGroup_);
    if (!g || g->state != GroupState::AutoHidden || model.ShownPanes(*g).empty()) SlideIn();
  }
  for (const PaneGroup& g : model.Groups()) {
    // Held by pointer so that an area keeps its address while the map changes: panes and the tab
    // control's subclass store it.
    std::unique_ptr<CDockArea>& a = areas_[g.id];
    if (!a) a = std::make_unique<CDockArea>();
    a->group = g.id;
    a->side = g.side;
    std::vector<CDockablePane*> shown;
    for (int id : model.ShownPanes(g))
      if (CDockablePane* p = Pane(id)) shown.push_back(p);
    // The panes closed keep no window shown.
    for (int id : g.panes)
      if (CDockablePane* p = Pane(id))
        if (std::find(shown.begin(), shown.end(), p) == shown.end()) ::ShowWindow(p->m_hWnd, SW_HIDE);
    // The window that is to hold the group's panes. The frame holds docked groups, and auto-hidden
    // ones that are not out at the moment.
    HWND host = frame_;
    a->caption = true;
    a->pin = true;
    if (g.state == GroupState::Floating) {
      // The floating window has a system caption, so the area draws neither a caption nor a pin.
      a->caption = false;
      a->pin = false;
      // A reference into the map, so the window created below is stored there. It is made once and
      // reused until the group stops floating.
      HWND& f = floats_[g.id];
      if (!f) {
        Rect r = g.floatRect;
        // A group that has no floating place yet gets a window of 300 by 250 at (100,100), in
        // screen coordinates.
        if (r.Empty()) r = Rect{100, 100, 400, 350};
        r = docking::KeepInside(r, WorkArea(frame_));
        f = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"ZfwFloatPanes", L"",
                              WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN, r.left, r.top,
                              r.Width(), r.Height(), frame_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(f, GWLP_USERDATA, g.id);
      }
      host = f;
    } else if (g.state == GroupState::AutoHidden && g.id == slideGroup_) {
      host = slide_;
    }
    const int activeId = model.ActivePane(g);
    // Remembered so that the subclass is put on a tab control only when the area has made a new
    // one.
    HWND oldTabs = a->tabs;
    a->Sync(shown, Pane(activeId), host);
    if (a->tabs && a->tabs != oldTabs) ::SetWindowSubclass(a->tabs, TabsProc, 1, reinterpret_cast<DWORD_PTR>(a.get()));
    if (g.state == GroupState::Floating) {
      HWND f = floats_[g.id];
      // The window's title follows the active pane. With no pane shown, the window is hidden and
      // not destroyed; otherwise it is shown without being activated.
      CDockablePane* act = a->ActivePane();
      ::SetWindowTextW(f, act ? act->m_title.c_str() : L"");
      RECT rc;
      ::GetClientRect(f, &rc);
      a->Layout(Rect{0, 0, rc.right, rc.bottom});
      ::ShowWindow(f, shown.empty() ? SW_HIDE : SW_SHOWNA);
    }
  }
}

// Places every group within dockRect and returns what is left for the frame's client. Sync runs
// first so that each group has its area and host; it also lays out the floating groups, which the
// loop below therefore skips.
Rect CDockManager::Layout(const Rect& dockRect) {
  dockRect_ = dockRect;
  Sync();
  layout_ = model.Compute(dockRect, [this](int pane) { return TabLength(pane); });
  for (const PaneGroup& g : model.Groups()) {
    CDockArea* a = AreaOf(g.id);
    if (!a || g.state == GroupState::Floating) continue;
    if (g.state == GroupState::AutoHidden && g.id == slideGroup_ && slide_) {
      // The slide window lies over the client area and takes no room from it. The area inside uses
      // the window's own coordinates, so it starts at (0,0).
      Rect s = model.SlideRect(g.id, layout_);
      ::SetWindowPos(slide_, HWND_TOP, s.left, s.top, s.Width(), s.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
      a->Layout(Rect{0, 0, s.Width(), s.Height()});
      ::InvalidateRect(slide_, nullptr, FALSE);
      continue;
    }
    // A group without a place in the layout gets an empty rectangle, which FirstDocked then passes
    // over.
    const Rect* r = layout_.GroupRect(g.id);
    a->Layout(r ? *r : Rect{});
  }
  return layout_.areas.client;
}

// Draws what has no window of its own: the captions of docked groups and the strip tabs. Floating
// groups have the system's caption, and SlideProc paints that of the group that is out.
void CDockManager::Paint(HDC dc, COLORREF face, COLORREF caption, COLORREF captionText, COLORREF border) const {
  for (const auto& a : areas_) {
    const PaneGroup* g = model.Group(a.first);
    if (g && g->state == GroupState::Docked) a.second->PaintCaption(dc, caption, captionText, border, true);
  }
  // The auto-hide strips: a tab a pane, its icon and its title (turned
  // along the strip on the left and right).
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf = {};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // In tenths of a degree: 270 degrees make the text run downwards. The text's own top then faces
  // right, which is why it is placed from the tab's right edge. Its start at 19 clears the icon,
  // which ends at 16.
  lf.lfEscapement = lf.lfOrientation = 2700;
  HFONT turned = ::CreateFontIndirectW(&lf);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  HBRUSH edge = ::CreateSolidBrush(border);
  HBRUSH tabFill = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
  for (const StripTab& t : layout_.stripTabs) {
    RECT r = {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom};
    ::FillRect(dc, &r, tabFill);
    ::FrameRect(dc, &r, edge);
    CDockablePane* p = Pane(t.pane);
    // An id without a pane still gets its empty tab, because the layout has reserved the place.
    if (!p) continue;
    const bool across = t.side == DockSide::Left || t.side == DockSide::Right;
    if (p->m_icon) ::DrawIconEx(dc, r.left + 2, r.top + 2, p->m_icon, 14, 14, 0, nullptr, DI_NORMAL);
    if (across) {
      ::SelectObject(dc, turned);
      ::TextOutW(dc, r.right - 3, r.top + 19, p->m_title.c_str(), static_cast<int>(p->m_title.size()));
      ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    } else {
      RECT text = {r.left + 19, r.top, r.right, r.bottom};
      ::DrawTextW(dc, p->m_title.c_str(), static_cast<int>(p->m_title.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  ::DeleteObject(tabFill);
  ::DeleteObject(edge);
  ::SelectObject(dc, old);
  ::DeleteObject(turned);
}

// Takes the frame's mouse messages in client coordinates and returns true for those it uses. Strip
// tabs are tested before captions.
bool CDockManager::OnFrameMouse(UINT msg, WPARAM w, LPARAM l) {
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  if (msg == WM_MOUSEMOVE && !(w & MK_LBUTTON)) {
    for (const StripTab& t : layout_.stripTabs)
      if (t.rect.Contains(x, y)) {
        // Moves come in a stream, so nothing is done while the right pane is already out. Hovering
        // does not take the focus, so the group slides back when the mouse leaves.
        if (slideGroup_ != t.group || model.ActivePane(*model.Group(t.group)) != t.pane) SlideOut(t.group, t.pane, false);
        return true;
      }
    return false;
  }
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK) return false;
  for (const StripTab& t : layout_.stripTabs)
    if (t.rect.Contains(x, y)) {
      // A click gives the pane the focus, and CheckSlideIn leaves the group out as long as the
      // focus is inside it.
      SlideOut(t.group, t.pane, true);
      return true;
    }
  for (const auto& entry : areas_) {
    CDockArea* a = entry.second.get();
    const PaneGroup* g = model.Group(entry.first);
    if (!g || g->state != GroupState::Docked || !a->CaptionRect().Contains(x, y)) continue;
    // Copied out, because the calls below can change the groups and areas. For the same reason
    // each branch returns and the loop is not resumed.
    const int group = g->id;
    const Rect screen = ToScreen(frame_, a->rect);
    if (msg == WM_LBUTTONDBLCLK) {
      // A double click floats the group where it stands.
      RECT r = {screen.left, screen.top, screen.right, screen.bottom};
      ::AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
      // The rectangle has been widened by the borders and caption of a floating window, so that
      // its inside covers the docked place, as far as the screen allows.
      FloatGroupAt(group, docking::KeepInside(Rect{r.left, r.top, r.right, r.bottom}, WorkArea(frame_)));
      return true;
    }
    if (a->CloseButton().Contains(x, y)) {
      if (CDockablePane* p = a->ActivePane()) ShowPane(p, false);
      return true;
    }
    if (a->PinButton().Contains(x, y)) {
      SetAutoHide(group, true);
      return true;
    }
    POINT p = {x, y};
    ::ClientToScreen(frame_, &p);
    // Done before the drag test, so a plain click on the caption also activates the pane.
    if (CDockablePane* act = a->ActivePane()) ::SetFocus(act->m_hWnd);
    if (DetectDrag(frame_, p)) {
      // The caption dragged: the group floats under the mouse and follows it.
      // A group wider than the screen is made to fit it, with its caption
      // and buttons on the screen.
      const Rect work = WorkArea(frame_);
      const int wdt = std::max(screen.Width(), 200), hgt = std::max(screen.Height(), 150);
      // The mouse holds the new window 10 pixels below its top and at least 40 from its right
      // edge: with a width of 300, a press at 290 is held at 260.
      const POINT grab = {std::min<LONG>(p.x - screen.left, wdt - 40), 10};
      const Rect place = docking::KeepInside(Rect{p.x - grab.x, p.y - grab.y, p.x - grab.x + wdt, p.y - grab.y + hgt}, work);
      // Worked out again, because KeepInside may have moved or narrowed the window. With a width
      // of 300 the result lies between 8 and 260, so the mouse still holds the caption.
      const POINT held = {std::max<LONG>(8, std::min<LONG>(p.x - place.left, place.Width() - 40)), grab.y};
      // Taken before the group floats, so that Escape during the drag can dock it again as it was.
      const DockModel before = model;
      FloatGroupAt(group, place);
      DragFloating(group, held, &before);
    }
    return true;
  }
  return false;
}

// Answers the tab changes of the areas' own tab controls. False tells ForwardToFrame to pass the
// notice on to the frame.
bool CDockManager::OnNotify(const NMHDR* nm) {
  if (nm->code != TCN_SELCHANGE) return false;
  for (const auto& entry : areas_) {
    CDockArea* a = entry.second.get();
    if (!a->tabs || nm->hwndFrom != a->tabs) continue;
    int sel = static_cast<int>(::SendMessageW(a->tabs, TCM_GETCURSEL, 0, 0));
    if (sel < 0 || sel >= static_cast<int>(a->panes.size())) return true;
    // The model must learn of the choice too, or the next Sync would bring back the old active
    // pane. The title and the painted captions show that pane, hence the updates below.
    model.SetActive(static_cast<int>(a->panes[static_cast<size_t>(sel)]->m_id));
    a->SetActive(sel);
    if (HWND f = FloatWindow(entry.first)) ::SetWindowTextW(f, a->panes[static_cast<size_t>(sel)]->m_title.c_str());
    if (slide_ && slideGroup_ == entry.first) ::InvalidateRect(slide_, nullptr, FALSE);
    ::InvalidateRect(frame_, nullptr, FALSE);
    return true;
  }
  return false;
}

// Toggles the pane whose menu item was chosen. The number counts panes in the order they were
// added, as in AddViewItems: kFirstPaneCommand + 2 is the third pane.
bool CDockManager::OnCommand(int id) {
  const int index = id - kFirstPaneCommand;
  if (index < 0 || index >= static_cast<int>(panes_.size())) return false;
  CDockablePane* p = panes_[static_cast<size_t>(index)];
  ShowPane(p, !IsShown(p));
  return true;
}

void CDockManager::AddViewItems(HMENU popup) const {
  // Only a menu that contains command 59393 gets the list; GetMenuState answers -1 when it is
  // missing.
  if (!popup || ::GetMenuState(popup, 59393, MF_BYCOMMAND) == static_cast<UINT>(-1)) return;
  // Made afresh each time: a separator, then a pane an item, checked when shown.
  for (int i = ::GetMenuItemCount(popup) - 1; i >= 0; --i) {
    // Going from the end keeps the positions still to be visited valid after an item is deleted.
    UINT item = ::GetMenuItemID(popup, i);
    if (item >= static_cast<UINT>(kFirstPaneCommand) && item < static_cast<UINT>(kFirstPaneCommand + 64)) {
      ::DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
      // The separator before the list goes with it.
      if (i > 0 && ::GetMenuItemID(popup, i - 1) == 0 && i - 1 == ::GetMenuItemCount(popup) - 1)
        ::DeleteMenu(popup, static_cast<UINT>(i - 1), MF_BYPOSITION);
    }
  }
  if (panes_.empty()) return;
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < panes_.size(); ++i)
    ::AppendMenuW(popup, MF_STRING | (IsShown(panes_[i]) ? MF_CHECKED : 0), kFirstPaneCommand + static_cast<int>(i),
                  panes_[i]->m_title.c_str());
}

void CDockManager::FloatGroupAt(int group, const Rect& screen) {
  // The panes of a group that is out are children of the slide window, so they are taken back
  // before the group changes its state.
  if (slideGroup_ == group) SlideIn();
  if (!model.FloatGroup(group, screen)) return;
  Relayout();
}

void CDockManager::DockBack(int group) {
  // When the model changes nothing, no layout is needed.
  if (!model.DockBack(group)) return;
  Relayout();
}

void CDockManager::CloseGroup(int group) {
  const PaneGroup* g = model.Group(group);
  if (!g) return;
  for (int id : model.ShownPanes(*g)) model.ShowPane(id, false);
  Relayout();
}

void CDockManager::SetAutoHide(int group, bool on) {
  // Slid in while the model still has the group as auto-hidden, so its panes have left the slide
  // window before it docks.
  if (!on && slideGroup_ == group) SlideIn();
  if (!model.SetAutoHide(group, on)) return;
  Relayout();
}

// Brings one auto-hidden group out with the given pane active. All groups share one slide window,
// made on first use and then kept. With hold the group stays out until the mouse has been over it
// or a button is pressed elsewhere.
void CDockManager::SlideOut(int group, int pane, bool focus, bool hold) {
  const PaneGroup* g = model.Group(group);
  if (!g || g->state != GroupState::AutoHidden) return;
  // The group now out has to give up the shared window first. SlideIn also clears slideHeld_, so
  // the new value is set after it.
  if (slideGroup_ && slideGroup_ != group) SlideIn();
  slideHeld_ = hold;
  model.SetActive(pane);
  if (!slide_) {
    slide_ = ::CreateWindowExW(0, L"ZfwSlidePane", L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 0,
                               0, frame_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ::SetWindowLongPtrW(slide_, GWLP_USERDATA, group);
  // Set before the layout, because Sync picks the slide window as host by this number. The focus
  // comes last, when the pane is in that window.
  slideGroup_ = group;
  Relayout();
  ::SetTimer(slide_, kSlideTimer, 250, nullptr);
  if (focus)
    if (CDockablePane* p = Pane(pane)) ::SetFocus(p->m_hWnd);
}

// Ends a hold at a button press outside the slide window. The group does not go at once: the next
// timer tick decides.
void CDockManager::NoteInput(const MSG& msg) {
  if (!slideHeld_ || !slide_) return;
  switch (msg.message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
      if (msg.hwnd != slide_ && !::IsChild(slide_, msg.hwnd)) slideHeld_ = false;
      break;
    default:
      break;
  }
}

// Puts away the group that is out; does nothing more than end the hold when there is none. The
// windows are moved out of the slide window before it is hidden.
void CDockManager::SlideIn() {
  slideHeld_ = false;
  if (!slideGroup_) return;
  const int group = slideGroup_;
  // Cleared first, so that a call arriving here again through the messages or the layout below
  // finds nothing to do.
  slideGroup_ = 0;
  HWND focus = ::GetFocus();
  // Asked before the panes move: afterwards they are no longer children of the slide window and
  // the answer would be lost.
  const bool hadFocus = slide_ && focus && ::IsChild(slide_, focus);
  if (CDockArea* a = AreaOf(group)) {
    // The panes go back to the frame, hidden, until the group slides out again.
    for (CDockablePane* p : a->panes) {
      ::ShowWindow(p->m_hWnd, SW_HIDE);
      ::SetParent(p->m_hWnd, frame_);
    }
    // The tab control sits in the slide window and does not move with the panes. Its handle is
    // cleared, so that later comparisons in Sync and OnNotify do not meet a dead one.
    if (a->tabs) {
      ::DestroyWindow(a->tabs);
      a->tabs = nullptr;
    }
    a->rect = Rect{};
  }
  if (slide_) {
    ::KillTimer(slide_, kSlideTimer);
    ::ShowWindow(slide_, SW_HIDE);
  }
  // Otherwise the focus would be left with a hidden pane and the keyboard would seem dead.
  if (hadFocus) ::SetFocus(frame_);
  Relayout();
}

// Called by the timer every 250 milliseconds. The group goes back when the mouse is over neither
// its window nor one of its strip tabs and the focus is elsewhere.
void CDockManager::CheckSlideIn() {
  if (!slideGroup_ || !slide_) return;
  POINT p;
  ::GetCursorPos(&p);
  const Rect r = ScreenRect(slide_);
  // Two forms of one point are needed: the slide window's rectangle is in screen coordinates, the
  // strip tabs in the frame's client coordinates.
  POINT c = p;
  ::ScreenToClient(frame_, &c);
  bool overTab = false;
  for (const StripTab& t : layout_.stripTabs)
    if (t.group == slideGroup_ && t.rect.Contains(c.x, c.y)) overTab = true;
  HWND focus = ::GetFocus();
  const bool focused = focus && (focus == slide_ || ::IsChild(slide_, focus));
  // The tick that ends the hold also returns here, so the group can go at the next tick at the
  // earliest.
  if (slideHeld_) {
    // Shown for the user's notice: out until the mouse has been over it.
    if (r.Contains(p.x, p.y)) slideHeld_ = false;
    return;
  }
  if (!r.Contains(p.x, p.y) && !overTab && !focused) SlideIn();
}

// Rectangles of the visible floating windows in the frame's client coordinates, which the model
// uses. The group being dragged is left out, since its window lies under the mouse and would hide
// the real targets.
DockModel::Floats CDockManager::FloatRects(int except) const {
  DockModel::Floats out;
  // Topmost first: the order of the windows on the screen.
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
    for (const auto& f : floats_)
      if (f.second == h && f.first != except && ::IsWindowVisible(h)) out.emplace_back(f.first, ToClient(frame_, ScreenRect(h)));
  return out;
}

// Finds the drop target under the mouse and shows it. The outline appears in both modes, the
// markers only in smart mode. The windows are made when first needed, then hidden and shown again.
void CDockManager::ShowDropFeedback(const DockModelLayout& l, int group, POINT client, DropTarget* target) {
  const DockModel::Floats floats = FloatRects(group);
  *target = model.FindDrop(l, floats, group, client.x, client.y, smart);
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  if (smart) {
    docking::MarkerLayout m = model.Markers(l, floats, group, client.x, client.y);
    for (int i = 1; i < 10; ++i) {
      // Markers 1 to 4 are the outer ones, 5 to 9 the diamond's zones 1 to 5. Number 7 takes
      // diamond[3] and stores zone 3 for MarkerProc.
      const Rect r = i <= 4 ? m.outer[i] : m.diamond[i - 4];
      HWND& h = markers_[i];
      if (r.Empty()) {
        if (h) ::ShowWindow(h, SW_HIDE);
        continue;
      }
      if (!h) {
        h = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"ZfwDockMarker", L"", WS_POPUP, 0, 0,
                              0, 0, frame_, nullptr, inst, nullptr);
        ::SetWindowLongPtrW(h, GWLP_USERDATA, i <= 4 ? i : i - 4);
      }
      const Rect s = ToScreen(frame_, r);
      ::SetWindowPos(h, HWND_TOPMOST, s.left, s.top, s.Width(), s.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
  // Without a target, or with one that has no area to show, the old outline must go.
  if (target->kind == DropTarget::None || target->band.Empty()) {
    if (outline_) ::ShowWindow(outline_, SW_HIDE);
    return;
  }
  if (!outline_)
    outline_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"ZfwDockOutline", L"", WS_POPUP,
                                 0, 0, 0, 0, frame_, nullptr, inst, nullptr);
  // A frame of 4 pixels: what is under it stays visible.
  const Rect s = ToScreen(frame_, target->band);
  // Once set, the region belongs to the window, so outer is not deleted here while inner is.
  HRGN outer = ::CreateRectRgn(0, 0, s.Width(), s.Height());
  // A band of 200 by 100 leaves out (4,4,196,96). Below 8 pixels the hole is empty, since 4 is its
  // least right or bottom edge, and the band is filled whole.
  HRGN inner = ::CreateRectRgn(4, 4, std::max(4, s.Width() - 4), std::max(4, s.Height() - 4));
  ::CombineRgn(outer, outer, inner, RGN_DIFF);
  ::DeleteObject(inner);
  ::SetWindowRgn(outline_, outer, FALSE);
  ::SetWindowPos(outline_, HWND_TOPMOST, s.left, s.top, s.Width(), s.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(outline_, nullptr, TRUE);
  // The markers stay above the outline.
  for (HWND h : markers_)
    if (h && ::IsWindowVisible(h)) ::SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CDockManager::HideDropFeedback() {
  for (HWND h : markers_)
    if (h) ::ShowWindow(h, SW_HIDE);
  if (outline_) ::ShowWindow(outline_, SW_HIDE);
}

// Moves a floating window with the mouse until it is dropped or the drag cancelled. grab is the
// point held, from the window's corner. before is the model to return to if this same drag floated
// the group, and null if it was floating already. A group without a window is left alone.
void CDockManager::DragFloating(int group, POINT grab, const DockModel* before) {
  HWND f = FloatWindow(group);
  if (!f) return;
  const Rect start = ScreenRect(f);
  ::SetCapture(f);
  DropTarget target;
  bool cancelled = false;
  {
    // Where the move that started the drag left the mouse.
    const DWORD pos = ::GetMessagePos();
    // The signed macros matter here: a monitor left of or above the main one has negative
    // coordinates.
    POINT at = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ::SetWindowPos(f, nullptr, at.x - grab.x, at.y - grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ScreenToClient(frame_, &at);
    ShowDropFeedback(layout_, group, at, &target);
  }
  MSG m;
  while (::GetCapture() == f && ::GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      ::SetWindowPos(f, nullptr, m.pt.x - grab.x, m.pt.y - grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      POINT c = m.pt;
      ::ScreenToClient(frame_, &c);
      ShowDropFeedback(layout_, group, c, &target);
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      // The drop is where the button is let go.
      ::SetWindowPos(f, nullptr, m.pt.x - grab.x, m.pt.y - grab.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      POINT c = m.pt;
      ::ScreenToClient(frame_, &c);
      ShowDropFeedback(layout_, group, c, &target);
      break;
    }
    if ((m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) || m.message == WM_RBUTTONDOWN) {
      cancelled = true;
      break;
    }
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  if (::GetCapture() == f) ::ReleaseCapture();
  HideDropFeedback();
  if (cancelled) {
    // Back where it was: docked as before, or the window where it stood.
    if (before) {
      // Putting the whole model back also undoes changes to the group the pane came from. The
      // window made for this drag is then dropped in Sync, as its group no longer floats.
      model = *before;
      Relayout();
    } else {
      ::SetWindowPos(f, nullptr, start.left, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The model keeps its own copy of the place, which must match the window that was just put
      // back.
      if (PaneGroup* g = model.Group(group)) g->floatRect = start;
    }
    return;
  }
  if (before && target.kind == DropTarget::None) {
    // Floated by this drag: the new window comes to rest wholly on the screen.
    const Rect on = docking::KeepInside(ScreenRect(f), WorkArea(frame_));
    ::SetWindowPos(f, nullptr, on.left, on.top, on.Width(), on.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Recorded even when the group is about to be docked, so the model knows where it last floated.
  if (PaneGroup* g = model.Group(group)) g->floatRect = ScreenRect(f);
  if (target.kind == DropTarget::None) return;
  // If the model refuses the target, the group goes on floating where it was let go.
  if (model.Dock(group, target)) Relayout();
}

// Writes the model and the real state of the windows as text, one fact a line. Floating windows
// are given in the frame's client coordinates, so the text does not depend on where the frame
// stands on the screen as long as they move with it.
std::string CDockManager::Dump() const {
  std::ostringstream o;
  o << model.Dump();
  for (const auto& f : floats_) {
    Rect r = ToClient(frame_, ScreenRect(f.second));
    o << "float " << f.first << " " << (::IsWindowVisible(f.second) ? "shown" : "hidden") << " " << r.left << ","
      << r.top << "," << r.right << "," << r.bottom << "\n";
  }
  int markers = 0;
  for (HWND h : markers_) markers += h && ::IsWindowVisible(h) ? 1 : 0;
  o << "feedback markers=" << markers << " outline=" << (outline_ && ::IsWindowVisible(outline_) ? "shown" : "hidden")
    << " mode=" << (smart ? "smart" : "outline") << "\n";
  o << "slide " << slideGroup_ << (slide_ && ::IsWindowVisible(slide_) ? " shown" : " hidden") << "\n";
  for (int s = 0; s < 4; ++s) {
    const Rect& r = layout_.strips[s];
    // Sides without a strip are left out.
    if (!r.Empty()) o << "strip " << s << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom << "\n";
  }
  for (const CDockablePane* p : panes_)
    o << "pane " << p->m_id << " " << (::IsWindow(p->m_hWnd) ? "alive" : "gone") << " "
      << (::IsWindowVisible(p->m_hWnd) ? "visible" : "unseen") << "\n";
  const Rect& c = layout_.areas.client;
  o << "client " << c.left << "," << c.top << "," << c.right << "," << c.bottom << "\n";
  for (const auto& g : layout_.groups)
    o << "rect " << g.first << " " << g.second.left << "," << g.second.top << "," << g.second.right << ","
      << g.second.bottom << "\n";
  return o.str();
}

}  // namespace zfw
