/*
 * Checks, loads, creates and edits device-independent bitmaps held in one byte buffer: header,
 * colour table, rows and, for icon images, the AND mask. Load validates the data first, then
 * brings it to a 40-byte header with uncompressed rows, expanding run-length data and decoding PNG
 * on the way. Mode 0 means a bitmap; any other mode means an icon image, whose header height
 * counts picture and mask together. The size, stride and offset members mirror the header, so the
 * editing methods build a new buffer, set the new size and let WriteHeader bring both into step.
 */
#include "dlgsmith/kinds/dib.h"

#include <algorithm>
#include <cstring>

#include "dlgsmith/codecs/imagekit.h"

namespace dlg {

namespace {

// Reads byte by byte, so the pointer needs no alignment. The top byte is widened before the shift
// because 80h << 24 does not fit a signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

bool ValidBitCount(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Colour-table entries the data really holds: biClrUsed when given, else the
// full table of the bit count.
uint32_t TableEntries(const uint8_t* header) {
  uint32_t clrUsed = Get32(header + 32);
  return clrUsed ? clrUsed : PaletteEntriesForBitCount(Get16(header + 14));
}

// Eighteen hues of twelve shades each, from a light tint through the full colour to a dark one, as
// 0xRRGGBB. DefaultPalette256 copies exactly 216 entries, so its count must change along with this
// table.
const uint32_t kHues[216] = {
    0xFFF0D4, 0xFFE2B1, 0xFFD48E, 0xFFC66B, 0xFFB848, 0xFFAA25,
    0xFFAA00, 0xDC9200, 0xB97A00, 0x966200, 0x734A00, 0x503200,
    0xFFE3D4, 0xFFC7B1, 0xFFAB8E, 0xFF8F6B, 0xFF7348, 0xFF5725,
    0xFF5500, 0xDC4900, 0xB93D00, 0x963100, 0x732500, 0x501900,
    0xFFD4D4, 0xFFB1B1, 0xFF8E8E, 0xFF6B6B, 0xFF4848, 0xFF2525,
    0xFF0000, 0xDC0000, 0xB90000, 0x960000, 0x730000, 0x500000,
    0xFFD4E3, 0xFFB1C7, 0xFF8EAB, 0xFF6B8F, 0xFF4873, 0xFF2557,
    0xFF0055, 0xDC0049, 0xB9003D, 0x960031, 0x730025, 0x500019,
    0xFFD4F0, 0xFFB1E2, 0xFF8ED4, 0xFF6BC6, 0xFF48B8, 0xFF25AA,
    0xFF00AA, 0xDC0092, 0xB9007A, 0x960062, 0x73004A, 0x500032,
    0xFFD4FF, 0xFFB1FF, 0xFF8EFF, 0xFF6BFF, 0xFF48FF, 0xFF25FF,
    0xFF00FF, 0xDC00DC, 0xB900B9, 0x960096, 0x730073, 0x500050,
    0xF0D4FF, 0xE2B1FF, 0xD48EFF, 0xC66BFF, 0xB848FF, 0xAA25FF,
    0xAA00FF, 0x9200DC, 0x7A00B9, 0x620096, 0x4A0073, 0x320050,
    0xE3D4FF, 0xC7B1FF, 0xAB8EFF, 0x8F6BFF, 0x7348FF, 0x5725FF,
    0x5500FF, 0x4900DC, 0x3D00B9, 0x310096, 0x250073, 0x190050,
    0xD4D4FF, 0xB1B1FF, 0x8E8EFF, 0x6B6BFF, 0x4848FF, 0x2525FF,
    0x0000FF, 0x0000DC, 0x0000B9, 0x000096, 0x000073, 0x000050,
    0xD4E3FF, 0xB1C7FF, 0x8EABFF, 0x6B8FFF, 0x4873FF, 0x2557FF,
    0x0055FF, 0x0049DC, 0x003DB9, 0x003196, 0x002573, 0x001950,
    0xD4F0FF, 0xB1E2FF, 0x8ED4FF, 0x6BC6FF, 0x48B8FF, 0x25AAFF,
    0x00AAFF, 0x0092DC, 0x007AB9, 0x006296, 0x004A73, 0x003250,
    0xD4FFFF, 0xB1FFFF, 0x8EFFFF, 0x6BFFFF, 0x48FFFF, 0x25FFFF,
    0x00FFFF, 0x00DCDC, 0x00B9B9, 0x009696, 0x007373, 0x005050,
    0xD4FFF0, 0xB1FFE2, 0x8EFFD4, 0x6BFFC6, 0x48FFB8, 0x25FFAA,
    0x00FFAA, 0x00DC92, 0x00B97A, 0x009662, 0x00734A, 0x005032,
    0xD4FFE3, 0xB1FFC7, 0x8EFFAB, 0x6BFF8F, 0x48FF73, 0x25FF57,
    0x00FF55, 0x00DC49, 0x00B93D, 0x009631, 0x007325, 0x005019,
    0xD4FFD4, 0xB1FFB1, 0x8EFF8E, 0x6BFF6B, 0x48FF48, 0x25FF25,
    0x00FF00, 0x00DC00, 0x00B900, 0x009600, 0x007300, 0x005000,
    0xE3FFD4, 0xC7FFB1, 0xABFF8E, 0x8FFF6B, 0x73FF48, 0x57FF25,
    0x55FF00, 0x49DC00, 0x3DB900, 0x319600, 0x257300, 0x195000,
    0xF0FFD4, 0xE2FFB1, 0xD4FF8E, 0xC6FF6B, 0xB8FF48, 0xAAFF25,
    0xAAFF00, 0x92DC00, 0x7AB900, 0x629600, 0x4A7300, 0x325000,
    0xFFFFD4, 0xFFFFB1, 0xFFFF8E, 0xFFFF6B, 0xFFFF48, 0xFFFF25,
    0xFFFF00, 0xDCDC00, 0xB9B900, 0x969600, 0x737300, 0x505000,
};

}  // namespace

// Values are 0xRRGGBB; Put32 stores them low byte first, which gives the blue, green, red, zero
// order of a DIB colour table.
const uint32_t kDefaultPalette16[16] = {0x000000, 0x808080, 0x800000, 0x808000, 0x008000, 0x008080,
                                        0x000080, 0x800080, 0x000000, 0xFFFFFF, 0xFF0000, 0xFFFF00,
                                        0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};

// Built once, on the first call, and the pointer stays valid afterwards. The order is 8 basic
// colours, 16 greys and 216 hues, 240 in all, and resize fills the last 16 with black.
const uint32_t* DefaultPalette256() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF, 0xFFFF00, 0x00FFFF};
    for (uint32_t level : {0xC0, 0x80, 0x40, 0xFF, 0xF0, 0xE0, 0xD0, 0xB0, 0xA0, 0x90, 0x70, 0x60, 0x50, 0x30,
                           0x20, 0x10})
      t.push_back(level << 16 | level << 8 | level);
    t.insert(t.end(), kHues, kHues + 216);
    t.resize(256, 0);
    return t;
  }();
  return table.data();
}

