// Fuzz target: the debug-data file (.zdb) reader, then the linking of its
// records with a small section.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/debuginfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zdbg::CDebugDataItemLine model;
  const uint8_t section[] = {'Z', 'D', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x40, 0,
                             3, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0, 0, 0x20, 0x40, 0};
  model.WalkDebugRecords(section, sizeof section);
  zdbg::ReadDebugDataXmlText(std::string(reinterpret_cast<const char*>(data), size), model);
  model.LinkRecords();
  std::vector<int32_t> dims;
  std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
  zdbg::ParseArrayDimensions(text, dims);
  return 0;
}
