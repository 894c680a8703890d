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

std::function<WriteFault(WriteStep, std::u16string_view)>& WriteFaultInjector() {
  static std::function<WriteFault(WriteStep, std::u16string_view)> inject;
  return inject;
}

namespace {

// The longest name of one file or folder (Windows: UTF-16 units; Linux:
// bytes of the UTF-8 form) and the longest full path Windows opens without
// its long-path form; the same limits are kept on every system, so that a
// name chosen here fits on both.
constexpr size_t kNameLimit = 255;
constexpr size_t kPathLimit = 259;

bool NameFits(std::u16string_view name, std::u16string_view folder) {
  return name.size() <= kNameLimit && ToUtf8(name).size() <= kNameLimit &&
         folder.size() + 1 + name.size() <= kPathLimit;
}

// Whether the last name of a path fits the limits where it stands.
bool NameFitsAt(std::u16string_view path) {
  size_t sep = path.find_last_of(u"\\/");
  std::u16string_view folder = sep == std::u16string_view::npos ? std::u16string_view(u".") : path.substr(0, sep + 1);
  std::u16string_view name = sep == std::u16string_view::npos ? path : path.substr(sep + 1);
  return NameFits(name, FullPath(folder));
}

std::u16string Digits(unsigned n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
  return out;
}

bool Taken(const std::u16string& path) {
  FileFacts facts;
  return GetFileFacts(path, facts);
}

}  // namespace

FsResult RenamePath(std::u16string_view from, std::u16string_view to) {
  // A new spelling of the file's own name (the file system says it is the
  // same file): the name moves to a temporary one first, so that the
  // rename cannot be taken for a rename of the name to itself; the file
  // gets its old name back when the second step fails.
  if (from != to && SameFile(from, to)) {
    std::u16string temporary = StagingPath(from, u".~ren");
    FsResult r = RenameOnce(from, temporary);
    if (r != FsResult::Ok) return r;
    r = RenameOnce(temporary, to);
    if (r != FsResult::Ok) RenameOnce(temporary, from);
    return r;
  }
  return RenameOnce(from, to);
}

