/*
 * Drives a Win32 user interface from inside the program: it works menus, presses keys, moves the
 * mouse, fills dialogs, takes pictures and checks how windows are stacked. Menu bars are played by
 * sending the messages a menu loop would send, while popup menus are worked by a timer that reads
 * the open menu and posts one key per tick. Posted keys and mouse messages take effect only once
 * the thread runs its message loop, so callers return to the loop and poll PopupMenuBusy and
 * KeysBusy. Two shared states hold work in progress: g_popup for the menu, g_queuedKeys with
 * g_keyInFlight for the keys.
 */
#include "port/testhook/gui.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "port/port.h"

namespace testhook {

std::vector<std::wstring> WPath(const std::vector<std::u16string>& path) {
  std::vector<std::wstring> out;
  for (const auto& p : path) out.push_back(W(p));
  return out;
}

namespace {

// Text beyond 511 characters is cut. When the call fails the zeroed buffer stays, so the answer is
// an empty string.
std::wstring ItemText(HMENU menu, int pos) {
  wchar_t buf[512] = {};
  ::GetMenuStringW(menu, static_cast<UINT>(pos), buf, 511, MF_BYPOSITION);
  return buf;
}

// GetMenuState answers -1 for an item that does not exist. That value has all bits set and would
// pass for greyed, hence the test before the mask.
bool Greyed(HMENU menu, int pos) {
  UINT state = ::GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The first match from the top wins. An invalid menu has a count of -1, so the loop does not run
// and the answer is -1, the same as for no match.
int FindItem(HMENU menu, const std::wstring& text) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (MenuTextMatches(U(ItemText(menu, i)), U(text))) return i;
  return -1;
}

// The separator goes before each part but the first: File and Open with "/" give File/Open, and no
// parts give an empty string.
std::wstring Join(const std::vector<std::wstring>& parts, const wchar_t* sep) {
  std::wstring s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? sep : L"") + parts[i];
  return s;
}

// Lists what the menu does hold, so that a failure in the log shows whether the text or the menu
// differs from what was expected.
std::wstring Missing(HMENU menu, const std::wstring& item) {
  return L"menu item missing: " + item + L" (the menu holds: " + Join(MenuTexts(menu), L", ") + L")";
}

}  // namespace

// Gives one entry per item, separators included, so an index in the result is also the item's
// position in the menu.
std::vector<std::wstring> MenuTexts(HMENU menu) {
  std::vector<std::wstring> out;
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    // The size and the mask must be filled in before the call; the mask asks for the type alone,
    // which is enough to tell a separator.
    MENUITEMINFOW mi = {sizeof mi, MIIM_FTYPE};
    ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi);
    if (mi.fType & MFT_SEPARATOR) {
      out.push_back(L"-");
      continue;
    }
    out.push_back(W(PlainMenuText(U(ItemText(menu, i)))) + (Greyed(menu, i) ? L" (greyed)" : L""));
  }
  return out;
}

// Walks the path without showing a menu, sending the window what it would get from a real menu
// loop. True means that the command was posted, not that it has run.
bool ClickMenuBar(HWND window, const std::vector<std::wstring>& path, std::wstring* error) {
  // Each failure leaves through here: the closing WM_MENUSELECT (flags 0xFFFF, no menu) and
  // WM_EXITMENULOOP let the window drop whatever it set up for the menu, such as a help text.
  auto fail = [&](const std::wstring& why) {
    if (error) *error = why;
    ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    ::SendMessageW(window, WM_EXITMENULOOP, FALSE, 0);
    return false;
  };
  HMENU menu = ::GetMenu(window);
  if (!menu) return fail(L"the window has no menu bar");
  if (path.empty()) return fail(L"empty menu path");
  ::SendMessageW(window, WM_ENTERMENULOOP, FALSE, 0);
  ::SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  // Each level but the last must be a submenu and the last must be a command: for File/Open, level
  // 0 opens File and level 1 posts the id of Open.
  for (size_t level = 0; level < path.size(); ++level) {
    int pos = FindItem(menu, path[level]);
    // A menu that shows only some commands first: the person points at
    // its expand item and looks again.
    if (pos < 0 && ExpandMenu(window, menu)) pos = FindItem(menu, path[level]);
    if (pos < 0) return fail(Missing(menu, path[level]));
    // Names the path down to the greyed item only: in File/Recent/One with Recent greyed, the
    // message ends in File/Recent.
    if (Greyed(menu, pos)) return fail(L"menu item greyed: " + Join(std::vector<std::wstring>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(level) + 1), L"/"));
    HMENU sub = ::GetSubMenu(menu, pos);
    // WM_MENUSELECT carries a position for an item with a submenu and a command id for the others,
    // so the id is asked for only where there is no submenu.
    UINT id = sub ? 0 : ::GetMenuItemID(menu, pos);
    ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(sub ? pos : id, MF_HILITE | (sub ? MF_POPUP : 0)),
                   reinterpret_cast<LPARAM>(menu));
    // The menu loop is closed first and the command is posted last, as with a real menu. Posting
    // also keeps a command that opens a modal dialog from holding up the caller.
    if (level + 1 == path.size()) {
      if (sub) return fail(L"menu item is a submenu: " + path[level]);
      ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      ::SendMessageW(window, WM_EXITMENULOOP, FALSE, 0);
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      return true;
    }
    if (!sub) return fail(L"menu item has no submenu: " + path[level]);
    ::SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(pos, FALSE));
    // The submenu is searched only after WM_INITMENUPOPUP, in which the owner may fill it or grey
    // its items.
    menu = sub;
  }
  return fail(L"empty menu path");
}

