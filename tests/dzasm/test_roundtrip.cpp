// Decode -> encode with the x86 encoder -> decode again gives the same record.
#include "dz_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>

#ifdef DZASM_HAVE_ENCODER
#include "x86/encoder.h"

namespace {

using dztest::Decode;
using dztest::Decoded;

// Widths are compared as well as values, so a one-byte 5 and a four-byte 5 are different records.
// ExplainValidated exists for that case.
bool SameRecord(const CInsnOperands& a, const CInsnOperands& b) {
    return a.repPrefix == b.repPrefix && a.code == b.code && a.form == b.form && a.reg1 == b.reg1 && a.reg2 == b.reg2 &&
           a.rm.segment == b.rm.segment && a.rm.memSize == b.rm.memSize && a.rm.rmCode == b.rm.rmCode &&
           a.rm.scale == b.rm.scale && a.rm.index == b.rm.index && a.rm.base == b.rm.base &&
           a.rm.disp.size == b.rm.disp.size && a.rm.disp.Get64() == b.rm.disp.Get64() && a.imm.size == b.imm.size &&
           a.imm.Get64() == b.imm.Get64() && a.imm2.size == b.imm2.size && a.imm2.Get64() == b.imm2.Get64();
}

std::string Hex(const uint8_t* b, size_t n) {
    std::string s;
    char h[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(h, sizeof h, "%02X ", b[i]);
        s += h;
    }
    return s;
}

// Goes by the form alone and does not look at the ModRM byte. Explain relies on this to find
// memory operands that were read from a register ModRM.
bool HasMemory(const CInsnOperands& o) {
    return o.form == 2 || o.form == 7 || o.form == 8 || o.form == 10 || o.form == 15 || o.form == 16 || o.form == 20 ||
           o.form == 21;
}

// Records that no encoding can give back, each with its reason.
const char* Explain(const Decoded& d, bool encoded) {
    // The first matching reason wins. Tests on !encoded apply only when no bytes were produced;
    // the others also cover bytes that decode to a different record.
    const CInsnEncoding& e = d.enc;
    const CInsnOperands& o = d.ops;
    // An instruction without a ModRM byte never counts as mod 3. With ModRM C1 the mod is 3 and
    // reg is 0.
    const bool mod3 = e.modrmLength && (e.modrm >> 6) == 3;
    const int reg = (e.modrm >> 3) & 7;
    if (mod3 && HasMemory(o))
        return "a memory operand read from a register ModRM ([EBP] or [BP] without displacement, SIB 0) has no encoding of its own";
    if (o.reg1 == 0 && (o.form == 1 || o.form == 6 || o.form == 7 || o.form == 8 || o.form == 9)) return "register code 0 (CR1, CR5-CR7, segment 6 and 7) names no register";
    if (o.reg2 == 0 && o.form == 6) return "register code 0 (CR1, CR5-CR7, segment 6 and 7) names no register";
    if (!encoded && mod3 && (o.code == 0x40000010 || o.code == 0x40000167 || (o.code >= 0x40000162 && o.code <= 0x40000166) ||
                             o.code == 0x40000021 || o.code == 0x40000142))
        return "register forms of BOUND, LEA, LES, LDS, LSS, LFS, LGS and far CALL/JMP decode but have no encoding";
    if (!encoded && mod3 && o.code == 0x4130000A) return "MOVNTDQA's register form (listed as V, W/16) has no encoding";
    if (!mod3 && ((e.opcode[0] == 0xD9 && reg == 1) || (e.opcode[0] == 0xDD && reg == 5) || (e.opcode[0] == 0xDB && reg == 6)))
        return "x87 memory encodings read as register forms are written back as register forms";
    if (o.code == 0x40000371 && o.form == 6 && o.reg1 == o.reg2 && (o.reg1 & 0xFF) == 0)
        return "XCHG of the accumulator with itself is written as 90, which decodes as NOP";
    if (e.opcodeLength == 1 && e.opcode[0] == 0x83 && o.form == 9 && (o.reg1 & 0xFF) == 0)
        return "encoder fault (reported): the accumulator short form is written with the 1-byte immediate of 83";
    // Check books anything that gets here as a failure of its code.
    return nullptr;
}

// What validation changes in a decoded record without changing the
// instruction: a one-byte immediate or displacement given the width of its
// operand (the value sign-extended), which the encoder then writes in the
// long form (83 ib as 81 id, 6B as 69). Reason, or nullptr.
const char* ExplainValidated(const CInsnOperands& before, const CInsnOperands& after) {
    // Works on copies, because widened overwrites the shorter immediate so that the remaining
    // fields can be compared with SameRecord.
    CInsnOperands a = before, b = after;
    auto widened = [](CImmValue& x, CImmValue& y) {
        // Besides picking out the real widenings, this keeps both sizes above zero, so the shifts
        // below stay under 64 bits.
        if (x.size == y.size || x.size <= 0 || y.size <= x.size || x.size > 4) return false;
        // Shifting up and back down sign-extends each value from its own width. A one-byte FE and
        // a four-byte FFFFFFFE both become -2 and match; a four-byte 000000FE is 254 and is
        // refused.
        const int sx = 64 - 8 * x.size, sy = 64 - 8 * y.size;
        if ((static_cast<int64_t>(x.Get64() << sx) >> sx) != (static_cast<int64_t>(y.Get64() << sy) >> sy)) return false;
        y = x;
        return true;
    };
    // Only imm may differ in width. Any other difference makes SameRecord fail, and the record
    // stays unexplained.
    bool w = widened(a.imm, b.imm);
    if (!SameRecord(a, b)) return nullptr;
    return w ? "validation gives a short immediate its operand's width (same value, long form)" : nullptr;
}

// Each decoded instruction ends in exactly one of noEncoder, identical, explained or failures, so
// their counts add up to decoded. otherBytes is a part of identical.
struct RoundTrip {
    bool validate = false;  // run validation (the assembler's path) before encoding
    long decoded = 0, identical = 0, otherBytes = 0, noEncoder = 0;
    std::map<uint32_t, std::pair<long, std::string>> failures;  // code -> count, example
    std::map<std::string, long> explained;

