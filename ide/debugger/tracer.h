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
  int OnCreateProcess(const DebugEvent& event) override;
  void Resume();
  bool FindSourceLine(uint32_t address, CBreakpointRecord& record);
  ViewHandle FindSourceView(const std::u16string& path);
  bool ReadGlobals();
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
  // Which frames a temporary breakpoint of a step stops in, measured
  // against the frame the step started in: any frame (a step into stops at
  // the next line start whichever function reaches it), that frame or one
  // of its callers (a step over), or only a caller (where the step's frame
  // returns to).
  enum class StopFrames { kAny, kSameOrOuter, kOuter };
  struct StepCondition {
    StopFrames frames;
    uint32_t frameBase;  // the step's frame: the address of its return address
    uint32_t threadId;
  };
  void PlaceTemporary(const CLineRecord& line, StopFrames frames);
  // A temporary breakpoint at a return address; false when it lies in no line.
  bool PlaceAtReturn(uint32_t ret);
  // Where the return address of the frame that runs at EIP lies: at ESP on
  // a function's first instruction (the frame is not built yet), otherwise
  // at EBP + 4.
  uint32_t FrameBase(uint32_t eip, const CRegisterSet& regs) const;
  // Starts a step: the stopped thread's registers and its frame.
  bool BeginStep(CRegisterSet& regs);
  // The code of a function (cached for one step); nullptr when unreadable.
  const std::vector<uint8_t>* FunctionCode(const CFunctionRangeRecord& fn);
  enum class ScanMode { kOver, kInto };
  void Scan(ScanMode mode);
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
  std::map<uint32_t, std::vector<uint8_t>> codeCache_;
};

// A copy of a variable list for the UI.
std::vector<WatchVariable> CopyWatchList(const CVarList& list);

}  // namespace zdbg
