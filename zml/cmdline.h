// ZML's command line: its usage text over the tool chain's command line
// (foundation/toolcmdline.h), which also makes the default output names.
#pragma once

#include <memory>

#include "foundation/toolcmdline.h"

class COptionParser;

using CCommandArgs = CToolCommandArgs;

// Reads the command line. Answers 1 when ready to compile; 0 when the usage
// was printed; -1 when the option parser cannot be made; -3 without source
// file; -4 without language file (both messages printed).
int ParseCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                     CCommandArgs& args);
