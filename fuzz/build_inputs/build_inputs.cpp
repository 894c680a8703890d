// Fuzzes what the build reads of sources and resource scripts to know their
// inputs: what a source of either language includes, asked of the
// compilers' own readers through the build's include reader, and a
// resource script in any encoding with the files it names. The first byte
// picks the reader, the rest is the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/workspace/build/includescan.h"
#include "port/fs.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    // The text as a source of each language, in a folder of this run's own.
    static const std::string folder = "/tmp/build_inputs." + std::to_string(getpid());
    static const bool made = port::CreateFolderPath(port::FromUtf8(folder));
    (void)made;
    static SourceIncludeReader& zasm =
        SourceIncludeReader::For(port::FromUtf8(ZT_SOURCE_DIR "/zasm/language/default.zic"), true);
    static SourceIncludeReader& zml =
        SourceIncludeReader::For(port::FromUtf8(ZT_SOURCE_DIR "/zml/language/default.zic"), false);
    for (bool assembler : {true, false}) {
      std::u16string source = port::FromUtf8(folder + (assembler ? "/a.zam" : "/a.zmp"));
      if (!port::WriteWholeFile(source, body)) return 0;
      std::vector<std::u16string> includes;
      (assembler ? zasm : zml).ReadIncludes(source, port::FromUtf8(folder + "/prog/zml.exe"), includes);
      // Every include resolves to a path, each once.
      for (size_t i = 0; i < includes.size(); ++i) {
        if (includes[i].empty()) __builtin_trap();
        for (size_t j = 0; j < i; ++j)
          if (includes[i] == includes[j]) __builtin_trap();
      }
    }
  } else {
    for (const ScriptInput& in : ScriptInputs(u"\\src\\app.rc", DecodeScriptText(body), u"\\prog\\include\\"))
      if (in.path.empty()) __builtin_trap();
  }
  return 0;
}
