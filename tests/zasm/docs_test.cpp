// The guide to the assembly language (docs/zasm.md) works as written: every
// program block in it assembles with the zasm program and the shipped
// vocabulary, links against the shipped import libraries and runs to the
// exit code written after "∥" on its last ExitProcess line.
#include <fstream>
#include <sstream>

#include "tests/support/perun.h"
#include "zasm_fixture.h"

namespace {

std::vector<std::string> ProgramBlocks(const std::string& markdown) {
  std::vector<std::string> blocks;
  std::istringstream in(markdown);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```zam") {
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

TEST(Docs, EveryProgramInTheAssemblyGuideAssemblesAndRuns) {
  std::ifstream f(std::string(ZT_SOURCE_DIR) + "/docs/zasm.md", std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  std::vector<std::string> blocks = ProgramBlocks(text.str());
  ASSERT_GE(blocks.size(), 7u);
  std::string dir = MakeScratchDir("docs_zasm");
  std::string libs = std::string(ZASM_PROGRAM_DIR) + "/lib/";
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i + 1) + ":\n" + blocks[i]);
    std::string base = dir + "/p" + std::to_string(i + 1);
    WriteText(base + ".zam", blocks[i]);
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", DefaultLanguageFile(), "-o", base + ".obj"}, out))
        << port::ToUtf8(port::FromSystemCodePage(out));
    std::u16string link[] = {u"/SAFESEH:NO", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                             port::FromUtf8("/OUT:" + base + ".exe"), port::FromUtf8(base + ".obj"),
                             port::FromUtf8(libs + "kernel32.lib"), port::FromUtf8(libs + "user32.lib")};
    ASSERT_EQ(0, port::RunProcess(u"/usr/bin/lld-link", link, 7, out)) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(base + ".exe");
    ASSERT_TRUE(r.ok) << r.error;
    // Every program says what it exits with.
    size_t at = blocks[i].rfind("ExitProcess(");
    ASSERT_NE(std::string::npos, at);
    size_t note = blocks[i].find("∥ ", at);
    size_t eol = blocks[i].find('\n', at);
    ASSERT_TRUE(note != std::string::npos && note < eol);
    std::string said = blocks[i].substr(note + std::string("∥ ").size(), eol - note - std::string("∥ ").size());
    EXPECT_EQ(static_cast<uint32_t>(std::stoul(said)), r.exitCode);
  }
}

}  // namespace
