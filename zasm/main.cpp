#include "zasm/driver.h"

int main(int argc, char** argv) { return ZasmMain(argc, argv); }
