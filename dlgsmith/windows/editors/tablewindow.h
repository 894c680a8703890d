// The string table and accelerator editors' windows: a list view of the
// rows, edited in place (a double click on a cell, F2 on the ID), rows added
// with Insert or the row menu, deleted with Delete, and copied, cut and
// pasted through the clipboard in the tables' own formats.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/edit/tableedit.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class TableWindow : public KindEditorWindow {
 public:
  // The kind's half is a member of the kind's class, made after this base:
  // the kind's constructor starts the mirrored history.
  TableWindow(Resource& resource, TableEditor& core) : KindEditorWindow(resource), core_(core) {}
  ~TableWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  bool OnCommand(int command, LPARAM parameter) override;
  bool CanCopy() override { return !core_.Selected().empty(); }
  bool CanCut() override { return !core_.Selected().empty(); }
  bool CanPaste() override;
  bool CanDeleteSelection() override { return !core_.Selected().empty(); }
  std::u16string DumpText() override { return core_.DumpRows(); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // What the row menu, the keys and the Edit commands do.
  void AddRow();
  void DeleteRows();
  void CopyRows(bool cut);
  void PasteRows();
  // Selects the rows in the list (as clicks do).
  void SelectRows(const std::vector<size_t>& rows);
  // Opens the in-place edit box over a cell; false for a cell that is not
  // edited in place. The box commits on Enter or when it loses the focus,
  // Escape drops it.
  bool BeginEdit(int row, int column);
  HWND EditBox() const { return edit_; }
  void EndEdit(bool commit);
  // A save or a road out of the document: the open box commits.
  void FinishTyping() override { EndEdit(true); }
  // What a double click on a cell does: the in-place box, or the toggle of
  // a cell that has one (an accelerator's type).
  void ActivateCell(int row, int column);
  HWND List() const { return list_; }

 protected:
  void Reload() override;

  // The kind's columns: titles and widths, a row's cells, whether a column
  // is edited in place, and applying an edited cell of the selected row.
  virtual std::vector<std::pair<std::wstring, int>> Columns() const = 0;
  virtual std::vector<std::u16string> Cells(size_t row) = 0;
  virtual bool Editable(int column) const = 0;
  virtual void ApplyCell(int column, const std::u16string& text) = 0;
  // A double click on a cell that is not edited in place (a toggle).
  virtual void ToggleCell(size_t row, int column) {}
  virtual const char16_t* ClipboardFormat() const = 0;
  // Set while the grid itself changes a row: the rows stay as they are.
  bool keepProperties_ = false;

 private:
  void SelectionFromList();
  void SelectionChanged();
  size_t shownRow_ = static_cast<size_t>(-1);
  void ShowRowMenu(int x, int y);
  LRESULT OnNotify(NMHDR* header);

  TableEditor& core_;
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  int editRow_ = -1, editColumn_ = -1;
  bool reloading_ = false;
  bool ending_ = false;
};

class StringTableWindow : public TableWindow {
 public:
  explicit StringTableWindow(StringTable& table);
  // The selected row's text and ID as rows of the Properties panel.
  void ShowProperties() override;

 protected:
  std::vector<std::pair<std::wstring, int>> Columns() const override;
  std::vector<std::u16string> Cells(size_t row) override;
  bool Editable(int column) const override { return column == 0 || column == 2; }
  void ApplyCell(int column, const std::u16string& text) override;
  const char16_t* ClipboardFormat() const override { return kStringTableFormat; }

 private:
  static uint32_t RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);
  void FillRows();
  StringTableEditor core_;
  PropertyItem category_, text_, id_;
};

class AcceleratorWindow : public TableWindow {
 public:
  explicit AcceleratorWindow(AcceleratorTable& table);
  // The selected row's modifier keys as True/False rows.
  void ShowProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;

 protected:
  std::vector<std::pair<std::wstring, int>> Columns() const override;
  std::vector<std::u16string> Cells(size_t row) override;
  bool Editable(int column) const override { return column == 0 || column == 2; }
  void ApplyCell(int column, const std::u16string& text) override;
  void ToggleCell(size_t row, int column) override;
  const char16_t* ClipboardFormat() const override { return kAcceleratorFormat; }

 private:
  void FillModifierRows();
  AcceleratorEditor core_;
  PropertyItem category_, alt_, ctrl_, shift_;
  ChoiceTable trueFalse_;
};

}  // namespace dlg
