/*
 * Keeps the solution explorer's tree and fills it from disk. CSolutionTree owns the items and
 * tells an optional sink about insertions, changes, selections and removals. CFileViewModel works
 * on that tree: it reads the solution file, then the project files it lists, then the projects'
 * folders, and it writes the solution back in the order of the tree's children. Both rely on the
 * selected item and the start-up item, which are plain pointers into the tree, so an item taken
 * out of a living tree must go through Unlink, which clears them.
 */
#include "ide/workspace/shell/solutiontree.h"

#include <algorithm>
#include <string>

#include "ide/framework/documents.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/model/storedtext.h"
#include "ide/workspace/shell/shelllogic.h"
#include "port/fs.h"

namespace zshell {

namespace {

std::u16string SolutionLabel(const std::u16string& name) { return u"解决方案-\"" + name + u"\""; }

std::u16string StripTrailingBackslash(std::u16string p) {
  while (!p.empty() && p.back() == u'\\') p.pop_back();
  return p;
}

std::u16string WithBackslash(std::u16string p) {
  if (p.empty() || p.back() != u'\\') p += u'\\';
  return p;
}


}  // namespace

int TreeItem::IndexInParent() const {
  // A root gives 0 wherever it stands in the list; -1 means the parent does not hold this item.
  if (!parent) return 0;
  for (size_t i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == this) return static_cast<int>(i);
  return -1;
}

CSolutionTree::~CSolutionTree() {
  sink_ = nullptr;
  roots_.clear();
}

// The item returned has no owner and no parent yet: the caller must wrap it in a unique_ptr and
// pass it to Add, which is also where the sink first hears of it.
TreeItem* CSolutionTree::NewItem(int kind, const std::u16string& label, int image, const std::u16string& name,
                                 const std::u16string& path) {
  auto* item = new TreeItem;
  item->label = label;
  item->image = image;
  item->data = std::make_unique<CSolutionItemData>();
  item->data->kind = kind;
  item->data->item = item;
  item->data->name = name;
  item->data->fullPath = path;
  return item;
}

TreeItem* CSolutionTree::Add(TreeItem* parent, size_t index, std::unique_ptr<TreeItem> owned) {
  TreeItem* item = owned.get();
  item->parent = parent;
  auto& list = parent ? parent->children : roots_;
  // A too large index means the end of the list.
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
  // Told last, when parent and position are already set, so the sink can use IndexInParent on the
  // new item.
  if (sink_) sink_->Inserted(item);
  return item;
}

void CSolutionTree::Select(TreeItem* item) {
  m_selectedItem = item;
  if (sink_) sink_->Selected(item);
}

void CSolutionTree::Expand(TreeItem* item, bool expanded) {
  if (!item) return;
  item->expanded = expanded;
  // Only folders change their picture; it is set before the sink is told, so a repaint finds the
  // new one.
  if (item->data && item->data->kind == kItemFolder) item->image = expanded ? kImgFolderOpen : kImgFolderClosed;
  if (sink_) sink_->Changed(item);
}

// Changes this item alone: the paths of the items below it stay as they were, and the label
// becomes the bare name.
void CSolutionTree::RenamePathItem(TreeItem* item, const std::u16string& path, const std::u16string& name) {
  if (!item || !item->data) return;
  item->data->fullPath = path;
  item->data->name = name;
  item->label = name;
  if (sink_) sink_->Changed(item);
}

TreeItem* CSolutionTree::InsertSolutionItem(const std::u16string& path, const std::u16string& name) {
  // A path already among the roots gets its existing item back, selected, and the given name is
  // not used.
  for (auto& r : roots_)
    if (r->data && zfw::SameFilePath(r->data->fullPath, path)) {
      Select(r.get());
      return r.get();
    }
  TreeItem* item = Add(nullptr, roots_.size(),
                       std::unique_ptr<TreeItem>(NewItem(kItemSolution, SolutionLabel(name), kImgSolution, name, path)));
  Select(item);
  return item;
}

TreeItem* CSolutionTree::InsertProjectItem(const std::u16string& path, const std::u16string& name) {
  TreeItem* solution = SolutionItem();
  if (!solution) return nullptr;
  TreeItem* item = Add(solution, solution->children.size(),
                       std::unique_ptr<TreeItem>(
                           NewItem(kItemProject, name, kImgProject, name, StripTrailingBackslash(path))));
  Select(item);
  return item;
}

TreeItem* CSolutionTree::InsertUnavailableProjectItem(const std::u16string& path, const CSolutionProjectEntry& entry,
                                                     bool storedStartup) {
  TreeItem* solution = SolutionItem();
  if (!solution) return nullptr;
  // The project file's name without its extension ("C" for "...\\C\\C.zpr").
  std::u16string name = path.substr(path.find_last_of(u"\\/") == std::u16string::npos ? 0 : path.find_last_of(u"\\/") + 1);
  // A dot at the very start is kept, so a file called ".zpr" does not end up with an empty name.
  if (size_t dot = name.rfind(u'.'); dot != std::u16string::npos && dot > 0) name.resize(dot);
  TreeItem* item = Add(solution, solution->children.size(),
                       std::unique_ptr<TreeItem>(NewItem(kItemUnavailable, name + u" (不可用)", kImgProject, name,
                                                         StripTrailingBackslash(path))));
  // The entry is kept as the file held it, and SaveSolution writes this copy back, so a project
  // that is missing for now is not lost by a save. storedStartup remembers that the file named it
  // the start-up project.
  item->data->entry = std::make_unique<CSolutionProjectEntry>(entry);
  item->data->storedStartup = storedStartup;
  return item;
}

void CSolutionTree::AttachProjectInfo(TreeItem* item, std::unique_ptr<CProjectInfo> model) {
  if (item && item->data) item->data->project = std::move(model);
}

void CSolutionTree::AttachProjectInfo(TreeItem* item, const CProjectInfo& m) {
  auto copy = std::make_unique<CProjectInfo>();
  copy->CopySettingsFrom(m);
  copy->diskStamp = m.diskStamp;
  // Settings and disk stamp come from the given model, but the build record starts new, so the
  // item does not share one with the caller.
  copy->buildRecord = std::make_unique<CBuildRecord>();
  AttachProjectInfo(item, std::move(copy));
}

TreeItem* CSolutionTree::InsertFolderItem(TreeItem* parent, const std::u16string& name, bool create, bool select) {
  if (!parent || !parent->data) return nullptr;
  // A project's fullPath is its project file, so the base is that file's directory; a folder's
  // fullPath is the folder itself. The name is appended directly, so the base must end in a
  // separator.
  std::u16string base;
  if (parent->data->kind == kItemProject)
    base = GetDirectoryPart(parent->data->fullPath);
  else if (parent->data->kind == kItemFolder)
    base = WithBackslash(parent->data->fullPath);
  else
    return nullptr;
  // Folders stay in front of files: after the leading run of folders.
  size_t at = 0;
  while (at < parent->children.size() && parent->children[at]->data &&
         parent->children[at]->data->kind == kItemFolder)
    ++at;
  std::u16string path = base + name;
  TreeItem* item =
      Add(parent, at, std::unique_ptr<TreeItem>(NewItem(kItemFolder, name, kImgFolderClosed, name, path)));
  if (select) Select(item);
  if (create) port::CreateFolder(path);
  return item;
}

TreeItem* CSolutionTree::InsertFileItem(const std::u16string& path, TreeItem* parent, const std::u16string& name,
                                        bool select) {
  if (!parent || !parent->data) return nullptr;
  if (parent->data->kind != kItemProject && parent->data->kind != kItemFolder) return nullptr;
  // Without a sink files get the plain document picture.
  int image = sink_ ? sink_->FileImage(path) : kImgDocument;
  TreeItem* item =
      Add(parent, parent->children.size(), std::unique_ptr<TreeItem>(NewItem(kItemFile, name, image, name, path)));
  if (select) Select(item);
  return item;
}

void CSolutionTree::Unlink(TreeItem* item) {
  // The sink is told while the item still hangs in the tree with its parent and children, since it
  // is destroyed further down.
  if (sink_) sink_->Removing(item);
  // Walks the whole subtree, because the selection or the start-up project may be a descendant of
  // the item. The pointers must be cleared before the erase destroys what they point to. The
  // lambda takes itself as a parameter so that it can recurse.
  auto forget = [this](TreeItem* gone, auto& self) -> void {
    if (m_selectedItem == gone) m_selectedItem = nullptr;
    if (m_startupProjectItem == gone) m_startupProjectItem = nullptr;
    for (auto& c : gone->children) self(c.get(), self);
  };
  forget(item, forget);
  auto& list = item->parent ? item->parent->children : roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == item) {
      // This destroys the item and everything below it; the caller's pointer dangles from here on.
      list.erase(it);
      break;
    }
}

