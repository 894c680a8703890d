// Stepping by source line: from the code at the stop and the line records,
// every place where the program can next reach the start of a source line;
// temporary breakpoints go there and the program resumes. The code is
// decoded with a stream of the stepper's own (the disassembler library's
// one stream belongs to the memory window), and jumps, calls and returns
// are told apart by instruction code.
//
// A step follows every way out of the current line: from EIP it walks the
// code the line can run (both ways of a conditional jump, the targets of
// jumps, the instruction after a call) until each path reaches a line start
// or a return. A step into also walks into each call's target. Each
// temporary breakpoint remembers the frame its step started in, so that a
// recursive call passing the same addresses in a deeper frame runs on.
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

void CZTracer::PlaceTemporary(const CLineRecord& line, StopFrames frames) {
  std::vector<StepCondition>& conditions = stepConditions_[line.address];
  bool armed = temporaryBreakpoints().FindByAddress(line.address) != nullptr;
  if (!armed) conditions.clear();  // left from a step whose breakpoints are gone
  StepCondition c = step_;
  c.frames = frames;
  conditions.push_back(c);
  if (armed) return;
  const std::u16string* name = model_.FileName(line.fileIndex);
  if (!name) return;
  CBreakpointRecord r;
  r.SetPath(*name);
  r.line = line.line;
  r.address = line.address;
  r.flag = 0;
  if (!ArmBreakpoint(r)) return;
  if (!temporaryBreakpoints().AddCopy(r)) DisarmBreakpoint(r);
}

uint32_t CZTracer::FrameBase(uint32_t eip, const CRegisterSet& regs) const {
  const CFunctionRangeRecord* fn = model_.FindFunctionRange(eip);
  return fn && eip == fn->start ? regs.esp : regs.ebp + 4;
}

bool CZTracer::BeginStep(CRegisterSet& regs) {
  if (!stopActive_ || !GetRegisters(stoppedThread_, regs)) return false;
  step_.frameBase = FrameBase(regs.eip, regs);
  step_.threadId = stoppedThreadId_;
  codeCache_.clear();
  return true;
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
  uint32_t base = FrameBase(event.exceptionAddress, regs);
  for (const StepCondition& c : it->second) {
    if (c.threadId != event.threadId) continue;  // another thread's step
    if (c.frames == StopFrames::kAny || (c.frames == StopFrames::kSameOrOuter && base >= c.frameBase) ||
        (c.frames == StopFrames::kOuter && base > c.frameBase)) {
      stepConditions_.clear();  // the stop ends every temporary breakpoint
      return true;
    }
  }
  return false;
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

void CZTracer::Scan(ScanMode mode) {
  CRegisterSet regs;
  if (!BeginStep(regs)) return;
  const CFunctionRangeRecord* home = model_.FindFunctionRange(regs.eip);
  if (!home) return;
  // The line starts reached in the step's own frame: a step over stops
  // there in that frame or a caller (a deeper one is a recursive call
  // passing by); a step into stops at the next line start wherever it is.
  const StopFrames ownFrames = mode == ScanMode::kOver ? StopFrames::kSameOrOuter : StopFrames::kAny;
  struct Path {
    uint32_t address;
    bool own;  // in the step's function, not in a callee entered by a step into
  };
  std::vector<Path> work{{regs.eip, true}};
  std::set<std::pair<uint32_t, bool>> seen;
  bool atStart = true;  // the instruction at EIP begins the walk, not a stop
  bool returnPlaced = false;
  for (int guard = 0; !work.empty() && guard < kMaxScan; ++guard) {
    Path p = work.back();
    work.pop_back();
    if (!atStart) {
      if (!seen.insert({p.address, p.own}).second) continue;
      if (const CLineRecord* l = model_.FindLineByAddress(p.address)) {
        PlaceTemporary(*l, p.own ? ownFrames : StopFrames::kAny);
        continue;
      }
    }
    atStart = false;
    const CFunctionRangeRecord* fn = model_.FindFunctionRange(p.address);
    if (!fn) continue;  // code without debug information
    const std::vector<uint8_t>* code = FunctionCode(*fn);
    if (!code) continue;
    StepInsn insn = DecodeStepInsn(code->data(), static_cast<uint32_t>(code->size()), p.address - fn->start,
                                   fn->start);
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
      } else {
        // A jump through a register or a table: it may reach any line of
        // its function.
        uint32_t from = fn->start, to = fn->end;
        model_.ForEach([&](const CLineRecord& l) {
          if (l.address >= from && l.address <= to) PlaceTemporary(l, p.own ? ownFrames : StopFrames::kAny);
        });
      }
      if (insn.conditional) work.push_back({next, p.own});
      continue;
    }
    if (insn.kind == StepKind::kCall && mode == ScanMode::kInto && insn.hasTarget) {
      // Into the callee: its first line start, whether or not the call is
      // made in the end (the instruction after it is walked as well).
      if (const CLineRecord* l = model_.FindLineByAddress(insn.target))
        PlaceTemporary(*l, StopFrames::kAny);
      else
        work.push_back({insn.target, false});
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
// shown as the line it lies in. A caller without line records gets none.
bool CZTracer::PlaceAtReturn(uint32_t ret) {
  if (const CLineRecord* l = model_.FindLineByAddress(ret)) {
    PlaceTemporary(*l, StopFrames::kOuter);
    return true;
  }
  const CLineRecord* in = model_.FindLineContaining(ret);
  if (!in) return false;
  CLineRecord at = *in;
  at.address = ret;
  PlaceTemporary(at, StopFrames::kOuter);
  return true;
}

}  // namespace zdbg
