// The output files of one save, each written beside its target first and
// put in place only when every one of them was written whole: a save that
// fails on the way (a full disk, a character the encoding cannot hold, a
// file that cannot be created) leaves every target as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dlg {

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Removes the staged files that were not put in place.
  ~StagedFiles();

  // A new file beside the target, open for binary writing (the caller
  // closes it); null when it cannot be made or the target is read-only or a
  // folder. Staging a target again starts its file anew.
  std::FILE* Open(const std::u16string& target);
  // The bytes as the whole new content of the target.
  bool Write(const std::u16string& target, std::string_view bytes);
  // A copy of a file as the new content of the target.
  bool Copy(const std::u16string& from, const std::u16string& target);

  // Puts every staged file in place of its target. On a failure the
  // targets already replaced get their old content back; false.
  bool Commit();
  // The target that the last failed operation concerned.
  const std::u16string& FailedTarget() const { return failed_; }

 private:
  struct Entry {
    std::u16string target, staged, backup;
  };
  Entry* Stage(const std::u16string& target);
  std::vector<Entry> entries_;
  std::u16string failed_;
};

// The files of the save that is running, for the writers of its further
// files (dialogs' .dlg files); null when no save runs.
StagedFiles*& RunningSave();

// Opens an output file of a save: staged with the running save, or the
// file itself when none runs.
std::FILE* OpenSaveOutput(const std::u16string& path);

}  // namespace dlg
