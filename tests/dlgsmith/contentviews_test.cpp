// The content views without windows: the hexadecimal viewer's layout and
// rows against xxd's reading of the same bytes, and the plain text save.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/kinds/fileresource.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

TEST(ContentViews, HexLayoutOfSeventeenBytes) {
  EXPECT_EQ(HexLayout::RowCount(17), 2u);
  EXPECT_EQ(HexLayout::ContentHeight(17), 16u + 20 + 16);
  EXPECT_EQ(HexLayout::ContentHeight(32), 32u + 20);
  EXPECT_EQ(HexLayout::ContentHeight(0), 20u);
  struct Cell {
    int k, x;
  } cells[] = {{0, 106}, {7, 274}, {8, 306}, {15, 474}};
  for (const Cell& c : cells) EXPECT_EQ(HexLayout::ByteLeft(c.k), c.x);
  // Clicks: the second row holds one byte.
  EXPECT_EQ(HexLayout::HitByte(107, 18, 17), 0);
  EXPECT_EQ(HexLayout::HitByte(306 + 15, 20, 17), 8);
  EXPECT_EQ(HexLayout::HitByte(107, 34, 17), 16);
  EXPECT_EQ(HexLayout::HitByte(131, 34, 17), -1);  // past the end
  EXPECT_EQ(HexLayout::HitByte(107, 10, 17), -1);  // the header
  EXPECT_EQ(HexLayout::HitByte(290, 20, 17), -1);  // between the halves
  EXPECT_EQ(port::ToUtf8(HexOffsetText(0x1F)), "0000001F");
  EXPECT_EQ(HexTextChar(0x0A), u'.');
  EXPECT_EQ(HexTextChar(' '), u'.');
  EXPECT_EQ(HexTextChar('!'), u'!');
}

// The rows as xxd shows them: offsets, byte values and the text column
// (xxd prints "." for a byte below 33 as the viewer does, and for bytes of
// 127 and above, which the payload here leaves out).
TEST(ContentViews, HexRowsMatchXxd) {
  std::string out;
  if (dlgtest::RunTool("xxd", {"-v"}, out) < 0) GTEST_SKIP() << "xxd is not installed";
  std::string payload = "Hello,\nworld!\x01~0A";
  ASSERT_EQ(payload.size(), 17u);
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("contentviews_hex")));
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  port::WriteWholeFile(dlgtest::U(dir + "/p.bin"), payload);
  ASSERT_EQ(dlgtest::RunTool("xxd", {"-g1", "-c16", "-u", dir + "/p.bin"}, out), 0);
  std::istringstream lines(out);
  std::string line;
  const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
  for (size_t row = 0; row < HexLayout::RowCount(payload.size()); ++row) {
    ASSERT_TRUE(std::getline(lines, line));
    // xxd: "00000010: 41  A"; ours: "00000010  41  A".
    size_t n = std::min<size_t>(16, payload.size() - 16 * row);
    std::string ours = port::ToUtf8(HexRowText(bytes + 16 * row, n, 16 * row));
    std::istringstream theirs(line), mine(ours);
    std::string offset, myOffset;
    theirs >> offset;
    mine >> myOffset;
    EXPECT_EQ(offset, myOffset + ":");
    for (size_t k = 0; k < n; ++k) {
      std::string a, b;
      theirs >> a;
      mine >> b;
      EXPECT_EQ(a, b) << row << "/" << k;
    }
    std::string text, myText;
    theirs >> text;
    mine >> myText;
    EXPECT_EQ(text, myText) << row;
  }
  // The second row: one byte, 0x41.
  EXPECT_EQ(port::ToUtf8(HexRowText(bytes + 16, 1, 16)), "00000010  41  A");
}

