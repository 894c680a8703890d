/*
 * Converts between PNG streams, packed device-independent bitmaps (DIBs) and single ARGB pixels.
 * Both decoders fill a KitImage: a 40-byte header, an optional palette and bottom-up rows in dib,
 * plus a separate alpha plane that stays empty for an opaque image. PixelAt hides the bit depths
 * and palettes, and EncodePng reads its pixels through it, so an image from either decoder can be
 * written as PNG. libpng reports failure by a long jump, which DecodePng and EncodePng turn into a
 * false result and an emptied output.
 */
#include "dlgsmith/codecs/imagekit.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace dlg::imagekit {

namespace {

// Assembled byte by byte, so the data needs no alignment. The top byte is widened first because
// shifting it by 24 as an int could reach the sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

// Bytes per row, rounded up to a multiple of four: 5 pixels of 24 bits give (120 + 31) >> 3 = 18,
// masked to 16, for 15 bytes of pixels.
size_t Stride(uint32_t width, uint32_t bits) { return ((uint64_t(width) * bits + 31) >> 3) & ~size_t(3); }

// The positive height marks the rows as bottom-up. Fields left at zero mean no compression and no
// explicit palette size, which PixelAt relies on.
std::vector<uint8_t> NewHeader(uint32_t width, uint32_t height, uint16_t bits, size_t imageSize) {
  std::vector<uint8_t> h(40, 0);
  Put32(&h[0], 40);
  Put32(&h[4], width);
  Put32(&h[8], height);
  Put16(&h[12], 1);
  Put16(&h[14], bits);
  Put32(&h[20], static_cast<uint32_t>(imageSize));
  return h;
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
  // Compared with the bytes left, since pos + n could overflow; pos never passes size. png_error
  // does not return, so the copy is not reached.
  if (n > r->size - r->pos) png_error(png, "read past the end of the data");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void WriteFn(png_structp png, png_bytep in, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), in, in + n);
}
void FlushFn(png_structp) {}

struct ErrorState {
  char text[128] = {};
};

// libpng requires that this handler not return. The message is cut to 127 characters and saved
// before the jump to the caller's setjmp.
[[noreturn]] void ErrorFn(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  if (state && message) std::snprintf(state->text, sizeof state->text, "%s", message);
  png_longjmp(png, 1);
}
void WarningFn(png_structp, png_const_charp) {}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(data, kSig, 8) == 0;
}

// Reads the header without decoding. The 26 bytes end at the colour type: 8 signature, 8 chunk
// head, 8 dimensions, 1 depth, 1 type.
bool PngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, uint16_t& bitCount) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
  if (!IsPng(data, size) || size < 26 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  auto be32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
  width = be32(data + 16);
  height = be32(data + 20);
  // Channels by colour type: depth 8 with type 6 gives 32 bits, and a palette image counts its
  // index only. Undefined types give a bit count of 0, yet the call still returns true.
  static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  uint8_t type = data[25];
  bitCount = static_cast<uint16_t>(data[24] * (type < 7 ? kChannels[type] : 0));
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, KitImage& out, std::string* error) {
  out = KitImage{};
  if (!IsPng(data, size)) {
    if (error) *error = "not a PNG stream";
    return false;
  }
  ErrorState state;
  Reader reader{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, ErrorFn, WarningFn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Everything the error path touches lives outside the jump.
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  // Zero on the first pass. Any later png_error, including those raised below, comes back here
  // with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = state.text[0] ? state.text : "PNG decoding failed";
    out = KitImage{};
    return false;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_set_read_fn(png, &reader, ReadFn);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Bounds the area as well as the sides, in 64 bits, before the pixel buffer is allocated.
  if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) png_error(png, "image too large");
  int colourType = png_get_color_type(png, info);
  // Transparency may come from a tRNS chunk instead of an alpha channel; png_set_expand turns that
  // into alpha too.
  bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  // Together these reduce every PNG kind to 8-bit BGR or BGRA, the byte order of a DIB. They must
  // be set before png_read_update_info, which recomputes the row size.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  size_t channels = alpha ? 4 : 3;
  // The buffer and row pointers below assume exactly this row size; a longer row would be written
  // past its slot.
  if (png_get_rowbytes(png, info) != w * channels) png_error(png, "unexpected pixel layout");
  pixels.resize(size_t(w) * h * channels);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * channels;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  uint16_t bits = alpha ? 32 : 24;
  size_t stride = Stride(w, bits);
  out.width = w;
  out.height = h;
  out.bitCount = bits;
  out.dib = NewHeader(w, h, bits, stride * h);
  out.dib.resize(40 + stride * h, 0);
  if (alpha) out.alpha.resize(size_t(w) * h);
  // The alpha plane follows the same bottom-first order as the DIB but has no row padding.
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = pixels.data() + size_t(h - 1 - y) * w * channels;  // rows bottom first
    std::memcpy(out.dib.data() + 40 + y * stride, src, w * channels);
    if (alpha)
      for (uint32_t x = 0; x < w; ++x) out.alpha[size_t(y) * w + x] = src[x * 4 + 3];
  }
  return true;
}

