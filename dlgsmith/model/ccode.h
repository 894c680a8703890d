// C code output: a frame around the code that dialogs and menus write to
// build themselves at run time.
#pragma once

#include <string>

namespace dlg {

class TextStream;

void WriteCCode(TextStream& stream);
// Writes the C code into a file of its own. The document keeps its path,
// kind and saved state: C code is an export, never the document's file.
// On failure the reason is shown (Retry/Cancel) and logged.
bool ExportCCode(const std::u16string& path);
// What an export tells the user: what the C file holds and which file the
// document still saves to.
std::u16string CExportNote(const std::u16string& path);

}  // namespace dlg
