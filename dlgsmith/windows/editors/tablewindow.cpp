/*
 * Shows the rows of a string table or an accelerator table in a list view and turns mouse, keys,
 * menu choices and grid edits into changes of a window-free editor. That editor, core_, holds the
 * rows and the selection, and the list is a copy that Reload rebuilds from it. An edit closes the
 * in-place box, notes CoreSteps, changes core_, passes the new steps on with MirrorSteps and then
 * reloads. The base class does the shared work, and the two derived classes supply columns, cells,
 * cell edits and property rows.
 */
#include "dlgsmith/windows/editors/tablewindow.h"

#include <commctrl.h>

#include <cstring>

#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

namespace {

constexpr int kListId = 100;
constexpr int kEditId = 101;
// The row menu's commands.
constexpr int kMenuAdd = 1, kMenuDelete = 2, kMenuCopy = 3, kMenuCut = 4, kMenuPaste = 5;
// The shell's Edit commands.
constexpr int kCmdCopy = 40000, kCmdCut = 40001, kCmdPaste = 40009;

// Relies on wchar_t being 16 bits wide on Windows. The pointer is good only while the string
// lives; a temporary made from ClipboardFormat() lasts until the end of the call it is passed to.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Widening char by char is enough here because the text holds only digits and perhaps a minus
// sign.
std::u16string FormatValue(int32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Enter and Escape in the in-place box end the edit.
LRESULT CALLBACK EditBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR owner) {
  // Claims every key, so a dialog-style message loop does not take Enter, Escape or Tab before the
  // box sees them.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    // EndEdit removes this subclass and destroys the box, so nothing after the call may use the
    // box; the key is reported as handled instead of being passed on.
    reinterpret_cast<TableWindow*>(owner)->EndEdit(wParam == VK_RETURN);
    return 0;
  }
  // The characters that go with the two keys are swallowed too, since a single-line edit control
  // would answer Enter with a beep.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27)) return 0;
  return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

TableWindow::~TableWindow() = default;

bool TableWindow::CreateEditorWindow(HWND parent) {
  // The 10 by 10 size is only a start: WM_SIZE later stretches the list over the whole client
  // area.
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent)) return false;
  // Clipped to its siblings: the in-place edit box lies over it, and a
  // repaint of the list must not draw over the box.
  list_ = CreateWindowExW(0, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SHOWSELALWAYS,
                          0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
  if (!list_) return false;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int index = 0;
  // A column's position in Columns() becomes its subitem number, the same number that Editable,
  // ApplyCell and ToggleCell receive.
  for (const auto& column : Columns()) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<wchar_t*>(column.first.c_str());
    c.cx = column.second;
    c.iSubItem = index;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
    ++index;
  }
  Reload();
  return true;
}

void TableWindow::DestroyEditorWindow() {
  if (edit_) DestroyWindow(edit_);
  edit_ = nullptr;
  // With list_ null, a later Reload or BeginEdit returns early instead of sending messages to a
  // window that is gone.
  list_ = nullptr;
}

