// The test hook's verbs that act as a person does: a menu opened by the path
// of its item texts (a missing or greyed item fails the step), keys and
// characters typed through the system's input, and clicks and drags of the
// mouse at the place of a panel row, a tree item or a dialog control. Each
// verb is one row of a table: its name, the shape of its arguments and its
// handler. A failed step writes a line starting with "FAIL " to the log.
//
//   menu TEXT>TEXT>...              the main menu bar's item by its texts ('&' and the
//                                   key after a tab ignored), chosen as a click would
//   keys KEY [KEY...]               e.g. ctrl+s, ctrl+shift+z, f5, return, escape, delete, a
//   type TEXT                       characters typed into the focused window
//   click|dblclick|rclick WHERE [ctrl] [shift]
//   drag WHERE WHERE [ctrl]         press at the first place, move, release at the second
//     WHERE: toolbox:NAME (a Toolbox row; '_' for blanks), canvas:X,Y (dialog units of the
//            open dialog editor), control:IDNAME (the centre of that dialog control),
//            tree:NAME (a resource tree item by its label or the name before the
//            language), grid:ROW (the value of a Properties row; '_' for blanks),
//            gridbutton:ROW (the "..." or drop-down button of the current row),
//            dialog:ID (a control of the modal dialog),
//            search:PANEL (the search box of the Resources or Properties panel),
//            caption:PANEL (a docked panel's caption), frame:PANEL (its floating frame's title bar),
//            band:PANEL.SIDE (inside a docked panel near its left, top, right or bottom edge),
//            text:N (character N of the Plain Text view, where a click puts the caret before it),
//            edtool:ID (a button of the dialog editor's toolbar by its command; greyed fails)
//   dump-toolbox FILE               the Toolbox rows: "> " selected, "* " hot
//   dump-search FILE                the panels' search boxes: text, filter, grey cue, limit
//   expect-shown PANEL yes|no       a panel (by its command id) is on the screen or not
//   record-opens on | dump-opens FILE   web and mail addresses the program would open
//   caption maximize|restore|close  the caption's buttons | expect-zoomed yes|no
#include "dlgsmith/windows/hooks/userhook.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/windows/dialogeditor/dialogeditor.h"
#include "dlgsmith/windows/editors/contentwindow.h"
#include "dlgsmith/windows/editors/tablewindow.h"
#include "dlgsmith/windows/editors/textwindow.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/hooks/dialoghook.h"
#include "dlgsmith/windows/kit/menupainter.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/hooks/testhook.h"
#include "dlgsmith/windows/mainwindow/toolbox.h"
#include "port/fs.h"
#include "port/port.h"
#include "port/testhook/verbs.h"