// --- Popup menus -------------------------------------------------------------

namespace {

// State of the one popup menu being driven. ArmPopupMenu resets it as a whole, so arming a second
// path drops the first.
struct PopupDrive {
  // True from ArmPopupMenu until PopupDone; PopupMenuBusy reports it.
  bool armed = false;
  // Set once a menu window was seen. It tells a menu that closed too early from one that did not
  // open at all.
  bool opened = false;
  std::vector<std::wstring> path;
  Log log;
  // Tick count by which the first menu window must show; it no longer matters once opened is set.
  DWORD deadline = 0;
  // Index in path of the item now looked for; it goes back to 0 when the owner opens the menu
  // again.
  size_t level = 0;
  // The menu that holds the item of this level. Null means that it is to be read from the first
  // menu window.
  HMENU menu = nullptr;
  // Down keys posted in the present menu, counted so that an item the keys cannot reach ends the
  // drive.
  int moves = 0;
  UINT_PTR timer = 0;
  // The expand item was selected: the owner opens the menu again in full.
  bool waitExpand = false;
  bool sawExpand = false;  // the menu showed the expand item
  // The menu window in which the expand item was selected; the full menu is expected in a
  // different one.
  HWND expandFrom = nullptr;
  DWORD expandDeadline = 0;
} g_popup;

// An item counts as the expand item only if this is its whole raw text. A path may also name it,
// to leave the menu open in full.
const wchar_t kExpandItem[] = L"\u00BB";

int ExpandItemAt(HMENU menu) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (ItemText(menu, i) == kExpandItem) return i;
  return -1;
}

// Ends the drive. An empty text ends it silently, so the log hears of failures only.
void PopupDone(const std::wstring& failure) {
  if (!failure.empty() && g_popup.log) g_popup.log(L"FAIL " + failure);
  g_popup.armed = false;
  if (g_popup.timer) ::KillTimer(nullptr, g_popup.timer);
  g_popup.timer = 0;
}

