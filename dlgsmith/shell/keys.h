// The keys of the main window: the accelerator map that turns a key with its
// modifiers into a command, the keys that a text field keeps for itself, and
// what a turn of the mouse wheel becomes over one of the program's windows.
#pragma once

#include <cstdint>
#include <map>

namespace dlg {

// Modifier bits of a key code (left or right key alike).
enum KeyModifier : uint32_t { kKeyCtrl = 1, kKeyAlt = 2, kKeyShift = 4 };

// Modifier bits shifted left by 16, or-ed with the virtual-key code.
constexpr uint32_t KeyCode(uint32_t modifiers, uint32_t virtualKey) { return modifiers << 16 | (virtualKey & 0xFFFF); }

class AcceleratorMap {
 public:
  // The program's twenty keys.
  AcceleratorMap();
  // The command of a key code, or 0.
  int Find(uint32_t keyCode) const;
  const std::map<uint32_t, int>& Entries() const { return entries_; }

 private:
  std::map<uint32_t, int> entries_;
};

const AcceleratorMap& GetAcceleratorMap();

// The clipboard, undo and select-all keys that a text field (an edit box of
// the property grid, a search box, an in-place edit) handles itself: while
// one has the keyboard these keys stay with it instead of acting on the
// editor's selection.
bool IsTextFieldKey(uint32_t keyCode);
// The clipboard, delete and select-all keys act on the window that has the
// keyboard: while a panel has it (the resource tree, the property grid) they
// go to that window as plain keys and leave the editor's selection alone.
// Undo and redo stay the editor's.
bool IsFocusedWindowKey(uint32_t keyCode);

// What the message loop does with a wheel turn over one of the program's
// windows that does not take the wheel message itself.
struct WheelAction {
  bool zoom = false;   // Ctrl held: zoom instead of scrolling
  int zoomIn = 0;      // the zoom message's wParam: 1 for a turn toward the user
  int lines = 0;       // the scroll message's count: 3 toward the user, -3 away
};
// delta is the signed wheel delta (120 a notch); a turn of less than a notch
// counts as a turn away from the user.
WheelAction WheelTurn(int delta, bool ctrl);

}  // namespace dlg
