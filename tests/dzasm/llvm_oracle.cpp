/*
 * Puts LLVM's disassembly of an instruction and our decoded record into the same Operand shape and
 * reports the first difference. Disassemble asks LLVM's C API for the Intel text of one
 * instruction and cuts it into a mnemonic and operands, which ParseOperand reads. OurOperands
 * builds the matching list from a CInsnOperands record, choosing the fields by its form number.
 * CompareOperands then evens out the known differences in spelling on copies of both lists and
 * compares pair by pair. Disassemble hands the context made by the constructor straight to LLVM,
 * so check Available() first.
 */
#ifdef DZASM_HAVE_LLVM
#include "llvm_oracle.h"

#include <llvm-c/Disassembler.h>
#include <llvm-c/Target.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dztest {

std::string Operand::Str() const {
    char buf[160];
    switch (kind) {
        case kReg: return reg;
        case kImm: std::snprintf(buf, sizeof buf, "#%llX", (unsigned long long)imm); return buf;
        case kMem:
            std::snprintf(buf, sizeof buf, "%s:[%s+%s*%d+%X]", seg.c_str(), base.c_str(), index.c_str(), scale, disp);
            return buf;
    }
    return "";
}

// The target info, MC layer and disassembler have to be registered before LLVMCreateDisasm looks
// up the triple. It returns null when it finds no matching disassembler, and Available() then
// reports false.
LlvmOracle::LlvmOracle() {
    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86TargetMC();
    LLVMInitializeX86Disassembler();
    m_ctx = LLVMCreateDisasm("i386-unknown-unknown", nullptr, 0, nullptr, nullptr);
    // This variant makes the X86 printer write Intel syntax instead of AT&T. ParseOperand depends
    // on it for the square brackets, and CompareOperands for the destination-first order.
    if (m_ctx) LLVMSetDisasmOptions(static_cast<LLVMDisasmContextRef>(m_ctx), LLVMDisassembler_Option_AsmPrinterVariant);
}

LlvmOracle::~LlvmOracle() {
    if (m_ctx) LLVMDisasmDispose(static_cast<LLVMDisasmContextRef>(m_ctx));
}

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Takes decimal or 0x text with an optional minus sign; "-8" gives 0xFFFFFFFFFFFFFFF8. On false, v
// is left untouched.
bool ParseNumber(const std::string& s, uint64_t& v) {
    if (s.empty()) return false;
    const char* p = s.c_str();
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end;
    unsigned long long x = std::strtoull(p, &end, 0);
    if (*end) return false;
    v = neg ? static_cast<uint64_t>(-static_cast<int64_t>(x)) : x;
    return true;
}

// Brackets make a memory operand, a complete number an immediate, and the rest counts as a
// register. "dword ptr fs:[eax + 4*ebx - 8]" gives seg fs, base eax, index ebx, scale 4 and disp
// 0xFFFFFFF8.
Operand ParseOperand(std::string s) {
    Operand o;
    s = Trim(s);
    size_t lb = s.find('[');
    if (lb != std::string::npos) {
        o.kind = Operand::kMem;
        std::string pre = s.substr(0, lb);
        size_t colon = pre.rfind(':');
        if (colon != std::string::npos) {
            // Searching back from the colon for a blank drops the size words: in "dword ptr fs:"
            // the blank is at 9 and the colon at 12, which leaves the two characters "fs".
            size_t sp = pre.rfind(' ', colon);
            o.seg = pre.substr(sp == std::string::npos ? 0 : sp + 1, colon - (sp == std::string::npos ? 0 : sp + 1));
        }
        std::string inner = s.substr(lb + 1, s.find(']') - lb - 1);
        // Terms joined by " + " and " - ".
        uint64_t disp = 0;
        size_t i = 0;
        int sign = 1;
        while (i < inner.size()) {
            size_t j = i;
            while (j < inner.size() && !(inner[j] == ' ' && j + 2 < inner.size() && (inner[j + 1] == '+' || inner[j + 1] == '-') && inner[j + 2] == ' ')) ++j;
            std::string term = inner.substr(i, j - i);
            uint64_t v;
            size_t star = term.find('*');
            if (star != std::string::npos) {
                o.scale = std::atoi(term.substr(0, star).c_str());
                o.index = term.substr(star + 1);
            } else if (ParseNumber(term, v)) {
                disp += sign > 0 ? v : static_cast<uint64_t>(-static_cast<int64_t>(v));
            } else if (o.base.empty()) {
                o.base = term;
            } else {
                o.index = term;
            }
            // The sign found here belongs to the next term. Adding 3 then steps over blank, sign
            // and blank; after the last term it runs past the end and stops the loop.
            if (j < inner.size()) sign = inner[j + 1] == '+' ? 1 : -1;
            i = j + 3;
        }
        o.disp = static_cast<uint32_t>(disp);
        return o;
    }
    uint64_t v;
    if (ParseNumber(s, v)) {
        o.kind = Operand::kImm;
        o.imm = v;
        return o;
    }
    o.kind = Operand::kReg;
    o.reg = s == "st" ? "st(0)" : s;
    return o;
}

}  // namespace

