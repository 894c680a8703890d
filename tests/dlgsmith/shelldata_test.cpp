// The program's own pictures (dlgsmith/main/res/): the picture
// strip decodes to 16-pixel slots with the pictures the tool strip uses,
// the icon and cursor files read as groups, and bitmap 120 as a DIB.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/symbols.h"
#include "port/port.h"

using namespace dlg;

namespace {

// A file that cannot be read is recorded as a failure but does not stop the test; the caller gets
// whatever bytes were read and has to assert on decoding them.
std::vector<uint8_t> ReadRes(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(port::ReadWholeFile(port::FromUtf8(std::string(DLG_SOURCE) + "/main/res/" + name), bytes)) << name;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Slot n covers columns n * 16 to n * 16 + 15, so slot 7 is 112 to 127. One pixel with a nonzero
// top byte, its alpha, makes the slot drawn.
bool SlotDrawn(const imagekit::KitImage& image, int slot) {
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      if (imagekit::PixelAt(image, static_cast<uint32_t>(slot * 16) + x, y) >> 24) return true;
  return false;
}

TEST(ShellData, PictureStrip) {
  std::vector<uint8_t> png = ReadRes("strip.png");
  imagekit::KitImage image;
  ASSERT_TRUE(imagekit::DecodePng(png.data(), png.size(), image));
  EXPECT_EQ(image.height, 16u);
  ASSERT_EQ(image.width % 16, 0u);
  // The highest slot looked at below is 131, so 132 slots are needed; asserting this keeps the
  // pixel reads inside the picture.
  ASSERT_GE(image.width / 16, 132u);
  EXPECT_FALSE(image.alpha.empty());
  // The tool strip's commands, the kinds' tree pictures and the folders.
  for (int slot : {7, 8, 125, 10, 1, 0, 9, 4, 3, 102, 101, 5, 98, 99, 100, 103, 104, 105, 106, 107, 108, 109, 110, 112, 131})
    EXPECT_TRUE(SlotDrawn(image, slot)) << slot;
  EXPECT_FALSE(SlotDrawn(image, 2));  // no picture: the GDI drawing stays
}

TEST(ShellData, IconsCursorsAndBitmap) {
  // Answers every message with 1, so loading never waits for a user. It is a local object, hence
  // the sink is set back to null at the end.
  struct Quiet : MessageSink {
    int Show(std::u16string_view, std::u16string_view, unsigned) override { return 1; }
  } sink;
  SetMessageSink(&sink);
  const std::vector<std::string> files = {"document.ico", "dialog.ico", "cursor104.cur", "cursor105.cur",
                                          "cursor106.cur", "cursor107.cur", "cursor108.cur", "cursor111.cur",
                                          "cursor112.cur", "cursor113.cur", "cursor114.cur", "cursor115.cur",
                                          "cursor126.cur"};
  for (const std::string& name : files) {
    const bool cursor = name.find(".cur") != std::string::npos;
    std::vector<uint8_t> data = ReadRes(name);
    std::unique_ptr<ImageGroupResource> group;
    if (cursor) group = std::make_unique<CursorGroupResource>();
    else group = std::make_unique<IconGroupResource>();
    // The buffer is declared before the group and so outlives it.
    group->InitFromData(data.data(), data.size(), u"1", false, 0x409);
    ASSERT_TRUE(group->Reload()) << name;
    ASSERT_FALSE(group->Entries().empty()) << name;
    for (auto& e : group->Entries()) {
      // Only cursors are held to 32 pixels; an icon's width is compared with itself, since icons
      // may come in several sizes.
      EXPECT_EQ(e->width, cursor ? 32 : e->width) << name;
      EXPECT_EQ(e->bitCount, cursor ? 1u : 32u) << name;
    }
    // All files load under the same name "1", so each group gives it up before the next one takes
    // it.
    group->ReleaseName();
  }
  std::vector<uint8_t> bmp = ReadRes("logo.bmp");
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  imagekit::KitImage logo;
  // A DIB starts at the info header, so the 14-byte file header is skipped in both pointer and
  // size. With the 40-byte info header that makes the 54 bytes asserted above.
  ASSERT_TRUE(imagekit::DecodeDib(bmp.data() + 14, bmp.size() - 14, logo));
  EXPECT_EQ(logo.width, 32u);
  EXPECT_EQ(logo.bitCount, 24);
  SetMessageSink(nullptr);
  GetSymbolTable().Reset();
}

}  // namespace
