/*
 * Turns what the new-item dialog holds into a checked result, and keeps the history of its path
 * box. ValidateNewItem sends a kind to the container or the file check; both test names and paths
 * first and touch the disk last, and each refusal carries a message and the box to focus.
 * FolderHistory is loaded from the profile, changed in memory by Add and written back by Save.
 * Load has to come first, because it empties the list and Save does nothing without it.
 */
#include "ide/workspace/commands/newitem.h"

#include "ide/workspace/model/solution.h"
#include "ide/workspace/model/storedtext.h"
#include "port/fs.h"

namespace zcmd {

namespace {

// A root such as "C:\" already ends in a backslash and must not get a second one.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (!folder.empty() && folder.back() == u'\\') return folder + name;
  return folder + u"\\" + name;
}

bool PathExists(const std::u16string& path) {
  port::FileFacts facts;
  return port::GetFileFacts(path, facts);
}

std::u16string Trim(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r' || s[a] == u'\n')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r' || s[b - 1] == u'\n')) --b;
  return s.substr(a, b - a);
}

// Folds only A to Z; other letters compare exactly as typed.
std::u16string Lower(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

// ok keeps its default of false, so whatever comes out of here counts as a refusal.
NewItemCheck Fail(std::u16string message, NewItemFocus focus) {
  NewItemCheck r;
  r.message = std::move(message);
  r.focus = focus;
  return r;
}

// Solutions and projects: a folder named after the item holds its file.
NewItemCheck ValidateContainer(const std::u16string& path, const std::u16string& name, bool project,
                               const std::u16string& solutionPath) {
  std::u16string why = ItemNameRefusal(name, project ? u"工程名称" : u"方案名称");
  if (!why.empty()) return Fail(why, NewItemFocus::Name);
  if (path.empty()) return Fail(project ? u"工程文件路径不能为空" : u"方案文件路径不能为空", NewItemFocus::Path);
  // With path "D:\w" and name "demo" a project becomes "D:\w\demo\demo.zpr": the name serves as
  // both the folder and the file.
  std::u16string folder = JoinPath(path, name);
  // Everything the files cannot hold is refused before anything is made.
  std::u16string planned = folder + u"\\" + name + (project ? u".zpr" : u".zsl");
  why = FilePathRefusal(planned, project ? u"工程文件路径" : u"方案文件路径");
  // Only a project is checked against a solution, and only when a solution path was given.
  if (why.empty() && project && !solutionPath.empty()) why = ProjectEntryRefusal(solutionPath, planned);
  if (!why.empty()) return Fail(why, NewItemFocus::Path);
  // An existing folder is accepted; what blocks the item is an existing file of that name inside
  // it, tested below.
  if (!port::FolderExists(folder) && !port::CreateFolderPath(folder))
    return Fail(folder + u" 文件夹创建失败", NewItemFocus::Path);
  std::u16string file = folder + u"\\" + name + (project ? u".zpr" : u".zsl");
  if (PathExists(file))
    return Fail(file + (project ? u" 工程已经存在，请重新输入工程名称！" : u" 方案已经存在，请重新输入方案名称！"),
                NewItemFocus::Name);
  if (project)
    for (const char16_t* sub : {u"代码", u"资源", u"包含", u"输出"}) port::CreateFolder(folder + u"\\" + sub);
  NewItemCheck r;
  r.ok = true;
  r.name = name;
  r.resultPath = file;
  return r;
}

NewItemCheck ValidateFile(int kind, const std::u16string& path, std::u16string name) {
  // The name as typed, then with its extension: "CON" is refused as CON,
  // and a name the extension makes too long as the file's name.
  std::u16string why = ItemNameRefusal(name, u"文件名称", kStoredPathBytes);
  if (!why.empty()) return Fail(why, NewItemFocus::Name);
  if (path.empty()) return Fail(u"文件路径不能为空", NewItemFocus::Path);
  static const char16_t* const kExt[] = {u".zmp", u".zmh", u".zam", u".zah", u".zfl"};
  // The caller passes only kinds 105 to 109, which keeps this index within the five extensions;
  // 107 gives ".zam".
  std::u16string ext = kExt[kind - 105];
  // A name shorter than four characters cannot end in the extension, and testing its size first
  // keeps the subtraction from wrapping. "main" becomes "main.zmp" for kind 105, while "main.zmp"
  // stays as it is.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ext) != 0) name += ext;
  why = ItemNameRefusal(name, u"文件名称", kStoredPathBytes);
  if (!why.empty()) return Fail(why, NewItemFocus::Name);
  std::u16string file = JoinPath(path, name);
  why = FilePathRefusal(file, u"文件路径");
  if (!why.empty()) return Fail(why, NewItemFocus::Path);
  // Unlike a solution or project, a file never has its folder created for it.
  if (!port::FolderExists(path)) return Fail(u"文件夹 " + path + u" 不存在。", NewItemFocus::Path);
  if (PathExists(file)) {
    // The refusal still returns the completed name, extension included.
    NewItemCheck r = Fail(file + u" 文件已经存在，请重新输入文件名称！", NewItemFocus::Name);
    r.name = name;
    return r;
  }
  NewItemCheck r;
  r.ok = true;
  r.name = name;
  r.resultPath = file;
  return r;
}

}  // namespace

