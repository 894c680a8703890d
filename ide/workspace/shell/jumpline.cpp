/*
 * Turns the text of the line-jump box into a zero-based line: the two fixed phrases are matched
 * first, and other text is read as a number.
 */
#include "ide/workspace/shell/jumpline.h"

#include <climits>

namespace zshell {

int JumpLineOf(const std::u16string& text, int lineCount) {
  if (text == u"跳到首行") return 0;
  if (text == u"跳到末行") return lineCount > 0 ? lineCount - 1 : 0;
  // Leading blanks, a sign, then digits, as the C library's reading does.
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long n = 0;
  // Digits stop counting once n passes INT_MAX, so a long run cannot overflow.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (n <= INT_MAX) n = n * 10 + (text[i] - u'0');
  if (negative && n > 0) return -1;
  if (n == 0) return 0;
  return n > INT_MAX ? INT_MAX - 1 : static_cast<int>(n - 1);
}

}  // namespace zshell
