#include "foundation/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The options of the tools: value options s, l, o, b; flags d, h, ?.
void RegisterToolOptions(COptionParser& p) {
  p.SetFlag('?');
  p.SetFlag("help", 'h');
  p.SetOption("in-source-file", 's');
  p.SetOption("in-language-file", 'l');
  p.SetOption("out-obj-file", 'o');
  p.SetFlag("debug", 'd');
  p.SetOption("in-debug-file", 'b');
}

struct Args {
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
    words_.insert(words_.begin(), "zml");
    for (auto& w : words_) ptrs_.push_back(w.c_str());
  }
  int argc() const { return static_cast<int>(ptrs_.size()); }
  const char* const* argv() const { return ptrs_.data(); }
  std::vector<std::string> words_;
  std::vector<const char*> ptrs_;
};

std::string Str(const char* s) { return s ? std::string(s) : std::string("<null>"); }

struct ScanCase {
  std::vector<std::string> args;
  std::string source, language, object, debugFile;
  bool debug;
};

void PrintTo(const ScanCase& c, std::ostream* os) { for (const auto& a : c.args) *os << a << ' '; }

class OptionScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(OptionScan, StoresValuesAndFlags) {
  const ScanCase& c = GetParam();
  Args a(c.args);
  COptionParser p;
  RegisterToolOptions(p);
  p.UseCommandArgs(a.argc(), a.argv());
  p.ProcessCommandArgs();
  EXPECT_EQ(c.source, Str(p.GetValueByChar('s')));
  EXPECT_EQ(c.language, Str(p.GetValue("in-language-file")));
  EXPECT_EQ(c.object, Str(p.GetValueByChar('o')));
  EXPECT_EQ(c.debugFile, Str(p.GetValue("in-debug-file")));
  EXPECT_EQ(c.debug, p.GetFlag("debug"));
  EXPECT_EQ(c.debug, p.GetFlagByChar('d'));
}

const char* const N = "<null>";

INSTANTIATE_TEST_SUITE_P(
    Table, OptionScan,
    ::testing::Values(
        // A flag and a value option in one cluster; the value follows.
        ScanCase{{"-db", "x.zdb"}, N, N, N, "x.zdb", true},
        // Value glued to the character, or after '='.
        ScanCase{{"-bx.zdb"}, N, N, N, "x.zdb", false},
        ScanCase{{"-b=x.zdb"}, N, N, N, "x.zdb", false},
        ScanCase{{"-b= =x.zdb"}, N, N, N, "x.zdb", false},
        // A value option as the last argument gets nothing.
        ScanCase{{"-b"}, N, N, N, N, false},
        ScanCase{{"--in-debug-file"}, N, N, N, N, false},
        // Long forms, with '=' or the next word.
        ScanCase{{"--in-source-file=a", "--in-language-file", "z.zic"}, "a", "z.zic", N, N, false},
        ScanCase{{"--in-source-file", "a"}, "a", N, N, N, false},
        // A flag given a value is set; the value is dropped.
        ScanCase{{"--debug=yes"}, N, N, N, N, true},
        // A value may begin with '-' and is not scanned as options.
        ScanCase{{"-s", "-d"}, "-d", N, N, N, false},
        // The last occurrence wins.
        ScanCase{{"-s", "a.zmp", "-s", "b.zmp"}, "b.zmp", N, N, N, false},
        ScanCase{{"-sa.zmp", "--in-source-file=c.zmp"}, "c.zmp", N, N, N, false},
        // The option prefix alone, unknown options and extra words set nothing.
        ScanCase{{"-"}, N, N, N, N, false},
        ScanCase{{"--"}, N, N, N, N, false},
        ScanCase{{"-x", "--nope", "--nope=1", "word"}, N, N, N, N, false},
        // Unknown characters before a known one are skipped.
        ScanCase{{"-xd"}, N, N, N, N, true},
        // '=' at position 0 of a long option is part of the name.
        ScanCase{{"--=a"}, N, N, N, N, false},
        // The whole tool command line.
        ScanCase{{"-s", "a.zmp", "-l", "z.zic", "-o", "a.obj", "-d", "-b", "a.zdb"},
                 "a.zmp", "z.zic", "a.obj", "a.zdb", true}));

