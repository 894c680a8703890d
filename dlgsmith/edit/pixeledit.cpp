/*
 * Edits the pixels of a DIB through a plain pointer and paints a zoomed view of it into a 32-bit
 * buffer. Attach comes before SetColour, because the stored colour is encoded for the attached
 * image's bit count. Strokes and fills write that colour and report through onImageChanged, while
 * Render only reads. Points count rows from the top and the DIB stores them from the bottom, so y
 * becomes height - y - 1 before a row is touched. ToImage and Render have to use the same 8-pixel
 * margin, or clicks miss the pixels shown.
 */
#include "dlgsmith/edit/pixeledit.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "dlgsmith/model/textstream.h"

namespace dlg {

// Relies on kZoomLevels rising. A zoom between two levels goes to its neighbour in the wanted
// direction, and one beyond the ends stays at the last or first level.
int NextZoomLevel(int zoom, bool larger) {
  constexpr int n = static_cast<int>(sizeof(kZoomLevels) / sizeof(kZoomLevels[0]));
  if (larger) {
    for (int i = 0; i < n; ++i)
      if (kZoomLevels[i] > zoom) return kZoomLevels[i];
    return kZoomLevels[n - 1];
  }
  for (int i = n - 1; i >= 0; --i)
    if (kZoomLevels[i] < zoom) return kZoomLevels[i];
  return kZoomLevels[0];
}

std::u16string ZoomMenuText(int zoom) { return FormatInt(zoom) + u"x"; }

// The top byte of pixel is its alpha; that of under is ignored, and the result's is 0.
uint32_t BlendPixel(uint32_t pixel, uint32_t under) {
  int a = static_cast<int>(pixel >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int c = static_cast<int>((pixel >> shift) & 0xFF);
    int g = static_cast<int>((under >> shift) & 0xFF);
    out |= static_cast<uint32_t>(BlendChannel(a, c, g) & 0xFF) << shift;
  }
  return out;
}

// Bresenham's walk along the longer axis, without the end point: (0,0) to (4,2) gives (0,0),
// (1,0), (2,1), (3,1). Equal ends give an empty list.
std::vector<ImagePoint> LinePoints(int x0, int y0, int x1, int y1) {
  std::vector<ImagePoint> points;
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int xadd = x0 < x1 ? 1 : -1, yadd = y0 < y1 ? 1 : -1;
  int x = x0, y = y0;
  if (dx > dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      points.push_back({x, y});
      if (err > 0) {
        y += yadd;
        err += 2 * dy - 2 * dx;
      } else {
        err += 2 * dy;
      }
      x += xadd;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      points.push_back({x, y});
      if (err > 0) {
        x += xadd;
        err += 2 * dx - 2 * dy;
      } else {
        err += 2 * dx;
      }
      y += yadd;
    }
  }
  return points;
}

// --- Drawing ----------------------------------------------------------------------------

void PixelEditor::Attach(DibImage* image, int mode) {
  image_ = image;
  mode_ = mode;
  lastX_ = lastY_ = -1;
  stroking_ = false;
}

bool PixelEditor::CanDraw() const {
  if (!image_ || image_->buffer.empty()) return false;
  switch (image_->bitCount) {
    case 1: case 4: case 8: case 24: case 32: return true;
    default: return false;
  }
}

// Swaps red and blue for 24 and 32 bits to match the DIB's order; opacity counts only at 32 bits,
// where it becomes the top byte. Lower depths keep value as a palette index.
void PixelEditor::SetColour(uint32_t value, uint8_t opacity, bool transparent) {
  transparent_ = transparent;
  if (!image_) {
    colour_ = value;
    return;
  }
  if (image_->bitCount == 24)
    colour_ = SwapRedBlue(value) & 0x00FFFFFF;
  else if (image_->bitCount == 32)
    colour_ = (SwapRedBlue(value) & 0x00FFFFFF) | (uint32_t(opacity) << 24);
  else
    colour_ = value;
}

// At least 1, since zoom_ is a divisor in ToImage and Render.
void PixelEditor::SetZoom(int zoom) { zoom_ = zoom < 1 ? 1 : zoom; }

int PixelEditor::ContentWidth() const { return (image_ ? image_->width : 0) * zoom_ + 24; }
int PixelEditor::ContentHeight() const { return (image_ ? image_->height : 0) * zoom_ + 24; }

