// The source lexer's character-level rules: where a delimiter starts and
// how long it is, and the token code of a word.
#include "zml/lexer.h"

#include "foundation/hashtable.h"
#include "foundation/literals.h"

namespace {

// A position at or past len answers false, so a lookahead at the end of the text reads nothing
// beyond it. Only the upper bound is checked: pos must not be negative.
bool At(const char16_t* text, int len, int pos, char16_t c) { return pos < len && text[pos] == c; }

}  // namespace

// Takes the longest operator that matches, so that "<<=" is not cut into pieces: "<<" followed by
// "=" gives 3, "<<" alone gives 2 and a lone "<" gives 1. A letter, a digit or "?" gives 0 and so
// stays inside a word.
int ZmlDelimiterLength(const char16_t* text, int len, int pos) {
  if (pos < 0 || pos >= len) return 0;
  char16_t c = text[pos];
  auto next = [&](char16_t n) { return At(text, len, pos + 1, n); };
  switch (c) {
    case u'\t': case u'\n': case u'\r': case u' ': case u'"': case u'\'': case u'(':
    case u')': case u',': case u':': case u';': case u'[': case u']': case u'{':
    case u'}': case u'~':
      return 1;
    case u'!':
      return (next(u'=') || next(u'>') || next(u'<')) ? 2 : 1;
    case u'%':
      return next(u'=') ? 2 : 1;
    case u'&':
      return (next(u'&') || next(u'=')) ? 2 : 1;
    case u'*':
      return (next(u'/') || next(u'=')) ? 2 : 1;
    case u'+':
      return (next(u'+') || next(u'=')) ? 2 : 1;
    case u'-':
      return (next(u'-') || next(u'=') || next(u'>')) ? 2 : 1;
    // A dot is a delimiter even between digits: "1.5" is cut at position 1, and "1" and "5" become
    // words of their own.
    case u'.':
      if (next(u'.')) return At(text, len, pos + 2, u'.') ? 3 : 2;
      return 1;
    case u'/':
      return (next(u'/') || next(u'*') || next(u'=')) ? 2 : 1;
    case u'<':
      if (next(u'<')) return At(text, len, pos + 2, u'=') ? 3 : 2;
      if (next(u'=')) return At(text, len, pos + 2, u'>') ? 3 : 2;
      return 1;
    case u'=':
      return (next(u'=') || next(u'>')) ? 2 : 1;
    case u'>':
      if (next(u'>')) return At(text, len, pos + 2, u'=') ? 3 : 2;
      return next(u'=') ? 2 : 1;
    case u'@':
      return next(u'=') ? 2 : 1;
    // The backslash takes its letter along only for n, r and t. Before anything else it stands
    // alone, and the next character is left to the following search.
    case u'\\':
      return (next(u'n') || next(u'r') || next(u't')) ? 2 : 1;
    case u'^':
      return next(u'=') ? 2 : 1;
    case u'|':
      return (next(u'|') || next(u'=')) ? 2 : 1;
    default:
      return 0;
  }
}

// A negative start counts as 0. For "a+=b" from 0 the answer is position 1 with length 2; from 3
// no delimiter is left, so the answer is 4 with length 0.
int ZmlFindDelimiter(const char16_t* text, int len, int start, int* delimiterLength) {
  for (int pos = start < 0 ? 0 : start; pos < len; ++pos) {
    int n = ZmlDelimiterLength(text, len, pos);
    if (n > 0) {
      *delimiterLength = n;
      return pos;
    }
  }
  *delimiterLength = 0;
  return len;
}