namespace dlg {

namespace {

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string Blanks(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

std::string Narrow(const std::wstring& s) { return port::ToUtf8(std::u16string(s.begin(), s.end())); }
std::wstring Wide(const std::string& s) {
  const std::u16string u = port::FromUtf8(s);
  return std::wstring(u.begin(), u.end());
}

// A step whose condition may still come true (a window that is being
// placed, a box that is closing) is tried again until it does; the limit is
// for a condition that never comes, wide enough for a loaded machine.
constexpr DWORD kPatience = 20000;
DWORD g_firstTry = 0;
bool g_retry = false;

bool Fail(std::string& log, const std::string& why) {
  if (g_firstTry && GetTickCount() - g_firstTry < kPatience) {
    g_retry = true;
    return false;
  }
  log += "FAIL " + why + "\n";
  return false;
}

// An item's text as the program stores it (owner-drawn items keep theirs
// in the painter's record).
std::u16string RawItemText(HMENU menu, int position, ULONG_PTR data) {
  std::wstring text;
  if (!kit::MenuRecordText(data, text)) {
    wchar_t buffer[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), buffer, 256, MF_BYPOSITION);
    text = buffer;
  }
  return std::u16string(text.begin(), text.end());
}

std::string ItemList(HMENU menu) {
  std::string out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    const std::string t = port::ToUtf8(testhook::PlainMenuText(RawItemText(menu, i, info.dwItemData)));
    if (!t.empty()) out += (out.empty() ? "" : "|") + t;
  }
  return out;
}

// ---- menus

bool RunMenu(const std::string& rest, std::string& log) {
  MainWindow* main = GetMainWindow();
  HWND window = main->Handle();
  if (!IsWindowEnabled(window)) return Fail(log, "menu " + rest + ": the main window is disabled");
  HMENU menu = GetMenu(window);
  std::vector<std::string> path;
  for (size_t at = 0; at <= rest.size();) {
    size_t bar = rest.find('>', at);
    if (bar == std::string::npos) bar = rest.size();
    path.push_back(rest.substr(at, bar - at));
    at = bar + 1;
  }
  for (size_t level = 0; level < path.size(); ++level) {
    if (!menu) return Fail(log, "menu " + rest + ": no menu at " + path[level]);
    if (level > 0) SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    int found = -1;
    MENUITEMINFOW info{};
    for (int i = 0; i < GetMenuItemCount(menu) && found < 0; ++i) {
      info = MENUITEMINFOW{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_DATA | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
      GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
      if (!(info.fType & MFT_SEPARATOR) &&
          testhook::MenuTextMatches(RawItemText(menu, i, info.dwItemData), port::FromUtf8(path[level])))
        found = i;
    }
    if (found < 0) return Fail(log, "menu " + rest + ": no item '" + path[level] + "' among " + ItemList(menu));
    if (info.fState & MFS_DISABLED) return Fail(log, "menu " + rest + ": '" + path[level] + "' is greyed");
    if (level + 1 < path.size()) {
      menu = info.hSubMenu;
      continue;
    }
    if (info.hSubMenu) return Fail(log, "menu " + rest + ": '" + path[level] + "' opens a submenu");
    // The menu closes, then its command arrives.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(info.wID, 0), 0);
  }
  return true;
}

// ---- keys

void AddKey(std::vector<INPUT>& inputs, WORD key, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  inputs.push_back(in);
}

bool RunKeys(const std::string& rest, std::string& log) {
  // Key names as every test hook reads them ("ctrl+shift+z", "return", "f5").
  std::vector<testhook::KeyChord> chords;
  if (!testhook::ParseKeyChords(port::FromUtf8(rest), chords)) return Fail(log, "keys: unknown key in " + rest);
  std::vector<INPUT> inputs;
  for (const testhook::KeyChord& chord : chords) {
    std::vector<WORD> held;
    if (chord.ctrl) held.push_back(VK_CONTROL);
    if (chord.shift) held.push_back(VK_SHIFT);
    if (chord.alt) held.push_back(VK_MENU);
    for (WORD h : held) AddKey(inputs, h, false);
    AddKey(inputs, static_cast<WORD>(chord.vk), false);
    AddKey(inputs, static_cast<WORD>(chord.vk), true);
    for (auto it = held.rbegin(); it != held.rend(); ++it) AddKey(inputs, *it, true);
  }
  SetForegroundWindow(GetLastActivePopup(GetMainWindow()->Handle()));
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return true;
}

bool RunType(const std::string& rest, std::string& log) {
  std::vector<INPUT> inputs;
  for (char16_t c : port::FromUtf8(rest)) {
    for (bool up : {false, true}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = c;
      in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(in);
    }
  }
  if (inputs.empty()) return Fail(log, "type: no text");
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return true;
}

// ---- the mouse

// The screen point of a place, and the window a person would see there.
bool Place(const std::string& where, POINT& screen, HWND& expected, std::string& log) {
  const size_t colon = where.find(':');
  const std::string kind = where.substr(0, colon), what = colon == std::string::npos ? "" : where.substr(colon + 1);
  MainWindow* main = GetMainWindow();
  expected = nullptr;
  if (kind == "toolbox") {
    Toolbox* box = GetToolbox();
    if (!box || !box->List().Handle() || !IsWindowVisible(box->List().Handle()))
      return Fail(log, "the Toolbox is not shown");
    RECT r;
    GetClientRect(box->List().Handle(), &r);
    if (r.bottom <= 0 || r.right <= 0) return Fail(log, "the Toolbox has no room");
    const int row = box->List().Model().RowOfName(port::FromUtf8(Blanks(what)));
    if (row < 0) return Fail(log, "the Toolbox has no row " + Blanks(what));
    screen = box->List().RowPoint(row);
    ClientToScreen(box->List().Handle(), &screen);
    expected = box->List().Handle();
    return true;
  }
  if (kind == "canvas" || kind == "control") {
    long x = 0, y = 0;
    std::string why;
    if (!DialogCanvasScreenPoint(what, kind == "control", x, y, why)) return Fail(log, where + ": " + why.substr(0, why.size() - 1));
    screen = POINT{x, y};
    return true;
  }
  if (kind == "grid" || kind == "gridbutton") {
    kit::PropertyGrid& grid = main->Properties()->Grid();
    if (!IsWindowVisible(grid.Handle())) return Fail(log, "the Properties panel is not shown");
    const bool shown = kind == "grid" ? HookGridPoint(Blanks(what), screen) : HookGridButtonPoint(Blanks(what), screen);
    if (!shown) return Fail(log, "the Properties panel shows no row " + Blanks(what));
    expected = grid.Handle();
    return true;
  }
  if (kind == "dialog") {
    // A control of the modal dialog by its id.
    HWND control = HookDialogControl(std::atoi(what.c_str()));
    if (!control || !IsWindowVisible(control)) return Fail(log, "no dialog shows a control " + what);
    if (!IsWindowEnabled(control)) return Fail(log, "the dialog's control " + what + " is greyed");
    RECT r{};
    GetClientRect(control, &r);
    screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(control, &screen);
    expected = control;
    return true;
  }
  if (kind == "caption" || kind == "frame") {
    // A docked panel's caption strip, or the title bar of its floating frame.
    kit::DockPanel* panel = what == "Resources" ? static_cast<kit::DockPanel*>(main->Tree())
                            : what == "Properties" ? static_cast<kit::DockPanel*>(main->Properties())
                            : what == "Toolbox" ? static_cast<kit::DockPanel*>(GetToolbox()) : nullptr;
    if (!panel) return Fail(log, "no panel " + what);
    RECT r{};
    if (kind == "caption") {
      if (panel->IsFloating() || !IsWindowVisible(panel->Handle())) return Fail(log, "the panel " + what + " is not docked and shown");
      GetWindowRect(panel->Handle(), &r);
      screen = POINT{(r.left + r.right) / 2, r.top + kit::DockPanel::kCaptionHeight / 2};
      expected = panel->Handle();
      return true;
    }
    if (!panel->IsFloating() || !IsWindowVisible(panel->Frame()->Handle()))
      return Fail(log, "the panel " + what + " has no floating frame shown");
    HWND frame = panel->Frame()->Handle();
    GetWindowRect(frame, &r);
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    // Halfway between the frame's top and its client area: the title bar.
    screen = POINT{(r.left + r.right) / 2, (r.top + client.y) / 2 + 1};
    if (SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) != HTCAPTION)
      return Fail(log, "the title bar of " + what + "'s frame is not where it should be");
    expected = frame;
    return true;
  }
  if (kind == "band") {
    // band:PANEL.SIDE: inside a docked panel, 12 pixels from that edge
    // (left, top, right, bottom), halfway along it: where a drop docks a
    // dragged panel on that side of this one.
    const size_t dot = what.find('.');
    const std::string name = what.substr(0, dot), side = dot == std::string::npos ? "" : what.substr(dot + 1);
    kit::DockPanel* panel = name == "Resources" ? static_cast<kit::DockPanel*>(main->Tree())
                            : name == "Properties" ? static_cast<kit::DockPanel*>(main->Properties())
                            : name == "Toolbox" ? static_cast<kit::DockPanel*>(GetToolbox()) : nullptr;
    if (!panel || panel->IsFloating() || !IsWindowVisible(panel->Handle())) return Fail(log, "no docked panel " + name);
    RECT r{};
    GetWindowRect(panel->Handle(), &r);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (side == "left") screen = POINT{r.left + 12, cy};
    else if (side == "top") screen = POINT{cx, r.top + 12};
    else if (side == "right") screen = POINT{r.right - 12, cy};
    else if (side == "bottom") screen = POINT{cx, r.bottom - 12};
    else return Fail(log, "band: no side " + side);
    expected = panel->Handle();
    return true;
  }
  if (kind == "search") {
    // The search box of the Resources or the Properties panel.
    kit::DockPanel* panel = what == "Resources" ? static_cast<kit::DockPanel*>(main->Tree())
                            : what == "Properties" ? static_cast<kit::DockPanel*>(main->Properties()) : nullptr;
    HWND box = panel ? panel->Search().Handle() : nullptr;
    if (!box || !IsWindowVisible(box)) return Fail(log, "no search box shown in the panel " + what);
    RECT r{};
    GetClientRect(box, &r);
    screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(box, &screen);
    expected = box;
    return true;
  }
  if (kind == "text") {
    // Character N of the active Plain Text view: just inside its left edge,
    // where a click puts the caret before it.
    auto* window = dynamic_cast<FileResourceWindow*>(ActiveEditor());
    auto* view = window ? dynamic_cast<TextView*>(window->View()) : nullptr;
    HWND edit = view ? view->Handle() : nullptr;
    if (!edit || !IsWindowVisible(edit)) return Fail(log, "no Plain Text view is shown");
    const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(std::atoi(what.c_str())), 0);
    if (at == -1) return Fail(log, "the Plain Text view shows no character " + what);
    screen = POINT{static_cast<short>(LOWORD(at)) + 1, static_cast<short>(HIWORD(at)) + 4};
    ClientToScreen(edit, &screen);
    expected = edit;
    return true;
  }
  if (kind == "edtool") {
    // A button of the active dialog editor's toolbar, by its command: the
    // button itself (of a drop-down button, its left part).
    auto* editor = dynamic_cast<DialogEditor*>(ActiveEditor());
    HWND bar = editor ? editor->ToolbarWindow() : nullptr;
    if (!bar || !IsWindowVisible(bar)) return Fail(log, "no dialog editor toolbar is shown");
    const int id = std::atoi(what.c_str());
    RECT r{};
    if (!SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r)))
      return Fail(log, "the dialog editor's toolbar has no button " + what);
    if (!SendMessageW(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0))
      return Fail(log, "the dialog editor's button " + what + " is greyed");
    screen = POINT{r.left + 8, (r.top + r.bottom) / 2};
    ClientToScreen(bar, &screen);
    expected = bar;
    return true;
  }
  if (kind == "table") {
    // A cell of the active string or accelerator table: ROW,COLUMN.
    auto* rows = dynamic_cast<TableWindow*>(ActiveEditor());
    HWND list = rows ? rows->List() : nullptr;
    if (!list || !IsWindowVisible(list)) return Fail(log, "no table editor is shown");
    int row = -1, column = -1;
    if (std::sscanf(what.c_str(), "%d,%d", &row, &column) != 2) return Fail(log, "table: ROW,COLUMN expected");
    RECT r{};
    ListView_EnsureVisible(list, row, FALSE);
    if (row < 0 || row >= ListView_GetItemCount(list) || !ListView_GetSubItemRect(list, row, column, LVIR_LABEL, &r))
      return Fail(log, "the table has no cell " + what);
    screen = POINT{r.left + 8, (r.top + r.bottom) / 2};
    ClientToScreen(list, &screen);
    expected = list;
    return true;
  }
  if (kind == "tree") {
    HWND tree = main->Tree()->Tree();
    if (!IsWindowVisible(tree)) return Fail(log, "the resource tree is not shown");
    // The whole label, or the name before its language.
    const std::wstring label = Wide(what);
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item)) {
      wchar_t text[512] = {};
      TVITEMW tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = 512;
      TreeView_GetItem(tree, &tv);
      const std::wstring shown = text;
      if (label != shown && shown.compare(0, label.size() + 2, label + L" [") != 0) continue;
      // A person scrolls the tree up or down to the item and clicks its
      // label where it begins; the tree is not scrolled sideways for it.
      RECT r{}, client{};
      GetClientRect(tree, &client);
      if (!TreeView_GetItemRect(tree, item, &r, TRUE) || r.top < 0 || r.bottom > client.bottom) {
        TreeView_Select(tree, item, TVGN_FIRSTVISIBLE);
        TreeView_GetItemRect(tree, item, &r, TRUE);
      }
      screen = POINT{r.left + std::min<LONG>(12, (r.right - r.left) / 2), (r.top + r.bottom) / 2};
      if (screen.x >= client.right) return Fail(log, "the resource tree's item " + what + " lies right of its view");
      ClientToScreen(tree, &screen);
      expected = tree;
      return true;
    }
    return Fail(log, "the resource tree shows no item " + what);
  }
  return Fail(log, "unknown place " + where);
}

