#include "foundation/sourcetokenizer.h"

#include <string>
#include <vector>

bool CSourceTokenizer::IsLineComment(const CWString& word) {
  return word.Equals(u"//") || CWStringTokenizer::IsLineComment(word);
}

bool CSourceTokenizer::IsBlockCommentStart(const CWString& word) {
  return word.Equals(u"/*") || CWStringTokenizer::IsBlockCommentStart(word);
}

bool CSourceTokenizer::IsBlockCommentEnd(const CWString& word) {
  return word.Equals(u"*/") || CWStringTokenizer::IsBlockCommentEnd(word);
}

bool CSourceTokenizer::OpensLiteral(const CWString& word, CWString& close) {
  // The quotes of both languages' character and string literals. A lexer
  // that does not cut a quote as a delimiter of its own never meets it here.
  static const char16_t kPairs[][2] = {
      {u'"', u'"'}, {u'\'', u'\''}, {u'\u201C', u'\u201D'}, {u'\u2018', u'\u2019'}};
  if (word.GetLength() == 1) {
    for (const auto& pair : kPairs) {
      if (word.GetAt(0) == pair[0]) {
        close = DelimiterText(&pair[1], 1);
        return true;
      }
    }
  }
  close.Release();
  return false;
}

const CWString& CSourceTokenizer::DelimiterText(const char16_t* text, int len) {
  struct CCache {
    CWString single[128];
    std::vector<CWString> longer;
  };
  static CCache* cache = new CCache();  // lives until the process ends
  if (len == 1 && text[0] < 128) {
    CWString& s = cache->single[text[0]];
    if (s.IsEmpty()) s.AssignChar(text[0]);
    return s;
  }
  for (const CWString& s : cache->longer)
    if (s.GetLength() == len && std::char_traits<char16_t>::compare(s.GetText(), text, len) == 0)
      return s;
  cache->longer.push_back(CWString::AllocCopy(len, text, 0));
  return cache->longer.back();
}
