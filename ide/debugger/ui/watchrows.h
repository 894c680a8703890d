// The rows of the variable watch window: one tree row per variable, its
// members and, for arrays of structures, its elements, with the value text
// made from the value bytes by the type's number. Every read stays inside
// the variable's value buffer, whatever sizes and dimensions the debug
// data gives. A row's children are built when the row is first expanded,
// as a tree view builds them: a structure whose members are of its own type
// would otherwise make rows by the million.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/uisink.h"

namespace zdbg {

struct WatchRow {
  std::u16string name, value, type, dims;  // columns 0 to 3
  int image = 0;                           // 0 value, 1 structure or union
  bool expandable = false;                 // has children, built or not yet
  std::vector<WatchRow> children;          // once built (WatchTree::Expand)

  // Where the children come from; only WatchTree reads these.
  bool built = false;
  const WatchVariable* source = nullptr;      // the structure's variable
  const std::vector<int32_t>* elements = nullptr;  // array of structures: its dimensions
  const uint8_t* bytes = nullptr;
  size_t byteCount = 0;
};

// The rows of one variable list. It keeps its own copy of the list, which
// its rows point into: the rows live as long as the tree, and a row's
// children, once built, never move.
class WatchTree {
 public:
  // Rows made by one ExpandAll at most.
  static constexpr size_t kExpandAllRows = 10000;

  WatchTree() = default;
  explicit WatchTree(std::vector<WatchVariable> list);
  WatchTree(WatchTree&&) = default;
  WatchTree& operator=(WatchTree&&) = default;
  WatchTree(const WatchTree&) = delete;
  WatchTree& operator=(const WatchTree&) = delete;

  const std::vector<WatchRow>& Roots() const { return roots_; }
  // Builds the children of a row of this tree when not yet built; false
  // when the row has none.
  bool Expand(const WatchRow& row);
  // Expands the row and the rows under it, depth first, until budget new
  // rows have been built; appends every row it expands to opened, in order.
  void ExpandAll(const WatchRow& row, std::vector<const WatchRow*>& opened, size_t budget = kExpandAllRows);
  // Rows built so far.
  size_t RowCount() const { return rowCount_; }

 private:
  std::vector<WatchVariable> list_;
  std::vector<WatchRow> roots_;
  size_t rowCount_ = 0;
};

// The grid's focus cell, moved cell by cell by the arrow keys: Left and
// Right change the column, Up and Down the row, each stopping at the grid's
// edges. row is -1 while the grid has no rows.
struct WatchCell {
  int row = -1, column = 0;
  bool operator==(const WatchCell& o) const { return row == o.row && column == o.column; }
};
enum class WatchArrow { Left, Right, Up, Down };
constexpr int kWatchColumns = 4;
WatchCell MoveWatchCell(WatchCell cell, WatchArrow arrow, int rowCount);

// The value column of a variable whose bytes could not be read.
extern const char16_t kWatchUnreadableText[];

// One element of a basic type (type numbers 0 to 14) as the pane shows it:
// integers in hexadecimal, or with decimal in decimal (signed types signed,
// unsigned ones unsigned, 64-bit ones too), floats in the shortest form that
// reads back as the same value. Empty for a
// type shown empty or when size is below the type's width.
std::string WatchElementText(int typeNumber, const uint8_t* bytes, size_t size, bool decimal);
// "[%d]" for each value.
std::u16string WatchIndexText(const std::vector<int32_t>& values);
// Every row of the list with all its children built (for tests and tools:
// the rows do not grow further).
std::vector<WatchRow> BuildWatchRows(const std::vector<WatchVariable>& list);
// Rows as indented "name | value | type | dims | image" lines.
std::string DumpWatchRows(const std::vector<WatchRow>& rows);

}  // namespace zdbg
