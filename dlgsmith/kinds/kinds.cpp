#include "dlgsmith/kinds/kinds.h"

#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// A made resource goes into the document; a name already taken by this kind
// and language drops it with the duplicate warning.
void File(std::unique_ptr<Resource> r, uint32_t type, const std::u16string& name) {
  if (!r) {
    LogEntry(kLogWarning, GetUiString(965) + u" (" + TypeDisplayName(ResType::Number(type)) + u", " + name + u")");
    return;
  }
  AddResourceToDocument(std::move(r), false);
}

}  // namespace

void RegisterKindResources() {
  CompleteVirtualKeyTables();
  RegisterResourceCreator(4, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    File(CreateMenuResource(data, size, name, isString, language), 4, name);
  });
  RegisterResourceCreator(9, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    File(CreateAcceleratorTable(data, size, name, isString, language), 9, name);
  });
  RegisterResourceCreator(16, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    File(CreateVersionResource(data, size, name, isString, language), 16, name);
  });
  RegisterResourceCreator(6, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t) {
    // Blocks are named by number; anything else stays generic data.
    if (isString || name.empty() || name[0] < u'0' || name[0] > u'9') throw ReadPastEnd{};
    LoadStringTableBlock(data, size, static_cast<uint32_t>(ParseInt(name)));
  });
}

}  // namespace dlg
