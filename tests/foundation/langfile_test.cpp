// The shared language-file loader: one run's load empties the error list
// first, so failed loads in one process do not pile up entries.
#include <gtest/gtest.h>

#include "foundation/errorlist.h"
#include "foundation/langfile.h"
#include "port/port.h"
#include "tests/support/test_files.h"

namespace {

bool KeepAbove4000(int32_t code) { return code > 0x4000; }

CWString W(const std::string& s) { return CWString(port::FromUtf8(s).c_str()); }

TEST(LanguageFileForRun, EachRunStartsWithAnEmptyErrorList) {
  std::string dir = MakeScratchDir("lang_reset");
  CErrorList errors(kZasmErrorLimit);
  CInterCodeTable table;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(LoadLanguageFileForRun(W(dir + "/absent.zic"), table, KeepAbove4000, true, errors, 4));
    EXPECT_EQ(1, errors.GetCount());
    EXPECT_EQ(1, errors.GetErrorCount());
  }
  auto* entry = static_cast<CErrorEntry*>(errors.GetFirst()->item);
  EXPECT_EQ(4, entry->code);
  EXPECT_EQ(-1, entry->line);
  WriteFileBytes(dir + "/ok.zic", "a 4001\n");
  EXPECT_TRUE(LoadLanguageFileForRun(W(dir + "/ok.zic"), table, KeepAbove4000, true, errors, 4));
  EXPECT_EQ(0, errors.GetCount());
  ASSERT_TRUE(table.FindEntry(u"a"));
  // The delimiter list is cleared once the whole load is done.
  EXPECT_EQ(0, CWStringTokenizer::GetDelimiters().GetCount());
}

TEST(LanguageFileForRun, EmptyFiles) {
  std::string dir = MakeScratchDir("lang_empty");
  WriteFileBytes(dir + "/empty.zic", "");
  WriteFileBytes(dir + "/comment.zic", "\xA1\xCE only a comment\n");  // ∥ in GBK
  WriteFileBytes(dir + "/main.zic", "a 4001\n\xA1\xB6" "empty.zic\xA1\xB7\n");  // 《empty.zic》
  CErrorList errors(kZasmErrorLimit);
  CInterCodeTable table;
  EXPECT_TRUE(LoadLanguageFileForRun(W(dir + "/empty.zic"), table, KeepAbove4000, true, errors, 4));
  EXPECT_FALSE(LoadLanguageFileForRun(W(dir + "/empty.zic"), table, KeepAbove4000, false, errors, 4));
  EXPECT_TRUE(LoadLanguageFileForRun(W(dir + "/comment.zic"), table, KeepAbove4000, false, errors, 4));
  EXPECT_FALSE(LoadLanguageFileForRun(W(dir + "/main.zic"), table, KeepAbove4000, false, errors, 4));
  // The setting does not outlive the load: sources may be empty.
  EXPECT_TRUE(CWStringTokenizer::AcceptsEmptyText());
}

}  // namespace
