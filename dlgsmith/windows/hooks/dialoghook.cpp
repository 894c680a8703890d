// Verbs of the test hook for the dialog editor:
//
//   canvas-down|canvas-move|canvas-up|canvas-click X Y [ctrl] [shift]
//   canvas-drag X0 Y0 X1 Y1 [ctrl] [shift]    (mouse messages to the canvas, X/Y in DU)
//   canvas-rdown X Y (right-button press, as a selection click)
//   canvas-key NAME [ctrl] [shift]   (left right up down tab escape delete f5 a c v x z y)
//   canvas-resize CX CY   (drags the dialog's bottom-right handle to that size)
//   canvas-button ID      (a toolbar button or menu command of the editor)
//   canvas-scroll X Y     (scroll position in pixels)
//   canvas-popup ID ENTRY FILE   (the alignment-choice pop-up of a command: its entries
//                          and states to FILE, then entry ENTRY chosen; 0 dismisses)
//   canvas-context X Y ID FILE   (the context menu at a DU point: entries and states to
//                          FILE, then the command ID chosen; 0 dismisses)
//   form-edit LINE        (one line of the editor script language: toolbox, row, select, ...)
//   form-dump FILE        (controls, DU and pixel rectangles, styles, selection, handles, undo names)
//   form-place FILE       (the template Dlgsmith writes, made by the dialog manager: each
//                          control's window rectangle against the canvas's)
//   form-test FILE        (the test dialog's child windows and menu; Enter closes it)
//   test-enter            (Enter to the focus of the modal test dialog)
//   canvas-frames N FILE  (frame time of a drag of N selected controls: one mouse
//                          step handled and the canvas painted; the controls go again)
//   canvas-dblhandle N    (double click on the middle of handle N of the primary control)
//   canvas-dblclick X Y   (double click at a DU point)
//   canvas-wheel DELTA [ctrl]   (a wheel turn over the canvas; with Ctrl it zooms)
//   canvas-menubar FILE   (the main window's menu bar: entries, pop-ups and states)
//   canvas-dlgsize W H FILE   (the modal dialog on top dragged by its bottom-right
//                          corner to W x H pixels; its size and children's rectangles to FILE)
//   canvas-selector NAME  (chooses the Properties panel's selector entry of that ID name)
//   sample-editors        (also the shell's verb: the dialog editor steps aside)
#include "dlgsmith/windows/hooks/dialoghook.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <vector>

#include "dlgsmith/dialog/preview.h"
#include "dlgsmith/dialog/replay.h"
#include "dlgsmith/windows/dialogeditor/dialogeditor.h"
#include "dlgsmith/windows/dialog/dialogwin.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/resource.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

int Int(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) return 0;
  try {
    return std::stoi(w[i]);
  } catch (...) {
    return 0;
  }
}

WPARAM Keys(const std::vector<std::string>& w, size_t from) {
  WPARAM keys = 0;
  for (size_t i = from; i < w.size(); ++i) {
    if (w[i] == "ctrl") keys |= MK_CONTROL;
    if (w[i] == "shift") keys |= MK_SHIFT;
  }
  return keys;
}

LPARAM Point(DialogEditor& e, int dx, int dy) {
  const POINT o = e.ClientOrigin();
  const int x = o.x + e.Form().ToPixelX(dx), y = o.y + e.Form().ToPixelY(dy);
  return MAKELPARAM(x, y);
}

// Holds Ctrl and Shift down in the thread's keyboard state while a key is handled.
class HeldKeys {
 public:
  explicit HeldKeys(WPARAM keys) {
    GetKeyboardState(saved_);
    BYTE state[256];
    memcpy(state, saved_, sizeof state);
    if (keys & MK_CONTROL) state[VK_CONTROL] = 0x80;
    if (keys & MK_SHIFT) state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

// A menu's entries: "id text" with " grey" for disabled ones, sub-menus indented.
std::string MenuText(HMENU menu, const std::string& indent = "") {
  std::string out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out += indent + "-\n";
      continue;
    }
    HMENU sub = GetSubMenu(menu, i);
    out += indent + (sub ? std::string("popup") : std::to_string(GetMenuItemID(menu, i))) + " " +
           port::ToUtf8(reinterpret_cast<const char16_t*>(text)) + ((state & MF_GRAYED) ? " grey" : "") + "\n";
    if (sub) out += MenuText(sub, indent + "  ");
  }
  return out;
}

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top);
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

