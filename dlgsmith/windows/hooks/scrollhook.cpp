// The test hook's verbs for scrolling as a person does, with the mouse:
//
//   scroll-wheel WHERE DELTA [ctrl] a wheel turn over the middle of the place
//   scroll-click WHERE PART         a click on a scroll bar of the place: PART up, down,
//                                   left, right (the arrows), pageup, pagedown, pageleft,
//                                   pageright (the track beside the thumb)
//   dump-scroll WHERE FILE          the place's bars, positions, content, client and steps,
//                                   and for an editor the first row its list, tree or text shows
//   elements-click N                a click on the Nth row of the image editor's Elements list
//     WHERE: editor (the active editor's scrolled window: its canvas, or the editor
//            window itself), grid (the Properties panel's grid), palette (the colour grid)
//
// A failed step writes a line starting with "FAIL " to the log.
#include "dlgsmith/windows/hooks/scrollhook.h"

#include <windows.h>
#include <commctrl.h>

#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/editors/imagepanels.h"
#include "dlgsmith/windows/hooks/testhook.h"
#include "dlgsmith/windows/hooks/userhook.h"
#include "dlgsmith/windows/kit/window.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

bool Fail(std::string& log, const std::string& why) {
  log += "FAIL " + why + "\n";
  return false;
}

bool Send(std::vector<INPUT> inputs, std::string& log, const std::string& verb) {
  if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
    return Fail(log, verb + ": the system refused the input");
  return true;
}

kit::ScrollWindow* ScrollWindowOf(HWND window) {
  return dynamic_cast<kit::ScrollWindow*>(kit::Window::FromHandle(window));
}

// The window the active editor scrolls: a visible child that scrolls (a
// canvas), else the editor window itself.
kit::ScrollWindow* EditorScroller() {
  ResourceWindow* editor = ActiveEditor();
  if (!editor || !editor->Handle()) return nullptr;
  kit::ScrollWindow* found = nullptr;
  for (HWND child = GetWindow(editor->Handle(), GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) found = ScrollWindowOf(child);
  return found ? found : editor;
}

kit::ScrollWindow* PlaceWindow(const std::string& where, std::string& log) {
  kit::ScrollWindow* window = nullptr;
  if (where == "editor") {
    window = EditorScroller();
  } else if (where == "grid") {
    PropertiesPanel* panel = GetPropertiesPanel();
    window = panel ? &panel->Grid() : nullptr;
  } else if (where == "palette") {
    window = ScrollWindowOf(PalettePane::Get().GridWindow());
  } else {
    Fail(log, "unknown place " + where);
    return nullptr;
  }
  if (!window || !window->Handle() || !IsWindowVisible(window->Handle())) {
    Fail(log, where + " is not shown");
    return nullptr;
  }
  return window;
}

// The window under a screen point is the place's (or inside it).
bool Reachable(POINT at, HWND window, const std::string& where, std::string& log) {
  HWND under = WindowFromPoint(at);
  if (under != window && !IsChild(window, under)) return Fail(log, where + " is covered by another window");
  return true;
}

bool RunWheel(const std::string& rest, std::string& log) {
  std::istringstream words(rest);
  std::string where;
  int delta = 0;
  if (!(words >> where >> delta)) return Fail(log, "scroll-wheel WHERE DELTA [ctrl]: " + rest);
  std::string modifier;
  words >> modifier;
  kit::ScrollWindow* window = PlaceWindow(where, log);
  if (!window) return false;
  RECT r;
  GetWindowRect(window->Handle(), &r);
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!Reachable(at, window->Handle(), where, log)) return false;
  std::vector<INPUT> inputs{HookMouseInput(0, at)};
  INPUT key{};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = VK_CONTROL;
  key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC));
  if (modifier == "ctrl") inputs.push_back(key);
  inputs.push_back(HookMouseInput(MOUSEEVENTF_WHEEL, at, static_cast<DWORD>(delta)));
  key.ki.dwFlags = KEYEVENTF_KEYUP;
  if (modifier == "ctrl") inputs.push_back(key);
  return Send(inputs, log, "scroll-wheel");
}

