// Two- and three-byte opcode maps (first opcode byte 0F).
#include <cstring>
#include <initializer_list>

#include "dzasm/decoder_internal.h"

namespace dzasm {

namespace {

// Answers two questions about opcodes that begin with 0F: which length class the second byte
// belongs to, and which instruction code and operand list describe the instruction. Constructors
// fill the byte-indexed tables once, and the small lookup functions read them. DecodeTwoByte turns
// the second byte, ModRM and prefixes into a code and operand string, which ApplyRow writes into
// the CInsnOperands result. Bytes 38, 3A, 12 and 16 go to helpers with their own rules, and other
// vector opcodes go through the tables before the switch handles the rest. A combination without a
// row leaves the result as the caller passed it.
struct TwoByteClasses {
    LenClass c[256];
    TwoByteClasses() {
        // Start from kLenBad so that a byte not listed below, such as 0x04 or 0xFF, is rejected.
        // This must run first, while the assignments after it name disjoint bytes and could stand
        // in another order.
        for (auto& x : c) x = kLenBad;
        // Both ends are inclusive, so set(0x80, 0x8F, kLenJz) fills sixteen entries.
        auto set = [this](int lo, int hi, LenClass k) {
            for (int i = lo; i <= hi; ++i) c[i] = k;
        };
        set(0x00, 0x03, kLenModrm);
        c[0x0D] = kLenModrm;
        set(0x10, 0x18, kLenModrm);
        set(0x1F, 0x23, kLenModrm);
        set(0x28, 0x2F, kLenModrm);
        set(0x40, 0x6F, kLenModrm);
        set(0x74, 0x76, kLenModrm);
        c[0x79] = kLenModrm;
        set(0x7C, 0x7F, kLenModrm);
        set(0x90, 0x9F, kLenModrm);
        c[0xA3] = c[0xA5] = c[0xAB] = kLenModrm;
        set(0xAD, 0xB8, kLenModrm);
        set(0xBB, 0xC1, kLenModrm);
        c[0xC3] = c[0xC7] = kLenModrm;
        set(0xD0, 0xFE, kLenModrm);
        set(0x70, 0x73, kLenModrmIb);
        // These opcodes carry an immediate byte after the ModRM operand, which is why their
        // operand lists further down end in Ib. Leaving one in the plain ModRM class would make
        // the instruction one byte too short.
        for (int b : {0xA4, 0xAC, 0xBA, 0xC2, 0xC4, 0xC5, 0xC6}) c[b] = kLenModrmIb;
        c[0x78] = kLenModrmIbIb;
        set(0x80, 0x8F, kLenJz);
        set(0x05, 0x09, kLenNone);
        c[0x0B] = c[0x0E] = c[0x77] = kLenNone;
        set(0x30, 0x35, kLenNone);
        set(0xA0, 0xA2, kLenNone);
        set(0xA8, 0xAA, kLenNone);
        set(0xC8, 0xCF, kLenNone);
        // The second byte alone does not settle these three: 38 and 3A lead to a third opcode
        // byte, and 0F 0F has its real opcode in a suffix byte behind the operand.
        c[0x38] = kLen0F38;
        c[0x3A] = kLen0F3A;
        c[0x0F] = kLen3DNow;
    }
};
const TwoByteClasses kTwoByte;

// Membership table for byte values, built from inclusive ranges so that testing a byte is a single
// array read.
struct ByteSet {
    bool in[256] = {};
    ByteSet(std::initializer_list<int> ranges) {
        // Pairs of (low, high).
        const int* p = ranges.begin();
        // A single byte is written as a pair with equal ends, such as 0x10, 0x10. Testing i + 1
        // rather than size() - 1 keeps an empty list from wrapping around, and an unpaired last
        // value is ignored.
        for (size_t i = 0; i + 1 < ranges.size(); i += 2)
            for (int b = p[i]; b <= p[i + 1]; ++b) in[b] = true;
    }
};
// Must stay in step with the tables in Three38: a byte listed here without a row there passes
// Valid0F38 but gets no operands, and a row missing here is reported as invalid.
const ByteSet k0F38(std::initializer_list<int>{0x00, 0x0B, 0x10, 0x10, 0x14, 0x15, 0x17, 0x17, 0x1C, 0x1E, 0x20, 0x25, 0x28, 0x2B,
                     0x30, 0x35, 0x37, 0x41, 0xF0, 0xF1});
// Covers the same third bytes as Three3A, namely 0x0F, which is handled apart, and the entries of
// its k66 table. Add new opcodes in both places.
const ByteSet k0F3A(std::initializer_list<int>{0x08, 0x0F, 0x14, 0x17, 0x20, 0x22, 0x40, 0x42, 0x60, 0x63});

// One decoding result: an instruction code with its operand list. A zero code or a null list marks
// a combination that has no instruction.
struct Cell {
    uint32_t code;
    const char* operands;
};

struct ThreeDNow {
    uint8_t suffix;
    uint32_t code;
};
// Searched from front to back, so the order carries no meaning. A code must not be 0, because
// ThreeDNowCode returns 0 for an unknown suffix.
const ThreeDNow k3DNow[] = {
    {0x0C, 0x41200027}, {0x0D, 0x41200026}, {0x1C, 0x41200004}, {0x1D, 0x41200003}, {0x8A, 0x4120000D},
    {0x8E, 0x4120000E}, {0x90, 0x41200008}, {0x94, 0x4120000B}, {0x96, 0x4120000F}, {0x97, 0x41200023},
    {0x9A, 0x41200024}, {0x9E, 0x41200006}, {0xA0, 0x41200009}, {0xA4, 0x4120000A}, {0xA6, 0x41200020},
    {0xA7, 0x41200022}, {0xAA, 0x41200025}, {0xAE, 0x41200005}, {0xB0, 0x41200007}, {0xB4, 0x4120000C},
    {0xB6, 0x41200021}, {0xB7, 0x41200028}, {0xBB, 0x4120002B}, {0xBF, 0x41200002},
};

// Returns 0 for a suffix that is not in the table. Both Valid3DNow and the 0F 0F branch of
// DecodeTwoByte rely on that value meaning no instruction.
uint32_t ThreeDNowCode(uint8_t suffix) {
    for (const auto& t : k3DNow)
        if (t.suffix == suffix) return t.code;
    return 0;
}

// SSE rows: cells for no prefix, 66, F2, F3. A cell without operand list is empty;
// the operand list "=" repeats the no-prefix cell.
struct SseRow {
    uint8_t op;
    // Indexed by SseColumn, so the order here and the numbers returned there must change together.
    Cell cell[4];
};

// 66 0F 2B is MOVNTPD under the encoder's code 0x4110008C (0x4110008B is
// MOVNTDQ, 66 0F E7).
const SseRow kSse[] = {
    {0x10, {{0x411000A5, "V,W16"}, {0x411000A4, "V,W16"}, {0x40000196, "V,W8"}, {0x411000A3, "V,W4"}}},
    {0x11, {{0x411000A5, "W16,V"}, {0x411000A4, "W16,V"}, {0x40000196, "W8,V"}, {0x411000A3, "W4,V"}}},
    {0x13, {{0x41100088, "M8,V"}, {0x41100087, "M8,V"}, {0, "="}, {0, "="}}},
    {0x14, {{0x41100182, "V,W16"}, {0x41100181, "V,W16"}, {0, "="}, {0, "="}}},
    {0x15, {{0x41100180, "V,W16"}, {0x4110016F, "V,W16"}, {0, "="}, {0, "="}}},
    {0x17, {{0x41100085, "M8,V"}, {0x41100084, "M8,V"}, {0, "="}, {0, "="}}},
    {0x28, {{0x4110006C, "V,W16"}, {0x4110006B, "V,W16"}, {0, "="}, {0, "="}}},
    {0x29, {{0x4110006C, "W16,V"}, {0x4110006B, "W16,V"}, {0, "="}, {0, "="}}},
    {0x2A, {{0x41100027, "V,Q8"}, {0x41100026, "V,Q8"}, {0x4110002D, "V,Ed4"}, {0x4110002E, "V,Ed4"}}},
    {0x2B, {{0x4110008D, "M16,V"}, {0x4110008C, "M16,V"}, {0x41210104, "M8,V"}, {0x41210105, "M4,V"}}},
    {0x2C, {{0x41100044, "P,W8"}, {0x41100041, "P,W16"}, {0x41100045, "Gd,W8"}, {0x41100046, "Gd,W4"}}},
    {0x2D, {{0x4110002A, "P,W8"}, {0x41100024, "P,W16"}, {0x4110002B, "Gd,W8"}, {0x41100040, "Gd,W4"}}},
    {0x2E, {{0x4110016E, "V,W4"}, {0x4110016D, "V,W8"}, {0, "="}, {0, "="}}},
    {0x2F, {{0x41100020, "V,W4"}, {0x4110000F, "V,W8"}, {0, "="}, {0, "="}}},
    {0x50, {{0x4110008A, "Gd,U"}, {0x41100089, "Gd,U"}, {0, "="}, {0, "="}}},
    {0x51, {{0x41100165, "V,W16"}, {0x41100164, "V,W16"}, {0x41100166, "V,W8"}, {0x41100167, "V,W4"}}},
    {0x52, {{0x41100160, "V,W16"}, {0, "="}, {0, "="}, {0x41100161, "V,W4"}}},
    {0x53, {{0x4110014E, "V,W16"}, {0, "="}, {0, "="}, {0x4110014F, "V,W4"}}},
    {0x54, {{0x41100008, "V,W16"}, {0x41100007, "V,W16"}, {0, "="}, {0, "="}}},
    {0x55, {{0x4110000A, "V,W16"}, {0x41100009, "V,W16"}, {0, "="}, {0, "="}}},
    {0x56, {{0x411000AB, "V,W16"}, {0x411000AA, "V,W16"}, {0, "="}, {0, "="}}},
    {0x57, {{0x41100184, "V,W16"}, {0x41100183, "V,W16"}, {0, "="}, {0, "="}}},
    {0x58, {{0x41100002, "V,W16"}, {0x41100001, "V,W16"}, {0x41100003, "V,W8"}, {0x41100004, "V,W4"}}},
    {0x59, {{0x411000A7, "V,W16"}, {0x411000A6, "V,W16"}, {0x411000A8, "V,W8"}, {0x411000A9, "V,W4"}}},
    {0x5A, {{0x41100029, "V,W8"}, {0x41100025, "V,W16"}, {0x4110002C, "V,W8"}, {0x4110002F, "V,W4"}}},
    {0x5B, {{0x41100022, "V,W16"}, {0x41100028, "V,W16"}, {0, "="}, {0x41100043, "V,W16"}}},
    {0x5C, {{0x4110016A, "V,W16"}, {0x41100169, "V,W16"}, {0x4110016B, "V,W8"}, {0x4110016C, "V,W4"}}},
    {0x5D, {{0x41100068, "V,W16"}, {0x41100067, "V,W16"}, {0x41100069, "V,W8"}, {0x4110006A, "V,W4"}}},
    {0x5E, {{0x41100048, "V,W16"}, {0x41100047, "V,W16"}, {0x41100049, "V,W8"}, {0x4110004A, "V,W4"}}},
    {0x5F, {{0x41100064, "V,W16"}, {0x41100063, "V,W16"}, {0x41100065, "V,W8"}, {0x41100066, "V,W4"}}},
    {0x6C, {{0, nullptr}, {0x4110014C, "V,W16"}, {0, "="}, {0, "="}}},
    {0x6D, {{0, nullptr}, {0x41100148, "V,W16"}, {0, "="}, {0, "="}}},
    {0x6E, {{0x4110006D, "P,Ed4"}, {0x4110006D, "V,Ed4"}, {0, "="}, {0, "="}}},
    {0x6F, {{0x4110006E, "P,Q8"}, {0x41100080, "V,W16"}, {0, "="}, {0x41100081, "V,W16"}}},
    // F2 is PSHUFLW and F3 PSHUFHW, with the encoder's codes for them.
    {0x70, {{0x4110010F, "P,Q8,Ib"}, {0x4110010C, "V,W16,Ib"}, {0x4110010E, "V,W16,Ib"}, {0x4110010D, "V,W16,Ib"}}},
    {0x78, {{0, nullptr}, {0x41210102, "U,Ib,Ib"}, {0x41210103, "V,U,Ib,Ib"}, {0, nullptr}}},
    {0x79, {{0, nullptr}, {0x41210102, "V,U"}, {0x41210103, "V,U"}, {0, nullptr}}},  // VMWRITE: general rows
    {0x7C, {{0, nullptr}, {0x4110004B, "V,W16"}, {0x4110004C, "V,W16"}, {0, nullptr}}},
    {0x7D, {{0, nullptr}, {0x4110004D, "V,W16"}, {0x4110004E, "V,W16"}, {0, nullptr}}},
    {0x7E, {{0x4110006D, "Ed4,P"}, {0x4110006D, "Ed4,V"}, {0, "="}, {0x4110006E, "V,W8"}}},
    {0x7F, {{0x4110006E, "Q8,P"}, {0x41100080, "W16,V"}, {0, "="}, {0x41100081, "W16,V"}}},
    {0xC2, {{0x4110000C, "V,W16,Ib"}, {0x4110000B, "V,W16,Ib"}, {0x4000004C, "V,W8,Ib"}, {0x4110000E, "V,W4,Ib"}}},
    {0xC4, {{0x411000EC, "P,Ed2,Ib"}, {0x411000EC, "V,Ed2,Ib"}, {0, "="}, {0, "="}}},
    {0xC5, {{0x411000E5, "Gd,N,Ib"}, {0x411000E5, "Gd,U,Ib"}, {0, "="}, {0, "="}}},
    {0xC6, {{0x41100163, "V,W16,Ib"}, {0x41100162, "V,W16,Ib"}, {0, "="}, {0, "="}}},
    {0xD0, {{0, nullptr}, {0x41100005, "V,W16"}, {0x41100006, "V,W16"}, {0, nullptr}}},
    {0xD6, {{0, nullptr}, {0x4110006E, "W8,V"}, {0x41100082, "P,U"}, {0x4110008F, "V,N"}}},
    {0xD7, {{0x41100103, "Gd,N"}, {0x41100103, "Gd,U"}, {0, "="}, {0, "="}}},
    {0xE6, {{0, nullptr}, {0x41100042, "V,W16"}, {0x41100023, "V,W16"}, {0x41100021, "V,W8"}}},
    {0xE7, {{0x4110008E, "M8,P"}, {0x4110008B, "M16,V"}, {0, "="}, {0, "="}}},
    {0xF0, {{0x4110004F, "V,M16"}, {0, "="}, {0, "="}, {0, "="}}},
    {0xF7, {{0x41100062, "P,N"}, {0x41100061, "V,U"}, {0, "="}, {0, "="}}},
};

// Integer MMX/SSE2 rows: P, Q/8 without 66 (and with F2 or F3), V, W/16 with 66.
struct IntRow {
    uint8_t op;
    uint32_t code;
};
// Opcodes here must not also need a row in kSse, since DecodeTwoByte looks at this table first and
// returns.
const IntRow kIntRows[] = {
    {0x60, 0x41100149}, {0x61, 0x4110014A}, {0x62, 0x4110014B}, {0x63, 0x411000AF}, {0x64, 0x411000E2},
    {0x65, 0x411000E3}, {0x66, 0x411000E4}, {0x67, 0x411000C1}, {0x68, 0x41100145}, {0x69, 0x41100146},
    {0x6A, 0x41100147}, {0x6B, 0x411000C0}, {0x74, 0x411000CF}, {0x75, 0x411000E0}, {0x76, 0x411000E1},
    {0xD1, 0x4110012A}, {0xD2, 0x4110012B}, {0xD3, 0x4110012C}, {0xD4, 0x411000C5}, {0xD5, 0x41100107},
    {0xD8, 0x41100143}, {0xD9, 0x41100144}, {0xDA, 0x41100102}, {0xDB, 0x411000CB}, {0xDC, 0x411000C8},
    {0xDD, 0x411000C9}, {0xDE, 0x41100100}, {0xDF, 0x411000CC}, {0xE0, 0x411000CD}, {0xE1, 0x41100127},
    {0xE2, 0x41100128}, {0xE3, 0x411000CE}, {0xE4, 0x41100105}, {0xE5, 0x41100106}, {0xE8, 0x41100141},
    {0xE9, 0x41100142}, {0xEA, 0x41100101}, {0xEB, 0x41100109}, {0xEC, 0x411000C6}, {0xED, 0x411000C7},
    {0xEE, 0x411000EF}, {0xEF, 0x4110014D}, {0xF1, 0x41100124}, {0xF2, 0x41100125}, {0xF3, 0x41100126},
    {0xF4, 0x41100108}, {0xF5, 0x411000EE}, {0xF6, 0x4110010A}, {0xF8, 0x4110012D}, {0xF9, 0x4110012E},
    {0xFA, 0x4110012F}, {0xFB, 0x41100140}, {0xFC, 0x411000C2}, {0xFD, 0x411000C3}, {0xFE, 0x411000C4},
};

// Spreads the two row lists over 256 slots, so that DecodeTwoByte finds a row by index instead of
// searching. A null pointer or a zero code means the opcode has no row of that kind.
struct Tables {
    const SseRow* sse[256] = {};
    uint32_t intRow[256] = {};
    Tables() {
        // The pointers refer to elements of kSse, which lives as long as the program, so nothing
        // is copied or freed. If two rows had the same op, the later one would win.
        for (const auto& r : kSse) sse[r.op] = &r;
        for (const auto& r : kIntRows) intRow[r.op] = r.code;
    }
};
const Tables kTables;

// Column of the SSE rows: 66 wins over F2/F3; the last of F2 and F3 counts.
int SseColumn(const RawView& v) {
    if (v.op16()) return 1;
    if (v.rep() == 0xF2) return 2;
    if (v.rep() == 0xF3) return 3;
    return 0;
}

// Picks the cell for the prefixes in force and follows a "=" back to cell 0. One step is enough as
// long as cell 0 itself holds a real list or null.
void Sse(const RawView& v, CInsnOperands& o, const SseRow& r) {
    const Cell* c = &r.cell[SseColumn(v)];
    // The null test has to come first because strcmp must not be given a null pointer. For F2 0F
    // 6C the "=" leads to an empty cell 0, so the next line returns without a result.
    if (c->operands && std::strcmp(c->operands, "=") == 0) c = &r.cell[0];
    if (!c->operands || !c->code) return;
    ApplyRow(v, o, c->code, c->operands, false);
}

// Declared ahead of DecodeTwoByte, which calls them. The unnamed namespace reopened at the end is
// the same one within this source file, so those bodies define these functions.
void ZeroFSixteen(const RawView& v, CInsnOperands& o);
void Three38(const RawView& v, CInsnOperands& o);
void Three3A(const RawView& v, CInsnOperands& o);

}  // namespace

LenClass TwoByteLengthClass(uint8_t second) { return kTwoByte.c[second]; }
// Looks at the byte alone, not at prefixes. For example 0x10 counts as valid here although Three38
// gives it operands only with a 66 prefix.
bool Valid0F38(uint8_t third) { return k0F38.in[third]; }
bool Valid0F3A(uint8_t third) { return k0F3A.in[third]; }
bool Valid3DNow(uint8_t suffix) { return ThreeDNowCode(suffix) != 0; }

// Expects opcode(1) to be the byte after 0F. The tests run from special cases to tables to the
// switch, and each branch that recognises the byte returns, so an early match hides a later one.
void DecodeTwoByte(const RawView& v, CInsnOperands& o) {
    const uint8_t op = v.opcode(1);
    const int reg = v.regField();
    const bool mem = v.mod() != 3;
    const uint8_t modrm = v.modrm();
    // Shorthand that leaves ApplyRow's last argument at its default. The table-driven vector rows
    // call ApplyRow directly because they pass false there.
    auto row = [&](uint32_t code, const char* operands) { ApplyRow(v, o, code, operands); };

    if (op == 0x38) return Three38(v, o);
    if (op == 0x3A) return Three3A(v, o);
    if (op == 0x0F) {
        // For 3DNow! instructions, opcode(2) supplies the suffix that names the operation; the
        // operands have the same shape for all suffixes.
        uint32_t code = ThreeDNowCode(v.opcode(2));
        if (code) ApplyRow(v, o, code, "P,Q8", false);
        return;
    }
    // These two have no row in kSse because the code can depend on mod as well as on the prefix,
    // which a cell cannot express.
    if (op == 0x12 || op == 0x16) return ZeroFSixteen(v, o);
    // The low four bits are the condition number: 0F 84 uses kJcc[4]. The SETcc and CMOVcc tables
    // below are indexed the same way, so their entries must stay in condition order.
    if (op >= 0x80 && op <= 0x8F) return row(kJcc[op & 15], "Jz");
    if (op >= 0x90 && op <= 0x9F) {
        static const uint32_t kSet[16] = {0x4000028B, 0x4000028C, 0x4000028D, 0x40000290, 0x40000293, 0x40000295,
                                          0x40000297, 0x4000029A, 0x4000029B, 0x4000029C, 0x4000029D, 0x4000029F,
                                          0x40000301, 0x40000303, 0x40000305, 0x40000307};
        return row(kSet[op & 15], "Eb1");
    }
    if (op >= 0x40 && op <= 0x4F) {
        static const uint32_t kCmov[16] = {0x40000043, 0x4000003F, 0x4000002D, 0x4000002C, 0x40000030, 0x4000003A,
                                           0x4000002E, 0x4000002B, 0x40000047, 0x40000041, 0x40000044, 0x40000040,
                                           0x40000033, 0x40000032, 0x40000034, 0x40000031};
        return row(kCmov[op & 15], "Gv,Ev4");
    }
    if (op >= 0xC8 && op <= 0xCF) {
        // The row names EAX as a placeholder, then the real register from the low three opcode
        // bits replaces it: 0F CB gives register number 3. The result is touched only if ApplyRow
        // succeeded.
        if (ApplyRow(v, o, 0x40000013, "EAX")) o.reg1 = RegisterCode(op & 7, kReg32);
        return;
    }
    if (kTables.intRow[op]) {
        // F2 and F3 have no influence here: 0F FC takes P,Q8 with either or neither, and V,W16
        // once 66 is present.
        ApplyRow(v, o, kTables.intRow[op], v.op16() ? "V,W16" : "P,Q8", false);
        return;
    }
    // VMWRITE: the register form names the ModRM.reg register first, as the
    // encoder writes it back; the memory form keeps memory first (form 8).
    if (op == 0x79 && !v.op16() && v.rep() != 0xF2) return row(0x41F00005, mem ? "Ed4,Gd" : "Gd,Ed4");
    // An opcode with a kSse row ends here even when the selected cell is empty, so a switch case
    // for the same opcode would not be reached.
    if (kTables.sse[op]) return Sse(v, o, *kTables.sse[op]);

    switch (op) {
        case 0x00: {
            // ModRM.reg selects the instruction in this group; the two empty slots, 6 and 7, yield
            // nothing.
            static const Cell k[8] = {{0x4000030E, "Ev2"}, {0x40000317, "Ew2"}, {0x4000016C, "Ew2"},
                                      {0x40000179, "Ew2"}, {0x40000350, "Ew2"}, {0x40000351, "Ew2"},
                                      {0, nullptr},        {0, nullptr}};
            if (k[reg].code) row(k[reg].code, k[reg].operands);
            return;
        }
        case 0x01:
            // With a memory operand, reg alone selects the instruction. With mod 3, some reg
            // values are split further by rm, so the register form is handled by the switch below.
            if (mem) {
                static const Cell k[8] = {{0x4000030A, "M0"}, {0x4000030D, "M0"}, {0x4000016A, "M0"},
                                          {0x4000016B, "M0"}, {0x4000030F, "Ev2"}, {0, nullptr},
                                          {0x4000016D, "Ew2"}, {0x4000010A, "M1"}};
                if (k[reg].code) row(k[reg].code, k[reg].operands);
                return;
            }
            switch (reg) {
                case 0:
                    // Compares the whole ModRM byte: 0xC1 is mod 3, reg 0, rm 1. Other rm values
                    // fall back to the code that the memory form uses.
                    switch (modrm) {
                        case 0xC1: return row(0x41F00006, "");
                        case 0xC2: return row(0x41F00007, "");
                        case 0xC3: return row(0x41F00008, "");
                        case 0xC4: return row(0x41F00009, "");
                        default: return row(0x4000030A, "M0");
                    }
                case 1:
                    if (modrm == 0xC8) return row(0x40000191, "");
                    if (modrm == 0xC9) return row(0x4000019C, "");
                    return row(0x4000030D, "M0");
                case 2: return row(0x4000016A, "M0");
                case 3: {
                    // Covers ModRM D8 to DF, indexed by rm. For example DA has rm 2 and takes
                    // 0x41210005 with EAX as its operand.
                    static const Cell k[8] = {{0x41210007, ""},    {0x41210006, ""}, {0x41210005, "EAX"},
                                              {0x41210008, "EAX"}, {0x41210004, ""}, {0x41210001, ""},
                                              {0x41210003, "EAX"}, {0x41210002, "EAX,ECX"}};
                    return row(k[v.rmField()].code, k[v.rmField()].operands);
                }
                case 4: return row(0x4000030F, "Ev2");
                case 6: return row(0x4000016D, "Ew2");
                // Here mod is 3 and reg is 7, so 0xF9 means rm 1; the other rm values share the
                // second code.
                case 7: return row(modrm == 0xF9 ? 0x40000267 : 0x40000319, "");
            }
            return;
        case 0x02: return row(0x40000161, "Gv,Ev4");
        case 0x03: return row(0x40000178, "Gv,Ev2");
        case 0x05: return row(0x4000031A, "");
        case 0x06: return row(0x40000029, "");
        case 0x07: return row(0x4000031D, "");
        case 0x08: return row(0x40000109, "");
        case 0x09: return row(0x40000361, "");
        case 0x0B: return row(0x40000340, "");
        case 0x0D:
            if (reg == 0) row(0x41200029, "M1");
            else if (reg == 1) row(0x4120002A, "M1");
            return;
        case 0x0E: return row(0x41200001, "");
        case 0x18:
            // Relies on the four codes being consecutive: reg 2 gives 0x40000249. Values from 4 up
            // have no row.
            if (reg < 4) row(0x40000247 + reg, "M1");
            return;
        case 0x1F: return row(0x40000211, "Ev4");
        // The four moves to and from control and debug registers share one code, so the operand
        // list alone tells the register kind and the direction.
        case 0x20: return row(0x40000192, "Rd,Cd");
        case 0x21: return row(0x40000192, "Rd,Dd");
        case 0x22: return row(0x40000192, "Cd,Rd");
        case 0x23: return row(0x40000192, "Dd,Rd");
        case 0x30: return row(0x40000362, "");
        case 0x31: return row(0x40000266, "");
        case 0x32: return row(0x40000264, "");
        case 0x33: return row(0x40000265, "");
        case 0x34: return row(0x4000031B, "");
        case 0x35: return row(0x4000031C, "");
        case 0x71:
        case 0x72:
        case 0x73: {
            // Shift-by-immediate groups: the register comes from ModRM.rm whatever mod holds.
            static const uint32_t k71[8] = {0, 0, 0x4110012A, 0, 0x41100127, 0, 0x41100124, 0};
            // Indexed by ModRM.reg, with 0 for unused slots. The codes for reg 2, 4 and 6 equal
            // those in kIntRows for the same shift with a register count, such as 0x4110012B for
            // 0F D2.
            static const uint32_t k72[8] = {0, 0, 0x4110012B, 0, 0x41100128, 0, 0x41100125, 0};
            static const uint32_t k73[8] = {0, 0, 0x4110012C, 0x41100129, 0, 0, 0x41100126, 0x41100123};
            const uint32_t* k = op == 0x71 ? k71 : op == 0x72 ? k72 : k73;
            const bool xmm = v.op16();
            // Slots 3 and 7 of group 73 shift the whole register by bytes and exist only for XMM,
            // so without 66 they must not reach the MMX operand list.
            if (op == 0x73 && (reg == 3 || reg == 7) && !xmm) return;
            if (k[reg]) ApplyRow(v, o, k[reg], xmm ? "U,Ib" : "N,Ib", false);
            return;
        }
        case 0x77: return row(0x41000001, "");
        case 0xA0: return row(0x4000024B, "FS");
        case 0xA8: return row(0x4000024B, "GS");
        case 0xA1: return row(0x40000241, "FS");
        case 0xA9: return row(0x40000241, "GS");
        case 0xA2: return row(0x40000051, "");
        case 0xA3: return row(0x40000014, "Ev4,Gv");
        case 0xA4: return row(0x4000030B, "Ev4,Gv,Ib");
        // Same code as the form before it; the count comes from CL instead of an immediate byte.
        case 0xA5: return row(0x4000030B, "Ev4,Gv,CL");
        case 0xAA: return row(0x4000026F, "");
        case 0xAB: return row(0x40000017, "Ev4,Gv");
        case 0xAC: return row(0x4000030C, "Ev4,Gv,Ib");
        case 0xAD: return row(0x4000030C, "Ev4,Gv,CL");
        case 0xAE:
            switch (reg) {
                case 0: return row(0x410000AD, "M512");
                case 1: return row(0x410000AC, "M512");
                case 2: return row(0x41100060, "M4");
                case 3: return row(0x41100168, "M4");
                case 5: return row(0x40000169, "");
                case 6: return row(0x40000190, "");
                // The one slot of this group where mod changes the instruction: a memory operand
                // gives the cache-line flush, the register form a fence without operands.
                case 7: return mem ? row(0x40000027, "M1") : row(0x40000309, "");
            }
            return;
        case 0xAF: return row(0x40000101, "Gv,Ev4");
        case 0xB0: return row(0x4000004E, "Eb1,Gb");
        case 0xB1: return row(0x4000004E, "Ev4,Gv");
        case 0xB2: return row(0x40000163, "Gv,Ev4");
        case 0xB3: return row(0x40000016, "Ev4,Gv");
        case 0xB4: return row(0x40000165, "Gv,Ev4");
        case 0xB5: return row(0x40000166, "Gv,Ev4");
        // The zero-extending moves share a code and differ in source size, one or two bytes. The
        // sign-extending pair at 0xBE and 0xBF works alike.
        case 0xB6: return row(0x4000019A, "Gv,Eb1");
        case 0xB7: return row(0x4000019A, "Gv,Ew2");
        case 0xB8: return row(0x41300062, "Gv,Ev4");
        case 0xBA: {
            // Slots 4 to 7 repeat the codes of 0F A3, AB, B3 and BB, with the bit number taken
            // from an immediate instead of a register.
            static const uint32_t k[8] = {0, 0, 0, 0, 0x40000014, 0x40000017, 0x40000016, 0x40000015};
            if (k[reg]) row(k[reg], "Ev4,Ib");
            return;
        }
        case 0xBB: return row(0x40000015, "Ev4,Gv");
        case 0xBC: return row(0x40000011, "Gv,Ev4");
        // An F3 prefix makes this a different instruction with its own code, although the operands
        // are the same.
        case 0xBD: return row(v.rep() == 0xF3 ? 0x41210101 : 0x40000012, "Gv,Ev4");
        case 0xBE: return row(0x40000198, "Gv,Eb1");
        case 0xBF: return row(0x40000198, "Gv,Ew2");
        case 0xC0: return row(0x40000370, "Eb1,Gb");
        case 0xC1: return row(0x40000370, "Ev4,Gv");
        case 0xC3: return row(0x40000193, "M4,Gd");
        case 0xC7:
            switch (reg) {
                case 1: return row(0x4000004F, "M8");
                // The prefix selects among three instructions. Testing 66 first gives it priority
                // over F3, as in SseColumn; with neither, the last code applies.
                case 6: return row(v.op16() ? 0x41F00002 : v.rep() == 0xF3 ? 0x41F0000A : 0x41F00003, "M8");
                case 7: return row(0x41F00001, "M8");
            }
            return;
    }
}

namespace {

// 0F 12 and 0F 16: register and memory forms differ without a prefix.
void ZeroFSixteen(const RawView& v, CInsnOperands& o) {
    const bool low = v.opcode(1) == 0x12;
    const bool mem = v.mod() != 3;
    switch (SseColumn(v)) {
        case 0:
        case 2:
            if (!low && SseColumn(v) == 2) {
                // F2 0F 16 repeats the no-prefix cell.
            } else if (low && SseColumn(v) == 2) {
                // F2 0F 12 has an instruction of its own. The return keeps the no-prefix row below
                // from being applied on top of it.
                ApplyRow(v, o, 0x4110006F, "V,W8", false);
                return;
            }
            if (mem)
                ApplyRow(v, o, low ? 0x41100088 : 0x41100085, "V,M8", false);
            else
                ApplyRow(v, o, low ? 0x41100083 : 0x41100086, "V,U", false);
            return;
        case 1: ApplyRow(v, o, low ? 0x41100087 : 0x41100084, "V,M8", false); return;
        case 3: ApplyRow(v, o, low ? 0x411000A2 : 0x411000A1, "V,W16", false); return;
    }
}

// Works in three stages: opcodes with both MMX and XMM forms, then the F2 pair F0 and F1, then
// those that exist only with 66. The first two must come before the test that gives up without 66.
void Three38(const RawView& v, CInsnOperands& o) {
    const uint8_t t = v.opcode(2);
    const bool p66 = v.op16();
    // A zero slot means the byte has no MMX form, not that it is invalid: 0x10 is zero here and is
    // found in k66 further down.
    static const uint32_t kMmx[0x20] = {
        0x4110010B, 0x411000E6, 0x411000E7, 0x411000E8, 0x411000ED, 0x411000E9, 0x411000EA, 0x411000EB,
        0x41100120, 0x41100121, 0x41100122, 0x41100104, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0x411000AC, 0x411000AD, 0x411000AE, 0};
    // The bound must be tested before the array is read, since the table ends at 0x1F while t can
    // be any byte.
    if (t < 0x20 && kMmx[t]) {
        ApplyRow(v, o, kMmx[t], p66 ? "V,W16" : "P,Q8", false);
        return;
    }
    if (t == 0xF0 || t == 0xF1) {
        // Both bytes share one code and differ in the source operand, a single byte for F0 and the
        // Ev4 form for F1.
        if (v.rep() == 0xF2 && !p66) ApplyRow(v, o, 0x41300005, t == 0xF0 ? "Gd,Eb1" : "Gd,Ev4", false);
        return;
    }
    if (!p66) return;
    // Operand widths follow what is read from memory, not the full register: 0x20, 0x21 and 0x22
    // use W8, W4 and W2 because they widen fewer source elements. The XMM0 entries name a register
    // that the instruction bytes do not encode.
    static const struct {
        uint8_t t;
        Cell c;
    } k66[] = {
        {0x10, {0x4130000D, "V,W16,XMM0"}}, {0x14, {0x41300004, "V,W16,XMM0"}}, {0x15, {0x41300003, "V,W16,XMM0"}},
        {0x17, {0x41300063, "V,W16"}},      {0x20, {0x41300044, "V,W8"}},       {0x21, {0x41300045, "V,W4"}},
        {0x22, {0x41300046, "V,W2"}},       {0x23, {0x41300047, "V,W8"}},       {0x24, {0x41300048, "V,W4"}},
        {0x25, {0x41300049, "V,W8"}},       {0x28, {0x41300060, "V,W16"}},      {0x29, {0x4130000F, "V,W16"}},
        {0x2A, {0x4130000A, "V,W16"}},      {0x2B, {0x4130000C, "V,W16"}},      {0x30, {0x4130004A, "V,W8"}},
        {0x31, {0x4130004B, "V,W4"}},       {0x32, {0x4130004C, "V,W2"}},       {0x33, {0x4130004D, "V,W8"}},
        {0x34, {0x4130004E, "V,W4"}},       {0x35, {0x4130004F, "V,W8"}},       {0x37, {0x41300024, "V,W16"}},
        {0x38, {0x41300040, "V,W16"}},      {0x39, {0x41300041, "V,W16"}},      {0x3A, {0x41300043, "V,W16"}},
        {0x3B, {0x41300042, "V,W16"}},      {0x3C, {0x4130002C, "V,W16"}},      {0x3D, {0x4130002D, "V,W16"}},
        {0x3E, {0x4130002F, "V,W16"}},      {0x3F, {0x4130002E, "V,W16"}},      {0x40, {0x41300061, "V,W16"}},
        {0x41, {0x41300028, "V,W16"}},
    };
    for (const auto& r : k66)
        if (r.t == t) {
            ApplyRow(v, o, r.c.code, r.c.operands, false);
            return;
        }
}

void Three3A(const RawView& v, CInsnOperands& o) {
    const uint8_t t = v.opcode(2);
    const bool p66 = v.op16();
    // Handled before the 66 test because this is the one opcode of the map with an MMX form; both
    // forms share the code.
    if (t == 0x0F) {
        ApplyRow(v, o, 0x411000CA, p66 ? "V,W16,Ib" : "P,Q8,Ib", false);
        return;
    }
    if (!p66) return;
    // In 0x14 to 0x17 the general operand comes first because it is the destination, while 0x20
    // and 0x22 insert in the other direction. Row 0x15 reuses the code of 0F C5, so that extract
    // has two encodings under one code.
    static const struct {
        uint8_t t;
        Cell c;
    } k66[] = {
        {0x08, {0x41300065, "V,W16,Ib"}}, {0x09, {0x41300064, "V,W16,Ib"}}, {0x0A, {0x41300067, "V,W4,Ib"}},
        {0x0B, {0x41300066, "V,W8,Ib"}},  {0x0C, {0x41300002, "V,W16,Ib"}}, {0x0D, {0x41300001, "V,W16,Ib"}},
        {0x0E, {0x4130000E, "V,W16,Ib"}}, {0x14, {0x41300025, "Ed1,V,Ib"}}, {0x15, {0x411000E5, "Ed2,V,Ib"}},
        {0x16, {0x41300026, "Ed4,V,Ib"}}, {0x17, {0x41300008, "Ed4,V,Ib"}}, {0x20, {0x41300029, "V,Ed1,Ib"}},
        {0x21, {0x41300009, "V,W4,Ib"}}, {0x22, {0x4130002A, "V,Ed4,Ib"}}, {0x40, {0x41300007, "V,W16,Ib"}},
        {0x41, {0x41300006, "V,W16,Ib"}}, {0x42, {0x4130000B, "V,W16,Ib"}}, {0x60, {0x41300021, "V,W16,Ib"}},
        {0x61, {0x41300020, "V,W16,Ib"}}, {0x62, {0x41300023, "V,W16,Ib"}}, {0x63, {0x41300022, "V,W16,Ib"}},
    };
    // A byte without a row runs off the end of the loop and leaves the result untouched.
    for (const auto& r : k66)
        if (r.t == t) {
            ApplyRow(v, o, r.c.code, r.c.operands, false);
            return;
        }
}

}  // namespace

}  // namespace dzasm
