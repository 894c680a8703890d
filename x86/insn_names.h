// Intel manual mnemonics of the instruction codes and register codes, for
// tests, benchmarks and diagnostics only (target zx86_names). The tools take
// their spellings from the language files; nothing in the encoder uses these.
#pragma once

#include <cstdint>

// Upper-case mnemonic of an instruction code ("ADD", "FADD", "MOVSD", ...),
// NULL for an unknown code.
const char* GetInsnMnemonic(uint32_t code);
// All known instruction codes in ascending order; answers their number.
int GetKnownInsnCodes(const uint32_t** codes);
// Upper-case name of a register code ("EAX", "ST0", "XMM9", ...), NULL when
// the code names no register.
const char* GetRegisterMnemonic(uint32_t code);
