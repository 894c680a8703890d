// The dialog editor's verbs of the 64-bit build's test hook (see
// dlgsmith/windows/hooks/testhook.cpp); points are in dialog units of the
// active dialog editor's form.
#pragma once

#include <string>

namespace dlg {

// Runs one hook line when its verb is one of the dialog editor's; false
// for other verbs. Findings and errors are appended to log.
bool RunDialogEditorHookLine(const std::string& command, const std::string& rest, std::string& log);

// A point of the active dialog editor's canvas on the screen: "X,Y" in
// dialog units of its form, or the ID name of a control (its centre).
// False, with the reason in log, when no dialog editor is active or no such
// control exists.
bool DialogCanvasScreenPoint(const std::string& where, bool controlName, long& x, long& y, std::string& log);

}  // namespace dlg
