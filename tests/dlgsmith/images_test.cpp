// Bitmaps, icons, cursors, toolbars and the image kit: DIB layout and pixel
// rules, run-length decoding, PNG images against libpng's simplified API,
// group and image binary forms, and the links made when a load finishes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/edit/imageviews.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/commandline.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t(v[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& v, size_t at) { return static_cast<uint16_t>(v[at] | (v[at + 1] << 8)); }

// A plain DIB: header, a table of `entries` colours, rows (and a mask when
// icon is set, with biHeight doubled).
std::vector<uint8_t> Dib(int32_t w, int32_t h, uint16_t bits, bool icon = false, uint32_t entries = ~0u) {
  if (entries == ~0u) entries = PaletteEntriesForBitCount(bits);
  uint32_t rows = DibStride(static_cast<uint32_t>(w), bits) * static_cast<uint32_t>(h);
  uint32_t mask = icon ? DibStride(static_cast<uint32_t>(w), 1) * static_cast<uint32_t>(h) : 0;
  std::vector<uint8_t> d(40 + 4 * entries + rows + mask, 0);
  Put32(d, 0, 40);
  Put32(d, 4, static_cast<uint32_t>(w));
  Put32(d, 8, static_cast<uint32_t>(icon ? h * 2 : h));
  Put16(d, 12, 1);
  Put16(d, 14, bits);
  Put32(d, 32, entries == PaletteEntriesForBitCount(bits) ? 0 : entries);
  return d;
}

// An RGBA PNG written by libpng's simplified API (the independent side).
std::vector<uint8_t> Png(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// The PNG's pixels as libpng's simplified API reads them: BGRA, top row first.
std::vector<uint8_t> ReadPngBgra(const std::vector<uint8_t>& png, uint32_t& w, uint32_t& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  w = image.width;
  h = image.height;
  return out;
}

struct CountingSink : MessageSink {
  std::vector<std::u16string> texts;
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    texts.emplace_back(text);
    return 1;
  }
};

class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    RegisterFileResourceKinds();
    RegisterDialogKind();
    RegisterKindResources();
    SetMessageSink(&sink);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    GetDocument().loading = false;
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
  void Create(uint32_t type, const std::vector<uint8_t>& data, const std::u16string& name, bool isString = false) {
    CreateResourceFromData(data.data(), data.size(), name, 0, ResType::Number(type), isString, true);
  }
  void FinishLoad() {
    for (auto& step : GetDocumentHooks().finishLoadSteps) step();
  }
  Resource* Find(uint32_t type, const std::u16string& name) {
    for (auto& r : GetDocument().resources)
      if (!r->GetType().isName && r->GetType().number == type && r->GetName() == name) return r.get();
    return nullptr;
  }
  CountingSink sink;
};

}  // namespace

TEST(Dib, SizesTablesAndChoices) {
  EXPECT_EQ(DibStride(1, 1), 4u);
  EXPECT_EQ(DibStride(3, 24), 12u);
  EXPECT_EQ(DibStride(5, 4), 4u);
  EXPECT_EQ(DibStride(33, 1), 8u);
  EXPECT_EQ(DibFileHeaderSize(8), 14u + 40 + 1024);
  EXPECT_EQ(BitCountToIndex(32), 4);
  EXPECT_EQ(IndexToBitCount(4), 32u);
  EXPECT_EQ(BitCountToIndex(16), 3);
  EXPECT_EQ(port::ToUtf8(ColourDepthText(IndexToBitCount(BitCountToIndex(16)))), "True Color (24-bit)");
  const uint32_t* p = DefaultPalette256();
  EXPECT_EQ(p[1], 0xFFFFFFu);
  EXPECT_EQ(p[8], 0xC0C0C0u);
  EXPECT_EQ(p[23], 0x101010u);
  EXPECT_EQ(p[24], 0xFFF0D4u);       // group 0, first tint
  EXPECT_EQ(p[24 + 6], 0xFFAA00u);   // group 0, pure hue
  EXPECT_EQ(p[239], 0x505000u);      // group 17, last shade
  EXPECT_EQ(p[240], 0u);
  EXPECT_EQ(kDefaultPalette16[8], 0u);
  EXPECT_EQ(TrueColourPalette()[30], 0xFFAA00u);
}

