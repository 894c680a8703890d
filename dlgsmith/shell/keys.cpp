/*
 * Turns key codes and wheel deltas into plain values, without touching a window. Modifiers and
 * virtual key are packed into one integer, which serves both as the map's key and as a case label,
 * so a combination matches only when its modifiers are exactly equal.
 */
#include "dlgsmith/shell/keys.h"

namespace dlg {

namespace {
// Virtual-key codes of the map.
enum : uint32_t { kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF5 = 0x74 };
// Must stay constexpr, because the switch in IsTextFieldKey uses the results as case labels.
constexpr uint32_t Ctrl(uint32_t vk) { return KeyCode(kKeyCtrl, vk); }
constexpr uint32_t Shift(uint32_t vk) { return KeyCode(kKeyShift, vk); }
}  // namespace

AcceleratorMap::AcceleratorMap()
    : entries_{
          {Ctrl('A'), 42002},        // Select All
          {Ctrl('C'), 40000},        // Copy
          {Ctrl(kVkInsert), 40000},  // Copy
          {Ctrl('N'), 40007},        // New project
          {Ctrl('O'), 40008},        // Open project
          {Shift(kVkInsert), 40009}, // Paste
          {Ctrl('V'), 40009},        // Paste
          {Ctrl('X'), 40001},        // Cut
          {Shift(kVkDelete), 40006}, // Delete
          {Ctrl('D'), 40102},        // new dialog
          {Ctrl('M'), 40101},        // new menu
          {Ctrl('E'), 40011},        // C/C++ code
          {Ctrl('Q'), 42001},        // Quit
          {Ctrl('Z'), 40004},        // Undo
          {Ctrl('Y'), 40003},        // Redo
          {Ctrl('S'), 40125},        // Save
          {Ctrl('P'), 40132},        // Preferences
          {KeyCode(0, kVkF1), 40002},  // Help
          {KeyCode(0, kVkF5), 40017},  // Test dialog
      } {}

// Zero doubles as "not found", so no entry may use 0 as its command.
int AcceleratorMap::Find(uint32_t keyCode) const {
  auto it = entries_.find(keyCode);
  return it == entries_.end() ? 0 : it->second;
}

const AcceleratorMap& GetAcceleratorMap() {
  static const AcceleratorMap map;
  return map;
}

bool IsTextFieldKey(uint32_t keyCode) {
  switch (keyCode) {
    case Ctrl('A'):
    case Ctrl('C'):
    case Ctrl('V'):
    case Ctrl('X'):
    case Ctrl('Z'):
    case Ctrl('Y'):
    case Ctrl(kVkInsert):
    case Shift(kVkInsert):
    case Shift(kVkDelete):
      return true;
  }
  return false;
}

// Derived from IsTextFieldKey, so a key added there lands here too unless excluded.
bool IsFocusedWindowKey(uint32_t keyCode) {
  return IsTextFieldKey(keyCode) && keyCode != Ctrl('Z') && keyCode != Ctrl('Y');
}

WheelAction WheelTurn(int delta, bool ctrl) {
  // A delta of -120 gives -1 step and 3 lines; -60 truncates to 0 and gives -3. Only the sign of
  // steps is used, so -240 also gives 3.
  const int steps = delta / 120;  // truncated toward zero
  const bool toward = steps < 0;
  WheelAction action;
  action.zoom = ctrl;
  action.zoomIn = toward ? 1 : 0;
  action.lines = toward ? 3 : -3;
  return action;
}

}  // namespace dlg
