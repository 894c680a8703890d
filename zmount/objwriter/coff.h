// A neutral model of an i386 COFF object file (sections, symbols,
// relocations) and its one serialiser. ZMount and ZASM each adapt their own
// statement tree to this model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zobj {

enum SectionKind : int {
  kSectionCode = 1,
  kSectionStack = 2,
  kSectionData = 3,
  kSectionConst = 4,
  kSectionBss = 5,
  kSectionDrectve = 6,
  kSectionDebug = 7,
};

enum RelocationType : uint16_t {
  kRelDir32 = 6,   // IMAGE_REL_I386_DIR32
  kRelRel32 = 20,  // IMAGE_REL_I386_REL32
};

enum StorageClass : uint8_t {
  kClassExternal = 2,
  kClassStatic = 3,
  kClassFile = 103,
  kClassWeakExternal = 105,
};

// What a linker does for a weak external that no object defines (the
// Characteristics of its auxiliary record): search the libraries for it
// first, then take its fallback.
constexpr uint32_t kWeakSearchLibrary = 2;
// A section's COMDAT selection: of the sections that define its symbol in
// several objects, the linker keeps any one.
constexpr uint8_t kComdatSelectAny = 2;

// What a relocation points at: a section's own symbol or a program symbol.
struct SymbolRef {
  bool isSection = false;
  uint32_t index = 0;  // section index, or index into ObjectFile::symbols
  static SymbolRef Section(uint32_t i) { return SymbolRef{true, i}; }
  static SymbolRef Program(uint32_t i) { return SymbolRef{false, i}; }
};

struct Relocation {
  uint32_t offset = 0;  // of the patched field from the section start
  SymbolRef target;
  uint16_t type = kRelDir32;
};

// Bytes of a section laid out in pieces (see Section::pieced): `size` bytes
// at `offset`, read from memory the section's builder keeps alive until the
// object is written.
struct DataPiece {
  uint32_t offset = 0;
  uint32_t size = 0;
  const uint8_t* bytes = nullptr;
};

struct Section {
  std::string name;  // system-code-page bytes; a longer name than 8 bytes goes to the string table
  int kind = kSectionData;
  std::vector<uint8_t> data;  // raw data (empty for .bss)
  uint32_t bssSize = 0;       // size of a .bss section
  std::vector<Relocation> relocations;
  // Raw data given in pieces instead of `data`, so that large initial data
  // are written from where they already are rather than copied: `piecedSize`
  // bytes of zeros with each piece laid at its offset (pieces in offset
  // order, not overlapping, within the size).
  bool pieced = false;
  uint32_t piecedSize = 0;
  std::vector<DataPiece> pieces;
  // Nonzero: a COMDAT section whose first symbol is defined in several
  // objects, the linker keeping one as this selection says.
  uint8_t comdatSelection = 0;
};

struct Symbol {
  std::string name;  // system-code-page bytes
  uint32_t value = 0;
  int16_t section = 0;  // 1-based section number; 0 undefined; -2 debug
  uint16_t type = 0;    // 0x20 for functions
  uint8_t storageClass = kClassStatic;
  // A weak external (undefined, storage class kClassWeakExternal): the index
  // in ObjectFile::symbols of the symbol the linker takes where no object
  // or library defines this one. -1 for every other symbol.
  int32_t weakFallback = -1;
};

struct ObjectFile {
  std::string sourceFileName;  // written as a .file entry when not empty
  std::vector<Section> sections;
  std::vector<Symbol> symbols;
};

// COFF characteristics of a section kind (alignment flag included).
uint32_t SectionCharacteristics(int kind);
// The alignment flag alone (0x300000, 0x100000 for .zdebug, 0 for .drectve).
uint32_t SectionAlignmentFlag(int kind);

struct SerializeResult {
  bool ok = false;
  std::string error;
  std::vector<uint8_t> bytes;
  // Object-file symbol-table index of each section symbol and program symbol.
  std::vector<uint32_t> sectionSymbolIndex;
  std::vector<uint32_t> programSymbolIndex;
};

// Lays the object out: file header, section headers, each section's data
// with its relocations, symbol table (.file entries, two entries per
// section, then the program symbols in order) and string table.
SerializeResult SerializeObject(const ObjectFile& object, uint32_t timeDateStamp);

// Messages of a file that cannot be written begin with this text; callers
// that report such a failure with a message of their own recognise them.
constexpr char kCannotWrite[] = "cannot write ";
inline bool IsCannotWriteError(const std::string& error) { return error.rfind(kCannotWrite, 0) == 0; }

// Serialises and writes the file (path in system-code-page bytes). Answers
// false with a message on any failure; no file is left behind then. The
// layout's bytes leave out the raw data of pieced sections, which go to the
// file from their pieces.
bool WriteObject(const ObjectFile& object, const std::string& path, std::string* error,
                 SerializeResult* layout = nullptr);

// Records of the .zdebug section: a "ZD" block of line, variable and
// function records whose address fields are relocated.
struct DebugRecord {
  uint16_t kind = 0;       // 1 line, 2 variable, 3 function
  uint32_t fileIndex = 0;  // cut to 16 bits when written
  uint32_t value = 0;      // line, variable number or function number
  uint32_t start = 0;      // code offset, data offset or function start
  uint32_t end = 0;        // function end
  // The section index a variable record's address points at; -1 for the
  // data section given to BuildDebugSection.
  int32_t section = -1;
};
// Builds the section; codeSection and dataSection are the section indexes the
// relocations point at.
Section BuildDebugSection(const std::vector<DebugRecord>& records, uint32_t codeSection,
                          uint32_t dataSection);

}  // namespace zobj
