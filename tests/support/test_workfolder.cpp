// Every test program runs in a working folder of its own, made under the
// system's temporary folder when the program starts and removed when it
// ends. Tests write their scratch files relative to the working folder, so
// a test program started from any folder (a source checkout included) leaves
// that folder as it was. ZT_KEEP_TEST_FOLDER=1 keeps the folder and prints
// where it is, for looking at what a failing test wrote.
//
// The switch happens in an .init_array entry, which glibc calls with the
// program's arguments before any constructor runs: a program started by a
// relative path gets that path made absolute first, so that the death tests
// (which start the program again by its argv[0]) still find it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

pid_t folder_owner = 0;
char* work_folder = nullptr;

void RemoveWorkFolder() {
  // A forked child that ends through exit() must not remove its parent's
  // folder.
  if (!work_folder || getpid() != folder_owner) return;
  const char* keep = std::getenv("ZT_KEEP_TEST_FOLDER");
  if (keep && *keep && std::strcmp(keep, "0") != 0) {
    std::fprintf(stderr, "test working folder kept: %s\n", work_folder);
    return;
  }
  std::error_code ec;
  std::filesystem::path folder(work_folder);
  std::filesystem::current_path(folder.parent_path(), ec);
  std::filesystem::remove_all(folder, ec);
}

void EnterWorkFolder(int argc, char** argv, char**) {
  std::error_code ec;
  if (argc > 0 && argv && argv[0] && argv[0][0] != '/' && std::strchr(argv[0], '/')) {
    std::filesystem::path absolute = std::filesystem::absolute(argv[0], ec);
    if (!ec) argv[0] = strdup(absolute.c_str());
  }
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "zt-test-XXXXXX").string();
  work_folder = strdup(pattern.c_str());
  if (!work_folder || !mkdtemp(work_folder)) {
    std::perror("test working folder");
    std::abort();
  }
  if (chdir(work_folder) != 0) {
    std::perror(work_folder);
    std::abort();
  }
  folder_owner = getpid();
  std::atexit(RemoveWorkFolder);
}

}  // namespace

// Called by the C library before the program's constructors and main().
__attribute__((section(".init_array"), used)) void (*zt_enter_test_work_folder)(int, char**,
                                                                                 char**) =
    EnterWorkFolder;
