/*
 * Saves the document as a compiled resource file and reads such a file back into resources. A save
 * collects the entries of the resources, sorts them, checks their names, then writes each as
 * header and data into a staged file that FinishStagedSave settles. A load checks both sizes of an
 * entry against the bytes left, decodes the header and passes the data to CreateResourceFromData.
 * The entry writer and the sorted list also serve output without .res headers. The writer works
 * through shared static buffers and document-wide state, so one save must end before another
 * starts.
 */
#include "dlgsmith/model/resfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

// Read as a header: data size 0, header size 32 (0x20), type and name both the number 0 after
// their FFFF marks, and 16 zero bytes of fixed fields. The loader compares all 32 bytes.
const uint8_t kEmptyResEntry[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0,
                                    0, 0, 0, 0, 0,    0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0};

namespace {

BinaryBuffer& HeaderBuffer() {
  static BinaryBuffer buffer;
  return buffer;
}

BinaryBuffer& DataBuffer() {
  static BinaryBuffer buffer;
  return buffer;
}

// n may be at most 8, the length of kZeros; the callers here pass 0 to 3.
bool WriteZeros(std::FILE* file, int n) {
  static const uint8_t kZeros[8] = {};
  return n <= 0 || std::fwrite(kZeros, 1, n, file) == static_cast<size_t>(n);
}

// The outer remainder turns a full alignment into 0: for alignment 4, size 5 gives 3 and size 8
// gives (4 - 0) % 4 = 0.
int PadFor(int64_t size, int alignment) {
  return static_cast<int>((alignment - size % alignment) % alignment);
}

// An entry without a symbol counts as named by number.
bool IsStringNameEntry(const ResourceEntry& e) {
  SymbolEntry* s = e.GetNameSymbol();
  return s && s->second.stringName;
}

}  // namespace

namespace {
bool HasZeroUnit(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }
}  // namespace

std::u16string EntryTitle(const ResourceEntry& entry) {
  if (const auto* r = dynamic_cast<const Resource*>(&entry)) return r->GetName();
  if (const SymbolEntry* s = entry.GetNameSymbol()) return SymbolText(*s);
  return FormatInt(entry.GetNumericName());
}

// When both texts are bad, the message shows the type. Each U+0000 becomes a question mark there,
// so that the message is not cut short.
bool HasTerminatedNameForm(const ResourceEntry& entry, std::u16string* why) {
  ResType type = entry.GetEntryType();
  bool typeBad = type.isName && HasZeroUnit(type.name);
  bool nameBad = IsStringNameEntry(entry) && HasZeroUnit(SymbolText(*entry.GetNameSymbol()));
  if (!typeBad && !nameBad) return true;
  if (why) {
    std::u16string text = typeBad ? type.name : SymbolText(*entry.GetNameSymbol());
    for (char16_t& c : text)
      if (c == 0) c = u'?';
    *why = u"The resource name " + text + u" holds the character U+0000, which .res files and scripts cannot store.";
  }
  return false;
}

// The buffer must be empty on entry, because its whole size becomes the header size. That size is
// known only after the names, so a zero holds its place and is overwritten at the end. With a
// numbered type and a numbered name it is 8 + 4 + 4 + 16 = 32.
void WriteResEntryHeader(const ResourceEntry& entry, uint32_t dataSize, BinaryBuffer& h) {
  h.PutDword(dataSize);
  uint8_t* headerSize = h.DwordPointer();
  h.PutDword(0);
  ResType type = entry.GetEntryType();
  if (!type.isName) {
    h.PutWord(0xFFFF);
    h.PutWord(static_cast<uint16_t>(type.number));
  } else {
    h.PutString(UpperAscii(type.name));
  }
  if (IsStringNameEntry(entry)) {
    h.PutString(UpperAscii(SymbolText(*entry.GetNameSymbol())));
  } else {
    h.PutWord(0xFFFF);
    h.PutWord(static_cast<uint16_t>(entry.GetNumericName()));
  }
  h.PutDword(0);  // DataVersion
  h.PutWord(entry.GetMemoryFlags());
  h.PutWord(entry.GetLanguage());
  h.PutDword(0);  // Version
  h.PutDword(0);  // Characteristics
  BinaryBuffer::StoreDword(headerSize, static_cast<uint32_t>(h.GetSize()));
}

