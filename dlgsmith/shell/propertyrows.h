// The property grid's rows without the window: the item list in the order
// editors add it (rows sorted by name within their category), the search
// filter, collapsed categories, the scroll position in 17-pixel rows, the
// current row and its keyboard moves, and the name column's divider. The
// window in the kit draws what this computes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class PropertyRows {
 public:
  static constexpr int kRowHeight = 17;
  static constexpr int kNameLeft = 15;
  static constexpr int kDividerMin = 40;
  static constexpr int kDividerRightGap = 25;

  // Filling.
  void BeginUpdate();
  // Appends at the end, in no order.
  void AppendItem(PropertyItem* item);
  // A category goes at the end; any other row among the rows of the last
  // category, before the first whose name is not less (code-unit order).
  void AddItem(PropertyItem* item);
  // Rebuilds the rows and lays them out, keeping the current row on its
  // screen line (or, when it was scrolled out of view, the scroll position).
  // An editor that makes its items again gives the row of the same name in
  // the same category (the n-th of that name) the place of the old one.
  void EndUpdate();
  const std::vector<PropertyItem*>& Items() const { return items_; }

  // The search filter (case-sensitive part of the name); hasSearchBox false
  // means the grid has no search box and shows everything.
  void SetSearch(std::u16string text, bool hasSearchBox = true);
  // Ends the rows: no current row, top at the first.
  void ClearRows();
  // Forgets the items as well: no later rebuild (a search typed, a refill)
  // can bring back the rows of an editor that has gone.
  void Clear();
  // Applies the filter to the item list.
  void RebuildRows();
  const std::vector<PropertyItem*>& VisibleRows() const { return visible_; }

  // Layout. The client size comes from the window.
  void SetClientSize(int width, int height);
  void Relayout(bool keepPosition);
  // The rows laid out: categories, and the rows of expanded categories.
  const std::vector<PropertyItem*>& ShownRows() const { return shown_; }
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  int RowSlots() const { return rowSlots_; }
  int TopRow() const { return top_; }
  int Position() const { return position_; }
  int ContentHeight() const { return ShownCount() * kRowHeight; }
  // Scrolls to a pixel position (clamped) and recomputes the top row.
  void ScrollTo(int position);
  // Takes the position the window's scroll bar holds (snapped to whole
  // rows, and after the last row at most the part of a row the client
  // leaves over) and recomputes the top row.
  void FollowScroll(int position);

  // The current row.
  PropertyItem* Current() const { return current_; }
  int CurrentShownIndex() const;
  // Screen line of the current row, −1 when it is not on screen.
  int CurrentScreenIndex() const { return currentScreen_; }
  void SetCurrent(PropertyItem* item);
  // VK_UP / VK_DOWN: true when the current row changed.
  bool MoveUp();
  bool MoveDown();

  // Hit testing: the shown row at a client y, or null; its top edge.
  PropertyItem* RowAt(int y, int* rowTop = nullptr) const;
  int RowTop(int screenIndex) const { return screenIndex * kRowHeight + 1; }
  // Whether x lies in a category's expand glyph (x 3..12, y top+2..top+11).
  static bool InGlyph(int x, int y, int rowTop) { return x >= 3 && x <= 12 && y >= rowTop + 2 && y <= rowTop + 11; }

  // Expanding and collapsing.
  void ToggleExpanded(PropertyItem* category);
  // A double click on a choice row: the next choice, wrapping to 0. False
  // when the row is no editable choice row.
  static bool StepChoice(PropertyItem& item);

  // The divider between the name and value columns.
  int Divider() const { return divider_; }
  double Ratio() const { return ratio_; }
  bool NearDivider(int x) const { return x - divider_ < 4 && divider_ - x < 4; }
  // While dragging: the divider follows x within 40 .. width − 25.
  void DragDivider(int x);
  // On release the ratio is taken from the divider.
  void EndDividerDrag();

  // Drop-down heights: min(entries, 10) rows of 17 pixels plus the border.
  static int DropDownHeight(int entries) { return (entries < 10 ? entries : 10) * kRowHeight + 2; }

  // One line per shown row, for the test hook: "*" marks the current row,
  // "-" a read-only one; categories show "+" collapsed or "v" expanded.
  std::string Dump() const;

 private:
  void ComputeDivider();
  void ComputeTop();
  int ShownIndexOf(const PropertyItem* item) const;
  bool MoveTo(int shownIndex);
  bool MoveToCategoryOf(PropertyItem* item);

  std::vector<PropertyItem*> items_;
  std::vector<PropertyItem*> visible_;
  std::vector<PropertyItem*> shown_;
  std::u16string search_;
  bool hasSearchBox_ = false;
  PropertyItem* current_ = nullptr;
  int currentScreen_ = -1;
  int top_ = 0;
  int position_ = 0;
  int rowSlots_ = 0;
  int width_ = 0, height_ = 0;
  double ratio_ = 0.5;
  int divider_ = kNameLeft;
  bool relayouting_ = false;
  // What names a row when its editor makes the items again: a category or
  // not, its category's name, its own name and which of that name it is
  // there. Taken whenever the current row is set, while its items live (an
  // editor may free them before it fills the grid again).
  struct RowKey {
    bool category = false;
    std::u16string categoryName, name;
    int occurrence = 0;
  };
  RowKey KeyOf(const PropertyItem* item) const;
  void NoteCurrent();
  PropertyItem* FindKept() const;
  RowKey currentKey_;
  // The current row across BeginUpdate .. EndUpdate.
  PropertyItem* keptItem_ = nullptr;
  RowKey keptKey_;
  int keptScreen_ = -1;
  int keptPosition_ = 0;
};

}  // namespace dlg
