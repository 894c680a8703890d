// The debug-information model of one debug run: the records of the program
// file's .zdebug section and what the debug-data file (.zdb) describes
// (file names, types, globals, functions with their locals), linked
// together, with the lookups between source lines and code addresses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <unordered_map>
#include <vector>

#include "ide/debugger/ownedlist.h"

namespace zdbg {

struct CLineRecord {
  uint16_t fileIndex = 0;
  int32_t line = 0;  // zero-based, as the editor counts
  uint32_t address = 0;
};
struct CVarAddressRecord {
  uint16_t fileIndex = 0;
  uint32_t number = 0;
  uint32_t address = 0;
};
struct CFunctionRangeRecord {
  uint16_t fileIndex = 0;
  uint32_t number = 0;
  uint32_t start = 0;
  uint32_t end = 0;  // inclusive
};

struct CTypeRecord;
class CVarList;

struct CVariableRecord {
  int32_t typeFileIndex = -1;
  int32_t typeNumber = -1;
  std::u16string typeName;
  std::u16string name;
  int32_t size = 0;
  std::vector<int32_t> dims;  // in the order written
  uint32_t address = 0;       // global: absolute; local: offset below EBP; member: offset
  int32_t addressFileIndex = -1;
  int32_t varNumber = -1;
  // Globals: the source whose compile made the variable (its element in the
  // .zdb); -1 when unknown. A header's global included by two sources is two
  // variables with two owners.
  int32_t ownerFileIndex = -1;
  const CTypeRecord* type = nullptr;
  std::vector<uint8_t> value;  // last bytes read from the program
  bool hasValue = false;

  int64_t GetElementCount() const;
};

class CVarList final : public COwnedList<CVariableRecord> {
 public:
  CVariableRecord* AddVariable(int32_t typeFileIndex, int32_t typeNumber, std::u16string typeName,
                               std::u16string name, uint32_t address, const std::vector<int32_t>& dims);
};

struct CTypeRecord {
  std::u16string name;
  int32_t size = 0;
  int32_t kind = 0;  // 2 structure, 3 union: with members
  int32_t fileIndex = 0;
  int32_t number = 0;
  CVarList* members = nullptr;  // kinds 2 and 3 only

  CTypeRecord() = default;
  ~CTypeRecord() { delete members; }
  CTypeRecord(const CTypeRecord&) = delete;
  CTypeRecord& operator=(const CTypeRecord&) = delete;
  void SetKind(int32_t k);
};

struct CFunctionRecord {
  int32_t fileIndex = 0;
  int32_t number = 0;
  int32_t startLine = 0;
  int32_t endLine = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  CVarList locals;
};

using CClassDefineList = COwnedList<CTypeRecord>;
using CFunctionList = COwnedList<CFunctionRecord>;
using CDebugDataItemVar = COwnedList<CVarAddressRecord>;
using CDebugDataItemFunction = COwnedList<CFunctionRangeRecord>;

// Facts of a PE32 / i386 program file; the portable stand-in for the
// system's binary-type query and the file mapping.
struct PeImageFacts {
  uint32_t imageBase = 0;
  struct Section {
    std::string name;  // up to 8 bytes
    uint32_t virtualAddress = 0, virtualSize = 0, rawPointer = 0, rawSize = 0, characteristics = 0;
  };
  std::vector<Section> sections;
};
// Reads the headers and the section table; false for anything but a
// well-formed 32-bit i386 image (every offset is checked against the size).
bool ParsePe32(const uint8_t* data, size_t size, PeImageFacts& facts);

class CDebugDataItemLine : public COwnedList<CLineRecord> {
 public:
  // The section readers.
  bool ReadDebugSection(std::u16string_view programPath);
  // Same, over the program file's bytes.
  bool ReadDebugSectionBytes(const uint8_t* data, size_t size);
  // Walks one .zdebug raw-data range; stops at the first damaged block.
  // Answers true when the walk reached the end without damage.
  bool WalkDebugRecords(const uint8_t* data, size_t size);
  // tooDeep, when given, tells whether the file was refused because its
  // elements nest too deeply.
  bool ReadDebugDataFile(std::u16string_view path, bool* tooDeep = nullptr);
  void LinkRecords();
  // True unless the .zdb comes from another build than the program: each
  // block of the program's .zdebug section must have its digest in a source
  // element of the .zdb. A .zdb written before the digests (an element
  // without one) is taken as it is.
  bool MatchesProgram() const;
  // Moves every code and data address by delta (the program was loaded
  // elsewhere than its preferred base).
  void Relocate(uint32_t delta);

  // The file a path names: the name written the same, else the one that
  // names the same file under the IDE's rule (zfw::SameFilePath); -1 none.
  int FindFileIndex(std::u16string_view path) const;
  const CLineRecord* FindLineRecord(std::u16string_view path, int32_t line, bool exactOnly) const;
  const CLineRecord* FindLineByAddress(uint32_t address) const;
  bool IsLineStart(uint32_t address) const { return FindLineByAddress(address) != nullptr; }
  // The line a stop at an address is shown on. Where several records share
  // a line start (a keyword line such as an else, a label or a case, and
  // the statement after it, whose code begins there), the last one: the
  // statement that runs. Inside a line (a call returning into it), the
  // line start nearest before the address inside its function.
  const CLineRecord* FindStopLine(uint32_t address) const;
  // The line an address lies in: the last record of the nearest line start
  // at or before it inside the function that holds it; none outside every
  // function or before the function's first line start.
  const CLineRecord* FindLineContaining(uint32_t address) const;
  const CFunctionRangeRecord* FindFunctionRange(uint32_t address) const;
  // Path of a file index; nullptr when the index names no file.
  const std::u16string* FileName(uint32_t index) const {
    return index < fileNames.size() ? &fileNames[index] : nullptr;
  }

  CDebugDataItemVar varAddresses;
  CDebugDataItemFunction functionRanges;
  std::vector<std::u16string> fileNames;
  CClassDefineList types;
  CVarList globals;
  CFunctionList functions;
  // Per .zdebug block, in order: its digest (DebugBlockDigest).
  std::vector<uint64_t> blockDigests;
  // Per source element of the .zdb, in order: its digest text, empty when
  // it has none.
  std::vector<std::string> sourceDigests;
  uint32_t imageBase = 0;  // the preferred base the addresses assume
  uint32_t codeAddress = 0, codeSize = 0;
  uint32_t dataAddress = 0, dataSize = 0;

 private:
  void BuildIndex() const;
  void BuildRangeIndex() const;
  mutable bool indexed_ = false;
  mutable std::unordered_map<uint32_t, const CLineRecord*> byAddress_;
  // The last record of each address, by address.
  mutable std::map<uint32_t, const CLineRecord*> ordered_;
  // Per file: the first record of each line (in list order).
  mutable std::vector<std::map<int32_t, const CLineRecord*>> byFile_;
  // The function ranges as pieces of the address space sorted by their
  // first address, each with the first range in list order that holds it
  // (nullptr: none), and the count of ranges the table was made from.
  mutable std::vector<std::pair<uint32_t, const CFunctionRangeRecord*>> rangePieces_;
  mutable int rangeCount_ = -1;
};

// The .zdb reader.
bool ReadDebugDataXml(const char* path, CDebugDataItemLine& model, bool* tooDeep = nullptr);
// Same over the file's text (the fuzz target and tests).
bool ReadDebugDataXmlText(const std::string& text, CDebugDataItemLine& model);
void ParseArrayDimensions(std::u16string_view text, std::vector<int32_t>& dims);

}  // namespace zdbg