namespace {

// Division that rounds toward minus infinity: a point in the margin left of
// or above the picture is outside, not on its first column or row.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Plain division would put x = 7 at zoom 4 on column 0, as -1 / 4 is 0; rounding down gives -1,
// which Inside rejects.
ImagePoint PixelEditor::ToImage(int x, int y, int scrollX, int scrollY) const {
  return {FloorDiv(x + scrollX - 8, zoom_), FloorDiv(y + scrollY - 8, zoom_)};
}

bool PixelEditor::Inside(int x, int y) const {
  return image_ && x >= 0 && y >= 0 && x < image_->width && y < image_->height;
}

// Takes a stored row, already flipped by the caller. The leftmost pixel is the top bit: x = 10 is
// bit 5 of byte 1.
bool PixelEditor::MaskBit(int x, int row) const {
  if (image_->maskOffset == DibImage::npos) return false;
  const uint8_t* mask = image_->buffer.data() + image_->maskOffset + size_t(row) * DibStride(image_->width, 1);
  return (mask[x / 8] >> (7 - x % 8)) & 1;
}

void PixelEditor::SetMaskBit(int x, int row, bool on) {
  if (image_->maskOffset == DibImage::npos) return;
  uint8_t* mask = image_->buffer.data() + image_->maskOffset + size_t(row) * DibStride(image_->width, 1);
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  if (on)
    mask[x / 8] |= bit;
  else
    mask[x / 8] &= static_cast<uint8_t>(~bit);
}

void PixelEditor::Changed() {
  if (onImageChanged) onImageChanged();
}

// Repeating the last pixel does nothing, so a slow drag causes no extra change calls. At 32 bits
// the mask follows the colour's alpha, otherwise the transparent_ setting.
bool PixelEditor::SetPixelAt(int x, int y) {
  if (!CanDraw() || !Inside(x, y) || (x == lastX_ && y == lastY_)) return false;
  lastX_ = x;
  lastY_ = y;
  int row = image_->height - y - 1;
  image_->SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row), colour_);
  if (image_->bitCount == 32)
    SetMaskBit(x, row, (colour_ >> 24) == 0);
  else
    SetMaskBit(x, row, transparent_);
  Changed();
  return true;
}

void PixelEditor::BeginStroke(int x, int y) {
  // Forgets the last pixel, so a new stroke starting on it still draws.
  lastX_ = lastY_ = -1;
  stroking_ = true;
  strokeX_ = x;
  strokeY_ = y;
  SetPixelAt(x, y);
}

// The line begins on the previous end point, which SetPixelAt skips as already drawn. Points
// outside the picture draw nothing but still move the stroke on, so it comes back in along the
// right line.
void PixelEditor::StrokeTo(int x, int y) {
  if (!stroking_) return;
  for (const ImagePoint& p : LinePoints(strokeX_, strokeY_, x, y)) SetPixelAt(p.x, p.y);
  // The walker leaves out the end point: it is the stroke's position now.
  SetPixelAt(x, y);
  strokeX_ = x;
  strokeY_ = y;
}

void PixelEditor::EndStroke() {
  stroking_ = false;
  lastX_ = lastY_ = -1;
}

// Fills the four-connected area that has the seed pixel's value and reports a single change at the
// end.
bool PixelEditor::FloodFill(int x, int y) {
  if (!CanDraw() || !Inside(x, y)) return false;
  DibImage& im = *image_;
  const uint32_t w = im.width, h = im.height, bits = im.bitCount;
  const uint32_t fill = colour_;
  uint32_t seedRow = h - static_cast<uint32_t>(y) - 1;
  const uint32_t seed = im.GetPixel(static_cast<uint32_t>(x), seedRow);
  // Palette images compare colour indices of their bit count.
  uint32_t stored = fill;
  // At 4 bits a fill of 0x12 is stored as 2, and the comparison needs that stored value. 32 bits
  // stay out because shifting 1u by 32 is undefined.
  if (bits < 32) stored &= (bits == 24) ? 0x00FFFFFFu : ((1u << bits) - 1);
  // Without this exit a filled pixel would still equal the seed, and visit would queue it again
  // without end.
  if (seed == stored) return false;

  // A pixel takes the fill value when it is queued, so that no pixel enters
  // the queue twice: the queue never holds more than the image has pixels.
  // Indices fit 32 bits: 65535 x 65535 is below 2^32.
  std::deque<uint32_t> queue;
  auto get = [&](uint32_t px, uint32_t row) -> uint32_t {
    const uint8_t* r = im.Row(row);
    if (bits == 32) {
      uint32_t v;
      std::memcpy(&v, r + 4 * px, 4);
      return v;
    }
    return GetPixelBits(r, px, bits);
  };
  auto set = [&](uint32_t px, uint32_t row) {
    uint8_t* r = im.Row(row);
    if (bits == 32)
      std::memcpy(r + 4 * px, &stored, 4);
    else
      SetPixelBits(r, px, bits, stored);
  };
  auto visit = [&](uint32_t px, uint32_t row) {
    if (get(px, row) != seed) return;
    set(px, row);
    queue.push_back(row * w + px);
  };
  visit(static_cast<uint32_t>(x), seedRow);
  while (!queue.empty()) {
    uint32_t at = queue.front();
    queue.pop_front();
    uint32_t px = at % w, row = at / w;
    // Right, left, lower and upper neighbours (rows run bottom-up).
    if (px + 1 < w) visit(px + 1, row);
    // The tests come first because px and row are unsigned and 0 - 1 would wrap.
    if (px > 0) visit(px - 1, row);
    if (row > 0) visit(px, row - 1);
    if (row + 1 < h) visit(px, row + 1);
  }
  Changed();
  return true;
}

