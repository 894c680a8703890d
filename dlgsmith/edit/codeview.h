// The code view without its rich edit window: the text it shows (one
// resource's statements, the document's C code or the whole script) and
// that text coloured as RTF.
#pragma once

#include <string>

namespace dlg {

class Resource;

// The resource's script text when one is given, else the document's C code
// when cCode is set, else the whole script as a save writes it.
std::u16string CodeViewText(bool cCode, Resource* resource);
// The RTF the view sets as its window text; complete is false when the text
// ends inside a string or a block comment (what was converted stays).
std::string CodeViewRtf(const std::u16string& text, bool* complete = nullptr);

}  // namespace dlg
