/*
 * Lays items out from left to right and follows the mouse over them with two indexes, the hot and
 * the pressed item. Press first updates the hot item from its point, then records the pressed one;
 * ReleaseButton compares the two, so Move and Leave in between decide whether a command results.
 */
#include "dlgsmith/shell/toolstripmodel.h"

namespace dlg {

int ToolStripModel::Item::Width() const {
  if (kind == kSeparator) return 5;
  int width = kind == kDropDown ? 34 : 23;
  if (!text.empty()) width += textWidth + 4;
  return width;
}

void ToolStripModel::Add(Item item) {
  // Places are fixed at adding: with a host bar, an item after one 23-pixel button starts at 8 +
  // 23 = 31.
  item.x = FirstX();
  for (const Item& i : items_) item.x += i.Width();
  items_.push_back(std::move(item));
}

int ToolStripModel::Width() const {
  int width = hostBar_ ? 15 : 7;
  for (const Item& i : items_) width += i.Width();
  return width;
}

int ToolStripModel::ItemAt(int x, int y) const {
  if (y <= 0 || y > 23) return -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (x >= items_[i].x && x < items_[i].x + items_[i].Width()) return static_cast<int>(i);
  return -1;
}

int ToolStripModel::Find(int command) const {
  // 0 is an item's default command and means none, so it must not match such an item.
  if (command == 0) return -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].command == command) return static_cast<int>(i);
  return -1;
}

bool ToolStripModel::SetEnabled(int command, bool enabled) {
  const int i = Find(command);
  if (i < 0 || items_[static_cast<size_t>(i)].enabled == enabled) return false;
  items_[static_cast<size_t>(i)].enabled = enabled;
  return true;
}

bool ToolStripModel::SetChecked(int command, bool checked) {
  const int i = Find(command);
  if (i < 0 || items_[static_cast<size_t>(i)].checked == checked) return false;
  items_[static_cast<size_t>(i)].checked = checked;
  return true;
}

void ToolStripModel::Move(int x, int y) { hot_ = ItemAt(x, y); }

int ToolStripModel::Press(int x, int y) {
  Move(x, y);
  if (hot_ < 0) return 0;
  const Item& item = items_[static_cast<size_t>(hot_)];
  if (!item.enabled || item.kind == kSeparator) return 0;
  pressed_ = hot_;
  arrowPressed_ = false;
  // Without text the item is 34 wide: offsets 0 to 22 are the button, 23 to 33 the arrow.
  if (item.kind == kDropDown && x - item.x > 22) {
    // The arrow: the menu opens now and the release runs nothing.
    arrowPressed_ = true;
    // With nothing pressed, ReleaseButton returns command 0; arrowPressed_ stays set until then.
    pressed_ = -1;
    return item.command;
  }
  return 0;
}

ToolStripModel::Release ToolStripModel::ReleaseButton() {
  Release r;
  if (pressed_ >= 0 && pressed_ == hot_) {
    // A toggle's check mark is the command handler's to change.
    r.command = items_[static_cast<size_t>(pressed_)].command;
  }
  pressed_ = -1;
  arrowPressed_ = false;
  return r;
}

int ToolStripModel::State(int index) const {
  if (index == pressed_) return index == hot_ ? 2 : 1;
  // While one item is pressed, another one under the cursor is not drawn hot.
  if (index == hot_ && pressed_ < 0) return 1;
  return 0;
}

}  // namespace dlg
