// The test hook's scrolling verbs (scrollhook.cpp): wheel turns and clicks
// on scroll bars through the system's input, the kit's scroll record of a
// window, and a click on a row of the image editor's Elements list.
#pragma once

#include <string>

namespace testhook {
class VerbTable;
}

namespace dlg {

// Adds the verbs to the hook's table; a failed step appends "FAIL ..." to log.
void AddScrollHookVerbs(testhook::VerbTable& table, std::string& log);

}  // namespace dlg