INPUT MouseInput(DWORD flags, POINT at) { return HookMouseInput(flags, at); }

// Nothing covers the place: the window under it is the expected one (or
// one of the main window's, for canvas places).
bool Reachable(POINT at, HWND expected, const std::string& where, std::string& log) {
  HWND under = WindowFromPoint(at);
  // A tip that shows where the pointer last rested goes as soon as the
  // pointer moves on, as it does on its way to the place: it covers nothing.
  char cls[64] = {};
  if (under && GetClassNameA(under, cls, sizeof cls) && lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0) {
    SendMessageW(under, TTM_POP, 0, 0);
    under = WindowFromPoint(at);
  }
  if (expected ? under != expected && !IsChild(expected, under)
               : !under || GetAncestor(under, GA_ROOT) != GetMainWindow()->Handle()) {
    // Which window covers it, for the log.
    char text[64] = {};
    cls[0] = 0;
    if (under) {
      GetClassNameA(under, cls, sizeof cls);
      GetWindowTextA(under, text, sizeof text);
    }
    return Fail(log, where + " is covered by another window (class " + cls + ", text \"" + text + "\")");
  }
  return true;
}

bool IsTooltipAt(POINT at) {
  wchar_t name[32] = {};
  HWND under = WindowFromPoint(at);
  return under && GetClassNameW(under, name, 32) && lstrcmpiW(name, TOOLTIPS_CLASSW) == 0;
}

