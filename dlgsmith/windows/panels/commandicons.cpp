/*
 * Draws 16 x 16 command pictures, from a picture strip in the program's resources or, failing
 * that, from simple GDI shapes. Strip decodes the image once, on first use, into a normal and a
 * greyed bitmap that later calls share. DrawStripPicture blends one slot and returns false when it
 * has nothing to show; DrawCommandIcon relies on that result to fall back to its shapes, so a
 * missing or unreadable strip still leaves every command with a picture.
 */
#include "dlgsmith/windows/panels/commandicons.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "dlgsmith/codecs/imagekit.h"

namespace dlg {

namespace {

// Selects a pen for the length of a scope. The destructor puts the old pen back before deleting
// its own, because a pen must not be deleted while selected. Pens on one DC may nest, as the last
// one made is undone first.
struct Pen {
  Pen(HDC dc, COLORREF colour, int width = 1) : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)) {
    old_ = SelectObject(dc, pen_);
  }
  ~Pen() {
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

// The right and bottom edges are left out, as usual in GDI: from x + 1 to x + 15 the box covers
// columns 1 to 14. The one-pixel frame is painted over the edge of the fill.
void Box(HDC dc, int l, int t, int r, int b, COLORREF fill, COLORREF line) {
  HBRUSH brush = CreateSolidBrush(fill);
  RECT rect{l, t, r, b};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  HBRUSH frame = CreateSolidBrush(line);
  FrameRect(dc, &rect, frame);
  DeleteObject(frame);
}

// LineTo leaves out its end point, so with a one-pixel pen a line from x + 5 to x + 11 covers
// columns 5 to 10.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A page with a folded corner.
void Page(HDC dc, int x, int y, COLORREF ink, COLORREF paper) {
  Box(dc, x + 3, y + 1, x + 13, y + 15, paper, ink);
  Pen pen(dc, ink);
  Line(dc, x + 9, y + 1, x + 12, y + 4);
}

void Arrow(HDC dc, int x, int y, bool left, COLORREF ink) {
  Pen pen(dc, ink, 2);
  Arc(dc, x + 2, y + 4, x + 14, y + 15, left ? x + 14 : x + 2, y + 10, left ? x + 2 : x + 14, y + 10);
  POINT head[3];
  if (left) head[0] = {x + 1, y + 6}, head[1] = {x + 7, y + 6}, head[2] = {x + 4, y + 10};
  else head[0] = {x + 15, y + 6}, head[1] = {x + 9, y + 6}, head[2] = {x + 12, y + 10};
  // Polygon fills with the selected brush, so one in the ink colour makes the arrowhead solid.
  HBRUSH brush = CreateSolidBrush(ink);
  HGDIOBJ old = SelectObject(dc, brush);
  Polygon(dc, head, 3);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// The program's picture strip (type 100, id 100): 16 x 16 pictures side
// by side as a PNG, indexed by command id - 40000, and a greyed copy for
// disabled commands. Slots without a picture are fully transparent.
struct PictureStrip {
  HBITMAP normal = nullptr;
  HBITMAP grey = nullptr;
  std::vector<bool> drawn;
};

// The pixels must number exactly width x 16, because all of them are copied into the bitmap's
// memory. The result is null when the bitmap cannot be created.
HBITMAP StripBitmap(const std::vector<uint32_t>& pixels, int width) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -16;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
  return bitmap;
}

const PictureStrip& Strip() {
  // The initialiser runs once. Each early return leaves the bitmaps null, which DrawStripPicture
  // takes as having no strip, and a failed load is not tried again. The bitmaps are kept for the
  // life of the program.
  static PictureStrip strip = [] {
    PictureStrip s;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(100));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    imagekit::KitImage image;
    if (!data || !imagekit::DecodePng(data, SizeofResource(nullptr, found), image) || image.height != 16 ||
        image.width < 16)
      return s;
    const int width = static_cast<int>(image.width);
    std::vector<uint32_t> normal(static_cast<size_t>(width) * 16), grey(normal.size());
    s.drawn.assign(static_cast<size_t>(width / 16), false);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < width; ++x) {
        // Turns the row order over: y = 0 is the top row of the new bitmap and takes row 15 of the
        // decoded image.
        const uint32_t p = imagekit::PixelAt(image, static_cast<uint32_t>(x), static_cast<uint32_t>(15 - y));
        const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // One pixel that is not fully transparent is enough to mark the slot as having a picture.
        if (a) s.drawn[static_cast<size_t>(x / 16)] = true;
        // Premultiplied, as the blend takes them.
        normal[static_cast<size_t>(y * width + x)] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
        // The greyed copy: lightened grey at half strength.
        const uint32_t l = (128 + (r * 30 + g * 59 + b * 11) / 200), ga = a / 2;
        // The weights add up to 100, so dividing by 200 leaves a brightness of 0 to 127, and
        // adding 128 lifts it into the light half. Opaque black gives 128 with alpha 127, stored
        // as 128 * 127 / 255 = 63; opaque white gives 255, stored as 127.
        const uint32_t v = l * ga / 255;
        grey[static_cast<size_t>(y * width + x)] = ga << 24 | v << 16 | v << 8 | v;
      }
    s.normal = StripBitmap(normal, width);
    s.grey = StripBitmap(grey, width);
    return s;
  }();
  return strip;
}

}  // namespace

