// The language-file loader: fills the keyword table from a ".zic" file
// (spelling and hexadecimal code per line, includes of further language
// files with 《path》, comments with ∥ and 「…」).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/tokenizer.h"

// True for the codes a language file may give a spelling.
bool IsLanguageCode(int32_t code);

class CZMLInterCodeLex : public CWStringTokenizer {
 public:
  // Deepest nesting of included language files.
  static constexpr int kMaxIncludeDepth = 32;

  // Sets the shared tokenizer settings for reading language files.
  static void Configure();
  // Loads the file and everything it includes into the table. False when
  // a file cannot be read, or when the files include each other in a cycle
  // (or nest deeper than kMaxIncludeDepth).
  static bool LoadLanguageFile(const CWString& path, CInterCodeTable& table);
  // Builds the path of an include line (words after "《" up to "》"),
  // relative to the including file's folder. False when there is no "》"
  // or the path is empty.
  static bool GetIncludePath(const CWString& includingPath, CWStringLine* line, CWString& out);

 private:
  static bool Load(const CWString& path, CInterCodeTable& table, std::vector<CWString>& chain);
};

// Reads a hexadecimal number: optional sign, optional 0x/0X, digits up to
// the first non-hexadecimal character; saturated to the 32-bit range.
int32_t ParseHexCode(const CWString& text);

// Moves `base` (a folder ending in '\') one level up: trailing separators
// are removed and the text is cut after its last remaining separator.
void MoveFolderUp(CWString& base);
// The folder of a path, up to and including its last '\' or '/' (empty
// when it has none).
CWString FolderOf(const CWString& path);
// Joins a relative path (already '\'-normalised) to a base folder: a
// leading ".\" is dropped and each leading "..\" moves the base up a level.
CWString JoinRelativePath(CWString base, CWString path);
