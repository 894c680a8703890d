/*
 * Checks the byte writer and its matching reader for binary resource data with small hand-made
 * inputs. The writer cases put values of mixed sizes and compare the resulting bytes or the total
 * size, so a wrong pad byte or byte order shows at once. The reader cases run over fixed arrays,
 * with a new reader in each scope so that no position carries over, and expect an exception when a
 * read would pass the end.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "dlgsmith/model/binary.h"

using dlg::BinaryBuffer;
using dlg::BinaryReader;
using dlg::ReadPastEnd;

namespace {
std::vector<uint8_t> Bytes(BinaryBuffer& b) { return b.ToArray(); }
}  // namespace

TEST(BinaryBuffer, AlignmentAndPadding) {
  BinaryBuffer b;
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_TRUE(Bytes(b).empty());
  b.PutByte(0xAA);
  b.PutWord(0x1234);
  // The word needs an even offset, so a zero pad byte follows 0xAA, and the low byte 0x34 comes
  // first.
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xAA, 0x00, 0x34, 0x12}));
  b.Clear();
  for (int i = 0; i < 3; ++i) b.PutByte(1);
  b.PutDword(0x01020304);
  EXPECT_EQ(b.GetSize(), 8);  // one padding byte
  b.Clear();
  for (int i = 0; i < 4; ++i) b.PutByte(1);
  b.PutDword(7);
  EXPECT_EQ(b.GetSize(), 8);  // none
  b.Clear();
  b.PutByte(9);
  b.PutText(u"", true);  // odd offset: one pad byte and a zero word
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{9, 0, 0, 0}));
  EXPECT_EQ(b.AlignDword(), 0);
  b.PutByte(1);
  // Each align call returns the padding it added: size 5 goes to 6, then 6 to 8.
  EXPECT_EQ(b.AlignWord(), 1);
  EXPECT_EQ(b.AlignDword(), 2);
}

TEST(BinaryBuffer, BlockEndsSeekAndFiles) {
  BinaryBuffer b;
  std::vector<uint8_t> block(1024, 0x5A);
  b.PutBytes(block.data(), block.size());
  b.PutByte(0x77);
  EXPECT_EQ(b.GetSize(), 1025);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(b.WriteToFile(f), 1025);
  EXPECT_EQ(std::ftell(f), 1025);
  std::fclose(f);
  auto bytes = Bytes(b);
  EXPECT_EQ(bytes[1023], 0x5A);
  EXPECT_EQ(bytes[1024], 0x77);

  b.Clear();
  std::vector<uint8_t> data(2500);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  b.PutBytes(data.data(), data.size());
  b.Seek(0, 0);
  // Writing after a seek back overwrites in place, so the size stays 2500 and byte 14 keeps its
  // old value.
  for (int i = 0; i < 14; ++i) b.PutByte(0xEE);
  EXPECT_EQ(b.GetSize(), 2500);
  b.Seek(2500, 0);
  b.PutByte(0x11);
  bytes = Bytes(b);
  ASSERT_EQ(bytes.size(), 2501u);
  EXPECT_EQ(bytes[13], 0xEE);
  EXPECT_EQ(bytes[14], 14);
  EXPECT_EQ(bytes[2048], data[2048]);
  EXPECT_EQ(bytes[2500], 0x11);
  // Modes other than 0 do not move.
  b.Seek(10, 1);
  b.PutByte(0x22);
  EXPECT_EQ(Bytes(b).size(), 2502u);

  // A pointer kept for a length stays valid while the buffer grows.
  b.Clear();
  uint8_t* length = b.WordPointer();
  b.PutWord(0);
  std::vector<uint8_t> more(3000, 1);
  b.PutBytes(more.data(), more.size());
  // The pointer was taken before 3002 bytes were written, so growth must not relocate bytes
  // already stored.
  BinaryBuffer::StoreWord(length, 0xBEEF);
  bytes = Bytes(b);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBE);
}

TEST(BinaryReader, BoundsAndForms) {
  const uint8_t three[] = {1, 2, 3};
  {
    BinaryReader r(three, 3);
    EXPECT_EQ(r.ReadByte(), 1);
    EXPECT_EQ(r.ReadByte(), 2);
    EXPECT_EQ(r.ReadByte(), 3);
    EXPECT_THROW(r.ReadByte(), ReadPastEnd);
  }
  {
    BinaryReader r(three, 3);
    r.Move(2);
    EXPECT_THROW(r.ReadWord(), ReadPastEnd);
  }
  {
    BinaryReader r(three, 3);
    r.Move(1);
    EXPECT_THROW(r.ReadDword(), ReadPastEnd);  // aligns to 4 first
  }
  const uint8_t ordinal[] = {0xFF, 0xFF, 5, 0};
  {
    BinaryReader r(ordinal, 4);
    std::u16string name;
    uint16_t n = 0;
    // A leading 0xFFFF marks an ordinal: -1 is returned and the number arrives in n.
    EXPECT_EQ(r.ReadNameOrOrdinal(name, n), -1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(r.Position(), 4u);
  }
  const uint8_t text[] = {'A', 0, 'B', 0, 0, 0};
  {
    BinaryReader r(text, 6);
    std::u16string name;
    uint16_t n = 0;
    EXPECT_EQ(r.ReadNameOrOrdinal(name, n), 2);
    EXPECT_EQ(name, u"AB");
    EXPECT_EQ(r.Position(), 6u);
  }
  const uint8_t unterminated[] = {'A', 0, 'B', 0};
  {
    BinaryReader r(unterminated, 4);
    EXPECT_THROW(r.ReadString(), ReadPastEnd);
    // A failed string read leaves the position where it was.
    EXPECT_EQ(r.Position(), 0u);
  }
  const uint8_t escaped[] = {'a', 0, 10, 0, '"', 0, 0, 0};
  {
    BinaryReader r(escaped, 8);
    EXPECT_EQ(r.ReadEscapedString(), u"a\\n\\\"");
  }
  {
    BinaryReader r(three, 3);
    r.Move(2);
    r.Move(-100);
    EXPECT_EQ(r.Position(), 0u);
    uint8_t ten[10] = {};
    BinaryReader t(ten, 10);
    t.Move(1000);
    // Moves clamp to the last byte, 9 of 10, not to one past it.
    EXPECT_EQ(t.Position(), 9u);
  }
  {
    std::vector<uint8_t> big(2048 * 2 + 2, 0x41);
    BinaryReader r(big.data(), big.size());
    EXPECT_EQ(r.ReadCountedString(1024).size(), 1024u);
    EXPECT_EQ(r.ReadCountedString(1023).size(), 1023u);
    // The 4098 bytes hold 2049 characters; 2047 are used, so 100 more cannot fit.
    EXPECT_THROW(r.ReadCountedString(100), ReadPastEnd);
    // Adding this huge count to the position would wrap round to a small number, so the bounds
    // check must survive overflow.
    EXPECT_THROW(r.Take(static_cast<size_t>(-1)), ReadPastEnd);
  }
}
