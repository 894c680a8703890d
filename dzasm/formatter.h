// Instruction text formatter: turns a decoded CInsnOperands record into the
// Z assembly language's symbolic text with the language file's names.
//
// The instruction boundaries, lengths and operands are those of Intel
// syntax (llvm-objdump -M intel, checked by the oracle tests); the text is
// the assembler's on purpose: operator statements where the assembler has
// them (`EAX += EBX`, `ST0 = [DOUBLE|EBP-10]`, `L? JMP 05`), a size word in
// every memory operand (`[DWORD|4*ESI+EBX]`, the scaled index first),
// hexadecimal without a suffix, immediates and displacements signed in
// their own width (`AL += -01`, `AL OUT -80`), an absolute address unsigned
// (`[DWORD|00402000]`), and CMPS with the EDI operand first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    // Appends up to the capacity, byte by byte: the pieces are short.
    void Add(const char* s) {
        if (!s || m_cap == 0) return;
        const size_t room = m_cap - 1 - m_len;
        char* d = m_buf + m_len;
        size_t i = 0;
        while (s[i]) {
            if (i == room) {
                m_truncated = true;
                break;
            }
            d[i] = s[i];
            ++i;
        }
        m_len += i;
        m_buf[m_len] = '\0';
    }
    // Appends n bytes (no zero byte among them) up to the capacity.
    void Add(const char* s, size_t n) {
        if (m_cap == 0) return;
        const size_t room = m_cap - 1 - m_len;
        if (n > room) {
            n = room;
            m_truncated = true;
        }
        std::memcpy(m_buf + m_len, s, n);
        m_len += n;
        m_buf[m_len] = '\0';
    }
    void Add(char c);
    // Lengthens the text by n bytes for the caller to write when they fit
    // (the terminator is placed); nullptr, and nothing changes, otherwise.
    char* Extend(size_t n) {
        if (m_cap == 0 || n > m_cap - 1 - m_len) return nullptr;
        char* d = m_buf + m_len;
        m_len += n;
        m_buf[m_len] = '\0';
        return d;
    }
    size_t Length() const { return m_len; }

    // A point to come back to: the length and the cut flag.
    struct Mark {
        size_t length;
        bool truncated;
    };
    Mark GetMark() const { return Mark{m_len, m_truncated}; }
    void Restore(const Mark& m) {
        m_len = m.length;
        m_truncated = m.truncated;
        if (m_cap) m_buf[m_len] = '\0';
    }
    size_t Capacity() const { return m_cap; }
    // A smaller capacity for a while (never below the text's length + 1).
    void SetCapacity(size_t cap) { m_cap = cap > m_len ? cap : m_len + 1; }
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
