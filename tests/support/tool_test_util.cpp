/*
 * Runs child programs for tests and derives test inputs from text and the environment. Both
 * process helpers convert their arguments to UTF-16 for port::RunProcess and collect the output in
 * a string. The other two start no process.
 */
#include "tests/support/tool_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "port/port.h"

std::string IconvGbk(const std::string& utf8) {
  static int counter = 0;
  // The counter gives each call in this process its own input file.
  std::string in = "iconv_in_" + std::to_string(++counter) + ".txt";
  WriteFileBytes(in, utf8);
  std::string out;
  std::u16string args[] = {u"-f", u"UTF-8", u"-t", u"GBK", port::FromUtf8(in)};
  EXPECT_EQ(0, port::RunProcess(u"/usr/bin/iconv", args, 5, out));
  std::filesystem::remove(in);
  return out;
}

int RunTool(const std::string& program, const std::vector<std::string>& args, std::string& output) {
  // The child inherits the environment: keep its console output in GBK.
  setenv("LC_ALL", "C", 1);
  // These settings stay in the test process after the call.
  setenv("LANG", "C", 1);
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(port::FromUtf8(a));
  return port::RunProcess(port::FromUtf8(program), wide.data(), static_cast<int>(wide.size()),
                          output);
}

std::vector<std::string> FencedBlocks(const std::string& markdown, const std::string& language) {
  const std::string opening = "```" + language;
  std::vector<std::string> blocks;
  std::istringstream in(markdown);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    // The whole line must match, so a trailing space or longer language name opens nothing.
    if (!inside && line == opening) {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  // A block still open at the end of the text is dropped.
  return blocks;
}

std::vector<uint64_t> DifferentialSeeds(std::vector<uint64_t> seeds) {
  if (const char* e = std::getenv("ZT_DIFF_SEEDS")) {
    std::string s = e;
    uint64_t first = 100, last;
    size_t dash = s.find('-');
    if (dash == std::string::npos) {
      // "3" gives 100 + 3 - 1 = 102, so seeds 100, 101 and 102.
      last = first + std::strtoull(s.c_str(), nullptr, 10) - 1;
    } else {
      first = std::strtoull(s.substr(0, dash).c_str(), nullptr, 10);
      last = std::strtoull(s.substr(dash + 1).c_str(), nullptr, 10);
    }
    // Both ends count: "5-7" appends 5, 6 and 7 after the fixed seeds.
    for (uint64_t k = first; k <= last; ++k) seeds.push_back(k);
  }
  return seeds;
}
