/*
 * Checks how text is written, escaped, encoded, loaded and looked up. Writers append to an
 * in-memory TextBuffer that is compared whole, while the file tests send characters or raw bytes
 * through temporary files. Settings, the flag series and the UI string table outlive a single
 * test, so a test that changes settings declares an OptionsGuard first, and the string test calls
 * ResetUiStrings after loading its own lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

using namespace dlg;

namespace {

// Copies all settings when declared and writes them back on leaving the scope, which also covers a
// test that returns early.
struct OptionsGuard {
  Settings saved = GetSettings();
  ~OptionsGuard() { GetSettings() = saved; }
};

std::string ReadBack(std::FILE* f) {
  // C requires a flush or a seek between writing and reading the same stream. The caller still
  // owns the file and closes it.
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

std::u16string LoadBytes(const std::string& bytes, bool crlf) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // The position is still at the end of the bytes just written, so LoadTextFile has to go back to
  // the start itself.
  std::u16string text = LoadTextFile(f, crlf);
  std::fclose(f);
  return text;
}

}  // namespace

TEST(TextStream, BlocksAndWriters) {
  OptionsGuard guard;
  struct Case {
    bool pascal;
    const char16_t* expected;
  } cases[] = {{false, u"\r\n{\r\n    X\r\n}"}, {true, u"\r\nBEGIN\r\n    X\r\nEND"}};
  for (const Case& c : cases) {
    GetSettings().Set(kOptPascal, c.pascal);
    TextBuffer b;
    // The opener starts its own line and raises the indent, so the next new line puts four blanks
    // before X. WriteEnd must bring the indent back to 0.
    WriteBegin(b);
    WriteNewLine(b);
    WriteText(b, u"X");
    WriteEnd(b);
    EXPECT_EQ(b.ToString(), c.expected);
    EXPECT_EQ(b.indent, 0);
  }
  TextBuffer b;
  // A text that already fills its width still gets one blank after it; "ID" in a width of 6 gets
  // four.
  WritePadded(b, u"IDOK", 4);
  WritePadded(b, u"ID", 6);
  WriteDoublingQuotes(b, u"a\"b");
  EXPECT_EQ(b.ToString(), u"IDOK ID    a\"\"b");

  TextBuffer lit;
  GetSettings().unicodeSupport = false;
  WriteTextLiteral(lit, u"Hi");
  GetSettings().unicodeSupport = true;
  GetSettings().unicodeMacro = u"TEXT";
  WriteTextLiteral(lit, u"Hi");
  EXPECT_EQ(lit.ToString(), u"\"Hi\"TEXT(\"Hi\")");

  TextBuffer flags;
  // The prefix goes before the first flag and " | " before the next. Starting a new series also
  // clears the written bits, so the last check sees 0x10000000 and not 0x50000000.
  BeginFlagSeries(u", ");
  WriteFlagName(flags, 0x10000000, u"WS_VISIBLE");
  WriteFlagName(flags, 0x40000000, u"WS_CHILD");
  BeginFlagSeries(u"");
  WriteFlagName(flags, 0x10000000, u"|WS_VISIBLE");
  EXPECT_EQ(flags.ToString(), u", WS_VISIBLE | WS_CHILD|WS_VISIBLE");
  EXPECT_EQ(GetFlagSeries().written, 0x10000000u);
}

TEST(TextStream, Escapes) {
  // Octal 101 is 65, an A. In "\0x" the octal digits end at x, which leaves a NUL, so that
  // expected string needs an explicit length.
  struct Case {
    const char16_t* in;
    std::u16string out;
  } cases[] = {
      {u"a\\nb", u"a\nb"},
      {u"\\t\\\"\\\\", u"\t\"\\"},
      {u"\\x41\\x263A!", u"A\u263A!"},
      {u"\\101\\0x", std::u16string(u"A\0x", 3)},
      {u"\\q stays", u"\\q stays"},    // unknown pairs stay
      {u"end\\", u"end\\"},             // nothing cut at a final backslash
      {u"\\xg", u"\\xg"},
  };
  // The label narrows the first three characters, so an input must have at least three.
  for (const Case& c : cases) EXPECT_EQ(UnescapeString(c.in), c.out) << std::string(c.in, c.in + 3);
  EXPECT_EQ(UnescapeControlChars(u"a\\nb\\qc"), u"a\nb\\qc");
  TextBuffer b;
  WriteEscaped(b, u"C:\\dir\n\"x\"");
  EXPECT_EQ(b.ToString(), u"C:\\\\dir\\n\\\"x\\\"");
  EXPECT_EQ(UnescapeString(b.ToString()), u"C:\\dir\n\"x\"");
}

TEST(TextStream, NumbersAndNames) {
  EXPECT_EQ(ParseInt(u"-12abc"), -12);
  // Only a minus sign is accepted in front: a plus sign or a blank stops the parse before any
  // digit and gives 0.
  EXPECT_EQ(ParseInt(u"+5"), 0);
  EXPECT_EQ(ParseInt(u" 5"), 0);
  EXPECT_EQ(ParseInt(u"7"), 7);
  std::u16string id = u"My dialog-1";
  MakeIdentifier(id);
  EXPECT_EQ(id, u"MY_DIALOG_1");
  // Written as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(FormatInt(-2147483647 - 1), u"-2147483648");
  EXPECT_EQ(FormatUnsigned(4294967295u), u"4294967295");
  EXPECT_EQ(EncodingName(1), u"UTF-16");
  EXPECT_EQ(EncodingName(7), u"ANSI");
  EXPECT_EQ(FormatHex32(0xAB), u"000000AB");
}

TEST(FileTextStream, BomsEncodingsAndLongRuns) {
  OptionsGuard guard;
  GetSettings().Set(kOptInsertBom, true);
  // The literals are split before the A because it is a hex digit and would otherwise join the \x
  // escape. Encoding 0 gets no mark even with the option on.
  struct Case {
    int encoding;
    std::string expected;
  } cases[] = {{1, std::string("\xFF\xFE" "A\0", 4)}, {2, "\xEF\xBB\xBF" "A"}, {0, "A"}};
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    FileTextStream s;
    s.Open(f, c.encoding);
    s.PutChar(u'A');
    // The stream keeps a buffer of its own, which the fflush in ReadBack cannot reach.
    s.Flush();
    EXPECT_EQ(ReadBack(f), c.expected) << c.encoding;
    std::fclose(f);
  }
  GetSettings().Set(kOptInsertBom, false);
  // A long run after buffered text, and a surrogate pair across the flush point.
  std::FILE* f = std::tmpfile();
  FileTextStream s;
  s.Open(f, 2);
  // 4095 letters and the high surrogate make 4096 units, so the low surrogate comes after the
  // flush. Converting the halves separately would not give back the same character.
  std::u16string head(4095, u'a');
  head += u"\U0001F600";  // the pair straddles the 4096-unit flush
  for (char16_t c : head) s.PutChar(c);
  std::u16string big(5000, u'b');
  // These 5000 units exceed the buffer, and must still land after what is waiting in it.
  s.PutString(big.data(), big.size());
  s.Flush();
  std::string bytes = ReadBack(f);
  EXPECT_EQ(port::FromUtf8(bytes), head + big);
  std::fclose(f);
}

TEST(TextFile, EncodingDetection) {
  // UTF-16 is recognised without a mark too, from "A\0B\0". With crlf set, a line end is added to
  // the text.
  struct Case {
    std::string bytes;
    bool crlf;
    std::u16string text;
  } cases[] = {
      {std::string("\xFF\xFE" "A\0B\0", 6), false, u"AB"},
      {std::string("\xFF\xFE" "A\0B\0", 6), true, u"AB\r\n"},
      {"\xEF\xBB\xBF\xC3\xA9", false, u"\u00E9"},
      {std::string("A\0B\0", 4), false, u"AB"},
      {"AB", false, u"AB"},
      {"\xF0\x9F\x98\x80", false, u"\U0001F600"},  // four-byte UTF-8 is UTF-8
      {"", false, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadBytes(c.bytes, c.crlf), c.text);
  // E9 opens a three-byte sequence that never continues, 80 is a continuation byte with no lead,
  // and E4 B8 lacks its third byte.
  EXPECT_EQ(DetectTextEncoding("\xE9"), 0);
  EXPECT_FALSE(IsValidUtf8("\xE9"));
  EXPECT_FALSE(IsValidUtf8("\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE4\xB8"));
  EXPECT_TRUE(IsValidUtf8("\xE4\xB8\xAD"));
}

TEST(TextFile, AnsiMatchesPythonCp936) {
  // The system code page natively is GBK: the bytes must decode as Python's cp936 codec does.
  std::string out;
  std::u16string args[] = {u"-c", u"python3 -c \"import sys;sys.stdout.buffer.write('中文资源 ×→'.encode('cp936'))\""};
  if (port::RunProcess(u"/bin/sh", args, 2, out) != 0) GTEST_SKIP() << "python3 is not available";
  // Bytes that were valid UTF-8 would be decoded as such and never reach the code page.
  ASSERT_FALSE(IsValidUtf8(out));
  EXPECT_EQ(LoadBytes(out, false), u"中文资源 ×→");
}

TEST(UiStrings, TableAndLanguageFiles) {
  EXPECT_EQ(GetUiString(0), u"Left");
  EXPECT_EQ(GetUiString(982), u"Resource script template");
  EXPECT_EQ(GetUiString(983), u"");
  EXPECT_EQ(GetUiString(0xFFFF), u"ANSI");
  EXPECT_EQ(GetUiString(0x10000), u"UNICODE");
  for (int i : {813, 815, 817, 819, 821, 822, 860, 923, 925}) EXPECT_EQ(GetUiString(i), u"") << i;
  EXPECT_EQ(GetUiString(152).find(u'"') != std::u16string::npos, true);
  EXPECT_EQ(GetUiString(918), u"The %1 file already exists.\r\nDo you want to overwrite it?");
  EXPECT_EQ(GetUiString(221), u"Get the Windows\u00AE Server 2003 SP1 Platform SDK");
  // The filter list holds NULs between its parts and two at its end, so both comparisons give
  // explicit lengths.
  const std::u16string& filters = GetUiString(928);
  EXPECT_EQ(filters.substr(0, 21), std::u16string(u"All compatible files\0", 21));
  EXPECT_EQ(filters.substr(filters.size() - 7), std::u16string(u"*.res\0\0", 7));

  // Line n replaces string n. The blank second line keeps "Right", CR LF counts as one line end,
  // and strings past the last line keep their built-in text.
  LoadUiStrings(u"Gauche\r\n\r\nFermer\\nici\rQuatre\nCinq");
  EXPECT_EQ(GetUiString(0), u"Gauche");
  EXPECT_EQ(GetUiString(1), u"Right");
  EXPECT_EQ(GetUiString(2), u"Fermer\nici");
  EXPECT_EQ(GetUiString(3), u"Quatre");  // lines also end at a lone CR
  EXPECT_EQ(GetUiString(4), u"Cinq");
  EXPECT_EQ(GetUiString(5), u"Hexadecimal Viewer");
  // The checks below expect the built-in English again.
  ResetUiStrings();
  EXPECT_EQ(GetUiString(0), u"Left");

  EXPECT_EQ(FormatText(GetUiString(969), {u"a.rc"}), u"a.rc opened");
  // A %2 that stands before %1 is left as it is, although a second argument is given.
  EXPECT_EQ(FormatText(u"%2 %1", {u"x", u"y"}), u"%2 x");
  EXPECT_EQ(FormatText(u"100% %1", {u"z"}), u"100% z");
}

TEST(WindowHelpers, ByteSizesAndMeasuring) {
  // The fraction is cut, not rounded: 0xFFFFFFFF is just under 4 Gb and shows as 3.9.
  struct Case {
    uint32_t n;
    const char16_t* text;
  } cases[] = {{0, u"0 bytes"}, {1023, u"1023 bytes"}, {1024, u"1 Kb"}, {2048, u"2 Kb"},
               {1048576, u"1 Mb"}, {1536, u"1.5 Kb"}, {0xFFFFFFFF, u"3.9 Gb"}};
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.n), c.text) << c.n;
  EXPECT_EQ(ShowMessage(u"nobody sees this", u"Dlgsmith", kMbOk), 0);
  int width = 0;
  // LF CR counts as one break, which gives three lines; the width is that of the widest.
  EXPECT_EQ(MeasureMultilineText(u"ab\n\rabcd\nx", width), 3);
  EXPECT_EQ(width, GetTextWidth(u"abcd"));
}
