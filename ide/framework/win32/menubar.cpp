#include "ide/framework/win32/menubar.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
constexpr UINT kOpenItem = WM_APP + 0x3A1;  // wParam: item, lParam: opened by a key
const wchar_t kMenuBarTitle[] = L"菜单栏";

CMFCMenuBar* g_tracking = nullptr;  // the bar whose popup is open

LRESULT CALLBACK MenuFilter(int code, WPARAM w, LPARAM l) {
  if (code == MSGF_MENU && g_tracking && g_tracking->FilterMenuMessage(reinterpret_cast<MSG*>(l))) return TRUE;
  return ::CallNextHookEx(nullptr, code, w, l);
}

BOOL CALLBACK CountMenuWindow(HWND h, LPARAM l) {
  wchar_t cls[16] = {};
  ::GetClassNameW(h, cls, 15);
  if (std::wstring(cls) == L"#32768" && ::IsWindowVisible(h)) ++*reinterpret_cast<int*>(l);
  return TRUE;
}

// How many menu windows are open: 1 while only the bar's popup is.
int OpenMenuWindows() {
  int n = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountMenuWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

// Whether the highlighted item of the popup opens a submenu.
bool HighlightOpensSubmenu(HMENU popup) {
  int n = ::GetMenuItemCount(popup);
  for (int i = 0; i < n; ++i)
    if (::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return ::GetSubMenu(popup, i) != nullptr;
  return false;
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// The system keeps a popup's highlighted item from one opening to the
// next: cleared, in the popup and its submenus.
void ClearHighlights(HMENU menu) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_STATE | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fState & MFS_HILITE) {
      info.fMask = MIIM_STATE;
      info.fState &= ~static_cast<UINT>(MFS_HILITE);
      ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
    if (info.hSubMenu) ClearHighlights(info.hSubMenu);
  }
}
}  // namespace

CMFCMenuBar::~CMFCMenuBar() {
  if (g_tracking == this) g_tracking = nullptr;
  if (filter_) ::UnhookWindowsHookEx(filter_);
}

bool CMFCMenuBar::Create(HWND parent) {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  m_hWnd = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, kMenuBarTitle,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                                 CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                             0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kWindowId)), inst,
                             nullptr);
  if (!m_hWnd) return false;
  // Tooltips and the hot item's prompt are asked of the frame.
  ::SendMessageW(m_hWnd, TB_SETPARENT, reinterpret_cast<WPARAM>(frame_->m_hWnd), 0);
  ::SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(m_hWnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  ::SendMessageW(m_hWnd, TB_SETIMAGELIST, 0, 0);
  ::SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
  // As low as a window menu: little room above and below the texts.
  ::SendMessageW(m_hWnd, TB_SETPADDING, 0, MAKELPARAM(12, 2));
  ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  barProc_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarProc)));
  return true;
}

void CMFCMenuBar::Items(std::vector<std::u16string>* texts) const {
  int n = menu_ ? ::GetMenuItemCount(menu_) : 0;
  for (int i = 0; i < n && i < static_cast<int>(kMaxItems); ++i) {
    wchar_t text[256] = {};
    ::GetMenuStringW(menu_, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
    std::wstring t = text;
    texts->push_back(std::u16string(t.begin(), t.end()));
  }
}

void CMFCMenuBar::SetMenu(HMENU menu) {
  menu_ = menu;
  while (::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0) ::SendMessageW(m_hWnd, TB_DELETEBUTTON, 0, 0);
  std::vector<std::u16string> texts;
  Items(&texts);
  keys_.SetItems(texts);
  for (size_t i = 0; i < texts.size(); ++i) {
    std::wstring text(texts[i].begin(), texts[i].end());
    TBBUTTON t = {};
    t.iBitmap = I_IMAGENONE;
    t.idCommand = static_cast<int>(kFirstItem + i);
    t.fsState = TBSTATE_ENABLED;
    t.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    t.iString = reinterpret_cast<INT_PTR>(text.c_str());
    ::SendMessageW(m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&t));
  }
  frame_->MenuBarChanged();
}

