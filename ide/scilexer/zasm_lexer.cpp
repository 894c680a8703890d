// Lexer 89: the assembly language. Comments ("∥", "//", "「…」", "/*…*/"),
// the section marks with their own styles, included files and libraries
// (《…》, 〈…〉 and the dot forms), the four kinds of literal, numbers, the
// eight keyword sets and operator symbols. Folding follows braces, section
// marks and block comments that span lines.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ide/scilexer/lexer_support.h"
#include "ide/scilexer/zlexers.h"
#include "LexerModule.h"

using Lexilla::Accessor;
using Lexilla::WordList;

namespace zlex {
namespace {

// Characters other than ASCII that end a word and stand for an operator or a
// mark of their own (sorted).
const int kAsmMarks[] = {
    0x00A7, 0x00B0, 0x00D7, 0x00F7, 0x02C7, 0x02C9, 0x03A6, 0x03A9, 0x03BE, 0x03C0,
    0x03C3, 0x03C6, 0x03C9, 0x2016, 0x2018, 0x2019, 0x201C, 0x201D, 0x2025, 0x2026,
    0x2032, 0x2190, 0x2191, 0x2192, 0x2193, 0x2196, 0x2197, 0x2198, 0x2199, 0x2208,
    0x220F, 0x2211, 0x221A, 0x221D, 0x221E, 0x2220, 0x2225, 0x2227, 0x2228, 0x222A,
    0x222B, 0x222E, 0x2235, 0x223D, 0x2248, 0x224C, 0x2264, 0x2265, 0x226E, 0x226F,
    0x25B3, 0x25BD, 0x25CE, 0x2640, 0x2642, 0x3008, 0x3009, 0x300A, 0x300B, 0x300C,
    0x300D, 0x3010, 0x3011, 0x33D1, 0x33D2, 0xFE49, 0xFE4D, 0xFF06, 0xFF1A, 0xFF3E,
    0xFF5E,
};

constexpr int kLineCommentMark = 0x2225;   // ∥
constexpr int kCommentOpen = 0x300C;       // 「
constexpr int kCommentClose = 0x300D;      // 」
constexpr int kIncludeOpen = 0x300A;       // 《
constexpr int kIncludeClose = 0x300B;      // 》
constexpr int kLibraryOpen = 0x3008;       // 〈
constexpr int kLibraryClose = 0x3009;      // 〉
constexpr int kMacroMark = 0x2235;         // ∵
constexpr int kWideCharOpen = 0x2018;      // ‘
constexpr int kWideCharClose = 0x2019;     // ’
constexpr int kWideStringOpen = 0x201C;    // “
constexpr int kWideStringClose = 0x201D;   // ”

// Section marks: opening, closing, style.
struct CSectionMark {
  int open;
  int close;
  int style;
};
const CSectionMark kSectionMarks[] = {
    {0xFE3B, 0xFE3C, kAsmDataMark},      // ︻ ︼
    {0xFE43, 0xFE44, kAsmConstMark},     // ﹃ ﹄
    {0xFE41, 0xFE42, kAsmReservedMark},  // ﹁ ﹂
    {0xFE3D, 0xFE3E, kAsmExternMark},    // ︽ ︾
    {0xFE37, 0xFE38, kAsmCodeMark},      // ︷ ︸
};

// Block comment kinds, kept as the line state of a line that ends inside one.
enum { kNoComment = 0, kCornerComment = 1, kSlashComment = 2 };

// The range takes in the vertical bracket forms, all section marks among them, which is why they
// are not in kAsmMarks. Other marks are found by binary search, so a new entry must keep that
// table sorted.
bool IsAsmMark(int ch) {
  if (ch >= 0xFE35 && ch <= 0xFE44) return true;
  return std::binary_search(std::begin(kAsmMarks), std::end(kAsmMarks), ch);
}

bool IsAsmWordChar(int ch, int next) {
  if (ch < 0x80) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || IsAsciiDigit(ch)) return true;
    if (ch == '_' || ch == '$' || ch == '#') return true;
    // The next character decides: "a@b" is one word, but in "a@=b" the word ends after a, leaving
    // "@=" to the operators.
    if (ch == '@') return next != '=';
    // Control characters other than blanks belong to words too.
    return ch > 0 && ch < 0x20 && !IsBlank(ch);
  }
  if (ch == 0x00B1) return next != 0x226F;  // ± unless "±≯"
  return !IsAsmMark(ch);
}

