// What passes between the UI thread and the debugger thread of a debug run:
// the records that cross, the command messages, the globals of a run and the
// one-command hand-over. Message numbers are those of the window system
// (WM_USER-based) so that the Windows frame posts them unchanged.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ide/debugger/ownedlist.h"

namespace zdbg {

constexpr uint32_t kWmUser = 0x0400;

// Thread messages, UI thread -> debugger thread.
constexpr uint32_t WM_DEBUG_CONTINUE = kWmUser + 121;
constexpr uint32_t WM_DEBUG_STEP_OVER = kWmUser + 122;
constexpr uint32_t WM_DEBUG_STEP_INTO = kWmUser + 123;
constexpr uint32_t WM_DEBUG_STEP_OUT = kWmUser + 124;
constexpr uint32_t WM_DEBUG_STOP = kWmUser + 125;
constexpr uint32_t WM_DEBUG_CLEAR_BREAKPOINTS = kWmUser + 127;
constexpr uint32_t WM_DEBUG_TOGGLE_BREAKPOINT = kWmUser + 128;
constexpr uint32_t WM_DEBUG_READ_MEMORY = kWmUser + 129;
constexpr uint32_t WM_DEBUG_WRITE_MEMORY = kWmUser + 130;
// Window messages, debugger thread -> windows.
constexpr uint32_t WM_OPEN_SOURCE_FILE = kWmUser + 110;
constexpr uint32_t WM_DEBUG_CLEAR_LINE = kWmUser + 126;
constexpr uint32_t WM_DEBUG_UNMARK_BREAKPOINT = kWmUser + 150;
constexpr uint32_t WM_DEBUG_MARK_BREAKPOINT = kWmUser + 151;
constexpr uint32_t WM_DEBUG_SHOW_LINE = kWmUser + 152;
constexpr uint32_t WM_DEBUG_CLEAR_WATCH = kWmUser + 153;
constexpr uint32_t WM_DEBUG_REGISTERS = kWmUser + 154;
constexpr uint32_t WM_DEBUG_VARIABLES = kWmUser + 155;
constexpr uint32_t WM_DEBUG_ENDED = kWmUser + 156;

constexpr uint32_t kStillActive = 259;
// Code units of a breakpoint record's path, terminator included.
constexpr size_t kBreakpointPathUnits = 256;

struct CBreakpointRecord {
  char16_t path[kBreakpointPathUnits] = {};
  int32_t line = 0;
  uint32_t address = 0;
  uint8_t savedByte = 0;
  int32_t flag = 0;  // lists: 1 armed; toggle request: 1 set, 0 remove

  // Copies the path; false (path left empty) when it does not fit.
  bool SetPath(std::u16string_view text);
  // The path up to its terminator, never past the 256 units.
  std::u16string Path() const {
    size_t n = 0;
    while (n < kBreakpointPathUnits && path[n]) ++n;
    return std::u16string(path, n);
  }
};

// A list of breakpoints found by address in constant time: a step can arm
// one temporary breakpoint on every line start of the program, and each
// one is looked up as it is placed and when it is hit. Records come in only
// through AddCopy, which indexes them; a listed record keeps its address.
class CBreakPointList : public COwnedList<CBreakpointRecord> {
 public:
  CBreakPointList() = default;
  ~CBreakPointList() { RemoveAll(); }
  void FreeItem(void* item) override;
  CBreakpointRecord* AddCopy(const CBreakpointRecord& record);
  // The earliest added record of the address still listed; nullptr when none.
  CBreakpointRecord* FindByAddress(uint32_t address) const;

 private:
  using COwnedList::Add;
  using CLinkOper::Append;
  using CLinkOper::InsertAfter;
  using CLinkOper::MoveNextTo;
  // The records of each address, in the order they were added.
  std::unordered_map<uint32_t, std::vector<CBreakpointRecord*>> byAddress_;
};

struct CMemoryRequest {
  uint32_t address = 0;
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  uint32_t bytesDone = 0;
};

struct CRegisterSet {
  uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esi = 0, edi = 0, esp = 0, ebp = 0, eip = 0, eflags = 0;
  uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
  uint8_t st[8][10] = {};  // ST0 first
};

struct CDebugRegisterSnapshot {
  uintptr_t thread = 0;
  uint32_t stackStart = 0;
  uint32_t dataAddress = 0;
  uint32_t dataSize = 0;
  CRegisterSet registers;
};

// The globals of a debug run, one each per process.
extern CBreakPointList g_breakpoints;
// 1 while a posted command is not yet handled. Atomic: both threads write it.
extern std::atomic<int32_t> g_debugCommandPending;
extern CDebugRegisterSnapshot g_debugRegisterSnapshot;

// One thread message: number and the two parameters.
struct DebugCommand {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The debugger thread's message queue: the UI side posts, the debugger
// thread takes one message per pass without waiting. The Windows frame may
// post real thread messages instead; the loop reads either through
// DebugThreadContext::peek.
class DebugCommandQueue {
 public:
  void Post(const DebugCommand& command);
  bool Peek(DebugCommand& command);
  // Set by the debugger thread when it has ended: later posts are dropped
  // and waits return.
  void MarkEnded();
  bool Ended() const { return ended_.load(); }

 private:
  std::mutex mutex_;
  std::deque<DebugCommand> queue_;
  std::atomic<bool> ended_{false};
};

// The hand-over of one command: sets the pending flag, posts, and waits
// until the debugger thread has handled it or has ended. pump is called
// between checks (the UI thread dispatches its own messages there; nullptr
// sleeps briefly). Answers true when the command was handled.
bool PostDebugCommandAndWait(DebugCommandQueue& queue, const DebugCommand& command,
                             const std::function<void()>& pump = nullptr);
// The wait alone: returns once g_debugCommandPending is 0 or threadEnded()
// answers true (the run is over; the flag is then cleared).
bool PumpUntilDebugCommandDone(const std::function<void()>& pump, const std::function<bool()>& threadEnded);

}  // namespace zdbg
