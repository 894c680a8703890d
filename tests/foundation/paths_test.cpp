// Path helpers shared by the compiler and the assembler.
#include <gtest/gtest.h>

#include "foundation/paths.h"
#include "port/port.h"

namespace {

// Copying into a string makes the comparisons below look at characters; two raw text pointers
// would be compared by address.
std::u16string S(const CWString& s) { return std::u16string(s.GetText(), s.GetLength()); }

TEST(Paths, DeriveOutputPath) {
  // An extension is replaced only when at most three characters follow its dot and none is a
  // separator. So "a.zmp" becomes "a.obj", "x.long" keeps its ending and gains another, and the
  // dot in "v.1/ab" belongs to the folder.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a.zmp", u"a.obj"},         {u"a.c", u"a.obj"},          {u"a.", u"a.obj"},
      {u"abcde", u"abcde.obj"},     {u"ab", u"ab.obj"},          {u".", u".obj"},
      {u"", u".obj"},               {u"x.long", u"x.long.obj"},  {u"v.1\\a", u"v.1\\a.obj"},
      {u"v.1/ab", u"v.1/ab.obj"},   {u"c:\\s\\p.zmp", u"c:\\s\\p.obj"},
      // The assembler's cases: a dot in a folder never counts.
      {u"a.zam", u"a.obj"},         {u"a", u"a.obj"},            {u"a.s", u"a.obj"},
      {u"a.asmx", u"a.asmx.obj"},   {u"src\\x.d\\a", u"src\\x.d\\a.obj"}};
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(c.second), DeriveOutputPath(c.first, u"obj")) << port::ToUtf8(c.first);
  EXPECT_EQ(u"dir\\a.zdb", DeriveOutputPath(u"dir\\a.zmp", u"zdb"));
  EXPECT_EQ(u"src\\a.zdb", DeriveOutputPath(u"src\\a.zam", u"zdb"));
}

TEST(Paths, RelativePaths) {
  // The folder keeps its trailing separator, so it can serve directly as the base of
  // ResolveRelativePath; a bare file name gives an empty folder.
  EXPECT_EQ(u"c:\\z\\lang\\", S(FolderOf(CWString(u"c:\\z\\lang\\chinese.zic"))));
  EXPECT_EQ(u"", S(FolderOf(CWString(u"chinese.zic"))));
  // Each leading "..\\" drops one part of the base: three of them use up lang, z and the drive,
  // leaving "x.zic". A leading separator does not restart at the root, and forward slashes come
  // out as backslashes.
  const struct {
    const char16_t* base;
    const char16_t* path;
    const char16_t* out;
  } cases[] = {
      {u"c:\\z\\lang\\", u"..\\common.zic", u"c:\\z\\common.zic"},
      {u"c:\\z\\lang\\", u"sub/extra.zic", u"c:\\z\\lang\\sub\\extra.zic"},
      {u"c:\\z\\lang\\", u"\\x.zic", u"c:\\z\\lang\\x.zic"},
      {u"c:\\z\\lang\\", u".\\x.zic", u"c:\\z\\lang\\x.zic"},
      {u"c:\\z\\lang\\", u"..\\..\\..\\x.zic", u"x.zic"},
      {u"", u"a.zah", u"a.zah"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(c.out), S(ResolveRelativePath(CWString(c.base), CWString(c.path))))
        << port::ToUtf8(c.path);
}

}  // namespace
