// Fuzzes Dlgsmith's writers against its readers over each field's domain:
// the input's first four bytes seed a document drawn by the domain
// generator of the tests (tests/dlgsmith/domain_gen.h), the fifth picks the
// draw that both compilers read; the document is saved by every road and
// read back. Any road that brings back something else, or refuses without
// naming a resource, ends the run with what differed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "tests/dlgsmith/domain_gen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string folder = [] {
    dlg::InitializeDlgsmith();
    dlg::SetConversionMode(true);
    dlg::GetSettings().includePaths = {port::FromUtf8(std::string(ZT_SOURCE_DIR) + "/dlgsmith/include")};
    return port::FullPath(u"domain_fuzz");
  }();
  uint32_t seed = 0;
  for (size_t i = 0; i < 4 && i < size; ++i) seed |= static_cast<uint32_t>(data[i]) << (8 * i);
  domaingen::Options options;
  options.compilers = size > 4 && (data[4] & 1);
  const domaingen::Generated document = domaingen::Generate(seed, options);
  const std::string found = domaingen::CheckRoads(document, folder, false);
  dlg::GetShellLog().Clear();
  if (!found.empty()) {
    std::fprintf(stderr, "seed %u:\n%s", static_cast<unsigned>(seed), found.c_str());
    std::abort();
  }
  return 0;
}
