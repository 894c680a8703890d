// DlgsmithUpdate.exe: puts a downloaded Dlgsmith in place once the running
// one has ended. Dlgsmith starts it by full path with two arguments, the
// program file and the new file, both in the updater's own folder. It
// waits (at most about 30 seconds) for the program file to be free,
// replaces it with the new file, and starts nothing.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "dlgsmith/shell/update.h"

namespace {

std::u16string U(const wchar_t* s) { return reinterpret_cast<const char16_t*>(s); }
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string OwnFolder() {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  std::u16string path = U(buffer.data());
  size_t cut = path.find_last_of(u'\\');
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// The full form of a path, so that "." and ".." parts cannot lead out of
// the folder.
std::u16string FullPath(const std::u16string& path) {
  std::vector<wchar_t> buffer(32768);
  DWORD n = GetFullPathNameW(W(path), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) return {};
  return U(buffer.data());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 2;
  std::u16string program = argc == 3 ? FullPath(U(argv[1])) : std::u16string();
  std::u16string newFile = argc == 3 ? FullPath(U(argv[2])) : std::u16string();
  LocalFree(argv);
  if (program.empty() || newFile.empty()) return 2;
  dlg::UpdaterFiles files;
  files.replace = [](const std::u16string& from, const std::u16string& to) {
    // Free once it opens for writing with no sharing: a running program's
    // file does not.
    HANDLE probe = CreateFileW(W(to), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    } else {
      CloseHandle(probe);
    }
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  };
  files.wait = [] { Sleep(250); };
  return dlg::RunUpdater(OwnFolder(), program, newFile, 120, files) ? 0 : 1;
}