TEST(OptionParser, ArgumentsSeenAndExtraArguments) {
  Args a({"one", "-d", "two", "-s", "three", "four"});
  COptionParser p;
  RegisterToolOptions(p);
  p.UseCommandArgs(a.argc(), a.argv());
  EXPECT_EQ(7, p.GetArgCount());
  EXPECT_TRUE(p.HasOptions());
  EXPECT_STREQ("zml", p.GetProgramName());
  p.ProcessCommandArgs();
  ASSERT_EQ(3, p.GetExtraArgCount());
  EXPECT_STREQ("one", p.GetExtraArg(0));
  EXPECT_STREQ("two", p.GetExtraArg(1));
  EXPECT_STREQ("four", p.GetExtraArg(2));
  EXPECT_EQ(nullptr, p.GetExtraArg(3));
  EXPECT_STREQ("three", p.GetValueByChar('s'));

  Args none({});
  COptionParser q;
  RegisterToolOptions(q);
  q.UseCommandArgs(none.argc(), none.argv());
  q.ProcessCommandArgs();
  EXPECT_EQ(1, q.GetArgCount());
  EXPECT_FALSE(q.HasOptions());
  EXPECT_FALSE(q.GetFlag("help"));
}

TEST(OptionParser, QueriesWithoutSlotsOrScan) {
  COptionParser p;
  EXPECT_EQ(nullptr, p.GetValue("x"));
  EXPECT_FALSE(p.GetFlagByChar('x'));
  p.SetOption("name", 'n');
  EXPECT_EQ(nullptr, p.GetValue("name"));  // not scanned yet
  // A slot registered after the values exist is still usable.
  p.SetOption("late", 't');
  Args a({"-t", "v", "--name=w"});
  p.UseCommandArgs(a.argc(), a.argv());
  p.ProcessCommandArgs();
  EXPECT_STREQ("v", p.GetValue("late"));
  EXPECT_STREQ("w", p.GetValueByChar('n'));
  // Lookups are exact and case-sensitive.
  EXPECT_EQ(nullptr, p.GetValue("Name"));
  EXPECT_EQ(nullptr, p.GetValueByChar('N'));
}

// A name registered with AddLongName/AddShortName alone points at a slot
// not handed out yet: it has no value, before and after a scan, and the scan
// stores nothing for it. (Read past the value array before; AddressSanitizer
// checks this in the sanitizer build.)
TEST(OptionParser, HalfRegisteredNamesHaveNoValue) {
  COptionParser p;
  p.SetOption("name", 'n');
  p.AddLongName("orphan", COptionParser::kValueOption);
  p.AddShortName('o', COptionParser::kFlag);
  EXPECT_EQ(nullptr, p.GetValue("orphan"));
  EXPECT_EQ(nullptr, p.GetValueByChar('o'));
  Args a({"--orphan", "v", "-o", "--name=w"});
  p.UseCommandArgs(a.argc(), a.argv());
  p.ProcessCommandArgs();
  EXPECT_EQ(nullptr, p.GetValue("orphan"));
  EXPECT_EQ(nullptr, p.GetValueByChar('o'));
  EXPECT_FALSE(p.GetFlagByChar('o'));
  EXPECT_STREQ("w", p.GetValue("name"));
  // A later SetOption hands out that slot: the halves then share it.
  p.SetOption("whole", 'h');
  Args b({"--orphan", "x"});
  p.UseCommandArgs(b.argc(), b.argv());
  p.ProcessCommandArgs();
  EXPECT_STREQ("x", p.GetValue("whole"));
  EXPECT_STREQ("x", p.GetValue("orphan"));
}

TEST(OptionParser, ShortOnlyFlagAndPosixOff) {
  Args a({"-?"});
  COptionParser p;
  RegisterToolOptions(p);
  p.UseCommandArgs(a.argc(), a.argv());
  p.ProcessCommandArgs();
  EXPECT_TRUE(p.GetFlagByChar('?'));
  EXPECT_FALSE(p.GetFlag("help"));

  // Without POSIX short options characters are not registered and a single
  // '-' introduces a long name.
  Args b({"-in-source-file", "x", "-s", "y"});
  COptionParser q;
  q.SetPosixShortOptions(false);
  q.SetOption("in-source-file", 's');
  q.UseCommandArgs(b.argc(), b.argv());
  q.ProcessCommandArgs();
  EXPECT_STREQ("x", q.GetValue("in-source-file"));
  EXPECT_EQ(nullptr, q.GetValueByChar('s'));
}

