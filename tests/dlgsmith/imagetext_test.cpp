#include "dlgsmith/edit/imagetext.h"

#include <gtest/gtest.h>

namespace dlg {
namespace {

TEST(ImageText, PaletteIconPixelsShowTheirEntryOrTheMask) {
  DibImage image;
  image.CreateBlank(2, 2, 8, true);
  image.isIconImage = 1;
  uint8_t* entry5 = image.Header() + 40 + 4 * 5;
  entry5[0] = 30, entry5[1] = 20, entry5[2] = 10;  // blue, green, red
  image.SetPixel(0, 1, 5);  // the top row is the last DIB row
  // The mask bit of the top row's second pixel: transparent.
  image.buffer[image.maskOffset + DibStride(2, 1)] |= 0x40;
  EXPECT_EQ(ShownRgba(image, 0, 0), 0x0A141EFFu);
  EXPECT_EQ(ShownRgba(image, 1, 0) & 0xFF, 0u);
  EXPECT_EQ(ShownRgba(image, 1, 1) & 0xFF, 0xFFu);
  // A bitmap with the same bits has no mask to honour.
  image.isIconImage = 0;
  EXPECT_EQ(ShownRgba(image, 1, 0) & 0xFF, 0xFFu);
}

TEST(ImageText, TrueColourPixelsByKind) {
  struct Case {
    uint16_t bits;
    uint8_t icon;
    uint32_t value, shown;
  } cases[] = {
      {32, 1, 0x80112233, 0x11223380},  // an icon's fourth byte is its opacity
      {32, 0, 0x80112233, 0x112233FF},  // a bitmap's is not
      {24, 0, 0x00ABCDEF, 0xABCDEFFF},
      {24, 2, 0x00ABCDEF, 0xABCDEFFF},  // a cursor image with a clear mask
  };
  for (const Case& c : cases) {
    DibImage image;
    image.CreateBlank(1, 1, c.bits, c.icon != 0);
    image.isIconImage = c.icon;
    image.SetPixel(0, 0, c.value);
    EXPECT_EQ(ShownRgba(image, 0, 0), c.shown) << c.bits << " " << int(c.icon);
    EXPECT_EQ(ShownRgba(image, 1, 0), 0u);
    EXPECT_EQ(ShownRgba(image, 0, -1), 0u);
  }
}

TEST(ImageText, DumpAndStatus) {
  DibImage image;
  image.CreateBlank(2, 1, 24, false);
  image.SetPixel(0, 0, 0x00ABCDEF);
  image.SetPixel(1, 0, 0x00010203);
  EXPECT_EQ(PixelDumpText(image), "2 1 24\nABCDEFFF 010203FF\n");
  EXPECT_EQ(PixelStatusText(image, 0, 0), "(0, 0)  (171, 205, 239)");
  DibImage empty;
  EXPECT_EQ(PixelDumpText(empty), "0 0 0\n");
}

TEST(ImageText, OpeningZoomFitsTheRoom) {
  struct Case {
    int w, h, zoom;
  } cases[] = {{32, 32, 8}, {48, 48, 8}, {16, 16, 16}, {20, 12, 16}, {100, 100, 4}, {1000, 10, 1}};
  for (const Case& c : cases) EXPECT_EQ(FittingZoom(c.w, c.h, 480), c.zoom) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace dlg
