/*
 * Reads the resources of Portable Executable images into the document and writes the document's
 * resources into an image. Reading checks the headers, maps the resource directory to file bytes,
 * walks its three levels and creates a document resource from each item found. Writing first plans
 * against the source image, then writes unchanged prefix, directory, data and moved tail to a
 * staged file, and last seeks back to patch headers and directory. The layout step and the writer
 * share one static list of data entry offsets, and the document's entry list must be built before
 * either runs.
 */
#include "dlgsmith/model/peimage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/model/document.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// These helpers work byte by byte in little-endian order, so the pointer needs no alignment. They
// check no bounds: callers must have shown that the two or four bytes lie inside the buffer.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets inside the NT headers (from e_lfanew).
constexpr size_t kNumberOfSections = 6, kPointerToSymbolTable = 12, kSizeOfOptionalHeader = 20;
// The optional header follows the 4-byte signature and the 20-byte file header, hence 24. The
// constants built on it are offsets from the signature too, not from the optional header.
constexpr size_t kOptional = 24;
constexpr size_t kSizeOfInitializedData = kOptional + 8, kSectionAlignment = kOptional + 32,
                 kFileAlignment = kOptional + 36, kSizeOfImage = kOptional + 56, kSizeOfHeaders = kOptional + 60;
// 24 bytes up to the optional header plus its standard 32-bit size of 224; the section table of
// the built-in image starts here.
constexpr size_t kNtHeaders32 = 248;
constexpr uint32_t kDiscardable = 0x02000000;

struct Section {
  // The field in the file is 8 bytes and has no terminator when the name fills it. The ninth byte
  // stays zero, so the name can be compared as a C string.
  char name[9] = {};
  uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0, characteristics = 0;
};

Section ReadSection(const uint8_t* p) {
  Section s;
  std::memcpy(s.name, p, 8);
  s.virtualSize = Get32(p + 8);
  s.virtualAddress = Get32(p + 12);
  s.rawSize = Get32(p + 16);
  s.rawPointer = Get32(p + 20);
  s.characteristics = Get32(p + 36);
  return s;
}

// The header fields both the reader and the writer need, checked
// against the file's size.
struct Headers {
  size_t ntOffset = 0;
  bool pe32Plus = false;
  // Counted from the start of the file, as sectionTable is. Each directory takes 8 bytes, address
  // then size, so the resource directory, index 2, is at directories + 16.
  size_t directories = 0;  // offset of the data directories
  uint32_t directoryCount = 0;
  size_t sectionTable = 0;
  std::vector<Section> sections;
};

// Fills h from the top down, and each check makes the reads after it possible, so their order
// matters. On false, why holds the reason and h may be partly filled. On true, the section table
// and the counted directories lie wholly inside the file.
bool ReadHeaders(const uint8_t* p, size_t size, Headers& h, std::u16string& why) {
  if (size < 64 || p[0] != 'M' || p[1] != 'Z') {
    why = u"the file has no MZ header";
    return false;
  }
  uint32_t lfanew = Get32(p + 0x3C);
  // The offset is compared with the size before the subtraction, which would otherwise wrap
  // around. The 26 bytes cover signature, file header and the magic number of the optional header.
  if (lfanew > size || size - lfanew < 24 + 2 || std::memcmp(p + lfanew, "PE\0\0", 4) != 0) {
    why = u"the file has no PE header";
    return false;
  }
  h.ntOffset = lfanew;
  uint16_t sectionCount = Get16(p + lfanew + kNumberOfSections);
  uint16_t optionalSize = Get16(p + lfanew + kSizeOfOptionalHeader);
  if (size - lfanew - 24 < optionalSize) {
    why = u"the optional header does not fit in the file";
    return false;
  }
  const uint8_t* opt = p + lfanew + kOptional;
  if (optionalSize < 2) {
    why = u"the optional header is missing";
    return false;
  }
  uint16_t magic = Get16(opt);
  // Offset of the directory count within the optional header. It lies 16 bytes further on in the
  // 64-bit form, whose wider fields come before it.
  size_t countAt;
  if (magic == 0x10B) {
    countAt = 92;
  } else if (magic == 0x20B) {
    countAt = 108;
    h.pe32Plus = true;
  } else {
    why = u"the optional header has an unknown magic number";
    return false;
  }
  if (optionalSize < countAt + 4) {
    why = u"the optional header is too short";
    return false;
  }
  uint32_t count = Get32(opt + countAt);
  // The stated count is cut to what the optional header can hold. With 224 bytes and the count at
  // 92, (224 - 92 - 4) / 8 gives 16 directories.
  uint32_t fit = static_cast<uint32_t>((optionalSize - countAt - 4) / 8);
  h.directoryCount = std::min(count, fit);
  h.directories = lfanew + kOptional + countAt + 4;
  h.sectionTable = lfanew + 24 + optionalSize;
  // Dividing the remaining bytes by the 40 of one section header avoids a multiplication. The
  // subtraction cannot wrap, since the optional header was already found to end inside the file.
  if ((size - h.sectionTable) / 40 < sectionCount) {
    why = u"the section table does not fit in the file";
    return false;
  }
  for (uint16_t i = 0; i < sectionCount; ++i) h.sections.push_back(ReadSection(p + h.sectionTable + 40 * i));
  return true;
}

