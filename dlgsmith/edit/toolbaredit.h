// The toolbar editor without its window: the strip's layout in content
// coordinates, the hit test of a click, the context menu's insertions and
// removal, and the prompt texts kept in the string table. Every edit is one
// step of the editor's own history: a step puts back the items, the sizes,
// the linked bitmap's pixels and the buttons' prompts as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

// What a toolbar step puts back: items by ID name and value (an empty name
// is a separator), the button size, the bitmap's DIB and the prompt of
// every ID named in either side of the step (none: no string).
struct ToolbarState {
  std::vector<std::pair<std::u16string, int32_t>> items;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> dib;
  std::vector<std::pair<std::u16string, std::optional<std::u16string>>> prompts;
  long selection = -1;
};

class ToolbarEditor : public UndoTarget {
 public:
  explicit ToolbarEditor(ToolbarResource& toolbar) : toolbar_(toolbar) {}
  ToolbarResource& Toolbar() { return toolbar_; }
  UndoRecorder& Recorder() { return recorder_; }

  // The strip starts at (10, 10); a button is width + 6 wide and height + 6
  // high, a separator 10 wide.
  int ItemLeft(size_t index) const;
  int ItemWidth(size_t index) const;
  // The item under a content point, or -1 (outside the strip or past its end).
  long HitItem(int x, int y) const;
  // A click: a button becomes the selection, elsewhere nothing changes.
  // true when the selection changed.
  bool Click(int x, int y);
  // The selected item; -1 also when the items changed under the editor
  // (a rename re-made them from the bitmap) and it is past their end.
  long Selection() const {
    return selection_ >= 0 && static_cast<size_t>(selection_) < toolbar_.Items().size() ? selection_ : -1;
  }

  // The context menu; at -1 (no item) the insertions go to the end.
  void InsertButton(long at, bool after);
  void InsertSeparator(long at, bool after);
  bool Remove(long at);

  // The selected button's prompt (its text in the string table) and ID.
  std::u16string Prompt();
  bool SetPrompt(const std::u16string& text);
  bool SetButtonId(const std::u16string& text);
  // The Width and Height rows: digits only, not 0 (else a message).
  bool SetSizeText(bool width, const std::u16string& text);

  // Puts a recorded state back (undo and redo).
  void Restore(const ToolbarState& state);

  // "button NAME" or "separator" per item, the selection marked.
  std::u16string Dump() const;

 private:
  // The state now; prompts of the buttons and of the extra ID names.
  ToolbarState Capture(const std::vector<std::u16string>& extra = {});
  // Records a step from the state before an edit to the state now.
  void Record(std::u16string name, ToolbarState before);
  bool PromptInTable(const std::u16string& text);

  ToolbarResource& toolbar_;
  long selection_ = -1;
  UndoRecorder recorder_;
};

}  // namespace dlg