// Rebuilds every list row from core_, then puts the selection back from core_, so callers change
// core_ first and reload afterwards. List index and table row are the same number throughout.
void TableWindow::Reload() {
  if (!list_) return;
  // Deleting and selecting items sends LVN_ITEMCHANGED. Without this flag OnNotify would read the
  // half-built list back into core_: with rows 2 and 5 selected, restoring row 2 would report it
  // as the whole selection.
  reloading_ = true;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  const size_t rows = core_.Table().RowCount();
  for (size_t r = 0; r < rows; ++r) {
    std::vector<std::u16string> cells = Cells(r);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    // The first cell creates the item and the others are set on it as subitems, so Cells must
    // return at least one string. The strings in cells stay alive until the row is done.
    item.pszText = const_cast<wchar_t*>(W(cells[0]));
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t c = 1; c < cells.size(); ++c) {
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(c);
      sub.pszText = const_cast<wchar_t*>(W(cells[c]));
      SendMessageW(list_, LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&sub));
    }
  }
  for (size_t r : core_.Selected()) ListView_SetItemState(list_, static_cast<int>(r), LVIS_SELECTED, LVIS_SELECTED);
  if (!core_.Selected().empty()) {
    // The first selected row also gets the focus mark and is scrolled into view, so the keyboard
    // goes on from there after a rebuild.
    const int first = static_cast<int>(core_.Selected().front());
    ListView_SetItemState(list_, first, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(list_, first, FALSE);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  reloading_ = false;
  UpdateEditCommands();
  // This value is neither a row nor the -1 that stands for no row, so the comparison in
  // SelectionChanged cannot match and the panel is filled again.
  shownRow_ = static_cast<size_t>(-2);  // the row's values may have changed
  SelectionChanged();
}

// Carries the user's selection from the list into core_, the opposite way to Reload. It runs only
// for changes that did not come from a rebuild.
void TableWindow::SelectionFromList() {
  std::vector<size_t> rows;
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
    rows.push_back(static_cast<size_t>(i));
  core_.SelectRows(rows);
  UpdateEditCommands();
  SelectionChanged();
}

void TableWindow::SelectionChanged() {
  if (ActiveEditor() == this)
    if (EditorHost* host = GetEditorHost()) host->SetStatusText(core_.SelectionStatus());
  // The Properties panel shows the only selected row; it is filled again
  // when that row changes.
  const size_t row = core_.PropertyRow() < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(core_.PropertyRow());
  // While keepProperties_ is set, shownRow_ is left as it was. After a Reload that is the no-match
  // value, so the next selection change outside the guard refills the panel even for the same row.
  if (row == shownRow_ || keepProperties_) return;
  shownRow_ = row;
  if (ActiveEditor() == this) ShowProperties();
}

void TableWindow::SelectRows(const std::vector<size_t>& rows) {
  core_.SelectRows(rows);
  Reload();
  SelectionChanged();
}

void TableWindow::AddRow() {
  // The open box commits before the step count is taken, so the typed cell is mirrored by EndEdit
  // itself and not counted with the new row.
  EndEdit(true);
  const size_t before = CoreSteps();
  core_.AddNew();
  MirrorSteps(before);
  Reload();
}

void TableWindow::DeleteRows() {
  // Unlike adding, copying and pasting, deleting drops the text in an open box.
  EndEdit(false);
  const size_t before = CoreSteps();
  if (!core_.DeleteSelected()) MessageBeep(MB_OK);
  MirrorSteps(before);
  Reload();
}

void TableWindow::CopyRows(bool cut) {
  EndEdit(true);
  const size_t before = CoreSteps();
  // The block is built before the clipboard is opened, so an empty selection leaves the
  // clipboard's present content alone.
  std::vector<uint8_t> block = cut ? core_.Cut() : core_.CopySelection();
  MirrorSteps(before);
  if (cut) Reload();
  if (block.empty() || !OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size())) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, block.data(), block.size());
      GlobalUnlock(memory);
      const UINT format = RegisterClipboardFormatW(W(ClipboardFormat()));
      // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
      // only after a failure is it still ours.
      if (!SetClipboardData(format, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
  // The clipboard's content decides whether Paste is available, so the commands are refreshed
  // after it changes.
  UpdateEditCommands();
}

// Asks only whether the kind's own format is present, which needs no opening of the clipboard.
// Registering the same name again gives the same format number.
bool TableWindow::CanPaste() { return IsClipboardFormatAvailable(RegisterClipboardFormatW(W(ClipboardFormat()))) != 0; }

void TableWindow::PasteRows() {
  EndEdit(true);
  const UINT format = RegisterClipboardFormatW(W(ClipboardFormat()));
  if (!OpenClipboard(hwnd_)) return;
  // The block is read within its own size: any program may have put it there.
  std::vector<uint8_t> block;
  if (HANDLE memory = GetClipboardData(format)) {
    // GlobalSize may be larger than the size first asked for, so the block can carry extra bytes
    // at its end.
    const size_t size = GlobalSize(memory);
    if (const void* p = GlobalLock(memory)) {
      block.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
      GlobalUnlock(memory);
    }
  }
  // The bytes are already copied, so the clipboard is released before core_ parses them and the
  // list is rebuilt.
  CloseClipboard();
  const size_t before = CoreSteps();
  if (block.empty() || core_.Paste(block.data(), block.size()) == 0) MessageBeep(MB_OK);
  MirrorSteps(before);
  Reload();
}

bool TableWindow::BeginEdit(int row, int column) {
  // Ending the previous edit comes first because its commit may change the table and rebuilds the
  // list, and the row is checked against the result.
  EndEdit(true);
  if (!list_ || row < 0 || row >= ListView_GetItemCount(list_) || !Editable(column)) return false;
  // Selecting rebuilds the list and scrolling moves it, so both must be done before the cell's
  // rectangle is measured.
  SelectRows({static_cast<size_t>(row)});
  ListView_EnsureVisible(list_, row, FALSE);
  RECT cell{};
  // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: the subitem number in top and
  // the wanted part in left. For column 0 LVIR_BOUNDS would give the whole row, hence LVIR_LABEL
  // there.
  cell.top = column;
  cell.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  if (!SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell))) return false;
  if (column == 0) {
    // The first column's label rectangle ends at the column's edge.
    cell.right = cell.left + ListView_GetColumnWidth(list_, 0);
  }
  // The rectangle is in the list's coordinates but the box is a child of the editor window. The
  // count of 2 maps both corners.
  MapWindowPoints(list_, hwnd_, reinterpret_cast<POINT*>(&cell), 2);
  wchar_t text[4096] = {};
  ListView_GetItemText(list_, row, column, text, 4096);
  // Being a child of hwnd_ and not of the list, the box sends its EN_KILLFOCUS to HandleMessage,
  // which commits the edit.
  edit_ = CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left,
                          cell.top, cell.right - cell.left, cell.bottom - cell.top + 2, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
  if (!edit_) return false;
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  SetWindowSubclass(edit_, EditBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowPos(edit_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageW(edit_, EM_SETSEL, 0, -1);
  SetFocus(edit_);
  editRow_ = row;
  editColumn_ = column;
  return true;
}

// Closes the box and, on commit, applies its text to the cell. With no box open it does nothing,
// not even a reload, so other methods can call it freely first.
void TableWindow::EndEdit(bool commit) {
  if (!edit_ || ending_) return;
  ending_ = true;
  HWND box = edit_;
  const int length = GetWindowTextLengthW(box);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(box, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  // Cleared before DestroyWindow, because destroying the focused box sends EN_KILLFOCUS and so
  // calls EndEdit(true) again; the nested call must find nothing to do, or Escape would commit.
  edit_ = nullptr;
  RemoveWindowSubclass(box, EditBoxProc, 1);
  DestroyWindow(box);
  // The row is checked again because the table may have fewer rows now than when the box opened.
  if (commit && editRow_ >= 0 && static_cast<size_t>(editRow_) < core_.Table().RowCount()) {
    // ApplyCell works on the selected row, so the edited row is selected first in case the
    // selection has moved since the box opened.
    core_.SelectRows({static_cast<size_t>(editRow_)});
    const size_t before = CoreSteps();
    ApplyCell(editColumn_, std::u16string(text.begin(), text.end()));
    MirrorSteps(before);
  }
  editRow_ = editColumn_ = -1;
  ending_ = false;
  Reload();
  if (list_) SetFocus(list_);
}

// Opens the box for an editable column and otherwise calls ToggleCell. In the accelerator table
// columns 0 and 2 open the box, column 3 switches the type, and column 1 changes nothing.
void TableWindow::ActivateCell(int row, int column) {
  if (row < 0 || static_cast<size_t>(row) >= core_.Table().RowCount()) return;
  if (Editable(column)) {
    BeginEdit(row, column);
    return;
  }
  EndEdit(true);
  const size_t before = CoreSteps();
  core_.SelectRows({static_cast<size_t>(row)});
  ToggleCell(static_cast<size_t>(row), column);
  MirrorSteps(before);
  Reload();
}

void TableWindow::ShowRowMenu(int x, int y) {
  HMENU menu = CreatePopupMenu();
  const UINT selected = core_.Selected().empty() ? MF_GRAYED : MF_ENABLED;
  AppendMenuW(menu, MF_STRING, kMenuAdd, L"&New\tIns");
  AppendMenuW(menu, MF_STRING | selected, kMenuDelete, L"&Delete\tDel");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | selected, kMenuCut, L"Cu&t\tCtrl+X");
  AppendMenuW(menu, MF_STRING | selected, kMenuCopy, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_STRING | (CanPaste() ? MF_ENABLED : MF_GRAYED), kMenuPaste, L"&Paste\tCtrl+V");
  // TPM_RETURNCMD gives the choice back as the return value instead of sending WM_COMMAND, so
  // these small ids cannot mix with the window's commands. Closing the menu without a choice gives
  // 0.
  const int choice = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  switch (choice) {
    case kMenuAdd: AddRow(); break;
    case kMenuDelete: DeleteRows(); break;
    case kMenuCut: CopyRows(true); break;
    case kMenuCopy: CopyRows(false); break;
    case kMenuPaste: PasteRows(); break;
    default: break;
  }
}

bool TableWindow::OnCommand(int command, LPARAM parameter) {
  switch (command) {
    case kCmdCopy: CopyRows(false); return true;
    case kCmdCut: CopyRows(true); return true;
    case kCmdPaste: PasteRows(); return true;
    default: return KindEditorWindow::OnCommand(command, parameter);
  }
}

LRESULT TableWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom != list_) return 0;
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (!reloading_ && (change->uChanged & LVIF_STATE)) SelectionFromList();
      return 0;
    }
    case NM_DBLCLK: {
      auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
      LVHITTESTINFO hit{};
      hit.pt = click->ptAction;
      // The hit test gives -1 when the point is on no item.
      if (SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) {
        AddRow();  // below the last row: a new row
        return 0;
      }
      ActivateCell(hit.iItem, hit.iSubItem);
      return 0;
    }
    case NM_RCLICK: {
      POINT at;
      GetCursorPos(&at);
      ShowRowMenu(at.x, at.y);
      return 0;
    }
    case LVN_KEYDOWN: {
      auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      if (key->wVKey == VK_INSERT) AddRow();
      else if (key->wVKey == VK_DELETE) DeleteRows();
      else if (key->wVKey == VK_F2 && core_.Selected().size() == 1) BeginEdit(static_cast<int>(core_.Selected()[0]), 0);
      else if (ctrl && key->wVKey == 'C') CopyRows(false);
      else if (ctrl && key->wVKey == 'X') CopyRows(true);
      else if (ctrl && key->wVKey == 'V') PasteRows();
      else if (ctrl && key->wVKey == 'A') SelectRows([&] {
          std::vector<size_t> all;
          for (size_t i = 0; i < core_.Table().RowCount(); ++i) all.push_back(i);
          return all;
        }());
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT TableWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The box was placed for the old size, so it is closed before the list is resized.
      EndEdit(true);
      if (list_) MoveWindow(list_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      // The editor window passes the focus on: to the open box, so typing can continue, or else to
      // the list.
      if (list_) SetFocus(edit_ ? edit_ : list_);
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) {
        EndEdit(true);
        return 0;
      }
      break;
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

// ---- string tables

StringTableWindow::StringTableWindow(StringTable& table) : TableWindow(table, core_), core_(table) {
  // This class's core_ is the object that the base's own private core_ refers to. The base only
  // stored the reference, and the member is built by the time this body runs.
  MirrorHistoryOf(core_.Recorder(), core_);
  InitCategoryItem(category_, GetUiString(270).c_str());
  InitStringPropertyItem(text_, GetUiString(888).c_str(), GetUiString(889).c_str());
  InitStringPropertyItem(id_, GetUiString(668).c_str(), GetUiString(890).c_str());
  // Both rows share one handler, which tells them apart by the item's address.
  text_.handler.change = RowChanged;
  id_.handler.change = RowChanged;
}

// Without a single row to show, both texts become empty.
void StringTableWindow::FillRows() {
  const long row = core_.PropertyRow();
  const StringEntry* e = row < 0 ? nullptr : core_.Strings().EntryAt(static_cast<size_t>(row));
  text_.SetText(NewPropertyText(e ? core_.ShownText(static_cast<size_t>(row)) : std::u16string()));
  id_.SetText(NewPropertyText(e ? e->GetName() : std::u16string()));
}

void StringTableWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  grid->BeginUpdate();
  if (core_.PropertyRow() >= 0) {
    FillRows();
    grid->AddItem(&category_);
    grid->AddItem(&text_);
    grid->AddItem(&id_);
  }
  grid->EndUpdate();
}

