// The recent-file list of the application's profile: newest first, a path
// named again moves to the front (letters compared without case, as the
// file system does), at most a given number kept. Portable; the
// application reads and writes it under "Recent File List".
#pragma once

#include <string>
#include <vector>

namespace zfw {

class RecentFileList {
 public:
  explicit RecentFileList(size_t max = 4) : max_(max) {}
  void SetMax(size_t max);
  void Add(const std::u16string& path);
  void Remove(size_t index);
  const std::vector<std::u16string>& Files() const { return files_; }
  void Assign(std::vector<std::u16string> files);
  // A renamed or moved file (prefix false: the entry naming from) or folder
  // (prefix true: every entry in folder from or below it) keeps its place
  // under its new path (to, and the rest below the folder). True when an
  // entry changed.
  bool Rename(const std::u16string& from, const std::u16string& to, bool prefix);
  // The menu text of entry index: "&1 path".
  static std::u16string MenuText(size_t index, const std::u16string& path);

 private:
  size_t max_;
  std::vector<std::u16string> files_;
};

}  // namespace zfw
