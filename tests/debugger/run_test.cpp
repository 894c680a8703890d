// End-to-end runs of programs compiled with zml --debug and linked with
// lld-link, debugged under the emulator target through the debugger thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "port/port.h"
#include "ide/debugger/debuginfo.h"
#include "tests/debugger/session.h"

namespace {

using zdbg::SessionOptions;

std::string Fixture(const std::string& name) { return std::string(ZDBG_FIXTURES) + "/" + name; }

SessionOptions Options(const std::string& program, std::vector<std::string> breaks, const std::string& script) {
  SessionOptions o;
  o.program = Fixture(program + ".exe");
  o.debugData = Fixture(program + ".zdb");
  o.breaks = std::move(breaks);
  o.script = script;
  o.toolFolder = ZDBG_TOOLS;
  o.emulate = true;
  return o;
}

std::string RunZdbg(const SessionOptions& o) {
  std::string out;
  EXPECT_EQ(zdbg::RunSession(o, out), 0) << out;
  return out;
}

// The stops of an output, in order.
std::vector<std::string> Stops(const std::string& out) {
  std::vector<std::string> stops;
  std::regex re("stop ([^\n]+)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
    stops.push_back((*it)[1]);
  return stops;
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(DebugRun, LoopsExampleStopsShowsRegistersVariablesAndExitCode) {
  std::string out = RunZdbg(Options("loops", {"loops.zmp:12"}, "regs;locals;c"));
  EXPECT_EQ(Stops(out), std::vector<std::string>{"loops.zmp:12"});
  // EIP of the snapshot is one past the int3.
  EXPECT_TRUE(std::regex_search(out, std::regex("EIP=004[0-9A-F]{5} EFL=")));
  EXPECT_TRUE(Has(out, "local 和 = 0"));
  EXPECT_TRUE(Has(out, "exit code 0"));
}

// The README's own debugger command line, run as written (its program and
// debug data taken from the fixtures): every command of its script does what
// the README's text says.
// The README's debugger example as it stands: its indented lines from the
// compile of examples/loops.zmp to the end of the zdbg command.
std::string ReadmeDebuggerLines() {
  std::string readme;
  if (!port::ReadWholeFile(port::FromUtf8(std::string(ZT_SOURCE_DIR) + "/README.md"), readme)) return {};
  size_t at = readme.find("    build/native/zml/zml --in-source-file examples/loops.zmp");
  size_t zdbg = readme.find("    build/native/tests/debugger/zdbg ");
  if (at == std::string::npos || zdbg == std::string::npos || zdbg < at) return {};
  std::string block;
  for (size_t end; (end = readme.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string l = readme.substr(at, end - at);
    if (l.compare(0, 4, "    ") != 0) break;
    block += l + "\n";
  }
  return block;
}

std::vector<std::string> ReadmeDebuggerCommand() {
  std::string readme;
  std::FILE* f = std::fopen((std::string(ZT_SOURCE_DIR) + "/README.md").c_str(), "rb");
  if (!f) return {};
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) readme.append(buf, n);
  std::fclose(f);
  size_t at = readme.find("    build/native/tests/debugger/zdbg ");
  if (at == std::string::npos) return {};
  // The command's lines: each but the last ends with a backslash.
  std::string line;
  for (size_t end; (end = readme.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string l = readme.substr(at, end - at);
    bool more = !l.empty() && l.back() == '\\';
    line += l.substr(0, more ? l.size() - 1 : l.size()) + " ";
    if (!more) break;
  }
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (c == ' ' && !quoted) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  return words;
}

TEST(DebugRun, TheReadmeExampleDoesWhatItsTextSays) {
  std::vector<std::string> words = ReadmeDebuggerCommand();
  ASSERT_GE(words.size(), 2u) << "no zdbg command line in README.md";
  ASSERT_EQ("build/native/tests/debugger/zdbg", words[0]);
  std::string breakAt, script;
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i - 1] == "--break") breakAt = words[i];
    if (words[i - 1] == "--script") script = words[i];
  }
  // The README's lines run as a newcomer types them, from a folder where
  // build/native and examples are this build's and this tree's.
  std::string lines = ReadmeDebuggerLines();
  ASSERT_FALSE(lines.empty()) << "no compile, link and zdbg lines for examples/loops.zmp in README.md";
  std::string dir = Fixture("readme");
  std::string setup = "rm -rf '" + dir + "' && mkdir -p '" + dir + "/build' && ln -s '" + ZDBG_TOOLS +
                      "/../..' '" + dir + "/build/native' && ln -s '" + ZT_SOURCE_DIR + "/examples' '" + dir +
                      "/examples'";
  ASSERT_EQ(0, std::system(setup.c_str())) << setup;
  ASSERT_TRUE(port::WriteWholeFile(port::FromUtf8(dir + "/readme.sh"), "set -e\n" + lines));
  std::string out;
  FILE* run = popen(("cd '" + dir + "' && sh readme.sh 2>&1").c_str(), "r");
  ASSERT_NE(run, nullptr);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, run)) > 0;) out.append(buf, n);
  int rc = pclose(run);
  ASSERT_EQ(0, rc) << lines << out;
  EXPECT_TRUE(port::FileExists(port::FromUtf8(dir + "/loops.zdb"))) << "the zdbg line names loops.zdb";
  ASSERT_EQ("n;c;s;s;o;regs;locals;x;c", script) << "the checks below follow the README's script";
  // The breakpoint's line, the next line, the breakpoint again (i = 3), into
  // the called function and on, and out to the line after the breakpoint.
  const std::string file = breakAt.substr(0, breakAt.rfind(':'));
  const int line = std::stoi(breakAt.substr(breakAt.rfind(':') + 1));
  const std::string next = file + ":" + std::to_string(line + 1);
  std::vector<std::string> stops = Stops(out);
  ASSERT_EQ(6u, stops.size()) << out;
  EXPECT_EQ(breakAt, stops[0]) << out;
  EXPECT_EQ(next, stops[1]) << out;
  EXPECT_EQ(breakAt, stops[2]) << out;
  EXPECT_EQ("print.zmh", stops[3].substr(0, stops[3].find(':'))) << out;
  EXPECT_EQ("print.zmh", stops[4].substr(0, stops[4].find(':'))) << out;
  EXPECT_NE(stops[3], stops[4]) << out;
  EXPECT_EQ(next, stops[5]) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("EAX=[0-9A-F]{8} "))) << out;
  EXPECT_TRUE(Has(out, "local 和 = 5050")) << out;
  EXPECT_TRUE(Has(out, "local i = 3")) << out;
  EXPECT_TRUE(Has(out, "exit code 0")) << out;
}

