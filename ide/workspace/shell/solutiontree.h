// The solution tree's model: the items of the open solution with their
// records, labels, images, bold start-up project and selection, and the
// solution explorer's opening, populating, saving and closing. The tree
// control on Windows mirrors it through a TreeSink; tests read it directly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/diskchange.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"

namespace zshell {

// kItemUnavailable: a project the solution file keeps whose project file
// cannot be read (its folder is missing, say); shown so that the user sees
// it and can remove it, and written back to the solution file as it was.
enum ItemKind { kItemSolution = 1, kItemProject = 2, kItemFolder = 3, kItemFile = 4, kItemUnavailable = 5 };
enum ItemImage { kImgSolution = 0, kImgProject = 1, kImgFolderClosed = 2, kImgFolderOpen = 3, kImgDocument = 4 };

struct TreeItem;

struct CSolutionItemData {
  int kind = 0;
  TreeItem* item = nullptr;
  std::u16string name;
  std::u16string fullPath;
  std::unique_ptr<CProjectInfo> project;  // project items only
  // Unavailable projects only: the entry as the solution file holds it, and
  // whether the file names it the start-up project.
  std::unique_ptr<CSolutionProjectEntry> entry;
  bool storedStartup = false;
  // The solution item only: the solution file as the tree read or last
  // wrote it (none for a solution made here and not yet written).
  std::optional<FileStamp> diskStamp;
};

struct TreeItem {
  TreeItem* parent = nullptr;
  std::vector<std::unique_ptr<TreeItem>> children;
  std::u16string label;
  int image = 0;
  bool bold = false;
  bool expanded = false;
  std::unique_ptr<CSolutionItemData> data;
  void* handle = nullptr;  // the control's item, set by the sink

  int IndexInParent() const;
};

// What the window side does when the model changes.
class TreeSink {
 public:
  virtual ~TreeSink() = default;
  virtual void Inserted(TreeItem* item) = 0;  // placed at its index in parent->children
  virtual void Removing(TreeItem* item) = 0;  // before the item and its children go
  virtual void Changed(TreeItem* item) = 0;   // label, image, bold or expanded state
  virtual void Selected(TreeItem* item) = 0;
  // The image index of a file's small shell icon (appended to the list).
  virtual int FileImage(const std::u16string& /*path*/) { return kImgDocument; }
};

// What the explorer asks of the open documents.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // Asks about modified documents under the prefix (Yes saves, No drops);
  // false when the user cancelled.
  virtual bool QuerySaveDocumentsUnder(const std::u16string& /*prefix*/) { return true; }
  virtual void CloseDocuments(const std::u16string& /*path*/, bool /*prefix*/) {}
  virtual void OpenSourceFile(const std::u16string& /*path*/) {}  // WM_OPEN_SOURCE_FILE
  virtual void ShellOpen(const std::u16string& /*path*/) {}
};

class CSolutionTree {
 public:
  explicit CSolutionTree(TreeSink* sink = nullptr, DocumentHost* docs = nullptr) : sink_(sink), docs_(docs) {}
  ~CSolutionTree();
  void SetSink(TreeSink* sink) { sink_ = sink; }
  void SetDocumentHost(DocumentHost* docs) { docs_ = docs; }

  TreeItem* InsertSolutionItem(const std::u16string& path, const std::u16string& name);
  TreeItem* InsertProjectItem(const std::u16string& path, const std::u16string& name);
  // A project of the solution file that cannot be read, labelled
  // "name (不可用)" after the items before it; not selected.
  TreeItem* InsertUnavailableProjectItem(const std::u16string& path, const CSolutionProjectEntry& entry,
                                         bool storedStartup);
  void AttachProjectInfo(TreeItem* item, const CProjectInfo& model);
  void AttachProjectInfo(TreeItem* item, std::unique_ptr<CProjectInfo> model);
  TreeItem* InsertFolderItem(TreeItem* parent, const std::u16string& name, bool create, bool select);
  TreeItem* InsertFileItem(const std::u16string& path, TreeItem* parent, const std::u16string& name, bool select);
  void RemoveItem(TreeItem* item);
  void DeleteChildItems(TreeItem* item);
  // Closes the solution's documents unasked and removes every item.
  void CloseSolution();

