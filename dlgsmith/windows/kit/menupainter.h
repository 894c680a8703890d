// Owner-drawn menu items: the picture column in the bar colours, the
// command's picture beside its text, the shortcut right-aligned, a drawn
// check mark and submenu arrow.
#pragma once

#include <windows.h>

#include <string>

namespace dlg::kit {

// Makes every item of the bar's submenus, at any depth, owner-drawn; each
// keeps its text and command in a record that lives as long as the program
// (one record per distinct text and command). The bar's own items stay as
// the system draws them.
void MakeSubmenusOwnerDrawn(HMENU bar);
// WM_MEASUREITEM and WM_DRAWITEM of menu items; false for anything that is
// not one of the records above.
bool MeasureMenuItem(MEASUREITEMSTRUCT& item);
bool DrawMenuItem(const DRAWITEMSTRUCT& item);
// The text of an item's record (item data); empty for a separator, false
// when the data is no record.
bool MenuRecordText(ULONG_PTR data, std::wstring& text);

}  // namespace dlg::kit
