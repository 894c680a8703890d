// The printer state shared by the general and the x87 printers.
#pragma once

#include "dzasm/formatter.h"

namespace dzasm {

// Keyword codes of the fixed words.
enum : uint32_t {
    kKwAssignFlag = 16537,  // the assembler's "∠"
    kKwFlags = 16538,       // "§"
    kKwStringMove = 16539,  // "≌"
    kKwStringIn = 16540,    // "<<≌"
    kKwStringOut = 16541,   // "≌>>"
    kKwStringCmp = 16542,   // "∞≌"
    kSizeByte = 4176,
    kSizeWord = 4177,
    kSizeDword = 4178,
    kSizeQword = 4179,
    kSizeFloat4 = 4180,
    kSizeFloat8 = 4181,
    kSizeFloat10 = 4182,
    // Instruction words that stand for prefixes.
    kLock = 0x4000016E,
    kRep = 0x40000268,
    kRepEqual = 0x40000269,
    kRepNotEqual = 0x4000026B,
};

class Printer {
public:
    Printer(Text& out, const CInsnOperands& o, const CZASMInterCodeArrayDB& names)
        : out(out), o(o), names(names) {}

    Text& out;
    const CInsnOperands& o;
    const CZASMInterCodeArrayDB& names;
    FormatResult result;

    // Name of a code; a missing name marks the failure and gives "".
    const char* Name(uint32_t code);
    // Register name; a zero slot prints "xxx".
    const char* Reg(uint32_t code) { return code ? Name(code) : "xxx"; }
    const char* R1() { return Reg(o.reg1); }
    const char* R2() { return Reg(o.reg2); }
    const char* R3() { return Reg(static_cast<uint32_t>(o.imm2.size)); }
    const char* Op();
    const char* Mem(bool fp);
    const char* I();
    const char* I2();

    // Appends every piece in order; stops adding once a name failed.
    template <typename... T>
    void Put(T... pieces) {
        (PutOne(pieces), ...);
    }

private:
    void PutOne(const char* s) {
        if (result.ok) out.Add(s);
    }
};

// x87 printers; false when the code is not an x87 code with a printer.
bool FormatX87(Printer& p);

}  // namespace dzasm