// Enumeration callbacks are named functions: a lambda converts only to a
// pointer of the default calling convention, not to the 32-bit stdcall one.
BOOL CALLBACK CollectMenuWindow(HWND h, LPARAM l) {
  // Longer class names are cut at 15 characters, which cannot make them equal to the six
  // characters of the menu class.
  wchar_t cls[16] = {};
  ::GetClassNameW(h, cls, 15);
  if (std::wstring(cls) == L"#32768" && ::IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
  return TRUE;
}

std::vector<HWND> MenuWindows() {
  std::vector<HWND> found;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectMenuWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Sent to a menu window, it answers the handle of the menu shown there.
constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU

// Posted, not sent, because the menu's own loop takes its keys from the message queue. The key-up
// has bits 30 and 31 set: the key was down and is being released.
void PostKey(HWND to, WPARAM vk) {
  ::PostMessageW(to, WM_KEYDOWN, vk, 1);
  ::PostMessageW(to, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
}

// One move per timer tick: the keys posted on a tick are handled by the
// menu's loop before the next tick's timer message arrives.
void CALLBACK PopupTick(HWND, UINT, UINT_PTR, DWORD) {
  // KillTimer does not remove a timer message already in the queue, so a tick can still arrive
  // after the drive ended.
  if (!g_popup.armed) {
    PopupDone(L"");
    return;
  }
  std::vector<HWND> windows = MenuWindows();
  std::wstring where = Join(g_popup.path, L"/");
  if (g_popup.waitExpand) {
    // Opened again in full: a new menu window without the expand item.
    HWND w = windows.empty() ? nullptr : windows.front();
    HMENU m = w ? reinterpret_cast<HMENU>(::SendMessageW(w, kGetMenuHandle, 0, 0)) : nullptr;
    // Still waiting while no menu can be read, while the first window is the old one, or while the
    // menu still shows the expand item.
    if (!m || w == g_popup.expandFrom || ExpandItemAt(m) >= 0) {
      // The signed difference holds when the tick count wraps: at 0xFFFFFFF0 with a deadline of
      // 0x10 it is -32, so the wait goes on.
      if (static_cast<int>(::GetTickCount() - g_popup.expandDeadline) >= 0) {
        if (!windows.empty()) ::EndMenu();
        PopupDone(L"the menu did not open in full for " + where);
      }
      return;
    }
    g_popup.waitExpand = false;
    if (g_popup.path[g_popup.level] == kExpandItem) {
      PopupDone(L"");  // the person pointed at the expand item: the full menu stays open
      return;
    }
    // The path again from the top, in the full menu.
    g_popup.level = 0;
    g_popup.menu = nullptr;
    g_popup.moves = 0;
  }
  // Without a menu window there are three cases: it was open and is gone, the deadline has passed,
  // or the next tick looks again.
  if (windows.empty()) {
    if (g_popup.opened)
      PopupDone(L"the popup menu closed before " + where + L" was clicked");
    else if (static_cast<int>(::GetTickCount() - g_popup.deadline) >= 0)
      PopupDone(L"no popup menu opened for " + where);
    return;
  }
  g_popup.opened = true;
  HWND window = windows.front();
  // Read once for the top level; below it, the submenu handle is stored when the Right key is
  // posted.
  if (!g_popup.menu) {
    g_popup.menu = reinterpret_cast<HMENU>(::SendMessageW(window, kGetMenuHandle, 0, 0));
    if (!g_popup.menu) {
      ::EndMenu();
      PopupDone(L"the popup menu's items cannot be read");
      return;
    }
  }
  // The keys must go to the window that shows the current menu, which for a submenu need not be
  // the first one found.
  bool shown = false;
  for (HWND w : windows)
    if (reinterpret_cast<HMENU>(::SendMessageW(w, kGetMenuHandle, 0, 0)) == g_popup.menu) {
      window = w;
      shown = true;
    }
  // Restarts only if the expand item was seen earlier. Otherwise a submenu whose window is not up
  // yet would be taken for a reopened menu.
  if (!shown && g_popup.level > 0 && g_popup.sawExpand) {
    // The owner opened the menu again (in full, after a delay): the path
    // again from the top.
    g_popup.level = 0;
    g_popup.moves = 0;
    g_popup.menu = reinterpret_cast<HMENU>(::SendMessageW(windows.front(), kGetMenuHandle, 0, 0));
    window = windows.front();
  }
  HMENU menu = g_popup.menu;
  const std::wstring& wanted = g_popup.path[g_popup.level];
  // Remembered across ticks, since the full menu no longer shows the item; the next test relies on
  // it.
  if (ExpandItemAt(menu) >= 0) g_popup.sawExpand = true;
  if (wanted == kExpandItem && ExpandItemAt(menu) < 0 && g_popup.sawExpand) {
    PopupDone(L"");  // expanded already (after the delay): the full menu stays open
    return;
  }
  int pos = FindItem(menu, wanted);
  // An item the short menu leaves out: the person points at the expand item.
  bool expanding = wanted == kExpandItem || (pos < 0 && ExpandItemAt(menu) >= 0);
  if (expanding) pos = ExpandItemAt(menu);
  if (pos < 0) {
    // The message lists the menu's items, so it is built before EndMenu, after which the owner may
    // destroy the menu.
    std::wstring why = Missing(menu, wanted);
    ::EndMenu();
    PopupDone(why);
    return;
  }
  if (Greyed(menu, pos)) {
    ::EndMenu();
    PopupDone(L"menu item greyed: " + where);
    return;
  }
  bool last = g_popup.level + 1 == g_popup.path.size();
  HMENU sub = ::GetSubMenu(menu, pos);
  // The expand item is neither the end of the path nor a submenu; clearing both lets it pass the
  // next two checks and be reached by the keys like any other item.
  if (expanding) {
    last = false;
    sub = nullptr;
  }
  if (last && sub) {
    ::EndMenu();
    PopupDone(L"menu item is a submenu: " + where);
    return;
  }
  if (!last && !sub && !expanding) {
    ::EndMenu();
    PopupDone(L"menu item has no submenu: " + wanted);
    return;
  }
  // The highlight shows where the keyboard stands. One Down is posted per tick until the wanted
  // item has it, so the starting position does not matter.
  if (!(::GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_HILITE)) {
    // Allows two rounds of the menu and a few keys more: with 5 items, 14 moves are posted and the
    // next tick gives up.
    if (++g_popup.moves > 2 * ::GetMenuItemCount(menu) + 4) {
      ::EndMenu();
      PopupDone(L"the keyboard does not reach the menu item " + wanted);
      return;
    }
    PostKey(window, VK_DOWN);
    return;
  }
  // The item is reached, so the count starts anew for the next menu.
  g_popup.moves = 0;
  if (expanding) {
    // Selected: the owner expands the menu; wait for it.
    g_popup.waitExpand = true;
    g_popup.expandFrom = window;
    g_popup.expandDeadline = ::GetTickCount() + kMenuPatience;
    return;
  }
  // Return runs the selected command. The drive ends here without waiting to see the menu close.
  if (last) {
    PostKey(window, VK_RETURN);
    PopupDone(L"");
    return;
  }
  // Right opens the submenu. The next tick looks for the window that shows it and for the next
  // part of the path.
  PostKey(window, VK_RIGHT);
  g_popup.menu = sub;
  ++g_popup.level;
}

}  // namespace

// Call it before the popup opens: showing one usually blocks its caller until the menu closes, and
// the ticks then run inside the menu's loop.
void ArmPopupMenu(const std::vector<std::wstring>& path, Log log, DWORD timeoutMs) {
  // The old timer must be stopped before the reset below, which forgets its id.
  if (g_popup.timer) ::KillTimer(nullptr, g_popup.timer);
  g_popup = PopupDrive{};
  g_popup.log = std::move(log);
  if (path.empty()) {
    if (g_popup.log) g_popup.log(L"FAIL empty menu path");
    return;
  }
  g_popup.armed = true;
  g_popup.path = path;
  g_popup.deadline = ::GetTickCount() + timeoutMs;
  // With no window the system picks the timer's id, which must be kept to stop it. A tick comes
  // about every 40 ms.
  g_popup.timer = ::SetTimer(nullptr, 0, 40, PopupTick);
}

// For a menu bar made as a toolbar, where button number and menu position are taken to be the
// same. The first part of the path is clicked, the rest is left to the popup drive.
void ClickBarMenu(HWND bar, HMENU menu, const std::vector<std::wstring>& path, Log log) {
  if (path.empty() || !menu || !bar) {
    if (log) log(L"FAIL no menu bar or an empty menu path");
    return;
  }
  int pos = FindItem(menu, path[0]);
  if (pos < 0) {
    if (log) log(L"FAIL " + Missing(menu, path[0]));
    return;
  }
  if (Greyed(menu, pos)) {
    if (log) log(L"FAIL menu item greyed: " + path[0]);
    return;
  }
  RECT r = {};
  // Gives the button's rectangle in the bar's client coordinates, which is what Click takes.
  if (!::IsWindowVisible(bar) || !::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(&r))) {
    if (log) log(L"FAIL the menu bar shows no button for " + path[0]);
    return;
  }
  // A path of one part is a plain command button: nothing is armed, and a button with a submenu is
  // refused, as its menu would open and stay open.
  if (path.size() == 1) {
    if (log && ::GetSubMenu(menu, pos)) log(L"FAIL menu item is a submenu: " + path[0]);
    if (::GetSubMenu(menu, pos)) return;
  } else {
    // Armed before the click so that the timer already runs when the menu opens. The log is passed
    // on for failures that show only later.
    ArmPopupMenu(std::vector<std::wstring>(path.begin() + 1, path.end()), log);
  }
  Click(bar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Checks the deadline itself as well, so a caller who polls gets an end to the wait even if no
// tick has run.
bool PopupMenuBusy() {
  if (g_popup.armed && !g_popup.opened && static_cast<int>(::GetTickCount() - g_popup.deadline) >= 0 &&
      MenuWindows().empty())
    PopupDone(L"no popup menu opened for " + Join(g_popup.path, L"/"));
  return g_popup.armed;
}

// --- Keys -----------------------------------------------------------------------

void PressKey(const KeyChord& chord, const std::function<bool(MSG*)>& pretranslate, HWND target) {
  // The key goes through at once, without the queue. Handlers ask the thread's key state for Ctrl,
  // Shift and Alt, so it is set first, in both the general and the left-hand entries; 0x80 means
  // down.
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = chord.ctrl ? 0x80 : 0;
  state[VK_SHIFT] = state[VK_LSHIFT] = chord.shift ? 0x80 : 0;
  state[VK_MENU] = state[VK_LMENU] = chord.alt ? 0x80 : 0;
  ::SetKeyboardState(state);
  MSG msg = {};
  msg.hwnd = target ? target : ::GetFocus() ? ::GetFocus() : ::GetActiveWindow();
  bool sys = chord.alt || chord.vk == VK_F10;  // F10 and Alt chords arrive as system keys
  msg.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
  msg.wParam = static_cast<WPARAM>(chord.vk);
  // Bit 29 says that Alt is held; the 1 is the repeat count.
  msg.lParam = 1 | (chord.alt ? (1 << 29) : 0);
  msg.time = ::GetTickCount();
  ::GetCursorPos(&msg.pt);
  // A true answer means that the key was used up, as with an accelerator, so it is not dispatched.
  // The key-up below follows either way.
  if (!pretranslate || !pretranslate(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The key-down may have destroyed its window, for instance by closing a dialog.
  if (msg.hwnd && ::IsWindow(msg.hwnd)) {
    msg.message = sys ? WM_SYSKEYUP : WM_KEYUP;
    msg.lParam = static_cast<LPARAM>(0xC0000001 | (chord.alt ? (1 << 29) : 0));
    ::DispatchMessageW(&msg);
  }
  // The modifiers are let go last, so that the key-up still sees them; left down, they would
  // change every later key of this thread.
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_SHIFT] = state[VK_LSHIFT] = state[VK_MENU] = state[VK_LMENU] = 0;
  ::SetKeyboardState(state);
}

namespace {
std::vector<KeyChord> g_queuedKeys;  // chords still to post, in order
// True while a posted chord or an Alt drag still needs its modifiers held; ReleaseKeys clears it.
bool g_keyInFlight = false;

// Lets the modifiers go once the loop has taken the posted keys (a timer
// message comes only after every posted message), then posts the next
// queued chord.
void CALLBACK ReleaseKeys(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_SHIFT] = state[VK_LSHIFT] = state[VK_MENU] = state[VK_LMENU] = 0;
  ::SetKeyboardState(state);
  // Cleared before the next chord is posted, because PostKeyChord sets it again.
  g_keyInFlight = false;
  if (!g_queuedKeys.empty()) {
    KeyChord next = g_queuedKeys.front();
    g_queuedKeys.erase(g_queuedKeys.begin());
    PostKeyChord(next);
  }
}
}  // namespace

// Posts the first chord only; ReleaseKeys posts each of the others after the one before it was
// taken. The modifiers are one state for the whole thread: with Ctrl+A and Delete posted together,
// Delete would clear Ctrl before A was handled.
void PostKeyChords(const std::vector<KeyChord>& chords) {
  g_queuedKeys.insert(g_queuedKeys.end(), chords.begin(), chords.end());
  // With a chord in flight the new ones just wait in the queue, behind those already there.
  if (!g_keyInFlight && !g_queuedKeys.empty()) {
    KeyChord first = g_queuedKeys.front();
    g_queuedKeys.erase(g_queuedKeys.begin());
    PostKeyChord(first);
  }
}

// Both parts are needed: the last chord has left the queue while its modifiers are still down.
bool KeysBusy() { return g_keyInFlight || !g_queuedKeys.empty(); }

// Returns with the modifiers still set. The keys are only in the queue, and the timer set at the
// end lets go of the modifiers after they are taken.
void PostKeyChord(const KeyChord& chord, HWND target) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = chord.ctrl ? 0x80 : 0;
  state[VK_SHIFT] = state[VK_LSHIFT] = chord.shift ? 0x80 : 0;
  state[VK_MENU] = state[VK_LMENU] = chord.alt ? 0x80 : 0;
  ::SetKeyboardState(state);
  HWND to = target ? target : ::GetFocus() ? ::GetFocus() : ::GetActiveWindow();
  LPARAM altBit = chord.alt ? (1 << 29) : 0;
  // F10 and Alt chords arrive as system keys.
  bool sys = chord.alt || chord.vk == VK_F10;
  ::PostMessageW(to, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(chord.vk), 1 | altBit);
  ::PostMessageW(to, sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(chord.vk),
                 static_cast<LPARAM>(0xC0000001) | altBit);
  g_keyInFlight = true;
  ::SetTimer(nullptr, 0, 1, ReleaseKeys);
}

// Sends bare characters, with no key-down or key-up, and each is handled before the next. A
// character outside the 16-bit range goes as its two halves.
void TypeText(const std::wstring& text, HWND target) {
  HWND to = target ? target : ::GetFocus();
  if (!to) return;
  for (wchar_t ch : text) ::SendMessageW(to, WM_CHAR, ch, 1);
}

// --- Mouse --------------------------------------------------------------------

HWND ChildAt(HWND window, POINT client, POINT* local) {
  // Goes down one level of child windows at a time, carrying the point along in the coordinates of
  // the window reached.
  HWND at = window;
  POINT p = client;
  for (;;) {
    HWND child = ::ChildWindowFromPointEx(at, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    // No child at the point gives the window itself, and a point outside it gives null; both end
    // the descent.
    if (!child || child == at) break;
    ::MapWindowPoints(at, child, &p, 1);
    at = child;
  }
  if (local) *local = p;
  return at;
}

void Click(HWND window, POINT client, Button button, int clicks) {
  // The real cursor is moved too, for handlers that ask for its position instead of reading the
  // message.
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  LPARAM at = MAKELPARAM(client.x, client.y);
  bool left = button == Button::Left;
  WPARAM flag = left ? MK_LBUTTON : MK_RBUTTON;
  UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
  UINT dbl = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  // Windows sends double-click messages only to classes with this style; for the others the second
  // press stays a plain one.
  bool dblStyle = (::GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS) != 0;
  ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
  // Two clicks give down, up, double-click, up; a third is a plain down and up again.
  for (int i = 0; i < clicks; ++i) {
    ::PostMessageW(window, i == 1 && dblStyle ? dbl : down, flag, at);
    ::PostMessageW(window, up, 0, at);
  }
}

void Drag(HWND window, POINT from, POINT to, int steps) {
  POINT screen = from;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  // At least one step, so that a move to the end point comes before the button goes up.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // Multiplies before dividing, so the last step lands exactly on the end: from 10 to 30 in 4
    // steps gives 15, 20, 25 and 30.
    int x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  }
  screen = to;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// In client coordinates, ready for Click and Drag.
POINT Centre(HWND window) {
  RECT r = {};
  ::GetClientRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// --- Windows ------------------------------------------------------------------

namespace {
// Passed by address through the enumeration: the first two fields are the question, found is the
// answer and stays null without a match.
struct WindowSearch {
  const wchar_t* cls;
  HWND except;
  HWND found = nullptr;
};

BOOL CALLBACK MatchThreadWindow(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<WindowSearch*>(l);
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 63);
  if (h != s->except && ::IsWindowVisible(h) && std::wstring(cls) == s->cls) {
    s->found = h;
    // Stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Looks only at visible windows of the calling thread. The class name must match exactly, and
// except leaves out a window already known.
HWND FindThreadWindow(const wchar_t* className, HWND except) {
  WindowSearch search{className, except};
  ::EnumThreadWindows(::GetCurrentThreadId(), MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The click is sent, so the button's handler has finished on return; a handler that opens a modal
// dialog holds the caller until that dialog closes.
bool ClickButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  if (!button || !::IsWindowEnabled(button)) return false;
  ::SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

// Takes the first item whose text is exactly the one given, and answers false when there is none
// or no such control.
bool PickListItem(HWND dialog, int id, const std::wstring& text) {
  HWND box = ::GetDlgItem(dialog, id);
  if (!box) return false;
  wchar_t cls[32] = {};
  ::GetClassNameW(box, cls, 31);
  // A class name containing either spelling is treated as a combo box, anything else as a list
  // box.
  bool combo = std::wstring(cls).find(L"Combo") != std::wstring::npos ||
               std::wstring(cls).find(L"COMBO") != std::wstring::npos;
  UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT, getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
       getText = combo ? CB_GETLBTEXT : LB_GETTEXT, setSel = combo ? CB_SETCURSEL : LB_SETCURSEL;
  int n = static_cast<int>(::SendMessageW(box, count, 0, 0));
  for (int i = 0; i < n; ++i) {
    int len = static_cast<int>(::SendMessageW(box, getLen, static_cast<WPARAM>(i), 0));
    if (len < 0) continue;
    // One character more for the terminating zero the control writes. It is cut off again before
    // comparing: "Red" needs 4 characters and is compared as 3.
    std::wstring item(static_cast<size_t>(len) + 1, L'\0');
    ::SendMessageW(box, getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(len));
    if (item != text) continue;
    ::SendMessageW(box, setSel, static_cast<WPARAM>(i), 0);
    // Selecting by message does not notify the dialog, so the notification a user's choice would
    // cause is sent by hand.
    WORD code = combo ? CBN_SELCHANGE : LBN_SELCHANGE;
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(box));
    return true;
  }
  return false;
}

// True means that the name was set and OK was clicked, not that the dialog accepted the path.
bool AnswerFileDialog(HWND dialog, const std::wstring& path) {
  // The name box of the explorer-style dialog (a combo box with an edit
  // field), else the old-style edit field.
  HWND name = ::GetDlgItem(dialog, 0x47C);
  if (!name) name = ::GetDlgItem(dialog, 0x480);
  if (!name) return false;
  ::SetWindowTextW(name, path.c_str());
  HWND ok = ::GetDlgItem(dialog, IDOK);
  if (!ok) return false;
  ::SendMessageW(ok, BM_CLICK, 0, 0);
  return true;
}

namespace {
// Writes what the screen shows in r as a 24-bit BMP.
bool WriteScreenBmp(const RECT& whole, const std::wstring& file) {
  // Only what is on the screen (a maximised window's borders lie past it).
  RECT r = whole;
  // The virtual screen spans all monitors, and its left or top can be negative.
  const RECT screenRect = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                           ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                           ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  if (screenRect.right > screenRect.left) ::IntersectRect(&r, &whole, &screenRect);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Without any overlap IntersectRect leaves an empty rectangle, which ends here.
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  // A positive height stores the rows bottom up, the order a BMP file uses, so the bits can be
  // written as they are.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp) {
    // After the copy the old bitmap goes back, so that this one can be deleted, and GdiFlush
    // finishes the pending drawing before the bits are read.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::GdiFlush();
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    int stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER fh = {0x4D42, 0, 0, 0, 0};
    // The pixels follow the two headers directly, as 24-bit pictures need no colour table.
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    std::string data(reinterpret_cast<const char*>(&fh), sizeof fh);
    data.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(BITMAPINFOHEADER));
    data.append(static_cast<const char*>(bits), static_cast<size_t>(stride * h));
    ok = port::WriteWholeFile(U(file), data);
    ::DeleteObject(bmp);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}
}  // namespace

// The window is repainted at once, but the pixels come from the screen, so anything lying over it
// is in the picture too.
bool Screenshot(HWND window, const std::wstring& file) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  if (!::GetWindowRect(window, &r)) return false;
  return WriteScreenBmp(r, file);
}

bool ScreenshotRect(HWND window, const RECT& client, const std::wstring& file) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Maps both corners from client to screen coordinates, which is what the copy needs.
  RECT r = client;
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return WriteScreenBmp(r, file);
}


// --- Menus that first show some of their commands, Alt+drag -----------------

bool ExpandMenu(HWND window, HMENU menu) {
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (ItemText(menu, i) != kExpandItem) continue;
    // The owner is only told that the item was selected. ClickMenuBar then searches the same menu
    // handle again, so the owner must have filled in that menu by the time the message returns.
    UINT id = ::GetMenuItemID(menu, i);
    ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(id, MF_HILITE), reinterpret_cast<LPARAM>(menu));
    return true;
  }
  return false;
}

// Takes the window through the opening of each submenu, with nothing shown, and answers the last
// one as the owner filled it. After a success the caller must call CloseMenuBar; after a failure
// on the way down that is already done.
HMENU OpenMenuBar(HWND window, const std::vector<std::wstring>& path, std::wstring* error, HMENU bar) {
  // A bar given by the caller takes precedence, for menus not attached to the window itself.
  HMENU menu = bar ? bar : ::GetMenu(window);
  if (!menu || path.empty()) {
    if (error) *error = L"no menu bar or an empty path";
    return nullptr;
  }
  ::SendMessageW(window, WM_ENTERMENULOOP, FALSE, 0);
  ::SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  for (const std::wstring& item : path) {
    int pos = FindItem(menu, item);
    HMENU sub = pos >= 0 ? ::GetSubMenu(menu, pos) : nullptr;
    if (!sub) {
      if (error) *error = Missing(menu, item);
      CloseMenuBar(window);
      return nullptr;
    }
    ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(pos, MF_HILITE | MF_POPUP), reinterpret_cast<LPARAM>(menu));
    ::SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(pos, FALSE));
    menu = sub;
  }
  return menu;
}

