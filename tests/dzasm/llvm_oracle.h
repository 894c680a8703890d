// LLVM's in-process disassembler as the decoding oracle: per offset the
// instruction length and its Intel text, parsed into operands that compare
// with a decoded CInsnOperands record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dz_test_util.h"

namespace dztest {

struct Operand {
    enum Kind { kReg, kMem, kImm } kind = kReg;
    std::string reg;  // register name, lower case ("st(0)", "xmm1", "eax")
    // Memory.
    std::string seg, base, index;
    int scale = 1;
    uint32_t disp = 0;
    bool abs16 = false;  // 16-bit absolute address: only its low 16 bits count
    // Immediate (raw, compared under the operand's width).
    uint64_t imm = 0;
    int immSize = 0;  // ours: bytes; LLVM: 0 (unknown)

    std::string Str() const;
};

struct LlvmResult {
    size_t length = 0;  // 0: invalid
    std::string text;
    std::string mnemonic;
    std::vector<Operand> ops;
};

class LlvmOracle {
public:
    LlvmOracle();
    ~LlvmOracle();
    bool Available() const { return m_ctx != nullptr; }
    LlvmResult Disassemble(const uint8_t* bytes, size_t size, uint64_t pc = 0);

private:
    void* m_ctx = nullptr;
};

// The operands of our record in textual order, in LLVM's spelling.
std::vector<Operand> OurOperands(const CInsnOperands& o);

// Compares after the normalisations for things both sides spell differently
// (implicit operands LLVM leaves out or adds). "" when equal, else a
// description of the difference.
std::string CompareOperands(const std::vector<uint8_t>& bytes, const Decoded& ours, const LlvmResult& llvm);

// Reason from the allowlist for a disagreement, or nullptr when unexplained.
const char* ExplainDisagreement(const std::vector<uint8_t>& bytes, const Decoded& ours, const LlvmResult& llvm);

}  // namespace dztest
