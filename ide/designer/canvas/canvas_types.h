// Small value types of the canvas library: points, sizes and rectangles in
// integer pixels, the cursor kinds, virtual-key and mouse-flag numbers, and
// the drawing surface the canvas paints through. Portable: the Win32 canvas
// window maps these onto its own calls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace canvas {

using Colour = uint32_t;  // 0x00BBGGRR, as a Win32 COLORREF
constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>(r & 0xFF) | (static_cast<Colour>(g & 0xFF) << 8) | (static_cast<Colour>(b & 0xFF) << 16);
}

// System colour indexes the canvas asks for.
enum SystemColour : int {
  kColourWindow = 5,
  kColourBtnFace = 15,
  kColourBtnShadow = 16,
  kColour3dDkShadow = 21,
};
// The colour of a system colour index. Natively fixed values; the Win32
// build installs GetSysColor.
Colour SystemColourOf(int index);
void SetSystemColourSource(Colour (*source)(int index));

// Virtual keys (the Win32 numbers) and mouse-message flags.
enum Key : unsigned {
  kKeyEnter = 0x0D,
  kKeyShift = 0x10,
  kKeyControl = 0x11,
  kKeyEscape = 0x1B,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKeyAdd = 0x6B,       // the keypad's plus
  kKeySubtract = 0x6D,  // the keypad's minus
};
enum MouseFlag : unsigned { kMouseLeft = 1, kMouseRight = 2, kMouseShift = 4, kMouseControl = 8, kMouseMiddle = 16 };

enum class Cursor { kNone, kArrow, kSizeAll, kSizeNWSE, kSizeNESW, kSizeNS, kSizeWE, kCross };

struct CPoint {
  int x = 0, y = 0;
  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

struct CSize {
  int cx = 0, cy = 0;
  CSize() = default;
  CSize(int w, int h) : cx(w), cy(h) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const CSize& o) const { return !(*this == o); }
};

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Half-open: left <= x < right, top <= y < bottom.
  bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// Truncation toward zero, as the conversions of the canvas specify. Values
// beyond the canvas's range (and NaN) are held inside it, so that a read
// line with absurd numbers cannot overflow the integer geometry: widths and
// sums of two coordinates still fit an int.
constexpr int kCanvasLimit = 0x3FFFFFFF;
inline int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= kCanvasLimit) return kCanvasLimit;
  if (v <= -kCanvasLimit) return -kCanvasLimit;
  return static_cast<int>(v);
}

// What the canvas draws through. Coordinates are device pixels after the
// surface's origin (SetOrigin(x, y) makes (x, y) the top-left pixel).
class CCanvasSurface {
 public:
  virtual ~CCanvasSurface() = default;
  virtual void SetOrigin(int x, int y) = 0;
  virtual void FillRect(const CRect& r, Colour c) = 0;
  // A rectangle outline with a one-pixel pen, filled unless hollow.
  virtual void Rectangle(const CRect& r, Colour pen, Colour fill, bool hollow) = 0;
  virtual void FrameRect(const CRect& r, Colour c) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, Colour c) = 0;
  virtual void Ellipse(const CRect& r, Colour pen, Colour fill) = 0;
  virtual void SetPixel(int x, int y, Colour c) = 0;
  virtual void DrawFocusRect(const CRect& r) = 0;
  // One line of text, vertically centred, left aligned, transparent.
  virtual void Text(const CRect& r, const std::u16string& text) = 0;
  // The platform's own drawing handle (an HDC on Windows), null natively.
  virtual void* NativeHandle() { return nullptr; }
};

}  // namespace canvas