int KindOfSelection(NewItemPage page, int position) {
  if (position < 0) return 0;
  switch (page) {
    case NewItemPage::Solution: return position == 0 ? 100 : 0;
    case NewItemPage::Project: return position <= 2 ? 101 + position : 0;
    case NewItemPage::File: return position <= 4 ? 105 + position : 0;
  }
  return 0;
}

bool PresetOfKind(int kind, NewItemPage& page, int& position) {
  if (kind == 100) {
    page = NewItemPage::Solution;
    position = 0;
  } else if (kind >= 101 && kind <= 104) {
    page = NewItemPage::Project;
    position = kind - 101;
  } else if (kind >= 105 && kind <= 109) {
    page = NewItemPage::File;
    position = kind - 105;
  } else {
    return false;
  }
  return true;
}

std::u16string DefaultNewItemFolder(const std::u16string& documents, const std::u16string& current) {
  for (const std::u16string* f : {&documents, &current})
    if (!f->empty() && port::FolderExists(*f)) return *f;
  return {};
}

// A kind outside 100 to 109 gives the default result: not ok, with no message and no focus.
NewItemCheck ValidateNewItem(int kind, const std::u16string& path, const std::u16string& name,
                             const std::u16string& solutionPath) {
  if (kind == 100) return ValidateContainer(path, name, false, solutionPath);
  if (kind >= 101 && kind <= 104) return ValidateContainer(path, name, true, solutionPath);
  if (kind >= 105 && kind <= 109) return ValidateFile(kind, path, name);
  return NewItemCheck{};
}

// Index 7 gives "Folder0007". The zero padding gives all keys up to 9999 the same length.
std::u16string HistoryKey(int index) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", index);
  std::u16string key = u"Folder";
  for (const char* p = digits; *p; ++p) key += static_cast<char16_t>(*p);
  return key;
}

std::u16string FolderHistory::Load(ProfileStore& store, const std::function<bool(const std::u16string&)>& keep) {
  entries_.clear();
  for (int i = 0; i < static_cast<int>(kMaxEntries); ++i) {
    std::u16string value;
    // Only a missing key ends the reading. An entry that keep() rejects is skipped, and the next
    // Save closes the gap it leaves.
    if (!store.Read(HistoryKey(i), value)) break;
    if (keep(value)) entries_.push_back(value);
  }
  loaded_ = true;
  std::u16string current;
  store.Read(u"Folder", current);
  return current;
}

// With {"D:\b", "D:\a"} in the list, adding " d:\A " gives {"d:\A", "D:\b"}: the old entry goes
// and the newest spelling stays.
void FolderHistory::Add(const std::u16string& text) {
  std::u16string t = Trim(text);
  if (t.empty()) return;
  std::u16string key = Lower(t);
  for (auto it = entries_.begin(); it != entries_.end();)
    it = Lower(*it) == key ? entries_.erase(it) : it + 1;
  entries_.insert(entries_.begin(), t);
  // The new entry is at the front, so the cut drops the oldest.
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void FolderHistory::Save(ProfileStore& store, const std::u16string& current) const {
  // Without this test an unloaded, empty list would wipe the stored history.
  if (!loaded_) return;
  int i = 0;
  for (; i < static_cast<int>(entries_.size()); ++i) store.Write(HistoryKey(i), entries_[i]);
  // i carries on from the last entry written. A stale key directly after the list would otherwise
  // be read by the next Load as part of it.
  for (; i <= 999; ++i) {
    std::u16string key = HistoryKey(i);
    if (store.Exists(key)) store.Remove(key);
  }
  store.Write(u"Folder", current);
}

}  // namespace zcmd
