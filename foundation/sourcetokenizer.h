// What the source lexers of ZML and ZASM share on top of the tokenizer:
// "//" and "/*" "*/" are comments beside the tokenizer's own marks, a
// comment mark inside quotes ("…", '…', “…”, ‘…’) is text, and a
// delimiter's text is made once per spelling and shared by every word that
// holds it.
#pragma once

#include "foundation/tokenizer.h"

class CSourceTokenizer : public CWStringTokenizer {
 public:
  bool IsLineComment(const CWString& word) override;
  bool IsBlockCommentStart(const CWString& word) override;
  bool IsBlockCommentEnd(const CWString& word) override;
  bool OpensLiteral(const CWString& word, CWString& close) override;

  // The shared text of a delimiter spelling of `len` characters. Delimiter
  // spellings are a few dozen texts: sharing them saves an allocation per
  // word.
  static const CWString& DelimiterText(const char16_t* text, int len);
};
