// Helpers the console tools' tests share (ZML's and ZASM's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// GBK bytes of a UTF-8 text, converted by iconv(1) as an independent oracle.
std::string IconvGbk(const std::string& utf8);

// A scratch folder for one test (under the test's working directory),
// emptied on creation. Answers its path with '/' separators.
std::string MakeScratchDir(const std::string& name);
// Writes the bytes, making the file's folder first when it has one.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs a console tool with the given arguments in the C locale (its console
// output stays GBK). Answers the exit code; `output` receives
// stdout+stderr.
int RunTool(const std::string& program, const std::vector<std::string>& args, std::string& output);

// The seeds of a generated differential check: the fixed ones CI runs, or
// those ZT_DIFF_SEEDS names ("N": N seeds from 100 on; "FIRST-LAST") added
// to them.
std::vector<uint64_t> DifferentialSeeds(std::vector<uint64_t> seeds);