void CloseMenuBar(HWND window) {
  ::SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  ::SendMessageW(window, WM_EXITMENULOOP, FALSE, 0);
}

void AltDrag(HWND window, POINT from, POINT to, int steps) {
  BYTE state[256];
  ::GetKeyboardState(state);
  // Alt must still read as down when the posted drag is handled, so it is not let go here but by
  // ReleaseKeys.
  state[VK_MENU] = state[VK_LMENU] = 0x80;
  ::SetKeyboardState(state);
  Drag(window, from, to, steps);
  // Alt comes up once the loop has taken the drag (as after a posted chord).
  g_keyInFlight = true;
  ::SetTimer(nullptr, 0, 1, ReleaseKeys);
}

std::vector<HWND> OpenMenuWindows() { return MenuWindows(); }

// Searches every open menu window and writes *screen only when it answers true. GetMenuItemRect
// already gives screen coordinates.
bool OpenMenuItemPoint(const std::wstring& text, POINT* screen) {
  for (HWND w : MenuWindows()) {
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(w, kGetMenuHandle, 0, 0));
    int pos = menu ? FindItem(menu, text) : -1;
    if (pos < 0 && menu && text == kExpandItem) pos = ExpandItemAt(menu);
    RECT r = {};
    if (pos < 0 || !::GetMenuItemRect(w, menu, static_cast<UINT>(pos), &r)) continue;
    *screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
  }
  return false;
}

