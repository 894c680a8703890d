/*
 * Wraps shell, registry and WinINet calls for the IDE and turns their failures into Chinese text
 * for the user or into a plain false. The functions keep no state between calls. Renaming shows
 * its own error box, while deleting hands the reason back to the caller. The update check runs as
 * a chain: an address is read from the profile, the version text is downloaded and compared, and
 * the browser opens only after the user agrees.
 */
#include "ide/workspace/shell/win32/shellhelpers.h"

#include "ide/framework/win32/wnd.h"

#include "port/fs.h"

#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
#include "ide/workspace/commands/framerules.h"
#include "ide/workspace/commands/updatecheck.h"

namespace {

// Ends in a backslash because ProfileText appends the section name directly, so "Settings" gives
// the subkey ZLIDE\Settings.
const wchar_t kProfileKey[] = L"Software\\应用程序向导生成的本地应用程序\\ZLIDE\\";

}  // namespace

bool RenameFileReport(const std::wstring& oldPath, const std::wstring& newPath) {
  // The port's rename: a new spelling of the file's own name renames it.
  ::SetLastError(0);
  if (port::RenamePath(zfw::U(oldPath), zfw::U(newPath)) == port::FsResult::Ok) return true;
  // Read before any other call can overwrite it. A rename that fails without setting an error
  // leaves the 0 set above, which reaches the default case and shows as code 0.
  DWORD code = ::GetLastError();
  wchar_t text[1200];
  _snwprintf(text, 1199, L"更改文件名 %s 失败", oldPath.c_str());
  // _snwprintf writes no terminator when the text fills the count, so the last element is set by
  // hand.
  text[1199] = 0;
  // The reason, in a few words: a folder that is some program's current
  // folder or holds an open file cannot be renamed.
  std::wstring why;
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      why = L"文件或文件夹正被使用（打开的文件，或某个程序的当前文件夹在其中），或没有改名的权限。";
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      why = L"这个名称已经被使用。";
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      why = L"文件或文件夹已经不存在。";
      break;
    default: {
      wchar_t buf[64];
      _snwprintf(buf, 63, L"系统拒绝了改名（代码 %lu）。", code);
      buf[63] = 0;
      why = buf;
    }
  }
  zfw::AfxMessageBox(nullptr, std::wstring(text) + L"\n" + why);
  return false;
}

// SHFileOperationW returns some numbers of its own beside the Win32 codes. 0x78 is one: as a Win32
// code it would mean ERROR_CALL_NOT_IMPLEMENTED.
std::wstring DeleteFailureText(unsigned long code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case 0x78:  // the shell's "access denied" at the source
      return L"文件是只读的，或没有删除它的权限。";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return L"文件正被另一个程序使用。";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case 0x7C:  // the shell's "invalid path"
      return L"文件已经不存在。";
    case ERROR_DIR_NOT_EMPTY:
      return L"文件夹不是空的。";
    default: {
      wchar_t text[64];
      _snwprintf(text, 63, L"系统拒绝了删除（代码 %lu）。", code);
      text[63] = 0;
      return text;
    }
  }
}

bool DeleteToRecycleBin(const std::wstring& path, bool permanent, std::wstring* why) {
  // With MAX_PATH at 260 the longest accepted path has 259 characters. It fills elements 0 to 258
  // of the 261, leaving the two zeros that end the list.
  if (path.size() >= MAX_PATH) {
    if (why) *why = L"路径太长，回收站不能删除它。";
    return false;
  }
  wchar_t from[MAX_PATH + 1] = {};  // double-terminated list of one path
  path.copy(from, path.size());
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  // The flags silence the shell's own dialogs, so a failure reaches the user only through why.
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | (permanent ? 0 : FOF_ALLOWUNDO);
  int code = ::SHFileOperationW(&op);
  // A zero code alone is not success, since the operation can return 0 and still have been
  // aborted.
  if (code == 0 && !op.fAnyOperationsAborted) return true;
  if (why) *why = code == 0 ? std::wstring(L"回收站拒绝了删除。") : DeleteFailureText(static_cast<unsigned long>(code));
  return false;
}

