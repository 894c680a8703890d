#include "dlgsmith/model/stagedfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// A name beside the path that no file has yet: "NAME.SUFFIX", then
// "NAME.SUFFIX1" and on, or a short name where those would be longer than a
// name may be (the whole-file write's staging name).
std::u16string FreeNameBeside(const std::u16string& path, std::u16string_view suffix) {
  return port::StagingPath(path, suffix);
}

// The file a save of the path writes: through symbolic links to the file
// they lead to, as the whole-file write does.
std::u16string WrittenTarget(const std::u16string& path) { return port::WrittenFile(port::FullPath(path)); }

// A step fails by Dlgsmith's own injector or by the port layer's, which
// fails the steps of every program's whole-file write alike.
bool Injected(SaveStep step, const std::u16string& path) {
  if (SaveStepFails(step, path)) return true;
  const auto& inject = port::WriteFaultInjector();
  if (!inject) return false;
  switch (step) {
    case SaveStep::Create: return inject(port::WriteStep::Create, path) != port::WriteFault::None;
    case SaveStep::Write: case SaveStep::Copy: return inject(port::WriteStep::Write, path) != port::WriteFault::None;
    case SaveStep::Backup: case SaveStep::Place: return inject(port::WriteStep::Place, path) != port::WriteFault::None;
    default: return false;  // the steps that undo a failed save
  }
}

// The errno value that stands for a fault of the whole-file write or a
// failed file operation, for the messages' reason.
int ErrorCodeOf(port::WriteFault fault) {
  switch (fault) {
    case port::WriteFault::None: return 0;
    case port::WriteFault::DiskFull: return ENOSPC;
    case port::WriteFault::AccessDenied: return EACCES;
    case port::WriteFault::NameTooLong: return ENAMETOOLONG;
    case port::WriteFault::FolderMissing: return ENOENT;
    case port::WriteFault::InUse: return EBUSY;
    case port::WriteFault::NotWhole: case port::WriteFault::Failed: return EIO;
  }
  return EIO;
}

int ErrorCodeOf(port::FsResult result) {
  switch (result) {
    case port::FsResult::Ok: return 0;
    case port::FsResult::NotFound: return ENOENT;
    case port::FsResult::AccessDenied: return EACCES;
    case port::FsResult::InUse: return EBUSY;
    case port::FsResult::AlreadyExists: return EEXIST;
    case port::FsResult::Failed: return EIO;
  }
  return EIO;
}

// Renames; the system's error code of a failure goes to *error.
bool Rename(SaveStep step, const std::u16string& from, const std::u16string& to, int* error = nullptr) {
  if (Injected(step, to)) {
    if (error) *error = 0;
    return false;
  }
  const port::FsResult result = port::RenamePath(from, to);
  if (error) *error = ErrorCodeOf(result);
  return result == port::FsResult::Ok;
}

bool Remove(SaveStep step, const std::u16string& path) {
  return !Injected(step, path) && port::RemoveFile(path) == port::FsResult::Ok;
}

}  // namespace

std::function<bool(SaveStep, const std::u16string&)>& SaveFaultInjector() {
  static std::function<bool(SaveStep, const std::u16string&)> inject;
  return inject;
}

bool SaveStepFails(SaveStep step, const std::u16string& path) {
  const auto& inject = SaveFaultInjector();
  return inject && inject(step, WrittenTarget(path));
}

StagedFiles::~StagedFiles() { Abandon(); }

