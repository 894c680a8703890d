/*
 * Builds Windows resource data in a chain of fixed-size blocks and reads such data back with
 * bounds checks. On the output side every write goes to the current block and position, whose
 * combined offset decides the padding, and a full block leads on to the next. The size is a
 * high-water mark, so going back to patch earlier bytes does not shorten the output. The reader
 * walks memory it does not own, aligns as the writer does, and throws ReadPastEnd before touching
 * a byte outside it.
 */
#include "dlgsmith/model/binary.h"

#include <cstring>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

uint8_t* BinaryBuffer::Block(int index) { return index == 0 ? first_ : blocks_[index - 1].get(); }

// The position restarts at 0, so the caller must have filled the current block first; bytes left
// unfilled would still count in the offset.
void BinaryBuffer::NextBlock() {
  if (current_ < static_cast<int>(blocks_.size())) {
    ++current_;  // reuse a block left behind by a backward Seek
  } else {
    blocks_.push_back(std::make_unique<uint8_t[]>(kBlockSize));
    current_ = static_cast<int>(blocks_.size());
  }
  position_ = 0;
}

uint8_t* BinaryBuffer::Room(int width) {
  // A full block is left only when more room is asked for. Position 1024 of block 0 and position 0
  // of block 1 are the same offset, 1024.
  if (position_ == kBlockSize) NextBlock();
  if (position_ + width > kBlockSize) {
    // Cannot happen: values are aligned to their own width first.
    ShowMessage(u"0", GetUiString(174), kMbIconError);
    NextBlock();
  }
  return Block(current_) + position_;
}

void BinaryBuffer::Pad(int multiple) {
  // Counted over all blocks, so it stays right when PutByte crosses into a new one. Offset 5
  // padded to 4 writes three zeros and ends at 8.
  int32_t offset = current_ * kBlockSize + position_;
  while (offset % multiple != 0) {
    PutByte(0);
    ++offset;
  }
}

void BinaryBuffer::PutByte(uint8_t b) {
  *Room(1) = b;
  ++position_;
}

void BinaryBuffer::StoreWord(uint8_t* at, uint16_t w) {
  at[0] = static_cast<uint8_t>(w);
  at[1] = static_cast<uint8_t>(w >> 8);
}

void BinaryBuffer::StoreDword(uint8_t* at, uint32_t d) {
  // Low byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(d >> (8 * i));
}

void BinaryBuffer::PutWord(uint16_t w) {
  Pad(2);
  StoreWord(Room(2), w);
  position_ += 2;
}

void BinaryBuffer::PutDword(uint32_t d) {
  Pad(4);
  StoreDword(Room(4), d);
  position_ += 4;
}

void BinaryBuffer::PutText(std::u16string_view text, bool withZero) {
  Pad(2);
  for (char16_t c : text) {
    StoreWord(Room(2), c);
    position_ += 2;
  }
  if (withZero) PutWord(0);
}

void BinaryBuffer::PutBytes(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Raw bytes are not aligned and may span blocks. An exact fit also enters the loop, so the rest
  // copied below is always smaller than the room left.
  while (n >= static_cast<size_t>(kBlockSize - position_)) {
    size_t room = kBlockSize - position_;
    if (room) std::memcpy(Block(current_) + position_, p, room);
    p += room;
    n -= room;
    position_ = kBlockSize;
    NextBlock();
  }
  if (n) std::memcpy(Block(current_) + position_, p, n);
  position_ += static_cast<int32_t>(n);
}

int BinaryBuffer::AlignWord() {
  if ((current_ * kBlockSize + position_) & 1) {
    PutByte(0);
    return 1;
  }
  return 0;
}

int BinaryBuffer::AlignDword() {
  int added = 0;
  while ((current_ * kBlockSize + position_) & 3) {
    PutByte(0);
    ++added;
  }
  return added;
}

// The next PutWord lands on these same two bytes, so a value to be patched later needs a
// placeholder written after taking the pointer.
uint8_t* BinaryBuffer::WordPointer() {
  Pad(2);
  return Room(2);
}

uint8_t* BinaryBuffer::DwordPointer() {
  Pad(4);
  return Room(4);
}

int32_t BinaryBuffer::GetSize() {
  int32_t offset = current_ * kBlockSize + position_;
  // The mark is raised only here, which is why Seek calls this before it moves the offset back.
  if (offset > sizeMark_) sizeMark_ = offset;
  return sizeMark_;
}

int32_t BinaryBuffer::WriteToFile(std::FILE* file) {
  int32_t size = GetSize();
  int32_t left = size;
  for (int i = 0; left > 0; ++i) {
    // The last block may be partial: 2500 bytes go out as 1024, 1024 and 452.
    int32_t n = left < kBlockSize ? left : kBlockSize;
    if (std::fwrite(Block(i), 1, n, file) != static_cast<size_t>(n)) return -1;
    left -= n;
  }
  return size;
}

