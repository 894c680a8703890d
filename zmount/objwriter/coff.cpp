/*
 * Turns an object-file model into the bytes of a 32-bit x86 COFF object and builds the debug
 * section that goes into one. One layout routine does the work in a single forward pass: it checks
 * the model, numbers the symbols, appends raw data and relocation tables, then the symbol and
 * string tables, and fills in the headers last, when the offsets are known. SerializeObject takes
 * the full image from it, while WriteObject has it leave out pieced section data and streams those
 * from their own memory between the other bytes. The debug section is an ordinary section with
 * relocations, to be added to the model before serialising.
 */
#include "zmount/objwriter/coff.h"

#include <cassert>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "port/port.h"
#include "zmount/objwriter/zdebug_format.h"

namespace zobj {
namespace {

// Grows a byte string in little-endian order whatever the host's order, since values are split by
// shifts. Its size doubles as the offset of the next byte, which the layout code relies on.
class Buffer {
 public:
  void U8(uint8_t v) { b_.push_back(v); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), s, s + n);
  }
  void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// On-disk record sizes, unpadded. Auxiliary symbol records have the same 18 bytes as symbols, so a
// symbol index times 18 gives a place in the table.
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr size_t kRelocationSize = 10;

// Serialize rejects relocations on other kinds, so a zero count and a zero table pointer for those
// lose nothing.
bool HasRelocationTable(int kind) { return kind == kSectionCode || kind == kSectionDebug; }

// A section of more than 65535 relocations carries the extended count: the
// header's count field holds 0xFFFF, the section is flagged
// IMAGE_SCN_LNK_NRELOC_OVFL and a first table entry, not itself a
// relocation, holds the true number of entries (itself included) in its
// address field.
constexpr uint32_t kRelocationOverflowFlag = 0x01000000;
// IMAGE_SCN_LNK_COMDAT.
constexpr uint32_t kComdatFlag = 0x1000;
// Exactly 65535 relocations still fit the plain field and carry no flag; 65536 switch to the
// extended form, whose first entry then holds 65537.
bool HasExtendedCount(const Section& s) { return s.relocations.size() > 0xFFFF; }
uint16_t RelocationCountField(const Section& s) {
  if (!HasRelocationTable(s.kind)) return 0;
  return HasExtendedCount(s) ? 0xFFFF : static_cast<uint16_t>(s.relocations.size());
}

// Short names (at most 8 bytes, all below 0x80) stand in the entry; others
// go to the string table.
void PutName(Buffer& out, const std::string& name, std::string& strings) {
  // The string table's offsets count its own leading 4-byte size, which is not part of `strings`.
  // The first long name therefore gets offset 4, and a 10-byte one is followed by offset 15, its
  // NUL included.
  bool shortName = name.size() <= 8;
  for (unsigned char c : name)
    if (c >= 0x80) shortName = false;
  if (name.empty()) {
    out.Zeros(8);
  } else if (shortName) {
    out.Bytes(name.data(), name.size());
    out.Zeros(8 - name.size());
  } else {
    // Four zero bytes in place of a name's first characters mark the next four as a string table
    // offset.
    out.U32(0);
    out.U32(static_cast<uint32_t>(4 + strings.size()));
    strings += name;
    strings += '\0';
  }
}

}  // namespace

// These bits are also part of the values in SectionCharacteristics, so a change of alignment must
// be made in both: 0x300000 is 4-byte alignment, 0x100000 is 1-byte.
uint32_t SectionAlignmentFlag(int kind) {
  switch (kind) {
    case kSectionDrectve: return 0;
    case kSectionDebug: return 0x100000;
    default: return 0x300000;
  }
}

uint32_t SectionCharacteristics(int kind) {
  switch (kind) {
    case kSectionCode: return 0x60300020;
    case kSectionData: return 0xC0300040;
    case kSectionConst: return 0x40300040;
    case kSectionBss: return 0xC0300080;
    case kSectionDrectve: return 0xA00;
    case kSectionDebug: return 0x42100040;
    default: return 0xC0300040;
  }
}