// Opening and closing marks find the same entry and so get the same style; null means that the
// character is no section mark.
const CSectionMark* FindSectionMark(int ch) {
  for (const CSectionMark& m : kSectionMarks)
    if (m.open == ch || m.close == ch) return &m;
  return nullptr;
}

// Colours one range in a single pass. Token chooses a branch by the character at pos_, the branch
// moves pos_ past the token, and Colour gives the style to everything since the last coloured
// position. Every branch must move pos_ forward, or the loop in Run would not end. Only block
// comments go on over a line end, so they alone need a state kept between lines.
class CZasmLexer {
 public:
  CZasmLexer(Sci_PositionU startPos, Sci_Position length, WordList* lists[], Accessor& styler)
      : styler_(styler), reader_(styler, static_cast<Sci_Position>(startPos) + length),
        lists_(lists), pos_(startPos), line_(styler.GetLine(startPos)) {}

  void Run(int initStyle) {
    styler_.StartAt(pos_);
    styler_.StartSegment(pos_);
    if (initStyle == kAsmBlockComment) {
      // The style tells that the range starts inside a block comment but not which kind, so the
      // kind comes from the state of the line before. Without a usable state both bits are set (1
      // | 2 = 3) and either closing mark ends the comment.
      int kind = line_ > 0 ? styler_.GetLineState(line_ - 1) : kNoComment;
      if (kind != kCornerComment && kind != kSlashComment) kind = kCornerComment | kSlashComment;
      BlockComment(kind);
    }
    while (pos_ < reader_.End()) Token();
    if (pos_ > 0) styler_.ColourTo(pos_ - 1, kAsmDefault);
  }

 private:
  int Ch(Sci_Position p) const { return reader_.At(p); }
  int Ch() const { return reader_.At(pos_); }
  // Compares single bytes, which is enough for the ASCII marks it is called with, and leaves pos_
  // alone.
  bool Match(const char* s) const {
    for (Sci_Position i = 0; s[i]; ++i)
      if (styler_.SafeGetCharAt(pos_ + i) != s[i]) return false;
    return true;
  }
  // Moves over one character; at a line end, stores the line's state.
  void Advance(int commentKind = kNoComment) {
    int width;
    const int ch = reader_.At(pos_, &width);
    pos_ += width;
    // In a CR LF pair the CR is passed over and the LF counts, so the pair ends one line. The
    // default argument also clears a state left from an earlier colouring, when the line was still
    // inside a comment.
    if (ch == '\n' || (ch == '\r' && Ch() != '\n')) {
      styler_.SetLineState(line_, commentKind);
      ++line_;
      // A macro name must stand on the line of the word or mark that announces it.
      macroNext_ = false;
    }
  }
  void Colour(int style) {
    // ColourTo includes the position given, so pos_ must already be past the token; at position 0
    // there is nothing to colour.
    if (pos_ > 0) styler_.ColourTo(pos_ - 1, style);
  }
  void ToLineEnd() {
    while (pos_ < reader_.End() && !IsLineEnd(Ch())) Advance();
  }

  void BlockComment(int kind) {
    while (pos_ < reader_.End()) {
      const int ch = Ch();
      if ((kind & kCornerComment) && ch == kCommentClose) {
        Advance();
        break;
      }
      if ((kind & kSlashComment) && Match("*/")) {
        Advance();
        Advance();
        break;
      }
      // The kind is passed for each character, but Advance stores it only at a line end, where the
      // next colouring may have to resume.
      Advance(kind == kSlashComment ? kSlashComment : kCornerComment);
    }
    Colour(kAsmBlockComment);
  }

  // A literal from its opening mark (already passed) to its closing one, or
  // to the end of the line; a backslash takes the next character with it.
  void Literal(int close, int style) {
    while (pos_ < reader_.End()) {
      const int ch = Ch();
      if (IsLineEnd(ch)) break;
      if (ch == '\\') {
        Advance();
        // A backslash at the end of a line does not take the line end with it, so the literal
        // still stops there.
        if (pos_ < reader_.End() && !IsLineEnd(Ch())) Advance();
        continue;
      }
      Advance();
      if (ch == close) break;
    }
    Colour(style);
  }

  // From the current position up to and including the closing mark, or to
  // the end of the line.
  void Enclosed(int close, int style) {
    // Unlike Literal, this starts on the opening mark itself and gives a backslash no meaning, so
    // the path in 《inc\》 still closes.
    while (pos_ < reader_.End() && !IsLineEnd(Ch())) {
      const int ch = Ch();
      Advance();
      if (ch == close) break;
    }
    Colour(style);
  }