// The caller's memory must hold at least GetSize bytes.
void BinaryBuffer::CopyTo(void* memory) {
  uint8_t* out = static_cast<uint8_t*>(memory);
  int32_t left = GetSize();
  for (int i = 0; left > 0; ++i) {
    int32_t n = left < kBlockSize ? left : kBlockSize;
    std::memcpy(out, Block(i), n);
    out += n;
    left -= n;
  }
}

std::vector<uint8_t> BinaryBuffer::ToArray() {
  std::vector<uint8_t> out(GetSize());
  if (!out.empty()) CopyTo(out.data());
  return out;
}

int BinaryBuffer::Seek(int32_t offset, int mode) {
  if (mode != 0) {
    ShowMessage(u"Not implemented.", u"Dlgsmith", kMbIconWarning);
    return 1;
  }
  int32_t size = GetSize();
  if (offset < 0) offset = 0;
  if (offset > size) offset = size;
  // Offset 1500 becomes block 1, position 476.
  current_ = offset / kBlockSize;
  position_ = offset % kBlockSize;
  return 1;
}

void BinaryBuffer::Clear() {
  blocks_.clear();
  current_ = 0;
  position_ = 0;
  sizeMark_ = -1;
}

// --- Reader --------------------------------------------------------------

BinaryReader::BinaryReader(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(size) {}

void BinaryReader::Need(size_t n) const {
  // Aligning can carry the position past an odd end (5 becomes 6 in 5 bytes). Testing that first
  // keeps the unsigned subtraction from wrapping.
  if (position_ > size_ || n > size_ - position_) throw ReadPastEnd{};
}

void BinaryReader::AlignWord() { position_ = (position_ + 1) & ~size_t{1}; }

int BinaryReader::AlignDword() {
  size_t aligned = (position_ + 3) & ~size_t{3};
  int skipped = static_cast<int>(aligned - position_);
  position_ = aligned;
  return skipped;
}

uint8_t BinaryReader::ReadByte() {
  Need(1);
  return data_[position_++];
}

uint16_t BinaryReader::ReadWord() {
  AlignWord();
  Need(2);
  uint16_t v = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
  position_ += 2;
  return v;
}

uint32_t BinaryReader::ReadDword() {
  AlignDword();
  Need(4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[position_ + i];
  position_ += 4;
  return v;
}

std::u16string BinaryReader::ReadString() {
  AlignWord();
  // Find the terminating zero before storing anything.
  size_t p = position_;
  for (;;) {
    // Text without a terminator throws here, before any of it is copied.
    if (p > size_ || size_ - p < 2) throw ReadPastEnd{};
    if (data_[p] == 0 && data_[p + 1] == 0) break;
    p += 2;
  }
  std::u16string out;
  out.reserve((p - position_) / 2);
  for (size_t q = position_; q < p; q += 2) out += static_cast<char16_t>(data_[q] | (data_[q + 1] << 8));
  position_ = p + 2;
  return out;
}

std::u16string BinaryReader::ReadCountedString(size_t n) {
  AlignWord();
  // Keeps n * 2 from overflowing a 32-bit size_t; Need then rejects a count beyond the data before
  // the string is allocated.
  if (n > (size_t{1} << 30)) throw ReadPastEnd{};
  Need(n * 2);
  std::u16string out(n, u'\0');
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<char16_t>(data_[position_ + 2 * i] | (data_[position_ + 2 * i + 1] << 8));
  position_ += n * 2;
  return out;
}

std::u16string BinaryReader::ReadEscapedString() {
  std::u16string raw = ReadString();
  std::u16string out;
  out.reserve(raw.size());
  for (char16_t c : raw) {
    // The table is asked only about 7-bit characters; zero means the character is kept as it is.
    char16_t letter = c < 128 ? EscapeLetterOf(c) : 0;
    if (letter) {
      out += u'\\';
      out += letter;
    } else {
      out += c;
    }
  }
  return out;
}

// Only one of the two outputs is set, and the other keeps its old value. An empty name returns 0.
int BinaryReader::ReadNameOrOrdinal(std::u16string& name, uint16_t& ordinal) {
  AlignWord();
  Need(2);
  if (data_[position_] == 0xFF && data_[position_ + 1] == 0xFF) {
    position_ += 2;
    ordinal = ReadWord();
    return -1;
  }
  name = ReadString();
  return static_cast<int>(name.size());
}

void BinaryReader::Move(int64_t delta) {
  int64_t p = static_cast<int64_t>(position_) + delta;
  // The position is held to the last byte, not the end: in 10 bytes, moving 5 on from 8 gives 9.
  int64_t last = size_ == 0 ? 0 : static_cast<int64_t>(size_) - 1;
  if (p < 0) p = 0;
  if (p > last) p = last;
  position_ = static_cast<size_t>(p);
}

// Returns a pointer into the caller's data without copying or aligning, valid only as long as that
// data is.
const uint8_t* BinaryReader::Take(size_t n) {
  Need(n);
  const uint8_t* p = data_ + position_;
  position_ += n;
  return p;
}

}  // namespace dlg