// --- The mouse as system input ---------------------------------------------

namespace {
// Builds one absolute mouse event; the button flags are combined with the move, so each event
// carries its own position.
INPUT MouseAt(DWORD flags, POINT at) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  // Absolute input runs from 0 to 65535 across the main screen, and half the divisor is added to
  // round. With a width of 1920, x = 1919 gives 65535 and x = 960 gives 32785. The wide type
  // prevents overflow, and the last test a division by zero.
  in.mi.dx = static_cast<LONG>((static_cast<long long>(at.x) * 65535 + (w - 1) / 2) / (w > 1 ? w - 1 : 1));
  in.mi.dy = static_cast<LONG>((static_cast<long long>(at.y) * 65535 + (h - 1) / 2) / (h > 1 ? h - 1 : 1));
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return in;
}
// One call for the whole list, so that no other input gets in between its events.
void Send(std::vector<INPUT>& inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
}  // namespace

void MouseMoveTo(POINT screen) {
  std::vector<INPUT> in = {MouseAt(0, screen)};
  Send(in);
}

void MouseClickAt(POINT screen, int clicks) {
  std::vector<INPUT> in = {MouseAt(0, screen)};
  for (int i = 0; i < clicks; ++i) {
    in.push_back(MouseAt(MOUSEEVENTF_LEFTDOWN, screen));
    in.push_back(MouseAt(MOUSEEVENTF_LEFTUP, screen));
  }
  Send(in);
}

