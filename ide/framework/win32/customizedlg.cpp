/*
 * Runs a modeless dialog in which commands are dragged onto toolbars, toolbars are managed and two
 * menu options are set. ShowCustomizeDialog resets the shared g_dlg, stores the frame and creates
 * an empty dialog; WM_INITDIALOG then has Build make and fill the controls. Proc turns later input
 * into calls on the frame, which take effect at once, so closing the dialog neither applies nor
 * undoes anything. Because all state sits in g_dlg, one dialog can be open at a time. WM_NCDESTROY
 * ends the customising mode.
 */
#include "ide/framework/win32/customizedlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {

struct Category {
  std::wstring name;
  std::vector<int> commands;
};

// One instance serves the process. ShowCustomizeDialog replaces it whole before opening; a
// non-null dlg is the test for an open dialog.
struct DialogState {
  CMDIFrameWndEx* frame = nullptr;
  HWND dlg = nullptr;
  // Control handles by tab index: 0 commands, 1 toolbars, 2 options. The controls are children of
  // the dialog, siblings of the tab control, so ShowPage has to show and hide them itself.
  std::vector<std::vector<HWND>> pages;
  std::vector<Category> categories;
  HIMAGELIST commandImages = nullptr;
  // The list view's own procedure, kept when CommandListProc replaces it; messages not handled
  // there go on to it.
  WNDPROC listProc = nullptr;
  // Set while FillToolBars changes rows, so that the LVN_ITEMCHANGED notices it causes are not
  // taken for the user's clicks on check boxes.
  bool filling = false;
  // A command being dragged out of the list.
  int dragCommand = 0;
  // The press in the list's client coordinates; leaving it by more than 4 pixels on either axis
  // makes the press a drag.
  POINT downAt = {};
  bool dragging = false;
} g_dlg;

// Reduces a menu text to its bare name. "新建(&N)...\tCtrl+N" loses the part from the tab, then the
// four characters "(&N)", then the trailing dots, and gives "新建". Categories also compares these
// names to merge menus.
std::wstring Plain(std::wstring t) {
  size_t tab = t.find(L'\t');
  if (tab != std::wstring::npos) t.resize(tab);
  size_t open = t.find(L"(&");
  if (open != std::wstring::npos && open + 3 < t.size() && t[open + 3] == L')') t.erase(open, 4);
  std::wstring out;
  for (size_t i = 0; i < t.size(); ++i) {
    // The mark is skipped and the character after it kept, so "&&" gives one '&'. A '&' at the
    // very end has nothing after it and stays.
    if (t[i] == L'&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  while (!out.empty() && (out.back() == L'.' || out.back() == L' ')) out.pop_back();
  return out;
}

// The texts of the commands as their menus show them.
std::wstring& TextOf(int command) {
  // Kept for the life of the process, so a text found once serves later openings too. A lookup of
  // an unknown command adds an empty entry, which may move the vector: use the returned reference
  // before asking for another command.
  static std::vector<std::pair<int, std::wstring>> texts;
  for (auto& t : texts)
    if (t.first == command) return t.second;
  texts.push_back({command, std::wstring()});
  return texts.back().second;
}

// Walks a menu depth first and appends its command ids in menu order, each once. The depth limit
// bounds the recursion: called with 0, it goes down to submenus at depth 8 and ignores deeper
// ones.
void Collect(HMENU menu, std::vector<int>& out, int depth) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      if (depth < 8) Collect(sub, out, depth + 1);
      continue;
    }
    UINT id = ::GetMenuItemID(menu, i);
    // Separators give id 0, and -1 means the item has no id. The other ranges are kept out of the
    // list as well.
    if (id == 0 || id == static_cast<UINT>(-1) || id >= 0xFF00 || (id >= 57616 && id <= 57631)) continue;
    if (id == CMDIFrameWndEx::kExpandMenuCommand) continue;
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
    // The first non-empty text wins when a command stands in several menus. The test has already
    // made the entry, so the assignment finds it again and the vector does not grow.
    if (TextOf(static_cast<int>(id)).empty()) TextOf(static_cast<int>(id)) = Plain(text);
    bool have = false;
    for (int c : out) have |= c == static_cast<int>(id);
    if (!have) out.push_back(static_cast<int>(id));
  }
}

