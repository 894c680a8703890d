/*
 * Maps lexer numbers to the two modules defined elsewhere and asks the matching one for a new
 * object.
 */
#include "ide/scilexer/zlexers.h"

#include "ILexer.h"
#include "LexerModule.h"

namespace zlex {

extern const Lexilla::LexerModule lmZasm;
extern const Lexilla::LexerModule lmZml;

Scintilla::ILexer5* CreateLexer(int number) {
  if (number == kLexerZasm) return lmZasm.Create();
  if (number == kLexerZml) return lmZml.Create();
  return nullptr;
}

}  // namespace zlex