  // Returns p itself when no word starts there; callers use that as the test for an empty word.
  // The result does not pass the end of the range.
  Sci_Position WordEnd(Sci_Position p) const {
    while (p < reader_.End()) {
      int width;
      const int ch = reader_.At(p, &width);
      if (!IsAsmWordChar(ch, reader_.At(p + width))) break;
      p += width;
    }
    return p;
  }

  bool WordIs(Sci_Position from, Sci_Position to, int set, const char* fallback) const {
    char word[256];
    if (!reader_.Text(from, to, word, sizeof word)) return false;
    // The built-in word counts only while the set is empty; once the set has words, they alone
    // decide.
    if (lists_[set]->Length() == 0) return std::strcmp(word, fallback) == 0;
    return lists_[set]->InList(word);
  }

  // ".word" where the word is an include or library word: the dot, the word
  // and the "<path>" after it take the style.
  bool DotForm() {
    // Looks ahead with p and moves pos_ only after the word is accepted. On false nothing has been
    // consumed, and Token goes on to treat the dot as an operator.
    Sci_Position p = pos_ + 1;
    while (p < reader_.End() && (Ch(p) == ' ' || Ch(p) == '\t')) ++p;
    const Sci_Position end = WordEnd(p);
    if (end == p) return false;
    int style;
    if (WordIs(p, end, kAsmSetIncludeWords, "包含文")) style = kAsmInclude;
    else if (WordIs(p, end, kAsmSetLibraryWords, "引用库")) style = kAsmLibrary;
    else return false;
    while (pos_ < end) Advance();
    Sci_Position q = pos_;
    while (q < reader_.End() && (Ch(q) == ' ' || Ch(q) == '\t')) ++q;
    // Blanks before "<" take the style only when a path follows; otherwise they are left for the
    // next token.
    if (Ch(q) == '<') {
      while (pos_ < q) Advance();
      Enclosed('>', style);
    } else {
      Colour(style);
    }
    return true;
  }

  void Number() {
    Sci_Position end = WordEnd(pos_);
    char word[8];
    const bool radix = reader_.Text(pos_, end, word, sizeof word) &&
                       (!std::strcmp(word, "10") || !std::strcmp(word, "16") ||
                        !std::strcmp(word, "8") || !std::strcmp(word, "2"));
    // Takes a number written with its radix in front: for 16`FF the first word ends at 2, the mark
    // is at 2, and the word after it ends at 5, so all five bytes are one number. After any other
    // prefix the number stops before the mark.
    if (radix && Ch(end) == '`' && WordEnd(end + 1) > end + 1) {
      end = WordEnd(end + 1);
    } else {
      // Fractions and exponents: 1.5, 1.5f, 1.5e+3.
      while (Ch(end) == '.' && IsAsciiDigit(Ch(end + 1))) {
        // For 1.5e+3 the first word ends at 1 and the word after the dot, "5e", at 4. Since it
        // ends in e and a sign and a digit follow, the end moves on to 6; without this step the
        // sign would be an operator.
        end = WordEnd(end + 1);
        const int last = styler_.SafeGetCharAt(end - 1);
        if ((last == 'e' || last == 'E') && (Ch(end) == '+' || Ch(end) == '-') &&
            IsAsciiDigit(Ch(end + 1)))
          end = WordEnd(end + 1);
      }
    }
    while (pos_ < end) Advance();
    Colour(kAsmNumber);
  }

  void Word() {
    const Sci_Position start = pos_;
    const Sci_Position end = WordEnd(pos_);
    while (pos_ < end) Advance();
    int style = kAsmDefault;
    char word[256];
    // Comes before the keyword sets, so a macro name that is also an instruction or register still
    // takes the macro style.
    if (macroNext_) {
      style = kAsmMacro;
      macroNext_ = false;
    } else if (reader_.Text(start, end, word, sizeof word)) {
      static const struct {
        int set;
        int style;
      } kSets[] = {
          {kAsmSetDefinitions, kAsmDefinition},       {kAsmSetInstructions, kAsmInstruction},
          {kAsmSetFpuInstructions, kAsmFpuInstruction}, {kAsmSetRegisters, kAsmRegister},
          {kAsmSetWordOperators, kAsmWordOperator},   {kAsmSetMacroWords, kAsmMacro},
          {kAsmSetIncludeWords, kAsmInclude},         {kAsmSetLibraryWords, kAsmLibrary},
      };
      // The first set that holds the word wins, so the table's order ranks the sets: a word in
      // both the definitions and the instructions is coloured as a definition.
      for (const auto& s : kSets) {
        if (InList(*lists_[s.set], word)) {
          style = s.style;
          if (s.set == kAsmSetMacroWords) macroNext_ = true;
          break;
        }
      }
    }
    Colour(style);
  }

