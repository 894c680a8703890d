// The Toolbox panel's list without its window: the pointer tool and the 24
// control types (sorted by name once), 20-pixel rows, the selected and the
// hot row, and the rows a press or a mouse move hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dlg {

class ToolboxList {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kRows = 25;
  static constexpr int kContentHeight = kRows * kRowHeight;

  struct Row {
    int code = 0;   // control type code; 0 for the pointer
    int image = 0;  // picture in the program's strip
    std::u16string name;
  };

  ToolboxList();
  const std::vector<Row>& Rows() const { return rows_; }
  // The row at a client y with the list scrolled by position; -1 below the
  // last row or above the first.
  int RowAt(int y, int position) const;
  // The row of a control type code (0: the pointer); -1 when none.
  int RowOfCode(int code) const;
  int RowOfName(std::u16string_view name) const;

  int Selected() const { return selected_; }
  int Hot() const { return hot_; }
  // The type code of the selected row (0 for the pointer).
  int SelectedType() const { return rows_[static_cast<size_t>(selected_)].code; }
  // A press: the row under it becomes the selected one; false (nothing
  // changes) when no row is there.
  bool Press(int y, int position);
  bool Select(int row);
  void SelectPointer() { selected_ = 0; }
  // A mouse move: the hot row follows; true when it changed, with the old
  // hot row (-1: none) in previous.
  bool Hover(int y, int position, int& previous);
  // The mouse left or the list scrolled: no hot row.
  void ClearHot() { hot_ = -1; }
  // A row's top in client coordinates.
  static int RowTop(int row, int position) { return row * kRowHeight - position; }
  // One line per row: "> " selected, "* " hot, the code and the name.
  std::string Dump() const;

 private:
  std::vector<Row> rows_;
  int selected_ = 0;
  int hot_ = -1;
};

}  // namespace dlg
