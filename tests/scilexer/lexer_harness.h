// Runs lexer 89 or 90 over a text held by Lexilla's test document and reads
// back styles and fold levels; shared by the tests, the fuzz target and the
// benchmark.
#ifndef ZT_TESTS_SCILEXER_LEXER_HARNESS_H
#define ZT_TESTS_SCILEXER_LEXER_HARNESS_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ILexer.h"
#include "TestDocument.h"

namespace zlex_test {

struct LexerDeleter {
  void operator()(Scintilla::ILexer5* lexer) const {
    if (lexer) lexer->Release();
  }
};
using LexerPtr = std::unique_ptr<Scintilla::ILexer5, LexerDeleter>;

// The keyword lists of a syntax-word file (system code page), as UTF-8 texts
// by list number; empty when the file cannot be read.
std::vector<std::string> ReadSyntaxWords(const std::string& path, int lists);

// A lexer with the given keyword lists and folding on.
LexerPtr MakeLexer(int number, const std::vector<std::string>& lists);

// Lexes and folds the whole document.
void LexAll(Scintilla::ILexer5* lexer, TestDocument& doc);
// Lexes and folds from the start of the given line to the end, with the style
// before that line as the initial style (as the component does after an edit).
void LexFromLine(Scintilla::ILexer5* lexer, TestDocument& doc, Sci_Position line);

// The style of every byte.
std::string Styles(TestDocument& doc);
// The fold level of every line (the level number without flags, minus the
// base level), with "h" after a fold header: e.g. "0h 1 1 0".
std::string Levels(TestDocument& doc);

}  // namespace zlex_test

#endif
