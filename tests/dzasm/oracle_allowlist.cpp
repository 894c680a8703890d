/*
 * Decides whether a difference between our decoder and LLVM is an intended one and gives the
 * reason as text. ExplainDisagreement runs down a chain of rules and returns at the first match:
 * LLVM's own quirks, then instructions our side failed to decode, then those it did decode. Later
 * rules count on earlier ones having returned, and the broad ones stand near the end, so a rule's
 * place matters. The two sides are not compared here, so a result means something only after a
 * mismatch has been found.
 */
#ifdef DZASM_HAVE_LLVM
// Disagreements with LLVM that the decoder's tables intend, each with its
// reason. A rule matches on the instruction's bytes as our stage 1 read them
// (prefixes, opcode bytes, ModRM) and on what each side made of them.
#include <cstring>

#include "llvm_oracle.h"

namespace dztest {

namespace {

bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

// Judges by the form number and not by ModRM.mod, which lets the caller spot a memory form that
// was read from a register ModRM.
bool HasMemoryOperand(const CInsnOperands& o) {
    return o.form == 2 || o.form == 7 || o.form == 8 || o.form == 10 || o.form == 15 || o.form == 16 ||
           o.form == 20 || o.form == 21;
}

// The undecodable entries of the two-byte map, its groups and its SSE cells.
bool UndecodableTwoByteRow(const CInsnEncoding& e, uint8_t rep, bool p66) {
    // The second opcode byte must have been read; the caller checks that before asking.
    const int op = e.opcode[1];
    const int reg = (e.modrm >> 3) & 7;
    const bool mod3 = (e.modrm >> 6) == 3;
    if (In(op, {0x04, 0x0A, 0x0C, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x24, 0x25, 0x26, 0x27, 0x36, 0x37, 0x39, 0x3B,
                0x3C, 0x3D, 0x3E, 0x3F, 0x7A, 0x7B, 0xA6, 0xA7, 0xB9, 0xFF}))
        return true;
    if (op == 0x00 && reg >= 6) return true;
    // Both halves select reg 5: with mod 3 it spans E8 to EF (11 101 rrr), otherwise the reg field
    // is tested directly.
    if (op == 0x01 && ((mod3 && e.modrm >= 0xE8 && e.modrm <= 0xEF) || (!mod3 && reg == 5))) return true;
    if (op == 0x0D && reg >= 2) return true;
    if (op == 0x18 && reg >= 4) return true;
    if (op == 0xAE && reg == 4) return true;
    if (op == 0xBA && reg < 4) return true;
    if (op == 0xC7 && In(reg, {0, 2, 3, 4, 5})) return true;
    if (op == 0x71 || op == 0x72) return !In(reg, {2, 4, 6});
    // /3 and /7 need the 66 prefix: D8 is 11 011 000, reg 3, so 0F 73 D8 is undecodable without it
    // and valid with it.
    if (op == 0x73) return !In(reg, {2, 6}) && !(p66 && In(reg, {3, 7}));
    // SSE cells left empty (for the column the prefixes select).
    const int col = p66 ? 1 : rep == 0xF2 ? 2 : rep == 0xF3 ? 3 : 0;
    // Column 0 is no prefix, 1 is 66, 2 is F2 and 3 is F3; 66 wins when it stands together with F2
    // or F3. These two rows are filled under 66 alone.
    if (In(op, {0x6C, 0x6D}) && col != 1) return true;
    if (op == 0x78 && (col == 0 || col == 3)) return true;
    if (In(op, {0x7C, 0x7D, 0xD0}) && (col == 0 || col == 3)) return true;
    if (In(op, {0xD6, 0xE6}) && col == 0) return true;
    // Accepts whatever is left of these rows, which is right only because the caller asks after
    // our decoder has already failed.
    if (op == 0x38 || op == 0x3A) return true;  // third byte outside the lists, or no row for the prefix
    if (op == 0x0F) return true;                 // 3DNow! suffix outside the list
    return false;
}

}  // namespace

const char* ExplainDisagreement(const std::vector<uint8_t>& bytes, const Decoded& ours, const LlvmResult& llvm) {
    const CInsnEncoding& e = ours.enc;
    const CInsnOperands& o = ours.ops;
    const int op0 = e.opcode[0];
    // -1 stands for no second opcode byte and matches none of the tests on it.
    const int op1 = e.opcodeLength > 1 ? e.opcode[1] : -1;
    const int reg = (e.modrm >> 3) & 7;
    const bool hasModrm = e.modrmLength > 0;
    const bool mod3 = hasModrm && (e.modrm >> 6) == 3;
    const bool p66 = e.opSizePrefix != 0;
    const uint8_t rep = e.repPrefix;
    const std::string& m = llvm.mnemonic;

    // LLVM's own readings.
    if (m == "xacquire" || m == "xrelease")
        return "LLVM prints an F2/F3 lock-elision hint as an instruction of its own; the decoder takes it as a repeat prefix";
    if (llvm.length && !ours.ok() && (op0 == 0xF0 || e.lockPrefix) && m == "lock")
        return "LLVM prints a lone LOCK prefix as an instruction";
    // A locked instruction that LLVM accepts has its prefix peeled off by Disassemble, so the
    // mnemonic "lock" with length 1 means that LLVM stopped after the prefix byte.
    if (ours.ok() && e.lockPrefix && m == "lock" && llvm.length == 1)
        return "LLVM prints LOCK before an instruction it does not allow to lock as an instruction of its own; the decoder accepts any LOCK";

    // Every path in this block returns, so the rules after it can take a decoded record for
    // granted.
    if (!ours.ok()) {
        if (!ours.stage1 && In(0, {0}) && (m == "repne" || m == "rep" || m == "lock" || m == "data16" || m == "addr16" ||
                                              m == "es" || m == "cs" || m == "ss" || m == "ds" || m == "fs" || m == "gs"))
            return "LLVM decodes a prefix at the end of the data alone; the decoder needs the instruction after it";
        if (!ours.stage1 && e.opcodeLength == 0) return nullptr;
        if (In(op0, {0x82, 0xD6, 0xF1})) return "82, D6 and F1 are undecodable in the one-byte map";
        if (op0 == 0x9B) return "9B before an escape whose ModRM has no WAIT form is a data byte; LLVM reads WAIT alone";
        if (In(op0, {0xC6, 0xC7}) && reg != 0) return "C6/C7 with ModRM.reg other than 0 (XABORT, XBEGIN) are not in the map";
        if (In(op0, {0xF6, 0xF7}) && reg == 1) return "F6/F7 /1 is undecodable in the map";
        // C0 F1 11 is such a case: F1 is 11 110 001, so reg is 6.
        if (In(op0, {0xC0, 0xC1, 0xD0, 0xD1, 0xD2, 0xD3}) && reg == 6) return "shift group /6 is undecodable in the map";
        if (op0 == 0xDB && reg == 4) return "DB /4 outside E2/E3 is undecodable in the x87 map";
        if (op0 == 0x0F && op1 >= 0 && UndecodableTwoByteRow(e, rep, p66))
            return "two-byte map: row, group value or prefix cell that the map leaves undecodable";
        // VMWRITE without a prefix is in the map, as a rule further down says, so failing to
        // decode it stays unexplained.
        if (op0 == 0x0F && op1 == 0x79 && p66 == false && rep == 0) return nullptr;
        if (op0 == 0x0F && In(op1, {0x38, 0x3A, 0x0F})) return "three-byte rows outside the map's lists";
        return nullptr;
    }

    // We decode; LLVM reads something else or nothing.
    if (mod3 && HasMemoryOperand(o))
        return "the map reads a memory operand from a register ModRM (M/n rows, x87 'as memory' cells, SGDT/SIDT from the ModRM value)";
    if (In(op0, {0xC4, 0xC5, 0x62}) && mod3)
        return "C4/C5/62 with mod 3 are VEX/EVEX prefixes on later processors; the map reads LES/LDS/BOUND";
    if (mod3 && (In(op0, {0x62, 0x8D, 0xC4, 0xC5}) || (op0 == 0x0F && In(op1, {0xB2, 0xB4, 0xB5})) ||
                 (op0 == 0xFF && In(reg, {3, 5}))))
        return "register forms of BOUND, LEA, LES, LDS, LSS, LFS, LGS and far CALL/JMP are decoded as the map lists them";
    // Has to stand before the next rule, which would also match 8E with registers 6 and 7. In 8C
    // F0 the ModRM is 11 110 000, reg 6, and RegName turns the code 0 into "?".
    if (In(op0, {0x8C, 0x8E}) && reg >= 6) return "segment register numbers 6 and 7 decode with register code 0";
    if (op0 == 0x8E && mod3) return "MOV to a segment register names the 16-bit source register (Ew)";
    if (op0 == 0x8F && reg != 0) return "8F decodes as POP for every ModRM.reg";
    // D9 08 has mod 0 and reg 1 and still decodes as FXCH with ST(0).
    if (op0 == 0xD9 && reg == 1) return "D9 /1 is read as FXCH ST(rm) whatever mod holds";
    if (op0 == 0xDB && reg == 6) return "DB /6 is read as FCOMI ST0, ST(rm) whatever mod holds";
    if (op0 == 0xDD && reg == 5) return "DD /5 is read as FUCOMP ST(rm) whatever mod holds";
    if (op0 == 0x9B && m == "wait")
        return "LLVM reads 9B as WAIT alone and the escape after it as its own instruction; the map joins them (FSTCW, FSTSW ...)";
    if (op0 == 0x9B) return "WAIT forms of D9/DD /6 /7 take their memory operand whatever mod holds";
    // Specific rows come first; the tests on 66, F2 and F3 near the end match almost any two-byte
    // row and would hide a more exact reason.
    if (op0 == 0x0F) {
        // 0F 71 11 12 fits this rule: ModRM 11 has mod 0, yet the record holds the register MM1.
        if (hasModrm && !mod3 && !HasMemoryOperand(o) && o.form != 0)
            return "N, U and Rd operands name the register of ModRM.rm whatever mod holds";
        if (op1 == 0x38 && e.opcode[2] == 0x2A && mod3) return "MOVNTDQA is listed as V, W/16: its register form decodes";
        if (p66 && In(op1, {0x52, 0x53, 0xF0})) return "66 repeats the no-prefix cell of RSQRTPS, RCPPS and LDDQU";
        if (In(op1, {0x20, 0x21, 0x22, 0x23}) && ((e.modrm >> 3) & 7) && o.reg1 && o.reg2 && (o.reg1 == 0 || o.reg2 == 0))
            return "CR1, CR5, CR6, CR7 decode with register code 0";
        if (In(op1, {0x20, 0x22}) && (o.reg1 == 0 || o.reg2 == 0)) return "CR1, CR5, CR6, CR7 decode with register code 0";
        if (In(op1, {0x20, 0x21, 0x22, 0x23}) && !mod3) return "MOV to/from control and debug registers does not examine mod";
        if (op1 >= 0xC8 && op1 <= 0xCF && p66) return "BSWAP names the 32-bit register whatever the prefixes";
        if (In(op1, {0x02, 0x03}) && mod3) return "LAR and LSL read their source as Ev (LLVM names the 16-bit register)";
        if (p66 && o.form == 0) return "LLVM refuses 66 before an instruction without operands; the prefix leaves no trace";
        if (op1 == 0x00 && mod3 && reg >= 1) return "0F 00 /1-/5 register forms name the 16-bit register (Ew)";
        // Mod 3 with reg 2 is D0 to D7 (11 010 rrr); the same reading gives D8 to DF for reg 3 and
        // F8 to FF for reg 7.
        if (op1 == 0x01 && mod3 && reg == 2) return "0F 01 D0-D7 decode as LGDT (the map lists them)";
        if (op1 == 0x01 && mod3 && reg == 3) return "LLVM leaves out the implicit registers of the SVM instructions";
        if (op1 == 0x01 && mod3 && reg == 7) return "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)";
        if (op1 == 0x79 && !p66 && rep != 0xF2) return "the map lists VMWRITE's operands as Ed, Gd (F3 repeats that cell)";
        if (op1 == 0xAE && In(reg, {5, 6})) return "0F AE /5 and /6 read as LFENCE and MFENCE whatever mod holds";
        if (op1 == 0xAE && reg == 7 && mod3) return "0F AE /7 with mod 3 is SFENCE";
        // B8, BD and C7 are left out because on the processor a repeat prefix selects a different
        // instruction there, such as POPCNT or LZCNT.
        if (rep && !p66 && !In(op1, {0xB8, 0xBD, 0xC7}) && !llvm.length)
            return "F2/F3 before a two-byte row whose F2/F3 cell repeats the no-prefix cell (or a general row, which ignores them): LLVM refuses the combination";
        if (p66 && rep) return "66 takes precedence over F2/F3 in the SSE columns";
        if (p66 && op1 == 0xC7 && reg == 6) return "66 0F C7 /6 is VMCLEAR (the map lists it)";
        if (rep == 0xF3 && op1 == 0xBD) return "F3 0F BD is LZCNT in the map";
        if (In(op1, {0x0D, 0x18, 0xC3, 0xE7, 0x2B, 0x13, 0x17, 0xF0})) return "memory-only rows take M/n whatever mod holds";
        if (op1 == 0xB8 && !rep) return "0F B8 is POPCNT with or without F3 in the map";
        if (p66 || rep) return "66/F2/F3 before a general two-byte row: the map ignores them, LLVM refuses the combination";
    }
    // Stands last so that LOCK does not mask a more exact reason.
    if (e.lockPrefix) return "the decoder accepts LOCK on any instruction (no trace in the record); LLVM refuses it";
    (void)bytes;
    return nullptr;
}

}  // namespace dztest
#endif
