// Parts of the file-system layer that are the same on every system.
#include "port/fs.h"

namespace port {

std::string CutAtCharacter(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t i = 0;
  while (i < maxBytes) {
    size_t len = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + len > maxBytes) break;
    i += len;
  }
  return std::string(text.substr(0, i));
}

bool CreateFolderPath(std::u16string_view path) {
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  // Create every folder from the top down; failures on the way (a drive or
  // the root) are not errors as long as the last folder exists.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
      std::u16string_view part = path.substr(0, i);
      if (!part.empty() && part.back() != u':' && !FolderExists(part)) CreateFolder(part);
    }
  }
  return FolderExists(path);
}

}  // namespace port