// Maps an address range of the image to file bytes; false when it does not
// lie wholly in one section's raw data inside the file.
bool MapRange(const Headers& h, size_t fileSize, uint32_t rva, uint32_t length, size_t& offset, size_t& available) {
  // The first section whose raw data holds the address decides. With a section at address 0x2000,
  // raw data at 0x400 and raw size 0x200, address 0x2010 gives offset 0x410 and 0x1F0 bytes
  // available.
  for (const Section& s : h.sections) {
    // A section without raw data has no bytes in the file to map to.
    if (s.rawSize == 0) continue;
    if (rva < s.virtualAddress) continue;
    uint64_t delta = uint64_t(rva) - s.virtualAddress;
    uint64_t raw = std::min<uint64_t>(s.rawSize, s.virtualSize ? std::max(s.virtualSize, s.rawSize) : s.rawSize);
    if (delta >= raw) continue;
    uint64_t start = uint64_t(s.rawPointer) + delta;
    if (start > fileSize) return false;
    // Raw data that a section claims beyond the end of the file is not counted as available.
    uint64_t end = std::min<uint64_t>(uint64_t(s.rawPointer) + s.rawSize, fileSize);
    if (end < start || end - start < length) return false;
    offset = static_cast<size_t>(start);
    available = static_cast<size_t>(end - start);
    return true;
  }
  return false;
}

// A directory entry as read, before ordering.
struct RawEntry {
  bool named = false;
  std::u16string name;
  uint32_t id = 0;
  // With the high bit set, the low 31 bits are the offset of a further table; without it, the
  // value is the offset of a data entry. Both count from the start of the resource directory.
  uint32_t target = 0;
};

// Walks the directory inside the length bytes at file offset base, which the caller must already
// have found to lie in the file. It keeps references to the headers and the problem list, so both
// must outlive it. Broken parts are reported and skipped, and the walk goes on with the rest.
class DirectoryWalker {
 public:
  DirectoryWalker(const uint8_t* image, size_t fileSize, const Headers& h, size_t base, size_t length,
                  std::vector<std::u16string>& problems)
      : p_(image), fileSize_(fileSize), h_(h), base_(base), length_(length), problems_(problems) {}

  // Reads one table; entries with broken names are dropped. The entries are
  // ordered: named first (upper-case ordinal order), then numbers ascending.
  bool Table(uint32_t offset, std::vector<RawEntry>& out) {
    // Offsets are remembered for the whole walk, not for one branch. A table that points back to
    // an earlier one therefore cannot be followed again, and a table shared by two parents is read
    // for the first only.
    if (!visited_.insert(offset).second) {
      problems_.push_back(u"a resource directory table is reached twice; it is read once");
      return false;
    }
    if (offset > length_ || length_ - offset < 16) {
      problems_.push_back(u"a resource directory table lies outside the resource section");
      return false;
    }
    const uint8_t* t = p_ + base_ + offset;
    // The header holds the count of named entries at 12 and of numbered ones at 14. They are only
    // added up here, as the high bit of an entry itself tells which kind it is.
    size_t count = size_t(Get16(t + 12)) + Get16(t + 14);
    // The subtraction relies on the check above that the 16-byte header fits. With 96 bytes in all
    // and a table at 32, (96 - 32 - 16) / 8 allows 6 entries.
    size_t fit = (length_ - offset - 16) / 8;
    if (count > fit) {
      problems_.push_back(u"a resource directory table has more entries than fit in the section");
      count = fit;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = t + 16 + 8 * i;
      RawEntry r;
      uint32_t name = Get32(e);
      r.target = Get32(e + 4);
      if (name & 0x80000000u) {
        uint32_t at = name & 0x7FFFFFFFu;
        if (at > length_ || length_ - at < 2) {
          problems_.push_back(u"a resource name lies outside the resource section");
          continue;
        }
        // A name is stored as a 16-bit count of UTF-16 units followed by the units, with no
        // terminator, so the count must be checked against the bytes left before any unit is read.
        size_t chars = Get16(p_ + base_ + at);
        if ((length_ - at - 2) / 2 < chars) {
          problems_.push_back(u"a resource name runs past the resource section");
          continue;
        }
        r.named = true;
        for (size_t c = 0; c < chars; ++c) r.name.push_back(static_cast<char16_t>(Get16(p_ + base_ + at + 2 + 2 * c)));
      } else {
        r.id = name & 0xFFFF;
      }
      out.push_back(std::move(r));
    }
    // The sort is stable, so entries with equal keys keep the order they have in the file.
    std::stable_sort(out.begin(), out.end(), [](const RawEntry& a, const RawEntry& b) {
      if (a.named != b.named) return a.named;
      if (a.named) return UpperAscii(a.name) < UpperAscii(b.name);
      return a.id < b.id;
    });
    return true;
  }

  // Goes down exactly three levels, type, name and language, with nested loops instead of
  // recursion. An entry of the wrong kind for its level is reported and skipped. If the root table
  // cannot be read, types stays empty and no item is added.
  void Walk(std::vector<PeResourceItem>& items) {
    std::vector<RawEntry> types;
    Table(0, types);
    for (const RawEntry& type : types) {
      if (!(type.target & 0x80000000u)) {
        problems_.push_back(u"a resource type entry points at data instead of a table; it is skipped");
        continue;
      }
      std::vector<RawEntry> names;
      if (!Table(type.target & 0x7FFFFFFFu, names)) continue;
      for (const RawEntry& name : names) {
        if (!(name.target & 0x80000000u)) {
          problems_.push_back(u"a resource name entry points at data instead of a table; it is skipped");
          continue;
        }
        std::vector<RawEntry> languages;
        if (!Table(name.target & 0x7FFFFFFFu, languages)) continue;
        for (const RawEntry& language : languages) {
          if (language.target & 0x80000000u) {
            problems_.push_back(u"a resource language entry points at a fourth level; it is skipped");
            continue;
          }
          PeResourceItem item;
          // Checked first, so an item whose bytes cannot be found never reaches the list.
          if (!Data(language.target, item)) continue;
          item.type = type.named ? ResType::Name(type.name) : ResType::Number(type.id);
          item.nameIsString = name.named;
          // For a named entry the id was left at 0, so this is 0 and nameText holds the name. For
          // a numbered one both are set: id 101 gives 101 and the text "101".
          item.nameNumber = static_cast<uint16_t>(name.id);
          item.nameText = name.named ? name.name : FormatUnsigned(name.id);
          item.language = static_cast<uint16_t>(language.id);
          items.push_back(std::move(item));
        }
      }
    }
  }

