// Helpers shared by the disassembler tests.
#pragma once

#include <cstdint>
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

inline std::string SourcePath(const std::string& rel) { return std::string(ZT_SOURCE_DIR) + "/" + rel; }

}  // namespace dztest
