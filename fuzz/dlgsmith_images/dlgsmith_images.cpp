// Fuzzes Dlgsmith's image readers: bitmaps (BMP files and RT_BITMAP data,
// with run-length decoding), icon and cursor images (DIBs with masks and
// PNG streams through the image kit), and .ico/.cur file forms read into a
// group. The first byte picks the reader, the rest is the data. What loads
// is written back; the rest must be refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"
#include "fuzz/dlgsmith_kind_input.h"

namespace {

void Write(dlg::ResourceEntry& e) {
  dlg::BinaryBuffer buffer;
  e.Serialise(buffer);
}

void Group(const uint8_t* data, size_t n, bool cursor) {
  std::unique_ptr<dlg::ImageGroupResource> g;
  if (cursor) g = std::make_unique<dlg::CursorGroupResource>();
  else g = std::make_unique<dlg::IconGroupResource>();
  g->InitFromData(data, n, u"1", false, 0x409);
  if (!g->Reload()) return;
  for (auto& e : g->Entries()) {
    Write(*e);
    e->ConvertPng();
  }
  g->OnDataChanged();
  Write(*g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dlgfuzz::StartKindInput(size)) return 0;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  try {
    switch (data[0] % 6) {
      case 0: {  // a bitmap
        dlg::DibImage image;
        if (image.Load(std::vector<uint8_t>(body, body + n), 0)) {
          image.SetWidth(static_cast<uint16_t>(image.width % 64 + 1));
          image.SetHeight(static_cast<uint16_t>(image.height % 64 + 1));
          for (uint32_t y = 0; y < image.height; y += 7) image.GetPixel(image.width - 1u, y);
        }
        auto r = dlg::CreateBitmapResource(body, n, u"1", false, 0x409);
        if (r) Write(*r);
        break;
      }
      case 1:  // an icon image
      case 2: {  // a cursor image
        int mode = data[0] % 6;
        dlg::DibImage image;
        if (image.Load(std::vector<uint8_t>(body, body + n), mode)) image.GetPixel(0, 0);
        if (mode == 1) dlg::CreateIconImage(body, n, 1, 0x409);
        else dlg::CreateCursorImage(body, n, 1, 0x409);
        dlg::ImageEntry entry(1, mode == 2);
        if (dlg::IsValidImageData(body, n, mode)) {
          entry.TakeData(std::vector<uint8_t>(body, body + n));
          if (entry.ConvertPng()) entry.ConvertPng();
          Write(entry);
        }
        dlg::KeepUnclaimedImages();
        break;
      }
      case 3: Group(body, n, false); break;
      case 4: Group(body, n, true); break;
      case 5: {  // the kit alone
        dlg::imagekit::KitImage kit;
        std::vector<uint8_t> png;
        if (dlg::imagekit::DecodePng(body, n, kit) || dlg::imagekit::DecodeDib(body, n, kit))
          dlg::imagekit::EncodePng(kit, png);
        break;
      }
    }
  } catch (const dlg::InvalidFileStructure&) {
  } catch (const dlg::ReadPastEnd&) {
  }
  dlg::ClearImageMaps();
  dlg::GetDocument().DeleteAll();
  return 0;
}