namespace {

// A pieced section's raw data left out of the serialised bytes: it belongs
// before the byte at `at`.
struct Splice {
  // An offset into the serialised bytes, not into the file: the data of earlier splices is not
  // counted in it.
  size_t at;
  const Section* section;
};

// Pieces must ascend without overlap and end within piecedSize; gaps are allowed and read as
// zeros. Sums are made in 64 bits so that an offset near 4 GiB cannot wrap past the check. A null
// pointer is accepted for an empty piece.
bool PiecesInOrder(const Section& s) {
  uint64_t end = 0;
  for (const DataPiece& p : s.pieces) {
    if (p.offset < end || uint64_t{p.offset} + p.size > s.piecedSize || (p.size && !p.bytes)) return false;
    end = uint64_t{p.offset} + p.size;
  }
  return true;
}

// Not meant for uninitialised sections, whose size is in bssSize; callers test for that kind
// first.
uint32_t RawDataSize(const Section& s) {
  return s.pieced ? s.piecedSize : static_cast<uint32_t>(s.data.size());
}

// Lays the object out as SerializeObject says. With `splices`, the raw data
// of pieced sections is not put in the bytes but recorded there (the file
// offsets count it all the same); without, it is laid in.
SerializeResult Serialize(const ObjectFile& object, uint32_t timeDateStamp, std::vector<Splice>* splices) {
  SerializeResult r;
  const size_t sectionCount = object.sections.size();
  // Section numbers are 16-bit and signed in symbol entries, with negative values reserved (the
  // .file symbol below uses -2), so 0x7FFF is the highest usable one.
  if (sectionCount > 0x7FFF) {
    r.error = "too many sections";
    return r;
  }
  for (const Section& s : object.sections) {
    // The extended count stores the number of relocations plus one in 32 bits, which would wrap to
    // 0 at this size.
    if (s.relocations.size() >= 0xFFFFFFFFu) {
      r.error = "section " + s.name + " has too many relocations";
      return r;
    }
    if (!s.relocations.empty() && !HasRelocationTable(s.kind)) {
      r.error = "section " + s.name + " cannot carry relocations";
      return r;
    }
    // Both ways of laying in the pieces trust this check: the copy for staying inside the section,
    // WritePieces for gaps that do not go negative.
    if (s.pieced && !PiecesInOrder(s)) {
      r.error = "section " + s.name + " has data pieces out of order";
      return r;
    }
  }

  // Symbol indexes first: relocations need them.
  uint32_t fileAux = object.sourceFileName.empty()
                         ? 0
                         : static_cast<uint32_t>((object.sourceFileName.size() + kSymbolSize - 1) / kSymbolSize);
  // The numbering must match the order of writing below: file name, sections, program symbols. A
  // 20-byte source name needs two auxiliary records, so the first section symbol gets index 3.
  uint32_t next = object.sourceFileName.empty() ? 0 : 1 + fileAux;
  // Two per section: the symbol and its auxiliary section definition.
  for (size_t i = 0; i < sectionCount; ++i, next += 2) r.sectionSymbolIndex.push_back(next);
  for (const Symbol& sym : object.symbols) {
    r.programSymbolIndex.push_back(next++);
    // A fallback must be an existing symbol that is not itself weak, so chains are refused. It may
    // come later in the list, since its index is read after this loop has numbered all symbols.
    if (sym.weakFallback >= 0) {
      if (static_cast<size_t>(sym.weakFallback) >= object.symbols.size() ||
          object.symbols[static_cast<size_t>(sym.weakFallback)].weakFallback >= 0) {
        r.error = "weak external " + sym.name + " has no fallback symbol";
        return r;
      }
      ++next;  // its auxiliary record
    }
  }
  // Counts auxiliary records too, as the file header's field requires.
  const uint32_t symbolCount = next;

  auto resolve = [&](const SymbolRef& t, uint32_t* index) {
    if (t.isSection) {
      if (t.index >= sectionCount) return false;
      *index = r.sectionSymbolIndex[t.index];
    } else {
      if (t.index >= object.symbols.size()) return false;
      *index = r.programSymbolIndex[t.index];
    }
    return true;
  };

  Buffer out;
  // The file's size but for the string table, so that the buffer does not
  // grow (and copy) its way up to the size of the code.
  size_t estimate = kFileHeaderSize + (kSectionHeaderSize + 2 * kSymbolSize) * sectionCount +
                    kSymbolSize * (2 * object.symbols.size() + 1 + fileAux) + 4;
  // The extra relocation per section leaves room for the extended count entry.
  for (const Section& s : object.sections)
    estimate += (s.kind == kSectionBss || (s.pieced && splices) ? 0 : RawDataSize(s)) +
                kRelocationSize * (s.relocations.size() + 1);
  out.bytes().reserve(estimate);
  // Room for the headers, overwritten at the end once the pointers they hold are known.
  out.Zeros(kFileHeaderSize + kSectionHeaderSize * sectionCount);
  // Bytes left out for splices: a file offset is out.size() + left.
  size_t left = 0;
  // Zero-initialised, and zero is what the headers need where nothing is stored: no raw data
  // pointer for uninitialised sections, no table pointer for kinds without relocations.
  std::vector<uint32_t> rawSize(sectionCount), rawPtr(sectionCount), relPtr(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    if (s.kind == kSectionBss) {
      rawSize[i] = s.bssSize;
    } else {
      rawSize[i] = RawDataSize(s);
      // A section without data gets a null pointer, not the offset where its data would have been.
      rawPtr[i] = rawSize[i] ? static_cast<uint32_t>(out.size() + left) : 0;
      if (!s.pieced) {
        out.Bytes(s.data.data(), s.data.size());
      } else if (splices) {
        // With 100 bytes in the buffer and a 50-byte pieced section, the splice is at 100 and
        // `left` becomes 50, so whatever is appended next has file offset 150.
        splices->push_back({out.size(), &s});
        left += s.piecedSize;
      } else {
        size_t start = out.size();
        // Zeros first, so that the gaps between pieces are defined.
        out.Zeros(s.piecedSize);
        for (const DataPiece& p : s.pieces)
          if (p.size) std::memcpy(out.bytes().data() + start + p.offset, p.bytes, p.size);
      }
    }
    if (HasRelocationTable(s.kind)) {
      relPtr[i] = static_cast<uint32_t>(out.size() + left);
      if (HasExtendedCount(s)) {
        // The remaining fields of this counting entry are zero; the real relocations follow it.
        out.U32(static_cast<uint32_t>(s.relocations.size() + 1));
        out.U32(0);
        out.U16(0);
      }
      for (const Relocation& rel : s.relocations) {
        uint32_t index;
        if (!resolve(rel.target, &index)) {
          r.error = "relocation in section " + s.name + " points at no symbol";
          return r;
        }
        out.U32(rel.offset);
        out.U32(index);
        out.U16(rel.type);
      }
    }
  }
  const uint32_t symbolTable = static_cast<uint32_t>(out.size() + left);
  std::string strings;
  if (!object.sourceFileName.empty()) {
    out.Bytes(".file\0\0\0", 8);
    out.U32(0);
    // Section number -2 marks a debugging symbol that belongs to no section.
    out.U16(static_cast<uint16_t>(-2));
    out.U16(0);
    out.U8(kClassFile);
    out.U8(static_cast<uint8_t>(fileAux));
    std::string padded = object.sourceFileName;
    // The name fills whole auxiliary records, padded with NULs; a length that is a multiple of 18
    // has no terminator.
    padded.resize(fileAux * kSymbolSize, '\0');
    out.Bytes(padded.data(), padded.size());
  }
  // Section names longer than the header's 8 bytes stand in the string
  // table, the header naming them "/offset"; the section's symbol shares the
  // entry.
  std::vector<uint32_t> longName(sectionCount, 0);
  // Done before any symbol name is written, so that header and symbol can share an offset. Zero
  // can stand for "short name" because real offsets start at 4.
  for (size_t i = 0; i < sectionCount; ++i) {
    if (object.sections[i].name.size() <= 8) continue;
    longName[i] = static_cast<uint32_t>(4 + strings.size());
    strings += object.sections[i].name;
    strings += '\0';
  }
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    if (longName[i]) {
      out.U32(0);
      out.U32(longName[i]);
    } else {
      PutName(out, s.name, strings);
    }
    out.U32(0);
    // Section numbers count from 1; 0 means undefined in COFF.
    out.U16(static_cast<uint16_t>(i + 1));
    out.U16(0);
    out.U8(kClassStatic);
    out.U8(1);
    // Auxiliary section definition.
    out.U32(rawSize[i]);
    out.U16(RelocationCountField(s));
    out.U16(0);
    out.U32(0);
    out.U16(0);
    // Zero means the section is no COMDAT; the header loop sets the COMDAT flag from the same
    // field, so the two agree.
    out.U8(s.comdatSelection);
    out.Zeros(3);
  }
  for (const Symbol& sym : object.symbols) {
    PutName(out, sym.name, strings);
    out.U32(sym.value);
    out.U16(static_cast<uint16_t>(sym.section));
    out.U16(sym.type);
    if (sym.weakFallback < 0) {
      out.U8(sym.storageClass);
      out.U8(0);
      continue;
    }
    // The model's storage class is ignored for a weak external. The record that follows is 4 + 4 +
    // 10 bytes, the 18 of a symbol entry.
    out.U8(kClassWeakExternal);
    out.U8(1);
    // Auxiliary weak-external record: the fallback's index, what to search.
    out.U32(r.programSymbolIndex[static_cast<size_t>(sym.weakFallback)]);
    out.U32(kWeakSearchLibrary);
    out.Zeros(10);
  }
  // The size includes these four bytes, so an object without long names still ends in a table of
  // size 4.
  out.U32(static_cast<uint32_t>(4 + strings.size()));
  out.Bytes(strings.data(), strings.size());

