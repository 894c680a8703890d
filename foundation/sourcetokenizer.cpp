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
