// The writers against their readers over each field's whole domain:
// documents drawn from fixed seeds are saved by every road and read back
// (domain_gen.h). More seeds: DLG_DOMAIN_SEEDS=N, or the fuzz target
// dlgsmith_domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "domain_gen.h"
#include "res_lister.h"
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
    savedLanguages_ = GetLanguageNames();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().includePaths = savedIncludes_;
    GetLanguageNames() = savedLanguages_;  // the headers read here leave no names behind
    GetShellLog().Clear();
  }
  static uint32_t Seeds(uint32_t fixed) {
    const char* more = std::getenv("DLG_DOMAIN_SEEDS");
    return more ? static_cast<uint32_t>(std::strtoul(more, nullptr, 10)) : fixed;
  }
  std::vector<std::u16string> savedIncludes_;
  LanguageNames savedLanguages_;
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

// Scripts laid out as real projects lay them out (domain_gen.h): several
// code pages and languages, an include, dialogs in .dlg files, names
// people rarely type. More seeds: DLG_DOMAIN_SEEDS=N.
TEST_F(DomainRoundTrip, LayoutsReadAndWriteAsWindresReadsThem) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_layouts");
  for (uint32_t seed = 1; seed <= Seeds(2); ++seed) {
    const domaingen::Layout layout = domaingen::GenerateLayout(seed);
    EXPECT_EQ(domaingen::CheckLayout(layout, folder), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

// The same layouts in every code page a section may name, with letters
// whose second byte is a backslash and pragmas in live and dead text and
// in included files, saved under every combination of the settings
// (LANGUAGE statements, ANSI, UTF-8 and UTF-16 with and without a mark,
// .dlg files); windres and llvm-rc read every file set written. More
// seeds: DLG_DOMAIN_SEEDS=N. Every second seed draws names llvm-rc reads
// too, so that it judges as well.
TEST_F(DomainRoundTrip, LayoutsInEveryCodePageUnderEverySetting) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_settings");
  domaingen::LayoutOptions options;
  options.everyCodePage = true;
  options.readerCases = true;
  const char* first = std::getenv("DLG_DOMAIN_FIRST");
  const std::vector<domaingen::ScriptSetting> settings = domaingen::EveryScriptSetting();
  for (uint32_t seed = first ? static_cast<uint32_t>(std::atoi(first)) : 1; seed <= Seeds(2); ++seed) {
    options.plainNames = seed % 2 == 0;
    const domaingen::Layout layout = domaingen::GenerateLayout(seed, options);
    EXPECT_EQ(domaingen::CheckLayout(layout, folder, settings), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

// The same layouts where included files set what stays in force after
// them: a code page named one or two headers deep under resource.h, a
// LANGUAGE the next section takes from an included script, and the
// script's lines ending in LF, CR LF, a lone CR or a mix; under every
// setting, read by windres and llvm-rc and back by Dlgsmith. More seeds:
// DLG_DOMAIN_SEEDS=N.
TEST_F(DomainRoundTrip, LayoutsOfIncludedScopesUnderEverySetting) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_scopes");
  domaingen::LayoutOptions options;
  options.everyCodePage = true;
  options.readerCases = true;
  options.scopeCases = true;
  const std::vector<domaingen::ScriptSetting> settings = domaingen::EveryScriptSetting();
  for (uint32_t seed = 101; seed <= 100 + Seeds(1); ++seed) {
    options.plainNames = seed % 2 == 0;
    const domaingen::Layout layout = domaingen::GenerateLayout(seed, options);
    EXPECT_EQ(domaingen::CheckLayout(layout, folder, settings), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

// Projects as users keep them (domain_gen.h's projectCases): a header
// found through the include folders, a template pragma, a translated
// project (refused without LANGUAGE statements, naming its resources),
// shared payload files, an included script's resources before its own
// LANGUAGE, and saves along encoding chains; under every setting, read by
// windres and llvm-rc and back by Dlgsmith. More seeds: DLG_DOMAIN_SEEDS=N.
TEST_F(DomainRoundTrip, LayoutsOfProjectsUnderEverySetting) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_projects");
  domaingen::LayoutOptions options;
  options.everyCodePage = true;
  options.readerCases = true;
  options.scopeCases = true;
  options.projectCases = true;
  const std::vector<domaingen::ScriptSetting> settings = domaingen::EveryScriptSetting();
  const char* first = std::getenv("DLG_DOMAIN_FIRST");
  for (uint32_t seed = first ? static_cast<uint32_t>(std::atoi(first)) : 201; seed <= 200 + Seeds(1); ++seed) {
    options.plainNames = seed % 2 == 0;
    const domaingen::Layout layout = domaingen::GenerateLayout(seed, options);
    EXPECT_EQ(domaingen::CheckLayout(layout, folder, settings), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

// Layouts with what a save writes beside the script (domain_gen.h's
// setCases): a header included from a subfolder, string tables with empty
// strings in some languages (under an ID another language holds, too),
// every second seed in a project (projectCases: its translated resources
// refuse every save without LANGUAGE statements);
// under every setting, and from the .res Dlgsmith wrote, read by windres,
// llvm-rc and Dlgsmith with nothing lost; every set written is also
// written into folders that already hold a file of each of its names.
// More seeds: DLG_DOMAIN_SEEDS=N.
TEST_F(DomainRoundTrip, LayoutsOfSetsUnderEverySetting) {
  if (!dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_sets");
  domaingen::LayoutOptions options;
  options.everyCodePage = true;
  options.readerCases = true;
  options.scopeCases = true;
  options.setCases = true;
  const std::vector<domaingen::ScriptSetting> settings = domaingen::EveryScriptSetting();
  const char* first = std::getenv("DLG_DOMAIN_FIRST");
  for (uint32_t seed = first ? static_cast<uint32_t>(std::atoi(first)) : 302; seed <= 302 + Seeds(2); ++seed) {
    options.plainNames = seed % 2 == 0;
    options.projectCases = seed % 2 == 1;
    const domaingen::Layout layout = domaingen::GenerateLayout(seed, options);
    EXPECT_EQ(domaingen::CheckLayout(layout, folder, settings), "") << "seed " << seed;
    GetShellLog().Clear();
  }
}

// Project folders as users keep several scripts in one (domain_gen.h's
// OwnedSet): saves in place beside other scripts' headers and .dlg files,
// the header included as "./", "..\" or through a subfolder, sets written
// at other depths, payloads named in included files of subfolders; judged
// by windres and llvm-rc building the original and each save. Runs the
// dlgsmith program's -convert, as a build does: DLG_OWNED_EXE=PATH runs
// another build on the same draws. More seeds: DLG_DOMAIN_SEEDS=N.
TEST_F(DomainRoundTrip, SetsSavedInPlaceAndAtOtherDepthsOwnOnlyTheirFiles) {
  if (!dlgtest::HaveTool("llvm-rc") || !dlgtest::HaveTool("i686-w64-mingw32-windres")) GTEST_SKIP();
  const char* exe = std::getenv("DLG_OWNED_EXE");
  const char* keep = std::getenv("DLG_DOMAIN_KEEP");
  const std::u16string folder = keep ? port::FromUtf8(keep) : port::FullPath(u"domain_owned");
  const char* first = std::getenv("DLG_DOMAIN_FIRST");
  for (uint32_t seed = first ? static_cast<uint32_t>(std::atoi(first)) : 401; seed <= 400 + Seeds(6); ++seed) {
    const domaingen::OwnedSet set = domaingen::GenerateOwnedSet(seed);
    EXPECT_EQ(domaingen::CheckOwnedSet(set, folder, exe ? exe : DLGSMITH_EXE), "")
        << "seed " << seed << ", header included as " << set.headerSpelling << (set.dlgFiles ? ", .dlg files" : "")
        << (set.userDlg ? ", another script's IDD_MAIN.dlg" : "") << ", depth " << set.depth;
  }
}

// A length or count that one word holds is written whole up to 65,535 and
// refused above, with the resource named and no file written: a version
// block's lengths and a toolbar's button count.
TEST_F(DomainRoundTrip, SixteenBitLengthsAndCountsAtTheirLimits) {
  const std::u16string folder = port::FullPath(u"domain_limits");
  port::CreateFolderPath(folder);
  auto save = [&](const std::string& script, std::string& data) {
    port::WriteWholeFile(folder + u"/in.rc", script);
    port::RemoveFile(folder + u"/out.res");
    GetShellLog().Clear();
    GetDocument().saved = true;
    CloseDocument();
    EXPECT_TRUE(OpenDocument(folder + u"/in.rc"));
    const bool saved = SaveDocumentAs(folder + u"/out.res") && GetShellLog().errors == 0;
    std::string bytes;
    std::vector<reslist::Entry> entries;
    std::string why;
    if (saved && port::ReadWholeFile(folder + u"/out.res", bytes) && reslist::List(bytes, entries, why) &&
        !entries.empty())
      data = entries.back().data;
    return saved;
  };
  auto refusedNaming = [&](const std::u16string& what) {
    for (const auto& e : GetShellLog().Entries())
      if (e.level == kLogError && e.text.find(what) != std::u16string::npos) return true;
    return false;
  };
  // Version values around the length where the block reaches 65,536 bytes.
  // Each step adds 6 bytes: the last block accepted ends within 6 bytes of
  // the limit, and every longer one is refused.
  size_t largest = 0, lastAccepted = 0, firstRefused = 0;
  for (size_t n = 32600; n < 32720; n += 3) {
    std::string data;
    const std::string script = "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904B0\"\n  BEGIN\n"
                               "   VALUE \"Comments\", \"" + std::string(n, 'v') + "\"\n  END\n END\nEND\n";
    if (save(script, data)) {
      ASSERT_GE(data.size(), 2u);
      EXPECT_EQ(static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8, data.size()) << n;
      EXPECT_EQ(firstRefused, 0u) << n;
      largest = std::max(largest, data.size());
      lastAccepted = n;
    } else {
      EXPECT_TRUE(refusedNaming(u"The version information 1 is")) << n;
      EXPECT_FALSE(port::FileExists(folder + u"/out.res")) << n;
      if (!firstRefused) firstRefused = n;
    }
  }
  EXPECT_GT(lastAccepted, 0u);
  EXPECT_GT(firstRefused, lastAccepted);
  EXPECT_GT(largest, 65535u - 6);
  // A toolbar of 65,535 buttons and one of 65,536.
  for (uint32_t count : {65535u, 65536u}) {
    std::string script = "1 TOOLBAR 16, 15\nBEGIN\n", data;
    for (uint32_t i = 0; i < count; ++i) script += "  BUTTON " + std::to_string(i % 60000 + 1) + "\n";
    script += "END\n";
    const bool saved = save(script, data);
    EXPECT_EQ(saved, count <= 65535) << count;
    if (saved) {
      ASSERT_GE(data.size(), 8u);
      EXPECT_EQ(static_cast<unsigned char>(data[6]) | static_cast<unsigned char>(data[7]) << 8, count);
    } else {
      EXPECT_TRUE(refusedNaming(u"The toolbar 1 has 65536 buttons"));
      EXPECT_FALSE(port::FileExists(folder + u"/out.res"));
    }
  }
}

}  // namespace
