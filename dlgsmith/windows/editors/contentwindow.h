// The editor window of a file-backed resource (manifests, HTML pages and
// data of other types): it shows the payload through one content view at a
// time, chosen with the view commands among those the resource offers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "dlgsmith/windows/editors/filepathrows.h"
#include "dlgsmith/windows/editors/kindwindow.h"

namespace dlg {

class DataSource;
class FileResourceWindow;
class PropertyItem;

// View commands.
enum : int { kCmdXmlTree = 42014, kCmdPlainText = 42015, kCmdHexViewer = 42016 };

// One way of showing the payload, a child window of the editor's window.
class ContentView {
 public:
  explicit ContentView(FileResourceWindow& owner) : owner_(owner) {}
  virtual ~ContentView() = default;
  ContentView(const ContentView&) = delete;
  ContentView& operator=(const ContentView&) = delete;

  virtual bool CreateView(HWND parent) = 0;
  // Re-reads the payload from the storage.
  virtual void Reload() = 0;
  virtual int GetCommandId() const = 0;
  virtual HWND Handle() const = 0;
  // Writes the view's content into the data source; false when the view
  // cannot save.
  virtual bool SaveTo(DataSource& source) { return false; }
  virtual void AddProperties() {}
  virtual bool OnPropertyChanged(PropertyItem* item) { return true; }
  virtual LRESULT OnNotify(NMHDR* header) { return 0; }
  // What the view shows, for the test hook.
  virtual std::u16string Dump() = 0;
  // Keeps the status area up to date (caret position and the like).
  virtual std::u16string StatusText() { return {}; }
  // Draws the view's part of the status bar; nothing by default.
  virtual void PaintStatus(HDC dc, const RECT& area) {}
  // Whether SaveTo can write the view's content anywhere.
  virtual bool CanSave() const { return false; }
  // The Edit menu's commands that the view runs itself (an edit control's
  // undo and clipboard): whether one is offered now, and running it (false
  // when the view does not run that command).
  virtual bool CanRunEditCommand(int command) { return false; }
  virtual bool RunEditCommand(int command) { return false; }

  void SetModified(bool modified);
  bool IsModified() const { return modified_; }

 protected:
  FileResourceWindow& owner_;

 private:
  bool modified_ = false;
};

class FileResourceWindow : public KindEditorWindow {
 public:
  explicit FileResourceWindow(Resource& resource);
  ~FileResourceWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  bool OnCommand(int command, LPARAM parameter) override;
  // A view with a text field offers its own undo and clipboard commands.
  bool CanCopy() override { return view_ && view_->CanRunEditCommand(40000); }
  bool CanCut() override { return view_ && view_->CanRunEditCommand(40001); }
  bool CanPaste() override { return view_ && view_->CanRunEditCommand(40009); }
  bool CanUndoCommand() override;
  void ShowProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;
  // Writes the view's content into the resource's storage.
  bool Save() override;
  // The document's save (and the save question's Yes) takes a modified
  // view's edits along: they are written into the resource's storage first.
  bool CommitEdits() override;
  // A view that could not give its edits keeps its mark after the save.
  void DocumentSaved() override {}
  // Writes the view's content into a file of the user's choice.
  bool ExportToFile(const std::u16string& path) override;
  // The view draws the status bar's middle pane while the editor shows.
  void OnShown() override;
  void OnDeactivate() override;
  std::u16string DumpText() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Plain Text and Hexadecimal Viewer for every such resource, XML Tree
  // for manifests as well.
  bool IsViewAvailable(int command) const override;
  int CurrentView() const override { return view_ ? view_->GetCommandId() : 0; }
  // Replaces the current view (or shows it again when it already is the
  // one asked for and force is off).
  bool SetView(int command, bool force);
  ContentView* View() const { return view_.get(); }
  // The view's modified state became this.
  void ViewModified(bool modified);

 protected:
  void Reload() override;

 private:
  std::unique_ptr<ContentView> view_;
  FilePathRows pathRows_;
};

// Has the status bar's middle pane drawn again (the caret moved).
void RefreshStatusPane();

}  // namespace dlg
