// Helpers of the encoder tests: operand blocks, encoded bytes, and llvm-mc
// as the oracle for encodings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "x86/encoder.h"
#include "x86/insn.h"

using Bytes = std::vector<uint8_t>;

// A cleared operand block.
CInsnOperands MakeOps(uint32_t code, int form, int bitMode = 32);
// A memory operand: addressing form or register code, displacement.
CRmOperand MakeMem(uint32_t rmCode, int dispSize = 0, uint32_t disp = 0, int memSize = 0);
CRmOperand SibMem(uint32_t base, uint32_t index, int scale, int dispSize = 0, uint32_t disp = 0);
CImmValue MakeImm(int size, uint32_t value);

// The bytes of an encoded form (in x86 order).
Bytes EncodedBytes(const CInsnCode& code);
Bytes EncodedBytes(const CInsnEncoding& full);
// Encodes ops and answers its bytes (empty when nothing was encoded).
Bytes Encode(const CInsnOperands& ops);

// Legacy prefixes in a canonical order, so that encodings that differ only
// in the order of their prefixes compare equal.
Bytes NormalizePrefixes(const Bytes& bytes);
std::string Hex(const Bytes& bytes);

// Whether llvm-mc can be run.
bool HaveLlvmMc();
// Assembles Intel-syntax lines (one instruction each) in a bit mode with one
// llvm-mc run; answers the encoding of each line (empty for a line llvm-mc
// refused).
std::vector<Bytes> LlvmAssemble(int bitMode, const std::vector<std::string>& lines);
