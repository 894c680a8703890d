// Fuzzes how a code document reads a file's bytes: the encoding rule, the
// decoding into the editing component's UTF-8, and the promise that a text
// read exactly is written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/framework/textencoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  zfw::DecodedText d = zfw::DecodeText(bytes);
  // The component always gets well-formed UTF-8 unless the bytes were kept
  // as they are (a UTF-8 file, which is well-formed by the rule).
  if (!zfw::IsValidUtf8(d.utf8) && d.encoding == zfw::TextEncoding::kUtf8) std::abort();
  std::string again;
  bool written = zfw::EncodeText(d.utf8, d.encoding, again);
  if (d.exact && (!written || again != bytes)) std::abort();
  // UTF-8 files can always be written.
  if (d.encoding != zfw::TextEncoding::kCodePage && !written) std::abort();
  return 0;
}
