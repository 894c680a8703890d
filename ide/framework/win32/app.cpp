/*
 * Holds the application together: the constructor publishes the object for AfxGetApp and binds the
 * file commands, and Run feeds messages to the main frame and then to the windows until the quit
 * message. SetRegistryKey has to come before LoadStdProfileSettings and the profile calls, because
 * with an empty key path reads give defaults and writes do nothing. The recent-file list lives in
 * recent_, is saved to the registry as it changes, and reaches a menu only when
 * UpdateRecentFileMenu is called. Documents are made and opened through the main frame's
 * templates, so nothing opens before m_pMainWnd is set.
 */
#include "ide/framework/win32/app.h"

#include <commctrl.h>
#include <commdlg.h>

#include "ide/framework/documents.h"
#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
CWinAppEx* g_theApp = nullptr;
}

CWinAppEx* AfxGetApp() { return g_theApp; }

namespace {

// The list of document kinds that can be made new.
class CNewTypeDlg : public CDialog {
 public:
  explicit CNewTypeDlg(std::vector<CDocTemplate*> templates)
      : CDialog(CWinAppEx::kNewTypeDialog), templates_(std::move(templates)) {}
  // Stays null unless OnOK accepted a selection; it points at a template the dialog does not own.
  CDocTemplate* chosen = nullptr;

 protected:
  BOOL OnInitDialog() override {
    HWND list = ::GetDlgItem(m_hWnd, CWinAppEx::kNewTypeList);
    // OnOK uses the list box index directly on templates_, so the box must keep insertion order; a
    // sorting style in the dialog template would pick the wrong kind.
    for (CDocTemplate* t : templates_)
      ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t->DocStringField(2).c_str()));
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  void OnOK() override {
    int sel = static_cast<int>(::SendDlgItemMessageW(m_hWnd, CWinAppEx::kNewTypeList, LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL gives -1 with nothing selected; the dialog then stays open.
    if (sel < 0 || sel >= static_cast<int>(templates_.size())) return;
    chosen = templates_[static_cast<size_t>(sel)];
    ::EndDialog(m_hWnd, IDOK);
  }
  bool OnCommand(WORD id, WORD code) override {
    if (id == CWinAppEx::kNewTypeList && code == LBN_DBLCLK) {
      OnOK();
      return true;
    }
    return false;
  }

 private:
  std::vector<CDocTemplate*> templates_;
};

}  // namespace

CWinAppEx::CWinAppEx() {
  g_theApp = this;
  commands_.On(57600, [this] { OnFileNew(); });
  commands_.On(57606, [this] { OnFilePrintSetup(); });
}

void CWinAppEx::OnFileNew() {
  if (!m_pMainWnd) return;
  std::vector<CDocTemplate*> offered;
  // A template with an empty string field 2 is not offered for new documents.
  for (auto& t : m_pMainWnd->m_templates)
    if (!t->DocStringField(2).empty()) offered.push_back(t.get());
  if (offered.empty()) return;
  CDocTemplate* chosen = offered[0];
  if (offered.size() > 1) {
    CNewTypeDlg dlg(offered);
    if (dlg.DoModal(m_pMainWnd->m_hWnd) != IDOK || !dlg.chosen) return;
    chosen = dlg.chosen;
  }
  // Asked only once the kind is settled, so a cancelled list never triggers the preparation.
  if (!PrepareNewDocument(chosen)) return;
  chosen->OpenDocumentFile(L"", m_pMainWnd);
}

void CWinAppEx::OnFilePrintSetup() {
  PRINTDLGW pd = {sizeof pd};
  pd.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  pd.hDevMode = m_devMode;
  pd.hDevNames = m_devNames;
  pd.Flags = PD_PRINTSETUP;
  if (::PrintDlgW(&pd)) {
    // The dialog may free or replace the handles it was given, so the returned ones must take
    // their place; the destructor frees whichever are held last.
    m_devMode = pd.hDevMode;
    m_devNames = pd.hDevNames;
  }
}
CWinAppEx::~CWinAppEx() {
  if (m_devMode) ::GlobalFree(m_devMode);
  if (m_devNames) ::GlobalFree(m_devNames);
  // Cleared only if it still points here, so a later application object stays registered.
  if (g_theApp == this) g_theApp = nullptr;
}

void CWinAppEx::SetRegistryKey(const std::wstring& key, const std::wstring& application) {
  keyPath_ = L"Software\\" + key + L"\\" + application;
}

int CWinAppEx::GetProfileInt(const wchar_t* section, const wchar_t* entry, int def) const {
  if (keyPath_.empty()) return def;
  DWORD value = 0, size = sizeof value, type = 0;
  std::wstring path = keyPath_ + L"\\" + section;
  // The type filter makes a value that is not a DWORD fail, which yields def just like a missing
  // one.
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), entry, RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS)
    return def;
  return static_cast<int>(value);
}

void CWinAppEx::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const {
  if (keyPath_.empty()) return;
  HKEY key;
  std::wstring path = keyPath_ + L"\\" + section;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and GetProfileInt casts it
  // back.
  DWORD v = static_cast<DWORD>(value);
  ::RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  ::RegCloseKey(key);
}

