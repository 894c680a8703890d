// Decoder against LLVM's disassembler: lengths and operands over the opcode
// maps, random bytes and the code of real 32-bit Windows objects.
#include <gtest/gtest.h>

#include "llvm_oracle.h"

#include "dzasm/nametable.h"
#include "port/port.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#ifdef DZASM_HAVE_LLVM

namespace dztest {
namespace {

// English names of our codes, lower case, for the mnemonic comparison.
const dzasm::CZASMInterCodeArrayDB& EnglishNames() {
    // The lambda runs once, on the first call, and the table it returns is never deleted. Later
    // calls reuse it, which matters because CompareAt asks for it at every instruction on which
    // both decoders agree.
    static dzasm::CZASMInterCodeArrayDB* t = [] {
        auto* table = new dzasm::CZASMInterCodeArrayDB;
        dzasm::LoadNameTable((std::string(ZT_SOURCE_DIR) + "/dzasm/language/english.zic").c_str(), *table);
        return table;
    }();
    return *t;
}

// Our English name against LLVM's mnemonic: spellings of one instruction,
// and rows where the map ignores a prefix that selects a later instruction.
const char* ExplainMnemonic(const std::string& ours, const std::string& llvm) {
    // Both names must match in the same row and in this order, so a row excuses one pairing only.
    // With "callf" on our side LLVM may say "lcall" or "call", while "jmpf" against "call" stays
    // unexplained.
    static const struct {
        const char* ours;
        const char* llvm;
        const char* why;
    } kPairs[] = {
        {"int", "int3", "CC is INT with the immediate 3"},
        {"callf", "lcall", "far CALL spelling"},
        {"callf", "call", "far CALL through memory: LLVM writes CALL with a far pointer operand"},
        {"jmpf", "ljmp", "far JMP spelling"},
        {"jmpf", "jmp", "far JMP through memory: LLVM writes JMP with a far pointer operand"},
        {"lgdt", "lgdtd", "LLVM adds the operand size"}, {"lgdt", "lgdtw", "LLVM adds the operand size"},
        {"lidt", "lidtd", "LLVM adds the operand size"}, {"lidt", "lidtw", "LLVM adds the operand size"},
        {"sgdt", "sgdtd", "LLVM adds the operand size"}, {"sgdt", "sgdtw", "LLVM adds the operand size"},
        {"sidt", "sidtd", "LLVM adds the operand size"}, {"sidt", "sidtw", "LLVM adds the operand size"},
        {"popa", "popaw", "LLVM adds the operand size"}, {"popad", "popal", "LLVM's spelling of POPAD"},
        {"pusha", "pushaw", "LLVM adds the operand size"}, {"pushad", "pushal", "LLVM's spelling of PUSHAD"},
        {"fcomip", "fcompi", "LLVM's spelling of FCOMIP"}, {"fucomip", "fucompi", "LLVM's spelling of FUCOMIP"},
        {"xlat", "xlatb", "XLAT spelling"},
        {"setnbe", "seta", "one condition, two spellings"},
        {"bsf", "tzcnt", "F3 0F BC: the map ignores F3 (TZCNT on later processors)"},
        {"clflush", "clflushopt", "66 0F AE /7: the map ignores 66 (CLFLUSHOPT on later processors)"},
        {"wbinvd", "wbnoinvd", "F3 0F 09: the map ignores F3 (WBNOINVD on later processors)"},
        {"swapgs", "clzero", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
        {"swapgs", "invlpgb", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
        {"swapgs", "invlpgb}", "0F 01 F8, FA-FF decode as SWAPGS (LLVM 14 prints INVLPGB with a stray brace)"},
        {"swapgs", "monitorx", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
        {"swapgs", "mwaitx", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
        {"swapgs", "pvalidate", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
        {"swapgs", "tlbsync", "0F 01 F8, FA-FF decode as SWAPGS (the map lists them)"},
    };
    // After the table comes the one general rule. Ours "cmpps" against LLVM's "cmpeqps" passes:
    // ours has five letters, both begin with "cmp", LLVM's is longer, and its last two letters
    // "ps" equal ours from position 3. "cmpeqpd" against "cmpps" fails on that last test.
    for (const auto& p : kPairs)
        if (ours == p.ours && llvm == p.llvm) return p.why;
    // CMPPS and kin with a predicate below 8: LLVM folds it into the mnemonic.
    if (ours.size() == 5 && ours.compare(0, 3, "cmp") == 0 && llvm.size() > 5 && llvm.compare(0, 3, "cmp") == 0 &&
        llvm.compare(llvm.size() - 2, 2, ours, 3, 2) == 0)
        return "LLVM folds the comparison predicate into the mnemonic";
    // A null result makes CompareAt file the pair under unexplained, which fails the test.
    return nullptr;
}

// FindName returns null for a code without a name. That becomes "?" here, so the gap shows up as a
// mnemonic mismatch. The cast to unsigned char is needed because tolower is undefined for negative
// values other than EOF.
std::string Lower(const char* s) {
    std::string r = s ? s : "?";
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Collects the outcome of each CompareAt call in one test. An instruction with equal operands but
// a different mnemonic is counted in agreed and again in explained or unexplained, so the three
// can add up to more than compared.
struct Tally {
    long compared = 0;
    long agreed = 0;
    std::map<std::string, long> explained;
    std::map<std::string, std::pair<long, std::string>> unexplained;  // key -> count, example

    void Report(const char* what) {
        std::printf("[%s] compared %ld, agreed %ld\n", what, compared, agreed);
        for (const auto& e : explained) std::printf("  allowlisted %6ld  %s\n", e.second, e.first.c_str());
        for (const auto& u : unexplained)
            std::printf("  UNEXPLAINED %5ld  %s  e.g. %s\n", u.second.first, u.first.c_str(), u.second.second.c_str());
    }
    // Sums occurrences, not keys: one key hit ten times gives 10. Mnemonic mismatches are stored
    // in the same map and therefore count too.
    long Unexplained() const {
        long n = 0;
        for (const auto& u : unexplained) n += u.second.first;
        return n;
    }
};

// Each byte takes two digits and a space, which with the terminator fills the four characters of h
// exactly.
std::string HexOf(const uint8_t* b, size_t n) {
    std::string s;
    char h[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(h, sizeof h, "%02X ", b[i]);
        s += h;
    }
    return s;
}

// Key of a disagreement: the opcode bytes (and ModRM.reg), for grouping.
std::string KeyOf(const Decoded& d, const std::string& what) {
    // Opcode bytes beyond opcodeLength are printed as 00 without a space. A length disagreement on
    // opcode 8B with ModRM D8 gives "length 8B0000 /3", since (D8 >> 3) & 7 is 3. Instructions
    // that differ only in mod or rm share a key and are reported as one group.
    char buf[64];
    const CInsnEncoding& e = d.enc;
    std::snprintf(buf, sizeof buf, "%s %02X%s%02X%s%02X /%d", what.c_str(), e.opcode[0], e.opcodeLength > 1 ? " " : "",
                  e.opcodeLength > 1 ? e.opcode[1] : 0, e.opcodeLength > 2 ? " " : "", e.opcodeLength > 2 ? e.opcode[2] : 0,
                  (e.modrm >> 3) & 7);
    return buf;
}

// Compares one instruction at the start of bytes; returns our length (0
// when we do not decode) and LLVM's through llvmLength.
void CompareAt(LlvmOracle& oracle, const std::vector<uint8_t>& bytes, size_t offset, Tally& t, size_t* llvmLength,
               size_t* ourLength) {
    Decoded d = Decode(bytes, static_cast<uint32_t>(offset));
    LlvmResult l = oracle.Disassemble(bytes.data() + offset, bytes.size() - offset, offset);
    // The lengths are handed out before any return, so Sweep can move on after a disagreement as
    // well. The map tests pass null because they look at one instruction per buffer.
    if (llvmLength) *llvmLength = l.length;
    if (ourLength) *ourLength = d.ok() ? d.length : 0;
    ++t.compared;
    std::string diff;
    // Two refusals count as agreement, so undefined opcodes are tested as well. There are no
    // operands or names to compare in that case.
    if (!d.ok() && !l.length) {
        ++t.agreed;
        return;
    }
    // The order matters: operands are compared only once both sides have decoded and the lengths
    // are equal. An empty diff afterwards means agreement.
    if (!d.ok())
        diff = "only LLVM decodes";
    else if (!l.length)
        diff = "only we decode";
    else if (d.length != l.length)
        diff = "length";
    else
        diff = CompareOperands(bytes, d, l);
    // Names are compared only when the operands agree. A differing name does not take back the
    // agreement just counted, but it is still recorded as explained or unexplained.
    if (diff.empty()) {
        ++t.agreed;
        std::string ours = Lower(dzasm::FindName(EnglishNames(), d.ops.code));
        if (ours != l.mnemonic) {
            if (const char* why = ExplainMnemonic(ours, l.mnemonic)) {
                ++t.explained[std::string("mnemonic: ") + why];
            } else {
                // The old count is tested before it is raised, so the bytes of the first
                // occurrence are kept as the example.
                auto& u = t.unexplained["mnemonic " + ours + " vs " + l.mnemonic];
                if (u.first++ == 0) u.second = HexOf(bytes.data() + offset, d.length);
            }
        }
        return;
    }
    // The copy starts at the instruction, so ExplainDisagreement finds its first byte at index 0
    // whatever the offset. It runs to the end of the buffer and is made only for disagreements.
    std::vector<uint8_t> insn(bytes.begin() + offset, bytes.end());
    if (const char* why = ExplainDisagreement(insn, d, l)) {
        // The increment must stay on the left of &&. On the right it would run only when the
        // environment variable is set, and the counts would depend on verbosity.
        if (t.explained[why]++ == 0 && std::getenv("DZASM_ORACLE_VERBOSE"))
            std::printf("  example of '%s': %s| %s | %s\n", why, HexOf(bytes.data() + offset, std::min<size_t>(8, bytes.size() - offset)).c_str(), l.text.c_str(), diff.c_str());
        return;
    }
    // Only the text before the first colon goes into the key, so details after it do not split a
    // group. Without a colon find returns npos and substr keeps the whole text, as with "length".
    std::string key = KeyOf(d, diff.substr(0, diff.find(':')));
    auto& u = t.unexplained[key];
    if (u.first++ == 0) {
        // Shows the longer of the two readings plus two bytes, cut at the end of the buffer.
        // Lengths 2 and 5 give 7 bytes, or 6 if only 6 are left.
        size_t n = std::max<size_t>(std::max<size_t>(d.length, l.length), 1);
        u.second = HexOf(bytes.data() + offset, std::min(n + 2, bytes.size() - offset)) + "| " + l.text + " | " + diff;
    }
}

// The bytes all differ, so a displacement or immediate read from the wrong place gets a different
// value. Ten are enough for the longest tail after a SIB byte, a four-byte displacement and a
// four-byte immediate.
const uint8_t kFiller[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};

bool IsPrefix(int b) {
    return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 || b == 0x66 || b == 0x67 ||
           b == 0xF0 || b == 0xF2 || b == 0xF3;
}

const int kSibSample[] = {0x00, 0x24, 0x25, 0x65, 0x8D, 0xE5, 0x1C, 0xDB};
// The empty list is the case without a prefix. The last entry puts two prefixes on one
// instruction.
const std::vector<std::vector<int>> kPrefixSample = {{}, {0x66}, {0x67}, {0xF3}, {0xF2}, {0x64}, {0x66, 0xF2}};

// GoogleTest builds a new fixture object for each test, so the tests share no oracle.
class DzasmOracle : public ::testing::Test {
protected:
    LlvmOracle oracle;
};

TEST_F(DzasmOracle, OneByteMapEveryModRM) {
    ASSERT_TRUE(oracle.Available());
    Tally t;
    for (int op = 0; op < 256; ++op) {
        // 0F leads into the maps of the next test, and after a prefix byte the ModRM value would
        // be read as the opcode. This leaves 244 opcodes, each tried with 7 prefix lists and 256
        // ModRM values.
        if (op == 0x0F || IsPrefix(op)) continue;
        for (const auto& prefixes : kPrefixSample) {
            for (int modrm = 0; modrm < 256; ++modrm) {
                std::vector<uint8_t> b(prefixes.begin(), prefixes.end());
                b.push_back(static_cast<uint8_t>(op));
                b.push_back(static_cast<uint8_t>(modrm));
                // A SIB byte from the sample where the ModRM asks for one.
                b.push_back(static_cast<uint8_t>(kSibSample[modrm % 8]));
                b.insert(b.end(), std::begin(kFiller), std::end(kFiller));
                CompareAt(oracle, b, 0, t, nullptr, nullptr);
            }
        }
    }
    // Printed before the expectation, so the log lists the groups whether or not the test passes.
    t.Report("one-byte map");
    EXPECT_EQ(t.Unexplained(), 0);
}

TEST_F(DzasmOracle, TwoAndThreeByteMaps) {
    ASSERT_TRUE(oracle.Available());
    Tally t;
    const std::vector<std::vector<int>> prefixes = {{}, {0x66}, {0xF2}, {0xF3}, {0x67}};
    for (const auto& pre : prefixes) {
        for (int second = 0; second < 256; ++second) {
            for (int modrm = 0; modrm < 256; ++modrm) {
                std::vector<uint8_t> b(pre.begin(), pre.end());
                b.push_back(0x0F);
                b.push_back(static_cast<uint8_t>(second));
                b.push_back(static_cast<uint8_t>(modrm));
                b.push_back(static_cast<uint8_t>(kSibSample[modrm % 8]));
                b.insert(b.end(), std::begin(kFiller), std::end(kFiller));
                CompareAt(oracle, b, 0, t, nullptr, nullptr);
            }
        }
        for (int map : {0x38, 0x3A}) {
            for (int third = 0; third < 256; ++third) {
                // A step of 3 gives 86 values instead of 256. Any eight consecutive values contain
                // at least two of them, so each pair of mod and reg is still tried.
                for (int modrm = 0; modrm < 256; modrm += 3) {
                    std::vector<uint8_t> b(pre.begin(), pre.end());
                    for (int x : {0x0F, map, third, modrm, kSibSample[modrm % 8]}) b.push_back(static_cast<uint8_t>(x));
                    b.insert(b.end(), std::begin(kFiller), std::end(kFiller));
                    CompareAt(oracle, b, 0, t, nullptr, nullptr);
                }
            }
        }
    }
    t.Report("0F, 0F 38, 0F 3A maps");
    EXPECT_EQ(t.Unexplained(), 0);
}

// Linear sweep with resynchronisation: after a disagreement both restart at
// LLVM's next instruction (or one byte on).
void Sweep(LlvmOracle& oracle, const std::vector<uint8_t>& bytes, Tally& t) {
    size_t off = 0;
    while (off < bytes.size()) {
        size_t ll = 0, ol = 0;
        CompareAt(oracle, bytes, off, t, &ll, &ol);
        // Without the fallback to 1, a byte LLVM cannot decode would hold off in place forever.
        // LLVM lengths of 3, 0 and 2 lead to offsets 3, 4 and 6.
        off += ll ? ll : 1;
    }
}

TEST_F(DzasmOracle, RandomBuffers) {
    ASSERT_TRUE(oracle.Available());
    Tally t;
    // The seed is fixed and the standard defines the output of mt19937, so every run tests the
    // same bytes and a failure can be repeated.
    std::mt19937 rng(20261214);
    for (int n = 0; n < 200; ++n) {
        std::vector<uint8_t> b(4096);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        Sweep(oracle, b, t);
    }
    t.Report("random buffers");
    EXPECT_EQ(t.Unexplained(), 0);
}

TEST_F(DzasmOracle, RealObjectCode) {
    ASSERT_TRUE(oracle.Available());
    std::vector<std::vector<uint8_t>> sections = RealCodeSections();
    if (sections.empty()) GTEST_SKIP() << "no i686 mingw libraries installed";
    Tally t;
    size_t bytes = 0;
    for (const auto& s : sections) {
        bytes += s.size();
        Sweep(oracle, s, t);
    }
    std::printf("%zu sections, %zu bytes\n", sections.size(), bytes);
    t.Report("real object code");
    EXPECT_EQ(t.Unexplained(), 0);
}

#ifdef DZASM_ZASM_PROGRAM
// The .code sections of the objects the assembler makes of the guide's kinds
// of programs (tests/zasm/programs) and of the examples: prologues, the probe
// of frames past a page, calls, string instructions, x87 and SETcc forms.
TEST_F(DzasmOracle, AssemblerObjectCode) {
    ASSERT_TRUE(oracle.Available());
    namespace fs = std::filesystem;
    fs::path dir = fs::current_path() / "scratch_dzasm_zasm_objects";
    // Empties the directory left by an earlier run, so no old object can be read in place of a new
    // one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<fs::path> sources;
    for (const char* folder : {"tests/zasm/programs", "examples"})
        for (const auto& e : fs::directory_iterator(SourcePath(folder)))
            if (e.path().extension() == ".zam") sources.push_back(e.path());
    // The iteration order of a directory is unspecified. Sorting keeps the order of work, and so
    // the recorded examples, stable.
    std::sort(sources.begin(), sources.end());
    Tally t;
    size_t objects = 0;
    for (const fs::path& src : sources) {
        // The programs are UTF-8, the examples GBK as the assembler reads them.
        std::ifstream in(src, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (src.parent_path().filename() == "programs") text = port::ToSystemCodePage(port::FromUtf8(text));
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before the assembler opens it.
        std::ofstream(dir / src.filename(), std::ios::binary) << text;
        // Sources of one folder share the header and both folders copy into the same directory.
        // Without overwrite_existing the second copy would throw.
        for (const char* header : {"print.zah"})
            if (fs::exists(src.parent_path() / header)) fs::copy_file(src.parent_path() / header, dir / header, fs::copy_options::overwrite_existing);
        fs::path obj = dir / (src.stem().string() + ".obj");
        std::string cmd = std::string("'") + DZASM_ZASM_PROGRAM + "' -s '" + (dir / src.filename()).string() + "' -l '" +
                          DZASM_ZASM_DIR + "/language/default.zic' -o '" + obj.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str())) << src;
        std::ifstream f(obj, std::ios::binary);
        std::string m((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Reads little-endian values: bytes 34 12 give 0x1234. The casts to uint8_t keep bytes
        // from 80 up from being sign-extended into the upper bits.
        auto u16 = [&](size_t o) { return static_cast<uint32_t>(static_cast<uint8_t>(m[o]) | static_cast<uint8_t>(m[o + 1]) << 8); };
        auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
        for (uint32_t s = 0; s < u16(2); ++s) {
            // A COFF file header has 20 bytes, with the number of sections at 2 and the size of
            // the optional header at 16. Section headers of 40 bytes follow, so without an
            // optional header the second one starts at 60.
            size_t h = 20 + u16(16) + s * 40;
            // The zero after the five letters makes the match exact; a section called ".code2" is
            // passed over.
            if (m.compare(h, 5, ".code") != 0 || m[h + 5] != 0) continue;
            // The section header holds the size of the raw data at 16 and its file offset at 20.
            std::vector<uint8_t> code(m.begin() + u32(h + 20), m.begin() + u32(h + 20) + u32(h + 16));
            Sweep(oracle, code, t);
            ++objects;
        }
    }
    // If no section were found, nothing would be compared and the next expectation would hold for
    // no reason; this minimum prevents that.
    EXPECT_GE(objects, 14u);
    t.Report("assembler objects");
    EXPECT_EQ(t.Unexplained(), 0);
}
#endif

}  // namespace
}  // namespace dztest

#endif