TEST(DebugRun, BreakpointInALoopIsHitEveryPass) {
  // Line 19: the body of the second loop, run for i = 1..9, continue skips 4 of them.
  std::string out = RunZdbg(Options("loops", {"loops.zmp:20"}, "c;c;c;c;c;c;c;c;c;c;c"));
  EXPECT_EQ(Stops(out).size(), 9u) << out;
  EXPECT_TRUE(Has(out, "exit code 0"));
}

TEST(DebugRun, OtherLoadBaseGivesTheSameLines) {
  SessionOptions o = Options("stepping", {"stepping.zmp:17", "stepping.zmp:21"}, "code;n;code;c;locals;globals;c");
  std::string here = RunZdbg(o);
  o.base = 0x10000000;
  std::string there = RunZdbg(o);
  EXPECT_EQ(Stops(here), Stops(there));
  EXPECT_TRUE(Has(there, "code ok")) << there;
  EXPECT_FALSE(Has(there, "code differs")) << there;
  // Registers differ by the load delta, variables do not.
  auto vars = [](const std::string& s) {
    std::string v;
    std::regex re("(local|global) [^\n]+\n");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) v += it->str();
    return v;
  };
  EXPECT_EQ(vars(here), vars(there));
}

TEST(DebugRun, MarkersMoveToCodeAndUnknownFilesDrop) {
  // 16 is a comment line: the breakpoint moves to 17. Two markers on one
  // address share a breakpoint; a file the .zdb does not name disappears.
  std::string out = RunZdbg(Options("stepping", {"stepping.zmp:16", "stepping.zmp:17", "other.zmp:3"}, "code;c"));
  EXPECT_TRUE(Has(out, "breakpoint stepping.zmp:17\nbreakpoint stepping.zmp:17\n")) << out;
  EXPECT_FALSE(Has(out, "other.zmp"));
  EXPECT_EQ(Stops(out), std::vector<std::string>{"stepping.zmp:17"});
  // The one breakpoint is being stepped over: the program's byte is in place.
  EXPECT_TRUE(Has(out, "code ok, 0 int3")) << out;
}

TEST(DebugRun, StepOverFollowsLinesJumpsAndTheOneLineLoop) {
  std::string out = RunZdbg(Options("stepping", {"stepping.zmp:17"}, "n;n;n;n;locals;n;locals;n;code;n;c"));
  // One press, one line: the conditional line's record for its body and the
  // one-line loop's record for its body are other records of the line the
  // step is on, walked through; the loop runs all its passes in one press.
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"stepping.zmp:17", "stepping.zmp:18", "stepping.zmp:19",
                                                   "stepping.zmp:20", "stepping.zmp:21", "stepping.zmp:22",
                                                   "stepping.zmp:23", "stepping.zmp:24"}))
      << out;
  EXPECT_TRUE(Has(out, "local k = 0\nstop stepping.zmp:22\nlocal a = 10\nlocal k = 3")) << out;
  EXPECT_FALSE(Has(out, "code differs")) << out;
  EXPECT_TRUE(Has(out, "exit code 0"));
}

