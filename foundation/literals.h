// How the tool chain's languages spell numbers: the number words the lexers
// make (decimal digits, or "0x" and hexadecimal digits) and the
// floating-point forms the source readers join from a decimal number, a dot
// and the words after it. Each tool gives the results its own token codes.
#pragma once

#include "foundation/wstring.h"

bool IsDecimalDigit(char16_t c);
bool IsHexDigit(char16_t c);

// The number word a lexer makes of a whole word.
enum class NumberWord { kNone, kDecimal, kHex };
NumberWord ClassifyNumberWord(const char16_t* text, int len);

// What "<decimal number> . <after>" makes:
//   kFraction        "1.5"    (`after` is a decimal number)
//   kSuffix          "1.5f"   (digits and a final f or F)
//   kSignedExponent  "1.5e+3" (digits and a final e or E, then a sign word
//                    and a decimal number word: it takes those two too)
//   kExponent        "1.5e3"  (digits with one e or E that is not first)
// `signedExponentFollows` says whether the two words after `after` are a
// plus or minus sign and a decimal number.
enum class FractionForm { kNone, kFraction, kSuffix, kSignedExponent, kExponent };
FractionForm ClassifyFraction(const CWString& after, bool afterIsDecimal, bool signedExponentFollows);
