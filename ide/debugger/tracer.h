// The IDE's debugger object: reads the program's debug information, starts
// it on the debug target, turns the editor's breakpoint markers into int3
// breakpoints, handles the commands the UI thread posts, and at each stop
// shows the source line and hands registers and variables to the UI.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ide/debugger/debugger.h"
#include "ide/debugger/debuginfo.h"
#include "ide/debugger/stepkinds.h"
#include "ide/debugger/uisink.h"

namespace zdbg {

// Texts of the run's refusals.
extern const char16_t kNoDebugInfoText[];
// Followed by the path of the debug-data file.
extern const char16_t kDebugDataTooDeepText[];
// The refusal of a .zdb made by another build than the program (the path follows).
extern const char16_t kDebugDataMismatchText[];
extern const char16_t kDebugWarningCaption[];

class CZTracer : public CZDebugger {
 public:
  CZTracer(IDebugTarget* target, IDebugUiSink* owner);
  ~CZTracer() override;

  // toolFolder: the IDE's folder, which holds zasm\DzasmDll.dll and
  // zasm\language\chinese.zic; empty: the folder of this program.
  void SetToolFolder(std::u16string folder) { toolFolder_ = std::move(folder); }

  bool Start(const std::u16string& programPath, const std::u16string& debugDataPath);
  void Finish();
  int HandleCommand(const DebugCommand& command);
  void ApplyBreakpoints();
  int ToggleBreakpoint(const std::u16string& path, int32_t line, bool set);
  int OnBreakpoint(const DebugEvent& event) override;
  // A step's temporary breakpoint stops only in the frames its step asked for.
  bool AcceptTemporaryHit(const DebugEvent& event) override;
  // After an indirect call of a step into: the callee's first line starts.
  int OnSingleStep(const DebugEvent& event) override;
  int OnCreateProcess(const DebugEvent& event) override;
  void Resume();
  bool FindSourceLine(uint32_t address, CBreakpointRecord& record);
  ViewHandle FindSourceView(const std::u16string& path);
  bool ReadGlobals();
  // The locals of the function a stop is in, read through its frame (a
  // local that cannot be read is left without a value); nullptr outside
  // every function or before its frame is built.
  CFunctionRecord* ReadLocals(const CRegisterSet& regs);

  void StepOver();
  void StepInto();
  void StepOut();

  CDebugDataItemLine& model() { return model_; }
  ThreadHandle stoppedThread() const { return stoppedThread_; }
  bool stopped() const { return stopActive_; }
  void* disassemblerModule() const { return dzasm_; }
  // Load delta applied to the debug information (0 at the preferred base).
  uint32_t loadDelta() const { return loadDelta_; }

 private:
  struct QueuedStop {
    uint32_t threadId;
    ThreadHandle thread;
    uint32_t address;
    CRegisterSet regs;
  };
  void PresentStop(const QueuedStop& stop, bool suspend);
  // Which frames a temporary breakpoint of a step takes, measured against
  // the frame the step started in: that frame or one of its callers (the
  // lines of a step), only a caller (where the step's frame returns to),
  // only a function the step's frame called itself (a step into), exactly
  // the step's frame, or any frame (once the step's frame has returned into
  // code without line records).
  enum class StopFrames { kSameOrOuter, kOuter, kChild, kSame, kAny };
  // What a hit that its frames take does: stops the program; or, at a
  // return address in code without line records, the step's frame has
  // returned there and the step goes on to the first line start reached;
  // or, at an indirect call of a step into, the call's target is looked at
  // once the call has run.
  enum class HitAction { kStop, kFrameLeft, kIndirectCall };
  struct StepCondition {
    StopFrames frames;
    HitAction action;
    uint32_t frameBase;  // the step's frame: the address of its return address
    uint32_t threadId;
  };
  void PlaceTemporary(const CLineRecord& line, StopFrames frames, HitAction action = HitAction::kStop);
  // A temporary breakpoint at an address that begins no line.
  void PlaceGate(uint32_t address, StopFrames frames, HitAction action);
  // A temporary breakpoint where the step's frame returns to.
  void PlaceAtReturn(uint32_t ret);
  // False on a function's first instruction: the function's frame is not
  // built yet, and EBP is its caller's.
  bool FrameBuilt(uint32_t eip) const;
  // Where the return address of the frame that runs at EIP lies: at ESP on
  // a function's first instruction (the frame is not built yet), otherwise
  // at EBP + 4.
  uint32_t FrameBase(uint32_t eip, const CRegisterSet& regs) const;
  // The frame of the caller of the frame that runs at EIP.
  bool CallerFrameBase(uint32_t eip, const CRegisterSet& regs, uint32_t* base);
  bool FramesTake(const StepCondition& c, uint32_t eip, const CRegisterSet& regs);
  // Starts a step: the stopped thread's registers and its frame.
  bool BeginStep(CRegisterSet& regs);
  // The code of a function (cached for one step); nullptr when unreadable.
  const std::vector<uint8_t>* FunctionCode(const CFunctionRangeRecord& fn);
  // The instruction at an address, inside a function's code or outside
  // every function (code a function jumps to: a stack probe, an epilogue).
  StepInsn DecodeAt(uint32_t address);
  // Where code at the address leads when it lies outside every function
  // and is only a jump (a function's plain name, an import thunk): the
  // jumps followed to a function's code, or to where they end; the address
  // itself otherwise.
  uint32_t ThroughJumps(uint32_t address);
  // True when the address is where a call inside a function with line
  // records returns to: an instruction of its line follows a call there.
  bool IsReturnAddress(uint32_t address);
  // The step's frame has returned into code without line records: every
  // line start, and every return address into a line on the stack, stops
  // the step in whichever frame reaches it first.
  void FrameLeft(uint32_t threadId, const CRegisterSet& regs);
  enum class ScanMode { kOver, kInto };
  void Scan(ScanMode mode);
  struct WalkPath {
    uint32_t address;
    bool own;  // in the step's frame, not in a callee entered by a step into
  };
  // Walks the code from the paths to the line starts each reaches, placing
  // temporary breakpoints. atStart: the first path's address is the stop's
  // own, walked and not a stopping point.
  void Walk(std::vector<WalkPath> work, ScanMode mode, bool atStart);
  bool Refuse(const std::u16string& text);

  IDebugUiSink* owner_;
  ViewHandle arrowView_ = 0;
  std::u16string programPath_;
  CDebugDataItemLine model_;
  ThreadHandle stoppedThread_ = 0;
  uint32_t stoppedThreadId_ = 0;
  bool stopActive_ = false;
  std::deque<QueuedStop> queued_;
  void* dzasm_ = nullptr;
  void* dzInit_ = nullptr;
  void* dzData_ = nullptr;
  void* dzIsEnd_ = nullptr;
  std::u16string toolFolder_;
  bool createProcessSeen_ = false;
  uint32_t loadDelta_ = 0;
  // The conditions of the armed temporary breakpoints, by address.
  std::map<uint32_t, std::vector<StepCondition>> stepConditions_;
  StepCondition step_{};  // the step being placed
  // The line the step started on: a step ends on another line, or on the
  // same one entered anew, not on another record of it.
  const CLineRecord* stepLine_ = nullptr;
  // Threads that run an indirect call of a step into one instruction at a
  // time: the frame of the step that made the call.
  std::map<uint32_t, uint32_t> indirectCalls_;
  std::map<uint32_t, std::vector<uint8_t>> codeCache_;
};

// A copy of a variable list for the UI.
std::vector<WatchVariable> CopyWatchList(const CVarList& list);

}  // namespace zdbg
