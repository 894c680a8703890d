// The test hook's verbs that act as a person does (menus by their texts,
// keys, clicks and drags at a control's place); see userhook.cpp.
#pragma once

#include <windows.h>

#include <string>

namespace testhook {
class VerbTable;
}

namespace dlg {

// Runs one hook line when its verb is one of these: 1 done, 2 to be tried
// again shortly (again: this is such a try; a step fails only after some
// seconds of tries), 0 for other verbs. A failed step appends a line
// starting with "FAIL " to log.
int RunUserHookVerb(const std::string& command, const std::string& rest, std::string& log, bool again);
// Adds these verbs to the hook's table; again is the hook's "tried again"
// state, which a step sets when it is to be tried again.
void AddUserHookVerbs(testhook::VerbTable& table, std::string& log, bool& again);

// The screen point of a shown row's value in the Properties panel's grid;
// false when no row of that name is on the screen.
bool HookGridPoint(const std::string& rowName, POINT& screen);
// The screen point of the "..." or drop-down button at the right end of a
// shown row (drawn while the row is the current one).
bool HookGridButtonPoint(const std::string& rowName, POINT& screen);
// A control of the modal dialog over the main window by its id; null when
// no dialog is up or it has no such control.
HWND HookDialogControl(int id);
// A mouse input at a screen point, moving the pointer there (data: the
// wheel's delta for a wheel input).
INPUT HookMouseInput(DWORD flags, POINT at, DWORD data = 0);

}  // namespace dlg