// Receives the text typed in the grid and applies it to the selected row. The handler owns the
// buffer, so it copies the text and frees it before any return; a null text counts as empty.
uint32_t StringTableWindow::RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                       int32_t) {
  auto* w = dynamic_cast<StringTableWindow*>(target);
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  if (!w || w->core_.PropertyRow() < 0) return 0;
  // The table's own history records the edit ("Item text", "Item ID"), so
  // the grid records no step of its own.
  const size_t before = w->CoreSteps();
  const bool done = item == &w->text_ ? w->core_.SetText(value) : w->core_.SetId(value);
  w->MirrorSteps(before);
  // Reload would otherwise refill the panel while the grid is still inside this call. The rows
  // stay in place and FillRows then shows what core_ now holds, also after a refused value.
  w->keepProperties_ = true;
  w->Reload();
  w->keepProperties_ = false;
  w->FillRows();
  return done ? (kPropAccepted | kPropNoUndo) : 0;
}

std::vector<std::pair<std::wstring, int>> StringTableWindow::Columns() const {
  return {{L"ID", 160}, {L"Value", 60}, {L"Text", 400}};
}

// The order must match Columns(), because cells are placed by position.
std::vector<std::u16string> StringTableWindow::Cells(size_t row) {
  StringEntry* e = core_.Strings().EntryAt(row);
  return {e->GetName(), FormatValue(e->GetValue()), core_.ShownText(row)};
}

