// The output pane (149): a read-only rich edit control that the frame
// appends to, with copy, clear, hide and the jump from a message line.
#pragma once

#include "ide/framework/win32/panes.h"

class COutputBuild : public zfw::CWnd {
 public:
  bool CreateCtrl(HWND parent);
  void AppendText(const std::wstring& text);
  std::wstring GetAllText() const;
  // The line that holds the selection start, cut at 1023 characters.
  std::wstring GetCaretLine() const;
  // What a double click does: true when it jumped to a place.
  bool JumpFromCaretLine();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
};

class COutputWnd : public zfw::CDockablePane {
 public:
  bool CreatePane(HWND frame);
  void ClearOutput();
  void SetBackground(COLORREF color);
  COutputBuild m_wndOutputBuild;

 protected:
  void AdjustLayout(int cx, int cy) override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
};

extern const wchar_t kOutputBanner[];
