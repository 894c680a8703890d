// The resource-script writer: the configured template with the header name
// and every resource's statements put in.
#pragma once

#include <cstdint>

namespace dlg {

class TextStream;

// The comment that opens every generated script and C file.
int WriteScriptHeaderComment(TextStream& stream);
// With preview set nothing is written outside the stream.
void WriteRcScript(TextStream& stream, bool preview);
// The encoding of the script being saved (its .dlg files follow it) and the
// code page its "#pragma code_page" line names (0: no such line); -1 and 0
// (the settings' encoding, no line) when no save is running.
void SetScriptOutput(int encoding, uint32_t codePage);

}  // namespace dlg
