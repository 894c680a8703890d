// Debug data of an assembly: the ".zdebug" section's records (line,
// variable and function records relocated against the sections they point
// into) and the project's debug-data file (.zdb) that the assembler merges
// its source's element into, beside the compiler's.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "zmount/objwriter/coff.h"

class CCodeRootNode;
class CSectionNode;

// The ".zdebug" section of the object from the tree's debug node; `number`
// gives each section's 1-based place in the object. False when the tree has
// no debug node.
bool BuildZasmDebugSection(const CCodeRootNode& root,
                           const std::unordered_map<const CSectionNode*, int16_t>& number, zobj::Section& out);

// Collects the lexed source files into the debug node's file list, then
// merges this source's unit into the debug-data file at path. False with a
// message on failure (the file is left as it was).
bool ZasmWriteDebugData(const std::string& path, const std::string& sourcePath, CCodeRootNode& root,
                        std::string* error);
