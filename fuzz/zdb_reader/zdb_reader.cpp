// Fuzz target: the debug-data file (.zdb) reader, then the linking of its
// records with a small section, the copies the watch windows get of the
// variables and their rows (opened up to a budget). Checks on the way that
// the nesting counted before parsing is never less than the depth TinyXML
// builds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/xmlenvelope.h"
#include "ide/debugger/debuginfo.h"
#include "ide/debugger/tracer.h"
#include "ide/debugger/ui/watchrows.h"

namespace {

int TreeDepth(const TiXmlNode* top) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> todo = {{top, 0}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
      if (!c->ToElement()) continue;
      if (depth + 1 > deepest) deepest = depth + 1;
      todo.push_back({c, depth + 1});
    }
  }
  return deepest;
}

void Watch(const zdbg::CVarList& list) {
  zdbg::WatchTree tree(zdbg::CopyWatchList(list));
  std::vector<const zdbg::WatchRow*> opened;
  for (const zdbg::WatchRow& r : tree.Roots()) tree.ExpandAll(r, opened, 2000);
  zdbg::DumpWatchRows(tree.Roots());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int counted = XmlNestingDepth(text.c_str(), kMaxXmlNesting);
  if (counted <= kMaxXmlNesting) {
    TiXmlDocument doc;
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (TreeDepth(&doc) > counted) std::abort();  // the count must bound what TinyXML builds
  }
  zdbg::CDebugDataItemLine model;
  const uint8_t section[] = {'Z', 'D', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x40, 0,
                             3, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x40, 0, 0, 0x20, 0x40, 0};
  model.WalkDebugRecords(section, sizeof section);
  zdbg::ReadDebugDataXmlText(text, model);
  model.MatchesProgram();
  // A file name of the input looked up in another spelling (letter case,
  // "." segments), as a breakpoint's path is.
  if (!model.fileNames.empty()) {
    std::u16string other = u".\\" + model.fileNames.front();
    for (char16_t& c : other)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    model.FindFileIndex(other);
  }
  model.LinkRecords();
  Watch(model.globals);
  model.functions.ForEach([](const zdbg::CFunctionRecord& f) { Watch(f.locals); });
  std::vector<int32_t> dims;
  std::u16string wide(reinterpret_cast<const char16_t*>(data), size / 2);
  zdbg::ParseArrayDimensions(wide, dims);
  return 0;
}
