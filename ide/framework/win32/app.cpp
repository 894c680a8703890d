#include "ide/framework/win32/app.h"

#include <commctrl.h>

#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
CWinAppEx* g_theApp = nullptr;
}

CWinAppEx* AfxGetApp() { return g_theApp; }

CWinAppEx::CWinAppEx() { g_theApp = this; }
CWinAppEx::~CWinAppEx() {
  if (g_theApp == this) g_theApp = nullptr;
}

void CWinAppEx::SetRegistryKey(const std::wstring& key, const std::wstring& application) {
  keyPath_ = L"Software\\" + key + L"\\" + application;
}

int CWinAppEx::GetProfileInt(const wchar_t* section, const wchar_t* entry, int def) const {
  if (keyPath_.empty()) return def;
  DWORD value = 0, size = sizeof value, type = 0;
  std::wstring path = keyPath_ + L"\\" + section;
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
  DWORD v = static_cast<DWORD>(value);
  ::RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  ::RegCloseKey(key);
}

void CWinAppEx::LoadStdProfileSettings(int recentFiles) {
  recentMax_ = static_cast<size_t>(recentFiles);
  recent_.clear();
  if (keyPath_.empty()) return;
  std::wstring path = keyPath_ + L"\\Recent File List";
  for (size_t i = 1; i <= recentMax_; ++i) {
    wchar_t name[16], buf[1024];
    wsprintfW(name, L"File%d", static_cast<int>(i));
    DWORD size = sizeof buf;
    if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) == ERROR_SUCCESS)
      recent_.push_back(buf);
  }
}

void CWinAppEx::AddToRecentFileList(const std::wstring& file) {
  for (auto it = recent_.begin(); it != recent_.end(); ++it)
    if (::lstrcmpiW(it->c_str(), file.c_str()) == 0) {
      recent_.erase(it);
      break;
    }
  recent_.insert(recent_.begin(), file);
  if (recent_.size() > recentMax_) recent_.resize(recentMax_);
  if (keyPath_.empty()) return;
  HKEY key;
  std::wstring path = keyPath_ + L"\\Recent File List";
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  for (size_t i = 0; i < recent_.size(); ++i) {
    wchar_t name[16];
    wsprintfW(name, L"File%d", static_cast<int>(i + 1));
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(recent_[i].c_str()),
                     static_cast<DWORD>((recent_[i].size() + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(key);
}

void CWinAppEx::OnIdle() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->OnIdleUpdate();
}

int CWinAppEx::Run() {
  MSG msg;
  bool idle = true;
  for (;;) {
    while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      OnIdle();
      idle = false;
    }
    BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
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
