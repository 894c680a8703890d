// The main window's status bar: the message, a pane the active editor
// draws, and the output encoding (double click steps it, right click
// chooses it from a menu), with a size grip while not maximized.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dlgsmith/shell/statuspanes.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

class StatusBar : public Window {
 public:
  static constexpr int kHeight = 21;
  bool CreateBar(HWND parent);
  ~StatusBar() override;
  void SetText(std::wstring text);
  const std::wstring& Text() const { return text_; }
  // The active editor's drawing of the middle pane; empty draws nothing.
  void SetInfoPainter(std::function<void(HDC, const RECT&)> painter);
  void InvalidateInfoPane();
  void SetGripHidden(bool hidden);
  // Where the encoding pane is, in the bar's client coordinates.
  RECT EncodingPane() const;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  void SetEncoding(int encoding);
  std::wstring text_;
  std::function<void(HDC, const RECT&)> infoPainter_;
  StatusPanes panes_;
  bool gripHidden_ = false;
  int width_ = 0, height_ = 0;
  HMENU encodingMenu_ = nullptr;
};

}  // namespace dlg::kit
