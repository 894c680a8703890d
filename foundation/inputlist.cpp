/*
 * Turns the paths a tool read into line-based text and back; the writer leaves out whatever would
 * break the one-path-a-line form that the reader checks.
 */
#include "foundation/inputlist.h"

#include <set>

#include "port/port.h"

std::u16string InputListPath(const std::u16string& outputPath) { return outputPath + u".inputs"; }

std::string InputListText(const std::vector<std::u16string>& paths) {
  std::string text;
  std::set<std::u16string> seen;
  for (const std::u16string& path : paths) {
    // The length 2 keeps the NUL in the search set; a plain literal would end before it.
    if (path.empty() || path.find_first_of(std::u16string(u"\n\0", 2)) != std::u16string::npos) continue;
    if (!seen.insert(path).second) continue;
    text += port::ToUtf8(path);
    text += '\n';
  }
  return text;
}

bool ReadInputList(std::string_view text, std::vector<std::u16string>& paths) {
  if (!text.empty() && text.back() != '\n') return false;
  if (text.find('\0') != std::string_view::npos) return false;
  std::vector<std::u16string> read;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The check on the last character guarantees that end is found.
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty()) read.push_back(port::FromUtf8(line));
  }
  paths.insert(paths.end(), read.begin(), read.end());
  return true;
}
