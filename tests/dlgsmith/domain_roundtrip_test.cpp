// The writers against their readers over each field's whole domain:
// documents drawn from fixed seeds are saved by every road and read back
// (domain_gen.h). More seeds: DLG_DOMAIN_SEEDS=N, or the fuzz target
// dlgsmith_domain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "domain_gen.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

class DomainRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    savedIncludes_ = GetSettings().includePaths;
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().includePaths = savedIncludes_;
    GetShellLog().Clear();
  }
  static uint32_t Seeds(uint32_t fixed) {
    const char* more = std::getenv("DLG_DOMAIN_SEEDS");
    return more ? static_cast<uint32_t>(std::strtoul(more, nullptr, 10)) : fixed;
  }
  std::vector<std::u16string> savedIncludes_;
};

TEST_F(DomainRoundTrip, EveryRoadReadsBackTheSame) {
  // DLG_DOMAIN_KEEP=FOLDER keeps the last seed's files there.
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_roundtrip");
  const char* first = std::getenv("DLG_DOMAIN_FIRST");
  for (uint32_t seed = first ? static_cast<uint32_t>(std::atoi(first)) : 1; seed <= Seeds(40); ++seed) {
    domaingen::Generated g = domaingen::Generate(seed, {});
    const std::string found = domaingen::CheckRoads(g, folder, false);
    EXPECT_EQ(found, "") << "seed " << seed << " in " << port::ToUtf8(folder);
    GetShellLog().Clear();
  }
}

TEST_F(DomainRoundTrip, TheCompilersReadTheWrittenScriptTheSame) {
  if (!dlgtest::HaveTool("llvm-rc") || !dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const std::u16string folder = port::FullPath(u"domain_compilers");
  domaingen::Options options;
  options.compilers = true;
  for (uint32_t seed = 1; seed <= Seeds(8); ++seed) {
    domaingen::Generated g = domaingen::Generate(seed, options);
    EXPECT_EQ(domaingen::CheckRoads(g, folder, true), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

}  // namespace
