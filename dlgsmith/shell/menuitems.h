// The geometry of the main window's owner-drawn menu items: their size,
// the picture each command borrows, the text's two parts and the submenu
// arrow. Window-free, so that the rules are tested natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dlg {

constexpr int kMenuItemHeight = 21;
constexpr int kMenuSeparatorHeight = 5;
constexpr int kMenuIconColumn = 24;  // the picture column, x 0..24
constexpr int kMenuTextLeft = 30;
constexpr int kMenuShortcutMargin = 15;
constexpr int kMenuArrowStrip = 15;  // the submenu arrow's strip at the right

// An item with text: the text's width + 45 wide, 21 high; a separator
// (no text) is 5 high.
int MenuItemWidth(int textWidth);
int MenuItemHeight(bool separator);

// The command whose picture a menu item shows: its own for ids 40000 up to
// 42000 that have one, four ids above 42000 borrow one; 0 for none.
int MenuPictureCommand(int command);

// The text before the first tab (drawn from the left) and after it (drawn
// right-aligned); no tab: all of it on the left.
struct MenuText {
  std::u16string label, shortcut;
};
MenuText SplitMenuText(std::u16string_view text);

// The submenu arrow: columns from right − 10 to the right, each a run of
// rows, 7..13 first, then one row shorter at each end.
struct ArrowColumn {
  int x, top, bottom;  // x from the item's left; rows inclusive
};
std::vector<ArrowColumn> SubmenuArrowColumns(int itemWidth);

}  // namespace dlg
