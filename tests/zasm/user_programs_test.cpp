// Programs a user of the guide writes (tests/zasm/programs/*.zam, in the
// shipped Chinese vocabulary): procedures, both calling conventions,
// variadic calls, structures, data of every width, string instructions,
// loops and jumps, macros, 64-bit arithmetic from halves and frames around
// and past a page. Each is assembled without an error, linked and run under
// the emulator (whose stack grows one guard page at a time, as on Windows);
// its last ExitProcess line says after "∥" the exit code that C or a hand
// computation gives.
#include <filesystem>
#include <sstream>

#include "tests/support/perun.h"
#include "zasm_fixture.h"

namespace {

TEST(UserPrograms, AssembleQuietlyLinkAndRunToTheirExitCodes) {
  std::string folder = std::string(ZT_SOURCE_DIR) + "/tests/zasm/programs";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".zam") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  std::string dir = MakeScratchDir("user_programs");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string source = ReadAll(folder + "/" + file);
    std::string base = dir + "/" + file.substr(0, file.size() - 4);
    WriteText(base + ".zam", source);
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", DefaultLanguageFile(), "-o", base + ".obj"}, out))
        << port::ToUtf8(port::FromSystemCodePage(out));
    // Nothing but the warnings for immediates outside their signed size
    // class (158 into a byte, 0x80000001 into a register), which the
    // assembler gives whether or not the width holds the value.
    std::istringstream said(port::ToUtf8(port::FromSystemCodePage(out)));
    for (std::string line; std::getline(said, line);)
      EXPECT_NE(std::string::npos, line.find("立即数操作数被强制转换成")) << line;
    zt::PeRunResult r = LinkAndRun({base + ".obj"}, base + ".exe", {"kernel32"});
    ASSERT_TRUE(r.ok) << r.error;
    size_t at = source.rfind("ExitProcess(");
    ASSERT_NE(std::string::npos, at);
    size_t note = source.find("∥ ", at);
    ASSERT_NE(std::string::npos, note);
    note += std::string("∥ ").size();
    EXPECT_EQ(static_cast<uint32_t>(std::stoul(source.substr(note, source.find('\n', note) - note))), r.exitCode);
  }
}

}  // namespace
