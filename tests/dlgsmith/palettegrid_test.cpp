#include "dlgsmith/edit/palettegrid.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(PaletteGrid, FifteenColoursInFourColumnsMakeFiveRows) {
  // 15 table entries and the two pseudo-colours: 17 cells.
  const int columns = PaletteGridLayout::Columns(3 + 4 * 18);
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(PaletteGridLayout::ContentHeight(15 + 2, columns), 90);
  EXPECT_EQ(PaletteGridLayout::Columns(10), 1);
}

TEST(PaletteGrid, HitTestsCellsGapsAndEnds) {
  struct Case {
    int x, y, position, cell;
  } cases[] = {
      {3, 3, 0, 0},          // the first cell's corner
      {2, 10, 0, -1},        // left of the first column
      {10, 2, 0, -1},        // above the first row
      {3 + 15, 10, 0, -1},   // the gap after the first column
      {3 + 18, 10, 0, 1},    // the second cell
      {10, 3 + 15, 0, -1},   // the gap below the first row
      {10, 3 + 18, 0, 4},    // the second row starts with cell 4
      {3 + 4 * 18, 10, 0, -1},  // beyond the columns
      {10, 3 + 4 * 18, 0, 16},  // the last row's only cell
      {3 + 18, 3 + 4 * 18, 0, -1},  // past the last cell
      {10, 3, 18, 4},        // scrolled by one row
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaletteGridLayout::HitCell(c.x, c.y, c.position, 4, 17), c.cell) << c.x << "," << c.y;
}

TEST(PaletteGrid, CellValuesByMode) {
  // RGBQUADs: red, white, black, blue.
  const uint32_t table[4] = {0x00FF0000, 0x00FFFFFF, 0x00000000, 0x000000FF};
  // True colour: the entries as colour values (0x00BBGGRR); pseudo-colours as such.
  EXPECT_EQ(PaletteCellValue(2, table, 4, false), 0x000000FFu);
  EXPECT_EQ(PaletteCellValue(5, table, 4, false), 0x00FF0000u);
  EXPECT_EQ(PaletteCellValue(0, table, 4, false), 0x000000u);
  EXPECT_EQ(PaletteCellValue(1, table, 4, false), 0xFFFFFFu);
  // Palette mode: indices; the pseudo-colours find their colour's first index.
  EXPECT_EQ(PaletteCellValue(5, table, 4, true), 3u);
  EXPECT_EQ(PaletteCellValue(0, table, 4, true), 2u);
  EXPECT_EQ(PaletteCellValue(1, table, 4, true), 1u);
  const uint32_t reds[2] = {0x00FF0000, 0x00800000};
  EXPECT_EQ(PaletteCellValue(0, reds, 2, true), 0u);
  // Past the table, or no table: 0.
  EXPECT_EQ(PaletteCellValue(6, table, 4, false), 0u);
  EXPECT_EQ(PaletteCellValue(3, nullptr, 0, true), 0u);
}

TEST(PaletteGrid, OpacityLabelTruncates) {
  EXPECT_EQ(OpacityLabel(255), u"Opacity :100%");
  EXPECT_EQ(OpacityLabel(128), u"Opacity :50%");
  EXPECT_EQ(OpacityLabel(0), u"Opacity :0%");
}

}  // namespace
}  // namespace dlg
