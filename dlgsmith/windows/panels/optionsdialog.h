// "Preferences": the dialog with the page tree and the shell's five pages
// (General, Include paths, Code generation, Files, Resource script
// template). Pages of editors join through the page table
// (dlgsmith/shell/optionpages.h) and a procedure registered here.
#pragma once

#include <windows.h>

namespace dlg {

// Private messages to the pages.
enum : UINT { UM_OPTIONS_APPLY = 0x8010, UM_OPTIONS_SHOW = 0x8014, UM_OPTIONS_HIDE = 0x8015 };

// A page's dialog procedure for a template id; pages without one are left out.
void RegisterOptionsPageProc(int dialogId, DLGPROC procedure);
// Opens at the first page with that template, else at the page shown last.
// The dialog's result: 1 for OK, 0 for Cancel.
INT_PTR ShowOptionsDialog(HWND owner, int key);
// Set by a page whose applied change takes effect at the next start.
bool& OptionsRestartNeeded();

}  // namespace dlg
