// The number spellings ZML and ZASM share: number words and the
// floating-point forms joined from "<digits> . <word>".
#include <gtest/gtest.h>

#include <string>

#include "foundation/literals.h"

namespace {

// A hex word needs at least one digit after its prefix, and a sign is not part of the word. One
// foreign character rejects the whole word: "12a" is not read as 12.
TEST(Literals, NumberWords) {
  struct Case {
    const char16_t* text;
    NumberWord want;
  };
  const Case cases[] = {
      {u"0", NumberWord::kDecimal},    {u"0123456789", NumberWord::kDecimal},
      {u"0x1F", NumberWord::kHex},     {u"0XaB", NumberWord::kHex},
      {u"0x", NumberWord::kNone},      {u"0x1G", NumberWord::kNone},
      {u"1x2", NumberWord::kNone},     {u"12a", NumberWord::kNone},
      {u"-1", NumberWord::kNone},      {u"", NumberWord::kNone},
      {u"\uFF11", NumberWord::kNone},  // a full-width digit is no digit
  };
  for (const Case& c : cases) {
    std::u16string text(c.text);
    // The loop variable refers to the array element itself, so the pointer difference in the
    // message is the index of the failing case.
    EXPECT_EQ(c.want, ClassifyNumberWord(text.c_str(), static_cast<int>(text.size())))
        << "case " << (&c - cases);
  }
}

// The text is the word after the dot, so "5e3" stands for the tail of a number such as "1.5e3".
TEST(Literals, FractionForms) {
  struct Case {
    const char16_t* after;
    bool afterIsDecimal;
    // This decides the result only when the word ends in a bare exponent letter: "5e" gives
    // kSignedExponent with it and kExponent without. "5E3" already has its exponent digits and
    // stays kExponent either way.
    bool signedExponentFollows;
    FractionForm want;
  };
  const Case cases[] = {
      {u"5", true, false, FractionForm::kFraction},
      {u"5", true, true, FractionForm::kFraction},
      {u"5f", false, false, FractionForm::kSuffix},
      {u"25F", false, true, FractionForm::kSuffix},
      {u"f", false, false, FractionForm::kNone},  // no digit before the suffix
      {u"5e", false, true, FractionForm::kSignedExponent},
      {u"5E", false, true, FractionForm::kSignedExponent},
      {u"5e", false, false, FractionForm::kExponent},  // "1.5e" alone
      {u"5e3", false, false, FractionForm::kExponent},
      {u"5E3", false, true, FractionForm::kExponent},
      {u"e3", false, false, FractionForm::kNone},
      {u"5e3e", false, false, FractionForm::kNone},
      {u"5x", false, false, FractionForm::kNone},
      {u"", false, false, FractionForm::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, ClassifyFraction(CWString(c.after), c.afterIsDecimal, c.signedExponentFollows))
        << "case " << (&c - cases);
  }
  EXPECT_TRUE(IsHexDigit(u'f'));
  EXPECT_FALSE(IsHexDigit(u'g'));
  EXPECT_TRUE(IsDecimalDigit(u'9'));
  EXPECT_FALSE(IsDecimalDigit(u'a'));
}

}  // namespace