// A right click's step ends once the program has taken the click's button
// release from its queue, as a person looks for the menu a right click
// opens before choosing from it: the keys of the next step must find the
// menu open. On a loaded machine the injected input can reach the program
// after the step timer has fired again, and the keys then went to the
// window before the menu opened. A thread mouse hook counts the releases
// seen; a click whose release never comes (its window belongs to another
// program) stops waiting after a while.
constexpr DWORD kClickPatience = 10000;
HHOOK g_mouseHook = nullptr;
DWORD g_releasesTaken = 0;
DWORD g_clickAwaits = 0;  // the count the last click waits for; 0: none
DWORD g_clickSent = 0;

LRESULT CALLBACK CountReleases(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && (wParam == WM_RBUTTONUP || wParam == WM_NCRBUTTONUP)) ++g_releasesTaken;
  return CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

bool RunClick(const std::string& verb, const std::string& rest, std::string& log) {
  if (verb == "rclick" && g_clickAwaits) {
    if (static_cast<int32_t>(g_releasesTaken - g_clickAwaits) < 0 && GetTickCount() - g_clickSent < kClickPatience)
      g_retry = true;
    else if (static_cast<int32_t>(g_releasesTaken - g_clickAwaits) < 0)
      log += "rclick: its release did not reach the program\n", g_clickAwaits = 0;
    else
      g_clickAwaits = 0;
    return true;
  }
  const std::vector<std::string> w = Words(rest);
  if (w.empty()) return Fail(log, verb + ": no place");
  bool ctrl = false, shift = false;
  for (size_t i = 1; i < w.size(); ++i) ctrl |= w[i] == "ctrl", shift |= w[i] == "shift";
  POINT at{};
  HWND expected = nullptr;
  if (!Place(w[0], at, expected, log)) return false;
  // A tooltip left by the last place the mouse rested goes when the mouse
  // moves on, as a person's hand moves it to the next place first.
  if (IsTooltipAt(at)) {
    INPUT move = MouseInput(0, at);
    SendInput(1, &move, sizeof(INPUT));
    for (DWORD end = GetTickCount() + 500; IsTooltipAt(at) && GetTickCount() < end;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      Sleep(10);
    }
  }
  if (!Reachable(at, expected, w[0], log)) return false;
  std::vector<INPUT> inputs;
  if (ctrl) AddKey(inputs, VK_CONTROL, false);
  if (shift) AddKey(inputs, VK_SHIFT, false);
  inputs.push_back(MouseInput(0, at));
  const DWORD down = verb == "rclick" ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = verb == "rclick" ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  for (int i = 0; i < (verb == "dblclick" ? 2 : 1); ++i) {
    inputs.push_back(MouseInput(down, at));
    inputs.push_back(MouseInput(up, at));
  }
  if (shift) AddKey(inputs, VK_SHIFT, true);
  if (ctrl) AddKey(inputs, VK_CONTROL, true);
  if (verb == "rclick" && !g_mouseHook) g_mouseHook = SetWindowsHookExW(WH_MOUSE, CountReleases, nullptr, GetCurrentThreadId());
  const DWORD taken = g_releasesTaken;
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (verb == "rclick" && g_mouseHook) {
    g_clickAwaits = taken + 1;
    if (!g_clickAwaits) g_clickAwaits = 1;  // 0 stands for "none"
    g_clickSent = GetTickCount();
    g_retry = true;
  }
  return true;
}

