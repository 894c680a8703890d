// Line output against GNU objdump on the same bytes: instruction addresses,
// the byte column and the absolute branch targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dz_test_util.h"
#include "dzasm/dzasm.h"

namespace {

struct ObjdumpLine {
    std::string bytes;   // upper-case hex, no blanks
    std::string text;    // the instruction text
};

// Runs objdump on a raw file; address -> line (continuation lines joined).
std::map<uint32_t, ObjdumpLine> RunObjdump(const std::string& file, uint32_t base) {
    std::map<uint32_t, ObjdumpLine> out;
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "objdump -D -b binary -m i386 -M intel --adjust-vma=0x%X '%s' 2>/dev/null", base,
                  file.c_str());
    FILE* p = popen(cmd, "r");
    if (!p) return out;
    char buf[1024];
    uint32_t last = 0;
    bool haveLast = false;
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        size_t colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        // The end pointer points into the address text: keep it alive.
        const std::string addrText = line.substr(0, colon);
        char* end = nullptr;
        unsigned long addr = std::strtoul(addrText.c_str(), &end, 16);
        if (!end || *end) continue;
        std::string rest = line.substr(colon + 2);
        size_t tab = rest.find('\t');
        std::string hex = rest.substr(0, tab);
        std::string text = tab == std::string::npos ? "" : rest.substr(tab + 1);
        std::string bytes;
        for (char c : hex)
            if (c != ' ') bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (text.empty() && haveLast) {
            out[last].bytes += bytes;  // continuation of a long instruction
            continue;
        }
        out[static_cast<uint32_t>(addr)] = {bytes, text};
        last = static_cast<uint32_t>(addr);
        haveLast = true;
    }
    pclose(p);
    return out;
}

std::vector<uint8_t> SampleCode() {
    // Real code: the first .text sections of libgcc, else a built-in sample.
    std::vector<uint8_t> code = dztest::Hex(
        "55 89 E5 83 EC 18 8B 45 08 85 C0 74 0C E8 00 00 00 00 EB F2 E3 02 E2 FC 0F 84 10 00 00 00 "
        "66 E9 02 00 C3 F3 A5 0F 0B 9B D9 7D FC 82 C0 01 C9 C2 08 00");
    std::ifstream f("/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc.a", std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Scan archive members for COFF .text sections.
    size_t pos = 8;
    while (data.size() > 8 && pos + 60 <= data.size() && code.size() < 60000) {
        size_t size = std::strtoul(data.substr(pos + 48, 10).c_str(), nullptr, 10);
        size_t body = pos + 60;
        if (body + size > data.size()) break;
        const uint8_t* m = reinterpret_cast<const uint8_t*>(data.data() + body);
        auto u16 = [&](size_t o) { return static_cast<uint32_t>(m[o] | m[o + 1] << 8); };
        auto u32 = [&](size_t o) { return static_cast<uint32_t>(m[o] | m[o + 1] << 8 | m[o + 2] << 16 | m[o + 3] << 24); };
        if (size > 20 && u16(0) == 0x14C) {
            for (uint32_t s = 0; s < u16(2); ++s) {
                size_t h = 20 + u16(16) + s * 40;
                if (h + 40 > size) break;
                uint32_t raw = u32(h + 16), ptr = u32(h + 20), flags = u32(h + 36);
                if ((flags & 0x20) && raw && ptr + raw <= size) code.insert(code.end(), m + ptr, m + ptr + raw);
            }
        }
        pos = body + size + (size & 1);
    }
    return code;
}

void CompareWithObjdump(uint32_t base) {
    std::vector<uint8_t> code = SampleCode();
    std::string file = std::string(ZT_BINARY_DIR) + "/dzasm_objdump_sample.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(code.data()), code.size());
    auto ref = RunObjdump(file, base);
    if (ref.empty()) GTEST_SKIP() << "objdump not available";

    ASSERT_EQ(dzi_LoadLanguageFile(dztest::SourcePath("dzasm/language/english.zic").c_str()), 1);
    dzi_DzasmInit(code.data(), static_cast<unsigned>(code.size()), base);
    long lines = 0, sameStart = 0, compared = 0, bad = 0;
    char line[1024];
    while (!dzi_isEnd()) {
        const uint32_t pos = dzi_GetDzasmDataCurPos();
        dzi_DzasmData(line);
        const uint32_t len = dzi_GetDzasmDataCurPos() - pos;
        std::string l(line);
        ++lines;
        // Address part.
        char expect[16];
        std::snprintf(expect, sizeof expect, "%08X    ", base + pos);
        ASSERT_EQ(l.compare(0, 12, expect), 0) << l;
        auto it = ref.find(base + pos);
        if (it == ref.end()) continue;
        ++sameStart;
        if (it->second.bytes.size() != 2 * len) continue;  // lengths differ: the LLVM oracle's business
        ++compared;
        // Byte column: the instruction's bytes (at most 15), padded to 30 characters.
        std::string column = it->second.bytes.substr(0, 30);
        column.resize(30, ' ');
        if (l.compare(12, 30, column) != 0) {
            ++bad;
            ADD_FAILURE() << "bytes: " << l << " vs " << it->second.bytes;
            continue;
        }
        // Branch target.
        size_t slash = l.find("    //");
        if (slash != std::string::npos && l.find("Not Instruction Data") == std::string::npos) {
            uint32_t target = static_cast<uint32_t>(std::strtoul(l.c_str() + slash + 6, nullptr, 16));
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", target);
            const std::string& t = it->second.text;
            // objdump cuts the target of a branch with a 16-bit operand size
            // to 16 bits (as the processor does); the line shows the sum
            // modulo 2^32, as the line format asks.
            const bool operand16 = code[pos] == 0x66;
            char hex16[16];
            std::snprintf(hex16, sizeof hex16, "0x%x", target & 0xFFFF);
            if (t.find(hex) == std::string::npos && !(operand16 && t.find(hex16) != std::string::npos)) {
                ++bad;
                ADD_FAILURE() << "target: " << l << " vs " << t;
            }
        }
        if (bad > 20) break;
    }
    std::printf("lines %ld, same start %ld, compared %ld, mismatches %ld\n", lines, sameStart, compared, bad);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(compared, lines * 95 / 100);
}

TEST(DzasmLinesObjdump, LowBase) { CompareWithObjdump(0x00401000); }
TEST(DzasmLinesObjdump, HighBase) { CompareWithObjdump(0x7FFF0000); }

}  // namespace
