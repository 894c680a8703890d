/*
 * Turns one decoded instruction into a line of text that reads like statements, such as "R1 +=
 * R2", instead of mnemonics. FormatInstruction drives it: it binds a Printer to the line, the
 * operand record and the name table, writes a prefix word, then tries the x87 texts and after them
 * the general ones. Those pick a layout by instruction code and operand form and fetch their
 * pieces from the Printer. Names come from the loaded table, so a missing one is noted in the
 * Printer's result and the line is rolled back at the end. Several pieces live in static buffers
 * and must be written out before the same helper runs again.
 */
#include "dzasm/formatter.h"

#include <cstdio>
#include <cstring>

#include "dzasm/formatter_internal.h"

namespace dzasm {

// ---------------------------------------------------------------------------
// Bounded text.

void Text::Add(char c) {
    // Wrapping the character in a string lets the string overload do the appending, so the bound
    // is dealt with in one place.
    char s[2] = {c, '\0'};
    if (c == '\0') {
        // A zero byte would end the text; nothing to append.
        return;
    }
    Add(s);
}

// Drops half a double-byte character left by a cut. The walk has to start at the front, because a
// trail byte can have the same value as a lead byte and the last byte alone does not tell which it
// is. With the bytes 41 B0 the walk steps to 1, then to 3, past the length 2, so the text is cut
// back to 41. With B0 A1 it lands exactly on 2 and nothing is removed.
void Text::MendDoubleByteTail() {
    if (!m_truncated) return;
    size_t i = 0;
    size_t lastStart = 0;
    while (i < m_len) {
        lastStart = i;
        unsigned char c = static_cast<unsigned char>(m_buf[i]);
        i += (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    }
    if (i > m_len) {  // the last character lost its trail byte
        m_len = lastStart;
        m_buf[m_len] = '\0';
    }
}

// ---------------------------------------------------------------------------
// Register classes.

int GetRegisterClass(uint32_t code) {
    // The top byte is the class and the low 24 bits must name a register, so kNoRegister
    // (0x10000000) gives 0. The classes 0x10 to 0x1A become 1 to 11: 0x12010300, the 32-bit
    // register 0 of RegisterCode, has class byte 0x12 and gives 3.
    uint32_t low = code & 0xFFFFFF;
    if (low == 0 || low >= 0xFF0000) return 0;
    uint32_t cls = code >> 24;
    if (cls >= 0x10 && cls <= 0x1A) return static_cast<int>(cls - 0x10 + 1);
    return 0;
}

int GetRegisterClassSize(int regClass) {
    // Indexed by the result of GetRegisterClass, with entry 0 for "no register". Class 3 gives 4
    // bytes, x87 registers (8) give 10, XMM (10) give 16 and segment registers (11) give 2. The
    // order must follow the class bytes.
    static const int kSizes[12] = {0, 1, 2, 4, 8, 7, 7, 7, 10, 8, 16, 2};
    return (regClass >= 0 && regClass < 12) ? kSizes[regClass] : 0;
}

// ---------------------------------------------------------------------------
// Pieces.

void PutHex(char* out, uint32_t value, int digits) {
    // Fills from the right, lowest digit first, so leading zeros appear by themselves and digits
    // beyond the width are dropped: 0x1A with 4 digits gives "001A". The buffer needs room for
    // digits + 1 characters.
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kDigits[value & 15];
        value >>= 4;
    }
    out[digits] = '\0';
}

namespace {

// FormatSignedHex into buf (16 bytes).
void FormatSignedHexTo(char* buf, int size, uint64_t raw) {
    // The value is held in 64 bits so that the smallest 32-bit number can be negated without
    // overflow. The casts below keep only the operand's own bytes and extend their sign: size 1
    // with raw 0xFF becomes -1 and prints "-01", raw 0x80 prints "-80". The longest text is a sign
    // and eight digits, which fits the 16 bytes. Sizes other than 1, 2 and 4 give an empty string.
    int64_t v;
    int digits;
    switch (size) {
        case 1: v = static_cast<int8_t>(raw); digits = 2; break;
        case 2: v = static_cast<int16_t>(raw); digits = 4; break;
        case 4: v = static_cast<int32_t>(raw); digits = 8; break;
        default: buf[0] = '\0'; return;
    }
    char* p = buf;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    PutHex(p, static_cast<uint32_t>(v), digits);
}

}  // namespace

const char* FormatSignedHex(int size, uint64_t raw) {
    static char buf[16];
    FormatSignedHexTo(buf, size, raw);
    return buf;
}

// Never returns null, so the layouts can go on composing after a failure without checks of their
// own. Only the first missing code is kept; later failures leave it alone. An empty name counts as
// missing.
const char* Printer::Name(uint32_t code) {
    const char* n = names.Lookup(code);
    if (!n || !*n) {
        if (result.ok) {
            result.ok = false;
            result.missingCode = code;
        }
        return "";
    }
    return n;
}

namespace {

// Folds codes that are written with the same word onto the one code whose name is looked up; the
// operands then show the difference. For example, 0x400000286's family of three sizes shares
// 0x4000028A, and 0x4000010C is looked up as 0x4000010B. Any other code stands for itself.
uint32_t OperatorNameCode(uint32_t code) {
    switch (code) {
        case 0x41000024: case 0x41000025: case 0x41000026: case 0x41000044: case 0x41000045: case 0x410000A5:
            return 0x40000049;  // CMP
        case 0x410000A7: case 0x410000A8: return 0x410000A6;  // FUCOM
        case 0x410000AB: return 0x40000371;                   // XCHG
        case 0x4000004F: return 0x4000004E;                   // CMPXCHG
        case 0x4000010C: return 0x4000010B;                   // IRET
        case 0x40000243: return 0x40000242;
        case 0x40000245: return 0x40000244;
        case 0x4000024D: return 0x4000024C;
        case 0x4000024F: return 0x4000024E;
        case 0x40000286: case 0x40000287: case 0x40000288: return 0x4000028A;  // the SCAS word
    }
    return code;
}

// Operators with a fixed spelling, independent of the language file. Null means that the name
// table has to supply the word, so callers must ask here first.
const char* BuiltInOperator(uint32_t code) {
    switch (code) {
        case 0x40000006: case 0x41000004: case 0x41000005: case 0x41000006: return "+=";
        case 0x40000318: case 0x4100008F: case 0x410000A0: case 0x410000A1: return "-=";
        case 0x4000019B: case 0x41000067: case 0x41000068: case 0x41000069: case 0x41000083:
        case 0x410000AF: case 0x410000C0: return "*=";
        case 0x40000073: case 0x4100002D: case 0x4100002E: case 0x4100002F: return "/=";
        case 0x40000007: return "&=";
        case 0x40000220: return "|=";
        case 0x40000373: return "^=";
        case 0x40000103: case 0x41000047: return "++";
        case 0x40000072: case 0x4100002C: return "--";
        case 0x40000192: return "=";
        case 0x40000167: return "@=";
        case 0x4100006C: return "%=";
        case 0x4100006D: return "%`=";
    }
    return nullptr;
}

}  // namespace

// Makes the same choice as Printer::Op but needs no Printer. A failed lookup is therefore not
// recorded anywhere, and the caller gets whatever Lookup returned.
const char* OperatorText(uint32_t code, const CZASMInterCodeArrayDB& names) {
    if (const char* b = BuiltInOperator(code)) return b;
    return names.Lookup(OperatorNameCode(code));
}

// The operator is chosen from the record's code alone. A fixed spelling wins over the table, and
// only a table lookup can mark the result as failed.
const char* Printer::Op() {
    if (const char* b = BuiltInOperator(o.code)) return b;
    return Name(OperatorNameCode(o.code));
}

// I and I2 have buffers of their own so that both can stand in one Put.
const char* Printer::I() {
    static char buf[16];
    FormatSignedHexTo(buf, o.imm.size, o.imm.Get64());
    return buf;
}

const char* Printer::I2() {
    static char buf[16];
    FormatSignedHexTo(buf, o.imm2.size, o.imm2.Get64());
    return buf;
}

namespace {

// The answer travels in `code`, where 0 means that no size word exists and Mem leaves out the word
// and its bar. That happens for 16-byte operands, for 10 bytes without `fp`, and for 2 bytes with
// it.
const char* SizeWordCode(int size, bool fp, uint32_t& code) {
    code = 0;
    if (fp) {
        if (size == 4) code = kSizeFloat4;
        else if (size == 8) code = kSizeFloat8;
        else if (size == 10) code = kSizeFloat10;
    } else {
        if (size == 1) code = kSizeByte;
        else if (size == 2) code = kSizeWord;
        else if (size == 4) code = kSizeDword;
        else if (size == 8) code = kSizeQword;
    }
    return nullptr;
}

}  // namespace

// Composes "[size|segment:registers+displacement]" in a static buffer, which the next call
// overwrites, so two memory operands cannot be held at once. A dword at EBP with the one-byte
// displacement F8 gives the dword word, a bar, the name of EBP and "-08", all within the brackets.
// `fp` selects the floating-point size words.
const char* Printer::Mem(bool fp) {
    static char buf[768];
    Text t(buf, sizeof buf);
    const CRmOperand& rm = o.rm;
    t.Add("[");
    uint32_t sizeCode;
    SizeWordCode(rm.memSize, fp, sizeCode);
    if (sizeCode) {
        t.Add(Name(sizeCode));
        t.Add("|");
    }
    if (rm.segment) {
        t.Add(Reg(rm.segment));
        t.Add(":");
    }
    const uint32_t BX = XREG_BX, SI = XREG_SI, DI = XREG_DI, BP = XREG_BP;
    // Shared by the 16-bit forms that add two registers. These need no scale, and their order is
    // always base, then index.
    auto two = [&](uint32_t a, uint32_t b) {
        t.Add(Name(a));
        t.Add("+");
        t.Add(Name(b));
    };
    switch (rm.rmCode) {
        case ADDR16_BX_SI: two(BX, SI); break;
        case ADDR16_BX_DI: two(BX, DI); break;
        case ADDR16_BP_SI: two(BP, SI); break;
        case ADDR16_BP_DI: two(BP, DI); break;
        case ADDR16_SI: t.Add(Name(SI)); break;
        case ADDR16_DI: t.Add(Name(DI)); break;
        case ADDR16_BX: t.Add(Name(BX)); break;
        case ADDR16_BP: t.Add(Name(BP)); break;
        case ADDR32_EAX: t.Add(Name(XREG_EAX)); break;
        case ADDR32_ECX: t.Add(Name(XREG_ECX)); break;
        case ADDR32_EDX: t.Add(Name(XREG_EDX)); break;
        case ADDR32_EBX: t.Add(Name(XREG_EBX)); break;
        case ADDR32_ESI: t.Add(Name(XREG_ESI)); break;
        case ADDR32_EDI: t.Add(Name(XREG_EDI)); break;
        case ADDR32_EBP: t.Add(Name(XREG_EBP)); break;
        case ADDR32_SIB: {
            // ESP cannot be an index in a SIB byte, so the record uses it to say that there is
            // none.
            bool index = rm.index != XREG_ESP;
            if (index) {
                // A scale of 1 is not written. With index ESI, scale 4 and base EBX the text
                // becomes "4*ESI+EBX", index first.
                if (rm.scale == 2) t.Add("2*");
                else if (rm.scale == 4) t.Add("4*");
                else if (rm.scale == 8) t.Add("8*");
                t.Add(Reg(rm.index));
            }
            // Base 0 stands for no base register. The plus sign depends on the index, so that a
            // lone base does not begin with "+".
            if (rm.base != 0) {
                if (index) t.Add("+");
                t.Add(Reg(rm.base));
            }
            break;
        }
        default: break;  // absolute forms: the displacement alone
    }
    // The absolute forms, and a SIB byte with neither index nor base.
    bool absolute = rm.rmCode == ADDR16_ABS || rm.rmCode == ADDR32_ABS ||
                    (rm.rmCode == ADDR32_SIB && rm.index == XREG_ESP && rm.base == 0);
    // Only 2-byte and 4-byte displacements are full addresses, written with 4 or 8 digits. So
    // 0x8000 in a 16-bit form prints as "8000" and not as a negative number.
    if (absolute && (rm.disp.size == 2 || rm.disp.size == 4)) {
        // An absolute address is the whole operand: written unsigned and
        // always, also when it is 0 (else "[D|]" would name no address).
        char a[16];
        PutHex(a, static_cast<uint32_t>(rm.disp.Get64()), 2 * rm.disp.size);
        t.Add(a);
    } else if (rm.disp.size != 0 &&
               (rm.disp.Get64() & (rm.disp.size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * rm.disp.size)) - 1)) != 0) {
        // Reached only when the displacement's own bytes are not all zero; the mask is 0xFF for
        // one byte and 0xFFFF for two, so sign bits above them do not count. A zero displacement
        // after a register is left out.
        const char* d = FormatSignedHex(rm.disp.size, rm.disp.Get64());
        // A negative number brings its own minus sign, which already joins it to the registers:
        // "+08" but "-08".
        if (d[0] != '-' && !absolute) t.Add("+");
        t.Add(d);
    }
    t.Add("]");
    return buf;
}

