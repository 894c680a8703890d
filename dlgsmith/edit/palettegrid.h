// The Palette panel without its window: the colour grid's cells on their
// 18-pixel pitch (the transparent and inverted pseudo-colours first, then
// the colour table), the value a cell gives the image editor, and the
// opacity label.
#pragma once

#include <cstdint>
#include <string>

namespace dlg {

struct PaletteGridLayout {
  static constexpr int kPitch = 18;
  static constexpr int kCell = 15;
  static constexpr int kMargin = 3;
  // Columns that fit a client width (at least one).
  static int Columns(int clientWidth);
  // The scrolled height of cells cells in columns columns.
  static int ContentHeight(int cells, int columns);
  // The cell under a client point at a scroll position; -1 in a gap, left
  // of or above the first cell, beyond the columns or past the last cell.
  static int HitCell(int x, int y, int position, int columns, int cells);
  // The client rectangle's left and top of a cell.
  static int CellLeft(int cell, int columns) { return kMargin + cell % columns * kPitch; }
  static int CellTop(int cell, int columns, int position) { return kMargin + cell / columns * kPitch - position; }
};

// The value a cell gives: cells 0 and 1 are the transparent and inverted
// pseudo-colours (0x000000 and 0xFFFFFF; in palette mode the first index
// holding that colour, 0 when none does); the others the table's entries,
// their index in palette mode, else the entry as a Win32 colour value. The
// table holds RGBQUADs (0x00RRGGBB); a cell past it gives 0.
uint32_t PaletteCellValue(int cell, const uint32_t* table, int count, bool indexed);

// "Opacity :" and the trackbar position (0..255) as a truncated percentage.
std::u16string OpacityLabel(int position);

}  // namespace dlg
