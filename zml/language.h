// The compiler's language-file loader: the shared loader (foundation/
// langfile.h) keeping the codes of the intermediate language.
#pragma once

#include <cstdint>

#include "foundation/langfile.h"
#include "foundation/paths.h"

// True for the codes a language file may give a spelling.
bool IsLanguageCode(int32_t code);

class CZMLInterCodeLex : public CLanguageFileLex {
 public:
  // Loads the file and everything it includes into the table (see
  // CLanguageFileLex::LoadLanguageFile), keeping IsLanguageCode codes.
  static bool LoadLanguageFile(const CWString& path, CInterCodeTable& table) {
    return CLanguageFileLex::LoadLanguageFile(path, table, IsLanguageCode);
  }
};
