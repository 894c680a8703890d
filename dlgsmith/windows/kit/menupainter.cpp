/*
 * Turns popup menus into owner-drawn ones and paints them in the interface's colours. Conversion
 * stores an item's text, command and submenu mark in a record and puts the record's address in the
 * item's data; measuring and drawing find the record again by that address. Menus must therefore
 * be converted before their items can be measured or drawn here. Items that are not a menu's or
 * have no record get false, so the caller can handle them otherwise. Records are kept until the
 * process ends and are used without a lock.
 */
#include "dlgsmith/windows/kit/menupainter.h"

#include <deque>
#include <set>

#include "dlgsmith/shell/menuitems.h"
#include "dlgsmith/shell/theme.h"
#include "dlgsmith/windows/kit/toolstrip.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

namespace {

struct MenuRecord {
  std::wstring text;  // empty: a separator
  UINT command = 0;
  bool submenu = false;
};

// Records never move: the menus hold their addresses as item data.
std::deque<MenuRecord>& Records() {
  static std::deque<MenuRecord> records;
  return records;
}
// The addresses RecordFor has handed out, so that a foreign value can be tested without reading
// through it.
std::set<ULONG_PTR>& Known() {
  static std::set<ULONG_PTR> known;
  return known;
}

const MenuRecord* RecordOf(ULONG_PTR data) { return Known().count(data) ? reinterpret_cast<const MenuRecord*>(data) : nullptr; }

// Equal items share one record, so converting a rebuilt menu adds nothing when its texts and
// commands are unchanged.
ULONG_PTR RecordFor(const std::wstring& text, UINT command, bool submenu) {
  for (const MenuRecord& r : Records())
    if (r.text == text && r.command == command && r.submenu == submenu) return reinterpret_cast<ULONG_PTR>(&r);
  Records().push_back(MenuRecord{text, command, submenu});
  const auto data = reinterpret_cast<ULONG_PTR>(&Records().back());
  Known().insert(data);
  return data;
}

void ConvertMenu(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    // An item converted earlier already has its record; its submenu is not visited again either.
    if (info.fType & MFT_OWNERDRAW) continue;
    if (info.hSubMenu) ConvertMenu(info.hSubMenu);
    const bool separator = (info.fType & MFT_SEPARATOR) != 0;
    MENUITEMINFOW change{};
    change.cbSize = sizeof change;
    change.fMask = MIIM_FTYPE | MIIM_DATA;
    // The separator type is dropped as well, so from here on an empty text is the only mark of a
    // separator; an item with a blank string would be drawn as one too.
    change.fType = (info.fType & ~(MFT_STRING | MFT_SEPARATOR)) | MFT_OWNERDRAW;
    change.dwItemData = RecordFor(separator ? std::wstring() : std::wstring(text), info.wID, info.hSubMenu != nullptr);
    SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &change);
  }
}

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Each column is three pixels tall from its start row: column 0 fills rows 2 to 4, column 2 rows 4
// to 6, column 6 rows 0 to 2.
void DrawCheckMark(HDC dc, int x, int y, COLORREF colour) {
  // 7 × 7: down from the left to the third column, then up to the right.
  static const int kRows[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int column = 0; column < 7; ++column)
    for (int row = kRows[column]; row < kRows[column] + 3 && row < 7; ++row) SetPixel(dc, x + column, y + row, colour);
}

}  // namespace

// The bar's own items stay as they are; only the menus below them are converted, nested ones
// included.
void MakeSubmenusOwnerDrawn(HMENU bar) {
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i)
    if (HMENU sub = GetSubMenu(bar, i)) ConvertMenu(sub);
}

bool MenuRecordText(ULONG_PTR data, std::wstring& text) {
  const MenuRecord* record = RecordOf(data);
  if (!record) return false;
  text = record->text;
  return true;
}

bool MeasureMenuItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlType != ODT_MENU) return false;
  const MenuRecord* record = RecordOf(item.itemData);
  if (!record) return false;
  if (record->text.empty()) {
    item.itemWidth = 0;
    item.itemHeight = MenuItemHeight(true);
    return true;
  }
  HDC dc = GetDC(nullptr);
  // Must be the font DrawMenuItem uses, or the width would not fit the text.
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, record->text.c_str(), static_cast<int>(record->text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  item.itemWidth = static_cast<UINT>(MenuItemWidth(size.cx));
  item.itemHeight = MenuItemHeight(false);
  return true;
}

bool DrawMenuItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_MENU) return false;
  const MenuRecord* record = RecordOf(item.itemData);
  if (!record) return false;
  const InterfaceColours& colours = Interface();
  const int width = item.rcItem.right - item.rcItem.left, height = item.rcItem.bottom - item.rcItem.top;
  if (width <= 0 || height <= 0) return true;
  // Drawn off-screen, then copied in one piece (no flicker).
  HDC dc = CreateCompatibleDC(item.hDC);
  // Made from the item's context: a new memory context holds a monochrome bitmap, and one
  // compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, width, height);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  const RECT all{0, 0, width, height};
  FillColour(dc, all, colours.barTop);
  FillGradient(dc, colours.barTop, colours.barBottom, false, RECT{0, 0, kMenuIconColumn, height});
  if (record->text.empty()) {
    FillColour(dc, RECT{kMenuTextLeft, 2, width, 3}, GetSysColor(COLOR_GRAYTEXT));
  } else {
    const bool disabled = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
    if ((item.itemState & ODS_SELECTED) && !disabled) {
      FillColour(dc, all, colours.hotTop);
      HBRUSH frame = CreateSolidBrush(colours.itemFrame);
      FrameRect(dc, &all, frame);
      DeleteObject(frame);
    }
    if (item.itemState & ODS_CHECKED) {
      // A checked item shows the mark in place of its picture.
      DrawCheckMark(dc, 9, 7, text);
    } else if (int picture = MenuPictureCommand(static_cast<int>(record->command)); picture && GetCommandIconPainter()) {
      GetCommandIconPainter()(dc, 5, 2, picture, !disabled);
    }
    const MenuText parts = SplitMenuText(std::u16string(record->text.begin(), record->text.end()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    const std::wstring label(parts.label.begin(), parts.label.end()), keys(parts.shortcut.begin(), parts.shortcut.end());
    RECT left{kMenuTextLeft, 0, width - kMenuShortcutMargin, height};
    const UINT showKeys = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE | showKeys);
    // The shortcut goes into the label's rectangle, aligned right, so only the measured width
    // keeps the two apart.
    if (!keys.empty())
      DrawTextW(dc, keys.c_str(), static_cast<int>(keys.size()), &left, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (record->submenu) {
      HPEN pen = CreatePen(PS_SOLID, 1, text);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      for (const ArrowColumn& c : SubmenuArrowColumns(width)) {
        MoveToEx(dc, c.x, c.top, nullptr);
        // LineTo leaves out its end point: a column from 5 to 7 needs 8 to draw all three pixels.
        LineTo(dc, c.x, c.bottom + 1);
      }
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
  }
  // Copied before the clip below, which would otherwise cut the arrow strip out of the copy too.
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, dc, 0, 0, SRCCOPY);
  // The system draws its own arrow unless the strip is kept from it.
  if (record->submenu)
    ExcludeClipRect(item.hDC, item.rcItem.right - kMenuArrowStrip, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
  // A bitmap should not be deleted while selected, so the old objects go back first.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return true;
}

}  // namespace dlg::kit
