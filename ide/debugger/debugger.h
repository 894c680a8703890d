// The debugger core: runs one program on a debug target, dispatches its
// debug events, keeps its threads, and implements int3 breakpoints with the
// single step that lets a breakpoint fire again after the program has run
// past it. Knows nothing of sources or windows; reports through hooks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ide/debugger/debugrecords.h"
#include "ide/debugger/debugtarget.h"

namespace zdbg {

struct CThreadRecord {
  uint32_t id = 0;
  ThreadHandle handle = 0;
  uint32_t stackStart = 0;
};

class CDebuggerThread : public COwnedList<CThreadRecord> {
 public:
  CThreadRecord* FindById(uint32_t id) {
    return Find([&](const CThreadRecord& t) { return t.id == id; });
  }
};

class CZDebugger {
 public:
  explicit CZDebugger(IDebugTarget* target);
  virtual ~CZDebugger();
  CZDebugger(const CZDebugger&) = delete;
  CZDebugger& operator=(const CZDebugger&) = delete;

  virtual int OnBreakpoint(const DebugEvent&) { return 0; }
  // A temporary breakpoint was hit (no user breakpoint at its address):
  // false lets the program run on over it. The hook may change the
  // temporary list (a step that goes on in another way): the hit's record
  // is looked up again afterwards.
  virtual bool AcceptTemporaryHit(const DebugEvent&) { return true; }
  virtual int OnSingleStep(const DebugEvent&) { return 0; }
  virtual int OnAccessViolation(const DebugEvent&) { return 0; }
  virtual int OnCreateThread(const DebugEvent&) { return 1; }
  virtual int OnCreateProcess(const DebugEvent&) { return 1; }
  virtual int OnExitThread(const DebugEvent&) { return 1; }
  virtual int OnExitProcess(const DebugEvent&) { return 1; }
  virtual int OnOutputDebugString(const DebugEvent&) { return 1; }

  bool StartProcess(const std::u16string& program);
  void Terminate();
  bool WaitAndDispatchEvent(uint32_t timeoutMs = 100);

  bool ArmBreakpoint(CBreakpointRecord& record);
  bool DisarmBreakpoint(CBreakpointRecord& record);
  bool SetBreakpoint(const CBreakpointRecord& record);
  bool RemoveBreakpoint(uint32_t address);
  // Disarms and frees every temporary breakpoint.
  void ClearTemporaryBreakpoints();
  // Disarms and frees every user breakpoint.
  void ClearUserBreakpoints();

  CThreadRecord* AddThread(uint32_t id, ThreadHandle handle);
  void RemoveThread(uint32_t id);
  // Suspends every other thread for the single step of the thread that hit
  // a breakpoint, except threads that are themselves stepping over one
  // (they must finish their step); remembers whom it suspended.
  void SuspendOtherThreads(ThreadHandle handle, uint32_t id);
  // Resumes the threads that the thread's hit suspended.
  void ResumeOtherThreads(uint32_t id);
  bool GetRegisters(ThreadHandle thread, CRegisterSet& regs);

  // The program's memory as the program itself has it: the bytes under
  // written int3s read as the program's own; a write over one updates the
  // saved byte and keeps the int3.
  bool ReadProgramMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done);
  bool WriteProgramMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done);
  // True when an int3 of the debugger is written at the address.
  bool IsPatched(uint32_t address) const;

  bool running() const { return running_; }
  void set_running(bool r) { running_ = r; }
  IDebugTarget& target() { return *target_; }
  CBreakPointList& userBreakpoints() { return user_; }
  CBreakPointList& temporaryBreakpoints() { return temporary_; }
  CDebuggerThread& threads() { return threads_; }
  uint32_t lastBreakpointAddress() const { return lastBreakpointAddress_; }
  // Threads between a breakpoint hit and the single step after it.
  const std::map<uint32_t, uint32_t>& pendingSteps() const { return pendingSteps_; }
  // The last continue status given (for tests).
  uint32_t lastContinueStatus() const { return lastContinueStatus_; }
  const std::string& startError() const { return startError_; }

 protected:
  // Exception handling; answers the continue status.
  uint32_t HandleException(const DebugEvent& event);

 private:
  // One int3 site: the program's byte and how many armed records share it.
  struct Patch {
    uint8_t original = 0;
    int armed = 0;
    bool written = false;
  };
  bool WriteByte(uint32_t address, uint8_t byte);
  // Writes the int3 or the program's byte so that the site matches its
  // records: an int3 while a record is armed and no thread is stepping
  // over the site.
  bool SyncPatch(uint32_t address);
  bool StepPendingAt(uint32_t address) const;

  IDebugTarget* target_;
  CBreakPointList user_;
  CBreakPointList temporary_;
  CDebuggerThread threads_;
  bool running_ = false;
  uint32_t lastBreakpointAddress_ = 0;
  std::map<uint32_t, Patch> patches_;
  std::map<uint32_t, uint32_t> pendingSteps_;  // thread id -> breakpoint address
  std::map<uint32_t, std::vector<uint32_t>> suspendedBy_;  // thread id -> ids it suspended
  uint32_t lastContinueStatus_ = 0;
  std::string startError_;
};

}  // namespace zdbg