// One writable copy shared by all callers: a change to it lasts and is seen by everyone, while
// DefaultPalette256 stays as it was.
uint32_t* TrueColourPalette() {
  static std::vector<uint32_t> table(DefaultPalette256(), DefaultPalette256() + 256);
  return table.data();
}

// Rows are padded to a multiple of four bytes. 10 pixels of 24 bits take 30 bytes: (240 + 31) >> 3
// is 33, and clearing the low two bits gives 32.
uint32_t DibStride(uint32_t width, uint32_t bitCount) { return ((width * bitCount + 31) >> 3) & ~3u; }

// Above 8 bits a pixel holds its colour itself, so there is no implied table and the result is 0.
uint32_t PaletteEntriesForBitCount(uint32_t bitCount) {
  return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

// File header, info header and full colour table: 118 bytes for 4 bits, 1078 for 8 and 54 for 24.
uint32_t DibFileHeaderSize(uint32_t bitCount) { return 14 + 40 + 4 * PaletteEntriesForBitCount(bitCount); }

// Depths without an index of their own count as 24-bit, so 16 gives 3 and comes back from
// IndexToBitCount as 24.
int BitCountToIndex(uint32_t bitCount) {
  switch (bitCount) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 32: return 4;
    default: return 3;
  }
}

uint32_t IndexToBitCount(int index) {
  switch (index) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 8;
    case 4: return 32;
    default: return 24;
  }
}

