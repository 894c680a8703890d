// The symbols dialog without its window: which symbols it lists, how a
// value reads, the column sorting, and who uses a symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/symbols.h"

namespace dlg {

class Resource;

struct SymbolRow {
  std::u16string name;
  int32_t value = 0;
  bool readOnly = false;
};

// Every by-name symbol whose name does not begin with "-" or a digit and
// whose value is not 0, in name order.
std::vector<SymbolRow> CollectSymbolRows(const SymbolTable& table);
// Unsigned decimal, or "-1" when the low 16 bits are FFFFh.
std::u16string SymbolValueText(int32_t value);

// Column sorting: the first click on a column sorts it descending, each
// further click on it reverses. Columns 0 name, 1 value, 2 read-only; the
// file column (3) does not sort.
struct SymbolSort {
  int column = -1;
  bool descending = true;
  // False when the column does not sort.
  bool Click(int clicked);
};
void SortSymbolRows(std::vector<SymbolRow>& rows, const SymbolSort& sort);

// The names of the dialogs and other resources that use a symbol, each
// once, in resource order.
std::vector<std::u16string> SymbolUsers(const Symbol& symbol, const std::vector<std::unique_ptr<Resource>>& resources);

}  // namespace dlg
