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

// Initial data wider than its variable: the low-order bytes are kept. It
// prints in the error format but is a warning: the compile goes on and
// succeeds, as a C compiler does for the same line.
constexpr int32_t kZmlDataTruncatedWarning = 344;

// The compiler's further messages, beyond the built-in table (texts in
// messages.cpp): a type, variable or parameter list past what a 32-bit offset
// reaches; a case written after the default of its switch, which the default's
// jump always takes first (a warning, printed in the warning format).
constexpr int32_t kZmlTooLargeError = 348;
constexpr int32_t kZmlCaseAfterDefaultWarning = 349;
// A form block the form library cannot be given: the source file's path is
// 256 bytes or more in the system code page (the library takes paths in
// buffers of 256 bytes; the path is the message's token).
constexpr int32_t kZmlFormPathTooLongError = 351;
// A function (or a variable of another function type) stored in a variable
// of function type whose calling convention, parameters or results differ:
// a call through the variable would pass or remove its arguments wrongly.
constexpr int32_t kZmlFunctionTypeMismatchError = 350;

// Whether a recorded message fails the compile.
inline bool FailsZmlCompile(int32_t code) {
  return !IsZmlWarningCode(code) && code != kZmlDataTruncatedWarning && code != kZmlCaseAfterDefaultWarning;
}
