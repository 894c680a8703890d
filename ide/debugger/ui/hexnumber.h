// The hex number box's rules without a window: the notation of a text,
// its value, the conversion between hexadecimal and decimal, the
// keystroke filter, the paste check and its context menu's states.
#pragma once

#include <cstdint>
#include <string>

namespace zdbg {

// Hexadecimal when the text starts with "0x" or holds one of "A" to "F".
bool HexNumberIsHex(std::u16string_view text);
uint32_t HexNumberValue(std::u16string_view text);
// The other notation: hexadecimal to "%u", decimal to "0x%X".
std::u16string HexNumberConvert(std::u16string_view text);

struct HexNumberEdit {
  std::u16string text;
  uint32_t selStart = 0, selEnd = 0;  // EM_GETSEL
  bool prefixed() const { return text.size() > 1 && (text[1] == u'x' || text[1] == u'X'); }
};

// A typed character (WM_CHAR): false swallows it; true passes *ch
// (possibly changed) on to the edit control.
bool HexNumberFilterChar(const HexNumberEdit& e, char16_t* ch);
// Key-downs: Ctrl+X, Delete; Ctrl+V is checked against the clipboard
// text (null: the clipboard has no text). false swallows.
enum class HexNumberKey { kCtrlX, kDelete, kCtrlV, kOther };
bool HexNumberFilterKey(const HexNumberEdit& e, HexNumberKey key, const std::u16string* clipboardText);
bool HexNumberPasteAcceptable(const HexNumberEdit& e, std::u16string_view paste);
// What a paste puts into the box: another program's text normalised, "x"
// and "X" as "x", every other character upper-cased. The clipboard itself
// is left alone.
std::u16string HexNumberNormalizePaste(std::u16string_view text);

// Which items of the context menu are grayed.
struct HexNumberMenuState {
  bool undo, cut, copy, paste, del, selectAll, convert;  // true: enabled
};
HexNumberMenuState HexNumberMenu(const HexNumberEdit& e, bool canUndo, bool readOnly, const std::u16string* clipboardText);

// The colours of the two notations: text and background (0x00BBGGRR).
constexpr uint32_t kHexModeText = 0x84734A, kHexModeBack = 0xDCF7DB;
constexpr uint32_t kDecModeText = 0x0A61C0, kDecModeBack = 0xAAF4FB;

}  // namespace zdbg
