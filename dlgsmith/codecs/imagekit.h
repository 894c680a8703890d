// The image kit: the few PNG and BMP operations the image resources need,
// over libpng. An image travels as a device-independent bitmap (a
// BITMAPINFOHEADER, its colour table and the pixel rows, bottom row first)
// with an optional alpha plane beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dlg::imagekit {

// Decoding limits: sides up to 65535 pixels, at most this many pixels in all
// (a small PNG may promise a huge image).
constexpr uint32_t kMaxSide = 65535;
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

struct KitImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitCount = 0;
  // BITMAPINFOHEADER (biHeight = height), colour table, rows.
  std::vector<uint8_t> dib;
  // One byte per pixel, rows bottom first; empty when the image has no alpha.
  std::vector<uint8_t> alpha;
};

// True when the data begins with the eight-byte PNG signature.
bool IsPng(const uint8_t* data, size_t size);
// Width and height from a PNG's header chunk; false when it has none.
bool PngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, uint16_t& bitCount);

// Decodes a PNG stream: a 32-bit DIB with its alpha plane when the image has
// transparency, else a 24-bit DIB. false (with a reason) on any error.
bool DecodePng(const uint8_t* data, size_t size, KitImage& out, std::string* error = nullptr);

// Takes a BITMAPINFOHEADER-led, uncompressed DIB (1, 4, 8, 16, 24 or 32 bits):
// the header, colour table and rows are copied, checked to lie inside the
// data. A 32-bit image whose fourth bytes are not all zero gets them as its
// alpha plane. The bytes after the rows are left alone (an AND mask, say).
bool DecodeDib(const uint8_t* data, size_t size, KitImage& out, size_t* used = nullptr);

// Encodes the image as PNG: RGBA when it has an alpha plane, else RGB.
bool EncodePng(const KitImage& image, std::vector<uint8_t>& out);

// The pixel at (x, row) as 0xAARRGGBB, row 0 the bottom row (alpha 255 when
// the image has no alpha plane). The image must have come from the kit.
uint32_t PixelAt(const KitImage& image, uint32_t x, uint32_t row);

}  // namespace dlg::imagekit
