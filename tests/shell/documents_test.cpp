// The open documents' shared rules: which paths name one file (a Save As
// onto a file another tab holds), where Save As starts, and which documents
// the window menu lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "ide/framework/documents.h"

using zfw::OtherDocumentWithPath;
using zfw::SameFilePath;
using zfw::SaveAsStartFolder;
using zfw::WindowMenuDocuments;

TEST(Documents, PathsNamingOneFile) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    bool same;
  } rows[] = {
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\W\\A.ZMP", u"c:\\w\\a.zmp", true},
      {u"C:/w/a.zmp", u"C:\\w\\a.zmp", true},
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmh", false},
      {u"C:\\w\\a.zmp", u"C:\\w\\a.zmp2", false},
      {u"C:\\w\\甲.zmp", u"C:\\w\\乙.zmp", false},
      {u"", u"", true},
  };
  for (const Row& r : rows) EXPECT_EQ(SameFilePath(r.a, r.b), r.same) << r.a << " " << r.b;
  // The other document holding a file: never the document itself, never an
  // untitled one.
  std::vector<std::u16string> paths = {u"C:\\w\\a.zmp", u"", u"C:\\w\\B.zmp", u"C:\\w\\a.zmp"};
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u"c:\\W\\b.zmp"), 2u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 2, u"C:\\w\\b.zmp"), static_cast<size_t>(-1));
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u"C:\\w\\a.zmp"), 3u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 3, u"C:\\w\\a.zmp"), 0u);
  EXPECT_EQ(OtherDocumentWithPath(paths, 0, u""), static_cast<size_t>(-1));
  EXPECT_EQ(OtherDocumentWithPath(paths, 1, u"C:\\w\\c.zmp"), static_cast<size_t>(-1));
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
