// The main window's keys: the accelerator map, the keys a text field keeps,
// and what a wheel turn becomes.
#include "dlgsmith/shell/keys.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(AcceleratorMap, EveryKeyOfTheTable) {
  struct Case {
    uint32_t modifiers, key;
    int command;
  };
  const Case cases[] = {
      {kKeyCtrl, 'A', 42002},  {kKeyCtrl, 'C', 40000},  {kKeyCtrl, 0x2D, 40000}, {kKeyCtrl, 'N', 40007},
      {kKeyCtrl, 'O', 40008},  {kKeyShift, 0x2D, 40009}, {kKeyCtrl, 'V', 40009}, {kKeyCtrl, 'X', 40001},
      {kKeyShift, 0x2E, 40006}, {kKeyCtrl, 'D', 40102}, {kKeyCtrl, 'M', 40101},  {kKeyCtrl, 'E', 40011},
      {kKeyCtrl, 'Q', 42001},  {kKeyCtrl, 'Z', 40004},  {kKeyCtrl, 'Y', 40003},  {kKeyCtrl, 'S', 40125},
      {kKeyCtrl, 'P', 40132},  {0, 0x70, 40002},        {0, 0x74, 40017},
  };
  const AcceleratorMap& map = GetAcceleratorMap();
  for (const Case& c : cases) EXPECT_EQ(map.Find(KeyCode(c.modifiers, c.key)), c.command) << c.modifiers << "+" << c.key;
  // The table holds these and nothing else.
  EXPECT_EQ(map.Entries().size(), std::size(cases));
}

TEST(AcceleratorMap, ModifiersMustMatchExactly) {
  const AcceleratorMap& map = GetAcceleratorMap();
  EXPECT_EQ(KeyCode(kKeyCtrl | kKeyShift, 'S'), 0x50053u);
  EXPECT_EQ(map.Find(KeyCode(0, 'S')), 0);                     // a plain letter types
  EXPECT_EQ(map.Find(KeyCode(kKeyCtrl | kKeyShift, 'S')), 0);  // an extra modifier
  EXPECT_EQ(map.Find(KeyCode(kKeyAlt | kKeyCtrl, 'C')), 0);
  EXPECT_EQ(map.Find(KeyCode(kKeyCtrl, 0x70)), 0);             // Ctrl+F1
  EXPECT_EQ(map.Find(KeyCode(0, 0x2E)), 0);                    // Delete alone is the editor's
  EXPECT_EQ(map.Find(KeyCode(0, 0x2D)), 0);
  // Only the low 16 bits of the key take part.
  EXPECT_EQ(KeyCode(kKeyCtrl, 0x12340041), KeyCode(kKeyCtrl, 'A'));
}

TEST(AcceleratorMap, TextFieldsKeepTheirEditingKeys) {
  for (uint32_t code : {KeyCode(kKeyCtrl, 'A'), KeyCode(kKeyCtrl, 'C'), KeyCode(kKeyCtrl, 'V'), KeyCode(kKeyCtrl, 'X'),
                        KeyCode(kKeyCtrl, 'Z'), KeyCode(kKeyCtrl, 'Y'), KeyCode(kKeyCtrl, 0x2D), KeyCode(kKeyShift, 0x2D),
                        KeyCode(kKeyShift, 0x2E)})
    EXPECT_TRUE(IsTextFieldKey(code)) << code;
  // Keys that mean nothing to a text field act on the program everywhere.
  for (uint32_t code : {KeyCode(kKeyCtrl, 'S'), KeyCode(kKeyCtrl, 'Q'), KeyCode(kKeyCtrl, 'D'), KeyCode(0, 0x70),
                        KeyCode(0, 0x74), KeyCode(kKeyCtrl, 'P')})
    EXPECT_FALSE(IsTextFieldKey(code)) << code;
}

// The clipboard, delete and select-all keys belong to the window with the
// keyboard (a panel keeps them from the editor); undo, redo and the other
// commands stay with the program.
TEST(AcceleratorMap, SelectionKeysGoToTheFocusedWindow) {
  for (uint32_t code : {KeyCode(kKeyCtrl, 'A'), KeyCode(kKeyCtrl, 'C'), KeyCode(kKeyCtrl, 'V'), KeyCode(kKeyCtrl, 'X'),
                        KeyCode(kKeyCtrl, 0x2D), KeyCode(kKeyShift, 0x2D), KeyCode(kKeyShift, 0x2E)}) {
    EXPECT_TRUE(IsFocusedWindowKey(code)) << code;
    EXPECT_NE(GetAcceleratorMap().Find(code), 0) << code;
  }
  for (uint32_t code : {KeyCode(kKeyCtrl, 'Z'), KeyCode(kKeyCtrl, 'Y'), KeyCode(kKeyCtrl, 'S'), KeyCode(0, 0x74),
                        KeyCode(0, 0x2E)})
    EXPECT_FALSE(IsFocusedWindowKey(code)) << code;
}

TEST(WheelTurn, StepsZoomAndLines) {
  struct Case {
    int delta;
    bool ctrl;
    bool zoom;
    int zoomIn, lines;
  };
  const Case cases[] = {
      {-120, false, false, 1, 3},   // toward the user: down three lines
      {120, false, false, 0, -3},   // away: up
      {-360, false, false, 1, 3},   // several notches: one step of three lines
      {-60, false, false, 0, -3},   // less than a notch counts as away
      {60, false, false, 0, -3},
      {0, false, false, 0, -3},
      {-120, true, true, 1, 3},     // Ctrl: zoom, wParam 1 toward the user
      {240, true, true, 0, -3},
  };
  for (const Case& c : cases) {
    const WheelAction a = WheelTurn(c.delta, c.ctrl);
    EXPECT_EQ(a.zoom, c.zoom) << c.delta;
    EXPECT_EQ(a.zoomIn, c.zoomIn) << c.delta;
    EXPECT_EQ(a.lines, c.lines) << c.delta;
  }
}

}  // namespace
}  // namespace dlg