std::u16string ColourDepthText(uint32_t bitCount) {
  switch (bitCount) {
    case 1: return u"Monochrome (1-bit)";
    case 4: return u"16 Colors (4-bit)";
    case 8: return u"256 Colors (8-bit)";
    case 24: return u"True Color (24-bit)";
    case 32: return u"Windows XP (32-bit)";
    default: return {};
  }
}

// Expects the info header, not the file header, at dib. With a 40-byte header and compression 3,
// three colour masks (12 bytes) stand before the colour table; the longer headers contain them.
uint32_t DibBitsOffset(const uint8_t* dib) {
  uint32_t headerSize = Get32(dib);
  uint32_t masks = headerSize == 40 && Get32(dib + 16) == 3 ? 12 : 0;
  return headerSize + masks + 4 * TableEntries(dib);
}

namespace {

bool IsBitmapHeaderSize(uint32_t size) { return size == 40 || size == 108 || size == 124; }

// A bitmap with a V4 or V5 header as the editor and the preview take it: a
// 40-byte header, the colour table and the rows. 32-bit masks other than
// the usual red, green and blue ones are not taken.
bool NarrowHeader(std::vector<uint8_t>& data) {
  size_t off = data.size() >= 2 && data[0] == 'B' && data[1] == 'M' ? 14 : 0;
  const uint8_t* h = data.data() + off;
  uint32_t headerSize = Get32(h);
  if (headerSize == 40) return true;
  uint32_t compression = Get32(h + 16);
  // Only masks equal to the plain 32-bit layout can go, because the 40-byte header written here
  // has no place for them. The compression then becomes 0, as the pixels already read the same
  // without masks.
  if (compression == 3 &&
      (Get16(h + 14) != 32 || Get32(h + 40) != 0x00FF0000 || Get32(h + 44) != 0x0000FF00 || Get32(h + 48) != 0x000000FF))
    return false;
  uint32_t entries = TableEntries(h);
  // Rows start after the headers and the colour table: with a file header, a 124-byte header and
  // no table that is 14 + 124 = 138.
  size_t rest = off + headerSize + size_t(entries) * 4;
  std::vector<uint8_t> dib(h, h + 40);
  Put32(dib.data(), 40);
  if (compression == 3) Put32(dib.data() + 16, 0);
  dib.insert(dib.end(), h + headerSize, h + headerSize + size_t(entries) * 4);
  dib.insert(dib.end(), data.begin() + static_cast<std::ptrdiff_t>(rest), data.end());
  // h points into data, so data is replaced only after the last copy from it.
  data = std::move(dib);
  return true;
}

}  // namespace

