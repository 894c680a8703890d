/*
 * Runs a program under an emulator and presents it to a debugger as a stream of debug events.
 * Emulated code runs only inside WaitEvent, which hands out queued events first and, once the
 * queue is empty, runs the emulator and turns its stop reason into an event. A delivered event has
 * to be answered through ContinueEvent before another wait can succeed, and that answer may queue
 * follow-up events. The context calls and WaitEvent share the trap flag, which is held outside the
 * emulated flags register.
 */
#include "tests/debugger/emutarget.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "port/port.h"

namespace zdbg {
namespace {
// This count, not the caller's timeout, bounds how long one wait runs the emulator.
constexpr uint64_t kSlice = 200000;  // instructions per wait
}

DebugEvent EmuTarget::MakeEvent(uint32_t code) const {
  DebugEvent e;
  e.code = code;
  e.processId = 100;
  e.threadId = kThreadId;
  e.thread = kThreadHandle;
  return e;
}

// A failed load leaves started_ unset, so waits, memory access and context calls keep failing. On
// success the process creation is queued ahead of the start-up breakpoint, and no program
// instruction runs until both have been taken and continued.
bool EmuTarget::Start(const std::u16string& program, std::string* error) {
  if (!runner_.LoadFile(port::NativePath(program), loadBase_)) {
    if (error) *error = runner_.result().error;
    return false;
  }
  runner_.SetFaultsResumable(true);
  started_ = true;
  DebugEvent create = MakeEvent(CREATE_PROCESS_DEBUG_EVENT);
  create.imageBase = runner_.imageBase();
  pending_.push_back(create);
  // The system's own breakpoint before the program's first instruction.
  DebugEvent startup = MakeEvent(EXCEPTION_DEBUG_EVENT);
  startup.exceptionCode = kExceptionBreakpoint;
  startup.exceptionAddress = kStartupBreakpoint;
  pending_.push_back(startup);
  return true;
}

bool EmuTarget::WaitEvent(DebugEvent& event, uint32_t timeoutMs) {
  if (!started_ || awaitingContinue_) return false;
  if (pending_.empty()) {
    if (exited_) return false;
    // Suspension holds back execution only: events already queued were still delivered above. The
    // short sleep keeps a polling caller from spinning.
    if (suspends_ > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 1 ? timeoutMs : 1));
      return false;
    }
    zt::PeRunner::StopReason why;
    uint32_t eipBefore = runner_.GetReg(zt::PeRunner::kEip);
    if (trap_) {
      // Cleared before the step, so each setting of the flag gives one step and the debugger must
      // set it again for the next.
      trap_ = false;
      why = runner_.StepOne();
      ++instructions_;
      if (why == zt::PeRunner::StopReason::kLimit) runner_.result().error.clear();
      // For a single step, reaching the limit also counts as the step done. A breakpoint or fault
      // met while stepping is reported below instead of a single step.
      if (why == zt::PeRunner::StopReason::kStep || why == zt::PeRunner::StopReason::kLimit) {
        DebugEvent e = MakeEvent(EXCEPTION_DEBUG_EVENT);
        e.exceptionCode = kExceptionSingleStep;
        e.exceptionAddress = runner_.GetReg(zt::PeRunner::kEip);
        pending_.push_back(e);
      }
    } else {
      why = runner_.Run(kSlice);
      // A slice that ends without an event is no failure of the program.
      if (why == zt::PeRunner::StopReason::kLimit) {
        runner_.result().error.clear();
        instructions_ += kSlice;
      }
    }
    if (why == zt::PeRunner::StopReason::kBreakpoint) {
      DebugEvent e = MakeEvent(EXCEPTION_DEBUG_EVENT);
      e.exceptionCode = kExceptionBreakpoint;
      // EIP is already past the one-byte int3, so with EIP at 0x401005 the event names 0x401004.
      // The register itself stays as it is; moving it back is the debugger's job.
      e.exceptionAddress = runner_.GetReg(zt::PeRunner::kEip) - 1;
      pending_.push_back(e);
    } else if (why == zt::PeRunner::StopReason::kFault) {
      DebugEvent e = MakeEvent(EXCEPTION_DEBUG_EVENT);
      e.exceptionCode = kExceptionAccessViolation;
      e.exceptionAddress = runner_.GetReg(zt::PeRunner::kEip);
      e.faultAddress = runner_.faultAddress();
      e.firstChance = true;
      pending_.push_back(e);
    } else if (why == zt::PeRunner::StopReason::kExited) {
      DebugEvent e = MakeEvent(EXIT_PROCESS_DEBUG_EVENT);
      // A run that ended with an error text is reported with the access violation code in place of
      // the program's own exit code.
      e.exitCode = runner_.result().error.empty() ? runner_.result().exitCode : kExceptionAccessViolation;
      pending_.push_back(e);
    }
    (void)eipBefore;
    // A slice that ended without an event returns false with nothing outstanding, so the caller
    // simply waits again.
    if (pending_.empty()) return false;
  }
  event = pending_.front();
  pending_.pop_front();
  awaitingContinue_ = true;
  return true;
}

