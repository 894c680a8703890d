/*
 * Does the arithmetic of a scrolling colour grid and turns a cell into a drawing value. Nothing is
 * kept between calls, so one column count has to go into all the layout calls for a view.
 */
#include "dlgsmith/edit/palettegrid.h"

#include "dlgsmith/edit/pixeledit.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

int PaletteGridLayout::Columns(int clientWidth) {
  const int columns = (clientWidth - kMargin) / kPitch;
  return columns > 0 ? columns : 1;
}

int PaletteGridLayout::ContentHeight(int cells, int columns) {
  if (columns < 1) columns = 1;
  return (cells + columns - 1) / columns * kPitch;
}

// Scrolling counts in whole rows: with position 36 and 4 columns, the point (21, 3) is row 2,
// column 1, cell 9.
int PaletteGridLayout::HitCell(int x, int y, int position, int columns, int cells) {
  x -= kMargin;
  y -= kMargin;
  if (x < 0 || y < 0 || x % kPitch >= kCell || y % kPitch >= kCell || columns < 1) return -1;
  if (x / kPitch >= columns) return -1;
  const int cell = (y / kPitch + position / kPitch) * columns + x / kPitch;
  return cell < cells ? cell : -1;
}

uint32_t PaletteCellValue(int cell, const uint32_t* table, int count, bool indexed) {
  if (cell < 2) {
    const uint32_t value = cell == 0 ? 0x000000 : 0xFFFFFF;
    if (!indexed) return value;
    for (int i = 0; table && i < count; ++i)
      if ((table[i] & 0xFFFFFF) == value) return static_cast<uint32_t>(i);
    return 0;
  }
  if (!table || cell - 2 >= count) return 0;
  if (indexed) return static_cast<uint32_t>(cell - 2);
  return SwapRedBlue(table[cell - 2]) & 0xFFFFFF;
}

// The division truncates, so 254 still reads 99% and only 255 reads 100%.
std::u16string OpacityLabel(int position) {
  if (position < 0) position = 0;
  if (position > 255) position = 255;
  return u"Opacity :" + FormatInt(position * 100 / 255) + u"%";
}

}  // namespace dlg
