// Fuzzes what the build reads of sources and resource scripts to know their
// inputs: the include lines of both languages, and the list of files the
// resource compiler read that it leaves beside its output. The first byte
// picks the reader, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/inputlist.h"
#include "ide/workspace/build/includescan.h"
#include "port/fs.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const SourceIncludeForms zasm(port::FromUtf8(ZT_SOURCE_DIR "/zasm/language/default.zic"), true);
  static const SourceIncludeForms zml(port::FromUtf8(ZT_SOURCE_DIR "/zml/language/default.zic"), false);
  if (data[0] % 2 == 0) {
    std::u16string text = port::FromSystemCodePage(body);
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find(u'\n', pos);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(pos, end - pos);
      pos = end + 1;
      for (const SourceIncludeForms* forms : {&zasm, &zml}) {
        std::u16string name = forms->IncludedName(line);
        // A name is never empty after its mark, and resolves to a path.
        if (name == u"*") __builtin_trap();
        if (!name.empty() && ResolveIncludedName(u"\\src\\a.zam", u"\\prog\\include\\", name).empty()) __builtin_trap();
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
    static const std::u16string output = port::FullPath(u"build-inputs-scratch.res");
    port::WriteWholeFile(InputListPath(output), body);
    std::vector<std::u16string> inputs;
    if (!ScriptInputs(u"\\src\\app.rc", output, inputs) || inputs.size() > paths.size()) __builtin_trap();
  }
  return 0;
}
