#include "zmount/objwriter/coff.h"

#include <cassert>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "port/port.h"
#include "zmount/objwriter/zdebug_format.h"

namespace zobj {
namespace {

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

constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr size_t kRelocationSize = 10;

bool HasRelocationTable(int kind) { return kind == kSectionCode || kind == kSectionDebug; }

// A section of more than 65535 relocations carries the extended count: the
// header's count field holds 0xFFFF, the section is flagged
// IMAGE_SCN_LNK_NRELOC_OVFL and a first table entry, not itself a
// relocation, holds the true number of entries (itself included) in its
// address field.
constexpr uint32_t kRelocationOverflowFlag = 0x01000000;
bool HasExtendedCount(const Section& s) { return s.relocations.size() > 0xFFFF; }
uint16_t RelocationCountField(const Section& s) {
  if (!HasRelocationTable(s.kind)) return 0;
  return HasExtendedCount(s) ? 0xFFFF : static_cast<uint16_t>(s.relocations.size());
}

// Short names (at most 8 bytes, all below 0x80) stand in the entry; others
// go to the string table.
void PutName(Buffer& out, const std::string& name, std::string& strings) {
  bool shortName = name.size() <= 8;
  for (unsigned char c : name)
    if (c >= 0x80) shortName = false;
  if (name.empty()) {
    out.Zeros(8);
  } else if (shortName) {
    out.Bytes(name.data(), name.size());
    out.Zeros(8 - name.size());
  } else {
    out.U32(0);
    out.U32(static_cast<uint32_t>(4 + strings.size()));
    strings += name;
    strings += '\0';
  }
}

}  // namespace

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

SerializeResult SerializeObject(const ObjectFile& object, uint32_t timeDateStamp) {
  SerializeResult r;
  const size_t sectionCount = object.sections.size();
  if (sectionCount > 0x7FFF) {
    r.error = "too many sections";
    return r;
  }
  for (const Section& s : object.sections) {
    if (s.relocations.size() >= 0xFFFFFFFFu) {
      r.error = "section " + s.name + " has too many relocations";
      return r;
    }
    if (!s.relocations.empty() && !HasRelocationTable(s.kind)) {
      r.error = "section " + s.name + " cannot carry relocations";
      return r;
    }
  }

  // Symbol indexes first: relocations need them.
  uint32_t fileAux = object.sourceFileName.empty()
                         ? 0
                         : static_cast<uint32_t>((object.sourceFileName.size() + kSymbolSize - 1) / kSymbolSize);
  uint32_t next = object.sourceFileName.empty() ? 0 : 1 + fileAux;
  for (size_t i = 0; i < sectionCount; ++i, next += 2) r.sectionSymbolIndex.push_back(next);
  for (size_t i = 0; i < object.symbols.size(); ++i) r.programSymbolIndex.push_back(next++);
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
                    kSymbolSize * (object.symbols.size() + 1 + fileAux) + 4;
  for (const Section& s : object.sections)
    estimate += (s.kind == kSectionBss ? 0 : s.data.size()) + kRelocationSize * (s.relocations.size() + 1);
  out.bytes().reserve(estimate);
  out.Zeros(kFileHeaderSize + kSectionHeaderSize * sectionCount);
  std::vector<uint32_t> rawSize(sectionCount), rawPtr(sectionCount), relPtr(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    if (s.kind == kSectionBss) {
      rawSize[i] = s.bssSize;
    } else {
      rawSize[i] = static_cast<uint32_t>(s.data.size());
      rawPtr[i] = rawSize[i] ? static_cast<uint32_t>(out.size()) : 0;
      out.Bytes(s.data.data(), s.data.size());
    }
    if (HasRelocationTable(s.kind)) {
      relPtr[i] = static_cast<uint32_t>(out.size());
      if (HasExtendedCount(s)) {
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
  const uint32_t symbolTable = static_cast<uint32_t>(out.size());
  std::string strings;
  if (!object.sourceFileName.empty()) {
    out.Bytes(".file\0\0\0", 8);
    out.U32(0);
    out.U16(static_cast<uint16_t>(-2));
    out.U16(0);
    out.U8(kClassFile);
    out.U8(static_cast<uint8_t>(fileAux));
    std::string padded = object.sourceFileName;
    padded.resize(fileAux * kSymbolSize, '\0');
    out.Bytes(padded.data(), padded.size());
  }
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    PutName(out, s.name, strings);
    out.U32(0);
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
    out.U8(0);
    out.Zeros(3);
  }
  for (const Symbol& sym : object.symbols) {
    PutName(out, sym.name, strings);
    out.U32(sym.value);
    out.U16(static_cast<uint16_t>(sym.section));
    out.U16(sym.type);
    out.U8(sym.storageClass);
    out.U8(0);
  }
  out.U32(static_cast<uint32_t>(4 + strings.size()));
  out.Bytes(strings.data(), strings.size());

  // Headers.
  Buffer header;
  header.U16(0x014C);
  header.U16(static_cast<uint16_t>(sectionCount));
  header.U32(timeDateStamp);
  header.U32(symbolTable);
  header.U32(symbolCount);
  header.U16(0);
  header.U16(0);
  for (size_t i = 0; i < sectionCount; ++i) {
    const Section& s = object.sections[i];
    char name[8] = {};
    std::memcpy(name, s.name.data(), s.name.size() < 8 ? s.name.size() : 8);
    header.Bytes(name, 8);
    header.U32(0);
    header.U32(0);
    header.U32(rawSize[i]);
    header.U32(rawPtr[i]);
    header.U32(relPtr[i]);
    header.U32(0);
    header.U16(RelocationCountField(s));
    header.U16(0);
    header.U32(SectionCharacteristics(s.kind) | (HasExtendedCount(s) ? kRelocationOverflowFlag : 0));
  }
  std::memcpy(out.bytes().data(), header.bytes().data(), header.size());
  r.bytes = std::move(out.bytes());
  r.ok = true;
  return r;
}

bool WriteObject(const ObjectFile& object, const std::string& path, std::string* error,
                 SerializeResult* layout) {
  SerializeResult r = SerializeObject(object, static_cast<uint32_t>(std::time(nullptr)));
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  std::u16string wpath = port::FromSystemCodePage(path);
  if (!port::WriteWholeFile(wpath, std::string_view(reinterpret_cast<const char*>(r.bytes.data()),
                                                     r.bytes.size()))) {
    std::remove(port::NativePath(wpath).c_str());
    if (error) *error = std::string(kCannotWrite) + path;
    return false;
  }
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
    uint32_t r = static_cast<uint32_t>(b.size());
    switch (rec.kind) {
      case kDebugLine:
      case kDebugVariable:
        b.U16(rec.kind);
        b.U16(static_cast<uint16_t>(rec.fileIndex));
        b.U32(rec.value);
        b.U32(rec.start);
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
