// The scripted test hook of the 64-bit test build (see testhook.cpp).
#pragma once

#include <string>
#include <string_view>

namespace dlg {
// Reads DLGSMITH_TEST_SCRIPT before the main window exists and reports on
// standard error any uncaught C++ exception with the script line it ended.
// False (with the reason on standard error) when the variable names a
// script that cannot be read.
bool LoadTestHook();
// Once the main window exists: answers its message boxes and starts
// playing the script read by LoadTestHook; nothing without one.
void StartTestHook();
// The Add commands' verbs (addhook.cpp); false when the verb is not one of them.
bool RunAddHookVerb(const std::string& command, const std::string& rest, std::string& log);
// Writes why a scripted session ends with a failure exit code to standard
// error, so that a failed check says why.
void ReportTestHookExit(int code, std::u16string_view why);
// The tab and tree menus' verbs (tabhook.cpp); false when not one of them.
bool RunTabHookVerb(const std::string& command, const std::string& rest, std::string& log);
}  // namespace dlg
