// The image editor without windows: zoom steps, pen strokes along the line,
// the 4-connected flood fill (against a plain reference fill), colour
// conversion, blending over the background and the texture grid, masked
// icon pixels and the pixel grid of the rendered picture.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <string>
#include <vector>

#include "dlgsmith/edit/imageoptions.h"
#include "dlgsmith/edit/pixeledit.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/shell/settings.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

uint32_t Pixel(const DibImage& im, int x, int y) { return im.GetPixel(x, im.height - y - 1); }

// The rendered colour of image pixel (x, y) at a point inside its block
// (away from any grid line).
uint32_t Shown(const PixelEditor& e, int x, int y, const PixelViewOptions& o) {
  int z = e.Zoom();
  int w = e.ContentWidth(), h = e.ContentHeight();
  std::vector<uint32_t> buffer(static_cast<size_t>(w) * h);
  e.Render(buffer.data(), w, h, 0, 0, o, Rgb(1, 2, 3));
  int bx = 8 + x * z + z / 2, by = 8 + y * z + z / 2;
  return buffer[static_cast<size_t>(by) * w + bx];
}

}  // namespace

TEST(PixelEdit, ZoomSteps) {
  struct Case {
    int zoom;
    bool larger;
    int next;
  } cases[] = {{1, false, 1}, {1, true, 2}, {4, true, 6}, {6, false, 4}, {8, true, 16}, {24, true, 32}, {32, true, 32}};
  for (const Case& c : cases) EXPECT_EQ(NextZoomLevel(c.zoom, c.larger), c.next) << c.zoom;
  EXPECT_EQ(port::ToUtf8(ZoomMenuText(24)), "24x");
  DibImage im;
  im.CreateBlank(10, 5, 8, false);
  PixelEditor e;
  e.Attach(&im, 0);
  e.SetZoom(6);
  EXPECT_EQ(e.ContentWidth(), 10 * 6 + 24);
  EXPECT_EQ(e.ContentHeight(), 5 * 6 + 24);
  EXPECT_EQ(e.ScrollStep(), 8);
  e.SetZoom(16);
  EXPECT_EQ(e.ScrollStep(), 16);
  // The margin left of the picture is outside it.
  ImagePoint p = e.ToImage(3, 8, 0, 0);
  EXPECT_LT(p.x, 0);
  p = e.ToImage(8 + 16 * 2 + 5, 8 + 15, 0, 0);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 0);
}

TEST(PixelEdit, PixelGridAtZoomSixNotFourNeverOn32Bits) {
  PixelViewOptions o;
  struct Case {
    int bits, zoom;
    bool grid;
  } cases[] = {{8, 4, false}, {8, 6, true}, {24, 6, true}, {32, 6, false}, {32, 32, false}, {1, 8, true}};
  for (const Case& c : cases) {
    DibImage im;
    im.CreateBlank(4, 4, static_cast<uint16_t>(c.bits), false);
    PixelEditor e;
    e.Attach(&im, 0);
    e.SetZoom(c.zoom);
    EXPECT_EQ(e.ShowsPixelGrid(o), c.grid) << c.bits << " " << c.zoom;
    // The first column of the second block is a dotted grey line.
    int w = e.ContentWidth(), h = e.ContentHeight();
    std::vector<uint32_t> buffer(static_cast<size_t>(w) * h);
    e.Render(buffer.data(), w, h, 0, 0, o, 0);
    uint32_t line = buffer[static_cast<size_t>(8 + 1) * w + 8 + c.zoom];
    bool grey = line == 0xC0C0C0 || line == 0x808080;
    EXPECT_EQ(grey, c.grid) << c.bits << " " << c.zoom;
  }
  o.pixelGrid = false;
  DibImage im;
  im.CreateBlank(4, 4, 8, false);
  PixelEditor e;
  e.Attach(&im, 0);
  e.SetZoom(8);
  EXPECT_FALSE(e.ShowsPixelGrid(o));
}

TEST(PixelEdit, PenStrokeSetsEveryPixelOfTheLine) {
  DibImage im;
  im.CreateBlank(8, 4, 24, false);
  PixelEditor e;
  e.Attach(&im, 0);
  int changes = 0;
  e.onImageChanged = [&] { ++changes; };
  e.SetColour(Rgb(255, 0, 0), 255, false);  // red: 0x00RRGGBB in the pixel
  e.BeginStroke(0, 0);
  e.StrokeTo(3, 0);
  e.EndStroke();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(im, x, 0), x <= 3 ? 0xFF0000u : 0u) << x;
  EXPECT_EQ(changes, 4);
  // A diagonal stroke leaves no gap, and the line leaves out its end point.
  auto points = LinePoints(0, 0, 3, 1);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2].x, 2);
  e.BeginStroke(7, 3);
  e.StrokeTo(4, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(im, 7 - i, 3 - i), 0xFF0000u) << i;
  // Outside the picture nothing happens.
  EXPECT_FALSE(e.SetPixelAt(8, 0));
  EXPECT_FALSE(e.SetPixelAt(-1, 0));
}