bool RunDrag(const std::string& rest, std::string& log) {
  const std::vector<std::string> w = Words(rest);
  if (w.size() < 2) return Fail(log, "drag: two places");
  const bool ctrl = w.size() > 2 && w[2] == "ctrl";
  POINT from{}, to{};
  HWND expected = nullptr, ignored = nullptr;
  if (!Place(w[0], from, expected, log) || !Reachable(from, expected, w[0], log) || !Place(w[1], to, ignored, log))
    return false;
  std::vector<INPUT> inputs;
  if (ctrl) AddKey(inputs, VK_CONTROL, false);
  inputs.push_back(MouseInput(0, from));
  inputs.push_back(MouseInput(MOUSEEVENTF_LEFTDOWN, from));
  // The hand moves in steps, as a person's does.
  constexpr int kSteps = 5;
  for (int i = 1; i <= kSteps; ++i)
    inputs.push_back(MouseInput(0, POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps}));
  inputs.push_back(MouseInput(MOUSEEVENTF_LEFTUP, to));
  if (ctrl) AddKey(inputs, VK_CONTROL, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return true;
}

// ---- state

bool RunDumpToolbox(const std::string& rest, std::string& log) {
  Toolbox* box = GetToolbox();
  if (!box) return Fail(log, "no Toolbox");
  port::WriteWholeFile(port::FromUtf8(rest), box->Dump());
  return true;
}

