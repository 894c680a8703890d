// Code documents and views: the Scintilla kit set up for the language of
// the file (lexer, keyword lists, styles, margins, markers), Enter's
// indentation, the status-bar panes and autosave.
#pragma once

#include "ide/framework/win32/scintillactrl.h"
#include "ide/workspace/shell/shelllogic.h"

class CZLIDEDoc : public zfw::CScintillaDoc {
 public:
  // A new name can bring a language: the view takes the new one's look.
  void OnPathChanged() override;
};

// The MDI child frame of both document templates: the class library's,
// created as it creates it.
class CChildFrame : public zfw::CMDIChildWndEx {};

class CZLIDEView;

// The editing control: Tab and Enter go to the view instead of the component.
class CSyntaxCtrl : public zfw::CScintillaCtrl {
 public:
  CZLIDEView* m_view = nullptr;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
};

class CZLIDEView : public zfw::CScintillaView {
 public:
  CZLIDEView();
  bool Create(HWND parent) override;
  void OnInitialUpdate() override;
  void OnActivateView(bool active) override;

  zshell::Language m_language = zshell::kLangNone;
  UINT_PTR m_autosaveTimer = 0;

  void ApplyEditorSettings();
  void GoToLineColumn(int line, int column);
  int GetLineCount();
  void UpdateLineNumberMargin(bool on);
  void ShowFoldMargin(bool on);
  void SetStyle(int style, COLORREF fore, COLORREF back, int size, const std::string& face);
  void DefineMarker(int marker, int symbol, COLORREF fore, COLORREF back);
  // Inserts what Tab or Enter stands for (the characters withheld from the component).
  void OnChar(wchar_t ch);
  CSyntaxCtrl& Syntax() { return *static_cast<CSyntaxCtrl*>(ctrl_); }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void OnNotify(void* notification) override;
  void OnTextChange() override;
};
