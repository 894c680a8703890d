// The test hook's verbs that act as a person does (menus by their texts,
// keys, clicks and drags at a control's place); see userhook.cpp.
#pragma once

#include <windows.h>

#include <string>

namespace dlg {

// Runs one hook line when its verb is one of these; false for other verbs.
// A failed step appends a line starting with "FAIL " to log.
bool RunUserHookVerb(const std::string& command, const std::string& rest, std::string& log);

// The screen point of a shown row's value in the Properties panel's grid;
// false when no row of that name is on the screen.
bool HookGridPoint(const std::string& rowName, POINT& screen);

}  // namespace dlg
