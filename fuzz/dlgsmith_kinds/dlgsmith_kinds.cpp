// Fuzzes the binary readers of Dlgsmith's menus, accelerator tables, string
// blocks and version information. The first byte picks the reader, the rest
// is the resource data. Whatever loads is written back as binary data and as
// a script statement; the rest must be refused with ReadPastEnd.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"
#include "fuzz/dlgsmith_kind_input.h"

namespace {

void WriteBoth(dlg::Resource& r) {
  dlg::BinaryBuffer buffer;
  r.Serialise(buffer);
  dlg::TextBuffer text;
  r.WriteScript(text);
  r.WriteCCode(text, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!dlgfuzz::StartKindInput(size)) return 0;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  try {
    switch (data[0] % 4) {
      case 0: {
        auto menu = dlg::CreateMenuResource(body, n, u"1", false, 0x409);
        if (menu) WriteBoth(*menu);
        break;
      }
      case 1: {
        auto table = dlg::CreateAcceleratorTable(body, n, u"1", false, 0x409);
        if (table) WriteBoth(*table);
        break;
      }
      case 2: {
        dlg::StringTable* table = dlg::LoadStringTableBlock(body, n, 1 + (data[0] >> 2) * 16);
        if (table) {
          WriteBoth(*table);
          for (auto& block : table->BuildBlocks()) {
            dlg::BinaryBuffer buffer;
            block->Serialise(buffer);
          }
        }
        break;
      }
      case 3: {
        auto version = dlg::CreateVersionResource(body, n, u"1", false, 0x409);
        if (version) WriteBoth(*version);
        break;
      }
    }
  } catch (const dlg::ReadPastEnd&) {
  }
  dlg::GetDocument().DeleteAll();
  return 0;
}
