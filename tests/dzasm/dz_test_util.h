// Helpers shared by the disassembler tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// GoogleTest first: x86/insn.h leaves out its REG_RAX alias when glibc's
// <sys/ucontext.h> has declared that name already.
#include <gtest/gtest.h>

#include "dzasm/decoder.h"

namespace dztest {

struct Decoded {
    bool stage1 = false;
    uint32_t length = 0;
    CInsnEncoding enc{};
    CInsnOperands ops{};
    bool ok() const { return stage1 && ops.code != 0; }
};

inline Decoded Decode(const std::vector<uint8_t>& bytes, uint32_t offset = 0) {
    Decoded d;
    dzasm::DzasmStream s;
    s.data = bytes.data();
    s.size = static_cast<uint32_t>(bytes.size());
    s.position = offset;
    d.stage1 = dzasm::DecodeInstruction(s, d.enc, d.ops);
    d.length = s.position - offset;
    return d;
}

// Bytes from a text of hex pairs separated by blanks: "8B 04 24".
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The .text sections of the i386 COFF members of an archive (at most
// `limit` sections in out).
inline void TextSectionsOfArchive(const std::string& path, std::vector<std::vector<uint8_t>>& out, size_t limit) {
    std::ifstream f(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (data.compare(0, 8, "!<arch>\n") != 0) return;
    size_t pos = 8;
    while (pos + 60 <= data.size() && out.size() < limit) {
        size_t size = std::strtoul(data.substr(pos + 48, 10).c_str(), nullptr, 10);
        size_t body = pos + 60;
        if (body + size > data.size()) break;
        const uint8_t* m = reinterpret_cast<const uint8_t*>(data.data() + body);
        auto u16 = [&](size_t o) { return static_cast<uint32_t>(m[o] | m[o + 1] << 8); };
        auto u32 = [&](size_t o) { return static_cast<uint32_t>(m[o] | m[o + 1] << 8 | m[o + 2] << 16 | m[o + 3] << 24); };
        if (size > 20 && u16(0) == 0x14C) {  // i386 COFF object
            uint32_t nsec = u16(2), optSize = u16(16);
            for (uint32_t s = 0; s < nsec; ++s) {
                size_t h = 20 + optSize + s * 40;
                if (h + 40 > size) break;
                std::string name(reinterpret_cast<const char*>(m + h), strnlen(reinterpret_cast<const char*>(m + h), 8));
                uint32_t raw = u32(h + 16), ptr = u32(h + 20), flags = u32(h + 36);
                if ((flags & 0x20) && raw && ptr + raw <= size && name.compare(0, 5, ".text") == 0)
                    out.emplace_back(m + ptr, m + ptr + raw);
            }
        }
        pos = body + size + (size & 1);
    }
}

// Real 32-bit code: the code sections of the i686 mingw runtime libraries
// and libgcc (empty when they are not installed).
inline std::vector<std::vector<uint8_t>> RealCodeSections() {
    std::vector<std::vector<uint8_t>> sections;
    const char* archives[] = {"/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc.a", "/usr/i686-w64-mingw32/lib/libmingwex.a",
                              "/usr/i686-w64-mingw32/lib/libmsvcrt.a", "/usr/i686-w64-mingw32/lib/libwinpthread.a",
                              "/usr/i686-w64-mingw32/lib/libmingw32.a", "/usr/i686-w64-mingw32/lib/libmoldname.a"};
    for (const char* a : archives) TextSectionsOfArchive(a, sections, sections.size() + 2000);
    return sections;
}

inline std::string SourcePath(const std::string& rel) { return std::string(ZT_SOURCE_DIR) + "/" + rel; }

}  // namespace dztest
