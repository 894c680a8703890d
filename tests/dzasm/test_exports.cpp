// The library exports exactly the nine dzi_ names: natively as dynamic
// symbols of the shared library, and in the Windows build as undecorated
// PE exports (checked with llvm-readobj when that build exists).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

// Both tests compare a complete set with this one, so an export that is missing and one that is
// extra fail alike. Changing the exported interface means changing this list.
const std::set<std::string> kNine = {"dzi_LoadLanguageFile", "dzi_GetLanguageType",  "dzi_DzasmInit",
                                     "dzi_DzasmBegin",       "dzi_GetDzasmDataCurPos", "dzi_GetDzasmExternAddr",
                                     "dzi_SetDzasmExternAddr", "dzi_DzasmData",        "dzi_isEnd"};

bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Runs cmd through the shell and collects its trimmed, non-empty lines; the set drops order and
// duplicates. When popen fails or nothing is printed the result is empty, which fails the callers'
// comparison.
std::set<std::string> Lines(const std::string& cmd) {
    std::set<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        if (!s.empty()) out.insert(s);
    }
    pclose(p);
    return out;
}

TEST(DzasmExports, SharedLibraryExportsNine) {
    std::string so = std::string(ZT_BINARY_DIR) + "/dzasm/libDzasmDll.so";
    if (!Exists(so)) GTEST_SKIP() << so << " not built";
    // The second column is nm's symbol type: awk keeps code and weak symbols, so exported data
    // objects don't enter the comparison.
    auto names = Lines("nm -D --defined-only '" + so + "' | awk '$2 ~ /[TtWw]/ {print $3}'");
    EXPECT_EQ(names, kNine);
}

TEST(DzasmExports, WindowsDllExportsNine) {
    std::string dll;
    // The loop doesn't stop at a hit: with both builds present, the later path is tested.
    for (const char* rel : {"/build/win32/dzasm/DzasmDll.dll", "/build/dzasm-w32/dzasm/DzasmDll.dll"})
        if (Exists(std::string(ZT_SOURCE_DIR) + rel)) dll = std::string(ZT_SOURCE_DIR) + rel;
    if (dll.empty()) GTEST_SKIP() << "no win32 build of DzasmDll";
    auto names = Lines("llvm-readobj --coff-exports '" + dll + "' | sed -n 's/^ *Name: //p'");
    EXPECT_EQ(names, kNine);
}

}  // namespace
