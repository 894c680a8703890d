// The application object of the class layer: the registry profile with
// the recent-file list, the message loop with PreTranslateMessage and
// update-UI at idle, and the application's command table.
#pragma once

#include <vector>

#include "ide/framework/recentfiles.h"
#include "ide/framework/win32/wnd.h"

namespace zfw {

class CMDIFrameWndEx;
class CDocument;
class CDocTemplate;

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
  // The recent-file entries of a renamed or moved file or folder follow it
  // (see RecentFileList::Rename).
  void RenameInRecentFileList(const std::wstring& from, const std::wstring& to, bool prefix);
  std::vector<std::wstring> RecentFiles() const;
  // Puts the recent files in place of the menu's recent-file entries
  // (commands 57616 on); an empty list shows one disabled entry.
  void UpdateRecentFileMenu(HMENU menu) const;
  // Opens recent file index (commands 57616-57619); a file that no longer
  // opens leaves the list.
  void OpenRecentFile(size_t index);
  // Opens a document through the frame's templates (by extension).
  virtual CDocument* OpenDocumentFile(const std::wstring& path);
  static constexpr UINT kFirstRecentFile = 57616;
  // Command 57600: a new, untitled document of the template the user picks
  // from the list of templates that offer one (no list when only one does).
  void OnFileNew();
  // Called before a new document of the template is made; false leaves it
  // unmade (e.g. a library the document kind needs is missing).
  virtual bool PrepareNewDocument(CDocTemplate*) { return true; }
  // The folder the Save As dialog of a document without a path starts in
  // (empty: the dialog's own choice).
  virtual std::wstring DefaultSaveFolder() const { return {}; }
  // Command 57606: the system's printer set-up; the choice serves printing.
  void OnFilePrintSetup();
  HGLOBAL m_devMode = nullptr, m_devNames = nullptr;
  // The new-document list's dialog template and its list box.
  static constexpr UINT kNewTypeDialog = 30721, kNewTypeList = 100;

  CMDIFrameWndEx* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CommandTable& Commands() { return commands_; }

 protected:
  // Called when the queue is empty; the frame updates its bars.
  virtual void OnIdle();
  CommandTable commands_;

 private:
  std::wstring keyPath_;
  void SaveRecentFileList() const;
  RecentFileList recent_{4};
  std::wstring recentEmptyText_;
};

CWinAppEx* AfxGetApp();

}  // namespace zfw