// Proves that header, colour table, rows and mask lie within size, which lets Load read them
// without further checks. The sizes are worked out in 64 bits, since 65535 rows of 65535 32-bit
// pixels exceed 32 bits.
bool IsValidImageData(const uint8_t* data, size_t size, int mode) {
  if (!data) return false;
  // A PNG is accepted for icon images only, and just its size is looked at here; it may still fail
  // to decode in Load.
  if (mode != 0 && imagekit::IsPng(data, size)) {
    uint32_t w = 0, h = 0;
    uint16_t bits = 0;
    return imagekit::PngSize(data, size, w, h, bits) && w >= 1 && h >= 1 && w <= 65535 && h <= 65535;
  }
  size_t off = 0;
  if (mode == 0 && size >= 2 && data[0] == 'B' && data[1] == 'M') off = 14;
  if (size < off + 40) return false;
  const uint8_t* h = data + off;
  uint32_t headerSize = Get32(h);
  // V4 and V5 headers pass for bitmaps only, where NarrowHeader shortens them afterwards.
  if (headerSize != 40 && (mode != 0 || !IsBitmapHeaderSize(headerSize) || size < off + headerSize)) return false;
  int32_t width = static_cast<int32_t>(Get32(h + 4)), biHeight = static_cast<int32_t>(Get32(h + 8));
  uint32_t bits = Get16(h + 14), compression = Get32(h + 16), clrUsed = Get32(h + 32);
  if (!ValidBitCount(bits) || width < 1 || width > 65535) return false;
  // An icon image's height counts the picture and the mask, so it must be even: 64 means 32 rows.
  // A negative height, which marks top-down rows, is refused in both modes.
  int64_t height = mode == 0 ? biHeight : biHeight / 2;
  if (height < 1 || height > 65535 || (mode != 0 && biHeight % 2 != 0)) return false;
  // Keeps the colour count within what the depth can address, or 256 above 8 bits, which also
  // bounds the table size computed next.
  if (clrUsed > (bits <= 8 ? (1u << bits) : 256u)) return false;
  uint64_t offset = off + headerSize + 4ull * TableEntries(h);
  if (compression == 3 && headerSize == 40) offset += 12;  // the three colour masks
  if (offset > size) return false;
  uint64_t stride = DibStride(static_cast<uint32_t>(width), bits);
  if (mode == 0) {
    // Run-length data is decoded into a full pixel array: a few bytes must
    // not ask for gigabytes.
    if (compression == 1 || compression == 2) {
      if (uint64_t(width) * uint64_t(height) > imagekit::kMaxPixels) return false;
      // Run-length data goes with one depth each, compression 1 with 8 bits and 2 with 4. Its
      // length is not compared with the rows, as DecodeRleBits stops where the data ends.
      return bits == (compression == 1 ? 8u : 4u);
    }
    if (compression != 0 && compression != 3) return false;
    return offset + stride * uint64_t(height) <= size;
  }
  if (compression != 0) return false;
  uint64_t mask = DibStride(static_cast<uint32_t>(width), 1) * uint64_t(height);
  // For a 32 x 32 icon of 4 bits: 40 + 64 for header and colours, 512 for the rows and 128 for the
  // mask, 744 bytes in all.
  return offset + stride * uint64_t(height) + mask <= size;
}

// --- Pixel accessors -----------------------------------------------------------------

uint32_t GetPixelBits(const uint8_t* row, uint32_t x, uint32_t bitCount) {
  switch (bitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 8: return row[x];
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case 32: return Get32(row + 4 * x);
    default: return 0;
  }
}

// Neighbouring pixels in the same byte are kept, and surplus high bits of value are dropped,
// except at 1 bit, where any nonzero value sets the pixel. A depth of 16 writes nothing.
void SetPixelBits(uint8_t* row, uint32_t x, uint32_t bitCount, uint32_t value) {
  switch (bitCount) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (value) row[x / 8] |= bit;
      else row[x / 8] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4:
      if (x % 2) row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (value & 0x0F));
      else row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 24:
      row[3 * x] = uint8_t(value);
      row[3 * x + 1] = uint8_t(value >> 8);
      row[3 * x + 2] = uint8_t(value >> 16);
      break;
    case 32: Put32(row + 4 * x, value); break;
    default: break;
  }
}

