// The resource-script writer: the configured template with the header name
// and every resource's statements put in.
#pragma once

namespace dlg {

class TextStream;

// The comment that opens every generated script and C file.
int WriteScriptHeaderComment(TextStream& stream);
// With preview set nothing is written outside the stream.
void WriteRcScript(TextStream& stream, bool preview);

}  // namespace dlg