// Press and release are separate calls, so the caller can do something while the button is held; a
// press needs a later call with down false.
void MouseButtonAt(POINT screen, bool down) {
  std::vector<INPUT> in = {MouseAt(0, screen), MouseAt(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, screen)};
  Send(in);
}

// Press, moves and release go in as one batch, so the drag is already complete in the input queue
// on return.
void MouseDragTo(POINT from, POINT to, int steps) {
  if (steps < 1) steps = 1;
  std::vector<INPUT> in = {MouseAt(0, from), MouseAt(MOUSEEVENTF_LEFTDOWN, from)};
  for (int i = 1; i <= steps; ++i)
    in.push_back(MouseAt(0, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}));
  in.push_back(MouseAt(MOUSEEVENTF_LEFTUP, to));
  Send(in);
}

// --- Stacking -------------------------------------------------------------

namespace {
// Follows the whole chain of owners, so a dialog owned by another dialog of the owner counts too.
// A window does not own itself.
bool OwnedBy(HWND h, HWND owner) {
  for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
    if (o == owner) return true;
  return false;
}

std::wstring Describe(HWND h) {
  wchar_t cls[64] = {}, title[128] = {};
  ::GetClassNameW(h, cls, 63);
  ::GetWindowTextW(h, title, 127);
  return std::wstring(cls) + L" " + title;
}

// The X window wine made for a top-level window (0 when none).
unsigned long long XWindowOf(HWND h) {
  return reinterpret_cast<uintptr_t>(::GetPropW(h, L"__wine_x11_whole_window"));
}

// The X server's tree of windows, read with xwininfo (empty when it is not
// there: not under wine, or no X).
std::vector<XTreeWindow> ReadXTree() {
  std::vector<XTreeWindow> out;
  // A program of the Unix side, started through wine: its output goes to
  // a file (the pipes of a Windows child do not reach it).
  const wchar_t* shell = L"Z:\\bin\\sh";
  using UnixName = char*(CDECL*)(LPCWSTR);
  // Only wine's kernel32 exports this function; elsewhere the pointer is null and the tree stays
  // empty.
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName || ::GetFileAttributesW(L"Z:\\usr\\bin\\xwininfo") == INVALID_FILE_ATTRIBUTES ||
      ::GetFileAttributesW(shell) == INVALID_FILE_ATTRIBUTES)
    return out;
  wchar_t dir[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, dir);
  // The process id in the name keeps programs running at the same time from taking each other's
  // file.
  std::wstring file = std::wstring(dir) + L"zt-xtree-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  char* unix = unixName(file.c_str());
  if (!unix) return out;
  // Wine does not wait for a Unix program: it writes a part file and
  // renames it when done, and the file is waited for.
  std::string target = unix;
  // The rename makes the file appear under its final name only when complete, so its existence
  // alone tells that it can be read.
  std::string command = "xwininfo -root -tree >'" + target + ".part' 2>/dev/null; mv '" + target + ".part' '" + target + "'";
  ::HeapFree(::GetProcessHeap(), 0, unix);
  std::u16string args[] = {u"-c", port::FromUtf8(command)};
  // A file left from an earlier call is deleted before the start, or the wait below would end at
  // once with an old tree.
  std::string ignored, text;
  ::DeleteFileW(file.c_str());
  if (port::RunProcess(U(shell), args, 2, ignored) < 0) return out;
  // Waits at most 300 sleeps of 10 ms, about 3 seconds.
  for (int waited = 0; waited < 3000 && ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 10)
    ::Sleep(10);
  bool read = port::ReadWholeFile(U(file), text);
  ::DeleteFileW(file.c_str());
  if (!read) return out;
  return ParseXTree(text);
}
}  // namespace

