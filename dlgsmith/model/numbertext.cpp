/*
 * Turns typed text into a range-checked integer and tells a refusal in an error box.
 * ReadNumberText only parses and classifies; the two Take functions run it on a local, because it
 * writes its result even for a number out of range, and touch the caller's value only on success.
 */
#include "dlgsmith/model/numbertext.h"

#include <cstdint>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

NumberText ReadNumberText(std::u16string_view text, NumberRange range, int32_t& value, bool emptyIsZero) {
  if (text.empty()) {
    if (!emptyIsZero) return NumberText::kNotANumber;
    value = 0;
    return 0 >= range.lowest && 0 <= range.highest ? NumberText::kTaken : NumberText::kOutOfRange;
  }
  const bool negative = text[0] == u'-';
  const size_t first = negative ? 1 : 0;
  if (first >= text.size()) return NumberText::kNotANumber;
  // Stopping the growth keeps magnitude below about 43 billion, far inside 64 bits, while the loop
  // still checks each remaining character, so a long digit string ending in a letter is not a
  // number.
  int64_t magnitude = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return NumberText::kNotANumber;
    // Past the 32-bit range the digits only make it larger: it stays there.
    if (magnitude <= 0xFFFFFFFFll) magnitude = magnitude * 10 + (c - u'0');
  }
  const int64_t v = negative ? -magnitude : magnitude;
  value = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
  return v >= range.lowest && v <= range.highest ? NumberText::kTaken : NumberText::kOutOfRange;
}

std::u16string NumberRangeMessage(NumberRange range) {
  return u"Enter a whole number from " + FormatInt(range.lowest) + u" to " + FormatInt(range.highest) + u".";
}

void ReportNumberText(NumberText result, NumberRange range) {
  if (result == NumberText::kNotANumber)
    ShowMessage(GetUiString(133), u"Error", kMbIconError);  // "Integer value expected."
  else if (result == NumberText::kOutOfRange)
    ShowMessage(NumberRangeMessage(range), u"Error", kMbIconError);
}

bool TakeNumberText(std::u16string_view text, NumberRange range, int32_t& value, bool emptyIsZero) {
  int32_t read = 0;
  const NumberText result = ReadNumberText(text, range, read, emptyIsZero);
  if (result != NumberText::kTaken) {
    ReportNumberText(result, range);
    return false;
  }
  value = read;
  return true;
}

bool TakeWordSize(std::u16string_view text, int32_t& value) {
  int32_t read = 0;
  NumberText result = ReadNumberText(text, kWordSizeRange, read);
  // ReadNumberText gives 0 for "0", "-0" and "000", which a range starting at 1 refuses; "70000"
  // and "-5" keep the out-of-range result and its message.
  if (result == NumberText::kOutOfRange && read == 0) result = NumberText::kNotANumber;
  if (result != NumberText::kTaken) {
    ReportNumberText(result, kWordSizeRange);
    return false;
  }
  value = read;
  return true;
}

}  // namespace dlg
