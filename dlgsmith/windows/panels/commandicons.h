// The 16 × 16 pictures of the commands: from the program's picture strip
// (type 100, id 100; a greyed copy when the command is disabled), else
// drawn with GDI.
#pragma once

#include <windows.h>

namespace dlg {

void DrawCommandIcon(HDC dc, int x, int y, int command, bool enabled);
// Picture number index of the strip; false when the strip has none there.
bool DrawStripPicture(HDC dc, int x, int y, int index, bool enabled);

}  // namespace dlg
