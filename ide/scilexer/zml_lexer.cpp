// Lexer 90: the intermediate language. Comments ("//", "/*…*/"), character
// and string literals, numbers, the four keyword sets (preprocessor words
// after '.' and the macro names that follow them take the macro style) and
// operators. Folding follows braces and block comments that span lines.
#include <cstring>

#include "ide/scilexer/lexer_support.h"
#include "ide/scilexer/zlexers.h"
#include "LexerModule.h"

using Lexilla::Accessor;
using Lexilla::WordList;

namespace zlex {
namespace {

// Characters that end a word in the intermediate language: blanks and ASCII
// punctuation; every other character, '?', '#', '$' and '_' included, belongs
// to words.
bool IsZmlDelimiter(int ch) {
  if (ch == 0) return true;
  // Must come before strchr, which converts its argument to char: U+4E2C would turn into 0x2C and
  // pass for a comma.
  if (ch >= 0x80) return false;
  return std::strchr("\t\n\r \"'(),:;[]{}~!%&*+-./<=>@\\^|", ch) != nullptr;
}

// Colours one range in a single pass: Token picks a branch, the branch moves pos_ past the token,
// and Colour styles what lies since the last coloured position. There is one kind of block
// comment, so the style before the range is enough to resume inside it and no line state is
// stored.
class CZmlLexer {
 public:
  CZmlLexer(Sci_PositionU startPos, Sci_Position length, WordList* lists[], Accessor& styler)
      : styler_(styler), reader_(styler, static_cast<Sci_Position>(startPos) + length),
        lists_(lists), pos_(startPos) {}

  void Run(int initStyle) {
    styler_.StartAt(pos_);
    styler_.StartSegment(pos_);
    if (initStyle == kZmlBlockComment) BlockComment();
    while (pos_ < reader_.End()) Token();
    if (pos_ > 0) styler_.ColourTo(pos_ - 1, kZmlDefault);
  }

 private:
  int Ch(Sci_Position p) const { return reader_.At(p); }
  int Ch() const { return reader_.At(pos_); }
  bool Match(const char* s) const {
    for (Sci_Position i = 0; s[i]; ++i)
      if (styler_.SafeGetCharAt(pos_ + i) != s[i]) return false;
    return true;
  }
  void Advance() {
    // The character is read before pos_ moves, so that afterwards Ch() shows what follows it. A CR
    // before an LF does not count as a line end yet; the LF does.
    const int ch = Ch();
    pos_ = reader_.Next(pos_);
    if (ch == '\n' || (ch == '\r' && Ch() != '\n')) {
      macroNext_ = false;
      pathNext_ = false;
    }
  }
  void Colour(int style) {
    if (pos_ > 0) styler_.ColourTo(pos_ - 1, style);
  }

  void BlockComment() {
    while (pos_ < reader_.End()) {
      if (Match("*/")) {
        // Both characters of the mark are passed, so they belong to the comment.
        Advance();
        Advance();
        break;
      }
      Advance();
    }
    Colour(kZmlBlockComment);
  }

  void Literal(int close, int style) {
    while (pos_ < reader_.End()) {
      const int ch = Ch();
      if (IsLineEnd(ch)) break;
      Advance();
      // The character after a backslash is skipped without comparing it, so \" does not close a
      // string; a line end is not skipped.
      if (ch == '\\') {
        if (pos_ < reader_.End() && !IsLineEnd(Ch())) Advance();
        continue;
      }
      if (ch == close) break;
    }
    Colour(style);
  }

  Sci_Position WordEnd(Sci_Position p) const {
    while (p < reader_.End() && !IsZmlDelimiter(Ch(p))) p = reader_.Next(p);
    return p;
  }

  // A word that cannot be taken into the buffer counts as not in the set.
  bool InSet(Sci_Position from, Sci_Position to, int set) const {
    char word[256];
    return reader_.Text(from, to, word, sizeof word) && InList(*lists_[set], word);
  }

  void Number() {
    Sci_Position end = WordEnd(pos_);
    // For 2.5e-3 the end moves from 1 to 4 over "5e", then to 6 over the sign and digit. A form
    // such as 16`FF needs no step of its own, since ` does not end a word.
    while (Ch(end) == '.' && IsAsciiDigit(Ch(end + 1))) {
      end = WordEnd(end + 1);
      const int last = styler_.SafeGetCharAt(end - 1);
      if ((last == 'e' || last == 'E') && (Ch(end) == '+' || Ch(end) == '-') &&
          IsAsciiDigit(Ch(end + 1)))
        end = WordEnd(end + 1);
    }
    while (pos_ < end) Advance();
    Colour(kZmlNumber);
  }

