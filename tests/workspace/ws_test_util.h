// Helpers of the workspace tests: scratch folders, GBK texts, files and
// the outside programs used as oracles.
#pragma once

#include <string>

namespace wst {

// A fresh, empty folder below the test's working folder; full path in the
// tools' '\' form.
std::u16string ScratchFolder(const std::string& name);
// Path joined in the '\' form.
std::u16string Join(const std::u16string& folder, const std::u16string& name);
// System-code-page (GBK) bytes of a UTF-16 text.
std::string Ansi(const std::u16string& text);
// The whole file's bytes (a path in the '\' form); empty when it cannot be read.
std::string ReadAll(const std::u16string& path);
// Runs a shell command; answers its exit status, output in *output.
int Run(const std::string& command, std::string* output = nullptr);
// A quoted native path for a shell command.
std::string Quoted(const std::u16string& path);
// True when iconv reads the bytes as complete CP936 (GBK) text.
bool IsValidGbk(const std::string& bytes);
// True when the program is on the PATH.
bool HaveProgram(const char* name);

}  // namespace wst
