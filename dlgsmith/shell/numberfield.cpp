/*
 * Settles typed digits into a range and computes the size text for a new bitmap. The last bitmap
 * choice is one process-wide object, handed out by reference so that callers can change it.
 */
#include "dlgsmith/shell/numberfield.h"

#include <algorithm>

#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/model/messages.h"

namespace dlg {

bool IsNumberFieldText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::optional<std::u16string> SettleNumberField(std::u16string_view text, int32_t lowest, int32_t highest) {
  text = text.substr(0, 32);
  // The leading digits as a number, saturated far above any range in use.
  int64_t value = 0;
  // Tells a text with no leading digit from a real 0, which may be in range.
  bool any = false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    any = true;
    // The cap of 2^40 leaves room for the next multiplication by 10 in 64 bits, yet exceeds any
    // int32_t limit, so a long number still counts as too high.
    value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t(1) << 40);
  }
  int64_t settled = value;
  // With a range of 1 to 10000, "" and "0" give "1", "20000" gives "10000", and "48" gives
  // nothing.
  if (!any || value < lowest) settled = lowest;
  else if (value > highest) settled = highest;
  else return std::nullopt;
  const std::string digits = std::to_string(settled);
  return std::u16string(digits.begin(), digits.end());
}

NewBitmapChoice& LastNewBitmapChoice() {
  static NewBitmapChoice choice;
  return choice;
}

std::u16string NewBitmapSizeText(int width, int height, int typeIndex) {
  if (width <= 0 || height <= 0 || typeIndex < 0 || typeIndex > 4) return {};
  const uint32_t bits = static_cast<uint32_t>(kNewBitmapDepths[typeIndex]);
  const uint64_t size = uint64_t(DibStride(static_cast<uint32_t>(width), bits)) * static_cast<uint32_t>(height) +
                        DibFileHeaderSize(bits);
  // The size is computed in 64 bits and capped before narrowing, so a huge bitmap shows the
  // largest 32-bit size instead of a wrapped one.
  return u"Size on disk: " + FormatByteSize(static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)));
}

int ClampBitmapSide(int value) { return std::clamp(value, 1, 10000); }

}  // namespace dlg
