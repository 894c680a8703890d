// The update key and signature readers on arbitrary bytes: the first byte
// chooses the reader; an accepted input always gives 64 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dlgsmith/update/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string out;
  bool ok = data[0] & 1 ? dlg::ParseUpdateKey(rest, &out) : dlg::ParseUpdateSignature(rest, &out);
  if (ok && out.size() != 64) std::abort();
  return 0;
}