 private:
  // The offset of the data entry counts from the directory, but the address stored in the entry
  // counts from the image base. The data may therefore lie in another section than the directory,
  // and goes through MapRange.
  bool Data(uint32_t offset, PeResourceItem& item) {
    if (offset > length_ || length_ - offset < 16) {
      problems_.push_back(u"a resource data entry lies outside the resource section; it is skipped");
      return false;
    }
    const uint8_t* d = p_ + base_ + offset;
    uint32_t rva = Get32(d), size = Get32(d + 4);
    size_t at = 0, available = 0;
    if (!MapRange(h_, fileSize_, rva, size, at, available)) {
      problems_.push_back(u"the data of a resource lies outside the image's sections; it is skipped");
      return false;
    }
    // Offset and size refer to the caller's image bytes; nothing is copied, so those bytes must be
    // kept while the item is in use.
    item.offset = at;
    item.size = size;
    return true;
  }

  const uint8_t* p_;
  size_t fileSize_;
  const Headers& h_;
  size_t base_, length_;
  std::vector<std::u16string>& problems_;
  std::set<uint32_t> visited_;
};

std::vector<uint32_t>& DataEntryOffsetsMutable() {
  // Filled by each run of BuildResourceDirectory, with one offset per document entry in list
  // order. The next run overwrites it.
  static std::vector<uint32_t> offsets;
  return offsets;
}

bool IsStringName(const ResourceEntry& e) {
  SymbolEntry* s = e.GetNameSymbol();
  // A resource with no name symbol counts as numbered. Where this returns true the symbol is
  // therefore known to exist, and BuildResourceDirectory relies on that when it dereferences it.
  return s && s->second.stringName;
}

}  // namespace

// Appends to both lists. False means that the headers or the directory's place cannot be used, and
// a problem has then been added. An image without resources gives true and no items, and damage
// deeper in the directory gives true with problems.
bool ReadPeResources(std::string_view image, std::vector<PeResourceItem>& items, std::vector<std::u16string>& problems) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(image.data());
  size_t size = image.size();
  Headers h;
  std::u16string why;
  if (!ReadHeaders(p, size, h, why)) {
    problems.push_back(why);
    return false;
  }
  if (h.directoryCount < 3) return true;
  uint32_t rva = Get32(p + h.directories + 16), length = Get32(p + h.directories + 20);
  if (rva == 0) return true;
  size_t base = 0, available = 0;
  // Only the 16 bytes of the root table header are required here. The bytes available from there
  // to the end of the section become the bound for the walker.
  if (!MapRange(h, size, rva, 16, base, available)) {
    problems.push_back(u"the resource directory lies outside the image's sections");
    return false;
  }
  (void)length;  // the section's raw data bounds the directory; sizes are often rounded
  DirectoryWalker walker(p, size, h, base, available, problems);
  walker.Walk(items);
  return true;
}

// Takes over the stream and closes it on every path, so the caller must not close it again. The
// image is read whole, because the items found refer to it by offset.
bool LoadPeResources(std::FILE* file) {
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  Document& doc = GetDocument();
  doc.severalIncludes = false;
  if (readError) {
    LogEntry(kLogError, u"Cannot read " + doc.path);
    return false;
  }
  std::vector<PeResourceItem> items;
  std::vector<std::u16string> problems;
  bool ok = ReadPeResources(bytes, items, problems);
  if (!ok) {
    // The first problem exists here, since ReadPeResources adds one before each return of false.
    std::u16string text = u"The resources of " + doc.path + u" cannot be read: " + problems.front();
    ShowMessage(text, u"Error", kMbIconError);
    LogEntry(kLogError, text);
    return false;
  }
  for (const std::u16string& problem : problems) LogEntry(kLogWarning, doc.path + u": " + problem);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const PeResourceItem& item : items) {
    // The language is global state and must be set before the resource is created. After the loop
    // it stays at the language of the last item.
    LanguageInEffect() = item.language;
    CreateResourceFromData(p + item.offset, item.size, item.nameText, item.nameNumber, item.type, item.nameIsString,
                           !item.type.isName);
  }
  return true;
}

// Works only for powers of two, as the mask depends on it; PlanWrite refuses images with other
// alignments. AlignUp(0x201, 0x200) gives 0x400, and a value already aligned comes back unchanged.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  if (alignment == 0) return value;
  return (value + alignment - 1) & ~(alignment - 1);
}

