// The dialog editor's window in Dlgsmith.exe: a toolbar with the layout
// commands and the margin, grid and snap toggles, and the canvas that shows
// the dialog with its frame, its controls printed from their real preview
// windows, the selection handles, the band, the guides and the dialog's own
// resize handles. Mouse and keys on the canvas go to the form editor
// (dlgsmith/dialog/editor.h); its undo steps are the editor's history.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/dialog/snap.h"
#include "dlgsmith/windows/dialog/dialogwin.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"

namespace dlg {

class DialogCanvas;

// Command identifiers the editor answers.
enum : int {
  kCmdDlgCopy = 40000, kCmdDlgCut = 40001, kCmdDlgDelete = 40006, kCmdDlgPaste = 40009, kCmdDlgPasteHere = 42011,
  kCmdDlgSelectAll = 42002, kCmdDlgTest = 40017, kCmdDlgGrid = 40022, kCmdDlgMargin = 40023, kCmdDlgSnap = 40126,
  kCmdDlgFit = 1, kCmdDlgProperties = 2, kCmdDlgWizard = 42005, kCmdDlgConfigure = 42013,
};
// The zoom message the canvas sends its editor for Ctrl + wheel (wParam 0
// zooms in, 1 out).
constexpr UINT kZoomMessage = 0x8013;

class DialogEditor : public ResourceWindow {
 public:
  explicit DialogEditor(DialogResource& resource);
  ~DialogEditor() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  void OnShown() override;
  void OnDeactivate() override;
  bool OnCommand(int command, LPARAM parameter) override;
  void OnKeyUp(int key) override;
  bool CanCopy() override;
  bool CanCut() override;
  bool CanPaste() override;
  bool CanDeleteSelection() override;
  bool CanSelectAll() override { return true; }
  void Refresh() override;
  // A change a Properties field has just committed is taken in at once
  // (its refresh is otherwise posted): the save that follows then counts
  // it as saved, and the later refresh finds nothing new to mark.
  void FinishTyping() override;
  bool Save() override { return true; }
  // The Properties panel: the dialog's 53 rows while the dialog is the
  // current object, else the rows of the primary control's type.
  void ShowProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The Properties panel's object selector: the dialog (first, dark red)
  // and its controls by ID name, each with its type's name.
  void DrawSelectorItem(const DRAWITEMSTRUCT& item) override;
  int CompareSelectorItems(const COMPAREITEMSTRUCT& item) override;
  void SelectFromSelector(const SymbolicId* holder) override;
  // The selector's entries as filled (the dialog's first).
  const std::vector<const SymbolicId*>& SelectorObjects() const { return selectorObjects_; }

  // The "Dialog" menu shown in the main menu bar while a dialog editor is
  // active (shared by every dialog editor).
  static HMENU EditorMenu();
  // The status pane: the position icon with "x, y", and from the middle the
  // size icon with "w x h".
  void PaintStatus(HDC dc, const RECT& r);
  std::u16string StatusPosition() const;
  std::u16string StatusSize() const;
  // The font dialog of the Font(Size) row; true when a font was chosen.
  bool ChooseDialogFont();
  // After a change of the dialog's font or zoom: the preview made again.
  void RebuildPreviews();

  // Takes the layout settings (margin, grid, snap distances, auto resize).
  void ApplySettings();
  DialogForm& Form() { return form_; }
  FormEditor& Editor() { return *editor_; }
  LayoutAids& Aids() { return aids_; }
  PreviewSet& Previews() { return previews_; }
  HWND CanvasWindow() const;
  HWND ToolbarWindow() const { return toolbar_; }
  // The drag tooltip's text while it is shown, else empty.
  std::u16string DragTipText() const;
  // Where the dialog's client area lies in the canvas's client coordinates.
  POINT ClientOrigin() const;
  // The preview window's outer pixel size and the frame's left and top.
  int OuterWidth() const;
  int OuterHeight() const;
  int FrameLeft() const;
  int FrameTop() const;
  int ScrollX() const;
  int ScrollY() const;
  // The dialog resize drag by its own handles: the handle (3, 4, 5) or -1.
  int DialogDragHandle() const { return dialogHandle_; }

