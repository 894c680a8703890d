// The assembler's language-file loader: the shared loader (foundation/
// langfile.h) keeping every code above 0x4000, into the context's keyword
// table.
#pragma once

#include <cstdint>

#include "foundation/langfile.h"

// True for the codes the assembler keeps: above 0x4000.
bool IsZasmLanguageCode(int32_t code);

class CZASMInterCodeLex : public CLanguageFileLex {
 public:
  // Empties the context's error list, prepares the tokenizer and the
  // keyword table, and loads the file with its includes. An empty file
  // fails. On failure error 4 (the path, no position) is recorded.
  static bool Load(const CWString& path);
};