bool PanelShown(int id) {
  kit::DockPanel* panel = GetMainWindow()->Panel(id);
  if (!panel || !panel->Handle()) return false;
  RECT r{};
  GetClientRect(panel->Handle(), &r);
  HWND top = panel->IsFloating() ? panel->Frame()->Handle() : panel->Handle();
  return IsWindowVisible(top) && IsWindowVisible(panel->Handle()) && r.right > 0 && r.bottom > 0;
}

bool RunExpectShown(const std::string& rest, std::string& log) {
  const std::vector<std::string> w = Words(rest);
  if (w.size() != 2) return Fail(log, "expect-shown PANEL yes|no");
  const bool shown = PanelShown(std::atoi(w[0].c_str()));
  if (shown != (w[1] == "yes")) return Fail(log, "panel " + w[0] + (shown ? " is shown" : " is not shown"));
  return true;
}

std::vector<std::string> g_opened;

bool RunRecordOpens(const std::string&, std::string&) {
  GetMainWindow()->SetOpener([](const std::u16string& address) { g_opened.push_back(port::ToUtf8(address)); });
  return true;
}

bool RunDumpOpens(const std::string& rest, std::string&) {
  std::string text;
  for (const std::string& a : g_opened) text += a + "\n";
  port::WriteWholeFile(port::FromUtf8(rest), text);
  return true;
}

// The caption's maximise, restore and close buttons, as the system menu
// does them.
bool RunCaption(const std::string& rest, std::string& log) {
  HWND window = GetMainWindow()->Handle();
  if (rest == "maximize") PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (rest == "restore") PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  else if (rest == "close") PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  else return Fail(log, "caption maximize|restore|close");
  return true;
}