// Writes into rows the caller has already sized as height * stride and cleared; pixels the data
// skips keep what was there. Damaged or short data ends the loop early without an error.
void DecodeRleBits(const uint8_t* data, size_t size, uint8_t* bits, uint32_t width, uint32_t height,
                   uint32_t stride, bool rle4) {
  uint32_t bitCount = rle4 ? 4 : 8;
  uint32_t x = 0, y = 0;
  size_t i = 0;
  // x moves on even when the pixel lies outside the picture, so an overlong run is cut at the
  // row's end and does not spill into the next row.
  auto put = [&](uint32_t value) {
    if (x < width && y < height) SetPixelBits(bits + size_t(y) * stride, x, bitCount, value);
    ++x;
  };
  while (i + 1 < size && y < height) {
    uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of its byte: count 5 with value 12h gives 1, 2, 1,
      // 2, 1.
      for (uint32_t k = 0; k < count; ++k) put(rle4 ? (k % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      if (x != 0) {
        x = 0;
        ++y;
      }
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (i + 1 >= size) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run
      size_t bytes = rle4 ? (value + 1u) / 2 : value;
      for (uint32_t k = 0; k < value; ++k) {
        size_t at = i + (rle4 ? k / 2 : k);
        if (at >= size) break;
        put(rle4 ? (k % 2 ? data[at] & 0x0F : data[at] >> 4) : data[at]);
      }
      // Absolute runs are padded to an even number of bytes: five 4-bit pixels take 3 bytes, and 4
      // are skipped.
      i += bytes + (bytes & 1);
    }
  }
}

// --- DibImage -----------------------------------------------------------------------

uint32_t DibImage::PaletteEntries() const {
  if (buffer.size() >= HeaderOffset() + 40) {
    uint32_t clrUsed = Get32(Header() + 32);
    if (clrUsed) return clrUsed;
  }
  return PaletteEntriesForBitCount(bitCount);
}

// Counts on the 40-byte header, which Load ensures by way of NarrowHeader.
uint32_t DibImage::GetBitsOffset() const {
  return 40 + 4 * PaletteEntries() + (hasFileHeader ? 14 : 0);
}

// Sets the members from a buffer filled elsewhere, as a bitmap with the height taken whole. The
// buffer must already hold a complete header, as nothing is checked here.
void DibImage::Attach() {
  hasFileHeader = buffer.size() >= 2 && buffer[0] == 'B' && buffer[1] == 'M';
  isIconImage = 0;
  const uint8_t* h = Header();
  // Comes before GetBitsOffset and GetStride, as the colour table's size may depend on the depth.
  bitCount = Get16(h + 14);
  height = static_cast<uint16_t>(Get32(h + 8));
  width = static_cast<uint16_t>(Get32(h + 4));
  bitsOffset = GetBitsOffset();
  stride = GetStride();
}

// Writes width, height and bitCount into the header and derives the offsets from them, so these
// members must be set first. biClrUsed is left alone. The height goes in without the mask, so Load
// doubles it afterwards for an icon image.
void DibImage::WriteHeader() {
  uint8_t* h = Header();
  Put32(h, 40);
  Put16(h + 14, bitCount);
  Put32(h + 8, height);
  Put32(h + 4, width);
  Put16(h + 12, 1);
  bitsOffset = GetBitsOffset();
  trueColourPalette = bitCount > 8;
  // Above 8 bits the palette counts 256 entries although the buffer holds none.
  if (trueColourPalette) paletteSize = 256;
  // The mask position is dropped at each call; a caller that has a mask sets maskOffset after it,
  // as CreateBlank does.
  maskOffset = npos;
  stride = GetStride();
  // An uncompressed image's size field follows its rows; 0 (allowed for
  // uncompressed images) stays 0.
  const uint32_t compression = Get32(h + 16);
  if ((compression == 0 || compression == 3) && Get32(h + 20) != 0) Put32(h + 20, uint32_t(stride) * height);
  if (hasFileHeader) {
    buffer[0] = 'B';
    buffer[1] = 'M';
    // Total size and row offset for the file header: a 10 x 10 bitmap of 24 bits has 54 + 320 =
    // 374 bytes, with the rows at 54.
    Put32(buffer.data() + 2, GetBitsOffset() + uint32_t(stride) * height);
    Put32(buffer.data() + 10, GetBitsOffset());
  }
}

// Makes an image without a file header. The pixels are zero, which is index 0 or black, but at 32
// bits the rows and the mask are filled with FFh.
void DibImage::CreateBlank(uint16_t w, uint16_t h, uint16_t bits, bool withMask) {
  width = w;
  height = h;
  bitCount = bits;
  stride = DibStride(w, bits);
  paletteSize = static_cast<uint16_t>(PaletteEntriesForBitCount(bits));
  buffer.clear();
  hasFileHeader = false;
  // PaletteEntries reads biClrUsed of the (new, zero) header.
  size_t total = 40 + 4 * PaletteEntriesForBitCount(bits) + size_t(h) * stride;
  size_t maskSize = withMask ? size_t(DibStride(w, 1)) * h : 0;
  buffer.assign(total + maskSize, 0);
  if (bits == 32) std::fill(buffer.begin() + (total - size_t(h) * stride), buffer.end(), 0xFF);
  WriteHeader();
  // The mask follows the rows directly: at 32 x 32 and 4 bits it starts at 40 + 64 + 512 = 616.
  if (withMask) maskOffset = total;
  uint8_t* palette = buffer.data() + 40;
  if (bits == 1) {
    // Entry 0 stays black from the cleared buffer; only entry 1 needs to be made white.
    std::memset(palette + 4, 0xFF, 4);
  } else if (bits == 4) {
    for (int i = 0; i < 16; ++i) Put32(palette + 4 * i, kDefaultPalette16[i]);
  } else if (bits == 8) {
    for (int i = 0; i < 256; ++i) Put32(palette + 4 * i, DefaultPalette256()[i]);
  }
}

// The old image is freed before the check, so false leaves the buffer empty and not the former
// picture. The data is taken by value, which lets it be moved into the buffer without a copy.
bool DibImage::Load(std::vector<uint8_t> data, int mode) {
  Free();
  if (!IsValidImageData(data.data(), data.size(), mode)) return false;
  if (mode == 0 && !NarrowHeader(data)) return false;
  if (mode == 0) {
    buffer = std::move(data);
    // Looked up after NarrowHeader, which may have removed the file header.
    hasFileHeader = buffer[0] == 'B' && buffer[1] == 'M';
    const uint8_t* h = Header();
    height = static_cast<uint16_t>(Get32(h + 8));
    width = static_cast<uint16_t>(Get32(h + 4));
    bitCount = Get16(h + 14);
    uint32_t clrUsed = Get32(h + 32);
    paletteSize = static_cast<uint16_t>(clrUsed ? clrUsed : PaletteEntries());
    uint32_t compression = Get32(h + 16);
    if (compression == 1 || compression == 2) {
      // The packed bytes are moved aside because CreateBlank builds its new image in the same
      // buffer. The result has no file header, whatever the source had.
      std::vector<uint8_t> packed = std::move(buffer);
      bool fileHeader = hasFileHeader;
      size_t headerOffset = fileHeader ? 14 : 0;
      uint32_t entries = TableEntries(packed.data() + headerOffset);
      CreateBlank(width, height, bitCount, false);
      // The colour table as the data has it (biClrUsed may be smaller).
      Put32(Header() + 32, Get32(packed.data() + headerOffset + 32));
      // With the source's biClrUsed restored, GetBitsOffset gives a different place than
      // CreateBlank used: 10 colours at 8 bits put the rows at 80, not 1064. The buffer is
      // therefore made again at the right size.
      std::vector<uint8_t> sized(GetBitsOffset() + size_t(height) * stride, 0);
      std::memcpy(sized.data(), buffer.data(), 40);
      buffer = std::move(sized);
      std::memcpy(buffer.data() + 40, packed.data() + headerOffset + 40, size_t(entries) * 4);
      // Recomputes bitsOffset and stride for the resized buffer, which the decoder below writes
      // through.
      WriteHeader();
      size_t start = headerOffset + 40 + size_t(entries) * 4;
      DecodeRleBits(packed.data() + start, packed.size() - start, buffer.data() + bitsOffset, width, height, stride,
                    compression == 2);
      Put32(Header() + 16, 0);
      // The blank header has a size of 0, which WriteHeader leaves alone, so the size is set here.
      Put32(Header() + 20, uint32_t(stride) * height);
      paletteSize = static_cast<uint16_t>(entries);
    } else {
      WriteHeader();
    }
    dataSize = static_cast<uint32_t>(buffer.size());
    return true;
  }
  isIconImage = static_cast<uint8_t>(mode);
  isPng = imagekit::IsPng(data.data(), data.size());
  if (isPng) {
    imagekit::KitImage kit;
    if (!imagekit::DecodePng(data.data(), data.size(), kit)) return false;
    CreateBlank(static_cast<uint16_t>(kit.width), static_cast<uint16_t>(kit.height), kit.bitCount, true);
    if (mode == 1) {
      // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
      std::memcpy(buffer.data(), kit.dib.data(), std::min(kit.dib.size(), buffer.size()));
      // An icon image's header counts the mask rows too, and the shared code below halves this
      // height again.
      Put32(buffer.data() + 8, kit.height * 2);
      // AND mask from the alpha plane: 1 where fully transparent.
      uint32_t maskStride = DibStride(width, 1);
      // Whatever mask bits the steps before left are cleared, since the loop only sets bits.
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(maskOffset), buffer.end(), 0);
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          if (!kit.alpha.empty() && kit.alpha[size_t(y) * width + x] == 0)
            buffer[maskOffset + size_t(y) * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
      Put32(buffer.data() + 8, kit.height * 2);
    }
  } else {
    buffer = std::move(data);
  }
  // Both ways, PNG and plain, meet here, and the members are read back from the header in the
  // buffer.
  hasFileHeader = false;
  const uint8_t* h = buffer.data();
  bitCount = Get16(h + 14);
  paletteSize = static_cast<uint16_t>(PaletteEntriesForBitCount(bitCount));
  trueColourPalette = paletteSize == 0;
  if (trueColourPalette) paletteSize = 256;
  width = static_cast<uint16_t>(Get32(h + 4));
  height = static_cast<uint16_t>(static_cast<uint32_t>(Get32(h + 8)) / 2);
  stride = GetStride();
  // bitsOffset honours biClrUsed while paletteSize above holds the depth's full count, so the two
  // can differ for a short colour table.
  bitsOffset = GetBitsOffset();
  maskOffset = bitsOffset + size_t(height) * stride;
  dataSize = static_cast<uint32_t>(buffer.size());
  return true;
}

// Icon images are left alone, as their mask would have to be resized too. Added columns are zero,
// and the header and colour table are carried over unchanged.
void DibImage::SetWidth(uint16_t w) {
  if (w == width || isIconImage || buffer.empty()) return;
  uint32_t newStride = DibStride(w, bitCount);
  size_t offset = GetBitsOffset();
  std::vector<uint8_t> next(offset + size_t(height) * newStride, 0);
  std::memcpy(next.data(), buffer.data(), offset);
  // The shorter stride limits the copy, so narrowing does not write past a new row and widening
  // does not read past an old one.
  size_t keep = std::min<size_t>(stride, newStride);
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(next.data() + offset + size_t(y) * newStride, buffer.data() + offset + size_t(y) * stride, keep);
  buffer.swap(next);
  width = w;
  // Runs after the swap and the new width, because it writes into the buffer and derives stride
  // from width; until then stride must describe the old rows.
  WriteHeader();
}

namespace {

// Copies one pixel between rows of the same bit count (16 bits included).
void CopyPixel(const uint8_t* from, uint32_t fx, uint8_t* to, uint32_t tx, uint32_t bitCount) {
  // Whole-byte depths are copied as bytes, which covers 16 bits, where GetPixelBits and
  // SetPixelBits do nothing.
  if (bitCount % 8 == 0) {
    const uint32_t n = bitCount / 8;
    std::memcpy(to + size_t(tx) * n, from + size_t(fx) * n, n);
  } else {
    SetPixelBits(to, tx, bitCount, GetPixelBits(from, fx, bitCount));
  }
}

}  // namespace

// Takes out removed columns at a position and puts inserted zero columns there. Pixels are copied
// one at a time because below 8 bits the shift may not fall on a byte boundary.
void DibImage::SpliceColumns(uint16_t at, uint16_t removed, uint16_t inserted) {
  if (isIconImage || buffer.empty() || at > width) return;
  // The cut ends at the right edge: at width 10, removing 5 columns at 8 removes 2.
  removed = static_cast<uint16_t>(std::min<uint32_t>(removed, width - at));
  const uint32_t w = uint32_t(width) - removed + inserted;
  if (w == 0 || w > 0xFFFF || (removed == 0 && inserted == 0)) return;
  const uint32_t newStride = DibStride(w, bitCount);
  const size_t offset = GetBitsOffset();
  std::vector<uint8_t> next(offset + size_t(height) * newStride, 0);
  std::memcpy(next.data(), buffer.data(), offset);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = buffer.data() + offset + size_t(y) * stride;
    uint8_t* to = next.data() + offset + size_t(y) * newStride;
    for (uint32_t x = 0; x < at; ++x) CopyPixel(from, x, to, x, bitCount);
    // With at 4, removed 2 and inserted 3, old column 6 moves to 7 and columns 4 to 6 stay zero. x
    // is at least removed here, so the unsigned subtraction cannot wrap.
    for (uint32_t x = uint32_t(at) + removed; x < width; ++x) CopyPixel(from, x, to, x - removed + inserted, bitCount);
  }
  buffer.swap(next);
  width = static_cast<uint16_t>(w);
  WriteHeader();
}

