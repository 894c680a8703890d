/*
 * Unpacks a 7z archive that lies whole in memory. ReadSevenZip wraps the string's bytes in a
 * MemoryInStream and the size limit in a LimitedAlloc, and hands both to the SDK as tables of
 * callbacks. The SDK then calls back into Look, Skip, Read and Seek for input and into Alloc and
 * Free for memory. When it stops with an error, ResultOf turns its code into the public result.
 */
#include "dlgsmith/update/sevenzip.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include "7z.h"
#include "7zCrc.h"
}

namespace dlg {

namespace {

// The archive's bytes as the decoder's look-ahead stream: Look hands out the
// bytes from the current position in place, Skip and Read advance, Seek
// sets the position from the start, from the current position or from the
// end.
struct MemoryInStream {
  // Must stay the first member: StreamOf casts the address of vt back to the whole struct.
  ILookInStream vt;
  const unsigned char* data;
  size_t size;
  // Stays between 0 and size, so that size - pos in the callbacks cannot wrap around.
  size_t pos;
};

MemoryInStream* StreamOf(ILookInStreamPtr p) {
  return reinterpret_cast<MemoryInStream*>(const_cast<ILookInStream*>(p));
}

SRes Look(ILookInStreamPtr p, const void** buf, size_t* size) {
  MemoryInStream* s = StreamOf(p);
  size_t left = s->size - s->pos;
  if (*size > left) *size = left;
  *buf = s->data + s->pos;
  return SZ_OK;
}

SRes Skip(ILookInStreamPtr p, size_t offset) {
  MemoryInStream* s = StreamOf(p);
  // Compared with what is left, because pos + offset could wrap for a huge offset.
  if (offset > s->size - s->pos) return SZ_ERROR_INPUT_EOF;
  s->pos += offset;
  return SZ_OK;
}

SRes Read(ILookInStreamPtr p, void* buf, size_t* size) {
  MemoryInStream* s = StreamOf(p);
  size_t left = s->size - s->pos;
  if (*size > left) *size = left;
  if (*size) std::memcpy(buf, s->data + s->pos, *size);
  s->pos += *size;
  return SZ_OK;
}

SRes Seek(ILookInStreamPtr p, Int64* pos, ESzSeek origin) {
  MemoryInStream* s = StreamOf(p);
  Int64 base = origin == SZ_SEEK_SET ? 0 : origin == SZ_SEEK_CUR ? static_cast<Int64>(s->pos)
                                                                 : static_cast<Int64>(s->size);
  if (origin != SZ_SEEK_SET && origin != SZ_SEEK_CUR && origin != SZ_SEEK_END) return SZ_ERROR_PARAM;
  // Bounds *pos without adding it to base first, which could overflow. With 100 bytes and pos 40,
  // SZ_SEEK_CUR accepts -40 to 60, giving positions 0 to 100.
  if (*pos < -base || *pos > static_cast<Int64>(s->size) - base) return SZ_ERROR_PARAM;
  s->pos = static_cast<size_t>(base + *pos);
  *pos = static_cast<Int64>(s->pos);
  return SZ_OK;
}

// An allocator that refuses any block over the limit: a crafted header can
// announce sizes far beyond what the archive could hold.
struct LimitedAlloc {
  ISzAlloc vt;
  size_t limit;
  // Stays set after the first refusal, so ResultOf answers kTooLarge whatever code the SDK makes
  // of the null block.
  bool refused;
};

void* Alloc(ISzAllocPtr p, size_t size) {
  auto* a = reinterpret_cast<LimitedAlloc*>(const_cast<ISzAlloc*>(p));
  if (size > a->limit) {
    a->refused = true;
    return nullptr;
  }
  // malloc may answer null for zero bytes, which would look like a failed allocation.
  return std::malloc(size ? size : 1);
}

void Free(ISzAllocPtr, void* address) { std::free(address); }

SevenZipResult ResultOf(SRes res, const LimitedAlloc& alloc) {
  if (alloc.refused || res == SZ_ERROR_MEM) return SevenZipResult::kTooLarge;
  if (res == SZ_ERROR_NO_ARCHIVE) return SevenZipResult::kNotArchive;
  if (res == SZ_ERROR_UNSUPPORTED) return SevenZipResult::kUnsupported;
  return SevenZipResult::kDamaged;
}

struct CrcTable {
  CrcTable() { CrcGenerateTable(); }
};

}  // namespace

SevenZipResult ReadSevenZip(const std::string& archive, std::vector<SevenZipMember>* members, size_t unpackLimit) {
  // A function-local static runs the table setup once, before the first checksum, even with
  // several threads calling.
  static const CrcTable crc;
  (void)crc;
  members->clear();
  MemoryInStream stream{};
  stream.vt.Look = Look;
  stream.vt.Skip = Skip;
  stream.vt.Read = Read;
  stream.vt.Seek = Seek;
  stream.data = reinterpret_cast<const unsigned char*>(archive.data());
  stream.size = archive.size();
  LimitedAlloc alloc{{Alloc, Free}, unpackLimit, false};

  CSzArEx db;
  SzArEx_Init(&db);
  SRes res = SzArEx_Open(&db, &stream.vt, &alloc.vt, &alloc.vt);
  SevenZipResult result = SevenZipResult::kOk;
  if (res != SZ_OK) {
    result = ResultOf(res, alloc);
  } else {
    // These three carry the last unpacked block from call to call, so members that share a block
    // do not unpack it again. 0xFFFFFFFF means no block yet.
    UInt32 blockIndex = 0xFFFFFFFF;
    Byte* outBuffer = nullptr;
    size_t outBufferSize = 0;
    size_t total = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
      if (SzArEx_IsDir(&db, i)) continue;
      // Without a buffer the call only answers the length, counting the closing zero: 6 for
      // "a.txt", of which the loop below copies 5.
      size_t nameLength = SzArEx_GetFileNameUtf16(&db, i, nullptr);
      std::vector<UInt16> name(nameLength + 1, 0);
      SzArEx_GetFileNameUtf16(&db, i, name.data());
      size_t offset = 0, processed = 0;
      res = SzArEx_Extract(&db, &stream.vt, i, &blockIndex, &outBuffer, &outBufferSize, &offset, &processed,
                           &alloc.vt, &alloc.vt);
      if (res != SZ_OK) {
        result = ResultOf(res, alloc);
        break;
      }
      total += processed;
      if (total > unpackLimit) {
        result = SevenZipResult::kTooLarge;
        break;
      }
      SevenZipMember m;
      for (size_t k = 0; k + 1 < nameLength && name[k]; ++k) m.name.push_back(static_cast<char16_t>(name[k]));
      m.bytes.assign(reinterpret_cast<const char*>(outBuffer) + offset, processed);
      members->push_back(std::move(m));
    }
    // Reached after a break too; the buffer is still null when nothing was extracted.
    alloc.vt.Free(&alloc.vt, outBuffer);
  }
  SzArEx_Free(&db, &alloc.vt);
  if (result != SevenZipResult::kOk) members->clear();
  return result;
}

}  // namespace dlg
