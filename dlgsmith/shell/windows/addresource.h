// The questions of the add commands: where a new image resource comes
// from, the New Bitmap dialog, and number fields.
#pragma once

#include <windows.h>

namespace dlg {

enum : UINT { UM_GET_MIN = 0x800E, UM_GET_MAX = 0x800F };

// 1 from an existing file, 2 a new resource, 0 cancelled.
int AskNewResourceSource(HWND owner);
// The New Bitmap dialog; true on OK, with the choice kept as the last one
// (LastNewBitmapChoice).
bool AskNewBitmap(HWND owner);
// Makes an edit control a number field: only digits are typed or pasted
// (else a beep), and at focus loss the text settles into the range the
// parent gives for UM_GET_MIN and UM_GET_MAX (lParam points to an int).
void SubclassNumberEdit(HWND edit);

}  // namespace dlg
