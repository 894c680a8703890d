/*
 * Paints a row in two layers: first the background, with a frame and fill when selected, then the
 * cells in the order the header shows them. The caller's arrays are indexed by column number, not
 * by place on the screen, so reordered columns keep their texts, colours and icons.
 */
#include "dlgsmith/windows/kit/listrow.h"

#include <commctrl.h>

#include <vector>

#include "dlgsmith/windows/kit/toolstrip.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

void DrawListViewRow(const DRAWITEMSTRUCT& item, HWND list, const std::wstring* texts, int count,
                     const COLORREF* colours, const int* icons) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  const int index = static_cast<int>(item.itemID);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  if (selected) {
    HBRUSH frame = CreateSolidBrush(Interface().itemFrame);
    FrameRect(dc, &row, frame);
    DeleteObject(frame);
    RECT inside = row;
    inside.left += 1;
    inside.right -= 1;
    // Adjacent selected rows join: their shared edge is not framed.
    const bool above = index > 0 && (ListView_GetItemState(list, index - 1, LVIS_SELECTED) & LVIS_SELECTED);
    // With rows 3 and 4 selected, row 3's fill reaches its bottom edge and row 4's its top edge,
    // painting over the frame lines between them. No row follows the last one, so the block closes
    // there.
    const bool below = (ListView_GetItemState(list, index + 1, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    if (!above) inside.top += 1;
    if (!below) inside.bottom -= 1;
    HBRUSH fill = CreateSolidBrush(Interface().hotBottom);
    FillRect(dc, &inside, fill);
    DeleteObject(fill);
  } else {
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  }
  const COLORREF before = GetTextColor(dc);
  SetBkMode(dc, TRANSPARENT);
  HWND header = ListView_GetHeader(list);
  const int columns = header ? Header_GetItemCount(header) : count;
  std::vector<int> order(static_cast<size_t>(columns > 0 ? columns : 0));
  if (columns > 0) ListView_GetColumnOrderArray(list, columns, order.data());
  for (int column : order) {
    // The list may have more columns than texts were given; those stay blank.
    if (column < 0 || column >= count) continue;
    RECT cell{};
    ListView_GetSubItemRect(list, index, column, LVIR_BOUNDS, &cell);
    if (column == 0 && columns > 1) {
      // The first column's bounds cover the whole row: its own width.
      cell.right = cell.left + ListView_GetColumnWidth(list, 0);
    }
    cell.left += 2;
    cell.right -= 2;
    // Without a painter set, an icon column falls back to its text.
    if (icons && icons[column] && GetCommandIconPainter()) {
      GetCommandIconPainter()(dc, cell.left, row.top + 2, icons[column], true);
      continue;
    }
    SetTextColor(dc, colours ? colours[column] : GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, texts[column].c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetTextColor(dc, before);
}

}  // namespace dlg::kit
