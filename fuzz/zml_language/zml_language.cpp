// A ZML language file (.zic) loaded as the compiler loads it; when it loads,
// a small program written in the default vocabulary's spellings is compiled
// with it, so that the keyword table the file built is used too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "port/port.h"
#include "zml/compiler.h"
#include "zml/errors.h"
#include "zmount/zmount_interface.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  // The program compiled with every language file that loads: the default
  // vocabulary's "hello" example without its include.
  std::string source;
  port::ReadWholeFile(port::FromUtf8(ZT_SOURCE_DIR "/examples/hello.zmp"), source);
  size_t include = source.find("<print.zmh>");
  if (include != std::string::npos) source.erase(include, 11);
  port::WriteWholeFile(u"zml_language_program.zmp", source);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "zml_language_" + std::to_string(getpid()) + ".zic";
  if (!port::WriteWholeFile(port::FromUtf8(path), std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  {
    CCompiler compiler;
    if (compiler.LoadLanguageFile(path.c_str())) {
      if (compiler.Compile("zml_language_program.zmp", false))
        zmount_interface_Generate(compiler.Mount());
      compiler.PrintMessages();
    }
  }
  g_zmlErrors.Reset();
  std::remove(path.c_str());
  return 0;
}