// Writes zeros from the current position up to the next multiple and returns how many, or -1 when
// the position cannot be told or a write fails. At position 5 with alignment 4 it writes 3 bytes.
// An alignment of 0 writes nothing.
int64_t PadFile(std::FILE* file, uint32_t alignment) {
  long position = std::ftell(file);
  if (position < 0 || alignment == 0) return position < 0 ? -1 : 0;
  uint32_t pad = AlignUp(static_cast<uint32_t>(position), alignment) - static_cast<uint32_t>(position);
  static const uint8_t kZeros[512] = {};
  for (uint32_t left = pad; left > 0;) {
    uint32_t n = std::min<uint32_t>(left, sizeof kZeros);
    if (std::fwrite(kZeros, 1, n, file) != n) return -1;
    left -= n;
  }
  return pad;
}

const std::vector<uint32_t>& DataEntryOffsets() { return DataEntryOffsetsMutable(); }

// Lays out the directory for the document's entry list and returns its size, a multiple of 8.
// Without write the buffer is not touched and may be null, so a first call can measure and a
// second fill. The data entries are left zero, as addresses and sizes are known only once the data
// is written. With write, 0 means the buffer is too small.
size_t BuildResourceDirectory(uint8_t* buffer, size_t size, bool write) {
  const std::vector<ResourceEntry*>& list = GetDocument().entryList;
  if (write) std::memset(buffer, 0, size);
  // Groups: types, then names within each type.
  struct NameGroup {
    bool named;
    std::u16string name;
    uint16_t id;
    std::vector<size_t> entries;
  };
  struct TypeGroup {
    ResType type;
    std::u16string upper;
    std::vector<NameGroup> names;
  };
  std::vector<TypeGroup> types;
  // Type names and resource names share this set, so a text used several times is stored once and
  // its entries point to the same string.
  std::set<std::u16string> strings;
  for (size_t i = 0; i < list.size(); ++i) {
    const ResourceEntry& e = *list[i];
    ResType type = e.GetEntryType();
    std::u16string upper = type.isName ? UpperAscii(type.name) : std::u16string();
    // Only the last group is compared, so entries of one type must stand next to each other in the
    // list, and so must those of one name within it. Nothing is sorted here: groups come out in
    // list order.
    if (types.empty() || types.back().type.isName != type.isName ||
        (type.isName ? types.back().upper != upper : types.back().type.number != type.number)) {
      types.push_back({type, upper, {}});
      if (type.isName) strings.insert(upper);
    }
    bool named = IsStringName(e);
    std::u16string name = named ? UpperAscii(SymbolText(*e.GetNameSymbol())) : std::u16string();
    uint16_t id = named ? 0 : static_cast<uint16_t>(e.GetNumericName());
    std::vector<NameGroup>& names = types.back().names;
    if (names.empty() || names.back().named != named || (named ? names.back().name != name : names.back().id != id)) {
      names.push_back({named, name, id, {}});
      if (named) strings.insert(name);
    }
    names.back().entries.push_back(i);
  }
  // Offsets: root, name tables, language tables, data entries, strings.
  size_t offset = 16 + 8 * types.size();
  std::vector<size_t> nameTable(types.size());
  for (size_t t = 0; t < types.size(); ++t) {
    nameTable[t] = offset;
    offset += 16 + 8 * types[t].names.size();
  }
  std::vector<std::vector<size_t>> languageTable(types.size());
  for (size_t t = 0; t < types.size(); ++t)
    for (const NameGroup& g : types[t].names) {
      languageTable[t].push_back(offset);
      offset += 16 + 8 * g.entries.size();
    }
  std::vector<uint32_t>& dataEntry = DataEntryOffsetsMutable();
  // Set on the measuring call as well, so DataEntryOffsets is valid after either call.
  dataEntry.assign(list.size(), 0);
  for (size_t i = 0; i < list.size(); ++i) {
    dataEntry[i] = static_cast<uint32_t>(offset);
    offset += 16;
  }
  std::map<std::u16string, size_t> stringAt;
  for (const std::u16string& s : strings) {
    stringAt[s] = offset;
    // Two bytes for the length and two for each unit, which keeps the offsets even.
    offset += 2 + 2 * s.size();
  }
  size_t total = (offset + 7) & ~size_t(7);
  if (!write) return total;
  if (size < total) return 0;

  auto table = [&](size_t at, size_t namedCount, size_t idCount) {
    Put16(buffer + at + 12, static_cast<uint32_t>(namedCount));
    Put16(buffer + at + 14, static_cast<uint32_t>(idCount));
  };
  auto entry = [&](size_t at, bool named, const std::u16string& name, uint32_t id, uint32_t target) {
    // The lookup runs for named entries only. Their texts were all put into the set during
    // grouping, so it finds a real offset and adds no new key.
    Put32(buffer + at, named ? 0x80000000u | static_cast<uint32_t>(stringAt[name]) : id);
    Put32(buffer + at + 4, target);
  };
  size_t namedTypes = 0;
  for (const TypeGroup& t : types) namedTypes += t.type.isName;
  table(0, namedTypes, types.size() - namedTypes);
  for (size_t t = 0; t < types.size(); ++t) {
    // A subtable is marked by the high bit of the target. The language entries further down carry
    // the plain offset of a data entry instead.
    entry(16 + 8 * t, types[t].type.isName, types[t].upper, types[t].type.number & 0xFFFF,
          0x80000000u | static_cast<uint32_t>(nameTable[t]));
    size_t namedNames = 0;
    for (const NameGroup& g : types[t].names) namedNames += g.named;
    table(nameTable[t], namedNames, types[t].names.size() - namedNames);
    for (size_t n = 0; n < types[t].names.size(); ++n) {
      const NameGroup& g = types[t].names[n];
      entry(nameTable[t] + 16 + 8 * n, g.named, g.name, g.id, 0x80000000u | static_cast<uint32_t>(languageTable[t][n]));
      table(languageTable[t][n], 0, g.entries.size());
      for (size_t l = 0; l < g.entries.size(); ++l) {
        size_t i = g.entries[l];
        entry(languageTable[t][n] + 16 + 8 * l, false, {}, list[i]->GetLanguage(), dataEntry[i]);
      }
    }
  }
  for (const auto& [text, at] : stringAt) {
    Put16(buffer + at, static_cast<uint32_t>(text.size()));
    for (size_t c = 0; c < text.size(); ++c) Put16(buffer + at + 2 + 2 * c, text[c]);
  }
  return total;
}

