// Shared machinery of the opcode maps: builds a CInsnOperands record from a
// row's operand notation.
#pragma once

#include "dzasm/decoder.h"

namespace dzasm {

// Views of the raw instruction gathered by stage 1.
struct RawView {
    const CInsnEncoding& e;
    bool op16() const;      // operand-size prefix 66 seen
    bool addr16() const;    // address-size prefix 67 seen
    uint8_t rep() const;    // F2, F3 or 0
    uint8_t seg() const;
    uint8_t opcode(int i) const;
    int opcodeLength() const;
    uint8_t modrm() const;
    uint8_t sib() const;
    int mod() const { return modrm() >> 6; }
    int regField() const { return (modrm() >> 3) & 7; }
    int rmField() const { return modrm() & 7; }
    const uint8_t* dispBytes() const;
    int dispLength() const;
    const uint8_t* immBytes() const;
    int immLength() const;
};

// Applies a row: `operands` lists the operands in textual order, separated by
// commas, in the notation of the opcode maps:
//   Gb Gw Gd Gv            register of ModRM.reg
//   Eb1 Ew2 Ew4 Ed1 Ed2 Ed4 Ev2 Ev4   register of ModRM.rm (mod 3) or memory of n bytes
//   Rd Sw Cd Dd P N V U    registers by field
//   Q8 W2 W4 W8 W16        MMX/XMM register (mod 3) or memory of n bytes
//   M0 M1 M2 M4 M8 M10 M14 M16 M94 M512   memory whatever mod holds
//   Ib Iw Iz Jb Jz Ap Ob Ov   immediates, branches, far pointer, offsets
//   AL CL DX AX eAX EAX ECX XMM0 ES CS SS DS FS GS ST0 STi   fixed registers
//   1 3                     a constant one-byte immediate
// `general` marks rows on which the operand-size prefix narrows 32-bit
// operands (the SSE rows keep their sizes).
// Returns false (no code set) when the bytes do not fit the operand list.
bool ApplyRow(const RawView& v, CInsnOperands& o, uint32_t code, const char* operands, bool general = true);

// Memory operand of the ModRM byte; mod 3 is read by the mod 1-2 rules.
void DecodeMemory(const RawView& v, CInsnOperands& o, int size);

// Codes of the conditional branches by the low four bits of the opcode.
extern const uint32_t kJcc[16];

// One-byte map and x87 escapes.
void DecodeOneByte(const RawView& v, CInsnOperands& o);

// Two-byte and three-byte maps (second opcode byte 0F ...).
void DecodeTwoByte(const RawView& v, CInsnOperands& o);

// Stage-1 length classes of the second opcode byte and third-byte lists.
enum LenClass : uint8_t {
    kLenBad,
    kLenNone,
    kLenIb,
    kLenIz,
    kLenModrm,
    kLenModrmIb,
    kLenModrmIz,
    kLenModrmIbIb,
    kLenF6F7,
    kLenIw,
    kLenIwIb,
    kLenFar,
    kLenMoffs,
    kLenSpecial,
    kLenJz,
    kLen0F38,
    kLen0F3A,
    kLen3DNow,
};
LenClass TwoByteLengthClass(uint8_t second);
bool Valid0F38(uint8_t third);
bool Valid0F3A(uint8_t third);
bool Valid3DNow(uint8_t suffix);

}  // namespace dzasm