// ---------------------------------------------------------------------------
// Conditions.

namespace {

// One condition: its keyword and the instruction codes that test it. Short rows are padded with
// zeros, which the index below skips because 0 lies in neither code page. The keyword must fit 16
// bits, since the index stores it that way.
struct CondRow {
    uint32_t keyword;
    uint32_t codes[7];
};

// A row brings together the jump, move, set and, where there is one, x87 move that test the same
// condition, so they print the same keyword. In the first row 0x40000120 is the jump, 0x4000002B
// the move and 0x4000029A the set. A new code also has to lie in one of the ranges of ConditionOf
// to take effect.
constexpr CondRow kConditions[] = {
    {16509, {0x40000120, 0x4000002B, 0x4000029A}},
    {16510, {0x40000121, 0x4000002C, 0x40000292}},
    {16511, {0x40000122, 0x4000002D, 0x4000028D, 0x4100000C}},
    {16512, {0x40000123, 0x4000002E, 0x40000297, 0x4100000E}},
    {16518, {0x40000124, 0x4000002F, 0x4000028E}},
    {16522, {0x40000125, 0x40000030, 0x40000294, 0x4100000D}},
    {16513, {0x40000126, 0x40000031, 0x40000308}},
    {16514, {0x40000127, 0x40000032, 0x40000304}},
    {16515, {0x40000128, 0x40000033, 0x40000301}},
    {16516, {0x40000129, 0x40000034, 0x40000305}},
    {16525, {0x4000012A, 0x40000035, 0x40000298}},
    {16526, {0x4000012B, 0x40000036, 0x4000028F}},
    {16527, {0x4000012C, 0x40000037, 0x40000290, 0x41000020}},
    {16528, {0x4000012D, 0x40000038, 0x40000299, 0x41000022}},
    {16534, {0x4000012E, 0x40000039, 0x40000291}},
    {16536, {0x4000012F, 0x4000003A, 0x40000296, 0x41000021}},
    {16529, {0x40000130, 0x4000003B, 0x40000306}},
    {16530, {0x40000131, 0x4000003C, 0x40000302}},
    {16531, {0x40000132, 0x4000003D, 0x40000303}},
    {16532, {0x40000133, 0x4000003E, 0x40000307}},
    {16533, {0x40000134, 0x4000003F, 0x4000028C}},
    {16519, {0x40000135, 0x4000013B, 0x40000040, 0x40000046, 0x4000029F, 0x40000300, 0x41000023}},
    {16523, {0x40000136, 0x40000041, 0x4000029C}},
    {16535, {0x40000137, 0x40000042, 0x40000295}},
    {16517, {0x40000138, 0x40000043, 0x4000028B}},
    {16520, {0x40000139, 0x4000013A, 0x40000044, 0x40000045, 0x4000029D, 0x4000029E, 0x4100000F}},
    {16524, {0x4000013C, 0x40000047, 0x4000029B}},
    {16521, {0x4000013D, 0x40000048, 0x40000293}},
};

// Decides what FormatGeneral writes after the keyword and "? ": a jump, an assignment between
// operands, or setting an operand to 1.
enum CondKind { kNotCond, kCondJump, kCondMove, kCondSet, kCondFpuMove };

// The condition keyword of each code of the two code pages that have
// conditional instructions (0 = none), taken from the rows in order: the
// first row that lists a code gives its keyword.
struct ConditionIndex {
    uint16_t general[0x400] = {};  // codes 0x40000000..0x400003FF
    uint16_t fpu[0x100] = {};      // codes 0x41000000..0x410000FF
    constexpr ConditionIndex() {
        for (const CondRow& r : kConditions)
            for (uint32_t c : r.codes) {
                // The bounds keep the array index in range and let the zero padding fall through.
                // Since 0 marks a free entry, no row may use 0 as its keyword.
                if (c >= 0x40000000 && c <= 0x400003FF) {
                    if (general[c - 0x40000000] == 0) general[c - 0x40000000] = static_cast<uint16_t>(r.keyword);
                } else if (c >= 0x41000000 && c <= 0x410000FF) {
                    if (fpu[c - 0x41000000] == 0) fpu[c - 0x41000000] = static_cast<uint16_t>(r.keyword);
                }
            }
    }
};
constexpr ConditionIndex kConditionIndex;
// 0x40000120 is the first code of the first row; changing that row's keyword means changing this
// check too.
static_assert(kConditionIndex.general[0x120] == 16509, "condition index built at compile time");

// The code range gives the kind and the index gives the keyword; both must agree. 0x4000012A is a
// jump with keyword 16525. The set range has gaps: 0x400002A0 lies inside it but in no row, so it
// is reported as kNotCond. `keyword` is written only when a condition is found.
CondKind ConditionOf(uint32_t code, uint32_t& keyword) {
    CondKind kind = kNotCond;
    if (code >= 0x40000120 && code <= 0x4000013D) kind = kCondJump;
    else if (code >= 0x4000002B && code <= 0x40000048) kind = kCondMove;
    else if (code >= 0x4000028B && code <= 0x40000308 && code != 0x4000028A) kind = kCondSet;
    else if ((code >= 0x4100000C && code <= 0x4100000F) || (code >= 0x41000020 && code <= 0x41000023)) kind = kCondFpuMove;
    if (kind == kNotCond) return kNotCond;
    // Each page is indexed from its own base, and the ranges above lie within the array bounds.
    const uint16_t k = kind == kCondFpuMove ? kConditionIndex.fpu[code - 0x41000000] : kConditionIndex.general[code - 0x40000000];
    if (k == 0) return kNotCond;
    keyword = k;
    return kind;
}

// String instructions: size of the element by code.
int StringSize(uint32_t code, uint32_t first) { return code == first ? 1 : code == first + 1 ? 2 : 4; }

// Takes the sizes that StringSize yields, 1, 2 or 4; whatever is not 1 or 2 is treated as 4.
uint32_t SizeWordOf(int size) { return size == 1 ? kSizeByte : size == 2 ? kSizeWord : kSizeDword; }

// Follows the same rule as SizeWordOf, so the register always matches the size word printed beside
// it.
uint32_t AccumulatorOf(int size) { return size == 1 ? XREG_AL : size == 2 ? XREG_AX : XREG_EAX; }

// One string operand: "[", the size word, "|", a segment override, the index
// register, "]". The index is ESI for the source string and EDI for the
// destination, SI and DI under 16-bit addressing (the record's rm names a
// 16-bit form). The segment override belongs to the operand that carries it
// (`segment`): the source string where the instruction has one.
void PutString(Printer& p, int size, bool source, bool segment) {
    // A range test, so it depends on the 16-bit forms having consecutive codes between these two
    // ends.
    const bool addr16 = p.o.rm.rmCode >= ADDR16_BX_SI && p.o.rm.rmCode <= ADDR16_BP;  // the nine 16-bit forms
    const uint32_t index = source ? (addr16 ? XREG_SI : XREG_ESI) : (addr16 ? XREG_DI : XREG_EDI);
    p.Put("[", p.Name(SizeWordOf(size)), "|");
    // Both conditions are needed: the caller says whether this operand may carry an override, the
    // record says whether there is one.
    if (segment && p.o.rm.segment) p.Put(p.Reg(p.o.rm.segment), ":");
    p.Put(p.Name(index), "]");
}

// Each range is one instruction in its byte, word and dword variants, in that order; StringSize
// relies on the same order. The dword codes of the move and compare are shared with scalar SSE2
// instructions, so a match alone does not prove a string instruction.
bool IsStringCode(uint32_t c) {
    return (c >= 0x4000004A && c <= 0x4000004C) || (c >= 0x40000104 && c <= 0x40000106) ||
           (c >= 0x4000016F && c <= 0x40000171) || (c >= 0x40000194 && c <= 0x40000196) ||
           (c >= 0x40000222 && c <= 0x40000224) || (c >= 0x40000286 && c <= 0x40000288) ||
           (c >= 0x40000313 && c <= 0x40000315);
}

// Repeat and lock prefixes print before the instruction as the words the
// assembler reads for them: REP (REPE for CMPS and SCAS) for F3, REPNE for
// F2, LOCK for F0.
void PutPrefixWord(Printer& p) {
    const CInsnOperands& o = p.o;
    uint32_t word = 0;
    // A lock prefix is written for any instruction, whereas the repeat words need a string code.
    // Form 0 is required as well, because F2 on a scalar SSE2 move with operands is part of its
    // opcode and no repetition.
    if (o.repPrefix == 0xF0) {
        word = kLock;
    } else if ((o.repPrefix == 0xF3 || o.repPrefix == 0xF2) && o.form == 0 && IsStringCode(o.code)) {
        // Only the comparing instructions look at the zero flag while repeating. F3 therefore
        // reads REPE on 0x4000004A but plain REP on 0x40000194.
        const bool compares = (o.code >= 0x4000004A && o.code <= 0x4000004C) || (o.code >= 0x40000286 && o.code <= 0x40000288);
        word = o.repPrefix == 0xF2 ? kRepNotEqual : compares ? kRepEqual : kRep;
    }
    if (word) p.Put(p.Name(word), " ");
}

// Plain layout: the operator, a blank, then the operands separated by commas. The form number
// alone says which operands there are, for instance 6 for two registers, 9 for register and
// immediate, 14 for two registers and an immediate.
bool FormatGeneric(Printer& p) {
    const int f = p.o.form;
    auto OP = [&] { return p.Op(); };
    switch (f) {
        case 0: p.Put(OP()); return true;
        case 1: p.Put(OP(), " ", p.R1()); return true;
        case 2: p.Put(OP(), " ", p.Mem(false)); return true;
        case 6: p.Put(OP(), " ", p.R1(), ",", p.R2()); return true;
        case 7: p.Put(OP(), " ", p.R1(), ","); p.Put(p.Mem(false)); return true;
        // Register slots do not count the memory operand: here the register is written second but
        // still sits in R1.
        case 8: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.R1()); return true;
        case 9: p.Put(OP(), " ", p.R1(), ",", p.I()); return true;
        case 10: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.I()); return true;
        case 14: p.Put(OP(), " ", p.R1(), ",", p.R2(), ",", p.I()); return true;
        case 15: p.Put(OP(), " ", p.R1(), ","); p.Put(p.Mem(false)); p.Put(",", p.I()); return true;
        case 16: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.R1(), ",", p.I()); return true;
        case 17: p.Put(OP(), " ", p.R1(), ",", p.I(), ",", p.I2()); return true;
        case 18: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.I(), ",", p.I2()); return true;
        case 19: p.Put(OP(), " ", p.R1(), ",", p.R2(), ",", p.R3()); return true;
        // In forms 19 to 21 the third operand is R3, even where memory has taken the place of
        // another register and R2 is unused.
        case 20: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.R1(), ",", p.R3()); return true;
        case 21: p.Put(OP(), " ", p.R1(), ","); p.Put(p.Mem(false)); p.Put(",", p.R3()); return true;
        case 22: p.Put(OP(), " ", p.R1(), ",", p.R2(), ",", p.I(), ",", p.I2()); return true;
        case 23: p.Put(OP(), " ", p.R1(), ","); p.Put(p.Mem(false)); p.Put(",", p.I(), ",", p.I2()); return true;
        case 24: p.Put(OP(), " ", p.Mem(false)); p.Put(",", p.R1(), ",", p.I(), ",", p.I2()); return true;
    }
    return true;  // forms without a generic text print nothing
}

