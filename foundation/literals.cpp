/*
 * Classifies number spellings by their characters, without computing a value; ClassifyFraction
 * tests the forms in a fixed order and the first match wins.
 */
#include "foundation/literals.h"

namespace {

// True when text[from, to) is one or more decimal digits.
bool AllDigits(const CWString& text, int from, int to) {
  if (to <= from) return false;
  for (int i = from; i < to; ++i)
    if (text.GetAt(i) < u'0' || text.GetAt(i) > u'9') return false;
  return true;
}

}  // namespace

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(char16_t c) {
  return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

NumberWord ClassifyNumberWord(const char16_t* text, int len) {
  if (len <= 0) return NumberWord::kNone;
  bool digits = true;
  for (int i = 0; i < len && digits; ++i) digits = IsDecimalDigit(text[i]);
  if (digits) return NumberWord::kDecimal;
  // More than two characters are required, so 0x without a digit after it is no number.
  if (len > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (int i = 2; i < len; ++i)
      if (!IsHexDigit(text[i])) return NumberWord::kNone;
    return NumberWord::kHex;
  }
  return NumberWord::kNone;
}

FractionForm ClassifyFraction(const CWString& after, bool afterIsDecimal, bool signedExponentFollows) {
  const int len = after.GetLength();
  const char16_t lastChar = len ? after.GetAt(len - 1) : 0;
  if (afterIsDecimal) return FractionForm::kFraction;
  // AllDigits refuses an empty range, so a lone f is no suffix form, while 5f is.
  if ((lastChar == u'f' || lastChar == u'F') && AllDigits(after, 0, len - 1))
    return FractionForm::kSuffix;
  if ((lastChar == u'e' || lastChar == u'E') && AllDigits(after, 0, len - 1) && signedExponentFollows)
    return FractionForm::kSignedExponent;
  int exponents = 0;
  bool digitsAndE = len > 0;
  for (int i = 0; i < len; ++i) {
    char16_t c = after.GetAt(i);
    // The exponent letter may not come first: 5e3 counts one exponent and gives kExponent, e3
    // clears digitsAndE, and 5e3e4 counts two exponents, so the last two give kNone.
    if (c == u'e' || c == u'E') {
      if (i > 0) ++exponents;
      else digitsAndE = false;
    } else if (c < u'0' || c > u'9') {
      digitsAndE = false;
    }
  }
  if (digitsAndE && exponents == 1) return FractionForm::kExponent;
  return FractionForm::kNone;
}
