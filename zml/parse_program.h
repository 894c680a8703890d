// The parser proper: the declaration pass and the body pass over the one
// token list of a compilation, building the program in ZMount's statement
// tree through the zmount_interface_ calls.
#pragma once

#include "zml/parser.h"

class CLexWordList;

// Runs the declaration pass and then, when it succeeded, the function-body
// pass. True when both succeed; every failure is recorded in g_zmlErrors.
bool ParseProgramFull(CZMLParser& parser, CLexWordList& tokens);
