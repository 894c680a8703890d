// Verbs of the test hook for the version information editor, driven as a
// person uses it: the grid is scrolled until the row shows, then clicked.
//   version-row KEY PART NAME: the row NAME of the block KEY (8 hexadecimal
//   digits, language then code page; 0 for the fixed rows and the "Add"
//   row), clicked on its name, its value or its drop-down button (PART:
//   name | value | button). A click on "Add a new file information block"
//   opens the language dialog, on "Remove this file information block" the
//   question; the next lines answer them (dlg-select, dlg-button, answer).
//   grid-type, grid-list and dump-editor go on from the clicked row.
//   version-dialog LANGUAGE CODEPAGE (hexadecimal language id, decimal code
//   page): picks the entries of those values in the open language dialog's
//   lists, as a person picks them (their names are the system's).
//   dump-version-dialog FILE: the open language dialog's list rows, as
//   "language|codepage VALUE NAME" lines.
#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "dlgsmith/windows/editors/versionwindow.h"
#include "dlgsmith/windows/kit/propertygrid.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// The language dialog: the foreground modal dialog of this thread.
HWND BlockDialog() {
  HWND dialog = GetActiveWindow();
  return dialog && GetDlgItem(dialog, 1009) && GetDlgItem(dialog, 1010) ? dialog : nullptr;
}

bool PickValue(HWND dialog, int id, uint32_t value) {
  HWND combo = GetDlgItem(dialog, id);
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != value) continue;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    return true;
  }
  return false;
}

std::string ListRows(HWND dialog, int id, const char* label) {
  HWND combo = GetDlgItem(dialog, id);
  std::string out;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    const auto value = static_cast<uint32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    out += std::string(label) + " " + std::to_string(value) + " " +
           port::ToUtf8(std::u16string(text.begin(), text.end())) + "\n";
  }
  return out;
}

}  // namespace

bool RunVersionHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command == "version-dialog" || command == "dump-version-dialog") {
    HWND dialog = BlockDialog();
    if (!dialog) {
      log += "no language dialog\n";
      return true;
    }
    if (command == "dump-version-dialog") {
      port::WriteWholeFile(port::FromUtf8(rest), ListRows(dialog, 1009, "language") + ListRows(dialog, 1010, "codepage"));
      return true;
    }
    std::istringstream args(rest);
    std::string language;
    uint32_t page = 0;
    args >> language >> page;
    if (!PickValue(dialog, 1009, static_cast<uint32_t>(std::strtoul(language.c_str(), nullptr, 16))) ||
        !PickValue(dialog, 1010, page))
      log += "no such entry\n";
    return true;
  }
  if (command != "version-row") return false;
  auto* editor = dynamic_cast<VersionWindow*>(ActiveEditor());
  kit::PropertyGrid* grid = ResourceWindow::Grid();
  if (!editor || !grid) {
    log += "no version editor\n";
    return true;
  }
  std::istringstream args(rest);
  std::string key, part, name;
  args >> key >> part;
  std::getline(args, name);
  if (!name.empty() && name[0] == ' ') name.erase(0, 1);
  PropertyItem* row = editor->RowOf(static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 16)), port::FromUtf8(name));
  if (!row) {
    log += "no such row\n";
    return true;
  }
  HWND g = grid->Handle();
  const PropertyRows& rows = grid->Rows();
  int index = -1;
  for (int i = 0; i < rows.ShownCount(); ++i)
    if (rows.ShownRows()[static_cast<size_t>(i)] == row) index = i;
  if (index < 0) {
    log += "row not shown\n";
    return true;
  }
  // Scroll by lines until the row is in view, as the scroll bar would.
  for (int tries = 0; tries < 1000 && index < rows.TopRow(); ++tries) SendMessageW(g, WM_VSCROLL, SB_LINEUP, 0);
  for (int tries = 0; tries < 1000 && index >= rows.TopRow() + rows.RowSlots(); ++tries)
    SendMessageW(g, WM_VSCROLL, SB_LINEDOWN, 0);
  if (index < rows.TopRow() || index >= rows.TopRow() + rows.RowSlots()) {
    log += "row not in view\n";
    return true;
  }
  RECT client;
  GetClientRect(g, &client);
  const int top = rows.RowTop(index - rows.TopRow());
  POINT at{30, top + 8};
  if (part == "value") at.x = rows.Divider() + 20;
  else if (part == "button") at.x = client.right - 4;
  const LPARAM p = MAKELPARAM(at.x, at.y);
  // The drop-down button shows on the current row: a first click makes it so.
  const int clicks = part == "button" && rows.Current() != row ? 2 : 1;
  for (int i = 0; i < clicks; ++i) {
    SendMessageW(g, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageW(g, WM_LBUTTONUP, 0, p);
  }
  return true;
}

}  // namespace dlg
