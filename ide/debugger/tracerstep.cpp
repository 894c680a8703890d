// Stepping by source line: from the code at the stop and the line records,
// every place where the program can next reach the start of a source line;
// temporary breakpoints go there and the program resumes. The code is
// decoded with a stream of the stepper's own (the disassembler library's
// one stream belongs to the memory window), and jumps, calls and returns
// are told apart by instruction code.
//
// A step follows every way out of the current line: from EIP it walks the
// code the line can run (both ways of a conditional jump, the targets of
// jumps, code of the function placed outside its range such as a stack
// probe, the instruction after a call) until each path reaches the start
// of another line or a return. Other records of the line the step is on
// are walked through: one step, one line. A step into also walks into each
// call's target that has line records, past the jumps that lead there (a
// function's plain name, an import thunk); an indirect call's target is
// looked at when the call runs. Each temporary breakpoint remembers the frame its
// step started in, so that a recursive or re-entrant call passing the same
// addresses in a deeper frame runs on. Where the step's frame returns into
// code without line records, the step goes on from there to the first
// line start the program reaches.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "dzasm/decoder.h"
#include "ide/debugger/stepkinds.h"
#include "ide/debugger/tracer.h"

namespace zdbg {

namespace {

constexpr int kMaxScan = 1 << 16;          // instructions walked by one step
constexpr uint32_t kMaxFunctionCode = 1u << 24;
constexpr uint32_t kInstructionSlack = 16;  // the last instruction's bytes past its start
constexpr int kMaxJumpHops = 8;             // jumps followed from a call's target to a function

uint32_t SignExtend(int size, uint64_t raw) {
  switch (size) {
    case 1: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(raw)));
    case 2: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw)));
    default: return static_cast<uint32_t>(raw);
  }
}

}  // namespace

StepInsn DecodeStepInsn(const uint8_t* data, uint32_t size, uint32_t offset, uint32_t base) {
  StepInsn insn;
  insn.address = base + offset;
  dzasm::DzasmStream s;
  s.data = data;
  s.size = size;
  s.position = offset;
  s.baseAddress = base;
  CInsnEncoding enc;
  CInsnOperands ops;
  if (offset < size && dzasm::DecodeInstruction(s, enc, ops) && ops.code != 0 && s.position > offset) {
    insn.length = s.position - offset;
    insn.kind = ClassifyStepInsn(ops.code, ops.form);
    insn.conditional = insn.kind == StepKind::kJump && !IsUnconditionalJump(ops.code);
    insn.returns = IsNearReturn(ops.code);
    if (insn.kind != StepKind::kOther && insn.kind != StepKind::kReturn && ops.form == 5) {
      insn.hasTarget = true;
      insn.target = insn.address + insn.length + SignExtend(ops.imm.size, ops.imm.Get64());
    }
  } else {
    insn.length = 1;  // a byte that starts no instruction
  }
  return insn;
}

JumpHop DecodeJumpHop(const uint8_t* data, uint32_t size, uint32_t base) {
  JumpHop hop;
  if (size >= 6 && data[0] == 0xFF && data[1] == 0x25) {
    hop.kind = JumpHop::kThroughMemory;
    hop.address = static_cast<uint32_t>(data[2]) | static_cast<uint32_t>(data[3]) << 8 |
                  static_cast<uint32_t>(data[4]) << 16 | static_cast<uint32_t>(data[5]) << 24;
    return hop;
  }
  StepInsn insn = DecodeStepInsn(data, size, 0, base);
  if (insn.kind == StepKind::kJump && !insn.conditional && insn.hasTarget) {
    hop.kind = JumpHop::kDirect;
    hop.address = insn.target;
  }
  return hop;
}


void CZTracer::PlaceTemporary(const CLineRecord& line, StopFrames frames, HitAction action) {
  std::vector<StepCondition>& conditions = stepConditions_[line.address];
  bool armed = temporaryBreakpoints().FindByAddress(line.address) != nullptr;
  if (!armed) conditions.clear();  // left from a step whose breakpoints are gone
  StepCondition c = step_;
  c.frames = frames;
  c.action = action;
  conditions.push_back(c);
  if (armed) return;
  CBreakpointRecord r;
  if (action == HitAction::kStop) {
    const std::u16string* name = model_.FileName(line.fileIndex);
    if (!name) return;
    r.SetPath(*name);
    r.line = line.line;
  }
  r.address = line.address;
  r.flag = 0;
  if (!ArmBreakpoint(r)) return;
  if (!temporaryBreakpoints().AddCopy(r)) DisarmBreakpoint(r);
}

void CZTracer::PlaceGate(uint32_t address, StopFrames frames, HitAction action) {
  CLineRecord at;
  at.address = address;
  PlaceTemporary(at, frames, action);
}

