// The version information editor's window: the items of the resource (the
// version numbers, the choices, each string block's values) listed as name
// and value, and the same items as rows of the Properties panel, where they
// are edited: the version numbers and the blocks' values as texts (a grid
// "Property" step each), the operating system and the file type as choices,
// blocks added through the language dialog (119) and removed after the
// question (a step of the editor each).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dlgsmith/edit/versionedit.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class VersionWindow : public KindEditorWindow {
 public:
  explicit VersionWindow(VersionResource& version);
  ~VersionWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  void ShowProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;
  std::u16string DumpText() override { return core_.Dump(); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The "Add" row: dialog 119 until a new block is added or it is cancelled.
  void AddBlock();
  // A block's "Remove" row: the question, then the removal.
  void RemoveBlock(uint32_t blockKey);
  // Dialog 119's OK: false (the dialog stays open) when the block exists.
  bool AddBlockFromDialog(uint16_t language, uint16_t codePage);
  // The grid row of a block's item (key 0: the fixed items and "Add"), or
  // null.
  PropertyItem* RowOf(uint32_t blockKey, const std::u16string& name);

 protected:
  void Reload() override;

 private:
  // A row stands for one item: its kind, block key and name. Rows are kept
  // for the window's life (the grid's undo steps hold pointers to them), so
  // a block removed and brought back by undo gets its old rows again.
  using RowKey = std::tuple<int, uint32_t, std::u16string>;
  static uint32_t RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);
  static intptr_t RowCommand(PropertyItem* item, PropertyTarget* target);
  PropertyItem* RowFor(const VersionItem& item);
  const VersionItem* ItemOf(const PropertyItem* row) const;
  void SyncRow(PropertyItem& row, const VersionItem& item);
  bool ApplyRow(const PropertyItem* row, const std::u16string& text);
  // The grid is filled again (posted: it may be inside one of its own
  // handlers) when the rows it shows are not the items' rows any more.
  void RefillWhenChanged();

  VersionEditor core_;
  HWND list_ = nullptr;
  std::map<RowKey, std::unique_ptr<PropertyItem>> rows_;
  std::map<const PropertyItem*, RowKey> keys_;
  std::vector<PropertyItem*> shown_;
  ChoiceTable osChoices_, typeChoices_;
  bool refillPosted_ = false;
};

// The test hook's verbs for this editor (versionhook.cpp, 64-bit test
// build); false when the verb is not one of them.
bool RunVersionHookVerb(const std::string& command, const std::string& rest, std::string& log);

}  // namespace dlg
