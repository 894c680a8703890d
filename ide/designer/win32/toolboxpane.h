// The form toolbox pane: the sixteen control kinds in one group, each an
// item that is dragged onto a form canvas with its identifier.
#pragma once

#include <memory>

#include "ide/framework/win32/wnd.h"

#include <commctrl.h>

#include "ide/framework/win32/panes.h"

namespace zdesigner {

class CZFLEditorToolBoxPane : public zfw::CDockablePane {
 public:
  bool CreatePane(HWND frame, UINT titleId, UINT id);
  void FillToolBox();
  HWND List() const { return list_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void AdjustLayout(int cx, int cy) override;

 private:
  HWND list_ = nullptr;
  HIMAGELIST images_ = nullptr;
};

std::unique_ptr<zfw::CDockablePane> CreateFormToolBoxPane(HWND frame, UINT titleId, UINT id);

}  // namespace zdesigner