void CSolutionTree::RemoveItem(TreeItem* item) {
  if (!item) return;
  if (item->data && item->data->kind == kItemProject) {
    item->data->project.reset();
    // Noted before Unlink, which clears m_startupProjectItem and destroys the item. With projects
    // A (start-up) and B, removing A leaves the selection alone at first, as A is the first
    // project; after Unlink B becomes the start-up project, and B is selected if the selection
    // went with A.
    bool wasStartup = m_startupProjectItem == item;
    TreeItem* first = GetFirstProject();
    // Removing a later project moves the selection to the first one beforehand, so it does not
    // vanish with the item.
    if (first && first != item) Select(first);
    Unlink(item);
    if (wasStartup) {
      TreeItem* next = GetFirstProject();
      m_startupProjectItem = nullptr;
      if (next) SetStartupProject(next);
    }
    if (!m_selectedItem) {
      TreeItem* next = GetFirstProject();
      Select(next ? next : SolutionItem());
    }
    return;
  }
  bool unavailable = item->data && item->data->kind == kItemUnavailable;
  Unlink(item);
  // Only a project that could not be read hands its lost selection on like this; after removing a
  // selected file or folder nothing is selected.
  if (unavailable && !m_selectedItem && SolutionItem()) {
    TreeItem* next = GetFirstProject();
    Select(next ? next : SolutionItem());
  }
}

