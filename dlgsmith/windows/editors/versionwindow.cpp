/*
 * Presents a version resource twice, as a two-column list in the window and as editable rows in
 * the property grid, both generated from core_'s items. RowFor keeps one row per kind, block and
 * name, and ItemOf leads from a row back to its item. Edits arrive through RowChanged for texts,
 * OnPropertyChanged for choices and RowCommand for the block buttons; accepted ones change core_,
 * mark the window modified and call Reload. When the set of rows has changed, Reload posts
 * kRefillMessage, and the grid is filled anew once that message arrives.
 */
#include "dlgsmith/windows/editors/versionwindow.h"

#include <commctrl.h>

#include "dlgsmith/model/textfile.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

namespace {

// Both character types are 16 bits wide on Windows. The pointer lives no longer than the string,
// so a temporary must not be passed where the result is used in a later statement.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The grid is filled again after a change of its rows.
constexpr UINT kRefillMessage = WM_APP + 0x119;
// Dialog 119's lists.
constexpr int kLanguageList = 1009, kCodePageList = 1010;

// The UI texts of the Operating System and File Type choices.
constexpr int32_t kOsTexts[9] = {701, 771, 772, 773, 774, 775, 776, 777, 778};

// The languages the system names, and the installed code pages: built once.
const BlockChoices& Languages() {
  static const BlockChoices choices = BlockLanguageChoices([](uint16_t language, std::u16string* name) {
    const LCID lcid = MAKELCID(language, SORT_DEFAULT);
    wchar_t locale[LOCALE_NAME_MAX_LENGTH];
    wchar_t text[128];
    // A language for which the system has no locale name or English display name is reported as
    // false, without touching the name.
    if (!LCIDToLocaleName(lcid, locale, LOCALE_NAME_MAX_LENGTH, 0)) return false;
    if (!GetLocaleInfoW(lcid, LOCALE_SENGLISHDISPLAYNAME, text, 128)) return false;
    const std::wstring wide(text);
    *name = std::u16string(wide.begin(), wide.end());
    return true;
  });
  return choices;
}

// The callback of EnumSystemCodePagesW takes no user data, so the page numbers are collected in
// this shared vector.
std::vector<uint32_t>& EnumeratedPages() {
  static std::vector<uint32_t> pages;
  return pages;
}

BOOL CALLBACK CollectCodePage(LPWSTR text) {
  // Pages are passed as decimal text, such as "1252". Returning TRUE continues the enumeration.
  EnumeratedPages().push_back(static_cast<uint32_t>(wcstoul(text, nullptr, 10)));
  return TRUE;
}

const BlockChoices& CodePages() {
  static const BlockChoices choices = [] {
    EnumeratedPages().clear();
    EnumSystemCodePagesW(CollectCodePage, CP_INSTALLED);
    std::vector<std::pair<uint32_t, std::u16string>> pages;
    for (uint32_t page : EnumeratedPages()) {
      CPINFOEXW info{};
      std::u16string name;
      // A page without details is still handed on, with an empty name.
      if (GetCPInfoExW(page, 0, &info)) {
        const std::wstring wide(info.CodePageName);
        name.assign(wide.begin(), wide.end());
      }
      pages.emplace_back(page, name);
    }
    return BlockCodePageChoices(pages);
  }();
  return choices;
}

void FillList(HWND combo, const BlockChoices& choices) {
  for (const auto& [value, name] : choices) {
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(name)));
    // The value is stored with the entry at the index the list returned, so the dialog can read it
    // back without relying on the order of the choices.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
  }
  SendMessageW(combo, CB_SETMINVISIBLE, 10, 0);
  // The first entry is selected so that OK has a language and a code page from the start.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

