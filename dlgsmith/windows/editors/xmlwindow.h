// The XML Tree view of a manifest: the payload, read through the
// resource's storage and parsed, as a tree control (each node under its
// parent, an element's attributes as "name = value" children); the
// selected item's properties, text contents edited there, and the save of
// the document into the storage.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "dlgsmith/edit/xmltree.h"
#include "dlgsmith/windows/editors/contentwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class XmlTreeView : public ContentView {
 public:
  explicit XmlTreeView(FileResourceWindow& owner);
  ~XmlTreeView() override;

  bool CreateView(HWND parent) override;
  void Reload() override;
  int GetCommandId() const override { return kCmdXmlTree; }
  HWND Handle() const override { return tree_; }
  bool SaveTo(DataSource& source) override;
  bool CanSave() const override { return true; }
  void AddProperties() override;
  LRESULT OnNotify(NMHDR* header) override;
  // The tree control's items, one a line: depth as indentation, image, text;
  // then the selected row.
  std::u16string Dump() override;

  // Selects the row (an index into the model's rows); false when out of range.
  bool SelectRow(size_t row);
  // Sets the selected text row's content as the Properties panel does.
  bool SetContent(const std::u16string& text);
  const XmlTreeModel& Model() const { return model_; }

 private:
  static uint32_t ContentChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                 int32_t serial);
  void FillRows();
  std::u16string RowValue(size_t row, bool value) const;

  HWND tree_ = nullptr;
  HIMAGELIST images_ = nullptr;
  XmlTreeModel model_;
  std::vector<HTREEITEM> items_;  // by model row
  size_t selected_ = static_cast<size_t>(-1);
  PropertyItem category_;
  PropertyItem first_;
  PropertyItem second_;
};

}  // namespace dlg
