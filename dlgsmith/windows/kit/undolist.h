// The drop-down list of undo or redo step names: choosing row k runs k + 1
// steps at once. One list at a time, process-wide.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dlg::kit {

class UndoListPopup {
 public:
  static constexpr int kRowHeight = 13;
  static constexpr int kMaxRows = 12;
  // Opens at a screen point; the choice is posted to the command window as
  // WM_COMMAND (40004 Undo or 40003 Redo) with the step count in lParam.
  static void Show(const std::vector<std::u16string>& names, int x, int y, bool undo, HWND commandWindow);
  static void Close();
  static HWND List();
  // How many rows are selected (rows 0 .. k always).
  static int SelectedCount();
};

}  // namespace dlg::kit
