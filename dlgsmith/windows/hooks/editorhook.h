// The test hook's verbs for the kinds' editors (64-bit test build).
#pragma once

#include <string>

namespace dlg {
// Runs one hook line addressed to the active kind editor; false when the
// verb is not one of these. Problems are added to the log.
bool RunEditorHookVerb(const std::string& command, const std::string& rest, std::string& log);
// The content views' and the code view's verbs (viewhook.cpp).
bool RunViewHookVerb(const std::string& command, const std::string& rest, std::string& log);
// The toolbar editor's verbs (toolbarhook.cpp); false when not one of them.
bool RunToolbarHookVerb(const std::string& command, const std::string& rest, std::string& log);
}  // namespace dlg