// Multiply and divide with one operand: the implicit accumulator pair by size.
void FormatMulDiv(Printer& p, const char* op, bool product) {
    // `product` adds the accumulator as a factor, because the result pair is wider than what is
    // multiplied. A byte product reads "AX = AL * X". A division works on the pair itself, so a
    // dword division reads "EDX:EAX /= X". Forms other than one register or one memory operand
    // write nothing.
    const int f = p.o.form;
    if (f != 1 && f != 2) return;
    // The operand's own width selects the accumulator pair; for a register it is derived from the
    // class byte of its code.
    int size = f == 1 ? GetRegisterClassSize(GetRegisterClass(p.o.reg1)) : p.o.rm.memSize;
    auto X = [&] {
        if (f == 1) p.Put(p.R1());
        else p.Put(p.Mem(false));
    };
    switch (size) {
        case 1:
            if (product) p.Put(p.Name(XREG_AX), " = ", p.Name(XREG_AL), " ", op, " ");
            else p.Put(p.Name(XREG_AX), " ", op, " ");
            break;
        case 2:
            if (product) p.Put(p.Name(XREG_DX), ":", p.Name(XREG_AX), " = ", p.Name(XREG_AX), " ", op, " ");
            else p.Put(p.Name(XREG_DX), ":", p.Name(XREG_AX), " ", op, " ");
            break;
        case 4:
            if (product) p.Put(p.Name(XREG_EDX), ":", p.Name(XREG_EAX), " = ", p.Name(XREG_EAX), " ", op, " ");
            else p.Put(p.Name(XREG_EDX), ":", p.Name(XREG_EAX), " ", op, " ");
            break;
        // Without a known width no pair can be named, so only the operator and the operand are
        // written.
        default: p.Put(" ", op, " "); break;
    }
    X();
}

