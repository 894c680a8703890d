// Fuzzes what the build reads of sources and resource scripts to know their
// inputs: the include lines of both languages and a resource script in any
// encoding with the files it names. The first byte picks the reader, the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/workspace/build/includescan.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const SourceIncludeForms zasm(port::FromUtf8(ZT_SOURCE_DIR "/zasm/language/default.zic"), true);
  static const SourceIncludeForms zml(port::FromUtf8(ZT_SOURCE_DIR "/zml/language/default.zic"), false);
  std::u16string text = DecodeScriptText(body);
  if (data[0] % 2 == 0) {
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
    for (const ScriptInput& in : ScriptInputs(u"\\src\\app.rc", text, u"\\prog\\include\\"))
      if (in.path.empty()) __builtin_trap();
  }
  return 0;
}
