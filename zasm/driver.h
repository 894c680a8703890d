// ZASM's entry point: command line, language file, the assembly step,
// messages and exit code.
#pragma once

#include <memory>
#include <string>

class COptionParser;
class CLexWordList;

// The option block of one run. Paths are narrow text in the system code
// page, pointing into argv or into the default names held here.
struct CZasmOptions {
  std::u16string programFolder;  // without a trailing separator
  const char* sourcePath = nullptr;
  const char* languagePath = nullptr;
  const char* objectPath = nullptr;
  const char* debugPath = nullptr;
  bool debug = false;
  std::string defaultObjectName;
  std::string defaultDebugName;
  // Set by the assembly when the debug-data file could not be written.
  mutable bool debugDataFailed = false;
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
