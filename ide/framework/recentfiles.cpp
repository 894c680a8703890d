/*
 * Keeps a list of paths, newest first, in which Add never leaves two entries for the same file or
 * more than max_ entries. Assign fills the list through Add, so a loaded list obeys the same
 * rules, and Rename merges entries that its new paths have made equal.
 */
#include "ide/framework/recentfiles.h"

#include "ide/framework/documents.h"

namespace zfw {

void RecentFileList::SetMax(size_t max) {
  max_ = max;
  if (files_.size() > max_) files_.resize(max_);
}

void RecentFileList::Add(const std::u16string& path) {
  if (path.empty() || max_ == 0) return;
  for (size_t i = 0; i < files_.size(); ++i)
    if (SameFilePath(files_[i], path)) {
      // One match is enough, since the list holds no duplicates.
      files_.erase(files_.begin() + static_cast<long>(i));
      break;
    }
  files_.insert(files_.begin(), path);
  if (files_.size() > max_) files_.resize(max_);
}

void RecentFileList::Remove(size_t index) {
  if (index < files_.size()) files_.erase(files_.begin() + static_cast<long>(index));
}

void RecentFileList::Assign(std::vector<std::u16string> files) {
  files_.clear();
  // Add puts each path in front, so going backwards keeps the given order: a, b, c with a maximum
  // of 2 ends as a, b.
  for (auto it = files.rbegin(); it != files.rend(); ++it) Add(*it);
}

bool RecentFileList::Rename(const std::u16string& from, const std::u16string& to, bool prefix) {
  bool changed = false;
  for (std::u16string& f : files_) {
    std::u16string rest;
    if (prefix ? !PathInFolder(f, from, &rest) : !SameFilePath(f, from)) continue;
    std::u16string target = NormalFilePath(to);
    // A separator is added only when neither side brings one: "D:\new" and "a.txt" join as
    // "D:\new\a.txt".
    if (!rest.empty() && rest[0] != u'\\' && !target.empty() && target.back() != u'\\') target += u'\\';
    f = target + rest;
    changed = true;
  }
  // A rename onto a file already listed leaves one entry, in the first place.
  for (size_t i = 0; i < files_.size(); ++i)
    for (size_t j = files_.size(); j-- > i + 1;)
      if (SameFilePath(files_[i], files_[j])) files_.erase(files_.begin() + static_cast<long>(j));
  return changed;
}

std::u16string RecentFileList::MenuText(size_t index, const std::u16string& path) {
  std::u16string text = u"&";
  std::string n = std::to_string(index + 1);
  text.append(n.begin(), n.end());
  text += u' ';
  // An ampersand in the path is shown as itself, not as a mnemonic.
  for (char16_t c : path) {
    // Index 0 with "C:\R&D" gives "&1 C:\R&&D".
    if (c == u'&') text += u'&';
    text += c;
  }
  return text;
}

}  // namespace zfw
