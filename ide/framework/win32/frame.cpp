/*
 * Runs the MDI main window: it lays out the bars, dock panes, document tabs and MDI client, and
 * passes commands to whatever is active. LoadFrame creates the window, and WM_CREATE builds the
 * client and the tab strip before OnCreate runs. Size changes end in RecalcLayout, which gives out
 * the client area from the outside in. children_ is the shared list of open documents: the tab
 * strip and the document list use its order as their index. Menus, toolbars and accelerators end
 * in RouteCommand, and the idle update asks the same targets for the state to show.
 */
#include "ide/framework/win32/frame.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ide/framework/documents.h"
#include "ide/framework/statuswidths.h"
#include "ide/framework/toolbarres.h"
#include "ide/framework/win32/app.h"
#include "ide/framework/win32/customizedlg.h"
#include "ide/framework/win32/menubar.h"
#include "ide/framework/win32/scintillactrl.h"
#include "ide/framework/win32/tabgroupswnd.h"

namespace zfw {

namespace {
// Also the width of the square list and close buttons, so the tab strip gives up twice this value,
// 48 pixels, at its right end.
constexpr int kDocTabHeight = 24;
constexpr UINT kDocCloseId = 0xE900;
constexpr UINT kDocListId = 0xE901;
// An entry's id is this base plus its index in children_, so 0xEA02 stands for the third open
// document. WM_COMMAND subtracts the base again.
constexpr UINT kDocListFirst = 0xEA00;  // document-list menu entries
constexpr UINT kIndicatorCaps = 59137, kIndicatorNum = 59138;
constexpr UINT kIdleMessage = 57345;
// Pixels of this colour in the toolbar bitmaps become transparent.
constexpr COLORREF kImageMask = RGB(255, 0, 255);

// Shown by its own style (the frame itself may still be hidden).
bool Shown(HWND h) { return h && (::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); }

// Splits a command's string at its first newline: 0 gives the status bar prompt before it, 1 the
// tooltip after it. "Opens a file\nOpen" gives "Opens a file" and "Open". A string without a
// newline is all prompt and has an empty tooltip.
std::wstring Line(const std::wstring& text, int which) {
  size_t nl = text.find(L'\n');
  if (nl == std::wstring::npos) return which == 0 ? text : std::wstring();
  return which == 0 ? text.substr(0, nl) : text.substr(nl + 1);
}
}  // namespace

CMDIFrameWndEx* CMDIFrameWndEx::g_mainFrame = nullptr;

HMENU CMDIFrameWndEx::WindowMenuOf(HMENU menu) {
  // The window list goes into the second-to-last popup ("窗口" before "帮助").
  int count = menu ? ::GetMenuItemCount(menu) : 0;
  // With six top-level items this takes index 4. A null menu, or one with fewer than two items,
  // gives null, and so does an item that opens no popup.
  return count > 1 ? ::GetSubMenu(menu, count - 2) : nullptr;
}

CMDIFrameWndEx::CMDIFrameWndEx() {}

CMDIFrameWndEx::~CMDIFrameWndEx() {
  // Cleared only when it still points here, so that destroying another frame object leaves the
  // current main frame registered.
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

// One id names the menu, the accelerators, the title string and the icon. False means that no
// window was made and that g_mainFrame is null again.
bool CMDIFrameWndEx::LoadFrame(UINT id, DWORD style) {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  m_defaultMenu = ::LoadMenuW(inst, MAKEINTRESOURCEW(id));
  m_accel = ::LoadAcceleratorsW(inst, MAKEINTRESOURCEW(id));
  std::wstring title = LoadStr(id);
  size_t nl = title.find(L'\n');
  // Only the text before the first newline of the string resource is the window title.
  if (nl != std::wstring::npos) title.resize(nl);
  // Set before CreateEx because WM_CREATE, and OnCreate with it, run inside that call and may
  // already look for the main frame.
  g_mainFrame = this;
  if (!CreateEx(0, L"ZfwMDIFrame", title.c_str(), style | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 720,
                nullptr, m_defaultMenu, nullptr, ::LoadIconW(inst, MAKEINTRESOURCEW(id)))) {
    g_mainFrame = nullptr;
    return false;
  }
  WatchFocusForStacking();
  return true;
}

void CMDIFrameWndEx::DockPane(CDockablePane* pane, DockSide side, int size) {
  docks_.AddPane(pane, side, size);
  RecalcLayout();
}

void CMDIFrameWndEx::AttachPaneAsTab(CDockablePane* pane, CDockablePane* to) {
  docks_.AddTab(pane, to);
  RecalcLayout();
}

void CMDIFrameWndEx::ShowPane(CDockablePane* pane, bool show) {
  if (!pane || !pane->m_hWnd) return;
  docks_.ShowPane(pane, show);
  // Laid out again only when the first showing really changed the size of the dock.
  if (show && FitFirstShowing(pane)) RecalcLayout();
}

// Widens a dock the first time one of its panes is really seen. True means that the dock's size
// changed and the caller must run RecalcLayout; this method only changes layout_.
bool CMDIFrameWndEx::FitFirstShowing(CDockablePane* pane) {
  // Panes shown while the frame is still being built are not seen yet.
  if (!pane || pane->m_shownOnce || !pane->m_area || !::IsWindowVisible(m_hWnd)) return false;
  CDockArea* a = pane->m_area;
  // A pane behind another tab is not seen yet. It stays unmarked, and WM_NOTIFY tries again when
  // its tab comes forward.
  if (a->active < 0 || a->panes[static_cast<size_t>(a->active)] != pane) return false;
  // Marked before the content is measured: a pane that names no wanted size is not measured again,
  // and a size the user drags later is not overridden.
  pane->m_shownOnce = true;
  int wanted = pane->ContentSize(a->side);
  if (wanted <= 0) return false;
  DockArea& d = layout_.Side(a->side);
  int before = d.size;
  layout_.GrowForContent(a->side, wanted, DockFrameRect());
  return d.size != before;
}

// Works out the rectangle that the docks share, for splitter hits and drags. It relies on
// topHeight_ from the last RecalcLayout and must subtract the same bars: with a client height of
// 700, a top of 50 and a status bar of 22, the rows start from 50 to 678.
Rect CMDIFrameWndEx::DockFrameRect() const {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  int bottom = rc.bottom;
  if (Shown(m_statusBar)) {
    RECT sb;
    ::GetWindowRect(m_statusBar, &sb);
    bottom -= sb.bottom - sb.top;
  }
  return const_cast<CMDIFrameWndEx*>(this)->LayoutToolBarRows({0, topHeight_, rc.right, bottom}, false);
}

// The order matters: the bars size themselves first, their real heights are then read, the docks
// take their share of the rest, and the document tabs and MDI client fill what the docks leave. It
// does nothing before the window exists, and child windows not yet made are passed over.
void CMDIFrameWndEx::RecalcLayout() {
  if (!m_hWnd) return;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  int top = 0, bottom = rc.bottom;
  // WM_SIZE makes the rebar fit itself to the frame's new width, which can change its number of
  // rows. Its height is therefore read afterwards.
  if (m_rebar) {
    ::SendMessageW(m_rebar, WM_SIZE, 0, 0);
    RECT rb;
    ::GetWindowRect(m_rebar, &rb);
    // A hidden rebar keeps its window size, so it must be counted as zero here or an empty band
    // would stay at the top.
    top = Shown(m_rebar) ? static_cast<int>(rb.bottom - rb.top) : 0;
  } else if (m_toolBar) {
    ::SendMessageW(m_toolBar, TB_AUTOSIZE, 0, 0);
    RECT tb;
    ::GetWindowRect(m_toolBar, &tb);
    top = tb.bottom - tb.top;
  }
  if (Shown(m_statusBar)) {
    ::SendMessageW(m_statusBar, WM_SIZE, 0, 0);
    RECT sb;
    ::GetWindowRect(m_statusBar, &sb);
    bottom -= sb.bottom - sb.top;
  }
  // Stored before the docks are laid out, since DockFrameRect starts from this value.
  topHeight_ = top;
  Rect c = docks_.Layout(LayoutToolBarRows({0, top, rc.right, bottom}, true));
  if (m_tabGroups) {
    // The tab groups draw their own strips inside the MDI client.
    for (HWND h : {m_docTabs, docList_, docClose_}) ::ShowWindow(h, SW_HIDE);
    if (m_hWndMDIClient)
      ::SetWindowPos(m_hWndMDIClient, nullptr, c.left, c.top, c.Width(), c.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes after the client has its new size, because the groups are arranged inside it.
    m_tabGroups->Layout();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  // Document tabs above the MDI client, with the list and close buttons.
  int tabs = children_.empty() ? 0 : kDocTabHeight;
  // Without open documents the strip has height 0 and the client starts right at c.top. For a
  // width of 800 the tabs get 752, the list button starts 48 pixels from the right edge and the
  // close button 24.
  if (m_docTabs) {
    ::ShowWindow(m_docTabs, tabs ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(docList_, tabs ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(docClose_, tabs ? SW_SHOWNA : SW_HIDE);
    ::SetWindowPos(m_docTabs, nullptr, c.left, c.top, c.Width() - 2 * kDocTabHeight, tabs, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(docList_, nullptr, c.right - 2 * kDocTabHeight, c.top, kDocTabHeight, tabs, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(docClose_, nullptr, c.right - kDocTabHeight, c.top, kDocTabHeight, tabs, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_hWndMDIClient)
    ::SetWindowPos(m_hWndMDIClient, nullptr, c.left, c.top + tabs, c.Width(), c.Height() - tabs,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Makes a single toolbar directly on the frame, with the system's standard small images. Toolbars
// made here are not entered in toolBars_, so RecalcLayout and OnIdleUpdate reach this one through
// m_toolBar.
bool CMDIFrameWndEx::CreateToolBar(const std::vector<ToolButton>& buttons) {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  m_toolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST | CCS_TOP,
                                0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(0xE800), inst, nullptr);
  if (!m_toolBar) return false;
  ::SendMessageW(m_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(m_toolBar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  TBADDBITMAP std = {HINST_COMMCTRL, IDB_STD_SMALL_COLOR};
  ::SendMessageW(m_toolBar, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&std));
  std::vector<TBBUTTON> tb;
  for (const ToolButton& b : buttons) {
    TBBUTTON t = {};
    // Command 0 means a separator; the other fields then stay zero.
    if (b.command == 0) {
      t.fsStyle = BTNS_SEP;
    } else {
      t.iBitmap = b.image >= 0 ? b.image : I_IMAGENONE;
      t.idCommand = b.command;
      t.fsState = TBSTATE_ENABLED;
      // With the mixed-buttons style set above, a label is drawn only beside buttons that have
      // BTNS_SHOWTEXT.
      t.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | (b.text ? BTNS_SHOWTEXT : 0);
      t.iString = reinterpret_cast<INT_PTR>(b.text);
    }
    tb.push_back(t);
  }
  ::SendMessageW(m_toolBar, TB_ADDBUTTONSW, tb.size(), reinterpret_cast<LPARAM>(tb.data()));
  ::SendMessageW(m_toolBar, TB_AUTOSIZE, 0, 0);
  return true;
}

// Turns the command's button into a separator of the wanted width and lays a combo box over the
// gap. The separator keeps its command id, by which UpdateToolBar finds the box again. Null when
// the toolbar has no such command.
HWND CMDIFrameWndEx::ReplaceButtonWithCombo(int command, int width, bool dropDownList,
                                            const std::vector<std::wstring>& items) {
  int index = static_cast<int>(::SendMessageW(m_toolBar, TB_COMMANDTOINDEX, command, 0));
  if (index < 0) return nullptr;
  TBBUTTONINFOW info = {sizeof info};
  info.dwMask = TBIF_SIZE | TBIF_STYLE | TBIF_IMAGE;
  info.cx = static_cast<WORD>(width);
  // A separator draws no button face and takes its width from cx, which leaves a free gap for the
  // box.
  info.fsStyle = BTNS_SEP;
  info.iImage = I_IMAGENONE;
  ::SendMessageW(m_toolBar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
  // Read after the width is set, so that the rectangle is that of the widened gap.
  RECT r;
  ::SendMessageW(m_toolBar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  // The box's control id is the command itself, so its notifications reach WM_COMMAND with that
  // id. The height of 200 includes the list that drops down.
  HWND combo = ::CreateWindowExW(0, WC_COMBOBOXW, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | (dropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN),
                                 r.left, r.top, width, 200, m_toolBar,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(command)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
  for (const auto& s : items) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  return combo;
}

// Does the same for any toolbar by lending it to m_toolBar for the length of the call.
HWND CMDIFrameWndEx::ReplaceButtonWithCombo(HWND toolBar, int command, int width, bool dropDownList,
                                            const std::vector<std::wstring>& items) {
  HWND saved = m_toolBar;
  m_toolBar = toolBar;
  HWND combo = ReplaceButtonWithCombo(command, width, dropDownList, items);
  // m_toolBar must be put back: WM_COMMAND and RecalcLayout take it for the frame's first toolbar.
  m_toolBar = saved;
  return combo;
}

// Adds the buttons of a parsed toolbar resource in their order, then the customize button as the
// last one when the frame has a command for it.
void CMDIFrameWndEx::AddResourceButtons(HWND tb, const ToolBarResource& bar, int customizeImage) {
  std::vector<TBBUTTON> buttons;
  for (const ToolBarItem& item : bar.items) {
    TBBUTTON t = {};
    if (item.command == 0) {
      t.fsStyle = BTNS_SEP;
    } else {
      t.iBitmap = item.image;
      t.idCommand = item.command;
      t.fsState = TBSTATE_ENABLED;
      t.fsStyle = BTNS_BUTTON;
    }
    buttons.push_back(t);
  }
  if (m_customizeCommand) {
    TBBUTTON t = {};
    // -1 means that no picture was loaded for the button; it is then added without an image.
    t.iBitmap = customizeImage >= 0 ? customizeImage : I_IMAGENONE;
    t.idCommand = static_cast<int>(m_customizeCommand);
    t.fsState = TBSTATE_ENABLED;
    t.fsStyle = BTNS_BUTTON;
    buttons.push_back(t);
  }
  ::SendMessageW(tb, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
}

// Makes the rebar when the first toolbar needs it; later calls find it there and answer true at
// once.
bool CMDIFrameWndEx::EnsureRebar() {
  if (m_rebar) return true;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  m_rebar = ::CreateWindowExW(WS_EX_TOOLWINDOW, REBARCLASSNAMEW, nullptr,
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT |
                                  RBS_BANDBORDERS | CCS_NODIVIDER | CCS_TOP,
                              0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(0xE81F), ::GetModuleHandleW(nullptr),
                              nullptr);
  if (!m_rebar) return false;
  REBARINFO ri = {sizeof ri};
  ::SendMessageW(m_rebar, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&ri));
  return true;
}

// Builds a toolbar from its resource and puts it into the rebar as a band. The resource is parsed
// before any window is made, so a missing or unreadable one returns null and changes nothing.
HWND CMDIFrameWndEx::AddToolBar(UINT resourceId, UINT windowId, const std::wstring& title, bool visible,
                                const std::vector<ToolCombo>& combos) {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HRSRC res = ::FindResourceW(inst, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(241));
  HGLOBAL mem = res ? ::LoadResource(inst, res) : nullptr;
  ToolBarResource bar;
  if (!mem || !ParseToolBarResource(static_cast<const uint8_t*>(::LockResource(mem)), ::SizeofResource(inst, res), bar))
    return nullptr;
  if (!EnsureRebar()) return nullptr;
  // The three CCS_NO styles keep the toolbar from sizing and aligning itself to its parent, since
  // the rebar band does that.
  HWND tb = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                  CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                              0, 0, 0, 0, m_rebar, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(windowId)), inst,
                              nullptr);
  if (!tb) return nullptr;
  // Notifications (tooltips, hot items) and commands come to the frame.
  ::SendMessageW(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(m_hWnd), 0);
  ::SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The bitmap is cut into images of bar.imageWidth pixels, and an item's image number counts
  // along this strip.
  HIMAGELIST images = ::ImageList_LoadImageW(inst, MAKEINTRESOURCEW(resourceId), bar.imageWidth, 4, kImageMask,
                                             IMAGE_BITMAP, LR_CREATEDIBSECTION);
  int customizeImage = -1;
  if (images && m_customizeCommand) {
    HBITMAP chevron = static_cast<HBITMAP>(
        ::LoadImageW(inst, MAKEINTRESOURCEW(m_customizeCommand), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (chevron) {
      // The picture goes behind the toolbar's own images and its index is the old count: after 12
      // images, 0 to 11, it becomes 12.
      customizeImage = ::ImageList_AddMasked(images, chevron, kImageMask);
      ::DeleteObject(chevron);
    }
  }
  ::SendMessageW(tb, TB_SETBITMAPSIZE, 0, MAKELONG(bar.imageWidth, bar.imageHeight));
  if (images) ::SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  AddResourceButtons(tb, bar, customizeImage);
  ToolBarBand band;
  band.comboSpecs = combos;
  band.resourceId = resourceId;
  band.windowId = windowId;
  band.title = title;
  band.hwnd = tb;
  band.shownAtStart = visible;
  // The buttons must exist by now, because each box takes the place of one. A combo whose command
  // is not on this toolbar is left out.
  for (const ToolCombo& c : combos)
    if (HWND combo = ReplaceButtonWithCombo(tb, c.command, c.width, c.dropDownList, c.items))
      band.combos.push_back({c.command, combo});
  ::SetWindowTextW(tb, title.c_str());
  // Measured after the combo boxes are in place, so that the band is wide enough for their widened
  // gaps.
  SIZE size = {};
  ::SendMessageW(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  // The low word is the button width and the high word the height; the band needs the height.
  DWORD buttonSize = static_cast<DWORD>(::SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0));
  REBARBANDINFOW rbi = {sizeof rbi};
  rbi.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_IDEALSIZE;
  rbi.fStyle = RBBS_GRIPPERALWAYS | RBBS_CHILDEDGE | (visible ? 0 : RBBS_HIDDEN);
  rbi.hwndChild = tb;
  // For buttons 300 wide, the band's child needs at least 300, while the band asks for 316 to
  // leave room for the gripper and edges.
  rbi.cxMinChild = static_cast<UINT>(size.cx);
  rbi.cyMinChild = HIWORD(buttonSize);
  rbi.cx = rbi.cxIdeal = static_cast<UINT>(size.cx) + 16;
  // The rebar finds a band by this id whatever its position, which changes when the user drags
  // bands about.
  rbi.wID = windowId;
  // The menu bar keeps the first row to itself.
  if (m_menuBar && ::SendMessageW(m_rebar, RB_IDTOINDEX, CMFCMenuBar::kWindowId, 0) == 0 &&
      ::SendMessageW(m_rebar, RB_GETBANDCOUNT, 0, 0) == 1)
    rbi.fStyle |= RBBS_BREAK;
  ::SendMessageW(m_rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&rbi));
  if (!visible) ::ShowWindow(tb, SW_HIDE);
  toolBars_.push_back(band);
  HookToolBar(tb);
  // The first toolbar also serves as m_toolBar. OnIdleUpdate therefore checks toolBars_ first, or
  // this one would be updated twice.
  if (!m_toolBar) m_toolBar = tb;
  RecalcLayout();
  return tb;
}

// Finds the first combo box for the command in any toolbar. IsWindow is asked because the stored
// handles can outlive their windows.
HWND CMDIFrameWndEx::FindToolCombo(int command) const {
  for (const ToolBarBand& b : toolBars_)
    for (const auto& c : b.combos)
      if (c.first == command && ::IsWindow(c.second)) return c.second;
  return nullptr;
}

std::wstring CMDIFrameWndEx::IdleMessage() const { return LoadStr(kIdleMessage); }

// Shows a command's prompt in the message pane; 0 brings back the idle text. Items of the menu bar
// carry ids of their own, which are not string ids of commands, so they count as 0.
void CMDIFrameWndEx::ShowPrompt(int command) {
  if (m_menuBar && m_menuBar->IsItemId(static_cast<UINT>(command))) command = 0;  // the menu bar's items
  SetStatusText(0, command ? Line(LoadStr(static_cast<UINT>(command)), 0) : IdleMessage());
}

// Menu bar items and the customize button have texts of their own and must be tried first; other
// commands use the second line of their string.
std::wstring CMDIFrameWndEx::ToolTipText(int command) const {
  if (m_menuBar && m_menuBar->IsItemId(static_cast<UINT>(command))) return m_menuBar->ItemTip(static_cast<UINT>(command));
  if (m_customizeCommand && command == static_cast<int>(m_customizeCommand)) return LoadStr(m_customizeText);
  return Line(LoadStr(static_cast<UINT>(command)), 1);
}

bool CMDIFrameWndEx::CreateStatusBar(const std::vector<UINT>& indicators, const std::vector<int>& widths) {
  m_statusBar = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  m_hWnd, reinterpret_cast<HMENU>(0xE801), ::GetModuleHandleW(nullptr), nullptr);
  if (!m_statusBar) return false;
  // Entry 0 stands for the message pane and the indicators start at 1, so pane numbers and indexes
  // here are the same. Both lists must be set before LayoutStatusPanes reads the widths.
  indicators_ = indicators;
  indicatorWidths_ = widths;
  LayoutStatusPanes();
  SetStatusText(0, IdleMessage());
  return true;
}

// The width the grip covers at the right end, or 0 without a bar, without the grip style, or while
// the frame is maximized. With a scroll bar width of 17 and a border of 1 it is 17 + 2 = 19.
int CMDIFrameWndEx::StatusGripWidth() const {
  if (!m_statusBar || !(::GetWindowLongW(m_statusBar, GWL_STYLE) & SBARS_SIZEGRIP) || ::IsZoomed(m_hWnd)) return 0;
  return ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXBORDER);
}

// Runs on each WM_SIZE because the edges depend on the frame's width: at 1000 pixels with a grip
// of 19, the panes share 981. A frame narrower than the grip passes 0, not a negative width.
void CMDIFrameWndEx::LayoutStatusPanes() {
  if (!m_statusBar) return;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  // The panes are laid out in the width left of the size grip, so that the
  // last indicator is not drawn under it.
  std::vector<int> edges = StatusPaneEdges(std::max(0, static_cast<int>(rc.right) - StatusGripWidth()), indicatorWidths_);
  ::SendMessageW(m_statusBar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CMDIFrameWndEx::SetStatusText(int pane, const std::wstring& text) {
  if (!m_statusBar) return;
  // OnIdleUpdate writes the indicators again and again; leaving equal text alone avoids needless
  // repainting.
  if (GetStatusText(pane) == text) return;
  ::SendMessageW(m_statusBar, SB_SETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring CMDIFrameWndEx::GetStatusText(int pane) const {
  if (!m_statusBar) return {};
  int n = LOWORD(::SendMessageW(m_statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0));
  // One more character than the text, because the control writes a closing zero too; the resize
  // below drops it.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  ::SendMessageW(m_statusBar, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

// Translates the client's active window into its object through children_. Null when no child is
// active, and also when the active one is not yet entered there.
CMDIChildWnd* CMDIFrameWndEx::MDIGetActive() const {
  if (!m_hWndMDIClient) return nullptr;
  HWND h = reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  for (CMDIChildWnd* c : children_)
    if (c->m_hWnd == h) return c;
  return nullptr;
}

CView* CMDIFrameWndEx::GetActiveView() const {
  CMDIChildWnd* c = MDIGetActive();
  return c ? c->m_view : nullptr;
}

// A child enters children_ at its first activation. This must come before the tab calls below,
// because MDIGetActive finds only children in that list.
void CMDIFrameWndEx::OnChildActivated(CMDIChildWnd* child) {
  bool known = false;
  for (CMDIChildWnd* c : children_) known |= c == child;
  if (!known) children_.push_back(child);
  // The menu of the child's template.
  HMENU menu = child->m_doc && child->m_doc->m_template && child->m_doc->m_template->m_menu
                   ? child->m_doc->m_template->m_menu
                   : m_defaultMenu;
  // Compared first, so that switching between documents of one template does not set the same menu
  // again.
  if (ShownMenu() != menu) SetFrameMenu(menu);
  if (m_tabGroups) m_tabGroups->OnChildActivated(child);
  SyncDocTabs();
}

// The tab groups are told while the child is still in children_. After the last document the
// default menu returns, and SyncDocTabs takes its tab away.
void CMDIFrameWndEx::OnChildDestroyed(CMDIChildWnd* child) {
  if (m_tabGroups) m_tabGroups->OnChildDestroyed(child);
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (*it == child) {
      children_.erase(it);
      break;
    }
  if (children_.empty() && ShownMenu() != m_defaultMenu && m_hWndMDIClient) SetFrameMenu(m_defaultMenu);
  SyncDocTabs();
}

// Called for any popup about to open, so it first checks that this is the window menu of the frame
// or of one of the templates.
void CMDIFrameWndEx::AddWindowItems(HMENU popup) {
  bool windowMenu = popup && popup == WindowMenuOf(m_defaultMenu);
  for (const auto& t : m_templates) windowMenu = windowMenu || (t->m_menu && popup == WindowMenuOf(t->m_menu));
  if (!windowMenu) return;
  // Made afresh each time: a separator, then the first nine open documents
  // of every tab group, the active one checked and always listed (as the
  // ninth when it comes later).
  for (int i = ::GetMenuItemCount(popup) - 1; i >= 0; --i) {
    // Walks backwards, so that a deletion does not shift entries still to be looked at.
    UINT item = ::GetMenuItemID(popup, i);
    if (item >= kFirstWindowItem && item < kFirstWindowItem + kWindowItems) {
      ::DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
      // Once the first document entry is gone, the separator before it ends the menu and goes too.
      // For "A, separator, 1, 2", items 3 and 2 are deleted, then item 1 is the last and has id 0,
      // so it is removed and only "A" remains.
      if (i > 0 && ::GetMenuItemID(popup, i - 1) == 0 && i - 1 == ::GetMenuItemCount(popup) - 1)
        ::DeleteMenu(popup, static_cast<UINT>(i - 1), MF_BYPOSITION);
    }
  }
  if (children_.empty()) return;
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  CMDIChildWnd* active = MDIGetActive();
  // Equals children_.size() when no document is active.
  size_t activeIndex = static_cast<size_t>(std::find(children_.begin(), children_.end(), active) - children_.begin());
  // Remembers which child stands at each place, because the listed order can differ from
  // children_. With 12 documents and the active one at index 10, the ninth entry is children_[10],
  // not children_[8].
  windowItems_.clear();
  for (size_t index : WindowMenuDocuments(children_.size(), activeIndex, kWindowItems))
    windowItems_.push_back(children_[index]);
  for (size_t i = 0; i < windowItems_.size(); ++i) {
    CMDIChildWnd* c = windowItems_[i];
    std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + (c->m_doc ? c->m_doc->GetTitle() : c->GetText());
    ::AppendMenuW(popup, MF_STRING | (c == active ? MF_CHECKED : 0), kFirstWindowItem + static_cast<UINT>(i),
                  text.c_str());
  }
}

void CMDIFrameWndEx::ActivateDocument(CMDIChildWnd* child) {
  // In tab groups, the document is brought forward in its own group.
  if (m_tabGroups) {
    m_tabGroups->Activate(child);
  } else {
    child->Activate();
  }
}

// Fills the tab strip afresh from children_, without leaving any child out, so that tab i is
// children_[i]. The tab notifications in WM_NOTIFY depend on this match.
void CMDIFrameWndEx::SyncDocTabs() {
  if (!m_docTabs) return;
  ::SendMessageW(m_docTabs, TCM_DELETEALLITEMS, 0, 0);
  CMDIChildWnd* active = MDIGetActive();
  int i = 0;
  for (CMDIChildWnd* c : children_) {
    std::wstring title = c->m_doc ? c->m_doc->GetTitle() : c->GetText();
    if (c->m_doc && c->m_doc->IsModified()) title += L"*";
    TCITEMW item = {TCIF_TEXT};
    item.pszText = title.data();
    ::SendMessageW(m_docTabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    if (c == active) ::SendMessageW(m_docTabs, TCM_SETCURSEL, i, 0);
    ++i;
  }
  // The strip appears with the first document and goes with the last, so the client's rectangle
  // must be worked out again.
  RecalcLayout();
}

// Closes the documents in two passes, questions and then windows. False means that the user
// cancelled and no window was closed; with ask false, unsaved changes are dropped without a
// question.
bool CMDIFrameWndEx::CloseAllDocuments(bool ask) {
  // A copy, because OnChildDestroyed erases from children_ while the windows are being destroyed.
  std::vector<CMDIChildWnd*> list = children_;
  // Every question first: a Cancel leaves every document open, the
  // unmodified ones too.
  for (CMDIChildWnd* c : list)
    if (ask && c->m_doc && !c->m_doc->SaveModified(m_hWnd)) return false;
  for (CMDIChildWnd* c : list) {
    // The questions are answered by now; with the flag down, nothing that looks at the document
    // while its window goes sees unsaved changes.
    if (c->m_doc) c->m_doc->SetModifiedFlag(false);
    ::SendMessageW(m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(c->m_hWnd), 0);
  }
  return true;
}

// Lists the command tables from the most specific to the most general: pane, active view,
// document, child frame, main frame, application. The pointers lead into living objects, so the
// list is made for each request and must not be kept.
std::vector<const CommandTable*> CMDIFrameWndEx::CommandTargets(HWND pane) {
  std::vector<const CommandTable*> targets;
  // The frame itself is left out as a pane, since it has its own place further down the list.
  if (pane && pane != m_hWnd)
    if (CWnd* w = CWnd::FromHandle(pane)) targets.push_back(&w->Commands());
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->m_view) targets.push_back(&child->m_view->Commands());
  if (child && child->m_doc) targets.push_back(&child->m_doc->Commands());
  if (child) targets.push_back(&child->Commands());
  targets.push_back(&Commands());
  if (CWinAppEx* app = AfxGetApp()) targets.push_back(&app->Commands());
  return targets;
}

bool CMDIFrameWndEx::RouteCommand(int id, HWND pane) {
  CommandRouter router;
  router.SetTargets(CommandTargets(pane));
  return router.Execute(id);
}

// Uses the same targets as RouteCommand, so that the state shown for a command comes from those
// who would run it. Pass the same pane to both.
CmdUI CMDIFrameWndEx::QueryCommand(int id, HWND pane) {
  CommandRouter router;
  router.SetTargets(CommandTargets(pane));
  return router.QueryState(id);
}

void CMDIFrameWndEx::UpdateMenu(HMENU menu, HWND pane) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    UINT id = ::GetMenuItemID(menu, i);
    // Separators have id 0 and entries that open a submenu have -1; neither is a command. A
    // submenu is updated when it opens itself.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    if (id >= 0xFF00) continue;  // the MDI client's own window entries
    CmdUI ui = QueryCommand(static_cast<int>(id), pane);
    ::EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (ui.enabled ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (ui.checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

void CMDIFrameWndEx::UpdateToolBar(HWND toolBar) {
  int n = static_cast<int>(::SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON b = {};
    ::SendMessageW(toolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    // Plain separators have no command. The gap under a combo box is a separator too but kept its
    // command, so it goes on to the branch below.
    if (b.idCommand == 0) continue;
    CmdUI ui = QueryCommand(b.idCommand);
    if (b.fsStyle & BTNS_SEP) {
      // A combo box in the button's place follows the command's state.
      if (HWND combo = FindToolCombo(b.idCommand))
        if (!::IsWindowEnabled(combo) != !ui.enabled) ::EnableWindow(combo, ui.enabled);
      continue;
    }
    BYTE state = static_cast<BYTE>(::SendMessageW(toolBar, TB_GETSTATE, b.idCommand, 0));
    // Only the enabled and checked bits are replaced, so a pressed button stays pressed: state 6
    // (enabled and pressed) becomes 2 when the command is disabled. The state is sent only when it
    // differs, which avoids repainting on each idle pass.
    BYTE want = static_cast<BYTE>((state & ~(TBSTATE_ENABLED | TBSTATE_CHECKED)) | (ui.enabled ? TBSTATE_ENABLED : 0) |
                                  (ui.checked ? TBSTATE_CHECKED : 0));
    if (want != state) ::SendMessageW(toolBar, TB_SETSTATE, b.idCommand, MAKELONG(want, 0));
  }
}

void CMDIFrameWndEx::OnIdleUpdate() {
  KeepOwnedAbove();
  // Only for a toolbar made by CreateToolBar; those of AddToolBar are in toolBars_ and are updated
  // by the loop below while visible.
  if (toolBars_.empty() && m_toolBar) UpdateToolBar(m_toolBar);
  for (const ToolBarBand& b : toolBars_)
    if (!b.menu && ::IsWindowVisible(b.hwnd)) UpdateToolBar(b.hwnd);
  // Starts at 1 because pane 0 belongs to the prompts. Text left empty clears an indicator that is
  // off.
  for (size_t i = 1; i < indicators_.size(); ++i) {
    UINT id = indicators_[i];
    std::wstring text;
    if (id == kIndicatorCaps) {
      // The low bit of GetKeyState tells whether the key is toggled on, not whether it is held
      // down.
      if (::GetKeyState(VK_CAPITAL) & 1) text = LoadStr(id);
    } else if (id == kIndicatorNum) {
      if (::GetKeyState(VK_NUMLOCK) & 1) text = LoadStr(id);
    } else {
      CmdUI ui = QueryCommand(static_cast<int>(id));
      if (ui.enabled && ui.hasText) text = W(ui.text);
    }
    SetStatusText(static_cast<int>(i), text);
  }
  if (m_tabGroups) m_tabGroups->RefreshTitles();
  // Modified marks on the document tabs.
  int i = 0;
  for (CMDIChildWnd* c : children_) {
    if (!c->m_doc) continue;
    std::wstring title = c->m_doc->GetTitle() + (c->m_doc->IsModified() ? L"*" : L"");
    wchar_t buf[512] = {};
    TCITEMW item = {TCIF_TEXT};
    item.pszText = buf;
    item.cchTextMax = 511;
    ::SendMessageW(m_docTabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    if (title != buf) {
      item.pszText = title.data();
      ::SendMessageW(m_docTabs, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    ++i;
  }
}

// Looks at messages before they are dispatched; true means used up. The order sets who wins a key:
// the dialogs come before the accelerators, or typing in them would run commands of the frame.
bool CMDIFrameWndEx::PreTranslateMessage(MSG* msg) {
  docks_.NoteInput(*msg);
  // Escape is used up only when there was a drag to cancel; otherwise it goes on to the dialogs
  // and the menu bar below.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE &&
      (CancelToolBarDrag() || (m_tabGroups && m_tabGroups->CancelDrag())))
    return true;
  // The modeless find and replace dialog takes its own keys.
  if (HWND find = CScintillaView::ActiveFindDialog())
    if (::IsDialogMessageW(find, msg)) return true;
  if (HWND customize = CustomizeDialog())
    if (::IsDialogMessageW(customize, msg)) return true;
  // Alt, Alt+letter, F10 and the keys of the menu bar's keyboard mode.
  if (m_menuBar && m_menuBar->PreTranslate(msg)) return true;
  // Enter in the edit field of a toolbar combo box runs the box's command.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
    for (const ToolBarBand& b : toolBars_)
      for (const auto& c : b.combos)
        if (msg->hwnd == c.second || ::GetParent(msg->hwnd) == c.second) {
          // A box with an edit field has the focus in a child window of its own, hence the test of
          // the parent above. The command takes the same two steps as a choice from the list.
          if (!OnFrameCommand(c.first)) RouteCommand(c.first);
          return true;
        }
  // The client's own keys, such as Ctrl+F4 and Ctrl+F6, come before m_accel and win over equal
  // entries there.
  if (m_hWndMDIClient && ::TranslateMDISysAccel(m_hWndMDIClient, msg)) return true;
  if (m_accel && ::TranslateAcceleratorW(m_hWnd, m_accel, msg)) return true;
  return false;
}

void CMDIFrameWndEx::SetLook(int id) {
  // Keeps the id of the look that FindLook returned, which the painting code then looks up again.
  lookId_ = FindLook(id).id;
  // The looks of the old styles drag panes with an outline only.
  docks_.smart = lookId_ < 210 || lookId_ > 212;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CMDIFrameWndEx::RegisterContextMenu(const std::wstring& name, UINT menuId) { contextMenus_[name] = menuId; }

// Shows one popup of a menu resource at screen position x, y. The choice arrives as WM_COMMAND at
// the owner, or at the frame when the owner is null. Destroying the loaded menu frees its popups
// too.
void CMDIFrameWndEx::ShowPopupMenu(UINT menuId, int x, int y, HWND owner, int subMenu) {
  HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuId));
  if (!menu) return;
  HMENU popup = ::GetSubMenu(menu, subMenu);
  if (popup) {
    // The pane that shows the menu answers for its commands first.
    UpdateMenu(popup, owner);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner ? owner : m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
}

void CMDIFrameWndEx::OnClose() {
  // A Cancel in any question keeps the frame open with its documents.
  if (!CloseAllDocuments(true)) return;
  ::DestroyWindow(m_hWnd);
}

namespace {
// Carried through the LPARAM of the enumeration. It can live on the caller's stack because
// EnumThreadWindows returns only after the last callback.
struct FloatingWalk {
  HWND frame;
  bool enable;
};
// A named function: a lambda does not convert to the 32-bit stdcall
// callback type.
BOOL CALLBACK EnableIfFloating(HWND h, LPARAM l) {
  const auto* walk = reinterpret_cast<const FloatingWalk*>(l);
  wchar_t cls[32] = {};
  ::GetClassNameW(h, cls, 31);
  std::wstring name = cls;
  // Both tests are needed: a modal dialog can be owned by the frame as well, and disabling it
  // would leave the user with no window to answer in.
  if (::GetWindow(h, GW_OWNER) == walk->frame && (name == L"ZfwFloatPanes" || name == L"ZfwFloatToolBar"))
    ::EnableWindow(h, walk->enable);
  return TRUE;
}
}  // namespace

void CMDIFrameWndEx::EnableFloatingWindows(bool enable) {
  FloatingWalk walk = {m_hWnd, enable};
  ::EnumThreadWindows(::GetCurrentThreadId(), EnableIfFloating, reinterpret_cast<LPARAM>(&walk));
}

// Passes WM_SETTINGCHANGE (carried in a MSG) on to one child window. A named
// function: a lambda does not convert to the 32-bit stdcall callback type.
static BOOL CALLBACK ForwardSettingChange(HWND child, LPARAM m) {
  const MSG* msg = reinterpret_cast<const MSG*>(m);
  ::SendMessageW(child, WM_SETTINGCHANGE, msg->wParam, msg->lParam);
  return TRUE;
}

// A case that ends in break still reaches Default, while one that returns keeps the message from
// it. The toolbar code sees each message first and can end it with its own result.
LRESULT CMDIFrameWndEx::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT barResult = 0;
  if (ToolBarMessage(msg, w, l, &barResult)) return barResult;
  if (msg == KeepOwnedAboveMessage()) {
    // The value in w picks the work: 2 for dialogs, otherwise whether the windows are raised after
    // an activation (1) or only put back in order (0). The message is posted by WM_ACTIVATE and
    // WM_WINDOWPOSCHANGED, so the work runs after the system has finished its own change.
    if (w == 2) KeepDialogsInFront();
    else KeepOwnedAbove(w != 0);
    return 0;
  }
  switch (msg) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT ccs = {};
      // No window list of the MDI client's (it lists only the documents
      // shown): the frame makes its own (AddWindowItems).
      ccs.hWindowMenu = nullptr;
      // UpdateMenu skips ids from this value up, so both places must keep the same number.
      ccs.idFirstChild = 0xFF00;
      // Clipped by its siblings: a pane sliding out lies over it.
      docks_.Init(m_hWnd);
      // The docks can ask for a layout through this even before the client below exists;
      // RecalcLayout checks for that.
      docks_.relayout = [this] { RecalcLayout(); };
      m_hWndMDIClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                          WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0,
                                          0, m_hWnd, reinterpret_cast<HMENU>(0xE900 - 1),
                                          ::GetModuleHandleW(nullptr), &ccs);
      // -1 makes window creation fail, and LoadFrame then returns false.
      if (!m_hWndMDIClient) return -1;
      mdiClient_ = m_hWndMDIClient;
      HINSTANCE inst = ::GetModuleHandleW(nullptr);
      // TCS_FOCUSNEVER leaves the keyboard focus in the document when a tab is clicked. The strip
      // starts hidden, and RecalcLayout shows it with the first document.
      m_docTabs = ::CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_CLIPSIBLINGS | TCS_FOCUSNEVER, 0, 0, 0,
                                    0, m_hWnd, nullptr, inst, nullptr);
      docList_ = ::CreateWindowExW(0, WC_BUTTONW, L"\u25BC", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, m_hWnd,
                                   reinterpret_cast<HMENU>(kDocListId), inst, nullptr);
      docClose_ = ::CreateWindowExW(0, WC_BUTTONW, L"\u00D7", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, m_hWnd,
                                    reinterpret_cast<HMENU>(kDocCloseId), inst, nullptr);
      for (HWND h : {m_docTabs, docList_, docClose_})
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
      // Last, so that OnCreate finds the docks, the client and the tab strip ready when it adds
      // panes and bars. Its result decides whether creation goes on.
      return OnCreate();
    }
    case WM_SIZE:
      // Done here because maximizing or restoring the frame also changes the grip width.
      LayoutStatusPanes();
      RecalcLayout();
      OnSize(LOWORD(l), HIWORD(l));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      // A look that follows the system takes its colours anew at each painting, so a changed
      // colour scheme shows at the next one.
      const LookPalette& look = FindLook(lookId_);
      COLORREF face = look.followsSystem ? ::GetSysColor(COLOR_BTNFACE) : look.face;
      COLORREF caption = look.followsSystem ? ::GetSysColor(COLOR_ACTIVECAPTION) : look.caption;
      COLORREF captionText = look.followsSystem ? ::GetSysColor(COLOR_CAPTIONTEXT) : look.captionText;
      COLORREF border = look.followsSystem ? ::GetSysColor(COLOR_BTNSHADOW) : look.border;
      HBRUSH faceBrush = ::CreateSolidBrush(face);
      ::FillRect(dc, &rc, faceBrush);
      ::DeleteObject(faceBrush);
      docks_.Paint(dc, face, caption, captionText, border);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area itself; erasing before it would only flicker.
      return 1;
    case WM_SETCURSOR: {
      POINT p;
      ::GetCursorPos(&p);
      ::ScreenToClient(m_hWnd, &p);
      // The same rectangle as the layout's, so that the hits meet the bars.
      DockResult r = CurrentDockLayout();
      // w is the window under the cursor; over a child window that child chooses the cursor.
      // HitSplitter answers 0 for none, otherwise the DockSide plus one: 1 and 2 move sideways, 3
      // and up move vertically.
      int hit = reinterpret_cast<HWND>(w) == m_hWnd ? layout_.HitSplitter(r, p.x, p.y) : 0;
      if (hit) {
        ::SetCursor(::LoadCursorW(nullptr, hit >= 3 ? IDC_SIZENS : IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
      docks_.OnFrameMouse(msg, w, l);
      return 0;
    case WM_LBUTTONDOWN: {
      // Pane captions, their buttons and the auto-hide strips first.
      if (docks_.OnFrameMouse(msg, w, l)) return 0;
      DockResult r = CurrentDockLayout();
      dragSplitter_ = layout_.HitSplitter(r, GET_X_LPARAM(l), GET_Y_LPARAM(l));
      if (dragSplitter_) {
        // The splitter keeps its place under the mouse while it moves.
        const Rect& bar = r.Split(static_cast<DockSide>(dragSplitter_ - 1));
        // For a bar at 200 grabbed at 203, grabX_ is 3; when the mouse reaches 253 the bar goes to
        // 250 and does not jump to the pointer. The capture below keeps the moves coming when the
        // mouse leaves the frame.
        grabX_ = GET_X_LPARAM(l) - bar.left;
        grabY_ = GET_Y_LPARAM(l) - bar.top;
        ::SetCapture(m_hWnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // While a splitter is dragged the docks do not see the moves.
      if (!dragSplitter_) docks_.OnFrameMouse(msg, w, l);
      if (dragSplitter_) {
        layout_.DragSplitter(static_cast<DockSide>(dragSplitter_ - 1), DockFrameRect(), GET_X_LPARAM(l) - grabX_,
                             GET_Y_LPARAM(l) - grabY_);
        RecalcLayout();
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragSplitter_) {
        dragSplitter_ = 0;
        ::ReleaseCapture();
      }
      return 0;
    case WM_COMMAND: {
      int id = LOWORD(w);
      HWND from = reinterpret_cast<HWND>(l);
      // Menus and accelerators send no window. What comes from a control must be sorted first,
      // because its high word can be a notification code.
      if (from && from != m_toolBar) {
        if (id == static_cast<int>(kDocCloseId)) {
          if (CMDIChildWnd* c = MDIGetActive()) ::SendMessageW(c->m_hWnd, WM_CLOSE, 0, 0);
          return 0;
        }
        if (id == static_cast<int>(kDocListId)) {
          HMENU m = ::CreatePopupMenu();
          // Numbers the entries in the order of children_. The choice comes back later as a
          // WM_COMMAND without a window and is resolved further below.
          UINT n = 0;
          for (CMDIChildWnd* c : children_)
            ::AppendMenuW(m, MF_STRING, kDocListFirst + n++, c->m_doc ? c->m_doc->GetTitle().c_str() : L"");
          RECT br;
          ::GetWindowRect(docList_, &br);
          ::TrackPopupMenu(m, TPM_RIGHTALIGN, br.right, br.bottom, 0, m_hWnd, nullptr);
          ::DestroyMenu(m);
          return 0;
        }
        // A toolbar combo box's choice runs its command; other
        // notifications of child controls are not commands.
        if (HIWORD(w) == CBN_SELENDOK && FindToolCombo(id) == from) {
          // The chosen item becomes the box's text before the command reads it.
          int sel = static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0));
          // The low two style bits hold the kind of combo box. Only the kind with an edit field
          // needs this, because its text is not yet the chosen item at this notification.
          if (sel >= 0 && (::GetWindowLongW(from, GWL_STYLE) & 3) == CBS_DROPDOWN) {
            std::wstring item(static_cast<size_t>(::SendMessageW(from, CB_GETLBTEXTLEN, sel, 0)) + 1, L'\0');
            ::SendMessageW(from, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(item.data()));
            ::SetWindowTextW(from, item.c_str());
          }
          if (!OnFrameCommand(id)) RouteCommand(id);
          return 0;
        }
        if (HIWORD(w) != 0 && HIWORD(w) != BN_CLICKED) return 0;
      }
      if (id >= static_cast<int>(kFirstWindowItem) && id < static_cast<int>(kFirstWindowItem + windowItems_.size())) {
        // The document listed at that place, while it is still open.
        CMDIChildWnd* c = windowItems_[static_cast<size_t>(id - static_cast<int>(kFirstWindowItem))];
        // The menu's list can be older than children_, so the pointer is only compared here and is
        // used after it was found.
        if (std::find(children_.begin(), children_.end(), c) != children_.end()) ActivateDocument(c);
        return 0;
      }
      if (id >= static_cast<int>(kDocListFirst) && id < static_cast<int>(kDocListFirst + children_.size())) {
        children_[static_cast<size_t>(id - static_cast<int>(kDocListFirst))]->Activate();
        return 0;
      }
      // Tried in this order, and the first that answers true ends the search. An id that nobody
      // takes goes on to Default.
      if (docks_.OnCommand(id) || OnFrameCommand(id) || RouteCommand(id)) return 0;
      break;
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->hwndFrom == m_docTabs && nm->code == NM_RCLICK && m_tabMenuId) {
        TCHITTESTINFO hit = {};
        ::GetCursorPos(&hit.pt);
        POINT screen = hit.pt;
        ::ScreenToClient(m_docTabs, &hit.pt);
        int tab = static_cast<int>(::SendMessageW(m_docTabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // The clicked document is activated before the menu opens, so that the menu's states and
        // commands apply to it.
        if (tab >= 0 && tab < static_cast<int>(children_.size())) children_[static_cast<size_t>(tab)]->Activate();
        ShowPopupMenu(m_tabMenuId, screen.x, screen.y, m_hWnd);
        return 1;
      }
      if (nm->hwndFrom == m_docTabs && nm->code == TCN_SELCHANGE) {
        int sel = static_cast<int>(::SendMessageW(m_docTabs, TCM_GETCURSEL, 0, 0));
        if (sel >= 0 && sel < static_cast<int>(children_.size())) children_[static_cast<size_t>(sel)]->Activate();
        return 0;
      }
      if (docks_.OnNotify(nm)) {
        // A click on a pane tab can bring a pane forward for the first time, and its dock may then
        // have to grow. Nothing is fitted while tabPress is set.
        for (CDockablePane* p : docks_.Panes())
          if (!docks_.tabPress && p->m_area && p->m_area->tabs == nm->hwndFrom && p->m_area->ActivePane() == p &&
              FitFirstShowing(p))
            RecalcLayout();
        return 0;
      }
      if (nm->code == TTN_GETDISPINFOW) {
        auto* di = reinterpret_cast<NMTTDISPINFOW*>(l);
        // Static because the tooltip reads the text after this handler has returned; the next
        // request overwrites it.
        static std::wstring tip;
        tip = ToolTipText(static_cast<int>(nm->idFrom));
        di->lpszText = tip.data();
        di->hinst = nullptr;
        return 0;
      }
      if (nm->code == TBN_HOTITEMCHANGE) {
        // Fly-by help: the hot button's prompt in the message pane.
        auto* hot = reinterpret_cast<NMTBHOTITEM*>(l);
        // When the mouse leaves the toolbar there is no hot button, and 0 brings back the idle
        // text.
        ShowPrompt((hot->dwFlags & HICF_LEAVING) ? 0 : hot->idNew);
        return 0;
      }
      // Bands that wrap or move to another row change the rebar's height, and everything below it
      // must move.
      if (nm->hwndFrom == m_rebar && nm->code == RBN_HEIGHTCHANGE) {
        RecalcLayout();
        return 0;
      }
      break;
    }
    case WM_SETTINGCHANGE: {
      // Only top-level windows hear of it: the panes and their children too.
      MSG fwd = {};
      fwd.wParam = w;
      fwd.lParam = l;
      ::EnumChildWindows(m_hWnd, ForwardSettingChange, reinterpret_cast<LPARAM>(&fwd));
      break;
    }
    case WM_INITMENUPOPUP:
      if (CWinAppEx* app = AfxGetApp()) app->UpdateRecentFileMenu(reinterpret_cast<HMENU>(w));
      AddWindowItems(reinterpret_cast<HMENU>(w));
      UpdateMenu(reinterpret_cast<HMENU>(w));
      // The pane list first, so that a short menu knows its items.
      docks_.AddViewItems(reinterpret_cast<HMENU>(w));
      // The high word is set for the window's system menu, which is left as it is.
      if (!HIWORD(l)) PersonaliseMenu(reinterpret_cast<HMENU>(w));
      break;
    case WM_MENUSELECT: {
      // Fly-by help: the command's prompt in the message pane.
      UINT id = LOWORD(w);
      // This pair of values tells that the menu has closed. Popups and separators have no prompt
      // and clear the pane instead.
      if (HIWORD(w) == 0xFFFF && l == 0)
        ShowPrompt(0);  // the menu closed
      else
        SetStatusText(0, (HIWORD(w) & (MF_POPUP | MF_SEPARATOR)) ? std::wstring() : Line(LoadStr(id), 0));
      break;
    }
    case WM_ACTIVATE:
      // Activated, the frame is raised on the screen over its own windows.
      if (LOWORD(w) != WA_INACTIVE) ::PostMessageW(m_hWnd, KeepOwnedAboveMessage(), 1, 0);
      break;
    case WM_WINDOWPOSCHANGED:
      // Moved in the order of windows: its own windows go back above it.
      if (!(reinterpret_cast<const WINDOWPOS*>(l)->flags & SWP_NOZORDER))
        ::PostMessageW(m_hWnd, KeepOwnedAboveMessage(), 0, 0);
      break;
    case WM_ENABLE:
      // A modal dialog disables the frame: its floating panes and toolbars
      // go with it, so that a click on one neither reaches it nor takes the
      // keys away from the dialog.
      EnableFloatingWindows(w != FALSE);
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      // Destroyed with the frame and set to null, so that no stale handle stays behind. The quit
      // message then ends the thread's message loop.
      if (stackHelper_) ::DestroyWindow(stackHelper_);
      stackHelper_ = nullptr;
      ::PostQuitMessage(0);
      break;
    default:
      break;
  }
  return Default(msg, w, l);
}

}  // namespace zfw
