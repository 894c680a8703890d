// The compiler's global message lists: every part of ZML records its
// messages in g_zmlErrors; g_zmlErrorStrings holds extra texts for codes
// beyond the built-in table (the compiler adds none).
#pragma once

#include "foundation/errorlist.h"

extern CErrorList g_zmlErrors;
extern CErrorStringList g_zmlErrorStrings;

// Warning codes: the x86 encoder's narrowed immediates (printed in the
// warning format, they do not fail a compile).
inline bool IsZmlWarningCode(int32_t code) { return code >= 176 && code <= 184; }