INT_PTR CALLBACK BlockDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; a dialog receives some messages before that
  // one.
  auto* window = reinterpret_cast<VersionWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FillList(GetDlgItem(dialog, kLanguageList), Languages());
      FillList(GetDlgItem(dialog, kCodePageList), CodePages());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND language = GetDlgItem(dialog, kLanguageList), page = GetDlgItem(dialog, kCodePageList);
        const LRESULT l = SendMessageW(language, CB_GETCURSEL, 0, 0), p = SendMessageW(page, CB_GETCURSEL, 0, 0);
        // CB_ERR means that a list has no selection. The dialog beeps and stays open.
        if (l == CB_ERR || p == CB_ERR) {
          MessageBeep(MB_OK);
          return TRUE;
        }
        const auto languageId = static_cast<uint16_t>(SendMessageW(language, CB_GETITEMDATA, static_cast<WPARAM>(l), 0));
        const auto pageId = static_cast<uint16_t>(SendMessageW(page, CB_GETITEMDATA, static_cast<WPARAM>(p), 0));
        // A block that exists already is refused with its message; the
        // dialog stays open for another choice.
        if (window && window->AddBlockFromDialog(languageId, pageId)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

VersionWindow::VersionWindow(VersionResource& version) : KindEditorWindow(version), core_(version) {
  // Edits in core_ are recorded directly in the window's own recorder.
  core_.SetRecorder(&Recorder());
  // The system choices are given as UI text numbers, the file types as literal names. Rows made by
  // RowFor point at these tables, so they are members that live as long as the rows.
  osChoices_.count = 9;
  osChoices_.texts = kOsTexts;
  typeChoices_.count = kFileTypeChoices;
  typeChoices_.names = kFileTypeNames;
}

VersionWindow::~VersionWindow() = default;

bool VersionWindow::CreateEditorWindow(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent)) return false;
  list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER,
                          0, 0, 10, 10, hwnd_, nullptr, nullptr, nullptr);
  if (!list_) return false;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const std::pair<const wchar_t*, int> columns[] = {{L"Name", 200}, {L"Value", 360}};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(columns[i].first);
    c.cx = columns[i].second;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  Reload();
  return true;
}

// Only the handle is dropped, as the list is a child of hwnd_ and is destroyed with it. Reload and
// the WM_SIZE handling check for null.
void VersionWindow::DestroyEditorWindow() { list_ = nullptr; }

// Returns the same row for the same key on each call and creates it on the first. The grid and
// shown_ hold plain pointers to rows, so a row stays in rows_ even after its item has gone, and is
// found again if the item returns.
PropertyItem* VersionWindow::RowFor(const VersionItem& item) {
  RowKey key{static_cast<int>(item.kind), item.blockKey, item.name};
  auto found = rows_.find(key);
  if (found != rows_.end()) return found->second.get();
  auto row = std::make_unique<PropertyItem>();
  switch (item.kind) {
    case VersionItemKind::kCategory:
      InitCategoryItem(*row, nullptr);
      // The row can outlive the item it was made from, so it gets a name of its own instead of a
      // pointer into the item.
      row->SetOwnedName(item.name);
      break;
    case VersionItemKind::kVersionNumber:
      InitStringPropertyItem(*row, nullptr, nullptr);
      row->SetOwnedName(item.name);
      row->help = GetUiString(item.name == u"File Version" ? 791 : 793).c_str();
      row->handler.change = RowChanged;
      break;
    case VersionItemKind::kChoice: {
      // A choice with any other name is taken as the file type; OnPropertyChanged makes the same
      // distinction. No change callback is set, as choices are handled there.
      const bool os = item.name == u"Operating System";
      row->kind = kItemChoice;
      row->handler.choices = os ? &osChoices_ : &typeChoices_;
      row->SetOwnedName(item.name);
      row->help = GetUiString(os ? 795 : 797).c_str();
      break;
    }
    case VersionItemKind::kText:
      InitStringPropertyItem(*row, nullptr, VersionKeyHelp(item.name));
      row->SetOwnedName(item.name);
      row->handler.change = RowChanged;
      break;
    case VersionItemKind::kRemoveBlock:
    case VersionItemKind::kAddBlock:
      // Rows that act as buttons: a click runs them.
      row->kind = kItemLink;
      row->SetOwnedName(item.name);
      row->handler.command = RowCommand;
      break;
  }
  PropertyItem* made = row.get();
  // The two maps are filled together: ItemOf needs the key of a row that only its address
  // identifies.
  keys_[made] = key;
  rows_[key] = std::move(row);
  return made;
}

