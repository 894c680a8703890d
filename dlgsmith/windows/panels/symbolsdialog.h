// "Defined Symbols": the identifier table as a sortable list, who uses the
// selected symbol, and the value of a symbol changed through "Modify".
#pragma once

#include <windows.h>

namespace dlg {

void ShowSymbolsDialog(HWND owner);

}  // namespace dlg
