/*
 * Holds a fixed list of rows, built and sorted once in the constructor, and two indexes into it,
 * the selected and the hot row. Press and Hover both turn a y coordinate into an index through
 * RowAt. The indexes are places in the sorted list, not type codes; RowOfCode and SelectedType
 * translate between the two.
 */
#include "dlgsmith/shell/toolboxlist.h"

#include <algorithm>

#include "dlgsmith/dialog/controls.h"
#include "port/port.h"

namespace dlg {

ToolboxList::ToolboxList() {
  const auto& types = ControlTypeTable();
  for (int code = 0; code < kRows; ++code)
    rows_.push_back(Row{code, ControlTypeImage(code), types[static_cast<size_t>(code)].displayName});
  // The pointer stays first; the control types by name, as UTF-16 units compare.
  std::sort(rows_.begin() + 1, rows_.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
}

int ToolboxList::RowAt(int y, int position) const {
  const int content = y + position;
  // Tested before the division, which truncates toward zero: a content of -5 would otherwise give
  // row 0.
  if (content < 0) return -1;
  const int row = content / kRowHeight;
  return row < static_cast<int>(rows_.size()) ? row : -1;
}

int ToolboxList::RowOfCode(int code) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].code == code) return static_cast<int>(i);
  return -1;
}

int ToolboxList::RowOfName(std::u16string_view name) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool ToolboxList::Press(int y, int position) { return Select(RowAt(y, position)); }

bool ToolboxList::Select(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  selected_ = row;
  return true;
}

bool ToolboxList::Hover(int y, int position, int& previous) {
  previous = hot_;
  const int row = RowAt(y, position);
  // Moving inside one row is no change; leaving the rows is one, from the old index to -1.
  if (row == hot_) return false;
  hot_ = row;
  return true;
}

std::string ToolboxList::Dump() const {
  std::string out;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int row = static_cast<int>(i);
    // A row that is both selected and hot shows only the selected mark.
    out += row == selected_ ? "> " : row == hot_ ? "* " : "  ";
    out += std::to_string(rows_[i].code) + " " + port::ToUtf8(rows_[i].name) + "\n";
  }
  return out;
}

}  // namespace dlg
