// The "File" properties' path rules: absolute or not, made absolute against
// the script's folder, made relative to it, and the typed path's checks.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "dlgsmith/edit/filepaths.h"
#include "port/port.h"

using namespace dlg;

TEST(FilePaths, AbsoluteAndRelativeForms) {
  EXPECT_TRUE(IsAbsolutePathText(u"C:\\a.bmp"));
  EXPECT_TRUE(IsAbsolutePathText(u"\\a.bmp"));
  EXPECT_FALSE(IsAbsolutePathText(u"res\\a.bmp"));
  EXPECT_FALSE(IsAbsolutePathText(u""));
  struct Abs {
    const char16_t *folder, *path;
    const char* absolute;
  } absolutes[] = {
      {u"C:\\proj\\rc", u"res\\a.bmp", "C:\\proj\\rc\\res\\a.bmp"},
      {u"C:\\proj\\rc", u"..\\art\\.\\a.bmp", "C:\\proj\\art\\a.bmp"},
      {u"C:\\proj\\rc", u"D:\\x\\..\\y.ico", "D:\\y.ico"},
      {u"/home/u/rc", u"res/a.bmp", "\\home\\u\\rc\\res\\a.bmp"},
      {u"C:\\", u"..\\..\\a.bmp", "C:\\a.bmp"},
  };
  for (const Abs& a : absolutes) EXPECT_EQ(port::ToUtf8(MakeAbsolutePath(a.folder, a.path)), a.absolute);
  struct Rel {
    const char16_t *folder, *path;
    const char* relative;  // null: none
  } relatives[] = {
      {u"C:\\proj\\rc", u"C:\\proj\\rc\\a.bmp", ".\\a.bmp"},
      {u"C:\\proj\\rc", u"c:\\PROJ\\RC\\res\\a.bmp", ".\\res\\a.bmp"},
      {u"C:\\proj\\rc", u"C:\\proj\\art\\a.bmp", "..\\art\\a.bmp"},
      {u"C:\\proj\\rc\\deep", u"C:\\other\\a.bmp", "..\\..\\..\\other\\a.bmp"},
      {u"C:\\proj", u"D:\\proj\\a.bmp", nullptr},
      {u"\\home\\u\\rc", u"\\home\\u\\a.bmp", "..\\a.bmp"},
  };
  for (const Rel& r : relatives) {
    std::u16string out;
    bool ok = MakeRelativePath(r.folder, r.path, out);
    EXPECT_EQ(ok, r.relative != nullptr) << port::ToUtf8(r.path);
    if (ok && r.relative) {
      EXPECT_EQ(port::ToUtf8(out), r.relative);
      // Made absolute again, it names the same file (names compared without case).
      auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
      };
      EXPECT_EQ(lower(port::ToUtf8(MakeAbsolutePath(r.folder, out))), lower(port::ToUtf8(MakeAbsolutePath(u"", r.path))));
    }
  }
  // A relative path of 260 characters or more is none (the system's buffer holds 260).
  auto deep = [](int levels) {
    std::u16string path = u"C:\\a";
    for (int i = 0; i < levels; ++i) path += u"\\bcde";
    return path;
  };
  std::u16string out;
  ASSERT_TRUE(MakeRelativePath(u"C:\\a", deep(40), out));
  EXPECT_EQ(out.size(), 1u + 40 * 5);
  EXPECT_FALSE(MakeRelativePath(u"C:\\a", deep(60), out));
  EXPECT_EQ(port::ToUtf8(CheckTypedPath(std::u16string(260, u'a'), true)), "File name is too long");
  EXPECT_EQ(port::ToUtf8(CheckTypedPath(u"a.bmp", false)), "File doesn't exist");
  EXPECT_TRUE(CheckTypedPath(u"a.bmp", true).empty());
}
