// C code output: a frame around the code that dialogs and menus write to
// build themselves at run time.
#pragma once

namespace dlg {

class TextStream;

void WriteCCode(TextStream& stream);
// Writes the C code into the file at the document path.
bool SaveCCodeFile();

}  // namespace dlg
