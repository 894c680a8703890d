// The 16 × 16 pictures of the main tool strip's commands, drawn with GDI
// (grey when the command is disabled).
#pragma once

#include <windows.h>

namespace dlg {

void DrawCommandIcon(HDC dc, int x, int y, int command, bool enabled);

}  // namespace dlg