  // The order of the branches matters. Comments are tested before operators, which would otherwise
  // take "/" alone, and digits before words, because digits are word characters too. DotForm does
  // its work inside the condition, so its branch is empty.
  void Token() {
    int width;
    const int ch = reader_.At(pos_, &width);
    const int next = reader_.At(pos_ + width);
    if (IsBlank(ch)) {
      Advance();
      Colour(kAsmDefault);
    } else if (ch == kLineCommentMark || Match("//")) {
      ToLineEnd();
      Colour(kAsmLineComment);
    } else if (ch == kCommentOpen) {
      Advance();
      BlockComment(kCornerComment);
    } else if (Match("/*")) {
      Advance();
      Advance();
      BlockComment(kSlashComment);
    } else if (ch == kIncludeOpen) {
      Enclosed(kIncludeClose, kAsmInclude);
    } else if (ch == kLibraryOpen) {
      Enclosed(kLibraryClose, kAsmLibrary);
    } else if (ch == '.' && DotForm()) {
    } else if (ch == '\'' || ch == '"' || ch == kWideCharOpen || ch == kWideStringOpen) {
      // The opening mark is passed first because ' and " also close their literals; Literal would
      // otherwise stop at once.
      Advance();
      if (ch == '\'') Literal('\'', kAsmChar);
      else if (ch == '"') Literal('"', kAsmString);
      else if (ch == kWideCharOpen) Literal(kWideCharClose, kAsmWideChar);
      else Literal(kWideStringClose, kAsmWideString);
    } else if (const CSectionMark* mark = FindSectionMark(ch)) {
      Advance();
      Colour(mark->style);
    } else if (IsAsciiDigit(ch)) {
      Number();
    } else if (IsAsmWordChar(ch, next)) {
      Word();
    } else {
      // An operator symbol; "∵" and "!∵" make the next word a macro name.
      if (ch == kMacroMark) macroNext_ = true;
      Advance();
      Colour(kAsmOperator);
    }
  }

  Accessor& styler_;
  CCharReader reader_;
  // Indexed by ZasmKeywordSet.
  WordList** lists_;
  Sci_Position pos_;
  // The line pos_ is in, needed to store line states; Advance keeps the two in step.
  Sci_Position line_;
  // Set by a macro word or ∵ and used up by the next word. Blanks and operators in between leave
  // it set; a line end clears it.
  bool macroNext_ = false;
};

// A new object serves each call, so what carries over between calls is only the styles and line
// states in the document.
void ColouriseZasm(Sci_PositionU startPos, Sci_Position length, int initStyle, WordList* lists[],
                   Accessor& styler) {
  CZasmLexer(startPos, length, lists, styler).Run(initStyle);
}

// Entry i of these three arrays describes one pair: index 0 is ︻, ︼ and kAsmDataMark. They repeat
// kSectionMarks, so a change to a mark or its style must be made in both places.
const int kOpenMarks[] = {0xFE3B, 0xFE43, 0xFE41, 0xFE3D, 0xFE37, 0};
const int kCloseMarks[] = {0xFE3C, 0xFE44, 0xFE42, 0xFE3E, 0xFE38, 0};
const int kMarkStyles[] = {kAsmDataMark, kAsmConstMark, kAsmReservedMark, kAsmExternMark,
                           kAsmCodeMark, 0};

void FoldZasm(Sci_PositionU startPos, Sci_Position length, int, WordList*[], Accessor& styler) {
  const CFoldRules rules{kAsmOperator, kAsmBlockComment, kOpenMarks, kCloseMarks, kMarkStyles};
  FoldByStyles(startPos, length, styler, rules);
}

// The order must match ZasmKeywordSet, and the null ends the list.
const char* const kZasmWordLists[] = {
    "Definition words", "Instructions", "Floating-point and vector instructions", "Registers",
    "Word operators", "Macro words", "Include words", "Library words", nullptr,
};

}  // namespace

// A const object at namespace scope is local to its source file by default; extern lets
// zlexers.cpp link to it.
extern const Lexilla::LexerModule lmZasm(kLexerZasm, ColouriseZasm, "zasm", FoldZasm,
                                         kZasmWordLists);

}  // namespace zlex
