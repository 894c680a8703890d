// The toolbar editor without its window: the strip's layout in content
// coordinates, the hit test of a click, the context menu's insertions and
// removal, and the prompt texts kept in the string table.
#pragma once

#include <cstdint>
#include <string>

#include "dlgsmith/kinds/toolbar.h"

namespace dlg {

class ToolbarEditor {
 public:
  explicit ToolbarEditor(ToolbarResource& toolbar) : toolbar_(toolbar) {}
  ToolbarResource& Toolbar() { return toolbar_; }

  // The strip starts at (10, 10); a button is width + 6 wide and height + 6
  // high, a separator 10 wide.
  int ItemLeft(size_t index) const;
  int ItemWidth(size_t index) const;
  // The item under a content point, or -1 (outside the strip or past its end).
  long HitItem(int x, int y) const;
  // A click: a button becomes the selection, elsewhere nothing changes.
  // true when the selection changed.
  bool Click(int x, int y);
  long Selection() const { return selection_; }

  // The context menu; at -1 (no item) the insertions go to the end.
  void InsertButton(long at, bool after);
  void InsertSeparator(long at, bool after);
  bool Remove(long at);

  // The selected button's prompt (its text in the string table) and ID.
  std::u16string Prompt();
  bool SetPrompt(const std::u16string& text);
  bool SetButtonId(const std::u16string& text);

  // "button NAME" or "separator" per item, the selection marked.
  std::u16string Dump() const;

 private:
  ToolbarResource& toolbar_;
  long selection_ = -1;
};

}  // namespace dlg
