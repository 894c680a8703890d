// Adapters from ZMount's statement tree to the neutral object and debug-data
// models of zmount/objwriter: the COFF object of a compile (sections,
// symbols, relocations, linker directives, .zdebug records) and the merged
// .zdb debug-data file.
#ifndef ZMOUNT_OBJOUT_H
#define ZMOUNT_OBJOUT_H

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zmount/context.h"
#include "zmount/objwriter/coff.h"
#include "zmount/objwriter/zdb.h"

// The model of the object file of a generated tree, with the tree symbol
// behind each program symbol (so that indexes can be written back).
struct ObjectModel {
  zobj::ObjectFile object;
  // The bytes of typeless constants that data pieces point at (the variables'
  // own initial data are pointed at where the tree holds them).
  std::deque<std::array<uint8_t, 4>> constantBytes;
  std::vector<CSectionNode*> sections;  // in section-chain order
  std::vector<CSymbol*> programSymbols;  // parallel to object.symbols (NULL: a function's plain name beside its typed one, or a weak external's fallback)
};

// Builds the ".drectve" section and the object model. False with a message
// when the tree cannot be written (a relocation without symbol entry, too
// many relocations in a section, ...).
bool BuildObjectModel(CMountContext* ctx, ObjectModel* model, std::string* error);

// Writes the object file of a generated tree (path in the system code page).
// The symbols' object-file indexes are stored back into the tree. False with
// a message (system code page text) on any failure; no object is left
// behind then.
bool WriteObjectFile(CCodeRootNode* root, const char* path, std::string* error);

// Merges the debug data of a generated debug-mode tree into the .zdb file.
bool WriteDebugData(CCodeRootNode* root, const char* sourcePath, const char* debugDataPath, std::string* error);

#endif
