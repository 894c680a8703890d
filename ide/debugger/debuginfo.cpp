/*
 * Turns a program file's bytes into line, variable and function records, joins them with what the
 * .zdb reader supplied, and answers lookups between source lines and code addresses. LinkRecords
 * joins the two sides by pairs of file index and number, so it has to run after both have been
 * read; Relocate shifts the addresses and links again. The lookup tables are built by the first
 * query that finds indexed_ false, and they point into the record lists. Code that changes line
 * records, ranges or file names must therefore clear indexed_ before the next query.
 */
#include "ide/debugger/debuginfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <unordered_map>

#include "ide/framework/documents.h"
#include "port/port.h"
#include "zmount/objwriter/zdebug_format.h"

namespace zdbg {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  // The top byte is made unsigned before the shift because 0x80 or more moved up 24 bits does not
  // fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t kScnMemExecute = 0x20000000;

}  // namespace

int64_t CVariableRecord::GetElementCount() const {
  // Starts at 1, so a variable without dimensions counts as one element; dims of 3 and 4 give 12.
  int64_t n = 1;
  for (int32_t d : dims) n *= d;
  return n;
}

CVariableRecord* CVarList::AddVariable(int32_t typeFileIndex, int32_t typeNumber, std::u16string typeName,
                                       std::u16string name, uint32_t address,
                                       const std::vector<int32_t>& dims) {
  auto* v = new CVariableRecord;
  v->typeFileIndex = typeFileIndex;
  v->typeNumber = typeNumber;
  v->typeName = std::move(typeName);
  v->name = std::move(name);
  v->address = address;
  v->dims = dims;
  return Add(v);
}

void CTypeRecord::SetKind(int32_t k) {
  kind = k;
  // A repeated call keeps the list and the members already in it.
  if ((k == 2 || k == 3) && !members) members = new CVarList;
}

bool ParsePe32(const uint8_t* data, size_t size, PeImageFacts& facts) {
  facts = PeImageFacts();
  if (size < 0x40 || Le16(data) != 0x5A4D) return false;
  uint32_t pe = Le32(data + 0x3C);
  // Testing pe > size first keeps the subtraction from wrapping. The 24 bytes are the signature
  // and the 20-byte file header read below.
  if (pe > size || size - pe < 24) return false;
  if (std::memcmp(data + pe, "PE\0\0", 4) != 0) return false;
  const uint8_t* fh = data + pe + 4;
  if (Le16(fh) != 0x14C) return false;  // i386
  uint16_t sectionCount = Le16(fh + 2);
  uint16_t optSize = Le16(fh + 16);
  size_t opt = pe + 24;
  if (optSize < 96 || opt + optSize > size) return false;
  if (Le16(data + opt) != 0x10B) return false;  // PE32
  facts.imageBase = Le32(data + opt + 28);
  size_t sh = opt + optSize;
  // Dividing the bytes left by the 40-byte entry size keeps the loop inside the file: 100 bytes
  // left hold two entries, so a count of 3 is refused.
  if (sh > size || (size - sh) / 40 < sectionCount) return false;
  for (uint16_t i = 0; i < sectionCount; ++i, sh += 40) {
    PeImageFacts::Section s;
    const char* name = reinterpret_cast<const char*>(data + sh);
    // A name that fills all 8 bytes has no terminator, hence the bounded length.
    s.name.assign(name, strnlen(name, 8));
    s.virtualSize = Le32(data + sh + 8);
    s.virtualAddress = Le32(data + sh + 12);
    s.rawSize = Le32(data + sh + 16);
    s.rawPointer = Le32(data + sh + 20);
    s.characteristics = Le32(data + sh + 36);
    facts.sections.push_back(std::move(s));
  }
  return true;
}

