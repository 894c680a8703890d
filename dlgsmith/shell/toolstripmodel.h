// A tool strip without its window: its items (push buttons, drop-down
// buttons, toggle buttons, separators) with their widths and places, which
// item a point falls on, and what a press and a release do.
#pragma once

#include <string>
#include <vector>

namespace dlg {

class ToolStripModel {
 public:
  enum Kind { kButton, kDropDown, kToggle, kSeparator };
  struct Item {
    Kind kind = kButton;
    int command = 0;
    std::u16string tooltip;
    std::u16string text;  // a label after the icon (toggle buttons of the main strip)
    int textWidth = 0;    // the label's width in the UI font
    bool enabled = true;
    bool checked = false;
    int x = 0;
    int Width() const;
  };
  // What a release did.
  struct Release {
    int command = 0;  // the command to post, 0 for none
  };

  explicit ToolStripModel(bool withHostBar) : hostBar_(withHostBar) {}
  void Add(Item item);
  const std::vector<Item>& Items() const { return items_; }
  // 15 with a host bar (gripper), 7 without, plus the items' widths.
  int Width() const;
  // The left edge of the first item: 8 with a gripper, else 0.
  int FirstX() const { return hostBar_ ? 8 : 0; }
  // The item at x (0 < y ≤ 23), or −1.
  int ItemAt(int x, int y) const;
  int Find(int command) const;
  bool SetEnabled(int command, bool enabled);
  bool SetChecked(int command, bool checked);

  // The mouse. Move: the hot item; press on an enabled item: pressed, and
  // for a drop-down pressed on its arrow (x > 22 inside the item) the arrow
  // command (the menu opens at once and the release runs nothing);
  // release: the pressed item's command when it is still hot.
  void Move(int x, int y);
  // The command whose drop-down opens now, or 0.
  int Press(int x, int y);
  Release ReleaseButton();
  void Leave() { hot_ = -1; }
  int Hot() const { return hot_; }
  int Pressed() const { return pressed_; }
  bool ArrowPressed() const { return arrowPressed_; }
  // Draw state of an item: 2 pressed and under the cursor, 1 hot (or
  // pressed while the cursor is off it), 0 otherwise.
  int State(int index) const;

 private:
  bool hostBar_;
  std::vector<Item> items_;
  int hot_ = -1, pressed_ = -1;
  bool arrowPressed_ = false;
};

}  // namespace dlg
