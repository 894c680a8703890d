// Device-independent bitmaps: the pixel form of every bitmap resource and of
// every icon and cursor image. A DibImage interprets one byte array (an
// optional 14-byte BMP file header, the BITMAPINFOHEADER, the colour table,
// the pixel rows bottom first and, for icon and cursor images, the AND mask)
// and reads and writes its pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dlg {

// Bytes per pixel row: a multiple of 4.
uint32_t DibStride(uint32_t width, uint32_t bitCount);
// 2, 16 or 256 for 1, 4 and 8 bits; 0 otherwise.
uint32_t PaletteEntriesForBitCount(uint32_t bitCount);
// bfOffBits of a BMP file with a full colour table.
uint32_t DibFileHeaderSize(uint32_t bitCount);
// The colour-depth choice: 1, 4, 8, 24, 32 bits as index 0..4.
int BitCountToIndex(uint32_t bitCount);
uint32_t IndexToBitCount(int index);
// "Monochrome (1-bit)" and the others; empty for other bit counts.
std::u16string ColourDepthText(uint32_t bitCount);

// The shared colour tables, 0x00RRGGBB as little-endian RGBQUADs.
extern const uint32_t kDefaultPalette16[16];
const uint32_t* DefaultPalette256();
// The colours the palette panel offers for 24- and 32-bit images.
uint32_t* TrueColourPalette();

// Where the pixels of a DIB (no file header) start: after its header (40
// bytes, or 108 / 124 for the V4 and V5 headers that hold their colour
// masks), the three masks of a 40-byte BI_BITFIELDS header and the colour
// table. The data must hold a header.
uint32_t DibBitsOffset(const uint8_t* dib);

// The checks made before any other access to image data from outside:
// header size 40 (bitmaps also 108 and 124), bit count 1/4/8/16/24/32, width and height 1..65535, the
// colour table, the rows and (for icon and cursor images) the AND mask inside
// the data. Mode 0: a bitmap (optionally with the BMP file header; RLE
// compression only with its own bit count); modes 1 and 2: icon and cursor
// images, a DIB with biHeight twice the height, or a PNG stream whose header
// gives a size.
bool IsValidImageData(const uint8_t* data, size_t size, int mode);

class DibImage {
 public:
  void* editor = nullptr;  // the image editor that shows this image
  bool hasFileHeader = false;
  std::vector<uint8_t> buffer;
  uint16_t bitCount = 0;
  uint8_t isIconImage = 0;  // 0 bitmap, 1 icon image, 2 cursor image
  uint32_t stride = 0;  // 32 bits: a 65535-pixel row of 32 bits needs more than 16
  uint16_t width = 0;
  uint16_t height = 0;  // of the colour image alone for icon images
  uint16_t paletteSize = 0;
  uint32_t dataSize = 0;
  bool isPng = false;
  bool trueColourPalette = false;  // 24/32 bits: the palette panel offers TrueColourPalette

  // Offsets into the buffer; the mask offset is npos when there is none.
  size_t HeaderOffset() const { return hasFileHeader ? 14 : 0; }
  size_t bitsOffset = 0;
  size_t maskOffset = npos;
  static constexpr size_t npos = static_cast<size_t>(-1);

  uint32_t PaletteEntries() const;
  uint32_t GetBitsOffset() const;
  uint32_t GetStride() const { return DibStride(width, bitCount); }
  uint32_t TotalSize() const { return GetBitsOffset() + uint32_t(height) * GetStride(); }

  // Interprets the buffer as it is (which must have passed IsValidImageData).
  void Attach();
  // Rewrites header fields from the object (and the file header when present).
  void WriteHeader();
  void CreateBlank(uint16_t width, uint16_t height, uint16_t bitCount, bool withMask);
  // Takes over resource data: mode 0 bitmap, 1 icon image, 2 cursor image.
  // false (and an empty image) for data that fails the checks or a PNG
  // stream that does not decode.
  bool Load(std::vector<uint8_t> data, int mode);
  // Resize a bitmap in place, keeping the top-left corner.
  void SetWidth(uint16_t width);
  void SetHeight(uint16_t height);
  // A bitmap loses `removed` columns from `at` on and gains `inserted`
  // blank (zero) columns there; the columns on either side keep their
  // pixels. Nothing happens for an icon image, a place past the right edge
  // or a result without columns.
  void SpliceColumns(uint16_t at, uint16_t removed, uint16_t inserted);
  uint32_t GetPixel(uint32_t column, uint32_t row) const;
  void SetPixel(uint32_t column, uint32_t row, uint32_t value);
  void Free();

  uint8_t* Header() { return buffer.data() + HeaderOffset(); }
  const uint8_t* Header() const { return buffer.data() + HeaderOffset(); }
  uint8_t* Row(uint32_t row) { return buffer.data() + bitsOffset + size_t(row) * stride; }
  const uint8_t* Row(uint32_t row) const { return buffer.data() + bitsOffset + size_t(row) * stride; }
  uint8_t* Mask() { return maskOffset == npos ? nullptr : buffer.data() + maskOffset; }
};

// Pixel accessors by bit count, on a row and a column (16 bits has none).
uint32_t GetPixelBits(const uint8_t* row, uint32_t x, uint32_t bitCount);
void SetPixelBits(uint8_t* row, uint32_t x, uint32_t bitCount, uint32_t value);

// Decodes RLE8 (rle4 false) or RLE4 rows into a blank pixel array of
// height rows of stride bytes; never writes outside it, stops at the end of
// the data.
void DecodeRleBits(const uint8_t* data, size_t size, uint8_t* bits, uint32_t width, uint32_t height,
                   uint32_t stride, bool rle4);

}  // namespace dlg