namespace {

struct COperatorCode {
  const char16_t* text;
  int32_t code;
};

// Two-character operators, in the order they are compared.
const COperatorCode kPairs[] = {
    {u"\\n", 8507}, {u"\\r", 8508}, {u"\\t", 8509}, {u"==", 8452}, {u"!=", 8457},
    {u"!>", 8458},  {u"!<", 8459},  {u">=", 8221},  {u"<=", 8222}, {u"&&", 8260},
    {u"||", 8259},  {u"--", 8476},  {u"++", 8477},  {u"+=", 8465}, {u"-=", 8466},
    {u"*=", 8467},  {u"/=", 8468},  {u"&=", 8469},  {u"|=", 8470}, {u"^=", 8471},
    {u"@=", 8505},  {u"%=", 8510},  {u"=>", 8511},  {u"->", 8512}, {u">>", 8474},
    {u"<<", 8475},  {u"..", 8275},
};

const COperatorCode kTriples[] = {{u">>=", 8717}, {u"<<=", 8718}, {u"<=>", 8719}};

// Answers -1 for a character without an operator code, which sends the caller on to the number and
// keyword steps: "7" becomes kZmlDecimal that way.
int32_t SingleCharCode(char16_t c) {
  switch (c) {
    case u' ': return kZmlSpace;
    case u'\t': return kZmlTab;
    case u'\r': return kZmlCr;
    case u'\n': return kZmlLf;
    case u'!': return 8274;
    case u'"': return kZmlDoubleQuote;
    case u'%': return 8273;
    case u'&': return 8227;
    case u'\'': return kZmlSingleQuote;
    case u'(': return kZmlOpenParen;
    case u')': return kZmlCloseParen;
    case u'*': return 8225;
    case u'+': return 8223;
    case u',': return kZmlComma;
    case u'-': return 8224;
    case u'.': return kZmlDot;
    case u'/': return 8226;
    case u':': return 8238;
    case u';': return kZmlSemicolon;
    case u'<': return kZmlLess;
    case u'=': return 8213;
    case u'>': return kZmlGreater;
    case u'?': return 8234;
    case u'[': return 8304;
    case u']': return 8305;
    case u'^': return 8217;
    case u'{': return kZmlOpenBrace;
    case u'|': return 8228;
    case u'}': return kZmlCloseBrace;
    case u'~': return 8212;
    default: return -1;
  }
}

}  // namespace

int32_t ZmlClassifyNumber(const char16_t* text, int len) {
  switch (ClassifyNumberWord(text, len)) {
    case NumberWord::kDecimal: return kZmlDecimal;
    case NumberWord::kHex: return kZmlHexadecimal;
    default: return 0;
  }
}

// The depth starts at 1 for the "{" just before start. In "a{b}}" from 0 it rises to 2 at position
// 1, falls to 1 at 3 and reaches 0 at 4, which is the answer.
int ZmlFormBodyEnd(const char16_t* text, int len, int start) {
  int depth = 1;
  for (int pos = start < 0 ? 0 : start; pos < len; ++pos) {
    const char16_t c = text[pos];
    if (c == u'"') {
      // Skips to the closing quote, so braces inside do not count. A quote that is never closed
      // runs pos past the end, and the function answers len.
      for (++pos; pos < len; ++pos) {
        if (text[pos] != u'"') continue;
        if (pos + 1 < len && text[pos + 1] == u'"') {  // a doubled quote
          ++pos;
          continue;
        }
        break;
      }
    } else if (c == u'/' && pos + 1 < len && text[pos + 1] == u'*') {
      for (pos += 2; pos < len && !(text[pos] == u'*' && pos + 1 < len && text[pos + 1] == u'/'); ++pos) {
      }
      if (pos >= len) return len;
      ++pos;  // the "/" of "*/"
    } else if (c == u'{') {
      ++depth;
    } else if (c == u'}' && --depth == 0) {
      return pos;
    }
  }
  return len;
}

int32_t ZmlClassifyText(const char16_t* text, int len, const CInterCodeTable* keywords) {
  // text is NUL-terminated at len (the keyword lookup takes the whole text).
  if (len == 1) {
    int32_t code = SingleCharCode(text[0]);
    if (code >= 0) return code;
  } else if (len == 2) {
    for (const COperatorCode& op : kPairs)
      if (text[0] == op.text[0] && text[1] == op.text[1]) return op.code;
  } else if (len == 3) {
    for (const COperatorCode& op : kTriples)
      if (text[0] == op.text[0] && text[1] == op.text[1] && text[2] == op.text[2]) return op.code;
  }
  // Numbers come before keywords, so a word that reads as a number never reaches the table.
  int32_t number = ZmlClassifyNumber(text, len);
  if (number) return number;
  if (keywords && keywords->IsCreated() && len > 0) {
    if (const CInterCodeEntry* entry = keywords->FindEntry(text)) return entry->m_code;
  }
  return 0;
}
