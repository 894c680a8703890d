// The decoder and the encoder must agree: every record the decoder fills is
// one that validation accepts, and decode -> validate -> encode -> decode
// gives the instruction back.
#include "dz_test_util.h"
#ifdef DZASM_HAVE_LLVM
#include "llvm_oracle.h"
#endif

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef DZASM_HAVE_ENCODER
#include "x86/encoder.h"

namespace {

using dztest::Decode;
using dztest::Decoded;

std::string HexOf(const std::vector<uint8_t>& b, size_t n) {
    std::string s;
    char h[4];
    for (size_t i = 0; i < n && i < b.size(); ++i) {
        std::snprintf(h, sizeof h, "%s%02X", i ? " " : "", b[i]);
        s += h;
    }
    return s;
}

std::vector<uint8_t> Encoded(const CInsnOperands& ops) {
    CInsnCode code;
    code.Clear();
    std::vector<uint8_t> out;
    if (EncodeInsn(ops, code)) {
        uint8_t buf[kMaxInsnBytes];
        out.assign(buf, buf + WriteInsnBytes(code, buf, true));
    }
    code.Free();
    return out;
}

bool SameRecord(const CInsnOperands& a, const CInsnOperands& b) {
    return a.repPrefix == b.repPrefix && a.code == b.code && a.form == b.form && a.reg1 == b.reg1 &&
           a.reg2 == b.reg2 && a.rm.segment == b.rm.segment && a.rm.memSize == b.rm.memSize &&
           a.rm.rmCode == b.rm.rmCode && a.rm.scale == b.rm.scale && a.rm.index == b.rm.index &&
           a.rm.base == b.rm.base && a.rm.disp.size == b.rm.disp.size && a.rm.disp.Get64() == b.rm.disp.Get64() &&
           a.imm.size == b.imm.size && a.imm.Get64() == b.imm.Get64() && a.imm2.size == b.imm2.size &&
           a.imm2.Get64() == b.imm2.Get64();
}

// Real instructions whose decoded record validation refused, or whose
// encoding was another instruction: each is decoded, validated in bit mode
// 32, encoded and decoded again, and must come back as the same bytes and
// the same record.
TEST(DzasmEncoderAgreement, DecodeValidateEncodeDecode) {
    const struct {
        const char* hex;
        const char* encoded = nullptr;  // when the encoder writes other bytes of the same meaning
    } cases[] = {
        // Far pointers: the offset is unsigned, a 16:16 pointer keeps 0x66.
        {"9A 1F C1 00 00 10 00"},      // CALL FAR 0010:0000C11F
        {"66 9A 1F C1 10 00"},         // CALL FAR 0010:C11F
        {"66 EA 1F C1 10 00"},         // JMP FAR 0010:C11F
        {"EA 00 80 FF FF 08 00"},      // JMP FAR 0008:FFFF8000
        // Memory operands of the size the instruction reads.
        {"0F 00 00", "66 0F 00 00"},   // SLDT [EAX] (2 bytes; the encoder writes the
        {"0F 01 20", "66 0F 01 20"},   // SMSW [EAX]   operand size of a 2-byte store)
        {"0F C4 30 B7"},               // PINSRW MM6, [EAX], B7 (2 bytes)
        {"66 0F C4 30 B7"},            // PINSRW XMM6, [EAX], B7
        {"0F 03 8D 04 2F 8D 0C"},      // LSL ECX, [EBP+0C8D2F04] (2 bytes)
        {"66 0F 03 08"},               // LSL CX, [EAX]
        {"66 0F BF 00"},               // MOVSX AX, WORD [EAX]
        {"66 0F B7 C1"},               // MOVZX AX, CX
        {"66 0F 3A 21 00 11"},         // INSERTPS XMM0, [EAX], 11 (4 bytes)
        // Segment register moves: a general register destination has the
        // operand size; loads and memory forms as before.
        {"66 8C E2"},                  // MOV DX, FS
        {"8C E2"},                     // MOV EDX, FS
        {"8E E2"},                     // MOV FS, DX
        // Prefixes that change what the instruction does.
        {"67 AC"},                     // LODSB with SI
        {"67 A5"},                     // MOVSD with SI and DI
        {"2E AC"},                     // LODSB from CS
        {"64 A4"},                     // MOVSB from FS:ESI
        {"F3 A5"},                     // REP MOVSD
        {"F3 A6"},                     // REPE CMPSB
        {"F2 AE"},                     // REPNE SCASB
        {"F3 66 AB"},                  // REP STOSW
        {"F3 26 67 A4"},               // REP MOVSB from ES:SI to ES:DI
        {"2E 67 D7"},                  // XLAT from CS:[BX+AL]
        {"66 C2 08 00"},               // RET 8 popping a 16-bit return address
        {"66 CA 04 00"},               // RETF 4, 16-bit
        {"66 C3"},                     // RET, 16-bit
        {"F0 01 08"},                  // LOCK ADD [EAX], ECX
        {"F0 0F B1 0A"},               // LOCK CMPXCHG [EDX], ECX
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const std::vector<uint8_t> bytes = dztest::Hex(c.hex);
        Decoded d = Decode(bytes);
        ASSERT_TRUE(d.ok());
        ASSERT_EQ(d.length, bytes.size());
        CInsnOperands ops = d.ops;
        ops.bitMode = 32;
        const int check = CheckInsnOperands(ops);
        EXPECT_FALSE(IsCheckError(check)) << check;
        EXPECT_FALSE(IsCheckWarning(check)) << check;
        const std::vector<uint8_t> out = Encoded(ops);
        EXPECT_EQ(HexOf(out, out.size()), c.encoded ? c.encoded : c.hex);
        Decoded again = Decode(out);
        ASSERT_TRUE(again.ok());
        EXPECT_TRUE(SameRecord(d.ops, again.ops));
    }
}

// A far pointer built by hand: the selector and a short offset are widened
// without sign, a 2-byte offset in 32-bit code stays a 16:16 pointer, and in
// 16-bit code a 1-byte offset becomes 2 bytes.
TEST(DzasmEncoderAgreement, FarPointerOffsetsAreUnsigned) {
    struct Case {
        int mode;
        int offsetSize;
        uint32_t offset;
        int selectorSize;
        uint32_t selector;
        const char* bytes;
    } cases[] = {
        {32, 2, 0xC11F, 2, 0x10, "66 9A 1F C1 10 00"},
        {32, 1, 0x80, 1, 0x90, "9A 80 00 00 00 90 00"},
        {32, 4, 0xFFFFC11F, 2, 0x10, "9A 1F C1 FF FF 10 00"},
        {16, 1, 0xF0, 2, 0x10, "9A F0 00 10 00"},
        {16, 2, 0xC11F, 2, 0x10, "9A 1F C1 10 00"},
    };
    for (const Case& c : cases) {
        CInsnOperands ops;
        ops.Clear();
        ops.code = 0x40000021;
        ops.form = FORM_FAR;
        ops.bitMode = c.mode;
        ops.rm.disp.size = c.offsetSize;
        ops.rm.disp.value = c.offset;
        ops.imm.size = c.selectorSize;
        ops.imm.value = c.selector;
        EXPECT_EQ(CheckInsnOperands(ops), 0) << c.bytes;
        std::vector<uint8_t> out = Encoded(ops);
        EXPECT_EQ(HexOf(out, out.size()), c.bytes);
    }
}

// Operand blocks that skip validation (the code generator's path): the
// immediate of TEST and MOV takes the width of its register or memory
// operand. LLVM's disassembler reads our bytes back.
TEST(DzasmEncoderAgreement, UnvalidatedImmediatesTakeTheOperandWidth) {
    struct Case {
        int form;
        uint32_t code, reg;
        int memSize, immSize;
        uint32_t imm;
        const char* bytes;
        const char* llvm;
    } cases[] = {
        {9, 0x40000330, XREG_EAX, 0, 1, 5, "A9 05 00 00 00", "test eax, 5"},
        {9, 0x40000330, XREG_AX, 0, 1, 0xFF, "66 A9 FF FF", "test ax, 65535"},
        {9, 0x40000330, XREG_ECX, 0, 1, 5, "F7 C1 05 00 00 00", "test ecx, 5"},
        {9, 0x40000330, XREG_AL, 0, 4, 5, "A8 05", "test al, 5"},
        {10, 0x40000330, 0, 4, 1, 5, "F7 00 05 00 00 00", "test dword ptr [eax], 5"},
        {9, 0x40000192, XREG_EAX, 0, 1, 5, "B8 05 00 00 00", "mov eax, 5"},
        {9, 0x40000192, XREG_DX, 0, 1, 0x80, "66 BA 80 FF", "mov dx, 65408"},
        {9, 0x40000192, XREG_CL, 0, 4, 5, "B1 05", "mov cl, 5"},
        {10, 0x40000192, 0, 4, 1, 5, "C7 00 05 00 00 00", "mov dword ptr [eax], 5"},
        {10, 0x40000192, 0, 1, 4, 5, "C6 00 05", "mov byte ptr [eax], 5"},
    };
    for (const Case& c : cases) {
        CInsnOperands ops;
        ops.Clear();
        ops.code = c.code;
        ops.form = c.form;
        ops.bitMode = 32;
        ops.reg1 = c.reg;
        if (c.form == 10) {
            ops.rm.rmCode = ADDR32_EAX;
            ops.rm.memSize = c.memSize;
        }
        ops.imm.size = c.immSize;
        ops.imm.value = c.imm;
        std::vector<uint8_t> out = Encoded(ops);
        EXPECT_EQ(HexOf(out, out.size()), c.bytes) << c.llvm;
#ifdef DZASM_HAVE_LLVM
        static dztest::LlvmOracle oracle;
        dztest::LlvmResult l = oracle.Disassemble(out.data(), out.size());
        EXPECT_EQ(l.length, out.size()) << c.llvm;
        std::string text = l.text.substr(l.text.find_first_not_of(" \t"));
        for (char& ch : text)
            if (ch == '\t') ch = ' ';
        EXPECT_EQ(text, c.llvm);
#endif
    }
}

// Every row of the maps with a memory ModRM (each ModRM.reg, a plain base, a
// SIB and a displacement form) under the prefixes that select rows: no
// decoded memory form may be refused by validation in bit mode 32.
TEST(DzasmEncoderAgreement, EveryDecodedMemoryFormValidates) {
    const std::vector<std::vector<uint8_t>> prefixes = {{}, {0x66}, {0xF2}, {0xF3}, {0x67}};
    const std::vector<uint8_t> filler = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    std::map<std::string, std::pair<long, std::string>> refused;  // code and result -> count, example
    long checked = 0;
    auto check = [&](const std::vector<uint8_t>& bytes) {
        Decoded d = Decode(bytes);
        if (!d.ok() || !IsMemoryForm(d.ops.form)) return;
        // The M/n rows read memory from a register ModRM: such bytes are the
        // decoder's own reading, not a memory form an encoder could write.
        if (d.enc.modrmLength && (d.enc.modrm >> 6) == 3) return;
        // Segment register numbers 6 and 7 decode with register code 0,
        // which names no register.
        if ((d.ops.form == 7 || d.ops.form == 8) && d.ops.reg1 == 0) return;
        ++checked;
        CInsnOperands ops = d.ops;
        ops.bitMode = 32;
        int r = CheckInsnOperands(ops);
        if (!IsCheckError(r)) return;
        char key[64];
        std::snprintf(key, sizeof key, "%08X form %d size %d -> %d", d.ops.code, d.ops.form, d.ops.rm.memSize, r);
        auto& e = refused[key];
        if (e.first++ == 0) e.second = HexOf(bytes, d.length);
    };
    for (const auto& pre : prefixes) {
        for (int op = 0; op < 256; ++op)
            for (int modrm : {0x00, 0x04, 0x45}) {
                for (int reg = 0; reg < 8; ++reg) {
                    std::vector<uint8_t> b(pre);
                    b.push_back(static_cast<uint8_t>(op));
                    b.push_back(static_cast<uint8_t>(modrm | reg << 3));
                    b.insert(b.end(), filler.begin(), filler.end());
                    check(b);
                    std::vector<uint8_t> c(pre);
                    c.push_back(0x0F);
                    c.push_back(static_cast<uint8_t>(op));
                    c.push_back(static_cast<uint8_t>(modrm | reg << 3));
                    c.insert(c.end(), filler.begin(), filler.end());
                    check(c);
                    for (int map : {0x38, 0x3A}) {
                        std::vector<uint8_t> t(pre);
                        for (int x : {0x0F, map, op, modrm | reg << 3}) t.push_back(static_cast<uint8_t>(x));
                        t.insert(t.end(), filler.begin(), filler.end());
                        check(t);
                    }
                    std::vector<uint8_t> n(pre);  // 3DNow!: ModRM, then the suffix
                    for (int x : {0x0F, 0x0F, modrm | reg << 3}) n.push_back(static_cast<uint8_t>(x));
                    if (modrm == 0x04) n.push_back(0x24);
                    if (modrm == 0x45) n.push_back(0x10);
                    n.push_back(static_cast<uint8_t>(op));
                    n.insert(n.end(), filler.begin(), filler.end());
                    check(n);
                }
            }
    }
    std::printf("memory forms checked %ld, refused kinds %zu\n", checked, refused.size());
    for (const auto& r : refused) std::printf("  %s x%ld  e.g. %s\n", r.first.c_str(), r.second.first, r.second.second.c_str());
    EXPECT_GT(checked, 10000);
    EXPECT_TRUE(refused.empty());
}

}  // namespace
#endif
