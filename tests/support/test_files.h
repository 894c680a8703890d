// Scratch folders and whole files, for every test program (zt_tooltest).
#pragma once

#include <string>

// A scratch folder for one test (under the test's working directory),
// emptied on creation. Answers its path with '/' separators.
std::string MakeScratchDir(const std::string& name);
// Writes the bytes, making the file's folder first when it has one.
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file's bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);
