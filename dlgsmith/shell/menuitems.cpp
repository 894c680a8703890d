/*
 * Works out sizes, pictures, text parts and arrow shape for menu items from plain numbers and
 * strings, with no state kept between calls.
 */
#include "dlgsmith/shell/menuitems.h"

namespace dlg {

int MenuItemWidth(int textWidth) { return textWidth + 45; }

int MenuItemHeight(bool separator) { return separator ? kMenuSeparatorHeight : kMenuItemHeight; }

int MenuPictureCommand(int command) {
  // The commands the picture painter draws.
  static const int kDrawn[] = {40000, 40001, 40003, 40004, 40005, 40007, 40008, 40009, 40010,
                               40101, 40102, 40125, 40128, 40129, 40130};
  switch (command) {
    case 42006: command = 40100; break;
    case 42011: command = 40009; break;
    case 42012: command = 40010; break;
    case 42027: command = 40109; break;
    default:
      // Other ids from 42000 up stop here; a mapped one goes on to the list, as 42011 does by
      // becoming 40009.
      if (command >= 42000) return 0;
  }
  for (int drawn : kDrawn)
    if (drawn == command) return command;
  return 0;
}

MenuText SplitMenuText(std::u16string_view text) {
  const size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return {std::u16string(text), {}};
  // Only the first tab splits; a later one stays in the shortcut.
  return {std::u16string(text.substr(0, tab)), std::u16string(text.substr(tab + 1))};
}

std::vector<ArrowColumn> SubmenuArrowColumns(int itemWidth) {
  std::vector<ArrowColumn> columns;
  // A width of 100 gives x 90 with rows 7 to 13, then 91 with 8 to 12, 92 with 9 to 11 and 93 with
  // row 10 alone.
  for (int top = 7, bottom = 13, x = itemWidth - 10; top <= bottom; ++top, --bottom, ++x) columns.push_back({x, top, bottom});
  return columns;
}

}  // namespace dlg
