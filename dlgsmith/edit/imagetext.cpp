/*
 * Turns picture pixels into text and picks an opening zoom. ShownRgba resolves palette and
 * transparency for one pixel; the dump and the status text are both built on it.
 */
#include "dlgsmith/edit/imagetext.h"

#include <cstdio>

#include "dlgsmith/edit/pixeledit.h"

namespace dlg {

uint32_t ShownRgba(const DibImage& image, int x, int y) {
  if (image.buffer.empty() || x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  // Rows are stored bottom up: in a picture 16 high, y = 0 is row 15.
  const uint32_t row = image.height - static_cast<uint32_t>(y) - 1;
  uint32_t c = image.GetPixel(static_cast<uint32_t>(x), row);
  uint32_t alpha = 255;
  const bool icon = image.isIconImage != 0;
  if (image.bitCount == 32) {
    if (icon) alpha = c >> 24;
  } else if (icon && image.maskOffset != DibImage::npos) {
    // The mask has one bit a pixel, the leftmost in the highest bit: x = 10 is byte 1 of its row,
    // shifted by 7 - 2 = 5.
    const size_t at = image.maskOffset + size_t(row) * DibStride(image.width, 1) + static_cast<uint32_t>(x) / 8;
    if (at < image.buffer.size() && ((image.buffer[at] >> (7 - x % 8)) & 1)) alpha = 0;
  }
  if (image.bitCount <= 8) {
    const uint32_t entries = image.PaletteEntries();
    // The check also keeps the read below inside the colour table.
    if (!entries || c >= entries) return alpha;  // no colour for the index: black
    const uint8_t* e = image.Header() + 40 + 4 * c;
    c = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
  }
  return ((c & 0xFFFFFF) << 8) | alpha;
}

std::string PixelDumpText(const DibImage& image) {
  std::string out;
  char text[32];
  std::snprintf(text, sizeof text, "%u %u %u\n", image.width, image.height, image.bitCount);
  out += text;
  if (image.buffer.empty()) return out;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::snprintf(text, sizeof text, "%s%08X", x ? " " : "", ShownRgba(image, x, y));
      out += text;
    }
    out += "\n";
  }
  return out;
}

std::string PixelStatusText(const DibImage& image, int x, int y) {
  const uint32_t c = ShownRgba(image, x, y) >> 8;
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d)  (%u, %u, %u)", x, y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  return text;
}

// Keeps the last level that fits, which is the largest as long as kZoomLevels rises.
int FittingZoom(int width, int height, int room) {
  int zoom = 1;
  for (int level : kZoomLevels)
    if (level <= 16 && width * level <= room && height * level <= room) zoom = level;
  return zoom;
}

}  // namespace dlg
