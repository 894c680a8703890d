// The open documents' shared rules: which paths name one file (a Save As
// onto a file another tab holds), where Save As starts, and which documents
// the window menu lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "ide/framework/documents.h"
#include "port/fs.h"

using zfw::NormalFilePath;
using zfw::OtherDocumentWithPath;
using zfw::PathInFolder;
using zfw::SameFilePath;
using zfw::SaveAsStartFolder;
using zfw::WindowMenuDocuments;

TEST(Documents, PathsNamingOneFile) {
  // Every spelling of one file that Windows accepts: case, "." and "..",
  // '/' for '\\', runs of separators and trailing ones.
  struct Row {
    const char16_t* a;
    const char16_t* b;
    bool same;
  } rows[] = {
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\W\\A.ZMP", u"c:\\w\\a.zmp", true},
      {u"C:/w/a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\.\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\x\\..\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\x\\y\\..\\..\\A.ZMP", u"c:/W//a.zmp", true},
      {u"C:\\..\\..\\w\\a.zmp", u"C:\\w\\a.zmp", true},  // ".." stops at the root
      {u"C:\\w\\", u"C:\\w", true},
      {u"C:\\w\\/", u"c:\\W", true},
      {u"C:\\", u"c:/", true},
      {u"\\\\srv\\share\\a.zmp", u"//SRV/share/x/../a.zmp", true},
      {u"C:\\CALC\\代码\\C.ZMP", u"C:\\calc\\w\\..\\代码\\c.zmp", true},
      {u"C:\\w\\Ärger\\é.zmp", u"C:\\w\\äRGER\\É.zmp", true},
      {u"C:\\w\\Σφάλμα.zmp", u"C:\\w\\ΣΦάΛΜΑ.zmp", true},
      {u"C:\\w\\Файл.zmp", u"C:\\w\\ФАЙЛ.zmp", true},
      {u"C:\\w\\ｚｍｐ.zmp", u"C:\\w\\ＺＭＰ.zmp", true},
      {u"C:\\w\\Łódź.zmp", u"C:\\w\\łÓDŹ.zmp", true},
      // What Windows drops or reads past: a last name's trailing dots and
      // blanks, a folder name's one trailing dot, the "\\?\" prefixes.
      {u"C:\\w\\a.zmp.", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\A.ZMP . .", u"c:\\w\\a.zmp", true},
      {u"C:\\w.\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\x\\...", u"C:\\w\\x", true},
      {u"\\\\?\\C:\\w\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"//?/c:/w/a.zmp", u"C:\\w\\a.zmp", true},
      {u"\\\\?\\UNC\\srv\\share\\a.zmp", u"\\\\SRV\\share\\a.zmp", true},
      {u"\\\\.\\C:\\w\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp.bak", false},
      {u"C:\\w\\.a", u"C:\\w\\a", false},
      {u"C:\\w\\ a.zmp", u"C:\\w\\a.zmp", false},
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmh", false},
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp2", false},
      {u"C:\\w\\甲.zmp", u"C:\\w\\乙.zmp", false},
      {u"C:\\w\\x\\..\\a.zmp", u"C:\\w\\x\\a.zmp", false},
      {u"C:\\w\\a.zmp", u"D:\\w\\a.zmp", false},
      {u"C:\\w\\a..zmp", u"C:\\w\\a.zmp", false},
      {u"C:\\w\\ä.zmp", u"C:\\w\\a.zmp", false},
      {u"", u"", true},
      {u"", u"C:\\", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SameFilePath(r.a, r.b), r.same) << r.a << " " << r.b;
    EXPECT_EQ(SameFilePath(r.b, r.a), r.same) << r.b << " " << r.a;
  }
  // A relative spelling is the file of that name in the current folder.
  std::u16string here = port::CurrentFolder();
  EXPECT_TRUE(SameFilePath(u"a.zmp", here + u"\\a.zmp"));
  EXPECT_TRUE(SameFilePath(u"x\\..\\a.zmp", here + u"\\A.ZMP"));
  EXPECT_FALSE(SameFilePath(u"a.zmp", here + u"\\b.zmp"));
}

// The form a document keeps its path in: full, one separator, nothing to
// resolve, the letters as typed.
TEST(Documents, NormalFormOfAPath) {
  struct Row {
    const char16_t* path;
    const char16_t* normal;
  } rows[] = {
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp"},
      {u"C:/W//X/./../A.ZMP", u"C:\\W\\A.ZMP"},
      {u"C:\\w\\", u"C:\\w"},
      {u"C:\\..", u"C:\\"},
      {u"C:/", u"C:\\"},
      {u"\\\\srv\\share\\..\\a", u"\\\\srv\\share\\a"},
      {u"/tmp//x/../a.zmp", u"\\tmp\\a.zmp"},
      {u"C:\\W.\\X..\\A.ZMP. ", u"C:\\W\\X..\\A.ZMP"},
      // The last name is the last one left: a trailing separator or a last
      // name of dots and blanks does not spare the one before.
      {u"C:\\a\\b. /", u"C:\\a\\b"},
      {u"C:\\a\\x \\. .", u"C:\\a\\x"},
      // A run of separators before "?": read again, the prefix it leaves.
      {u"\\\\\\?\\UNC\\srv\\share\\a", u"\\\\srv\\share\\a"},
      {u"\\\\?\\C:\\w\\a.zmp", u"C:\\w\\a.zmp"},
      {u"\\\\?\\unc\\srv\\share\\a", u"\\\\srv\\share\\a"},
      {u"", u""},
  };
  for (const Row& r : rows) EXPECT_EQ(NormalFilePath(r.path), r.normal) << r.path;
}

// A folder's contents under every spelling of the folder and the file;
// rest is what a move puts after the folder's new name.
TEST(Documents, PathsInAFolder) {
  struct Row {
    const char16_t* path;
    const char16_t* folder;
    bool in;
    const char16_t* rest;
  } rows[] = {
      {u"C:\\S\\P\\代码\\a.zmp", u"C:\\S\\P\\", true, u"\\代码\\a.zmp"},
      {u"C:\\S\\P\\代码\\a.zmp", u"C:\\S\\P", true, u"\\代码\\a.zmp"},
      {u"c:/s/p/代码/A.ZMP", u"C:\\S\\P\\", true, u"\\代码\\A.ZMP"},
      {u"C:\\S\\Q\\..\\P\\a.zmp", u"C:\\s\\p\\\\", true, u"\\a.zmp"},
      {u"C:\\S\\P", u"C:\\S\\P\\", true, u""},
      {u"C:\\S\\PX\\a.zmp", u"C:\\S\\P\\", false, u""},
      {u"C:\\S\\PX\\a.zmp", u"C:\\S\\P", false, u""},
      {u"C:\\S\\a.zmp", u"C:\\S\\P\\", false, u""},
      {u"D:\\S\\P\\a.zmp", u"C:\\S\\P\\", false, u""},
      {u"C:\\a.zmp", u"c:\\", true, u"a.zmp"},
      {u"", u"C:\\S\\", false, u""},
      {u"C:\\S\\a.zmp", u"", false, u""},
  };
  for (const Row& r : rows) {
    std::u16string rest = u"unchanged";
    EXPECT_EQ(PathInFolder(r.path, r.folder, &rest), r.in) << r.path << " " << r.folder;
    if (r.in) {
      EXPECT_EQ(rest, r.rest) << r.path << " " << r.folder;
    }
  }
}

// The other document holding a file, under any spelling: never the document
// itself, never an untitled one.
TEST(Documents, OtherDocumentHoldingAFile) {
  std::vector<std::u16string> paths = {u"C:\\w\\a.zmp", u"", u"C:\\w\\B.zmp", u"C:\\w\\a.zmp"};
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u"c:\\W\\b.zmp"), 2u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 2, u"C:\\w\\b.zmp"), static_cast<size_t>(-1));
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u"C:\\w\\a.zmp"), 3u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 3, u"C:\\w\\a.zmp"), 0u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u""), static_cast<size_t>(-1));
  EXPECT_EQ(OtherDocumentWithPath(paths, 1, u"C:\\w\\c.zmp"), static_cast<size_t>(-1));
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u"C:/W/X/../B.ZMP/"), 2u);
}