// Goes through Unlink child by child, so the sink hears of each and no pointer into the subtree
// survives. Taking the last one first means no sibling has to move. The item itself stays.
void CSolutionTree::DeleteChildItems(TreeItem* item) {
  if (!item) return;
  while (!item->children.empty()) Unlink(item->children.back().get());
}

void CSolutionTree::CloseSolution() {
  TreeItem* solution = SolutionItem();
  if (!solution) return;
  for (auto& p : solution->children) {
    // Documents are closed for the projects that could be read, before their items go, because the
    // folder is taken from the item's path.
    if (!p->data || p->data->kind != kItemProject) continue;
    if (docs_) docs_->CloseDocuments(GetDirectoryPart(p->data->fullPath), true);
    DeleteChildItems(p.get());
  }
  m_startupProjectItem = nullptr;
  while (!roots_.empty()) Unlink(roots_.back().get());
  m_selectedItem = nullptr;
}

TreeItem* CSolutionTree::FindOwningProject(TreeItem* item) const {
  // A project counts as its own owner. An unavailable project is passed over, so the walk reaches
  // the solution and gives null.
  for (TreeItem* i = item; i; i = i->parent) {
    if (!i->data) return nullptr;
    if (i->data->kind == kItemProject) return i;
    if (i->data->kind == kItemSolution) return nullptr;
  }
  return nullptr;
}

CProjectInfo* CSolutionTree::GetSelectedProject() const {
  TreeItem* p = FindOwningProject(m_selectedItem);
  return p && p->data ? p->data->project.get() : nullptr;
}

