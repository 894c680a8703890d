// The command line of the tool chain's compilers, ZML and ZASM: the same
// seven options ("-?", "-h"/"--help", "-s"/"--in-source-file",
// "-l"/"--in-language-file", "-o"/"--out-obj-file", "-d"/"--debug",
// "-b"/"--in-debug-file"), the same messages for a missing source or
// language file and the same default output names. Each tool gives its own
// usage lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class COptionParser;

// The arguments of one run. Paths are narrow text in the system code page,
// pointing into argv or into the default names held here.
struct CToolCommandArgs {
  // Folder of the program's own executable ('\' form, no trailing '\').
  std::u16string programFolder;
  const char* sourcePath = nullptr;
  const char* languagePath = nullptr;
  const char* objectPath = nullptr;
  const char* debugPath = nullptr;
  bool debug = false;
  // Names made by MakeDefaultObjectName / MakeDefaultDebugName.
  std::string defaultObjectName;
  std::string defaultDebugName;
};

// Reads the command line; `usage` holds the tool's usage lines in UTF-16
// (printed in GBK). Answers 1 when ready to compile; 0 when the usage was
// printed (no arguments, or a help flag); -1 when the option parser cannot
// be made; -3 without source file; -4 without language file (both messages
// are printed, the source's first).
int ScanToolCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                        const char16_t* const* usage, size_t usageCount, CToolCommandArgs& args);

// Runs a tool's entry over the program's arguments as the tools read them,
// in the system code page (port::SystemCodePageArguments), whichever
// encoding the platform gives them in; answers what the entry answers.
int RunToolWithArguments(int argc, char** argv, int (*toolMain)(int argc, const char* const* argv));

// The object and debug-data paths derived from the source path
// (DeriveOutputPath with "obj" and "zdb").
void MakeDefaultObjectName(CToolCommandArgs& args);
void MakeDefaultDebugName(CToolCommandArgs& args);
