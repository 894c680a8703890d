// The test hook's steps for the dialogs, the explorer and the editing
// commands (the win64 test build's ZLIDE_TEST_SCRIPT): posted commands
// that open modal dialogs, then steps that act in the open dialog, and
// dumps of the dialog, the grid pages and the editor as text.
#pragma once

#include <string>

class CMainFrame;

// Runs one step; false when the step is not one of these.
bool RunCommandStep(CMainFrame* frame, const std::wstring& cmd, const std::wstring& arg,
                    void (*log)(const std::wstring& line));
