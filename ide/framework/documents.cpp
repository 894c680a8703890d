#include "ide/framework/documents.h"

namespace zfw {

namespace {
char16_t Fold(char16_t c) {
  if (c == u'/') return u'\\';
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
}  // namespace

bool SameFilePath(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

size_t OtherDocumentWithPath(const std::vector<std::u16string>& paths, size_t self, const std::u16string& target) {
  if (target.empty()) return static_cast<size_t>(-1);
  for (size_t i = 0; i < paths.size(); ++i)
    if (i != self && SameFilePath(paths[i], target)) return i;
  return static_cast<size_t>(-1);
}

std::u16string SaveAsStartFolder(const std::u16string& path, const std::u16string& fallback) {
  size_t sep = path.find_last_of(u"\\/");
  if (sep == std::u16string::npos) return fallback;
  // "C:\a.zmp" starts in "C:\", not in the drive's current folder.
  if (sep == 0 || (sep == 2 && path[1] == u':')) return path.substr(0, sep + 1);
  return path.substr(0, sep);
}

std::vector<size_t> WindowMenuDocuments(size_t count, size_t active, size_t max) {
  std::vector<size_t> listed;
  for (size_t i = 0; i < count && i < max; ++i) listed.push_back(i);
  if (active < count && active >= max && !listed.empty()) listed.back() = active;
  return listed;
}

}  // namespace zfw
