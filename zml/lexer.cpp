#include "zml/lexer.h"

#include "zml/source.h"

#include <string>
#include <vector>

CLineWord* CZMLLexLine::NewWord() { return new (std::nothrow) CZMLLexWord(); }

CZMLLex::~CZMLLex() { RemoveAll(); }

CWStringLine* CZMLLex::NewLine() { return new (std::nothrow) CZMLLexLine(); }

int32_t CZMLLex::FindDelimiter(const CWString& text, int32_t start, CWString& delimiter) {
  int len = 0;
  int pos = ZmlFindDelimiter(text.GetText(), text.GetLength(), start, &len);
  // The delimiter shares the cached text: no buffer is made per delimiter.
  if (len == 0) {
    delimiter = CWString();
  } else {
    delimiter = CSourceTokenizer::DelimiterText(text.GetText() + pos, len);
  }
  return pos;
}

int32_t CZMLLex::ClassifyWord(const CWString& word) const {
  const CInterCodeTable* keywords = m_context ? &m_context->ClassifyingKeywords() : nullptr;
  return ZmlClassifyText(word.GetText(), word.GetLength(), keywords);
}

void CZMLLex::ClassifyAll() {
  for (CLinkNode* l = GetFirst(); l; l = l->next) {
    auto* line = static_cast<CWStringLine*>(l->item);
    for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
      auto* word = static_cast<CZMLLexWord*>(w->item);
      word->code = ClassifyWord(word->text);
    }
  }
}

bool CZMLLex::OpenFile(const CWString& path) {
  RemoveAll();
  CWString text;
  if (!ReadWideTextFile(path, text)) return false;
  m_path = path;
  m_source = text;
  m_resumedAt = -1;
  return BeginLines(text);
}

bool CZMLLex::TakeFormBody(int32_t braceColumn, std::u16string& body, bool& closed, int32_t& endLine,
                           int32_t& endColumn) {
  const char16_t* t = m_source.GetText();
  const int32_t len = m_source.GetLength();
  // The brace's offset: display columns count a tab 4 and every other
  // character 1, as the words' columns do.
  int32_t pos = LineStart();
  // The line may be the rest of one a block took before: it starts after
  // that block's closing brace.
  int32_t column = pos == m_resumedAt ? m_resumedColumn : 1;
  while (pos < len && t[pos] != u'\n' && column < braceColumn) column += t[pos++] == u'\t' ? 4 : 1;
  if (pos >= len || column != braceColumn || t[pos] != u'{') return false;
  int32_t line = GetLineCounter();
  ++pos;
  ++column;
  const int32_t start = pos;
  // Lines end in CR LF, LF or a lone CR, as the form library counts them.
  auto step = [&] {
    char16_t c = t[pos++];
    if (c == u'\n' || (c == u'\r' && (pos >= len || t[pos] != u'\n'))) {
      ++line;
      column = 1;
    } else {
      column += c == u'\t' ? 4 : 1;
    }
  };
  const int32_t end = ZmlFormBodyEnd(t, len, start);
  closed = end < len;
  while (pos < end) step();
  body.assign(t + start, static_cast<size_t>(pos - start));
  endLine = line;
  endColumn = column;
  if (closed) step();  // past the closing brace
  ResumeLines(m_source, pos, line, column);
  m_resumedAt = pos;
  m_resumedColumn = column;
  return true;
}

CWStringLine* CZMLLex::NextClassifiedLine() {
  CWStringLine* line = NextLine();
  if (!line) return nullptr;
  for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
    auto* word = static_cast<CZMLLexWord*>(w->item);
    word->code = ClassifyWord(word->text);
  }
  return line;
}

CZMLLexList::~CZMLLexList() { RemoveAll(); }

void CZMLLexList::FreeItem(void* item) { delete static_cast<CZMLLex*>(item); }

// --- Token tests ---------------------------------------------------------------

namespace {

int RadixOf(int32_t code) {
  switch (code) {
    case kZmlHexadecimal: case kZmlHexadecimalRadix: return 16;
    case kZmlDecimal: case kZmlDecimalRadix: return 10;
    case kZmlOctal: return 8;
    case kZmlBinary: return 2;
    default: return 0;
  }
}

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// Reads the text in the radix like the C runtime's strtol/strtoul: blanks,
// a sign, the "0x" prefix in base 16, digits up to the first one outside
// the base. The magnitude keeps the low 64 bits of the number; overflow
// says whether it needs more than 32 bits, overflow64 more than 64.
bool ReadRadix(const CLexWord* token, bool* negative, uint64_t* magnitude, bool* overflow,
               bool* overflow64 = nullptr) {
  int radix = token ? RadixOf(token->code) : 0;
  if (!radix) return false;
  const char16_t* p = token->text.GetText();
  while (*p == u' ' || *p == u'\t') ++p;
  *negative = false;
  if (*p == u'+' || *p == u'-') *negative = *p++ == u'-';
  if (radix == 16 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  *magnitude = 0;
  *overflow = false;
  bool wide = false;
  for (; DigitValue(*p) < radix; ++p) {
    uint64_t digit = static_cast<uint64_t>(DigitValue(*p));
    if (*magnitude > (UINT64_MAX - digit) / static_cast<uint64_t>(radix)) wide = true;
    *magnitude = *magnitude * static_cast<uint64_t>(radix) + digit;
    if (*magnitude > 0xFFFFFFFFull || wide) *overflow = true;
  }
  if (overflow64) *overflow64 = wide;
  return true;
}

}  // namespace

bool GetIntValue(const CLexWord* token, int32_t& value) {
  bool negative, overflow;
  uint64_t magnitude;
  if (!ReadRadix(token, &negative, &magnitude, &overflow)) return false;
  if (overflow) magnitude = 0x100000000ull;
  if (negative)
    value = magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(magnitude);
  else
    value = magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(magnitude);
  return true;
}

bool GetUInt64Value(const CLexWord* token, uint64_t& value, bool& negative, bool& beyond64) {
  bool overflow;
  return ReadRadix(token, &negative, &value, &overflow, &beyond64);
}

bool GetUIntValue(const CLexWord* token, uint32_t& value) {
  bool negative, overflow;
  uint64_t magnitude;
  if (!ReadRadix(token, &negative, &magnitude, &overflow)) return false;
  if (overflow) {
    value = 0xFFFFFFFFu;
  } else {
    uint32_t m = static_cast<uint32_t>(magnitude);
    value = negative ? 0u - m : m;
  }
  return true;
}

bool IsAddressOperator(const CLexWord* token) {
  return token && (token->code == kZmlKeyAddressOf || token->code == 8227);
}

bool IsFunctionToken(const CLexWord* token) {
  return token && (token->code == 4213 || token->code == 4214);
}

bool IsTypeToken(const CLexWord* token) {
  return token && (token->code == 4209 || (token->code >= 0x101000 && token->code <= 0x10100B));
}

bool IsValueToken(const CLexWord* token) {
  return token && (token->code == 4211 || (token->code >= 4215 && token->code <= 4218));
}