TEST(DebugRun, StepOverALineLongerThanTheCodeBuffer) {
  // Line 22 compiles to far more than 256 bytes.
  std::string out = RunZdbg(Options("stepping", {"stepping.zmp:22"}, "n;globals;n;globals;c"));
  std::vector<std::string> s = Stops(out);
  ASSERT_GE(s.size(), 2u) << out;
  EXPECT_EQ(s[0], "stepping.zmp:22");
  EXPECT_EQ(s[1], "stepping.zmp:23");
  // a = 10 at line 22: 10 + 1 + 10 * (3 + 5 + ... + 47) = 11 + 10 * 575.
  EXPECT_TRUE(Has(out, "global 表 = [1, 5761, 3]")) << out;
  EXPECT_TRUE(Has(out, "global 计数 = 18")) << out;
}

TEST(DebugRun, StepIntoAndOut) {
  // Into 输出文本, whose entry begins a line, one line on, and out to the
  // caller's next line, which begins right after the call.
  std::string out = RunZdbg(Options("loops", {"loops.zmp:15"}, "s;s;locals;o;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"loops.zmp:15", "print.zmh:7", "print.zmh:9", "loops.zmp:16"}))
      << out;
  EXPECT_TRUE(Has(out, "local 长度 = 0")) << out;
}

// The lines "local NAME = ..." between a stop and the next.
std::vector<std::string> LocalsAt(const std::string& out, size_t stop) {
  std::vector<std::string> names;
  size_t at = 0;
  for (size_t k = 0; k <= stop; ++k) {
    at = out.find("stop ", at);
    if (at == std::string::npos) return names;
    at += 5;
  }
  size_t end = out.find("stop ", at);
  std::regex re("\nlocal ([^ \n]+) = ");
  for (auto it = std::sregex_iterator(out.begin() + at, end == std::string::npos ? out.end() : out.begin() + end, re);
       it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST(DebugRun, NoLocalsBeforeTheFrameIsBuilt) {
  // A stop on a function's first instruction, where EBP is still the
  // caller's: the locals pane shows none (the caller's memory would show
  // under the function's names), and one line on it shows the function's.
  struct Case {
    const char* what;
    const char* program;
    const char* breakAt;
    const char* script;
    std::vector<std::string> stops;
  } cases[] = {
      // F11 into 阶 from main's line 24.
      {"step into", "recursion", "recursion.zmp:24", "locals;s;locals;n;locals;c",
       {"recursion.zmp:24", "recursion.zmp:3", "recursion.zmp:5"}},
      // Shift+F11 out of the callback 每项, called again by 遍历 (code
      // without line records): its next activation's first instruction.
      {"step out of a callback", "callback", "callback.zmp:10", "x;locals;o;locals;n;locals;c",
       {"callback.zmp:10", "callback.zmp:8", "callback.zmp:10"}},
  };
  for (const Case& c : cases) {
    std::string out = RunZdbg(Options(c.program, {c.breakAt}, c.script));
    EXPECT_EQ(Stops(out), c.stops) << c.what << "\n" << out;
    EXPECT_FALSE(LocalsAt(out, 0).empty()) << c.what << "\n" << out;
    EXPECT_TRUE(LocalsAt(out, 1).empty()) << c.what << "\n" << out;
    EXPECT_FALSE(LocalsAt(out, 2).empty()) << c.what << "\n" << out;
  }
  // The callback's values at its third stop are those its first activation
  // left in the slots (p = 0: w = 100, y = 101); the program's exit code
  // is the sum of the three activations' results.
  std::string out = RunZdbg(Options("callback", {"callback.zmp:10"}, "x;o;n;locals;c"));
  EXPECT_TRUE(Has(out, "local w = 100\nlocal y = 101\n")) << out;
  EXPECT_TRUE(Has(out, "exit code 56")) << out;
}

TEST(DebugRun, AStepOffACallbackFindsItsCallerPastALargeLibraryFrame) {
  // 遍历 (code without line records, its frame over 100 KB) calls 每项
  // three times and returns into main's line 16, in the middle of the line
  // (its result is stored after the call). F10 off the end of the last
  // activation and Shift+F11 out of it stop there, not on line 17.
  for (const char* script : {"c;c;n", "c;c;o"}) {
    std::string out = RunZdbg(Options("callback", {"callback.zmp:13"}, script));
    EXPECT_EQ(Stops(out), (std::vector<std::string>{"callback.zmp:13", "callback.zmp:13", "callback.zmp:13",
                                                     "callback.zmp:16"}))
        << script << "\n" << out;
  }
}

TEST(DebugRun, AStatementsLineBeginsWithTheCallsPreparedForIt) {
  // 和 += 平方(i) (line 15): the call and the push of its argument are the
  // statement's first instructions, so the breakpoint stops before them,
  // step-into enters 平方 (its line 4), and each pass stops again.
  std::string out = RunZdbg(Options("calls", {"calls.zmp:15"}, "regs;s;c;c;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"calls.zmp:15", "calls.zmp:4", "calls.zmp:15", "calls.zmp:15"}))
      << out;
  EXPECT_TRUE(Has(out, "exit code 14")) << out;
  // The oracle: llvm-objdump's reading of the code at the stop (EIP is one
  // past the int3) holds the push and the call still to come.
  std::smatch eip;
  ASSERT_TRUE(std::regex_search(out, eip, std::regex("EIP=([0-9A-F]{8})"))) << out;
  unsigned long at = std::stoul(eip[1], nullptr, 16) - 1;
  char range[64];
  std::snprintf(range, sizeof range, "--start-address=0x%lx --stop-address=0x%lx", at, at + 12);
  std::string dump;
  FILE* p = popen(("llvm-objdump -d --no-show-raw-insn " + std::string(range) + " " + Fixture("calls.exe")).c_str(), "r");
  ASSERT_NE(nullptr, p);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dump.append(buf, n);
  pclose(p);
  size_t push = dump.find("pushl"), call = dump.find("calll");
  EXPECT_NE(std::string::npos, push) << dump;
  EXPECT_NE(std::string::npos, call) << dump;
  EXPECT_LT(push, call) << dump;
}

TEST(DebugRun, ADeclarationsBracedDataIsCopiedOnItsOwnLine) {
  // 整数32 [2] 对 = {1, 2}; (line 10) in a loop: each pass copies the data
  // again. The copy is the declaration's line: its breakpoint stops before
  // the copy (the second pass still shows what the first left), and the
  // next line starts once the copy is done.
  std::string out = RunZdbg(Options("bracedlocals", {"bracedlocals.zmp:10"}, "locals;n;locals;c;locals;n;locals;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"bracedlocals.zmp:10", "bracedlocals.zmp:11", "bracedlocals.zmp:10",
                                                   "bracedlocals.zmp:11"}))
      << out;
  EXPECT_TRUE(Has(out, "local 对 = [7, 9]")) << out;
  const std::string pair = "local 对 = [1, 2]";
  size_t first = out.find(pair);
  ASSERT_NE(std::string::npos, first) << out;
  EXPECT_NE(std::string::npos, out.find(pair, first + 1)) << out;
  EXPECT_TRUE(Has(out, "exit code 6")) << out;
}

TEST(DebugRun, StepOverTheLastLineReturnsToTheCaller) {
  // Line 14 of print.zmh is the closing brace (leave, ret 4): the return's
  // address begins loops.zmp:16.
  std::string out = RunZdbg(Options("loops", {"print.zmh:13"}, "n;n;x;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"print.zmh:13", "print.zmh:14", "loops.zmp:16"})) << out;
}

TEST(DebugRun, AStepBelongsToTheFrameItStartedIn) {
  // recursion.zmp: 阶(3) from main's line 24; 层 names the frame. F10 over
  // the recursive call (line 9) in the frame 层 = 3 passes line 9's and
  // line 11's addresses in the deeper frames and stops on line 11 in its
  // own frame, the skipped hits leaving the code as it was; Shift+F11 from
  // there stops where main's call returns (inside line 24).
  std::string out = RunZdbg(Options("recursion", {"recursion.zmp:9"}, "locals;x;n;locals;code;o;locals;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"recursion.zmp:9", "recursion.zmp:11", "recursion.zmp:24"})) << out;
  EXPECT_TRUE(Has(out, "local 层 = 3\nlocal r = 1\n")) << out;
  EXPECT_TRUE(Has(out, "local 层 = 3\nlocal r = 6\n")) << out;
  EXPECT_TRUE(Has(out, "code ok")) << out;
  EXPECT_TRUE(Has(out, "local a = 22")) << out;
  // Shift+F11 from the frame 层 = 2 stops in the frame 层 = 3 (inside
  // line 9, where the call returns), not in a deeper one.
  out = RunZdbg(Options("recursion", {"recursion.zmp:6"}, "c;locals;x;o;locals;n;locals"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"recursion.zmp:6", "recursion.zmp:6", "recursion.zmp:9",
                                                  "recursion.zmp:11"}))
      << out;
  EXPECT_TRUE(Has(out, "local 层 = 2\n")) << out;
  EXPECT_TRUE(Has(out, "local 层 = 3\nlocal r = 1\n")) << out;
  EXPECT_TRUE(Has(out, "local 层 = 3\nlocal r = 6\n")) << out;
}

TEST(DebugRun, AStopOnAnElsesCodeShowsItsStatement) {
  // 否则 (line 20) and its first statement (line 22) begin at one address:
  // a breakpoint on either, and F10 from the if whose else runs, stop with
  // the statement's line shown.
  for (const char* line : {"recursion.zmp:20", "recursion.zmp:22"}) {
    std::string out = RunZdbg(Options("recursion", {line}, "c"));
    EXPECT_EQ(Stops(out), std::vector<std::string>{"recursion.zmp:22"}) << out;
  }
  std::string out = RunZdbg(Options("recursion", {"recursion.zmp:16"}, "n;n"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"recursion.zmp:16", "recursion.zmp:22", "recursion.zmp:24"})) << out;
}

TEST(DebugRun, AStopOnAUserBreakpointEndsTheStep) {
  // F10 over line 15 runs into the user breakpoint inside 输出文本: the step
  // ends there, its temporary breakpoint on line 16 goes with it, and F5
  // stops only at the user breakpoints (the next call's line 9).
  std::string out = RunZdbg(Options("loops", {"loops.zmp:15", "print.zmh:9"}, "n;code;c;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"loops.zmp:15", "print.zmh:9", "print.zmh:9", "print.zmh:9"}))
      << out;
  // loops.zmp:15 (re-armed) only; the stop's own is stepped over.
  EXPECT_TRUE(Has(out, "code ok, 1 int3")) << out;
}

TEST(DebugRun, AStepIntoEndedByABreakpointLeavesNothingForTheStepOut) {
  // recursion.zmp: in the frame 层 = 2, F11 on line 9 (the recursive call)
  // ends on the breakpoint of line 3 in the frame 层 = 1, where its own
  // temporary breakpoint lies too. Shift+F11 from there stops where that
  // frame returns (line 9 of the frame 层 = 2), not on a line the step
  // into had armed in the deeper frame; F5 then runs to the end.
  std::string out = RunZdbg(Options("recursion", {"recursion.zmp:3"}, "c;x;n;n;n;n;b recursion.zmp:3;s;o;locals;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"recursion.zmp:3", "recursion.zmp:3", "recursion.zmp:5",
                                                   "recursion.zmp:6", "recursion.zmp:7", "recursion.zmp:9",
                                                   "recursion.zmp:3", "recursion.zmp:9"}))
      << out;
  EXPECT_TRUE(Has(out, "stop recursion.zmp:9\nlocal 层 = 2\nlocal r = 1\nexit code 28")) << out;
}

TEST(DebugRun, ToggleAnswers) {
  std::string out =
      RunZdbg(Options("stepping", {"stepping.zmp:17"}, "b stepping.zmp:16;b stepping.zmp:400;d stepping.zmp:16;"
                                                    "d stepping.zmp:17;b other.zmp:1;b stepping.zmp:19;c;c"));
  EXPECT_TRUE(Has(out, "toggle stepping.zmp:16 -> 17")) << out;
  EXPECT_TRUE(Has(out, "toggle stepping.zmp:400 -> -2")) << out;
  EXPECT_TRUE(Has(out, "toggle stepping.zmp:16 -> -2")) << out;  // removing needs the exact line
  EXPECT_TRUE(Has(out, "toggle stepping.zmp:17 -> 17")) << out;
  EXPECT_TRUE(Has(out, "toggle other.zmp:1 -> -2")) << out;
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"stepping.zmp:17", "stepping.zmp:19"})) << out;
}

TEST(DebugRun, MemoryRequestsSeeTheProgramsBytes) {
  // The breakpoint's own address reads as the program's byte, not 0xCC.
  SessionOptions o = Options("stepping", {"stepping.zmp:17"}, "regs");
  std::string first = RunZdbg(o);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first, m, std::regex("EIP=([0-9A-F]{8})")));
  uint32_t eip = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)) - 1;
  char address[16];
  std::snprintf(address, sizeof address, "%08X", eip);
  std::string out = RunZdbg(Options("stepping", {"stepping.zmp:17"}, std::string("mem ") + address + " 4;code;c"));
  EXPECT_TRUE(Has(out, std::string("mem ") + address + " done 4 ")) << out;
  EXPECT_FALSE(Has(out, std::string("mem ") + address + " done 4 CC")) << out;
  // A range that cannot be made writable: nothing written.
  o = Options("stepping", {"stepping.zmp:17"}, std::string("wmem ") + address + " 90;c");
  o.readOnly.push_back({eip, 1});
  out = RunZdbg(o);
  EXPECT_TRUE(Has(out, "done 0")) << out;
}

TEST(DebugRun, RecordedRunReplaysIdentically) {
  std::string script = std::string(ZDBG_FIXTURES) + "/replay_test.txt";
  SessionOptions o = Options("stepping", {"stepping.zmp:17", "stepping.zmp:21"}, "n;locals;c;globals;n;regs;c;c;c");
  o.record = script;
  std::string live = RunZdbg(o);
  o.record.clear();
  o.replay = script;
  std::string replayed = RunZdbg(o);
  EXPECT_EQ(live, replayed);
}

TEST(DebugRun, TwoThreadsStopAtOnceUnderTheTracer) {
  // A script on the stepping program's own line addresses: thread 1 stops on
  // line 17 while thread 2 has already hit line 19. Thread 2's stop is shown
  // once thread 1 resumes, and both threads finish their steps.
  zdbg::CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugSection(port::FromUtf8(Fixture("stepping.exe"))));
  ASSERT_TRUE(m.ReadDebugDataFile(port::FromUtf8(Fixture("stepping.zdb"))));
  uint32_t a = m.FindLineRecord(u"stepping.zmp", 16, true)->address;
  uint32_t b = m.FindLineRecord(u"stepping.zmp", 18, true)->address;
  auto hex = [](uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", v);
    return std::string(s);
  };
  std::string nops(2 * 512, '9');
  for (size_t i = 1; i < nops.size(); i += 2) nops[i] = '0';
  std::string script = "zdbg-script 1\nmem " + hex(m.codeAddress) + " " + nops +
                       "\nevent 3 thread=1 base=00400000\nregs 1 eip=" + hex(m.codeAddress) +
                       " esp=0012FF00 ebp=0012FF10\nevent 2 thread=2\nregs 2 esp=0022FF00 ebp=0022FF10\n"
                       "event 1 thread=1 exception=80000003 address=" + hex(a) + " first=1\nregs 1 eip=" + hex(a + 1) +
                       "\nevent 1 thread=2 exception=80000003 address=" + hex(b) + " first=1 queued=1\nregs 2 eip=" +
                       hex(b + 1) + "\nevent 1 thread=1 exception=80000004 address=" + hex(a + 1) +
                       " first=1\nevent 1 thread=2 exception=80000004 address=" + hex(b + 1) +
                       " first=1\nevent 5 thread=1 exit=00000003\n";
  std::string path = Fixture("two_threads.txt");
  ASSERT_TRUE(port::WriteWholeFile(port::FromUtf8(path), script));
  SessionOptions o = Options("stepping", {"stepping.zmp:17", "stepping.zmp:19"}, "regs;c;regs;c");
  o.replay = path;
  std::string out = RunZdbg(o);
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"stepping.zmp:17", "stepping.zmp:19"})) << out;
  EXPECT_TRUE(Has(out, "EIP=" + hex(a + 1))) << out;
  EXPECT_TRUE(Has(out, "EIP=" + hex(b + 1))) << out;
  EXPECT_TRUE(Has(out, "exit code 3\n")) << out;
}