  // Headers.
  Buffer header;
  // The machine type for 32-bit x86.
  header.U16(0x014C);
  header.U16(static_cast<uint16_t>(sectionCount));
  header.U32(timeDateStamp);
  header.U32(symbolTable);
  header.U32(symbolCount);
  header.U16(0);
  header.U16(0);
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    char name[9] = {};
    // A slash and seven digits fill the 8-byte field, so offset 9999999 is the last decimal one.
    // The ninth byte of `name` is there for snprintf's terminator and is not written out.
    if (longName[i] > 9999999) {
      // Beyond seven decimal digits: "//" and six base-64 digits.
      static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      name[0] = name[1] = '/';
      // Most significant digit first; six digits of 6 bits cover 36 bits, more than the 32-bit
      // offset needs.
      for (int k = 0; k < 6; ++k) name[2 + k] = kDigits[(longName[i] >> (6 * (5 - k))) & 63];
    } else if (longName[i]) {
      std::snprintf(name, sizeof name, "/%u", static_cast<unsigned>(longName[i]));
    } else {
      // A zero longName implies at most 8 bytes, so the copy fits.
      std::memcpy(name, s.name.data(), s.name.size());
    }
    header.Bytes(name, 8);
    header.U32(0);
    header.U32(0);
    header.U32(rawSize[i]);
    header.U32(rawPtr[i]);
    header.U32(relPtr[i]);
    header.U32(0);
    header.U16(RelocationCountField(s));
    header.U16(0);
    header.U32(SectionCharacteristics(s.kind) | (HasExtendedCount(s) ? kRelocationOverflowFlag : 0) |
               (s.comdatSelection ? kComdatFlag : 0));
  }
  // The header block is exactly as long as the room reserved at the start: 20 bytes plus 40 per
  // section.
  std::memcpy(out.bytes().data(), header.bytes().data(), header.size());
  r.bytes = std::move(out.bytes());
  r.ok = true;
  return r;
}

