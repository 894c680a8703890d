// Number fields and the "New Bitmap" question without their windows: which
// texts a number field takes, how it settles into its range when it loses
// the focus, and the size on disk the New Bitmap dialog shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dlg {

// Only "0" to "9" (an empty text too): what a number field lets through
// after a typed character or a paste.
bool IsNumberFieldText(std::u16string_view text);
// The text after focus loss: an empty text or a value below the lowest
// becomes the lowest, one above the highest the highest; nothing when the
// value is in range (the field keeps what was typed).
std::optional<std::u16string> SettleNumberField(std::u16string_view text, int32_t lowest, int32_t highest);

// The five image types of the New Bitmap dialog, in list order.
constexpr int kNewBitmapDepths[5] = {1, 4, 8, 24, 32};
struct NewBitmapChoice {
  int width = 48, height = 48;
  int typeIndex = 3;  // True Color (24-bit)
};
// The choice the dialog starts with: the last one confirmed.
NewBitmapChoice& LastNewBitmapChoice();
// "Size on disk: " and the formatted size of the BMP file, or nothing while
// width or height is 0.
std::u16string NewBitmapSizeText(int width, int height, int typeIndex);
// Width and height as OK takes them: 0 or negative becomes 1, at most 10000.
int ClampBitmapSide(int value);

}  // namespace dlg
