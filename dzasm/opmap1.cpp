// One-byte opcode map and the x87 escapes (first opcode byte not 0F).
#include <cstring>
#include <utility>

#include "dzasm/decoder_internal.h"

namespace dzasm {

// ---------------------------------------------------------------------------
// One-byte map.

namespace {

// Indexed by bits 3 to 5 of the opcode for 00..3D and by ModRM.reg for 80, 81 and 83; x86 numbers
// the eight operations alike in both places, so one table serves both.
const uint32_t kArith[8] = {0x40000006, 0x40000220, 0x40000005, 0x40000285,
                            0x40000007, 0x40000318, 0x40000373, 0x40000049};
// Indexed by ModRM.reg. The 0 at index 6 means no instruction, and each user tests for it before
// applying a row.
const uint32_t kShift[8] = {0x40000262, 0x40000263, 0x40000260, 0x40000261, 0x40000281, 0x40000284, 0, 0x40000282};
}  // namespace

// Indexed by the condition in the low four opcode bits: 75 takes index 5, 0x4000012F.
const uint32_t kJcc[16] = {0x40000138, 0x40000134, 0x40000122, 0x40000121, 0x40000125, 0x4000012F,
                           0x40000123, 0x40000120, 0x4000013C, 0x40000136, 0x40000139, 0x40000135,
                           0x40000128, 0x40000127, 0x40000129, 0x40000126};

namespace {
// Declared ahead because DecodeOneByte hands over D8..DF and the longer 9B forms, while the
// definition needs the tables further down.
void DecodeX87(const RawView& v, CInsnOperands& o);
}  // namespace

// Range tests for the regular opcode blocks come first, then a switch for the rest. At most one
// row is applied. An opcode without a case, such as 82, D6 or F1, returns with the record
// untouched, and DisassembleLine treats a record whose code is 0 as data.
void DecodeOneByte(const RawView& v, CInsnOperands& o) {
    const uint8_t op = v.opcode(0);
    const bool o16 = v.op16();
    // Fetched for every opcode, but it has a meaning just where a ModRM byte follows; the other
    // cases do not use it.
    const int reg = v.regField();
    // Drops the result of ApplyRow. Cases that patch the record afterwards mostly call ApplyRow
    // themselves, so that they patch after a success.
    auto row = [&](uint32_t code, const char* operands) { ApplyRow(v, o, code, operands); };

    // Each block of eight opcodes holds six operand patterns of one operation. 2B gives 5 for the
    // operation and 3 for the pattern: 0x40000318 with "Gv,Ev4". The remaining two opcodes of each
    // block are left to the switch or have no row.
    if (op < 0x40 && (op & 7) < 6) {
        static const char* const kSpecs[6] = {"Eb1,Gb", "Ev4,Gv", "Gb,Eb1", "Gv,Ev4", "AL,Ib", "eAX,Iz"};
        row(kArith[op >> 3], kSpecs[op & 7]);
        return;
    }
    if (op >= 0x40 && op <= 0x5F) {
        // Four blocks of eight: for 53 the index is 13h >> 3 = 2, code 0x4000024B, and the low
        // three bits name register 3.
        static const uint32_t kCodes[4] = {0x40000103, 0x40000072, 0x4000024B, 0x40000241};
        ApplyRow(v, o, kCodes[(op - 0x40) >> 3], o16 ? "Gw" : "Gd");
        // The register comes from the opcode, not from a ModRM byte.
        o.reg1 = RegisterCode(op & 7, o16 ? kReg16 : kReg32);
        return;
    }
    if (op >= 0x70 && op <= 0x7F) {
        row(kJcc[op & 15], "Jb");
        return;
    }
    // 90 is kept out of this range: the switch gives it codes of its own, with or without an F3
    // prefix.
    if (op >= 0x91 && op <= 0x97) {
        // XCHG with the accumulator: the accumulator first (see 86/87).
        if (ApplyRow(v, o, 0x40000371, "eAX,eAX")) o.reg2 = RegisterCode(op & 7, o16 ? kReg16 : kReg32);
        return;
    }
    if (op >= 0xB0 && op <= 0xB7) {
        // "AL" is a placeholder that sets the form and the immediate; the real register comes from
        // the low three opcode bits. B4 gives register 4 of the 8-bit set, which x86 numbers as
        // AH.
        if (ApplyRow(v, o, 0x40000192, "AL,Ib")) o.reg1 = RegisterCode(op & 7, kReg8);
        return;
    }
    if (op >= 0xB8 && op <= 0xBF) {
        // Same patching as for B0..B7, with the register set following the operand size: BB names
        // register 3, BX or EBX.
        if (ApplyRow(v, o, 0x40000192, "eAX,Iz")) o.reg1 = RegisterCode(op & 7, o16 ? kReg16 : kReg32);
        return;
    }
    if (op >= 0xD8 && op <= 0xDF) {
        DecodeX87(v, o);
        return;
    }
    switch (op) {
        case 0x06: row(0x4000024B, "ES"); return;
        case 0x0E: row(0x4000024B, "CS"); return;
        case 0x16: row(0x4000024B, "SS"); return;
        case 0x1E: row(0x4000024B, "DS"); return;
        case 0x07: row(0x40000241, "ES"); return;
        case 0x17: row(0x40000241, "SS"); return;
        case 0x1F: row(0x40000241, "DS"); return;
        case 0x27: row(0x40000070, ""); return;
        case 0x2F: row(0x40000071, ""); return;
        case 0x37: row(0x40000001, ""); return;
        case 0x3F: row(0x40000004, ""); return;
        // Opcodes without written operands have nothing to show their size, so the 16-bit and
        // 32-bit variants carry separate codes. The string and flag instructions below follow the
        // same pattern.
        case 0x60: row(o16 ? 0x4000024C : 0x4000024D, ""); return;
        case 0x61: row(o16 ? 0x40000242 : 0x40000243, ""); return;
        case 0x62: row(0x40000010, "Gv,Ev4"); return;
        case 0x63: row(0x40000008, "Ew2,Gw"); return;
        case 0x68: row(0x4000024B, "Iz"); return;
        case 0x69:
        case 0x6B:
            // The third operand keeps the form at 14 until the registers are compared. When
            // destination and source are the same register, as with ModRM C9 (both register 1),
            // the record changes to form 9.
            if (ApplyRow(v, o, 0x40000101, op == 0x69 ? "Gv,Ev4,Iz" : "Gv,Ev4,Ib") && o.form == 14 &&
                o.reg1 == o.reg2)
                o.form = 9;  // short form: the register once, reg2 stays set
            return;
        case 0x6A: row(0x4000024B, "Ib"); return;
        case 0x6C: row(0x40000104, ""); return;
        case 0x6D: row(o16 ? 0x40000105 : 0x40000106, ""); return;
        case 0x6E: row(0x40000222, ""); return;
        case 0x6F: row(o16 ? 0x40000223 : 0x40000224, ""); return;
        // The same codes as in the 00..3D block, so 83 with reg 5 and 2B give one instruction code
        // and differ in their operands alone.
        case 0x80: row(kArith[reg], "Eb1,Ib"); return;
        case 0x81: row(kArith[reg], "Ev4,Iz"); return;
        case 0x83: row(kArith[reg], "Ev4,Ib"); return;
        case 0x84: row(0x40000330, "Eb1,Gb"); return;
        case 0x85: row(0x40000330, "Ev4,Gv"); return;
        case 0x86:
        case 0x87:
            // XCHG is symmetric. Its register form is decoded in the order the
            // encoder writes it back (reg1 in ModRM.reg), with the accumulator
            // first, so that decode -> encode -> decode gives the same record
            // also where the encoder picks the one-byte 90+r form.
            if (ApplyRow(v, o, 0x40000371, op == 0x86 ? "Eb1,Gb" : "Ev4,Gv") && o.form == 6) {
                // For 87 CB the row gives registers 3 and 1, and this swap makes them 1 and 3, the
                // ModRM.reg operand first.
                std::swap(o.reg1, o.reg2);
                // For 87 D8 the first swap leaves 3 and 0; the low byte 0 marks the accumulator,
                // so a second swap puts it in front. With the accumulator in both places nothing
                // needs moving.
                if ((o.reg2 & 0xFF) == 0 && (o.reg1 & 0xFF) != 0) std::swap(o.reg1, o.reg2);
            }
            return;
        case 0x88: row(0x40000192, "Eb1,Gb"); return;
        case 0x89: row(0x40000192, "Ev4,Gv"); return;
        case 0x8A: row(0x40000192, "Gb,Eb1"); return;
        case 0x8B: row(0x40000192, "Gv,Ev4"); return;
        // A segment register moves 2 bytes; the encoder writes the memory
        // forms so, and the record round-trips with size 2. A register
        // destination takes the operand size (8C E2 writes all of EDX,
        // 66 8C E2 only DX).
        case 0x8C: row(0x40000192, "Ev2,Sw"); return;
        case 0x8D: row(0x40000167, "Gv,Ev4"); return;
        case 0x8E: row(0x40000192, "Sw,Ew2"); return;
        case 0x8F: row(0x40000241, "Ev4"); return;
        case 0x90: row(v.rep() == 0xF3 ? 0x40000240 : 0x40000211, ""); return;
        case 0x98: row(o16 ? 0x40000022 : 0x40000023, ""); return;
        case 0x99: row(o16 ? 0x40000052 : 0x40000053, ""); return;
        case 0x9A: row(0x40000021, "Ap"); return;
        case 0x9B:
            // A lone 9B is an instruction of its own. A longer opcode means the escape byte after
            // it was taken in as well, and the pair is decoded as one x87 instruction.
            if (v.opcodeLength() == 1) {
                row(0x40000360, "");
                return;
            }
            DecodeX87(v, o);
            return;
        case 0x9C: row(o16 ? 0x4000024E : 0x4000024F, ""); return;
        case 0x9D: row(o16 ? 0x40000244 : 0x40000245, ""); return;
        case 0x9E: row(0x40000280, ""); return;
        case 0x9F: row(0x40000160, ""); return;
        case 0xA0: row(0x40000192, "AL,Ob"); return;
        case 0xA1: row(0x40000192, "eAX,Ov"); return;
        case 0xA2: row(0x40000192, "Ob,AL"); return;
        case 0xA3: row(0x40000192, "Ov,eAX"); return;
        case 0xA4: row(0x40000194, ""); return;
        case 0xA5: row(o16 ? 0x40000195 : 0x40000196, ""); return;
        case 0xA6: row(0x4000004A, ""); return;
        case 0xA7: row(o16 ? 0x4000004B : 0x4000004C, ""); return;
        case 0xA8: row(0x40000330, "AL,Ib"); return;
        case 0xA9: row(0x40000330, "eAX,Iz"); return;
        case 0xAA: row(0x40000313, ""); return;
        case 0xAB: row(o16 ? 0x40000314 : 0x40000315, ""); return;
        case 0xAC: row(0x4000016F, ""); return;
        case 0xAD: row(o16 ? 0x40000170 : 0x40000171, ""); return;
        case 0xAE: row(0x40000286, ""); return;
        case 0xAF: row(o16 ? 0x40000287 : 0x40000288, ""); return;
        // The six shift opcodes share kShift and differ in where the count comes from: an
        // immediate byte for C0 and C1, the constant 1 for D0 and D1, CL for D2 and D3.
        case 0xC0: if (kShift[reg]) row(kShift[reg], "Eb1,Ib"); return;
        case 0xC1: if (kShift[reg]) row(kShift[reg], "Ev4,Ib"); return;
        case 0xD0: if (kShift[reg]) row(kShift[reg], "Eb1,1"); return;
        case 0xD1: if (kShift[reg]) row(kShift[reg], "Ev4,1"); return;
        case 0xD2: if (kShift[reg]) row(kShift[reg], "Eb1,CL"); return;
        case 0xD3: if (kShift[reg]) row(kShift[reg], "Ev4,CL"); return;
        case 0xC2: row(0x4000026D, "Iw"); return;
        case 0xC3: row(0x4000026D, ""); return;
        case 0xC4: row(0x40000164, "Gv,Ev4"); return;
        case 0xC5: row(0x40000162, "Gv,Ev4"); return;
        // For C6 and C7 a reg field other than 0 has no row and leaves the record untouched.
        case 0xC6: if (reg == 0) row(0x40000192, "Eb1,Ib"); return;
        case 0xC7: if (reg == 0) row(0x40000192, "Ev4,Iz"); return;
        case 0xC8: row(0x40000080, "Iw,Ib"); return;
        case 0xC9: row(0x40000168, ""); return;
        case 0xCA: row(0x4000026E, "Iw"); return;
        case 0xCB: row(0x4000026E, ""); return;
        // CC has no immediate byte, so the operand string itself supplies the 3; the code is the
        // one CD uses with its immediate.
        case 0xCC: row(0x40000107, "3"); return;
        case 0xCD: row(0x40000107, "Ib"); return;
        case 0xCE: row(0x40000108, ""); return;
        case 0xCF: row(o16 ? 0x4000010B : 0x4000010C, ""); return;
        // An opcode length of 2 means the byte after D4 already belongs to the opcode, so it must
        // not be listed again as an immediate. D5 works the same way.
        case 0xD4: row(0x40000003, v.opcodeLength() == 2 ? "" : "Ib"); return;
        case 0xD5: row(0x40000002, v.opcodeLength() == 2 ? "" : "Ib"); return;
        case 0xD7: row(0x40000372, ""); return;
        case 0xE0: row(0x40000176, "Jb"); return;
        case 0xE1: row(0x40000174, "Jb"); return;
        case 0xE2: row(0x40000173, "Jb"); return;
        // JCXZ is chosen by the address-size prefix, as on the hardware.
        case 0xE3: row(v.addr16() ? 0x4000013E : 0x4000013F, "Jb"); return;
        case 0xE4: row(0x40000102, "AL,Ib"); return;
        case 0xE5: row(0x40000102, "eAX,Ib"); return;
        case 0xE6: row(0x40000221, "AL,Ib"); return;
        case 0xE7: row(0x40000221, "eAX,Ib"); return;
        // E9 and EB share one code and differ in the width of their displacement; DisassembleLine
        // extends the sign by that width before adding it to the address of the next instruction.
        case 0xE8: row(0x40000020, "Jz"); return;
        case 0xE9: row(0x40000141, "Jz"); return;
        case 0xEA: row(0x40000142, "Ap"); return;
        case 0xEB: row(0x40000141, "Jb"); return;
        case 0xEC: row(0x40000102, "AL,DX"); return;
        case 0xED: row(0x40000102, "eAX,DX"); return;
        // OUT keeps the accumulator in reg1 (as the encoder reads it), DX in reg2.
        case 0xEE: row(0x40000221, "AL,DX"); return;
        case 0xEF: row(0x40000221, "eAX,DX"); return;
        case 0xF4: row(0x40000090, ""); return;
        case 0xF5: row(0x4000002A, ""); return;
        case 0xF6:
        case 0xF7: {
            const bool byte = op == 0xF6;
            static const uint32_t kGroup3[8] = {0x40000330, 0, 0x40000212, 0x40000210,
                                                0x4000019B, 0x40000101, 0x40000073, 0x40000100};
            // Index 0 is handled apart because it alone carries an immediate. The 0 at index 1
            // leaves the record untouched.
            if (reg == 0)
                row(0x40000330, byte ? "Eb1,Ib" : "Ev4,Iz");
            else if (kGroup3[reg])
                row(kGroup3[reg], byte ? "Eb1" : "Ev4");
            return;
        }
        case 0xF8: row(0x40000025, ""); return;
        case 0xF9: row(0x40000310, ""); return;
        case 0xFA: row(0x40000028, ""); return;
        case 0xFB: row(0x40000312, ""); return;
        case 0xFC: row(0x40000026, ""); return;
        case 0xFD: row(0x40000311, ""); return;
        case 0xFE:
            // The byte group has rows for reg 0 and 1 alone; the codes are the ones 40..4F use.
            if (reg == 0) row(0x40000103, "Eb1");
            else if (reg == 1) row(0x40000072, "Eb1");
            return;
        case 0xFF: {
            // Indexes 2 to 5 repeat the codes of E8, 9A, E9 and EA. IsBranchCode accepts them too,
            // so DisassembleLine also checks for form 5 before it computes a target. Index 7 has
            // no instruction.
            static const uint32_t kGroup5[8] = {0x40000103, 0x40000072, 0x40000020, 0x40000021,
                                                0x40000141, 0x40000142, 0x4000024B, 0};
            if (kGroup5[reg]) row(kGroup5[reg], "Ev4");
            return;
        }
    }
}

namespace {

// ---------------------------------------------------------------------------
// x87 escapes.

struct X87Mem {
    uint32_t code;
    // Width of the memory operand in bytes. One code can occur with several widths, for example
    // 0x41000004 with 4 under D8 and 8 under DC, so the width has to reach the record as well.
    int size;
};

// Memory forms by escape (D8..DF) and ModRM.reg; code 0 = undecodable.
const X87Mem kX87Mem[8][8] = {
    {{0x41000004, 4}, {0x41000067, 4}, {0x41000024, 4}, {0x41000025, 4},
     {0x4100008F, 4}, {0x410000A2, 4}, {0x4100002D, 4}, {0x41000040, 4}},
    {{0x4100004D, 4}, {0, 0}, {0x41000087, 4}, {0x41000088, 4},
     {0x41000066, 14}, {0x41000065, 2}, {0x4100008C, 14}, {0x4100008A, 2}},
    {{0x41000006, 4}, {0x41000069, 4}, {0x41000044, 4}, {0x41000045, 4},
     {0x410000A1, 4}, {0x410000A4, 4}, {0x4100002F, 4}, {0x41000042, 4}},
    {{0x41000046, 4}, {0x4100004C, 4}, {0x4100004A, 4}, {0x4100004B, 4},
     {0, 0}, {0x4100004D, 10}, {0, 0}, {0x41000088, 10}},
    {{0x41000004, 8}, {0x41000067, 8}, {0x41000024, 8}, {0x41000025, 8},
     {0x4100008F, 8}, {0x410000A2, 8}, {0x4100002D, 8}, {0x41000040, 8}},
    {{0x4100004D, 8}, {0x4100004C, 8}, {0x41000087, 8}, {0x41000088, 8},
     {0x41000080, 94}, {0, 0}, {0x41000082, 94}, {0x4100008E, 2}},
    {{0x41000006, 2}, {0x41000069, 2}, {0x41000044, 2}, {0x41000045, 2},
     {0x410000A1, 2}, {0x410000A4, 2}, {0x4100002F, 2}, {0x41000042, 2}},
    {{0x41000046, 2}, {0x4100004C, 2}, {0x4100004A, 2}, {0x4100004B, 2},
     {0x41000007, 10}, {0x41000046, 8}, {0x41000008, 10}, {0x4100004B, 8}},
};

// Looks up the memory row and returns false, with the record untouched, when its code is 0. The
// register switch in DecodeX87 also comes here for many encodings without a row of their own.
bool X87AsMemory(const RawView& v, CInsnOperands& o, int esc, int reg) {
    const X87Mem& m = kX87Mem[esc][reg];
    if (!m.code) return false;
    // A width other than 2, 4, 8, 10 or 14 ends up as "M94", so a new width in kX87Mem needs its
    // own branch here.
    return ApplyRow(v, o, m.code, m.size == 2 ? "M2" : m.size == 4 ? "M4" : m.size == 8 ? "M8" : m.size == 10 ? "M10" : m.size == 14 ? "M14" : "M94");
}

// Takes either an escape D8..DF as first opcode byte or 9B followed by the escape. The order of
// the tests is part of the result: the 9B pairs, then three encodings that ignore mod, then memory
// forms, then the register switch, which can rely on mod being 3.
void DecodeX87(const RawView& v, CInsnOperands& o) {
    const uint8_t modrm = v.modrm();
    const int reg = v.regField();
    const int i = v.rmField();
    const bool regForm = v.mod() == 3;

    // The escape is the second byte here. Each form has its own code, one below that of the same
    // instruction without 9B: 9B D9 with reg 6 gives 0x4100008B, plain D9 gives 0x4100008C.
    if (v.opcode(0) == 0x9B) {
        // WAIT forms of the control instructions.
        switch (v.opcode(1)) {
            case 0xD9:
                if (reg == 6) ApplyRow(v, o, 0x4100008B, "M14");
                else if (reg == 7) ApplyRow(v, o, 0x41000089, "M2");
                return;
            case 0xDD:
                if (reg == 6) ApplyRow(v, o, 0x41000081, "M94");
                else if (reg == 7) ApplyRow(v, o, 0x4100008D, "M2");
                return;
            case 0xDB:
                // These two are recognized by the whole ModRM byte, because reg is 4 for both and
                // rm tells them apart.
                if (modrm == 0xE2) ApplyRow(v, o, 0x4100000A, "");
                else if (modrm == 0xE3) ApplyRow(v, o, 0x41000048, "");
                return;
            case 0xDF:
                if (modrm == 0xE0) ApplyRow(v, o, 0x4100008D, "AX");
                return;
        }
        return;
    }

    // Gives 0..7, the first index into kX87Mem; the caller passes no other first byte than 9B and
    // D8..DF.
    const int esc = v.opcode(0) - 0xD8;
    // Three encodings are read as register forms whatever mod holds.
    if (esc == 1 && reg == 1) {
        // D9 C9 has mod 3 and rm 1 and is written without an operand; D9 CA names ST(2). The test
        // must stay ahead of the memory forms, where the table holds 0 for this place. The same
        // goes for the next two.
        ApplyRow(v, o, 0x410000AB, regForm && i == 1 ? "" : "STi");
        return;
    }
    if (esc == 3 && reg == 6) {
        ApplyRow(v, o, 0x41000027, "ST0,STi");
        return;
    }
    if (esc == 5 && reg == 5) {
        ApplyRow(v, o, 0x410000A7, regForm && i == 1 ? "" : "STi");
        return;
    }
    if (!regForm) {
        X87AsMemory(v, o, esc, reg);
        return;
    }

    auto st0sti = [&](uint32_t code) { ApplyRow(v, o, code, "ST0,STi"); };
    // The operand order is the direction of the operation: the D8 forms write ST(0), the DC and DE
    // forms write ST(i).
    auto stist0 = [&](uint32_t code) { ApplyRow(v, o, code, "STi,ST0"); };
    // ST(1) operands left out of the register forms the assembler writes bare.
    auto sti_or_bare = [&](uint32_t code) { ApplyRow(v, o, code, i == 1 ? "" : "STi"); };
    auto stist0_or_bare = [&](uint32_t code) { ApplyRow(v, o, code, i == 1 ? "" : "STi,ST0"); };

    switch (esc) {
        case 0:  // D8
            switch (reg) {
                case 2: sti_or_bare(0x41000024); return;
                case 3: sti_or_bare(0x41000025); return;
                // The register forms of D8 use the codes of the memory row: D8 C1 takes 0x41000004
                // with ST(0) and ST(1) in place of M4.
                default: st0sti(kX87Mem[0][reg].code); return;
            }
        case 1:  // D9
            switch (reg) {
                case 0: ApplyRow(v, o, 0x4100004D, "STi"); return;
                case 2:
                    // D0 alone has a register instruction here; D1..D7 are tried against the
                    // memory row.
                    if (modrm == 0xD0) ApplyRow(v, o, 0x4100006A, "");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                case 3: X87AsMemory(v, o, esc, reg); return;
                case 4: {
                    // E0, E1, E4 and E5 have codes; the other four values of rm give 0 and go to
                    // the memory row.
                    uint32_t c = modrm == 0xE0 ? 0x41000009 : modrm == 0xE1 ? 0x41000003
                               : modrm == 0xE4 ? 0x410000A5 : modrm == 0xE5 ? 0x410000AA : 0;
                    if (c) ApplyRow(v, o, c, "");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                }
                case 5: {
                    // Covers ModRM E8..EE. The table has seven entries, so the test i < 7 keeps EF
                    // from reading past its end.
                    static const uint32_t k[7] = {0x4100004E, 0x4100004F, 0x41000060, 0x41000061,
                                                  0x41000062, 0x41000063, 0x41000064};
                    if (i < 7) ApplyRow(v, o, k[i], "");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                }
                case 6: {
                    // F0..F7 fill all eight values of the three-bit rm field, so no bound test is
                    // needed; the same holds for F8..FF below.
                    static const uint32_t k[8] = {0x41000002, 0x410000AF, 0x4100006E, 0x4100006B,
                                                  0x410000AE, 0x4100006D, 0x4100002C, 0x41000047};
                    ApplyRow(v, o, k[i], "");
                    return;
                }
                case 7: {
                    static const uint32_t k[8] = {0x4100006C, 0x410000C0, 0x41000086, 0x41000085,
                                                  0x4100006F, 0x41000083, 0x41000084, 0x4100002B};
                    ApplyRow(v, o, k[i], "");
                    return;
                }
            }
            return;
        case 2:  // DA
            switch (reg) {
                case 0: st0sti(0x4100000C); return;
                case 1: st0sti(0x4100000D); return;
                case 2: st0sti(0x4100000E); return;
                case 3: st0sti(0x4100000F); return;
                case 5:
                    // Just E9 has a row of its own for reg 5; the other seven ModRM values fall
                    // back to the memory row.
                    if (modrm == 0xE9) ApplyRow(v, o, 0x410000A8, "");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
        case 3:  // DB
            switch (reg) {
                case 0: st0sti(0x41000020); return;
                case 1: st0sti(0x41000021); return;
                case 2: st0sti(0x41000022); return;
                case 3: st0sti(0x41000023); return;
                case 4:
                    // ModRM values other than E2 and E3 stay undecoded; the memory table holds 0
                    // for this place too.
                    if (modrm == 0xE2) ApplyRow(v, o, 0x4100000B, "");
                    else if (modrm == 0xE3) ApplyRow(v, o, 0x41000049, "");
                    return;
                case 5: st0sti(0x41000029); return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
        case 4:  // DC
            switch (reg) {
                case 0: stist0(0x41000004); return;
                case 1: stist0(0x41000067); return;
                // Reg 4 and 5, and likewise 6 and 7, are crossed against the memory row of DC:
                // memory reg 4 is 0x4100008F, while the register form is 0x410000A2. x86 itself
                // swaps the reversed operations here, so the codes must not be taken from kX87Mem.
                case 4: stist0(0x410000A2); return;
                case 5: stist0(0x4100008F); return;
                case 6: stist0(0x41000040); return;
                case 7: stist0(0x4100002D); return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
        case 5:  // DD
            switch (reg) {
                case 0: ApplyRow(v, o, 0x41000043, "STi"); return;
                case 2: ApplyRow(v, o, 0x41000087, "STi"); return;
                case 3: ApplyRow(v, o, 0x41000088, "STi"); return;
                // DD E1 is written bare and DD E2 names ST(2). Reg 5, the similar case, was
                // already handled above, whatever its mod.
                case 4: sti_or_bare(0x410000A6); return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
        case 6:  // DE
            switch (reg) {
                // DE C1 has rm 1 and gets no operands, while DE C2 is written with ST(2) and
                // ST(0). The other arithmetic rows of this escape follow the same rule.
                case 0: stist0_or_bare(0x41000005); return;
                case 1: stist0_or_bare(0x41000068); return;
                case 3:
                    // D9 alone is an instruction with reg 3; the other rm values go to the memory
                    // row.
                    if (modrm == 0xD9) ApplyRow(v, o, 0x41000026, "");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                case 4: stist0_or_bare(0x410000A3); return;
                case 5: stist0_or_bare(0x410000A0); return;
                case 6: stist0_or_bare(0x41000041); return;
                case 7: stist0_or_bare(0x4100002E); return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
        case 7:  // DF
            switch (reg) {
                case 4:
                    // E0 stores into AX, so the operand string names the register and the M2 form
                    // of DD is not used, though both share the code 0x4100008E.
                    if (modrm == 0xE0) ApplyRow(v, o, 0x4100008E, "AX");
                    else X87AsMemory(v, o, esc, reg);
                    return;
                case 5: st0sti(0x4100002A); return;
                case 6: st0sti(0x41000028); return;
                default: X87AsMemory(v, o, esc, reg); return;
            }
    }
}

}  // namespace

}  // namespace dzasm
