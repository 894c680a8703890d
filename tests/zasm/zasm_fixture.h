// Helpers shared by the assembler's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/wstring.h"
#include "port/port.h"
#include "tests/support/perun.h"
#include "tests/support/tool_test_util.h"

// UTF-16 text of a UTF-8 literal, and its system-code-page (GBK) bytes.
inline CWString W(const std::string& utf8) { return CWString(port::FromUtf8(utf8).c_str()); }
inline std::string Sys(const std::string& utf8) { return port::ToSystemCodePage(port::FromUtf8(utf8)); }
inline std::string U8(const CWString& s) {
  return port::ToUtf8(std::u16string_view(s.GetText(), s.GetLength()));
}

// Writes UTF-8 text converted to the system code page.
inline void WriteText(const std::string& path, const std::string& utf8) { WriteFileBytes(path, Sys(utf8)); }
// Runs the zasm program in the C locale (console output stays GBK).
int RunZasm(const std::vector<std::string>& args, std::string& output);
// Runs a program as it is (its environment unchanged) and answers its
// output; its exit code goes to *rc when asked for.
std::string ToolOutput(const std::string& program, const std::vector<std::string>& args, int* rc = nullptr);

// Links the objects with the assembler's import libraries (names such as
// "kernel32") into a console program at exe, with the extra linker flags,
// and runs it under the emulator. A link that fails is the result's error.
zt::PeRunResult LinkAndRun(const std::vector<std::string>& objects, const std::string& exe,
                           const std::vector<std::string>& libraries, const std::vector<std::string>& flags = {});

std::string DefaultLanguageFile();  // zasm/language/default.zic in the build tree
std::string AsciiLanguageFile();    // the generated ASCII vocabulary
std::string ChineseDisassemblerFile();  // dzasm/language/chinese.zic

// Empties the context of the process and loads a language file into it.
void FreshContext(const std::string& languageFile);
