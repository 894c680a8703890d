/*
 * Prepares the rows of a symbol list: CollectSymbolRows filters the table, SymbolSort keeps the
 * column and direction that clicks choose, and SortSymbolRows applies them. SymbolValueText and
 * SymbolUsers derive display text from single symbols.
 */
#include "dlgsmith/shell/symbolrows.h"

#include <algorithm>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/resource.h"

namespace dlg {

std::vector<SymbolRow> CollectSymbolRows(const SymbolTable& table) {
  std::vector<SymbolRow> rows;
  for (const auto& [name, symbol] : table.ByName()) {
    // The empty test must come first, as the others read the first character.
    if (name.empty() || name[0] == u'-' || (name[0] >= u'0' && name[0] <= u'9') || symbol.value == 0) continue;
    rows.push_back(SymbolRow{name, symbol.value, symbol.readOnly});
  }
  return rows;
}

std::u16string SymbolValueText(int32_t value) {
  // Only the low half counts, so 65535 and -1 both read "-1", while -2 reads 4294967294.
  if ((static_cast<uint32_t>(value) & 0xFFFF) == 0xFFFF) return u"-1";
  const std::string digits = std::to_string(static_cast<uint32_t>(value));
  return std::u16string(digits.begin(), digits.end());
}

bool SymbolSort::Click(int clicked) {
  if (clicked < 0 || clicked > 2) return false;
  if (clicked == column) {
    descending = !descending;
  } else {
    column = clicked;
    descending = true;
  }
  return true;
}

void SortSymbolRows(std::vector<SymbolRow>& rows, const SymbolSort& sort) {
  // Before the first click the rows keep the order they were collected in.
  if (sort.column < 0) return;
  auto less = [&](const SymbolRow& a, const SymbolRow& b) {
    switch (sort.column) {
      case 0: return a.name < b.name;
      case 1: return static_cast<uint32_t>(a.value) < static_cast<uint32_t>(b.value);
      default: return a.readOnly < b.readOnly;
    }
  };
  // Descending swaps the arguments instead of negating the result: equal rows then still compare
  // as equal, which the sort requires, and keep their previous order.
  std::stable_sort(rows.begin(), rows.end(), [&](const SymbolRow& a, const SymbolRow& b) {
    return sort.descending ? less(b, a) : less(a, b);
  });
}

std::vector<std::u16string> SymbolUsers(const Symbol& symbol, const std::vector<std::unique_ptr<Resource>>& resources) {
  std::vector<std::u16string> users;
  for (const auto& r : resources) {
    const void* owner = r.get();
    bool uses = symbol.itemUses.count(owner) != 0 || symbol.dialogUses.count(owner) != 0;
    // A use may be recorded under the dialog's form instead of its resource, so both pointers are
    // looked up.
    if (!uses)
      if (auto* dialog = dynamic_cast<const DialogResource*>(r.get()))
        uses = dialog->GetForm() && symbol.dialogUses.count(dialog->GetForm()) != 0;
    if (uses) users.push_back(r->GetName());
  }
  return users;
}

}  // namespace dlg
