/*
 * Starts the IDE, shuts it down, and answers by path which documents are open. wWinMain hands the
 * show state to the global application object and runs InitInstance, which must finish before the
 * message loop starts. Documents live in two templates, one for code and one for .zfl forms, and
 * the path operations here walk both through AllDocuments. Opening goes through OpenDocumentFile,
 * which needs the main frame in m_pMainWnd and loads the form library the first time a form is
 * asked for.
 */
#include "ide/workspace/shell/win32/app.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include "ide/designer/win32/formview.h"
#include "ide/framework/documents.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/storedtext.h"
#include "ide/workspace/shell/shelllogic.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/shell/win32/testhook.h"

CZLIDEApp g_app;

namespace {

// The folder comes back without a trailing backslash, so callers add their own: "C:\ide\bin\a.exe"
// gives "C:\ide\bin". The buffer is cut to the returned length before the search.
std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  size_t sep = path.rfind(L'\\');
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

// Folds only A to Z and leaves other letters as they are, which is enough for comparing an ASCII
// extension.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

}  // namespace

BOOL CZLIDEApp::InitInstance() {
  InstallTestHook();
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&icc);
  // FAILED lets S_FALSE through, the answer when COM is already initialized on this thread.
  if (FAILED(::OleInitialize(nullptr))) {
    zfw::AfxMessageBox(nullptr, zfw::LoadStr(100));
    return FALSE;
  }
  SetRegistryKey(L"应用程序向导生成的本地应用程序", L"ZLIDE");
  LoadStdProfileSettings(4);
  m_lookId = GetProfileInt(L"Settings", L"ApplicationLook", 214);

  // The editing component loads from the program's own folder by its full
  // path only: a SciLexer.dll in the current folder or on the search path
  // is never picked up. The rich edit control comes from the system folder.
  std::wstring sciLexer = ProgramFolder() + L"\\SciLexer.dll";
  // With a full path this flag makes the library's own dependencies resolve from its folder
  // instead of the program's.
  m_sciLexerModule = ::LoadLibraryExW(sciLexer.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!m_sciLexerModule) {
    zfw::AfxMessageBox(nullptr, L"Scintilla 的动态链接库没有安装,请下载SciLexer.dll放到程序同一目录下", MB_OK);
    return FALSE;
  }
  // The module handle is not kept, so the rich edit library stays loaded until the process ends,
  // and a failed load does not stop the start.
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  ::LoadLibraryW((std::wstring(system) + L"\\riched20.dll").c_str());

  // The three lambdas are factories for document, view and child frame; nothing is created until a
  // template needs them.
  m_codeTemplate = new zfw::CDocTemplate(IDR_ZLIDETYPE, [] { return new CZLIDEDoc; }, [] { return new CZLIDEView; },
                                         [] { return new CChildFrame; });
  m_formTemplate = new zfw::CDocTemplate(IDR_ZFLTYPE, [] { return new zdesigner::CZFLEditorDoc; },
                                         [] { return new zdesigner::CZFLEditorView; }, [] { return new CChildFrame; });

  auto* frame = new CMainFrame;
  frame->m_templates.emplace_back(m_codeTemplate);
  frame->m_templates.emplace_back(m_formTemplate);
  m_pMainWnd = frame;
  // On failure m_pMainWnd is cleared before the frame is deleted, so nothing can reach the dead
  // window through it.
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
    m_pMainWnd = nullptr;
    delete frame;
    return FALSE;
  }
  ::DragAcceptFiles(frame->m_hWnd, TRUE);

  // argv[0] is the program, so only the first real argument counts. It is copied into file before
  // LocalFree releases the whole argument block.
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::wstring file = argc > 1 ? argv[1] : L"";
  ::LocalFree(argv);
  // This runs before the window is first shown, and a refused project or failed open still leaves
  // the IDE running.
  switch (zshell::StartActionOf(zfw::U(file))) {
    case zshell::StartAction::OpenSolution:
      frame->m_fileView->OpenSolution(file);
      break;
    case zshell::StartAction::RefuseProject:
      zfw::AfxMessageBox(nullptr, L"不能直接打开工程,请打开工程所在的方案文件", MB_OK);
      break;
    case zshell::StartAction::OpenDocument:
      OpenDocumentFile(file);
      break;
    case zshell::StartAction::Nothing:
      break;
  }
  ::ShowWindow(frame->m_hWnd, m_nCmdShow);
  ::UpdateWindow(frame->m_hWnd);
  m_versionMajor = 1;
  m_versionMinor = 0;
  m_versionBuild = 2;
  m_versionRevision = 5;
  StartTestScript(frame);
  return TRUE;
}