TEST(PixelEdit, SetPixelTakesOpacityAndMask) {
  DibImage im;
  im.CreateBlank(4, 4, 32, true);
  PixelEditor e;
  e.Attach(&im, 1);
  e.SetColour(Rgb(0, 0, 255), 128, false);
  ASSERT_TRUE(e.SetPixelAt(1, 1));
  EXPECT_EQ(Pixel(im, 1, 1), 0x800000FFu);  // blue in pixel order, opacity on top
  const uint8_t* mask = im.buffer.data() + im.maskOffset + (4 - 1 - 1) * DibStride(4, 1);
  EXPECT_EQ((mask[0] >> 6) & 1, 0);
  e.SetColour(0, 0, false);
  ASSERT_TRUE(e.SetPixelAt(2, 1));
  EXPECT_EQ((mask[0] >> 5) & 1, 1);  // opacity 0: transparent in the mask
  // The same pixel twice in a row is set once.
  EXPECT_FALSE(e.SetPixelAt(2, 1));
  // 16-bit images take no drawing.
  DibImage sixteen;
  sixteen.CreateBlank(2, 2, 16, false);
  e.Attach(&sixteen, 0);
  EXPECT_FALSE(e.CanDraw());
  EXPECT_FALSE(e.SetPixelAt(0, 0));
}

TEST(PixelEdit, FillOfTheSameColourChangesNothing) {
  for (int bits : {1, 4, 8, 24, 32}) {
    DibImage im;
    im.CreateBlank(5, 5, static_cast<uint16_t>(bits), false);
    std::vector<uint8_t> before = im.buffer;
    PixelEditor e;
    e.Attach(&im, 0);
    int changes = 0;
    e.onImageChanged = [&] { ++changes; };
    uint32_t value = Pixel(im, 2, 2);
    if (bits >= 24) {
      e.SetColour(SwapRedBlue(value & 0xFFFFFF), static_cast<uint8_t>(value >> 24), false);
    } else {
      e.SetColour(value, 255, false);
    }
    EXPECT_FALSE(e.FloodFill(2, 2)) << bits;
    EXPECT_EQ(changes, 0) << bits;
    EXPECT_EQ(im.buffer, before) << bits;
    EXPECT_FALSE(e.FloodFill(5, 0)) << bits;  // outside
  }
}

// A plain reference: breadth-first over a visited array, checking pixels
// when they are taken from the queue.
std::vector<uint8_t> ReferenceFill(const std::vector<uint8_t>& walls, int w, int h, int sx, int sy) {
  std::vector<uint8_t> filled(walls.size(), 0);
  std::vector<uint8_t> seen(walls.size(), 0);
  std::queue<std::pair<int, int>> q;
  q.push({sx, sy});
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || walls[y * w + x] != walls[sy * w + sx]) continue;
    seen[y * w + x] = 1;
    filled[y * w + x] = 1;
    q.push({x + 1, y});
    q.push({x - 1, y});
    q.push({x, y + 1});
    q.push({x, y - 1});
  }
  return filled;
}

TEST(PixelEdit, FloodFillIsFourConnectedAndAgreesWithAReferenceFill) {
  std::mt19937 random(7);
  for (int bits : {1, 4, 8, 24, 32}) {
    const int w = 37, h = 23;
    std::vector<uint8_t> walls(w * h);
    for (auto& v : walls) v = random() % 3 == 0;
    // A diagonal pair of open pixels does not connect.
    walls[0] = 0, walls[1] = 1, walls[w] = 1, walls[w + 1] = 0;
    DibImage im;
    im.CreateBlank(w, h, static_cast<uint16_t>(bits), false);
    PixelEditor e;
    e.Attach(&im, 0);
    uint32_t wall = bits >= 24 ? Rgb(0, 0, 0) : 1;
    uint32_t open = bits >= 24 ? Rgb(255, 255, 255) : 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        e.SetColour(walls[y * w + x] ? wall : open, 255, false);
        e.SetPixelAt(x, y);
      }
    uint32_t fillColour = bits >= 24 ? Rgb(10, 200, 30) : (bits == 1 ? 1 : 3);
    e.SetColour(fillColour, 255, false);
    int changes = 0;
    e.onImageChanged = [&] { ++changes; };
    ASSERT_TRUE(e.FloodFill(0, 0)) << bits;
    EXPECT_EQ(changes, 1);
    std::vector<uint8_t> expected = ReferenceFill(walls, w, h, 0, 0);
    EXPECT_EQ(expected[w + 1], 0);
    uint32_t filledValue = e.Colour() & (bits == 32 ? 0xFFFFFFFFu : bits == 24 ? 0xFFFFFFu : (1u << bits) - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v = Pixel(im, x, y);
        if (expected[y * w + x])
          ASSERT_EQ(v, filledValue) << bits << " at " << x << "," << y;
        else if (bits != 1)
          ASSERT_NE(v, filledValue) << bits << " at " << x << "," << y;
      }
  }
}

