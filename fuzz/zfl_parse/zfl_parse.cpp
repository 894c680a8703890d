// Fuzz target: the form library's parser over arbitrary text. Whatever
// parses must write a canonical text that parses again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/zfl/zfl_parser.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A form file is GBK.
  std::u16string text = port::FromGbk(std::string(reinterpret_cast<const char*>(data), size));
  CZflParser parser;
  parser.SetAbsolutePaths(size > 0 && (data[0] & 1));
  if (!parser.Parse(text, u"D:\\forms\\f.zfl", 1, 2)) return 0;
  std::u16string once = parser.CanonicalText();
  parser.SetAbsolutePaths(false);
  if (!parser.Parse(once, u"D:\\forms\\f.zfl", 1, 2)) std::abort();
  if (parser.CanonicalText() != once) std::abort();
  return 0;
}