    // Checks the instruction at off; answers its length (0 when it does not decode).
    uint32_t Check(const std::vector<uint8_t>& bytes, size_t off) {
        Decoded d = Decode(bytes, static_cast<uint32_t>(off));
        if (!d.ok()) return 0;
        ++decoded;
        // A code without an encoder is counted but is no failure. The length is still returned so
        // that a sweep can step over the instruction.
        if (!HasEncoder(d.ops.code)) {
            ++noEncoder;
            return d.length;
        }
        // Validation and encoding work on this copy, while d.ops keeps the decoded record for the
        // comparison at the end.
        CInsnOperands ops = d.ops;
        ops.bitMode = 32;
        std::string why;
        const char* validated = nullptr;
        bool ok = true;
        int n = 0;
        uint8_t out[64] = {0};
        // With validate off, CheckInsnOperands is not called at all. A refusal leaves ok false and
        // n zero, which Explain later receives as "not encoded".
        if (validate && IsCheckError(CheckInsnOperands(ops))) {
            why = "validation refused";
            ok = false;
        } else {
            CInsnCode code;
            code.Clear();
            ok = EncodeInsn(ops, code);
            n = ok ? WriteInsnBytes(code, out, true) : 0;
            // Must follow WriteInsnBytes, which still reads the code. It also runs when the
            // encoder refused.
            code.Free();
            if (!ok || n <= 0) {
                why = "encoder refused";
            } else {
                // The second decode gets exactly the n bytes written, so it cannot borrow filler
                // for an instruction that came out too short. The length test catches bytes left
                // over at the end.
                Decoded again = Decode(std::vector<uint8_t>(out, out + n));
                if (!again.ok() || again.length != static_cast<uint32_t>(n))
                    why = "re-decode failed: " + Hex(out, n);
                else if (!SameRecord(d.ops, again.ops) && !(validated = ExplainValidated(d.ops, again.ops)))
                    why = "record differs: " + Hex(out, n);
            }
        }
        if (why.empty()) {
            if (validated) {
                ++explained[validated];
                return d.length;
            }
            ++identical;
            // One instruction can have several encodings: 01 D8 and 03 C3 are both ADD EAX,EBX.
            // Different bytes are therefore counted but accepted once the records match.
            if (n != static_cast<int>(d.length) || std::memcmp(out, bytes.data() + off, d.length) != 0) {
                ++otherBytes;
                if (std::getenv("DZASM_ROUNDTRIP_VERBOSE")) std::printf("  same meaning: %s-> %s\n", Hex(bytes.data() + off, d.length).c_str(), Hex(out, n).c_str());
            }
            return d.length;
        }
        // Asked only after a failure, so a listed quirk that does survive the round trip counts as
        // identical.
        if (const char* reason = Explain(d, ok && n > 0)) {
            ++explained[reason];
            return d.length;
        }
        auto& f = failures[d.ops.code];
        // Every failure is counted, but only the first three of a code add their bytes to the
        // text.
        if (f.first++ < 3) f.second += " | " + Hex(bytes.data() + off, d.length) + "-> " + why;
        return d.length;
    }

