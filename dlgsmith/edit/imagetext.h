// What the image editor tells about its picture in text: the colour a pixel
// shows (for the status bar and the test hook's dump of every pixel), and
// the zoom a picture opens at.
#pragma once

#include <cstdint>
#include <string>

#include "dlgsmith/kinds/dib.h"

namespace dlg {

// The pixel at (x, y), y from the top, as 0xRRGGBBAA: palette images show
// their table entry, an icon or cursor image's set mask bit makes it
// transparent (alpha 0) below 32 bits, a 32-bit icon or cursor image takes
// its alpha from the fourth byte; a bitmap's pixels are opaque. 0 outside.
uint32_t ShownRgba(const DibImage& image, int x, int y);
// "W H BITS", then one line a row, top first, each pixel as RRGGBBAA.
std::string PixelDumpText(const DibImage& image);
// The status text of a pixel: "(x, y)  (r, g, b)".
std::string PixelStatusText(const DibImage& image, int x, int y);
// The largest zoom level up to 16 at which the picture fits a square of
// room pixels (1 when none does).
int FittingZoom(int width, int height, int room);

}  // namespace dlg
