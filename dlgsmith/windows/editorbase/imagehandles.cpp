/*
 * Turns a decoded DIB into GDI handles, with plain bitmaps and icon images taking separate paths
 * that each refuse the other's input with null. The caller owns the handle it gets.
 */
#include "dlgsmith/windows/editorbase/imagehandles.h"

namespace dlg {

HBITMAP CreateScreenBitmap(const DibImage& image) {
  if (image.buffer.empty() || image.isIconImage || image.isPng || image.bitsOffset >= image.buffer.size()) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image.Header());
  HDC screen = GetDC(nullptr);
  // CBM_INIT copies the pixels into the new bitmap, so the image buffer need not outlive it.
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, image.buffer.data() + image.bitsOffset, info,
                                  DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

HICON CreateImageIcon(const DibImage& image) {
  if (image.buffer.empty() || !image.isIconImage) return nullptr;
  // Resource form: a cursor image starts with its hot spot (two words).
  const size_t offset = image.HeaderOffset();
  if (offset >= image.buffer.size()) return nullptr;
  // Only isIconImage 1 makes an icon; another nonzero value makes a cursor.
  return CreateIconFromResourceEx(const_cast<BYTE*>(image.buffer.data() + offset),
                                  static_cast<DWORD>(image.buffer.size() - offset), image.isIconImage == 1, 0x00030000,
                                  image.width, image.height, LR_DEFAULTCOLOR);
}

}  // namespace dlg
