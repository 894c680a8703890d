// A whole ZML compile in process, as ZML.exe runs it: the input is the source
// file, compiled with each shipped vocabulary (default.zic with debug data,
// english.zic without, so that both ways of freeing generated functions run);
// a compile that succeeds is generated and writes its debug data (when asked)
// and object file. The program folder is the source tree's zml/, so
// that system includes (".include <*windows.zmh>") resolve.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "port/port.h"
#include "zml/compiler.h"
#include "zml/errors.h"
#include "zmount/zmount_interface.h"

namespace {

const std::u16string& ProgramFolder() {
  static const std::u16string folder = port::FromUtf8(ZT_SOURCE_DIR "/zml");
  return folder;
}

void CompileWith(const char* language, const std::string& source, const std::string& stem, bool debug) {
  CCompiler compiler;
  compiler.SetProgramFolder(&ProgramFolder());
  if (!compiler.LoadLanguageFile(language)) std::abort();  // a shipped vocabulary must load
  if (!compiler.Compile(source.c_str(), debug)) {
    compiler.PrintMessages();
    g_zmlErrors.Reset();
    return;
  }
  CMountContext* mount = compiler.Mount();
  if (zmount_interface_Generate(mount)) {
    std::string zdb = stem + ".zdb", object = stem + ".obj";
    if (debug) zmount_interface_OutPutDebugData(mount, source.c_str(), zdb.c_str());
    zmount_interface_OutPut(mount, object.c_str());
    std::remove(zdb.c_str());
    std::remove(object.c_str());
  }
  compiler.PrintMessages();
  g_zmlErrors.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages go to standard output; the fuzzer reports on standard error.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  // The examples' own header, for the seeds that include it.
  std::string header;
  if (port::ReadWholeFile(port::FromUtf8(ZT_SOURCE_DIR "/examples/print.zmh"), header))
    port::WriteWholeFile(u"print.zmh", header);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One scratch name per process: parallel fuzzing jobs share the folder.
  static const std::string stem = "zml_compile_" + std::to_string(getpid());
  const std::string source = stem + ".zmp";
  if (!port::WriteWholeFile(port::FromUtf8(source), std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  CompileWith(ZT_SOURCE_DIR "/zml/language/default.zic", source, stem, true);
  CompileWith(ZT_SOURCE_DIR "/zml/language/english.zic", source, stem, false);
  std::remove(source.c_str());
  return 0;
}