bool CZTracer::FrameBuilt(uint32_t eip) const {
  const CFunctionRangeRecord* fn = model_.FindFunctionRange(eip);
  return !(fn && eip == fn->start);
}

uint32_t CZTracer::FrameBase(uint32_t eip, const CRegisterSet& regs) const {
  return FrameBuilt(eip) ? regs.ebp + 4 : regs.esp;
}

bool CZTracer::CallerFrameBase(uint32_t eip, const CRegisterSet& regs, uint32_t* base) {
  uint32_t callerEbp = regs.ebp, got = 0;
  if (FrameBuilt(eip) && (!ReadProgramMemory(regs.ebp, &callerEbp, 4, &got) || got != 4)) return false;
  *base = callerEbp + 4;
  return true;
}

bool CZTracer::BeginStep(CRegisterSet& regs) {
  if (!stopActive_ || !GetRegisters(stoppedThread_, regs)) return false;
  step_.frameBase = FrameBase(regs.eip, regs);
  step_.threadId = stoppedThreadId_;
  stepLine_ = model_.FindStopLine(regs.eip);
  codeCache_.clear();
  indirectCalls_.clear();
  return true;
}

bool CZTracer::FramesTake(const StepCondition& c, uint32_t eip, const CRegisterSet& regs) {
  switch (c.frames) {
    case StopFrames::kAny: return true;
    case StopFrames::kSameOrOuter: return FrameBase(eip, regs) >= c.frameBase;
    case StopFrames::kOuter:
      // A return address in code without line records: the stack pointer
      // tells the frame that returned there.
      return (model_.FindFunctionRange(eip) ? FrameBase(eip, regs) : regs.esp) > c.frameBase;
    case StopFrames::kSame: return FrameBase(eip, regs) == c.frameBase;
    case StopFrames::kChild: {
      uint32_t caller = 0;
      return CallerFrameBase(eip, regs, &caller) && caller == c.frameBase;
    }
  }
  return false;
}

bool CZTracer::AcceptTemporaryHit(const DebugEvent& event) {
  auto it = stepConditions_.find(event.exceptionAddress);
  if (it == stepConditions_.end()) {
    stepConditions_.clear();
    return true;
  }
  CThreadRecord* thread = threads().FindById(event.threadId);
  CRegisterSet regs;
  if (!thread || !GetRegisters(thread->handle, regs)) return true;
  const StepCondition* taken = nullptr;
  for (const StepCondition& c : it->second) {
    if (c.threadId != event.threadId) continue;  // another thread's step
    if (!FramesTake(c, event.exceptionAddress, regs)) continue;
    // A stop comes before going on at the same address.
    if (!taken || c.action == HitAction::kStop) taken = &c;
    if (c.action == HitAction::kStop) break;
  }
  if (!taken) return false;
  StepCondition c = *taken;
  switch (c.action) {
    case HitAction::kStop:
      stepConditions_.clear();  // the stop ends every temporary breakpoint
      return true;
    case HitAction::kFrameLeft:
      step_ = c;
      FrameLeft(event.threadId, regs);
      return false;
    case HitAction::kIndirectCall:
      // The call runs as the one instruction stepped over the breakpoint.
      indirectCalls_[event.threadId] = c.frameBase;
      return false;
  }
  return false;
}

int CZTracer::OnSingleStep(const DebugEvent& event) {
  auto it = indirectCalls_.find(event.threadId);
  if (it == indirectCalls_.end()) return 0;
  uint32_t frame = it->second;
  indirectCalls_.erase(it);
  CThreadRecord* thread = threads().FindById(event.threadId);
  CRegisterSet regs;
  if (!thread || !GetRegisters(thread->handle, regs)) return 0;
  // The call's target (past the jumps that lead to a function): entered
  // when it has line records, run over otherwise.
  uint32_t target = ThroughJumps(regs.eip);
  if (!model_.FindFunctionRange(target)) return 0;
  step_.frameBase = frame;
  step_.threadId = event.threadId;
  Walk({{target, false}}, ScanMode::kInto, false);
  return 0;
}

const std::vector<uint8_t>* CZTracer::FunctionCode(const CFunctionRangeRecord& fn) {
  auto it = codeCache_.find(fn.start);
  if (it != codeCache_.end()) return it->second.empty() ? nullptr : &it->second;
  std::vector<uint8_t>& code = codeCache_[fn.start];
  if (fn.end < fn.start || fn.end - fn.start >= kMaxFunctionCode) return nullptr;
  uint32_t size = fn.end - fn.start + kInstructionSlack;
  code.resize(size);
  uint32_t done = 0;
  // The last instruction may end the image's code: fewer bytes will do.
  while (size > fn.end - fn.start && !(ReadProgramMemory(fn.start, code.data(), size, &done) && done == size)) --size;
  if (size <= fn.end - fn.start) {
    code.clear();
    return nullptr;
  }
  code.resize(size);
  return &code;
}

