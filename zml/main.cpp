/*
 * Hands the command line to RunToolWithArguments, with ZmlMain as entry point.
 */
#include "foundation/toolcmdline.h"
#include "zml/compiler.h"

int main(int argc, char** argv) { return RunToolWithArguments(argc, argv, ZmlMain); }
