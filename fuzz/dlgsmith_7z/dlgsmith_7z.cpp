// The 7z reader on arbitrary bytes: no crash, no over-read, no unbounded
// allocation; a failure returns no members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dlgsmith/update/sevenzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<dlg::SevenZipMember> members;
  dlg::SevenZipResult r = dlg::ReadSevenZip(std::string(reinterpret_cast<const char*>(data), size), &members,
                                            8u << 20);
  if (r != dlg::SevenZipResult::kOk && !members.empty()) std::abort();
  return 0;
}