// Categories: the top-level menus of the frame's menu bars, in order, then
// every command together.
std::vector<Category> Categories(CMDIFrameWndEx& f) {
  std::vector<Category> cats;
  // The default menu comes first, so its top-level menus lead the category list; the templates'
  // menus extend those categories or add new ones after them.
  std::vector<HMENU> bars = {f.m_defaultMenu};
  for (const auto& t : f.m_templates)
    if (t->m_menu) bars.push_back(t->m_menu);
  Category all{L"所有命令", {}};
  for (HMENU bar : bars) {
    int n = bar ? ::GetMenuItemCount(bar) : 0;
    for (int i = 0; i < n; ++i) {
      HMENU sub = ::GetSubMenu(bar, i);
      if (!sub) continue;
      wchar_t text[128] = {};
      ::GetMenuStringW(bar, static_cast<UINT>(i), text, 127, MF_BYPOSITION);
      std::wstring name = Plain(text);
      // Menus with the same plain name in several bars share one category, and Collect leaves out
      // the commands it already holds.
      Category* cat = nullptr;
      for (Category& c : cats)
        if (c.name == name) cat = &c;
      if (!cat) {
        cats.push_back({name, {}});
        // Taken after push_back, because growth may move the elements and leave an earlier pointer
        // dangling.
        cat = &cats.back();
      }
      Collect(sub, cat->commands, 0);
      Collect(sub, all.commands, 0);
    }
  }
  // The combo boxes stand in for their commands: under the category named
  // as their toolbar, and among all commands.
  for (const auto& band : f.ToolBars())
    for (const auto& spec : band.comboSpecs) {
      // A combo box whose toolbar title matches no menu name appears just among all commands.
      for (Category& c : cats)
        if (c.name == band.title) c.commands.push_back(spec.command);
      all.commands.push_back(spec.command);
    }
  // Appended last, so it ends the list. The order of this vector is also the order of the list
  // box, whose selection index FillCommands uses directly.
  cats.push_back(all);
  return cats;
}

// A combo box is named by its tip, or by its number without one: command 1234 with no tip gives
// "1234 [组合框]". Other commands use their menu text and fall back to the tip.
std::wstring CommandLabel(CMDIFrameWndEx& f, int command) {
  if (f.ComboSpec(command)) {
    std::wstring tip = f.ToolTipText(command);
    return (tip.empty() ? std::to_wstring(command) : tip) + L" [组合框]";
  }
  std::wstring t = TextOf(command);
  return t.empty() ? f.ToolTipText(command) : t;
}

// Rebuilds the rows and their pictures for the selected category. Each row carries its command id
// in lParam, which is where CommandListProc gets the command to drag.
void FillCommands() {
  HWND list = ::GetDlgItem(g_dlg.dlg, kCustomizeCommands);
  ListView_DeleteAllItems(list);
  int sel = ListBox_GetCurSel(::GetDlgItem(g_dlg.dlg, kCustomizeCategories));
  // With no selection the list box answers -1, and the command list stays empty.
  if (sel < 0 || sel >= static_cast<int>(g_dlg.categories.size())) return;
  // Emptied after the rows are gone, so no row refers to a removed picture. Without this the image
  // list would grow at every change of category.
  ImageList_RemoveAll(g_dlg.commandImages);
  int row = 0;
  for (int command : g_dlg.categories[static_cast<size_t>(sel)].commands) {
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE};
    item.iItem = row++;
    std::wstring label = CommandLabel(*g_dlg.frame, command);
    // Points into label, which lives until the end of this pass; the list view copies the text on
    // insertion.
    item.pszText = label.data();
    item.lParam = command;
    // Stays for combo boxes and for commands without a picture; otherwise the row would show
    // picture 0.
    item.iImage = I_IMAGENONE;
    HIMAGELIST from = nullptr;
    int image = -1;
    if (!g_dlg.frame->ComboSpec(command) && g_dlg.frame->CommandImage(command, &from, &image)) {
      // The picture goes through an icon because it moves between two image lists.
      // ImageList_AddIcon copies it and returns the new index, so the icon is destroyed here.
      HICON icon = ::ImageList_GetIcon(from, image, ILD_NORMAL);
      item.iImage = ::ImageList_AddIcon(g_dlg.commandImages, icon);
      ::DestroyIcon(icon);
    }
    ListView_InsertItem(list, &item);
  }
}

