// Kinds of instruction that stepping looks for, by instruction code.
#pragma once

#include <cstdint>

namespace zdbg {

enum class StepKind { kOther, kJump, kCall, kReturn };

// jump: every jump, conditional or not (the text carries "跳转到");
// call: the near call ("调用 ..."); return: the near return with a count
// ("退回 n": a bare "退回" has no blank after the name and is none).
StepKind ClassifyStepInsn(uint32_t code, int form);

struct StepInsn {
  uint32_t address = 0;
  uint32_t length = 0;
  StepKind kind = StepKind::kOther;
  bool hasTarget = false;  // a relative jump or call
  uint32_t target = 0;
  // A jump that may fall through (every jump but the unconditional ones).
  bool conditional = false;
  // A near return of either form, with a count or without one.
  bool returns = false;
};

// True for the unconditional jumps; false for every other code.
bool IsUnconditionalJump(uint32_t code);
// True for the near return, with a count or without one.
bool IsNearReturn(uint32_t code);

// Decodes the instruction at data[offset] (address base + offset).
StepInsn DecodeStepInsn(const uint8_t* data, uint32_t size, uint32_t offset, uint32_t base);

// Where a jump that is the whole of a piece of code leads: an unconditional
// relative jump (a function's plain name, defined as a jump to it) to its
// target, or a jump through a memory word (an import thunk, "jmp [mem]")
// to the address held there, which the caller reads.
struct JumpHop {
  enum Kind { kNone, kDirect, kThroughMemory } kind = kNone;
  uint32_t address = 0;  // the target, or the memory word that holds it
};
JumpHop DecodeJumpHop(const uint8_t* data, uint32_t size, uint32_t base);

}  // namespace zdbg
