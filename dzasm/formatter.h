// Instruction text formatter: turns a decoded CInsnOperands record into the
// Z assembly language's symbolic text with the language file's names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dzasm/nametable.h"
#include "x86/insn.h"

namespace dzasm {

// Bounded text: appends never pass the capacity (one byte stays for the
// terminating zero); `truncated` tells whether something was cut.
class Text {
public:
    Text(char* buf, size_t cap) : m_buf(buf), m_cap(cap) {
        if (m_cap) m_buf[0] = '\0';
    }
    void Add(const char* s);
    void Add(char c);
    size_t Length() const { return m_len; }
    const char* Str() const { return m_buf; }
    bool Truncated() const { return m_truncated; }
    // After a cut, drops a lead byte whose trail byte was lost.
    void MendDoubleByteTail();

private:
    char* m_buf;
    size_t m_cap;
    size_t m_len = 0;
    bool m_truncated = false;
};

// Result of formatting: true, or false with the code that has no name.
struct FormatResult {
    bool ok = true;
    uint32_t missingCode = 0;
};

// Appends the instruction's text for a decoded record.
FormatResult FormatInstruction(Text& line, const CInsnOperands& ops, const CZASMInterCodeArrayDB& names);

// Pieces used by the printers (exposed for tests).
const char* FormatSignedHex(int size, uint64_t raw);
// Writes `digits` upper-case hex digits of value and a terminator.
void PutHex(char* out, uint32_t value, int digits);
// Operator text of an instruction code; nullptr when a needed name is missing.
const char* OperatorText(uint32_t code, const CZASMInterCodeArrayDB& names);

// Register classes (own copy of the encoder's two helpers).
int GetRegisterClass(uint32_t code);
int GetRegisterClassSize(int regClass);

}  // namespace dzasm
