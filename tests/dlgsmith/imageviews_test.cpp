// The Bitmap Editor and Icon Editor views without their windows: the bytes
// of a bitmap save by origin and destination, and an icon edited through
// the image list (pen, fill, a format made PNG) whose saved .ico icotool
// lists and extracts with the edited pixels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/edit/imageviews.h"
#include "dlgsmith/edit/pixeledit.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

class ImageViews : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
    LanguageInEffect() = 0x409;
    RegisterFileResourceKinds();
    RegisterKindResources();
  }
  void TearDown() override {
    GetDocument().DeleteAll();
    GetSymbolTable().Reset();
  }
};

}  // namespace

TEST_F(ImageViews, BitmapSavesAddOrDropTheFileHeader) {
  DibImage plain;
  plain.CreateBlank(3, 2, 8, false);  // no file header, 256 colour entries
  std::vector<uint8_t> dib = plain.buffer;
  std::vector<uint8_t> toFile = BitmapSaveBytes(plain, true);
  ASSERT_EQ(toFile.size(), dib.size() + 14);
  EXPECT_EQ(toFile[0], 'B');
  EXPECT_EQ(toFile[1], 'M');
  EXPECT_EQ(Get32(toFile, 2), dib.size() + 14);
  EXPECT_EQ(Get32(toFile, 6), 0u);
  EXPECT_EQ(Get32(toFile, 10), 14u + 40 + 4 * 256);
  EXPECT_EQ(std::vector<uint8_t>(toFile.begin() + 14, toFile.end()), dib);
  EXPECT_EQ(BitmapSaveBytes(plain, false), dib);
  // An image that came with its header: the file gets it whole, memory without it.
  DibImage withHeader;
  ASSERT_TRUE(withHeader.Load(toFile, 0));
  EXPECT_TRUE(withHeader.hasFileHeader);
  EXPECT_EQ(BitmapSaveBytes(withHeader, true), toFile);
  EXPECT_EQ(BitmapSaveBytes(withHeader, false), dib);
  // biClrUsed decides the offset when it is set.
  DibImage few;
  few.CreateBlank(2, 2, 24, false);
  std::vector<uint8_t> h = BmpFileHeaderFor(few.buffer.data(), few.buffer.size());
  EXPECT_EQ(Get32(h, 10), 54u);
  // The file form reads back through ImageMagick as the same 3 x 2 image.
  std::string out;
  if (dlgtest::RunTool("identify", {"-version"}, out) != 0 || out.find("ImageMagick") == std::string::npos)
    GTEST_SKIP() << "ImageMagick is not installed";
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("imageviews_bmp")));
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  port::WriteWholeFile(dlgtest::U(dir + "/b.bmp"), std::string(toFile.begin(), toFile.end()));
  ASSERT_EQ(dlgtest::RunTool("identify", {"-format", "%w %h", dir + "/b.bmp"}, out), 0) << out;
  EXPECT_EQ(out, "3 2");
}