// Serialise chooses the path: 0 means the bytes are in the buffer, a positive value is the size
// that WriteData will then write straight to the file, and a negative one means there is no binary
// form.
int64_t WriteResEntry(ResourceEntry& entry, std::FILE* file, bool resMode) {
  BinaryBuffer& data = DataBuffer();
  data.Clear();
  int64_t serialised;
  {
    ResourceCodePageScope section(entry.codePage);
    serialised = entry.Serialise(data);
  }
  if (serialised < 0) return -1;
  int64_t dataSize;
  if (serialised == 0) {
    // Here the padding becomes part of the data, so 5 bytes are announced and returned as 8. On
    // the WriteData path the header keeps 5, while the return value still counts the 3 zeros.
    if (entry.NeedsPadding()) data.AlignDword();
    dataSize = data.GetSize();
  } else {
    dataSize = serialised;
  }
  // DataSize is a 32-bit field, so a larger value would be cut off in the header.
  if (dataSize > 0xFFFFFFFFll) {
    LogEntry(kLogError, u"A resource is larger than 4 GB and cannot be written.");
    return -2;
  }
  if (resMode) {
    BinaryBuffer& header = HeaderBuffer();
    header.Clear();
    WriteResEntryHeader(entry, static_cast<uint32_t>(dataSize), header);
    if (header.WriteToFile(file) < 0) return -2;
  }
  int64_t written;
  if (serialised == 0) {
    written = data.WriteToFile(file);
    if (written < 0) return -2;
    // Data that keeps its exact size is followed by the padding to the next
    // header, which DataSize does not count.
    if (resMode && !entry.NeedsPadding() && !WriteZeros(file, PadFor(written, 4))) return -2;
  } else {
    written = entry.WriteData(file);
    // The data must be exactly what the header announced.
    if (written != dataSize) return -2;
    if (entry.NeedsPadding()) {
      int pad = PadFor(written, 4);
      if (!WriteZeros(file, pad)) return -2;
      written += pad;
    } else if (resMode) {
      if (!WriteZeros(file, PadFor(written, 4))) return -2;
    }
  }
  return written;
}

// Compares type, then name, then language, with strings before numbers at the first two levels.
// Strings are compared in the upper case and numeric names in the 16 bits that the header stores,
// so the order matches what is written.
bool EntryLess(const ResourceEntry& a, const ResourceEntry& b) {
  ResType ta = a.GetEntryType(), tb = b.GetEntryType();
  if (ta.isName != tb.isName) return ta.isName;
  if (ta.isName) {
    std::u16string ua = UpperAscii(ta.name), ub = UpperAscii(tb.name);
    if (ua != ub) return ua < ub;
  } else if (ta.number != tb.number) {
    return ta.number < tb.number;
  }
  bool sa = IsStringNameEntry(a), sb = IsStringNameEntry(b);
  if (sa != sb) return sa;
  if (sa) {
    std::u16string na = UpperAscii(SymbolText(*a.GetNameSymbol())), nb = UpperAscii(SymbolText(*b.GetNameSymbol()));
    if (na != nb) return na < nb;
  } else {
    uint16_t na = static_cast<uint16_t>(a.GetNumericName()), nb = static_cast<uint16_t>(b.GetNumericName());
    if (na != nb) return na < nb;
  }
  return a.GetLanguage() < b.GetLanguage();
}

void ClearEntryList() {
  Document& doc = GetDocument();
  doc.entryList.clear();
  doc.transientEntries.clear();
}