std::u16string StagingPath(std::u16string_view path, std::u16string_view suffix) {
  size_t sep = path.find_last_of(u"\\/");
  std::u16string folder(sep == std::u16string_view::npos ? std::u16string_view() : path.substr(0, sep + 1));
  std::u16string name(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
  std::u16string fullFolder = FullPath(folder.empty() ? u"." : std::u16string_view(folder));
  // "<name><suffix>" while it fits; then a short name no longer than the
  // file's own (so that it fits wherever that name fits): "~1", "~2", ...,
  // or, beside a one-letter name, a letter of its own.
  const std::u16string longForm = name + std::u16string(suffix);
  for (unsigned n = 0; n < 1000; ++n) {
    std::u16string candidate = n ? longForm + Digits(n) : longForm;
    if (!NameFits(candidate, fullFolder)) break;
    if (!Taken(folder + candidate)) return folder + candidate;
  }
  static const char16_t kLetters[] = u"~0123456789abcdefghijklmnopqrstuvwxyz";
  for (unsigned n = 1; n < 100000; ++n) {
    std::u16string candidate = u"~" + Digits(n);
    if (candidate.size() > name.size()) {
      if (n - 1 >= sizeof kLetters / sizeof kLetters[0] - 1) break;
      candidate = std::u16string(1, kLetters[n - 1]);
    }
    if (!SameFileName(candidate, name) && !Taken(folder + candidate)) return folder + candidate;
  }
  return longForm;
}

namespace {

WriteFault Injected(WriteStep step, std::u16string_view file) {
  const auto& inject = WriteFaultInjector();
  return inject ? inject(step, file) : WriteFault::None;
}

WholeWrite Fail(StagedFile& staged, WriteFault fault, std::u16string_view file, WholeWrite result) {
  staged.fault = fault;
  staged.faultFile = std::u16string(file);
  return result;
}

WriteFault FromFsResult(FsResult r) {
  switch (r) {
    case FsResult::Ok: return WriteFault::None;
    case FsResult::NotFound: return WriteFault::FolderMissing;
    case FsResult::AccessDenied: return WriteFault::AccessDenied;
    case FsResult::InUse: return WriteFault::InUse;
    default: return WriteFault::Failed;
  }
}

}  // namespace

WriteFault WriteFileVerified(std::u16string_view path, std::string_view bytes, bool inPlace) {
  WriteFault fault = WriteFileChecked(path, bytes, inPlace);
  if (fault != WriteFault::None) return fault;
  std::string back;
  if (!ReadWholeFile(path, back) || back != bytes) return WriteFault::NotWhole;
  return WriteFault::None;
}

WholeWrite StageFile(std::u16string_view path, std::string_view bytes, StagedFile& staged) {
  staged = StagedFile();
  staged.path = std::u16string(path);
  staged.target = WrittenFile(path);
  staged.bytes = std::string(bytes);
  FileFacts facts;
  staged.existed = GetFileFacts(staged.target, facts);
  if (staged.existed && facts.isFolder) return Fail(staged, WriteFault::AccessDenied, staged.target, WholeWrite::IsFolder);
  if (staged.existed && facts.readOnly) return Fail(staged, WriteFault::AccessDenied, staged.target, WholeWrite::ReadOnly);
  // A file of several names (hard links) is not replaced, which would split
  // its names (the others would keep the old text): it is written in place.
  // A copy of its old content goes beside it first, read back whole, so
  // that a fault while writing in place can give the content back, and a
  // crash leaves the old text on disk.
  staged.inPlace = staged.existed && FileLinkCount(staged.target) > 1;
  if (staged.inPlace && !ReadWholeFile(staged.target, staged.oldBytes))
    return Fail(staged, WriteFault::AccessDenied, staged.target, WholeWrite::NotWritten);
  std::u16string temporary = StagingPath(staged.target);
  WriteFault fault = WriteFileVerified(temporary, staged.inPlace ? staged.oldBytes : staged.bytes, false);
  if (fault != WriteFault::None) {
    RemoveFile(temporary);
    // A staging name that cannot be made although the file's own name is
    // there is refused for the file's folder: say so of the file.
    return Fail(staged, fault, staged.target, WholeWrite::NotWritten);
  }
  // The new file takes the old one's access mode (hidden, archive, ...).
  if (staged.existed && !staged.inPlace) CopyFileMode(staged.target, temporary);
  staged.temporary = std::move(temporary);
  return WholeWrite::Ok;
}

WholeWrite PutStagedFile(StagedFile& staged) {
  if (staged.temporary.empty()) return WholeWrite::NotWritten;
  WholeWrite result = WholeWrite::Ok;
  if (staged.inPlace) {
    WriteFault fault = WriteFileVerified(staged.target, staged.bytes, true);
    if (fault != WriteFault::None) {
      Fail(staged, fault, staged.target, WholeWrite::NotReplaced);
      // The old content goes back in place (it needs no more room than it
      // had); the safety copy stays only when even that fails.
      if (WriteFileVerified(staged.target, staged.oldBytes, true) != WriteFault::None) {
        staged.safetyCopy = staged.temporary;
        staged.temporary.clear();
        return WholeWrite::NotReplaced;
      }
      result = WholeWrite::NotReplaced;
    }
    RemoveFile(staged.temporary);
  } else {
    WriteFault fault = Injected(WriteStep::Place, staged.target);
    if (fault == WriteFault::None) fault = FromFsResult(ReplaceWithFile(staged.temporary, staged.target));
    if (fault == WriteFault::Failed && !NameFitsAt(staged.target)) fault = WriteFault::NameTooLong;
    if (fault != WriteFault::None) {
      RemoveFile(staged.temporary);
      result = Fail(staged, fault, staged.target, WholeWrite::NotReplaced);
    }
  }
  staged.temporary.clear();
  return result;
}

void DropStagedFile(StagedFile& staged) {
  if (!staged.temporary.empty()) RemoveFile(staged.temporary);
  staged.temporary.clear();
}

WholeWrite WriteFileWhole(std::u16string_view path, std::string_view bytes, WriteFault* fault,
                          std::u16string* faultFile) {
  StagedFile staged;
  WholeWrite result = StageFile(path, bytes, staged);
  if (result == WholeWrite::Ok) result = PutStagedFile(staged);
  if (fault) *fault = staged.fault;
  if (faultFile) *faultFile = staged.faultFile;
  return result;
}

bool FolderLeadsBackUp(std::u16string_view folder) {
  FileIdentity id;
  if (!GetFileIdentity(folder, id)) return true;
  std::u16string path(folder);
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  auto is = [&](const std::u16string& above) {
    FileIdentity other;
    return GetFileIdentity(above, other) && other == id;
  };
  for (;;) {
    size_t sep = path.find_last_of(u"\\/");
    // The root: "\\" or "/" alone, or a drive's "X:\\" (a bare "X:" names
    // the drive's current folder, not its root).
    if (sep == std::u16string::npos || (sep == 1 && (path[0] == u'\\' || path[0] == u'/'))) return false;
    if (sep == 0 || (sep == 2 && path[1] == u':')) return is(path.substr(0, sep + 1));
    path.resize(sep);
    if (is(path)) return true;
  }
}

}  // namespace port
