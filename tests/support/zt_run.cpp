// zt_run: runs a linked 32-bit Windows console program under the emulator
// and shows what it did: its output, its message boxes and its exit code.
#include <cstdio>
#include <string>

#include "port/port.h"
#include "tests/support/perun.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zt_run program.exe\n");
    return 2;
  }
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile(argv[1]);
  // The programs write GBK text; show it in the terminal's charset.
  port::WriteGbk(stdout, r.output);
  for (const std::string& box : r.messageBoxes) {
    size_t bar = box.find('|');
    port::WriteGbk(stdout, "[message box] " + box.substr(0, bar) + ": " + box.substr(bar + 1) + "\n");
  }
  std::fflush(stdout);
  if (!r.ok) {
    std::fprintf(stderr, "zt_run: %s\n", r.error.c_str());
    return 2;
  }
  std::printf("[exit code %d]\n", static_cast<int>(r.exitCode));
  return 0;
}