// Writes a pieced section's raw data: zeros with the pieces laid in.
bool WritePieces(std::FILE* f, const Section& s) {
  // Gaps are written in blocks of up to 64 KiB from this one array, so a large sparse section
  // needs no buffer of its size.
  static const uint8_t kZeros[65536] = {};
  auto zeros = [&](uint64_t n) {
    while (n > 0) {
      size_t k = n < sizeof kZeros ? static_cast<size_t>(n) : sizeof kZeros;
      if (std::fwrite(kZeros, 1, k, f) != k) return false;
      n -= k;
    }
    return true;
  };
  uint64_t at = 0;
  for (const DataPiece& p : s.pieces) {
    // The subtraction is unsigned and relies on the order that Serialize has already checked.
    if (!zeros(p.offset - at)) return false;
    if (p.size && std::fwrite(p.bytes, 1, p.size, f) != p.size) return false;
    at = uint64_t{p.offset} + p.size;
  }
  // Fills up to the declared size; a section without pieces is written here entirely as zeros.
  return zeros(s.piecedSize - at);
}

}  // namespace

SerializeResult SerializeObject(const ObjectFile& object, uint32_t timeDateStamp) {
  return Serialize(object, timeDateStamp, nullptr);
}

bool WriteObject(const ObjectFile& object, const std::string& path, std::string* error,
                 SerializeResult* layout) {
  // Pieced data go to the file from where they are, between the serialised
  // bytes, rather than through one more copy of the whole file.
  std::vector<Splice> splices;
  // The current time goes into the header, so two writes of the same model can differ;
  // SerializeObject lets the caller fix the stamp.
  SerializeResult r = Serialize(object, static_cast<uint32_t>(std::time(nullptr)), &splices);
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  std::u16string wpath = port::FromSystemCodePage(path);
  std::FILE* f = port::OpenFile(wpath, "wb");
  bool ok = f != nullptr;
  size_t at = 0;
  // Writes the bytes up to the splice, then the section's data. Pieced sections in a row without
  // relocation tables share the same `at`; the write between them is then of zero bytes and still
  // counts as success.
  for (const Splice& sp : splices) {
    if (!ok) break;
    ok = std::fwrite(r.bytes.data() + at, 1, sp.at - at, f) == sp.at - at && WritePieces(f, *sp.section);
    at = sp.at;
  }
  if (ok) ok = std::fwrite(r.bytes.data() + at, 1, r.bytes.size() - at, f) == r.bytes.size() - at;
  // The close comes first in the condition so that it happens even after a failed write; its own
  // result matters because buffered data may fail to reach the disk only then.
  if (f) ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    // Removes a partial file, but just when the open succeeded; otherwise there is nothing of ours
    // to delete.
    if (f) std::remove(port::NativePath(wpath).c_str());
    if (error) *error = std::string(kCannotWrite) + path;
    return false;
  }
  // Handed over on success alone. Its bytes lack the pieced sections' data, so they are not the
  // file's image; the symbol indexes are complete.
  if (layout) *layout = std::move(r);
  return true;
}

