#include "dzasm/line.h"

#include <cstdio>
#include <cstring>

#include "dzasm/formatter.h"

namespace dzasm {

namespace {
// Constant-initialized (every constructor involved is constexpr): ready
// before any code runs, without a guard on each call.
LibraryState g_state;
}  // namespace

LibraryState& State() { return g_state; }

namespace {

bool IsBranchCode(uint32_t code) {
    return code == 0x40000020 || code == 0x40000021 || (code >= 0x40000120 && code <= 0x4000013F) ||
           code == 0x40000141 || code == 0x40000142 || (code >= 0x40000173 && code <= 0x40000177);
}

uint32_t SignExtend(int size, uint64_t raw) {
    switch (size) {
        case 1: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(raw)));
        case 2: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw)));
        default: return static_cast<uint32_t>(raw);
    }
}

// Upper-case hex digit pairs of the byte values.
struct HexPairs {
    char text[512];
    constexpr HexPairs() : text{} {
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            text[2 * i] = digits[i >> 4];
            text[2 * i + 1] = digits[i & 15];
        }
    }
};
constexpr HexPairs kHex;

// Eight upper-case hex digits of a value, computed in one word and stored
// at once.
void PutHex8(char* out, uint32_t value) {
    uint64_t v = value;
    // One nibble per byte, the most significant nibble in the first byte.
    v = ((v & 0x000000000000FFFFull) << 32) | ((v & 0x00000000FFFF0000ull) >> 16);
    v = ((v & 0x000000FF000000FFull) << 16) | ((v & 0x0000FF000000FF00ull) >> 8);
    v = ((v & 0x000F000F000F000Full) << 8) | ((v & 0x00F000F000F000F0ull) >> 4);
    // '0'..'9' for 0..9, 'A'..'F' for 10..15.
    const uint64_t letters = ((v + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    v += 0x3030303030303030ull + letters * 7;
    std::memcpy(out, &v, 8);
}

// The first 15 bytes as hex pairs, blanks for the rest of the 30 columns.
// The digits go straight into the text where they fit (a staging array
// written in pieces and read back whole would stall the stores).
void AddByteColumn(Text& t, const uint8_t* bytes, uint32_t n) {
    char staged[30];
    char* column = t.Extend(sizeof staged);
    if (!column) column = staged;
    const uint32_t shown = n < 15 ? n : 15;
    for (uint32_t i = 0; i < shown; ++i) std::memcpy(column + 2 * i, kHex.text + 2 * bytes[i], 2);
    std::memset(column + 2 * shown, ' ', 30 - 2 * shown);
    if (column == staged) t.Add(staged, sizeof staged);
}

// Eight hex digits of a value between a lead and a tail (string literals),
// written in place as AddByteColumn does.
template <size_t L, size_t T>
void AddHex8(Text& t, const char (&lead)[L], uint32_t value, const char (&tail)[T]) {
    constexpr size_t n = (L - 1) + 8 + (T - 1);
    char staged[n];
    char* d = t.Extend(n);
    if (!d) d = staged;
    std::memcpy(d, lead, L - 1);
    PutHex8(d + (L - 1), value);
    std::memcpy(d + (L - 1) + 8, tail, T - 1);
    if (d == staged) t.Add(staged, n);
}

}  // namespace

int DisassembleLine(char* line) {
    LibraryState& st = State();
    DzasmStream& s = st.stream;
    // The line is composed in the caller's buffer (which has room for
    // kLineBufferSize bytes); without one, in a local buffer.
    char buf[kLineBufferSize];
    Text t(line ? line : buf, kLineBufferSize);
    int result = 0;

    const uint32_t start = s.position;
    const uint32_t address = s.baseAddress + start;
    AddHex8(t, "", address, "    ");

    CInsnEncoding enc;
    CInsnOperands ops;
    bool decoded = start < s.size && DecodeInstruction(s, enc, ops) && ops.code != 0;
    if (decoded) {
        const uint32_t n = s.position - start;
        AddByteColumn(t, s.data + start, n);
        FormatResult fr = FormatInstruction(t, ops, st.names);
        if (!fr.ok) {
            char msg[128];
            std::snprintf(msg, sizeof msg, MessageText(st.names.languageType, 17), fr.missingCode);
            t.Add(msg);
            result = -17;
        } else if (IsBranchCode(ops.code) && ops.form == 5) {
            uint32_t target = address + n + SignExtend(ops.imm.size, ops.imm.Get64());
            AddHex8(t, "    //", target, "");
            st.externAddress = target;
            st.externKind = 1;
        } else if (ops.rm.rmCode == ADDR32_ABS) {
            st.externAddress = static_cast<uint32_t>(ops.rm.disp.Get64());
            st.externKind = 2;
        } else if (ops.rm.rmCode == ADDR16_ABS) {
            st.externAddress = SignExtend(2, ops.rm.disp.Get64());
            st.externKind = 2;
        }
    } else if (start < s.size) {
        // A data line for the first byte; disassembly resumes one byte later.
        s.position = start + 1;
        const uint8_t b = s.data[start];
        AddByteColumn(t, &b, 1);
        char msg[128];
        if (b < 0x80) {
            char ch[2] = {static_cast<char>(b), '\0'};
            std::snprintf(msg, sizeof msg, MessageText(st.names.languageType, 15), ch);
        } else {
            std::snprintf(msg, sizeof msg, MessageText(st.names.languageType, 16), b);
        }
        t.Add(msg);
    }
    // At the end of the stream the line holds the address alone.
    t.MendDoubleByteTail();

    return result;
}

}  // namespace dzasm
