/*
 * Works on a text and a selection passed in, and keeps no state. HexNumberIsHex decides the
 * notation, and both the value and the conversion go through it to Scan. The character, key, paste
 * and menu checks guard the "0x" prefix: edits that would leave a broken prefix or put digits
 * before it are refused.
 */
#include "ide/debugger/ui/hexnumber.h"

#include <cstdio>

namespace zdbg {

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
bool IsHexChar(char16_t c) { return HexDigit(c) >= 0; }

// Leading digits of the base; the value wraps to 32 bits as the C
// library's scan into an unsigned int does.
uint32_t Scan(std::u16string_view t, int base) {
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
  // The prefix is skipped only when a hex digit follows; otherwise the scan reads the "0" and
  // stops at the "x".
  if (base == 16 && i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X') &&
      i + 2 < t.size() && IsHexChar(t[i + 2]))
    i += 2;
  uint32_t v = 0;
  for (; i < t.size(); ++i) {
    int d = HexDigit(t[i]);
    if (d < 0 || d >= base) break;
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  // Negation is modulo 2^32, so "-1" gives 4294967295.
  return neg ? 0u - v : v;
}

std::u16string Ascii(const char* s) {
  std::u16string out;
  while (*s) out += static_cast<char16_t>(*s++);
  return out;
}

}  // namespace

// Lower-case a to f do not count as a sign of hexadecimal; the typing filter and paste
// normalisation upper-case them.
bool HexNumberIsHex(std::u16string_view t) {
  if (t.size() >= 2 && t[0] == u'0' && t[1] == u'x') return true;
  for (char16_t c : t)
    if (c >= u'A' && c <= u'F') return true;
  return false;
}

uint32_t HexNumberValue(std::u16string_view t) {
  if (HexNumberIsHex(t)) {
    if (t.size() >= 2 && t[0] == u'0' && t[1] == u'x') t.remove_prefix(2);
    return Scan(t, 16);
  }
  return Scan(t, 10);
}

// "255" becomes "0xFF", and both "0xFF" and "FF" become "255".
std::u16string HexNumberConvert(std::u16string_view t) {
  char b[32];
  if (HexNumberIsHex(t))
    std::snprintf(b, sizeof b, "%u", HexNumberValue(t));
  else
    std::snprintf(b, sizeof b, "0x%X", Scan(t, 10));
  return Ascii(b);
}

bool HexNumberFilterChar(const HexNumberEdit& e, char16_t* ch) {
  char16_t c = *ch;
  bool prefixed = e.prefixed();
  char16_t c0 = e.text.empty() ? 0 : e.text[0];
  if (c < 0x20) {
    // Backspace here would delete the "0" and leave a stray "x". Other control characters pass.
    if (c == 8 && prefixed && c0 == u'0' && e.selEnd == 1) return false;
    return true;
  }
  // Nothing may be typed before or inside the prefix; a selection reaching past the "0" may be
  // replaced.
  if (prefixed && e.selStart <= 1 && e.selEnd <= 1) return false;
  if (e.selStart == 1 && (c == u'x' || c == u'X') && c0 == u'0') {
    *ch = u'x';
    return true;
  }
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) return true;
  if (c >= u'a' && c <= u'f') {
    *ch = static_cast<char16_t>(c - u'a' + u'A');
    return true;
  }
  return false;
}

// Judges the raw text before normalisation. A leading "0x" fits only at the start, a leading "x"
// only right after an existing "0", and the rest must be hex digits, so spaces are refused.
bool HexNumberPasteAcceptable(const HexNumberEdit& e, std::u16string_view p) {
  bool prefixed = e.prefixed();
  if (prefixed && e.selEnd <= 1) return false;
  if (p.size() >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    if (e.selStart != 0) return false;
    if (prefixed && e.selEnd < 2) return false;
    p.remove_prefix(2);
  } else if (!p.empty() && (p[0] == u'x' || p[0] == u'X')) {
    if (e.selStart != 1 || e.text.empty() || e.text[0] != u'0') return false;
    p.remove_prefix(1);
  }
  for (char16_t c : p)
    if (!IsHexChar(c)) return false;
  return true;
}

bool HexNumberFilterKey(const HexNumberEdit& e, HexNumberKey key, const std::u16string* clip) {
  switch (key) {
    case HexNumberKey::kCtrlX: return !(e.prefixed() && e.selStart == 0 && e.selEnd == 1);
    // Unlike Ctrl+X, Delete with a bare caret at 0 would also remove the "0", so an empty
    // selection there is refused too.
    case HexNumberKey::kDelete: return !(e.prefixed() && e.selStart == 0 && e.selEnd <= 1);
    case HexNumberKey::kCtrlV: return clip && HexNumberPasteAcceptable(e, *clip);
    case HexNumberKey::kOther: return true;
  }
  return true;
}

std::u16string HexNumberNormalizePaste(std::u16string_view t) {
  std::u16string out(t);
  for (char16_t& c : out) {
    if (c == u'X')
      c = u'x';
    else if (c >= u'a' && c <= u'z' && c != u'x')
      c = static_cast<char16_t>(c - 32);
  }
  return out;
}

HexNumberMenuState HexNumberMenu(const HexNumberEdit& e, bool canUndo, bool readOnly, const std::u16string* clip) {
  HexNumberMenuState s{};
  bool empty = e.selStart == e.selEnd;
  // Same condition as for Ctrl+X in HexNumberFilterKey; keep the two in step.
  bool prefixCut = e.prefixed() && e.selStart == 0 && e.selEnd == 1;
  s.undo = canUndo && !readOnly;
  s.cut = !empty && !readOnly && !prefixCut;
  s.copy = !empty;
  s.paste = clip && !readOnly && HexNumberPasteAcceptable(e, *clip);
  s.del = s.cut;
  s.selectAll = !e.text.empty() && !(e.selStart == 0 && e.selEnd >= e.text.size());
  // A bare "0x" has no digits to convert.
  s.convert = !e.text.empty() && e.text != u"0x";
  return s;
}

}  // namespace zdbg