TEST_F(ImageViews, IconImageListKeepsEditsUntilTheSave) {
  auto made = std::make_unique<IconGroupResource>();
  ASSERT_TRUE(made->InitFromData(nullptr, 0, u"IDI_APP", true, 0x409));
  IconGroupResource* icon = static_cast<IconGroupResource*>(AddResourceToDocument(std::move(made), false));
  ASSERT_TRUE(icon);
  ASSERT_TRUE(icon->AddBlankImage(32, 32, 32));
  ASSERT_TRUE(icon->AddBlankImage(8, 16, 16));
  ASSERT_EQ(icon->Entries().size(), 2u);
  ImageEntry* big = icon->Entries()[0].get();
  ImageEntry* small = icon->Entries()[1].get();
  IconViewModel view(*icon);
  EXPECT_EQ(view.Mode(), 1);

  // Open the 32 x 32 image: a pen stroke and a fill.
  DibImage image;
  ASSERT_TRUE(image.Load(view.Select(big, nullptr), 1));
  PixelEditor e;
  e.Attach(&image, 1);
  e.SetColour(Rgb(255, 0, 0), 255, false);
  e.BeginStroke(0, 0);
  e.StrokeTo(31, 0);
  e.EndStroke();
  e.SetColour(Rgb(0, 0, 255), 255, false);
  ASSERT_TRUE(e.FloodFill(5, 5));
  // Switching keeps the edit pending; coming back brings it.
  std::vector<uint8_t> edited = image.buffer;
  std::vector<uint8_t> smallData = view.Select(small, &edited);
  EXPECT_TRUE(view.HasPending(big));
  EXPECT_EQ(smallData, small->Data());
  EXPECT_EQ(view.Select(big, nullptr), edited);
  EXPECT_NE(big->Data(), edited);  // not stored before the save

  // The context menu: Remove only with two or more images; Compressed
  // checked for PNG entries.
  auto items = view.MenuItems(big);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(A(items[0].text), "Open this Format");
  EXPECT_EQ(A(items[2].text), "Remove this Format");
  EXPECT_EQ(A(items[4].text), "Compressed");
  EXPECT_FALSE(items[4].checked);
  EXPECT_EQ(view.MenuItems(nullptr).size(), 1u);
  ASSERT_TRUE(view.ToggleCompressed(small));
  EXPECT_TRUE(view.MenuItems(small)[4].checked);

  ASSERT_TRUE(view.Save());
  EXPECT_FALSE(view.HasPending(big));
  EXPECT_EQ(big->Data(), edited);
  std::vector<uint8_t> ico = icon->Memory().Data();

  // Removing: the current image opens the other one first; the last stays.
  ImageEntry* opened = nullptr;
  ASSERT_TRUE(view.Delete(big, &opened));
  EXPECT_EQ(opened, small);
  EXPECT_FALSE(view.Delete(small, &opened));
  EXPECT_EQ(icon->Entries().size(), 1u);

  std::string out;
  if (!dlgtest::HaveTool("icotool")) GTEST_SKIP() << "icotool is not installed";
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("imageviews_ico")));
  dlgtest::RunTool("rm", {"-rf", dir}, out);
  port::CreateFolderPath(dlgtest::U(dir + "/x"));
  port::WriteWholeFile(dlgtest::U(dir + "/a.ico"), std::string(ico.begin(), ico.end()));
  ASSERT_EQ(dlgtest::RunTool("icotool", {"-l", dir + "/a.ico"}, out), 0) << out;
  EXPECT_NE(out.find("--width=32 --height=32 --bit-depth=32"), std::string::npos) << out;
  // The 8-bit image went PNG: icotool lists the stream's own depth.
  EXPECT_NE(out.find("--index=2 --width=16 --height=16"), std::string::npos) << out;
  ASSERT_EQ(dlgtest::RunTool("icotool", {"-x", "-i", "1", "-o", dir + "/x/big.png", dir + "/a.ico"}, out), 0) << out;
  std::string png;
  ASSERT_TRUE(port::ReadWholeFile(dlgtest::U(dir + "/x/big.png"), png));
  imagekit::KitImage kit;
  ASSERT_TRUE(imagekit::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), kit));
  ASSERT_EQ(kit.width, 32u);
  // The top row red, the rest blue (the fill took every other pixel), all opaque.
  for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(imagekit::PixelAt(kit, x, 31) & 0xFFFFFF, 0xFF0000u) << x;
  EXPECT_EQ(imagekit::PixelAt(kit, 5, 5), 0xFF0000FFu);
  EXPECT_EQ(imagekit::PixelAt(kit, 31, 0), 0xFF0000FFu);
}

