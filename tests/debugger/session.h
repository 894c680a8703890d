// One debug run driven by a command script, as the zdbg tool and the tests
// use it: the calling thread plays the UI thread, DebugThreadProc runs on a
// thread of its own, and everything the debugger reports is written as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ide/debugger/debugtarget.h"

namespace zdbg {

struct SessionOptions {
  std::string program;     // the .exe (native path)
  std::string debugData;   // the .zdb; empty: beside the program
  std::string replay;      // a script file: replay it instead of running
  std::string record;      // write a script of the run here
  bool emulate = true;     // false: the Win32 debug API (Windows builds)
  uint32_t base = 0;       // emulator load base; 0 the preferred one
  std::vector<std::string> breaks;  // "file:line", lines counted from 1
  std::string script;      // commands separated by ';'
  std::string toolFolder;  // holds zasm/DzasmDll and zasm/language/chinese.zic
  std::vector<std::pair<uint32_t, uint32_t>> readOnly;  // ranges whose protection cannot change
  // The guard against a run that never stops: it ends after this many
  // emulated instructions (the emulator target) or debug events, counted
  // over the whole run; what the run did, never the clock, so a slow
  // machine cannot end a sound run. A program that loops for ever without
  // events under the Win32 target is left to the caller's own guard.
  // The tests' longest runs take a few million instructions and under a
  // hundred events.
  uint64_t maxInstructions = 1'000'000'000;
  uint64_t maxEvents = 1'000'000;
  // Raw mode: breakpoints at these offsets from the load base, no debug
  // information; the run stops after maxHits hits (0: runs to its end).
  std::vector<uint32_t> rawBreaks;
  int maxHits = 0;
};

// Raw mode on the debugger core alone.
int RunRawSession(const SessionOptions& options, std::string& output);

// Runs the session; answers 0 on success, 2 on a usage or setup error.
int RunSession(const SessionOptions& options, std::string& output);

// Makes the target of the options (nullptr with a message on failure).
std::unique_ptr<IDebugTarget> MakeTarget(const SessionOptions& options, std::string* error);

}  // namespace zdbg
