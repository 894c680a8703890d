#include "dlgsmith/editors/windows/versionwindow.h"

#include <commctrl.h>

namespace dlg {

namespace {
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
}  // namespace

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

void VersionWindow::DestroyEditorWindow() { list_ = nullptr; }

void VersionWindow::Reload() {
  // The grid rows follow the items.
  const std::vector<VersionItem>& items = core_.Version().Items();
  if (rows_.size() == items.size()) {
    for (size_t i = 0; i < items.size(); ++i)
      if (!rows_[i]->IsCategory()) rows_[i]->SetText(NewPropertyText(items[i].value));
    if (kit::PropertyGrid* grid = Grid()) InvalidateRect(grid->Handle(), nullptr, TRUE);
  }
  if (!list_) return;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list_);
  int row = 0;
  for (const VersionItem& item : items) {
    if (item.kind == VersionItemKind::kAddBlock || item.kind == VersionItemKind::kRemoveBlock) continue;
    const std::u16string name = item.kind == VersionItemKind::kCategory ? u"[" + item.name + u"]" : item.name;
    LVITEMW entry{};
    entry.mask = LVIF_TEXT;
    entry.iItem = row;
    entry.pszText = const_cast<wchar_t*>(W(name));
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    LVITEMW value{};
    value.iSubItem = 1;
    value.pszText = const_cast<wchar_t*>(W(item.value));
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&value));
    ++row;
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void VersionWindow::MakeRows() {
  for (const VersionItem& item : core_.Version().Items()) {
    auto row = std::make_unique<PropertyItem>();
    if (item.kind == VersionItemKind::kCategory) {
      InitCategoryItem(*row, nullptr);
      row->SetOwnedName(item.name);
    } else {
      InitStringPropertyItem(*row, nullptr, nullptr);
      row->SetOwnedName(item.name);
      row->SetText(NewPropertyText(item.value));
      if (!item.help.empty()) row->help = item.help.c_str();
      if (item.kind == VersionItemKind::kVersionNumber || item.kind == VersionItemKind::kText) {
        row->handler.change = RowChanged;
      } else {
        // Choices and the block commands are shown, not edited here.
        row->kind |= kItemReadOnly;
      }
    }
    rows_.push_back(std::move(row));
  }
}

void VersionWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  // The rows are made once: the grid's undo steps keep pointers to them.
  if (rows_.empty()) MakeRows();
  grid->BeginUpdate();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const VersionItemKind kind = core_.Version().Items()[i].kind;
    if (kind != VersionItemKind::kAddBlock && kind != VersionItemKind::kRemoveBlock) grid->AddItem(rows_[i].get());
  }
  grid->EndUpdate();
}

bool VersionWindow::ApplyRow(const PropertyItem* row, const std::u16string& text) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].get() != row) continue;
    const VersionItem& item = core_.Version().Items()[i];
    if (item.kind == VersionItemKind::kVersionNumber) return core_.SetVersionText(item.name == u"File Version", text);
    if (item.kind == VersionItemKind::kText) return core_.SetValue(item.blockKey, item.name, text);
    return false;
  }
  return false;
}

uint32_t VersionWindow::RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  auto* w = dynamic_cast<VersionWindow*>(target);
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  if (!w || !w->ApplyRow(item, value)) {
    FreePropertyText(text);
    return 0;
  }
  item->SetText(text);
  w->SetModified(true);
  w->Reload();
  return kPropAccepted;
}

LRESULT VersionWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && list_) {
    MoveWindow(list_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
