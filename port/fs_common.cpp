// Parts of the file-system layer that are the same on every system.
#include "port/fs.h"

#include <string>

#include "port/port.h"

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

std::u16string StagingPath(std::u16string_view path) {
  for (unsigned n = 0;; ++n) {
    std::u16string candidate = std::u16string(path) + u".~zlide";
    if (n > 0)
      for (char c : std::to_string(n)) candidate += static_cast<char16_t>(c);
    FileFacts facts;
    if (!GetFileFacts(candidate, facts)) return candidate;
  }
}

WholeWrite StageFile(std::u16string_view path, std::string_view bytes, StagedFile& staged) {
  staged = StagedFile();
  staged.path = std::u16string(path);
  FileFacts facts;
  staged.existed = GetFileFacts(path, facts);
  if (staged.existed && facts.isFolder) return WholeWrite::IsFolder;
  if (staged.existed && facts.readOnly) return WholeWrite::ReadOnly;
  std::u16string temporary = StagingPath(path);
  if (!WriteWholeFile(temporary, bytes)) {
    RemoveFile(temporary);
    return WholeWrite::NotWritten;
  }
  // The new file takes the old one's access mode (hidden, archive, ...).
  if (staged.existed) CopyFileMode(path, temporary);
  staged.temporary = std::move(temporary);
  return WholeWrite::Ok;
}

WholeWrite PutStagedFile(StagedFile& staged) {
  if (staged.temporary.empty()) return WholeWrite::NotWritten;
  WholeWrite result = WholeWrite::Ok;
  if (ReplaceWithFile(staged.temporary, staged.path) != FsResult::Ok) {
    RemoveFile(staged.temporary);
    result = WholeWrite::NotReplaced;
  }
  staged.temporary.clear();
  return result;
}

void DropStagedFile(StagedFile& staged) {
  if (!staged.temporary.empty()) RemoveFile(staged.temporary);
  staged.temporary.clear();
}

WholeWrite WriteFileWhole(std::u16string_view path, std::string_view bytes) {
  StagedFile staged;
  WholeWrite result = StageFile(path, bytes, staged);
  return result == WholeWrite::Ok ? PutStagedFile(staged) : result;
}

}  // namespace port