TEST(Dib, BlankImagesPixelsAndResizing) {
  DibImage a;
  a.CreateBlank(16, 16, 32, true);
  EXPECT_EQ(Get32(a.buffer, 16), 0u);  // biCompression
  EXPECT_EQ(Get32(a.buffer, 32), 0u);  // biClrUsed
  ASSERT_EQ(a.buffer.size(), 40u + 1024 + 64);
  for (size_t i = 40; i < a.buffer.size(); ++i) ASSERT_EQ(a.buffer[i], 0xFF) << i;
  EXPECT_EQ(a.maskOffset, 40u + 1024);

  DibImage b;
  b.CreateBlank(16, 16, 8, false);
  ASSERT_EQ(b.buffer.size(), 1320u);
  EXPECT_EQ(Get32(b.buffer, 40 + 4 * 24), 0xFFF0D4u);
  for (size_t i = 40 + 1024; i < b.buffer.size(); ++i) ASSERT_EQ(b.buffer[i], 0) << i;

  DibImage c;
  c.CreateBlank(5, 3, 24, false);
  for (uint32_t x = 0; x < 5; ++x) {
    c.SetPixel(x, 1, 0x123456);
    EXPECT_EQ(c.GetPixel(x, 1), 0x123456u);
    EXPECT_EQ(c.Row(1)[3 * x], 0x56);
  }
  // 1 and 4 bits: the leftmost pixel is the high bit / high nibble.
  uint8_t row[4] = {};
  SetPixelBits(row, 0, 1, 1);
  SetPixelBits(row, 9, 1, 1);
  EXPECT_EQ(row[0], 0x80);
  EXPECT_EQ(row[1], 0x40);
  SetPixelBits(row + 2, 0, 4, 0xA);
  SetPixelBits(row + 2, 1, 4, 0x5);
  EXPECT_EQ(row[2], 0xA5);
  EXPECT_EQ(GetPixelBits(row + 2, 1, 4), 5u);

  // Heights: rows come and go at the bottom of the picture.
  DibImage d;
  d.CreateBlank(4, 10, 8, false);
  for (uint32_t y = 0; y < 10; ++y) d.SetPixel(0, y, y + 1);
  d.SetHeight(12);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.GetPixel(0, 1), 0u);
  EXPECT_EQ(d.GetPixel(0, 2), 1u);
  EXPECT_EQ(d.GetPixel(0, 11), 10u);
  d.SetHeight(8);
  EXPECT_EQ(d.GetPixel(0, 0), 3u);
  EXPECT_EQ(d.GetPixel(0, 7), 10u);
  EXPECT_EQ(Get32(d.buffer, 8), 8u);
  d.SetWidth(40);
  EXPECT_EQ(d.stride, 40);
  EXPECT_EQ(d.GetPixel(0, 7), 10u);
  EXPECT_EQ(d.buffer.size(), 40u + 1024 + 8 * 40);

  // A file header is kept and rewritten; without one nothing precedes the info header.
  std::vector<uint8_t> withHeader(14, 0);
  withHeader[0] = 'B';
  withHeader[1] = 'M';
  std::vector<uint8_t> dib = Dib(3, 2, 24);
  withHeader.insert(withHeader.end(), dib.begin(), dib.end());
  DibImage e;
  ASSERT_TRUE(e.Load(withHeader, 0));
  EXPECT_TRUE(e.hasFileHeader);
  EXPECT_EQ(Get32(e.buffer, 2), 14u + 40 + 24);
  EXPECT_EQ(Get32(e.buffer, 10), 54u);
  DibImage f;
  ASSERT_TRUE(f.Load(dib, 0));
  EXPECT_FALSE(f.hasFileHeader);
  EXPECT_EQ(Get32(f.buffer, 0), 40u);
}

TEST(Dib, OutsideHeadersAreCheckedFirst) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    int mode;
    bool valid;
  };
  auto with = [](std::vector<uint8_t> d, size_t at, uint32_t v, int width = 4) {
    if (width == 4) Put32(d, at, v);
    else Put16(d, at, static_cast<uint16_t>(v));
    return d;
  };
  std::vector<uint8_t> ok8 = Dib(4, 2, 8), icon = Dib(16, 16, 32, true);
  std::vector<uint8_t> cut = ok8;
  cut.pop_back();
  std::vector<uint8_t> noMask = icon;
  noMask.resize(noMask.size() - 1);
  std::vector<uint8_t> rle = with(Dib(4, 2, 8), 16, 1);
  rle.resize(40 + 1024);  // compressed rows may be short
  const Case cases[] = {
      {"8-bit bitmap", ok8, 0, true},
      {"header size 12", with(ok8, 0, 12), 0, false},
      {"header size 124", with(ok8, 0, 124), 0, false},
      {"bit count 3", with(ok8, 14, 3, 2), 0, false},
      {"width 0", with(ok8, 4, 0), 0, false},
      {"height 70000", with(ok8, 8, 70000), 0, false},
      {"top-down", with(ok8, 8, static_cast<uint32_t>(-2)), 0, false},
      {"257 colours for 8 bits", with(ok8, 32, 257), 0, false},
      {"rows cut short", cut, 0, false},
      {"header only", std::vector<uint8_t>(ok8.begin(), ok8.begin() + 40), 0, false},
      {"RLE8 with its table", rle, 0, true},
      {"RLE4 on 8 bits", with(rle, 16, 2), 0, false},
      {"icon image", icon, 1, true},
      {"icon without its full mask", noMask, 1, false},
      {"icon odd height", with(icon, 8, 31), 1, false},
      {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 1, false},
      {"empty", {}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidImageData(c.data.data(), c.data.size(), c.mode), c.valid) << c.what;
    DibImage image;
    EXPECT_EQ(image.Load(c.data, c.mode), c.valid) << c.what;
  }
}

