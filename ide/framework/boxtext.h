// The text of a message box as it is shown: a box is as wide as its longest
// line that cannot wrap, so a long path would make it wider than the screen
// and cut off the words around it (the field's name, the limit). Portable.
#pragma once

#include <string>

namespace zfw {

// The text with a line break put into every run without a blank or line
// break that is wider than maxWidth (a character of the wide East Asian
// scripts counts 2, others 1): after the run's last '\' or '/' that keeps
// the line within maxWidth, else at the width itself. Text without such
// runs comes back unchanged.
std::u16string WrapLongRuns(const std::u16string& text, size_t maxWidth = 64);

}  // namespace zfw
