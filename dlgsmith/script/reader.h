// The resource-script reader: files and their includes, comment removal,
// the preprocessor, constant expressions and the statements that build the
// document's resources. One script is read at a time (global state).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dlg {

struct HeaderReading;

// Reads a script as the document: built-in names, reset, the main file and
// its includes. On failure the message "Error in file: ..." is shown and
// logged; false.
bool ParseRcFile(const std::u16string& path);

// Installs the reader as the document's script loader.
void RegisterScriptReader();

// The last failure of a read: its text and line (0 when none).
struct ScriptError {
  std::u16string file;
  std::u16string text;
  int32_t line = 0;
};
const ScriptError& LastScriptError();

// Evaluates a constant expression as the reader does. preprocessing
// enables `defined` (unknown names are 0); style enables NOT. false with
// the error text on failure.
struct ExpressionResult {
  bool ok = false;
  uint32_t value = 0;
  uint32_t removed = 0;
  std::u16string error;
};
ExpressionResult EvaluateScriptExpression(std::u16string_view text, bool preprocessing, bool style);

// The files the last script read took (full paths, first read first): the
// script, the files it includes and the files its resources are kept in,
// each include preceded by the places it was looked for first and not
// found (beside the including file, earlier folders of the include path).
// A file skipped by a conditional section is not among them.
const std::vector<std::u16string>& ScriptFilesRead();

// The object-like macros read by the last script (name to body).
std::map<std::u16string, std::u16string> ScriptMacroBodies();

// Copies a quoted string in script form (the texts of dialogs, controls and
// string tables) and reads one with escapes translated (file names). The
// text starts at the opening quote (an L before it is skipped). false on a
// missing opening quote.
bool CopyScriptStringForTest(std::u16string_view text, std::u16string& out);
bool ReadStringLiteralForTest(std::u16string_view text, bool escapes, std::u16string& out);

// Reads a resource header's text alone (no script around it) as the reader
// reads an included header, recording what the header merge needs. false
// when the text does not read.
bool ReadHeaderTextForTest(const std::u16string& text, HeaderReading& reading);

}  // namespace dlg
