// Script colouring for the code view: script text as RTF, with directives
// and keywords bold purple, strings blue and comments green.
#pragma once

#include <string_view>

namespace dlg {

class TextStream;

// Writes the RTF form of a script text (one byte per character into the
// stream). 1, or 0 when the text ends inside a string or a block comment
// (what was written so far stays).
int WriteRcAsRtf(std::u16string_view text, TextStream& stream);
// Writes an 8-bit zero-terminated text.
int WriteTextA(TextStream& stream, const char* text);

}  // namespace dlg
