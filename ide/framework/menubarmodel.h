// The portable rules of the frame's menu bar: the mnemonics of its items,
// the keyboard mode (Alt, Alt+letter, F10, the arrows, Enter and Esc) and
// the guard that keeps a menu opened again in full from acting on a
// pointer that has not moved since.
#pragma once

#include <string>
#include <vector>

#include "ide/framework/toolbarmodel.h"

namespace zfw {

// The character after a single '&' in a menu text, upper-cased when it is
// an ASCII letter; 0 when the text has none ("&&" is a plain '&').
char16_t MenuMnemonic(const std::u16string& text);
// A menu text as a tooltip reads it: without its '&' marks ("&&" stays one
// '&') and without a shortcut after a tab.
std::u16string MenuPlainText(const std::u16string& text);

// Virtual-key codes the bar reads (the same numbers as the system's).
enum MenuBarKey : int {
  kKeyReturn = 0x0D,
  kKeyAlt = 0x12,
  kKeyEscape = 0x1B,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyF10 = 0x79,
};

// What the bar does in answer to a key.
struct MenuBarAction {
  enum Kind { None, Select, Open, Leave } kind = None;
  int index = -1;
  bool consumed = false;
};

// The menu bar's keyboard mode. Idle: keys go to the windows. Selected: an
// item is highlighted (after Alt alone or F10) and the keys move along the
// bar or open an item. Open: an item's popup is shown (the popup's own
// loop has the keys; Left and Right go to the neighbouring menus).
class MenuBarKeys {
 public:
  enum class Mode { Idle, Selected, Open };
  void SetItems(const std::vector<std::u16string>& texts);
  size_t Count() const { return texts_.size(); }
  Mode mode() const { return mode_; }
  int current() const { return current_; }

  // Alt pressed and let go with no other key between, or F10: into the bar
  // with its first item selected, or out of it again.
  MenuBarAction Toggle();
  // Alt+letter: opens the item with that mnemonic; nothing (not consumed)
  // when no item has it.
  MenuBarAction AltLetter(char16_t letter);
  // A key press while an item is selected: Left and Right move (wrapping),
  // Down, Up and Enter open, Esc leaves, a letter opens its item. Keys in
  // Idle mode are not consumed.
  MenuBarAction Key(int vk, char16_t letter = 0);
  // The popup of `index` opened (by a click, a key or a move to a
  // neighbour), and the popup closed: back to Selected when it closed by a
  // key (Esc), to Idle when a command ran or the mouse closed it.
  void Opened(int index);
  void Closed(bool keepSelection);
  void Leave();
  // The neighbour of the open or selected item (Left: -1, Right: +1).
  int Neighbour(int delta) const;

 private:
  int FindMnemonic(char16_t letter) const;
  std::vector<std::u16string> texts_;
  Mode mode_ = Mode::Idle;
  int current_ = -1;
};

// Where an item's popup opens, by the side the bar is docked on: below
// the item on the top row and floating, above it on the bottom row, beside
// it in a column (to the right on the left side, to the left on the right
// side). (x, y) is the popup's corner named by the two alignments.
struct MenuPopupPlace {
  int x = 0, y = 0;
  bool alignRight = false, alignBottom = false;
  bool besideItem = false;  // the item is kept clear sideways, not up or down
};
MenuPopupPlace PlaceMenuPopup(BarSide side, const Rect& item);

// After a short menu is opened again in full, its items lie in new places:
// until the pointer moves, a mouse message at the point where it stood is
// held back, so that nothing under it is highlighted or clicked.
class StillPointerGuard {
 public:
  void Arm(int x, int y) {
    armed_ = true;
    x_ = x;
    y_ = y;
  }
  void Disarm() { armed_ = false; }
  bool Armed() const { return armed_; }
  // Whether a mouse message at (x, y) is held back; the first one away
  // from the point disarms the guard.
  bool Holds(int x, int y);

 private:
  static constexpr int kTolerance = 2;
  bool armed_ = false;
  int x_ = 0, y_ = 0;
};

}  // namespace zfw
