// One row of an owner-drawn list view: the selection look shared by
// Dlgsmith's lists (selected neighbours join into one block) and the cells
// in the columns' display order, each a text or a command's picture.
#pragma once

#include <windows.h>

#include <string>

namespace dlg::kit {

// texts: one per column (count of them); colours: a text colour per column
// or null; icons: a command id per column whose picture is drawn in place of
// the text (0 for none), or null.
void DrawListViewRow(const DRAWITEMSTRUCT& item, HWND list, const std::wstring* texts, int count,
                     const COLORREF* colours = nullptr, const int* icons = nullptr);

}  // namespace dlg::kit