  void Word() {
    const Sci_Position start = pos_;
    const Sci_Position end = WordEnd(pos_);
    while (pos_ < end) Advance();
    int style = kZmlDefault;
    // Tested before the sets, so a macro named like a keyword still takes the macro style.
    if (macroNext_) {
      style = kZmlMacro;
      macroNext_ = false;
    } else if (InSet(start, end, kZmlSetStatements) || InSet(start, end, kZmlSetTypes)) {
      style = kZmlKeyword;
    } else if (InSet(start, end, kZmlSetOperatorWords)) {
      style = kZmlOperator;
    } else if (InSet(start, end, kZmlSetPreprocessor)) {
      // Reached by a preprocessor word without its dot: it takes the style but announces no name
      // or path.
      style = kZmlMacro;
    }
    Colour(style);
  }

  // ".word" with a preprocessor word: both take the macro style, the next
  // word on the line is a name (a macro's), and a "<path>" is a string.
  bool Directive() {
    // Looks ahead without moving pos_, so on false Token can still colour the dot as an operator.
    Sci_Position p = pos_ + 1;
    while (Ch(p) == ' ' || Ch(p) == '\t') ++p;
    const Sci_Position end = WordEnd(p);
    if (end == p || !InSet(p, end, kZmlSetPreprocessor)) return false;
    while (pos_ < end) Advance();
    Colour(kZmlMacro);
    // Either a name or a path may follow, so both flags are set and whichever comes first settles
    // it.
    macroNext_ = true;
    pathNext_ = true;
    return true;
  }

  void Token() {
    const int ch = Ch();
    if (IsBlank(ch)) {
      Advance();
      Colour(kZmlDefault);
    } else if (Match("//")) {
      while (pos_ < reader_.End() && !IsLineEnd(Ch())) Advance();
      Colour(kZmlLineComment);
    } else if (Match("/*")) {
      Advance();
      Advance();
      BlockComment();
    } else if (ch == '.' && Directive()) {
    } else if (ch == '<' && pathNext_) {
      // The path takes the place of the name, so a word after it is looked up in the sets again.
      macroNext_ = false;
      pathNext_ = false;
      Literal('>', kZmlString);
    } else if (ch == '\'' || ch == '"') {
      Advance();
      // The literal closes with the same quote that opened it.
      Literal(ch, ch == '"' ? kZmlString : kZmlChar);
    } else if (IsAsciiDigit(ch)) {
      Number();
    } else if (!IsZmlDelimiter(ch)) {
      Word();
      // Once a word has come after the directive, a later "<" on the line is an operator and not
      // the start of a path.
      pathNext_ = false;
    } else {
      Advance();
      Colour(kZmlOperator);
    }
  }

  Accessor& styler_;
  CCharReader reader_;
  WordList** lists_;
  Sci_Position pos_;
  // The next word on this line is a macro name.
  bool macroNext_ = false;
  // A "<" on this line opens a path; without the flag it is an operator.
  bool pathNext_ = false;
};

void ColouriseZml(Sci_PositionU startPos, Sci_Position length, int initStyle, WordList* lists[],
                  Accessor& styler) {
  CZmlLexer(startPos, length, lists, styler).Run(initStyle);
}

void FoldZml(Sci_PositionU startPos, Sci_Position length, int, WordList*[], Accessor& styler) {
  // The null arrays mean that this language has no section marks to fold.
  const CFoldRules rules{kZmlOperator, kZmlBlockComment, nullptr, nullptr, nullptr};
  FoldByStyles(startPos, length, styler, rules);
}

// The order must match ZmlKeywordSet, and the null ends the list.
const char* const kZmlWordLists[] = {
    "Declaration and statement words", "Type-definition words", "Preprocessor words",
    "Operator words", nullptr,
};

}  // namespace

// Without extern this const object would be local to the file, and zlexers.cpp could not link to
// it.
extern const Lexilla::LexerModule lmZml(kLexerZml, ColouriseZml, "zml", FoldZml, kZmlWordLists);

}  // namespace zlex
