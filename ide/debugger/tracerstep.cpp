// Stepping by source line: from the code at the stop and the line records,
// where the program next reaches the start of a source line; temporary
// breakpoints go there and the program resumes. The code is decoded with a
// stream of the stepper's own (the disassembler library's one stream
// belongs to the memory window), and jumps, calls and returns are told
// apart by instruction code: exactly the instructions whose text in the
// shipped Chinese language file carries "跳转到", begins with "调用 " or
// begins with "退回 ".
#include <vector>

#include "dzasm/decoder.h"
#include "ide/debugger/stepkinds.h"
#include "ide/debugger/tracer.h"

namespace zdbg {

namespace {

constexpr uint32_t kCodeBufferSize = 256;
constexpr uint32_t kRereadMargin = 20;
constexpr int kMaxScan = 1 << 20;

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
    if (insn.kind != StepKind::kOther && insn.kind != StepKind::kReturn && ops.form == 5) {
      insn.hasTarget = true;
      insn.target = insn.address + insn.length + SignExtend(ops.imm.size, ops.imm.Get64());
    }
  } else {
    insn.length = 1;  // a byte that starts no instruction
  }
  return insn;
}

void CZTracer::PlaceTemporary(const CLineRecord& line) {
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

void CZTracer::Scan(ScanMode mode) {
  if (!stopActive_) return;
  CRegisterSet regs;
  if (!GetRegisters(stoppedThread_, regs)) return;
  std::vector<uint8_t> buf(kCodeBufferSize);
  uint32_t start = regs.eip, count = 0;
  if (!ReadProgramMemory(start, buf.data(), kCodeBufferSize, &count) || count == 0) return;
  const CFunctionRangeRecord* fn = model_.FindFunctionRange(regs.eip);
  if (!fn) return;
  uint32_t offset = 0;
  StepInsn insn = DecodeStepInsn(buf.data(), count, offset, start);
  bool first = true;
  for (int guard = 0; guard < kMaxScan; ++guard) {
    bool examine = !(first && mode == ScanMode::kOver);
    if (examine) {
      bool stop = false;
      bool handled = false;
      if (insn.kind == StepKind::kJump && mode == ScanMode::kOver) {
        if (insn.hasTarget)
          if (const CLineRecord* l = model_.FindLineByAddress(insn.target)) PlaceTemporary(*l);
        handled = true;  // on to the own-address test
      } else if (insn.kind == StepKind::kCall && mode == ScanMode::kInto) {
        if (insn.hasTarget) {
          if (const CLineRecord* l = model_.FindLineByAddress(insn.target)) {
            PlaceTemporary(*l);
            stop = true;
          }
        }
        handled = true;
      }
      if (!handled && !stop && insn.kind == StepKind::kReturn) {
        uint32_t ret = 0, got = 0;
        if (!ReadProgramMemory(regs.ebp + 4, &ret, 4, &got) || got != 4) return;
        stop = PlaceAtReturn(ret);
      }
      if (!stop && !first) {
        if (const CLineRecord* l = model_.FindLineByAddress(insn.address)) {
          PlaceTemporary(*l);
          stop = true;
        }
      }
      if (stop) return;
    }
    first = false;
    // Next instruction: re-read near the end of the bytes so that no
    // instruction is cut.
    offset += insn.length;
    if (insn.address > start + count - kRereadMargin) {
      start = insn.address + insn.length;
      if (!ReadProgramMemory(start, buf.data(), kCodeBufferSize, &count) || count == 0) return;
      offset = 0;
    } else if (offset >= count) {
      return;  // the stream is at its end
    }
    insn = DecodeStepInsn(buf.data(), count, offset, start);
    if (insn.address < fn->start || insn.address > fn->end) return;
  }
}

void CZTracer::StepOver() { Scan(ScanMode::kOver); }
void CZTracer::StepInto() { Scan(ScanMode::kInto); }

void CZTracer::StepOut() {
  if (!stopActive_) return;
  CRegisterSet regs;
  if (!GetRegisters(stoppedThread_, regs)) return;
  // At a function's first instruction (its first line, where a step into
  // stops) the frame is not built yet: the return address is at ESP.
  const CFunctionRangeRecord* fn = model_.FindFunctionRange(regs.eip);
  uint32_t at = fn && regs.eip == fn->start ? regs.esp : regs.ebp + 4;
  uint32_t ret = 0, got = 0;
  if (!ReadProgramMemory(at, &ret, 4, &got) || got != 4) return;
  PlaceAtReturn(ret);
}

// A call whose result is used returns into the middle of its line (the
// result is stored after the call): the stop is the return address itself,
// shown as the line it lies in. A caller without line records gets none.
bool CZTracer::PlaceAtReturn(uint32_t ret) {
  if (const CLineRecord* l = model_.FindLineByAddress(ret)) {
    PlaceTemporary(*l);
    return true;
  }
  const CLineRecord* in = model_.FindLineContaining(ret);
  if (!in) return false;
  CLineRecord at = *in;
  at.address = ret;
  PlaceTemporary(at);
  return true;
}

}  // namespace zdbg
