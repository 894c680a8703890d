#include "ide/workspace/shell/win32/barhook.h"

#include <commctrl.h>

#include "ide/framework/win32/customizedlg.h"
#include "ide/framework/win32/menubar.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"

namespace {

CMainFrame* const* g_framePtr = nullptr;
void (*g_log)(const std::wstring&) = nullptr;
CMainFrame* F() { return *g_framePtr; }
void Fail(const std::wstring& why) { g_log(L"FAIL " + why); }

const zfw::CMDIFrameWndEx::ToolBarBand* Bar(int id) {
  const auto* band = F()->FindToolBar(static_cast<UINT>(id));
  if (!band) Fail(L"no toolbar " + std::to_wstring(id));
  return band;
}

// The centre of a command's button on a toolbar, false when it has none.
bool ButtonCentre(HWND tb, int command, POINT* p) {
  RECT r = {};
  if (!::SendMessageW(tb, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r))) return false;
  *p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

// A point of the frame's client area in another window's client coordinates.
POINT FromFrame(HWND to, int x, int y) {
  POINT p = {x, y};
  ::ClientToScreen(F()->m_hWnd, &p);
  ::ScreenToClient(to, &p);
  return p;
}

void LogMenu(const wchar_t* what, HMENU menu) {
  std::wstring line = std::wstring(what) + L" ";
  std::vector<std::wstring> texts = testhook::MenuTexts(menu);
  for (size_t i = 0; i < texts.size(); ++i) line += (i ? L"|" : L"") + texts[i];
  g_log(line);
}

HMENU g_openMenu = nullptr;

}  // namespace