TEST(ContentViews, PlainTextSaveBytes) {
  struct Case {
    const char16_t* text;
    int charset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {u"AB", 1, {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}},
      {u"AB", 0, {0x41, 0x42}},
      {u"", 1, {0xFF, 0xFE}},
      {u"\u4E2D", 1, {0xFF, 0xFE, 0x2D, 0x4E}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainTextSaveBytes(c.text, c.charset), c.bytes);
}

TEST(ContentViews, PlainTextReloadAndCaretStatus) {
  std::vector<uint8_t> payload = {'a', 'b', '\r', '\n', 'c'};
  std::u16string text = PlainTextOfPayload(payload);
  EXPECT_EQ(text, u"ab\r\nc");
  struct Case {
    size_t caret;
    const char* line;
    const char* column;
  } cases[] = {{0, " 1", " 1"}, {2, " 1", " 3"}, {4, " 2", " 1"}, {5, " 2", " 2"}, {99, " 2", " 2"}};
  for (const Case& c : cases) {
    std::u16string line, column;
    CaretStatusTexts(text, c.caret, line, column);
    EXPECT_EQ(port::ToUtf8(line), c.line) << c.caret;
    EXPECT_EQ(port::ToUtf8(column), c.column) << c.caret;
  }
  // An ANSI save gives back the bytes the view showed.
  EXPECT_EQ(PlainTextSaveBytes(text, 0), payload);
}

// A save replaces the payload where it lives: in memory (also when the new
// payload is empty) or in the external file; an unwritable file fails and
// leaves the source as it was.
TEST(ContentViews, WritePayloadIntoEitherStorage) {
  const std::vector<uint8_t> unicode = PlainTextSaveBytes(u"AB", 1);
  ASSERT_EQ(unicode, (std::vector<uint8_t>{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}));
  MemorySource memory;
  memory.SetData("old payload", 11);
  struct Case {
    std::vector<uint8_t> bytes;
  } cases[] = {{unicode}, {{}}, {{'x'}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePayload(memory, c.bytes));
    EXPECT_EQ(memory.Data(), c.bytes);
    EXPECT_EQ(memory.GetSize(), static_cast<int64_t>(c.bytes.size()));
  }

  std::string dir = port::NativePath(port::FullPath(dlgtest::U("contentviews_save")));
  std::string out;
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  FileSource file;
  file.SetPath(dlgtest::U(dir + "/text.txt"));
  port::WriteWholeFile(file.GetPath(), "a much longer old text");
  ASSERT_TRUE(WritePayload(file, unicode));
  std::vector<uint8_t> back;
  ASSERT_TRUE(file.ReadAll(back, 0));
  back.resize(static_cast<size_t>(file.GetSize()));
  EXPECT_EQ(back, unicode);

  FileSource missing;
  missing.SetPath(dlgtest::U(dir + "/no/such/folder/text.txt"));
  EXPECT_FALSE(WritePayload(missing, unicode));
}

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// The plain text view reads a payload in its own encoding and a save in
// that encoding keeps the bytes of the text the user did not touch: an
// untouched text comes back byte for byte, an edit changes only its own
// bytes, a mark and what follows a zero character stay. (The system code
// page of the native build is 936.)
TEST(ContentViews, PlainTextKeepsItsEncodingAndUntouchedBytes) {
  struct Case {
    const char* name;
    std::string payload;
    int encoding;
    std::u16string shown;
    std::u16string from, to;  // the edit: the first `from` in the text becomes `to`
    std::string saved;
  } cases[] = {
      {"UTF-8 page", "<p>\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82</p>\n<p>x</p>\n", 2, u"<p>你好。</p>\n<p>x</p>\n", u"x", u"yz",
       "<p>\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82</p>\n<p>yz</p>\n"},
      {"UTF-8 page, text typed", "<p>\xE3\x80\x82</p>", 2, u"<p>。</p>", u"</p>", u"好</p>",
       "<p>\xE3\x80\x82\xE5\xA5\xBD</p>"},
      {"UTF-8 mark", "\xEF\xBB\xBF" "a\xC3\xA9", 2, u"aé", u"a", u"b", "\xEF\xBB\xBF" "b\xC3\xA9"},
      {"UTF-16 mark", std::string("\xFF\xFE" "A\0B\0", 6), 1, u"AB", u"B", u"\u4E2D", std::string("\xFF\xFE" "A\0\x2D\x4E", 6)},
      {"GBK text", "\xC4\xE3\xBA\xC3\nok\n", 0, u"你好\nok\n", u"ok", u"好", "\xC4\xE3\xBA\xC3\n\xBA\xC3\n"},
      // A byte the code page cannot decode, on a line the user did not touch.
      {"undecodable byte kept", "caf\xFF\nabc\n", 0, u"", u"abc", u"abd", "caf\xFF\nabd\n"},
      {"7-bit text is ANSI", "plain", 0, u"plain", u"plain", u"plain", "plain"},
      {"zero character", std::string("abc\0def", 7), 0, u"abc", u"c", u"X", std::string("abX\0def", 7)},
  };
  for (const Case& c : cases) {
    const PlainTextPayload read = ReadPlainText(Bytes(c.payload));
    EXPECT_EQ(read.encoding, c.encoding) << c.name;
    if (!c.shown.empty()) {
      EXPECT_EQ(read.text, c.shown) << c.name;
    }
    std::vector<uint8_t> out;
    std::u16string error;
    // Untouched: the payload as it was.
    ASSERT_TRUE(PlainTextSave(read, read.text, read.encoding, out, error)) << c.name;
    EXPECT_EQ(out, Bytes(c.payload)) << c.name;
    std::u16string edited = read.text;
    const size_t at = edited.find(c.from);
    ASSERT_NE(at, std::u16string::npos) << c.name;
    edited.replace(at, c.from.size(), c.to);
    ASSERT_TRUE(PlainTextSave(read, edited, read.encoding, out, error)) << c.name;
    EXPECT_EQ(out, Bytes(c.saved)) << c.name;
    // What was written reads back as the edited text.
    EXPECT_EQ(ReadPlainText(out, read.encoding).text, edited) << c.name;
  }
}

// Random edits of a UTF-8 and a GBK text (fixed seed): the save reads back
// as the edited text, and the bytes before the first change and after the
// last one are the payload's own.
TEST(ContentViews, PlainTextEditsChangeOnlyTheirBytes) {
  const std::vector<std::pair<std::string, int>> payloads = {
      {"<html>\n<p>\xE4\xBD\xA0\xE5\xA5\xBD\xE3\x80\x82</p>\n<p>caf\xC3\xA9</p>\n</html>\n", 2},
      {"\xC4\xE3\xBA\xC3\r\nline two\r\n\xD6\xD0\xCE\xC4 end\r\n", 0},
  };
  const std::u16string pieces[] = {u"a", u"\n", u"你", u"é", u"", u"x\r\n"};
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (const auto& [text8, encoding] : payloads) {
    const std::vector<uint8_t> payload = Bytes(text8);
    const PlainTextPayload read = ReadPlainText(payload);
    ASSERT_EQ(read.encoding, encoding);
    for (int round = 0; round < 200; ++round) {
      std::u16string text = read.text;
      const size_t at = next(static_cast<uint32_t>(text.size() + 1));
      const size_t cut = std::min<size_t>(next(3), text.size() - at);
      text.replace(at, cut, pieces[next(std::size(pieces))]);
      std::vector<uint8_t> out;
      std::u16string error;
      ASSERT_TRUE(PlainTextSave(read, text, encoding, out, error)) << port::ToUtf8(error);
      EXPECT_EQ(ReadPlainText(out, encoding).text, text) << round;
      // Common prefix and suffix of the texts, in characters.
      size_t prefix = 0;
      while (prefix < read.text.size() && prefix < text.size() && read.text[prefix] == text[prefix]) ++prefix;
      size_t suffix = 0;
      while (suffix < read.text.size() - prefix && suffix < text.size() - prefix &&
             read.text[read.text.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
      // Their bytes, up to the cuts of the payload's encoding, are kept.
      size_t keptFront = 0, keptBack = payload.size();
      for (const auto& [chars, bytes] : read.cuts) {
        if (chars <= prefix) keptFront = bytes;
        if (chars >= read.text.size() - suffix && keptBack == payload.size() && chars != read.text.size()) keptBack = bytes;
      }
      ASSERT_GE(out.size(), keptFront);
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keptFront), payload.begin())) << round;
      const size_t back = payload.size() - keptBack;
      ASSERT_GE(out.size(), back);
      EXPECT_TRUE(std::equal(out.end() - static_cast<std::ptrdiff_t>(back), out.end(), payload.end() - static_cast<std::ptrdiff_t>(back))) << round;
    }
  }
}

