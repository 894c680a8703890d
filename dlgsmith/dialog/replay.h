// A small command language that drives a dialog editor the way a person
// does, in dialog units, one command a line; used by tests, the fuzzer and
// the test hook of the Windows build.
//
//   aids grid|margin|snap on|off     toolbox CODE|DISPLAY_NAME|pointer ('_' for blanks)
//   down|move|up X Y [ctrl] [shift]  click X Y [...]   drag X0 Y0 X1 Y1 [...]
//   key left|right|up|down|tab|escape|delete [ctrl] [shift]
//   command ID (layout, order, clipboard, 42002 select all)
//   group ID (the as-group form of an alignment or centring command)
//   pastehere X Y   row NAME VALUE (dialog rows by number, control rows 161+)
//   select all|dialog|N   undo [N]   redo [N]   dump
//   dblclick X Y   zoom 0|1 (0 in, 1 out)   font FACE POINTS [bold] [italic] ('_' for blanks)
//   menu NAME|- (the Menu row: a menu's ID name, '-' for none)
//
// Points are converted to the canvas's pixels with the form's base units.
#pragma once

#include <string>
#include <string_view>

namespace dlg {

class FormEditor;

// Runs the script; dump output and errors ("line N: ...") go to out.
// Returns false when a line could not be understood (later lines still run).
bool RunEditorScript(FormEditor& editor, std::u16string_view script, std::u16string& out);

}  // namespace dlg
