/*
 * Hands the command line to RunToolWithArguments, with ZasmMain as the function to run.
 */
#include "foundation/toolcmdline.h"
#include "zasm/driver.h"

int main(int argc, char** argv) { return RunToolWithArguments(argc, argv, ZasmMain); }
