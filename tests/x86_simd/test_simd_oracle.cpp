// The SIMD encoders against llvm-mc: every code of the groups 0x4110, 0x4120,
// 0x4121 and 0x4130, every operand form its validator accepts, in bit modes
// 16, 32 and 64. llvm-mc decodes our bytes and assembles the same Intel
// text; a case passes when the two decodings print alike or when llvm-mc's
// assembler produced exactly our bytes. Deliberate differences are listed in
// AllowList() with their reasons; cases that wait on a validation change are
// listed in the fixed-byte tests (test_simd_bytes.cpp).
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/x86_simd/simd_oracle.h"
#include "x86/encoder.h"
#include "x86/insn_names.h"

namespace {

using simdoracle::Case;

struct Allowed {
  const char* name;
  std::function<bool(const Case&)> applies;
  const char* reason;
};

enum : uint32_t {
  PUNPCKLBW = 0x41100149, PUNPCKLWD = 0x4110014A, PUNPCKLDQ = 0x4110014B, PEXTRQ = 0x41300027, PINSRQ = 0x4130002B,
  INVLPGA = 0x41210002, VMLOAD = 0x41210005, VMSAVE = 0x41210008,
};

bool IsOneOf(const Case& c, std::initializer_list<uint32_t> codes) {
  for (uint32_t code : codes)
    if (c.code == code) return true;
  return false;
}

// Deliberate differences from llvm-mc 14, each with its reason.
const std::vector<Allowed>& AllowList() {
  static const std::vector<Allowed> list = {
      {"mmx-punpckl-m32",
       [](const Case& c) {
         // Same bytes; llvm-mc names the MMX source of PUNPCKLBW/WD/DQ m32
         // (the instruction reads the low 32 bits), while validation gives
         // the two-file rows the file's size, m64. Outside 16-bit code our
         // bytes must still decode as the MMX instruction.
         return IsOneOf(c, {PUNPCKLBW, PUNPCKLWD, PUNPCKLDQ}) && GetRegisterClass(c.ops.reg1) == RC_MMX &&
                c.ops.form == FORM_REG_MEM && c.refError.find("invalid operand") != std::string::npos &&
                (c.mode == 16 || c.ours.find(" mm") != std::string::npos);
       },
       "MMX PUNPCKL* read m32; llvm-mc refuses the m64 that validation fills; the encoding does not "
       "carry the size"},
      {"implicit-rax-width",
       [](const Case& c) {
         // llvm-mc 14 knows one width of the implicit rAX of INVLPGA,
         // VMLOAD and VMSAVE per mode: it refuses AX, assembles EAX in
         // 16-bit code without 0x67 and prints all of them without
         // operands. Our bytes must be the opcode with 0x67 exactly when
         // the register's width differs from the mode's address size.
         if (!IsOneOf(c, {INVLPGA, VMLOAD, VMSAVE}) || !c.encoded) return false;
         const uint8_t b2 = c.code == INVLPGA ? 0xDF : c.code == VMLOAD ? 0xDA : 0xDB;
         const int width = GetRegisterSize(c.ops.reg1) * 8;
         std::vector<uint8_t> expected;
         if (width != c.mode) expected.push_back(0x67);
         expected.insert(expected.end(), {0x0F, 0x01, b2});
         return c.bytes == expected;
       },
       "llvm-mc 14 models one width of the implicit rAX address register per mode"},
  };
  return list;
}

std::string GroupName(uint32_t code) {
  switch (code >> 16) {
    case 0x4110: return "mmx/sse";
    case 0x4120: return "3dnow";
    case 0x4121: return "svm/sse4a";
    case 0x4130: return "sse4";
    default: return "?";
  }
}

std::string Describe(const Case& c) {
  return "[" + std::to_string(c.mode) + "] " + c.text + " -> ours [" + simdoracle::HexOf(c.bytes) +
         "] \"" + c.ours + "\"" + (c.oursInvalid ? " (invalid)" : "") + ", llvm-mc [" + c.refBytes + "] \"" +
         c.ref + "\"" + (c.refError.empty() ? "" : " error: " + c.refError);
}

void RunMode(int mode) {
  std::vector<uint32_t> codes = simdoracle::SimdCodes();
  std::vector<Case> cases = simdoracle::GenerateCases(codes, mode);
  std::string error;
  const std::string base = "simd_oracle_" + std::to_string(mode);
  if (!simdoracle::RunLlvmMc(cases, mode, base, &error)) GTEST_SKIP() << error;

  struct Counts { int cases = 0, match = 0, allowed = 0, fail = 0; };
  std::map<std::string, Counts> counts;
  std::map<std::string, int> allowedUse;
  std::set<uint32_t> covered;
  std::ofstream report(base + "_report.txt");
  int failures = 0;
  for (const Case& c : cases) {
    Counts& k = counts[GroupName(c.code)];
    ++k.cases;
    covered.insert(c.code);
    // llvm-mc's 16-bit disassembler reads a mandatory 0x66 as an operand-size
    // prefix, and its decoder stumbles over 66 67 F3 (it writes 67 66 F3):
    // identical bytes from its assembler settle a case as well.
    bool same = c.encoded && c.refError.empty() &&
                ((!c.oursInvalid && !c.ref.empty() && c.ours == c.ref) ||
                 (!c.refBytes.empty() &&
                  simdoracle::CanonicalPrefixes(c.refBytes) == simdoracle::CanonicalPrefixes(simdoracle::HexOf(c.bytes))));
    if (same) {
      ++k.match;
      continue;
    }
    const Allowed* allowed = nullptr;
    for (const Allowed& a : AllowList())
      if (a.applies(c)) allowed = &a;
    if (allowed) {
      ++k.allowed;
      ++allowedUse[allowed->name];
      report << "ALLOWED " << allowed->name << ": " << Describe(c) << "\n";
      continue;
    }
    ++k.fail;
    report << "FAIL " << Describe(c) << "\n";
    if (++failures <= 60) ADD_FAILURE() << Describe(c);
  }
  for (const auto& g : counts)
    std::printf("[ simd     ] bit mode %d, %-9s %5d cases: %5d match, %4d allowed, %3d fail\n", mode,
                g.first.c_str(), g.second.cases, g.second.match, g.second.allowed, g.second.fail);
  for (const auto& a : allowedUse) std::printf("[ simd     ]   allowed %-28s %d\n", a.first.c_str(), a.second);
  // Every code has accepted operand blocks in bit mode 32 (but for the two
  // codes of bit mode 64 only) and 64.
  if (mode != 16) {
    for (uint32_t code : codes) {
      if (mode == 64 || (code != PEXTRQ && code != PINSRQ)) {
        EXPECT_TRUE(covered.count(code)) << "no accepted operand block for " << GetInsnMnemonic(code) << " in bit mode "
                                       << mode;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "see " << base << "_report.txt";
}

TEST(SimdOracle, CodesHaveRulesAndEncoders) {
  std::vector<uint32_t> codes = simdoracle::SimdCodes();
  EXPECT_EQ(codes.size(), 289u);
  for (uint32_t code : codes) {
    EXPECT_TRUE(HasEncoder(code)) << std::hex << code;
    EXPECT_TRUE(HasCheckRule(code)) << std::hex << code;
  }
}

TEST(SimdOracle, BitMode32) { RunMode(32); }
TEST(SimdOracle, BitMode64) { RunMode(64); }
TEST(SimdOracle, BitMode16) { RunMode(16); }

}  // namespace
