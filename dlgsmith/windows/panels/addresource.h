// The questions of the add commands: where a new image resource comes
// from, the New Bitmap dialog, and number fields.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/shell/newresource.h"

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

// The Add commands (40098-40106, 40109, 40110): asks the command's
// questions and files what they make. Nothing is filed when the user
// cancels a question or a file choice.
AddedResources RunAddCommand(HWND owner, int command);
// The open-file dialog for a file-backed resource of a kind (its filter),
// starting in the script's folder; false when cancelled.
bool BrowseForFile(HWND owner, int kind, std::u16string& path);
// The custom-type question (dialog 128); null when cancelled.
std::unique_ptr<FileResource> AskCustomType(HWND owner);
// The resource tree's language dialog; false when cancelled.
bool ChooseLanguage(HWND owner, uint32_t& language);

}  // namespace dlg
