// A debug target that replays a text script, and a recorder that writes
// such a script from a live target. A script is a list of lines:
//   zdbg-script 1
//   event CODE key=value ...     one debug event, delivered in order
//   regs TID key=value ...       a thread's registers at the event above
//   mem ADDRESS HEXBYTES         program memory at the event above
//   readonly ADDRESS SIZE        a range whose protection cannot change
// Lines before the first event give the state at the start. Keys of an
// event: thread (id), exception, address, fault, first, base, exit, text
// (hex), queued (1: the event had happened before its thread was
// suspended, so it comes even while the thread is suspended). Register keys: eax ecx edx ebx esi edi esp ebp eip efl cs ds es
// fs gs ss st0..st7 (20 hex digits). Numbers are hexadecimal except the
// thread ids, "first" and the event code. An event waits while its thread
// is suspended; the process ends with the exit-process event.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/debugger/debugtarget.h"

namespace zdbg {

class ScriptTarget : public IDebugTarget {
 public:
  // Parses the script; false with a message naming the line.
  bool Load(const std::string& text, std::string* error);

  bool Start(const std::u16string& program, std::string* error) override;
  bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) override;
  bool ContinueEvent(const DebugEvent& event, uint32_t status) override;
  bool ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) override;
  bool WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) override;
  bool ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) override;
  bool FlushInstructionCache() override { return true; }
  bool GetContext(ThreadHandle thread, CRegisterSet& regs) override;
  bool SetContext(ThreadHandle thread, const CRegisterSet& regs) override;
  int32_t SuspendThread(ThreadHandle thread) override;
  int32_t ResumeThread(ThreadHandle thread) override;
  bool GetExitCode(uint32_t* code) override;
  bool Terminate(uint32_t exitCode) override;
  uint32_t ProcessId() const override { return 1; }

  // What the debugger answered to each event, in order (for tests).
  const std::vector<uint32_t>& continueStatuses() const { return statuses_; }
  int32_t suspendCount(uint32_t threadId) const;
  size_t eventsLeft() const { return steps_.size() - next_; }
  bool HasByte(uint32_t address) const { return memory_.count(address) != 0; }

 private:
  struct Step {
    DebugEvent event;
    bool queued = false;
    std::map<uint32_t, CRegisterSet> regs;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> mem;
  };
  void Apply(const Step& step);

  std::vector<Step> steps_;  // steps_[0]: the state before the first event
  size_t next_ = 1;
  bool started_ = false;
  bool awaitingContinue_ = false;
  bool exited_ = false;
  uint32_t exitCode_ = 0;
  std::map<uint32_t, uint8_t> memory_;
  std::vector<std::pair<uint32_t, uint32_t>> readonly_;
  std::map<uint32_t, CRegisterSet> contexts_;
  std::map<uint32_t, int32_t> suspends_;
  std::vector<uint32_t> statuses_;
};

// Wraps a live target and writes every event with the registers of its
// thread and the changed image and stack memory as a script.
class RecordingTarget : public IDebugTarget {
 public:
  // imageSize: bytes of the image from the load base that are recorded.
  RecordingTarget(IDebugTarget* inner, uint32_t imageSize);
  std::string script() const { return out_; }

  bool Start(const std::u16string& program, std::string* error) override;
  bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) override;
  bool ContinueEvent(const DebugEvent& event, uint32_t status) override {
    return inner_->ContinueEvent(event, status);
  }
  void CloseEventFile(const DebugEvent& e) override { inner_->CloseEventFile(e); }
  bool ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) override {
    return inner_->ReadMemory(address, buffer, size, done);
  }
  bool WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) override;
  bool ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) override {
    return inner_->ProtectMemory(address, size, protection, old);
  }
  bool FlushInstructionCache() override { return inner_->FlushInstructionCache(); }
  bool GetContext(ThreadHandle thread, CRegisterSet& regs) override { return inner_->GetContext(thread, regs); }
  bool SetContext(ThreadHandle thread, const CRegisterSet& regs) override {
    return inner_->SetContext(thread, regs);
  }
  int32_t SuspendThread(ThreadHandle thread) override { return inner_->SuspendThread(thread); }
  int32_t ResumeThread(ThreadHandle thread) override { return inner_->ResumeThread(thread); }
  bool GetExitCode(uint32_t* code) override { return inner_->GetExitCode(code); }
  bool Terminate(uint32_t exitCode) override;
  void CloseHandles() override { inner_->CloseHandles(); }
  uint32_t ProcessId() const override { return inner_->ProcessId(); }

 private:
  void RecordRange(uint32_t from, uint32_t to);
  IDebugTarget* inner_;
  uint32_t imageSize_;
  uint32_t imageBase_ = 0;
  std::map<uint32_t, ThreadHandle> handles_;  // thread id -> handle
  std::map<uint32_t, uint32_t> stackTop_;     // thread id -> highest stack address seen
  std::map<uint32_t, uint8_t> shadow_;
  std::string out_;
};

// Text of one register set and its parser (shared by both).
std::string FormatRegisters(const CRegisterSet& r);
bool ParseRegisters(const std::string& text, CRegisterSet& r);

}  // namespace zdbg