TEST(DebugRun, LongRunEndsWithItsExitCode) {
  // More instructions than one emulator slice; a stop on the last line.
  std::string out = RunZdbg(Options("longrun", {"longrun.zmp:11"}, "locals;n;c"));
  EXPECT_EQ(Stops(out), std::vector<std::string>{"longrun.zmp:11"}) << out;
  EXPECT_TRUE(Has(out, "local x = 300000")) << out;
  EXPECT_TRUE(Has(out, "exit code 7")) << out;
}

// The guard against a run that never stops counts what the run did: the
// same run ends at the same place on any machine, however slow. longrun
// takes 3.8 million instructions in slices of 200,000 and 5 events.
TEST(DebugRun, TheRunsGuardCountsInstructionsAndEventsNotTime) {
  struct Case {
    uint64_t maxInstructions, maxEvents;
    const char* raw;     // the raw session's output
    const char* full;    // the session's output
  } cases[] = {
      {1'000'000, 1'000'000, "run stopped: more than 1000000 emulated instructions",
       "run stopped: more than 1000000 emulated instructions"},
      {1'000'000'000, 2, "run stopped: more than 2 debug events", "run stopped: more than 2 debug events"},
      {3'800'000, 5, "hits 0\nexit code 7", "exit code 7"},
  };
  for (const Case& c : cases) {
    SessionOptions o = Options("longrun", {}, "c");
    o.maxInstructions = c.maxInstructions;
    o.maxEvents = c.maxEvents;
    std::string out = RunZdbg(o);
    EXPECT_TRUE(Has(out, c.full)) << c.maxInstructions << " " << c.maxEvents << "\n" << out;
    EXPECT_EQ(Has(out, "exit code 7"), Has(c.full, "exit code 7")) << out;
    o.rawBreaks = {0};
    o.script.clear();
    out.clear();
    ASSERT_EQ(zdbg::RunRawSession(o, out), 0) << out;
    EXPECT_TRUE(Has(out, c.raw)) << c.maxInstructions << " " << c.maxEvents << "\n" << out;
  }
}

TEST(DebugRun, AccessViolationEndsTheProgram) {
  // Not handled on either chance: the program ends with the exception code,
  // instead of faulting for ever.
  SessionOptions o = Options("fault", {"fault.zmp:7"}, "c");
  o.record = std::string(ZDBG_FIXTURES) + "/fault_run.txt";
  std::string out = RunZdbg(o);
  EXPECT_EQ(Stops(out), std::vector<std::string>{"fault.zmp:7"}) << out;
  EXPECT_TRUE(Has(out, "exit code 3221225477")) << out;
  std::string script;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(o.record), script));
  EXPECT_TRUE(Has(script, "exception=C0000005 address=")) << script;
  EXPECT_TRUE(Has(script, " first=0 fault=00000010")) << script;
}