// Also runs after a failed InitInstance, when either library may never have been loaded, hence the
// null checks.
int CZLIDEApp::ExitInstance() {
  if (m_sciLexerModule) ::FreeLibrary(m_sciLexerModule);
  if (m_formParserModule) ::FreeLibrary(m_formParserModule);
  m_sciLexerModule = m_formParserModule = nullptr;
  ::OleUninitialize();
  return 0;
}

// Loads on first use and keeps the module for later calls. A failed load leaves the handle null,
// so the next call tries again.
bool CZLIDEApp::LoadFormParser() {
  if (m_formParserModule) return true;
  std::wstring path = ProgramFolder() + L"\\zml\\zfl.dll";
  m_formParserModule = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  zdesigner::SetFormLibrary(m_formParserModule);
  return m_formParserModule != nullptr;
}

zfw::CDocument* CZLIDEApp::OpenDocumentFile(const std::wstring& path) {
  auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
  if (!frame) return nullptr;
  // A file already open, under whatever spelling, is that document; a new
  // one keeps its path in the normal form that every lookup compares.
  if (zfw::CDocument* open = FindOpenDocument(path)) {
    if (open->m_frame) open->m_frame->Activate();
    return open;
  }
  // For a bare name find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
  // checked as the name.
  std::wstring full = zfw::W(zfw::NormalFilePath(zfw::U(path)));
  // "nul.zmp" names the device NUL, not a file: a document of it would
  // read nothing and its saves would go nowhere.
  std::u16string device = DeviceNameOf(zfw::U(full.substr(full.find_last_of(L"\\/") + 1)));
  if (!device.empty()) {
    zfw::AfxMessageBox(frame->m_hWnd,
                       L"无法打开 " + full + L"\n这是 Windows 保留的设备名 " + zfw::W(device) + L"，不是文件。",
                       MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::wstring lower = Lower(full);
  // The length check comes first because size() - 4 would wrap on a shorter path and compare would
  // throw. The lowered copy serves this test only; the document keeps the path's own case.
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, L".zfl") == 0) {
    if (!LoadFormParser()) return nullptr;
    return m_formTemplate->OpenDocumentFile(full, frame);
  }
  zfw::CDocument* doc = m_codeTemplate->OpenDocumentFile(full, frame);
  // Only code documents that opened enter the recent list; forms have returned above.
  if (doc) AddToRecentFileList(full);
  return doc;
}

// Returns a fresh list, code documents first, so a caller can close documents while looping over
// it.
std::vector<zfw::CDocument*> CZLIDEApp::AllDocuments() const {
  std::vector<zfw::CDocument*> all;
  for (zfw::CDocTemplate* t : {m_codeTemplate, m_formTemplate})
    if (t) all.insert(all.end(), t->m_docs.begin(), t->m_docs.end());
  return all;
}

// Documents with no path yet are skipped, and an empty path finds nothing, so untitled documents
// never match.
zfw::CDocument* CZLIDEApp::FindOpenDocument(const std::wstring& path) const {
  if (path.empty()) return nullptr;
  for (zfw::CDocument* d : AllDocuments())
    if (!d->m_path.empty() && zfw::SameFilePath(zfw::U(d->m_path), zfw::U(path))) return d;
  return nullptr;
}

