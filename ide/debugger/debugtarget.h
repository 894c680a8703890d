// The debug-target interface under the debugger core: one debugged process
// as the Win32 debug API presents it (start, one event at a time, continue,
// memory, thread contexts, suspension, exit). Implementations: the Win32
// debug API (Windows builds), an emulator target (tests) and a scripted
// target that replays a text script of events, registers and memory.
#pragma once

#include <cstdint>
#include <string>

#include "ide/debugger/debugrecords.h"

namespace zdbg {

// Debug-event codes and exception codes of the Win32 debug API.
enum DebugEventCode : uint32_t {
  EXCEPTION_DEBUG_EVENT = 1,
  CREATE_THREAD_DEBUG_EVENT = 2,
  CREATE_PROCESS_DEBUG_EVENT = 3,
  EXIT_THREAD_DEBUG_EVENT = 4,
  EXIT_PROCESS_DEBUG_EVENT = 5,
  LOAD_DLL_DEBUG_EVENT = 6,
  UNLOAD_DLL_DEBUG_EVENT = 7,
  OUTPUT_DEBUG_STRING_EVENT = 8,
  RIP_EVENT = 9,
};
constexpr uint32_t kExceptionBreakpoint = 0x80000003;
constexpr uint32_t kExceptionSingleStep = 0x80000004;
constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr uint32_t kExceptionPrivInstruction = 0xC0000096;
constexpr uint32_t kDbgContinue = 0x00010002;
constexpr uint32_t kDbgExceptionNotHandled = 0x80010001;
constexpr uint32_t kPageExecuteReadWrite = 0x40;
constexpr uint32_t kPageReadWrite = 0x04;
constexpr uint32_t kTrapFlag = 0x100;

// An opaque thread handle of the target (a HANDLE on Windows).
using ThreadHandle = uintptr_t;

struct DebugEvent {
  uint32_t code = 0;
  uint32_t processId = 0;
  uint32_t threadId = 0;
  ThreadHandle thread = 0;     // create-process / create-thread: the new thread's handle
  uint32_t imageBase = 0;      // create-process: where the image was loaded
  uint32_t exceptionCode = 0;  // exception events
  uint32_t exceptionAddress = 0;
  uint32_t faultAddress = 0;   // access violation: the address touched
  bool firstChance = true;
  uint32_t exitCode = 0;       // exit-thread / exit-process
  std::string text;            // output-debug-string
  bool hasFileHandle = false;  // create-process / load-dll: a file handle to close
  uintptr_t fileHandle = 0;
};

class IDebugTarget {
 public:
  virtual ~IDebugTarget() = default;
  // Starts the program under the debugger. false (with a reason) on failure.
  virtual bool Start(const std::u16string& program, std::string* error) = 0;
  // Waits up to timeoutMs for one event; false when none came.
  virtual bool WaitEvent(DebugEvent& event, uint32_t timeoutMs) = 0;
  virtual bool ContinueEvent(const DebugEvent& event, uint32_t status) = 0;
  // Closes the file handle that an event carried.
  virtual void CloseEventFile(const DebugEvent&) {}
  virtual bool ReadMemory(uint32_t address, void* buffer, uint32_t size, uint32_t* done) = 0;
  virtual bool WriteMemory(uint32_t address, const void* buffer, uint32_t size, uint32_t* done) = 0;
  virtual bool ProtectMemory(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) = 0;
  virtual bool FlushInstructionCache() = 0;
  // The full context (control, integer, segments, floating point).
  virtual bool GetContext(ThreadHandle thread, CRegisterSet& regs) = 0;
  // Writes back the control and integer registers.
  virtual bool SetContext(ThreadHandle thread, const CRegisterSet& regs) = 0;
  // Previous suspend count, or -1 on failure.
  virtual int32_t SuspendThread(ThreadHandle thread) = 0;
  virtual int32_t ResumeThread(ThreadHandle thread) = 0;
  // kStillActive while the process runs.
  virtual bool GetExitCode(uint32_t* code) = 0;
  virtual bool Terminate(uint32_t exitCode) = 0;
  // Closes the process and main-thread handles that Start kept.
  virtual void CloseHandles() {}
  virtual uint32_t ProcessId() const = 0;
};

}  // namespace zdbg
