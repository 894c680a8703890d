// The content views without windows: the hexadecimal viewer's layout and
// rows against xxd's reading of the same bytes, and the plain text save.
#include <gtest/gtest.h>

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
