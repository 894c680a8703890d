// The output files of one save, each written beside its target first and
// put in place only when every one of them was written whole: a save that
// fails on the way (a full disk, a character the encoding cannot hold, a
// file that cannot be created) leaves every target as it was. A target that
// is a symbolic link is written through it (the link stays, the file it
// leads to gets the content), a file of several names (hard links) is
// written in place so that every name shows the new content, and a
// replaced file keeps its mode. Staged files are written as the port
// layer's whole-file write writes them: every write checked, read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dlg {

// The steps of a save that touch the disk, in the order they run.
enum class SaveStep {
  Create,        // a staged file is made
  Write,         // bytes go into a staged file (and it is closed)
  Copy,          // a file is copied to its staged file
  KeepMode,      // the target's mode goes to its staged file
  Backup,        // the target is renamed to its backup
  Place,         // the staged file is renamed to the target
  Restore,       // a failed save renames a backup back to its target
  RemoveNew,     // a failed save removes a file it had put in place
  RemoveBackup,  // a save that went through removes a backup
  RemoveStaged,  // a staged file that was not put in place is removed
};

// Tests make a step fail: called before each step with the file it
// concerns; true makes the step fail as the disk would.
std::function<bool(SaveStep, const std::u16string&)>& SaveFaultInjector();
// Whether the injector fails the step (false when none is set).
bool SaveStepFails(SaveStep step, const std::u16string& path);

class StagedFiles {
 public:
  StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Removes the staged files that were not put in place (see Abandon).
  ~StagedFiles();

  // A new file beside the target, open for binary writing (the caller
  // closes it); null when it cannot be made or the target is read-only or a
  // folder. Staging a target again starts its file anew.
  std::FILE* Open(const std::u16string& target);
  // The bytes as the whole new content of the target.
  bool Write(const std::u16string& target, std::string_view bytes);
  // A copy of a file as the new content of the target (of its staged new
  // content when this save stages the file too).
  bool Copy(const std::u16string& from, const std::u16string& target);
  // Makes a folder for targets, and every missing folder above it: a save
  // that does not put its files in place removes those it made (the ones
  // left empty). false when the folder is not there afterwards.
  bool MakeFolder(const std::u16string& folder);
  // The targets staged so far, in the order they were first staged, with
  // the staged file that holds each one's new content (empty once it is
  // put in place or dropped).
  size_t Count() const { return entries_.size(); }
  const std::u16string& TargetAt(size_t i) const { return entries_[i].target; }
  const std::u16string& StagedAt(size_t i) const { return entries_[i].staged; }
  // A part of the save failed (a writer that had its file from Open):
  // the save must not be committed.
  void MarkFailed(const std::u16string& target);
  bool Failed() const { return failedPart_; }

  // Runs when Commit has put every file in place (a writer whose document
  // state follows its file, such as held edits that become the file's).
  void AfterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }
  // Runs, latest first, when the save ends without putting its files in
  // place (Abandon before a Commit that went through): a writer that changed
  // the document's state for its file takes the change back.
  void IfNotCommitted(std::function<void()> action) { undo_.push_back(std::move(action)); }
  // Whether a file is staged for the target: its new content is in the
  // staged file, which Copy reads in its place.
  bool Staged(const std::u16string& target) const;

  // Puts every staged file in place of its target. On a failure the
  // targets already replaced get their old content back; false.
  bool Commit();
  // Removes the staged files that were not put in place.
  void Abandon();
  // The target that the last failed operation concerned.
  const std::u16string& FailedTarget() const { return failed_; }
  // The system's error code (an errno value) of the last failed write,
  // copy or placing of a file; 0 when unknown (a step failed by a test).
  int FailedError() const { return error_; }
  // What the save left on disk that it did not mean to (a backup it could
  // not remove, old content it could not put back), one sentence each,
  // saying where: empty when it left nothing.
  const std::vector<std::u16string>& LeftBehind() const { return left_; }

  // A number no other save of the program run has: what a writer keeps
  // for the length of one save is known by it.
  uint64_t Serial() const { return serial_; }

 private:
  uint64_t serial_;
  struct Entry {
    std::u16string target, staged, backup;
    bool inPlace = false;  // written in place (a file of several names)
    bool streamed = false; // written through Open's stream: flushed to the disk at the commit
    std::string oldBytes;  // its old content then
  };
  Entry* Stage(const std::u16string& target);
  std::vector<Entry> entries_;
  // Where each target's entry is in entries_: a save of many files finds
  // a file's entry without looking at every other one.
  std::unordered_map<std::u16string, size_t> byTarget_;
  std::u16string failed_;
  int error_ = 0;
  std::vector<std::u16string> left_;
  std::vector<std::u16string> madeFolders_;
  const Entry* Find(const std::u16string& target) const;
  std::vector<std::function<void()>> afterCommit_, undo_;
  bool failedPart_ = false;
  bool committed_ = false;
};

// The files of the save that is running, for the writers of its further
// files (dialogs' .dlg files); null when no save runs.
StagedFiles*& RunningSave();

// Opens an output file of a save: staged with the running save, or the
// file itself when none runs.
std::FILE* OpenSaveOutput(const std::u16string& path);
// Tells the running save that writing the file opened for path failed.
void SaveOutputFailed(const std::u16string& path);

}  // namespace dlg