// The panels' search boxes: what each shows, its filter, whether the grey
// cue shows and its character limit.
bool RunDumpSearch(const std::string& rest, std::string& log) {
  MainWindow* main = GetMainWindow();
  std::string out;
  const std::pair<const char*, kit::DockPanel*> panels[] = {{"Resources", main->Tree()}, {"Properties", main->Properties()}};
  for (const auto& [name, panel] : panels) {
    HWND box = panel ? panel->Search().Handle() : nullptr;
    if (!box) continue;
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    HDC dc = GetDC(box);
    const LRESULT brush = panel->Search().OnColor(dc);
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(box, dc);
    out += std::string(name) + " shows \"" + Narrow(text) + "\" filter \"" +
           port::ToUtf8(panel->Search().Text()) + "\" grey " + (brush && colour == GetSysColor(COLOR_GRAYTEXT) ? "yes" : "no") +
           " limit " + std::to_string(SendMessageW(box, EM_GETLIMITTEXT, 0, 0)) + " length " +
           std::to_string(GetWindowTextLengthW(box)) + "\n";
  }
  if (!port::WriteWholeFile(port::FromUtf8(rest), out)) return Fail(log, "cannot write " + rest);
  return true;
}

bool RunExpectZoomed(const std::string& rest, std::string& log) {
  const bool zoomed = IsZoomed(GetMainWindow()->Handle()) != 0;
  if (zoomed != (rest == "yes")) return Fail(log, std::string("the main window is ") + (zoomed ? "" : "not ") + "maximised");
  return true;
}

struct UserVerb {
  const char* name;
  const char* shape;
  bool (*run)(const std::string& verb, const std::string& rest, std::string& log);
};

const UserVerb kVerbs[] = {
    {"menu", "TEXT>TEXT>...", [](const std::string&, const std::string& r, std::string& l) { return RunMenu(r, l); }},
    {"keys", "KEY [KEY...]", [](const std::string&, const std::string& r, std::string& l) { return RunKeys(r, l); }},
    {"type", "TEXT", [](const std::string&, const std::string& r, std::string& l) { return RunType(r, l); }},
    {"click", "WHERE [ctrl] [shift]", RunClick},
    {"dblclick", "WHERE [ctrl] [shift]", RunClick},
    {"rclick", "WHERE [ctrl] [shift]", RunClick},
    {"drag", "WHERE WHERE [ctrl]", [](const std::string&, const std::string& r, std::string& l) { return RunDrag(r, l); }},
    {"dump-toolbox", "FILE", [](const std::string&, const std::string& r, std::string& l) { return RunDumpToolbox(r, l); }},
    {"dump-search", "FILE", [](const std::string&, const std::string& r, std::string& l) { return RunDumpSearch(r, l); }},
    {"record-opens", "on", [](const std::string&, const std::string& r, std::string& l) { return RunRecordOpens(r, l); }},
    {"dump-opens", "FILE", [](const std::string&, const std::string& r, std::string& l) { return RunDumpOpens(r, l); }},
    {"caption", "maximize|restore|close", [](const std::string&, const std::string& r, std::string& l) { return RunCaption(r, l); }},
    {"expect-zoomed", "yes|no", [](const std::string&, const std::string& r, std::string& l) { return RunExpectZoomed(r, l); }},
    {"expect-shown", "PANEL yes|no",
     [](const std::string&, const std::string& r, std::string& l) { return RunExpectShown(r, l); }},
};

}  // namespace

int RunUserHookVerb(const std::string& command, const std::string& rest, std::string& log, bool again) {
  for (const UserVerb& verb : kVerbs) {
    if (command != verb.name) continue;
    if (!again) g_firstTry = GetTickCount() | 1;
    g_retry = false;
    if (rest.empty()) {
      g_firstTry = 0;
      Fail(log, command + " " + verb.shape + ": no arguments");
    } else {
      verb.run(command, rest, log);
    }
    if (g_retry) return 2;
    g_firstTry = 0;
    return 1;
  }
  return 0;
}

void AddUserHookVerbs(testhook::VerbTable& table, std::string& log, bool& again) {
  for (const UserVerb& verb : kVerbs) {
    const std::string name = verb.name;
    AddHookVerb(table, name, [name, &log, &again](const std::string& rest) {
      again = RunUserHookVerb(name, rest, log, again) == 2;
    });
  }
}

INPUT HookMouseInput(DWORD flags, POINT at, DWORD data) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  in.mi.dx = static_cast<LONG>((static_cast<long long>(at.x) * 65535 + (w - 1) / 2) / (w > 1 ? w - 1 : 1));
  in.mi.dy = static_cast<LONG>((static_cast<long long>(at.y) * 65535 + (h - 1) / 2) / (h > 1 ? h - 1 : 1));
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  in.mi.mouseData = data;
  return in;
}

}  // namespace dlg