void StringTableWindow::ApplyCell(int column, const std::u16string& text) {
  if (column == 0) core_.SetId(text);
  else if (column == 2) core_.SetText(text);
}

// ---- accelerator tables

namespace {
// The UI texts "True" and "False".
constexpr int32_t kTrueFalseTexts[2] = {35, 36};
}  // namespace

AcceleratorWindow::AcceleratorWindow(AcceleratorTable& table) : TableWindow(table, core_), core_(table) {
  MirrorHistoryOf(core_.Recorder(), core_);
  InitCategoryItem(category_, u"Accelerator");
  // Choice 0 is True and choice 1 is False; FillModifierRows and OnPropertyChanged both count on
  // this order.
  trueFalse_.count = 2;
  trueFalse_.texts = kTrueFalseTexts;
  const struct {
    PropertyItem* row;
    const char16_t* name;
    const char16_t* help;
  } rows[] = {{&alt_, u"Alt", u"The key is pressed with Alt."},
              {&ctrl_, u"Ctrl", u"The key is pressed with Ctrl (virtual keys)."},
              {&shift_, u"Shift", u"The key is pressed with Shift (virtual keys)."}};
  for (const auto& r : rows) {
    r.row->InitDefault();
    r.row->kind = kItemChoice;
    r.row->handler.choices = &trueFalse_;
    r.row->name = r.name;
    r.row->help = r.help;
  }
}