void DibImage::SetHeight(uint16_t h) {
  if (h == height || isIconImage || buffer.empty()) return;
  size_t offset = GetBitsOffset();
  std::vector<uint8_t> next(offset + size_t(h) * stride, 0);
  std::memcpy(next.data(), buffer.data(), offset);
  if (h < height) {
    // The top of the picture is kept: the last h rows.
    std::memcpy(next.data() + offset, buffer.data() + offset + size_t(height - h) * stride, size_t(h) * stride);
  } else {
    // Rows are stored bottom-up, so growth adds zero rows at the start of the data, the picture's
    // lower edge. From 10 to 14 rows, stored row 0 moves to row 4.
    std::memcpy(next.data() + offset + size_t(h - height) * stride, buffer.data() + offset,
                size_t(height) * stride);
  }
  buffer.swap(next);
  height = h;
  WriteHeader();
}

// Out of range gives 0, which is also a valid pixel value, so callers cannot tell the two apart.
// SetPixel ignores such positions.
uint32_t DibImage::GetPixel(uint32_t column, uint32_t row) const {
  if (column >= width || row >= height || buffer.empty()) return 0;
  return GetPixelBits(Row(row), column, bitCount);
}

void DibImage::SetPixel(uint32_t column, uint32_t row, uint32_t value) {
  if (column >= width || row >= height || buffer.empty()) return;
  SetPixelBits(Row(row), column, bitCount, value);
}

// Clearing the size members with the buffer keeps later calls out of it: GetPixel and SetPixel
// then find every position out of range, and the resizing methods return at once.
void DibImage::Free() {
  buffer.clear();
  buffer.shrink_to_fit();
  hasFileHeader = false;
  width = height = stride = paletteSize = bitCount = 0;
  bitsOffset = 0;
  maskOffset = npos;
  isPng = false;
  dataSize = 0;
}

}  // namespace dlg