TEST(Dib, RunLengthDecoding) {
  // RLE8 on 8 x 4: a run, an odd absolute run with its pad, end of line,
  // a delta, a run that leaves the row, end of bitmap before the last rows.
  const uint8_t rle8[] = {4, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 1, 1, 12, 7, 0, 1, 5, 5};
  std::vector<uint8_t> bits(4 * 8, 0xEE);
  std::fill(bits.begin(), bits.end(), 0);
  DecodeRleBits(rle8, sizeof rle8, bits.data(), 8, 4, 8, false);
  const uint8_t want8[4][8] = {{1, 1, 1, 1, 2, 1, 2, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 7, 7, 7, 7, 7, 7, 7}, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bits[y * 8 + x], want8[y][x]) << x << "," << y;

  // RLE4 on 6 x 2: a run alternating nibbles, an absolute run of 3 pixels
  // (2 bytes, padded to an even count), end of line, a run.
  const uint8_t rle4[] = {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0x77, 0, 1};
  std::vector<uint8_t> nib(2 * 4, 0);
  DecodeRleBits(rle4, sizeof rle4, nib.data(), 6, 2, 4, true);
  EXPECT_EQ(nib[0], 0x12);
  EXPECT_EQ(nib[1], 0x13);
  EXPECT_EQ(nib[2], 0x45);
  EXPECT_EQ(nib[4], 0x77);

  // A delta far outside and a truncated absolute run stay inside the array.
  const uint8_t wild[] = {0, 2, 200, 200, 5, 9, 0, 9, 1, 2};
  std::vector<uint8_t> guard(2 * 4 + 8, 0xAB);
  std::fill(guard.begin(), guard.begin() + 8, 0);
  DecodeRleBits(wild, sizeof wild, guard.data(), 4, 2, 4, false);
  for (size_t i = 8; i < guard.size(); ++i) EXPECT_EQ(guard[i], 0xAB);

  // A whole RLE8 bitmap loads as an uncompressed one.
  std::vector<uint8_t> d = Dib(8, 4, 8);
  d.resize(40 + 1024);
  Put32(d, 16, 1);
  d.insert(d.end(), rle8, rle8 + sizeof rle8);
  DibImage image;
  ASSERT_TRUE(image.Load(d, 0));
  EXPECT_EQ(Get32(image.buffer, 16), 0u);
  EXPECT_EQ(image.buffer.size(), 40u + 1024 + 32);
  EXPECT_EQ(image.GetPixel(4, 0), 2u);
  EXPECT_EQ(image.GetPixel(7, 2), 7u);
  EXPECT_EQ(image.GetPixel(3, 3), 0u);
}

TEST(ImageKit, PngImagesAgainstLibpng) {
  // 48 x 48 with alpha 0 on the diagonal, partial alpha in one column.
  const uint32_t w = 48, h = 48;
  std::vector<uint8_t> rgba(w * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(y * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 5);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = x == y ? 0 : x == 7 ? 100 : 255;
    }
  std::vector<uint8_t> png = Png(w, h, rgba);
  uint32_t rw = 0, rh = 0;
  std::vector<uint8_t> reference = ReadPngBgra(png, rw, rh);
  ASSERT_EQ(reference.size(), size_t(w) * h * 4);

  DibImage icon;
  ASSERT_TRUE(icon.Load(png, 1));
  EXPECT_TRUE(icon.isPng);
  EXPECT_EQ(icon.bitCount, 32);
  EXPECT_EQ(Get32(icon.buffer, 8), 96u);
  EXPECT_EQ(icon.width, 48);
  EXPECT_EQ(icon.height, 48);
  uint32_t maskStride = DibStride(w, 1);
  for (uint32_t row = 0; row < h; ++row)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* want = &reference[((h - 1 - row) * w + x) * 4];
      uint32_t pixel = icon.GetPixel(x, row);
      ASSERT_EQ(pixel, uint32_t(want[0]) | want[1] << 8 | want[2] << 16 | uint32_t(want[3]) << 24) << x << "," << row;
      bool maskBit = (icon.buffer[icon.maskOffset + row * maskStride + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(maskBit, want[3] == 0) << x << "," << row;
    }

  // PNG -> DIB -> PNG through an image entry keeps every pixel.
  ImageEntry entry(900, false);
  entry.TakeData(png);
  EXPECT_EQ(entry.width, 48);
  EXPECT_EQ(entry.bitCount, 32u);
  ASSERT_TRUE(entry.ConvertPng());
  EXPECT_FALSE(entry.isPng);
  EXPECT_TRUE(IsValidImageData(entry.Data().data(), entry.Data().size(), 1));
  ASSERT_TRUE(entry.ConvertPng());
  EXPECT_TRUE(entry.isPng);
  std::vector<uint8_t> again = ReadPngBgra(entry.Data(), rw, rh);
  EXPECT_EQ(again, reference);

  // A 4-bit DIB with a mask becomes a PNG whose alpha comes from the mask.
  std::vector<uint8_t> d = Dib(8, 2, 4, true);
  Put32(d, 40 + 4 * 3, 0x00FF0000);                  // colour 3: red
  d[40 + 64] = 0x30;                                 // bottom row, pixel 0: colour 3
  d[40 + 64 + 8] = 0x80;                             // mask: bottom row, pixel 0 transparent
  ImageEntry small(901, false);
  small.TakeData(d);
  ASSERT_TRUE(small.ConvertPng());
  std::vector<uint8_t> px = ReadPngBgra(small.Data(), rw, rh);
  ASSERT_EQ(rw, 8u);
  ASSERT_EQ(rh, 2u);
  const uint8_t* bottomLeft = &px[(1 * 8 + 0) * 4];
  EXPECT_EQ(bottomLeft[2], 0xFF);  // red
  EXPECT_EQ(bottomLeft[3], 0);     // transparent
  EXPECT_EQ(px[(1 * 8 + 1) * 4 + 3], 255);

  // Broken and oversized streams are refused, not decoded.
  imagekit::KitImage kit;
  std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  EXPECT_FALSE(imagekit::DecodePng(truncated.data(), truncated.size(), kit));
  std::vector<uint8_t> huge = png;
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536
  EXPECT_FALSE(imagekit::DecodePng(huge.data(), huge.size(), kit));
  std::vector<uint8_t> bomb = Png(1, 1, {0, 0, 0, 0});
  bomb[16] = bomb[20] = 0, bomb[17] = bomb[21] = 0, bomb[18] = bomb[22] = 0xFF, bomb[19] = bomb[23] = 0xFF;
  EXPECT_FALSE(imagekit::DecodePng(bomb.data(), bomb.size(), kit));  // 65535 x 65535
}

TEST_F(Images, IconGroupsAndTheirForms) {
  // Two images: 32 x 32 x 32 and 16 x 16 x 8, as ids 7 and 8.
  std::vector<uint8_t> big = Dib(32, 32, 32, true), small = Dib(16, 16, 8, true);
  Create(3, big, u"7");
  Create(3, small, u"8");
  std::vector<uint8_t> group = {0, 0, 1, 0, 2, 0};
  auto entry = [&](uint8_t w, uint8_t h, uint16_t bits, uint32_t size, uint16_t id) {
    std::vector<uint8_t> e(14, 0);
    e[0] = w, e[1] = h, e[2] = 16;
    Put16(e, 4, 1);
    Put16(e, 6, bits);
    Put32(e, 8, size);
    Put16(e, 12, id);
    group.insert(group.end(), e.begin(), e.end());
  };
  entry(32, 32, 32, static_cast<uint32_t>(big.size()), 7);
  entry(16, 16, 8, static_cast<uint32_t>(small.size()), 8);
  Create(14, group, u"IDI_APP", true);
  FinishLoad();
  auto* icon = dynamic_cast<IconGroupResource*>(Find(14, u"IDI_APP"));
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->Entries().size(), 2u);
  BinaryBuffer buffer;
  int64_t size = icon->Serialise(buffer);
  ASSERT_EQ(size, 6 + 28);
  std::vector<uint8_t> written;
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(icon->WriteData(f), size);
  std::rewind(f);
  written.resize(static_cast<size_t>(size));
  ASSERT_EQ(std::fread(written.data(), 1, written.size(), f), written.size());
  std::fclose(f);
  EXPECT_EQ(written[8], 0);  // colour count
  EXPECT_EQ(Get16(written, 10), 1);
  EXPECT_EQ(Get16(written, 12), 32);
  EXPECT_EQ(Get16(written, 6 + 14 + 6), 8);
  EXPECT_EQ(Get16(written, 6 + 14 + 12), 8);
  // The .ico form: the first image at 6 + 2 x 16.
  const std::vector<uint8_t>& ico = icon->Memory().Data();
  EXPECT_EQ(Get32(ico, 6 + 12), 38u);
  EXPECT_EQ(Get32(ico, 6 + 16 + 12), 38u + big.size());
  EXPECT_EQ(ico[6 + 16 + 2], 0);  // 8 bits: no colour count

  // Adding a format twice: one image, one message.
  size_t before = icon->Entries().size();
  EXPECT_TRUE(icon->AddBlankImage(32, 48, 48));
  EXPECT_FALSE(icon->AddBlankImage(32, 48, 48));
  EXPECT_EQ(icon->Entries().size(), before + 1);
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(port::ToUtf8(sink.texts[0]), "This image format is already present");
  const std::vector<uint8_t>& blank = icon->Entries().back()->Data();
  EXPECT_EQ(Get32(blank, 8), 96u);
  EXPECT_EQ(blank.back(), 0xFF);  // fully transparent mask

  // An .ico with a 0 x 0 entry reads as 256 x 256; a PNG entry takes its own size.
  icon->OnDataChanged();
  std::vector<uint8_t> file = icon->Memory().Data();
  file[6] = file[7] = 0;
  icon->Memory().TakeData(file);
  ASSERT_TRUE(icon->Reload());
  EXPECT_EQ(icon->Entries()[0]->width, 256);
  EXPECT_EQ(icon->Entries()[0]->height, 256);

  // An RT_GROUP_ICON shorter than its directory stays generic data.
  std::vector<uint8_t> shortGroup = {0, 0, 1, 0, 3, 0, 1, 2, 3};
  Create(14, shortGroup, u"9");
  Resource* kept = Find(14, u"9");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetKind(), kKindUser);
}

