// ZML's command line: options, usage text, default output names.
#pragma once

#include <memory>
#include <string>

#include "foundation/paths.h"

class COptionParser;

// The arguments of one run. Paths are narrow text in the system code page,
// pointing into argv or into the default names held here.
struct CCommandArgs {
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

// Reads the command line. Answers 1 when ready to compile; 0 when the usage
// was printed; -1 when the option parser cannot be made; -3 without source
// file; -4 without language file (both messages printed).
int ParseCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                     CCommandArgs& args);

void MakeDefaultObjectName(CCommandArgs& args);
void MakeDefaultDebugName(CCommandArgs& args);
