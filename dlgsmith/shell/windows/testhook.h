// The scripted test hook of the 64-bit test build (see testhook.cpp).
#pragma once

#include <string>

namespace dlg {
// Reads DLGSMITH_TEST_SCRIPT and starts playing it; nothing without it.
void StartTestHook();
// The Add commands' verbs (addhook.cpp); false when the verb is not one of them.
bool RunAddHookVerb(const std::string& command, const std::string& rest, std::string& log);
// The tab and tree menus' verbs (tabhook.cpp); false when not one of them.
bool RunTabHookVerb(const std::string& command, const std::string& rest, std::string& log);
}  // namespace dlg
