// Fuzzes Dlgsmith's .res reader and the resource factory behind it, with
// every kind registered: each input either loads or is refused, never read
// out of bounds. What loaded goes through the final steps of a load
// (pictures linked to their images, dialogs to their menus), is written
// back as .res entries and as a script, and the document is closed, so that
// the kinds' links, names and shared symbol entries are exercised in the
// order a real session deletes them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    dlg::RegisterDialogKind();
    dlg::SetConversionMode(true);
    return std::fopen("/dev/null", "wb");
  }();
  dlg::Document& doc = dlg::GetDocument();
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  dlg::ClearImageMaps();
  dlg::LoadResData(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& step : dlg::GetDocumentHooks().finishLoadSteps)
    if (step) step();
  // Serialise what was loaded, as a .res save would.
  dlg::BuildEntryList();
  dlg::BinaryBuffer header;
  doc.resMode = true;
  for (dlg::ResourceEntry* e : doc.entryList) {
    header.Clear();
    dlg::WriteResEntryHeader(*e, 0, header);
    if (sink) dlg::WriteResEntry(*e, sink, true);
  }
  doc.resMode = false;
  dlg::ClearEntryList();
  // The script of it (a preview writes no payload files).
  dlg::TextBuffer script;
  dlg::WriteRcScript(script, true);
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  return 0;
}
