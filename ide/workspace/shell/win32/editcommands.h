// The code view's editing commands (symbols, registers, statements,
// references, indentation, comments, schemes, the breakpoint toggle), its
// popup lists (quick input, templates, completion words) and call tips.
#pragma once

#include <windows.h>

#include <string>

class CZLIDEView;

// Messages from the popup list to its view.
constexpr UINT WM_AUTOCOMPLETE_PICK = WM_USER + 100;
constexpr UINT WM_AUTOCOMPLETE_CLOSE = WM_USER + 101;
constexpr UINT WM_AUTOCOMPLETE_KEY = WM_USER + 102;

void AddEditingCommands(CZLIDEView& view);
// Tab in the view: closes an open list and inserts a tab, else opens the
// quick-input list.
void OnViewTab(CZLIDEView& view);
// The component's notifications the commands follow (characters added,
// mouse dwell).
void OnViewNotify(CZLIDEView& view, void* notification);
// The popup's messages; true when handled.
bool OnViewMessage(CZLIDEView& view, UINT msg, WPARAM w, LPARAM l, LRESULT& result);
void ClosePopupList(CZLIDEView& view);

// For the test hook: the open list (0 none, 1 quick input, 2 templates,
// 3 words), its items and the selected one.
int PopupMode(CZLIDEView& view);
std::wstring PopupDump(CZLIDEView& view);
// Sends a character to the open list as typed.
void PopupChar(CZLIDEView& view, wchar_t ch);
