// Fuzzes Dlgsmith's dialog template reader: every input either becomes a
// form (written back as a template and a script statement) or is refused
// with ReadPastEnd, never read out of bounds.
#include <cstddef>
#include <cstdint>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dlg::GetSymbolTable().Reset();
  try {
    std::unique_ptr<dlg::DialogForm> form = dlg::ReadDialogTemplate(data, size);
    dlg::BinaryBuffer out;
    dlg::WriteDialogTemplate(*form, out);
    std::vector<uint8_t> bytes = out.ToArray();
    // What was written reads again.
    std::unique_ptr<dlg::DialogForm> again = dlg::ReadDialogTemplate(bytes.data(), bytes.size());
    // ...and is written again the same: nothing of a control (its class by
    // atom or by name, its style) is lost or changed on the way.
    dlg::BinaryBuffer twice;
    dlg::WriteDialogTemplate(*again, twice);
    if (twice.ToArray() != bytes) __builtin_trap();
    dlg::TextBuffer script;
    dlg::WriteRcDialog(script, *again, u"IDD_X");
    dlg::WriteDialogCCode(script, *again, 0);
  } catch (const dlg::ReadPastEnd&) {
  }
  return 0;
}