void CMFCMenuBar::FitItems(bool vertical) {
  int widest = 0;
  if (vertical) {
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    int n = static_cast<int>(keys_.Count());
    for (int i = 0; i < n; ++i) {
      std::wstring text = ItemTip(kFirstItem + static_cast<UINT>(i));
      SIZE size = {};
      ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      widest = std::max<int>(widest, size.cx);
    }
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    widest += 16;
  }
  // A fixed width in a column; on a row, each button sizes itself.
  int n = static_cast<int>(::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTONINFOW info = {sizeof info};
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_SIZE;
    ::SendMessageW(m_hWnd, TB_GETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    info.fsStyle = static_cast<BYTE>(vertical ? (info.fsStyle & ~BTNS_AUTOSIZE) : (info.fsStyle | BTNS_AUTOSIZE));
    info.cx = static_cast<WORD>(widest);
    ::SendMessageW(m_hWnd, TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
}

std::wstring CMFCMenuBar::ItemTip(UINT id) const {
  if (!IsItemId(id) || !menu_) return std::wstring();
  wchar_t text[256] = {};
  ::GetMenuStringW(menu_, id - kFirstItem, text, 255, MF_BYPOSITION);
  std::wstring t = text;
  std::u16string plain = MenuPlainText(std::u16string(t.begin(), t.end()));
  return std::wstring(plain.begin(), plain.end());
}

void CMFCMenuBar::Highlight(int index) {
  ::SendMessageW(m_hWnd, TB_SETHOTITEM, static_cast<WPARAM>(index), 0);
}

int CMFCMenuBar::ItemAtScreen(POINT screen) const {
  RECT r;
  if (!::IsWindowVisible(m_hWnd) || !::GetWindowRect(m_hWnd, &r) || !::PtInRect(&r, screen)) return -1;
  POINT p = screen;
  ::ScreenToClient(m_hWnd, &p);
  int i = static_cast<int>(::SendMessageW(m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
  return i >= 0 && i < static_cast<int>(keys_.Count()) ? i : -1;
}

void CMFCMenuBar::Act(const MenuBarAction& a) {
  switch (a.kind) {
    case MenuBarAction::Select:
      Highlight(a.index);
      break;
    case MenuBarAction::Open:
      ::PostMessageW(m_hWnd, kOpenItem, static_cast<WPARAM>(a.index), 1);
      break;
    case MenuBarAction::Leave:
      Highlight(-1);
      break;
    case MenuBarAction::None:
      break;
  }
}

bool CMFCMenuBar::PreTranslate(MSG* msg) {
  if (tracking_ || !menu_ || !::IsWindow(m_hWnd)) return false;
  UINT m = msg->message;
  int vk = static_cast<int>(msg->wParam);
  bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN) {
    // A click anywhere ends the bar's keyboard mode.
    LeaveKeyboardMode();
    return false;
  }
  if (m == WM_SYSKEYDOWN || m == WM_KEYDOWN) {
    if (vk == VK_MENU) {
      if (!(msg->lParam & (1 << 30))) altAlone_ = true;  // not a repeat
      return false;
    }
    altAlone_ = false;
    if (vk == VK_F10 && !shift && !ctrl) {
      Act(keys_.Toggle());
      return true;
    }
    if (m == WM_SYSKEYDOWN && ::GetKeyState(VK_MENU) < 0 && !ctrl) {
      char16_t letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? static_cast<char16_t>(vk) : 0;
      MenuBarAction a = keys_.AltLetter(letter);
      if (a.consumed) {
        keys_.Leave();
        Highlight(-1);
        Act(a);
        return true;
      }
      return false;
    }
    if (m == WM_KEYDOWN && keys_.mode() == MenuBarKeys::Mode::Selected) {
      char16_t letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? static_cast<char16_t>(vk) : 0;
      MenuBarAction a = keys_.Key(vk, letter);
      Act(a);
      return a.consumed;
    }
    return false;
  }
  if (m == WM_SYSKEYUP || m == WM_KEYUP) {
    if (vk == VK_MENU && altAlone_) {
      // Alt alone: into the bar or out of it (the frame has no window menu
      // for the system to open).
      altAlone_ = false;
      Act(keys_.Toggle());
      return true;
    }
    if (vk == VK_F10) return true;
    return false;
  }
  if ((m == WM_CHAR || m == WM_SYSCHAR) && keys_.mode() == MenuBarKeys::Mode::Selected) return true;
  return false;
}

void CMFCMenuBar::LeaveKeyboardMode() {
  altAlone_ = false;
  if (keys_.mode() == MenuBarKeys::Mode::Selected) Act(keys_.Key(kKeyEscape));
}

void CMFCMenuBar::Open(int index, bool byKeyboard) {
  if (tracking_ || !menu_) return;
  tracking_ = true;
  Highlight(-1);
  int next = index;
  bool selectFirst = byKeyboard;
  bool keepSelection = false;
  while (next >= 0 && next < static_cast<int>(keys_.Count())) {
    int i = next;
    next_ = -1;
    nextByKeyboard_ = false;
    closedByEscape_ = false;
    open_ = i;
    keys_.Opened(i);
    UINT id = kFirstItem + static_cast<UINT>(i);
    HMENU sub = ::GetSubMenu(menu_, i);
    if (!sub) {
      // A command on the bar itself runs as a menu item would.
      ::PostMessageW(frame_->m_hWnd, WM_COMMAND, ::GetMenuItemID(menu_, i), 0);
      break;
    }
    RECT r = {};
    ::SendMessageW(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const CMDIFrameWndEx::ToolBarBand* band = frame_->FindToolBar(kWindowId);
    BarSide side = band ? band->side : BarSide::Top;
    TPMPARAMS tpm = {sizeof tpm, r};
    MenuPopupPlace place = PlaceMenuPopup(side, Rect{r.left, r.top, r.right, r.bottom});
    UINT flags = TPM_LEFTBUTTON | (place.alignRight ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                 (place.alignBottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN) | (place.besideItem ? TPM_HORIZONTAL : TPM_VERTICAL);
    int x = place.x, y = place.y;
    // Opened by a key: the popup's first item is selected.
    if (selectFirst) ::PostMessageW(frame_->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(m_hWnd, TB_PRESSBUTTON, id, TRUE);
    // The item's tooltip would cover the popup's first items: none while
    // a popup is open (also one whose delay began as the pointer came onto
    // the item just before the click: its timer is held in the menu loop).
    // And the popup opens with no item highlighted from the last time it
    // was open.
    HWND tips = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, TB_GETTOOLTIPS, 0, 0));
    if (tips) {
      ::SendMessageW(tips, TTM_POP, 0, 0);
      ::SendMessageW(tips, TTM_ACTIVATE, FALSE, 0);
    }
    tips_ = tips;
    ClearHighlights(sub);
    ::GetCursorPos(&lastPointer_);
    g_tracking = this;
    filter_ = ::SetWindowsHookExW(WH_MSGFILTER, MenuFilter, nullptr, ::GetCurrentThreadId());
    ::TrackPopupMenuEx(sub, flags, x, y, frame_->m_hWnd, &tpm);
    if (filter_) ::UnhookWindowsHookEx(filter_);
    filter_ = nullptr;
    g_tracking = nullptr;
    tips_ = nullptr;
    if (::IsWindow(m_hWnd)) ::SendMessageW(m_hWnd, TB_PRESSBUTTON, id, FALSE);
    if (tips && ::IsWindow(tips)) ::SendMessageW(tips, TTM_ACTIVATE, TRUE, 0);
    next = next_;
    selectFirst = nextByKeyboard_;
    keepSelection = closedByEscape_;
  }
  open_ = -1;
  next_ = -1;
  tracking_ = false;
  guard_.Disarm();
  // Esc closed the popup: its item stays selected for the keys.
  keys_.Closed(keepSelection);
  if (keepSelection) Highlight(keys_.current());
}

void CMFCMenuBar::ReopenInFull() {
  if (!tracking_) return;
  POINT p;
  ::GetCursorPos(&p);
  guard_.Arm(p.x, p.y);
  next_ = open_;
  nextByKeyboard_ = false;
  ::EndMenu();
}

bool CMFCMenuBar::FilterMenuMessage(MSG* msg) {
  UINT m = msg->message;
  if (m == WM_TIMER && tips_ && msg->hwnd == tips_) {
    // A tooltip still on its way would show over the popup.
    if (::IsWindowVisible(tips_)) ::SendMessageW(tips_, TTM_POP, 0, 0);
    return true;
  }
  if (IsMouseMessage(m) || m == WM_NCMOUSEMOVE || m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONUP) {
    POINT pt = msg->pt;
    if (guard_.Holds(pt.x, pt.y)) return true;
    int i = ItemAtScreen(pt);
    // Only a pointer that moves goes on to another menu (the system also
    // reports a still pointer when a popup opens).
    bool moved = pt.x != lastPointer_.x || pt.y != lastPointer_.y;
    if (m == WM_MOUSEMOVE) lastPointer_ = pt;
    if (m == WM_MOUSEMOVE && moved && i >= 0 && i != open_) {
      // The pointer went on to another menu of the bar.
      next_ = i;
      ::EndMenu();
      return true;
    }
    if ((m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) && i >= 0) {
      // A click on the open item closes its popup; on another opens that one.
      next_ = i == open_ ? -1 : i;
      ::EndMenu();
      return true;
    }
    return false;
  }
  if (m == WM_KEYDOWN) {
    int vk = static_cast<int>(msg->wParam);
    bool top = OpenMenuWindows() <= 1;
    if (vk == VK_LEFT && top) {
      next_ = keys_.Neighbour(-1);
      nextByKeyboard_ = true;
      ::EndMenu();
      return true;
    }
    if (vk == VK_RIGHT && top && !HighlightOpensSubmenu(::GetSubMenu(menu_, open_))) {
      next_ = keys_.Neighbour(+1);
      nextByKeyboard_ = true;
      ::EndMenu();
      return true;
    }
    if (vk == VK_ESCAPE && top) closedByEscape_ = true;
  }
  return false;
}

LRESULT CALLBACK CMFCMenuBar::BarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* bar = reinterpret_cast<CMFCMenuBar*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on an item opens its menu (once the press is handled, so
      // that the release does not reach the popup).
      POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      int i = static_cast<int>(::SendMessageW(h, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
      if (i >= 0 && i < static_cast<int>(bar->keys_.Count())) {
        bar->keys_.Leave();
        ::PostMessageW(h, kOpenItem, static_cast<WPARAM>(i), 0);
        return 0;
      }
      break;
    }
    case WM_RBUTTONUP: {
      POINT p;
      ::GetCursorPos(&p);
      bar->frame_->ShowToolBarMenu(p);
      return 0;
    }
    case kOpenItem:
      bar->Open(static_cast<int>(w), l != 0);
      return 0;
    default:
      break;
  }
  return ::CallWindowProcW(bar->barProc_, h, msg, w, l);
}

// --- The frame's side --------------------------------------------------------

bool CMDIFrameWndEx::CreateMenuBar() {
  HMENU menu = ::GetMenu(m_hWnd);
  if (!menu) menu = m_defaultMenu;
  if (!EnsureRebar()) return false;
  m_menuBar = std::make_unique<CMFCMenuBar>(this);
  if (!m_menuBar->Create(m_rebar)) {
    m_menuBar.reset();
    return false;
  }
  ToolBarBand band;
  band.windowId = CMFCMenuBar::kWindowId;
  band.title = kMenuBarTitle;
  band.hwnd = m_menuBar->m_hWnd;
  band.menu = true;
  band.side = BarSide::Floating;  // docked below
  toolBars_.push_back(band);
  // The bar takes the window menu's place.
  ::SetMenu(m_hWnd, nullptr);
  m_menuBar->SetMenu(menu);
  DockToolBar(CMFCMenuBar::kWindowId, BarSide::Top);
  return true;
}

HMENU CMDIFrameWndEx::ShownMenu() const { return m_menuBar ? m_menuBar->GetMenu() : ::GetMenu(m_hWnd); }

void CMDIFrameWndEx::SetFrameMenu(HMENU menu) {
  // The window list of the 窗口 menu is the frame's own (every document of
  // every tab group, made as the menu opens), not the MDI client's.
  if (m_menuBar) {
    m_menuBar->SetMenu(menu);
    return;
  }
  ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), 0);
  ::DrawMenuBar(m_hWnd);
}

}  // namespace zfw
