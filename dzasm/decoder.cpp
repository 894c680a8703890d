/*
 * Decodes one 32-bit-mode x86 instruction in two stages. ScanInstruction walks the stream through
 * prefixes, opcode, ModRM, SIB, displacement and immediate, and stores these bytes raw in the
 * encoding record. DecodeOperands then works from that record alone: ApplyRow turns a row's
 * operand notation into registers, memory, immediates and a form number, and CarryPrefixes adds
 * the prefixes that the operands do not show. Both stages expect records cleared by InitRecords,
 * which DecodeInstruction calls first.
 */
#include "dzasm/decoder.h"

#include <cstring>
#include <utility>
#include <initializer_list>

#include "dzasm/decoder_internal.h"

namespace dzasm {

// ---------------------------------------------------------------------------
// Record access. Stage 1 keeps the F2/F3 repeat prefix in the encoded form's
// further prefix slot (the fifth prefix byte).

bool RawView::op16() const { return e.opSizePrefix != 0; }
bool RawView::addr16() const { return e.addrSizePrefix != 0; }
// Gives the prefix byte itself, F2 or F3, and 0 when there was none.
uint8_t RawView::rep() const { return e.repPrefix; }
uint8_t RawView::seg() const { return e.segPrefix; }
uint8_t RawView::opcode(int i) const { return e.opcode[i]; }
int RawView::opcodeLength() const { return e.opcodeLength; }
uint8_t RawView::modrm() const { return e.modrm; }
uint8_t RawView::sib() const { return e.sib; }
const uint8_t* RawView::dispBytes() const { return e.dispBytes; }
int RawView::dispLength() const { return e.dispLength; }
const uint8_t* RawView::immBytes() const { return e.immBytes; }
int RawView::immLength() const { return e.immLength; }

uint64_t ImmRaw(const CImmValue& v) { return v.Get64(); }

// The size is normally a byte count, but ApplyRow also uses this field to hold a register code.
void SetImmRaw(CImmValue& v, int size, uint64_t raw) {
    v.size = size;
    v.Set64(raw);
}

// Stage 1 writes only the fields it meets and relies on zero in the others, such as immLength and
// the prefix slots, so a record must be cleared before each use.
void InitRecords(CInsnEncoding& enc, CInsnOperands& ops) {
    std::memset(&enc, 0, sizeof enc);
    // In two halves: plain stores, where one call would become a string
    // instruction with its start-up cost.
    constexpr size_t kHalf = sizeof ops / 2;
    std::memset(reinterpret_cast<char*>(&ops), 0, kHalf);
    std::memset(reinterpret_cast<char*>(&ops) + kHalf, 0, sizeof ops - kHalf);
    // These stay in place when no memory operand is decoded. DecodeMemory replaces rmCode, but
    // index and base only when there is a SIB byte.
    ops.rm.rmCode = kNoRegister;
    ops.rm.index = kNoRegister;
    ops.rm.base = kNoRegister;
}

// ---------------------------------------------------------------------------
// Register codes.

uint32_t AddressFormCode(uint8_t modrm, bool addr16) {
    int mod = modrm >> 6;
    int rm = modrm & 7;
    // In 16-bit addressing, rm 6 with mod 0 is a bare displacement instead of [BP], hence its two
    // codes. The regular values are computed: rm 2 gives 0x1B030102.
    if (addr16) {
        if (rm == 6) return mod == 0 ? 0x1B070106u : 0x1B090106u;
        if (rm == 7) return 0x1B080107u;
        return 0x1B000100u | (uint32_t(rm + 1) << 16) | uint32_t(rm);
    }
    // In 32-bit addressing, rm 4 announces a SIB byte, and rm 5 with mod 0 is a bare 32-bit
    // displacement instead of [EBP]. The default covers rm 0 to 3: rm 3 gives 0x1B0D0303.
    switch (rm) {
        case 4: return 0x1B0E0304u;
        case 5: return mod == 0 ? 0x1B0F0305u : 0x1B120305u;
        case 6: return 0x1B100306u;
        case 7: return 0x1B110307u;
        default: return 0x1B000300u | (uint32_t(0x0A + rm) << 16) | uint32_t(rm);
    }
}

// The numbers follow the x86 order ES, CS, SS, DS, FS, GS, the same as for the segment names in
// ApplyRow. The result is 0 without a segment prefix.
uint32_t SegmentOfPrefix(uint8_t p) {
    switch (p) {
        case 0x26: return RegisterCode(0, kRegSegment);
        case 0x2E: return RegisterCode(1, kRegSegment);
        case 0x36: return RegisterCode(2, kRegSegment);
        case 0x3E: return RegisterCode(3, kRegSegment);
        case 0x64: return RegisterCode(4, kRegSegment);
        case 0x65: return RegisterCode(5, kRegSegment);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Operand builder.

void DecodeMemory(const RawView& v, CInsnOperands& o, int size) {
    uint8_t modrm = v.modrm();
    o.rm.segment = SegmentOfPrefix(v.seg());
    o.rm.rmCode = AddressFormCode(modrm, v.addr16());
    if (!v.addr16() && (modrm & 7) == 4) {
        uint8_t sib = v.sib();
        // SIB 8D splits into 2, 1 and 5: scale 1 << 2 = 4, index ECX, base EBP. With mod 0, base 5
        // means no base, stored as 0, and ReadModRM has then read a 4-byte displacement.
        o.rm.scale = static_cast<uint8_t>(1u << (sib >> 6));
        o.rm.index = RegisterCode((sib >> 3) & 7, kReg32);
        o.rm.base = ((sib & 7) == 5 && (modrm >> 6) == 0) ? 0 : RegisterCode(sib & 7, kReg32);
    }
    uint64_t d = 0;
    // Joined low byte first and not sign-extended: a one-byte FC stays 0xFC, with size 1 telling
    // how wide it is.
    for (int i = 0; i < v.dispLength(); ++i) d |= uint64_t(v.dispBytes()[i]) << (8 * i);
    SetImmRaw(o.rm.disp, v.dispLength(), d);
    o.rm.memSize = size;
}

namespace {

// Collects the operands of one row in notation order. Memory and immediates go straight into the
// operand record; registers wait in regs, because their final slots depend on the form, which is
// known only after the last operand.
struct Builder {
    const RawView& v;
    CInsnOperands& o;
    // The operand letters (R, M, I, J, A) in order, letter i in bits 8i:
    // kept in a register, not in bytes read back as a word.
    uint64_t pattern = 0;
    int n = 0;
    uint32_t regs[3] = {0, 0, 0};
    int nregs = 0;
    int immCursor = 0;  // next unread byte of the immediate bytes
    int nimm = 0;

    void Letter(char c) {
        // R followed by M gives 0x4D52, the first letter in the lowest byte, which is the layout
        // PatternKey builds.
        pattern |= uint64_t(uint8_t(c)) << (8 * n);
        ++n;
    }
    // Replaces the last letter.
    void Relabel(char c) {
        // There must already be a letter, or the shift would be negative.
        const int shift = 8 * (n - 1);
        pattern = (pattern & ~(uint64_t(0xFF) << shift)) | uint64_t(uint8_t(c)) << shift;
    }
    void Reg(uint32_t code) {
        // A fourth register is not stored but still adds its letter; no pattern has four R's, so
        // such a row fails in FormOfPattern.
        if (nregs < 3) regs[nregs++] = code;
        Letter('R');
    }
    void Mem(int size) {
        DecodeMemory(v, o, size);
        Letter('M');
    }
    void ImmConst(int size, uint64_t value) {
        // The first immediate goes to imm, a later one to imm2. Called directly for a constant,
        // this takes no instruction bytes, so the cursor stays.
        SetImmRaw(nimm == 0 ? o.imm : o.imm2, size, value);
        ++nimm;
        Letter('I');
    }
    void ImmBytes(int size) {
        uint64_t value = 0;
        // The cursor lets several operands share one run of bytes: for 10 00 01, a 2-byte and then
        // a 1-byte operand read 0x10 and 1. Bytes past the stored length count as zero.
        for (int i = 0; i < size && immCursor + i < v.immLength(); ++i)
            value |= uint64_t(v.immBytes()[immCursor + i]) << (8 * i);
        immCursor += size;
        ImmConst(size, value);
    }
};

// Size digits after a notation letter (Ev4 -> 4); -1 when there are none.
int SpecSize(const char* p, const char* end) {
    // The -1 is passed on as the memory size when a notation names none.
    if (p >= end) return -1;
    int size = 0;
    for (; p < end; ++p) size = size * 10 + (*p - '0');
    return size;
}

// The notation words are a few letters: compared in line, without calls.
template <size_t N>
inline bool Is(const char* p, size_t len, const char (&word)[N]) {
    // N counts the literal's closing zero, so "Ib" has N = 3 and matches a length of 2.
    if (len != N - 1) return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (p[i] != word[i]) return false;
    return true;
}

constexpr uint32_t PatternKey(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Form of an operand pattern of two to four letters; -1 for none.
int FormOfPattern(uint64_t pattern, int n) {
    // The upper bound also makes the cast below lossless: four letters fill exactly 32 bits.
    if (n < 2 || n > 4) return -1;
    switch (static_cast<uint32_t>(pattern)) {
        case PatternKey('R', 'R', 0, 0): return 6;
        case PatternKey('R', 'M', 0, 0): return 7;
        case PatternKey('M', 'R', 0, 0): return 8;
        case PatternKey('R', 'I', 0, 0): return 9;
        case PatternKey('M', 'I', 0, 0): return 10;
        case PatternKey('I', 'I', 0, 0): return 11;
        case PatternKey('R', 'R', 'I', 0): return 14;
        case PatternKey('R', 'M', 'I', 0): return 15;
        case PatternKey('M', 'R', 'I', 0): return 16;
        case PatternKey('R', 'I', 'I', 0): return 17;
        case PatternKey('R', 'R', 'R', 0): return 19;
        case PatternKey('M', 'R', 'R', 0): return 20;
        case PatternKey('R', 'M', 'R', 0): return 21;
        case PatternKey('R', 'R', 'I', 'I'): return 22;
        default: return -1;
    }
}

}  // namespace

// Reads the comma-separated notation from left to right. "Ev4,Gv" with ModRM 08 gives a 4-byte
// memory operand and ECX, pattern MR, form 8; with prefix 66 and general set, it gives 2 bytes and
// CX. On false, the record may be partly filled, but code and form are not yet set.
bool ApplyRow(const RawView& v, CInsnOperands& o, uint32_t code, const char* operands, bool general) {
    Builder b{v, o};
    // With general false, prefix 66 does not narrow v registers, E memory sizes or eAX. Iz, Jz and
    // Ov ask v.op16() directly and still follow it.
    const bool op16 = v.op16() && general;
    const bool regForm = v.mod() == 3;
    const char* p = operands;
    while (*p) {
        const char* end = p;
        while (*end && *end != ',') ++end;
        size_t len = size_t(end - p);
        char c0 = p[0];
        if (b.n >= 5) return false;
        // Checking the second letter lets GS, and likewise ES and EAX in the next test, fall
        // through to the fixed registers below.
        if (c0 == 'G' && len == 2 && (p[1] == 'b' || p[1] == 'w' || p[1] == 'd' || p[1] == 'v')) {
            char t = p[1];
            RegKind k = t == 'b' ? kReg8 : t == 'w' ? kReg16 : (t == 'v' && op16) ? kReg16 : kReg32;
            b.Reg(RegisterCode(v.regField(), k));
        } else if (c0 == 'E' && len >= 2 && (p[1] == 'b' || p[1] == 'w' || p[1] == 'd' || p[1] == 'v')) {
            char t = p[1];
            int size = SpecSize(p + 2, end);
            if (regForm) {
                RegKind k = t == 'b' ? kReg8 : t == 'w' ? kReg16 : (t == 'v' && op16) ? kReg16 : kReg32;
                b.Reg(RegisterCode(v.rmField(), k));
            } else {
                // Only a size of 4 shrinks; a notation with another size, or none, keeps it.
                if ((t == 'v' || t == 'w') && size == 4 && op16) size = 2;
                b.Mem(size);
            }
        } else if (Is(p, len, "Ib")) {  // (disjoint tests from here on: the frequent first)
            b.ImmBytes(1);
        } else if (Is(p, len, "Iw")) {
            b.ImmBytes(2);
        } else if (Is(p, len, "Iz")) {
            // Must match the width ReadByClass used in stage 1, or the cursor would split the
            // immediate bytes in the wrong place.
            b.ImmBytes(v.op16() ? 2 : 4);
        } else if (Is(p, len, "Jb") || Is(p, len, "Jz")) {
            int size = p[1] == 'b' ? 1 : (v.op16() ? 2 : 4);
            b.ImmBytes(size);
            // A jump distance is read like an immediate and then renamed, so that it gets form 5
            // instead of 3.
            b.Relabel('J');
        } else if (Is(p, len, "eAX")) {
            b.Reg(RegisterCode(0, op16 ? kReg16 : kReg32));
        } else if (Is(p, len, "Rd")) {
            b.Reg(RegisterCode(v.rmField(), kReg32));
        } else if (Is(p, len, "Sw")) {
            b.Reg(RegisterCode(v.regField(), kRegSegment));
        } else if (Is(p, len, "Cd")) {
            b.Reg(RegisterCode(v.regField(), kRegControl));
        } else if (Is(p, len, "Dd")) {
            b.Reg(RegisterCode(v.regField(), kRegDebug));
        } else if (Is(p, len, "P")) {
            b.Reg(RegisterCode(v.regField(), kRegMmx));
        } else if (Is(p, len, "N")) {
            b.Reg(RegisterCode(v.rmField(), kRegMmx));
        } else if (Is(p, len, "V")) {
            b.Reg(RegisterCode(v.regField(), kRegXmm));
        } else if (Is(p, len, "U")) {
            b.Reg(RegisterCode(v.rmField(), kRegXmm));
        } else if (c0 == 'Q' || c0 == 'W') {
            if (regForm)
                b.Reg(RegisterCode(v.rmField(), c0 == 'Q' ? kRegMmx : kRegXmm));
            else
                b.Mem(SpecSize(p + 1, end));
        } else if (c0 == 'M') {
            b.Mem(SpecSize(p + 1, end));
        } else if (Is(p, len, "Ap")) {
            // Far pointer: the selector in imm, the offset in rm.disp.
            uint64_t d = 0;
            // Stage 1 stored the offset as displacement bytes because it comes first in the code;
            // the immediate bytes hold just the selector.
            for (int i = 0; i < v.dispLength(); ++i) d |= uint64_t(v.dispBytes()[i]) << (8 * i);
            SetImmRaw(o.rm.disp, v.dispLength(), d);
            b.ImmBytes(2);
            b.Relabel('A');
        } else if (Is(p, len, "Ob") || Is(p, len, "Ov")) {
            o.rm.segment = SegmentOfPrefix(v.seg());
            // With prefix 67 the offset is 2 bytes: the 16-bit absolute form,
            // as the encoder writes such an operand back.
            o.rm.rmCode = v.addr16() ? ADDR16_ABS : ADDR32_ABS;
            uint64_t d = 0;
            for (int i = 0; i < v.dispLength(); ++i) d |= uint64_t(v.dispBytes()[i]) << (8 * i);
            SetImmRaw(o.rm.disp, v.dispLength(), d);
            // Operand size follows prefix 66 and offset width prefix 67, independently: 66 A1
            // reads 2 bytes at a 4-byte offset.
            o.rm.memSize = p[1] == 'b' ? 1 : (v.op16() ? 2 : 4);
            // A memory offset is an absolute memory operand: forms 7 and 8,
            // the forms the encoder takes (and writes back as A0-A3).
            b.Letter('M');
        } else if (Is(p, len, "AL")) {
            b.Reg(RegisterCode(0, kReg8));
        } else if (Is(p, len, "CL")) {
            b.Reg(RegisterCode(1, kReg8));
        } else if (Is(p, len, "AX")) {
            b.Reg(RegisterCode(0, kReg16));
        } else if (Is(p, len, "DX")) {
            b.Reg(RegisterCode(2, kReg16));
        } else if (Is(p, len, "EAX")) {
            b.Reg(RegisterCode(0, kReg32));
        } else if (Is(p, len, "ECX")) {
            b.Reg(RegisterCode(1, kReg32));
        } else if (Is(p, len, "XMM0")) {
            b.Reg(RegisterCode(0, kRegXmm));
        } else if (Is(p, len, "ST0")) {
            b.Reg(RegisterCode(0, kRegX87));
        } else if (Is(p, len, "STi")) {
            b.Reg(RegisterCode(v.rmField(), kRegX87));
        } else if (Is(p, len, "ES")) {
            b.Reg(RegisterCode(0, kRegSegment));
        } else if (Is(p, len, "CS")) {
            b.Reg(RegisterCode(1, kRegSegment));
        } else if (Is(p, len, "SS")) {
            b.Reg(RegisterCode(2, kRegSegment));
        } else if (Is(p, len, "DS")) {
            b.Reg(RegisterCode(3, kRegSegment));
        } else if (Is(p, len, "FS")) {
            b.Reg(RegisterCode(4, kRegSegment));
        } else if (Is(p, len, "GS")) {
            b.Reg(RegisterCode(5, kRegSegment));
        } else if (Is(p, len, "1")) {
            // This operand is implied by the opcode, as in a shift by one, so nothing is read from
            // the immediate bytes.
            b.ImmConst(1, 1);
        } else if (Is(p, len, "3")) {
            b.ImmConst(1, 3);
        } else {
            return false;  // unknown notation: a table error
        }
        // Steps over the comma; at the end of the string p stays on the zero and the loop stops.
        p = *end ? end + 1 : end;
    }

    // The form follows from the operand pattern.
    int form = -1;
    switch (b.n) {
        case 0: form = 0; break;
        case 1:
            switch (static_cast<char>(b.pattern & 0xFF)) {
                case 'R': form = 1; break;
                case 'M': form = 2; break;
                case 'I': form = 3; break;
                case 'A': form = 4; break;
                case 'J': form = 5; break;
            }
            break;
        default: form = FormOfPattern(b.pattern, b.n); break;
    }
    if (form < 0) return false;

    o.form = form;
    // The third operand's register has no slot of its own: its code goes into imm2's size field,
    // with value 0. In forms 20 and 21 one operand is memory, so the third operand is the second
    // register collected.
    if (b.nregs == 3) {
        o.reg1 = b.regs[0];
        o.reg2 = b.regs[1];
        SetImmRaw(o.imm2, static_cast<int32_t>(b.regs[2]), 0);
    } else if (b.nregs == 2 && (form == 20 || form == 21)) {
        o.reg1 = b.regs[0];
        SetImmRaw(o.imm2, static_cast<int32_t>(b.regs[1]), 0);
    } else {
        // Slots without a register get 0 from regs.
        o.reg1 = b.regs[0];
        o.reg2 = b.regs[1];
    }
    o.code = code;
    return true;
}

// ---------------------------------------------------------------------------
// Stage 1.

bool ReadStreamByte(DzasmStream& s, uint8_t& b) {
    // At the end of the data, neither b nor the position changes.
    if (s.position >= s.size) return false;
    b = s.data[s.position++];
    return true;
}

namespace {

// Length classes of the first opcode byte.
struct OneByteClasses {
    // Indexed by the first opcode byte that is not a prefix. Everything starts as kLenBad, so an
    // opcode not listed below is refused.
    LenClass c[256];
    OneByteClasses() {
        for (auto& x : c) x = kLenBad;
        auto set = [this](int lo, int hi, LenClass k) {
            for (int i = lo; i <= hi; ++i) c[i] = k;
        };
        for (int b : {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x60, 0x61, 0x98, 0x99,
                      0xC3, 0xC9, 0xCB, 0xCC, 0xCE, 0xCF, 0xD7, 0xF4, 0xF5})
            c[b] = kLenNone;
        set(0x40, 0x5F, kLenNone);
        set(0x6C, 0x6F, kLenNone);
        set(0x90, 0x97, kLenNone);
        set(0x9C, 0x9F, kLenNone);
        set(0xA4, 0xA7, kLenNone);
        set(0xAA, 0xAF, kLenNone);
        set(0xEC, 0xEF, kLenNone);
        set(0xF8, 0xFD, kLenNone);
        for (int b : {0x04, 0x0C, 0x14, 0x1C, 0x24, 0x2C, 0x34, 0x3C, 0x6A, 0xA8, 0xCD, 0xEB}) c[b] = kLenIb;
        set(0x70, 0x7F, kLenIb);
        set(0xB0, 0xB7, kLenIb);
        set(0xE0, 0xE7, kLenIb);
        for (int b : {0x05, 0x0D, 0x15, 0x1D, 0x25, 0x2D, 0x35, 0x3D, 0x68, 0xA9, 0xE8, 0xE9}) c[b] = kLenIz;
        set(0xB8, 0xBF, kLenIz);
        // The arithmetic opcodes come in eight blocks of eight; the first four of each, such as 00
        // to 03 and 38 to 3B, take a ModRM byte.
        for (int k = 0; k < 8; ++k) set(8 * k, 8 * k + 3, kLenModrm);
        for (int b : {0x62, 0x63, 0xC4, 0xC5, 0xFE, 0xFF}) c[b] = kLenModrm;
        set(0x84, 0x8F, kLenModrm);
        set(0xD0, 0xD3, kLenModrm);
        set(0xD8, 0xDF, kLenModrm);
        for (int b : {0x6B, 0x80, 0x83, 0xC0, 0xC1, 0xC6}) c[b] = kLenModrmIb;
        for (int b : {0x69, 0x81, 0xC7}) c[b] = kLenModrmIz;
        c[0xF6] = c[0xF7] = kLenF6F7;
        c[0xC2] = c[0xCA] = kLenIw;
        c[0xC8] = kLenIwIb;
        c[0x9A] = c[0xEA] = kLenFar;
        set(0xA0, 0xA3, kLenMoffs);
        for (int b : {0x0F, 0x9B, 0xD4, 0xD5}) c[b] = kLenSpecial;
        // 82, D6 and F1 stay undecodable.
    }
};
const OneByteClasses kOneByte;

bool ReadBytes(DzasmStream& s, uint8_t* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!ReadStreamByte(s, out[i])) return false;
    return true;
}

// Reads ModRM, SIB and displacement in the order they stand in the code. 44 24 08 has mod 1 and rm
// 4: the SIB byte 24 follows, then one displacement byte, so modrmLength is 2 and dispLength 1.
// With mod 3 the operand is a register and nothing follows.
bool ReadModRM(DzasmStream& s, CInsnEncoding& e) {
    if (!ReadStreamByte(s, e.modrm)) return false;
    e.modrmLength = 1;
    int mod = e.modrm >> 6;
    int rm = e.modrm & 7;
    if (mod == 3) return true;
    int disp = 0;
    if (e.addrSizePrefix) {
        if (mod == 0 && rm == 6) disp = 2;
        else if (mod == 1) disp = 1;
        else if (mod == 2) disp = 2;
    } else {
        if (rm == 4) {
            if (!ReadStreamByte(s, e.sib)) return false;
            e.modrmLength = 2;
        }
        // The SIB byte must be read before this test: with mod 0, its base 5 means a 4-byte
        // displacement without a base register.
        if (mod == 0 && (rm == 5 || (rm == 4 && (e.sib & 7) == 5))) disp = 4;
        else if (mod == 1) disp = 1;
        else if (mod == 2) disp = 4;
    }
    e.dispLength = static_cast<uint8_t>(disp);
    return ReadBytes(s, e.dispBytes, disp);
}

bool ReadImmediate(DzasmStream& s, CInsnEncoding& e, int n) {
    // Immediates are appended, so the limit of eight bytes applies to the sum and is checked
    // before anything is written.
    if (e.immLength + n > 8) return false;
    if (!ReadBytes(s, e.immBytes + e.immLength, n)) return false;
    e.immLength = static_cast<uint8_t>(e.immLength + n);
    return true;
}

// Applies a length class after the opcode bytes.
bool ReadByClass(DzasmStream& s, CInsnEncoding& e, LenClass k) {
    // Width of a z immediate: 4 bytes, or 2 with prefix 66.
    const int z = e.opSizePrefix ? 2 : 4;
    switch (k) {
        case kLenNone: return true;
        case kLenIb: return ReadImmediate(s, e, 1);
        case kLenIz: return ReadImmediate(s, e, z);
        case kLenJz: return ReadImmediate(s, e, z);
        case kLenModrm: return ReadModRM(s, e);
        case kLenModrmIb: return ReadModRM(s, e) && ReadImmediate(s, e, 1);
        case kLenModrmIz: return ReadModRM(s, e) && ReadImmediate(s, e, z);
        case kLenModrmIbIb: return ReadModRM(s, e) && ReadImmediate(s, e, 2);
        case kLenF6F7:
            if (!ReadModRM(s, e)) return false;
            // Only reg field 0, TEST, carries an immediate: F7 C0 is followed by 4 bytes, F7 D8
            // (NEG EAX) by none.
            if (((e.modrm >> 3) & 7) != 0) return true;
            return ReadImmediate(s, e, e.opcode[0] == 0xF6 ? 1 : z);
        case kLenIw: return ReadImmediate(s, e, 2);
        case kLenIwIb: return ReadImmediate(s, e, 3);
        case kLenFar: {
            // The offset goes into the displacement bytes and the selector into the immediate
            // bytes, where the "Ap" notation looks for them.
            int off = e.opSizePrefix ? 2 : 4;
            if (!ReadBytes(s, e.dispBytes, off)) return false;
            e.dispLength = static_cast<uint8_t>(off);
            return ReadImmediate(s, e, 2);
        }
        case kLenMoffs: {
            // There is no ModRM here; the address itself follows the opcode, and prefix 67, not
            // 66, sets its width.
            int off = e.addrSizePrefix ? 2 : 4;
            if (!ReadBytes(s, e.dispBytes, off)) return false;
            e.dispLength = static_cast<uint8_t>(off);
            return true;
        }
        default: return false;
    }
}

bool ScanTwoByte(DzasmStream& s, CInsnEncoding& e) {
    if (!ReadStreamByte(s, e.opcode[1])) return false;
    e.opcodeLength = 2;
    LenClass k = TwoByteLengthClass(e.opcode[1]);
    switch (k) {
        case kLenBad: return false;
        case kLen0F38:
        case kLen0F3A:
            // These two maps have a third opcode byte. It is checked before ModRM is read, and
            // each 0F3A instruction ends with one immediate byte.
            if (!ReadStreamByte(s, e.opcode[2])) return false;
            e.opcodeLength = 3;
            if (k == kLen0F38 ? !Valid0F38(e.opcode[2]) : !Valid0F3A(e.opcode[2])) return false;
            if (!ReadModRM(s, e)) return false;
            return k == kLen0F38 || ReadImmediate(s, e, 1);
        case kLen3DNow:
            // 3DNow! puts its real opcode last, after ModRM and displacement: in 0F 0F C1 9E,
            // opcode[2] becomes 9E.
            if (!ReadModRM(s, e)) return false;
            if (!ReadStreamByte(s, e.opcode[2])) return false;
            e.opcodeLength = 3;
            return Valid3DNow(e.opcode[2]);
        default: return ReadByClass(s, e, k);
    }
}

}  // namespace

// Returns false when the data ends too early or the opcode is refused. The position is not set
// back then, so a caller that wants to resume must remember where the instruction began.
bool ScanInstruction(DzasmStream& s, CInsnEncoding& e, CInsnOperands& o) {
    if (s.position >= s.size) return false;
    uint8_t b;
    if (!ReadStreamByte(s, b)) return false;
    // Prefixes may come in any order and number; within a group the last one wins, so 2E 3E leaves
    // 3E as the segment override.
    for (;;) {
        bool prefix = true;
        switch (b) {
            case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65: e.segPrefix = b; break;
            case 0x66: e.opSizePrefix = b; break;
            case 0x67: e.addrSizePrefix = b; break;
            case 0xF0: e.lockPrefix = b; break;
            case 0xF2: case 0xF3: e.repPrefix = b; break;
            default: prefix = false;
        }
        if (!prefix) break;
        if (!ReadStreamByte(s, b)) return false;
    }
    e.opcode[0] = b;
    e.opcodeLength = 1;
    LenClass k = kOneByte.c[b];
    if (k == kLenBad) return false;
    if (k == kLenSpecial) {
        if (b == 0x0F) {
            if (!ScanTwoByte(s, e)) return false;
        } else if (b == 0x9B) {
            uint8_t next;
            if (ReadStreamByte(s, next)) {
                // WAIT followed by one of these x87 bytes is taken as a single instruction, as in
                // 9B DF E0 (FSTSW AX), with the x87 byte in opcode[1]. If the data ends after 9B,
                // WAIT is still a complete instruction.
                if (next == 0xD9 || next == 0xDB || next == 0xDD || next == 0xDF) {
                    e.opcode[1] = next;
                    e.opcodeLength = 2;
                    if (!ReadModRM(s, e)) return false;
                } else {
                    --s.position;  // WAIT stands alone
                }
            }
        } else {  // D4, D5
            uint8_t next;
            if (!ReadStreamByte(s, next)) return false;
            // For AAM and AAD, 0A is the usual decimal base and counts as part of the opcode.
            // Another base becomes an immediate: D4 10 stores 0x10.
            if (next == 0x0A) {
                e.opcode[1] = next;
                e.opcodeLength = 2;
            } else {
                e.immBytes[0] = next;
                e.immLength = 1;
            }
        }
    } else if (!ReadByClass(s, e, k)) {
        return false;
    }
    // Reports nothing back, so true means that the instruction's length was found, not that its
    // operands were recognised.
    DecodeOperands(e, o);
    return true;
}

bool DecodeInstruction(DzasmStream& s, CInsnEncoding& enc, CInsnOperands& ops) {
    // Lets callers reuse the same two records for one instruction after another.
    InitRecords(enc, ops);
    return ScanInstruction(s, enc, ops);
}

namespace {

// String instructions of the one-byte map and XLAT, with the addressing
// form of their implicit memory operand under 16-bit addressing: [SI] for a
// source string at DS:ESI (the one a segment override redirects), [DI] for
// a destination string alone, [BX] for XLAT's table.
bool ImplicitMemory(uint8_t op, uint32_t& form16) {
    switch (op) {
        case 0xD7:
            form16 = ADDR16_BX;
            return true;
        case 0x6E: case 0x6F: case 0xA4: case 0xA5: case 0xA6: case 0xA7: case 0xAC: case 0xAD:
            form16 = ADDR16_SI;
            return true;
        case 0x6C: case 0x6D: case 0xAA: case 0xAB: case 0xAE: case 0xAF:
            form16 = ADDR16_DI;
            return true;
    }
    return false;
}

// Prefixes that change what an instruction does and that the row's operands
// do not show, carried in the record so that the encoder writes them back:
// on a string instruction the repeat prefix, on it and on XLAT the segment
// override (rm.segment) and 16-bit addressing (rm.rmCode names [SI], [DI]
// or [BX]);
// LOCK; the operand-size prefix of RET and RETF (a 16-bit return address).
// Other prefixes without a place in the operands change nothing the record
// holds (a branch hint, a repeat prefix before an instruction that does not
// repeat) and are left out.
void CarryPrefixes(const RawView& v, CInsnOperands& o) {
    if (o.code == 0) return;
    const uint8_t op = v.opcode(0);
    uint32_t form16 = 0;
    // Form 0 means the row named no operands, so the rm fields are free to carry the implicit one.
    if (v.opcodeLength() == 1 && o.form == 0 && ImplicitMemory(op, form16)) {
        // XLAT does not repeat, so a repeat prefix before it is dropped.
        if (v.rep() && op != 0xD7) o.repPrefix = v.rep();
        o.rm.segment = SegmentOfPrefix(v.seg());
        if (v.addr16()) o.rm.rmCode = form16;
    }
    // All these prefixes share one slot: a repeat prefix comes first, then LOCK, then 66 on a
    // return.
    if (o.repPrefix) return;
    if (v.e.lockPrefix)
        o.repPrefix = v.e.lockPrefix;
    else if (v.op16() && v.opcodeLength() == 1 && (op == 0xC2 || op == 0xC3 || op == 0xCA || op == 0xCB))
        o.repPrefix = 0x66;
}

}  // namespace

// Needs no stream, only a filled encoding record.
void DecodeOperands(const CInsnEncoding& e, CInsnOperands& o) {
    RawView v{e};
    if (v.opcode(0) == 0x0F)
        DecodeTwoByte(v, o);
    else
        DecodeOneByte(v, o);
    // Must come last, since it looks at the code and form set by the row decoding; a record whose
    // code is still 0 is left as it is.
    CarryPrefixes(v, o);
}

}  // namespace dzasm
