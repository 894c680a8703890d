// Fuzz target: DzasmDll's language-file reader (header, comments, entries)
// and the name lookups and line texts that use the table it loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dzasm/formatter.h"
#include "dzasm/line.h"
#include "dzasm/nametable.h"

namespace {

// A few instructions whose texts look up instruction, register, size and
// condition names, a string instruction with its repeat word among them.
const uint8_t kCode[] = {0x8B, 0x45, 0xF8, 0x73, 0x10, 0xF3, 0xA5, 0x0F, 0x9E, 0xC0, 0xDD, 0x45, 0xF0,
                         0xF0, 0x01, 0x08, 0x2E, 0xAC, 0xF6, 0xF3, 0x82, 0xD9, 0xF1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    dzasm::LibraryState& st = dzasm::State();
    if (!dzasm::LoadNameTableFromText(text, st.names)) return 0;
    // Lookups across the code space, the last entry and past it.
    for (uint32_t code : {0u, 1u, 4176u, 16509u, 0x12010300u, 0x40000192u, 0x4000026Bu, 0xFFFFFFFFu})
        dzasm::FindName(st.names, code);
    // Lines with the loaded names (or message 17 for a missing one).
    st.stream.data = kCode;
    st.stream.size = sizeof kCode;
    st.stream.position = 0;
    char line[dzasm::kLineBufferSize];
    while (st.stream.position < st.stream.size) {
        dzasm::DisassembleLine(line);
        if (std::memchr(line, 0, sizeof line) == nullptr) std::abort();
    }
    return 0;
}
