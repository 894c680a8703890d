// Fuzzes Dlgsmith's .res reader and the resource factory behind it: every
// input either loads (and is written back) or is refused, never read out of
// bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dlgsmith/editors/core/fileresource.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    dlg::RegisterFileResourceKinds();
    return true;
  }();
  (void)ready;
  dlg::Document& doc = dlg::GetDocument();
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  dlg::LoadResData(std::string_view(reinterpret_cast<const char*>(data), size));
  // Serialise what was loaded, as a .res save would, into memory.
  dlg::BuildEntryList();
  dlg::BinaryBuffer header;
  for (dlg::ResourceEntry* e : doc.entryList) {
    header.Clear();
    dlg::WriteResEntryHeader(*e, 0, header);
  }
  dlg::ClearEntryList();
  doc.DeleteAll();
  return 0;
}