bool ClassExists(const std::u16string& name) {
  WNDCLASSEXW wc{sizeof wc};
  const wchar_t* n = reinterpret_cast<const wchar_t*>(name.c_str());
  return GetClassInfoExW(nullptr, n, &wc) || GetClassInfoExW(GetModuleHandleW(nullptr), n, &wc);
}

// The template Dlgsmith writes, made hidden by the dialog manager: every
// control's window against the canvas's pixel rectangle.
std::string PlaceReport(DialogEditor& e) {
  DialogForm& form = e.Form();
  HWND real = CreateDialogFromWrittenTemplate(form, PlainProc);
  if (!real) return "refused\n";
  std::string out;
  RECT units{0, 0, 4, 8};
  MapDialogRect(real, &units);
  out += "units " + std::to_string(units.right) + "x" + std::to_string(units.bottom) + " base " +
         std::to_string(form.baseWidth) + "x" + std::to_string(form.baseHeight) + "\n";
  size_t i = 0;
  const auto& controls = form.Controls();
  for (HWND child = GetWindow(real, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++i) {
    while (i < controls.size() && !ClassExists(controls[i]->GetClassName())) ++i;
    if (i >= controls.size()) break;
    const Control& c = *controls[i];
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, real, reinterpret_cast<POINT*>(&r), 2);
    RECT canvas{c.px, c.py, c.px + c.pcx, c.py + c.pcy};
    const int code = c.GetTypeCode();
    // Drop-down combo boxes and list boxes with integral height size their
    // height themselves; a rebar and an etched line everything; an
    // auto-buddy up-down control attaches to the control before it, which
    // gives up the up-down's width.
    const bool ownHeight = code == kCtlComboBox || (code == kCtlListBox && !(c.style & 0x100));
    const bool buddy = i + 1 < controls.size() && controls[i + 1]->GetTypeCode() == kCtlSpin &&
                       (controls[i + 1]->style & 0x10);
    const bool ownWidth = code == kCtlSpin || buddy;
    const bool ownAll = code == kCtlRebar || (code == kCtlSpin && (c.style & 0x10)) ||
                        (code == kCtlPicture && ((c.style & 0x1F) == 0x10 || (c.style & 0x1F) == 0x11));
    bool same = r.left == canvas.left && r.top == canvas.top && (ownWidth || r.right == canvas.right) &&
                (ownHeight || r.bottom == canvas.bottom);
    if (ownAll) same = true;
    out += std::string(same ? "same " : "differs ") + port::ToUtf8(c.GetName()) + " window " + Rect(r) + " canvas " +
           Rect(canvas) + "\n";
  }
  DestroyWindow(real);
  return out;
}