// One file on disk under the names the file system gives it: a folder
// reached through a link, a hard link. The document lookups (a second tab,
// a Save As onto an open file, the files under a project's folder) ask the
// file system; a case pair that are two files here stays two documents.
TEST(Documents, OneFileThroughLinks) {
  std::u16string dir = port::FullPath(u"docs_links");
  ASSERT_TRUE(port::CreateFolderPath(dir + u"\\P\\代码"));
  std::u16string a = dir + u"\\P\\代码\\a.zmp";
  ASSERT_TRUE(port::WriteWholeFile(a, "a"));
  ASSERT_TRUE(port::WriteWholeFile(dir + u"\\P\\代码\\\u2170.zmp", "i"));
  ASSERT_TRUE(port::WriteWholeFile(dir + u"\\P\\代码\\\u2160.zmp", "I"));
  ASSERT_EQ(0, link(port::NativePath(a).c_str(), port::NativePath(dir + u"\\h.zmp").c_str()));
  ASSERT_EQ(0, symlink(port::NativePath(dir + u"\\P").c_str(), port::NativePath(dir + u"\\Y").c_str()));
  EXPECT_TRUE(SameFilePath(dir + u"\\Y\\代码\\a.zmp", a));
  EXPECT_TRUE(SameFilePath(dir + u"\\h.zmp. ", a));
  EXPECT_FALSE(SameFilePath(dir + u"\\Y\\代码\\\u2170.zmp", dir + u"\\P\\代码\\\u2160.zmp"));
  std::vector<std::u16string> paths = {u"", a};
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, dir + u"\\h.zmp"), 1u);
  std::u16string rest;
  EXPECT_TRUE(PathInFolder(dir + u"\\Y\\代码\\a.zmp", dir + u"\\P", &rest));
  EXPECT_EQ(rest, u"\\代码\\a.zmp");
  EXPECT_TRUE(PathInFolder(a, dir + u"\\Y\\", &rest));
  EXPECT_EQ(rest, u"\\代码\\a.zmp");
  EXPECT_TRUE(PathInFolder(dir + u"\\Y\\新\\b.zmp", dir + u"\\P\\新"));
  EXPECT_FALSE(PathInFolder(dir + u"\\h.zmp", dir + u"\\P"));
}

