/*
 * Ties the ZML tests to the build through ZML_PROGRAM, the program to run, and ZML_PROGRAM_DIR,
 * the folder holding its language files.
 */
#include "zml_test_util.h"

#include <filesystem>

bool FileExistsAt(const std::string& path) { return std::filesystem::exists(path); }

int RunZml(const std::vector<std::string>& args, std::string& output) {
  return RunTool(ZML_PROGRAM, args, output);
}

std::string EnglishLanguageFile() { return std::string(ZML_PROGRAM_DIR) + "/language/english.zic"; }
std::string DefaultLanguageFile() { return std::string(ZML_PROGRAM_DIR) + "/language/default.zic"; }
