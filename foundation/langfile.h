// The language-file loader both tools share: a ".zic" file maps spellings to
// 32-bit codes, one "spelling code" pair per line (code in hexadecimal),
// with line comments "∥", block comments "「…」" and includes of further
// language files written 《path》 (relative to the including file). Each
// tool says which codes it keeps; the first definition of a spelling wins.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/errorlist.h"
#include "foundation/hashtable.h"
#include "foundation/tokenizer.h"

// Which codes a tool takes into its keyword table.
using KeepCodeFn = bool (*)(int32_t code);

class CLanguageFileLex : public CWStringTokenizer {
 public:
  // Deepest nesting of included language files.
  static constexpr int kMaxIncludeDepth = 32;

  // Sets the shared tokenizer settings for reading language files: blanks
  // skipped, comments on, the eleven delimiters. acceptEmpty: whether a
  // file of no text at all loads (it does for the compiler, not for the
  // assembler).
  static void Configure(bool acceptEmpty = true);
  // Loads the file and everything it includes into the table, keeping the
  // codes `keep` accepts. False when a file cannot be read, or when the
  // files include each other in a cycle (or nest deeper than
  // kMaxIncludeDepth). Definitions read before a failure stay.
  static bool LoadLanguageFile(const CWString& path, CInterCodeTable& table, KeepCodeFn keep);
  // Builds the path of an include line (words after "《" up to "》"),
  // relative to the including file's folder. False when there is no "》"
  // or the path is empty.
  static bool GetIncludePath(const CWString& includingPath, CWStringLine* line, CWString& out);

 private:
  static bool Load(const CWString& path, CInterCodeTable& table, KeepCodeFn keep,
                   std::vector<CWString>& chain);
};

// One tool run's load of its language file: the error list is emptied first
// (each run starts with no entries), the tokenizer is configured, the table
// created and the file loaded; the shared delimiter list is cleared again
// afterwards. On failure an entry (failCode, the path, no position) is
// recorded and false answered.
bool LoadLanguageFileForRun(const CWString& path, CInterCodeTable& table, KeepCodeFn keep,
                            bool acceptEmpty, CErrorList& errors, int32_t failCode);

// Reads a hexadecimal number: optional sign, optional 0x/0X, digits up to
// the first non-hexadecimal character; saturated to the 32-bit range.
int32_t ParseHexCode(const CWString& text);
