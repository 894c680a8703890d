// The driver's one call into the parser.
#include "zml/parse_program.h"
#include "zml/parser.h"

bool ParseProgram(CZMLParser& parser, CLexWordList& tokens) { return ParseProgramFull(parser, tokens); }
