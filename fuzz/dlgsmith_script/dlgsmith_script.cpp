// Fuzzes Dlgsmith's resource-script reader: comment removal, the
// preprocessor, expressions and every statement. Each input is read as a
// script from a scratch file; it loads or is refused with an error, without
// reading out of bounds, overflowing the stack or looping.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dlgsmith/dialog/core/dialogform.h"
#include "dlgsmith/editors/core/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/script/reader.h"
#include "port/fs.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::u16string path = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    dlg::RegisterDialogKind();
    dlg::SetConversionMode(true);
    return port::FullPath(u"fuzz_input.rc");
  }();
  port::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  dlg::Document& doc = dlg::GetDocument();
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  dlg::ParseRcFile(path);
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  return 0;
}