  CProjectInfo* GetSelectedProject() const;
  TreeItem* FindOwningProject(TreeItem* item) const;
  TreeItem* GetFirstProject() const;
  TreeItem* FindProjectItem(const std::u16string& path) const;
  void SetStartupProject(TreeItem* item);
  int GetStartupProjectIndex() const;
  void SetStartupProjectByIndex(int n);
  // A project added to a solution that has no start-up project becomes it.
  void SetStartupProjectIfNone(TreeItem* item);
  void OpenItem(TreeItem* item);
  // Saves the item's project file; a save that fails is told through
  // m_saveFailed and answers false. asked: the user asked for this save
  // (a change of the project's settings or name), so that a change another
  // program made to the file since the tree read it is asked about through
  // m_askDiskChange; otherwise (a save after a build, a move, at the close)
  // such a change is kept and told (SaveProjectOnRoad).
  bool SaveProjectOfItem(TreeItem* item, bool asked = false);
  void SaveAllProjects();
  // Tells the user of a solution or project save that did not happen (the
  // message names the file and the reason). Unset: nothing is shown.
  std::function<void(const std::u16string&)> m_saveFailed;
  // Asks the user DiskChangeQuestion's question (true: write over the
  // other program's change). Unset: saves the user asked for keep the
  // other program's file and tell, as background saves do.
  DiskChangeAsk m_askDiskChange;
  // The asker a save takes: m_askDiskChange for a save the user asked for.
  DiskChangeAsk AskFor(bool asked) const { return asked ? m_askDiskChange : DiskChangeAsk(); }
  void TellSaveFailed(const std::u16string& message) const {
    if (m_saveFailed) m_saveFailed(message);
  }
  // Tells a failed save of a solution or project file. A save nobody asked
  // for (after a build, at the close) that fails as the file's last save
  // failed is not told again; the file's next save that goes through, or
  // one the user asks for, ends that.
  void TellFileSaveFailed(const std::u16string& file, const std::u16string& message, bool asked);
  void FileSaved(const std::u16string& file) { m_toldRefusals.erase(file); }

  void Select(TreeItem* item);
  void Expand(TreeItem* item, bool expanded);
  // A file or folder item takes a new path and name (its label).
  void RenamePathItem(TreeItem* item, const std::u16string& path, const std::u16string& name);

  TreeItem* SolutionItem() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  // The last refusal told of each file's save (TellFileSaveFailed).
  std::map<std::u16string, std::u16string> m_toldRefusals;
  TreeItem* m_selectedItem = nullptr;
  TreeItem* m_startupProjectItem = nullptr;

  // One line per item, indented by depth: label, kind, image, flags.
  std::u16string Dump() const;

 private:
  TreeItem* Add(TreeItem* parent, size_t index, std::unique_ptr<TreeItem> item);
  void Unlink(TreeItem* item);
  static TreeItem* NewItem(int kind, const std::u16string& label, int image, const std::u16string& name,
                           const std::u16string& path);

  TreeSink* sink_;
  DocumentHost* docs_;
  std::vector<std::unique_ptr<TreeItem>> roots_;
};

// The solution explorer's file side (pane 150): the tree and the files.
class CFileViewModel {
 public:
  explicit CFileViewModel(CSolutionTree& tree) : tree_(tree) {}
  // False when nothing opened: a path the solution file's code page cannot
  // spell or hold, a file that does not read as a solution (missing, cut
  // short, foreign, without its project list), each told through the tree's
  // m_saveFailed with the reason, or a solution item that cannot be inserted.
  bool OpenSolution(const std::u16string& path);
  // Writes the solution file; a save that fails, or a project entry the file
  // cannot hold, writes nothing and is told through the tree's m_saveFailed.
  // asked: as for CSolutionTree::SaveProjectOfItem (another program's
  // change since the tree read the file is asked about, or else kept and
  // told).
  bool SaveSolution(bool asked = false);
  // Asks about modified documents of the solution first; false (and the
  // solution stays open) when the user cancels.
  bool CloseSolution(DocumentHost* docs);
  // False when the project file cannot be read (its folder is missing, say).
  bool AddProjectFromFile(const std::u16string& path, bool expand);
  void PopulateProjectItem(const std::u16string& projectFile, TreeItem* item);
  void PopulateFolder(const std::u16string& folder, TreeItem* parent, bool skipProjectFiles);
  void Refresh(TreeItem* item);
  // A file a save wrote: when the path lies in a project's folder and the
  // tree has no item for it yet, the file is added below the project or
  // folder item that holds it (with readAgain, the item's children are read
  // again from disk when folders between them are missing). Answers the
  // file's item, or none when the path is outside every project (or, without
  // readAgain, below a folder the tree does not show).
  TreeItem* ShowSavedFile(const std::u16string& path, bool readAgain = true);

  // The projects of the open solution whose files could not be read when it
  // was opened. They show in the tree as unavailable (kItemUnavailable) and
  // stay in the solution file at their place until the user removes them
  // (ForgetUnreadProjects, or 移除工程 on the item), so that they come back
  // once their folders do.
  struct UnreadProject {
    std::u16string fullPath;
    TreeItem* item = nullptr;
  };
  std::vector<UnreadProject> UnreadProjects() const;
  void ForgetUnreadProjects();
  // The question the explorer asks after opening such a solution (Yes
  // removes them); empty when every project was read.
  std::u16string UnreadProjectsQuestion() const;
  // The notice after opening a solution whose file names one project more
  // than once (the later entries were dropped); empty when none was.
  std::u16string DroppedDuplicatesNotice() const;

 private:
  // The project or unavailable item of the solution for that project file.
  TreeItem* FindListedProject(TreeItem* solution, const std::u16string& path) const;
  CSolutionTree& tree_;
  std::vector<std::u16string> droppedDuplicates_;
};

}  // namespace zshell