LlvmResult LlvmOracle::Disassemble(const uint8_t* bytes, size_t size, uint64_t pc) {
    LlvmResult r;
    char out[256];
    out[0] = '\0';
    r.length = LLVMDisasmInstruction(static_cast<LLVMDisasmContextRef>(m_ctx), const_cast<uint8_t*>(bytes), size, pc,
                                     out, sizeof out);
    if (!r.length) return r;
    r.text = out;
    std::string t = Trim(out);
    // Prefix words (lock, rep ...) stand before the mnemonic.
    size_t tab = t.find('\t');
    std::string head = tab == std::string::npos ? t : t.substr(0, tab);
    std::string rest = tab == std::string::npos ? "" : t.substr(tab + 1);
    // Peels prefixes off until the head is the real mnemonic. A prefix with nothing after it stays
    // as the mnemonic, and ExplainDisagreement relies on that to recognise a lone LOCK.
    while (!rest.empty() && (head == "lock" || head == "rep" || head == "repne" || head == "repe" || head == "data16" || head == "addr16")) {
        rest = Trim(rest);
        tab = rest.find('\t');
        head = tab == std::string::npos ? rest : rest.substr(0, tab);
        rest = tab == std::string::npos ? "" : rest.substr(tab + 1);
    }
    r.mnemonic = head;
    int depth = 0;
    std::string cur;
    for (char c : rest) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0) {
            r.ops.push_back(ParseOperand(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!Trim(cur).empty()) r.ops.push_back(ParseOperand(cur));
    return r;
}

namespace {

// The top byte of a register code selects the class and the low three bits the number, so
// 0x12000003 is "ebx". Code 0 and unknown classes give "?", a name LLVM's text will not match, so
// such an operand shows up as a difference.
std::string RegName(uint32_t code) {
    static const char* const k8[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
    static const char* const k16[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
    static const char* const k32[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
    static const char* const kSeg[8] = {"es", "cs", "ss", "ds", "fs", "gs", "?", "?"};
    if (code == 0) return "?";
    int hw = code & 7;
    char buf[16];
    switch (code >> 24) {
        case 0x10: return k8[hw];
        case 0x11: return k16[hw];
        case 0x12: return k32[hw];
        case 0x14: std::snprintf(buf, sizeof buf, "cr%d", hw); return buf;
        case 0x16: std::snprintf(buf, sizeof buf, "dr%d", hw); return buf;
        case 0x17: std::snprintf(buf, sizeof buf, "st(%d)", hw); return buf;
        case 0x18: std::snprintf(buf, sizeof buf, "mm%d", hw); return buf;
        case 0x19: std::snprintf(buf, sizeof buf, "xmm%d", hw); return buf;
        case 0x1A: return kSeg[hw];
    }
    return "?";
}

Operand Reg(uint32_t code) {
    Operand o;
    o.kind = Operand::kReg;
    o.reg = RegName(code);
    return o;
}

Operand Imm(const CImmValue& v) {
    Operand o;
    o.kind = Operand::kImm;
    o.imm = v.Get64();
    o.immSize = v.size;
    return o;
}

// Widens by the encoded size: F8 in one byte becomes 0xFFFFFFF8. Other sizes, 0 among them, keep
// the low 32 bits as they are.
uint32_t SignExtend(int size, uint64_t raw) {
    if (size == 1) return static_cast<uint32_t>(static_cast<int8_t>(raw));
    if (size == 2) return static_cast<uint32_t>(static_cast<int16_t>(raw));
    return static_cast<uint32_t>(raw);
}

Operand Mem(const CRmOperand& rm) {
    Operand o;
    o.kind = Operand::kMem;
    if (rm.segment) o.seg = RegName(rm.segment);
    uint32_t disp = SignExtend(rm.disp.size, rm.disp.Get64());
    switch (rm.rmCode) {
        case ADDR16_BX_SI: o.base = "bx"; o.index = "si"; break;
        case ADDR16_BX_DI: o.base = "bx"; o.index = "di"; break;
        case ADDR16_BP_SI: o.base = "bp"; o.index = "si"; break;
        case ADDR16_BP_DI: o.base = "bp"; o.index = "di"; break;
        case ADDR16_SI: o.base = "si"; break;
        case ADDR16_DI: o.base = "di"; break;
        case ADDR16_BX: o.base = "bx"; break;
        case ADDR16_BP: o.base = "bp"; break;
        // Sign extension may fill the upper half here, 8000 becoming FFFF8000; abs16 tells
        // SameOperand to compare the low 16 bits alone.
        case ADDR16_ABS: disp = SignExtend(2, rm.disp.Get64()); o.abs16 = true; break;
        case ADDR32_ABS: disp = static_cast<uint32_t>(rm.disp.Get64()); break;
        case ADDR32_SIB:
            if (rm.base) o.base = RegName(rm.base);
            // ESP cannot be an index in a SIB byte; that encoding means no index, as in 8B 04 24
            // for [esp].
            if (rm.index != XREG_ESP) {
                o.index = RegName(rm.index);
                o.scale = rm.scale;
            }
            break;
        default: o.base = RegName((rm.rmCode & 7) | 0x12000000); break;
    }
    // Relies on the low three bits of these codes being the register number, and on the ADDR16
    // codes lying below ADDR32_EAX, since a 16-bit base would be overwritten here. SIB is left out
    // because its base comes from the SIB byte.
    if (rm.rmCode >= ADDR32_EAX && rm.rmCode != ADDR32_SIB && rm.rmCode != ADDR32_ABS) {
        static const char* const k32[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
        o.base = k32[rm.rmCode & 7];
    }
    o.disp = disp;
    return o;
}

}  // namespace

// The form number decides which fields count and in what order: form 7 is register then memory,
// form 8 the reverse. R1 to R3 are built up front even from code 0, which does no harm because a
// form picks just the ones it names. A form without a case gives an empty list.
std::vector<Operand> OurOperands(const CInsnOperands& o) {
    std::vector<Operand> v;
    Operand R1 = Reg(o.reg1), R2 = Reg(o.reg2), R3 = Reg(o.GetReg3());
    switch (o.form) {
        case 0: break;
        case 1: v = {R1}; break;
        case 2: v = {Mem(o.rm)}; break;
        case 3: v = {Imm(o.imm)}; break;
        case 4: {
            // A far pointer keeps its offset in rm.disp and its selector in imm; the selector
            // comes first in the text.
            Operand off;
            off.kind = Operand::kImm;
            off.imm = o.rm.disp.Get64();
            off.immSize = o.rm.disp.size;
            v = {Imm(o.imm), off};
            break;
        }
        case 5: v = {Imm(o.imm)}; break;
        case 6: v = {R1, R2}; break;
        case 7: case 12: v = {R1, Mem(o.rm)}; break;
        case 8: case 13: v = {Mem(o.rm), R1}; break;
        case 9: v = {R1, Imm(o.imm)}; break;
        case 10: v = {Mem(o.rm), Imm(o.imm)}; break;
        case 11: v = {Imm(o.imm), Imm(o.imm2)}; break;
        case 14: v = {R1, R2, Imm(o.imm)}; break;
        case 15: v = {R1, Mem(o.rm), Imm(o.imm)}; break;
        case 16: v = {Mem(o.rm), R1, Imm(o.imm)}; break;
        case 17: v = {R1, Imm(o.imm), Imm(o.imm2)}; break;
        case 19: v = {R1, R2, R3}; break;
        case 20: v = {Mem(o.rm), R1, R3}; break;
        case 21: v = {R1, Mem(o.rm), R3}; break;
        case 22: v = {R1, R2, Imm(o.imm), Imm(o.imm2)}; break;
    }
    return v;
}

namespace {

// One spelling of an address: LLVM's "eiz" is no index, and an index with
// scale 1 and no base is the same address as that register as base.
Operand CanonicalMemory(Operand m) {
    if (m.base == "eiz") m.base.clear();
    if (m.index == "eiz") {
        m.index.clear();
        m.scale = 1;
    }
    if (m.index.empty()) m.scale = 1;
    if (m.base.empty() && !m.index.empty() && m.scale == 1) {
        m.base = m.index;
        m.index.clear();
    }
    return m;
}

// Our operand has to come first: immSize and abs16, which control how wide the comparison is, are
// filled in on our side alone.
bool SameOperand(const Operand& a0, const Operand& l0) {
    Operand a = a0.kind == Operand::kMem ? CanonicalMemory(a0) : a0;
    Operand l = l0.kind == Operand::kMem ? CanonicalMemory(l0) : l0;
    if (a.kind != l.kind) return false;
    switch (a.kind) {
        case Operand::kReg: return a.reg == l.reg;
        case Operand::kImm: {
            // Our raw FE of size 1 equals LLVM's -2 under the mask 0xFF. Size 0 and sizes from 8
            // up take the full mask, because a shift by 64 bits would be undefined.
            uint64_t mask = a.immSize >= 8 || a.immSize == 0 ? ~0ull : (1ull << (8 * a.immSize)) - 1;
            return (a.imm & mask) == (l.imm & mask);
        }
        case Operand::kMem: {
            std::string ls = l.seg;
            return a.seg == ls && a.base == l.base && a.index == l.index &&
                   (a.index.empty() || a.scale == l.scale) &&
                   (a.abs16 ? (a.disp & 0xFFFF) == (l.disp & 0xFFFF) : a.disp == l.disp);
        }
    }
    return false;
}

// Some of these codes are shared with scalar SSE instructions, 0x40000196 with F2 0F 10 for one,
// so the caller also requires form 0.
bool IsStringCode(uint32_t c) {
    return (c >= 0x40000194 && c <= 0x40000196) || (c >= 0x4000004A && c <= 0x4000004C) ||
           (c >= 0x4000016F && c <= 0x40000171) || (c >= 0x40000313 && c <= 0x40000315) ||
           (c >= 0x40000286 && c <= 0x40000288) || (c >= 0x40000104 && c <= 0x40000106) ||
           (c >= 0x40000222 && c <= 0x40000224) || c == 0x40000372;
}

}  // namespace

// The adjustments must come before the count check, since several remove an operand from one side.
// Each is tied to an opcode, code or mnemonic to keep it from covering differences in other
// instructions.
std::string CompareOperands(const std::vector<uint8_t>& bytes, const Decoded& ours, const LlvmResult& llvm) {
    std::vector<Operand> a = OurOperands(ours.ops);
    std::vector<Operand> l = llvm.ops;
    const CInsnOperands& o = ours.ops;
    const uint8_t op0 = ours.enc.opcode[0];
    // LLVM leaves out the count 1 of the D0/D1 shifts.
    if ((op0 == 0xD0 || op0 == 0xD1) && ours.enc.opcodeLength == 1 && l.size() + 1 == a.size()) a.pop_back();
    // String instructions: LLVM spells out the implicit memory operands.
    if (o.form == 0 && IsStringCode(o.code)) l.clear();
    // INT3: LLVM prints no operand.
    if (op0 == 0xCC && ours.enc.opcodeLength == 1) a.clear();
    // IMUL's short form keeps the register once.
    if (o.code == 0x40000101 && o.form == 9 && l.size() == 3 && l[0].kind == Operand::kReg && l[1].reg == l[0].reg)
        l.erase(l.begin() + 1);
    // XCHG is symmetric: LLVM puts the accumulator or the ModRM.reg register first.
    if (o.code == 0x40000371 && a.size() == 2 && l.size() == 2 && !SameOperand(a[0], l[0])) std::swap(l[0], l[1]);
    // CMPPS and kin: LLVM folds a predicate below 8 into the mnemonic.
    if (llvm.mnemonic.compare(0, 3, "cmp") == 0 && a.size() == l.size() + 1 && !a.empty() &&
        a.back().kind == Operand::kImm && (a.back().imm & 0xFF) < 8)
        a.pop_back();
    // OUT: our accumulator stands first.
    if (o.code == 0x40000221 && l.size() == 2) std::swap(l[0], l[1]);
    // x87 forms without operands: LLVM names ST(1) and ST(0).
    if ((o.code >> 16) == 0x4100 && o.form == 0) {
        // LLVM's list is dropped just when it names nothing but st(0) and st(1); another register
        // or a memory operand stays and ends as a count mismatch.
        bool onlyStack = true;
        for (const auto& x : l) onlyStack = onlyStack && x.kind == Operand::kReg && (x.reg == "st(0)" || x.reg == "st(1)");
        if (onlyStack) l.clear();
    }
    // LLVM adds the implicit XMM0 of the blend instructions and the implicit
    // registers of a few system instructions; both spell them the same way.
    if (a.size() != l.size()) {
        std::string s = "operand count " + std::to_string(a.size()) + " vs " + std::to_string(l.size());
        return s;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameOperand(a[i], l[i])) return "operand " + std::to_string(i) + ": " + a[i].Str() + " vs " + l[i].Str();
    (void)bytes;
    return "";
}

}  // namespace dztest
#endif
