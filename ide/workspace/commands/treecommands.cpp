#include "ide/workspace/commands/treecommands.h"

#include "ide/designer/model/form_writer.h"
#include "ide/framework/documents.h"
#include "ide/workspace/build/buildsettings.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/model/storedtext.h"
#include "port/fs.h"
#include "port/port.h"

using zshell::TreeItem;

namespace zcmd {

namespace {

int KindOf(const TreeItem* item) { return item && item->data ? item->data->kind : 0; }

std::u16string Format(const char16_t* pattern, const std::u16string& text) {
  std::u16string s = pattern;
  size_t at = s.find(u"%s");
  if (at != std::u16string::npos) s.replace(at, 2, text);
  return s;
}

// The folder that items below parent live in, with a trailing backslash.
std::u16string ChildFolder(const TreeItem* parent) {
  if (KindOf(parent) == zshell::kItemProject) return GetDirectoryPart(parent->data->fullPath);
  std::u16string p = parent->data->fullPath;
  if (p.empty() || p.back() != u'\\') p += u'\\';
  return p;
}

bool IsAncestor(const TreeItem* a, const TreeItem* b) {
  for (const TreeItem* i = b ? b->parent : nullptr; i; i = i->parent)
    if (i == a) return true;
  return false;
}

// Whether `name` in a sibling's folder is the sibling's own file as Windows
// names files (letters compared as the file system folds their case).
bool SameSiblingName(const TreeItem* sibling, std::u16string_view name) {
  const std::u16string& path = sibling->data->fullPath;
  return zfw::SameFilePath(path, GetDirectoryPart(path) + std::u16string(name));
}

bool Exists(const std::u16string& path) {
  port::FileFacts facts;
  return port::GetFileFacts(path, facts);
}

}  // namespace

namespace {

// The extension of the file name in path (from its last dot, ASCII letters
// lowered); empty without one.
std::u16string ExtensionLower(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return std::u16string();
  return LowerAscii(std::u16string_view(path).substr(dot));
}

// The path without the extension of its file name.
std::u16string WithoutExtension(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool IsPlainFile(const std::u16string& path) {
  port::FileFacts facts;
  return port::GetFileFacts(path, facts) && !facts.isFolder;
}

}  // namespace

bool FormCompanionMove(const std::u16string& from, const std::u16string& to, std::u16string& partnerFrom,
                       std::u16string& partnerTo) {
  const std::u16string ext = ExtensionLower(from);
  if (ext == u".zfl") {
    partnerFrom = CompanionPath(from);
    partnerTo = CompanionPath(to);
    if (partnerTo == partnerFrom) return false;  // the form's extension changed case: its companion stays
    return IsPlainFile(partnerFrom) && !zfw::SameFilePath(partnerFrom, from);
  }
  if (ext == u".zmh") {
    // A .zmh is a companion when the form whose companion it is lies
    // beside it; any other .zmh is a header of its own.
    const std::u16string formExt = u".zfl";
    partnerFrom = WithoutExtension(from) + formExt;
    if (!IsPlainFile(partnerFrom) || !zfw::SameFilePath(CompanionPath(partnerFrom), from)) return false;
    partnerTo = WithoutExtension(to) + formExt;
    return partnerTo != partnerFrom;  // only the companion's extension changed case: its form stays
  }
  return false;
}

std::u16string FormCompanionMoveRefusal(const std::u16string& from, const std::u16string& to,
                                        const std::u16string& partnerFrom, const std::u16string& partnerTo) {
  if (ExtensionLower(from) == u".zmh") {
    // The companion is renamed or moved: its form goes with it, and the
    // companion keeps the name the form finds it by.
    if (!zfw::SameFilePath(CompanionPath(partnerTo), to))
      return u"文件 " + from + u" 是界面文件 " + partnerFrom + u" 的事件代码文件, 它的名称必须是界面文件的名称加 .zmh; " +
             u"改名为 " + to + u" 会把界面和它的事件代码分开。请使用以 .zmh 结尾的名称 (界面文件会随它改名)";
    if (!zfw::SameFilePath(partnerFrom, partnerTo) && Exists(partnerTo))
      return u"事件代码文件的界面文件要随它改名为 " + partnerTo + u"，这个文件已经存在，请使用其它名称";
    return std::u16string();
  }
  if (zfw::SameFilePath(partnerTo, to))
    return u"界面文件的事件代码文件 " + partnerFrom + u" 会和界面文件同名 (" + to +
           u"); 界面文件不能以 .zmh 为扩展名，请使用其它名称";
  if (!zfw::SameFilePath(partnerFrom, partnerTo) && Exists(partnerTo))
    return u"界面文件的事件代码文件要随它改名为 " + partnerTo + u"，这个文件已经存在，请使用其它名称";
  return std::u16string();
}

std::vector<std::u16string> FilesOfSave(const std::u16string& path) {
  std::vector<std::u16string> files{path};
  if (ExtensionLower(path) == u".zfl") {
    std::u16string companion = CompanionPath(path);
    if (IsPlainFile(companion) && !zfw::SameFilePath(companion, path)) files.push_back(companion);
  }
  return files;
}

void ShowSavedFiles(zshell::CFileViewModel& model, const std::u16string& path, bool newPath) {
  for (const std::u16string& file : FilesOfSave(path)) model.ShowSavedFile(file, newPath);
}

bool HasForbiddenNameChar(std::u16string_view text) {
  return text.find_first_of(u"<>\\/*?:\"|") != std::u16string_view::npos;
}

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string s(text);
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

std::u16string NextNewFolderName(const TreeItem* parent) {
  for (unsigned n = 0;; ++n) {
    std::u16string name = u"新建文件夹";
    for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
    bool taken = false;
    for (const auto& c : parent->children)
      if (KindOf(c.get()) == zshell::kItemFolder && c->data->name == name) taken = true;
    if (!taken) return name;
  }
}

std::u16string UniqueDropName(const TreeItem* newParent, const TreeItem* moved, int kind, std::u16string name) {
  for (;;) {
    bool clash = false;
    for (const auto& c : newParent->children)
      if (c.get() != moved && KindOf(c.get()) == kind && SameSiblingName(c.get(), name)) clash = true;
    if (!clash) return name;
    name = u"重名_" + name;
  }
}

std::u16string FolderDocumentPrefix(std::u16string_view folderPath) {
  std::u16string p(folderPath);
  if (p.empty() || p.back() != u'\\') p += u'\\';
  return p;
}

bool DragMayStart(unsigned pressTick, unsigned nowTick) {
  return static_cast<unsigned>(nowTick - pressTick) >= kDragMinimumPress;
}

bool SameDrive(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return LowerAscii(a.substr(0, 1)) == LowerAscii(b.substr(0, 1));
}

std::u16string TreeCommands::BeginLabelEdit(TreeItem* item) {
  oldLabel_ = KindOf(item) == zshell::kItemSolution ? item->data->name : item->label;
  return oldLabel_;
}

LabelEditResult TreeCommands::EndLabelEdit(TreeItem* item, const std::u16string* text) {
  LabelEditResult r;
  r.label = item ? item->label : std::u16string();
  if (!text) {
    r.accept = true;
    return r;
  }
  const std::u16string& t = *text;
  // One name rule for every item, with its reason; the editing opens again.
  // The solution's and project's names live in their files (99 bytes); a
  // folder's or file's name is a part of the path that the project's files
  // and the tools read in the system code page.
  int kind = KindOf(item);
  bool container = kind == zshell::kItemSolution || kind == zshell::kItemProject;
  const char16_t* label = kind == zshell::kItemSolution  ? u"方案名称"
                          : kind == zshell::kItemProject ? u"工程名称"
                          : kind == zshell::kItemFolder  ? u"文件夹名称"
                                                         : u"文件名称";
  std::u16string why = ItemNameRefusal(t, label, container ? kStoredNameBytes : kStoredPathBytes);
  if (why.empty() && (kind == zshell::kItemFolder || kind == zshell::kItemFile) && t != oldLabel_)
    why = FilePathRefusal(GetDirectoryPart(item->data->fullPath) + t,
                          kind == zshell::kItemFolder ? u"文件夹路径" : u"文件路径");
  if (!why.empty()) {
    ui_.Message(why);
    r.restart = true;
    return r;
  }
  switch (KindOf(item)) {
    case zshell::kItemSolution: {
      if (t != oldLabel_) {
        // Other root items of the solution kind (the tree has one root).
        TreeItem* root = tree_.SolutionItem();
        if (root && root != item && root->data && root->data->kind == zshell::kItemSolution &&
            root->data->name == t) {
          ui_.Message(Format(u"%s 方案已经存在，请使用其它方案名称", t));
          r.restart = true;
          return r;
        }
        item->data->name = t;
      }
      item->label = u"解决方案-\"" + t + u"\"";
      r.label = item->label;
      ui_.SaveSolution();
      r.accept = true;
      return r;
    }
    case zshell::kItemProject: {
      if (t == oldLabel_) return r;
      for (const auto& s : item->parent->children)
        if (s.get() != item && KindOf(s.get()) == zshell::kItemProject && s->data->name == t) {
          ui_.Message(Format(u"%s 工程已经存在，请使用其它工程名称", t));
          r.restart = true;
          return r;
        }
      item->data->name = t;
      if (item->data->project) item->data->project->name = t;
      tree_.SaveProjectOfItem(item, true);
      item->label = t;
      r.label = t;
      r.accept = true;
      return r;
    }
    case zshell::kItemFolder:
    case zshell::kItemFile: {
      if (t == oldLabel_) return r;
      for (const auto& s : item->parent->children)
        if (s.get() != item && KindOf(s.get()) == kind && SameSiblingName(s.get(), t)) {
          ui_.Message(Format(u"%s　名称已经被使用，请使用其它名称", t));
          r.restart = true;
          return r;
        }
      std::u16string oldPath = item->data->fullPath;
      std::u16string newPath = GetDirectoryPart(oldPath) + t;
      // A form's companion (its handler code) takes the form's new name,
      // and a companion's form the companion's.
      std::u16string companionFrom, companionTo;
      bool companion = false;
      if (!CompanionMayMove(kind, oldPath, newPath, companionFrom, companionTo, companion) ||
          !SettingsMayMove(oldPath, newPath)) {
        r.restart = true;
        return r;
      }
      if (!ui_.RenameFileReport(oldPath, newPath)) return r;
      if (companion && !MoveFormCompanion(item, oldPath, newPath, companionFrom, companionTo)) return r;
      MoveOpenDocuments(kind, oldPath, newPath);
      CarryProjectSettings(oldPath, newPath);
      item->data->name = t;
      item->data->fullPath = newPath;
      item->label = t;
      r.label = t;
      r.accept = true;
      if (kind == zshell::kItemFolder) RebuildFolder(item);
      return r;
    }
    default:
      r.accept = true;
      r.label = t;
      return r;
  }
}

void TreeCommands::CarryProjectSettings(const std::u16string& from, const std::u16string& to) {
  // The folder and output settings follow the item they name (a 代码 or
  // 资源 folder, an output folder or program), so the build still finds
  // it: in every project of the solution, since a setting may name a
  // folder of another project's (<工程>..\共享代码\).
  TreeItem* s = tree_.SolutionItem();
  if (!s) return;
  for (const auto& c : s->children) {
    TreeItem* p = c.get();
    if (KindOf(p) == zshell::kItemProject && p->data->project && CarrySettingsOnRename(*p->data->project, from, to))
      tree_.SaveProjectOfItem(p);
  }
}

bool TreeCommands::SettingsMayMove(const std::u16string& from, const std::u16string& to) {
  TreeItem* s = tree_.SolutionItem();
  if (!s) return true;
  for (const auto& c : s->children) {
    TreeItem* p = c.get();
    if (KindOf(p) != zshell::kItemProject || !p->data->project) continue;
    std::u16string why = SettingsMoveRefusal(*p->data->project, from, to);
    if (!why.empty()) {
      ui_.Message(why);
      return false;
    }
  }
  return true;
}

bool TreeCommands::CompanionMayMove(int kind, const std::u16string& from, const std::u16string& to,
                                    std::u16string& companionFrom, std::u16string& companionTo, bool& companion) {
  companion = kind == zshell::kItemFile && FormCompanionMove(from, to, companionFrom, companionTo);
  if (!companion) return true;
  std::u16string refusal = FormCompanionMoveRefusal(from, to, companionFrom, companionTo);
  if (refusal.empty()) return true;
  ui_.Message(refusal);
  return false;
}

bool TreeCommands::MoveFormCompanion(TreeItem* form, const std::u16string& formFrom, const std::u16string& formTo,
                                     const std::u16string& from, const std::u16string& to) {
  if (!ui_.RenameFileReport(from, to)) {
    // The form goes back to its name: the two stay one pair.
    ui_.RenameFileReport(formTo, formFrom);
    return false;
  }
  MoveOpenDocuments(zshell::kItemFile, from, to);
  MoveCompanionItem(form, from, to, form->parent);
  return true;
}

void TreeCommands::MoveCompanionItem(TreeItem* form, const std::u16string& from, const std::u16string& to,
                                     TreeItem* newParent) {
  // The companion's own item (when the tree shows it) follows the file.
  TreeItem* oldParent = form->parent;
  if (!oldParent) return;
  for (const auto& s : oldParent->children) {
    TreeItem* c = s.get();
    if (c == form || KindOf(c) != zshell::kItemFile || !zfw::SameFilePath(c->data->fullPath, from)) continue;
    std::u16string name = to.substr(GetDirectoryPart(to).size());
    if (newParent == oldParent) {
      tree_.RenamePathItem(c, to, name);
    } else {
      tree_.RemoveItem(c);
      tree_.InsertFileItem(to, newParent, name, false);
    }
    return;
  }
}

void TreeCommands::MoveOpenDocuments(int kind, const std::u16string& from, const std::u16string& to) {
  if (kind == zshell::kItemFolder) ui_.MoveDocuments(FolderDocumentPrefix(from), FolderDocumentPrefix(to), true);
  else ui_.MoveDocuments(from, to, false);
}

void TreeCommands::RebuildFolder(TreeItem* folder) {
  tree_.DeleteChildItems(folder);
  model_.PopulateFolder(folder->data->fullPath, folder, false);
}

TreeItem* TreeCommands::NewFolder() {
  TreeItem* sel = tree_.m_selectedItem;
  int kind = KindOf(sel);
  if (kind != zshell::kItemProject && kind != zshell::kItemFolder) return nullptr;
  TreeItem* item = tree_.InsertFolderItem(sel, NextNewFolderName(sel), true, true);
  if (item) ui_.EditLabel(item);
  return item;
}

bool TreeCommands::DeleteItem(TreeItem* item) {
  int kind = KindOf(item);
  if (kind != zshell::kItemFolder && kind != zshell::kItemFile) return false;
  const std::u16string path = item->data->fullPath;
  bool folder = kind == zshell::kItemFolder;
  int answer = ui_.AskDelete();
  if (answer != 6 && answer != 7) return false;
  // The edits of its open documents are not dropped unasked: cancel keeps
  // the file and every tab.
  const std::u16string docs = folder ? FolderDocumentPrefix(path) : path;
  if (!ui_.QuerySaveDocuments(docs, folder)) return false;
  std::u16string why;
  bool deleted = answer == 6 && !folder ? ui_.DeleteFile(path, &why) : ui_.DeleteToRecycleBin(path, answer == 6, &why);
  if (!deleted) {
    ui_.Message(Format(u"删除 %s 失败：", path) + (why.empty() ? std::u16string(u"系统拒绝了删除。") : why));
    // A folder may have lost some of its files: the tree shows the disk.
    if (folder) ui_.Refresh();
    return false;
  }
  // An open document would outlive its file (a later save would bring the
  // file back): it closes, its question already answered.
  ui_.CloseDocuments(docs, folder);
  if (folder) tree_.DeleteChildItems(item);
  tree_.RemoveItem(item);
  return true;
}

TreeItem* TreeCommands::DropItem(TreeItem* dragged, TreeItem* target) {
  int kind = KindOf(dragged);
  if (kind != zshell::kItemFolder && kind != zshell::kItemFile) return nullptr;
  int targetKind = KindOf(target);
  if (targetKind != zshell::kItemProject && targetKind != zshell::kItemFolder) return nullptr;
  if (!SameDrive(dragged->data->fullPath, target->data->fullPath)) {
    ui_.Message(u"不能在不同驱动器之间移动文件!");
    return nullptr;
  }
  if (dragged == target || dragged->parent == target) return nullptr;
  tree_.Expand(target, true);
  std::u16string name = UniqueDropName(target, dragged, kind, dragged->data->name);
  std::u16string from = dragged->data->fullPath;
  std::u16string to = ChildFolder(target) + name;
  // A form moves with its companion, a companion with its form.
  std::u16string companionFrom, companionTo;
  bool companion = false;
  if (!CompanionMayMove(kind, from, to, companionFrom, companionTo, companion)) return nullptr;
  // A folder or file the projects' settings name takes them along, or
  // stays where it is when they could not be built from its new place.
  if (!IsAncestor(dragged, target) && !SettingsMayMove(from, to)) return nullptr;
  // A folder cannot go into its own branch: the move fails on disk, and
  // the tree is rebuilt from the disk as for any failed move.
  int moved = IsAncestor(dragged, target) ? 1 : ui_.MovePath(from, to);
  if (moved != 0) {
    ui_.Message(moved == 2 ? u"文件正在被使用，移动文件失败!" : u"移动文件失败!");
    if (TreeItem* project = tree_.FindOwningProject(dragged)) {
      tree_.Select(project);
      ui_.Refresh();
    }
    return nullptr;
  }
  if (companion) {
    int back = ui_.MovePath(companionFrom, companionTo);
    if (back != 0) {
      // The moved file goes back beside its partner.
      ui_.MovePath(to, from);
      ui_.Message(back == 2 ? u"文件正在被使用，移动文件失败!" : u"移动文件失败!");
      return nullptr;
    }
    MoveOpenDocuments(kind, companionFrom, companionTo);
    MoveCompanionItem(dragged, companionFrom, companionTo, target);
  }
  MoveOpenDocuments(kind, from, to);
  CarryProjectSettings(from, to);
  tree_.RemoveItem(dragged);
  if (kind == zshell::kItemFile) return tree_.InsertFileItem(to, target, name, true);
  TreeItem* folder = tree_.InsertFolderItem(target, name, false, false);
  tree_.Select(target);
  ui_.Refresh();
  return folder;
}

void TreeCommands::RemoveProject(TreeItem* item) {
  if (KindOf(item) != zshell::kItemProject && KindOf(item) != zshell::kItemUnavailable) return;
  tree_.RemoveItem(item);
  ui_.SaveSolution();
}

bool CreateNewFileWithText(const std::u16string& path, std::string_view bytes) {
  port::FileFacts facts;
  if (port::GetFileFacts(path, facts)) return false;  // never written into an existing file
  return port::WriteFileWhole(path, bytes) == port::WholeWrite::Ok;
}

std::u16string InitialTextOfKind(int kind) {
  switch (kind) {
    case 105: return u"//Z中间语言代码文件\n";
    case 106: return u"//Z中间语言头文件\n";
    case 107: return u"//Z汇编文件\n";
    case 108: return u"//Z汇编头文件\n";
    case 109:
      return u"<LanguageType = 2>\r\n窗口 窗口1<类型=2/*重叠式窗口*/,标题=\"窗口1\",边框=1,客户区风格=0,背景类型=0,"
             u"坐标X=20,坐标Y=20,宽度=480,高度=380>\r\n{\r\n    层 第一层\r\n    {\r\n    }\r\n}";
    default: return std::u16string();
  }
}

}  // namespace zcmd
