// Table resources (string tables, accelerator tables): a list of rows, each
// a SymbolicId holding the row's ID. Without an editor window the row list is
// the only copy, so bringing it up to date from the list view does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

class TableEntry : public SymbolicId {
 public:
  virtual ~TableEntry() = default;
};

class TableResource : public Resource {
 public:
  ~TableResource() override;
  void AddRow(std::unique_ptr<TableEntry> entry) { rows_.push_back(std::move(entry)); }
  void InsertRow(size_t row, std::unique_ptr<TableEntry> entry);
  size_t RowCount() const { return rows_.size(); }
  TableEntry* Row(size_t i) const { return rows_[i].get(); }
  // Takes the row out of the list; its ID use goes with it.
  std::unique_ptr<TableEntry> TakeRow(size_t row);
  // The list view's rows into the model: nothing to do without a window.
  void SyncFromListView() {}

 protected:
  // Gives back the ID use of one row.
  void ReleaseRow(TableEntry& entry);
  std::vector<std::unique_ptr<TableEntry>> rows_;
};

// Escapes the characters a script string cannot hold as they are (control
// characters and the backslash), as item texts are held (EncodeScriptText;
// the inverse is ResourceTextOf).
std::u16string EscapeText(std::u16string_view text);

}  // namespace dlg
