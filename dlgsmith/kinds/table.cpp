/*
 * Holds a table's rows and gives a row's ID use back through ReleaseRow when the row is taken out
 * or the table is destroyed.
 */
#include "dlgsmith/kinds/table.h"

#include "dlgsmith/model/textstream.h"

namespace dlg {

TableResource::~TableResource() {
  for (auto& row : rows_) ReleaseRow(*row);
}

void TableResource::ReleaseRow(TableEntry& entry) {
  if (SymbolEntry* e = entry.GetSymbol()) {
    // A copy, because the release may drop the entry that holds the name.
    std::u16string name = e->first;
    entry.SetSymbol(nullptr);
    GetSymbolTable().ReleaseItemSymbol(name, this);
  }
}

void TableResource::InsertRow(size_t row, std::unique_ptr<TableEntry> entry) {
  // A position past the end appends.
  if (row > rows_.size()) row = rows_.size();
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), std::move(entry));
}

// The row must exist: the index is not clamped here.
std::unique_ptr<TableEntry> TableResource::TakeRow(size_t row) {
  std::unique_ptr<TableEntry> entry = std::move(rows_[row]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  ReleaseRow(*entry);
  return entry;
}

std::u16string EscapeText(std::u16string_view text) { return EncodeScriptText(text); }

}  // namespace dlg