// Builds a minimal 32-bit image for a target that does not exist yet: 0x200 bytes of headers and
// 0x200 of code. It has no resource directory, so PlanWrite adds a section to it, at file offset
// 0x400 and address 0x2000.
std::string BuiltInImage() {
  std::string image(1024, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(&image[0]);
  // DOS header and the usual stub.
  p[0] = 'M';
  p[1] = 'Z';
  Put16(p + 0x02, 0x90);
  Put16(p + 0x04, 3);
  Put16(p + 0x08, 4);
  Put16(p + 0x0C, 0xFFFF);
  Put16(p + 0x10, 0xB8);
  Put16(p + 0x18, 0x40);
  // With the NT headers at 0xB0 the section table starts at 0x1A8, and its one entry ends at
  // 0x1D0. A second entry ends at 0x1F8, still below the 0x200 of SizeOfHeaders, which leaves the
  // room PlanWrite asks for.
  Put32(p + 0x3C, 0xB0);
  static const uint8_t kStub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
  std::memcpy(p + 0x40, kStub, sizeof kStub);
  static const char kText[] = "This program cannot be run in DOS mode.\r\r\n$";
  std::memcpy(p + 0x40 + sizeof kStub, kText, sizeof kText - 1);
  // NT headers.
  uint8_t* nt = p + 0xB0;
  std::memcpy(nt, "PE\0\0", 4);
  Put16(nt + 4, 0x14C);
  Put16(nt + kNumberOfSections, 1);
  Put16(nt + kSizeOfOptionalHeader, 224);
  Put16(nt + 22, 0x0103);
  uint8_t* o = nt + kOptional;
  Put16(o, 0x10B);
  Put32(o + 4, 0x200);      // SizeOfCode
  Put32(o + 16, 0x1000);    // AddressOfEntryPoint
  Put32(o + 20, 0x1000);    // BaseOfCode
  Put32(o + 24, 0x2000);    // BaseOfData
  Put32(o + 28, 0x400000);  // ImageBase
  Put32(o + 32, 0x1000);
  Put32(o + 36, 0x200);
  Put16(o + 40, 4);  // operating system version 4.0
  Put16(o + 48, 4);  // subsystem version 4.0
  Put32(o + 56, 0x2000);
  Put32(o + 60, 0x200);
  Put16(o + 68, 2);       // GUI
  Put16(o + 70, 0x0400);  // no SEH
  Put32(o + 72, 0x100000);
  Put32(o + 76, 0x1000);
  Put32(o + 80, 0x100000);
  Put32(o + 84, 0x1000);
  // Sixteen directories, all zero. The zero resource address is what makes PlanWrite choose a new
  // section.
  Put32(o + 92, 16);
  // Section table: .text with the three bytes of "ret 12".
  uint8_t* s = nt + kNtHeaders32;
  std::memcpy(s, ".text", 5);
  Put32(s + 8, 3);
  Put32(s + 12, 0x1000);
  Put32(s + 16, 0x200);
  Put32(s + 20, 0x200);
  Put32(s + 36, 0x60000020);
  p[0x200] = 0xC2;
  p[0x201] = 0x0C;
  return image;
}

namespace {

void Refuse(const std::u16string& text) {
  ShowMessage(text, u"Dlgsmith", kMbIconError);
  LogEntry(kLogError, text);
}

// What the writer decided from the source image before anything is written.
struct WritePlan {
  Headers h;
  size_t resourceIndex = 0;  // in h.sections; == size for a new section
  bool newSection = false;
  // The place of the resource section and its former sizes. For a new section both old values stay
  // 0, so the size arithmetic in WriteImage serves both cases.
  uint32_t rsrcRaw = 0, rsrcVa = 0, oldRawSize = 0, oldExtent = 0;
  size_t tailStart = 0;  // first source byte after the resource section's raw data
  bool fixedAfter = false;  // sections that cannot move follow the resource section
  uint32_t fileAlignment = 0, sectionAlignment = 0;
};

// Decides everything that can be known from the source image alone, so that most refusals come
// before a file is opened. On true, the raw data of the sections lies inside the file and both
// alignments are powers of two, which the later copying and rounding rely on.
bool PlanWrite(const std::string& bytes, WritePlan& plan, std::u16string& why) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  Headers& h = plan.h;
  if (!ReadHeaders(p, size, h, why)) return false;
  const uint8_t* nt = p + h.ntOffset;
  if (h.pe32Plus || Get16(nt + kSizeOfOptionalHeader) != 224 || h.directoryCount < 3) {
    why = u"only 32-bit images with the standard optional header can be written";
    return false;
  }
  plan.fileAlignment = Get32(nt + kFileAlignment);
  plan.sectionAlignment = Get32(nt + kSectionAlignment);
  auto power = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!power(plan.fileAlignment) || !power(plan.sectionAlignment)) {
    why = u"the image's alignments are not powers of two";
    return false;
  }
  for (const Section& s : h.sections)
    if (s.rawSize && (s.rawPointer > size || size - s.rawPointer < s.rawSize)) {
      why = u"a section's raw data lies outside the file";
      return false;
    }
  uint32_t resourceRva = Get32(p + h.directories + 16);
  if (resourceRva == 0) {
    plan.newSection = true;
    plan.resourceIndex = h.sections.size();
    // End of the section table with one more entry. That entry must end within the header area,
    // before any raw data and over zero bytes, since WriteImage overwrites it in place.
    size_t needed = h.sectionTable + 40 * (h.sections.size() + 1);
    uint32_t headersSize = Get32(nt + kSizeOfHeaders);
    bool room = needed <= headersSize;
    uint64_t rawEnd = headersSize, vaEnd = 0;
    for (const Section& s : h.sections) {
      if (s.rawSize && s.rawPointer < needed) room = false;
      if (s.rawSize) rawEnd = std::max<uint64_t>(rawEnd, uint64_t(s.rawPointer) + s.rawSize);
      vaEnd = std::max<uint64_t>(vaEnd, uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.rawSize));
    }
    // Bytes of the header area past the section table must be free.
    for (size_t i = h.sectionTable + 40 * h.sections.size(); room && i < needed && i < size; ++i)
      if (p[i] != 0) room = false;
    if (!room) {
      why = u"Not implemented.";
      return false;
    }
    rawEnd = std::min<uint64_t>(rawEnd, size);
    // Bytes after the last raw data, if there are any, belong to no section. They form the tail
    // that WriteImage puts behind the new section.
    plan.tailStart = static_cast<size_t>(rawEnd);
    plan.rsrcRaw = AlignUp(static_cast<uint32_t>(rawEnd), plan.fileAlignment);
    if (vaEnd > 0xF0000000u) {
      why = u"the image has no room for a new section";
      return false;
    }
    plan.rsrcVa = AlignUp(static_cast<uint32_t>(vaEnd), plan.sectionAlignment);
    return true;
  }
  size_t index = h.sections.size();
  for (size_t i = 0; i < h.sections.size(); ++i)
    if (h.sections[i].virtualAddress == resourceRva) index = i;
  if (index == h.sections.size()) {
    why = u"no section starts at the resource directory";
    return false;
  }
  const Section& r = h.sections[index];
  if (r.rawSize == 0) {
    why = u"the resource section has no raw data";
    return false;
  }
  plan.resourceIndex = index;
  plan.rsrcRaw = r.rawPointer;
  plan.rsrcVa = r.virtualAddress;
  plan.oldRawSize = r.rawSize;
  // The address space the section takes up, in whole units of alignment: a virtual size of 0x1234
  // with alignment 0x1000 gives 0x2000. The raw size stands in when the virtual size is 0.
  plan.oldExtent = AlignUp(r.virtualSize ? r.virtualSize : r.rawSize, plan.sectionAlignment);
  plan.tailStart = size_t(r.rawPointer) + r.rawSize;
  for (size_t i = 0; i < h.sections.size(); ++i) {
    if (i == index) continue;
    const Section& s = h.sections[i];
    if (s.rawSize && s.rawPointer < plan.tailStart && uint64_t(s.rawPointer) + s.rawSize > r.rawPointer) {
      why = u"a section overlaps the resource section in the file";
      return false;
    }
    // Sections at higher addresses must shift when the resource section changes its extent. Code
    // and data refer to their own addresses, so only relocation or discardable sections are taken
    // as movable; one other section is enough to fix the extent.
    if (s.virtualAddress > r.virtualAddress) {
      bool movable = std::strcmp(s.name, ".reloc") == 0 || (s.characteristics & kDiscardable);
      if (!movable) plan.fixedAfter = true;
    }
  }
  return true;
}

