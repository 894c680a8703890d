// Line disassembly and the library's global state.
#pragma once

#include <cstdint>

#include "dzasm/decoder.h"
#include "dzasm/nametable.h"

namespace dzasm {

// Longest line the library writes, terminator included (the IDE's buffer).
constexpr int kLineBufferSize = 1024;

struct LibraryState {
    DzasmStream stream;
    uint32_t externAddress = 0;
    int externKind = 0;  // 0 none, 1 branch target, 2 absolute memory address
    CZASMInterCodeArrayDB names;
};

LibraryState& State();

// Writes one line for the instruction at the stream position into `line`
// (at most kLineBufferSize bytes with the terminator) and advances.
// -17 when the instruction's code has no name.
int DisassembleLine(char* line);

}  // namespace dzasm