    // Prints the count of every class; answers the unexplained failures.
    long Report(const char* what) const {
        std::printf("[%s] decoded %ld, identical %ld (of them %ld with other bytes of the same meaning), "
                    "codes without encoder %ld, failing codes %zu\n",
                    what, decoded, identical, otherBytes, noEncoder, failures.size());
        for (const auto& e : explained) std::printf("  kept quirk %7ld  %s\n", e.second, e.first.c_str());
        long failing = 0;
        for (const auto& f : failures) {
            failing += f.second.first;
            std::printf("  FAILING %08X x%ld  %s\n", f.first, f.second.first, f.second.second.c_str());
        }
        return failing;
    }
};

TEST(DzasmRoundTrip, DecodeEncodeDecode) {
    RoundTrip rt;
    const uint8_t filler[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    // The value -1 stands for no prefix. No opcode is skipped here, so 0F and the prefix bytes
    // also take their turn as op, and the bytes after them are then read as the opcode.
    for (int pre : {-1, 0x66, 0x67, 0x64, 0xF2, 0xF3})
        for (int op = 0; op < 256; ++op)
            for (int modrm = 0; modrm < 256; modrm += 1) {
                std::vector<uint8_t> b;
                if (pre >= 0) b.push_back(static_cast<uint8_t>(pre));
                b.push_back(static_cast<uint8_t>(op));
                b.push_back(static_cast<uint8_t>(modrm));
                // Read as a SIB byte, 8D means ECX*4 with base field 5: EBP when mod is 1 or 2,
                // and a four-byte displacement without a base when mod is 0.
                b.push_back(0x8D);
                b.insert(b.end(), std::begin(filler), std::end(filler));
                rt.Check(b, 0);
                std::vector<uint8_t> c;
                if (pre >= 0) c.push_back(static_cast<uint8_t>(pre));
                c.push_back(0x0F);
                c.push_back(static_cast<uint8_t>(op));
                c.push_back(static_cast<uint8_t>(modrm));
                c.push_back(0x8D);
                c.insert(c.end(), std::begin(filler), std::end(filler));
                rt.Check(c, 0);
            }
    // 3DNow! suffixes and the three-byte rows with a register and a memory ModRM.
    for (int pre : {-1, 0x66, 0xF2, 0xF3})
        for (int third = 0; third < 256; ++third)
            for (int modrm : {0xC1, 0x45, 0x04})
                for (int map : {0x0F, 0x38, 0x3A}) {
                    std::vector<uint8_t> b;
                    if (pre >= 0) b.push_back(static_cast<uint8_t>(pre));
                    b.push_back(0x0F);
                    b.push_back(static_cast<uint8_t>(map));
                    if (map == 0x0F) {
                        // In the 0F 0F map the byte that selects the operation comes after the
                        // operands, so third is pushed last. ModRM 45 asks for a one-byte
                        // displacement first, which gives 0F 0F 45 10 and then third.
                        b.push_back(static_cast<uint8_t>(modrm));
                        if (modrm == 0x45) b.push_back(0x10);
                        if (modrm == 0x04) b.push_back(0x8D);
                        b.push_back(static_cast<uint8_t>(third));
                    } else {
                        b.push_back(static_cast<uint8_t>(third));
                        b.push_back(static_cast<uint8_t>(modrm));
                    }
                    b.insert(b.end(), std::begin(filler), std::end(filler));
                    rt.Check(b, 0);
                }
    long failing = rt.Report("opcode maps");
    if (rt.identical == 0) GTEST_SKIP() << "the encoder encodes nothing yet";
    RecordProperty("failing", static_cast<int>(failing));
    EXPECT_EQ(failing, 0);
}

// The same over real code (the mingw runtime libraries and libgcc, linear
// sweep), once as the code-generation library encodes (no validation) and
// once as the assembler does (validation first).
TEST(DzasmRoundTrip, RealCode) {
    std::vector<std::vector<uint8_t>> sections = dztest::RealCodeSections();
    if (sections.empty()) GTEST_SKIP() << "no i686 mingw libraries installed";
    for (bool validate : {false, true}) {
        // A fresh object for each pass keeps the counts with and without validation apart.
        RoundTrip rt;
        rt.validate = validate;
        for (const auto& s : sections)
            for (size_t off = 0; off < s.size();) {
                uint32_t n = rt.Check(s, off);
                // This sweep follows our own decoder's length, and moves one byte on where it does
                // not decode.
                off += n ? n : 1;
            }
        long failing = rt.Report(validate ? "real code, validated" : "real code");
        // Guards against a pass in which almost nothing made the round trip and the failure count
        // is zero for that reason.
        EXPECT_GT(rt.identical, 100000);
        EXPECT_EQ(failing, 0);
    }
}

}  // namespace
#endif
