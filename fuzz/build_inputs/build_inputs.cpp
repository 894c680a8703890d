// Fuzzes what the build reads of sources and resource scripts to know their
// inputs: what a source of either language includes, asked of the
// compilers' own readers through the build's include reader, and the
// list of files the resource compiler read that it leaves beside its
// output. The first byte picks the reader, the rest is the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/inputlist.h"
#include "ide/workspace/build/includescan.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

// A folder of this run's own for the files the readers are given.
const std::string& ScratchFolder() {
  static const std::string folder = "/tmp/build_inputs." + std::to_string(getpid());
  static const bool made = port::CreateFolderPath(port::FromUtf8(folder));
  (void)made;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    // The text as a source of each language, in a folder of this run's own.
    const std::string& folder = ScratchFolder();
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
    // A list written reads back as written, each path once (after one
    // round, which spells a path of bytes that are no UTF-8 the way the
    // tools would have written it); a read that fails appends nothing.
    std::vector<std::u16string> paths{u"kept"};
    if (!ReadInputList(body, paths)) {
      if (paths.size() != 1) __builtin_trap();
      return 0;
    }
    paths.erase(paths.begin());
    for (const std::u16string& p : paths)
      if (p.empty()) __builtin_trap();
    std::vector<std::u16string> written, again, once;
    if (!ReadInputList(InputListText(paths), written)) __builtin_trap();
    for (const std::u16string& p : written) {
      bool seen = false;
      for (const std::u16string& q : once) seen = seen || q == p;
      if (!seen) once.push_back(p);
    }
    if (!ReadInputList(InputListText(written), again) || again != once) __builtin_trap();
    // The build's reading of the list beside an output.
    static const std::u16string output = port::FromUtf8(ScratchFolder() + "/scratch.res");
    port::WriteWholeFile(InputListPath(output), body);
    std::vector<std::u16string> inputs;
    if (!ListedInputs(u"\\src\\app.rc", output, inputs) || inputs.size() > paths.size()) __builtin_trap();
  }
  return 0;
}
