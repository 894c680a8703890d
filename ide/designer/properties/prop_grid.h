// A property grid as data: top-level groups holding rows and nested groups.
// The pages fill it from their tables; the pane's window mirrors it into the
// real grid control and hands back the edited row. Items are held by
// pointer so that an item keeps its address while others come and go, as a
// grid control's items do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/designer/properties/page_tables.h"

namespace formprops {

enum class ValueType : uint8_t { kNone, kText, kInt, kBool, kColour };

struct PropValue {
  ValueType type = ValueType::kNone;
  int32_t number = 0;   // kInt, kBool (0 or 1), kColour (a COLORREF)
  std::u16string text;  // kText (also files and choices)

  static PropValue Text(std::u16string t) {
    PropValue v;
    v.type = ValueType::kText;
    v.text = std::move(t);
    return v;
  }
  static PropValue Int(int32_t n) {
    PropValue v;
    v.type = ValueType::kInt;
    v.number = n;
    return v;
  }
  static PropValue Bool(bool b) {
    PropValue v;
    v.type = ValueType::kBool;
    v.number = b ? 1 : 0;
    return v;
  }
  static PropValue Colour(uint32_t c) {
    PropValue v;
    v.type = ValueType::kColour;
    v.number = static_cast<int32_t>(c);
    return v;
  }
};

class PropItem {
 public:
  bool isGroup = false;
  std::u16string name;
  std::u16string description;
  PropValue value;
  std::vector<std::u16string> choices;  // choice and action rows, in order
  bool enabled = true;
  bool expanded = true;
  intptr_t dataValue = 0;          // the row's data value (1 for the type and name rows)
  CControlNode* node = nullptr;    // action rows: the node their action works under
  uint32_t defaultColour = 0;      // colour rows: the colour of their "默认" button
  const RowDef* def = nullptr;     // the table row it was made from (null for groups)
  PropItem* parent = nullptr;
  std::vector<std::unique_ptr<PropItem>> children;

  PropItem* Add(std::unique_ptr<PropItem> child);
  // The child's index, -1 when it is not a child.
  int IndexOf(const PropItem* child) const;
  // Removes and frees a child (with its own children); false when absent.
  bool Remove(const PropItem* child);
  // True when `item` is this item or lies below it.
  bool Holds(const PropItem* item) const;
};

class PropGrid {
 public:
  std::vector<std::unique_ptr<PropItem>> groups;
  bool sorted = false;   // the alphabetic mode of the pane's sort button

  void RemoveAll() { groups.clear(); }
  PropItem* AddGroup(std::unique_ptr<PropItem> group);
  // The row at (group, row), null when there is none.
  PropItem* At(int group, int row) const;
  // The position of a row directly under a top-level group; false otherwise.
  bool Position(const PropItem* item, int& group, int& row) const;
  // True when the item is somewhere in the grid.
  bool Holds(const PropItem* item) const;
  void ExpandAll();
};

}  // namespace formprops
