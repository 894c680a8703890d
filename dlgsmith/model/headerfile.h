// The resource header as the user keeps it: the text read with the script,
// and the definitions the document took from it. Written back, the header
// keeps every line the document did not change (definitions the program's
// code uses, _APS_ values, comments, guards); a definition whose value the
// document changed gets the new value, one the document removed goes, and
// new symbols are added after the last definition.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dlg {

struct HeaderMemory {
  bool valid = false;
  std::u16string path;   // full path of the header read
  std::string bytes;     // as read
  std::u16string text;   // decoded
  // Names the header defines that were document symbols after the load,
  // with their values then.
  std::map<std::u16string, int32_t> symbols;
};

HeaderMemory& GetHeaderMemory();

// The names the header text defines (object-like #define), in order.
std::vector<std::u16string> HeaderDefinitionNames(const std::u16string& text);

// The header text with the document's symbols (name, value, sorted as the
// header writer writes them) merged in; loaded: HeaderMemory::symbols.
std::u16string MergeHeader(const std::u16string& text, const std::map<std::u16string, int32_t>& loaded,
                           const std::vector<std::pair<std::u16string, int32_t>>& symbols);

// Whether a script written with the remembered header must define
// IDC_STATIC itself (the header does not name it).
bool HeaderLacksIdcStatic();

}  // namespace dlg
