// Decoder: records filled for the edge cases of the opcode maps.
#include <gtest/gtest.h>

#include "dz_test_util.h"

using dztest::Decode;
using dztest::Hex;

namespace {

constexpr uint32_t NONE = 0x10000000;

// Rows fill these fields by position, so the field order must match the table. The register codes
// use 0 for no register, which also covers the invalid segment register in 8C F0.
struct Case {
    const char* bytes;
    bool ok;
    // Bytes consumed, which may be fewer than given: 9B 90 stops after the 9B, because the 90 is a
    // separate instruction.
    uint32_t length;
    uint32_t code;
    // Operand layout number, the same one OurOperands switches on: 7 is register then memory, 6
    // two registers, 14 two registers and an immediate.
    int form;
    uint32_t reg1;
    uint32_t reg2;
};

// Undecodable rows give ok = false; length is then what stage 1 read (0 = not checked).
const Case kCases[] = {
    {"8B 04 24", true, 3, 0x40000192, 7, XREG_EAX, 0},
    {"26 26 26 90", true, 4, 0x40000211, 0, 0, 0},
    {"69 C0 01 02 03 04", true, 6, 0x40000101, 9, XREG_EAX, XREG_EAX},
    {"69 C1 01 02 03 04", true, 6, 0x40000101, 14, XREG_EAX, XREG_ECX},
    {"D1 E0", true, 2, 0x40000281, 9, XREG_EAX, 0},
    {"C0 E1 11", true, 3, 0x40000281, 9, XREG_CL, 0},
    {"C0 F1 11", false, 3, 0, 0, 0, 0},
    {"CC", true, 1, 0x40000107, 3, 0, 0},
    {"C8 D1 11 22", true, 4, 0x40000080, 11, 0, 0},
    {"DE C1", true, 2, 0x41000005, 0, 0, 0},
    {"DE C2", true, 2, 0x41000005, 6, XREG_ST2, XREG_ST0},
    {"DF E0", true, 2, 0x4100008E, 1, XREG_AX, 0},
    {"DF E1", true, 2, 0x41000007, 2, 0, 0},
    {"9B D9 38", true, 3, 0x41000089, 2, 0, 0},
    {"9B D9 00", false, 0, 0, 0, 0, 0},
    {"9B 90", true, 1, 0x40000360, 0, 0, 0},
    {"66 A5", true, 2, 0x40000195, 0, 0, 0},
    {"66 E3 10", true, 3, 0x4000013F, 5, 0, 0},
    {"67 E3 10", true, 3, 0x4000013E, 5, 0, 0},  // 67 selects JCXZ
    {"E3 10", true, 2, 0x4000013F, 5, 0, 0},
    {"82 C0 01", false, 0, 0, 0, 0, 0},
    {"66 D6", false, 0, 0, 0, 0, 0},
    {"F1", false, 0, 0, 0, 0, 0},
    {"0F 04", false, 0, 0, 0, 0, 0},
    {"0F FF", false, 0, 0, 0, 0, 0},
    {"0F B9", false, 0, 0, 0, 0, 0},
    {"66 0F 2F C1", true, 4, 0x4110000F, 6, XREG_XMM0, XREG_XMM1},
    {"F3 0F 2F C1", true, 4, 0x41100020, 6, XREG_XMM0, XREG_XMM1},
    {"0F 20 C1", true, 3, 0x40000192, 6, XREG_ECX, XREG_CR0},
    {"0F 22 D1", true, 3, 0x40000192, 6, XREG_CR2, XREG_ECX},
    {"0F C9", true, 2, 0x40000013, 1, XREG_ECX, 0},
    {"0F B2 10", true, 3, 0x40000163, 7, XREG_EDX, 0},
    {"C4 10", true, 2, 0x40000164, 7, XREG_EDX, 0},
    {"66 0F 78 C1 11 22", true, 6, 0x41210102, 17, XREG_XMM1, 0},
    {"0F 78 C1 11 22", false, 5, 0, 0, 0, 0},
    {"F3 0F 78 C1 11 22", false, 6, 0, 0, 0, 0},
    {"0F 71 11 12", true, 4, 0x4110012A, 9, XREG_MM1, 0},
    {"66 0F 38 40 C1", true, 5, 0x41300061, 6, XREG_XMM0, XREG_XMM1},
    {"66 0F 38 40 00", true, 5, 0x41300061, 7, XREG_XMM0, 0},
    {"0F 38 10 C1", false, 4, 0, 0, 0, 0},
    {"0F 38 0C C1", false, 0, 0, 0, 0, 0},
    {"0F 0F C1 9E", true, 4, 0x41200006, 6, XREG_MM0, XREG_MM1},
    {"0F 0F C1 9F", false, 0, 0, 0, 0, 0},
    {"F3 0F B8 C1", true, 4, 0x41300062, 6, XREG_EAX, XREG_ECX},
    {"0F B8 C1", true, 3, 0x41300062, 6, XREG_EAX, XREG_ECX},
    {"F2 0F 10 D0", true, 4, 0x40000196, 6, XREG_XMM2, XREG_XMM0},  // scalar MOVSD shares the string code
    {"F2 0F C2 C1 01", true, 5, 0x4000004C, 14, XREG_XMM0, XREG_XMM1},
    {"EE", true, 1, 0x40000221, 6, XREG_AL, XREG_DX},  // OUT keeps the accumulator in reg1
    {"EF", true, 1, 0x40000221, 6, XREG_EAX, XREG_DX},
    {"EC", true, 1, 0x40000102, 6, XREG_AL, XREG_DX},
    {"0F A5 C8", true, 3, 0x4000030B, 19, XREG_EAX, XREG_ECX},
    {"0F A5 08", true, 3, 0x4000030B, 20, XREG_ECX, 0},
    {"9A 01 02 03 04 05 06", true, 7, 0x40000021, 4, 0, 0},
    {"66 9A 01 02 05 06", true, 6, 0x40000021, 4, 0, 0},
    {"D9 08", true, 2, 0x410000AB, 1, XREG_ST0, 0},  // FXCH read as a register form
    {"D4 0A", true, 2, 0x40000003, 0, 0, 0},
    {"D4 10", true, 2, 0x40000003, 3, 0, 0},
    // A register destination of 8C takes the operand size.
    {"8C C0", true, 2, 0x40000192, 6, XREG_EAX, XREG_ES},
    {"66 8C C0", true, 3, 0x40000192, 6, XREG_AX, XREG_ES},
    {"8C F0", true, 2, 0x40000192, 6, XREG_EAX, 0},
};

// SCOPED_TRACE adds the row's bytes to failure messages, and the EXPECT macros let the remaining
// rows run after a failure.
TEST(DzasmDecoder, CasesTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bytes);
        auto d = Decode(Hex(c.bytes));
        EXPECT_EQ(d.ok(), c.ok);
        // Stands before the skip of undecodable rows, so that rows such as C0 F1 11 still have
        // their length compared.
        if (c.length) {
            EXPECT_EQ(d.length, c.length);
        }
        if (!c.ok) continue;
        EXPECT_EQ(d.ops.code, c.code);
        EXPECT_EQ(d.ops.form, c.form);
        EXPECT_EQ(d.ops.reg1, c.reg1);
        EXPECT_EQ(d.ops.reg2, c.reg2);
    }
}

