// Helpers the two lexers share: reading characters from the document in its
// encoding, fetching a word for keyword look-up, and the folder.
#ifndef ZT_IDE_SCILEXER_LEXER_SUPPORT_H
#define ZT_IDE_SCILEXER_LEXER_SUPPORT_H

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "ILexer.h"
#include "PropSetSimple.h"
#include "LexAccessor.h"
#include "Accessor.h"
#include "WordList.h"

namespace zlex {

// Code points given to bytes that are no character of their own: a byte of a
// broken UTF-8 sequence, or a double-byte character of a non-UTF-8 document.
// Both lie outside every delimiter table, so they read as word characters.
constexpr int kBrokenByte = 0xDC00;  // + the byte value
constexpr int kDbcsChar = 0xE000;

// Reads the document between two positions as characters.
class CCharReader {
 public:
  CCharReader(Lexilla::Accessor& styler, Sci_Position end);
  // The character at pos and its length in bytes (1 at and past the end, with
  // character 0).
  int At(Sci_Position pos, int* width) const;
  int At(Sci_Position pos) const {
    int w;
    return At(pos, &w);
  }
  // The position after the character at pos.
  Sci_Position Next(Sci_Position pos) const {
    int w;
    At(pos, &w);
    return pos + w;
  }
  Sci_Position End() const { return end_; }
  // Copies [from, to) into buf (size n) with a terminating zero; false (and
  // an empty buf) when it does not fit.
  bool Text(Sci_Position from, Sci_Position to, char* buf, size_t n) const;

 private:
  Lexilla::Accessor& styler_;
  Sci_Position end_;
  bool utf8_;
};

bool IsBlank(int ch);
bool IsLineEnd(int ch);
bool IsAsciiDigit(int ch);

// Whether the text is a word of the list (false for an empty list).
bool InList(const Lexilla::WordList& list, const char* word);

// Fold levels from styles: '{' and '}' of the operator style and the given
// open/close marks of their styles count one level each; a block comment that
// spans lines folds from its first to its last line. Runs over whole lines.
struct CFoldRules {
  int operatorStyle;
  int blockCommentStyle;
  // Further bracket characters (code points) that open and close a level when
  // they carry a style in markStyles; zero-terminated.
  const int* openMarks;
  const int* closeMarks;
  const int* markStyles;
};
void FoldByStyles(Sci_PositionU startPos, Sci_Position length, Lexilla::Accessor& styler,
                  const CFoldRules& rules);

}  // namespace zlex

#endif
