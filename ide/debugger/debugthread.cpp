/*
 * Runs one debug session on its own thread and derives the default debug-data path. The loop
 * checks for the program's exit, takes at most one command, then lets the tracer dispatch an
 * event.
 */
#include "ide/debugger/debugthread.h"

#include "ide/debugger/tracer.h"

namespace zdbg {

std::u16string GetDebugTargetPaths(std::u16string_view programPath) {
  size_t slash = programPath.find_last_of(u"\\/");
  size_t dot = programPath.rfind(u'.');
  std::u16string out(programPath);
  if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash)) out.resize(dot);
  return out + u".zdb";
}

void DebugThreadProc(DebugThreadContext& ctx) {
  {
    // The tracer lives in an inner scope, so it is destroyed before the queue is marked ended.
    CZTracer tracer(ctx.target, ctx.owner);
    tracer.SetToolFolder(ctx.toolFolder);
    std::u16string program;
    if (ctx.startupProgram && ctx.startupProgram(program)) {
      std::u16string zdb = ctx.debugDataPath.empty() ? GetDebugTargetPaths(program) : ctx.debugDataPath;
      if (tracer.Start(program, zdb)) {
        for (;;) {
          uint32_t code = 0;
          if (ctx.target->GetExitCode(&code) && code != kStillActive) tracer.set_running(false);
          if (!tracer.running()) break;
          DebugCommand c;
          int rc = 0;
          bool got = ctx.peek ? ctx.peek(c) : ctx.queue->Peek(c);
          if (got && c.message != 0) {
            rc = tracer.HandleCommand(c);
            // Cleared after the command has run, and before a negative result such as that of the
            // stop command leaves the loop.
            g_debugCommandPending.store(0);
            if (rc < 0) break;
          }
          tracer.WaitAndDispatchEvent(100);
          if (ctx.eachPass) ctx.eachPass(tracer);
          // The frame is activated after the event wait, and not for an unknown command, which
          // answers 0.
          if (rc > 0) ctx.owner->ActivateFrame();
        }
      } else if (tracer.running()) {
        // Refused after the program started: it does not stay behind.
        tracer.Terminate();
      }
      tracer.Finish();
    }
  }
  // A waiting UI thread sees the end and stops waiting (its command was not handled).
  if (ctx.queue) ctx.queue->MarkEnded();
}

}  // namespace zdbg
