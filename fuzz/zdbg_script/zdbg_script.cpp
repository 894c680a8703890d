// Fuzz target: the debugger's replay scripts, loaded and replayed by the
// scripted target under the debugger core.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/debugger/debugger.h"
#include "ide/debugger/scripttarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zdbg::ScriptTarget target;
  std::string error;
  if (!target.Load(std::string(reinterpret_cast<const char*>(data), size), &error)) return 0;
  zdbg::CZDebugger debugger(&target);
  if (!debugger.StartProcess(u"x.exe")) return 0;
  zdbg::CBreakpointRecord r;
  r.address = 0x401000;
  debugger.SetBreakpoint(r);
  for (int i = 0; i < 64 && debugger.running(); ++i) {
    if (!debugger.WaitAndDispatchEvent(0)) {
      // A thread the script left suspended: let it go.
      debugger.threads().ForEach([&](zdbg::CThreadRecord& t) { target.ResumeThread(t.handle); });
      if (!debugger.WaitAndDispatchEvent(0)) break;
    }
  }
  return 0;
}