// Values are written by their type, as the watch pane reads them: unsigned
// types unsigned, float32 and float64 as floats.
TEST(DebugRun, ValuesAreShownByTheirType) {
  std::string out = RunZdbg(Options("values", {"values.zmp:18"}, "globals;locals;c"));
  for (const char* line : {"global 无8 = 200\n", "global 有8 = -5\n", "global 无16 = 65535\n", "global 有16 = -300\n",
                           "global 无32 = 4000000000\n", "global 有32 = -7\n", "global 单 = 2.5\n",
                           "global 双 = -0.125\n", "local u = 4000000000\n"})
    EXPECT_TRUE(Has(out, line)) << line << out;
}

// A .zdb of another build is refused as a damaged one is; a .zdb written
// before the record digests is still taken.
TEST(DebugRun, DebugDataOfAnotherBuildIsRefused) {
  const char* const others[][2] = {{"loops", "structs"}, {"stepping", "calls"}, {"calls", "stepping"}};
  for (const auto& pair : others) {
    SessionOptions o = Options(pair[0], {}, "c");
    o.debugData = Fixture(std::string(pair[1]) + ".zdb");
    std::string out;
    EXPECT_EQ(zdbg::RunSession(o, out), 2) << out;
    EXPECT_TRUE(Has(out, "message 调试警告: 调试数据文件与程序不符")) << pair[0] << " " << pair[1] << "\n" << out;
    EXPECT_FALSE(Has(out, "stop ")) << out;
  }
  std::string text;
  ASSERT_TRUE(port::ReadWholeFile(port::FromUtf8(Fixture("loops.zdb")), text));
  std::string digest = port::ToGbk(u" 调试记录摘要=\"");
  size_t at = text.find(digest);
  ASSERT_NE(at, std::string::npos);
  for (; at != std::string::npos; at = text.find(digest)) text.erase(at, digest.size() + 17);
  ASSERT_TRUE(port::WriteWholeFile(port::FromUtf8(Fixture("loops-older.zdb")), text));
  SessionOptions older = Options("loops", {"loops.zmp:12"}, "c");
  older.debugData = Fixture("loops-older.zdb");
  std::string out = RunZdbg(older);
  EXPECT_EQ(Stops(out), std::vector<std::string>{"loops.zmp:12"}) << out;
  EXPECT_FALSE(Has(out, "message")) << out;
}

