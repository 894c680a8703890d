// Test program of the x86 encoder oracle (see oracle_run.cpp): one test per
// code group and bit mode, so a group can be run alone with --gtest_filter.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "oracle_api.h"

using oracle::GroupReport;

namespace {

void CheckGroup(const std::string& group, int mode) {
  GroupReport r = oracle::CheckGroupReport(group, mode);
  ASSERT_TRUE(r.error.empty()) << r.error;
  std::cout << "[oracle] group " << group << " mode " << mode << ": " << r.total << " cases, "
            << r.match << " match, " << r.allowed << " allowlisted, " << r.acceptedBugs
            << " accepted bugs, " << r.skipped << " skipped (empty encoding, partial run), "
            << r.fail << " failing (" << r.failKnown << " of them known faults F1..)" << std::endl;
  if (r.fail) {
    std::cout << "[oracle] failing codes: " << r.failingCodes << "\n[oracle] details in "
              << r.reportPath << std::endl;
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
  }
  EXPECT_GT(r.total, 0) << "no accepted operand blocks in group " << group;
  // Outside bit mode 64 only the codes valid in 64-bit mode alone may lack
  // samples; in bit mode 64 those not valid there.
  std::string uncovered;
  for (const std::string& u : r.uncovered) {
    static const std::set<std::string> only64 = {"40000024", "4000004D", "40000050", "40000054",
                                                 "4000010D", "40000172", "40000197", "40000199",
                                                 "40000246", "40000250", "40000289", "40000316"};
    if (mode != 64 && only64.count(u)) continue;
    uncovered += " " + u;
  }
  bool core = group == "gp" || group == "x87" || group == "vmx";
  if (mode != 64 && core) EXPECT_TRUE(uncovered.empty()) << "codes without accepted samples:" << uncovered;
  else if (!uncovered.empty())
    std::cout << "[oracle] no samples in mode " << mode << " for:" << uncovered << std::endl;
  EXPECT_EQ(r.fail, 0) << r.fail << " unexplained mismatches; see " << r.reportPath;
}

}  // namespace

TEST(X86Oracle, GeneralPurpose16) { CheckGroup("gp", 16); }
TEST(X86Oracle, GeneralPurpose32) { CheckGroup("gp", 32); }
TEST(X86Oracle, GeneralPurpose64) { CheckGroup("gp", 64); }
TEST(X86Oracle, X87_16) { CheckGroup("x87", 16); }
TEST(X86Oracle, X87_32) { CheckGroup("x87", 32); }
TEST(X86Oracle, X87_64) { CheckGroup("x87", 64); }
TEST(X86Oracle, Vmx16) { CheckGroup("vmx", 16); }
TEST(X86Oracle, Vmx32) { CheckGroup("vmx", 32); }
TEST(X86Oracle, Vmx64) { CheckGroup("vmx", 64); }

// The SIMD groups (MMX to SSE4.2, 3DNow!, AMD virtualisation, SSE4a) have
// an oracle of their own in tests/x86_simd, which also handles llvm-mc 14's
// limits there (66-prefixed SSE in 16-bit code, m32 PUNPCKL* sources,
// implicit rAX widths).

// Every code of the covered groups has a validation rule (NOT included) and
// an encoder.
TEST(X86Oracle, EveryCodeHasRuleAndEncoder) {
  if (oracle::PartialRun()) GTEST_SKIP() << "partial run";
  for (const std::string& p : oracle::CoverageProblems()) ADD_FAILURE() << p;
}

TEST(X86Oracle, EmmiFixedBytes) {
  for (const std::string& p : oracle::EmmiFixedByteProblems()) ADD_FAILURE() << p;
}
