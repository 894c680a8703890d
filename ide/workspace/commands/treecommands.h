// The solution explorer's item commands over the tree model: label
// editing with its rules, NewFolder, DeleteItem, dropping a dragged item,
// new files and projects, and the rules they share. What touches the
// screen or the shell goes through TreeUi, so the rules are tested natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ide/workspace/shell/solutiontree.h"

namespace zcmd {

// Message boxes, disk and shell operations of the tree's commands.
class TreeUi {
 public:
  virtual ~TreeUi() = default;
  // An OK message box.
  virtual void Message(const std::u16string& text) = 0;
  // "删除警告": 6 Yes (permanently), 7 No (recycle bin, the default), 2 Cancel.
  virtual int AskDelete() = 0;
  // Renames or moves a file or folder; shows "更改文件名 %s 失败" itself on failure.
  virtual bool RenameFileReport(const std::u16string& from, const std::u16string& to) = 0;
  // The shell's delete (to the recycle bin unless permanent), and a file's
  // plain delete; on failure why (when given) receives the reason in a few
  // words for the user (read-only, in use, refused by the recycle bin).
  virtual bool DeleteToRecycleBin(const std::u16string& path, bool permanent, std::u16string* why) = 0;
  virtual bool DeleteFile(const std::u16string& path, std::u16string* why) = 0;
  // Asks of every modified open document of the file (prefix false) or
  // below the folder (prefix true: path and a backslash) what closing it
  // asks (save, do not save, cancel); false when the user cancels or a save
  // fails, and nothing is closed either way.
  virtual bool QuerySaveDocuments(const std::u16string& path, bool prefix) = 0;
  // A move for a drop: 0 done, 1 failed, 2 failed by a sharing violation.
  virtual int MovePath(const std::u16string& from, const std::u16string& to) = 0;
  virtual void CloseDocuments(const std::u16string& path, bool prefix) = 0;
  // The open documents of a renamed or moved file (prefix false: exactly
  // from) or folder (prefix true: from is the folder's path and a
  // backslash) take the new path; their tabs and titles follow.
  virtual void MoveDocuments(const std::u16string& from, const std::u16string& to, bool prefix) = 0;
  // Label editing starts (again) on the item.
  virtual void EditLabel(zshell::TreeItem* item) = 0;
  // A save of the solution file the user asked for (a rename of the
  // solution, a project removed): another program's change to the file
  // since it was read is asked about.
  virtual void SaveSolution() = 0;
  // The explorer's refresh (command 32930) of the selected item.
  virtual void Refresh() = 0;
};

// True when a label holds one of < > \ / * ? : " |.
bool HasForbiddenNameChar(std::u16string_view text);
// Lower-case of ASCII letters (the names' clash comparison).
std::u16string LowerAscii(std::u16string_view text);
// "新建文件夹" + the smallest n >= 0 that no folder child of parent bears.
std::u16string NextNewFolderName(const zshell::TreeItem* parent);
// The name a dropped item takes below its new parent: "重名_" put before it
// while a sibling of its kind bears it (case ignored).
std::u16string UniqueDropName(const zshell::TreeItem* newParent, const zshell::TreeItem* moved, int kind,
                              std::u16string name);
// The prefix that closes a deleted folder's documents: its path and a backslash.
std::u16string FolderDocumentPrefix(std::u16string_view folderPath);
// A form file (.zfl) and its companion (.zmh, its handler code) are one:
// a rename or move of either from `from` to `to` moves the other too.
// True when `from` is a form whose companion exists, or the companion of a
// form that exists beside it (a .zmh without one is a header of its own),
// with the other file's path in partnerFrom and its new path in partnerTo.
bool FormCompanionMove(const std::u16string& from, const std::u16string& to, std::u16string& partnerFrom,
                       std::u16string& partnerTo);
// Why the pair cannot move (empty when it can): a form's new name would be
// its own companion's, a companion's new name is not the one its form
// finds it by (the form's name with .zmh), or another file holds the
// other file's new name.
std::u16string FormCompanionMoveRefusal(const std::u16string& from, const std::u16string& to,
                                        const std::u16string& partnerFrom, const std::u16string& partnerTo);
// The files a save of the document at path wrote: the file, and for a form
// its companion when that is on disk (the form's save writes it).
std::vector<std::u16string> FilesOfSave(const std::u16string& path);
// Shows every file a save of the document at path wrote in the tree
// (CFileViewModel::ShowSavedFile), so that no 刷新 is needed to reach them.
// newPath: the document was saved under a path it did not have (Save As,
// a first save); a save to its own path reads no folder again.
void ShowSavedFiles(zshell::CFileViewModel& model, const std::u16string& path, bool newPath = true);
// True when the two paths start with the same drive letter (case ignored).
bool SameDrive(std::u16string_view a, std::u16string_view b);

// A drag of a tree item starts only when the button has been down for at
// least kDragMinimumPress milliseconds (tick counts, which wrap around), so
// that a quick click that slips a few pixels selects instead of moving.
constexpr unsigned kDragMinimumPress = 60;
bool DragMayStart(unsigned pressTick, unsigned nowTick);
// Where the drag image's hot spot lies within the image.
constexpr int kDragHotSpotX = 8, kDragHotSpotY = 8;

struct LabelEditResult {
  bool accept = false;   // the control keeps the new text
  bool restart = false;  // editing starts again on the item
  std::u16string label;  // the label the item shows afterwards
};

class TreeCommands {
 public:
  TreeCommands(zshell::CSolutionTree& tree, zshell::CFileViewModel& model, TreeUi& ui)
      : tree_(tree), model_(model), ui_(ui) {}

