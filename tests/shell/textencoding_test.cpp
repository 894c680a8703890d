// A code document's file bytes: which encoding they are read in, and that a
// file read and written back without edits keeps every byte, or says that
// it cannot.
#include <gtest/gtest.h>

#include "ide/framework/textencoding.h"
#include "port/port.h"

using zfw::DecodeText;
using zfw::EncodeText;
using zfw::TextEncoding;

namespace {

std::string Gbk(const char16_t* text) { return port::ToGbk(text); }

}  // namespace

TEST(TextEncoding, ReadAndWrittenBackUnchanged) {
  struct Row {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    bool exact;
  } rows[] = {
      {"empty", "", TextEncoding::kCodePage, true},
      {"ASCII with mixed line ends", "a\r\nb\nc\rd\r\n", TextEncoding::kCodePage, true},
      {"GBK text", Gbk(u"//Z中间语言代码文件\r\n整数 甲 = 1;\n"), TextEncoding::kCodePage, true},
      {"GBK arrow before a line feed", Gbk(u"甲→\n乙→\r\n"), TextEncoding::kCodePage, true},
      {"UTF-8 arrows before line ends", "a \xE2\x86\x92\nb \xE2\x86\x92\r\nc\xE2\x86\x92", TextEncoding::kUtf8, true},
      {"UTF-8 with a signature", "\xEF\xBB\xBFx \xE2\x86\x92 y\n", TextEncoding::kUtf8Signature, true},
      {"signature and ASCII only", "\xEF\xBB\xBF" "abc\r\n", TextEncoding::kUtf8Signature, true},
      {"signature alone", "\xEF\xBB\xBF", TextEncoding::kUtf8Signature, true},
      {"UTF-8 four-byte character", "\xF0\x9F\x98\x80 smile\n", TextEncoding::kUtf8, true},
      {"a NUL byte", std::string("a\0b\n", 4), TextEncoding::kCodePage, true},
      {"invalid bytes", "a\x80\xFF\n", TextEncoding::kCodePage, false},
      {"a GBK lead byte before a line feed", "\x92\n", TextEncoding::kCodePage, false},
      {"signature then invalid bytes", "\xEF\xBB\xBF\xC3(\n", TextEncoding::kUtf8Signature, false},
      // Not UTF-8, so read as GBK (where these bytes are characters).
      {"overlong UTF-8", "\xC0\xAF\n", TextEncoding::kCodePage, true},
      {"a UTF-8 surrogate", "\xED\xA0\xED\xA0\n", TextEncoding::kCodePage, true},
  };
  for (const Row& r : rows) {
    zfw::DecodedText d = DecodeText(r.bytes);
    EXPECT_EQ(d.encoding, r.encoding) << r.what;
    EXPECT_EQ(d.exact, r.exact) << r.what;
    std::string out;
    if (r.exact) {
      ASSERT_TRUE(EncodeText(d.utf8, d.encoding, out)) << r.what;
      EXPECT_EQ(out, r.bytes) << r.what;
    }
  }
  // The component holds UTF-8: the arrow of a UTF-8 file is one character.
  EXPECT_EQ(DecodeText("x\xE2\x86\x92\n").utf8, "x\xE2\x86\x92\n");
  EXPECT_EQ(DecodeText(Gbk(u"甲")).utf8, "\xE7\x94\xB2");
}