// Another charset writes the whole text in it; the code page refuses a
// character it cannot hold, with a message.
TEST(ContentViews, PlainTextCharsetChangeAndUnwritableCharacter) {
  const PlainTextPayload read = ReadPlainText(Bytes("\xC4\xE3 ok"));
  ASSERT_EQ(read.encoding, 0);
  std::vector<uint8_t> out;
  std::u16string error;
  ASSERT_TRUE(PlainTextSave(read, read.text, 2, out, error));
  EXPECT_EQ(out, Bytes("\xE4\xBD\xA0 ok"));
  ASSERT_TRUE(PlainTextSave(read, u"AB", 1, out, error));
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}));
  EXPECT_FALSE(PlainTextSave(read, read.text + u"\u0E01", 0, out, error));
  EXPECT_NE(port::ToUtf8(error).find("U+0E01"), std::string::npos) << port::ToUtf8(error);
}

// Generated texts and edits (fixed seeds) in each encoding, with and without
// a byte-order mark, in a chain of saves as the view makes them: every save
// opens again as the text in the encoding it was saved in (7-bit text reads
// alike in ANSI and UTF-8), an untouched text saves its payload byte for
// byte, and only the code page ever refuses a text, with a message. The
// pieces hold what the view once lost: a first character of U+0100 or
// above in UTF-16, U+FEFF at the start, GBK bytes that form UTF-8, and a
// payload that ends in a lone lead byte.
TEST(ContentViews, PlainTextSavesReopenAsTheirText) {
  const std::u16string wide[] = {u"a", u"Z9 ", u"\r\n", u"\u4F60\u597D", u"\u00E9", u"\u0100", u"\uFEFF",
                                 u"\u4E2D", u"\U0001F600", u"\u00A9"};
  // What GBK holds; U+8305 is C3 A9 in GBK, and UTF-8 too.
  const std::u16string gbk[] = {u"a", u"Z9 ", u"\r\n", u"\u4F60\u597D", u"\u00E9", u"\u8305",
                                u"\u95C2", u"\u4E2D", u"\u9369"};
  std::mt19937 rng(70);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  int saves = 0, refused = 0;
  for (int encoding = 0; encoding < 3; ++encoding) {
    for (int marked = 0; marked < (encoding ? 2 : 1); ++marked) {
      for (int payloadNo = 0; payloadNo < 40; ++payloadNo) {
        SCOPED_TRACE(std::to_string(encoding) + "/" + std::to_string(marked) + "/" + std::to_string(payloadNo));
        std::u16string start;
        for (size_t k = pick(8); k > 0; --k) start += encoding ? wide[pick(std::size(wide))] : gbk[pick(std::size(gbk))];
        std::string bytes;
        if (encoding == 1) {
          if (marked) bytes = "\xFF\xFE";
          for (char16_t c : start) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        } else if (encoding == 2) {
          if (marked) bytes = "\xEF\xBB\xBF";
          bytes += port::ToUtf8(start);
        } else {
          bytes = port::ToSystemCodePage(start);
          if (pick(4) == 0) bytes += '\xB0';  // a lone lead byte at the end
        }
        std::vector<uint8_t> payload(bytes.begin(), bytes.end());
        PlainTextPayload read = ReadPlainText(payload);
        std::vector<uint8_t> out;
        std::u16string error;
        ASSERT_TRUE(PlainTextSave(read, read.text, read.encoding, out, error));
        EXPECT_EQ(out, payload);
        std::u16string text = read.text;
        int charset = read.encoding;
        for (int round = 0; round < 12; ++round) {
          // An edit, often at the start; now and then another charset.
          const size_t at = pick(3) == 0 ? 0 : pick(text.size() + 1);
          const size_t cut = std::min(pick(3), text.size() - at);
          const auto& pieces = charset || pick(3) == 0 ? wide : gbk;
          text.replace(at, cut, pick(5) ? pieces[pick(std::size(gbk))] : std::u16string());
          if (pick(6) == 0) charset = static_cast<int>(pick(3));
          ++saves;
          if (!PlainTextSave(read, text, charset, out, error)) {
            ++refused;
            // A cut through a surrogate pair leaves a half that only UTF-16 holds.
            bool lone = false;
            for (size_t i = 0; i < text.size(); ++i) {
              const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
              if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
              else if (high || low) lone = true;
            }
            EXPECT_TRUE(charset == 0 || (charset == 2 && lone)) << "UTF-16 and UTF-8 always save: " << port::ToUtf8(error) << " " << read.encoding << " " << [&] {
              std::string u;
              char b[8];
              for (char16_t c : text) std::snprintf(b, sizeof b, "%04X ", c), u += b;
              u += "| ";
              for (uint8_t c : read.tail) std::snprintf(b, sizeof b, "%02X ", c), u += b;
              return u;
            }();
            EXPECT_FALSE(error.empty());
            continue;
          }
          const PlainTextPayload back = ReadPlainText(out);
          ASSERT_EQ(back.text, text) << round;
          const bool sevenBit = std::all_of(back.bytes.begin(), back.bytes.end(), [](uint8_t b) { return b < 0x80; });
          EXPECT_TRUE(back.encoding == charset || (charset != 1 && back.encoding != 1 && sevenBit)) << round;
          read = back;
        }
      }
    }
  }
  // The code page refuses now and then, not always.
  EXPECT_LT(refused * 2, saves);
}

