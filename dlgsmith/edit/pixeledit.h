// The image editor without its window: the zoom levels, the image editor
// settings with their colour attributes, drawing into a DIB (single
// pixels, pen strokes along the line, flood fill) and the rendering of the
// enlarged picture into a 32-bit buffer (blending over the texture grid or
// the background, masked icon pixels, the pixel grid).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/kinds/dib.h"

namespace dlg {

constexpr int kZoomLevels[] = {1, 2, 4, 6, 8, 16, 24, 32};
// One wheel step along the zoom levels; the ends are kept.
int NextZoomLevel(int zoom, bool larger);
// The zoom menu's texts: "1x" ... "32x".
std::u16string ZoomMenuText(int zoom);

// Colours are Win32 colour values (0x00BBGGRR).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t RedOf(uint32_t colour) { return colour & 0xFF; }
constexpr uint32_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
constexpr uint32_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFF; }
// A colour value in the pixel order of DIBs and of the render buffer (0x00RRGGBB), and back.
constexpr uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

// What the rendering takes from the image editor settings (the settings
// file holds them) and from the Options page (the grid size).
struct PixelViewOptions {
  bool pixelGrid = true;
  bool textureGrid = true;
  uint32_t textureColour1 = Rgb(204, 204, 204);
  uint32_t textureColour2 = Rgb(255, 255, 255);
  uint32_t background = Rgb(215, 220, 245);
  uint32_t invertBackground = Rgb(255, 64, 128);
  int gridSize = 8;  // 2, 4, 8, 16 or 32 screen pixels
};

// One channel of a pixel with opacity a blended over a channel g: the
// signed quotient is truncated toward zero before g is added.
inline int BlendChannel(int a, int c, int g) { return a * (c - g) / 255 + g; }
// A 32-bit pixel (0xAARRGGBB) over a colour in pixel order; the result in pixel order.
uint32_t BlendPixel(uint32_t pixel, uint32_t under);

struct ImagePoint {
  int x = 0, y = 0;
};

class PixelEditor {
 public:
  // The image is not owned; mode 0 bitmap, 1 icon image, 2 cursor image.
  void Attach(DibImage* image, int mode);
  DibImage* Image() const { return image_; }
  // 16-bit images show but take no drawing.
  bool CanDraw() const;

  // The value drawn: a colour value for 24 and 32 bits (red and blue are
  // swapped into pixel order; 32 bits take the opacity as the top byte), a
  // colour index for palette images. The mask bit of palette images follows
  // the transparent flag.
  void SetColour(uint32_t colourOrIndex, uint8_t opacity, bool transparent);
  uint32_t Colour() const { return colour_; }

  // Zoom and mouse positions. The picture sits at (8, 8) of the content.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  int ScrollStep() const { return zoom_ > 8 ? zoom_ : 8; }
  int ContentWidth() const;
  int ContentHeight() const;
  // Window point plus scroll position to image coordinates (may lie outside).
  ImagePoint ToImage(int x, int y, int scrollX, int scrollY) const;
  bool Inside(int x, int y) const;

  // Sets one pixel (y from the top); false when outside or the same pixel as
  // the last one set.
  bool SetPixelAt(int x, int y);
  // Pen: the start point, then every move draws the line to the new point.
  void BeginStroke(int x, int y);
  void StrokeTo(int x, int y);
  void EndStroke();
  // 4-connected fill from the seed; false when nothing changed (outside, or
  // the seed already has the value).
  bool FloodFill(int x, int y);

  // Called after a change (the owner marks itself modified).
  std::function<void()> onImageChanged;

  // Rendering into a buffer of 32-bit pixels (0x00RRGGBB, top row first)
  // that shows the content from the scroll position.
  bool ShowsPixelGrid(const PixelViewOptions& s) const;
  bool UsesTexture(const PixelViewOptions& s) const;
  void Render(uint32_t* pixels, int width, int height, int scrollX, int scrollY, const PixelViewOptions& s,
              uint32_t workspaceColour) const;
  // The colour one screen pixel of the block of image pixel (x, y) shows;
  // (sx, sy) counted from the image origin.
  uint32_t BlockPixel(int x, int y, int sx, int sy, const PixelViewOptions& s) const;

 private:
  bool MaskBit(int x, int row) const;
  void SetMaskBit(int x, int row, bool on);
  void Changed();

  DibImage* image_ = nullptr;
  int mode_ = 0;
  int zoom_ = 1;
  uint32_t colour_ = 0;
  bool transparent_ = false;
  int lastX_ = -1, lastY_ = -1;
  int strokeX_ = 0, strokeY_ = 0;
  bool stroking_ = false;
};

// The points of the line from (x0, y0) to (x1, y1), the end point left out
// (the order the system's line walker gives).
std::vector<ImagePoint> LinePoints(int x0, int y0, int x1, int y1);

}  // namespace dlg
