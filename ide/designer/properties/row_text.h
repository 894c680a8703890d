// A row's value from the text a person types or chooses in the grid window:
// numbers as decimal integers, yes/no as the grid's labels, colours as
// "RRGGBB" (the colour row's own text) and everything else as text.
#pragma once

#include <cstdint>
#include <string>

#include "ide/designer/properties/prop_grid.h"

namespace formprops {

// A decimal integer as typed: an optional '-' and one or more decimal
// digits, within 32 bits; false (out unchanged) for any other text.
bool ParseDecimalInt(const std::u16string& text, int32_t& out);

// Reads `text` as a value of the row's value type into `out`; false (out
// unchanged) when the text is no such value.
bool ParseRowText(const PropItem& row, const std::u16string& text, PropValue& out);

}  // namespace formprops