// Fills the toolbar list and selects the row of the given window id, or the first row if that id
// has none. Notices are ignored meanwhile, so a caller that changes the selection must call
// UpdateButtons afterwards.
void FillToolBars(UINT select) {
  HWND list = ::GetDlgItem(g_dlg.dlg, kCustomizeToolBars);
  g_dlg.filling = true;
  ListView_DeleteAllItems(list);
  int i = 0, selected = 0;
  for (const auto& band : g_dlg.frame->ToolBars()) {
    if (band.menu) continue;  // the menu bar is always shown
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM};
    item.iItem = i;
    std::wstring title = band.title;
    item.pszText = title.data();
    // Rows are tied to bars by window id, not by position: the menu bar is left out, so row
    // numbers and indexes into ToolBars() can differ.
    item.lParam = static_cast<LPARAM>(band.windowId);
    ListView_InsertItem(list, &item);
    // The check box belongs to the row's state, so it can be set once the row exists.
    ListView_SetCheckState(list, i, g_dlg.frame->IsToolBarVisible(band.windowId));
    if (band.windowId == select) selected = i;
    ++i;
  }
  ListView_SetItemState(list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, selected, FALSE);
  g_dlg.filling = false;
}

// Returns null with no row selected. The handlers copy the window id out before they change the
// bars, and do not use the pointer after that.
const CMDIFrameWndEx::ToolBarBand* SelectedBar() {
  HWND list = ::GetDlgItem(g_dlg.dlg, kCustomizeToolBars);
  int sel = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (sel < 0) return nullptr;
  LVITEMW item = {LVIF_PARAM};
  item.iItem = sel;
  ListView_GetItem(list, &item);
  return g_dlg.frame->FindToolBar(static_cast<UINT>(item.lParam));
}

// Rename and delete are for the user's own bars, reset for the others; with no selection all three
// are off. The delay option needs the basic menus switched on.
void UpdateButtons() {
  const CMDIFrameWndEx::ToolBarBand* band = SelectedBar();
  bool user = band && band->user;
  ::EnableWindow(::GetDlgItem(g_dlg.dlg, kCustomizeRename), user);
  ::EnableWindow(::GetDlgItem(g_dlg.dlg, kCustomizeDelete), user);
  ::EnableWindow(::GetDlgItem(g_dlg.dlg, kCustomizeReset), band && !user);
  std::vector<UINT> ids;
  for (const auto& b : g_dlg.frame->ToolBars()) ids.push_back(b.windowId);
  // NextUserToolBarId takes the ids in use as unsigned values; an answer of 0 switches the New
  // button off.
  std::vector<unsigned> taken(ids.begin(), ids.end());
  ::EnableWindow(::GetDlgItem(g_dlg.dlg, kCustomizeNew), NextUserToolBarId(taken) != 0);
  bool basic = g_dlg.frame->m_basicCommands.enabled;
  ::EnableWindow(::GetDlgItem(g_dlg.dlg, kCustomizeMenuDelay), basic);
}

// Setting the tab by message sends no TCN_SELCHANGE, so this can serve both Build and the handler
// of that notice without calling itself.
void ShowPage(int page) {
  for (size_t p = 0; p < g_dlg.pages.size(); ++p)
    for (HWND h : g_dlg.pages[p]) ::ShowWindow(h, static_cast<int>(p) == page ? SW_SHOW : SW_HIDE);
  TabCtrl_SetCurSel(::GetDlgItem(g_dlg.dlg, kCustomizeTabs), page);
}

