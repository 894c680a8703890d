// The test hook's wheel verb: a turn of the mouse wheel through the
// system's input, so that it reaches the message loop as a person's does.
#pragma once

#include <string>

namespace testhook {
class VerbTable;
}

namespace dlg {

//   wheel WHERE DELTA [ctrl]   WHERE: canvas:X,Y (dialog units of the active
//                              dialog editor's form), control:NAME, or grid
//                              (the middle of the Properties panel's grid)
// True when the verb was this one; a failed step appends "FAIL ..." to log.
bool RunWheelHookVerb(const std::string& command, const std::string& rest, std::string& log);
// Adds the wheel verb to the hook's table.
void AddWheelHookVerbs(testhook::VerbTable& table, std::string& log);

}  // namespace dlg
