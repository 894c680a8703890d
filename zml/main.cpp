#include "zml/compiler.h"

int main(int argc, char** argv) { return ZmlMain(argc, argv); }
