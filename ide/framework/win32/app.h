// The application object of the class layer: the registry profile with
// the recent-file list, the message loop with PreTranslateMessage and
// update-UI at idle, and the application's command table.
#pragma once

#include <vector>

#include "ide/framework/win32/wnd.h"

namespace zfw {

class CMDIFrameWndEx;

class CWinAppEx {
 public:
  CWinAppEx();
  virtual ~CWinAppEx();

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  int Run();

  // HKCU\Software\<key>\<application>\<section>.
  void SetRegistryKey(const std::wstring& key, const std::wstring& application);
  void LoadStdProfileSettings(int recentFiles);
  int GetProfileInt(const wchar_t* section, const wchar_t* entry, int def) const;
  void WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const;
  void AddToRecentFileList(const std::wstring& path);
  const std::vector<std::wstring>& RecentFiles() const { return recent_; }

  CMDIFrameWndEx* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CommandTable& Commands() { return commands_; }

 protected:
  // Called when the queue is empty; the frame updates its bars.
  virtual void OnIdle();
  CommandTable commands_;

 private:
  std::wstring keyPath_;
  std::vector<std::wstring> recent_;
  size_t recentMax_ = 4;
};

CWinAppEx* AfxGetApp();

}  // namespace zfw
