#include "ide/framework/boxtext.h"

namespace zfw {

namespace {

size_t WidthOf(char16_t c) {
  // CJK, Hangul, the full-width forms and the surrogates of the
  // supplementary ideographs take two columns.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                 (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                 (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
             ? 2
             : 1;
}

bool BreaksLine(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000; }

}  // namespace

std::u16string WrapLongRuns(const std::u16string& text, size_t maxWidth) {
  if (maxWidth < 2) maxWidth = 2;
  std::u16string out;
  size_t runStart = 0;  // where the current run begins in out
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (BreaksLine(c)) {
      out += c;
      runStart = out.size();
      width = 0;
      continue;
    }
    size_t w = WidthOf(c);
    // A low surrogate stays with its high one.
    bool lowSurrogate = c >= 0xDC00 && c <= 0xDFFF;
    if (width + w > maxWidth && !lowSurrogate) {
      size_t at = out.size();
      size_t sep = out.find_last_of(u"\\/");
      if (sep != std::u16string::npos && sep >= runStart && sep + 1 < out.size()) at = sep + 1;
      out.insert(at, 1, u'\n');
      runStart = at + 1;
      width = 0;
      for (size_t k = runStart; k < out.size(); ++k) width += WidthOf(out[k]);
    }
    out += c;
    width += lowSurrogate ? 0 : w;
  }
  return out;
}

}  // namespace zfw
