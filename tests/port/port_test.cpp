#include "port/fs.h"
#include "port/port.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs iconv(1) as an independent oracle for GBK conversions.
std::string IconvToGbk(const std::string& utf8) {
  std::string out;
  port::WriteWholeFile(u"iconv_in.txt", utf8);
  std::u16string args[] = {u"-f", u"UTF-8", u"-t", u"GBK", u"iconv_in.txt"};
  EXPECT_EQ(0, port::RunProcess(u"/usr/bin/iconv", args, 5, out));
  return out;
}

TEST(Port, GbkMatchesIconv) {
  const char* samples[] = {"", "abc", "Z语言文件", "错误 行: 1 列: 2", "否则如果 设 执行 当",
                           "tab\tand\r\nline"};
  for (const char* s : samples) {
    std::u16string wide = port::FromUtf8(s);
    bool lossy = true;
    std::string gbk = port::ToGbk(wide, &lossy);
    EXPECT_FALSE(lossy) << s;
    EXPECT_EQ(IconvToGbk(s), gbk) << s;
    EXPECT_EQ(wide, port::FromGbk(gbk)) << s;
  }
}

TEST(Port, SingleByteGbkWidensLikeIconv) {
  // Every byte below 0x80 (NUL included), alone and next to a double-byte
  // character, reads as iconv reads it.
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
  std::u16string expected;
  for (char c : ascii) expected.push_back(static_cast<char16_t>(c));
  EXPECT_EQ(expected, port::FromGbk(ascii));
  std::string mixed = ascii + port::ToGbk(u"\u8bed", nullptr) + ascii;
  EXPECT_EQ(expected + u"\u8bed" + expected, port::FromGbk(mixed));
  EXPECT_EQ(u"\u8bed", port::FromGbk(port::ToGbk(u"\u8bed", nullptr)));
}

// Bytes of a code page by number, as the resource compilers decode them: a
// byte that starts no character stands for the character of its number.
TEST(Port, CodePageBytesDecodeWithLatin1ForTheRest) {
  struct Case {
    uint32_t codePage;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {1252, "\x80\x81\x99 \xE9", u"\u20AC\u0081\u2122 \u00E9"},
      {936, "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
      {936, "\xC4" "A\x80\xC4", u"\u8141\u20AC\u00C4"},
      {65001, "\xC3\xA9\xE9" "a\xF0\x9F\x98\x80", u"\u00E9\u00E9a\U0001F600"},
      {65001, "", u""},
  };
  for (const Case& c : cases) {
    std::u16string out;
    ASSERT_TRUE(port::FromCodePage(c.codePage, c.bytes, out)) << c.codePage;
    EXPECT_EQ(out, c.text) << c.codePage << " " << c.bytes;
  }
  std::u16string out = u"x";
  EXPECT_FALSE(port::FromCodePage(4294, "a", out));
  EXPECT_TRUE(out.empty());
}

TEST(Port, UnrepresentableCharacterIsReported) {
  bool lossy = false;
  std::string gbk = port::ToGbk(u"a\u0E01b", &lossy);  // Thai letter: not in GBK
  EXPECT_TRUE(lossy);
  EXPECT_EQ("a?b", gbk);
}

TEST(Port, InvalidGbkBecomesReplacement) {
  std::u16string w = port::FromGbk(std::string("a\x81", 2));
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(u'a', w[0]);
}

TEST(Port, Utf8RoundTrip) {
  std::u16string s = u"x\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(s, port::FromUtf8(port::ToUtf8(s)));
}

TEST(Port, Utf8BadSequencesBecomeReplacements) {
  // Each byte that starts no complete sequence gives one U+FFFD; what
  // follows it is read afresh. The output never outgrows the input.
  struct Case {
    std::string in;
    std::u16string want;
  } cases[] = {
      {"", u""},
      {"plain ASCII", u"plain ASCII"},
      {"a\x80z", u"a\uFFFDz"},                       // stray continuation byte
      {"\xFF\xFE", u"\uFFFD\uFFFD"},                 // bytes that start nothing
      {"a\xE4\xB8", u"a\uFFFD\uFFFD"},               // cut short at the end
      {"\xE4z\xB8\xAD", u"\uFFFDz\uFFFD\uFFFD"},  // cut short inside
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},        // four bytes, two units
      {"\xC3\xA9\xE4\xB8\xAD", u"\u00e9\u4e2d"},
  };
  for (const Case& c : cases) {
    std::u16string got = port::FromUtf8(c.in);
    EXPECT_EQ(c.want, got) << c.in;
    EXPECT_LE(got.size(), c.in.size()) << c.in;
  }
}

TEST(Port, BackslashPathsAndWholeFiles) {
  EXPECT_EQ("a/b/c.txt", port::NativePath(u"a\\b\\c.txt"));
  ASSERT_TRUE(port::WriteWholeFile(u".\\port_file.bin", std::string("x\0y", 3)));
  std::string data;
  ASSERT_TRUE(port::ReadWholeFile(u"port_file.bin", data));
  EXPECT_EQ(std::string("x\0y", 3), data);
  EXPECT_TRUE(port::FileExists(u"port_file.bin"));
  EXPECT_FALSE(port::ReadWholeFile(u"no\\such\\file", data));
  // A folder is no file: refused, not read as a huge one.
  ASSERT_TRUE(port::CreateFolderPath(u"port_folder"));
  EXPECT_FALSE(port::ReadWholeFile(u"port_folder", data));
  EXPECT_FALSE(port::ReadWholeFile(u"port_folder\\", data));
}

TEST(Port, ProgramFolderIsTheExecutablesFolder) {
  std::u16string folder = port::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(port::FileExists(folder + u"\\test_port"));
}

TEST(Port, RunProcessCapturesOutputAndExitCode) {
  std::string out;
  std::u16string args[] = {u"-c", u"echo hi; echo err >&2; exit 3"};
  EXPECT_EQ(3, port::RunProcess(u"/bin/sh", args, 2, out));
  EXPECT_EQ("hi\nerr\n", out);
  EXPECT_EQ(-1, port::RunProcess(u"/no/such/program", nullptr, 0, out));
}

}  // namespace
