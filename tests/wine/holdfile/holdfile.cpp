// Another program that holds a file open, as an editor, a viewer or a
// backup tool does, for the wine checks of the saves' reasons:
//   holdfile STOPFILE [-x|-a] PATH... [-x|-a PATH...]
// opens each PATH for reading and writing, sharing reading only (the PATHs
// after -x sharing nothing, so that no other program can even read them,
// as some backup and virus-scanning tools hold files; after -a sharing
// reading, writing and deleting, as many viewers and editors do), prints
// "holding N" once every file is open (or "cannot open PATH (error)" and
// exits 1), and closes them when STOPFILE exists (at most five minutes).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: holdfile STOPFILE [-x|-a] PATH...\n");
    return 2;
  }
  std::vector<HANDLE> held;
  DWORD share = FILE_SHARE_READ;
  for (int i = 2; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"-x") == 0) {
      share = 0;
      continue;
    }
    if (std::wcscmp(argv[i], L"-a") == 0) {
      share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      continue;
    }
    HANDLE h = CreateFileW(argv[i], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      std::printf("cannot open %ls (%lu)\n", argv[i], GetLastError());
      return 1;
    }
    held.push_back(h);
  }
  std::printf("holding %d\n", static_cast<int>(held.size()));
  std::fflush(stdout);
  for (int i = 0; i < 3000 && GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  for (HANDLE h : held) CloseHandle(h);
  return 0;
}