TreeItem* CSolutionTree::GetFirstProject() const {
  TreeItem* s = SolutionItem();
  if (!s) return nullptr;
  for (auto& c : s->children)
    if (c->data && c->data->kind == kItemProject) return c.get();
  return nullptr;
}

TreeItem* CSolutionTree::FindProjectItem(const std::u16string& path) const {
  TreeItem* s = SolutionItem();
  if (!s) return nullptr;
  for (auto& p : s->children)
    if (p->data && p->data->kind == kItemProject && zfw::SameFilePath(p->data->fullPath, path)) return p.get();
  return nullptr;
}

void CSolutionTree::SetStartupProject(TreeItem* item) {
  if (!item || !item->data || item->data->kind != kItemProject) return;
  // Keeps a single project bold: the old one loses the mark and is repainted before the new one
  // gets it. Other kinds of item are turned away above and leave the choice as it was.
  if (m_startupProjectItem && m_startupProjectItem != item) {
    m_startupProjectItem->bold = false;
    if (sink_) sink_->Changed(m_startupProjectItem);
  }
  m_startupProjectItem = item;
  item->bold = true;
  if (sink_) sink_->Changed(item);
}

int CSolutionTree::GetStartupProjectIndex() const {
  TreeItem* s = SolutionItem();
  if (!s || s->children.empty()) return 0;
  // Counted among the projects that could be read.
  int n = 0;
  // For A, an unavailable B and a start-up C the result is 1, as B is skipped. With no start-up
  // project the result is the number of readable projects, one past the last valid index.
  for (auto& c : s->children) {
    if (!c->data || c->data->kind != kItemProject) continue;
    if (c.get() == m_startupProjectItem) return n;
    ++n;
  }
  return n;
}

void CSolutionTree::SetStartupProjectByIndex(int n) {
  TreeItem* s = SolutionItem();
  if (!s || n < 0) return;
  // The && stops before n-- for other kinds of item, so only readable projects use up the index.
  // An index past the last project leaves the choice unchanged.
  for (auto& c : s->children)
    if (c->data && c->data->kind == kItemProject && n-- == 0) return SetStartupProject(c.get());
}

void CSolutionTree::SetStartupProjectIfNone(TreeItem* item) {
  if (!m_startupProjectItem) SetStartupProject(item);
}

void CSolutionTree::OpenItem(TreeItem* item) {
  if (!item || !item->data || item->data->kind != kItemFile || !docs_) return;
  if (OpensInIde(item->data->fullPath))
    docs_->OpenSourceFile(item->data->fullPath);
  else
    docs_->ShellOpen(item->data->fullPath);
}

bool CSolutionTree::SaveProjectOfItem(TreeItem* item, bool asked) {
  // An item with nothing to save counts as saved.
  if (!item || !item->data || item->data->kind != kItemProject || !item->data->project) return true;
  bool declined = false;
  // A save nobody asked for writes nothing when nothing changed.
  std::u16string why = SaveProjectOnRoad(*item->data->project, AskFor(asked), &declined, !asked);
  // The user has just answered the question, so no failure message follows, yet the caller learns
  // that nothing was written.
  if (declined) return false;
  const std::u16string& file = item->data->project->projectFilePath;
  if (why.empty()) {
    FileSaved(file);
    return true;
  }
  TellFileSaveFailed(file, why, asked);
  return false;
}

void CSolutionTree::TellFileSaveFailed(const std::u16string& file, const std::u16string& message, bool asked) {
  // The last message is remembered for each file. A save nobody asked for stays silent when it
  // fails again with the same message, while a new reason, or a save the user asked for, is told.
  auto told = m_toldRefusals.find(file);
  bool again = told != m_toldRefusals.end() && told->second == message;
  m_toldRefusals[file] = message;
  if (asked || !again) TellSaveFailed(message);
}

void CSolutionTree::SaveAllProjects() {
  TreeItem* s = SolutionItem();
  if (!s) return;
  // The result is not used, so a project that fails does not keep the later ones from being saved.
  for (auto& p : s->children) SaveProjectOfItem(p.get());
}

