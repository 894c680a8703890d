// Fuzzes the number fields' reading of a typed text (the Properties pane's
// positions and sizes, a toolbar's or a bitmap's size): the input's bytes in
// pairs are the UTF-16 text. Each of the fields' ranges must take exactly
// the texts a plain reading takes: an optional minus sign, then decimal
// digits only, whose value (however long) lies in the range; a taken value
// is that value, and nothing else is taken.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dlgsmith/model/numbertext.h"

namespace {

// A plain reading of text: whether it is a number, and whether its value
// lies in [lowest, highest], with the value.
bool PlainInRange(const std::u16string& text, dlg::NumberRange range, bool& number, int64_t& value) {
  const bool negative = !text.empty() && text[0] == u'-';
  std::u16string digits = text.substr(negative ? 1 : 0);
  number = !digits.empty();
  for (char16_t c : digits)
    if (c < u'0' || c > u'9') number = false;
  if (!number) return false;
  while (digits.size() > 1 && digits[0] == u'0') digits.erase(0, 1);
  // Every range lies within 6 digits: a longer number is outside.
  if (digits.size() > 10) return false;
  int64_t v = 0;
  for (char16_t c : digits) v = v * 10 + (c - u'0');
  value = negative ? -v : v;
  return value >= range.lowest && value <= range.highest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  for (const dlg::NumberRange range : {dlg::kTemplatePositionRange, dlg::kTemplateSizeRange, dlg::kWordSizeRange}) {
    for (const bool emptyIsZero : {false, true}) {
      int32_t value = 12345;
      const dlg::NumberText result = dlg::ReadNumberText(text, range, value, emptyIsZero);
      bool number = false;
      int64_t plain = 0;
      bool inRange = PlainInRange(text, range, number, plain);
      if (text.empty() && emptyIsZero) number = true, plain = 0, inRange = range.lowest <= 0 && range.highest >= 0;
      if ((result == dlg::NumberText::kTaken) != inRange) __builtin_trap();
      if (inRange && value != plain) __builtin_trap();
      if ((result == dlg::NumberText::kNotANumber) != !number) __builtin_trap();
      if (result == dlg::NumberText::kTaken && (value < range.lowest || value > range.highest)) __builtin_trap();
    }
  }
  return 0;
}
