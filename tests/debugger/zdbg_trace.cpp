// zdbg_trace: runs a linked 32-bit program under the emulator one
// instruction at a time and writes, for every instruction before it runs,
// its address and the stack pointer (eight hexadecimal digits each), then
// "exit N" with the exit code. The generated stepping check reads where a
// step must stop from this trace.
//   zdbg_trace PROGRAM [MAX-INSTRUCTIONS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/perun.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: zdbg_trace PROGRAM [MAX-INSTRUCTIONS]\n");
    return 2;
  }
  uint64_t max = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 2'000'000;
  zt::PeRunner runner;
  if (!runner.LoadFile(argv[1])) {
    std::fprintf(stderr, "zdbg_trace: %s\n", runner.result().error.c_str());
    return 2;
  }
  std::string out;
  for (uint64_t n = 0; n < max; ++n) {
    char line[24];
    std::snprintf(line, sizeof line, "%08X %08X\n", runner.GetReg(zt::PeRunner::kEip),
                  runner.GetReg(zt::PeRunner::kEsp));
    out += line;
    zt::PeRunner::StopReason why = runner.StepOne();
    if (why == zt::PeRunner::StopReason::kExited) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::printf("exit %u\n", runner.result().exitCode);
      return 0;
    }
    if (why != zt::PeRunner::StopReason::kStep && why != zt::PeRunner::StopReason::kLimit) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fprintf(stderr, "zdbg_trace: the program stopped: %s\n", runner.result().error.c_str());
      return 1;
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "zdbg_trace: more than %llu instructions\n", static_cast<unsigned long long>(max));
  return 1;
}