TEST(DebugRun, MissingDebugDataRefusesTheRun) {
  // zdbg names the file it cannot open, and the program is not run.
  SessionOptions o = Options("stepping", {}, "c");
  o.debugData = Fixture("missing.zdb");
  std::string out;
  EXPECT_EQ(zdbg::RunSession(o, out), 2) << out;
  EXPECT_TRUE(Has(out, "zdbg: cannot open the debug-data file " + Fixture("missing.zdb") + "\n")) << out;
  EXPECT_FALSE(Has(out, "exit code")) << out;
  // A file that is no debug data: the debugger's own refusal, and no exit
  // code of a program that never ran.
  ASSERT_TRUE(port::WriteWholeFile(port::FromUtf8(Fixture("damaged.zdb")), "<?xml version=\"1.0\" ?>\n<a/>\n"));
  o.debugData = Fixture("damaged.zdb");
  out.clear();
  EXPECT_EQ(zdbg::RunSession(o, out), 2) << out;
  EXPECT_TRUE(Has(out, "message 调试警告: 获取调试信息失败")) << out;
  EXPECT_TRUE(Has(out, "zdbg: the program was not run\n")) << out;
  EXPECT_FALSE(Has(out, "exit code")) << out;
  SessionOptions noTools = Options("stepping", {}, "c");
  noTools.toolFolder = Fixture("no-such-folder");
  out = RunZdbg(noTools);
  EXPECT_TRUE(Has(out, "message 调试警告: 无法加载反汇编库")) << out;
  EXPECT_TRUE(Has(out, "exit code 0")) << out;  // the started program was ended
}

}  // namespace