bool WriteAll(std::FILE* f, const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

std::u16string NumberedCopyName(const std::u16string& path, int n) {
  return path + u"." + FormatUnsigned(static_cast<uint32_t>(n));
}

// Makes path.N for the first free N; empty on failure.
std::u16string MakeNumberedCopy(const std::u16string& path) {
  // Each taken number leads to the next, including one that appears between the test and the copy.
  // Another error ends the search at once, as a different number would not help.
  for (int n = 1; n < 100000; ++n) {
    std::u16string copy = NumberedCopyName(path, n);
    if (port::FileExists(copy)) continue;
    port::FsResult r = port::CopyOneFile(path, copy, false);
    if (r == port::FsResult::Ok) return copy;
    if (r != port::FsResult::AlreadyExists) break;
  }
  return {};
}

// Writes the new image; false with why on refusal or write error. The target
// is restored by the caller.
bool WriteImage(std::FILE* f, const std::string& bytes, WritePlan& plan, std::u16string& why, bool& refused) {
  Document& doc = GetDocument();
  Headers& h = plan.h;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // Everything before the resource section, as it is.
  size_t prefix = std::min<size_t>(plan.newSection ? plan.tailStart : plan.rsrcRaw, bytes.size());
  bool ok = WriteAll(f, p, prefix);
  static const uint8_t kZeros[512] = {};
  for (size_t at = prefix; ok && at < plan.rsrcRaw;) {
    size_t n = std::min<size_t>(plan.rsrcRaw - at, sizeof kZeros);
    ok = WriteAll(f, kZeros, n);
    at += n;
  }
  size_t directorySize = BuildResourceDirectory(nullptr, 0, false);
  std::vector<uint8_t> directory(directorySize);
  // This first copy only holds the place in the file. The loop below fills in the data entries in
  // memory, and the finished directory is written over it at the end.
  BuildResourceDirectory(directory.data(), directory.size(), true);
  ok = ok && WriteAll(f, directory.data(), directory.size());
  uint64_t position = uint64_t(plan.rsrcRaw) + directorySize;
  const std::vector<uint32_t>& dataEntry = DataEntryOffsets();
  for (size_t i = 0; ok && i < doc.entryList.size(); ++i) {
    int64_t written = WriteResEntry(*doc.entryList[i], f, false);
    // -2 stands for a failed write and ends the loop. Other negative results count as a resource
    // of no bytes, which still gets its data entry.
    if (written == -2) {
      ok = false;
      break;
    }
    if (written < 0) written = 0;
    uint64_t rva = plan.rsrcVa + (position - plan.rsrcRaw);
    if (rva > 0xFFFFFFFFu) {
      why = u"the resources do not fit in a 32-bit image";
      refused = true;
      return false;
    }
    Put32(&directory[dataEntry[i]], static_cast<uint32_t>(rva));
    Put32(&directory[dataEntry[i] + 4], static_cast<uint32_t>(written));
    position += written;
    // Pads to the next multiple of 8 in the file: at position 0x40D it adds 3 bytes. The recorded
    // size was stored before this and leaves the padding out.
    uint32_t pad = static_cast<uint32_t>((8 - position % 8) % 8);
    ok = WriteAll(f, kZeros, pad);
    position += pad;
  }
  if (!ok) {
    why = u"the file could not be written";
    return false;
  }
  uint64_t resourceSize64 = position - plan.rsrcRaw;
  if (resourceSize64 > 0x7FFFFFFFu) {
    why = u"the resources do not fit in a 32-bit image";
    refused = true;
    return false;
  }
  uint32_t resourceSize = static_cast<uint32_t>(resourceSize64);
  uint32_t newRawSize = AlignUp(resourceSize, plan.fileAlignment);
  uint32_t newExtent = AlignUp(resourceSize, plan.sectionAlignment);
  if (plan.fixedAfter) {
    // Code or data follows: it can stay where it is only when the resources
    // fit into the old extent.
    if (newExtent > plan.oldExtent) {
      why = u"the resources no longer fit before the sections that follow them, which cannot be moved";
      refused = true;
      return false;
    }
    // Keeping the old extent makes virtualGrowth 0, so no address after the section changes even
    // when the resources have shrunk.
    newExtent = plan.oldExtent;
  }
  for (uint64_t at = position; ok && at < plan.rsrcRaw + uint64_t(newRawSize);) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(plan.rsrcRaw + uint64_t(newRawSize) - at, sizeof kZeros));
    ok = WriteAll(f, kZeros, n);
    at += n;
  }
  // Sections and data after the resource section, moved as one block.
  size_t tail = std::min(plan.tailStart, bytes.size());
  ok = ok && WriteAll(f, p + tail, bytes.size() - tail);
  // How far the tail moved in the file. With the section at 0x600, a new raw size of 0x800 and the
  // old end at 0x800 the shift is 0x600, so a section at 0x800 goes to 0xE00. It may be negative,
  // as may virtualGrowth.
  int64_t rawShift = int64_t(plan.rsrcRaw) + newRawSize - int64_t(plan.tailStart);
  int64_t virtualGrowth = int64_t(newExtent) - int64_t(plan.oldExtent);

  // Headers with their final values.
  size_t sectionCount = h.sections.size() + (plan.newSection ? 1 : 0);
  // The source headers are the base, so fields not patched below keep their values. For a new
  // section the table grows by one zeroed entry.
  std::vector<uint8_t> headers(p, p + h.sectionTable + 40 * h.sections.size());
  headers.resize(h.sectionTable + 40 * sectionCount, 0);
  uint8_t* nt = headers.data() + h.ntOffset;
  for (size_t i = 0; i < h.sections.size(); ++i) {
    if (i == plan.resourceIndex) continue;
    uint8_t* s = headers.data() + h.sectionTable + 40 * i;
    const Section& sec = h.sections[i];
    // File offsets and addresses are shifted separately, as the order of sections in the file need
    // not be the order of their addresses.
    if (sec.rawSize && sec.rawPointer >= plan.tailStart) Put32(s + 20, static_cast<uint32_t>(sec.rawPointer + rawShift));
    if (!plan.newSection && sec.virtualAddress > plan.rsrcVa)
      Put32(s + 12, static_cast<uint32_t>(sec.virtualAddress + virtualGrowth));
  }
  uint8_t* r = headers.data() + h.sectionTable + 40 * plan.resourceIndex;
  if (plan.newSection) {
    std::memcpy(r, ".rsrc\0\0\0", 8);
    Put32(r + 12, plan.rsrcVa);
    Put32(r + 20, plan.rsrcRaw);
    Put32(r + 36, 0x40000040);
    Put16(nt + kNumberOfSections, static_cast<uint32_t>(sectionCount));
  }
  Put32(r + 8, resourceSize);
  Put32(r + 16, newRawSize);
  uint8_t* dirs = headers.data() + h.directories;
  for (uint32_t d = 0; d < h.directoryCount; ++d) {
    uint32_t rva = Get32(dirs + 8 * d);
    // The signature directory covers content that has now changed, and its first field is a file
    // offset, not an address. It is cleared instead of shifted.
    if (d == 4) {
      if (rva != 0 || Get32(dirs + 8 * d + 4) != 0)
        LogEntry(kLogWarning, u"The image's signature no longer matches and is removed.");
      Put32(dirs + 8 * d, 0);
      Put32(dirs + 8 * d + 4, 0);
    } else if (d != 2 && !plan.newSection && rva > plan.rsrcVa) {
      Put32(dirs + 8 * d, static_cast<uint32_t>(rva + virtualGrowth));
    }
  }
  Put32(dirs + 16, plan.rsrcVa);
  Put32(dirs + 20, resourceSize);
  uint32_t symbols = Get32(nt + kPointerToSymbolTable);
  // The symbol table is found by file offset, so it follows the raw shift, and only when it lies
  // in the tail.
  if (symbols != 0 && symbols >= plan.tailStart) Put32(nt + kPointerToSymbolTable, static_cast<uint32_t>(symbols + rawShift));
  if (plan.newSection) {
    Put32(nt + kSizeOfImage, plan.rsrcVa + newExtent);
  } else {
    Put32(nt + kSizeOfImage, static_cast<uint32_t>(Get32(nt + kSizeOfImage) + virtualGrowth));
  }
  Put32(nt + kSizeOfInitializedData, Get32(nt + kSizeOfInitializedData) + newRawSize - plan.oldRawSize);
  ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && WriteAll(f, headers.data(), headers.size());
  // Replaces the directory written earlier with the one whose data entries now hold addresses and
  // sizes. Its length is the same, so the data behind it is not touched.
  ok = ok && std::fseek(f, static_cast<long>(plan.rsrcRaw), SEEK_SET) == 0 &&
       WriteAll(f, directory.data(), directory.size());
  if (!ok) why = u"the file could not be written";
  return ok;
}

}  // namespace