std::u16string CSolutionTree::Dump() const {
  std::u16string out;
  // Two blanks of indent for each level; an item without data shows kind 0.
  auto walk = [&](const TreeItem* item, int depth, auto& self) -> void {
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += item->label;
    std::string tail = " [kind " + std::to_string(item->data ? item->data->kind : 0) + " image " +
                       std::to_string(item->image);
    if (item->bold) tail += " bold";
    if (item == m_selectedItem) tail += " selected";
    if (item->expanded) tail += " expanded";
    tail += "]\n";
    for (char c : tail) out += static_cast<char16_t>(c);
    for (auto& c : item->children) self(c.get(), depth + 1, self);
  };
  for (auto& r : roots_) walk(r.get(), 0, walk);
  return out;
}

// --- the explorer's file side ---

bool CFileViewModel::OpenSolution(const std::u16string& path) {
  if (TreeItem* s = tree_.SolutionItem()) {
    // The solution already open is only selected again; its file is not read a second time.
    if (zfw::SameFilePath(s->data->fullPath, path)) {
      tree_.Select(s);
      return true;
    }
    // The tree's own CloseSolution does not write the solution file; the one of CFileViewModel
    // does, so a caller that wants the old solution saved calls that first.
    tree_.CloseSolution();
  }
  // The solution's own path goes through the system code page to every
  // file it names: a path the code page cannot spell, or one too long, is
  // told and nothing opens; so is a file that does not read as a solution.
  CSolutionFileData data;
  std::u16string why = FilePathRefusal(path, u"方案文件路径");
  if (!why.empty()) {
    tree_.TellSaveFailed(u"无法打开方案：" + why);
    return false;
  }
  std::string ansiPath = ToAnsiString(path);
  // Taken before the read: a change made while it reads is a change since.
  FileStamp stamp = StampOfFile(path);
  if (!ReadSolutionFile(ansiPath.c_str(), data, &why)) {
    tree_.TellSaveFailed(u"无法打开方案 " + path + u"：" + why);
    return false;
  }
  if (!tree_.InsertSolutionItem(path, ToWideString(data.name))) return false;
  TreeItem* solution = tree_.SolutionItem();
  // SaveSolution compares this stamp with the file to notice another program's change.
  solution->data->diskStamp = stamp;
  CSolutionProjectEntry entry;
  // The stored start-up index counts every entry of the file; in the tree
  // it counts only the projects that could be read.
  int index = 0, startup = -1;
  bool startupUnavailable = false;
  // Counted anew at each call, since the tree grows during the loop; the comparison adds 1 or 0.
  auto projects = [solution] {
    int n = 0;
    for (auto& c : solution->children) n += c->data && c->data->kind == kItemProject;
    return n;
  };
  droppedDuplicates_.clear();
  while (data.PopProject(entry)) {
    // Taken before any of the skips below, so at stays in step with the positions in the file.
    int at = index++;
    std::u16string projectPath = ToWideString(entry.path);
    if (projectPath.empty()) continue;
    MakeAbsolutePath(path, projectPath);
    // One item per project file: an entry naming a project already listed
    // (".\P\P.zpr" and ".\p\P.ZPR") is dropped, else the two items
    // would each save their own copy of it. The first entry stays; the
    // start-up mark of a dropped one goes to it.
    if (TreeItem* first = FindListedProject(solution, projectPath)) {
      droppedDuplicates_.push_back(projectPath);
      if (at == data.startupIndex && first->data->kind == kItemProject) {
        // Turns the first entry's item into an index among the readable projects: with A, B and
        // then B again as the stored start-up entry, one project stands before the first B, so
        // startup becomes 1.
        startup = 0;
        for (auto& c : solution->children) {
          if (c.get() == first) break;
          startup += c->data && c->data->kind == kItemProject;
        }
      }
      continue;
    }
    // The number of readable projects so far is the index the next one will get. For A, an
    // unreadable B and C with stored index 2, C is reached with at 2 and before 1, so startup
    // becomes 1.
    int before = projects();
    if (!AddProjectFromFile(projectPath, entry.expanded)) {
      // Remembered so that the fallback after the loop does not give the mark to the only readable
      // project while the chosen one is merely unavailable.
      startupUnavailable = startupUnavailable || at == data.startupIndex;
      tree_.InsertUnavailableProjectItem(projectPath, entry, at == data.startupIndex);
      continue;
    }
    // AddProjectFromFile also returns true when no item could be inserted, so the count has to
    // have grown.
    if (at == data.startupIndex && projects() > before) startup = before;
  }
  if (startup >= 0) tree_.SetStartupProjectByIndex(startup);
  // A stored index that names no project leaves the only project the
  // start-up one all the same.
  if (!tree_.m_startupProjectItem && !startupUnavailable && projects() == 1)
    tree_.SetStartupProject(tree_.GetFirstProject());
  return true;
}

