// Dlgsmith's message loop: the mouse wheel goes to the window under the
// cursor (the program's own windows get it as scroll or zoom messages), the
// hovered window is told when the mouse leaves it, modeless popups get their
// dialog keys, and keys and characters pass through the main window, which
// turns accelerator keys into commands and hands the rest to the window that
// holds the keyboard.
#pragma once

#include <windows.h>

namespace dlg {

// Runs until WM_QUIT and returns its exit code.
int RunMessageLoop(HWND mainWindow);
// Starts the 10 ms timer that tells the hovered window when the mouse has
// left it; the loop tracks the hovered window.
void StartHoverTimer();
// The hovered window is told that the mouse has left it, and forgotten.
void ForgetHoveredWindow();

// Runs body with every structured exception that nothing else handles (on
// any thread) caught: one shows "An error occured. Dlgsmith will exit." (with
// reportOnly, a line on standard error instead) and ends the process with
// kFaultExitCode.
constexpr UINT kFaultExitCode = 3;
int GuardedMain(int (*body)(void*), void* context, bool reportOnly);

}  // namespace dlg
