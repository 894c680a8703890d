// ZASM's entry point: command line, language file, the assembly step,
// messages and exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/toolcmdline.h"

class COptionParser;
class CLexWordList;

// The option block of one run: the tool chain's command line
// (foundation/toolcmdline.h) and what the assembly reports back.
struct CZasmOptions : CToolCommandArgs {
  // Set by the assembly when the debug-data file could not be written.
  mutable bool debugDataFailed = false;
  // Every text file the source's include statements named (resolved,
  // whether or not it could be read), in the order met.
  mutable std::vector<std::u16string> included;
};

// Reads the command line: 1 ready to assemble; 0 the usage was printed;
// below 0 a missing source or language file (messages printed) or no
// option parser.
int ParseZasmCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                         CZasmOptions& options);

// Loads the language file into the context (error 4 recorded on failure).
bool ZasmLoadLanguageFile(const char* path);

// The assembly step: source, macro pass, context reset, statement loop.
// Reports only through the context's error list.
void ZasmAssemble(const CZasmOptions& options, CLexWordList& tokens);

// The whole run; answers the exit code (0, -1, -2, -3, -4).
int ZasmMain(int argc, const char* const* argv);
