// The test hook's verbs for the tab and tree context menus (64-bit test
// build):
//
//   tree-menu CHOICE      (logs the items of the selected tree item's
//                          context menu, then runs command CHOICE; 0 none)
//   record-launches       (programs the tab menu would start are recorded,
//                          not started)
//   dump-launches FILE    (one line per recorded start: program, then the
//                          command line)
//   dump-clipboard FILE   (the clipboard's text)
#include <windows.h>

#include <string>
#include <vector>

#include "dlgsmith/windows/panels/documentarea.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/hooks/testhook.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

std::vector<std::string>& Launches() {
  static std::vector<std::string> launches;
  return launches;
}

std::string Utf8(const wchar_t* text) {
  return port::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

void LogMenu(HMENU menu, const std::string& indent, std::string& log) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    HMENU sub = GetSubMenu(menu, i);
    log += indent + "menu " + (sub ? std::string("popup") : std::to_string(GetMenuItemID(menu, i))) + " " +
           Utf8(text) + ((state & MF_GRAYED) && !(state & MF_SEPARATOR) ? " grayed" : "") + "\n";
    if (sub) LogMenu(sub, indent + "  ", log);
  }
}

bool WriteText(const std::string& path, const std::string& text) {
  return port::WriteWholeFile(port::FromUtf8(path), text);
}

}  // namespace

bool RunTabHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  MainWindow* main = GetMainWindow();
  if (!main) return false;
  if (command == "tree-menu") {
    ResourceTreePanel* tree = main->Tree();
    Resource* resource = tree->SelectedResource();
    HMENU menu = tree->BuildContextMenu();
    LogMenu(menu, "", log);
    tree->FreeContextMenu(menu);
    // The File menu's own Manifest state after the context menu.
    if (HMENU add = main->AddMenu())
      log += std::string("file-manifest ") +
             ((GetMenuState(add, 40109, MF_BYCOMMAND) & MF_GRAYED) ? "grayed" : "enabled") + "\n";
    tree->RunContextCommand(resource, rest.empty() ? 0 : std::stoi(rest));
    return true;
  }
  if (command == "record-launches") {
    main->Area()->SetLauncher([](const std::u16string& program, const std::u16string& line) {
      Launches().push_back(port::ToUtf8(program) + "\n" + port::ToUtf8(line));
    });
    return true;
  }
  if (command == "dump-launches") {
    std::string text;
    for (const std::string& l : Launches()) text += l + "\n";
    if (!WriteText(rest, text)) log += "dump failed\n";
    return true;
  }
  if (command == "dump-clipboard") {
    std::string text;
    if (OpenClipboard(main->Handle())) {
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
          text = Utf8(p);
          GlobalUnlock(data);
        }
      }
      CloseClipboard();
    }
    if (!WriteText(rest, text)) log += "dump failed\n";
    return true;
  }
  return false;
}

void AddTabHookVerbs(testhook::VerbTable& table, std::string& log) {
  AddHookVerb(table, "tree-menu", [&log](const std::string& rest) { RunTabHookVerb("tree-menu", rest, log); });
  AddHookVerb(table, "record-launches", [&log](const std::string& rest) { RunTabHookVerb("record-launches", rest, log); });
  AddHookVerb(table, "dump-launches", [&log](const std::string& rest) { RunTabHookVerb("dump-launches", rest, log); });
  AddHookVerb(table, "dump-clipboard", [&log](const std::string& rest) { RunTabHookVerb("dump-clipboard", rest, log); });
}

}  // namespace dlg
