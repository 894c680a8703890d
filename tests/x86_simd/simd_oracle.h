// llvm-mc oracle of the SIMD encoders: case generation, Intel text and the
// comparison of llvm-mc's decodings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "x86/insn.h"

namespace simdoracle {

struct Case {
  uint32_t code = 0;
  int mode = 32;
  CInsnOperands ops{};          // after validation
  std::vector<uint8_t> bytes;   // our encoding
  bool encoded = false;         // EncodeInsn succeeded with bytes
  std::string text;             // Intel text for llvm-mc's assembler
  // Filled by the run.
  std::string ours;             // llvm-mc's decoding of our bytes
  bool oursInvalid = false;     // llvm-mc reported an invalid encoding
  std::string ref;              // llvm-mc's printing of the assembled text
  std::string refBytes;         // llvm-mc's encoding of the text, "66 0F .."
  std::string refError;         // assembler error
};

// The codes of the SIMD groups (0x4110, 0x4120, 0x4121, 0x4130) the library
// knows, in ascending order.
std::vector<uint32_t> SimdCodes();
// Every accepted operand block of the codes in the bit mode, a few per
// operand signature, validated and encoded.
std::vector<Case> GenerateCases(const std::vector<uint32_t>& codes, int mode);
// Intel text of a validated block.
std::string IntelText(const CInsnOperands& ops);
// Runs llvm-mc once to decode all our bytes and once to assemble all texts
// of one mode. False with a message when llvm-mc could not run.
bool RunLlvmMc(std::vector<Case>& cases, int mode, const std::string& base, std::string* error);
std::string HexOf(const std::vector<uint8_t>& bytes);
// Hex bytes with the legacy prefixes before the mandatory prefix (segment,
// 0x66, 0x67) in ascending order: the processor reads them in any order.
std::string CanonicalPrefixes(const std::string& hex);

}  // namespace simdoracle