// The list is a snapshot of plain pointers: it has to be rebuilt after the resources change, and
// WriteResFile clears it when done.
void BuildEntryList() {
  ClearEntryList();
  Document& doc = GetDocument();
  for (auto& r : doc.resources) {
    ResourceCodePageScope section(*r);
    r->CollectEntries(doc.entryList, doc.transientEntries);
  }
  // Entries that compare equal keep the order in which their resources supplied them.
  std::stable_sort(doc.entryList.begin(), doc.entryList.end(),
                   [](const ResourceEntry* a, const ResourceEntry* b) { return EntryLess(*a, *b); });
}

bool WriteResFile() {
  Document& doc = GetDocument();
  // The file is written beside its target and put in place when whole: a
  // save that fails leaves the old file as it was, and the document keeps
  // its path (a later save tries again).
  StagedFiles files;
  std::FILE* file = nullptr;
  for (;;) {
    file = files.Open(doc.path);
    if (file) break;
    if (ShowLastError(doc.path, kMbRetryCancel | kMbIconError) != kIdRetry) {
      LogEntry(kLogError, u"Cannot create " + doc.path);
      return false;
    }
  }
  BuildEntryList();
  bool ok = std::fwrite(kEmptyResEntry, 1, sizeof kEmptyResEntry, file) == sizeof kEmptyResEntry;
  bool named = true;
  // Goes through the whole list before any entry is written, so one attempt reports every refused
  // name.
  for (ResourceEntry* e : doc.entryList) {
    std::u16string why;
    if (HasTerminatedNameForm(*e, &why)) continue;
    LogEntry(kLogError, why);
    ShowMessage(why, u"Error", kMbIconError);
    named = false;
  }
  ok = ok && named;
  doc.resMode = true;
  // An entry whose data cannot be formed (it said why) fails the save as
  // a failed write does: the file is never written without it.
  bool formed = true;
  std::u16string unformed;
  for (ResourceEntry* e : doc.entryList) {
    if (!ok) break;
    const int64_t written = WriteResEntry(*e, file, true);
    if (written < 0) ok = false;
    // Only -1 means the data could not be formed; -2 is reported below as a write error.
    if (written == -1) formed = false, unformed = EntryTitle(*e);
  }
  doc.resMode = false;
  // Buffered bytes may reach the disk only at the close, so its result counts as part of the
  // write. The close comes first in the condition and therefore runs even after an earlier
  // failure.
  if (std::fclose(file) != 0 || SaveStepFails(SaveStep::Write, doc.path)) ok = false;
  ClearEntryList();
  // A name refused has said so; a write that failed says so here.
  if (!ok && named) {
    if (formed) ReportSaveError(u"An error occurred while writing " + doc.path);
    else ReportSaveError(u"The file " + doc.path + u" was not saved: the resource " + unformed +
                         u" cannot be stored in it.");
  }
  return FinishStagedSave(files, doc.path, ok);
}