  // After every change: previews made again for changed controls, the
  // scroll range, the edit commands, the modified flag and a repaint.
  void AfterChange();
  // After the editor may have dropped its tool (Ctrl released).
  void ToolChanged() { SyncTool(); }
  // Runs an undo or redo of count steps (0: one).
  void RunHistory(bool undo, int count);
  // Opens the test dialog (modal).
  void TestDialog();
  // The text the hook dumps: the form, the dialog's handles and the aids.
  std::u16string Dump() const;

  // The alignment-choice pop-up of an alignment or centring command:
  // 1 "Individually", 2 "As group", 3 "Control" (centring only), greyed
  // by the selection's size; and what an entry runs.
  HMENU BuildAlignMenu(int command) const;
  void RunAlignChoice(int command, int entry);
  // The canvas context menu (enabled from the form), and its choice; x, y
  // in the canvas's client coordinates (the paste point).
  HMENU BuildContextMenu() const;
  void RunContextChoice(int id, int x, int y);

  // Canvas events (client coordinates of the canvas).
  void CanvasButtonDown(uint32_t keys, int x, int y);
  void CanvasMouseMove(uint32_t keys, int x, int y);
  void CanvasButtonUp(uint32_t keys, int x, int y);
  void CanvasKey(int vk);
  void CanvasDoubleClick(int x, int y);
  void Zoom(WPARAM wParam);
  void CanvasContextMenu(int x, int y);
  // The canvas scrolled by delta pixels (ScrollModel::kFullUpdate: its
  // bars were laid out again).
  void CanvasScrolled(int delta);
  void PaintCanvas(HDC dc);

 private:
  // The Toolbox panel and the editor agree on the tool to insert.
  void SyncTool();
  void ShowToolbox(bool show);
  void UpdateScrollRange();
  void UpdateToolbar();
  void LayoutChildren();
  bool RunLayoutCommand(int command);
  // What a grid row stands for: a dialog row or a control row, and the
  // value objects of a choice row.
  struct GridRow {
    int row = 0;
    bool control = false;
    std::vector<std::unique_ptr<ChoiceValue>> choices;
  };
  PropertyItem& AddGridItem(int row, bool control);
  void AddDialogRows();
  void AddControlRows();
  static uint32_t FillChoices(void* list, PropertyItem* item, PropertyTarget* target);
  static uint32_t TextRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                 int32_t serial);
  void RefreshLater();
  void FillSelector();
  void ShowCurrentInSelector();
  static intptr_t FontRowCommand(PropertyItem* item, PropertyTarget* target);
  std::vector<const SymbolicId*> selectorObjects_;
  // The tracking tooltip with the drag text, beside the cursor; hidden
  // when no drag runs.
  void UpdateDragTip(int x, int y);
  HWND dragTip_ = nullptr;
  bool dragTipShown_ = false;

  std::deque<PropertyItem> gridItems_;
  std::map<const PropertyItem*, GridRow> gridRows_;
  bool refreshPosted_ = false;

  DialogResource& dialog_;
  DialogForm& form_;
  LayoutAids aids_;
  std::unique_ptr<FormEditor> editor_;
  PreviewSet previews_;
  std::unique_ptr<DialogCanvas> canvas_;
  HWND toolbar_ = nullptr;
  int dialogHandle_ = -1;
  // The toolbox's type at the last look: a change there or in the editor
  // since then wins (SyncTool).
  int lastToolboxType_ = 0;
  int dialogDragCx_ = 0, dialogDragCy_ = 0;
  size_t savedHistory_ = 0;
};

// Installs the dialog editor: GDI text metrics (real base units), the
// common control classes the previews use, and the editor's factory.
void RegisterDialogEditor();

// The active editor when it is a dialog editor, else null.
DialogEditor* ActiveDialogEditor();

}  // namespace dlg