TEST(Documents, SaveAsStartsInTheFilesFolder) {
  struct Row {
    const char16_t* path;
    const char16_t* fallback;
    const char16_t* folder;
  } rows[] = {
      {u"C:\\w\\S\\Hello\\代码\\main.zmp", u"C:\\w\\S\\Hello", u"C:\\w\\S\\Hello\\代码"},
      {u"C:\\a.zmp", u"C:\\w", u"C:\\"},
      {u"\\a.zmp", u"C:\\w", u"\\"},
      {u"/tmp/x/a.zmp", u"", u"/tmp/x"},
      {u"", u"C:\\w\\S\\Hello", u"C:\\w\\S\\Hello"},  // untitled: the project's folder
      {u"", u"", u""},
      {u"a.zmp", u"C:\\w", u"C:\\w"},
  };
  for (const Row& r : rows) EXPECT_EQ(SaveAsStartFolder(r.path, r.fallback), r.folder) << r.path;
}

// The window menu lists the first nine documents; the active one is always
// among them, taking the ninth place when it comes later.
TEST(Documents, WindowMenuAlwaysListsTheActiveDocument) {
  const size_t none = static_cast<size_t>(-1);
  for (size_t count = 0; count <= 14; ++count)
    for (size_t active = 0; active <= count; ++active) {
      size_t a = active == count ? none : active;
      std::vector<size_t> listed = WindowMenuDocuments(count, a, 9);
      ASSERT_EQ(listed.size(), count < 9 ? count : 9) << count << " " << a;
      for (size_t i = 0; i + 1 < listed.size(); ++i) EXPECT_EQ(listed[i], i) << count << " " << a;
      if (a != none) EXPECT_NE(std::find(listed.begin(), listed.end(), a), listed.end()) << count << " " << a;
      if (!listed.empty()) EXPECT_EQ(listed.back(), a != none && a >= 9 ? a : listed.size() - 1) << count << " " << a;
    }
}
