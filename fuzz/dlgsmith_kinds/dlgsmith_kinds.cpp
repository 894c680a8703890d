// Fuzzes the binary readers of Dlgsmith's menus, accelerator tables, string
// blocks and version information. The first byte picks the reader, the rest
// is the resource data. Whatever loads is written back as binary data and as
// a script statement; the rest must be refused with ReadPastEnd. The
// version reader's bytes are also typed into a version number row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
        // The same bytes typed into a version row: what is taken reads back
        // as the same four numbers; a refusal says why or is a bad form.
        const std::u16string typed(body, body + (n < 64 ? n : 64));
        uint16_t v[4], back[4];
        std::u16string why;
        if (dlg::ParseVersionNumber(typed, v, &why)) {
          if (!why.empty()) std::abort();
          dlg::VersionResource taken;
          if (!dlg::EditVersionNumber(taken, true, typed)) std::abort();
          if (!dlg::ParseVersionNumber(taken.Items()[1].value, back) || std::memcmp(v, back, sizeof v) != 0) std::abort();
        }
        break;
      }
    }
  } catch (const dlg::ReadPastEnd&) {
  }
  dlg::GetDocument().DeleteAll();
  return 0;
}
