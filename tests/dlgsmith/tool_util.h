// Helpers shared by Dlgsmith's end-to-end tests: running the outside tools
// (llvm-rc, windres, lld-link, llvm-readobj, dlgsmith itself) and reading
// the files they write.
#pragma once

#include <string>
#include <vector>

// ReadAll reads the files the tools write.
#include "tests/support/test_files.h"

namespace dlgtest {

std::u16string U(const std::string& s);
// Runs a program found on the PATH (through the shell's lookup) or by its path.
int RunTool(const std::string& program, std::vector<std::string> args, std::string& output);
bool HaveTool(const char* tool);

}  // namespace dlgtest