TEST_F(Images, PngEntriesAndUnclaimedImages) {
  std::vector<uint8_t> rgba(256 * 256 * 4, 0x80);
  std::vector<uint8_t> png = Png(256, 256, rgba);
  Create(3, png, u"1");
  Create(3, Dib(16, 16, 4, true), u"2");  // no group takes it
  std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 1, 0};
  Put32(group, 6 + 8, static_cast<uint32_t>(png.size()));
  Create(14, group, u"1");
  FinishLoad();
  auto* icon = dynamic_cast<IconGroupResource*>(Find(14, u"1"));
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->Entries().size(), 1u);
  EXPECT_TRUE(icon->Entries()[0]->isPng);
  EXPECT_EQ(icon->Entries()[0]->width, 256);
  BinaryBuffer b;
  icon->Serialise(b);
  std::FILE* f = std::tmpfile();
  icon->WriteData(f);
  std::rewind(f);
  uint8_t head[8] = {};
  ASSERT_EQ(std::fread(head, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(head[6], 0);  // 256 is written as 0
  EXPECT_EQ(head[7], 0);
  Resource* orphan = Find(3, u"2");
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->GetKind(), kKindUser);
  EXPECT_EQ(orphan->GetDataSource()->GetSize(), static_cast<int64_t>(Dib(16, 16, 4, true).size()));
}

