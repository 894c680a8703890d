#include "dlgsmith/model/stagedfiles.h"

#include <cerrno>
#include <cstdint>

#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// A name beside the path that no file has yet: "NAME.SUFFIX", then
// "NAME.SUFFIX2" and on.
std::u16string FreeNameBeside(const std::u16string& path, std::u16string_view suffix) {
  const std::u16string base = path + u"." + std::u16string(suffix);
  std::u16string candidate = base;
  port::FileFacts facts;
  for (uint32_t n = 2; n < 1000 && port::GetFileFacts(candidate, facts); ++n) candidate = base + FormatUnsigned(n);
  return candidate;
}

bool Injected(SaveStep step, const std::u16string& path) { return SaveStepFails(step, path); }

bool Rename(SaveStep step, const std::u16string& from, const std::u16string& to) {
  return !Injected(step, to) && port::RenamePath(from, to) == port::FsResult::Ok;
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
  return inject && inject(step, port::LinkTarget(port::FullPath(path)));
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
  std::vector<std::function<void()>> undo;
  undo.swap(undo_);
  if (!committed_)
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
}

const StagedFiles::Entry* StagedFiles::Find(const std::u16string& target) const {
  const std::u16string full = port::LinkTarget(port::FullPath(target));
  for (const Entry& e : entries_)
    if (!e.staged.empty() && e.target == full) return &e;
  return nullptr;
}

bool StagedFiles::Staged(const std::u16string& target) const { return Find(target) != nullptr; }

StagedFiles::Entry* StagedFiles::Stage(const std::u16string& given) {
  // Through a symbolic link to the file it leads to: the link stays a link.
  const std::u16string target = port::LinkTarget(port::FullPath(given));
  failed_ = target;
  port::FileFacts facts;
  if (port::GetFileFacts(target, facts) && (facts.isFolder || facts.readOnly)) {
    // The error text of the message tells why.
    errno = facts.isFolder ? EISDIR : EACCES;
    return nullptr;
  }
  for (Entry& e : entries_) {
    if (e.target != target) continue;
    port::RemoveFile(e.staged);
    return &e;
  }
  entries_.push_back({target, FreeNameBeside(target, u"dlgsmith-new"), {}});
  return &entries_.back();
}

std::FILE* StagedFiles::Open(const std::u16string& target) {
  Entry* e = Stage(target);
  if (!e || Injected(SaveStep::Create, e->target)) return nullptr;
  return port::OpenFile(e->staged, "wb");
}

bool StagedFiles::Write(const std::u16string& target, std::string_view bytes) {
  std::FILE* file = Open(target);
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok && !Injected(SaveStep::Write, failed_);
}

bool StagedFiles::Copy(const std::u16string& from, const std::u16string& target) {
  const Entry* source = Find(from);
  const std::u16string read = source ? source->staged : from;
  Entry* e = Stage(target);
  return e && !Injected(SaveStep::Copy, e->target) && port::CopyOneFile(read, e->staged, true) == port::FsResult::Ok;
}

void StagedFiles::MarkFailed(const std::u16string& target) {
  failedPart_ = true;
  failed_ = port::LinkTarget(port::FullPath(target));
}

bool StagedFiles::Commit() {
  if (failedPart_) return false;
  size_t done = 0;
  bool ok = true;
  for (; done < entries_.size(); ++done) {
    Entry& e = entries_[done];
    failed_ = e.target;
    port::FileFacts facts;
    if (port::GetFileFacts(e.target, facts)) {
      // The new content keeps the mode of the file it replaces.
      if (Injected(SaveStep::KeepMode, e.target) || !port::CopyFileMode(e.target, e.staged)) {
        ok = false;
        break;
      }
      e.backup = FreeNameBeside(e.target, u"dlgsmith-old");
      if (!Rename(SaveStep::Backup, e.target, e.backup)) {
        e.backup.clear();
        ok = false;
        break;
      }
    }
    if (!Rename(SaveStep::Place, e.staged, e.target)) {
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
      if (!Remove(SaveStep::RemoveNew, e.target)) {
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
  failed_.clear();
  committed_ = true;
  std::vector<std::function<void()>> actions;
  actions.swap(afterCommit_);
  for (auto& action : actions) action();
  return true;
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
