// The Scintilla kit: the editing control (messages through the
// component's direct function), a view that hosts it and a document that
// loads and saves the component's text in the file's encoding (the system
// code page or UTF-8).
#pragma once

#include <cstdint>
#include <string>

#include "ide/framework/filesave.h"
#include "ide/framework/textencoding.h"
#include "ide/framework/win32/docview.h"

#include <commdlg.h>

namespace zfw {

class CScintillaCtrl : public CWnd {
 public:
  // Creates a window of the class "Scintilla" (registered by SciLexer.dll).
  bool Create(HWND parent, UINT id);
  intptr_t Call(unsigned msg, uintptr_t w = 0, intptr_t l = 0) const;
  std::string GetTextUtf8() const;
  void SetTextUtf8(const std::string& text);

 private:
  using DirectFn = intptr_t (*)(void*, unsigned, uintptr_t, intptr_t);
  DirectFn direct_ = nullptr;
  void* directPtr_ = nullptr;
};

class CScintillaView : public CView {
 public:
  CScintillaView();
  ~CScintillaView() override;
  bool Create(HWND parent) override;
  HWND FocusWindow() const override { return ctrl_ ? ctrl_->m_hWnd : m_hWnd; }
  CScintillaCtrl& GetCtrl() { return *ctrl_; }

 protected:
  // Replaces the control object (before Create) with a derived one.
  void SetCtrl(CScintillaCtrl* ctrl);
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  virtual void OnNotify(void* notification) {}
  virtual void OnTextChange() {}
  // Opens the system's modeless find or replace dialog (text from the
  // selection); its requests arrive as the registered find message.
  void OnEditFind(bool replace);
  // Searches the last text again in the last direction; false when not found.
  bool FindNext();
  void Print();

  CScintillaCtrl* ctrl_;
  std::wstring findText_, replaceText_;
  bool findDown_ = true;
  int findFlags_ = 0;  // Scintilla search flags (whole word, match case)
  HWND findDialog_ = nullptr;

 public:
  // The open find or replace dialog of any view (null when none), so that
  // the message loop gives it its keys.
  static HWND ActiveFindDialog();
  HWND FindDialog() const { return findDialog_; }
  // Draws the text from position from into area of a page on dc (a printer's
  // or any other); answers where the next page starts.
  intptr_t PrintPage(HDC dc, const RECT& area, const RECT& page, intptr_t from);

 private:
  void OnFindMessage(void* request);
  void ReplaceAll();
  FINDREPLACEW find_ = {};
  wchar_t findBuffer_[256] = {}, replaceBuffer_[256] = {};
};

class CScintillaDoc : public CDocument {
 public:
  bool OnOpenDocument(const std::wstring& path) override;
  bool OnNewDocument() override;
  bool OnSaveDocument(const std::wstring& path) override;
  bool IsModified() const override;
  void SetModifiedFlag(bool on = true) override;
  // The encoding the file was read in, and whether its bytes come back
  // unchanged when the text is written in it.
  TextEncoding m_encoding = TextEncoding::kCodePage;
  bool m_readExactly = true;
  // Set once the user was told in a box that this document's code-page
  // bytes read back as UTF-8 (the status bar says so at every save).
  bool m_toldReadsBackOther = false;
  // The file as the document last read or wrote it: a save asks first when
  // another program has changed, deleted or renamed it since.
  FileStamp m_diskStamp;
  CScintillaCtrl* Ctrl() const;
  // The owner of the document's boxes: the main frame.
  HWND BoxOwner() const;
};

}  // namespace zfw