TEST_F(Images, CursorHotspotsAndGroupEntries) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    uint16_t x, y;
    size_t imageSize;
  };
  std::vector<uint8_t> image = Dib(32, 32, 1, true);
  auto withHotspot = [&](uint16_t x, uint16_t y) {
    std::vector<uint8_t> d(4);
    Put16(d, 0, x);
    Put16(d, 2, y);
    d.insert(d.end(), image.begin(), image.end());
    return d;
  };
  const Case cases[] = {
      {"hotspot 3,5", withHotspot(3, 5), 3, 5, image.size()},
      {"hotspot x 40 (first byte 0x28)", withHotspot(40, 0), 40, 0, image.size()},
      {"no hotspot words", image, 0, 0, image.size()},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    Create(1, c.data, FormatUnsigned(id));
    std::vector<uint8_t> group = {0, 0, 2, 0, 1, 0};
    group.resize(6 + 14, 0);
    Put16(group, 6 + 12, id);
    Create(12, group, u"Pen", true);
    FinishLoad();
    auto* cursor = dynamic_cast<CursorGroupResource*>(Find(12, u"PEN"));
    if (!cursor) cursor = dynamic_cast<CursorGroupResource*>(Find(12, u"Pen"));
    ASSERT_NE(cursor, nullptr) << c.what;
    ASSERT_EQ(cursor->Entries().size(), 1u) << c.what;
    ImageEntry& e = *cursor->Entries()[0];
    EXPECT_EQ(e.hotspotX, c.x) << c.what;
    EXPECT_EQ(e.hotspotY, c.y) << c.what;
    EXPECT_EQ(e.Data().size(), c.imageSize) << c.what;
    // RT_CURSOR: hotspot words, then the image.
    BinaryBuffer b;
    e.Serialise(b);
    std::vector<uint8_t> out = b.ToArray();
    EXPECT_EQ(Get16(out, 0), c.x) << c.what;
    EXPECT_EQ(out.size(), c.imageSize + 4) << c.what;
    // RT_GROUP_CURSOR: 16-bit width, doubled height, size with the hotspot.
    cursor->Serialise(b);
    std::FILE* f = std::tmpfile();
    cursor->WriteData(f);
    std::rewind(f);
    std::vector<uint8_t> g(20);
    ASSERT_EQ(std::fread(g.data(), 1, g.size(), f), g.size());
    std::fclose(f);
    EXPECT_EQ(Get16(g, 6), 32);
    EXPECT_EQ(Get16(g, 8), 64);
    EXPECT_EQ(Get16(g, 12), 1);
    EXPECT_EQ(Get32(g, 14), c.imageSize + 4);
    // The .cur form keeps the hotspot at offsets 4 and 6 of the entry.
    const std::vector<uint8_t>& cur = cursor->Memory().Data();
    EXPECT_EQ(Get16(cur, 2), 2);
    EXPECT_EQ(Get16(cur, 6 + 4), c.x);
    EXPECT_EQ(Get16(cur, 6 + 6), c.y);
    ++id;
  }
}

