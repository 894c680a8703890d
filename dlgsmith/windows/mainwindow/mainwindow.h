// Dlgsmith's main window: the panels around the document area laid out by
// the docking tree, the resource tree panel, the menus and the commands
// that open, save and close documents and edit the resource set.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/shell/docklayout.h"
#include "dlgsmith/shell/resourcetree.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/panels/documentarea.h"
#include "dlgsmith/windows/kit/propertygrid.h"
#include "dlgsmith/windows/kit/statusbar.h"
#include "dlgsmith/windows/kit/toolstrip.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

class Resource;
class MainWindow;

class ResourceTreePanel : public kit::DockPanel {
 public:
  ResourceTreePanel(MainWindow* main);
  bool CreateContent();
  void Clear();
  void ShowTree(bool show);
  bool Showing() const { return showing_; }
  void AddResource(Resource* resource);
  // Adds a loaded document's resources in one go.
  void Fill(const std::vector<std::unique_ptr<Resource>>& resources);
  void RemoveResource(Resource* resource);
  void UpdateLabel(Resource* resource);
  void SelectResource(Resource* resource);
  void SelectFirst();
  void RenameResource();
  void ChangeLanguage();
  void AskRemove();
  Resource* SelectedResource();
  // Selects the item whose text is the given label; false when none.
  bool SelectByLabel(const std::wstring& label);
  void SetSearchText(const std::wstring& text);
  std::string DumpTree();
  // The context menu of the selected item (resource, folder or none), and
  // the choice made in it; FreeContextMenu keeps the shared insert submenu.
  HMENU BuildContextMenu();
  void FreeContextMenu(HMENU menu);
  void RunContextCommand(Resource* resource, int command);
  HWND Tree() const { return tree_; }
  ResourceTreeModel& Model() { return model_; }

 protected:
  void OnContentResize(int width, int height) override;
  LRESULT OnNotify(NMHDR* header) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The tree shows the items whose labels hold the search text.
  void OnSearchChanged(const std::u16string& text) override;

 private:
  static LRESULT CALLBACK TreeProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void Refill();
  // Brings the tree to what the search text leaves, item by item: only the
  // items that come or go change.
  void ApplyFilter();
  void ScrollToLabelStarts();
  HTREEITEM InsertFolderItem(const TreeFolder& folder);
  HTREEITEM InsertResourceItem(HTREEITEM folder, Resource* resource, HTREEITEM after = TVI_LAST);
  const TreeFolder* SelectedFolder();

  MainWindow* main_;
  HWND tree_ = nullptr;
  ResourceTreeModel model_;
  std::map<const TreeFolder*, HTREEITEM> folderItems_;
  std::map<Resource*, HTREEITEM> items_;
  std::wstring searchText_;
  bool showing_ = false;
  bool filling_ = false;
  // The shared insert menu's Manifest state while the context menu is up.
  DWORD manifestInsertState_ = static_cast<DWORD>(-1);
};

// A panel whose content arrives with its editor (toolbox, palette,
// elements, properties).
class PlainPanel : public kit::DockPanel {
 public:
  using kit::DockPanel::DockPanel;
};

// The Properties panel: the object selector, the search box and the
// property view whose grid is the process-wide active grid. The active
// editor is its target and fills the grid.
class PropertiesPanel : public kit::DockPanel {
 public:
  explicit PropertiesPanel(kit::PanelHost* host);
  bool CreateContent();
  void SetTarget(PropertyTarget* target);
  PropertyTarget* Target() const { return view_.Target(); }
  kit::PropertyView& View() { return view_; }
  kit::PropertyGrid& Grid() { return view_.Grid(); }
  // Selector entries: the holders of the target's objects (their ID names
  // show, drawn and sorted by the target).
  void AddObject(const SymbolicId* holder);
  void RemoveObject(const SymbolicId* holder);
  void SelectObject(const SymbolicId* holder);
  std::string DumpSelector();
  void ClearObjects();
  // The drop-down as wide as the widest entry in the bold UI font, plus 10.
  void FitSelectorWidth();
  void Refresh();
  void SetSearchText(const std::wstring& text);
  void SetActive(bool active) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnContentResize(int width, int height) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSearchChanged(const std::u16string& text) override;