// Accepts uncompressed bitmaps with a 40-byte header. Bytes may follow the bitmap; used tells the
// caller where it ended.
bool DecodeDib(const uint8_t* data, size_t size, KitImage& out, size_t* used) {
  out = KitImage{};
  if (size < 40 || Get32(data) != 40) return false;
  int32_t w = static_cast<int32_t>(Get32(data + 4)), h = static_cast<int32_t>(Get32(data + 8));
  uint16_t bits = Get16(data + 14);
  uint32_t compression = Get32(data + 16), clrUsed = Get32(data + 32);
  // A negative height, meaning top-down rows, is refused here, so a stored DIB is always
  // bottom-up.
  if (w < 1 || h < 1 || uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != 0) return false;
  uint32_t full = bits <= 8 ? 1u << bits : 0;
  if (bits <= 8 && clrUsed > full) return false;
  // Zero colours used stands for a full palette. A 4-bit image of 10 by 2 then needs 40 + 16 * 4 +
  // 8 * 2 = 120 bytes.
  uint64_t entries = bits <= 8 ? (clrUsed ? clrUsed : full) : 0;
  uint64_t stride = Stride(uint32_t(w), bits);
  uint64_t total = 40 + entries * 4 + stride * uint64_t(h);
  if (total > size) return false;
  out.width = uint32_t(w);
  out.height = uint32_t(h);
  out.bitCount = bits;
  out.dib.assign(data, data + total);
  if (bits == 32) {
    const uint8_t* rowsStart = data + 40;
    // If every fourth byte is zero, the channel counts as unused and alpha stays empty, which
    // PixelAt reads as opaque. Rows of 32-bit pixels have no padding, so one running index covers
    // them all.
    bool any = false;
    for (uint64_t i = 0; i < uint64_t(w) * h && !any; ++i) any = rowsStart[i * 4 + 3] != 0;
    if (any) {
      out.alpha.resize(size_t(w) * h);
      for (size_t i = 0; i < out.alpha.size(); ++i) out.alpha[i] = rowsStart[i * 4 + 3];
    }
  }
  if (used) *used = static_cast<size_t>(total);
  return true;
}

// Returns 0xAARRGGBB. Row 0 is the bottom row, and x and row must lie inside the image, as neither
// is checked.
uint32_t PixelAt(const KitImage& image, uint32_t x, uint32_t row) {
  const uint8_t* d = image.dib.data();
  uint16_t bits = image.bitCount;
  uint32_t clrUsed = Get32(d + 32);
  uint32_t entries = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : 0;
  const uint8_t* palette = d + 40;
  const uint8_t* line = d + 40 + entries * 4 + Stride(image.width, bits) * row;
  uint32_t a = image.alpha.empty() ? 255u : image.alpha[size_t(row) * image.width + x];
  uint32_t rgb = 0;
  // An index beyond the palette yields black instead of reading pixel data as a colour.
  auto fromPalette = [&](uint32_t i) { return i < entries ? Get32(palette + i * 4) & 0xFFFFFF : 0u; };
  switch (bits) {
    // The leftmost pixel sits in the highest bit, or in the high half of the byte for 4-bit
    // images.
    case 1: rgb = fromPalette((line[x / 8] >> (7 - x % 8)) & 1); break;
    case 4: rgb = fromPalette(x % 2 ? line[x / 2] & 0xF : line[x / 2] >> 4); break;
    case 8: rgb = fromPalette(line[x]); break;
    case 16: {
      uint16_t v = Get16(line + x * 2);  // 5-5-5
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Stretches 0..31 to 0..255, rounding down: 16 becomes 131 and 31 becomes 255.
      rgb = ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
      break;
    }
    case 24: rgb = line[x * 3] | (line[x * 3 + 1] << 8) | (line[x * 3 + 2] << 16); break;
    case 32: rgb = Get32(line + x * 4) & 0xFFFFFF; break;
    default: break;
  }
  return (a << 24) | rgb;
}

bool EncodePng(const KitImage& image, std::vector<uint8_t>& out) {
  out.clear();
  if (image.width == 0 || image.height == 0 || image.dib.size() < 40) return false;
  bool alpha = !image.alpha.empty();
  size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(size_t(image.width) * image.height * channels);
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* dst = pixels.data() + size_t(y) * image.width * channels;  // top row first
    for (uint32_t x = 0; x < image.width; ++x) {
      // Flips the rows, since PNG starts at the top and PixelAt counts from the bottom.
      uint32_t p = PixelAt(image, x, image.height - 1 - y);
      dst[x * channels] = uint8_t(p >> 16);
      dst[x * channels + 1] = uint8_t(p >> 8);
      dst[x * channels + 2] = uint8_t(p);
      if (alpha) dst[x * channels + 3] = uint8_t(p >> 24);
    }
  }
  std::vector<png_bytep> rows(image.height);
  for (uint32_t y = 0; y < image.height; ++y) rows[y] = pixels.data() + size_t(y) * image.width * channels;
  ErrorState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, ErrorFn, WarningFn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp runs only when info exists. Both failures share this cleanup, which also drops bytes
  // WriteFn has already appended.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, WriteFn, FlushFn);
  png_set_IHDR(png, info, image.width, image.height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace dlg::imagekit