TEST(OptionParser, TablesGrowAndNamesStayFindable) {
  static const char* const kNames[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7",
                                       "n8", "n9", "n10", "n11", "n12", "n13", "n14", "n15",
                                       "n16", "n17", "n18", "n19", "n20"};
  COptionParser p;
  EXPECT_EQ(10, p.GetLongNameCapacity());
  for (int i = 0; i < 10; ++i) p.SetOption(kNames[i], static_cast<char>('A' + i));
  EXPECT_EQ(10, p.GetLongNameCapacity());
  p.SetOption(kNames[10], 'K');
  EXPECT_EQ(20, p.GetLongNameCapacity());
  EXPECT_EQ(20, p.GetShortNameCapacity());
  for (int i = 11; i < 21; ++i) p.SetOption(kNames[i], static_cast<char>('A' + i));
  EXPECT_EQ(40, p.GetLongNameCapacity());
  for (int i = 0; i < 4; ++i) p.AddUsage("line");
  EXPECT_EQ(6, p.GetUsageCapacity());

  std::vector<std::string> words;
  for (int i = 0; i < 21; ++i) words.push_back(std::string("--") + kNames[i] + "=v" + std::to_string(i));
  Args a(words);
  p.UseCommandArgs(a.argc(), a.argv());
  p.ProcessCommandArgs();
  for (int i = 0; i < 21; ++i) {
    std::string want = "v" + std::to_string(i);
    EXPECT_EQ(want, Str(p.GetValue(kNames[i])));
    EXPECT_EQ(want, Str(p.GetValueByChar(static_cast<char>('A' + i))));
  }
}

TEST(OptionParser, UsagePrintedOnce) {
  COptionParser p;
  p.AddUsage(" first");
  p.AddUsage(" second");
  testing::internal::CaptureStdout();
  p.PrintUsage();
  p.PrintUsage();
  EXPECT_EQ("\n first\n second\n\n", testing::internal::GetCapturedStdout());
}

TEST(OptionParser, SilentUnlessVerbose) {
  Args a({"-x", "--nope", "word"});
  {
    COptionParser p;
    RegisterToolOptions(p);
    p.UseCommandArgs(a.argc(), a.argv());
    testing::internal::CaptureStdout();
    p.ProcessCommandArgs();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
  }
  {
    COptionParser p;
    RegisterToolOptions(p);
    p.SetVerbose(true);
    p.UseCommandArgs(a.argc(), a.argv());
    testing::internal::CaptureStdout();
    p.ProcessCommandArgs();
    EXPECT_EQ(
        "Unknown command argument option : x\n"
        "Unknown command argument option : x\n"
        "Unknown command argument option : nope\n"
        "Unknown command argument option : word\n",
        testing::internal::GetCapturedStdout());
  }
}

// Allocation failures end the process with a non-zero code.
int g_allowedAllocations = 0;
void* LimitedRealloc(void* block, size_t bytes) {
  if (g_allowedAllocations-- <= 0) return nullptr;
  return std::realloc(block, bytes);
}

struct ReallocGuard {
  explicit ReallocGuard(int allowed) {
    g_allowedAllocations = allowed;
    COptionParser::SetReallocForTesting(LimitedRealloc);
  }
  ~ReallocGuard() { COptionParser::SetReallocForTesting(nullptr); }
};

TEST(OptionParserDeathTest, AllocationFailureExitsNonZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the parser writes to standard output
        ReallocGuard g(0);
        COptionParser p;
      },
      ::testing::ExitedWithCode(COptionParser::kAllocFailureExitCode & 0xFF),
      "OPTIONS ERROR : Failed allocating memory\nExiting.");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        COptionParser p;
        ReallocGuard g(0);
        for (int i = 0; i < 11; ++i) p.SetFlag("name", 'n');
      },
      ::testing::ExitedWithCode(COptionParser::kAllocFailureExitCode & 0xFF),
      "Failed allocating extra memory \nWhile adding the option : \"name\"\nExiting.");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        COptionParser p;
        ReallocGuard g(0);
        for (int i = 0; i < 4; ++i) p.AddUsage("usage text");
      },
      ::testing::ExitedWithCode(COptionParser::kAllocFailureExitCode & 0xFF),
      "While adding the usage/help  : \"usage text\"");
}

}  // namespace
