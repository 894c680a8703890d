// What a form can hold of what the user types (see form_names.h).
#include "ide/designer/model/form_names.h"

#include <cstdio>

#include "port/port.h"

namespace {

bool IsAsciiWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Characters beyond ASCII that still separate words or read as blanks: the
// form reader's ideographic space, the other Unicode blanks and line
// separators, the byte-order mark, and the compiler's 「」 comment marks.
bool IsNonAsciiSeparator(char16_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF || c == 0x300C ||
         c == 0x300D;
}

std::u16string CodePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// The first character GBK cannot write (a lone surrogate counts), or npos.
size_t FirstOutsideGbk(const std::u16string& text, char32_t& what) {
  bool lossy = false;
  port::ToGbk(text, &lossy);
  if (!lossy) return std::u16string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) continue;
    size_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) n = 2;
    lossy = false;
    port::ToGbk(std::u16string_view(text).substr(i, n), &lossy);
    if (lossy || (c >= 0xD800 && c <= 0xDFFF)) {
      what = n == 2 ? 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00) : c;
      return i;
    }
    i += n - 1;
  }
  what = text.empty() ? 0 : text[0];  // the whole text does not convert, no one character alone
  return 0;
}

std::u16string GbkFault(const std::u16string& text) {
  char32_t what = 0;
  if (FirstOutsideGbk(text, what) == std::u16string::npos) return u"";
  return u"其中的字符 " + CodePoint(what) + u" 不在 GBK 编码之内, 界面描述文件无法保存它";
}

}  // namespace

bool FormNameSeparator(char16_t c) { return c >= 0x80 && IsNonAsciiSeparator(c); }

std::u16string FormNameFault(const std::u16string& name) {
  if (name.empty()) return u"名称不能为空";
  if (name[0] >= u'0' && name[0] <= u'9') return u"名称不能以数字开头";
  for (char16_t c : name) {
    if (c < 0x80 ? IsAsciiWordChar(c) : !IsNonAsciiSeparator(c)) continue;
    return u"名称中不能有字符 " + CodePoint(c) +
           u": 名称只能由字母、数字、下划线和汉字等文字组成, 不能有空白或符号";
  }
  return GbkFault(name);
}

std::u16string FormTextFault(const std::u16string& text) {
  if (text.find(u'\0') != std::u16string::npos) return u"文本中不能有空字符";
  return GbkFault(text);
}
