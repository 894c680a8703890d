// The numbers typed into the editors' number fields (the Properties pane's
// positions and sizes, a toolbar's button size): what a text reads as, the
// range each field holds, and the one way a refused number is told.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dlg {

// The values a field can hold.
struct NumberRange {
  int32_t lowest, highest;
};
// A dialog's or a control's position: a signed 16-bit field of the template.
constexpr NumberRange kTemplatePositionRange{-32768, 32767};
// A dialog's or a control's size: the same field, never negative (the
// compilers refuse a negative size).
constexpr NumberRange kTemplateSizeRange{0, 32767};
// A size stored in a word that must not be 0 (a toolbar's button size).
constexpr NumberRange kWordSizeRange{1, 65535};

enum class NumberText { kTaken, kNotANumber, kOutOfRange };

// Reads decimal digits after an optional minus sign. An empty text is 0
// when emptyIsZero, else no number. A number reads as itself however long
// (value saturates past the 32-bit range, so it stays out of any range) and
// is taken when it lies in the range; value holds the number read either
// way.
NumberText ReadNumberText(std::u16string_view text, NumberRange range, int32_t& value, bool emptyIsZero = false);

// The characters a signed number field lets through as they are typed: the
// digits and the minus sign (where it stands is the reading's business).
inline bool IsSignedNumberChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-'; }

// "Enter a whole number from LOWEST to HIGHEST."
std::u16string NumberRangeMessage(NumberRange range);

// Takes a field's text into value, or tells the refusal once in a box
// titled "Error": "Integer value expected." for a text that is no number,
// the range for a number outside it. value is left alone when refused.
bool TakeNumberText(std::u16string_view text, NumberRange range, int32_t& value, bool emptyIsZero = false);
// Tells the refusal of a read that was not taken (as TakeNumberText does).
void ReportNumberText(NumberText result, NumberRange range);

// A size stored in a word that is not 0 (a toolbar's button, a bitmap's
// side): a text that is no number, or 0, keeps the editors' message
// "Integer value expected."; a number outside the word is told the range.
bool TakeWordSize(std::u16string_view text, int32_t& value);

}  // namespace dlg