TreeItem* CFileViewModel::FindListedProject(TreeItem* solution, const std::u16string& path) const {
  // Unavailable projects count as listed too, so a second entry for an unreadable file is dropped
  // as well.
  for (auto& c : solution->children)
    if (c->data && (c->data->kind == kItemProject || c->data->kind == kItemUnavailable) &&
        zfw::SameFilePath(c->data->fullPath, path))
      return c.get();
  return nullptr;
}

std::u16string CFileViewModel::DroppedDuplicatesNotice() const {
  if (droppedDuplicates_.empty()) return {};
  std::u16string text = u"方案文件中以下工程列出了不止一次，每个工程只保留第一项：\n";
  for (const std::u16string& p : droppedDuplicates_) text += u"    " + p + u"\n";
  text += u"\n保存方案时重复的项不再写入。";
  return text;
}

std::vector<CFileViewModel::UnreadProject> CFileViewModel::UnreadProjects() const {
  std::vector<UnreadProject> list;
  if (TreeItem* s = tree_.SolutionItem())
    for (auto& c : s->children)
      if (c->data && c->data->kind == kItemUnavailable) list.push_back({c->data->fullPath, c.get()});
  return list;
}

std::u16string CFileViewModel::UnreadProjectsQuestion() const {
  std::vector<UnreadProject> unread = UnreadProjects();
  if (unread.empty()) return {};
  std::u16string text = u"以下工程无法读取（工程文件或它的文件夹不存在）：\n";
  for (const UnreadProject& p : unread) text += u"    " + p.fullPath + u"\n";
  text += u"\n要把它们从方案中移除吗?\n选择“否”则它们留在方案中，文件夹恢复后再打开方案即可。";
  return text;
}

void CFileViewModel::ForgetUnreadProjects() {
  // UnreadProjects returns a separate list, so RemoveItem may shorten the solution's children
  // while this loop runs.
  for (const UnreadProject& p : UnreadProjects()) tree_.RemoveItem(p.item);
}

