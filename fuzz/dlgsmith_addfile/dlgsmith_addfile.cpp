// Fuzzes what the Add commands take from the user: a file of any content
// offered as a bitmap, icon, cursor, manifest, HTML page or data of a chosen
// type, and the custom-type text. The first byte picks the kind (and, for
// typed data, whether the text is an ordinal); for typed data the text runs
// to the first zero byte. What is filed must be written back; the rest must
// be refused with nothing filed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/shell/newresource.h"
#include "port/port.h"

namespace {

struct QuietSink : dlg::MessageSink {
  int Show(std::u16string_view, std::u16string_view, unsigned) override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  static bool ready = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    dlg::SetMessageSink(&sink);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  ++data;
  --size;
  dlg::Document& doc = dlg::GetDocument();
  doc.kind = dlg::kFileRes;
  doc.open = true;

  std::unique_ptr<dlg::FileResource> resource;
  static const int kinds[] = {dlg::kKindBitmap, dlg::kKindIconGroup, dlg::kKindCursorGroup, dlg::kKindManifest,
                              dlg::kKindHtml};
  if (pick % 7 < 5) {
    resource = dlg::NewFileBackedResource(kinds[pick % 7]);
  } else {
    std::u16string text;
    size_t i = 0;
    for (; i < size && data[i] && text.size() < 64; ++i) text.push_back(static_cast<char16_t>(data[i]));
    resource = dlg::NewResourceOfType(text, pick % 7 == 5);
    if (i < size) ++i;
    data += i;
    size -= i;
    if (!resource) return 0;
  }
  const char* path = "addfile.input";
  if (std::FILE* f = std::fopen(path, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  dlg::AddedResources added = dlg::AddResourceFromFile(std::move(resource), port::FromUtf8(path));
  for (dlg::Resource* r : added.filed) {
    std::vector<dlg::ResourceEntry*> list;
    std::vector<std::unique_ptr<dlg::ResourceEntry>> transient;
    r->CollectEntries(list, transient);
    for (dlg::ResourceEntry* e : list) {
      dlg::BinaryBuffer buffer;
      e->Serialise(buffer);
    }
  }
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  return 0;
}