 private:
  kit::PropertyView view_;
  HWND selector_ = nullptr;
};

PropertiesPanel* GetPropertiesPanel();

class MainWindow : public kit::Window, public kit::PanelHost, public LayoutPlacer, public EditorHost {
 public:
  MainWindow();
  ~MainWindow() override;
  bool CreateMain(int showCommand);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Every document opening goes through here: the kinds of file the model
  // reads (a script once its reader is registered, a .res file or a PE image).
  // The file is read on a worker thread while the window is disabled; false
  // when a load is already running or the open document stays open.
  bool OpenFile(const std::u16string& path);
  // True while a document is being read.
  bool Loading() const { return loader_ != nullptr; }
  bool SaveAs(const std::u16string& path);
  // File > Save (Ctrl+S): the document to its own file, the editors' held
  // edits included.
  bool Save();
  // False when the user cancelled a save question.
  bool CloseFile();
  void RunCommand(int id);
  void SetStatus(const std::wstring& text);
  void UpdateTitle();

  // Panels and the layout.
  kit::DockPanel* Panel(int32_t commandId);
  DockLayout& Layout() { return layout_; }
  void LayoutMainWindow();
  // Hides every docked, visible panel so that the document area fills the
  // window, or shows them again.
  void TogglePanelsHidden();
  void RepaintPanelArea();
  void ShowPanel(int32_t commandId, bool show);
  void FloatPanel(int32_t commandId, const RECT* at);
  bool DockPanelAt(int32_t commandId, int32_t targetId, DropZone zone);
  std::string DumpLayout();
  std::string DumpStatus();
  ResourceTreePanel* Tree() { return tree_.get(); }
  kit::StatusBar* Status() { return status_.get(); }
  kit::ToolStrip* MainToolbar() { return mainStrip_.get(); }
  PropertiesPanel* Properties();
  bool AddNewResource(int command);
  // Makes ".rc" files open with this program (class registry); false, with
  // the system's reason shown, when a registry call fails.
  bool AssociateRcFiles();
  // Opens a web or mail address with the program the system has for it;
  // a test build may take the addresses instead.
  void OpenAddress(const std::u16string& address);
  void SetOpener(std::function<void(const std::u16string&)> opener) { opener_ = std::move(opener); }
  // Makes the resource's editor the active one (creating it the first
  // time); false when its kind has no editor or no tab could be added.
  bool ActivateResource(Resource* resource);
  // True when the resource's editor holds changes not yet saved (the tree
  // label's "*").
  bool HasUnsavedEdits(Resource* resource) const;
  // Gives the resource's tab (when it has one) its editor's current title.
  void RetitleTab(Resource* resource);
  // File ▸ "Add a resource...", shared with the tree's context menus.
  HMENU AddMenu() const { return addMenu_; }
  DocumentArea* Area() { return area_.get(); }

  // EditorHost
  HWND DocumentWindow() override;
  void FitDocumentWindow(HWND window) override;
  kit::PropertyGrid* PropertyGridOf() override;
  void SetPropertiesTarget(PropertyTarget* target) override;
  void EditorShown(ResourceWindow* editor) override;
  void SetStatusReady() override;
  void SetStatusText(const std::u16string& text) override { SetStatus(std::wstring(text.begin(), text.end())); }
  void UpdateEditCommands(ResourceWindow* editor) override;
  void AddSelectorObject(const SymbolicId* holder) override { Properties()->AddObject(holder); }
  void SelectSelectorObject(const SymbolicId* holder) override { Properties()->SelectObject(holder); }
  void ClearSelector() override { Properties()->ClearObjects(); }
  void SetEditorMenu(HMENU popup, const wchar_t* title) override;
  void SetStatusPainter(std::function<void(HDC, const RECT&)> painter) override;
  void InvalidateStatusPane() override;
  // How long the last document's tree took to fill, in milliseconds.
  double LastTreeFillMs() const { return lastTreeFillMs_; }

  // PanelHost
  void BeginPanelDrag(kit::DockPanel* panel, int x, int y) override;
  void TrackPanelDrag(kit::DockPanel* panel) override;
  void DropPanel(kit::DockPanel* panel) override;
  void PanelClosed(kit::DockPanel* panel) override;
  void FloatPanelFromCaption(kit::DockPanel* panel) override;
  void DockPanelFromCaption(kit::DockPanel* panel) override;
  void ActivatePanel(kit::DockPanel* panel) override;

