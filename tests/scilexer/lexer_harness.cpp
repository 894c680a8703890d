/*
 * Helpers that drive a lexer over an in-memory test document and turn the result into strings a
 * test can compare. Word lists read from a syntax file go into a new lexer, which then styles and
 * folds the document, either whole or from a given line. The styles and fold levels stay in the
 * document, so the dump functions must run after a lexing pass.
 */
#include "lexer_harness.h"

#include <fstream>
#include <sstream>

#include "Scintilla.h"
#include "ide/scilexer/zlexers.h"
#include "port/port.h"

namespace zlex_test {

std::vector<std::string> ReadSyntaxWords(const std::string& path, int lists) {
  std::vector<std::string> out(lists);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int current = -1;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Trailing CR and spaces are cut before the GBK conversion; neither byte value can be the
    // second half of a GBK character.
    const std::string text = port::ToUtf8(port::FromGbk(line));
    if (text.empty() || text[0] == ';') continue;
    if (text.compare(0, 2, "%%") == 0) {
      const size_t d = text.find_first_not_of("% ");
      // Only the first digit counts: with lists = 3, "%% 2" selects out[2], while "%% 3" gives -1
      // and its words are dropped until the next valid header.
      current = d != std::string::npos && text[d] >= '0' && text[d] < '0' + lists ? text[d] - '0' : -1;
      continue;
    }
    if (current >= 0) out[current] += text + " ";
  }
  return out;
}

LexerPtr MakeLexer(int number, const std::vector<std::string>& lists) {
  LexerPtr lexer(zlex::CreateLexer(number));
  for (size_t i = 0; i < lists.size(); ++i) lexer->WordListSet(static_cast<int>(i), lists[i].c_str());
  lexer->PropertySet("fold", "1");
  return lexer;
}

void LexAll(Scintilla::ILexer5* lexer, TestDocument& doc) {
  lexer->Lex(0, doc.Length(), 0, &doc);
  lexer->Fold(0, doc.Length(), 0, &doc);
}

void LexFromLine(Scintilla::ILexer5* lexer, TestDocument& doc, Sci_Position line) {
  const Sci_Position start = doc.LineStart(line);
  // The style just before the line carries over state such as an open block comment; the cast
  // keeps styles above 127 from turning negative.
  const int init = start > 0 ? static_cast<unsigned char>(doc.StyleAt(start - 1)) : 0;
  lexer->Lex(start, doc.Length() - start, init, &doc);
  lexer->Fold(start, doc.Length() - start, init, &doc);
}

std::string Styles(TestDocument& doc) {
  std::string s;
  for (Sci_Position i = 0; i < doc.Length(); ++i) s += doc.StyleAt(i);
  return s;
}

std::string Levels(TestDocument& doc) {
  std::ostringstream out;
  // Counting from the end position includes an empty last line after a final newline.
  const Sci_Position lines = doc.LineFromPosition(doc.Length()) + 1;
  for (Sci_Position l = 0; l < lines; ++l) {
    const int level = doc.GetLevel(l);
    if (l) out << ' ';
    // Printed relative to the base, so a header at SC_FOLDLEVELBASE + 1 gives "1h".
    out << ((level & SC_FOLDLEVELNUMBERMASK) - SC_FOLDLEVELBASE);
    if (level & SC_FOLDLEVELHEADERFLAG) out << 'h';
  }
  return out.str();
}

}  // namespace zlex_test