// An empty answer means that no fault was found, which is also the answer for a missing or hidden
// owner. Faults of the Windows order are marked (order), those of the X server's (screen).
std::wstring StackingFaults(HWND owner) {
  std::wstring faults;
  if (!owner || !::IsWindowVisible(owner)) return faults;
  std::vector<HWND> owned;
  bool below = false;
  // Goes from the top window down, so an owned window met after the owner lies below it.
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == owner) {
      below = true;
      continue;
    }
    // Topmost windows are skipped, as they are kept in a layer of their own above the normal ones.
    if (!::IsWindowVisible(h) || (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) || !OwnedBy(h, owner)) continue;
    if (below) faults += (faults.empty() ? L"" : L"; ") + Describe(h) + L" (order)";
    else owned.push_back(h);
  }
  // The second check needs the owner's X window and at least one owned window that passed the
  // first, so outside wine the work ends here.
  if (owned.empty() || !XWindowOf(owner)) return faults;
  // What the screen shows: the X windows of the owned ones must come
  // before the owner's among its siblings.
  std::vector<XTreeWindow> tree = ReadXTree();
  const unsigned long long ownerX = XWindowOf(owner);
  for (HWND h : owned) {
    const unsigned long long x = XWindowOf(h);
    // An owned window without an X window of its own cannot be compared and is passed over.
    if (x && XAbove(tree, ownerX, x)) faults += (faults.empty() ? L"" : L"; ") + Describe(h) + L" (screen)";
  }
  return faults;
}

// Lists the visible top-level windows of this process that have no owner, other than the frame:
// such a window is not kept above the frame by the system.
std::wstring UnownedWindows(HWND frame) {
  std::wstring faults;
  const DWORD self = ::GetCurrentProcessId();
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(h, &process);
    if (h == frame || process != self || !::IsWindowVisible(h) || ::GetWindow(h, GW_OWNER)) continue;
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 15);
    if (std::wstring(cls) == L"#32768") continue;  // a menu
    faults += (faults.empty() ? L"" : L"; ") + Describe(h);
  }
  return faults;
}

}  // namespace testhook
