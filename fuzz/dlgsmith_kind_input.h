// What the fuzz targets of Dlgsmith's resource-kind readers
// (dlgsmith_images, dlgsmith_kinds) share: the kinds registered once, and
// every input read into an empty document with an empty symbol table. The
// first byte of an input picks the reader, the rest is the data.
#pragma once

#include <cstddef>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/resource.h"

namespace dlgfuzz {

// Readies the kinds and empties the document for one input of `size`
// bytes; false when it is empty (no reader byte).
inline bool StartKindInput(size_t size) {
  static bool ready = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    return true;
  }();
  (void)ready;
  if (size < 1) return false;
  dlg::GetDocument().DeleteAll();
  dlg::GetSymbolTable().Reset();
  return true;
}

}  // namespace dlgfuzz
