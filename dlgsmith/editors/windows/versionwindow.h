// The version information editor's window: the items of the resource (the
// version numbers, the choices, each string block's values) listed as name
// and value, and the same items as rows of the Properties panel, where the
// version numbers and the blocks' values are edited. An accepted edit is a
// "Property" step of the editor's history.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/editors/core/edit/versionedit.h"
#include "dlgsmith/editors/windows/kindwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class VersionWindow : public KindEditorWindow {
 public:
  explicit VersionWindow(VersionResource& version) : KindEditorWindow(version), core_(version) {}
  ~VersionWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  void ShowProperties() override;
  std::u16string DumpText() override { return core_.Dump(); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Reload() override;

 private:
  static uint32_t RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);
  void MakeRows();
  bool ApplyRow(const PropertyItem* row, const std::u16string& text);

  VersionEditor core_;
  HWND list_ = nullptr;
  // One grid row per version item, in the items' order.
  std::vector<std::unique_ptr<PropertyItem>> rows_;
};

}  // namespace dlg
