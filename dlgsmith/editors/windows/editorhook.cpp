// Verbs of the test hook for the kinds' editors, driven as a person uses
// them (the row menu's commands, a double click's in-place box typed into
// and closed with Enter):
//   table-add | table-delete | table-copy | table-cut | table-paste
//   table-select ROW[,ROW...] | table-edit ROW COLUMN TEXT | table-escape ROW COLUMN TEXT
//   dump-editor FILE (the active editor's dump)
#include "dlgsmith/editors/windows/editorhook.h"

#include <windows.h>

#include <sstream>
#include <vector>

#include "dlgsmith/editors/windows/kindwindow.h"
#include "dlgsmith/editors/windows/tablewindow.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

std::wstring Wide(const std::string& s) {
  std::u16string u = port::FromUtf8(s);
  return std::wstring(u.begin(), u.end());
}

}  // namespace

bool RunEditorHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  const bool table = command.rfind("table-", 0) == 0;
  if (!table && command != "dump-editor") return false;
  auto* editor = dynamic_cast<KindEditorWindow*>(ActiveEditor());
  if (command == "dump-editor") {
    std::string text = editor ? port::ToUtf8(editor->DumpText()) : std::string("no editor\n");
    port::WriteWholeFile(port::FromUtf8(rest), text);
    return true;
  }
  auto* rows = dynamic_cast<TableWindow*>(editor);
  if (!rows) {
    log += "no table editor\n";
    return true;
  }
  std::istringstream args(rest);
  if (command == "table-add") {
    rows->AddRow();
  } else if (command == "table-delete") {
    rows->DeleteRows();
  } else if (command == "table-copy" || command == "table-cut") {
    rows->CopyRows(command == "table-cut");
  } else if (command == "table-paste") {
    rows->PasteRows();
  } else if (command == "table-select") {
    std::vector<size_t> selected;
    std::string item;
    while (std::getline(args, item, ',')) selected.push_back(static_cast<size_t>(std::stoul(item)));
    rows->SelectRows(selected);
  } else if (command == "table-edit" || command == "table-escape") {
    int row = 0, column = 0;
    args >> row >> column;
    std::string text;
    std::getline(args, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    if (!rows->BeginEdit(row, column)) {
      log += "no edit box\n";
      return true;
    }
    HWND box = rows->EditBox();
    SetWindowTextW(box, Wide(text).c_str());
    SendMessageW(box, WM_KEYDOWN, command == "table-edit" ? VK_RETURN : VK_ESCAPE, 0);
  } else {
    log += "unknown command\n";
  }
  return true;
}

}  // namespace dlg