// Conditions are handled first, then the codes with a layout of their own, and the rest falls to
// FormatGeneric. Cases end with a return, so a listed code whose form has no branch prints nothing
// instead of taking the generic layout.
void FormatGeneral(Printer& p) {
    const uint32_t c = p.o.code;
    const int f = p.o.form;
    auto OP = [&] { return p.Op(); };
    auto M = [&] { return p.Mem(false); };

    uint32_t keyword = 0;
    switch (ConditionOf(c, keyword)) {
        case kCondJump:
            // The jump word is the name of 0x40000141, the unconditional jump, so a conditional
            // jump reads as a keyword, "? " and an ordinary jump.
            p.Put(p.Name(keyword), "? ", p.Name(0x40000141), " ", p.I());
            return;
        case kCondMove:
            p.Put(p.Name(keyword), "? ");
            if (f == 6) p.Put(p.R1(), " = ", p.R2());
            else if (f == 7) { p.Put(p.R1(), " = "); p.Put(M()); }
            return;
        case kCondSet:
            p.Put(p.Name(keyword), "? ");
            if (f == 1) p.Put(p.R1());
            else if (f == 2) p.Put(M());
            else return;
            p.Put(" ", p.Name(kKwAssignFlag), " 1");
            return;
        case kCondFpuMove:
            // The x87 moves work between two registers only, so no form is checked.
            p.Put(p.Name(keyword), "? ", p.R1(), " = ", p.R2());
            return;
        case kNotCond: break;
    }

    switch (c) {
        case 0x4000013E:  // JCXZ
        case 0x4000013F:  // JECXZ
            // These two codes follow directly after the conditional jump range, which ends at
            // 0x4000013D, and test a register instead of flags. The comparison is therefore
            // spelled out here.
            p.Put(p.Name(c == 0x4000013E ? XREG_CX : XREG_ECX), "==0? ", p.Name(0x40000141), " ", p.I());
            return;
        case 0x40000001: case 0x40000004: case 0x40000070: case 0x40000071:
            // The accumulator is implied by the instruction, so it is named here and not taken
            // from the operand slots.
            p.Put(p.Name(XREG_AL), " ", OP());
            return;
        case 0x40000002: case 0x40000003:
            p.Put(p.Name(XREG_AX), " ", OP());
            // Form 3 is the single immediate; without it the line ends after the operator.
            if (f == 3) p.Put(" ", p.I());
            return;
        case 0x40000005: case 0x40000006: case 0x40000007: case 0x40000049:
        case 0x40000220: case 0x40000285: case 0x40000318: case 0x40000373:
            // Two-operand arithmetic is written with the operator between the operands, so form 10
            // with 0x40000006 reads "[...] += 05".
            switch (f) {
                case 6: p.Put(p.R1(), " ", OP(), " ", p.R2()); break;
                case 7: p.Put(p.R1(), " ", OP(), " "); p.Put(M()); break;
                case 8: p.Put(M()); p.Put(" ", OP(), " ", p.R1()); break;
                case 9: p.Put(p.R1(), " ", OP(), " ", p.I()); break;
                case 10: p.Put(M()); p.Put(" ", OP(), " ", p.I()); break;
            }
            return;
        case 0x40000014: case 0x40000015: case 0x40000016: case 0x40000017:
        case 0x40000260: case 0x40000261: case 0x40000262: case 0x40000263:
        case 0x40000281: case 0x40000282: case 0x40000283: case 0x40000284:
        case 0x40000330:
            switch (f) {
                case 6: p.Put(p.R1(), " ", OP(), " ", p.R2()); break;
                case 8: p.Put(M()); p.Put(" ", OP(), " ", p.R1()); break;
                case 9: p.Put(p.R1(), " ", OP(), " ", p.I()); break;
                case 10: p.Put(M()); p.Put(" ", OP(), " ", p.I()); break;
            }
            return;
        case 0x40000008: case 0x4000004E: case 0x40000370:
            if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2());
            else if (f == 8) { p.Put(M()); p.Put(" ", OP(), " ", p.R1()); }
            return;
        case 0x40000011: case 0x40000012:
            // The second operand goes to the left of the operator and R1 to the right, the reverse
            // of the groups around it.
            if (f == 6) p.Put(p.R2(), " ", OP(), " ", p.R1());
            else if (f == 7) { p.Put(M()); p.Put(" ", OP(), " ", p.R1()); }
            return;
        case 0x40000371:
            if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2());
            else if (f == 7) { p.Put(p.R1(), " ", OP(), " "); p.Put(M()); }
            else if (f == 8) { p.Put(M()); p.Put(" ", OP(), " ", p.R1()); }
            return;
        case 0x40000192:
            switch (f) {
                case 6: p.Put(p.R1(), " = ", p.R2()); break;
                // Forms 12 and 13 read like 7 and 8. FormatGeneric has no text for them, so they
                // depend on these labels.
                case 7: case 12: p.Put(p.R1(), " = "); p.Put(M()); break;
                case 8: case 13: p.Put(M()); p.Put(" = ", p.R1()); break;
                case 9: p.Put(p.R1(), " = ", p.I()); break;
                case 10: p.Put(M()); p.Put(" = ", p.I()); break;
            }
            return;
        case 0x40000161: case 0x40000178:
            if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2());
            else if (f == 7) { p.Put(p.R1(), " ", OP(), " "); p.Put(M()); }
            return;
        case 0x40000010: case 0x40000167: case 0x40000193:
            p.Put(p.R1(), " ", OP(), " ");
            p.Put(M());
            return;
        case 0x40000102: case 0x40000221:
            if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2());
            else if (f == 9) p.Put(p.R1(), " ", OP(), " ", p.I());
            return;
        case 0x40000198: case 0x4000019A:
            // The operator is a word that follows the source and tells how it is widened, so the
            // line reads as an assignment with a suffix.
            if (f == 6) p.Put(p.R1(), " = ", p.R2(), " ", OP());
            else if (f == 7) { p.Put(p.R1(), " = "); p.Put(M()); p.Put(" ", OP()); }
            return;
        case 0x40000101:
            switch (f) {
                case 6: p.Put(p.R1(), " ", OP(), " ", p.R2()); break;
                case 7: p.Put(p.R1(), " ", OP(), " "); p.Put(M()); break;
                case 9: p.Put(p.R1(), " ", OP(), " ", p.I()); break;
                // With three operands the target is separate from the factors, so the line becomes
                // an assignment: R1 = R2, operator, immediate. Forms 1 and 2 have the implied
                // accumulator and go to FormatMulDiv.
                case 14: p.Put(p.R1(), " = ", p.R2(), " ", OP(), " ", p.I()); break;
                case 15: p.Put(p.R1(), " = "); p.Put(M()); p.Put(" ", OP(), " ", p.I()); break;
                case 1: case 2: FormatMulDiv(p, OP(), true); break;
            }
            return;
        // The star is passed directly because Op would give "*=" for this code, which does not fit
        // behind "AX = AL".
        case 0x4000019B: FormatMulDiv(p, "*", true); return;
        case 0x40000073: case 0x40000100: FormatMulDiv(p, OP(), false); return;
        case 0x40000072: case 0x40000103: case 0x40000210: case 0x40000212: case 0x40000350: case 0x40000351:
            if (f == 1) p.Put(p.R1(), " ", OP());
            else if (f == 2) { p.Put(M()); p.Put(" ", OP()); }
            return;
        case 0x40000013: p.Put(p.R1(), " ", OP()); return;
        case 0x4000010A: p.Put(M()); p.Put(" ", OP()); return;
        case 0x40000027: case 0x40000247: case 0x40000248: case 0x40000249: case 0x4000024A:
            p.Put(OP(), " ");
            p.Put(M());
            return;
        case 0x40000241:
            if (f == 1) p.Put(OP(), " ", p.R1());
            else if (f == 2) { p.Put(OP(), " "); p.Put(M()); }
            return;
        case 0x4000024B:
            if (f == 1) p.Put(OP(), " ", p.R1());
            else if (f == 2) { p.Put(OP(), " "); p.Put(M()); }
            else if (f == 3) p.Put(OP(), " ", p.I());
            // An immediate is form 3 here, but the near call and jump below carry their number
            // under form 5.
            return;
        case 0x40000211:
            if (f == 0) p.Put(OP());
            else if (f == 1) p.Put(OP(), " ", p.R1());
            else if (f == 2) { p.Put(OP(), " "); p.Put(M()); }
            return;
        case 0x40000020: case 0x40000141:
            if (f == 1) p.Put(OP(), " ", p.R1());
            else if (f == 2) { p.Put(OP(), " "); p.Put(M()); }
            else if (f == 5) p.Put(OP(), " ", p.I());
            return;
        case 0x40000021: case 0x40000142:
            if (f == 2) { p.Put(OP(), " "); p.Put(M()); }
            else if (f == 4) {
                // A far pointer is split over the record: the number before the colon is in imm,
                // the one after it in rm.disp.
                p.Put(OP(), " ", p.I(), ":");
                p.Put(FormatSignedHex(p.o.rm.disp.size, p.o.rm.disp.Get64()));
            }
            return;
        case 0x40000107: case 0x40000173: case 0x40000174: case 0x40000175: case 0x40000176: case 0x40000177:
            p.Put(OP(), " ", p.I());
            return;
        case 0x4000026D: case 0x4000026E:
            if (f == 0) p.Put(OP());
            else if (f == 3) p.Put(OP(), " ", p.I());
            return;
        case 0x40000080: p.Put(OP(), " ", p.I(), ",", p.I2()); return;
        // Only the word is written, even if the record holds operands. Some of these codes share a
        // word through OperatorNameCode: 0x40000243 prints the one of 0x40000242.
        case 0x40000090: case 0x40000108: case 0x40000109: case 0x4000010B: case 0x4000010C: case 0x40000168:
        case 0x40000169: case 0x4000016E: case 0x40000190: case 0x40000191: case 0x4000019C: case 0x40000240:
        case 0x40000242: case 0x40000243: case 0x40000244: case 0x40000245: case 0x4000024C: case 0x4000024D:
        case 0x4000024E: case 0x4000024F: case 0x40000264: case 0x40000265: case 0x40000266: case 0x40000267:
        case 0x4000026F: case 0x40000309: case 0x40000319: case 0x4000031A: case 0x4000031B: case 0x4000031C:
        case 0x4000031D: case 0x40000340: case 0x40000360: case 0x40000361: case 0x40000362: case 0x40000372:
        case 0x41000001:
            p.Put(OP());
            return;
        // The four conversions of the accumulator are written as assignments with the word of
        // 0x40000198, the same suffix the widening move uses. The doubled ones put the high
        // register first, as in "DX:AX = AX".
        case 0x40000022: p.Put(p.Name(XREG_AX), " = ", p.Name(XREG_AL), " ", p.Name(0x40000198)); return;
        case 0x40000023: p.Put(p.Name(XREG_EAX), " = ", p.Name(XREG_AX), " ", p.Name(0x40000198)); return;
        case 0x40000052:
            p.Put(p.Name(XREG_DX), ":", p.Name(XREG_AX), " = ", p.Name(XREG_AX), " ", p.Name(0x40000198));
            return;
        case 0x40000053:
            p.Put(p.Name(XREG_EDX), ":", p.Name(XREG_EAX), " = ", p.Name(XREG_EAX), " ", p.Name(0x40000198));
            return;
        case 0x40000051:
            p.Put(OP(), " ", p.Name(XREG_EAX), ":", p.Name(XREG_EBX), ":");
            p.Put(p.Name(XREG_ECX), ":", p.Name(XREG_EDX));
            return;
        // The implied 8-byte value is shown as a register pair; the operator word is the one of
        // 0x4000004E.
        case 0x4000004F: p.Put(p.Name(XREG_EDX), ":", p.Name(XREG_EAX), " ", OP(), " "); p.Put(M()); return;
        case 0x40000025: case 0x40000026: case 0x40000028:
        case 0x40000310: case 0x40000311: case 0x40000312: {
            // The clearing codes lie below 0x40000310 and the setting codes start there, so one
            // comparison picks the digit. 0x40000026 clears D and 0x40000311 sets it.
            const char* letter = (c == 0x40000025 || c == 0x40000310) ? "C" : (c == 0x40000026 || c == 0x40000311) ? "D" : "I";
            p.Put(p.Name(kKwFlags), " ", letter, " ", p.Name(kKwAssignFlag), c >= 0x40000310 ? " 1" : " 0");
            return;
        }
        case 0x4000002A: p.Put(p.Name(kKwFlags), " C~"); return;
        case 0x40000029: p.Put(p.Name(XREG_CR0), ".TS ", p.Name(kKwAssignFlag), " 0"); return;
        case 0x40000160: p.Put(p.Name(XREG_AH), " = ", p.Name(kKwFlags)); return;
        case 0x40000280: p.Put(p.Name(kKwFlags), " = ", p.Name(XREG_AH)); return;
        case 0x40000162: case 0x40000163: case 0x40000164: case 0x40000165: case 0x40000166: {
            // Indexed by the distance from 0x40000162, so the order must match the codes:
            // 0x40000164 gives entry 2, ES. The loaded pair then reads segment, colon, R1.
            static const uint32_t kSeg[5] = {XREG_DS, XREG_SS, XREG_ES, XREG_FS, XREG_GS};
            p.Put(p.Name(kSeg[c - 0x40000162]), ":", p.R1(), " = ");
            p.Put(M());
            return;
        }
        case 0x4000016A: p.Put(p.Name(0x1C000001), " = "); p.Put(M()); return;
        case 0x4000016B: p.Put(p.Name(0x1C000002), " = "); p.Put(M()); return;
        case 0x4000030A: p.Put(M()); p.Put(" = ", p.Name(0x1C000001)); return;
        case 0x4000030D: p.Put(M()); p.Put(" = ", p.Name(0x1C000002)); return;
        case 0x4000016C: case 0x4000016D: case 0x40000179: {
            // The store cases below pair their codes with the same three names, so loading and
            // storing a register read alike; the two choices must be kept in step.
            uint32_t sr = c == 0x4000016C ? 0x1C000003 : c == 0x4000016D ? 0x1C000005 : 0x1C000004;
            if (f == 1) p.Put(p.Name(sr), " = ", p.R1());
            else if (f == 2) { p.Put(p.Name(sr), " = "); p.Put(M()); }
            return;
        }
        case 0x4000030E: case 0x4000030F: case 0x40000317: {
            uint32_t sr = c == 0x4000030E ? 0x1C000003 : c == 0x4000030F ? 0x1C000005 : 0x1C000004;
            if (f == 1) p.Put(p.R1(), " = ", p.Name(sr));
            else if (f == 2) { p.Put(M()); p.Put(" = ", p.Name(sr)); }
            return;
        }
        case 0x4000030B:
            switch (f) {
                // The shift count is the immediate in forms 14 and 16 and the register R3 in forms
                // 19 and 20.
                case 14: p.Put(p.R1(), " ", OP(), " ", p.R2(), ",", p.I()); break;
                case 16: p.Put(M()); p.Put(" ", OP(), " ", p.R1(), ",", p.I()); break;
                case 19: p.Put(p.R1(), " ", OP(), " ", p.R2(), ",", p.R3()); break;
                case 20: p.Put(M()); p.Put(" ", OP(), " ", p.R1(), ",", p.R3()); break;
            }
            return;
        case 0x4000030C:
            switch (f) {
                // Mirrors the case above: the register that supplies the bits stands left of the
                // operator and the shifted operand right of it, followed by the count.
                case 14: p.Put(p.R2(), " ", OP(), " ", p.R1(), ",", p.I()); break;
                case 16: p.Put(p.R1(), " ", OP(), " "); p.Put(M()); p.Put(",", p.I()); break;
                case 19: p.Put(p.R2(), " ", OP(), " ", p.R1(), ",", p.R3()); break;
                case 20: p.Put(p.R1(), " ", OP(), " "); p.Put(M()); p.Put(",", p.R3()); break;
            }
            return;
        case 0x4000016F: case 0x40000170: case 0x40000171: {
            // Reads as a move into the accumulator, with the source string on the right.
            // 0x40000170 has size 2 and so uses AX.
            int size = StringSize(c, 0x4000016F);
            p.Put(p.Name(AccumulatorOf(size)), " ", p.Name(kKwStringMove), " ");
            PutString(p, size, true, true);
            return;
        }
        case 0x40000313: case 0x40000314: case 0x40000315: {
            int size = StringSize(c, 0x40000313);
            // The destination string is the target and stands on the left, with the accumulator
            // behind it.
            PutString(p, size, false, true);
            p.Put(" ", p.Name(kKwStringMove), " ", p.Name(AccumulatorOf(size)));
            return;
        }
        case 0x40000286: case 0x40000287: case 0x40000288: {
            int size = StringSize(c, 0x40000286);
            // The three sizes give the same operator word, so the width shows only in the
            // accumulator and the size word.
            p.Put(p.Name(AccumulatorOf(size)), " ", OP(), " ");
            PutString(p, size, false, true);
            return;
        }
        case 0x40000194: case 0x40000195: case 0x40000196:
        case 0x4000004A: case 0x4000004B: case 0x4000004C: {
            // The scalar SSE2 MOVSD and CMPSD share these codes; with operands
            // they print by their form.
            if (f != 0) {
                FormatGeneric(p);
                return;
            }
            bool move = c >= 0x40000194;
            int size = StringSize(c, move ? 0x40000194 : 0x4000004A);
            // The destination is never given the override, since it applies to the source string
            // alone; the second call passes it on.
            PutString(p, size, false, false);
            p.Put(" ", p.Name(move ? kKwStringMove : kKwStringCmp), " ");
            PutString(p, size, true, true);
            return;
        }
        case 0x40000104: case 0x40000105: case 0x40000106: {
            int size = StringSize(c, 0x40000104);
            PutString(p, size, false, true);
            // The port is always DX for these codes, so it is written as a fixed name.
            p.Put(" ", p.Name(kKwStringIn), " ", p.Name(XREG_DX));
            return;
        }
        case 0x40000222: case 0x40000223: case 0x40000224: {
            int size = StringSize(c, 0x40000222);
            PutString(p, size, true, true);
            p.Put(" ", p.Name(kKwStringOut), " ", p.Name(XREG_DX));
            return;
        }
        // 64-bit-only codes print nothing.
        case 0x4000004D: case 0x40000050: case 0x40000054: case 0x4000010D: case 0x40000172: case 0x40000197:
        case 0x40000199: case 0x40000246: case 0x40000250: case 0x40000289: case 0x40000316:
            return;
    }
    // Any code without a layout above ends up here, with its operator in front of the operands.
    FormatGeneric(p);
}

}  // namespace

