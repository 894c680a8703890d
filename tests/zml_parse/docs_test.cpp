// The guide to the language (docs/zml.md) works as written: every program
// block in it compiles with the zml program and the shipped vocabulary,
// links against the shipped import libraries and runs to its end.
#include <fstream>
#include <sstream>

#include "parse_fixture.h"
#include "tests/support/perun.h"

namespace {

std::vector<std::string> ProgramBlocks(const std::string& markdown) {
  std::vector<std::string> blocks;
  std::istringstream in(markdown);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```zmp") {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

TEST(Docs, EveryProgramInTheGuideCompilesAndRuns) {
  std::ifstream f(std::string(ZT_SOURCE_DIR) + "/docs/zml.md", std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  std::vector<std::string> blocks = ProgramBlocks(text.str());
  ASSERT_GE(blocks.size(), 5u);
  std::string dir = ScratchDir("docs_guide");
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
  std::string libs = std::string(ZML_PROGRAM_DIR) + "/lib/";
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i + 1) + ":\n" + blocks[i]);
    std::string base = dir + "/p" + std::to_string(i + 1);
    WriteText(base + ".zmp", port::ToGbk(port::FromUtf8(blocks[i])));
    std::u16string args[] = {u"-s", port::FromUtf8(base + ".zmp"), u"-l", port::FromUtf8(lang), u"-o",
                             port::FromUtf8(base + ".obj")};
    std::string out;
    ASSERT_EQ(0, port::RunProcess(port::FromUtf8(zml), args, 6, out)) << out;
    std::u16string link[] = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                             port::FromUtf8("/OUT:" + base + ".exe"), port::FromUtf8(base + ".obj"),
                             port::FromUtf8(libs + "kernel32.lib"), port::FromUtf8(libs + "user32.lib")};
    ASSERT_EQ(0, port::RunProcess(u"/usr/bin/lld-link", link, 8, out)) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(base + ".exe");
    EXPECT_TRUE(r.ok) << r.error;
    // Where the guide says what a program exits with, it does.
    size_t at = blocks[i].rfind("ExitProcess(");
    size_t note = at == std::string::npos ? at : blocks[i].find("// ", at);
    size_t eol = at == std::string::npos ? at : blocks[i].find('\n', at);
    if (note != std::string::npos && note < eol) {
      std::string said = blocks[i].substr(note + 3, eol - note - 3);
      if (!said.empty() && isdigit(static_cast<unsigned char>(said[0])))
        EXPECT_EQ(static_cast<uint32_t>(std::stoul(said)), r.exitCode);
    }
  }
}

}  // namespace
