// The 7z reader against archives that 7zz makes at test time: each method
// the updates use, folder and Unicode member names, and damaged archives,
// which must fail cleanly with nothing returned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "dlgsmith/update/sevenzip.h"
#include "port/port.h"
#include "tests/support/test_files.h"

using namespace dlg;
namespace fs = std::filesystem;

namespace {

bool Have7zz() { return std::system("7zz i >/dev/null 2>&1") == 0; }

// Machine-code-like bytes (many E8/E9 calls) so that the branch filters
// change something, and text that compresses.
std::string CodeBytes(size_t n, unsigned seed) {
  std::string s;
  unsigned x = seed;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s.push_back(static_cast<char>((x >> 16) % 5 == 0 ? 0xE8 : (x >> 8)));
  }
  return s;
}
std::string TextBytes(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of the update text\r\n";
  return s.substr(0, n);
}

// The files, as 7zz packs them from a scratch folder with the switches.
struct Packed {
  std::map<std::string, std::string> files;
  std::string archive;
};
Packed Pack(const std::string& name, const std::string& switches, std::map<std::string, std::string> files) {
  fs::path dir = fs::current_path() / "sevenzip_scratch" / name;
  fs::remove_all(dir);
  for (auto& [path, bytes] : files) WriteFileBytes((dir / "in" / path).string(), bytes);
  std::string cmd = "cd '" + (dir / "in").string() + "' && 7zz a -t7z -bd -y " + switches + " ../a.7z . >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return {files, ReadAll((dir / "a.7z").string())};
}

std::map<std::string, std::string> AsMap(const std::vector<SevenZipMember>& members) {
  std::map<std::string, std::string> m;
  for (const SevenZipMember& x : members) m[port::ToUtf8(x.name)] = x.bytes;
  return m;
}

}  // namespace

TEST(SevenZip, MethodsAndNames) {
  if (!Have7zz()) GTEST_SKIP() << "7zz not installed";
  const std::map<std::string, std::string> files = {
      {"Dlgsmith.exe", CodeBytes(40000, 1)},
      {"readme.txt", TextBytes(9000)},
      {"languages/Deutsch.txt", TextBytes(300)},
      {"empty.dat", ""},
      {"\xE8\xB5\x84\xE6\xBA\x90.txt", "unicode name"},
  };
  struct Case { const char* name; const char* switches; } cases[] = {
      {"lzma", "-m0=LZMA"},
      {"lzma2", "-m0=LZMA2 -mx=9"},
      {"bcj_lzma", "-mf=BCJ -m0=LZMA"},
      {"bcj_lzma2", "-mf=BCJ -m0=LZMA2"},
      {"bcj2", "-mf=BCJ2"},
      {"copy", "-m0=Copy"},
      {"nonsolid", "-ms=off -m0=LZMA2"},
      {"headers_plain", "-m0=LZMA -mhc=off"},
  };
  for (const Case& c : cases) {
    Packed p = Pack(c.name, c.switches, files);
    std::vector<SevenZipMember> members;
    ASSERT_EQ(ReadSevenZip(p.archive, &members), SevenZipResult::kOk) << c.name;
    // The folder "languages" is no member; its file keeps its folder part.
    EXPECT_EQ(AsMap(members), files) << c.name;
  }
}

TEST(SevenZip, DamagedArchivesGiveNothing) {
  if (!Have7zz()) GTEST_SKIP() << "7zz not installed";
  Packed p = Pack("damaged", "-m0=LZMA2", {{"a.bin", CodeBytes(5000, 7)}, {"b.txt", TextBytes(3000)}});
  const std::string& good = p.archive;
  ASSERT_GT(good.size(), 64u);
  std::vector<SevenZipMember> members;
  auto read = [&](const std::string& bytes) {
    members = {{u"left over", "x"}};
    SevenZipResult r = ReadSevenZip(bytes, &members);
    EXPECT_TRUE(r == SevenZipResult::kOk || members.empty());
    return r;
  };
  EXPECT_EQ(read(""), SevenZipResult::kNotArchive);
  EXPECT_EQ(read("not an archive at all, just text"), SevenZipResult::kNotArchive);
  // Every single-byte change of the start header, the packed data and the
  // end header is caught (checksums cover all three).
  for (size_t at : {size_t(5), size_t(8), size_t(12), size_t(20), size_t(31), size_t(40), good.size() / 2,
                    good.size() - 30, good.size() - 1}) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    EXPECT_NE(read(bad), SevenZipResult::kOk) << "byte " << at;
  }
  for (size_t length : {size_t(6), size_t(31), size_t(32), good.size() / 2, good.size() - 1})
    EXPECT_NE(read(good.substr(0, length)), SevenZipResult::kOk) << "length " << length;
  EXPECT_EQ(read(good), SevenZipResult::kOk);
  EXPECT_EQ(members.size(), 2u);
}

TEST(SevenZip, UnpackLimit) {
  if (!Have7zz()) GTEST_SKIP() << "7zz not installed";
  // 4 MB of zeros pack into a few hundred bytes.
  Packed p = Pack("bomb", "-m0=LZMA2", {{"zeros", std::string(4u << 20, '\0')}});
  ASSERT_LT(p.archive.size(), 4096u);
  std::vector<SevenZipMember> members;
  EXPECT_EQ(ReadSevenZip(p.archive, &members, 1u << 20), SevenZipResult::kTooLarge);
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(ReadSevenZip(p.archive, &members, 8u << 20), SevenZipResult::kOk);
}
