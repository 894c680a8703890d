// Fuzzes Dlgsmith's PE resource reader and writer: the input is read as an
// image (its resources go through the factory), the resource directory of
// what was read is laid out, and the resources are written back into the
// input as the target image. Nothing may be read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/peimage.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"
#include "port/fs.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::u16string folder = [] {
    dlg::RegisterFileResourceKinds();
    std::string base = "/tmp/dlgsmith_pe_fuzz_" + std::to_string(getpid());
    port::CreateFolderPath(port::FromUtf8(base));
    return port::FromUtf8(base);
  }();
  std::string_view image(reinterpret_cast<const char*>(data), size);
  dlg::Document& doc = dlg::GetDocument();
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  std::vector<dlg::PeResourceItem> items;
  std::vector<std::u16string> problems;
  if (dlg::ReadPeResources(image, items, problems)) {
    for (const dlg::PeResourceItem& item : items) {
      if (item.offset > size || size - item.offset < item.size) std::abort();
      dlg::LanguageInEffect() = item.language;
      dlg::CreateResourceFromData(data + item.offset, item.size, item.nameText, item.nameNumber, item.type,
                                  item.nameIsString, !item.type.isName);
    }
  }
  dlg::BuildEntryList();
  size_t measured = dlg::BuildResourceDirectory(nullptr, 0, false);
  std::vector<uint8_t> directory(measured);
  if (dlg::BuildResourceDirectory(directory.data(), directory.size(), true) != measured) std::abort();
  dlg::ClearEntryList();
  // Write the resources back into the input.
  std::u16string target = folder + u"/t.dll";
  port::WriteWholeFile(target, image);
  doc.sourcePath = target;
  dlg::WritePeResources(target, false);
  port::RemoveFile(target);
  port::RemoveFile(target + u".1");
  doc.DeleteAll();
  return 0;
}
