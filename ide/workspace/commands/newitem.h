// The new-item dialog's rules apart from the window: the kind that the
// active page and its selection stand for, the validation of name and
// path (with the folders it creates), and the profile-backed folder
// history of the path box.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zcmd {

enum class NewItemPage { Solution = 0, Project = 1, File = 2 };

// The kind of the page's first selected entry (-1: none selected); 0 when
// nothing is selected or the position has no kind.
int KindOfSelection(NewItemPage page, int position);
// The page and entry position a preset kind shows; false for other kinds.
bool PresetOfKind(int kind, NewItemPage& page, int& position);

enum class NewItemFocus { None, Name, Path };

struct NewItemCheck {
  bool ok = false;
  std::u16string message;  // shown in an OK box when not ok (may be empty)
  NewItemFocus focus = NewItemFocus::None;
  std::u16string name;        // the name, with a file's extension appended
  std::u16string resultPath;  // the file to create
};

// Validates kind (100 solution, 101-104 project, 105-109 file) with the
// folder path and the name, creating a solution's or project's folder and a
// project's four subfolders as the dialog does. A name or path the
// solution and project files cannot hold (see storedtext.h), and a
// project whose path the solution at solutionPath (when given) cannot
// hold, are refused with the reason before any folder is made.
NewItemCheck ValidateNewItem(int kind, const std::u16string& path, const std::u16string& name,
                             const std::u16string& solutionPath = std::u16string());

// The folder a new solution starts in when neither the caller nor the
// history gives one: the user's documents folder, else the current folder;
// the first of them that exists (empty when neither does).
std::u16string DefaultNewItemFolder(const std::u16string& documents, const std::u16string& current);

// The profile the history lives in (section "FolderHistory").
class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  virtual bool Read(const std::u16string& key, std::u16string& value) = 0;
  virtual void Write(const std::u16string& key, const std::u16string& value) = 0;
  virtual bool Exists(const std::u16string& key) = 0;
  virtual void Remove(const std::u16string& key) = 0;
};

// The path box's history: at most 50 entries, newest first.
class FolderHistory {
 public:
  static constexpr size_t kMaxEntries = 50;
  // Reads "Folder0000" upward until a key is missing (at most 50), keeping
  // the entries for which keep() holds; answers the text under "Folder".
  std::u16string Load(ProfileStore& store, const std::function<bool(const std::u16string&)>& keep);
  // Puts the trimmed text at the top: an empty text is not added, an equal
  // entry further down (case ignored) goes, the list keeps 50.
  void Add(const std::u16string& text);
  // Writes the entries, removes the indexed keys after them that still
  // exist (up to 999) and writes the current text; nothing when the
  // history was never loaded.
  void Save(ProfileStore& store, const std::u16string& current) const;

  const std::vector<std::u16string>& Entries() const { return entries_; }
  bool Loaded() const { return loaded_; }

 private:
  std::vector<std::u16string> entries_;
  bool loaded_ = false;
};

// "Folder" and a four-digit index.
std::u16string HistoryKey(int index);

}  // namespace zcmd