bool DrawStripPicture(HDC dc, int x, int y, int index, bool enabled) {
  const PictureStrip& strip = Strip();
  // A null bitmap, an index outside the strip and an empty slot all return false with nothing
  // drawn.
  if (!strip.normal || index < 0 || index >= static_cast<int>(strip.drawn.size()) ||
      !strip.drawn[static_cast<size_t>(index)])
    return false;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, enabled ? strip.normal : strip.grey);
  // The constant alpha of 255 changes nothing, so each pixel's own alpha decides. AC_SRC_ALPHA
  // expects colours already multiplied by it, as Strip stores them.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL ok = GdiAlphaBlend(dc, x, y, 16, 16, memory, index * 16, 0, 16, 16, blend);
  // A bitmap can be selected into only one memory DC at a time, so the shared one is released for
  // the next call.
  SelectObject(memory, old);
  DeleteDC(memory);
  return ok != FALSE;
}

namespace {

// A command's picture from the strip; false when the strip has none for it.
bool DrawFromStrip(HDC dc, int x, int y, int command, bool enabled) {
  // Commands that borrow another's picture.
  switch (command) {
    // Without this step 42006 would ask for slot 2006; as 40100 it takes slot 100.
    case 42006: command = 40100; break;
    case 42011: command = 40009; break;
    case 42012: command = 40010; break;
    case 42027: command = 40109; break;
  }
  return DrawStripPicture(dc, x, y, command - 40000, enabled);
}

}  // namespace