// The cases one by one: what the view once saved so that it opened otherwise.
TEST(ContentViews, PlainTextSaveKeepsWhatWouldReopenOtherwise) {
  std::vector<uint8_t> out;
  std::u16string error;
  // UTF-16 without a mark whose first character becomes U+0100 or above.
  PlainTextPayload read = ReadPlainText(Bytes(std::string("A\0B\0", 4)));
  ASSERT_EQ(read.encoding, 1);
  ASSERT_TRUE(PlainTextSave(read, u"\u4E2DB", 1, out, error));
  EXPECT_EQ(out, Bytes(std::string("\xFF\xFE\x2D\x4E" "B\0", 6)));
  // A text that begins with U+FEFF, in UTF-8 without a mark.
  read = ReadPlainText(Bytes("caf\xC3\xA9"));
  ASSERT_EQ(read.encoding, 2);
  ASSERT_TRUE(PlainTextSave(read, u"\uFEFFcaf\u00E9", 2, out, error));
  EXPECT_EQ(ReadPlainText(out).text, u"\uFEFFcaf\u00E9");
  // GBK whose bytes become valid UTF-8: refused, with a word.
  read = ReadPlainText(Bytes("\xC4\xE3"));
  ASSERT_EQ(read.encoding, 0);
  EXPECT_FALSE(PlainTextSave(read, u"\u8305", 0, out, error));
  EXPECT_NE(port::ToUtf8(error).find("UTF-8"), std::string::npos);
  // A kept tail stays unshown in another encoding: the odd last byte of
  // UTF-16 saved as UTF-8, a GBK tail saved as UTF-16.
  read = ReadPlainText(Bytes(std::string("\xFF\xFE" "A\0B\0l", 7)));
  ASSERT_EQ(read.text, u"AB");
  ASSERT_TRUE(PlainTextSave(read, u"AxB", 2, out, error));
  EXPECT_EQ(ReadPlainText(out).text, u"AxB");
  read = ReadPlainText(Bytes(std::string("\xC4\xE3\0\xDE", 4)));
  ASSERT_TRUE(PlainTextSave(read, u"\u4F60x", 1, out, error));
  EXPECT_EQ(ReadPlainText(out).text, u"\u4F60x");
  // A lone lead byte at the end joined by typed text: refused.
  read = ReadPlainText(Bytes("ab\n\xB0"));
  EXPECT_FALSE(PlainTextSave(read, read.text + u"z", 0, out, error));
  EXPECT_FALSE(error.empty());
}

// The Plain Text view's Edit menu offers what its edit control's keys do:
// every command by every state of the field that matters to it.
TEST(PlainTextEditMenu, OffersWhatTheFieldsKeysDo) {
  const int ids[] = {40004, 40001, 40000, 40009};
  for (int bits = 0; bits < 16; ++bits) {
    TextFieldFacts f;
    f.hasSelection = bits & 1, f.readOnly = bits & 2, f.clipboardHasText = bits & 4, f.canUndo = bits & 8;
    const bool want[] = {f.canUndo && !f.readOnly, f.hasSelection && !f.readOnly, f.hasSelection,
                         f.clipboardHasText && !f.readOnly};
    for (int i = 0; i < 4; ++i) {
      TextFieldCommand c;
      ASSERT_TRUE(TextFieldCommandOf(ids[i], c));
      EXPECT_EQ(TextFieldAllows(c, f), want[i]) << ids[i] << " with state " << bits;
    }
  }
  TextFieldCommand c;
  for (int other : {40003, 40006, 42002, 0}) EXPECT_FALSE(TextFieldCommandOf(other, c)) << other;
}