TEST_F(Images, BitmapsFromBinaryAndFiles) {
  std::vector<uint8_t> dib = Dib(6, 2, 24);  // 40 + 2 x 20 = 80 bytes
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  file.insert(file.end(), dib.begin(), dib.end());
  Create(2, file, u"IDB_FILE", true);
  auto* bitmap = dynamic_cast<BitmapResource*>(Find(2, u"IDB_FILE"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Memory().Data(), dib);  // written without the 14 bytes
  EXPECT_EQ(bitmap->GetImageWidth(), 6);
  EXPECT_EQ(bitmap->GetImageHeight(), 2);
  BinaryBuffer b;
  EXPECT_EQ(bitmap->Serialise(b), 80);
  // 2 or 3 bytes past a multiple of 4: two zero bytes follow.
  std::vector<uint8_t> odd = Dib(1, 1, 8, false, 1);  // 40 + 4 + 4
  odd.push_back(0), odd.push_back(0);
  Create(2, odd, u"2");
  EXPECT_EQ(dynamic_cast<BitmapResource*>(Find(2, u"2"))->Serialise(b), 52);
  // A bad header keeps the data as it is.
  std::vector<uint8_t> bad = Dib(4, 4, 8);
  Put32(bad, 0, 12);
  Create(2, bad, u"3");
  EXPECT_EQ(Find(2, u"3")->GetKind(), kKindUser);
  // The BMP file written for a script: header with bfSize and bfOffBits.
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(bitmap->WriteFileForm(bitmap->Memory(), f), 80);
  std::rewind(f);
  std::vector<uint8_t> bmp(94);
  ASSERT_EQ(std::fread(bmp.data(), 1, bmp.size(), f), bmp.size());
  std::fclose(f);
  EXPECT_EQ(Get32(bmp, 2), 94u);
  EXPECT_EQ(Get32(bmp, 10), 54u);
}

// A toolbar's button size lies in a word and is not 0: a text that is no
// number (or 0) gets the editor's message, a number outside the word the
// range, each once; the size stays.
TEST_F(Images, ToolbarSizeTextsTakeAWord) {
  ToolbarResource t(16, 15);
  const std::u16string notNumber = u"Integer value expected.", range = u"Enter a whole number from 1 to 65535.";
  struct Case {
    const char16_t* text;
    int32_t width;
    const std::u16string* told;
  } cases[] = {
      {u"20", 20, nullptr},       {u"65535", 65535, nullptr}, {u"1", 1, nullptr},
      {u"0", 16, &notNumber},     {u"", 16, &notNumber},      {u"2x", 16, &notNumber},
      {u"-", 16, &notNumber},     {u"65536", 16, &range},     {u"100000", 16, &range},
      {u"-5", 16, &range},        {u"99999999999999999999", 16, &range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(port::ToUtf8(c.text));
    t.SetButtonWidthText(u"16");
    sink.texts.clear();
    EXPECT_EQ(t.SetButtonWidthText(c.text), c.told == nullptr);
    EXPECT_EQ(t.ButtonWidth(), c.width);
    if (c.told) EXPECT_EQ(sink.texts, std::vector<std::u16string>{*c.told});
    else EXPECT_TRUE(sink.texts.empty());
    // Height goes the same way.
    sink.texts.clear();
    EXPECT_EQ(t.SetButtonHeightText(c.text), c.told == nullptr);
    EXPECT_EQ(sink.texts.size(), c.told ? 1u : 0u);
    t.SetButtonHeightText(u"15");
  }
}

TEST_F(Images, ToolbarsFollowTheirBitmap) {
  auto bitmap = std::make_unique<BitmapResource>();
  bitmap->InitFromData(nullptr, 0, u"300", false, 0x409);
  DibImage strip;
  strip.CreateBlank(100, 15, 24, false);
  bitmap->StoreDib(strip.buffer);
  BitmapResource* b = static_cast<BitmapResource*>(AddResourceToDocument(std::move(bitmap), false));
  ASSERT_NE(b, nullptr);

  // Read from a script: the items stay although the bitmap has other slices.
  GetDocument().loading = true;
  auto fromScript = std::make_unique<ToolbarResource>(16, 15);
  fromScript->SetName(u"300");
  std::u16string save = u"ID_SAVE";
  fromScript->AppendButton(GetSymbolTable().AddItemSymbol(&save, fromScript.get(), 0));
  fromScript->AppendSeparator();
  ToolbarResource* t = static_cast<ToolbarResource*>(AddToolbarResource(std::move(fromScript)));
  ASSERT_NE(t, nullptr);
  FinishLoad();
  GetDocument().loading = false;
  EXPECT_EQ(t->GetBitmap(), b) << t->GetValue() << " " << b->GetValue() << " " << (t->GetSymbol() != nullptr);
  EXPECT_EQ(b->toolbar, t);
  ASSERT_EQ(t->Items().size(), 2u);
  TextBuffer text;
  t->WriteScript(text);
  std::string script = port::ToUtf8(text.ToString());
  EXPECT_NE(script.find("300 TOOLBAR 16, 15"), std::string::npos) << script;
  EXPECT_NE(script.find("BUTTON      ID_SAVE"), std::string::npos) << script;
  EXPECT_NE(script.find("SEPARATOR"), std::string::npos) << script;
  // Its binary form: one RT_TOOLBAR entry named as the toolbar.
  std::vector<ResourceEntry*> list;
  std::vector<std::unique_ptr<ResourceEntry>> transient;
  t->CollectEntries(list, transient);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GetEntryType().number, 241u);
  EXPECT_EQ(list[0]->GetNumericName(), 300);

  // Outside a load the toolbar takes one button per whole slice: 100 / 16 = 6.
  t->SyncWithBitmap();
  EXPECT_EQ(t->ButtonCount(), 6);
  EXPECT_EQ(t->ButtonHeight(), 15);
  EXPECT_EQ(port::ToUtf8(t->Items()[0]->first), "ID_BUTTON1");
  t->InsertButton(6);
  EXPECT_EQ(b->GetImageWidth(), 112);
  EXPECT_EQ(port::ToUtf8(t->Items()[6]->first), "IDR_COMMAND1");
}

TEST_F(Images, LoadedDialogsLinkMenusAndPictures) {
  std::string out;
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP() << "no windres";
  std::string dir = port::NativePath(port::FullPath(u"images_links"));
  dlgtest::RunTool("rm", {"-rf", dir}, out);
  port::CreateFolderPath(dlgtest::U(dir));
  for (const char* f : {"pictures.rc", "few.ico", "pen.cur", "true24.bmp"})
    port::CopyOneFile(dlgtest::U(std::string(DLG_FIXTURES) + "/kinds/" + f), dlgtest::U(dir + "/" + f), true);
  ASSERT_EQ(dlgtest::RunTool("i686-w64-mingw32-windres",
                             {"-i", dir + "/pictures.rc", "-O", "res", "-o", dir + "/p.res"}, out), 0) << out;
  GetDocument().loading = true;
  ASSERT_TRUE(LoadResData(ReadAll(dir + "/p.res")));
  FinishLoad();
  GetDocument().loading = false;
  auto* icon = dynamic_cast<IconGroupResource*>(Find(14, u"20"));
  auto* bitmap = dynamic_cast<BitmapResource*>(Find(2, u"30"));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(icon->HasUsers());
  EXPECT_TRUE(bitmap->HasUsers());
  EXPECT_FALSE(icon->CanDelete());
  EXPECT_FALSE(bitmap->CanDelete());
  Resource* menu = Find(4, u"10");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->CanDelete());
  ASSERT_FALSE(sink.texts.empty());
  EXPECT_EQ(port::ToUtf8(sink.texts.back()), "This menu is used by 40");
  Resource* named = Find(4, u"NAMED");
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->CanDelete());
}

namespace {

std::string FileBytes(const std::u16string& path) {
  std::string bytes;
  EXPECT_TRUE(port::ReadWholeFile(path, bytes));
  return bytes;
}

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST_F(Images, HeldEditsReachTheIconFileOnlyWhenCommitted) {
  // An .ico of one 16 x 16 x 8 image, made by a group held in memory.
  std::vector<uint8_t> small = Dib(16, 16, 8, true);
  Create(3, small, u"7");
  std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 8, 0};
  group.resize(group.size() + 6);
  Put32(group, 14, static_cast<uint32_t>(small.size()));
  Put16(group, 18, 7);
  Create(14, group, u"IDI_MEM", true);
  FinishLoad();
  auto* memoryIcon = dynamic_cast<IconGroupResource*>(Find(14, u"IDI_MEM"));
  ASSERT_NE(memoryIcon, nullptr);
  ASSERT_TRUE(memoryIcon->OnDataChanged());
  const std::string original = AsString(memoryIcon->Memory().Data());
  // A payload already in memory has nothing to hold.
  EXPECT_TRUE(memoryIcon->HoldEdits());
  EXPECT_FALSE(memoryIcon->HasHeldEdits());