bool EmuTarget::ContinueEvent(const DebugEvent& event, uint32_t status) {
  if (!awaitingContinue_) return false;
  awaitingContinue_ = false;
  // The exit code becomes visible to GetExitCode only here, when the exit event is continued, not
  // when it is delivered.
  if (event.code == EXIT_PROCESS_DEBUG_EVENT) {
    exited_ = true;
    exitCode_ = event.exitCode;
    return true;
  }
  if (event.code == EXCEPTION_DEBUG_EVENT && status == kDbgExceptionNotHandled &&
      event.exceptionAddress != kStartupBreakpoint) {
    // The program has no handlers here: the second chance, then the end.
    if (event.firstChance) {
      DebugEvent second = event;
      second.firstChance = false;
      // Queued rather than run, so the next wait delivers the second chance before any more code
      // executes.
      pending_.push_back(second);
    } else {
      DebugEvent exit = MakeEvent(EXIT_PROCESS_DEBUG_EVENT);
      exit.exitCode = event.exceptionCode;
      pending_.push_back(exit);
    }
  }
  return true;
}

bool EmuTarget::ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  if (!started_) return false;
  std::string bytes = runner_.ReadBytes(address, size);
  // A partial read counts as a failure: done stays 0 and the buffer is untouched.
  if (bytes.size() != size) return false;
  std::memcpy(buffer, bytes.data(), size);
  *done = size;
  return true;
}

bool EmuTarget::WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  // Reading the range first proves that all of it is accessible, so a write is refused whole.
  if (!started_ || runner_.ReadBytes(address, size).size() != size) return false;
  runner_.WriteBytes(address, buffer, size);
  runner_.FlushCode(address, size);
  *done = size;
  return true;
}

// Refuses a request that overlaps a read-only range by even one byte. With a range starting at
// 0x402000, address 0x401FFF with size 1 passes and size 2 fails. Protections are not stored, so
// old just receives the requested value.
bool EmuTarget::ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) {
  for (const auto& r : readonly_)
    if (address < r.first + r.second && r.first < address + size) return false;
  *old = protection;
  return started_;
}

// Every write has dropped the translated code of its bytes already.
bool EmuTarget::FlushInstructionCache() { return true; }

bool EmuTarget::GetContext(ThreadHandle thread, CRegisterSet& r) {
  if (!started_ || thread != kThreadHandle) return false;
  using R = zt::PeRunner;
  r.eax = runner_.GetReg(R::kEax);
  r.ecx = runner_.GetReg(R::kEcx);
  r.edx = runner_.GetReg(R::kEdx);
  r.ebx = runner_.GetReg(R::kEbx);
  r.esi = runner_.GetReg(R::kEsi);
  r.edi = runner_.GetReg(R::kEdi);
  r.esp = runner_.GetReg(R::kEsp);
  r.ebp = runner_.GetReg(R::kEbp);
  r.eip = runner_.GetReg(R::kEip);
  // Merges the pending trap flag back in, so a debugger that reads, edits and writes the context
  // does not lose a requested step.
  r.eflags = runner_.GetReg(R::kEflags) | (trap_ ? kTrapFlag : 0);
  r.cs = runner_.GetSegment(R::kCs);
  r.ds = runner_.GetSegment(R::kDs);
  r.es = runner_.GetSegment(R::kEs);
  r.fs = runner_.GetSegment(R::kFs);
  r.gs = runner_.GetSegment(R::kGs);
  r.ss = runner_.GetSegment(R::kSs);
  for (int i = 0; i < 8; ++i) runner_.GetX87(i, r.st[i]);
  return true;
}

// Segment and x87 values in r are ignored; only the general registers, EIP and the flags are
// written.
bool EmuTarget::SetContext(ThreadHandle thread, const CRegisterSet& r) {
  if (!started_ || thread != kThreadHandle) return false;
  using R = zt::PeRunner;
  runner_.SetReg(R::kEax, r.eax);
  runner_.SetReg(R::kEcx, r.ecx);
  runner_.SetReg(R::kEdx, r.edx);
  runner_.SetReg(R::kEbx, r.ebx);
  runner_.SetReg(R::kEsi, r.esi);
  runner_.SetReg(R::kEdi, r.edi);
  runner_.SetReg(R::kEsp, r.esp);
  runner_.SetReg(R::kEbp, r.ebp);
  runner_.SetReg(R::kEip, r.eip);
  // The trap flag is the target's own: the emulator would raise it as an
  // interrupt of its own.
  trap_ = (r.eflags & kTrapFlag) != 0;
  runner_.SetReg(R::kEflags, r.eflags & ~kTrapFlag);
  return true;
}

// Returns the count before the call, or -1 for an unknown thread. After two suspends, a resume
// returns 2 and leaves 1, so the program still does not run.
int32_t EmuTarget::SuspendThread(ThreadHandle thread) {
  if (thread != kThreadHandle) return -1;
  return suspends_++;
}

int32_t EmuTarget::ResumeThread(ThreadHandle thread) {
  if (thread != kThreadHandle) return -1;
  int32_t previous = suspends_;
  if (suspends_ > 0) --suspends_;
  return previous;
}

bool EmuTarget::GetExitCode(uint32_t* code) {
  *code = exited_ ? exitCode_ : kStillActive;
  return started_;
}

// Queues no exit event. Events already queued can still be taken, then waits return false. A
// second call fails and keeps the first exit code.
bool EmuTarget::Terminate(uint32_t exitCode) {
  if (exited_) return false;
  exited_ = true;
  exitCode_ = exitCode;
  return true;
}

}  // namespace zdbg
