// The test hook's steps for the dialogs, the explorer and the editing
// commands (the win64 test build's ZLIDE_TEST_SCRIPT): posted commands
// that open modal dialogs, then steps that act in the open dialog, and
// dumps of the dialog, the grid pages and the editor as text.
#pragma once

#include <string>

class CMainFrame;

namespace testhook {
class VerbTable;
}

// Adds these steps to the hook's verb table; *frame is read when a step
// runs, log takes the FAIL lines.
void AddCommandVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring& line));
