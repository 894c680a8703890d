// Helpers the console tools' tests share (ZML's and ZASM's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

// GBK bytes of a UTF-8 text, converted by iconv(1) as an independent oracle.
std::string IconvGbk(const std::string& utf8);

// Runs a console tool with the given arguments in the C locale (its console
// output stays GBK). Answers the exit code; `output` receives
// stdout+stderr.
int RunTool(const std::string& program, const std::vector<std::string>& args, std::string& output);

// The blocks of a Markdown text fenced as "```LANGUAGE" ... "```" (the
// guides' program blocks), in order, each line ending in '\n'.
std::vector<std::string> FencedBlocks(const std::string& markdown, const std::string& language);

// The seeds of a generated differential check: the fixed ones CI runs, or
// those ZT_DIFF_SEEDS names ("N": N seeds from 100 on; "FIRST-LAST") added
// to them.
std::vector<uint64_t> DifferentialSeeds(std::vector<uint64_t> seeds);

// The differential checks' random source (SplitMix64): a fixed sequence for
// each seed, so a seed names the same generated program on every machine.
// `stream` keeps two checks that share a seed on different sequences.
struct SplitMix {
  uint64_t s;
  SplitMix(uint64_t seed, uint64_t stream) : s(seed * 0x9E3779B97F4A7C15ull + stream) {}
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};
