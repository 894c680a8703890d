// The form library's exported parser functions over one parse state.
#include "ide/zfl/zfl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ide/zfl/zfl_parser.h"
#include "port/port.h"

namespace {

CZflParser& Parser() {
  static CZflParser parser;
  return parser;
}
bool g_absolutePaths = false;

std::u16string Wide(const char* text) { return text ? port::FromSystemCodePage(text) : std::u16string(); }

// Prints one message in the tools' format: the texts in GBK, the file name
// in the system code page.
void PrintMessage(const std::u16string& file, const ZflMessage& m) {
  std::u16string line = CZflParser::FormatMessage(u"\x01", m);
  size_t at = line.find(u'\x01');
  port::WriteGbk(stdout, port::ToGbk(line.substr(0, at)));
  port::WriteSystem(stdout, port::ToSystemCodePage(file));
  port::WriteGbk(stdout, port::ToGbk(line.substr(at + 1)));
  std::fflush(stdout);
}

void PrintMessages(const std::u16string& file) {
  for (const ZflMessage& m : Parser().Messages()) PrintMessage(file, m);
}

bool Run(const std::u16string& text, const std::u16string& file, int32_t languageType, int32_t line) {
  Parser().SetAbsolutePaths(g_absolutePaths);
  bool ok = Parser().Parse(text, file, line, languageType);
  if (!ok) PrintMessages(file);
  return ok;
}

}  // namespace

extern "C" {

ZFL_API uint8_t ZFL_CALL ZFDefaultInit(int32_t) {
  Parser().Clear();
  g_absolutePaths = false;
  return 1;
}

ZFL_API void ZFL_CALL ZFSetNoSearchFunction(int32_t) {}

ZFL_API void ZFL_CALL ZFSetAbsolutePathType(int32_t type) { g_absolutePaths = type == 1; }

ZFL_API uint8_t ZFL_CALL ZFParse(const char* path, int32_t) {
  if (!path) return 0;
  std::u16string file = Wide(path);
  std::string bytes;
  if (!port::ReadWholeFile(file, bytes)) {
    Parser().Clear();
    ZflMessage m;
    m.text = u"无法读取界面描述文件";
    PrintMessage(file, m);
    return 0;
  }
  // A form file is GBK on every system.
  return Run(port::FromGbk(bytes), file, 2, 1) ? 1 : 0;
}

ZFL_API uint8_t ZFL_CALL ZFParseString(const char* text, const char* file, int32_t languageType, int32_t line,
                                       int32_t) {
  if (!text) return 0;
  return Run(Wide(text), Wide(file), languageType, line) ? 1 : 0;
}

ZFL_API char* ZFL_CALL ZFGetParseText(void) {
  if (!Parser().Root()) return nullptr;
  std::string text = port::ToSystemCodePage(Parser().CanonicalText());
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

ZFL_API void ZFL_CALL ZFFreeMem(void* memory) { std::free(memory); }

// Node pointers cross the interface as the tree links hold them: the
// address of the node's CTreeNode part.
ZFL_API void* ZFL_CALL ZFGetCodeRootNode(void) { return static_cast<CTreeNode*>(Parser().Root()); }

ZFL_API void ZFL_CALL ZFClear(void) { Parser().Clear(); }

}  // extern "C"
