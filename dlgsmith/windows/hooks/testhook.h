// The scripted test hook of the 64-bit test build (see testhook.cpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace testhook {
class VerbTable;
}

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
// Adds the Add commands' verbs to the hook's table; their steps log to log.
void AddAddHookVerbs(testhook::VerbTable& table, std::string& log);
// Adds a verb of the hook's script to its table: the handler gets the rest
// of the step's line after the verb and one space, as written.
void AddHookVerb(testhook::VerbTable& table, const std::string& name, std::function<void(const std::string& rest)> run);
// Writes why a scripted session ends with a failure exit code to standard
// error, so that a failed check says why.
void ReportTestHookExit(int code, std::u16string_view why);
// The tab and tree menus' verbs (tabhook.cpp); false when not one of them.
bool RunTabHookVerb(const std::string& command, const std::string& rest, std::string& log);
// Adds the tab and tree menus' verbs to the hook's table.
void AddTabHookVerbs(testhook::VerbTable& table, std::string& log);
}  // namespace dlg