TEST(PixelEdit, BlendingTruncatesTowardZeroBeforeTheBackground) {
  EXPECT_EQ(BlendChannel(128, 0, 215), 108);
  EXPECT_EQ(BlendChannel(128, 0, 220), 110);
  EXPECT_EQ(BlendChannel(128, 0, 245), 123);
  EXPECT_EQ(BlendChannel(255, 17, 245), 17);
  EXPECT_EQ(BlendChannel(0, 17, 245), 245);
  DibImage im;
  im.CreateBlank(2, 2, 32, false);
  PixelEditor e;
  e.Attach(&im, 0);
  e.SetZoom(4);
  e.SetColour(Rgb(0, 0, 0), 128, false);
  e.SetPixelAt(0, 0);
  PixelViewOptions o;
  o.textureGrid = false;
  EXPECT_EQ(Shown(e, 0, 0, o), 0x6C6E7Bu);  // (108, 110, 123) in pixel order
  // Over the texture grid the squares alternate by the grid size.
  o.textureGrid = true;
  o.gridSize = 2;
  o.textureColour1 = Rgb(0, 0, 0);
  o.textureColour2 = Rgb(200, 200, 200);
  e.SetColour(Rgb(100, 100, 100), 0, false);
  e.SetPixelAt(1, 1);
  EXPECT_EQ(e.BlockPixel(1, 1, 0, 0, o), 0u);
  EXPECT_EQ(e.BlockPixel(1, 1, 2, 0, o), 0xC8C8C8u);
  EXPECT_EQ(e.BlockPixel(1, 1, 2, 2, o), 0u);
}

TEST(PixelEdit, MaskedIconPixelsShowTheSettingsColours) {
  // A settings file whose background colour is 0x00FF0000: pure blue.
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("pixeledit_settings")));
  std::string out;
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  port::WriteWholeFile(dlgtest::U(dir + "/Dlgsmith.xml"),
                       "<?xml version=\"1.0\"?>\n<config><imageEditor><background color=\"0x00FF0000\"/>"
                       "<invertBackground color=\"255\"/></imageEditor></config>\n");
  ImageEditorSettings saved = GetImageEditorSettings();
  bool loaded = LoadSettingsFrom(dlgtest::U(dir + "/Dlgsmith.xml"));
  ImageEditorSettings s = GetImageEditorSettings();
  GetImageEditorSettings() = saved;  // other tests see the settings as they were
  ASSERT_TRUE(loaded);
  PixelViewOptions o;
  o.background = s.background;
  o.invertBackground = s.invertBackground;
  EXPECT_EQ(BlueOf(o.background), 255u);
  EXPECT_EQ(RedOf(o.background) + GreenOf(o.background), 0u);
  DibImage im;
  im.CreateBlank(2, 1, 4, true);
  PixelEditor e;
  e.Attach(&im, 1);
  e.SetZoom(8);
  e.SetColour(0, 255, true);  // the transparent entry
  e.SetPixelAt(0, 0);
  e.SetColour(5, 255, true);  // the inverted-background entry
  e.SetPixelAt(1, 0);
  EXPECT_EQ(Shown(e, 0, 0, o), 0x0000FFu);  // blue in pixel order
  EXPECT_EQ(Shown(e, 1, 0, o), 0xFF0000u);  // red
  // Palette pixels show their palette entry.
  e.SetColour(9, 255, false);
  e.SetPixelAt(0, 0);
  EXPECT_EQ(Shown(e, 0, 0, o), kDefaultPalette16[9] & 0xFFFFFF);
}

TEST(PixelEdit, OptionsPagePresetsSliderAndPreview) {
  struct Slider {
    int position, size;
  } sliders[] = {{0, 2}, {1, 4}, {2, 8}, {3, 16}, {4, 32}};
  for (const Slider& s : sliders) {
    EXPECT_EQ(GridSizeOfSlider(s.position), s.size);
    EXPECT_EQ(SliderOfGridSize(s.size), s.position);
  }
  ImageOptionsPage page;
  page.ChoosePreset(2);  // Dark: 102 and 51
  EXPECT_EQ(page.options.textureColour1, Rgb(102, 102, 102));
  EXPECT_EQ(page.options.textureColour2, Rgb(51, 51, 51));
  page.SetSlider(0);
  std::vector<uint32_t> preview(kOptionsPreviewWidth * kOptionsPreviewHeight);
  page.RenderBackground(preview.data());
  // Squares of 2: (0,0) and (1,1) the first colour, (2,0) the second.
  EXPECT_EQ(preview[0], 0x666666u);
  EXPECT_EQ(preview[kOptionsPreviewWidth + 1], 0x666666u);
  EXPECT_EQ(preview[2], 0x333333u);
  // The preview grid matches the editor's texture at the same size.
  DibImage im;
  im.CreateBlank(4, 4, 32, false);
  PixelEditor e;
  e.Attach(&im, 0);
  e.SetColour(0, 0, false);
  e.SetPixelAt(0, 0);
  EXPECT_EQ(e.BlockPixel(0, 0, 2, 0, page.options), preview[2]);
  page.SetTextureMode(false);
  page.options.background = Rgb(215, 220, 245);
  page.RenderBackground(preview.data());
  EXPECT_EQ(preview[5], 0xD7DCF5u);
}