  const std::u16string folder = port::FullPath(u"images_held");
  port::CreateFolderPath(folder);
  const std::u16string path = folder + u"\\held.ico";
  ASSERT_TRUE(port::WriteWholeFile(path, original));
  IconGroupResource icon;
  icon.InitFromScript(u"IDI_HELD", path);
  ASSERT_TRUE(icon.Reload());
  ASSERT_EQ(icon.Entries().size(), 1u);

  // Held: edits change the resource, not the file, which still names it.
  ASSERT_TRUE(icon.HoldEdits());
  EXPECT_TRUE(icon.HasHeldEdits());
  EXPECT_EQ(icon.GetExternalFile(), path);
  EXPECT_EQ(AsString(icon.Memory().Data()), original);
  ASSERT_TRUE(icon.AddBlankImage(32, 48, 48));
  icon.OnDataChanged();
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_EQ(icon.GetImageWidth(), 16);

  // Dropped: the resource is the file's again.
  icon.DropHeldEdits();
  EXPECT_FALSE(icon.HasHeldEdits());
  EXPECT_EQ(icon.Entries().size(), 1u);
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_FALSE(icon.InMemory());

  // Committed: the file holds the edited form, and reads back with both images.
  ASSERT_TRUE(icon.HoldEdits());
  ASSERT_TRUE(icon.AddBlankImage(32, 48, 48));
  icon.OnDataChanged();
  const std::string edited = AsString(icon.Memory().Data());
  EXPECT_NE(edited, original);
  ASSERT_TRUE(icon.CommitHeldEdits());
  EXPECT_FALSE(icon.HasHeldEdits());
  EXPECT_FALSE(icon.InMemory());
  EXPECT_EQ(FileBytes(path), edited);
  IconGroupResource reread;
  reread.InitFromScript(u"IDI_READ", path);
  ASSERT_TRUE(reread.Reload());
  EXPECT_EQ(reread.Entries().size(), 2u);
  EXPECT_TRUE(icon.CommitHeldEdits());  // nothing held: nothing to do

  // A file that cannot be written keeps the edits held, with a message.
  ASSERT_TRUE(icon.HoldEdits());
  const std::u16string lost = folder + u"\\missing\\held.ico";
  icon.SetNameAndPath(u"IDI_HELD", &lost);
  const size_t messages = sink.texts.size();
  EXPECT_FALSE(icon.CommitHeldEdits());
  EXPECT_TRUE(icon.HasHeldEdits());
  EXPECT_GT(sink.texts.size(), messages);
  EXPECT_EQ(icon.GetExternalFile(), lost);
  icon.SetNameAndPath(u"IDI_HELD", &path);
  EXPECT_TRUE(icon.CommitHeldEdits());
  EXPECT_EQ(FileBytes(path), edited);
}

TEST_F(Images, HeldBitmapEditsKeepTheFileHeaderOutOfMemory) {
  std::vector<uint8_t> dib = Dib(6, 2, 24);
  std::vector<uint8_t> bmp = {'B', 'M', 94, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  const std::u16string folder = port::FullPath(u"images_held");
  port::CreateFolderPath(folder);
  const std::u16string path = folder + u"\\held.bmp";
  ASSERT_TRUE(port::WriteWholeFile(path, AsString(bmp)));
  BitmapResource bitmap;
  bitmap.InitFromScript(u"IDB_HELD", path);
  ASSERT_TRUE(bitmap.HoldEdits());
  EXPECT_EQ(bitmap.Memory().Data(), dib);  // the DIB alone, as for binary documents
  std::vector<uint8_t> edited = dib;
  edited[40] = 0xFF;  // the first pixel's blue
  bitmap.StoreDib(edited);
  EXPECT_EQ(bitmap.ReadDib(), edited);
  EXPECT_EQ(FileBytes(path), AsString(bmp));
  ASSERT_TRUE(bitmap.CommitHeldEdits());
  std::vector<uint8_t> expected(bmp.begin(), bmp.begin() + 14);
  expected.insert(expected.end(), edited.begin(), edited.end());
  EXPECT_EQ(FileBytes(path), AsString(expected));
  EXPECT_EQ(bitmap.ReadDib(), edited);
}

// A bitmap with a V5 header (32 bits, the usual colour masks) loads for the
// editor and the preview with its pixels.
TEST(DibImageTest, V5HeaderLoads) {
  std::vector<uint8_t> d(124 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 124);
  put32(4, 2);
  put32(8, 2);
  d[12] = 1;
  d[14] = 32;
  put32(16, 3);
  put32(40, 0x00FF0000);
  put32(44, 0x0000FF00);
  put32(48, 0x000000FF);
  put32(52, 0xFF000000);
  put32(124, 0xFF112233);
  put32(136, 0xFFAABBCC);
  ASSERT_TRUE(IsValidImageData(d.data(), d.size(), 0));
  EXPECT_EQ(DibBitsOffset(d.data()), 124u);
  EXPECT_FALSE(IsValidImageData(d.data(), d.size(), 1));  // icons keep the 40-byte header
  DibImage image;
  ASSERT_TRUE(image.Load(d, 0));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.bitCount, 32);
  EXPECT_EQ(image.GetPixel(0, 0) & 0xFFFFFF, 0x112233u);  // rows as stored
  EXPECT_EQ(image.GetPixel(1, 1) & 0xFFFFFF, 0xAABBCCu);
  // Masks that are not red, green and blue are not taken.
  put32(40, 0x0000FF00);
  put32(44, 0x00FF0000);
  EXPECT_FALSE(image.Load(d, 0));
}

