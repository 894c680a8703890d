// ZLIDE's main frame: options and editor configuration, the toolbar with
// the build-mode box, the status bar, the docking panes, the frame's keys,
// the build commands over the build driver, PrintOutput and OpenSourceAt.
#pragma once

#include <memory>

#include "ide/debugger/debugrecords.h"
#include "ide/framework/win32/app.h"
#include "ide/framework/win32/frame.h"
#include "ide/workspace/build/builddriver.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/win32/win32host.h"

class CDebugCommands;
class CFileView;
class COutputWnd;
class CZLIDEView;

// Sent by the solution tree and the debugger: wParam = the path (wide).
// One message with the debugger's number.
constexpr UINT WM_OPEN_SOURCE_FILE = zdbg::WM_OPEN_SOURCE_FILE;

class CMainFrame : public zfw::CMDIFrameWndEx {
 public:
  CMainFrame();
  ~CMainFrame() override;

  CSystemOptions m_options;
  std::u16string m_optionsFilePath;
  std::wstring m_programPath;
  CSyntaxWordLists m_syntaxWords;
  CQuickInputConfig m_quickInput;
  CWordTipTables m_wordTips;
  bool m_buildRecordChanged = false;

  std::unique_ptr<CFileView> m_fileView;
  void OnDocumentSaved(const std::wstring& path, bool newPath) override;
  std::unique_ptr<CDebugCommands> m_debug;  // panes, commands and thread of debugging
  std::unique_ptr<COutputWnd> m_outputWnd;
  std::unique_ptr<zfw::CDockablePane> m_propertiesWnd, m_cpuPane, m_memoryPane, m_globalsPane, m_localsPane,
      m_toolBoxPane;

  std::wstring GetProgramDirectory() const;
  void PrintOutput(const std::wstring& text);
  void ClearBuildOutput();
  void OpenSourceAt(const std::wstring& path, int line, int column);
  void ShowPaneKeepFocus(zfw::CDockablePane* pane);
  void ReadBuildMode();
  void LoadEditorConfiguration();
  bool IsBuilding() const { return driver_ && driver_->IsBuilding(); }
  CZLIDEView* ActiveCodeView() const;

  bool PreTranslateMessage(MSG* msg) override;
  // The frame's title names the active document ("ZLIDE - [a.zmp]"), or
  // is the bare title when none is open; gone is a child being destroyed.
  void ShowActiveDocumentTitle(zfw::CMDIChildWnd* gone = nullptr);
  void OnChildActivated(zfw::CMDIChildWnd* child) override;
  void OnChildDestroyed(zfw::CMDIChildWnd* child) override;

 protected:
  int OnCreate() override;
  void OnClose() override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void CreateDockingWindows();
  void AddCommands();
  void RunBuild(int command);
  void OnOpenSolution();
  void OnSaveAll();
  void OnFileOpen();

  std::unique_ptr<Win32BuildHost> host_;
  std::unique_ptr<BuildDriver> driver_;
  bool closePending_ = false;
  std::wstring baseTitle_;
};

CMainFrame* GetMainFrame();
