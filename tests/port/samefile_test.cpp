// Which file a path names, asked of the file system (stat's device and
// inode here): hard and symbolic links, "." and "..", relative spellings,
// and case pairs on this case-sensitive file system; names that do not
// exist yet compared by the name rule; the one device-name rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "port/fs.h"
#include "port/port.h"

namespace {

std::u16string Scratch(const char16_t* name) {
  std::u16string dir = port::FullPath(std::u16string(u"samefile_") + name);
  EXPECT_TRUE(port::CreateFolderPath(dir));
  return dir;
}

void Make(const std::u16string& path, const char* text = "x") { ASSERT_TRUE(port::WriteWholeFile(path, text)); }

std::string N(const std::u16string& p) { return port::NativePath(p); }

TEST(SameFile, LinksAndSpellingsOfOneFile) {
  std::u16string d = Scratch(u"links");
  ASSERT_TRUE(port::CreateFolderPath(d + u"\\sub"));
  Make(d + u"\\a.zmp");
  Make(d + u"\\other.zmp");
  ASSERT_EQ(0, link(N(d + u"\\a.zmp").c_str(), N(d + u"\\hard.zmp").c_str()));
  ASSERT_EQ(0, symlink(N(d + u"\\a.zmp").c_str(), N(d + u"\\soft.zmp").c_str()));
  ASSERT_EQ(0, symlink(N(d).c_str(), N(d + u"\\sub\\up").c_str()));  // a folder reached twice
  ASSERT_EQ(port::FsResult::Ok, port::CopyOneFile(d + u"\\a.zmp", d + u"\\copy.zmp", false));
  std::u16string here = port::CurrentFolder();
  std::u16string rel = d.substr(here.size() + 1);
  struct Row {
    std::u16string a, b;
    bool same;
  } rows[] = {
      {d + u"\\a.zmp", d + u"\\a.zmp", true},
      {d + u"\\a.zmp", d + u"\\hard.zmp", true},
      {d + u"\\hard.zmp", d + u"\\soft.zmp", true},
      {d + u"\\a.zmp", d + u"\\sub\\up\\a.zmp", true},
      {d + u"\\sub\\up\\sub\\up\\hard.zmp", d + u"\\a.zmp", true},
      {d + u"\\sub\\..\\a.zmp", d + u"\\.\\a.zmp", true},
      {d + u"/sub//../a.zmp", d + u"\\a.zmp", true},
      {rel + u"\\a.zmp", d + u"\\hard.zmp", true},
      {d + u"\\sub\\up", d, true},
      {d + u"\\a.zmp", d + u"\\copy.zmp", false},
      {d + u"\\a.zmp", d + u"\\other.zmp", false},
      {d + u"\\a.zmp", d, false},
      {d + u"\\sub", d, false},
      // Names that do not exist are compared by name below the folders
      // that do, whatever spelling reached those folders.
      {d + u"\\new.zmp", d + u"\\sub\\up\\new.zmp", true},
      {d + u"\\new\\deeper.zmp", d + u"\\sub\\up\\NEW\\Deeper.zmp", true},
      {d + u"\\new.zmp", d + u"\\sub\\new.zmp", false},
      {d + u"\\new.zmp", d + u"\\new.zmh", false},
      {d + u"\\new.zmp", d + u"\\a.zmp", false},
      {u"", u"", true},
      {u"", d, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(port::SameFile(r.a, r.b), r.same) << port::ToUtf8(r.a) << " | " << port::ToUtf8(r.b);
    EXPECT_EQ(port::SameFile(r.b, r.a), r.same) << port::ToUtf8(r.b) << " | " << port::ToUtf8(r.a);
  }
  port::FileIdentity one, two;
  ASSERT_TRUE(port::GetFileIdentity(d + u"\\soft.zmp", one));
  ASSERT_TRUE(port::GetFileIdentity(d + u"\\hard.zmp", two));
  EXPECT_EQ(one, two);
  EXPECT_FALSE(port::GetFileIdentity(d + u"\\none.zmp", one));
  Make(d + u"\\nul.zmp");  // a file of that name here, never asked for: a device name is no file
  EXPECT_FALSE(port::GetFileIdentity(d + u"\\nul.zmp", one));
}

// Paths that name nothing on this system (drive letters, shares): compared
// as text by the name rule.
TEST(SameFile, PathsOfNoFolderHereComparedAsText) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    bool same;
  } rows[] = {
      {u"C:\\W\\A.ZMP", u"c:\\w\\a.zmp", true},
      {u"C:/w/x/../a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\..\\w\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\Файл.zmp", u"C:\\w\\ФАЙЛ.zmp", true},
      {u"\\\\srv\\share\\a.zmp", u"//SRV/SHARE/x/../A.zmp", true},
      {u"C:\\w\\a.zmp", u"D:\\w\\a.zmp", false},
      {u"C:\\w\\a.zmp", u"C:\\w\\b.zmp", false},
      {u"C:\\w\\ä.zmp", u"C:\\w\\a.zmp", false},
      {u"C:\\w\\\u00df.zmp", u"C:\\w\\SS.zmp", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(port::SameFile(r.a, r.b), r.same) << port::ToUtf8(r.a) << " | " << port::ToUtf8(r.b);
    EXPECT_EQ(port::SameFile(r.b, r.a), r.same) << port::ToUtf8(r.b) << " | " << port::ToUtf8(r.a);
  }
}

// Letters with case beyond ASCII, drawn from the scripts people rarely type
// in file names. This file system tells case apart: a pair that both exist
// is two files (stat says so); while only one exists, the other spelling
// is a new name compared by the name rule, as Windows would find the one
// file under it.
TEST(SameFile, CasePairsOnACaseSensitiveFileSystem) {
  const std::pair<char16_t, char16_t> ranges[] = {
      {0x00E0, 0x00FE}, {0x0100, 0x024F}, {0x0370, 0x03FF}, {0x0450, 0x052F}, {0x0561, 0x0586},
      {0x10D0, 0x10FF}, {0x1E00, 0x1FFF}, {0x2170, 0x217F}, {0x24D0, 0x24E9}, {0x2C30, 0x2C7F},
      {0xA640, 0xA7FF}, {0xFF41, 0xFF5A}, {0x13A0, 0x13F5}, {0xAB70, 0xABBF}, {0x0250, 0x02AF},
  };
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (const auto& [from, to] : ranges)
    for (char16_t c = from; c <= to; ++c) {
      std::u16string one(1, c), key = port::FileNameCaseKey(one);
      if (key != one) pairs.push_back({one, key});
    }
  ASSERT_GT(pairs.size(), 400u);
  std::mt19937 draw(86);
  std::shuffle(pairs.begin(), pairs.end(), draw);
  pairs.resize(120);
  pairs.push_back({u"\u2170", u"\u2160"});  // ⅰ, Ⅰ
  std::u16string base = Scratch(u"case");
  int n = 0;
  for (const auto& [low, up] : pairs) {
    // A folder for each pair: two letters may share one capital (σ, ς).
    std::u16string d = base + u"\\" + port::FromUtf8(std::to_string(++n));
    ASSERT_TRUE(port::CreateFolderPath(d));
    std::u16string a = d + u"\\第" + low + u"章.zmp", b = d + u"\\第" + up + u"章.zmp";
    Make(a, "low");
    EXPECT_TRUE(port::SameFile(a, b)) << port::ToUtf8(low) << " " << port::ToUtf8(up);
    EXPECT_TRUE(port::SameFile(d + u"\\新" + low + u"\\x", d + u"\\新" + up + u"\\x"));
    Make(b, "up");
    EXPECT_FALSE(port::SameFile(a, b)) << port::ToUtf8(low) << " " << port::ToUtf8(up);
    EXPECT_TRUE(port::SameFileName(low, up));
    EXPECT_EQ(port::FileNameCaseKey(low), port::FileNameCaseKey(up));
  }
}

// The key is what SameFileName compares: every unit is one name with its
// key, and a key is its own key.
TEST(SameFile, CaseKeyAgreesWithTheNameRule) {
  for (uint32_t u = 1; u < 0x10000; ++u) {
    std::u16string c(1, static_cast<char16_t>(u));
    std::u16string key = port::FileNameCaseKey(c);
    ASSERT_EQ(key.size(), 1u);
    ASSERT_TRUE(port::SameFileName(c, key)) << u;
    ASSERT_EQ(port::FileNameCaseKey(key), key) << u;
  }
  EXPECT_FALSE(port::SameFileName(u"a", u"b"));
  EXPECT_FALSE(port::SameFileName(u"a", u"aa"));
  EXPECT_FALSE(port::SameFileName(u"\u00df", u"SS"));
  // Windows keeps its table's pairs: a unit whose capital lowers to
  // another unit stays itself (final sigma, dotless i, long s, micro sign).
  EXPECT_FALSE(port::SameFileName(u"\u03c2", u"\u03a3"));
  EXPECT_TRUE(port::SameFileName(u"\u03c3", u"\u03a3"));
  EXPECT_FALSE(port::SameFileName(u"\u0131", u"I"));
  EXPECT_FALSE(port::SameFileName(u"\u017f", u"S"));
  EXPECT_FALSE(port::SameFileName(u"\u00b5", u"\u039c"));
  EXPECT_TRUE(port::SameFileName(u"\u2170", u"\u2160"));  // ⅰ, Ⅰ
  EXPECT_TRUE(port::SameFileName(u"\u0561", u"\u0531"));  // Armenian
  EXPECT_TRUE(port::SameFileName(u"\u0461", u"\u0460"));  // Cyrillic beyond U+045F
  EXPECT_TRUE(port::SameFileName(u"\u03ac", u"\u0386"));  // Greek with tonos
  EXPECT_TRUE(port::SameFileName(u"", u""));
}

TEST(SameFile, OneDeviceNameRule) {
  struct Row {
    const char16_t* name;
    const char16_t* device;
  } rows[] = {
      {u"NUL", u"NUL"},          {u"nul.zmp", u"NUL"},       {u"Nul.tar.gz", u"NUL"},
      {u"nul ", u"NUL"},         {u"nul .zmp", u"NUL"},      {u"nul.", u"NUL"},
      {u"nul. .", u"NUL"},       {u"con", u"CON"},           {u"PRN.txt", u"PRN"},
      {u"aux", u"AUX"},          {u"COM1", u"COM1"},         {u"lpt9.zmp", u"LPT9"},
      {u"com\u00b9", u"COM\u00b9"}, {u"LPT\u00b3.x", u"LPT\u00b3"}, {u"CONIN$", u"CONIN$"},
      {u"conout$.txt", u"CONOUT$"}, {u"C:\\w\\nul.zmp", u"NUL"}, {u"w/com2", u"COM2"},
      {u"nul\\a.zmp", u""},     {u"COM0", u""},             {u"LPT10", u""},
      {u"COM\u00b4", u""},       {u"nula", u""},             {u" nul", u""},
      {u"a.nul", u""},           {u"CLOCK$", u""},           {u"nul\u3000.zmp", u""},
      {u"\uff2e\uff35\uff2c", u""}, {u"", u""},              {u"CONIN", u""},
  };
  for (const Row& r : rows) EXPECT_EQ(port::ReservedDeviceName(r.name), r.device) << port::ToUtf8(r.name);
}

}  // namespace
