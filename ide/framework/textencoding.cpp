/*
 * Sorts a file's bytes into signed UTF-8, plain UTF-8 or code page, turns them into UTF-8 for the
 * editor and turns the text back on saving. DecodeText encodes its own result again and compares
 * it with the input, so its exact flag depends on EncodeText undoing it byte for byte. EncodeText
 * in turn asks the detector how its code-page output would be read, so a change to the detection
 * rule affects both directions. The last two functions explain a refused code-page save by finding
 * the first character that does not fit.
 */
#include "ide/framework/textencoding.h"

#include <cstdio>
#include <string>

#include "port/port.h"

namespace zfw {

namespace {

constexpr std::string_view kSignature = "\xEF\xBB\xBF";

bool StartsWithSignature(std::string_view bytes) { return bytes.substr(0, 3) == kSignature; }

}  // namespace

bool IsValidUtf8(std::string_view bytes, bool* multiByte) {
  bool multi = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    unsigned value;
    // C0 and C1 could only begin overlong forms and F5 upward would pass U+10FFFF, so they fall
    // through to the refusal together with stray continuation bytes (80 to BF).
    if (c >= 0xC2 && c <= 0xDF) length = 2, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, value = c & 0x07;
    else return false;
    // A sequence cut off by the end of the data is invalid; this test also keeps the loop below
    // inside the buffer.
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E6 B3 A8 goes 0x6, 0x1B3, 0x6CE8 (注).
      value = (value << 6) | (t & 0x3F);
    }
    // Two-byte forms need no lower bound here, since the smallest lead, C2, already gives 0x80.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    multi = true;
    i += length;
  }
  // Written only on success; after a false return the caller's variable keeps its old value.
  if (multiByte) *multiByte = multi;
  return true;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (StartsWithSignature(bytes)) return TextEncoding::kUtf8Signature;
  bool multi = false;
  // Pure ASCII, and so an empty file, is valid UTF-8 too but counts as code page.
  if (IsValidUtf8(bytes, &multi) && multi) return TextEncoding::kUtf8;
  return TextEncoding::kCodePage;
}

DecodedText DecodeText(std::string_view bytes) {
  DecodedText d;
  d.encoding = DetectTextEncoding(bytes);
  if (d.encoding == TextEncoding::kCodePage) {
    d.utf8 = port::ToUtf8(port::FromSystemCodePage(bytes));
  } else {
    std::string_view body = d.encoding == TextEncoding::kUtf8Signature ? bytes.substr(3) : bytes;
    // Invalid sequences after a signature are read as U+FFFD.
    d.utf8 = IsValidUtf8(body) ? std::string(body) : port::ToUtf8(port::FromUtf8(body));
  }
  std::string again;
  // An invalid sequence after a signature became U+FFFD, which encodes as EF BF BD, so the
  // comparison fails and exact stays false.
  d.exact = EncodeText(d.utf8, d.encoding, again) && again == bytes;
  return d;
}

bool EncodeText(std::string_view utf8, TextEncoding encoding, std::string& out, EncodeFailure* why,
                bool* readsBackOther) {
  out.clear();
  if (why) *why = EncodeFailure::kNone;
  if (readsBackOther) *readsBackOther = false;
  if (encoding == TextEncoding::kCodePage) {
    bool lossy = false;
    out = port::ToSystemCodePage(port::FromUtf8(utf8), &lossy);
    if (lossy) {
      out.clear();
      if (why) *why = EncodeFailure::kNotInCodePage;
      return false;
    }
    // Only a warning: the bytes are complete and the call still succeeds.
    if (readsBackOther) *readsBackOther = DetectTextEncoding(out) != TextEncoding::kCodePage;
    return true;
  }
  if (encoding == TextEncoding::kUtf8Signature) out = kSignature;
  out += utf8;
  return true;
}

bool FirstCharacterNotInCodePage(std::string_view utf8, std::u16string& character, int& line) {
  std::u16string text = port::FromUtf8(utf8);
  line = 1;
  for (size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    size_t n = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
    // In a CR LF pair the CR is passed over and the LF counts, so the pair adds one line.
    if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
      ++line;
    } else if (c >= 0x80) {
      bool lossy = false;
      // Converted one character at a time, because the lossy flag tells that something was lost
      // but not where.
      port::ToSystemCodePage(std::u16string_view(text).substr(i, n), &lossy);
      if (lossy) {
        character = text.substr(i, n);
        return true;
      }
    }
    i += n;
  }
  return false;
}

std::u16string CharacterNotInCodePageText(std::string_view utf8) {
  std::u16string character;
  int line = 0;
  if (!FirstCharacterNotInCodePage(utf8, character, line)) return u"文中有系统代码页不能表示的字符";
  uint32_t code = character[0];
  // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
  if (character.size() == 2) code = 0x10000 + ((code - 0xD800) << 10) + (character[1] - 0xDC00);
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
  // A lone surrogate or a control character is named by its number alone.
  bool shown = !(code >= 0xD800 && code <= 0xDFFF) && code >= 0xA0;
  return u"第 " + port::FromUtf8(std::to_string(line)) + u" 行的字符" + (shown ? u"“" + character + u"”" : u"") +
         u"(" + port::FromUtf8(hex) + u")不能用系统代码页表示";
}

}  // namespace zfw
