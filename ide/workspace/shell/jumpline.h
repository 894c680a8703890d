// The line-jump box of the edit-view toolbar: what its text means.
#pragma once

#include <string>

namespace zshell {

// The zero-based line the caret goes to for the box's text in a document
// of lineCount lines, or -1 when the caret stays. "跳到首行" is the first
// line, "跳到末行" the last; other text is read as a decimal number from its
// leading digits (none gives 0): 0 and 1 are the first line, n the n-th, a
// negative number moves nothing.
int JumpLineOf(const std::u16string& text, int lineCount);

}  // namespace zshell
