#include "dlgsmith/model/stagedfiles.h"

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

}  // namespace

StagedFiles::~StagedFiles() {
  for (const Entry& e : entries_)
    if (!e.staged.empty()) port::RemoveFile(e.staged);
}

StagedFiles::Entry* StagedFiles::Stage(const std::u16string& given) {
  const std::u16string target = port::FullPath(given);
  failed_ = target;
  port::FileFacts facts;
  if (port::GetFileFacts(target, facts) && (facts.isFolder || facts.readOnly)) return nullptr;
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
  if (!e) return nullptr;
  return port::OpenFile(e->staged, "wb");
}

bool StagedFiles::Write(const std::u16string& target, std::string_view bytes) {
  std::FILE* file = Open(target);
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return (std::fclose(file) == 0) && ok;
}

bool StagedFiles::Copy(const std::u16string& from, const std::u16string& target) {
  Entry* e = Stage(target);
  return e && port::CopyOneFile(from, e->staged, true) == port::FsResult::Ok;
}

bool StagedFiles::Commit() {
  size_t done = 0;
  bool ok = true;
  for (; done < entries_.size(); ++done) {
    Entry& e = entries_[done];
    failed_ = e.target;
    port::FileFacts facts;
    if (port::GetFileFacts(e.target, facts)) {
      e.backup = FreeNameBeside(e.target, u"dlgsmith-old");
      if (port::RenamePath(e.target, e.backup) != port::FsResult::Ok) {
        e.backup.clear();
        ok = false;
        break;
      }
    }
    if (port::RenamePath(e.staged, e.target) != port::FsResult::Ok) {
      if (!e.backup.empty()) port::RenamePath(e.backup, e.target);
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
      port::RemoveFile(e.target);
      if (!e.backup.empty()) port::RenamePath(e.backup, e.target);
      e.backup.clear();
    }
    return false;
  }
  for (Entry& e : entries_)
    if (!e.backup.empty()) port::RemoveFile(e.backup);
  entries_.clear();
  failed_.clear();
  return true;
}

StagedFiles*& RunningSave() {
  static StagedFiles* running = nullptr;
  return running;
}

std::FILE* OpenSaveOutput(const std::u16string& path) {
  return RunningSave() ? RunningSave()->Open(path) : port::OpenFile(path, "wb");
}

}  // namespace dlg