void OpenContainingFolder(const std::wstring& path) {
  // A shell link object gives the path's item ID list; a shortcut file
  // gives its target's instead. SHOpenFolderAndSelectItems opens the
  // folder with the item selected.
  HRESULT init = ::CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    // Set before Load: for an ordinary file Load fails and this path stays in force.
    link->SetPath(path.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      file->Load(path.c_str(), STGM_READ);  // only a shortcut file loads
      file->Release();
    }
    // GetIDList can succeed with no list, hence the separate test of pidl.
    if (SUCCEEDED(link->GetIDList(&pidl)) && pidl) {
      ::SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0);
      ::ILFree(pidl);
    }
    link->Release();
  }
  // S_FALSE, for COM already initialised on this thread, also counts as success and needs its
  // matching CoUninitialize. A failed init must not be balanced.
  if (SUCCEEDED(init)) ::CoUninitialize();
}

void RegisterFileAssociations(const std::wstring& programPath, bool force) {
  for (const zcmd::FileKind& kind : zcmd::FileKinds()) {
    if (!force) {
      HKEY existing;
      std::wstring ext = L"." + zfw::W(kind.extension);
      // A key that exists but refuses write access does not count as registered, so the kind goes
      // on to the writes below.
      if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, ext.c_str(), 0, KEY_WRITE, &existing) == ERROR_SUCCESS) {
        ::RegCloseKey(existing);
        continue;
      }
    }
    for (const zcmd::RegistryValue& v : zcmd::FileTypeEntries(zfw::U(programPath), kind)) {
      HKEY key;
      if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, zfw::W(v.key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
        continue;  // a failed write is not reported
      // Kept in a local so that the pointer and the byte count describe the same string. The count
      // includes the terminator: 3 characters give 8 bytes.
      std::wstring value = zfw::W(v.value);
      ::RegSetValueExW(key, v.name.empty() ? nullptr : zfw::W(v.name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
      ::RegCloseKey(key);
    }
  }
}

std::wstring ProfileText(const wchar_t* section, const wchar_t* entry) {
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  std::wstring path = std::wstring(kProfileKey) + section;
  // RegGetValueW ensures the terminator and rejects other value types. Text over 1023 characters
  // does not fit and gives an empty result, just as a missing value does.
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), entry, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return {};
  return buf;
}

bool DownloadUpdateInfo(const std::wstring& address, std::wstring& text) {
  if (!zcmd::IsWebAddress(zfw::U(address))) return false;  // nothing connects without an address
  HINTERNET session = ::InternetOpenW(L"zl", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return false;
  bool ok = false;
  if (HINTERNET url = ::InternetOpenUrlW(session, address.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)) {
    char buf[zcmd::kUpdateAnswerLimit + 1];
    // A read that succeeds with 0 bytes is the end of the answer. A failed read also ends the
    // loop, and the bytes already received still count as an answer.
    DWORD total = 0, got = 0;
    // Read until the limit or the answer's end.
    while (total < zcmd::kUpdateAnswerLimit &&
           ::InternetReadFile(url, buf + total, static_cast<DWORD>(zcmd::kUpdateAnswerLimit) - total, &got) && got)
      total += got;
    if (total > 0) {
      // The first call only measures. The explicit length keeps a terminator out of the count, so
      // buf needs none.
      int n = ::MultiByteToWideChar(CP_ACP, 0, buf, static_cast<int>(total), nullptr, 0);
      text.assign(static_cast<size_t>(n), L'\0');
      ::MultiByteToWideChar(CP_ACP, 0, buf, static_cast<int>(total), text.data(), n);
      ok = true;
    }
    ::InternetCloseHandle(url);
  }
  ::InternetCloseHandle(session);
  return ok;
}

void OpenWebAddress(const std::wstring& address) {
  // ShellExecuteW would also open a document or start a program, so the address is checked first.
  if (!zcmd::IsWebAddress(zfw::U(address))) return;
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CheckForUpdate() {
  std::wstring text;
  // No address, no answer and no newer version all end the check silently.
  if (!DownloadUpdateInfo(ProfileText(L"Settings", L"UpdateTextAddress"), text)) return;
  if (!zcmd::IsNewerVersion(zcmd::ParseVersionText(zfw::U(text)))) return;
  if (zfw::AfxMessageBox(nullptr, L"发现新版本，是否打开下载页面？", MB_YESNO | MB_ICONQUESTION, L"Z语言升级") == IDYES)
    OpenWebAddress(ProfileText(L"Settings", L"DownloadPageAddress"));
}
