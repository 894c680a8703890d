// Linear-sweep disassembly of real 32-bit code, text included, with our
// library and with Capstone, Zydis and LLVM. Each benchmark walks the whole
// corpus once per iteration, skipping one byte where it cannot decode, and
// counts instructions (items per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dzasm/dzasm.h"

#ifdef DZB_HAVE_CAPSTONE
#include <capstone/capstone.h>
#endif
#ifdef DZB_HAVE_ZYDIS
#include <Zydis/Zydis.h>
#endif
#ifdef DZB_HAVE_LLVM
#include <llvm-c/Disassembler.h>
#include <llvm-c/Target.h>
#endif

namespace {

// The .text sections of the i686 COFF objects in a few mingw archives.
const std::vector<uint8_t>& Corpus() {
    // The lambda runs on the first call only, so the archives are read once and every benchmark
    // shares the same bytes. Each benchmark calls this before its timed loop, which keeps the file
    // reading out of the measurement.
    static std::vector<uint8_t> code = [] {
        std::vector<uint8_t> out;
        for (const char* path : {"/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc.a", "/usr/i686-w64-mingw32/lib/libmingwex.a",
                                 "/usr/i686-w64-mingw32/lib/libwinpthread.a", "/usr/i686-w64-mingw32/lib/libmingw32.a"}) {
            std::ifstream f(path, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // An archive that can't be opened gives empty data, fails this test and is skipped.
            // The corpus is therefore whatever archives the machine has, and the benchmarks check
            // for an empty one where they need to.
            if (data.compare(0, 8, "!<arch>\n") != 0) continue;
            size_t pos = 8;
            while (pos + 60 <= data.size()) {
                // A member header is 60 bytes, with the size at offset 48 as ten decimal
                // characters padded with spaces; strtoul stops at the padding.
                size_t size = std::strtoul(data.substr(pos + 48, 10).c_str(), nullptr, 10);
                size_t body = pos + 60;
                if (body + size > data.size()) break;
                const uint8_t* m = reinterpret_cast<const uint8_t*>(data.data() + body);
                auto u16 = [&](size_t o) { return static_cast<uint32_t>(m[o] | m[o + 1] << 8); };
                auto u32 = [&](size_t o) {
                    return static_cast<uint32_t>(m[o] | m[o + 1] << 8 | m[o + 2] << 16 | m[o + 3] << 24);
                };
                // Only i386 objects count. The test also passes over the archive's symbol index
                // and long-name table, which are members too.
                if (size > 20 && u16(0) == 0x14C) {
                    for (uint32_t s = 0; s < u16(2); ++s) {
                        // Section headers are 40 bytes each and follow the 20-byte file header and
                        // the optional header, whose size is at offset 16. With no optional
                        // header, section 2 starts at 20 + 0 + 80 = 100.
                        size_t h = 20 + u16(16) + s * 40;
                        if (h + 40 > size) break;
                        uint32_t raw = u32(h + 16), ptr = u32(h + 20), flags = u32(h + 36);
                        // Sections are chosen by the contains-code flag (0x20), not by name, so
                        // code in sections such as .text$name is taken as well.
                        if ((flags & 0x20) && raw && ptr + raw <= size) out.insert(out.end(), m + ptr, m + ptr + raw);
                    }
                }
                // Members start on even offsets: a 7-byte member is followed by one padding byte,
                // so the next header is at body + 8.
                pos = body + size + (size & 1);
            }
        }
        return out;
    }();
    return code;
}

void BM_DzasmDll(benchmark::State& state) {
    const auto& code = Corpus();
    std::string lang = std::string(ZT_SOURCE_DIR) + "/dzasm/language/english.zic";
    if (code.empty() || dzi_LoadLanguageFile(lang.c_str()) != 1) {
        state.SkipWithError("no corpus or language file");
        return;
    }
    char line[1024];
    int64_t count = 0;
    for (auto _ : state) {
        // Starting again in each iteration puts the sweep back at the first byte. The base
        // 0x401000 is the same in all the benchmarks, so they print addresses of the same form.
        dzi_DzasmInit(code.data(), static_cast<unsigned>(code.size()), 0x401000);
        // Unlike the loops below, this one has no branch for bytes that don't decode: moving on is
        // left to dzi_DzasmData.
        while (!dzi_isEnd()) {
            dzi_DzasmData(line);
            benchmark::DoNotOptimize(line[0]);
            ++count;
        }
    }
    // The count runs over all iterations, as the library expects, since it divides by the total
    // time.
    state.SetItemsProcessed(count);
    state.counters["bytes"] = static_cast<double>(code.size());
}
BENCHMARK(BM_DzasmDll)->Unit(benchmark::kMillisecond);

#ifdef DZB_HAVE_CAPSTONE
void BM_Capstone(benchmark::State& state) {
    const auto& code = Corpus();
    csh h;
    if (code.empty() || cs_open(CS_ARCH_X86, CS_MODE_32, &h) != CS_ERR_OK) {
        state.SkipWithError("capstone");
        return;
    }
    cs_option(h, CS_OPT_SYNTAX, CS_OPT_SYNTAX_INTEL);
    cs_insn* insn = cs_malloc(h);
    int64_t count = 0;
    for (auto _ : state) {
        const uint8_t* p = code.data();
        size_t size = code.size();
        uint64_t addr = 0x401000;
        while (size) {
            // On success Capstone moves p, size and addr itself; on failure it leaves them alone,
            // so the other branch must step one byte or the loop would never end.
            if (cs_disasm_iter(h, &p, &size, &addr, insn)) {
                benchmark::DoNotOptimize(insn->op_str[0]);
            } else {
                ++p;
                --size;
                ++addr;
            }
            // A skipped byte counts as an item too, here and in the Zydis and LLVM loops.
            ++count;
        }
    }
    cs_free(insn, 1);
    cs_close(&h);
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_Capstone)->Unit(benchmark::kMillisecond);
#endif

#ifdef DZB_HAVE_ZYDIS
void BM_Zydis(benchmark::State& state) {
    const auto& code = Corpus();
    ZydisDecoder decoder;
    ZydisFormatter formatter;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    ZydisDecodedInstruction insn;
    ZydisDecodedOperand ops[ZYDIS_MAX_OPERAND_COUNT];
    char buf[256];
    int64_t count = 0;
    for (auto _ : state) {
        size_t off = 0;
        while (off < code.size()) {
            if (ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, code.data() + off, code.size() - off, &insn, ops))) {
                // The address passed in lets the formatter print relative branch targets as
                // absolute addresses.
                ZydisFormatterFormatInstruction(&formatter, &insn, ops, insn.operand_count_visible, buf, sizeof buf,
                                                0x401000 + off, ZYAN_NULL);
                benchmark::DoNotOptimize(buf[0]);
                off += insn.length;
            } else {
                ++off;
            }
            ++count;
        }
    }
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_Zydis)->Unit(benchmark::kMillisecond);
#endif