bool CDebugDataItemLine::ReadDebugSection(std::u16string_view programPath) {
  std::string bytes;
  if (!port::ReadWholeFile(programPath, bytes)) return false;
  return ReadDebugSectionBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool CDebugDataItemLine::ReadDebugSectionBytes(const uint8_t* data, size_t size) {
  PeImageFacts facts;
  // A refused file leaves the model as it was, since the clearing starts only below.
  if (!ParsePe32(data, size, facts)) return false;
  fileNames.clear();
  RemoveAll();
  blockDigests.clear();
  indexed_ = false;
  imageBase = facts.imageBase;
  bool found = false;
  for (const PeImageFacts::Section& s : facts.sections) {
    // The flag is tested before the names, and of several executable sections the last in the
    // table sets the code range.
    if (s.characteristics & kScnMemExecute) {
      codeAddress = facts.imageBase + s.virtualAddress;
      codeSize = s.rawSize;
    } else if (s.name == ".data") {
      dataAddress = facts.imageBase + s.virtualAddress;
      dataSize = s.rawSize;
    } else if (s.name == ".zdebug") {
      found = true;
      // Only the part of the raw data that lies inside the file is walked.
      if (s.rawPointer < size) {
        size_t n = s.rawSize;
        if (n > size - s.rawPointer) n = size - s.rawPointer;
        WalkDebugRecords(data + s.rawPointer, n);
      }
    }
  }
  return found;
}

bool CDebugDataItemLine::WalkDebugRecords(const uint8_t* data, size_t size) {
  using namespace zobj;
  indexed_ = false;
  size_t pos = 0;
  while (pos < size) {
    if (size - pos < kDebugBlockHeaderSize) return false;
    if (data[pos] != kDebugBlockMagic[0] || data[pos + 1] != kDebugBlockMagic[1]) {
      // Zero bytes of file alignment end the walk without damage.
      for (size_t i = pos; i < size; ++i)
        if (data[i]) return false;
      return true;
    }
    uint32_t count = Le32(data + pos + 2);
    pos += kDebugBlockHeaderSize;
    DebugBlockDigest digest;
    // The digest of a block cut short by damage is kept as far as it got.
    struct Keep {
      std::vector<uint64_t>& list;
      DebugBlockDigest& d;
      // Runs on every way out of the block, early returns included, so blockDigests gains one
      // entry for each block header read. It is declared after digest and so destroyed before it,
      // while the reference still holds.
      ~Keep() { list.push_back(d.Value()); }
    } keep{blockDigests, digest};
    for (uint32_t i = 0; i < count; ++i) {
      if (size - pos < 2) return false;
      const uint8_t* r = data + pos;
      uint16_t kind = Le16(r);
      uint32_t recordSize = DebugRecordSize(kind);
      if (recordSize == 0) {
        pos += 2;  // an unknown kind: only its kind is consumed
        continue;
      }
      if (size - pos < recordSize) return false;  // the block runs past the section
      if (kind == kDebugLine) {
        digest.Line(Le16(r + 2), Le32(r + 4), Le32(r + 8));
        auto* l = new CLineRecord{Le16(r + 2), static_cast<int32_t>(Le32(r + 4) - 1u), Le32(r + 8)};
        if (!Add(l)) return false;
      } else if (kind == kDebugVariable) {
        digest.Variable(Le16(r + 2), Le32(r + 4));
        if (!varAddresses.Add(new CVarAddressRecord{Le16(r + 2), Le32(r + 4), Le32(r + 8)})) return false;
      } else {
        digest.Function(Le16(r + 2), Le32(r + 4), Le32(r + 8), Le32(r + 12));
        if (!functionRanges.Add(new CFunctionRangeRecord{Le16(r + 2), Le32(r + 4), Le32(r + 8), Le32(r + 12)}))
          return false;
      }
      pos += recordSize;
    }
  }
  return true;
}

bool CDebugDataItemLine::ReadDebugDataFile(std::u16string_view path, bool* tooDeep) {
  bool lossy = false;
  std::string ansi = port::ToSystemCodePage(path, &lossy);
  // Up to 259 bytes pass, which leaves room for a terminator within 260. On this return tooDeep is
  // not written.
  if (lossy || ansi.size() >= 260) return false;  // no bounded copy of it names the file
  return ReadDebugDataXml(ansi.c_str(), *this, tooDeep);
}

namespace {

// Lookup keys: the two numbers that name a record, side by side.
uint64_t PairKey(uint32_t high, uint32_t low) { return static_cast<uint64_t>(high) << 32 | low; }

}  // namespace

// May be run again: type links are looked up afresh and become null without a match, while
// addresses and ranges without a match keep their earlier values. The links point at records owned
// by types, so changing that list calls for another run.
void CDebugDataItemLine::LinkRecords() {
  indexed_ = false;
  // Each lookup finds the first record of its key in list order: the maps
  // keep the first record of each key.
  std::unordered_map<uint64_t, const CTypeRecord*> typeByKey;
  typeByKey.reserve(static_cast<size_t>(types.GetCount()));
  types.ForEach([&](const CTypeRecord& t) {
    typeByKey.emplace(PairKey(static_cast<uint32_t>(t.fileIndex), static_cast<uint32_t>(t.number)), &t);
  });
  std::unordered_map<uint64_t, const CVarAddressRecord*> addressByKey;
  addressByKey.reserve(static_cast<size_t>(varAddresses.GetCount()));
  varAddresses.ForEach([&](const CVarAddressRecord& a) { addressByKey.emplace(PairKey(a.fileIndex, a.number), &a); });
  std::unordered_map<uint64_t, const CFunctionRangeRecord*> rangeByKey;
  rangeByKey.reserve(static_cast<size_t>(functionRanges.GetCount()));
  functionRanges.ForEach([&](const CFunctionRangeRecord& r) { rangeByKey.emplace(PairKey(r.fileIndex, r.number), &r); });

  auto findType = [&](int32_t file, int32_t number) -> const CTypeRecord* {
    auto it = typeByKey.find(PairKey(static_cast<uint32_t>(file), static_cast<uint32_t>(number)));
    return it == typeByKey.end() ? nullptr : it->second;
  };
  auto linkList = [&](CVarList& list) {
    list.ForEach([&](CVariableRecord& v) { v.type = findType(v.typeFileIndex, v.typeNumber); });
  };
  types.ForEach([&](CTypeRecord& t) {
    // The type map is complete by now, so a member may refer to a type later in the list or to the
    // one that contains it.
    if ((t.kind == 2 || t.kind == 3) && t.members) linkList(*t.members);
  });
  // Address and range records are matched on 16-bit file indexes.
  globals.ForEach([&](CVariableRecord& v) {
    v.type = findType(v.typeFileIndex, v.typeNumber);
    // The cast cuts the index to what a section record can hold: 0x10002 is looked up as 2.
    auto it = addressByKey.find(
        PairKey(static_cast<uint16_t>(v.addressFileIndex), static_cast<uint32_t>(v.varNumber)));
    if (it != addressByKey.end()) v.address = it->second->address;
  });
  functions.ForEach([&](CFunctionRecord& f) {
    auto it = rangeByKey.find(PairKey(static_cast<uint16_t>(f.fileIndex), static_cast<uint32_t>(f.number)));
    if (it != rangeByKey.end()) {
      f.start = it->second->start;
      f.end = it->second->end;
    }
    // Locals only get their types; their addresses are frame offsets that no section record
    // supplies.
    linkList(f.locals);
  });
}

bool CDebugDataItemLine::MatchesProgram() const {
  // Files written before the digests: nothing to compare.
  if (sourceDigests.empty()) return true;
  for (const std::string& d : sourceDigests)
    if (d.empty()) return true;
  // The check runs one way: a source digest that no block has is ignored, and a program without
  // blocks matches.
  for (uint64_t block : blockDigests)
    if (std::find(sourceDigests.begin(), sourceDigests.end(), zobj::DebugDigestText(block)) == sourceDigests.end())
      return false;
  return true;
}

// Additions wrap at 32 bits, so a move down works too: from 0x400000 to 0x300000 delta is
// 0xFFF00000. imageBase keeps the preferred base, and a second call moves everything again.
void CDebugDataItemLine::Relocate(uint32_t delta) {
  if (delta == 0) return;
  ForEach([&](CLineRecord& l) { l.address += delta; });
  varAddresses.ForEach([&](CVarAddressRecord& a) { a.address += delta; });
  functionRanges.ForEach([&](CFunctionRangeRecord& r) {
    r.start += delta;
    r.end += delta;
  });
  // Zero means that no such section was found, and it has to stay zero.
  if (codeAddress) codeAddress += delta;
  if (dataAddress) dataAddress += delta;
  indexed_ = false;
  // Globals and functions hold copies of the addresses, so linking again is what carries the move
  // over to them.
  LinkRecords();
}

int CDebugDataItemLine::FindFileIndex(std::u16string_view path) const {
  // The exact pass covers the whole list first, so an exact name late in the list beats another
  // spelling of the file earlier on.
  for (size_t i = 0; i < fileNames.size(); ++i)
    if (fileNames[i] == path) return static_cast<int>(i);
  // Another spelling of one of the files (letter case, "." and ".."
  // segments, separators) names it as the IDE's documents do.
  std::u16string wanted(path);
  for (size_t i = 0; i < fileNames.size(); ++i)
    if (zfw::SameFilePath(fileNames[i], wanted)) return static_cast<int>(i);
  return -1;
}

void CDebugDataItemLine::BuildIndex() const {
  if (indexed_) return;
  byAddress_.clear();
  ordered_.clear();
  byFile_.assign(fileNames.size(), {});
  ForEach([&](const CLineRecord& l) {
    byAddress_.emplace(l.address, &l);  // the first record of an address wins
    ordered_[l.address] = &l;  // the last record of an address wins
    // A record whose file index names no file can still be found by address, but not by path and
    // line.
    if (l.fileIndex < byFile_.size()) byFile_[l.fileIndex].emplace(l.line, &l);
  });
  BuildRangeIndex();
  indexed_ = true;
}

void CDebugDataItemLine::BuildRangeIndex() const {
  // A sweep over the ranges' ends (an end is inclusive: the range stops
  // holding addresses one past it) keeps the ranges holding the address
  // swept, by list order; each piece between two ends gets the first.
  std::vector<const CFunctionRangeRecord*> list;
  functionRanges.ForEach([&](const CFunctionRangeRecord& r) { list.push_back(&r); });
  struct Edge {
    uint64_t at;
    bool opens;
    size_t index;
  };
  std::vector<Edge> edges;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->start > list[i]->end) continue;  // holds no address
    edges.push_back({list[i]->start, true, i});
    // Widened to 64 bits so that a range ending at 0xFFFFFFFF closes at 0x100000000 instead of
    // wrapping to 0.
    edges.push_back({uint64_t{list[i]->end} + 1, false, i});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
  rangePieces_.clear();
  std::set<size_t> open;
  // With 0x20-0x2F first in the list and 0x10-0x4F second, the pieces start at 0x10 (second), 0x20
  // (first), 0x30 (second) and 0x50 (none).
  for (size_t e = 0; e < edges.size();) {
    uint64_t at = edges[e].at;
    // All edges at one address are applied before a piece is made, so their order after the sort
    // does not matter.
    for (; e < edges.size() && edges[e].at == at; ++e) {
      if (edges[e].opens)
        open.insert(edges[e].index);
      else
        open.erase(edges[e].index);
    }
    if (at > UINT32_MAX) break;
    // The set is ordered by list index, so its first element is the earliest listed range.
    const CFunctionRangeRecord* holder = open.empty() ? nullptr : list[*open.begin()];
    if (rangePieces_.empty() || rangePieces_.back().second != holder)
      rangePieces_.emplace_back(static_cast<uint32_t>(at), holder);
  }
  // Lets FindFunctionRange notice added or removed ranges; an edit that keeps the count shows only
  // if indexed_ is cleared.
  rangeCount_ = functionRanges.GetCount();
}

