// The system's own text for an error code, for messages that show why a
// system call failed.
#pragma once

#include <windows.h>

#include <string>

namespace dlg::kit {

// "<text> (error <code>)", or "Error <code>." when the system has no text.
std::u16string SystemErrorText(DWORD code);

}  // namespace dlg::kit
