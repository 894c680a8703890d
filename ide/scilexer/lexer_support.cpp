/*
 * Decodes document bytes into characters and derives fold levels from styles already set.
 * CCharReader gives bytes it cannot decode codes of their own, with a width of at least 1, so a
 * scan always moves on. FoldByStyles walks its range with such a reader and takes its starting
 * level from the line before, so that line must be folded first.
 */
#include "ide/scilexer/lexer_support.h"

#include <cstring>

#include "Scintilla.h"

namespace zlex {

CCharReader::CCharReader(Lexilla::Accessor& styler, Sci_Position end)
    : styler_(styler), end_(end), utf8_(styler.Encoding() == Lexilla::EncodingType::unicode) {}

int CCharReader::At(Sci_Position pos, int* width) const {
  *width = 1;
  if (pos >= end_ || pos < 0) return 0;
  const unsigned char b0 = static_cast<unsigned char>(styler_.SafeGetCharAt(pos));
  if (b0 < 0x80) return b0;
  if (!utf8_) {
    if (styler_.IsLeadByte(static_cast<char>(b0)) && pos + 1 < end_) {
      *width = 2;
      return kDbcsChar;
    }
    // Byte 0xE9 of a single-byte document becomes 0xDCE9, so it cannot be mistaken for an ASCII
    // delimiter.
    return kBrokenByte + b0;
  }
  int need;
  int ch;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass 0x10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    ch = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    ch = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    ch = b0 & 0x07;
  } else {
    return kBrokenByte + b0;
  }
  // A sequence cut short by the end of the document is no character.
  if (pos + need >= styler_.Length()) return kBrokenByte + b0;
  for (int i = 1; i <= need; ++i) {
    const unsigned char b = static_cast<unsigned char>(styler_.SafeGetCharAt(pos + i));
    if ((b & 0xC0) != 0x80) return kBrokenByte + b0;
    // Each trailing byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC, with a width
    // of 3.
    ch = (ch << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  if ((need == 2 && ch < 0x800) || (need == 3 && (ch < 0x10000 || ch > 0x10FFFF)) ||
      (ch >= 0xD800 && ch <= 0xDFFF))
    return kBrokenByte + b0;
  *width = need + 1;
  return ch;
}

bool CCharReader::Text(Sci_Position from, Sci_Position to, char* buf, size_t n) const {
  buf[0] = 0;
  // The extra 1 is for the zero: a word of 5 bytes needs n of at least 6.
  if (to - from + 1 > static_cast<Sci_Position>(n)) return false;
  Sci_Position i = 0;
  for (; from + i < to; ++i) buf[i] = styler_.SafeGetCharAt(from + i);
  buf[i] = 0;
  return true;
}

bool IsBlank(int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
bool IsLineEnd(int ch) { return ch == '\r' || ch == '\n'; }
bool IsAsciiDigit(int ch) { return ch >= '0' && ch <= '9'; }

bool InList(const Lexilla::WordList& list, const char* word) {
  return word[0] != 0 && list.Length() > 0 && list.InList(word);
}

namespace {

bool InZeroList(const int* list, int value) {
  // A null list counts as empty.
  for (; list && *list; ++list)
    if (*list == value) return true;
  return false;
}

}  // namespace

void FoldByStyles(Sci_PositionU startPos, Sci_Position length, Lexilla::Accessor& styler,
                  const CFoldRules& rules) {
  const Sci_Position end = static_cast<Sci_Position>(startPos) + length;
  CCharReader reader(styler, end);
  Sci_Position line = styler.GetLine(startPos);
  int levelCurrent = SC_FOLDLEVELBASE;
  // The upper 16 bits of a stored level hold the level at which the following line starts.
  if (line > 0) levelCurrent = styler.LevelAt(line - 1) >> 16;
  int levelNext = levelCurrent;
  int stylePrev = startPos > 0 ? styler.StyleAt(startPos - 1) : -1;
  Sci_Position pos = startPos;
  while (pos < end) {
    int width;
    const int ch = reader.At(pos, &width);
    const int style = styler.StyleAt(pos);
    const Sci_Position next = pos + width;
    const int styleNext = next < end ? styler.StyleAt(next) : -1;
    if (style == rules.blockCommentStyle) {
      // A comment adds a level at its first character and drops it at its last, so one within a
      // single line changes nothing.
      if (stylePrev != style) ++levelNext;
      if (styleNext != style) --levelNext;
    } else if (style == rules.operatorStyle && ch == '{') {
      ++levelNext;
    } else if (style == rules.operatorStyle && ch == '}') {
      --levelNext;
    } else if (InZeroList(rules.markStyles, style)) {
      if (InZeroList(rules.openMarks, ch)) ++levelNext;
      else if (InZeroList(rules.closeMarks, ch)) --levelNext;
    }
    // CR LF ends the line once, at the LF. The end of the range also closes a line that has no
    // line end.
    const bool atEol = (ch == '\r' && reader.At(next) != '\n') || ch == '\n' || next >= end;
    if (atEol) {
      // Surplus closing braces cannot take the level below the base.
      if (levelNext < SC_FOLDLEVELBASE) levelNext = SC_FOLDLEVELBASE;
      // For a line with just "{" at the base, 0x400 and 0x401 combine to 0x04010400, and the
      // header flag is added because the level rises.
      int level = levelCurrent | (levelNext << 16);
      if (levelNext > levelCurrent) level |= SC_FOLDLEVELHEADERFLAG;
      if (level != styler.LevelAt(line)) styler.SetLevel(line, level);
      ++line;
      levelCurrent = levelNext;
    }
    stylePrev = style;
    pos = next;
  }
  // A document that ends with a line end has an empty last line.
  if (end == styler.Length() && end > static_cast<Sci_Position>(startPos) &&
      IsLineEnd(static_cast<unsigned char>(styler.SafeGetCharAt(end - 1)))) {
    // The loop has already moved line on to this empty one, which opens nothing, so both halves
    // are equal.
    const int level = levelCurrent | (levelCurrent << 16);
    if (level != styler.LevelAt(line)) styler.SetLevel(line, level);
  }
}

}  // namespace zlex
