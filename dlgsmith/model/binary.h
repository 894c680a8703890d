// Binary output buffer and bounds-checked reader for Windows resource data.
// WORD values and UTF-16 text sit at even offsets, DWORD values at offsets
// divisible by 4; padding bytes are zero. Offsets count from the start of
// the buffer or of the data being read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dlg {

// Grows by whole 1024-byte blocks and never moves what it holds, so a
// pointer into it stays valid until Clear.
class BinaryBuffer {
 public:
  static constexpr int32_t kBlockSize = 1024;

  BinaryBuffer() = default;
  BinaryBuffer(const BinaryBuffer&) = delete;
  BinaryBuffer& operator=(const BinaryBuffer&) = delete;

  void PutByte(uint8_t b);
  void PutWord(uint16_t w);
  void PutDword(uint32_t d);
  // Pads to an even offset, then the UTF-16 units, then a zero WORD when
  // withZero is set.
  void PutText(std::u16string_view text, bool withZero);
  void PutString(std::u16string_view text) { PutText(text, true); }
  void PutBytes(const void* data, size_t n);
  int AlignWord();
  int AlignDword();
  // Room for a WORD (DWORD) the caller fills in later; the offset does not
  // advance. Store values through StoreWord/StoreDword.
  uint8_t* WordPointer();
  uint8_t* DwordPointer();
  static void StoreWord(uint8_t* at, uint16_t w);
  static void StoreDword(uint8_t* at, uint32_t d);

  int32_t GetSize();
  // Writes the whole content; returns GetSize, or -1 when the write failed.
  int32_t WriteToFile(std::FILE* file);
  std::vector<uint8_t> ToArray();
  void CopyTo(void* memory);
  // Mode 0 moves the write offset to an absolute offset within the data;
  // the other modes are not implemented (a warning is shown).
  int Seek(int32_t offset, int mode);
  void Clear();

 private:
  uint8_t* Block(int index);
  void NextBlock();
  uint8_t* Room(int width);
  void Pad(int multiple);

  uint8_t first_[kBlockSize] = {};
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;  // further blocks
  int current_ = 0;  // 0 = first block, k = blocks_[k-1]
  int32_t position_ = 0;
  int32_t sizeMark_ = -1;
};

// Thrown by BinaryReader when a read would leave the data.
struct ReadPastEnd {};

class BinaryReader {
 public:
  BinaryReader(const void* data, size_t size);

  void AlignWord();
  int AlignDword();
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  // Zero-terminated UTF-16 text; the position ends past the zero.
  std::u16string ReadString();
  std::u16string ReadCountedString(size_t n);
  // Zero-terminated text with C escapes for the characters of the escape table.
  std::u16string ReadEscapedString();
  // -1 with the ordinal for FFFF nnnn, else the text's length with the text.
  int ReadNameOrOrdinal(std::u16string& name, uint16_t& ordinal);
  void Move(int64_t delta);
  const uint8_t* Take(size_t n);

  size_t Position() const { return position_; }
  size_t Size() const { return size_; }

 private:
  void Need(size_t n) const;
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace dlg