Section BuildDebugSection(const std::vector<DebugRecord>& records, uint32_t codeSection,
                          uint32_t dataSection) {
  Section s;
  s.name = ".zdebug";
  s.kind = kSectionDebug;
  Buffer b;
  b.U8(kDebugBlockMagic[0]);
  b.U8(kDebugBlockMagic[1]);
  b.U32(static_cast<uint32_t>(records.size()));
  for (const DebugRecord& rec : records) {
    // The record's offset in the section, the base for its relocations. The block header takes 6
    // bytes, so the first record starts at 6.
    uint32_t r = static_cast<uint32_t>(b.size());
    switch (rec.kind) {
      case kDebugLine:
      case kDebugVariable:
        b.U16(rec.kind);
        b.U16(static_cast<uint16_t>(rec.fileIndex));
        b.U32(rec.value);
        b.U32(rec.start);
        // The stored start is relative to a section; the relocation makes the linker add that
        // section's address. Lines refer to the code section, variables to their own section or,
        // when that is negative, to dataSection.
        s.relocations.push_back({r + kDebugAddressOffset,
                                 SymbolRef::Section(rec.kind == kDebugLine ? codeSection
                                                    : rec.section >= 0 ? static_cast<uint32_t>(rec.section)
                                                                       : dataSection),
                                 kRelDir32});
        break;
      case kDebugFunction:
        b.U16(rec.kind);
        b.U16(static_cast<uint16_t>(rec.fileIndex));
        b.U32(rec.value);
        b.U32(rec.start);
        b.U32(rec.end);
        // Start and end are both code addresses, so each needs its own relocation. The offset
        // constants must match the order of the writes above: start is 8 bytes into the record,
        // end 12.
        s.relocations.push_back({r + kDebugAddressOffset, SymbolRef::Section(codeSection), kRelDir32});
        s.relocations.push_back({r + kDebugEndOffset, SymbolRef::Section(codeSection), kRelDir32});
        break;
      default:
        break;  // other node kinds write nothing
    }
    if (rec.kind == kDebugLine || rec.kind == kDebugVariable || rec.kind == kDebugFunction)
      assert(b.size() - r == DebugRecordSize(rec.kind));
  }
  s.data = std::move(b.bytes());
  return s;
}

}  // namespace zobj
