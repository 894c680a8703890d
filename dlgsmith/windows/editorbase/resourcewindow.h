// The Windows half of a resource editor: the editor's window in the
// document area and its open / show / hide / close cycle.
//
// A kind's editor derives from ResourceWindow and defines
//   - CreateEditorWindow(parent): creates its window with Create(...)
//     (style WS_CHILD, parent = the document area); the shell places it;
//   - ShowProperties(): fills the Properties panel's grid (Grid()->BeginUpdate,
//     AddItem for each row, EndUpdate); the default empties it;
//   - optionally OnCommand, OnShown, OnActivate, OnDeactivate,
//     DestroyEditorWindow, CanCopy / CanCut / CanPaste / CanDeleteSelection,
//     OnPropertyChanged, Refresh and Save;
// and registers itself with RegisterResourceEditor (dlgsmith/model/editor.h).
// Messages reach the editor through HandleMessage; pass what it does not
// handle on to ResourceWindow::HandleMessage.
#pragma once

#include <windows.h>

#include <functional>

#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/windows/kit/propertygrid.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

class ResourceWindow;

// What an editor asks of the shell; the main window answers.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  // The document area: the parent of editor windows.
  virtual HWND DocumentWindow() = 0;
  // Places an editor window below the tab strip.
  virtual void FitDocumentWindow(HWND window) = 0;
  virtual kit::PropertyGrid* PropertyGridOf() = 0;
  virtual void SetPropertiesTarget(PropertyTarget* target) = 0;
  virtual void EditorShown(ResourceWindow* editor) = 0;
  virtual void SetStatusReady() = 0;
  // A text of the editor's own in the status bar.
  virtual void SetStatusText(const std::u16string& text) {}
  // The edit commands' enabled states (Copy, Cut, Paste, Undo, Redo, Delete).
  virtual void UpdateEditCommands(ResourceWindow* editor) = 0;
  // The Properties panel's object selector (entries are SymbolicId holders).
  virtual void AddSelectorObject(const SymbolicId* holder) = 0;
  virtual void SelectSelectorObject(const SymbolicId* holder) = 0;
  virtual void ClearSelector() = 0;
  // The active editor's menu in the main menu bar, after "View"; null
  // takes it out again. The popup stays the editor's.
  virtual void SetEditorMenu(HMENU popup, const wchar_t* title) = 0;
  // The status bar's middle pane, drawn by the active editor; an empty
  // painter leaves it blank. InvalidateStatusPane has it drawn again.
  virtual void SetStatusPainter(std::function<void(HDC, const RECT&)> painter) = 0;
  virtual void InvalidateStatusPane() = 0;
};
void SetEditorHost(EditorHost* host);
EditorHost* GetEditorHost();

class ResourceWindow : public ResourceEditor, public kit::ScrollWindow {
 public:
  using ResourceEditor::ResourceEditor;
  ~ResourceWindow() override;

  // ---- defined by each kind
  virtual bool CreateEditorWindow(HWND parent) = 0;
  virtual void DestroyEditorWindow() {}
  virtual void OnShown() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  // A key was released, wherever the keyboard was (the message loop passes
  // every release to the active editor).
  virtual void OnKeyUp(int key) {}
  virtual void ShowProperties();
  // Commands the main window does not handle itself; true when handled.
  // The default runs Undo (40004) and Redo (40003) with a step count
  // (0 = one) in the parameter's low word; a parameter above 0xFFFF is a
  // screen point (x low, y high) where the step list opens.
  virtual bool OnCommand(int command, LPARAM parameter);
  // Whether Edit > Undo does something here: the editor's undo steps by
  // default; a view with its own text field adds the field's undo.
  virtual bool CanUndoCommand() { return CanUndo(); }
  virtual bool CanCopy() { return false; }
  virtual bool CanCut() { return false; }
  virtual bool CanPaste() { return false; }
  virtual bool CanDeleteSelection() { return false; }
  // Whether Edit ▸ Select All (42002) does something here.
  virtual bool CanSelectAll() { return false; }
  // The Properties panel's object selector holds SymbolicId holders (the
  // dialog, its controls...). The defaults draw the ID name in the bold UI
  // font and sort by it; SelectFromSelector is told the chosen holder.
  virtual void DrawSelectorItem(const DRAWITEMSTRUCT& item);
  virtual int CompareSelectorItems(const COMPAREITEMSTRUCT& item);
  virtual void SelectFromSelector(const SymbolicId* holder) {}
  // The content views (commands 42014-42018) the editor offers, and the
  // one it shows (0: none).
  virtual bool IsViewAvailable(int command) const { return false; }
  virtual int CurrentView() const { return 0; }
  // Writes what the editor shows into a file; the default cannot and says
  // "Not implemented.". False when nothing was written.
  virtual bool ExportToFile(const std::u16string& path);

  // ---- the cycle, driven by the shell
  // Creates the window the first time, else shows it again; the editor
  // becomes the Properties panel's target.
  bool Open();
  void Show();
  void Hide();
  // Asks to save a modified editor (Yes saves), destroys the window.
  void Close();
  // Yes saves, No drops the changes, Cancel gives false.
  bool QuerySave();
  bool IsWindowCreated() const { return hwnd_ != nullptr; }
  // The drop-down of undo (newest first) or redo step names at a screen point.
  void ShowHistoryList(int x, int y, bool undo);
  void UpdateEditCommands();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The grid the editor fills; null before the shell is up.
  static kit::PropertyGrid* Grid();
};

// The width of a holder's ID name in the bold UI font, plus 10 pixels (the
// object selector's drop-down is as wide as its widest entry).
int MeasureIdName(const SymbolicId& holder, HDC dc);
HFONT BoldUiFont();
// The selector's entry drawing and order when the target has none of its own.
void DrawSelectorEntry(const DRAWITEMSTRUCT& item);
int CompareSelectorEntries(const COMPAREITEMSTRUCT& item);

// The editor last shown; null when none is open.
ResourceWindow* ActiveEditor();
void SetActiveEditor(ResourceWindow* editor);

}  // namespace dlg