bool RunClick(const std::string& rest, std::string& log) {
  std::istringstream words(rest);
  std::string where, part;
  if (!(words >> where >> part)) return Fail(log, "scroll-click WHERE PART: " + rest);
  kit::ScrollWindow* window = PlaceWindow(where, log);
  if (!window) return false;
  const bool vertical = part == "up" || part == "down" || part == "pageup" || part == "pagedown";
  if (!vertical && part != "left" && part != "right" && part != "pageleft" && part != "pageright")
    return Fail(log, "scroll-click: unknown part " + part);
  SCROLLBARINFO bar{sizeof bar};
  if (!GetScrollBarInfo(window->Handle(), vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &bar) ||
      (bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)))
    return Fail(log, "scroll-click: " + where + " shows no " + (vertical ? "vertical" : "horizontal") + " bar");
  // The bar lies along the client area's right (or bottom) edge; its arrows
  // are at the ends of that edge, the thumb where the system says.
  RECT c;
  GetClientRect(window->Handle(), &c);
  MapWindowPoints(window->Handle(), nullptr, reinterpret_cast<POINT*>(&c), 2);
  const RECT& r = bar.rcScrollBar;
  const int start = vertical ? c.top : c.left, end = vertical ? c.bottom : c.right;
  const int barStart = vertical ? r.top : r.left;
  const int arrow = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  int along = 0;
  if (part == "up" || part == "left") along = start + arrow / 2;
  else if (part == "down" || part == "right") along = end - arrow / 2 - 1;
  else if (part == "pageup" || part == "pageleft") along = (start + arrow + barStart + bar.xyThumbTop) / 2;
  else along = (barStart + bar.xyThumbBottom + end - arrow) / 2;
  const POINT at = vertical ? POINT{c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, along}
                            : POINT{along, c.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2};
  if (!Reachable(at, window->Handle(), where, log)) return false;
  return Send({HookMouseInput(0, at), HookMouseInput(MOUSEEVENTF_LEFTDOWN, at), HookMouseInput(MOUSEEVENTF_LEFTUP, at)}, log,
              "scroll-click");
}

// The first row a system control of the editor shows: a list view's top
// index, a tree's first visible item, an edit control's first line.
std::string ShownTop(HWND editor) {
  std::string out;
  for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, WC_LISTVIEWW) == 0) {
      out += "list-top " + std::to_string(SendMessageW(child, LVM_GETTOPINDEX, 0, 0)) + "\n";
    } else if (lstrcmpiW(name, L"Edit") == 0) {
      out += "edit-top " + std::to_string(SendMessageW(child, EM_GETFIRSTVISIBLELINE, 0, 0)) + "\n";
    } else if (lstrcmpiW(name, WC_TREEVIEWW) == 0) {
      HTREEITEM item = TreeView_GetFirstVisible(child);
      int index = 0;
      for (HTREEITEM at = TreeView_GetRoot(child); at && at != item; at = TreeView_GetNextVisible(child, at)) ++index;
      out += "tree-top " + std::to_string(item ? index : -1) + "\n";
    } else {
      out += ShownTop(child);
    }
  }
  return out;
}

bool RunDump(const std::string& rest, std::string& log) {
  std::istringstream words(rest);
  std::string where, file;
  if (!(words >> where >> file)) return Fail(log, "dump-scroll WHERE FILE: " + rest);
  kit::ScrollWindow* window = PlaceWindow(where, log);
  if (!window) return false;
  const ScrollModel& m = window->Model();
  std::ostringstream out;
  out << "bars " << (m.horz.shown ? "h" : "-") << (m.vert.shown ? "v" : "-") << "\n"
      << "position " << m.horz.position << "," << m.vert.position << "\n"
      << "content " << m.horz.content << "," << m.vert.content << "\n"
      << "client " << m.horz.client << "," << m.vert.client << "\n"
      << "step " << m.horz.step << "," << m.vert.step << "\n";
  // What the system shows agrees with the kit's record.
  for (int bar : {SB_HORZ, SB_VERT}) {
    const ScrollAxis& axis = bar == SB_HORZ ? m.horz : m.vert;
    SCROLLINFO info{sizeof info, SIF_POS};
    if (axis.shown && GetScrollInfo(window->Handle(), bar, &info) && info.nPos != axis.position)
      out << "bar " << (bar == SB_HORZ ? "h" : "v") << " at " << info.nPos << "\n";
  }
  if (where == "editor" && ActiveEditor()) out << ShownTop(ActiveEditor()->Handle());
  const std::string text = out.str();
  if (!port::WriteWholeFile(port::FromUtf8(file), text)) return Fail(log, "dump-scroll: cannot write " + file);
  return true;
}

bool RunElementsClick(const std::string& rest, std::string& log) {
  HWND list = ElementsPane::Get().List();
  if (!list || !IsWindowVisible(list)) return Fail(log, "elements-click: the Elements list is not shown");
  int row = -1;
  std::istringstream(rest) >> row;
  RECT r{};
  if (row < 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return Fail(log, "elements-click: no row " + rest);
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  if (!Reachable(at, list, "the Elements row", log)) return false;
  return Send({HookMouseInput(0, at), HookMouseInput(MOUSEEVENTF_LEFTDOWN, at), HookMouseInput(MOUSEEVENTF_LEFTUP, at)}, log,
              "elements-click");
}

}  // namespace

void AddScrollHookVerbs(testhook::VerbTable& table, std::string& log) {
  AddHookVerb(table, "scroll-wheel", [&log](const std::string& rest) { RunWheel(rest, log); });
  AddHookVerb(table, "scroll-click", [&log](const std::string& rest) { RunClick(rest, log); });
  AddHookVerb(table, "dump-scroll", [&log](const std::string& rest) { RunDump(rest, log); });
  AddHookVerb(table, "elements-click", [&log](const std::string& rest) { RunElementsClick(rest, log); });
}

}  // namespace dlg
