// Fuzz target: DzasmDll's decoder and line disassembly over arbitrary code
// bytes, and the encoder on every record the decoder fills.
//
// Every line must fit the caller's 1024-byte buffer and move the position
// forward; every decoded record must validate and encode without harm, and
// the encoded bytes must decode again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dzasm/decoder.h"
#include "dzasm/line.h"
#include "dzasm/nametable.h"
#include "x86/encoder.h"

namespace {

// The English language file of the source tree (DZASM_FUZZ_LANGUAGE names
// another one); without it every line is a missing-name line.
void LoadNames() {
    const char* env = std::getenv("DZASM_FUZZ_LANGUAGE");
    std::string path;
    if (env && *env) {
        path = env;
    } else {
        path = __FILE__;
        for (int up = 0; up < 3; ++up) path = path.substr(0, path.find_last_of('/'));
        path += "/dzasm/language/english.zic";
    }
    dzasm::LoadNameTable(path.c_str(), dzasm::State().names);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "dzasm_decode: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LoadNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    // Line disassembly, as the debugger drives it.
    dzasm::LibraryState& st = dzasm::State();
    st.stream.data = data;
    st.stream.size = static_cast<uint32_t>(size);
    st.stream.position = 0;
    st.stream.baseAddress = 0x7FFFFFF0;  // addresses wrap past 2^32
    char line[dzasm::kLineBufferSize + 16];
    while (st.stream.position < st.stream.size) {
        const uint32_t before = st.stream.position;
        std::memset(line, 0x5A, sizeof line);
        dzasm::DisassembleLine(line);
        if (std::memchr(line, 0, dzasm::kLineBufferSize) == nullptr) Fail("line without terminator in the buffer");
        if (st.stream.position <= before || st.stream.position > st.stream.size) Fail("position did not advance");
    }

    // Every record through validation and the encoder, then decoded again.
    dzasm::DzasmStream s{};
    s.data = data;
    s.size = static_cast<uint32_t>(size);
    while (s.position < s.size) {
        const uint32_t start = s.position;
        CInsnEncoding enc;
        CInsnOperands ops;
        if (!dzasm::DecodeInstruction(s, enc, ops) || ops.code == 0) {
            s.position = start + 1;
            continue;
        }
        ops.bitMode = 32;
        if (IsCheckError(CheckInsnOperands(ops))) continue;
        CInsnCode code;
        code.Clear();
        if (EncodeInsn(ops, code)) {
            uint8_t bytes[kMaxInsnBytes];
            const int n = WriteInsnBytes(code, bytes, true);
            if (n <= 0 || n > kMaxInsnBytes) Fail("encoded size out of range");
            dzasm::DzasmStream again{};
            again.data = bytes;
            again.size = static_cast<uint32_t>(n);
            CInsnEncoding enc2;
            CInsnOperands ops2;
            if (!dzasm::DecodeInstruction(again, enc2, ops2) || ops2.code == 0) Fail("encoded bytes do not decode");
        }
        code.Free();
    }
    return 0;
}