bool CFileViewModel::SaveSolution(bool asked) {
  TreeItem* s = tree_.SolutionItem();
  if (!s) return true;
  const std::u16string head = u"方案文件 " + s->data->fullPath + u" 没有保存：";
  CSolutionFileData data;
  if (!data.SetName(s->data->name)) {
    tree_.TellSaveFailed(head + StoredTextRefusal(s->data->name, kStoredNameBytes, u"方案名称"));
    return false;
  }
  // The unavailable projects go back where they stand in the tree, as the
  // file held them, with the start-up choice when no other project took it.
  int written = 0, startup = -1;
  for (auto& p : s->children) {
    if (!p->data) continue;
    if (p->data->kind == kItemUnavailable && p->data->entry) {
      // An unavailable project gets its mark back only while no readable project is the start-up
      // one. Here written counts unavailable entries as well.
      if (p->data->storedStartup && !tree_.m_startupProjectItem) startup = written;
      data.AppendProject(*p->data->entry);
      ++written;
      continue;
    }
    if (p->data->kind != kItemProject) continue;
    std::u16string rel = p->data->fullPath;
    MakeRelativePath(s->data->fullPath, rel);
    CSolutionProjectEntry entry;
    if (!entry.SetPath(rel)) {
      // Left out, the project would be gone at the next opening.
      tree_.TellSaveFailed(head + ProjectEntryRefusal(s->data->fullPath, p->data->fullPath));
      return false;
    }
    entry.expanded = p->expanded;
    // This index counts the entries of the file, unlike GetStartupProjectIndex: for A, an
    // unavailable B and a start-up C it is 2, not 1.
    if (p.get() == tree_.m_startupProjectItem) startup = written;
    data.AppendProject(entry);
    ++written;
  }
  // No start-up project: the number of projects, as the file expects.
  data.startupIndex = startup >= 0 ? startup : written;
  std::u16string why = FilePathRefusal(s->data->fullPath, u"方案文件路径");
  if (why.empty() && s->data->diskStamp) {
    // Another program's change since the tree read the file: asked about,
    // or kept and told (the same road as every document's save).
    DiskChangeStep step = DiskChangeStepOfSave(*s->data->diskStamp, s->data->fullPath, tree_.AskFor(asked));
    if (step.declined) return false;
    // A reason in why also holds back the write below, so the other program's content stays on
    // disk.
    if (!step.write) why = step.refusal;
    // The user chose to make the file again: the writer fills the envelope.
    else if (step.change == DiskChange::kGone && !CreateSolutionFile(ToAnsiString(s->data->fullPath).c_str()))
      why = u"文件无法重新创建。";
  }
  // The general sentence is used only when the writer failed without giving a reason of its own.
  if (why.empty() && !WriteSolutionFile(ToAnsiString(s->data->fullPath).c_str(), data, &why, !asked) && why.empty())
    why = u"文件无法写入。";
  if (why.empty()) {
    // Stamped again after the write, else the next save would take this one for another program's
    // change.
    s->data->diskStamp = StampOfFile(s->data->fullPath);
    tree_.FileSaved(s->data->fullPath);
    return true;
  }
  tree_.TellFileSaveFailed(s->data->fullPath, head + why, asked);
  return false;
}

bool CFileViewModel::CloseSolution(DocumentHost* docs) {
  TreeItem* s = tree_.SolutionItem();
  if (!s) return true;
  if (docs) {
    // Asked for the projects in turn before anything is saved or removed, so one refusal leaves
    // the solution open with its tree whole.
    for (auto& p : s->children)
      if (p->data && p->data->kind == kItemProject &&
          !docs->QuerySaveDocumentsUnder(GetDirectoryPart(p->data->fullPath)))
        return false;
  }
  // Must come before the tree is closed, since the file is built from its items.
  SaveSolution();
  tree_.CloseSolution();
  return true;
}

bool CFileViewModel::AddProjectFromFile(const std::u16string& path, bool expand) {
  auto model = std::make_unique<CProjectInfo>();
  // The model is loaded before the tree is touched, so a project that cannot be read leaves no
  // half-made item and the caller can put an unavailable one in its place.
  if (!LoadProjectInfo(path, *model)) return false;
  TreeItem* item = tree_.InsertProjectItem(path, model->name);
  if (!item) return true;
  // Hands the model over; its name had to be read before this.
  tree_.AttachProjectInfo(item, std::move(model));
  PopulateProjectItem(path, item);
  if (expand) tree_.Expand(item, true);
  return true;
}

void CFileViewModel::PopulateProjectItem(const std::u16string& projectFile, TreeItem* item) {
  PopulateFolder(StripTrailingBackslash(GetDirectoryPart(projectFile)), item, true);
}