TEST(DzasmDecoder, MemoryOperands) {
    // ModRM 04 has rm 4, so a SIB byte follows; 24 is 00 100 100, which puts 4 in both index and
    // base. The record keeps XREG_ESP as index, and Mem() reads that as no index.
    auto d = Decode(Hex("8B 04 24"));
    EXPECT_EQ(d.ops.rm.rmCode, ADDR32_SIB);
    EXPECT_EQ(d.ops.rm.index, XREG_ESP);
    EXPECT_EQ(d.ops.rm.base, XREG_ESP);
    EXPECT_EQ(d.ops.rm.scale, 1);
    EXPECT_EQ(d.ops.rm.memSize, 4);

    // SIB 9D is 10 011 101: scale 4, index EBX, and base 5, which with mod 0 means no base but a
    // 32-bit displacement.
    d = Decode(Hex("8B 04 9D 78 56 34 12"));
    EXPECT_EQ(d.ops.rm.base, 0u);
    EXPECT_EQ(d.ops.rm.index, XREG_EBX);
    EXPECT_EQ(d.ops.rm.scale, 4);
    EXPECT_EQ(d.ops.rm.disp.size, 4);
    EXPECT_EQ(d.ops.rm.disp.value, 0x12345678u);

    // 45 is mod 1 with rm 5, EBP plus one byte. The same rm with mod 0, the 05 in the next case,
    // is an absolute address.
    d = Decode(Hex("8B 45 00"));
    EXPECT_EQ(d.ops.rm.rmCode, ADDR32_EBP);
    EXPECT_EQ(d.ops.rm.disp.size, 1);
    d = Decode(Hex("8B 05 00 20 40 00"));
    EXPECT_EQ(d.ops.rm.rmCode, ADDR32_ABS);

    // Under 67, ModRM 46 is BP plus one byte. 06 has the same rm 6 with mod 0 and takes a 16-bit
    // address instead, so that instruction has 1 + 1 + 1 + 2 = 5 bytes.
    d = Decode(Hex("67 8B 46 11"));
    EXPECT_EQ(d.length, 4u);
    EXPECT_EQ(d.ops.rm.rmCode, ADDR16_BP);
    EXPECT_EQ(d.ops.rm.disp.value, 0x11u);
    EXPECT_EQ(Decode(Hex("67 8B 06 34 12")).length, 5u);

    d = Decode(Hex("64 A1 00 00 00 00"));
    EXPECT_EQ(d.ops.form, 7);  // memory offsets decode as absolute memory operands
    EXPECT_EQ(d.ops.rm.memSize, 4);
    EXPECT_EQ(d.ops.rm.segment, XREG_FS);
    EXPECT_EQ(d.ops.rm.rmCode, ADDR32_ABS);
    EXPECT_EQ(d.ops.rm.disp.value, 0u);

    // A displacement cut off by the end of the data fails stage 1.
    EXPECT_FALSE(Decode(Hex("8B 85 00 00")).stage1);
    // A one-byte immediate keeps its raw byte.
    d = Decode(Hex("6A FE"));
    EXPECT_EQ(d.ops.imm.size, 1);
    EXPECT_EQ(d.ops.imm.value, 0xFEu);
    // ENTER has two immediates: D1 11 read low byte first is 0x11D1, then comes the single byte
    // 22.
    d = Decode(Hex("C8 D1 11 22"));
    EXPECT_EQ(d.ops.imm.size, 2);
    EXPECT_EQ(d.ops.imm.value, 0x11D1u);
    EXPECT_EQ(d.ops.imm2.size, 1);
    EXPECT_EQ(d.ops.imm2.value, 0x22u);
    // E1 is 11 100 001, a register ModRM, yet the map reads it as a 10-byte memory operand at ECX.
    // ExplainDisagreement has a rule for this.
    d = Decode(Hex("DF E1"));
    EXPECT_EQ(d.ops.rm.rmCode, ADDR32_ECX);
    EXPECT_EQ(d.ops.rm.memSize, 10);
    // The count register of this double shift is implied by the opcode and comes from GetReg3(),
    // not from reg1 or reg2.
    d = Decode(Hex("0F A5 C8"));
    EXPECT_EQ(d.ops.GetReg3(), XREG_CL);
}

// x86 processors reject instructions of more than 15 bytes, so this input lies beyond the hardware
// limit.
TEST(DzasmDecoder, NoLengthLimit) {
    // Sixteen prefixes and a NOP: decoded, 17 bytes long.
    std::vector<uint8_t> b(16, 0x3E);
    b.push_back(0x90);
    auto d = Decode(b);
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(d.length, 17u);
}

}  // namespace