TEST_F(ImageViews, AddFormatDialogAndProperties) {
  class Boxes : public MessageSink {
   public:
    int Show(std::u16string_view text, std::u16string_view, unsigned) override {
      shown.push_back(A(std::u16string(text)));
      return kIdOk;
    }
    std::vector<std::string> shown;
  } boxes;
  SetMessageSink(&boxes);
  auto made = std::make_unique<IconGroupResource>();
  ASSERT_TRUE(made->InitFromData(nullptr, 0, u"IDI_APP", true, 0x409));
  IconGroupResource* icon = static_cast<IconGroupResource*>(AddResourceToDocument(std::move(made), false));
  ASSERT_TRUE(icon);
  AddFormatChoice choice;  // 32 bits, 48 x 48
  ASSERT_TRUE(AddImageFormat(*icon, choice));
  EXPECT_FALSE(AddImageFormat(*icon, choice));  // the dialog stays open
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "This image format is already present");
  choice.depth = 2;
  choice.size = 4;
  choice.customWidth = 200;
  choice.customHeight = 3;
  ASSERT_TRUE(AddImageFormat(*icon, choice));
  EXPECT_EQ(RememberedAddFormat().customWidth, 200);
  ASSERT_EQ(icon->Entries().size(), 2u);
  EXPECT_EQ(icon->Entries()[1]->width, 128);
  EXPECT_EQ(icon->Entries()[1]->height, 8);
  EXPECT_EQ(A(ElementRowText(*icon->Entries()[0])), "Size: 48x48\r\n" + A(ColourDepthText(32)));
  ASSERT_TRUE(icon->Entries()[1]->ConvertPng());
  EXPECT_EQ(A(ElementRowText(*icon->Entries()[1])).find("PNG-"), std::string("Size: 128x8\r\n").size());

  // A cursor gets 32 x 32 whatever the size choice; hotspots 0..31.
  auto cursorMade = std::make_unique<CursorGroupResource>();
  ASSERT_TRUE(cursorMade->InitFromData(nullptr, 0, u"IDC_PEN", true, 0x409));
  CursorGroupResource* cursor = static_cast<CursorGroupResource*>(AddResourceToDocument(std::move(cursorMade), false));
  ASSERT_TRUE(cursor);
  choice.size = 0;
  ASSERT_TRUE(AddImageFormat(*cursor, choice));
  ImageEntry& pen = *cursor->Entries().back();
  EXPECT_EQ(pen.width, 32);
  EXPECT_TRUE(SetHotspotText(pen, true, u"31"));
  EXPECT_FALSE(SetHotspotText(pen, false, u"32"));
  EXPECT_FALSE(SetHotspotText(pen, false, u"x"));
  EXPECT_EQ(pen.hotspotX, 31);
  EXPECT_EQ(pen.hotspotY, 0);
  EXPECT_EQ(boxes.shown.back(), "Hotspot should be located between 0 and 31");

  // Bitmap Width and Height: integers only; the payload is resized.
  auto bitmapMade = std::make_unique<BitmapResource>();
  ASSERT_TRUE(bitmapMade->InitFromData(nullptr, 0, u"IDB_STRIP", true, 0x409));
  BitmapResource* bitmap = static_cast<BitmapResource*>(AddResourceToDocument(std::move(bitmapMade), false));
  DibImage strip;
  strip.CreateBlank(10, 4, 24, false);
  bitmap->StoreDib(strip.buffer);
  EXPECT_FALSE(SetBitmapSizeText(*bitmap, true, u"12a"));
  EXPECT_FALSE(SetBitmapSizeText(*bitmap, true, u"0"));
  EXPECT_EQ(boxes.shown.back(), "Integer value expected.");
  // A number outside the word is told the range, as a toolbar's size is.
  const size_t told = boxes.shown.size();
  EXPECT_FALSE(SetBitmapSizeText(*bitmap, false, u"100000"));
  EXPECT_FALSE(SetBitmapSizeText(*bitmap, true, u"-3"));
  ASSERT_EQ(boxes.shown.size(), told + 2);
  EXPECT_EQ(boxes.shown.back(), "Enter a whole number from 1 to 65535.");
  EXPECT_EQ(bitmap->GetImageWidth(), 10);
  EXPECT_EQ(bitmap->GetImageHeight(), 4);
  ASSERT_TRUE(SetBitmapSizeText(*bitmap, true, u"17"));
  ASSERT_TRUE(SetBitmapSizeText(*bitmap, false, u"5"));
  EXPECT_EQ(bitmap->GetImageWidth(), 17);
  EXPECT_EQ(bitmap->GetImageHeight(), 5);
  SetMessageSink(nullptr);
}
