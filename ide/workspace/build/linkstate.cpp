#include "ide/workspace/build/linkstate.h"

#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "ide/workspace/build/toolpaths.h"
#include "port/fs.h"
#include "port/port.h"

std::vector<std::u16string> ObjectLibraries(const std::string& bytes) {
  static const std::string kDirective = "/DEFAULTLIB:\"";
  std::vector<std::u16string> libraries;
  std::unordered_set<std::u16string> seen;
  for (size_t at = bytes.find(kDirective); at != std::string::npos; at = bytes.find(kDirective, at)) {
    at += kDirective.size();
    size_t end = bytes.find('"', at);
    if (end == std::string::npos) break;
    std::string path = bytes.substr(at, end - at);
    at = end + 1;
    // A directive ends at its quote; a name that holds a line break or a
    // zero byte is not one.
    if (path.empty() || path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) continue;
    // Once each as the linker reads the name: two spellings may read alike.
    std::u16string library = port::FromSystemCodePage(path);
    if (seen.insert(library).second) libraries.push_back(std::move(library));
  }
  return libraries;
}

namespace {

// FNV-1a over the UTF-16 units.
struct Digest {
  uint64_t h = 1469598103934665603ULL;
  void Add(const std::u16string& text) {
    for (char16_t c : text) {
      h = (h ^ static_cast<uint8_t>(c & 0xFF)) * 1099511628211ULL;
      h = (h ^ static_cast<uint8_t>(c >> 8)) * 1099511628211ULL;
    }
    // A separator that no path holds keeps "ab"+"c" apart from "a"+"bc".
    h = (h ^ 0xFFu) * 1099511628211ULL;
  }
  void AddFile(const std::u16string& path) {
    Add(path);
    Add(FileVersionText(path));
  }
};

}  // namespace

namespace {

std::u16string DigestText(const Digest& d) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.h));
  return port::FromUtf8(text);
}

}  // namespace

std::u16string ToolStateText(const std::vector<std::u16string>& files) {
  Digest d;
  for (const std::u16string& path : files) d.AddFile(path);
  return DigestText(d);
}

std::u16string FilesStateText(const std::vector<std::pair<std::u16string, std::u16string>>& files) {
  Digest d;
  for (const auto& [path, version] : files) {
    d.Add(path);
    d.Add(version);
  }
  return DigestText(d);
}

std::u16string LinkStateText(const LinkState& state) {
  Digest d;
  d.Add(port::FromUtf8(std::to_string(state.programType) + " " + std::to_string(state.subsystem)));
  // The linker's own version too: another linker links again.
  d.AddFile(state.linker);
  d.Add(state.target);
  std::vector<std::u16string> libraries;
  std::unordered_set<std::u16string> seenLibraries;
  for (const auto* list : {&state.objects, &state.resources, &state.defFiles}) {
    d.Add(u"|");
    for (const std::u16string& path : *list) {
      d.AddFile(path);
      if (list != &state.objects) continue;
      std::string bytes;
      if (!port::ReadWholeFile(path, bytes)) continue;
      for (std::u16string& library : ObjectLibraries(bytes))
        if (seenLibraries.insert(library).second) libraries.push_back(std::move(library));
    }
  }
  d.Add(u"|");
  for (const std::u16string& library : libraries) d.AddFile(library);
  return DigestText(d);
}