void CWinAppEx::LoadStdProfileSettings(int recentFiles) {
  recent_.SetMax(static_cast<size_t>(recentFiles));
  // Size and commands are set up before the key path is tested, so the list also works, unsaved,
  // without a registry key.
  recent_.Assign({});
  // With recentFiles = 4 this covers 57616 to 57619, and the id minus the first gives the index
  // into the list.
  commands_.OnRange(static_cast<int>(kFirstRecentFile), static_cast<int>(kFirstRecentFile) + recentFiles - 1,
                    [this](int id) { OpenRecentFile(static_cast<size_t>(id - static_cast<int>(kFirstRecentFile))); },
                    [this](int id, CmdUI& ui) {
                      ui.Enable(static_cast<size_t>(id - static_cast<int>(kFirstRecentFile)) < recent_.Files().size());
                    });
  if (keyPath_.empty()) return;
  std::wstring path = keyPath_ + L"\\Recent File List";
  std::vector<std::u16string> files;
  for (int i = 1; i <= recentFiles; ++i) {
    wchar_t name[16], buf[1024];
    wsprintfW(name, L"File%d", i);
    // In and out, counted in bytes: each read overwrites it, so it is set again for every value.
    DWORD size = sizeof buf;
    // Missing values are skipped and the rest close up: File1 and File3 alone become entries 0 and
    // 1.
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) == ERROR_SUCCESS)
      files.push_back(U(buf));
  }
  recent_.Assign(files);
}

std::vector<std::wstring> CWinAppEx::RecentFiles() const {
  std::vector<std::wstring> out;
  for (const auto& f : recent_.Files()) out.push_back(W(f));
  return out;
}

void CWinAppEx::AddToRecentFileList(const std::wstring& file) {
  recent_.Add(U(file));
  SaveRecentFileList();
}

void CWinAppEx::RenameInRecentFileList(const std::wstring& from, const std::wstring& to, bool prefix) {
  if (recent_.Rename(U(from), U(to), prefix)) SaveRecentFileList();
}

void CWinAppEx::SaveRecentFileList() const {
  if (keyPath_.empty()) return;
  HKEY key;
  std::wstring path = keyPath_ + L"\\Recent File List";
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return;
  const auto& files = recent_.Files();
  // Goes through all sixteen names, not just the files held, so that values left by a longer list
  // are deleted.
  for (size_t i = 0; i < 16; ++i) {
    wchar_t name[16];
    wsprintfW(name, L"File%d", static_cast<int>(i + 1));
    if (i < files.size()) {
      std::wstring f = W(files[i]);
      ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(f.c_str()),
                       static_cast<DWORD>((f.size() + 1) * sizeof(wchar_t)));
    } else {
      ::RegDeleteValueW(key, name);
    }
  }
  ::RegCloseKey(key);
}

void CWinAppEx::UpdateRecentFileMenu(HMENU menu) const {
  if (!menu) return;
  // Where the entries stand: the first item with a recent-file command.
  int count = ::GetMenuItemCount(menu), at = -1;
  for (int i = 0; i < count; ++i) {
    UINT id = ::GetMenuItemID(menu, i);
    if (id >= kFirstRecentFile && id < kFirstRecentFile + 16) {
      if (at < 0) at = i;
      // The placeholder's text has to be kept before the items are deleted below; it is needed
      // again whenever the list is empty.
      if (recentEmptyText_.empty() && id == kFirstRecentFile) {
        wchar_t text[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
        const_cast<CWinAppEx*>(this)->recentEmptyText_ = text;
      }
    }
  }
  if (at < 0) return;
  // The items before the first recent entry stay put, so at remains the right insertion position
  // afterwards.
  for (UINT id = kFirstRecentFile; id < kFirstRecentFile + 16; ++id) ::DeleteMenu(menu, id, MF_BYCOMMAND);
  const auto& files = recent_.Files();
  if (files.empty()) {
    ::InsertMenuW(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | MF_GRAYED, kFirstRecentFile,
                  recentEmptyText_.c_str());
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::wstring text = W(RecentFileList::MenuText(i, files[i]));
    ::InsertMenuW(menu, static_cast<UINT>(at) + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                  kFirstRecentFile + i, text.c_str());
  }
}

void CWinAppEx::OpenRecentFile(size_t index) {
  if (index >= recent_.Files().size()) return;
  // A copy, because a successful open adds the path to recent_ and so changes the list this
  // element lives in.
  std::wstring path = W(recent_.Files()[index]);
  if (!OpenDocumentFile(path)) {
    // The open reported why; the entry goes.
    for (size_t i = 0; i < recent_.Files().size(); ++i)
      if (SameFilePath(recent_.Files()[i], U(path))) {
        // Searched for by path rather than by index, as the list may have changed during the open;
        // the loop must stop here because removal shifts the entries.
        recent_.Remove(i);
        break;
      }
    SaveRecentFileList();
  }
}

CDocument* CWinAppEx::OpenDocumentFile(const std::wstring& path) {
  if (!m_pMainWnd) return nullptr;
  // The first template that takes the extension decides: if its open fails, no other is tried and
  // the recent list is not touched.
  for (auto& t : m_pMainWnd->m_templates)
    if (t->MatchesExtension(path)) {
      CDocument* doc = t->OpenDocumentFile(path, m_pMainWnd);
      if (doc) AddToRecentFileList(path);
      return doc;
    }
  return nullptr;
}

void CWinAppEx::OnIdle() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->OnIdleUpdate();
}

int CWinAppEx::Run() {
  MSG msg;
  bool idle = true;
  for (;;) {
    // One idle pass per lull: once the queue is empty the flag drops, and GetMessageW then waits
    // without using the processor.
    while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      OnIdle();
      idle = false;
    }
    BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    // 0 is the quit message and -1 an error; both end the loop, since msg holds nothing to
    // dispatch.
    if (r == 0 || r == -1) break;
    // The frame sees each message first and a true result consumes it; the handle test covers
    // messages that arrive before the window exists or after it is gone.
    if (!(m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->PreTranslateMessage(&msg))) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Input and paint messages bring another idle pass.
    idle = true;
  }
  return ExitInstance();
}

}  // namespace zfw
