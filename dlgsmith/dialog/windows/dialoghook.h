// The dialog editor's verbs of the 64-bit build's test hook (see
// dlgsmith/shell/windows/testhook.cpp); points are in dialog units of the
// active dialog editor's form.
#pragma once

#include <string>

namespace dlg {

// Runs one hook line when its verb is one of the dialog editor's; false
// for other verbs. Findings and errors are appended to log.
bool RunDialogEditorHookLine(const std::string& command, const std::string& rest, std::string& log);

}  // namespace dlg