// The command list: a press on a command and a move out of the list drags
// it; the release over a toolbar puts the command there.
LRESULT CALLBACK CommandListProc(HWND list, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // The press is not passed on to the list view, so focus and selection are set here by hand.
    // The capture brings the later moves and the release here even outside the list.
    case WM_LBUTTONDOWN: {
      LVHITTESTINFO hit = {};
      hit.pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      int row = ListView_HitTest(list, &hit);
      ::SetFocus(list);
      if (row < 0) return 0;
      ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      LVITEMW item = {LVIF_PARAM};
      item.iItem = row;
      ListView_GetItem(list, &item);
      // 0 stands for no press in progress; Collect leaves out id 0, so a menu command cannot be
      // mistaken for it.
      g_dlg.dragCommand = static_cast<int>(item.lParam);
      g_dlg.downAt = hit.pt;
      g_dlg.dragging = false;
      ::SetCapture(list);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (g_dlg.dragCommand && ::GetCapture() == list) {
        POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Once set, this stays set until the release, so a drag that comes back to its start is
        // still a drag.
        if (std::abs(p.x - g_dlg.downAt.x) > 4 || std::abs(p.y - g_dlg.downAt.y) > 4) g_dlg.dragging = true;
        if (g_dlg.dragging) ::SetCursor(::LoadCursorW(nullptr, IDC_UPARROW));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (g_dlg.dragCommand) {
        int command = g_dlg.dragCommand;
        bool dragging = g_dlg.dragging;
        // Cleared before the capture is released and the command dropped, so that messages caused
        // by those calls find no drag in progress.
        g_dlg.dragCommand = 0;
        g_dlg.dragging = false;
        if (::GetCapture() == list) ::ReleaseCapture();
        POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Measured again because the release can arrive with no move before it. From x 10 to 15 is
        // 5 pixels and a drag; to 14 is 4 and still a click.
        if (std::abs(p.x - g_dlg.downAt.x) > 4 || std::abs(p.y - g_dlg.downAt.y) > 4) dragging = true;
        if (dragging) {
          ::ClientToScreen(list, &p);
          g_dlg.frame->DropCommandAt(command, p);
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return ::CallWindowProcW(g_dlg.listProc, list, msg, w, l);
}

// Takes position and size in dialog units, so the layout scales with the dialog's font. A window
// made this way does not take over that font and has to be sent it. Labels that nothing looks up
// have id -1.
HWND Make(HWND dlg, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int cx, int cy, int id,
          DWORD ex = 0) {
  RECT r = {x, y, x + cx, y + cy};
  ::MapDialogRect(dlg, &r);
  HWND h = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(h, WM_SETFONT, ::SendMessageW(dlg, WM_GETFONT, 0, 0), 0);
  return h;
}

void Build(HWND dlg) {
  // Set before CreateDialogIndirectParamW has returned, because WM_INITDIALOG runs inside that
  // call and the fill functions below find their controls through it.
  g_dlg.dlg = dlg;
  HWND tabs = Make(dlg, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, 7, 7, 306, 176, kCustomizeTabs);
  const wchar_t* names[] = {L"命令(&C)", L"工具栏(&B)", L"选项(&O)"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item = {TCIF_TEXT};
    item.pszText = const_cast<wchar_t*>(names[i]);
    TabCtrl_InsertItem(tabs, i, &item);
  }
  // Sized once: the references to single pages taken below would dangle if the vector grew later.
  g_dlg.pages.assign(3, {});
  auto& commands = g_dlg.pages[0];
  commands.push_back(Make(dlg, WC_STATICW, L"类别(&G):", 0, 14, 26, 100, 8, -1));
  commands.push_back(Make(dlg, WC_LISTBOXW, L"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          14, 36, 100, 140, kCustomizeCategories));
  commands.push_back(Make(dlg, WC_STATICW, L"命令(&D):", 0, 122, 26, 184, 8, -1));
  HWND list = Make(dlg, WC_LISTVIEWW, L"",
                   WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 122,
                   36, 184, 116, kCustomizeCommands);
  commands.push_back(list);
  commands.push_back(Make(dlg, WC_STATICW, L"把命令拖到工具栏上即添加一个按钮;本窗口打开时,把按钮拖离工具栏即删除它。", 0, 122,
                          156, 184, 22, -1));
  auto& bars = g_dlg.pages[1];
  bars.push_back(Make(dlg, WC_STATICW, L"工具栏(&A):", 0, 14, 26, 200, 8, -1));
  HWND barList = Make(dlg, WC_LISTVIEWW, L"",
                      WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                          LVS_EDITLABELS,
                      14, 36, 200, 140, kCustomizeToolBars);
  bars.push_back(barList);
  bars.push_back(Make(dlg, WC_BUTTONW, L"新建(&N)...", WS_TABSTOP | BS_PUSHBUTTON, 222, 36, 84, 14, kCustomizeNew));
  bars.push_back(Make(dlg, WC_BUTTONW, L"重命名(&M)...", WS_TABSTOP | BS_PUSHBUTTON, 222, 54, 84, 14, kCustomizeRename));
  bars.push_back(Make(dlg, WC_BUTTONW, L"删除(&D)", WS_TABSTOP | BS_PUSHBUTTON, 222, 72, 84, 14, kCustomizeDelete));
  bars.push_back(Make(dlg, WC_BUTTONW, L"重置(&R)", WS_TABSTOP | BS_PUSHBUTTON, 222, 90, 84, 14, kCustomizeReset));
  auto& options = g_dlg.pages[2];
  options.push_back(Make(dlg, WC_BUTTONW, L"个性化菜单", BS_GROUPBOX, 14, 28, 292, 52, -1));
  options.push_back(Make(dlg, WC_BUTTONW, L"菜单中首先显示最近使用的命令(&N)", WS_TABSTOP | BS_AUTOCHECKBOX, 22, 42,
                         276, 10, kCustomizeBasicMenus));
  options.push_back(Make(dlg, WC_BUTTONW, L"在短暂延迟后显示全部菜单(&U)", WS_TABSTOP | BS_AUTOCHECKBOX, 34, 58, 264, 10,
                         kCustomizeMenuDelay));
  // Belongs to no page, so it stays visible whichever tab is chosen. Its id is one of the two on
  // which Proc closes the dialog.
  Make(dlg, WC_BUTTONW, L"关闭", WS_TABSTOP | BS_DEFPUSHBUTTON, 256, 189, 57, 14, IDCANCEL);
  // Lifts the page controls above the tab control, which was made first and clips its siblings; so
  // it does not paint over them.
  for (auto& page : g_dlg.pages)
    for (HWND h : page) ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  RECT lr;
  ::GetClientRect(list, &lr);
  LVCOLUMNW col = {LVCF_WIDTH};
  // Leaves room for a vertical scroll bar, so that its appearance does not bring a horizontal one
  // with it.
  col.cx = lr.right - ::GetSystemMetrics(SM_CXVSCROLL) - 2;
  ListView_InsertColumn(list, 0, &col);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  // Pictures are copied from the frame's image lists, so the size of the first toolbar's list is
  // taken; 16 by 15 serves when there is no bar or no list.
  int cx = 16, cy = 15;
  if (!g_dlg.frame->ToolBars().empty())
    if (HIMAGELIST first = reinterpret_cast<HIMAGELIST>(
            ::SendMessageW(g_dlg.frame->ToolBars()[0].hwnd, TB_GETIMAGELIST, 0, 0)))
      ::ImageList_GetIconSize(first, &cx, &cy);
  g_dlg.commandImages = ::ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, 16, 16);
  ListView_SetImageList(list, g_dlg.commandImages, LVSIL_SMALL);
  g_dlg.listProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommandListProc)));

  ::GetClientRect(barList, &lr);
  col.cx = lr.right - ::GetSystemMetrics(SM_CXVSCROLL) - 2;
  ListView_InsertColumn(barList, 0, &col);
  // Must be set before FillToolBars, which sets the check boxes this style creates.
  ListView_SetExtendedListViewStyle(barList, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);

  g_dlg.categories = Categories(*g_dlg.frame);
  HWND cats = ::GetDlgItem(dlg, kCustomizeCategories);
  for (const Category& c : g_dlg.categories) ListBox_AddString(cats, c.name.c_str());
  ListBox_SetCurSel(cats, 0);
  FillCommands();
  // If the first bar is the menu bar it has no row, and FillToolBars falls back to the first row.
  FillToolBars(g_dlg.frame->ToolBars().empty() ? 0 : g_dlg.frame->ToolBars()[0].windowId);
  Button_SetCheck(::GetDlgItem(dlg, kCustomizeBasicMenus), g_dlg.frame->m_basicCommands.enabled);
  Button_SetCheck(::GetDlgItem(dlg, kCustomizeMenuDelay), g_dlg.frame->m_menuDelayExpand);
  UpdateButtons();
  // Also hides the controls of the other two pages, since Make creates every control visible.
  ShowPage(1);
}

// Clean-up is left to Destroyed, so closing here and being destroyed with the frame end the same
// way.
void Close() {
  if (g_dlg.dlg) ::DestroyWindow(g_dlg.dlg);
}

// The dialog is gone (closed, or destroyed with the frame): customising ends.
void Destroyed(HWND dlg) {
  if (g_dlg.dlg != dlg) return;
  g_dlg.frame->m_customizing = false;
  g_dlg.dlg = nullptr;
  if (g_dlg.commandImages) ::ImageList_Destroy(g_dlg.commandImages);
  g_dlg.commandImages = nullptr;
  g_dlg.pages.clear();
}

// TRUE means handled. A notice that needs an answer gets it through DWLP_MSGRESULT, since the
// return value of a dialog procedure does not carry it.
INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      Build(dlg);
      CentreDialog(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDCANCEL:
        case IDOK:
          Close();
          return TRUE;
        case kCustomizeCategories:
          if (HIWORD(w) == LBN_SELCHANGE) FillCommands();
          return TRUE;
        case kCustomizeNew: {
          std::vector<std::u16string> titles;
          for (const auto& b : g_dlg.frame->ToolBars()) titles.push_back(U(b.title));
          // The new title is derived from those in use. If no bar is made the list stays as it is;
          // otherwise the new bar is selected and the dialog brought back to the front.
          if (HWND tb = g_dlg.frame->CreateUserToolBar(W(NewUserToolBarTitle(titles)))) {
            FillToolBars(g_dlg.frame->ToolBarOf(tb)->windowId);
            ::SetForegroundWindow(dlg);
          }
          UpdateButtons();
          return TRUE;
        }
        case kCustomizeRename: {
          HWND list = ::GetDlgItem(dlg, kCustomizeToolBars);
          int sel = ListView_GetNextItem(list, -1, LVNI_SELECTED);
          if (sel >= 0) {
            ::SetFocus(list);
            // The list must have the focus before a label can be edited. The new name reaches the
            // frame later, with LVN_ENDLABELEDITW.
            ListView_EditLabel(list, sel);
          }
          return TRUE;
        }
        case kCustomizeDelete:
          if (const auto* band = SelectedBar()) {
            UINT id = band->windowId;
            g_dlg.frame->DeleteUserToolBar(id);
            FillToolBars(g_dlg.frame->ToolBars().empty() ? 0 : g_dlg.frame->ToolBars()[0].windowId);
            UpdateButtons();
          }
          return TRUE;
        case kCustomizeReset:
          if (const auto* band = SelectedBar()) {
            UINT id = band->windowId;
            g_dlg.frame->ResetToolBar(id);
            FillToolBars(id);
          }
          return TRUE;
        case kCustomizeBasicMenus:
          g_dlg.frame->m_basicCommands.enabled = Button_GetCheck(::GetDlgItem(dlg, kCustomizeBasicMenus)) != 0;
          UpdateButtons();
          return TRUE;
        case kCustomizeMenuDelay:
          g_dlg.frame->m_menuDelayExpand = Button_GetCheck(::GetDlgItem(dlg, kCustomizeMenuDelay)) != 0;
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->idFrom == static_cast<UINT_PTR>(kCustomizeTabs) && nm->code == TCN_SELCHANGE) {
        ShowPage(TabCtrl_GetCurSel(nm->hwndFrom));
        return TRUE;
      }
      if (nm->idFrom == static_cast<UINT_PTR>(kCustomizeToolBars)) {
        if (nm->code == LVN_ITEMCHANGED && !g_dlg.filling) {
          auto* change = reinterpret_cast<NMLISTVIEW*>(l);
          // This notice also comes for selection and focus. Only a change in the state image bits
          // is a click on the check box: 0x1000 to 0x2000 differs there, while a mere selection
          // leaves those bits equal.
          if ((change->uChanged & LVIF_STATE) &&
              ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) && change->iItem >= 0) {
            LVITEMW item = {LVIF_PARAM};
            item.iItem = change->iItem;
            ListView_GetItem(nm->hwndFrom, &item);
            g_dlg.frame->ShowToolBar(static_cast<UINT>(item.lParam),
                                     ListView_GetCheckState(nm->hwndFrom, change->iItem) != 0);
          }
          UpdateButtons();
          return TRUE;
        }
        if (nm->code == LVN_BEGINLABELEDITW) {
          // An answer of TRUE forbids the edit, so only the user's own bars can be renamed, also
          // when editing starts from a click on the label.
          const auto* band = SelectedBar();
          ::SetWindowLongPtrW(dlg, DWLP_MSGRESULT, band && band->user ? FALSE : TRUE);
          return TRUE;
        }
        if (nm->code == LVN_ENDLABELEDITW) {
          auto* edit = reinterpret_cast<NMLVDISPINFOW*>(l);
          // The text is null when the edit was cancelled. That and an empty name are answered with
          // FALSE, which keeps the old label.
          bool ok = edit->item.pszText && *edit->item.pszText;
          if (ok) {
            LVITEMW item = {LVIF_PARAM};
            item.iItem = edit->item.iItem;
            ListView_GetItem(nm->hwndFrom, &item);
            g_dlg.frame->RenameToolBar(static_cast<UINT>(item.lParam), edit->item.pszText);
          }
          ::SetWindowLongPtrW(dlg, DWLP_MSGRESULT, ok ? TRUE : FALSE);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_NCDESTROY:
      Destroyed(dlg);
      return FALSE;
    default:
      return FALSE;
  }
}

// An empty dialog template: the controls are made in WM_INITDIALOG.
std::vector<WORD> Template() {
  // Lays out a DLGTEMPLATE word by word: style, extended style, item count, position and size,
  // menu, class, title, font. The order is fixed by the format, and each DWORD goes in low word
  // first.
  std::vector<WORD> t;
  auto dword = [&t](DWORD d) {
    t.push_back(LOWORD(d));
    t.push_back(HIWORD(d));
  };
  auto text = [&t](const wchar_t* s) {
    for (; *s; ++s) t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  dword(0);
  t.push_back(0);  // no items
  t.push_back(0);  // x, y, cx, cy
  t.push_back(0);
  t.push_back(320);
  t.push_back(210);
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  text(L"自定义");
  // The font's size and face are read because the style contains DS_SETFONT; the two must be added
  // or removed together.
  t.push_back(9);
  text(L"MS Shell Dlg");
  return t;
}

}  // namespace

// Null while no dialog is open.
HWND CustomizeDialog() { return g_dlg.dlg; }

HWND ShowCustomizeDialog(CMDIFrameWndEx& frame) {
  if (g_dlg.dlg) {
    ::SetForegroundWindow(g_dlg.dlg);
    return g_dlg.dlg;
  }
  // State and frame must be in place before the window is created, because Build reads them during
  // the creation call. Nothing of the previous opening remains.
  g_dlg = DialogState{};
  g_dlg.frame = &frame;
  frame.m_customizing = true;
  std::vector<WORD> t = Template();
  HWND dlg = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                          frame.m_hWnd, Proc, 0);
  if (!dlg) {
    // Without a window there is no WM_NCDESTROY to end the mode, so it is ended here.
    frame.m_customizing = false;
    return nullptr;
  }
  return dlg;
}

}  // namespace zfw
