// The parser's state and the one call the driver makes into the parser.
#pragma once

#include <cstdint>
#include <map>

#include "foundation/wstring.h"

class CCompiler;
class CMountContext;
class CLexWordList;

// Parser state, owned by the compiler object.
struct CZMLParser {
  // Per source file: how many types and declarations it has numbered so far.
  // A file keeps its count across the includes it makes, so that a type or
  // declaration after an include never takes the number of one before it.
  struct FileOrdinals {
    int32_t types = 0;
    int32_t declarations = 0;
  };
  std::map<int32_t, FileOrdinals> ordinals;
  CMountContext* mount = nullptr;   // from zmount_interface_MountInit
  uint32_t tempCounter = 1;         // number of the next temporary variable
  CWString tempPrefix;              // "_$AddVar@"
  bool formBlock = false;           // a form block was compiled (exit code 1)
  CCompiler* compiler = nullptr;
  bool continueHere = false;        // next primary expression starts at the current token
  // Each function body is generated (and its sentences and words freed) as
  // soon as it is parsed, while the program has no errors; the compiler sets
  // it. Without it the whole tree stays for the caller.
  bool generateAhead = false;
  // What the data section can grow to with the globals mounted so far: their
  // bytes plus, for each, the most its placement may add (see
  // CZMLParseWalk::ReserveGlobalData).
  int64_t globalDataBound = 0;

  CZMLParser() : tempPrefix(u"_$AddVar@") {}
};

// Runs the declaration pass and then, when it succeeded, the function-body
// pass over the token list. True when both succeed; failures are recorded in
// the global error list.
bool ParseProgram(CZMLParser& parser, CLexWordList& tokens);