void AddToolBarHookVerbs(testhook::VerbTable& v, CMainFrame* const* frame, void (*log)(const std::wstring&)) {
  g_framePtr = frame;
  g_log = log;
  using testhook::Args;
  // bar-click ID COMMAND: a click on the button of that toolbar (its
  // window id, e.g. 59392 for the standard toolbar); greyed or missing fails.
  v.Add(u"bar-click", u"n n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    F()->OnIdleUpdate();
    POINT p;
    if (!::IsWindowVisible(band->hwnd) || !ButtonCentre(band->hwnd, a.ints[1], &p))
      return Fail(L"no visible button " + std::to_wstring(a.ints[1]) + L" on toolbar " + std::to_wstring(a.ints[0]));
    if (!(::SendMessageW(band->hwnd, TB_GETSTATE, static_cast<WPARAM>(a.ints[1]), 0) & TBSTATE_ENABLED))
      return Fail(L"toolbar button greyed: " + std::to_wstring(a.ints[1]));
    testhook::Click(band->hwnd, p);
  });
  // bar-rclick ID: a right click on the toolbar past its last button.
  v.Add(u"bar-rclick", u"n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    RECT r = {};
    ::GetClientRect(band->hwnd, &r);
    testhook::Click(band->hwnd, POINT{r.right - 2, (r.top + r.bottom) / 2}, testhook::Button::Right);
  });
  // bar-grip-drag ID X Y: the toolbar dragged by its gripper to a point of
  // the frame's client area (an edge docks it, elsewhere floats it).
  v.Add(u"bar-grip-drag", u"n n n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    HWND window = nullptr;
    POINT from = {};
    if (band->side == zfw::BarSide::Top) {
      window = F()->m_rebar;
      int index = static_cast<int>(::SendMessageW(window, RB_IDTOINDEX, band->windowId, 0));
      RECT r = {};
      ::SendMessageW(window, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
      from = {r.left + 4, (r.top + r.bottom) / 2};
    } else if (band->side != zfw::BarSide::Floating) {
      window = band->holder;
      from = {3, 3};
    } else {
      return Fail(L"a floating toolbar moves by its caption");
    }
    testhook::Drag(window, from, FromFrame(window, a.ints[1], a.ints[2]));
  });
  // bar-caption-dblclick ID: a double click on a floating toolbar's caption.
  v.Add(u"bar-caption-dblclick", u"n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    if (band->side != zfw::BarSide::Floating || !band->holder) return Fail(L"the toolbar is not floating");
    RECT r;
    ::GetWindowRect(band->holder, &r);
    POINT p = {(r.left + r.right) / 2, r.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2};
    ::SetCursorPos(p.x, p.y);
    ::PostMessageW(band->holder, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(p.x, p.y));
  });
  // bar-alt-drag ID COMMAND X Y: the button dragged with Alt held to a
  // point of the frame's client area.
  v.Add(u"bar-alt-drag", u"n n n n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    POINT from;
    if (!ButtonCentre(band->hwnd, a.ints[1], &from)) return Fail(L"no button " + std::to_wstring(a.ints[1]));
    testhook::AltDrag(band->hwnd, from, FromFrame(band->hwnd, a.ints[2], a.ints[3]));
  });
  // bar-drag ID COMMAND TO-ID: the button dragged (no key held) onto the
  // end of another toolbar, as while the customisation dialog is open.
  v.Add(u"bar-drag", u"n n n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    const auto* to = Bar(a.ints[2]);
    if (!band || !to) return;
    POINT from, end;
    if (!ButtonCentre(band->hwnd, a.ints[1], &from)) return Fail(L"no button " + std::to_wstring(a.ints[1]));
    if (!ButtonCentre(to->hwnd, static_cast<int>(F()->m_customizeCommand), &end)) return Fail(L"no customise button");
    end.x -= 6;
    ::MapWindowPoints(to->hwnd, band->hwnd, &end, 1);
    testhook::Drag(band->hwnd, from, end);
  });
  // customize-tab N: a click on a tab of the customisation dialog.
  v.Add(u"customize-tab", u"n", [](const Args& a) {
    HWND dlg = zfw::CustomizeDialog();
    if (!dlg) return Fail(L"the customisation dialog is not open");
    HWND tabs = ::GetDlgItem(dlg, zfw::kCustomizeTabs);
    RECT r = {};
    if (!TabCtrl_GetItemRect(tabs, a.ints[0], &r)) return Fail(L"no tab " + std::to_wstring(a.ints[0]));
    testhook::Click(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  // customize-drag ID TEXT: the command of that text dragged from the
  // dialog's command list onto the end of toolbar ID.
  v.Add(u"customize-drag", u"n text", [](const Args& a) {
    HWND dlg = zfw::CustomizeDialog();
    if (!dlg) return Fail(L"the customisation dialog is not open");
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    HWND list = ::GetDlgItem(dlg, zfw::kCustomizeCommands);
    std::wstring want = zfw::W(a.text);
    int n = ListView_GetItemCount(list), row = -1;
    for (int i = 0; i < n && row < 0; ++i) {
      wchar_t text[256] = {};
      ListView_GetItemText(list, i, 0, text, 255);
      if (want == text) row = i;
    }
    if (row < 0) return Fail(L"no command " + want + L" in the list");
    ListView_EnsureVisible(list, row, FALSE);
    RECT r = {};
    ListView_GetItemRect(list, row, &r, LVIR_LABEL);
    POINT from = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT end;
    if (!ButtonCentre(band->hwnd, static_cast<int>(F()->m_customizeCommand), &end)) return Fail(L"no customise button");
    end.x -= 6;
    ::MapWindowPoints(band->hwnd, list, &end, 1);
    testhook::Drag(list, from, end, 6);
  });
  // customize-click ID: a click on a button or check box of the dialog.
  v.Add(u"customize-click", u"n", [](const Args& a) {
    HWND dlg = zfw::CustomizeDialog();
    if (!dlg) return Fail(L"the customisation dialog is not open");
    HWND button = ::GetDlgItem(dlg, a.ints[0]);
    if (!button || !::IsWindowVisible(button) || !::IsWindowEnabled(button))
      return Fail(L"no visible enabled control " + std::to_wstring(a.ints[0]));
    testhook::Click(button, testhook::Centre(button));
  });
  // customize-select TEXT: a click on a toolbar of the dialog's list.
  v.Add(u"customize-select", u"text", [](const Args& a) {
    HWND dlg = zfw::CustomizeDialog();
    if (!dlg) return Fail(L"the customisation dialog is not open");
    HWND list = ::GetDlgItem(dlg, zfw::kCustomizeToolBars);
    int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
      wchar_t text[128] = {};
      ListView_GetItemText(list, i, 0, text, 127);
      if (zfw::W(a.text) != text) continue;
      RECT r = {};
      ListView_GetItemRect(list, i, &r, LVIR_LABEL);
      testhook::Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      return;
    }
    Fail(L"no toolbar " + zfw::W(a.text) + L" in the list");
  });
  v.Add(u"screenshot-customize", u"text", [](const Args& a) {
    HWND dlg = zfw::CustomizeDialog();
    if (!dlg) return Fail(L"the customisation dialog is not open");
    testhook::Screenshot(dlg, zfw::W(a.text));
  });
  // menu-open PATH: the menu bar's menu opened (and left open); its items
  // are logged as "MENU a|b|-|c". menu-expand points at its expand item and
  // logs them again; menu-close closes it.
  v.Add(u"menu-open", u"path", [](const Args& a) {
    std::wstring error;
    g_openMenu = testhook::OpenMenuBar(F()->m_hWnd, testhook::WPath(a.path), &error, F()->ShownMenu());
    if (!g_openMenu) return Fail(error);
    LogMenu(L"MENU", g_openMenu);
  });
  v.Add(u"menu-expand", u"", [](const Args&) {
    if (!g_openMenu) return Fail(L"no menu is open");
    if (!testhook::ExpandMenu(F()->m_hWnd, g_openMenu)) return Fail(L"the menu has no expand item");
    LogMenu(L"EXPANDED", g_openMenu);
  });
  // menu-point TEXT: the pointer (system input) moves onto the item of the
  // open popup menu and stays there; menu-click-here: a click where the
  // pointer is, without moving it; menu-state logs "MENUSTATE open=N items"
  // (N open menu windows, the items of the topmost).
  v.Add(u"menu-point", u"text", [](const Args& a) {
    POINT p;
    if (!testhook::OpenMenuItemPoint(zfw::W(a.text), &p)) return Fail(L"no open menu holds " + zfw::W(a.text));
    testhook::MouseMoveTo(p);
  });
  v.Add(u"menu-click-here", u"", [](const Args&) {
    POINT p;
    ::GetCursorPos(&p);
    testhook::MouseClickAt(p);
  });
  v.Add(u"menu-state", u"", [](const Args&) {
    std::vector<HWND> open = testhook::OpenMenuWindows();
    std::wstring line = L"MENUSTATE open=" + std::to_wstring(open.size());
    if (!open.empty()) {
      HMENU m = reinterpret_cast<HMENU>(::SendMessageW(open.front(), 0x01E1, 0, 0));  // MN_GETHMENU
      std::vector<std::wstring> texts = m ? testhook::MenuTexts(m) : std::vector<std::wstring>();
      line += L" ";
      for (size_t i = 0; i < texts.size(); ++i) line += (i ? L"|" : L"") + texts[i];
    }
    g_log(line);
  });
  // bar-item-point N: the pointer (system input) moves onto the middle of
  // the menu bar's item N and stays there, as a person hovers it.
  v.Add(u"bar-item-point", u"n", [](const Args& a) {
    HWND bar = F()->m_menuBar ? F()->m_menuBar->m_hWnd : nullptr;
    RECT r = {};
    if (!bar || !::IsWindowVisible(bar) ||
        !::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(a.ints[0]), reinterpret_cast<LPARAM>(&r)))
      return Fail(L"no menu bar item " + std::to_wstring(a.ints[0]));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(bar, &p);
    testhook::MouseMoveTo(p);
  });
  // tips-state: logs "TIPS" with each visible tooltip window of the program
  // ("tip L,T,R,B text") and each open menu window ("menu L,T,R,B"), then
  // "covered=N", the tooltips that lie over an open menu.
  v.Add(u"tips-state", u"", [](const Args&) {
    struct Found {
      std::vector<HWND> tips;
    } found;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND h, LPARAM l) -> BOOL {
          wchar_t cls[32] = {};
          ::GetClassNameW(h, cls, 31);
          if (::IsWindowVisible(h) && std::wstring(cls) == TOOLTIPS_CLASSW)
            reinterpret_cast<Found*>(l)->tips.push_back(h);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    auto rect = [](HWND h, RECT* r) {
      ::GetWindowRect(h, r);
      return std::to_wstring(r->left) + L"," + std::to_wstring(r->top) + L"," + std::to_wstring(r->right) + L"," +
             std::to_wstring(r->bottom);
    };
    std::wstring line = L"TIPS";
    std::vector<RECT> menus;
    for (HWND m : testhook::OpenMenuWindows()) {
      RECT r;
      line += L" menu " + rect(m, &r) + L";";
      menus.push_back(r);
    }
    int covered = 0;
    for (HWND t : found.tips) {
      RECT r, both;
      line += L" tip " + rect(t, &r);
      wchar_t text[128] = {};
      ::GetWindowTextW(t, text, 127);
      line += L" " + std::wstring(text) + L";";
      for (const RECT& m : menus)
        if (::IntersectRect(&both, &r, &m)) {
          ++covered;
          break;
        }
    }
    g_log(line + L" covered=" + std::to_wstring(covered));
  });
  // menu-hot: logs "MENUHOT a|b", the highlighted items of the topmost open
  // menu (as drawn: one under the pointer or the keys, none at opening).
  v.Add(u"menu-hot", u"", [](const Args&) {
    std::vector<HWND> open = testhook::OpenMenuWindows();
    if (open.empty()) return Fail(L"no menu is open");
    HMENU m = reinterpret_cast<HMENU>(::SendMessageW(open.front(), 0x01E1, 0, 0));  // MN_GETHMENU
    std::vector<std::wstring> texts = m ? testhook::MenuTexts(m) : std::vector<std::wstring>();
    std::wstring line = L"MENUHOT ";
    bool first = true;
    for (size_t i = 0; i < texts.size(); ++i)
      if (::GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) {
        line += (first ? L"" : L"|") + texts[i];
        first = false;
      }
    g_log(line);
  });
  // frame-maximise: the frame maximised as its caption's button does.
  v.Add(u"frame-maximise", u"", [](const Args&) { ::PostMessageW(F()->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0); });
  // bar-head-drag ID X TO-X TO-Y: the mouse (system input) presses on the
  // head of a toolbar docked at the top, X pixels from the rebar's left
  // edge in its row, and drags it to a point of the frame's client area;
  // logs "HEAD x,y zoomed=Z" (the screen point pressed).
  v.Add(u"bar-head-drag", u"n n n n", [](const Args& a) {
    const auto* band = Bar(a.ints[0]);
    if (!band) return;
    if (band->side != zfw::BarSide::Top) return Fail(L"the toolbar is not docked at the top");
    HWND rebar = F()->m_rebar;
    int index = static_cast<int>(::SendMessageW(rebar, RB_IDTOINDEX, band->windowId, 0));
    RECT r = {};
    ::SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT from = {a.ints[1], (r.top + r.bottom) / 2};
    ::ClientToScreen(rebar, &from);
    POINT to = {a.ints[2], a.ints[3]};
    ::ClientToScreen(F()->m_hWnd, &to);
    g_log(L"HEAD " + std::to_wstring(from.x) + L"," + std::to_wstring(from.y) + L" band=" + std::to_wstring(r.left) +
          L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom) +
          L" zoomed=" + std::to_wstring(::IsZoomed(F()->m_hWnd) ? 1 : 0));
    testhook::MouseDragTo(from, to);
  });
  v.Add(u"menu-close", u"", [](const Args&) {
    testhook::CloseMenuBar(F()->m_hWnd);
    g_openMenu = nullptr;
  });
}
