// The test hook of the win64 test build: ZLIDE_TEST_SCRIPT names a script
// of commands, keys and text that runs once the frame is shown; message
// boxes are recorded (and answered) instead of shown, and the script
// dumps the editing component's state, the status panes, the output and
// the tree as text, and writes screenshots. Without ZLIDE_TEST_HOOK both
// functions do nothing.
#pragma once

class CMainFrame;

void InstallTestHook();
void StartTestScript(CMainFrame* frame);
