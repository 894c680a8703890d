// bench_debugger steps PROGRAM ZDB FILE LINE COUNT TOOLS
//   step-over latency: COUNT step-overs from a breakpoint on a one-line loop
// bench_debugger hits PROGRAM ZDB FILE FIRST LAST TOOLS
//   every line FIRST..LAST armed (raw breakpoints), run to the end under
//   continue, against the same program run without the debugger
// bench_debugger load PROGRAM ZDB LOOKUPS
//   read and link the debug information, then line lookups per second
// bench_debugger leave PROGRAM ZDB FILE FIRST LAST STOP REPS TOOLS
//   the steps that leave a callback into code without line records: F10
//   and F11 from its last line LAST, Shift+F11 from its first line FIRST;
//   each must stop on the caller's line STOP. A step's cost is the
//   least processor time of REPS runs with it less that of REPS runs
//   without it
// bench_debugger step PROGRAM ZDB FILE LINE KEY STOP TOOLS
//   one run: a breakpoint on LINE, then the key KEY (n, s, o), which must
//   stop on STOP (for counting a step's instructions under callgrind)
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ide/debugger/debuginfo.h"
#include "port/port.h"
#include "tests/debugger/session.h"
#include "tests/support/perun.h"

namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "steps" && argc == 8) {
    zdbg::SessionOptions o;
    o.program = argv[2];
    o.debugData = argv[3];
    o.breaks = {std::string(argv[4]) + ":" + argv[5]};
    o.toolFolder = argv[7];
    int count = std::atoi(argv[6]);
    // Two runs, count and 2 * count steps: the difference is the steps alone.
    auto timed = [&](int steps) {
      o.script.clear();
      for (int i = 0; i < steps; ++i) o.script += "n;";
      std::string out;
      auto t0 = Clock::now();
      zdbg::RunSession(o, out);
      return Seconds(t0);
    };
    double once = timed(count);
    double twice = timed(2 * count);
    std::printf("step over: %d steps %.3f s, %d steps %.3f s: %.1f us per step\n", count, once, 2 * count, twice,
                (twice - once) / count * 1e6);
    return 0;
  }
  if (mode == "hits" && argc == 8) {
    zdbg::CDebugDataItemLine m;
    if (!m.ReadDebugSection(port::FromUtf8(argv[2])) || !m.ReadDebugDataFile(port::FromUtf8(argv[3]))) return 1;
    zdbg::SessionOptions o;
    o.program = argv[2];
    o.toolFolder = argv[7];
    std::u16string file = port::FromUtf8(argv[4]);
    for (int line = std::atoi(argv[5]); line <= std::atoi(argv[6]); ++line)
      if (const zdbg::CLineRecord* l = m.FindLineRecord(file, line - 1, true)) o.rawBreaks.push_back(l->address - m.imageBase);
    auto t0 = Clock::now();
    zt::PeRunner plain;
    plain.RunFile(argv[2], 2'000'000'000);
    double runTime = Seconds(t0);
    std::string out;
    t0 = Clock::now();
    zdbg::RunRawSession(o, out);
    double debugTime = Seconds(t0);
    size_t at = out.find("hits ");
    long hits = at == std::string::npos ? 0 : std::atol(out.c_str() + at + 5);
    std::printf("%zu armed: %ld hits in %.3f s, plain run %.3f s: %.2f us per hit\n", o.rawBreaks.size(), hits,
                debugTime, runTime, hits ? (debugTime - runTime) / hits * 1e6 : 0.0);
    return 0;
  }
  if (mode == "load" && argc == 5) {
    auto t0 = Clock::now();
    zdbg::CDebugDataItemLine m;
    bool ok = m.ReadDebugSection(port::FromUtf8(argv[2]));
    double section = Seconds(t0);
    ok = m.ReadDebugDataFile(port::FromUtf8(argv[3])) && ok;
    double file = Seconds(t0) - section;
    m.LinkRecords();
    double link = Seconds(t0) - section - file;
    std::printf("load: %s, %d line records, %zu files: section %.3f s, .zdb %.3f s, link %.3f s\n",
                ok ? "ok" : "FAILED", m.GetCount(), m.fileNames.size(), section, file, link);
    long lookups = std::atol(argv[4]);
    std::vector<uint32_t> addresses;
    m.ForEach([&](const zdbg::CLineRecord& l) { addresses.push_back(l.address); });
    if (addresses.empty() || m.fileNames.empty()) return 1;
    t0 = Clock::now();
    long found = 0;
    for (long i = 0; i < lookups; ++i) {
      found += m.FindLineByAddress(addresses[(i * 7919) % addresses.size()]) != nullptr;
      found += m.FindLineRecord(m.fileNames[0], static_cast<int32_t>(i % 5000), false) != nullptr;
    }
    double t = Seconds(t0);
    std::printf("lookups: %ld address and %ld line lookups in %.3f s: %.0f per second (%ld found)\n", lookups, lookups,
                t, 2 * lookups / t, found);
    return 0;
  }
  if (mode == "leave" && argc == 10) {
    zdbg::SessionOptions o;
    o.program = argv[2];
    o.debugData = argv[3];
    o.toolFolder = argv[9];
    std::string file = argv[4], stop = "stop " + file + ":" + argv[7] + "\n";
    int reps = std::max(1, std::atoi(argv[8]));
    // Processor time of every thread of the process: the debugger thread
    // and the emulator run beside the session's own.
    auto cpu = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
    auto run = [&](const char* line, const std::string& script, std::string& out) {
      o.breaks = {file + ":" + line};
      o.script = script;
      out.clear();
      double t0 = cpu();
      zdbg::RunSession(o, out);
      return cpu() - t0;
    };
    struct Step {
      const char* name;
      const char* line;
      const char* key;
    } steps[] = {{"F10 off the callback's end", argv[6], "n"},
                 {"F11 off the callback's end", argv[6], "s"},
                 {"Shift+F11 out of the callback", argv[5], "o"}};
    int failed = 0;
    for (const Step& st : steps) {
      double plain = -1, stepped = -1;
      std::string out, without;
      for (int r = 0; r < reps; ++r) {
        // The run ends where the script does: the step's stop is its last.
        double t = run(st.line, "", without);
        if (plain < 0 || t < plain) plain = t;
        t = run(st.line, st.key, out);
        if (stepped < 0 || t < stepped) stepped = t;
      }
      double best = stepped - plain;
      bool landed = out.size() >= stop.size() && out.rfind(stop) != std::string::npos;
      if (!landed) {
        std::fprintf(stderr, "%s does not stop on %s:%s:\n%s", st.name, file.c_str(), argv[7], out.c_str());
        ++failed;
      }
      std::printf("%s: %.2f ms\n", st.name, std::max(best, 0.0) * 1e3);
    }
    return failed ? 1 : 0;
  }
  if (mode == "step" && argc == 9) {
    // One run: a breakpoint on LINE, then KEY; the run must stop on STOP.
    zdbg::SessionOptions o;
    o.program = argv[2];
    o.debugData = argv[3];
    o.toolFolder = argv[8];
    std::string file = argv[4], stop = "stop " + file + ":" + argv[7] + "\n";
    o.breaks = {file + ":" + argv[5]};
    o.script = argv[6];
    std::string out;
    zdbg::RunSession(o, out);
    if (out.rfind(stop) == std::string::npos) {
      std::fprintf(stderr, "%s does not stop on %s:%s:\n%s", argv[6], file.c_str(), argv[7], out.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: see the head of bench_debugger.cpp\n");
  return 2;
}