// Resources are created as their entries are read, so those before a damaged entry are already in
// the document when this returns false.
bool LoadResData(std::string_view bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  if (size < 32 || std::memcmp(p, kEmptyResEntry, 32) != 0) {
    ShowMessage(u"Bad compiled resource header.", u"Error", kMbIconError);
    LogEntry(kLogError, u"Bad compiled resource header.");
    return false;
  }
  size_t pos = 32;
  auto fail = [](std::u16string_view why) {
    ShowMessage(GetUiString(916), u"Error", kMbIconError);
    LogEntry(kLogError, std::u16string(GetUiString(916)) + u": " + std::u16string(why));
    return false;
  };
  // pos never exceeds size, so the subtraction cannot wrap. A tail shorter than 8 bytes cannot
  // hold the two sizes and is ignored.
  while (size - pos >= 8) {
    uint32_t dataSize = p[pos] | (p[pos + 1] << 8) | (p[pos + 2] << 16) | (uint32_t(p[pos + 3]) << 24);
    uint32_t headerSize = p[pos + 4] | (p[pos + 5] << 8) | (p[pos + 6] << 16) | (uint32_t(p[pos + 7]) << 24);
    // Compared by subtraction, since adding a huge header size to pos could overflow. The first
    // test keeps headerSize - 8 from wrapping.
    if (headerSize < 8 || headerSize - 8 > size - pos - 8) return fail(u"the entry header does not fit in the file");
    size_t afterHeader = pos + headerSize;
    if (dataSize > size - afterHeader) return fail(u"the entry's data does not fit in the file");
    ResType type;
    std::u16string nameText;
    uint16_t nameNumber = 0;
    bool nameIsString = false;
    try {
      // The reader sees only this header, so an unterminated name throws ReadPastEnd instead of
      // running on into the data.
      BinaryReader reader(p + pos + 8, headerSize - 8);
      std::u16string typeName;
      uint16_t typeNumber = 0;
      if (reader.ReadNameOrOrdinal(typeName, typeNumber) < 0) type = ResType::Number(typeNumber);
      else type = ResType::Name(typeName);
      if (reader.ReadNameOrOrdinal(nameText, nameNumber) < 0) {
        nameText = FormatUnsigned(nameNumber);
      } else {
        nameIsString = true;
      }
      // The fixed fields close the header. A header longer than its names
      // need holds a name with a U+0000 inside (other tools write names
      // counted, as PE images keep them): the string name runs on up to the
      // fixed fields, and those are read where they are.
      const size_t fixedAt = headerSize - 8 >= 16 ? headerSize - 8 - 16 : 0;
      // Take a numbered type and the name A, U+0000, B: the header is 36 bytes and fixedAt is 12.
      // The name read stops at position 8, which is below 12, so the rest is appended and the
      // closing zero dropped. With two numbers both values are 8 and nothing is skipped.
      const size_t aligned = (reader.Position() + 3) & ~size_t{3};
      if (aligned < fixedAt) {
        if (nameIsString) {
          // The reader has consumed this zero as the end of the name, so it is put back before the
          // rest.
          nameText += u'\0';
          while (reader.Position() + 1 < fixedAt) nameText += static_cast<char16_t>(reader.ReadWord());
          while (!nameText.empty() && nameText.back() == 0) nameText.pop_back();
        }
        reader.Move(static_cast<int64_t>(fixedAt) - static_cast<int64_t>(reader.Position()));
      }
      reader.ReadDword();  // DataVersion
      reader.ReadWord();   // MemoryFlags
      // CreateResourceFromData takes the language from here and not as an argument, so it must be
      // set before that call.
      LanguageInEffect() = reader.ReadWord();
    } catch (const ReadPastEnd&) {
      return fail(u"malformed entry header");
    }
    CreateResourceFromData(p + afterHeader, dataSize, nameText, nameNumber, type, nameIsString, !type.isName);
    // The padding after the last entry may be missing.
    size_t padded = static_cast<size_t>(dataSize) + PadFor(dataSize, 4);
    // With 5 data bytes and 6 bytes left, padded is 8, so pos stops at size and the loop ends.
    pos = padded > size - afterHeader ? size : afterHeader + padded;
  }
  return true;
}

bool LoadResFile(std::FILE* file) {
  std::string bytes;
  // One read of the whole file when its size is known; chunks otherwise.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
  }
  char chunk[65536];
  size_t n;
  if (bytes.capacity() > 0) {
    // The capacity may exceed the file size, so the string is cut to the count actually read. The
    // loop below picks up whatever is left.
    bytes.resize(bytes.capacity());
    size_t got = std::fread(&bytes[0], 1, bytes.size(), file);
    bytes.resize(got);
  }
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  // The error flag belongs to the open stream and must be read before the close.
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    ShowMessage(GetUiString(916), u"Error", kMbIconError);
    LogEntry(kLogError, GetUiString(916));
    return false;
  }
  return LoadResData(bytes);
}

}  // namespace dlg
