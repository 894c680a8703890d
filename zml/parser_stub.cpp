// Placeholder for the parser: accepts every token list and mounts nothing,
// so that the driver runs end to end (an object file without code).
#include "zml/parser.h"

bool ParseProgram(CZMLParser& parser, CLexWordList& tokens) {
  (void)parser;
  (void)tokens;
  return true;
}
