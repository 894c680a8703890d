// Fuzzes the reading of the libraries an object file asks the linker for
// (the build's link decision reads every object of a project): any bytes,
// each answer a path without line breaks, each once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "ide/workspace/build/linkstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::set<std::u16string> seen;
  for (const std::u16string& library : ObjectLibraries(bytes)) {
    if (library.empty() || library.find_first_of(u"\r\n") != std::u16string::npos) std::abort();
    if (!seen.insert(library).second) std::abort();
  }
  return 0;
}