void DrawCommandIcon(HDC dc, int x, int y, int command, bool enabled) {
  if (DrawFromStrip(dc, x, y, command, enabled)) return;
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF ink = enabled ? RGB(40, 40, 40) : grey;
  const COLORREF paper = enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
  // Gives the fill colour, or the button face when disabled, so a disabled shape shows only its
  // grey outlines.
  auto tint = [&](COLORREF c) { return enabled ? c : GetSysColor(COLOR_BTNFACE); };
  switch (command) {
    case 40007:  // New project
      Page(dc, x, y, ink, paper);
      break;
    case 40008: {  // Open
      Box(dc, x + 1, y + 4, x + 15, y + 14, tint(RGB(240, 200, 80)), ink);
      Box(dc, x + 1, y + 2, x + 7, y + 5, tint(RGB(240, 200, 80)), ink);
      break;
    }
    case 40125:  // Save
      Box(dc, x + 1, y + 1, x + 15, y + 15, tint(RGB(60, 90, 170)), ink);
      Box(dc, x + 4, y + 2, x + 12, y + 7, paper, ink);
      Box(dc, x + 5, y + 10, x + 11, y + 15, tint(RGB(200, 200, 200)), ink);
      break;
    case 40010: {  // Code preview
      Page(dc, x, y, ink, paper);
      Pen pen(dc, enabled ? RGB(0, 90, 160) : grey);
      for (int row : {5, 8, 11}) Line(dc, x + 5, y + row, x + 11, y + row);
      break;
    }
    case 40001: {  // Cut
      Pen pen(dc, ink);
      Line(dc, x + 4, y + 1, x + 11, y + 10);
      Line(dc, x + 11, y + 1, x + 4, y + 10);
      Ellipse(dc, x + 1, y + 9, x + 7, y + 15);
      Ellipse(dc, x + 9, y + 9, x + 15, y + 15);
      break;
    }
    case 40000:  // Copy
      // The back page comes first, so the second box covers the part where they overlap.
      Box(dc, x + 1, y + 1, x + 10, y + 12, paper, ink);
      Box(dc, x + 6, y + 4, x + 15, y + 15, paper, ink);
      break;
    case 40009:  // Paste
      Box(dc, x + 2, y + 2, x + 13, y + 15, tint(RGB(190, 140, 80)), ink);
      Box(dc, x + 5, y + 1, x + 10, y + 4, tint(RGB(200, 200, 200)), ink);
      Box(dc, x + 7, y + 6, x + 15, y + 15, paper, ink);
      break;
    case 40004:  // Undo
    case 40003:  // Redo
      Arrow(dc, x, y, command == 40004, enabled ? RGB(0, 110, 200) : grey);
      break;
    case 40102:  // Insert a Dialog
      Box(dc, x + 1, y + 2, x + 15, y + 14, paper, ink);
      Box(dc, x + 1, y + 2, x + 15, y + 5, tint(RGB(40, 90, 200)), ink);
      Box(dc, x + 9, y + 10, x + 13, y + 12, tint(RGB(210, 210, 210)), ink);
      break;
    case 40101: {  // Insert a Menu
      Box(dc, x + 1, y + 1, x + 15, y + 4, tint(RGB(210, 210, 210)), ink);
      Box(dc, x + 3, y + 4, x + 12, y + 15, paper, ink);
      Pen pen(dc, ink);
      for (int row : {7, 10, 13}) Line(dc, x + 5, y + row, x + 10, y + row);
      break;
    }
    case 40005: {  // Symbol list
      Pen pen(dc, enabled ? RGB(150, 40, 40) : grey, 2);
      Line(dc, x + 6, y + 2, x + 4, y + 14);
      Line(dc, x + 11, y + 2, x + 9, y + 14);
      Line(dc, x + 2, y + 6, x + 14, y + 6);
      Line(dc, x + 2, y + 10, x + 14, y + 10);
      break;
    }
    case 40128:    // Errors
    case 40130: {  // Messages
      const COLORREF fill = tint(command == 40128 ? RGB(210, 40, 40) : RGB(40, 110, 210));
      HBRUSH brush = CreateSolidBrush(fill);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // The outline has the colour of the fill, so the disc shows no edge.
      Pen pen(dc, fill);
      Ellipse(dc, x + 1, y + 1, x + 15, y + 15);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      // This pen takes over from the one above until the block ends, when both are undone in
      // reverse order.
      Pen white(dc, RGB(255, 255, 255), 2);
      if (command == 40128) {
        Line(dc, x + 5, y + 5, x + 11, y + 11);
        Line(dc, x + 11, y + 5, x + 5, y + 11);
      } else {
        Line(dc, x + 8, y + 7, x + 8, y + 12);
        Line(dc, x + 8, y + 4, x + 8, y + 5);
      }
      break;
    }
    case 40129: {  // Warnings
      POINT triangle[3] = {{x + 8, y + 1}, {x + 15, y + 14}, {x + 1, y + 14}};
      HBRUSH brush = CreateSolidBrush(tint(RGB(240, 190, 30)));
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      Pen pen(dc, ink);
      Polygon(dc, triangle, 3);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
      // The exclamation mark, still drawn with the ink pen: rows 5 to 9 for the stroke and 11 to
      // 12 for the dot, with row 10 left as the gap.
      Line(dc, x + 8, y + 5, x + 8, y + 10);
      Line(dc, x + 8, y + 11, x + 8, y + 13);
      break;
    }
    default:
      // A command with neither a strip picture nor a shape of its own gets a plain box.
      Box(dc, x + 3, y + 3, x + 13, y + 13, paper, ink);
      break;
  }
}

}  // namespace dlg