StepInsn CZTracer::DecodeAt(uint32_t address) {
  if (const CFunctionRangeRecord* fn = model_.FindFunctionRange(address)) {
    const std::vector<uint8_t>* code = FunctionCode(*fn);
    if (!code) return StepInsn{};
    return DecodeStepInsn(code->data(), static_cast<uint32_t>(code->size()), address - fn->start, fn->start);
  }
  uint8_t bytes[kInstructionSlack];
  uint32_t size = kInstructionSlack, done = 0;
  while (size > 0 && !(ReadProgramMemory(address, bytes, size, &done) && done == size)) --size;
  if (size == 0) return StepInsn{};
  return DecodeStepInsn(bytes, size, 0, address);
}

uint32_t CZTracer::ThroughJumps(uint32_t address) {
  for (int hop = 0; hop < kMaxJumpHops && !model_.FindFunctionRange(address); ++hop) {
    uint8_t bytes[kInstructionSlack];
    uint32_t size = kInstructionSlack, done = 0;
    while (size > 0 && !(ReadProgramMemory(address, bytes, size, &done) && done == size)) --size;
    JumpHop next = DecodeJumpHop(bytes, size, address);
    if (next.kind == JumpHop::kNone) break;
    uint32_t target = next.address, got = 0;
    if (next.kind == JumpHop::kThroughMemory && (!ReadProgramMemory(next.address, &target, 4, &got) || got != 4))
      break;
    address = target;
  }
  return address;
}

bool CZTracer::IsReturnAddress(uint32_t address) {
  const CLineRecord* line = model_.FindLineContaining(address);
  const CFunctionRangeRecord* fn = model_.FindFunctionRange(address);
  if (!line || !fn || line->address >= address) return false;
  const std::vector<uint8_t>* code = FunctionCode(*fn);
  if (!code) return false;
  uint32_t at = line->address;
  StepInsn last;
  for (int guard = 0; at < address && guard < kMaxScan; ++guard) {
    last = DecodeStepInsn(code->data(), static_cast<uint32_t>(code->size()), at - fn->start, fn->start);
    at = last.address + last.length;
  }
  return at == address && last.kind == StepKind::kCall;
}

void CZTracer::FrameLeft(uint32_t threadId, const CRegisterSet& regs) {
  ClearTemporaryBreakpoints();
  stepConditions_.clear();
  step_.threadId = threadId;
  std::set<uint32_t> placed;
  model_.ForEach([&](const CLineRecord& l) {
    if (placed.insert(l.address).second) PlaceTemporary(l, StopFrames::kAny);
  });
  // Where the frames above return into lines (inside them: the result of a
  // call is stored after it returns).
  // The whole stack of the thread, from ESP to where the thread began: a
  // frame of code without line records may hold any amount of it (a large
  // buffer, a deep recursion) between the step's frame and its caller.
  CThreadRecord* thread = threads().FindById(threadId);
  uint64_t top = thread && thread->stackStart > regs.esp ? thread->stackStart : uint64_t{1} << 32;
  codeCache_.clear();
  // Read a page at a time: a stack whose start is not known ends at an
  // unreadable page.
  std::vector<uint32_t> slots;
  for (uint64_t from = regs.esp & ~3u; from + 4 <= top;) {
    uint64_t to = std::min<uint64_t>(top, (from & ~uint64_t{0xFFF}) + 0x1000);
    std::vector<uint32_t> page(static_cast<size_t>((to - from) / 4));
    uint32_t got = 0;
    if (page.empty() || !ReadProgramMemory(static_cast<uint32_t>(from), page.data(),
                                           static_cast<uint32_t>(page.size() * 4), &got) ||
        got != page.size() * 4)
      break;
    slots.insert(slots.end(), page.begin(), page.end());
    from = to;
  }
  for (uint32_t value : slots) {
    if (placed.count(value) || !IsReturnAddress(value)) continue;
    placed.insert(value);
    CLineRecord at = *model_.FindLineContaining(value);
    at.address = value;
    PlaceTemporary(at, StopFrames::kAny);
  }
}

void CZTracer::Scan(ScanMode mode) {
  CRegisterSet regs;
  if (!BeginStep(regs)) return;
  if (!model_.FindFunctionRange(regs.eip)) return;
  Walk({{regs.eip, true}}, mode, true);
}

