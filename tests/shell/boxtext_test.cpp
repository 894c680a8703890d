// A message box's text: a long path breaks after a separator so that the
// box fits the screen; other text is left as it is.
#include <gtest/gtest.h>

#include "ide/framework/boxtext.h"

using zfw::WrapLongRuns;

TEST(BoxText, LongRunsBreakAfterASeparator) {
  EXPECT_EQ(WrapLongRuns(u"文件名称太长：最多 259 字节。"), u"文件名称太长：最多 259 字节。");
  EXPECT_EQ(WrapLongRuns(u"C:\\aaaa\\bbbb\\cccc", 10), u"C:\\aaaa\\\nbbbb\\cccc");
  EXPECT_EQ(WrapLongRuns(u"x C:\\aaaa\\bbbb y", 10), u"x C:\\aaaa\\\nbbbb y");
  // No separator: at the width. Wide characters count two.
  EXPECT_EQ(WrapLongRuns(u"abcdefghijkl", 5), u"abcde\nfghij\nkl");
  EXPECT_EQ(WrapLongRuns(u"长长长长长长", 5), u"长长\n长长\n长长");
  // A surrogate pair stays whole.
  EXPECT_EQ(WrapLongRuns(u"ab\U0001F600cd", 3), u"ab\n\U0001F600c\nd");
  // Every line of a long path's wrapping is within the width, and dropping
  // the breaks gives the text back.
  std::u16string path = u"无法添加工程：工程文件在方案中的路径 C:\\";
  for (int i = 0; i < 40; ++i) path += u"文件夹\\";
  path += u"P.zpr 太长：文件中最多保存 259 字节。";
  std::u16string wrapped = WrapLongRuns(path, 64);
  std::u16string joined;
  size_t width = 0, widest = 0;
  for (char16_t c : wrapped) {
    if (c == u'\n') {
      width = 0;
      continue;
    }
    joined += c;
    width = c == u' ' ? 0 : width + (c >= 0x2E80 ? 2 : 1);
    widest = std::max(widest, width);
  }
  EXPECT_EQ(joined, path);
  EXPECT_LE(widest, 64u);
  EXPECT_NE(wrapped.find(u"太长：文件中最多保存 259 字节"), std::u16string::npos);
}
