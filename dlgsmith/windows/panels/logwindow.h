// The shell's small windows: the "Link" label class, the About box and the
// "Messages" window that shows the log with its level filter.
#pragma once

#include <windows.h>

namespace dlg {

// Registers the "Link" window class: blue underlined text, hand cursor.
void RegisterLinkClass(HINSTANCE instance);
// The About box (dialog 118), modal.
void ShowAboutBox(HWND owner);
// The "Messages" window (dialog 151), modal.
void ShowMessagesDialog(HWND owner);

}  // namespace dlg
