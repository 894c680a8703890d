// Save As with a name typed without an extension: the chosen filter's
// extension is added; a name with one, or the "all files" filter, is kept.
#include <gtest/gtest.h>

#include <string>

#include "ide/framework/filefilter.h"

namespace {

const char16_t kRaw[] = u"Z语言代码 (*.zmp)\0*.zmp;*.zmh\0窗体\0*.zfl\0所有文件 (*.*)\0*.*\0";
const std::u16string kFilters(kRaw, sizeof kRaw / sizeof kRaw[0]);  // with both final NULs

}  // namespace

TEST(FileFilter, ABareNameTakesTheChosenFiltersExtension) {
  struct Row {
    const char16_t* typed;
    unsigned index;
    const char16_t* saved;
  } rows[] = {
      {u"C:\\S\\Hello\\代码\\主窗体", 2, u"C:\\S\\Hello\\代码\\主窗体.zfl"},
      {u"C:\\S\\Hello\\代码\\main", 1, u"C:\\S\\Hello\\代码\\main.zmp"},
      {u"main", 1, u"main.zmp"},
      {u"C:\\S\\Hello\\代码\\main.zmh", 1, u"C:\\S\\Hello\\代码\\main.zmh"},
      {u"C:\\S\\Hello\\代码\\notes.txt", 2, u"C:\\S\\Hello\\代码\\notes.txt"},
      // A dot in a folder name is not the file's extension.
      {u"C:\\v1.2\\main", 1, u"C:\\v1.2\\main.zmp"},
      {u"C:\\v1.2/main", 1, u"C:\\v1.2/main.zmp"},
      // "All files", a filter the list does not have, or none chosen.
      {u"C:\\S\\Makefile", 3, u"C:\\S\\Makefile"},
      {u"C:\\S\\Makefile", 4, u"C:\\S\\Makefile"},
      {u"C:\\S\\Makefile", 0, u"C:\\S\\Makefile"},
      {u"C:\\S\\", 1, u"C:\\S\\"},
  };
  for (const Row& r : rows) EXPECT_EQ(zfw::WithFilterExtension(r.typed, kFilters, r.index), r.saved) << r.index;
  EXPECT_EQ(zfw::FilterExtension(u"", 1), u"");
  EXPECT_EQ(zfw::FilterExtension(std::u16string(u"x\0*\0\0", 5), 1), u"");
  EXPECT_EQ(zfw::FilterExtension(std::u16string(u"x\0*.z?\0\0", 7), 1), u"");
}
