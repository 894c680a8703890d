// Helpers shared by the ZML tests.
#pragma once

#include <string>
#include <vector>

// GBK bytes of a UTF-8 text, converted by iconv(1) as an independent oracle.
std::string IconvGbk(const std::string& utf8);

// A scratch folder for one test (under the test's working directory),
// emptied on creation. Answers its path with '/' separators.
std::string MakeScratchDir(const std::string& name);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExistsAt(const std::string& path);

// Runs the zml program with the given arguments in the C locale (console
// output stays GBK). Answers the exit code; `output` receives stdout+stderr.
int RunZml(const std::vector<std::string>& args, std::string& output);

// Path of the English vocabulary shipped beside the program.
std::string EnglishLanguageFile();
std::string DefaultLanguageFile();