FormatResult FormatInstruction(Text& line, const CInsnOperands& ops, const CZASMInterCodeArrayDB& names) {
    // The text is composed in place; a failed lookup takes it back, so that
    // the caller's line stays as it was. The instruction's own text has at
    // most 1023 bytes, and a cut at that bound is not the line's.
    const Text::Mark mark = line.GetMark();
    const size_t capacity = line.Capacity();
    // The tighter bound is set only if it fits into the line's own capacity; with fewer than 1024
    // bytes left, the line's own bound applies. The 1024 include the terminator, so a line already
    // 20 bytes long is limited to 1044.
    const bool ownBound = capacity != 0 && mark.length + 1024 <= capacity;
    if (ownBound) line.SetCapacity(mark.length + 1024);
    Printer p(line, ops, names);
    // Every instruction needs its own name, also where an operator stands
    // for it.
    p.Name(ops.code);
    PutPrefixWord(p);
    // A missing instruction name or prefix word skips the body altogether. FormatGeneral runs only
    // when FormatX87 reports that it has not handled the code.
    if (p.result.ok && !FormatX87(p)) FormatGeneral(p);
    // Has to happen on success and on failure alike, so it stands before the test; otherwise the
    // caller's line would keep the tighter bound.
    if (ownBound) line.SetCapacity(capacity);
    // On failure the mark brings back the old text. On success the new length stays and only the
    // truncation state from before the instruction returns.
    if (!p.result.ok)
        line.Restore(mark);
    else if (ownBound)
        line.Restore(Text::Mark{line.Length(), mark.truncated});
    return p.result;
}

}  // namespace dzasm