  // LayoutPlacer
  void MoveWindow(LayoutWindow window, int x, int y, int width, int height) override;
  void ShowWindow(LayoutWindow window, bool show) override;
  LayoutWindow CreateSplitter(bool vertical) override;
  void DestroySplitter(LayoutWindow splitter) override;
  void InvalidateWindow(LayoutWindow window) override;

  // The rectangle the main window has when restored.
  LayoutRect RestoredRect();
  void SaveLayoutFile();

 private:
  void OnCreate();
  void BuildMenu();
  // Runs load (OpenDocument, NewDocument) on the loader's thread, after
  // closing the open document; false when a load runs or the close was
  // refused.
  bool StartLoad(std::function<bool()> load);
  static DWORD WINAPI LoadThread(void* self);
  // The open or save dialog for a document (save: at the filter of kind).
  bool AskDocumentName(bool save, int kind, const std::wstring& initial, std::wstring& chosen);
  // The end of a load, on the window's thread: the tree, commands and title.
  void FinishOpen();
  void EnableDocumentCommands(bool open);
  LRESULT OnResourceCommand(WPARAM code, Resource* resource);
  // UM_KEYDOWN: a key of the accelerator map runs its command (answer
  // kit::kKeyTaken); any other key goes on to the capture window or the
  // keyboard holder.
  LRESULT DispatchAcceleratorKey(WPARAM key, LPARAM flags);
  // The panel that holds the window with the keyboard focus, or null.
  kit::DockPanel* PanelWithKeyboard();
  // Copy, Cut, Paste, Delete (the selection) and Select All.
  static bool IsSelectionCommand(int id);

  std::unique_ptr<ResourceTreePanel> tree_;
  std::unique_ptr<DocumentArea> area_;
  HMENU addMenu_ = nullptr;
  std::function<void(const std::u16string&)> opener_;
  // The window has its first placement (from the layout file).
  bool placed_ = false;
  // Editors of the resources opened so far; an editor goes when its tab closes.
  std::map<const Resource*, std::unique_ptr<ResourceEditor>> editors_;
  std::vector<std::unique_ptr<ResourceEditor>> closedEditors_;
  LPARAM commandParameter_ = 0;
  std::map<int32_t, std::unique_ptr<kit::DockPanel>> panels_;
  std::map<HWND, std::unique_ptr<kit::SplitterBar>> splitters_;
  HWND documentArea_ = nullptr;
  std::unique_ptr<kit::StatusBar> status_;
  std::unique_ptr<kit::ToolbarHost> toolbarHost_;
  std::unique_ptr<kit::ToolStrip> mainStrip_;
  HWND dockPreview_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU editorMenu_ = nullptr;  // the active editor's popup in the menu bar
  std::wstring statusText_;
  kit::DockPanel* activePanel_ = nullptr;
  // Docking drag.
  POINT dragOffset_{};
  DockLeafNode* dropTarget_ = nullptr;
  DropZone dropZone_ = kZoneNone;
  LayoutRect dropRect_{kNeverFloated, 0, 0, 0};
  std::wstring layoutPath_;
  double lastTreeFillMs_ = 0;
  // The document loader's thread while a load runs, its file and its result.
  HANDLE loader_ = nullptr;
  std::function<bool()> load_;
  bool loadResult_ = false;
  bool treeShownBeforeLoad_ = false;
  bool activeBeforeLoad_ = false;
  HWND focusBeforeLoad_ = nullptr;
  // The window that last claimed the keyboard (UM_ACTIVATE), and whether
  // the last key down was an accelerator.
  HWND focusHolder_ = nullptr;
  bool keyTaken_ = false;
  // Last: the tree destroys its splitters through this window on the way out.
  DockLayout layout_;
};

MainWindow* GetMainWindow();

// The text of a message box as the hook records it, and the answers it gives.
void InstallMessageSink(HWND owner);
// Shows a message box as the installed sink does: owned by the window the
// user is working in (a modal dialog that is up, else the main window), so
// that closing the box gives the keyboard back to that window.
int ShowProgramMessageBox(std::u16string_view text, std::u16string_view caption, unsigned type);

}  // namespace dlg
