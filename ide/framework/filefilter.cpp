/*
 * Finds the patterns of one filter in a NUL-separated list, takes the extension of the first
 * pattern and appends it to a path whose last component has no dot.
 */
#include "ide/framework/filefilter.h"

namespace zfw {

std::u16string FilterExtension(std::u16string_view filters, unsigned index) {
  if (index == 0) return {};
  // Field 2 * index - 1 (0-based) holds the patterns of filter `index`.
  size_t at = 0;
  // Descriptions and patterns alternate, so index 2 skips three fields and stops at the second
  // filter's patterns.
  for (unsigned field = 0; field < 2 * index - 1; ++field) {
    size_t end = filters.find(u'\0', at);
    if (end == std::u16string_view::npos || end == at) return {};  // the list ends first
    at = end + 1;
  }
  std::u16string_view patterns = filters.substr(at, filters.find(u'\0', at) - at);
  std::u16string_view first = patterns.substr(0, patterns.find(u';'));
  if (first.size() < 3 || first.substr(0, 2) != u"*.") return {};
  std::u16string_view ext = first.substr(1);
  if (ext.find_first_of(u"*?") != std::u16string_view::npos) return {};
  return std::u16string(ext);
}

std::u16string WithFilterExtension(const std::u16string& path, std::u16string_view filters, unsigned index) {
  size_t nameAt = path.find_last_of(u"\\/");
  nameAt = nameAt == std::u16string::npos ? 0 : nameAt + 1;
  // The search starts at nameAt, so a dot in a folder's name does not count as an extension.
  if (nameAt == path.size() || path.find(u'.', nameAt) != std::u16string::npos) return path;
  return path + FilterExtension(filters, index);
}

}  // namespace zfw
