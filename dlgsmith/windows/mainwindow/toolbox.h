// The Toolbox panel: the pointer tool and every control type, one 20-pixel
// row each. A press selects a type; the dialog editor reads it when the
// next press on its canvas places a control, then returns the toolbox to
// the pointer.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/shell/toolboxlist.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

class ToolboxListWindow : public kit::ScrollWindow {
 public:
  ToolboxList& Model() { return model_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void UpdateScrollBar();
  int Position() const { return VertPosition(); }
  // A row's centre in the list's client coordinates (scrolled into view).
  POINT RowPoint(int row);

 private:
  void Paint(HDC dc, const RECT& client);
  void InvalidateRow(int row);
  void ScrollTo(int position);
  void OnVScrolled(int delta) override;
  ToolboxList model_;
  bool tracking_ = false;
};

class Toolbox : public kit::DockPanel {
 public:
  explicit Toolbox(kit::PanelHost* host);
  bool CreateContent();
  // The type code of the selected row (0: the pointer).
  int GetSelectedType();
  // Selects the pointer and tells the main window.
  void SelectPointer();
  // Selects the row of a control type code (0: the pointer).
  void SelectType(int code);
  ToolboxListWindow& List() { return list_; }
  std::string Dump() { return list_.Model().Dump(); }

 protected:
  void OnContentResize(int width, int height) override;

 private:
  ToolboxListWindow list_;
};

// The toolbox of the main window; null before it exists.
Toolbox* GetToolbox();

}  // namespace dlg
