// Helpers shared by the ZML tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/tool_test_util.h"

bool FileExistsAt(const std::string& path);

// Runs the zml program with the given arguments in the C locale (console
// output stays GBK). Answers the exit code; `output` receives stdout+stderr.
int RunZml(const std::vector<std::string>& args, std::string& output);

// Path of the English vocabulary shipped beside the program.
std::string EnglishLanguageFile();
std::string DefaultLanguageFile();