  // The text the edit control starts with (the bare name for the solution).
  std::u16string BeginLabelEdit(zshell::TreeItem* item);
  // text null: editing cancelled.
  LabelEditResult EndLabelEdit(zshell::TreeItem* item, const std::u16string* text);
  // Command 32913 below the selected project or folder.
  zshell::TreeItem* NewFolder();
  // Deletes a folder or file with its disk object: after the delete
  // question, its modified open documents are asked about as a close asks
  // them; their tabs close only once the delete succeeded, and a failed
  // delete is told with its reason and leaves them open. True when it went.
  bool DeleteItem(zshell::TreeItem* item);
  // Drops a dragged folder or file on a project or folder: the move on
  // disk and in the tree. Answers the moved item (its new place), or null
  // when nothing moved.
  zshell::TreeItem* DropItem(zshell::TreeItem* dragged, zshell::TreeItem* target);
  // Removes the selected project from the solution (its files stay).
  void RemoveProject(zshell::TreeItem* item);

  const std::u16string& OldLabel() const { return oldLabel_; }

 private:
  void RebuildFolder(zshell::TreeItem* folder);
  // The settings of every project that name the item renamed or moved
  // from `from` follow it to `to`; a changed project is saved.
  void CarryProjectSettings(const std::u16string& from, const std::u16string& to);
  // Whether the item may go from `from` to `to`: false, the reason shown,
  // when a project's settings that would follow it could not be built.
  bool SettingsMayMove(const std::u16string& from, const std::u16string& to);
  void MoveOpenDocuments(int kind, const std::u16string& from, const std::u16string& to);
  // Whether an item renamed or moved from `from` to `to` may go: a form
  // takes its companion along and a companion its form (companion set,
  // with the other file's two paths); a name already taken or one that
  // would split the pair refuses the move, the reason shown.
  bool CompanionMayMove(int kind, const std::u16string& from, const std::u16string& to, std::u16string& companionFrom,
                        std::u16string& companionTo, bool& companion);
  // Renames the other file of a renamed form or companion (the renamed
  // one goes back when that fails); its documents and tree item follow.
  bool MoveFormCompanion(zshell::TreeItem* form, const std::u16string& formFrom, const std::u16string& formTo,
                         const std::u16string& from, const std::u16string& to);
  void MoveCompanionItem(zshell::TreeItem* form, const std::u16string& from, const std::u16string& to,
                         zshell::TreeItem* newParent);
  zshell::CSolutionTree& tree_;
  zshell::CFileViewModel& model_;
  TreeUi& ui_;
  std::u16string oldLabel_;
};

// Creates a new file with its initial text (system code page bytes); an
// existing file is left alone. True when the file was created.
bool CreateNewFileWithText(const std::u16string& path, std::string_view bytes);
// The initial text of the new-file kinds 105 to 109 (wide; written in the
// system code page), empty for other kinds.
std::u16string InitialTextOfKind(int kind);

}  // namespace zcmd
