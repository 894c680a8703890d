// The debug target on the Win32 debug API (Windows builds only). In a 64-bit
// build it debugs 64-bit programs loaded below 4 GB: the engine's addresses
// and registers are the low 32 bits (enough for the plumbing tests); the
// 32-bit build is the deliverable.
#pragma once

#include "ide/debugger/debugtarget.h"

namespace zdbg {

class Win32Target : public IDebugTarget {
 public:
  Win32Target();
  ~Win32Target() override;

  bool Start(const std::u16string& program, std::string* error) override;
  bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) override;
  bool ContinueEvent(const DebugEvent& event, uint32_t status) override;
  void CloseEventFile(const DebugEvent& event) override;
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
  void CloseHandles() override;
  uint32_t ProcessId() const override { return processId_; }

 private:
  void* process_ = nullptr;
  void* mainThread_ = nullptr;
  uint32_t processId_ = 0;
  uint32_t lastExitCode_ = kStillActive;  // kept once the handles are closed
};

}  // namespace zdbg
