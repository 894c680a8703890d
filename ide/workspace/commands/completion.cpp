/*
 * Finds which completion word the bytes before the caret spell and which tip fits a byte position,
 * and works out the size and place of the popup lists. The functions keep no state: the caller
 * hands in the document's bytes, or a reader for them, and gets back an index into its own entries
 * or plain measurements. Positions and word lengths count UTF-8 bytes, not characters.
 */
#include "ide/workspace/commands/completion.h"

#include <algorithm>

#include "ide/workspace/model/editorconfig.h"

namespace zedit {

namespace {

// Bytes outside A to Z pass unchanged, so the bytes of a non-ASCII character must match exactly.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (EqualNoCase(hay.substr(i, needle.size()), needle)) return true;
  return false;
}

}  // namespace

bool IsBoundaryByte(unsigned char c) {
  return c == 9 || c == 10 || c == 32 || c == 33 || c == 34 || (c >= 37 && c <= 47) || (c >= 58 && c <= 63) ||
         (c >= 91 && c <= 94) || (c >= 123 && c <= 125);
}

int FindTypedCompletion(const std::vector<CWordTipEntry>& entries, std::string_view tail, size_t s, size_t e) {
  if (s != e) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& w = entries[i].wordUtf8;
    size_t n = w.size();
    if (n == 0 || s < n) continue;
    // When text precedes the word, one more byte is needed to check the boundary. For the word
    // "if", s = 5 needs 3 bytes, the first a boundary; s = 2 needs only the word, which then opens
    // the document.
    size_t need = s > n ? n + 1 : n;
    if (tail.size() < need) continue;  // the caller gave too little text
    std::string_view bytes = tail.substr(tail.size() - need);
    if (s > n) {
      if (!IsBoundaryByte(static_cast<unsigned char>(bytes[0]))) continue;
      bytes.remove_prefix(1);
    }
    if (EqualNoCase(bytes, w)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::u16string> SplitWordList(std::u16string_view text) {
  std::vector<std::u16string> items;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find(u'|', start);
    if (bar == std::u16string_view::npos) {
      // The rest after the last bar is always an item, so "a|" gives "a" and an empty one, and an
      // empty text gives one empty item.
      items.emplace_back(text.substr(start));
      return items;
    }
    items.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

int FindCallTip(const std::vector<CWordTipEntry>& entries, size_t p, size_t length,
                const std::function<std::string(size_t, size_t)>& range) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& w = entries[i].wordUtf8;
    size_t n = w.size();
    if (n == 0) continue;
    // Testing p > n first keeps the unsigned subtraction from wrapping. With p = 10, n = 3 and
    // length = 12 the window runs from 7 to 12.
    size_t from = p > n ? p - n : 0;
    size_t to = std::min(p + n, length);
    if (from >= to) continue;
    if (ContainsNoCase(range(from, to), w)) return static_cast<int>(i);
  }
  return -1;
}

int DisplayWidth(std::u16string_view text) {
  int w = 0;
  for (char16_t c : text) w += c > 0xFF ? 2 : 1;
  return w;
}

PopupSize WordListSize(int h, const std::vector<std::u16string>& items) {
  int u = h / 2;
  int longest = 0;
  // Counts UTF-16 units, not display width. With h = 16 and a longest item of 10 units, column0 is
  // 120 and the width 128.
  for (const auto& s : items) longest = std::max(longest, static_cast<int>(s.size()));
  PopupSize p;
  p.column0 = u * (longest + 5);
  p.width = u * (longest + 6);
  p.height = h * (static_cast<int>(items.size()) + 1);
  return p;
}

PopupSize TemplateListSize() {
  PopupSize p;
  p.width = 350;
  p.height = 160;
  p.column0 = 300;
  return p;
}

PopupSize QuickInputSize(int h, const std::vector<std::u16string>& texts,
                         const std::vector<std::u16string>& comments) {
  int u = h / 2;
  int w0 = 0, w1 = 0;
  for (const auto& s : texts) w0 = std::max(w0, DisplayWidth(s));
  for (const auto& s : comments) w1 = std::max(w1, DisplayWidth(s));
  PopupSize p;
  p.column0 = std::max(80, u * (w0 + 1));
  p.column1 = u * (w1 + 1);
  p.width = p.column0 + p.column1 + h;
  // The cap of 160 is reached at nine rows when h = 16, since one row is added to the count.
  p.height = std::min(160, h * (static_cast<int>(texts.size()) + 1));
  return p;
}

Point PlacePopup(int caretX, int caretY, int width, int height, int clientWidth, int clientHeight) {
  Point p{caretX + 5, caretY + 5};
  // With caretY = 90, height = 50 and clientHeight = 100, y starts at 95 and moves up to 50.
  if (p.y + height > clientHeight) p.y = std::max(0, clientHeight - height);
  if (p.x + width > clientWidth) p.x = std::max(0, clientWidth - width);
  return p;
}

}  // namespace zedit