std::string TestReport(DialogEditor& e) {
  DialogForm& form = e.Form();
  HWND test = CreateTestDialog(form, GetAncestor(e.Handle(), GA_ROOT));
  if (!test) return "no test dialog\n";
  std::string out;
  size_t windows = 0, expected = 0;
  HWND child = GetWindow(test, GW_CHILD);
  for (const auto& c : form.Controls()) {
    ControlWindowSpec plan = TestWindowSpec(*c);
    if (!plan.create || !ClassExists(plan.className)) continue;
    ++expected;
    wchar_t cls[64] = L"";
    if (child) GetClassNameW(child, cls, 64);
    const bool same = child && lstrcmpiW(cls, reinterpret_cast<const wchar_t*>(plan.className.c_str())) == 0;
    if (same) ++windows;
    out += std::string(same ? "window " : "wrong ") + port::ToUtf8(c->GetName()) + " " +
           port::ToUtf8(reinterpret_cast<const char16_t*>(cls)) + " id " +
           std::to_string(child ? GetDlgCtrlID(child) : -1) + "\n";
    if (same && c->GetTypeCode() == kCtlPicture) {
      // What a picture shows: the image's size.
      const bool icon = (c->style & 0x1F) == SS_ICON;
      HANDLE image = reinterpret_cast<HANDLE>(SendMessageW(child, STM_GETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
      BITMAP bm{};
      ICONINFO info{};
      if (icon && image && GetIconInfo(static_cast<HICON>(image), &info)) {
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
      } else if (!icon && image) {
        GetObjectW(image, sizeof bm, &bm);
      }
      out += "image " + std::to_string(&c - form.Controls().data()) + " " + std::to_string(bm.bmWidth) + "x" +
             std::to_string(bm.bmHeight) + "\n";
    }
    if (child) child = GetWindow(child, GW_HWNDNEXT);
  }
  HMENU menu = GetMenu(test);
  out += "windows " + std::to_string(windows) + " of " + std::to_string(expected) + "\n";
  out += "menu items " + std::to_string(menu ? GetMenuItemCount(menu) : 0) + "\n";
  // Enter: the dialog manager turns it into IDOK.
  MSG m{test, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  HWND focus = GetFocus();
  if (focus && IsChild(test, focus)) m.hwnd = focus;
  if (!IsDialogMessageW(test, &m)) SendMessageW(test, WM_COMMAND, IDOK, 0);
  out += std::string("closed by enter ") + (IsWindowVisible(test) ? "no" : "yes") + "\n";
  DestroyWindow(test);
  return out;
}

int KeyCode(const std::string& name) {
  static const std::pair<const char*, int> kKeys[] = {
      {"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP}, {"down", VK_DOWN}, {"tab", VK_TAB},
      {"escape", VK_ESCAPE}, {"delete", VK_DELETE}, {"f5", VK_F5}, {"a", 'A'}, {"c", 'C'}, {"v", 'V'},
      {"x", 'X'}, {"z", 'Z'}, {"y", 'Y'}, {"return", VK_RETURN}};
  for (const auto& [n, code] : kKeys)
    if (name == n) return code;
  return 0;
}

}  // namespace

bool RunDialogEditorHookLine(const std::string& command, const std::string& rest, std::string& log) {
  // Sessions that ask for the shell's sample editors check the shell with
  // them for every kind: the dialog editor steps aside (the shell's own
  // verb then registers the sample editor for dialogs too).
  if (command == "sample-editors") {
    RegisterResourceEditor(kKindDialog, nullptr);
    return false;
  }
  if (command.rfind("canvas-", 0) != 0 && command.rfind("form-", 0) != 0 && command != "test-enter") return false;
  if (command == "test-enter") {
    HWND focus = GetFocus();
    if (focus) PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  }
  if (command == "canvas-menubar") {
    // Also while another kind's editor is active: the main window's bar.
    HWND root = GetActiveWindow();
    if (!root || !GetMenu(root)) {
      struct Find {
        HWND window = nullptr;
      } find;
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND window, LPARAM data) -> BOOL {
            if (!IsWindowVisible(window) || !GetMenu(window)) return TRUE;
            reinterpret_cast<Find*>(data)->window = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&find));
      root = find.window;
    }
    HMENU bar = root ? GetMenu(root) : nullptr;
    const std::vector<std::string> w = Split(rest);
    port::WriteWholeFile(port::FromUtf8(w.empty() ? std::string("menubar.txt") : w[0]),
                         bar ? MenuText(bar) : std::string("no menu bar\n"));
    return true;
  }
  DialogEditor* e = ActiveDialogEditor();
  if (!e || !e->CanvasWindow()) {
    log += "no dialog editor\n";
    return true;
  }
  HWND canvas = e->CanvasWindow();
  const std::vector<std::string> w = Split(rest);
  if (command == "canvas-down" || command == "canvas-move" || command == "canvas-up" || command == "canvas-click" ||
      command == "canvas-rdown") {
    const WPARAM keys = Keys(w, 2);
    const LPARAM p = Point(*e, Int(w, 0), Int(w, 1));
    if (command == "canvas-rdown") {
      SendMessageW(canvas, WM_RBUTTONDOWN, keys | MK_RBUTTON, p);
      SendMessageW(canvas, WM_LBUTTONUP, keys, p);
      return true;
    }
    if (command == "canvas-down" || command == "canvas-click") SendMessageW(canvas, WM_LBUTTONDOWN, keys | MK_LBUTTON, p);
    if (command == "canvas-move") SendMessageW(canvas, WM_MOUSEMOVE, keys | MK_LBUTTON, p);
    if (command == "canvas-up" || command == "canvas-click") SendMessageW(canvas, WM_LBUTTONUP, keys, p);
  } else if (command == "canvas-dblhandle" || command == "canvas-dblclick") {
    LPARAM p = 0;
    if (command == "canvas-dblclick") {
      p = Point(*e, Int(w, 0), Int(w, 1));
    } else {
      const Control* c = e->Editor().Primary();
      const int n = Int(w, 0);
      if (!c || n < 0 || n > 7) {
        log += "no such handle\n";
        return true;
      }
      const DuRect& h = c->Edit().handles[n];
      const POINT o = e->ClientOrigin();
      p = MAKELPARAM(o.x + (h.left + h.right) / 2, o.y + (h.top + h.bottom) / 2);
    }
    // As the mouse gives it: a click, then the second press as a double click.
    SendMessageW(canvas, WM_MOUSEMOVE, 0, p);
    SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageW(canvas, WM_LBUTTONUP, 0, p);
    SendMessageW(canvas, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    SendMessageW(canvas, WM_LBUTTONUP, 0, p);
  } else if (command == "canvas-wheel") {
    RECT r{};
    GetWindowRect(canvas, &r);
    const WPARAM keys = Keys(w, 1);
    SendMessageW(canvas, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<short>(Int(w, 0))),
                 MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  } else if (command == "canvas-dlgsize") {
    HWND root = GetAncestor(e->Handle(), GA_ROOT);
    HWND dialog = GetLastActivePopup(root);
    if (!dialog || dialog == root) {
      log += "no dialog\n";
      return true;
    }
    RECT r{};
    GetWindowRect(dialog, &r);
    r.right = r.left + Int(w, 0);
    r.bottom = r.top + Int(w, 1);
    SendMessageW(dialog, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    std::string out = "size " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "\n";
    RECT client{};
    GetClientRect(dialog, &client);
    out += "client " + std::to_string(client.right) + "x" + std::to_string(client.bottom) + "\n";
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT c{};
      GetWindowRect(child, &c);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c), 2);
      out += "child " + std::to_string(GetDlgCtrlID(child)) + " " + Rect(c) + "\n";
    }
    port::WriteWholeFile(port::FromUtf8(w.size() > 2 ? w[2] : std::string("dlgsize.txt")), out);
  } else if (command == "canvas-selector") {
    // The Properties panel's selector: the owner-drawn combo box with ID 5.
    struct Find {
      HWND combo = nullptr;
    } find;
    EnumChildWindows(
        GetAncestor(e->Handle(), GA_ROOT),
        [](HWND child, LPARAM data) -> BOOL {
          wchar_t cls[32] = L"";
          GetClassNameW(child, cls, 32);
          if (GetDlgCtrlID(child) == 5 && lstrcmpiW(cls, L"ComboBox") == 0 &&
              (GetWindowLongW(child, GWL_STYLE) & CBS_OWNERDRAWFIXED)) {
            reinterpret_cast<Find*>(data)->combo = child;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    if (!find.combo) {
      log += "no selector\n";
      return true;
    }
    const int count = static_cast<int>(SendMessageW(find.combo, CB_GETCOUNT, 0, 0));
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
      const auto* holder =
          reinterpret_cast<const SymbolicId*>(SendMessageW(find.combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      if (holder && port::ToUtf8(holder->GetName()) == rest) at = i;
    }
    if (at < 0) {
      log += "no selector entry " + rest + "\n";
      return true;
    }
    SendMessageW(find.combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageW(GetParent(find.combo), WM_COMMAND, MAKEWPARAM(5, CBN_SELCHANGE), reinterpret_cast<LPARAM>(find.combo));
  } else if (command == "canvas-drag") {
    const WPARAM keys = Keys(w, 4);
    const LPARAM a = Point(*e, Int(w, 0), Int(w, 1)), b = Point(*e, Int(w, 2), Int(w, 3));
    SendMessageW(canvas, WM_MOUSEMOVE, keys, a);
    SendMessageW(canvas, WM_LBUTTONDOWN, keys | MK_LBUTTON, a);
    SendMessageW(canvas, WM_MOUSEMOVE, keys | MK_LBUTTON, b);
    SendMessageW(canvas, WM_LBUTTONUP, keys, b);
  } else if (command == "canvas-key") {
    const int vk = w.empty() ? 0 : KeyCode(w[0]);
    if (!vk) {
      log += "unknown key\n";
      return true;
    }
    HeldKeys held(Keys(w, 1));
    SendMessageW(canvas, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
  } else if (command == "canvas-resize") {
    // The bottom-right handle's centre, then the point that gives the size.
    DialogForm& f = e->Form();
    const int fw = e->OuterWidth() - f.ToPixelX(f.cx), fh = e->OuterHeight() - f.ToPixelY(f.cy);
    auto handles = DialogHandleRects(e->OuterWidth(), e->OuterHeight());
    const int hx = (handles[6].left + handles[6].right) / 2 - e->ScrollX();
    const int hy = (handles[6].top + handles[6].bottom) / 2 - e->ScrollY();
    const int tx = 10 + fw + f.ToPixelX(Int(w, 0)) - e->ScrollX(), ty = 10 + fh + f.ToPixelY(Int(w, 1)) - e->ScrollY();
    SendMessageW(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(hx, hy));
    SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hx, hy));
    SendMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(tx, ty));
    if (w.size() < 3 || w[2] != "hold") SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(tx, ty));
  } else if (command == "canvas-button") {
    SendMessageW(e->Handle(), WM_COMMAND, MAKEWPARAM(Int(w, 0), BN_CLICKED),
                 reinterpret_cast<LPARAM>(e->ToolbarWindow()));
  } else if (command == "canvas-popup") {
    HMENU menu = e->BuildAlignMenu(Int(w, 0));
    port::WriteWholeFile(port::FromUtf8(w.size() > 2 ? w[2] : std::string("popup.txt")), MenuText(menu));
    DestroyMenu(menu);
    e->RunAlignChoice(Int(w, 0), Int(w, 1));
  } else if (command == "canvas-context") {
    // The right-button press selects as a left press does, then the menu.
    const LPARAM p = Point(*e, Int(w, 0), Int(w, 1));
    SendMessageW(canvas, WM_RBUTTONDOWN, MK_RBUTTON, p);
    e->CanvasButtonUp(0, static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p)));
    if (GetCapture() == canvas) ReleaseCapture();
    HMENU menu = e->BuildContextMenu();
    port::WriteWholeFile(port::FromUtf8(w.size() > 3 ? w[3] : std::string("context.txt")), MenuText(menu));
    DestroyMenu(menu);
    e->RunContextChoice(Int(w, 2), static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p)));
  } else if (command == "canvas-scroll") {
    // The position a drag of the thumbs would leave (a released thumb
    // itself moves nothing).
    if (auto* scroller = dynamic_cast<kit::ScrollWindow*>(kit::Window::FromHandle(canvas))) {
      scroller->ScrollToPosition(false, Int(w, 0));
      scroller->ScrollToPosition(true, Int(w, 1));
    }
  } else if (command == "canvas-frames") {
    const int count = std::max(1, std::min(Int(w, 0), 2000));
    DialogForm& f = e->Form();
    FormEditor& ed = e->Editor();
    ed.SelectDialog();
    const int32_t oldCx = f.cx, oldCy = f.cy;
    f.cx = std::max(f.cx, 400);
    f.cy = std::max(f.cy, 20 + (count / 10 + 1) * 14);
    f.UpdatePixelSize();
    std::vector<int32_t> serials;
    for (int i = 0; i < count; ++i) {
      ControlTemplate t;
      t.type = (i % 3 == 0) ? kCtlButton : (i % 3 == 1) ? kCtlEdit : kCtlCheckBox;
      t.style = (i % 3 == 1) ? 0x50810080 : (i % 3 == 0) ? 0x50010000 : 0x50010003;
      t.x = 10 + (i % 10) * 38;
      t.y = 10 + (i / 10) * 14;
      t.cx = 34, t.cy = 12;
      if (Control* c = ed.AddControl(t)) serials.push_back(c->serial);
    }
    e->AfterChange();
    ed.SelectAll();
    e->AfterChange();
    UpdateWindow(canvas);
    const Control& first = *f.Controls().front();
    const POINT o = e->ClientOrigin();
    const int x0 = o.x + first.px + 3, y0 = o.y + first.py + 3;
    SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    const int steps = 60;
    LARGE_INTEGER frequency, a, b;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&a);
    for (int i = 1; i <= steps; ++i) {
      SendMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + (i % 20), y0 + (i % 7)));
      UpdateWindow(canvas);
    }
    QueryPerformanceCounter(&b);
    ed.CancelDrag();
    if (GetCapture() == canvas) ReleaseCapture();
    const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart) / steps;
    char text[96];
    std::snprintf(text, sizeof text, "frame %d selected controls: %.2f ms\n", count, ms);
    for (int32_t serial : serials) ed.RemoveControl(serial);
    ed.SelectDialog();
    f.cx = oldCx, f.cy = oldCy;
    f.UpdatePixelSize();
    e->AfterChange();
    port::WriteWholeFile(port::FromUtf8(w.size() > 1 ? w[1] : std::string("frames.txt")), text);
  } else if (command == "form-edit") {
    std::u16string out;
    if (!RunEditorScript(e->Editor(), port::FromUtf8(rest), out)) log += "form-edit: " + port::ToUtf8(out);
    e->AfterChange();
    e->ShowProperties();
  } else if (command == "form-dump") {
    port::WriteWholeFile(port::FromUtf8(rest), port::ToUtf8(e->Dump()));
  } else if (command == "form-place") {
    port::WriteWholeFile(port::FromUtf8(rest), PlaceReport(*e));
  } else if (command == "form-test") {
    port::WriteWholeFile(port::FromUtf8(rest), TestReport(*e));
  } else {
    log += "unknown dialog editor verb\n";
  }
  return true;
}

