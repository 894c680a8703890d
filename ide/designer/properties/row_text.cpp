/*
 * Turns the text of a grid cell into a typed value, choosing the parser by the type of the value
 * the row already holds. Parsers work on a local and write their output only on success, so
 * refused text leaves the caller's value as it was.
 */
#include "ide/designer/properties/row_text.h"

#include <cstdint>

namespace formprops {

bool ParseDecimalInt(const std::u16string& text, int32_t& out) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // The sign is applied after the loop, so 2147483648 must pass here for "-2147483648" to work;
    // without a minus the range check below refuses it. Stopping early also keeps v from
    // overflowing on long input.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

namespace {

// "RRGGBB" to a COLORREF (0x00BBGGRR).
bool ParseColour(const std::u16string& text, uint32_t& out) {
  if (text.size() != 6) return false;
  uint32_t rgb = 0;
  for (char16_t c : text) {
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : -1;
    if (d < 0) return false;
    rgb = rgb << 4 | static_cast<uint32_t>(d);
  }
  // Red and blue swap places and green stays: "FF8000" is read as 0xFF8000 and stored as 0x0080FF.
  out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

}  // namespace

bool ParseRowText(const PropItem& row, const std::u16string& text, PropValue& out) {
  switch (row.value.type) {
    case ValueType::kInt: {
      int32_t v = 0;
      if (!ParseDecimalInt(text, v)) return false;
      out = PropValue::Int(v);
      return true;
    }
    case ValueType::kBool:
      if (text == kYesText) out = PropValue::Bool(true);
      else if (text == kNoText) out = PropValue::Bool(false);
      else return false;
      return true;
    case ValueType::kColour: {
      uint32_t c = 0;
      if (!ParseColour(text, c)) return false;
      out = PropValue::Colour(c);
      return true;
    }
    case ValueType::kText:
    case ValueType::kNone:
      out = PropValue::Text(text);
      return true;
  }
  return false;
}

}  // namespace formprops