// Sets the rows from the entry's flags: a virtual key with only Alt set gives Alt choice 0, Ctrl 1
// and Shift 1. The kinds are set anew each time because the entry's type can change.
void AcceleratorWindow::FillModifierRows() {
  const long row = core_.PropertyRow();
  const AcceleratorEntry* e = row < 0 ? nullptr : core_.Accelerators().EntryAt(static_cast<size_t>(row));
  const uint16_t flags = e ? e->GetFlags() : 0;
  alt_.SetChoice(flags & kAccelAlt ? 0 : 1);
  ctrl_.SetChoice(flags & kAccelCtrl ? 0 : 1);
  shift_.SetChoice(flags & kAccelShift ? 0 : 1);
  // Ctrl and Shift go with virtual keys only.
  const bool ascii = !e || e->IsAscii();
  alt_.kind = e ? kItemChoice : (kItemChoice | kItemReadOnly);
  ctrl_.kind = ascii ? (kItemChoice | kItemReadOnly) : kItemChoice;
  shift_.kind = ctrl_.kind;
}

void AcceleratorWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  grid->BeginUpdate();
  if (core_.PropertyRow() >= 0) {
    FillModifierRows();
    grid->AddItem(&category_);
    grid->AddItem(&alt_);
    grid->AddItem(&ctrl_);
    grid->AddItem(&shift_);
  }
  grid->EndUpdate();
}

bool AcceleratorWindow::OnPropertyChanged(PropertyItem* item) {
  // An item that is none of the three gives 0, and then nothing is changed and false is returned.
  const uint16_t bit = item == &alt_ ? kAccelAlt : item == &ctrl_ ? kAccelCtrl : item == &shift_ ? kAccelShift : 0;
  const size_t before = CoreSteps();
  const bool done = bit && core_.SetModifier(bit, item->Choice() == 0);
  MirrorSteps(before);
  if (done) {
    keepProperties_ = true;
    Reload();
    keepProperties_ = false;
  }
  // Runs after a refusal too, which sets the rows back to the stored flags.
  FillModifierRows();
  return done;
}

std::vector<std::pair<std::wstring, int>> AcceleratorWindow::Columns() const {
  return {{L"ID", 160}, {L"Modifier", 110}, {L"Key", 110}, {L"Type", 90}};
}

std::vector<std::u16string> AcceleratorWindow::Cells(size_t row) {
  AcceleratorEntry* e = core_.Accelerators().EntryAt(row);
  return {e->GetName(), FormatModifierText(*e), e->KeyText(), e->IsAscii() ? u"ASCII" : u"Virtual Key"};
}

void AcceleratorWindow::ApplyCell(int column, const std::u16string& text) {
  if (column == 0) core_.SetId(text);
  else if (column == 2) core_.SetKey(text);
}

void AcceleratorWindow::ToggleCell(size_t row, int column) {
  AcceleratorEntry* e = core_.Accelerators().EntryAt(row);
  // Only the Type column toggles. SetAscii takes no row, so it depends on ActivateCell having
  // selected this one first.
  if (column == 3) core_.SetAscii(!e->IsAscii());
}

}  // namespace dlg
