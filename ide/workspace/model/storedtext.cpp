/*
 * Decides whether a text can be kept unchanged in a limited number of system-code-page bytes, and
 * words the refusal for the user. CheckStoredText finds the problem, StoredTextMessage turns it
 * into a message, and StoredTextRefusal joins the two. ItemNameRefusal applies the rules for names
 * first and ends with that same check. An empty refusal means that the text is accepted.
 */
#include "ide/workspace/model/storedtext.h"

#include <cstdio>

#include "port/fs.h"
#include "port/port.h"

namespace {

// Widens byte by byte, which is right only for ASCII; the callers here pass decimal digits and a
// U+ code.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}

std::u16string Number(size_t n) { return Ascii(std::to_string(n).c_str()); }

// The code point at i (a lone surrogate stands for itself) and its length.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t& length) {
  char16_t c = text[i];
  length = 1;
  // A pair needs both halves in range and inside the text. For D83D DE00 the sum is 0x10000 +
  // 0xF400 + 0x200 = 0x1F600.
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    length = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return c;
}

bool RoundTrips(std::u16string_view text) {
  bool lossy = false;
  std::string bytes = port::ToSystemCodePage(text, &lossy);
  // Comparing the text converted back also catches a character that was replaced without the lossy
  // flag being set.
  return !lossy && port::FromSystemCodePage(bytes) == text;
}

bool IsBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool IsBlankText(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (char c : bytes)
    if (!IsBlankChar(c)) return false;
  return true;
}

StoredTextCheck CheckStoredText(std::u16string_view text, size_t maxBytes) {
  StoredTextCheck check;
  bool lossy = false;
  std::string bytes = port::ToSystemCodePage(text, &lossy);
  check.bytes = bytes.size();
  // A NUL may convert both ways unchanged, yet it would end the text early in a char array, so it
  // is looked for separately.
  bool hasNul = text.find(u'\0') != std::u16string_view::npos;
  if (lossy || hasNul || port::FromSystemCodePage(bytes) != text) {
    // Runs only for a text already known to fail, to find the first offending character.
    // CodePointAt sets n, so a surrogate pair is tested as one unit.
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
      char32_t c = CodePointAt(text, i, n);
      if (c == 0 || !RoundTrips(text.substr(i, n))) {
        check.problem = StoredTextProblem::OutsideCodePage;
        check.character = c;
        return check;
      }
    }
    // Each character alone converts: the whole does not (cannot happen
    // with a stateless code page, but never let it through).
    check.problem = StoredTextProblem::OutsideCodePage;
    return check;
  }
  // The limit counts bytes, not characters: with a limit of 99, 49 two-byte characters fit (98
  // bytes) and 50 do not (100).
  if (bytes.size() > maxBytes) {
    check.problem = StoredTextProblem::TooLong;
    return check;
  }
  // " \r" is refused here, while " \n", "a\r" and an empty text pass.
  if (IsBlankText(bytes) && bytes.find('\r') != std::string::npos) check.problem = StoredTextProblem::BlankLineBreak;
  return check;
}

std::u16string StoredTextMessage(const StoredTextCheck& check, std::u16string_view label, size_t maxBytes) {
  std::u16string l(label);
  switch (check.problem) {
    case StoredTextProblem::None: return {};
    case StoredTextProblem::OutsideCodePage: {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(check.character));
      std::u16string shown;
      // Control characters and lone surrogates have nothing to display, so the message gives only
      // their code.
      if (check.character >= 0x20 && !(check.character >= 0xD800 && check.character <= 0xDFFF)) {
        if (check.character >= 0x10000) {
          // The reverse of CodePointAt: 0x1F600 gives v = 0xF600, hence D83D and DE00.
          char32_t v = check.character - 0x10000;
          shown += static_cast<char16_t>(0xD800 + (v >> 10));
          shown += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
          shown += static_cast<char16_t>(check.character);
        }
        shown = u"“" + shown + u"” ";
      }
      // The character stands alone on the last, short line: a box sizes its
      // lines by the font's widths, and a character another font draws must
      // not push the explanation out of the box.
      return l + u"含有系统代码页（GBK）无法保存的字符，\n文件中会变成“?”。请改用其它字符：\n" + shown + u"(" +
             Ascii(code) + u")";
    }
    case StoredTextProblem::TooLong:
      return l + u"太长：文件中最多保存 " + Number(maxBytes) + u" 字节（系统代码页，一个汉字占 2 字节），这段文字有 " +
             Number(check.bytes) + u" 字节。请改短。";
    case StoredTextProblem::BlankLineBreak:
      return l + u"只有空白并含有回车，文件无法原样保存。";
  }
  return {};
}

std::u16string StoredTextRefusal(std::u16string_view text, size_t maxBytes, std::u16string_view label) {
  return StoredTextMessage(CheckStoredText(text, maxBytes), label, maxBytes);
}

namespace {

// Unlike IsBlankChar this takes UTF-16 and counts the full-width space; line breaks are left to
// the control-character test.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

}  // namespace

std::u16string DeviceNameOf(std::u16string_view name) { return port::ReservedDeviceName(name); }

std::u16string ItemNameRefusal(std::u16string_view name, std::u16string_view label, size_t maxBytes) {
  std::u16string l(label);
  // The first broken rule gives the message. The empty name must be handled before the rest,
  // because name.back() needs a character and the blank and dot tests would also hold for no
  // characters.
  if (name.empty()) return l + u"不能为空";
  bool blank = true;
  for (char16_t c : name) blank = blank && IsBlank(c);
  if (blank) return l + u"不能只由空格组成。";
  for (char16_t c : name)
    if (c == u'\\' || c == u'/')
      return l + u"只能是一个名称，不能包含路径分隔符 \\ 或 /。";
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u":*?\"<>|").find(c) != std::u16string_view::npos)
      return l + u"不能包含控制字符或 \\ / : * ? \" < > | 字符。";
  if (name.find_first_not_of(u'.') == std::u16string_view::npos)
    return l + u"不能只由点组成（“.”和“..”指的是文件夹本身和上一级文件夹）。";
  // A full-width blank at the end would not show in the tree: a name that
  // looks like another one.
  if (name.back() == u'.' || IsBlank(name.back()))
    return l + u"不能以点或空格结尾（Windows 会去掉它们，全角空格则看不出来）。";
  std::u16string device = DeviceNameOf(name);
  if (!device.empty())
    return l + u"不能是 Windows 保留的设备名 " + device + u"（CON、PRN、AUX、NUL、COM1 至 COM9、LPT1 至 LPT9 等，带扩展名也不行）。";
  return StoredTextRefusal(name, maxBytes, label);
}
