// The resource tree's model: one folder per resource kind (or custom type),
// the resources inside in insertion order, the tree labels, and the search
// filter. The tree view on Windows mirrors it item by item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dlg {

class Resource;

// The folder text of a symbol kind: the kind names, or the decimal number of
// a numbered user type.
std::u16string KindFolderText(uint32_t kind);
// The twelve kind names in order, for the search box's options menu.
const char16_t* const* KindFolderNames();

// The insert command a resource or folder of a symbol kind adds to the
// tree's context menu (1 Bitmap ... 10 Cursor), with its text; 0 for the
// other kinds.
struct KindInsertCommand {
  int command = 0;
  const char16_t* text = nullptr;
};
KindInsertCommand InsertCommandOfKind(uint32_t kind);

// What the tree's context menu does with a chosen command.
enum class TreeMenuAction { kNone, kRemove, kOpen, kPostToMain, kRename, kChangeLanguage };
TreeMenuAction TreeMenuActionOf(int command);

// Where the display names of languages come from (the system on Windows).
// The source answers false for a language it does not know.
using LanguageNameSource = std::function<bool(uint32_t language, std::u16string* name)>;
void SetLanguageNameSource(LanguageNameSource source);
// The name, "Neutral" for language 0, "?" for an unknown one.
std::u16string LanguageDisplayName(uint32_t language);

// The tree label: the name (quoted when it is a string name), the language
// in brackets, and "*" while the editor holds unsaved changes.
std::u16string GetTreeLabel(const Resource& resource, bool modified = false);

struct TreeFolder {
  std::u16string text;
  uint32_t kind = 0;
  bool custom = false;       // a named custom type: keyed by typeName
  std::u16string typeName;
  std::vector<Resource*> items;
};

class ResourceTreeModel {
 public:
  // Adds a resource at the end of its folder; the folder is created (in
  // sorted place) on first use. Answers the folder.
  TreeFolder* Add(Resource* resource, bool* folderCreated = nullptr);
  // Takes a resource out; an emptied folder goes too. false when unknown.
  bool Remove(Resource* resource, bool* folderRemoved = nullptr);
  void Clear() { folders_.clear(); }
  TreeFolder* FolderOf(const Resource* resource);
  const std::vector<std::unique_ptr<TreeFolder>>& Folders() const { return folders_; }
  size_t ResourceCount() const;

  // The folders and resources left by a search text: every folder, and the
  // resources whose label holds the text (case-sensitive). An empty text
  // leaves everything.
  struct FilteredFolder {
    const TreeFolder* folder;
    std::vector<Resource*> items;
  };
  std::vector<FilteredFolder> Filter(const std::u16string& text,
                                     const std::function<std::u16string(Resource*)>& label) const;

  // What a tree that shows some resources (shown answers which) must do to
  // show what a search text leaves: take out the resources it no longer
  // leaves and put in those it now leaves, each after the resource shown
  // before it in its folder (null: first in the folder). Steps come in
  // tree order; applied in that order they give the filter's tree. One
  // pass over the resources: typing a character costs what the tree
  // holds, and the window changes only the items that change.
  struct FilterStep {
    bool insert = false;
    const TreeFolder* folder = nullptr;
    Resource* resource = nullptr;
    Resource* after = nullptr;  // insert: the item it goes after (null: first)
  };
  std::vector<FilterStep> FilterSteps(const std::u16string& text,
                                      const std::function<std::u16string(Resource*)>& label,
                                      const std::function<bool(Resource*)>& shown) const;

  // One line per folder and per resource ("  label"), in tree order.
  std::string Dump(const std::u16string& search, const std::function<std::u16string(Resource*)>& label) const;

 private:
  std::vector<std::unique_ptr<TreeFolder>> folders_;
};

// Folder order: the tree sorts folder texts without regard to case.
bool FolderTextLess(const std::u16string& a, const std::u16string& b);

}  // namespace dlg
