// What the test program sees of the oracle run. Kept free of the encoder's
// headers, so that the GoogleTest translation unit (which pulls in the
// system's signal headers) never meets the encoder's register names.
#pragma once

#include <string>
#include <vector>

namespace oracle {

struct GroupReport {
  std::string error;  // llvm-mc could not be run
  int total = 0, match = 0, allowed = 0, acceptedBugs = 0, skipped = 0, fail = 0;
  int failKnown = 0;  // failing cases that belong to a known (not yet accepted) fault
  std::vector<std::string> failures;  // first failures, readable
  std::string failingCodes;           // "40000006(3) ..."
  std::string reportPath;             // all mismatches of the group and mode
  std::vector<std::string> uncovered; // codes of the group without any accepted sample
};

// Runs (once per mode and process) and judges the cases of one group.
GroupReport CheckGroupReport(const std::string& group, int mode);
// Codes of the covered groups without a validation rule or an encoder;
// also codes the library knows that the oracle's table lacks.
std::vector<std::string> CoverageProblems();
// EMMI codes against fixed expected bytes (llvm-mc does not know them).
std::vector<std::string> EmmiFixedByteProblems();
// True when some code of the group has an encoder (SIMD groups land later).
bool GroupHasEncoders(const std::string& group);
// True when ZT_ORACLE_PARTIAL=1.
bool PartialRun();

}  // namespace oracle
