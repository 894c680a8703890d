// The properties pane's window: the object selector, the four-button
// toolbar and the two grid windows (properties and events). The pages, the
// enabling and the application of an edit are the portable pane's
// (formprops::PropertiesPane); this window mirrors its two grids into grid
// windows, hands every edit back to it and carries out on the designed
// window or control what the answer asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/framework/win32/wnd.h"

#include <commctrl.h>

#include "ide/designer/properties/properties_pane.h"
#include "ide/designer/win32/formview.h"
#include "ide/framework/win32/panes.h"
#include "ide/framework/win32/propgrid.h"

namespace zdesigner {

class CFormGridWnd;

class CPropertiesWnd : public zfw::CDockablePane, public CFormPropertiesSink {
 public:
  CPropertiesWnd();
  ~CPropertiesWnd() override;
  bool CreatePane(HWND frame, UINT titleId, UINT id);

  // CFormPropertiesSink
  void ShowWindowProperties(CDesignWindow* window) override;
  void RefreshWindowProperties(CDesignWindow* window, int mode) override;
  void ShowControlProperties(canvas::CZFLControl* control) override;
  void RefreshControlPosition(canvas::CZFLControl* control) override;
  void Forget(const void* gone) override;
  void FollowDocument(const void* activeDocument) override;
  const void* ShownDocument() const override;

  formprops::PropertiesPane& Model() { return pane_; }
  zfw::CMFCPropertyGridCtrl& GridModel(int gridId) { return gridId == 3 ? events_ : properties_; }
  HWND GridWindow(int gridId) const;
  zfw::CPropertyGridWnd* GridWnd(int gridId) const;
  HWND ObjectCombo() const { return combo_; }
  HWND ToolBar() const { return toolBar_; }

  // A row's value typed or chosen in a grid: stored for the posted apply.
  void QueueEdit(int gridId, formprops::PropItem* item, formprops::PropValue value);
  // Applies the queued edits (and menu item deletions) now.
  void RunQueued();
  // The row at a path of names ("group/row", nested groups between), null
  // when there is none.
  formprops::PropItem* FindRow(int gridId, const std::vector<std::u16string>& path);
  // The grid item that shows a row, null when none.
  zfw::CMFCPropertyGridProperty* ItemOf(int gridId, const formprops::PropItem* row);
  void OnCommand(int command);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  // Both grids take the UI font at the menu font's size; again when the
  // system's settings change.
  void SetGridFont();
  void AdjustLayout(int cx, int cy) override;

 private:
  void Mirror(int gridId);
  void MirrorAll() {
    Mirror(2);
    Mirror(3);
    UpdateObjectSelector();
  }
  // The object selector reads its entry while a form object is shown and
  // nothing otherwise.
  void UpdateObjectSelector();
  void ShowGrids();
  void UpdateToolBar();
  void CarryOut(const formprops::ApplyResult& result);
  CDesignWindow* ShownWindow() const;

  formprops::PropertiesPane pane_;
  zfw::CMFCPropertyGridCtrl properties_, events_;
  std::unique_ptr<CFormGridWnd> propertyWnd_, eventWnd_;
  HWND combo_ = nullptr;
  HWND toolBar_ = nullptr;
  HIMAGELIST images_ = nullptr;
  CDesignWindow* shownWindow_ = nullptr;          // the window shown, or the control's window
  canvas::CZFLControl* shownControl_ = nullptr;   // the control shown
  struct Pending {
    int gridId;
    formprops::PropItem* item;
    formprops::PropValue value;
  };
  std::vector<Pending> pending_;
  bool posted_ = false;
};

}  // namespace zdesigner