TEST(TextEncoding, WhatCannotBeWrittenIsRefused) {
  std::string out = "old";
  // A character outside the code page is not replaced by '?': the save fails.
  EXPECT_FALSE(EncodeText("a \xF0\x9F\x98\x80", TextEncoding::kCodePage, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(EncodeText("a \xF0\x9F\x98\x80", TextEncoding::kUtf8, out));
  EXPECT_EQ(out, "a \xF0\x9F\x98\x80");
  EXPECT_TRUE(EncodeText("\xE7\x94\xB2", TextEncoding::kUtf8Signature, out));
  EXPECT_EQ(out, "\xEF\xBB\xBF\xE7\x94\xB2");
  EXPECT_TRUE(EncodeText("\xE7\x94\xB2", TextEncoding::kCodePage, out));
  EXPECT_EQ(out, Gbk(u"甲"));
}

// A refused save names the first character the code page lacks and its
// line, whatever ends the lines before it.
TEST(TextEncoding, TheFirstCharacterOutsideTheCodePageIsNamed) {
  struct Row {
    const char* what;
    std::string utf8;
    bool found;
    std::u16string character;
    int line;
    std::u16string text;
  } rows[] = {
      {"none", "// 注\r\n甲", false, u"", 0, u"文中有系统代码页不能表示的字符"},
      {"first line, outside the BMP", "a \xF0\x9F\x98\x80 \xEA\xB0\x80", true, u"\U0001F600", 1,
       u"第 1 行的字符“\U0001F600”(U+1F600)不能用系统代码页表示"},
      {"after CR LF, LF and a lone CR", "甲\r\n乙\n丙\r丁 \xEA\xB0\x80 \xF0\x9F\x98\x80", true, u"가", 4,
       u"第 4 行的字符“가”(U+AC00)不能用系统代码页表示"},
      {"CR LF is one line end", "\r\n\r\n\xEA\xB0\x80", true, u"가", 3, u"第 3 行的字符“가”(U+AC00)不能用系统代码页表示"},
  };
  for (const Row& r : rows) {
    std::u16string character;
    int line = 0;
    EXPECT_EQ(zfw::FirstCharacterNotInCodePage(r.utf8, character, line), r.found) << r.what;
    if (r.found) {
      EXPECT_EQ(character, r.character) << r.what;
      EXPECT_EQ(line, r.line) << r.what;
    }
    EXPECT_EQ(zfw::CharacterNotInCodePageText(r.utf8), r.text) << r.what;
    std::string out;
    EXPECT_EQ(EncodeText(r.utf8, TextEncoding::kCodePage, out), !r.found) << r.what;
  }
}

// Characters typed into a code-page file whose code-page bytes happen to be
// well-formed UTF-8 are written as code-page bytes all the same (what the
// compilers read), and the caller is told that the file will reopen as
// other characters; only a character the code page lacks stops a save.
TEST(TextEncoding, CodePageBytesThatWouldReadBackAsUtf8AreWrittenAndFlagged) {
  zfw::DecodedText d = DecodeText("int32 x; // ");
  ASSERT_EQ(d.encoding, TextEncoding::kCodePage);
  struct Row {
    const char* what;
    std::string typed;  // UTF-8, as the component holds it
    bool written;
    bool readsBackOther;
  } rows[] = {
      {"茅台: GBK C3 A9 CC A8 is UTF-8", "\xE8\x8C\x85\xE5\x8F\xB0", true, true},
      {"注: GBK D7 A2 is UTF-8", "\xE6\xB3\xA8", true, true},
      {"甲乙: GBK text that is not UTF-8", "\xE7\x94\xB2\xE4\xB9\x99", true, false},
      {"an emoji: not in the code page", "\xF0\x9F\x98\x80", false, false},
  };
  for (const Row& r : rows) {
    std::string text = d.utf8 + r.typed, out = "old";
    zfw::EncodeFailure why = zfw::EncodeFailure::kNone;
    bool other = !r.readsBackOther;
    bool ok = EncodeText(text, d.encoding, out, &why, &other);
    EXPECT_EQ(ok, r.written) << r.what;
    EXPECT_EQ(why, r.written ? zfw::EncodeFailure::kNone : zfw::EncodeFailure::kNotInCodePage) << r.what;
    EXPECT_EQ(other, r.readsBackOther) << r.what;
    if (ok) {
      EXPECT_EQ(out, port::ToGbk(port::FromUtf8(text))) << r.what;
      zfw::DecodedText again = DecodeText(out);
      EXPECT_EQ(again.utf8 == text, !r.readsBackOther) << r.what;
      EXPECT_TRUE(again.exact) << r.what;  // reopened and saved, the bytes stay
    } else {
      EXPECT_TRUE(out.empty()) << r.what;
    }
  }
  // Text whose code-page bytes start with a UTF-8 signature (GBK EF BB, then
  // BF 40) is written too, and would reopen as UTF-8.
  std::string out;
  bool other = false;
  std::string gbkSignature = port::ToUtf8(port::FromGbk(std::string("\xEF\xBB\xBF\x40", 4)));
  EXPECT_TRUE(EncodeText(gbkSignature, TextEncoding::kCodePage, out, nullptr, &other));
  EXPECT_EQ(out, std::string("\xEF\xBB\xBF\x40", 4));
  EXPECT_TRUE(other);
}

// The rule over every first-level GB2312 character (B0A1..D7F9) alone in an
// ASCII comment: each is written as its GBK bytes, and exactly those whose
// two bytes form a UTF-8 sequence (a lead C2..DF before a continuation byte
// 80..BF: 682 of the 3,755) are flagged.
TEST(TextEncoding, EveryCommonCharacterIsWrittenAndFlaggedByItsBytes) {
  int flagged = 0, total = 0;
  for (int lead = 0xB0; lead <= 0xD7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) continue;
      std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string text = "int32 x; // " + port::ToUtf8(port::FromGbk(gbk)) + "\r\n", out;
      bool other = false;
      ASSERT_TRUE(EncodeText(text, TextEncoding::kCodePage, out, nullptr, &other)) << lead << " " << trail;
      EXPECT_EQ(out, "int32 x; // " + gbk + "\r\n");
      bool utf8Pair = lead >= 0xC2 && lead <= 0xDF && trail >= 0x80 && trail <= 0xBF;
      EXPECT_EQ(other, utf8Pair) << lead << " " << trail;
      flagged += other;
      ++total;
    }
  EXPECT_EQ(total, 3755);
  EXPECT_EQ(flagged, 682);
}