void CZTracer::Walk(std::vector<WalkPath> work, ScanMode mode, bool atStart) {
  std::set<std::pair<uint32_t, bool>> seen;
  bool returnPlaced = false;
  // Another record of the line the step is on, in the step's own frame:
  // walked through, not a stop.
  auto sameLine = [&](uint32_t address) {
    const CLineRecord* shown = model_.FindStopLine(address);
    return stepLine_ && shown && shown->fileIndex == stepLine_->fileIndex && shown->line == stepLine_->line;
  };
  const uint32_t first = work.empty() ? 0 : work.front().address;
  for (int guard = 0; !work.empty() && guard < kMaxScan; ++guard) {
    WalkPath p = work.back();
    work.pop_back();
    bool atStop = atStart && p.own && p.address == first;
    if (!atStop) {
      if (!seen.insert({p.address, p.own}).second) continue;
      if (const CLineRecord* l = model_.FindLineByAddress(p.address)) {
        if (!p.own) {
          PlaceTemporary(*l, StopFrames::kChild);
          continue;
        }
        if (!sameLine(p.address)) {
          PlaceTemporary(*l, StopFrames::kSameOrOuter);
          continue;
        }
      }
    }
    atStart = false;
    StepInsn insn = DecodeAt(p.address);
    if (insn.length == 0) continue;  // unreadable code
    const CFunctionRangeRecord* fn = model_.FindFunctionRange(p.address);
    uint32_t next = insn.address + insn.length;
    if (insn.returns) {
      // Where this frame returns to; a callee's return comes back to the
      // instruction after its call, which is walked already.
      if (p.own && !returnPlaced) {
        returnPlaced = true;
        uint32_t ret = 0, got = 0;
        if (ReadProgramMemory(step_.frameBase, &ret, 4, &got) && got == 4) PlaceAtReturn(ret);
      }
      continue;
    }
    if (insn.kind == StepKind::kJump) {
      if (insn.hasTarget) {
        work.push_back({insn.target, p.own});
      } else if (fn) {
        // A jump through a register or a table: it may reach any line of
        // its function.
        uint32_t from = fn->start, to = fn->end;
        bool own = p.own;
        model_.ForEach([&](const CLineRecord& l) {
          if (l.address < from || l.address > to) return;
          if (!own)
            PlaceTemporary(l, StopFrames::kChild);
          else if (!sameLine(l.address))
            PlaceTemporary(l, StopFrames::kSameOrOuter);
        });
      }
      if (insn.conditional) work.push_back({next, p.own});
      continue;
    }
    if (insn.kind == StepKind::kCall && mode == ScanMode::kInto && p.own) {
      if (insn.hasTarget) {
        // Into the callee when it has line records: its first line start,
        // whether or not the call is made in the end (the instruction after
        // it is walked as well). A call of a plain name or an import thunk
        // reaches a jump first, which leaves the frame as it is.
        uint32_t target = ThroughJumps(insn.target);
        if (const CLineRecord* l = model_.FindLineByAddress(target))
          PlaceTemporary(*l, StopFrames::kChild);
        else if (model_.FindFunctionRange(target))
          work.push_back({target, false});
      } else if (atStop) {
        // The stop's own instruction: it runs as the one instruction
        // stepped over the stop's breakpoint.
        if (pendingSteps().count(step_.threadId)) indirectCalls_[step_.threadId] = step_.frameBase;
      } else {
        PlaceGate(insn.address, StopFrames::kSame, HitAction::kIndirectCall);
      }
    }
    work.push_back({next, p.own});
  }
}

void CZTracer::StepOver() { Scan(ScanMode::kOver); }
void CZTracer::StepInto() { Scan(ScanMode::kInto); }

void CZTracer::StepOut() {
  CRegisterSet regs;
  if (!BeginStep(regs)) return;
  uint32_t ret = 0, got = 0;
  if (!ReadProgramMemory(step_.frameBase, &ret, 4, &got) || got != 4) return;
  PlaceAtReturn(ret);
}

// Where the step's frame returns to, in the caller's frame only: a deeper
// activation of the same function returns to the same address first. A
// call whose result is used returns into the middle of its line (the
// result is stored after the call): the stop is the return address itself,
// shown as the line it lies in. A caller without line records: the step
// goes on from the return address to the first line start reached.
void CZTracer::PlaceAtReturn(uint32_t ret) {
  if (const CLineRecord* l = model_.FindLineByAddress(ret)) {
    PlaceTemporary(*l, StopFrames::kOuter);
    return;
  }
  if (const CLineRecord* in = model_.FindLineContaining(ret)) {
    CLineRecord at = *in;
    at.address = ret;
    PlaceTemporary(at, StopFrames::kOuter);
    return;
  }
  PlaceGate(ret, StopFrames::kOuter, HitAction::kFrameLeft);
}

}  // namespace zdbg