// Finds the first item with this block and name, whatever its kind, and makes its row if needed.
// Null when there is no such item.
PropertyItem* VersionWindow::RowOf(uint32_t blockKey, const std::u16string& name) {
  for (const VersionItem& item : core_.Version().Items())
    if (item.blockKey == blockKey && item.name == name) return RowFor(item);
  return nullptr;
}

// Searches the current items by key, so a row whose item has been removed gives null. The result
// points into core_'s items and should be looked up again after an edit, as RowChanged does.
const VersionItem* VersionWindow::ItemOf(const PropertyItem* row) const {
  auto found = keys_.find(row);
  if (found == keys_.end()) return nullptr;
  const auto& [kind, blockKey, name] = found->second;
  for (const VersionItem& item : core_.Version().Items())
    if (static_cast<int>(item.kind) == kind && item.blockKey == blockKey && item.name == name) return &item;
  return nullptr;
}

void VersionWindow::SyncRow(PropertyItem& row, const VersionItem& item) {
  if (item.kind == VersionItemKind::kChoice) {
    row.SetChoice(item.choice);
  } else if (item.kind == VersionItemKind::kVersionNumber || item.kind == VersionItemKind::kText) {
    const char16_t* shown = row.Text();
    const std::u16string value = core_.ShownValue(item);
    // The text is replaced only when it differs, so a reload leaves unchanged rows as they are.
    if (!shown || value != shown) row.SetText(NewPropertyText(value));
  }
}

void VersionWindow::Reload() {
  const std::vector<VersionItem>& items = core_.Version().Items();
  for (const VersionItem& item : items) SyncRow(*RowFor(item), item);
  if (kit::PropertyGrid* grid = Grid(); grid && ActiveEditor() == this) InvalidateRect(grid->Handle(), nullptr, TRUE);
  // Done before the check of list_, so that the grid is kept up to date even without a list.
  RefillWhenChanged();
  if (!list_) return;
  // Redrawing is off while the list is emptied and filled, which avoids flicker; it must be
  // switched on again before the final InvalidateRect.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  int row = 0;
  for (const VersionItem& item : items) {
    // The button rows belong to the grid alone. Skipping them is why list rows have their own
    // counter: after one skipped item, the item at index 5 goes into row 4.
    if (item.kind == VersionItemKind::kAddBlock || item.kind == VersionItemKind::kRemoveBlock) continue;
    const std::u16string name = item.kind == VersionItemKind::kCategory ? u"[" + item.name + u"]" : item.name;
    LVITEMW entry{};
    entry.mask = LVIF_TEXT;
    entry.iItem = row;
    entry.pszText = const_cast<wchar_t*>(W(name));
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    LVITEMW value{};
    value.iSubItem = 1;
    // Held in a named string because the entry carries only a pointer, which has to stay valid
    // until the message returns.
    const std::u16string text = core_.ShownValue(item);
    value.pszText = const_cast<wchar_t*>(W(text));
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&value));
    ++row;
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void VersionWindow::RefillWhenChanged() {
  // One posted message is enough for several reloads in a row, and another editor's rows in the
  // grid are left alone.
  if (ActiveEditor() != this || refillPosted_ || !hwnd_) return;
  std::vector<PropertyItem*> wanted;
  for (const VersionItem& item : core_.Version().Items()) wanted.push_back(RowFor(item));
  // Comparing pointers is sufficient because RowFor returns the same row for the same item. A
  // changed value gives an equal list and no refill; an added or removed block gives a different
  // one.
  if (wanted == shown_) return;
  // Posted and not done at once, since Reload also runs inside the rows' own callbacks, where
  // rebuilding the grid would replace its rows in mid-call. If posting fails, the flag stays false
  // and the next reload tries again.
  refillPosted_ = PostMessageW(hwnd_, kRefillMessage, 0, 0) != 0;
}

void VersionWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  // Records the rows in the order they are added, which is what RefillWhenChanged compares
  // against.
  shown_.clear();
  grid->BeginUpdate();
  for (const VersionItem& item : core_.Version().Items()) {
    PropertyItem* row = RowFor(item);
    SyncRow(*row, item);
    grid->AddItem(row);
    shown_.push_back(row);
  }
  grid->EndUpdate();
}

bool VersionWindow::ApplyRow(const PropertyItem* row, const std::u16string& text) {
  const VersionItem* item = ItemOf(row);
  if (!item) return false;
  // The flag separates the file version from the other version number.
  if (item->kind == VersionItemKind::kVersionNumber) return core_.SetVersionText(item->name == u"File Version", text);
  if (item->kind == VersionItemKind::kText) return core_.SetValue(item->blockKey, item->name, text);
  return false;
}

uint32_t VersionWindow::RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  auto* w = dynamic_cast<VersionWindow*>(target);
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  // The text has been freed by now, so a refusal can return at once; the resource and the modified
  // state stay as they were.
  if (!w || !w->ApplyRow(item, value)) return 0;
  // The row shows the value as the resource holds it (a version number
  // written out in full).
  if (const VersionItem* changed = w->ItemOf(item)) item->SetText(NewPropertyText(w->core_.ShownValue(*changed)));
  w->SetModified(true);
  w->Reload();
  return kPropAccepted;
}

bool VersionWindow::OnPropertyChanged(PropertyItem* item) {
  const VersionItem* changed = ItemOf(item);
  bool done = false;
  if (changed && changed->kind == VersionItemKind::kChoice) {
    done = changed->name == u"Operating System" ? core_.ChooseOperatingSystem(item->Choice())
                                                : core_.ChooseFileType(item->Choice());
  }
  if (done) SetModified(true);
  // Runs after a refusal too, so that SyncRow puts the row back to the choice the resource holds.
  Reload();
  UpdateEditCommands();
  return done;
}

intptr_t VersionWindow::RowCommand(PropertyItem* item, PropertyTarget* target) {
  auto* w = dynamic_cast<VersionWindow*>(target);
  const VersionItem* row = w ? w->ItemOf(item) : nullptr;
  if (!row) return 0;
  // The item is not used after these calls, which may change the list it points into; the block
  // key is passed by value.
  if (row->kind == VersionItemKind::kAddBlock) w->AddBlock();
  else if (row->kind == VersionItemKind::kRemoveBlock) w->RemoveBlock(row->blockKey);
  return 0;
}

void VersionWindow::AddBlock() {
  // The owner has to be a top-level window, which is disabled while the dialog runs. Without a
  // window of its own, the editor starts from the active one.
  HWND owner = GetAncestor(hwnd_ ? hwnd_ : GetActiveWindow(), GA_ROOT);
  // Returns after the dialog has closed. The result is not needed, as BlockDialogProc has already
  // added the block through AddBlockFromDialog.
  DialogBoxParamW(kit::KitInstance(), MAKEINTRESOURCEW(119), owner, BlockDialogProc, reinterpret_cast<LPARAM>(this));
}

// Called while the dialog is still open: false keeps it there, true lets it close.
bool VersionWindow::AddBlockFromDialog(uint16_t language, uint16_t codePage) {
  if (!core_.AddBlock(language, codePage)) return false;
  SetModified(true);
  Reload();
  UpdateEditCommands();
  return true;
}

void VersionWindow::RemoveBlock(uint32_t blockKey) {
  if (!core_.RemoveBlock(blockKey)) return;
  SetModified(true);
  Reload();
  UpdateEditCommands();
}

LRESULT VersionWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SIZE also arrives while the window is being created, before the list exists.
  if (message == WM_SIZE && list_) {
    MoveWindow(list_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  }
  if (message == kRefillMessage) {
    // Cleared before the refill, so that a change from here on can post a new message. Another
    // editor may have become active since the posting, hence the second check.
    refillPosted_ = false;
    if (ActiveEditor() == this) ShowProperties();
    return 0;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