namespace {

TEST(DebugRun, RawBreakpointsOnTheCoreAlone) {
  // The loop body of loops.zmp:20 runs 9 times; the breakpoint sits at its
  // offset from the load base, found through the debug information.
  zdbg::CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugSection(port::FromUtf8(Fixture("loops.exe"))));
  ASSERT_TRUE(m.ReadDebugDataFile(port::FromUtf8(Fixture("loops.zdb"))));
  const zdbg::CLineRecord* line = m.FindLineRecord(u"loops.zmp", 19, true);
  ASSERT_NE(line, nullptr);
  SessionOptions o = Options("loops", {}, "");
  o.rawBreaks = {line->address - m.imageBase};
  std::string out;
  ASSERT_EQ(zdbg::RunRawSession(o, out), 0) << out;
  EXPECT_TRUE(Has(out, "hits 9\nexit code 0")) << out;
  EXPECT_FALSE(Has(out, "bytes CC")) << out;
  o.maxHits = 3;
  o.base = 0x20000000;
  out.clear();
  ASSERT_EQ(zdbg::RunRawSession(o, out), 0) << out;
  EXPECT_TRUE(Has(out, "process loaded at 20000000")) << out;
  EXPECT_TRUE(Has(out, "stop\nhits 3\nexit code 0")) << out;
}

}  // namespace

