// Windows side of the test hooks: acting on a program's windows as a person
// does. Menus are opened by their path of item texts and fail when an item
// is missing or greyed; keys go through the program's accelerators; clicks
// and drags are mouse messages at a window's position.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "port/testhook/verbs.h"

namespace testhook {

using Log = std::function<void(const std::wstring&)>;

inline std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
inline std::u16string U(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::vector<std::wstring> WPath(const std::vector<std::u16string>& path);

// --- Menus ------------------------------------------------------------------
// The texts of a menu's items as a person reads them, "-" for a separator,
// a "(greyed)" mark on disabled items.
std::vector<std::wstring> MenuTexts(HMENU menu);

// Clicks an item of the window's menu bar: the window gets what the system
// sends while a person opens the menus (WM_INITMENU, WM_INITMENUPOPUP for
// each submenu on the path, WM_MENUSELECT), and the item's command is posted
// as WM_COMMAND. False, with *error naming the item and what the menu holds,
// when an item is missing or greyed or the path ends on a submenu.
bool ClickMenuBar(HWND window, const std::vector<std::wstring>& path, std::wstring* error);

// Clicks an item of a menu bar that is a bar window: a toolbar whose
// buttons stand, in order, for the top-level items of `menu`. The button of
// the path's first item is clicked as a person does, and the rest of the
// path is clicked in the popup that opens (ArmPopupMenu). A missing or
// greyed item is logged as "FAIL ...".
void ClickBarMenu(HWND bar, HMENU menu, const std::vector<std::wstring>& path, Log log);

// How long a driven menu may take to open (or to open again in full) on a
// loaded machine before the step fails.
constexpr DWORD kMenuPatience = 20000;
// A popup menu (a pane's or a tab's context menu) shown with TrackPopupMenu
// after this call is driven as a person uses the keyboard on it: the
// selection moves down to each item of the path, Right opens a submenu,
// Enter clicks the last item. A missing or greyed item closes the menu and
// is logged as "FAIL ...". The popup must open within timeoutMs: a limit
// for a menu that never comes, not a pause (the drive goes on as soon as the
// menu is there), so it is wide enough for a loaded machine.
void ArmPopupMenu(const std::vector<std::wstring>& path, Log log, DWORD timeoutMs = kMenuPatience);
// True while an armed popup menu has not been clicked yet; logs "FAIL ..."
// and gives up when the menu did not open in time. Script runners wait for
// it before their next step.
bool PopupMenuBusy();

// --- Keys -------------------------------------------------------------------
// Presses a key chord: the modifier keys are held (keyboard state), the key
// goes to the window with the focus (or `target`) through `pretranslate`
// (the program's accelerator and dialog handling, as in its message loop),
// then TranslateMessage and DispatchMessage.
void PressKey(const KeyChord& chord, const std::function<bool(MSG*)>& pretranslate, HWND target = nullptr);
// Presses a key chord through the program's own message loop: the key-down
// and key-up are posted to the window with the focus (or `target`) with the
// modifiers held until the loop has taken them. A key that opens a modal
// dialog returns at once, so that the next steps act inside the dialog.
void PostKeyChord(const KeyChord& chord, HWND target = nullptr);
// Several chords one after the other, each posted once the loop has taken
// the one before (so that each keeps its own modifiers).
void PostKeyChords(const std::vector<KeyChord>& chords);
// True while posted chords wait for their turn; script runners wait for it.
bool KeysBusy();
// Types text into the window with the focus (or `target`) as WM_CHAR.
void TypeText(const std::wstring& text, HWND target = nullptr);

// --- Mouse ------------------------------------------------------------------
enum class Button { Left, Right };
// The deepest visible child of `window` under a point of its client area;
// *local is the point in that child's client coordinates.
HWND ChildAt(HWND window, POINT client, POINT* local);
// Posts a click (clicks = 2: a double click) at a point of the window's
// client area, after moving the cursor there; the window's message loop
// handles it as it handles a person's.
void Click(HWND window, POINT client, Button button = Button::Left, int clicks = 1);
// Presses the left button at `from`, moves in `steps` steps to `to` and
// lets go (client coordinates of `window`).
void Drag(HWND window, POINT from, POINT to, int steps = 4);
// The centre of a window's client area.
POINT Centre(HWND window);

// --- Windows ----------------------------------------------------------------
// A visible window of this thread of the class (e.g. L"#32770", a dialog),
// other than `except`; the topmost when several are.
HWND FindThreadWindow(const wchar_t* className, HWND except = nullptr);
// Clicks a dialog's button as a person does (BM_CLICK).
bool ClickButton(HWND dialog, int id);
// Picks the item of a dialog's list box or combo box whose text is `text`,
// as a click on it does (the owner hears the selection change). False when
// no item has that text.
bool PickListItem(HWND dialog, int id, const std::wstring& text);
// Answers an open or save file dialog: types the path into its file-name
// box and clicks its OK button.
bool AnswerFileDialog(HWND dialog, const std::wstring& path);
// Writes what the window shows on screen (with what lies over it, such as a
// dialog) as a 24-bit BMP.
bool Screenshot(HWND window, const std::wstring& file);
// The same for a rectangle of the window's client area.
bool ScreenshotRect(HWND window, const RECT& client, const std::wstring& file);

// --- Menus that first show some of their commands, Alt+drag -----------------
// Points at the expand item of a menu that shows only some of its commands
// (the owner then shows them all); false when the menu has none.
bool ExpandMenu(HWND window, HMENU menu);
// Opens the menu bar's submenus along the path as a person does and leaves
// the last one open (the owner has prepared it); null, with *error, when an
// item is missing. CloseMenuBar closes it again.
// `bar` is the menu a menu bar window shows (the window's menu when null).
HMENU OpenMenuBar(HWND window, const std::vector<std::wstring>& path, std::wstring* error, HMENU bar = nullptr);
void CloseMenuBar(HWND window);
// A drag with the Alt key held (in the keyboard state the program reads)
// from the press to the release; Alt comes up after the program took it.
void AltDrag(HWND window, POINT from, POINT to, int steps = 4);

// --- The mouse as system input ---------------------------------------------
// Real mouse input at screen points, routed by the system as a person's
// hand is: to the window under the pointer, or the one that captured it.
// A move (hovering), clicks (two make a double click), and a drag: press,
// a move in steps, release.
void MouseMoveTo(POINT screen);
void MouseClickAt(POINT screen, int clicks = 1);
void MouseDragTo(POINT from, POINT to, int steps = 8);
// Where an item of the open popup menu lies on the screen (its centre):
// the topmost menu window that holds an item with that text. False when no
// open menu has it.
bool OpenMenuItemPoint(const std::wstring& text, POINT* screen);
// The open menu windows of this thread, topmost first.
std::vector<HWND> OpenMenuWindows();
// The left button alone, pressed or let go where the pointer is moved to.
void MouseButtonAt(POINT screen, bool down);

// --- Stacking -------------------------------------------------------------
// What is wrong with the stacking of the windows that `owner` owns
// (directly or through another; visible, not topmost): each must stand
// above it, in the system's order of windows and, under wine with X, in the
// X server's stacking as well (read with xwininfo when it is there), which
// is what the screen shows. Empty when nothing is wrong; otherwise one
// line per window behind it ("CLASS TITLE (order)" or "(screen)").
std::wstring StackingFaults(HWND owner);
// The visible top-level windows of this process, `frame` and open menus
// aside, that have no owner: a click on the frame would hide each behind
// it. Empty when there is none; otherwise "CLASS TITLE" per window, joined
// by "; ".
std::wstring UnownedWindows(HWND frame);

}  // namespace testhook