void StagedFiles::Abandon() {
  for (Entry& e : entries_) {
    if (e.staged.empty()) continue;
    // A staged file that could not be made is not there to be left.
    port::FileFacts facts;
    if (port::GetFileFacts(e.staged, facts) && !Remove(SaveStep::RemoveStaged, e.staged))
      left_.push_back(u"The unused file " + e.staged + u" is left.");
    e.staged.clear();
  }
  // The folders made for the save go with it; one that holds anything else
  // now stays.
  if (!committed_) {
    // The longer path first: a folder before the one that holds it.
    std::stable_sort(madeFolders_.begin(), madeFolders_.end(),
                     [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    for (const std::u16string& folder : madeFolders_) port::RemoveFolder(folder);
  }
  madeFolders_.clear();
  std::vector<std::function<void()>> undo;
  undo.swap(undo_);
  if (!committed_)
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
}

const StagedFiles::Entry* StagedFiles::Find(const std::u16string& target) const {
  const auto it = byTarget_.find(WrittenTarget(target));
  if (it == byTarget_.end() || entries_[it->second].staged.empty()) return nullptr;
  return &entries_[it->second];
}

bool StagedFiles::Staged(const std::u16string& target) const { return Find(target) != nullptr; }

StagedFiles::Entry* StagedFiles::Stage(const std::u16string& given) {
  // Through a symbolic link to the file it leads to: the link stays a link.
  const std::u16string target = WrittenTarget(given);
  failed_ = target;
  port::FileFacts facts;
  if (port::GetFileFacts(target, facts) && (facts.isFolder || facts.readOnly)) {
    // The error text of the message tells why.
    errno = facts.isFolder ? EISDIR : EACCES;
    error_ = errno;
    return nullptr;
  }
  if (const auto it = byTarget_.find(target); it != byTarget_.end()) {
    Entry& e = entries_[it->second];
    port::RemoveFile(e.staged);
    return &e;
  }
  byTarget_.emplace(target, entries_.size());
  entries_.push_back({target, FreeNameBeside(target, u".dlgsmith-new"), {}, false, {}});
  return &entries_.back();
}

std::FILE* StagedFiles::Open(const std::u16string& target) {
  Entry* e = Stage(target);
  if (!e || Injected(SaveStep::Create, e->target)) return nullptr;
  std::FILE* file = port::OpenFile(e->staged, "wb");
  e->streamed = file != nullptr;
  if (!file) error_ = errno;
  // Unbuffered: each write reaches the system and reports its failure. A C
  // library's close can report success after its last flush failed (the
  // Windows runtime does for a file under its buffer size), which would
  // pass a cut file. The writers buffer their own text.
  if (file) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

bool StagedFiles::Write(const std::u16string& target, std::string_view bytes) {
  Entry* e = Stage(target);
  if (!e || Injected(SaveStep::Create, e->target)) return false;
  // Every write, the flush and the close checked, and the file read back.
  e->streamed = false;
  if (port::WriteFault fault = port::WriteFileVerified(e->staged, bytes, false); fault != port::WriteFault::None) {
    error_ = ErrorCodeOf(fault);
    port::RemoveFile(e->staged);
    return false;
  }
  return !Injected(SaveStep::Write, failed_);
}

bool StagedFiles::Copy(const std::u16string& from, const std::u16string& target) {
  const Entry* source = Find(from);
  const std::u16string read = source ? source->staged : from;
  Entry* e = Stage(target);
  if (!e || Injected(SaveStep::Copy, e->target) || port::CopyOneFile(read, e->staged, true) != port::FsResult::Ok)
    return false;
  e->streamed = true;  // the copy reaches the disk at the commit
  return true;
}

bool StagedFiles::MakeFolder(const std::u16string& folder) {
  std::vector<std::u16string> missing;
  port::FileFacts facts;
  for (std::u16string at = port::FullPath(folder); !at.empty() && !port::GetFileFacts(at, facts);) {
    missing.push_back(at);
    const size_t cut = at.find_last_of(u"\\/");
    if (cut == std::u16string::npos || cut == 0) break;
    at.resize(cut);
  }
  const bool made = port::CreateFolderPath(folder);
  for (const std::u16string& f : missing)
    if (port::GetFileFacts(f, facts)) madeFolders_.push_back(f);
  return made;
}

void StagedFiles::MarkFailed(const std::u16string& target) {
  failedPart_ = true;
  failed_ = WrittenTarget(target);
}

namespace {

// Writes the bytes over a file's content in place (all its names see
// them), checked and read back.
bool WriteInPlace(SaveStep step, const std::u16string& path, std::string_view bytes, int* error = nullptr) {
  if (Injected(step, path)) {
    if (error) *error = 0;
    return false;
  }
  const port::WriteFault fault = port::WriteFileVerified(path, bytes, true);
  if (error) *error = ErrorCodeOf(fault);
  return fault == port::WriteFault::None;
}

}  // namespace

bool StagedFiles::Commit() {
  if (failedPart_) return false;
  size_t done = 0;
  bool ok = true;
  // A file its writer streamed is made to reach the disk before any file
  // takes an old one's place: its writes were checked one by one, its flush
  // is checked here.
  for (Entry& e : entries_) {
    if (!e.streamed || e.staged.empty()) continue;
    failed_ = e.target;
    if (port::WriteFault fault = port::FlushWrittenFile(e.staged); fault != port::WriteFault::None) {
      error_ = ErrorCodeOf(fault);
      Abandon();
      return false;
    }
    e.streamed = false;
  }
  for (; done < entries_.size(); ++done) {
    Entry& e = entries_[done];
    failed_ = e.target;
    port::FileFacts facts;
    if (port::GetFileFacts(e.target, facts) && port::FileLinkCount(e.target) > 1) {
      // A file of several names (hard links) is written in place, so that
      // no name is split off: its old content is kept beside it first (read
      // back whole), and given back in place if the write fails.
      std::string now;
      e.backup = FreeNameBeside(e.target, u".dlgsmith-old");
      if (!port::ReadWholeFile(e.staged, now) || !port::ReadWholeFile(e.target, e.oldBytes) ||
          Injected(SaveStep::Backup, e.target) ||
          (error_ = ErrorCodeOf(port::WriteFileVerified(e.backup, e.oldBytes, false))) != 0) {
        port::RemoveFile(e.backup);
        e.backup.clear();
        ok = false;
        break;
      }
      e.inPlace = true;
      if (!WriteInPlace(SaveStep::Place, e.target, now, &error_)) {
        if (WriteInPlace(SaveStep::Restore, e.target, e.oldBytes)) Remove(SaveStep::RemoveBackup, e.backup);
        else left_.push_back(e.target + u" is cut: its old content is in " + e.backup + u".");
        e.backup.clear();
        ok = false;
        break;
      }
      Remove(SaveStep::RemoveStaged, e.staged);
      e.staged.clear();
      continue;
    }
    if (port::GetFileFacts(e.target, facts)) {
      // The new content keeps the mode of the file it replaces.
      if (Injected(SaveStep::KeepMode, e.target) || !port::CopyFileMode(e.target, e.staged)) {
        ok = false;
        break;
      }
      e.backup = FreeNameBeside(e.target, u".dlgsmith-old");
      if (!Rename(SaveStep::Backup, e.target, e.backup, &error_)) {
        e.backup.clear();
        ok = false;
        break;
      }
    }
    if (!Rename(SaveStep::Place, e.staged, e.target, &error_)) {
      if (!e.backup.empty() && !Rename(SaveStep::Restore, e.backup, e.target))
        left_.push_back(e.target + u" is missing: its old content is in " + e.backup + u".");
      e.backup.clear();
      ok = false;
      break;
    }
    e.staged.clear();
  }
  if (!ok) {
    // The files put in place give way to their old content again.
    for (size_t i = 0; i < done; ++i) {
      Entry& e = entries_[i];
      if (e.inPlace) {
        if (!WriteInPlace(SaveStep::Restore, e.target, e.oldBytes))
          left_.push_back(e.target + u" has the new content: its old content is in " + e.backup + u".");
        else if (!Remove(SaveStep::RemoveBackup, e.backup))
          left_.push_back(u"The old content of " + e.target + u" is left in " + e.backup + u".");
      } else if (!Remove(SaveStep::RemoveNew, e.target)) {
        left_.push_back(e.target + u" has the new content" +
                        (e.backup.empty() ? std::u16string(u".") : u": its old content is in " + e.backup + u"."));
      } else if (!e.backup.empty() && !Rename(SaveStep::Restore, e.backup, e.target)) {
        left_.push_back(e.target + u" is missing: its old content is in " + e.backup + u".");
      }
      e.backup.clear();
    }
    Abandon();
    return false;
  }
  for (Entry& e : entries_)
    if (!e.backup.empty() && !Remove(SaveStep::RemoveBackup, e.backup))
      left_.push_back(u"The old content of " + e.target + u" is left in " + e.backup + u".");
  entries_.clear();
  byTarget_.clear();
  failed_.clear();
  committed_ = true;
  std::vector<std::function<void()>> actions;
  actions.swap(afterCommit_);
  for (auto& action : actions) action();
  return true;
}

StagedFiles::StagedFiles() {
  static uint64_t next = 0;
  serial_ = ++next;
}

StagedFiles*& RunningSave() {
  static StagedFiles* running = nullptr;
  return running;
}

std::FILE* OpenSaveOutput(const std::u16string& path) {
  return RunningSave() ? RunningSave()->Open(path) : port::OpenFile(path, "wb");
}

void SaveOutputFailed(const std::u16string& path) {
  if (RunningSave()) RunningSave()->MarkFailed(path);
}

}  // namespace dlg