namespace {

// A stop in a function whose frame reaches a stack page the program has
// not touched yet: the local set on the line before shows its value, the
// one declared but not set, on that page, is marked; one line later, with
// both set, both show.
TEST(DebugRun, ALocalOnAStackPageNotTouchedYetHidesNoOther) {
  std::string out = RunZdbg(Options("newpage", {"newpage.zmp:6"}, "locals;regs;n;locals;regs;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"newpage.zmp:7", "newpage.zmp:8"})) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("EBP=([0-9A-F]{8})"))) << out;
  // What the case needs: 甲 (EBP - 4) begins a page, 乙 (EBP - 8) lies on
  // the page below it, which nothing has touched before.
  ASSERT_EQ(std::stoul(m[1], nullptr, 16) % 0x1000, 4u) << "the frame no longer meets a new page: adjust the array\n"
                                                          << out;
  size_t second = out.find("stop newpage.zmp:8");
  ASSERT_NE(second, std::string::npos) << out;
  std::string first = out.substr(0, second), next = out.substr(second);
  EXPECT_TRUE(Has(first, "local 甲 = 41\nlocal 乙 = ?\n")) << out;
  EXPECT_TRUE(Has(next, "local 甲 = 41\nlocal 乙 = 42\n")) << out;
  EXPECT_TRUE(Has(out, "exit code 42")) << out;
}

// Locals whose bytes add up to no multiple of 4 (13 in 单): the frame is
// rounded up to a whole stack slot, the locals keep their places below EBP,
// and the locals pane reads each of them there.
TEST(DebugRun, LocalsOfAFrameRoundedUpToAStackSlot) {
  std::string out =
      RunZdbg(Options("bytelocals", {"bytelocals.zmp:16", "bytelocals.zmp:25"}, "locals;regs;c;locals;regs;c"));
  EXPECT_EQ(Stops(out), (std::vector<std::string>{"bytelocals.zmp:16", "bytelocals.zmp:25"})) << out;
  for (const char* local : {"local a = 3\n", "local b = 300\n", "local c = [7, 0, 9]\n", "local r = 302\n",
                            "local d = 4\n", "local x = 5\n", "local t = 302\n", "local y = 6\n", "local u = 302\n"})
    EXPECT_TRUE(Has(out, local)) << local << out;
  // ESP on a whole stack slot at both stops, 16 bytes below EBP in 单.
  std::regex re("ESP=([0-9A-F]{8}) EBP=([0-9A-F]{8})");
  std::vector<std::pair<uint32_t, uint32_t>> frames;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
    frames.push_back({static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)),
                      static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16))});
  ASSERT_EQ(2u, frames.size()) << out;
  EXPECT_EQ(16u, frames[0].second - frames[0].first);
  for (const auto& [esp, ebp] : frames) EXPECT_EQ(0u, esp % 4) << out;
  EXPECT_TRUE(Has(out, "exit code 302")) << out;
}

}  // namespace