// --- Rendering --------------------------------------------------------------------------

bool PixelEditor::ShowsPixelGrid(const PixelViewOptions& s) const {
  return image_ && s.pixelGrid && image_->bitCount < 32 && zoom_ >= 6;
}

bool PixelEditor::UsesTexture(const PixelViewOptions& s) const {
  return image_ && s.textureGrid && image_->bitCount == 32;
}

// x and y name the image pixel, sx and sy the zoomed point inside the picture, so the texture
// scrolls with the picture.
uint32_t PixelEditor::BlockPixel(int x, int y, int sx, int sy, const PixelViewOptions& s) const {
  const DibImage& im = *image_;
  int row = im.height - y - 1;
  uint32_t value = im.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row));
  if (im.bitCount == 32) {
    uint32_t under;
    if (UsesTexture(s)) {
      // Finds the largest power of two not above gridSize: 12 gives exponent 3, squares of 8
      // screen pixels.
      int exponent = 0;
      while ((2 << exponent) <= s.gridSize) ++exponent;
      bool second = (((sx ^ sy) >> exponent) & 1) != 0;
      under = second ? s.textureColour2 : s.textureColour1;
    } else {
      under = s.background;
    }
    return BlendPixel(value, SwapRedBlue(under) & 0x00FFFFFF);
  }
  // Masked pixels show a view colour instead of their own: background for value 0,
  // invertBackground for others.
  if (MaskBit(x, row)) return SwapRedBlue(value == 0 ? s.background : s.invertBackground) & 0x00FFFFFF;
  if (im.bitCount <= 8) {
    uint32_t entries = im.PaletteEntries();
    if (value >= entries) return 0;
    // The colour table follows the 40-byte header, four bytes an entry in the order blue, green,
    // red. An index past the table shows black.
    const uint8_t* table = im.Header() + 40 + 4 * value;
    return table[0] | (table[1] << 8) | (uint32_t(table[2]) << 16);
  }
  return value & 0x00FFFFFF;
}

// Fills width x height pixels, top row first with no padding between rows.
void PixelEditor::Render(uint32_t* pixels, int width, int height, int scrollX, int scrollY,
                         const PixelViewOptions& s, uint32_t workspaceColour) const {
  uint32_t workspace = SwapRedBlue(workspaceColour) & 0x00FFFFFF;
  int w = image_ ? image_->width * zoom_ : 0;
  int h = image_ ? image_->height * zoom_ : 0;
  bool grid = ShowsPixelGrid(s);
  for (int by = 0; by < height; ++by) {
    uint32_t* line = pixels + static_cast<size_t>(by) * width;
    int cy = by + scrollY - 8;
    for (int bx = 0; bx < width; ++bx) {
      int cx = bx + scrollX - 8;
      bool inX = cx >= 0 && cx < w, inY = cy >= 0 && cy < h;
      // Has to come before the workspace test, because column w and row h already lie outside the
      // picture.
      if (grid && ((cx == w && cy >= 0 && cy <= h) || (cy == h && cx >= 0 && cx <= w))) {
        // The last grid line along the right and bottom edges.
        line[bx] = ((cx + cy) & 1) ? 0x808080 : 0xC0C0C0;
        continue;
      }
      if (!inX || !inY) {
        line[bx] = workspace;
        continue;
      }
      // Grid lines cover the first column and row of each zoomed pixel. The dots alternate by
      // picture position, so they stay in place when scrolling.
      if (grid && (cx % zoom_ == 0 || cy % zoom_ == 0)) {
        line[bx] = ((cx + cy) & 1) ? 0x808080 : 0xC0C0C0;
        continue;
      }
      line[bx] = BlockPixel(cx / zoom_, cy / zoom_, cx, cy, s);
    }
  }
}

}  // namespace dlg