// Plans, writes a staged file, makes the backup and then puts the new file in place, in that
// order. True is returned only after the last step. Failures are reported on the way out, so the
// caller need not show a message of its own.
bool WritePeResources(const std::u16string& path, bool basedOnCopy) {
  Document& doc = GetDocument();
  const bool existedBefore = port::FileExists(path);
  // The image the resources go into: the document's own image saved under
  // a new name, the file at the path, or the built-in empty image.
  std::string bytes;
  if (basedOnCopy && !doc.sourcePath.empty() && doc.sourcePath != path) {
    if (!port::ReadWholeFile(doc.sourcePath, bytes)) {
      ReportSaveError(path + u": the image " + doc.sourcePath + u" cannot be read; the image is not written.");
      return false;
    }
  } else if (existedBefore) {
    if (!port::ReadWholeFile(path, bytes)) {
      ReportSaveError(path + u": the image cannot be read; it is not written.");
      return false;
    }
  } else {
    bytes = BuiltInImage();
    // There is no old content to keep, so the image counts as a copy and no backup is made.
    basedOnCopy = true;
  }
  WritePlan plan;
  std::u16string why;
  if (!PlanWrite(bytes, plan, why)) {
    Refuse(path + u": " + why);
    return false;
  }
  // The new image is written beside the file and put in place when whole: a
  // write that fails or is refused leaves the file as it was (and no backup).
  StagedFiles files;
  std::u16string copy;
  // The common way out once the plan stands: removes the backup if one was made and clears the
  // entry list. An empty text means that this function adds no message here.
  auto giveUp = [&](const std::u16string& text) {
    if (!text.empty()) Refuse(path + u": " + text);
    if (!copy.empty()) port::RemoveFile(copy);
    ClearEntryList();
    return false;
  };
  std::FILE* f = nullptr;
  // Opening is repeated for as long as the user chooses to retry.
  for (;;) {
    f = files.Open(path);
    if (f) break;
    if (ShowLastError(path, kMbRetryCancel | kMbIconError) != kIdRetry) {
      LogEntry(kLogError, u"Cannot create " + path);
      return giveUp(u"");
    }
  }
  // Must come before WriteImage, which lays out the directory from this list and writes the data
  // in the same order.
  BuildEntryList();
  bool refused = false;
  bool ok = WriteImage(f, bytes, plan, why, refused);
  // The close stands first so that it happens even when writing has failed. Its result counts,
  // because buffered bytes may reach the disk only then.
  if ((std::fclose(f) != 0 || SaveStepFails(SaveStep::Write, path)) && ok) {
    ok = false;
    why = u"the file could not be written";
  }
  if (!ok) return giveUp(why);
  ClearEntryList();
  // An image rewritten in place keeps its old content beside it in a
  // numbered copy, the backup, made once the new image is whole.
  if (existedBefore && !basedOnCopy) {
    copy = MakeNumberedCopy(path);
    if (copy.empty()) {
      ReportSaveError(u"No backup copy of " + path + u" can be made; the image is not written.");
      return false;
    }
  }
  // The backup already exists at this point, so if the new file cannot be put in place, giveUp
  // takes the backup away again.
  if (!FinishStagedSave(files, path, true)) return giveUp(u"");
  LogEntry(kLogMessage, u"Exportation finished!");
  return true;
}

// Connects this code to the document through its hooks. It must run before the document loads or
// writes an image by way of them.
void RegisterPeImages() {
  DocumentHooks& hooks = GetDocumentHooks();
  hooks.loadPe = [](std::FILE* file) { return LoadPeResources(file); };
  hooks.writePe = [](const std::u16string& path, bool basedOnCopy) { return WritePeResources(path, basedOnCopy); };
}

}  // namespace dlg