bool DialogCanvasScreenPoint(const std::string& where, bool controlName, long& x, long& y, std::string& log) {
  DialogEditor* e = ActiveDialogEditor();
  if (!e || !e->CanvasWindow() || !IsWindowVisible(e->CanvasWindow())) {
    log += "no dialog editor is shown\n";
    return false;
  }
  const POINT o = e->ClientOrigin();
  POINT p{};
  if (controlName) {
    const Control* found = nullptr;
    for (const auto& c : e->Form().Controls())
      if (port::ToUtf8(c->GetName()) == where) found = c.get();
    if (!found) {
      log += "no control " + where + " in the dialog\n";
      return false;
    }
    p = POINT{o.x + found->px + found->pcx / 2, o.y + found->py + found->pcy / 2};
  } else {
    const size_t comma = where.find(',');
    if (comma == std::string::npos) {
      log += "a canvas point is X,Y\n";
      return false;
    }
    p = POINT{o.x + e->Form().ToPixelX(std::atoi(where.c_str())), o.y + e->Form().ToPixelY(std::atoi(where.c_str() + comma + 1))};
  }
  // A person clicks what the canvas shows: a point scrolled out of its view
  // (or beyond its edge) is not reached by a click there.
  RECT view{};
  GetClientRect(e->CanvasWindow(), &view);
  if (!PtInRect(&view, p)) {
    // Where the view and the point were, for a run whose window differed.
    RECT frame{};
    if (HWND top = GetAncestor(e->CanvasWindow(), GA_ROOT)) GetWindowRect(top, &frame);
    log += where + " lies outside the canvas's view (point " + std::to_string(p.x) + "," + std::to_string(p.y) + "; view " +
           std::to_string(view.right) + "x" + std::to_string(view.bottom) + ", scrolled " + std::to_string(e->ScrollX()) + "," +
           std::to_string(e->ScrollY()) + "; window " + std::to_string(frame.right - frame.left) + "x" +
           std::to_string(frame.bottom - frame.top) + ")\n";
    return false;
  }
  ClientToScreen(e->CanvasWindow(), &p);
  x = p.x;
  y = p.y;
  return true;
}

}  // namespace dlg