// Adds a folder's content below parent and calls itself for subfolders. A link that leads back up
// is passed over, as following it would never end. skipProjectFiles is true only for a project's
// own folder, so a .zpr file deeper down is shown. A folder that cannot be listed just stays
// empty.
void CFileViewModel::PopulateFolder(const std::u16string& folder, TreeItem* parent, bool skipProjectFiles) {
  std::vector<port::FolderEntry> entries;
  std::u16string base = WithBackslash(folder);
  if (!port::ListFolder(base, entries)) return;
  for (const auto& e : entries) {
    // A junction or link is shown and followed, as Explorer and the build
    // take it, unless it leads back up the tree.
    if (e.facts.isReparsePoint && e.facts.isFolder && port::FolderLeadsBackUp(base + e.name)) continue;
    if (e.facts.isFolder) {
      // The folder exists on disk already, so it is not created, and filling the tree does not
      // move the selection.
      TreeItem* sub = tree_.InsertFolderItem(parent, e.name, false, false);
      if (sub) PopulateFolder(base + e.name, sub, false);
      continue;
    }
    if (skipProjectFiles) {
      size_t dot = e.name.rfind(u'.');
      if (dot != std::u16string::npos && e.name.substr(dot + 1) == u"zpr") continue;
    }
    tree_.InsertFileItem(base + e.name, parent, e.name, false);
  }
}

namespace {

// The folder an item stands for, with a trailing backslash (none for files).
std::u16string ItemFolder(const TreeItem* item) {
  // Files, the solution and unavailable projects give an empty text, which ShowSavedFile takes as
  // holding nothing.
  if (!item->data) return {};
  if (item->data->kind == kItemProject) return WithBackslash(StripTrailingBackslash(GetDirectoryPart(item->data->fullPath)));
  if (item->data->kind == kItemFolder) return WithBackslash(item->data->fullPath);
  return {};
}

TreeItem* FindFileItem(TreeItem* item, const std::u16string& path) {
  if (item->data && item->data->kind == kItemFile && zfw::SameFilePath(item->data->fullPath, path)) return item;
  for (auto& c : item->children)
    if (TreeItem* found = FindFileItem(c.get(), path)) return found;
  return nullptr;
}

}  // namespace

TreeItem* CFileViewModel::ShowSavedFile(const std::u16string& path, bool readAgain) {
  TreeItem* solution = tree_.SolutionItem();
  if (!solution || path.empty()) return nullptr;
  if (TreeItem* known = FindFileItem(solution, path)) return known;
  std::u16string dir = GetDirectoryPart(path);
  // The deepest project or folder item whose folder holds the file.
  TreeItem* holder = nullptr;
  // Goes down one level a round, into the first child whose folder holds dir, and stops when none
  // does.
  for (TreeItem* at = solution;;) {
    TreeItem* next = nullptr;
    for (auto& c : at->children) {
      std::u16string f = ItemFolder(c.get());
      if (!f.empty() && zfw::PathInFolder(dir, f)) {
        next = c.get();
        break;
      }
    }
    if (!next) break;
    holder = at = next;
  }
  if (!holder) return nullptr;
  // With the file directly in the holder's folder one new item is enough. For D:\P\src\a\b.zmp,
  // with src in the tree but not a, the holder is src, its folder differs from dir, and src has to
  // be read again.
  if (zfw::SameFilePath(ItemFolder(holder), dir)) {
    size_t slash = path.find_last_of(u"\\/");
    return tree_.InsertFileItem(path, holder, slash == std::u16string::npos ? path : path.substr(slash + 1), false);
  }
  // Folders between the item and the file are not in the tree yet.
  if (!readAgain) return nullptr;
  // Replaces the items below holder, so earlier pointers to them are invalid; holder itself stays.
  Refresh(holder);
  return FindFileItem(holder, path);
}

// Throws away the items below a project or folder and reads them from disk again. A selection
// among them is cleared by Unlink and not restored. Other kinds of item are left as they are.
void CFileViewModel::Refresh(TreeItem* item) {
  if (!item || !item->data) return;
  if (item->data->kind == kItemProject) {
    tree_.DeleteChildItems(item);
    PopulateProjectItem(item->data->fullPath, item);
  } else if (item->data->kind == kItemFolder) {
    tree_.DeleteChildItems(item);
    PopulateFolder(item->data->fullPath, item, false);
  }
}

}  // namespace zshell
