// Verbs of the test hook for the kinds' editors, driven as a person uses
// them (the row menu's commands, a double click's in-place box typed into
// and closed with Enter):
//   table-add | table-delete | table-copy | table-cut | table-paste
//   table-select ROW[,ROW...] | table-edit ROW COLUMN TEXT | table-escape ROW COLUMN TEXT
//   table-dblclick ROW COLUMN
//   menu-click PATH (an item by its index path, e.g. 0.2: a press and release on it)
//   menu-type TEXT (typed characters: the first opens the edit box) | menu-key NAME
//   (RETURN ESCAPE LEFT RIGHT UP DOWN DELETE F2) | menu-drag PATH PATH (press on the
//   first item, moved over the second, released there) | menu-hover PATH PATH (the
//   same without the release: the drag shows its insertion mark; ESCAPE ends it)
//   activate-kind KIND N (the editor of the document's Nth resource of a kind code,
//   counted from 0 in the tree's order: labels alone can be ambiguous)
//   editor-click X Y (a click in the active editor's window)
//   dump-editor FILE (the active editor's dump)
#include "dlgsmith/windows/hooks/editorhook.h"

#include <windows.h>

#include <sstream>
#include <vector>

#include "dlgsmith/windows/editors/imagewindow.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/windows/editors/menuwindow.h"
#include "dlgsmith/windows/editors/tablewindow.h"
#include "dlgsmith/windows/editors/versionwindow.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

std::wstring Wide(const std::string& s) {
  std::u16string u = port::FromUtf8(s);
  return std::wstring(u.begin(), u.end());
}

MenuPath ParsePath(const std::string& text) {
  MenuPath path;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, '.')) path.push_back(std::stoi(part));
  return path;
}

UINT KeyOf(const std::string& name) {
  if (name == "RETURN") return VK_RETURN;
  if (name == "ESCAPE") return VK_ESCAPE;
  if (name == "LEFT") return VK_LEFT;
  if (name == "RIGHT") return VK_RIGHT;
  if (name == "UP") return VK_UP;
  if (name == "DOWN") return VK_DOWN;
  if (name == "DELETE") return VK_DELETE;
  if (name == "F2") return VK_F2;
  return 0;
}

bool RunMenuVerb(MenuWindow& menu, const std::string& command, const std::string& rest, std::string& log) {
  HWND window = menu.Handle();
  std::istringstream args(rest);
  if (command == "menu-click") {
    POINT at;
    if (!menu.ItemPoint(ParsePath(rest), at)) {
      log += "no such item\n";
      return true;
    }
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  } else if (command == "menu-drag" || command == "menu-hover") {
    std::string from, to;
    args >> from >> to;
    POINT a, b;
    if (!menu.ItemPoint(ParsePath(from), a)) {
      log += "no such item\n";
      return true;
    }
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    // The target shows once the press has opened the way to it.
    if (!menu.ItemPoint(ParsePath(to), b)) {
      SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(a.x, a.y));
      log += "no such item\n";
      return true;
    }
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    if (command == "menu-hover") {
      // Half way into the target row: the mark goes in front of the next one.
      SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y + 1));
      UpdateWindow(window);
    } else {
      SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
    }
  } else if (command == "menu-type") {
    for (wchar_t c : Wide(rest)) SendMessageW(menu.EditBox() ? menu.EditBox() : window, WM_CHAR, c, 1);
  } else if (command == "menu-key") {
    const UINT key = KeyOf(rest);
    if (!key) log += "unknown key\n";
    else SendMessageW(menu.EditBox() ? menu.EditBox() : window, WM_KEYDOWN, key, 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool RunEditorHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (RunVersionHookVerb(command, rest, log)) return true;
  if (RunViewHookVerb(command, rest, log)) return true;
  if (RunToolbarHookVerb(command, rest, log)) return true;
  if (RunImageHookVerb(command, rest, log)) return true;
  const bool table = command.rfind("table-", 0) == 0;
  const bool menu = command.rfind("menu-", 0) == 0;
  if (command == "activate-kind") {
    std::istringstream in(rest);
    int kind = -1, index = 0;
    in >> kind >> index;
    for (const auto& resource : GetDocument().resources) {
      if (resource->GetKind() != kind || index-- > 0) continue;
      if (!GetMainWindow()->ActivateResource(resource.get())) log += "no editor\n";
      return true;
    }
    log += "no such resource\n";
    return true;
  }
  if (command == "editor-click") {
    std::istringstream in(rest);
    int x = 0, y = 0;
    in >> x >> y;
    if (ResourceWindow* active = ActiveEditor()) {
      SendMessageW(active->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      SendMessageW(active->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    } else {
      log += "no editor\n";
    }
    return true;
  }
  if (!table && !menu && command != "dump-editor") return false;
  auto* editor = dynamic_cast<KindEditorWindow*>(ActiveEditor());
  if (menu) {
    auto* menuWindow = dynamic_cast<MenuWindow*>(editor);
    if (!menuWindow) log += "no menu editor\n";
    else if (!RunMenuVerb(*menuWindow, command, rest, log)) log += "unknown command\n";
    return true;
  }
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
  } else if (command == "table-dblclick") {
    int row = 0, column = 0;
    args >> row >> column;
    rows->ActivateCell(row, column);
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
