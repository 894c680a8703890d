/*
 * Lets a test script name parts of the frame in words, acts on them with the mouse, and writes out
 * what the frame shows. A verb's text is split at spaces and Place turns each word into a screen
 * point by measuring the live windows; the mouse helpers run only when every word resolved and the
 * number of points fits the verb. The dump verb joins the dock manager's own text with the side
 * sizes and with ZOrder's listing of toolbars and windows. No position is kept between verbs, so a
 * place is measured anew after each change of the layout. Failures go to the log as FAIL lines and
 * the verb then does nothing.
 */
#include "ide/workspace/shell/win32/dockhook.h"

#ifdef ZLIDE_TEST_HOOK
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <sstream>

#include "ide/framework/win32/menubar.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "port/port.h"
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"

namespace {

// Passing 0, 0 gives the screen position of the client area's corner, which the cases below use to
// measure a title bar and to turn screen rectangles into client ones.
POINT ToScreen(HWND h, int x, int y) {
  POINT p = {x, y};
  ::ClientToScreen(h, &p);
  return p;
}

// 0 stands for a word that names no zone. The callers refuse it, since the result also serves as
// an index into the marker rectangles.
int ZoneOf(const std::string& s) {
  return s == "left" ? docking::kZoneLeft : s == "top" ? docking::kZoneTop : s == "right" ? docking::kZoneRight
       : s == "bottom" ? docking::kZoneBottom : s == "centre" ? docking::kZoneCentre : 0;
}

// The screen point of a place; false (with why) when it is not on the screen.
bool Place(CMainFrame& f, const std::string& where, POINT* at, std::string* why) {
  zfw::CDockManager& d = f.Docks();
  // Only the first colon splits: "diamond:150:left" gives the kind "diamond" and the rest
  // "150:left". A word without a colon has an empty rest.
  const size_t colon = where.find(':');
  const std::string kind = where.substr(0, colon), rest = colon == std::string::npos ? "" : where.substr(colon + 1);
  const zfw::DockModelLayout& l = d.Current();
  if (kind == "client") {
    const zfw::Rect& c = l.areas.client;
    *at = ToScreen(f.m_hWnd, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
    return true;
  }
  if (kind == "edge") {
    // edge:SIDE: inside the MDI client, 12 pixels from that edge (where the
    // outline mode docks on that side).
    const zfw::Rect& c = l.areas.client;
    const int zone = ZoneOf(rest), cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
    const POINT p = zone == docking::kZoneLeft ? POINT{c.left + 12, cy} : zone == docking::kZoneTop ? POINT{cx, c.top + 12}
                  : zone == docking::kZoneRight ? POINT{c.right - 12, cy} : POINT{cx, c.bottom - 12};
    // The comma operator stores the reason and then makes the statement return false; the failures
    // below use the same form.
    if (!zone || zone == docking::kZoneCentre) return *why = "no edge " + rest, false;
    *at = ToScreen(f.m_hWnd, p.x, p.y);
    return true;
  }
  if (kind == "button") {
    // button:BAR,COMMAND: the middle of a toolbar's button, docked or floating.
    unsigned bar = 0, command = 0;
    if (std::sscanf(rest.c_str(), "%u,%u", &bar, &command) != 2) return *why = "no toolbar and button in " + rest, false;
    const zfw::CMDIFrameWndEx::ToolBarBand* b = f.FindToolBar(bar);
    RECT r = {};
    // TB_GETRECT looks the button up by its command id and returns zero when the toolbar has none,
    // so a wrong command fails here too. The rectangle is in the toolbar's client coordinates.
    if (!b || !::SendMessageW(b->hwnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r)))
      return *why = "no button " + rest, false;
    *at = ToScreen(b->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  }
  if (kind == "client-at") {
    // client-at:X,Y: a point of the frame's client area (outside it too).
    int x = 0, y = 0;
    if (std::sscanf(rest.c_str(), "%d,%d", &x, &y) != 2) return *why = "no point in " + rest, false;
    *at = ToScreen(f.m_hWnd, x, y);
    return true;
  }
  if (kind == "barcap" || kind == "grip" || kind == "bar") {
    // A toolbar by its window id: a floating one's caption, a docked one's
    // gripper, or the middle of its buttons.
    const zfw::CMDIFrameWndEx::ToolBarBand* b = f.FindToolBar(static_cast<UINT>(std::atoi(rest.c_str())));
    if (!b) return *why = "no toolbar " + rest, false;
    if (kind == "bar") {
      RECT r;
      ::GetWindowRect(b->hwnd, &r);
      *at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      return true;
    }
    if (kind == "barcap") {
      if (b->side != zfw::BarSide::Floating || !b->holder) return *why = "toolbar " + rest + " is not floating", false;
      RECT w;
      ::GetWindowRect(b->holder, &w);
      // The title bar lies between the top of the window and the top of its client area. With the
      // window at 100 and the client area at 130 the point's y is (100 + 130) / 2 + 1 = 116.
      const POINT c = ToScreen(b->holder, 0, 0);
      *at = POINT{w.left + 30, (w.top + c.y) / 2 + 1};
      // The window itself is asked what lies at the point, so a wrong guess fails the verb instead
      // of dragging something else.
      if (::SendMessageW(b->holder, WM_NCHITTEST, 0, MAKELPARAM(at->x, at->y)) != HTCAPTION)
        return *why = "the toolbar's title bar is not where it should be", false;
      return true;
    }
    if (b->side == zfw::BarSide::Floating) return *why = "toolbar " + rest + " floats", false;
    if (b->side == zfw::BarSide::Top) {
      // Toolbars at the top are bands of the rebar, and a band's index changes when bars are
      // moved, so it is looked up by id each time. The gripper is at the band's left end; on the
      // other sides it is near the corner of the bar's own holder.
      const int index = static_cast<int>(::SendMessageW(f.m_rebar, RB_IDTOINDEX, b->windowId, 0));
      RECT r = {};
      ::SendMessageW(f.m_rebar, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
      *at = ToScreen(f.m_rebar, r.left + 4, (r.top + r.bottom) / 2);
    } else {
      *at = ToScreen(b->holder, 3, 3);
    }
    return true;
  }
  if (kind == "menuitem") {
    // menuitem:TEXT: a top-level item of the menu bar, wherever the bar is.
    const zfw::CMDIFrameWndEx::ToolBarBand* b = f.FindToolBar(zfw::CMFCMenuBar::kWindowId);
    HMENU menu = f.ShownMenu();
    const std::u16string want = port::FromUtf8(rest);
    // A missing bar or menu ends the loop before its first turn and so reaches the failure below.
    for (int i = 0; b && menu && i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[256] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
      if (!testhook::MenuTextMatches(zfw::U(text), want)) continue;
      RECT r = {};
      // The menu bar is a toolbar with its buttons in the menu's order, so the item's position is
      // also the button's index.
      if (!::SendMessageW(b->hwnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) break;
      *at = ToScreen(b->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return true;
    }
    return *why = "no menu bar item " + rest, false;
  }
  if (kind == "marker") {
    const int zone = ZoneOf(rest);
    if (!zone || zone == docking::kZoneCentre) return *why = "no marker " + rest, false;
    // Only the outer markers are read here, so no target group and no arms are given.
    const zfw::Rect r = docking::LayOutMarkers(l.dockRect, zfw::Rect{}, 0).outer[zone];
    *at = ToScreen(f.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  }
  // The remaining kinds name a pane. atoi stops at the first character that is no digit, so
  // "150:left" still gives pane 150, and the diamond case reads the arm itself.
  const int paneId = std::atoi(rest.c_str());
  zfw::CDockablePane* pane = d.Pane(paneId);
  const int group = d.model.GroupOf(paneId);
  const zfw::PaneGroup* g = d.model.Group(group);
  zfw::CDockArea* area = d.AreaOf(group);
  if (!pane || !g || !area) return *why = "no pane " + rest, false;
  HWND floating = d.FloatWindow(group);
  const bool slid = d.SlidGroup() == group && d.SlideWindow() && ::IsWindowVisible(d.SlideWindow());
  // The window whose client coordinates the caption and button rectangles at the end are in: the
  // floating window, the window a hidden group slides out in, or the frame.
  HWND host = g->state == zfw::GroupState::Floating ? floating : slid ? d.SlideWindow() : f.m_hWnd;
  if (kind == "strip") {
    for (const zfw::StripTab& t : l.stripTabs)
      if (t.pane == paneId) {
        *at = ToScreen(f.m_hWnd, (t.rect.left + t.rect.right) / 2, (t.rect.top + t.rect.bottom) / 2);
        return true;
      }
    return *why = "no strip tab for " + rest, false;
  }
  if (kind == "body") {
    // body:ID: the middle of the pane's own window.
    if (!pane->m_hWnd || !::IsWindowVisible(pane->m_hWnd)) return *why = "pane " + rest + " is not shown", false;
    RECT r;
    ::GetClientRect(pane->m_hWnd, &r);
    *at = ToScreen(pane->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  }
  if (kind == "tab") {
    RECT r = {};
    // The tab control has no pane ids, so the tab is found by the pane's position in the area's
    // list; -1 means that the pane is not there.
    int index = -1;
    for (size_t i = 0; i < area->panes.size(); ++i)
      if (area->panes[i] == pane) index = static_cast<int>(i);
    if (!area->tabs || index < 0 || !::IsWindowVisible(area->tabs) || !TabCtrl_GetItemRect(area->tabs, index, &r))
      return *why = "no tab shown for " + rest, false;
    *at = ToScreen(area->tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  }
  // Only a floating group has a window title bar. The caption of a docked or slid-out group is
  // taken from its area at the end.
  if (kind == "caption" && g->state == zfw::GroupState::Floating) {
    if (!floating || !::IsWindowVisible(floating)) return *why = "no floating window for " + rest, false;
    RECT w;
    ::GetWindowRect(floating, &w);
    POINT c = ToScreen(floating, 0, 0);
    *at = POINT{(w.left + w.right) / 2, (w.top + c.y) / 2 + 1};
    if (::SendMessageW(floating, WM_NCHITTEST, 0, MAKELPARAM(at->x, at->y)) != HTCAPTION)
      return *why = "the floating window's title bar is not where it should be", false;
    return true;
  }
  if (kind == "diamond") {
    const size_t c2 = rest.find(':');
    const int zone = ZoneOf(c2 == std::string::npos ? "" : rest.substr(c2 + 1));
    zfw::Rect target;
    // The marker layout works in the frame's client coordinates, so a floating window's screen
    // rectangle is moved there first. A window at x 500 over a client area that starts at x 100
    // gets left = 400.
    if (g->state == zfw::GroupState::Floating && floating) {
      RECT w;
      ::GetWindowRect(floating, &w);
      POINT o = ToScreen(f.m_hWnd, 0, 0);
      target = zfw::Rect{w.left - o.x, w.top - o.y, w.right - o.x, w.bottom - o.y};
    } else if (const zfw::Rect* r = l.GroupRect(group)) {
      target = *r;
    }
    if (!zone || target.Empty()) return *why = "no diamond over " + rest, false;
    const zfw::Rect m = docking::LayOutMarkers(l.dockRect, target, docking::kArmsAll).diamond[zone];
    *at = ToScreen(f.m_hWnd, (m.left + m.right) / 2, (m.top + m.bottom) / 2);
    return true;
  }
  // An unknown kind gets an empty rectangle and so fails below just like a button that is not
  // shown.
  zfw::Rect r = kind == "caption" ? area->CaptionRect() : kind == "pin" ? area->PinButton()
              : kind == "close" ? area->CloseButton() : zfw::Rect{};
  if (r.Empty()) return *why = "no " + kind + " shown for " + rest, false;
  // A caption is taken left of its buttons, where its title is.
  const int x = kind == "caption" ? r.left + 40 : (r.left + r.right) / 2;
  *at = ToScreen(host, x, (r.top + r.bottom) / 2);
  return true;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// What the frame shows beyond its panes: whether it is maximised, the work
// area, the class of the focused window, the toolbar rows in their order
// ("row SIDE ID,ID,..."), then the program's shown top-level windows in
// their order on the screen, the topmost first, one a line: "above" or
// "behind" the frame, the class, the screen rectangle and the title. A
// window of the frame's that lies behind it is lost to a person.
std::string ZOrder(HWND frame) {
  std::string out = "zoomed " + std::string(::IsZoomed(frame) ? "yes" : "no") + "\n";
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  out += "workarea " + RectText(work) + "\n";
  wchar_t focus[64] = L"none";
  // GetFocus sees only windows of the calling thread, so "none" is also what is written while
  // another program has the focus.
  if (HWND h = ::GetFocus()) ::GetClassNameW(h, focus, 63);
  out += "focus " + port::ToUtf8(zfw::U(focus)) + "\n";
  CMainFrame* f = static_cast<CMainFrame*>(zfw::CMDIFrameWndEx::g_mainFrame);
  if (f && f->m_rebar) {
    out += "row top ";
    const int n = static_cast<int>(::SendMessageW(f->m_rebar, RB_GETBANDCOUNT, 0, 0));
    // Band indexes follow the order on the screen, row after row. Hidden bands are left out.
    for (int i = 0; i < n; ++i) {
      REBARBANDINFOW rbi = {sizeof rbi};
      rbi.fMask = RBBIM_ID | RBBIM_STYLE;
      ::SendMessageW(f->m_rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rbi));
      if (!(rbi.fStyle & RBBS_HIDDEN)) out += std::to_string(rbi.wID) + ",";
    }
    out += "\n";
  }
  if (f) {
    // The bottom side comes first because the sort below takes s == 0 as the one row that runs
    // from left to right.
    const zfw::BarSide sides[] = {zfw::BarSide::Bottom, zfw::BarSide::Left, zfw::BarSide::Right};
    const char* names[] = {"bottom", "left", "right"};
    for (int s = 0; s < 3; ++s) {
      // Along the row: left to right, or top to bottom.
      std::vector<std::pair<LONG, UINT>> row;
      for (const auto& b : f->ToolBars())
        if (b.side == sides[s] && b.holder && ::IsWindowVisible(b.holder)) {
          RECT r;
          ::GetWindowRect(b.holder, &r);
          // The position comes first in the pair, so it decides the order; two bars at the same
          // position are listed by window id.
          row.push_back({s == 0 ? r.left : r.top, b.windowId});
        }
      std::sort(row.begin(), row.end());
      out += std::string("row ") + names[s] + " ";
      for (const auto& e : row) out += std::to_string(e.second) + ",";
      out += "\n";
    }
  }
  bool below = false;
  DWORD self = ::GetCurrentProcessId();
  // The walk starts at the topmost window and goes down, so once the frame has been met all later
  // windows lie behind it.
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == frame) {
      below = true;
      continue;
    }
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    // Windows of other programs and hidden ones would make the dump differ from one run to the
    // next.
    if (pid != self || !::IsWindowVisible(h)) continue;
    wchar_t cls[64] = {}, title[128] = {};
    ::GetClassNameW(h, cls, 63);
    ::GetWindowTextW(h, title, 127);
    RECT r;
    ::GetWindowRect(h, &r);
    out += std::string(below ? "behind " : "above ") + port::ToUtf8(zfw::U(cls)) + " " + RectText(r) + " " +
           port::ToUtf8(zfw::U(title)) + "\n";
  }
  return out;
}

}  // namespace

// The verbs keep the address of the frame pointer and read it only when they run, so they may be
// registered before there is a frame.
void AddDockHookVerbs(testhook::VerbTable& v, CMainFrame* const* frame, void (*log)(const std::wstring&)) {
  using testhook::Args;
  // Resolves all words of a verb's text before any mouse input. It captures by value because the
  // verbs use it after this function has returned.
  auto places = [frame, log](const Args& a, size_t count, std::vector<POINT>* at) {
    std::istringstream in(port::ToUtf8(a.text));
    std::string w, why;
    while (in >> w) {
      POINT p;
      // Place always gives a reason when it fails, so an empty one means that there was no frame.
      if (!*frame || !Place(**frame, w, &p, &why)) {
        log(L"FAIL " + zfw::W(port::FromUtf8(why.empty() ? "no frame" : why)));
        return false;
      }
      at->push_back(p);
    }
    // Checked even when every word resolved: "mouse-drag caption:150" finds one point where two
    // are needed and must not start a drag.
    if (at->size() != count) {
      log(L"FAIL wrong number of places: " + zfw::W(a.text));
      return false;
    }
    return true;
  };
  // Makes a verb of one place out of a plain function. The lambdas passed below capture nothing,
  // so they convert to the function pointer.
  auto one = [places](void (*act)(POINT)) {
    return [places, act](const Args& a) {
      std::vector<POINT> at;
      if (places(a, 1, &at)) act(at[0]);
    };
  };
  v.Add(u"mouse-drag", u"text", [places](const Args& a) {
    std::vector<POINT> at;
    // Both ends are measured before the button goes down, so the target is where it was before the
    // drag changed anything.
    if (places(a, 2, &at)) testhook::MouseDragTo(at[0], at[1]);
  });
  v.Add(u"mouse-click", u"text", one([](POINT p) { testhook::MouseClickAt(p, 1); }));
  v.Add(u"mouse-dblclick", u"text", one([](POINT p) { testhook::MouseClickAt(p, 2); }));
  v.Add(u"mouse-hover", u"text", one([](POINT p) { testhook::MouseMoveTo(p); }));
  v.Add(u"mouse-move", u"text", one([](POINT p) { testhook::MouseMoveTo(p); }));
  // With the button's press and release as separate verbs, a dock-dump can run between them and
  // record the markers of a drag in progress.
  v.Add(u"mouse-down", u"text", one([](POINT p) { testhook::MouseButtonAt(p, true); }));
  v.Add(u"mouse-up", u"text", one([](POINT p) { testhook::MouseButtonAt(p, false); }));
  v.Add(u"dock-dump", u"text", [frame, log](const Args& a) {
    if (!*frame) return log(L"FAIL no frame");
    // The dock sides' sizes: left, right, bottom and top.
    std::string sides = "sides=";
    // The number of the side is cast to zfw::DockSide, so the order of the sizes is that of the
    // enum's values.
    for (int side = 0; side < 4; ++side)
      sides += (side ? " " : "") + std::to_string((*frame)->DockSideSize(static_cast<zfw::DockSide>(side)));
    std::string text = (*frame)->Docks().Dump() + sides + "\n" + ZOrder((*frame)->m_hWnd);
    // Binary mode keeps the line ends as single line feeds.
    FILE* out = _wfopen(zfw::W(a.text).c_str(), L"wb");
    if (!out) return log(L"FAIL cannot write " + zfw::W(a.text));
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
  });
}
#endif