#ifdef DZB_HAVE_LLVM
void BM_LLVM(benchmark::State& state) {
    const auto& code = Corpus();
    // These must run before LLVMCreateDisasm, which returns null for a target that isn't
    // registered.
    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86TargetMC();
    LLVMInitializeX86Disassembler();
    LLVMDisasmContextRef dc = LLVMCreateDisasm("i386-unknown-unknown", nullptr, 0, nullptr, nullptr);
    if (!dc) {
        state.SkipWithError("llvm");
        return;
    }
    // Selects Intel syntax in place of the default AT&T, to match the text the Capstone and Zydis
    // runs produce.
    LLVMSetDisasmOptions(dc, LLVMDisassembler_Option_AsmPrinterVariant);
    std::vector<uint8_t> copy = code;  // the C interface takes a non-const pointer
    char buf[256];
    int64_t count = 0;
    for (auto _ : state) {
        size_t off = 0;
        while (off < copy.size()) {
            size_t n = LLVMDisasmInstruction(dc, copy.data() + off, copy.size() - off, 0x401000 + off, buf, sizeof buf);
            benchmark::DoNotOptimize(buf[0]);
            // LLVM returns 0 for bytes it can't decode, so off goes from 10 to 11 then, and from
            // 10 to 15 after a five-byte instruction.
            off += n ? n : 1;
            ++count;
        }
    }
    LLVMDisasmDispose(dc);
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_LLVM)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
