// Verbs of the test hook for the toolbar editor, driven as a person uses it:
//   tbedit-click N (a click on item N of the strip)
//   tbedit-menu N COMMAND (the context menu opened over item N, -1 for the
//   empty part of the strip, and its COMMAND chosen: insert-separator,
//   insert-button, insert-separator-before, insert-separator-after,
//   insert-button-before, insert-button-after or remove)
//   tbedit-scroll X (the scroll bar dragged to X)
#include <windows.h>

#include <sstream>
#include <string>
#include <utility>

#include "dlgsmith/windows/hooks/editorhook.h"
#include "dlgsmith/windows/editors/toolbarwindow.h"

namespace dlg {

bool RunToolbarHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command.rfind("tbedit-", 0) != 0) return false;
  auto* window = dynamic_cast<ToolbarWindow*>(ActiveEditor());
  if (!window) {
    log += "no toolbar editor\n";
    return true;
  }
  std::istringstream args(rest);
  long item = -1;
  if (command == "tbedit-click") {
    args >> item;
    POINT at;
    if (!window->ItemPoint(item, at)) {
      log += "no such item\n";
      return true;
    }
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(window->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  } else if (command == "tbedit-menu") {
    std::string name;
    args >> item >> name;
    static const std::pair<const char*, int> kCommands[] = {
        {"insert-separator", ToolbarWindow::kInsertSeparator},
        {"insert-button", ToolbarWindow::kInsertButton},
        {"insert-separator-before", ToolbarWindow::kInsertSeparatorBefore},
        {"insert-separator-after", ToolbarWindow::kInsertSeparatorAfter},
        {"insert-button-before", ToolbarWindow::kInsertButtonBefore},
        {"insert-button-after", ToolbarWindow::kInsertButtonAfter},
        {"remove", ToolbarWindow::kRemove}};
    int chosen = 0;
    for (const auto& [text, id] : kCommands)
      if (name == text) chosen = id;
    // The menu offers the item commands over an item, the others elsewhere.
    const bool overItem = item >= 0 && static_cast<size_t>(item) < window->Core().Toolbar().Items().size();
    const bool itemCommand = chosen >= ToolbarWindow::kInsertSeparatorBefore;
    if (!chosen || overItem != itemCommand) log += "no such menu command\n";
    else window->RunMenuCommand(item, chosen);
  } else if (command == "tbedit-scroll") {
    int x = 0;
    args >> x;
    window->ScrollToPosition(false, x);
  } else {
    log += "unknown command\n";
  }
  return true;
}

}  // namespace dlg