const CLineRecord* CDebugDataItemLine::FindLineRecord(std::u16string_view path, int32_t line,
                                                      bool exactOnly) const {
  int file = FindFileIndex(path);
  if (file < 0) return nullptr;
  BuildIndex();
  const auto& lines = byFile_[file];
  auto it = lines.find(line);
  if (it != lines.end()) return it->second;
  if (exactOnly || line == INT32_MAX) return nullptr;
  // The smallest line after it; of several records, the first in list order.
  it = lines.upper_bound(line);
  return it == lines.end() ? nullptr : it->second;
}

const CLineRecord* CDebugDataItemLine::FindLineByAddress(uint32_t address) const {
  BuildIndex();
  auto it = byAddress_.find(address);
  return it == byAddress_.end() ? nullptr : it->second;
}

const CLineRecord* CDebugDataItemLine::FindStopLine(uint32_t address) const {
  BuildIndex();
  auto it = ordered_.find(address);
  return it != ordered_.end() ? it->second : FindLineContaining(address);
}

const CLineRecord* CDebugDataItemLine::FindLineContaining(uint32_t address) const {
  const CFunctionRangeRecord* fn = FindFunctionRange(address);
  if (!fn) return nullptr;
  BuildIndex();
  auto it = ordered_.upper_bound(address);
  if (it == ordered_.begin()) return nullptr;
  --it;
  // The nearest line start may belong to the function before: for a function starting at 0x401100,
  // one at 0x4010F8 is rejected.
  return it->first >= fn->start ? it->second : nullptr;
}

const CFunctionRangeRecord* CDebugDataItemLine::FindFunctionRange(uint32_t address) const {
  // The first range in list order that holds the address, from the table
  // of pieces: a stack walk asks for every slot of the stack.
  if (rangeCount_ != functionRanges.GetCount()) indexed_ = false;
  BuildIndex();
  // Finds the first piece starting past the address; the one before it holds the answer. With
  // pieces at 0x10, 0x20 and 0x30, address 0x25 stops at 0x30 and steps back to 0x20.
  auto it = std::upper_bound(rangePieces_.begin(), rangePieces_.end(), address,
                             [](uint32_t a, const std::pair<uint32_t, const CFunctionRangeRecord*>& p) {
                               return a < p.first;
                             });
  return it == rangePieces_.begin() ? nullptr : std::prev(it)->second;
}

}  // namespace zdbg
