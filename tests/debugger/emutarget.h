// A debug target on the emulator harness: the program's one thread runs
// under zt::PeRunner, and the target makes the debug events the Win32 debug
// API would (process creation with the load base, the system's start-up
// breakpoint, breakpoints with EIP after the int3, trap-flag single steps,
// access violations with first and second chance, exit).
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "ide/debugger/debugtarget.h"
#include "tests/support/perun.h"

namespace zdbg {

class EmuTarget : public IDebugTarget {
 public:
  static constexpr uint32_t kThreadId = 1000;
  static constexpr ThreadHandle kThreadHandle = 0x44;
  static constexpr uint32_t kStartupBreakpoint = 0x7FFE0010;

  // loadBase 0: the image's preferred base.
  explicit EmuTarget(uint32_t loadBase = 0) : loadBase_(loadBase) {}
  zt::PeRunner& runner() { return runner_; }
  // A range whose protection cannot be changed.
  void AddReadOnly(uint32_t address, uint32_t size) { readonly_.emplace_back(address, size); }
  const std::string& output() { return runner_.result().output; }
  // Instructions the program ran between events: whole slices that ended
  // without one, and single steps (a slice cut short by an event is counted
  // as that event by whoever counts events).
  uint64_t instructionsRun() const { return instructions_.load(); }

  bool Start(const std::u16string& program, std::string* error) override;
  bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) override;
  bool ContinueEvent(const DebugEvent& event, uint32_t status) override;
  bool ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) override;
  bool WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) override;
  bool ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) override;
  bool FlushInstructionCache() override;
  bool GetContext(ThreadHandle thread, CRegisterSet& regs) override;
  bool SetContext(ThreadHandle thread, const CRegisterSet& regs) override;
  int32_t SuspendThread(ThreadHandle thread) override;
  int32_t ResumeThread(ThreadHandle thread) override;
  bool GetExitCode(uint32_t* code) override;
  bool Terminate(uint32_t exitCode) override;
  uint32_t ProcessId() const override { return 100; }

 private:
  DebugEvent MakeEvent(uint32_t code) const;
  zt::PeRunner runner_;
  uint32_t loadBase_;
  std::deque<DebugEvent> pending_;
  bool started_ = false;
  bool awaitingContinue_ = false;
  bool exited_ = false;
  bool exitEventSent_ = false;
  uint32_t exitCode_ = 0;
  bool trap_ = false;
  int32_t suspends_ = 0;
  std::atomic<uint64_t> instructions_{0};
  std::vector<std::pair<uint32_t, uint32_t>> readonly_;
};

}  // namespace zdbg
