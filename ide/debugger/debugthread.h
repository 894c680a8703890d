// The debugger thread's routine and the paths of a debug run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ide/debugger/debugrecords.h"
#include "ide/debugger/debugtarget.h"
#include "ide/debugger/uisink.h"

namespace zdbg {

class CZTracer;

// The debug-data path of a program: the program path up to its last "."
// with ".zdb" appended. Only a "." in the file name counts (after the last
// folder separator): "C:\my.proj\prog" gives "C:\my.proj\prog.zdb".
std::u16string GetDebugTargetPaths(std::u16string_view programPath);

struct DebugThreadContext {
  IDebugTarget* target = nullptr;
  IDebugUiSink* owner = nullptr;
  DebugCommandQueue* queue = nullptr;
  // The start-up project's program path; false when there is no start-up
  // project (the thread then ends without a run).
  std::function<bool(std::u16string& program)> startupProgram;
  // The debug-data path; empty: GetDebugTargetPaths of the program.
  std::u16string debugDataPath;
  // The IDE's folder (zasm\DzasmDll.dll, zasm\language\chinese.zic).
  std::u16string toolFolder;
  // Where the loop takes its commands; empty: queue->Peek.
  std::function<bool(DebugCommand&)> peek;
  // Called once per pass of the loop on the debugger thread (test tools
  // inspect the run there); may be empty.
  std::function<void(CZTracer&)> eachPass;
};

// The routine of the debugger thread: one tracer for one run; one command
// and one debug event (at most 100 ms of waiting) per pass. Marks the queue
// ended on return, so that a waiting UI thread stops waiting.
void DebugThreadProc(DebugThreadContext& context);

}  // namespace zdbg