namespace {

// A toolbar read from a script with its bitmap in a .bmp beside it.
class ToolbarBitmapEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    CloseDocument();
    GetDocument().saved = true;
    folder_ = port::FullPath(u"toolbar_bitmap_edits");
    port::CreateFolderPath(folder_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
  }
  // Reads the script; the bitmap is 24-bit, width x 15.
  bool Load(uint16_t width, const std::string& items) {
    DibImage image;
    image.CreateBlank(width, 15, 24, false);
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(bmp, 2, static_cast<uint32_t>(image.buffer.size() + 14));
    Put32(bmp, 10, 14 + DibBitsOffset(image.buffer.data()));
    bmp.insert(bmp.end(), image.buffer.begin(), image.buffer.end());
    port::WriteWholeFile(folder_ + u"\\tools.bmp", std::string(bmp.begin(), bmp.end()));
    const std::u16string path = folder_ + u"\\tools.rc";
    port::WriteWholeFile(path, "#define IDB_TOOLS 30\n#define ID_OPEN 101\n#define ID_SAVE 102\n#define ID_CUT 103\n"
                               "IDB_TOOLS BITMAP \"tools.bmp\"\nIDB_TOOLS TOOLBAR 16, 15\nBEGIN\n" + items + "END\n");
    CloseDocument();
    return OpenDocument(path) && Toolbars().size() == 1 && Toolbars()[0]->GetBitmap();
  }
  // The toolbar as its script writes it.
  static std::string Script(ToolbarResource& t) {
    TextBuffer text;
    t.WriteScript(text);
    return port::ToUtf8(text.ToString());
  }
  // Size and items, one word each: an ID name or "|" for a separator.
  static std::string Dump(const ToolbarResource& t) {
    std::string out = std::to_string(t.ButtonWidth()) + "x" + std::to_string(t.ButtonHeight()) + ":";
    for (const SymbolEntry* id : t.Items()) out += id ? " " + port::ToUtf8(id->first) : std::string(" |");
    return out;
  }
  std::u16string folder_;
};

}  // namespace

// What the image editor's edits of a toolbar's bitmap do to the toolbar:
// only a change in the number of whole 16-pixel slices adds or drops
// buttons, at the end; every other button keeps its ID and place.
TEST_F(ToolbarBitmapEdits, ButtonsFollowTheSliceCountOnly) {
  const std::string three = "BUTTON ID_OPEN\nSEPARATOR\nBUTTON ID_SAVE\nBUTTON ID_CUT\n";
  struct Case {
    const char* name;
    uint16_t width;             // of the bitmap as read
    const char* items;          // the script's items
    std::vector<std::string> edits;  // "pixel", "width N", "height N"
    const char* after;
  } cases[] = {
      {"pixel", 48, three.c_str(), {"pixel"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"pixels twice", 48, three.c_str(), {"pixel", "pixel"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"a part of a slice more", 48, three.c_str(), {"width 56"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"one slice more", 48, three.c_str(), {"width 64"}, "16x15: ID_OPEN | ID_SAVE ID_CUT ID_BUTTON1"},
      {"two slices more", 48, three.c_str(), {"width 80"}, "16x15: ID_OPEN | ID_SAVE ID_CUT ID_BUTTON1 ID_BUTTON2"},
      {"one slice less", 48, three.c_str(), {"width 32"}, "16x15: ID_OPEN | ID_SAVE"},
      {"two slices less", 48, three.c_str(), {"width 16"}, "16x15: ID_OPEN |"},
      {"grown, then back", 48, three.c_str(), {"width 64", "width 48"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"taller", 48, three.c_str(), {"height 20", "pixel"}, "16x20: ID_OPEN | ID_SAVE ID_CUT"},
      // More buttons than slices: the buttons without a picture stay, and
      // take the slices added first.
      {"short bitmap, pixel", 32, three.c_str(), {"pixel"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"short bitmap, one slice more", 32, three.c_str(), {"width 48"}, "16x15: ID_OPEN | ID_SAVE ID_CUT"},
      {"short bitmap, two slices more", 32, three.c_str(), {"width 64"}, "16x15: ID_OPEN | ID_SAVE ID_CUT ID_BUTTON1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.width, c.items));
    ToolbarResource& t = *Toolbars()[0];
    BitmapResource& b = *t.GetBitmap();
    const std::string before = Script(t);
    uint32_t colour = 0x123456;
    for (const std::string& edit : c.edits) {
      if (edit == "pixel") {  // as the image editor writes a drawing back
        DibImage image;
        ASSERT_TRUE(image.Load(b.ReadDib(), 0));
        image.SetPixel(1, 1, colour++);
        b.StoreDib(image.buffer);
        b.OnDataChanged();
      } else {
        const bool width = edit.rfind("width ", 0) == 0;
        ASSERT_TRUE(SetBitmapSizeText(b, width, port::FromUtf8(edit.substr(edit.find(' ') + 1))));
      }
    }
    EXPECT_EQ(Dump(t), c.after);
    int32_t buttons = 0;
    for (const SymbolEntry* id : t.Items()) buttons += id != nullptr;
    EXPECT_EQ(t.ButtonCount(), buttons);
    int32_t content = 20;
    for (const SymbolEntry* id : t.Items()) content += id ? 22 : 10;
    EXPECT_EQ(t.ContentWidth(), content);
    if (std::string(c.after) == "16x15: ID_OPEN | ID_SAVE ID_CUT") {
      EXPECT_EQ(Script(t), before);
    }
  }
}
