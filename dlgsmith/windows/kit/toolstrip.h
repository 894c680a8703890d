// Dlgsmith's tool bar: a row of 24-pixel items (buttons, drop-down
// buttons, toggle buttons, separators) with tooltips, hot tracking and the
// theme's gradients, and the host bar at the top of the main window that
// holds the strips side by side.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/shell/toolstripmodel.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

// Draws a command's 16 × 16 picture; the application sets it once.
using CommandIconPainter = void (*)(HDC dc, int x, int y, int command, bool enabled);
void SetCommandIconPainter(CommandIconPainter painter);
CommandIconPainter GetCommandIconPainter();

class ToolbarHost : public Window {
 public:
  static constexpr int kHeight = 26;
  bool CreateHost(HWND parent);
  // Places a strip at the next free x and shows it.
  void AddToolbar(HWND strip);
  void RemoveToolbar(HWND strip);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int nextX_ = 0;
};

class ToolStrip : public Window {
 public:
  explicit ToolStrip(bool hostBar) : model_(hostBar), hostBar_(hostBar) {}
  ~ToolStrip() override;
  // Items post WM_COMMAND to the command window (the main window when null).
  bool CreateStrip(HWND parent, HWND commandWindow);
  void AddButton(int command, bool enabled, const std::wstring& tooltip);
  void AddDropDownButton(int command, bool enabled, const std::wstring& tooltip);
  void AddToggleButton(int command, const std::wstring& tooltip);
  void AddSeparator();
  void SetItemEnabled(bool enabled, int command);
  void SetItemChecked(bool checked, int command);
  int Width() const { return model_.Width(); }
  const ToolStripModel& Model() const { return model_; }
  // Presses and releases an item as the mouse does (for the test hook);
  // onArrow presses a drop-down's arrow.
  void ClickItem(int command, bool onArrow);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddItem(ToolStripModel::Item item);
  void Paint(HDC dc);
  void RepaintItem(int index);
  void PostItemCommand(int command, LPARAM parameter);
  ToolStripModel model_;
  bool hostBar_;
  HWND tooltip_ = nullptr;
  HWND commandWindow_ = nullptr;
};

}  // namespace dlg::kit