// DoFileSave stands left of && so that it runs even after an earlier failure: if the second of
// three saves fails, the third is still tried and the result is false.
bool CZLIDEApp::SaveDocumentsUnder(const std::wstring& folder) {
  bool all = true;
  for (zfw::CDocument* d : AllDocuments())
    if (zfw::PathInFolder(zfw::U(d->m_path), zfw::U(folder)) && d->IsModified())
      all = d->DoFileSave(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr) && all;
  return all;
}

// Stops at the first cancel; documents saved by earlier answers stay saved.
bool CZLIDEApp::QuerySaveDocumentsUnder(const std::wstring& folder) {
  for (zfw::CDocument* d : AllDocuments())
    if (zfw::PathInFolder(zfw::U(d->m_path), zfw::U(folder)) &&
        !d->SaveModified(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr))
      return false;
  return true;
}

bool CZLIDEApp::QuerySaveDocuments(const std::wstring& path, bool prefix) {
  if (prefix) return QuerySaveDocumentsUnder(path);
  for (zfw::CDocument* d : AllDocuments())
    if (!d->m_path.empty() && zfw::SameFilePath(zfw::U(d->m_path), zfw::U(path)) &&
        !d->SaveModified(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr))
      return false;
  return true;
}

void CZLIDEApp::CloseDocuments(const std::wstring& path, bool prefix) {
  for (zfw::CDocument* d : AllDocuments()) {
    bool match = prefix ? zfw::PathInFolder(zfw::U(d->m_path), zfw::U(path))
                        : !d->m_path.empty() && zfw::SameFilePath(zfw::U(d->m_path), zfw::U(path));
    if (!match || !d->m_frame) continue;
    // Cleared before the child window is destroyed, so that the close finds nothing modified to
    // ask about.
    d->SetModifiedFlag(false);
    ::SendMessageW(m_pMainWnd->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d->m_frame->m_hWnd), 0);
  }
}

// An empty result means there is no project to go by: none owns the selection and no start-up
// project is set.
std::wstring CZLIDEApp::DefaultSaveFolder() const {
  CMainFrame* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (!frame || !frame->m_fileView) return {};
  zshell::CSolutionTree& tree = frame->m_fileView->m_tree;
  zshell::TreeItem* project = tree.FindOwningProject(tree.m_selectedItem);
  if (!project) project = tree.m_startupProjectItem;
  if (!project || !project->data) return {};
  return zfw::W(GetDirectoryPart(project->data->fullPath));
}

// For a folder, rest receives the part of the path below it. Moving C:\a to D:\b turns
// C:\a\x\m.txt into D:\b\x\m.txt, whether or not rest starts with a backslash. For a single file
// rest stays empty and the target is the whole new path.
void CZLIDEApp::MoveDocuments(const std::wstring& from, const std::wstring& to, bool prefix) {
  for (zfw::CDocument* d : AllDocuments()) {
    std::u16string rest;
    bool match = prefix ? zfw::PathInFolder(zfw::U(d->m_path), zfw::U(from), &rest)
                        : !d->m_path.empty() && zfw::SameFilePath(zfw::U(d->m_path), zfw::U(from));
    if (!match) continue;
    std::u16string target = zfw::NormalFilePath(zfw::U(to));
    // Below a folder: the new folder and the rest of the path, one separator between.
    if (!rest.empty() && rest[0] != u'\\' && !target.empty() && target.back() != u'\\') target += u'\\';
    // The path changes first, because the window title and OnPathChanged come after it.
    d->m_path = zfw::W(target + rest);
    if (d->m_frame && d->m_frame->m_hWnd) ::SetWindowTextW(d->m_frame->m_hWnd, d->GetTitle().c_str());
    d->OnPathChanged();
  }
  // Done once after the loop, even when no open document matched, since the recent list can name
  // closed files.
  RenameInRecentFileList(from, to, prefix);
  // The tabs and the frame's title show the new names.
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowActiveDocumentTitle();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) {
  // Set before InitInstance, which passes it to ShowWindow.
  g_app.m_nCmdShow = show;
  if (!g_app.InitInstance()) {
    g_app.ExitInstance();
    return 0;
  }
  return g_app.Run();
}
