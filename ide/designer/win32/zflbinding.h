// The designer's side of the form library: every export is looked up by
// name in the loaded module at the moment of each call, and a missing one
// skips its call. Also the live preview capture and the GDI surface the
// canvases paint through.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

#include "ide/designer/canvas/zfl_controls.h"

namespace zdesigner {

// The loaded form library (none until the first form document opens).
void SetFormLibrary(HMODULE module);
HMODULE FormLibrary();
// An export of the form library, null when it or the library is missing.
FARPROC FormExport(const char* name);
template <class F>
F Bind(const char* name) {
  return reinterpret_cast<F>(FormExport(name));
}

// Text in the ANSI code page in a 256-byte buffer, always terminated.
// Captions are cut to fit; a path that does not fit is refused (false).
void AnsiCaption(const std::u16string& text, char (&buffer)[256]);
bool AnsiPath(const std::u16string& path, char (&buffer)[256]);

HWND ControlWindow(uint32_t handle);

// Draws the live control (or the host window's client area) into the
// rectangle of dc, pixel for pixel.
void CaptureControlImage(uint32_t handle, HDC dc, int left, int top, int right, int bottom);
void CaptureWindowImage(uint32_t handle, HDC dc, int left, int top, int right, int bottom);

// The form runtime the canvas objects call, over the exports.
canvas::CFormRuntime& Runtime();

// A canvas surface over a device context.
class CGdiSurface : public canvas::CCanvasSurface {
 public:
  explicit CGdiSurface(HDC dc) : dc_(dc) {}
  void SetOrigin(int x, int y) override;
  void FillRect(const canvas::CRect& r, canvas::Colour c) override;
  void Rectangle(const canvas::CRect& r, canvas::Colour pen, canvas::Colour fill, bool hollow) override;
  void FrameRect(const canvas::CRect& r, canvas::Colour c) override;
  void Line(int x1, int y1, int x2, int y2, canvas::Colour c) override;
  void Ellipse(const canvas::CRect& r, canvas::Colour pen, canvas::Colour fill) override;
  void SetPixel(int x, int y, canvas::Colour c) override;
  void DrawFocusRect(const canvas::CRect& r) override;
  void Text(const canvas::CRect& r, const std::u16string& text) override;
  void* NativeHandle() override { return dc_; }

 private:
  HDC dc_;
};

}  // namespace zdesigner
