// The test hook's steps for the toolbars, the customisation dialog and the
// personalised menus (the win64 test build's ZLIDE_TEST_SCRIPT): grippers
// and buttons dragged with the mouse, Alt+drag, the dialog's tabs and
// command list, and menus opened and expanded as a person does.
#pragma once

#include <string>

class CMainFrame;

namespace testhook {
class VerbTable;
}

void AddToolBarHookVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring& line));
