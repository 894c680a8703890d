#include "dlgsmith/windows/editors/contentwindow.h"

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/windows/editors/hexwindow.h"
#include "dlgsmith/windows/editors/textwindow.h"
#include "dlgsmith/windows/editors/xmlwindow.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/stagedfiles.h"

namespace dlg {

namespace {

// The hexadecimal viewer as a content view: the viewer window made a child
// of the editor's window.
class HexContentView : public ContentView {
 public:
  HexContentView(FileResourceWindow& owner, Resource& resource) : ContentView(owner), hex_(resource) {}
  ~HexContentView() override { hex_.DestroyEditorWindow(); }
  bool CreateView(HWND parent) override {
    if (!hex_.CreateEditorWindow(parent)) return false;
    ShowWindow(hex_.Handle(), SW_SHOW);
    return true;
  }
  // The viewer reads the visible rows from the storage as it paints.
  void Reload() override { static_cast<ResourceEditor&>(hex_).Refresh(); }
  int GetCommandId() const override { return kCmdHexViewer; }
  HWND Handle() const override { return hex_.Handle(); }
  std::u16string Dump() override { return hex_.DumpText(); }

 private:
  HexWindow hex_;
};

// The editor whose view draws the status pane; null when none does.
FileResourceWindow* g_statusOwner = nullptr;

}  // namespace

void RefreshStatusPane() {
  if (EditorHost* host = GetEditorHost()) host->InvalidateStatusPane();
}

void ContentView::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  owner_.ViewModified(modified);
}

FileResourceWindow::FileResourceWindow(Resource& resource) : KindEditorWindow(resource) {}

FileResourceWindow::~FileResourceWindow() {
  // The status pane must not keep drawing through a deleted editor.
  if (g_statusOwner == this) {
    if (EditorHost* host = GetEditorHost()) host->SetStatusPainter(nullptr);
    g_statusOwner = nullptr;
  }
  view_.reset();
}

void FileResourceWindow::OnShown() {
  EditorHost* host = GetEditorHost();
  if (!host) return;
  host->SetStatusPainter([this](HDC dc, const RECT& area) {
    if (view_) view_->PaintStatus(dc, area);
  });
  g_statusOwner = this;
}

void FileResourceWindow::OnDeactivate() {
  // Another editor may have taken the pane already.
  if (g_statusOwner != this) return;
  if (EditorHost* host = GetEditorHost()) host->SetStatusPainter(nullptr);
  g_statusOwner = nullptr;
}

bool FileResourceWindow::CreateEditorWindow(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent)) return false;
  // Manifests open as text, the other payloads in the hexadecimal viewer.
  return SetView(GetResource().GetKind() == kKindManifest ? kCmdPlainText : kCmdHexViewer, true);
}

void FileResourceWindow::DestroyEditorWindow() { view_.reset(); }

bool FileResourceWindow::IsViewAvailable(int command) const {
  if (command == kCmdPlainText || command == kCmdHexViewer) return true;
  return command == kCmdXmlTree && GetResource().GetKind() == kKindManifest;
}

bool FileResourceWindow::SetView(int command, bool force) {
  if (!hwnd_ || !IsViewAvailable(command)) return false;
  if (view_ && view_->GetCommandId() == command && !force) {
    ShowWindow(view_->Handle(), SW_SHOW);
    return true;
  }
  // The view being left takes its edits with it: the save question first
  // (Cancel stays in it).
  if (view_ && view_->IsModified() && !QuerySave()) return false;
  view_.reset();
  SetModified(false);
  switch (command) {
    case kCmdXmlTree: view_ = std::make_unique<XmlTreeView>(*this); break;
    case kCmdPlainText: view_ = std::make_unique<TextView>(*this); break;
    default: view_ = std::make_unique<HexContentView>(*this, GetResource()); break;
  }
  if (!view_->CreateView(hwnd_)) {
    view_.reset();
    return false;
  }
  RECT client;
  GetClientRect(hwnd_, &client);
  MoveWindow(view_->Handle(), 0, 0, client.right, client.bottom, TRUE);
  view_->Reload();
  ShowProperties();
  RefreshStatusPane();
  return true;
}

void FileResourceWindow::Reload() {
  if (view_) view_->Reload();
}

void FileResourceWindow::ViewModified(bool modified) { SetModified(modified); }

bool FileResourceWindow::CanUndoCommand() {
  return (view_ && view_->CanRunEditCommand(40004)) || KindEditorWindow::CanUndoCommand();
}

bool FileResourceWindow::OnCommand(int command, LPARAM parameter) {
  if (command >= kCmdXmlTree && command <= kCmdHexViewer) {
    SetView(command, false);
    return true;
  }
  // Undo with a step list (a point in the parameter) is the editor's own.
  if (view_ && static_cast<uintptr_t>(parameter) <= 0xFFFF && view_->RunEditCommand(command)) {
    UpdateEditCommands();
    return true;
  }
  return KindEditorWindow::OnCommand(command, parameter);
}

void FileResourceWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  grid->BeginUpdate();
  pathRows_.AddTo(*grid, static_cast<FileResource&>(GetResource()));
  if (view_) view_->AddProperties();
  grid->EndUpdate();
}

bool FileResourceWindow::OnPropertyChanged(PropertyItem* item) {
  if (pathRows_.OnPropertyChanged(item, static_cast<FileResource&>(GetResource()))) {
    ShowProperties();
    return true;
  }
  return view_ ? view_->OnPropertyChanged(item) : true;
}

bool FileResourceWindow::Save() {
  DataSource* source = GetResource().GetDataSource();
  if (!view_ || !source) return false;
  if (!view_->SaveTo(*source)) {
    // A view that saves has said why it could not.
    if (!view_->CanSave()) ShowMessage(u"Not implemented.", u"Dlgsmith", kMbIconWarning);
    return false;
  }
  SetDocumentModified(true);
  // Within a save the payload is staged: the view keeps its mark (and the
  // tab its "*") until the save has put the file in place.
  if (StagedFiles* files = RunningSave()) {
    ContentView* view = view_.get();
    files->AfterCommit([this, view] {
      if (view_.get() == view) view_->SetModified(false);
    });
    return true;
  }
  view_->SetModified(false);
  return true;
}

bool FileResourceWindow::CommitEdits() {
  if (!view_ || !view_->IsModified() || !view_->CanSave()) return true;
  return Save();
}

bool FileResourceWindow::ExportToFile(const std::u16string& path) {
  if (!view_ || !view_->CanSave()) return ResourceWindow::ExportToFile(path);
  FileSource target;
  target.SetPath(path);
  if (!view_->SaveTo(target)) {
    ShowMessage(u"The file cannot be written: " + path, u"Dlgsmith", kMbIconError);
    return false;
  }
  return true;
}

std::u16string FileResourceWindow::DumpText() { return view_ ? view_->Dump() : std::u16string(u"no view\n"); }

LRESULT FileResourceWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (view_) MoveWindow(view_->Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_NOTIFY:
      if (view_) return view_->OnNotify(reinterpret_cast<NMHDR*>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // A click given to the editor's window lands in the view below it.
      if (view_) return SendMessageW(view_->Handle(), message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      // Notifications of the view's controls are not commands.
      if (lParam && reinterpret_cast<HWND>(lParam) != hwnd_) return 0;
      break;
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
