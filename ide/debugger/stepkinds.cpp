/*
 * Sorts instruction codes into the kinds that stepping acts on, by comparing them with fixed
 * codes, and answers two narrower questions about jumps and returns.
 */
#include "ide/debugger/stepkinds.h"

namespace zdbg {
namespace {

constexpr uint32_t kCall = 0x40000020;
constexpr uint32_t kJmp = 0x40000141;
constexpr uint32_t kJmpFar = 0x40000142;
constexpr uint32_t kJcxz = 0x4000013E;
constexpr uint32_t kJecxz = 0x4000013F;
constexpr uint32_t kRet = 0x4000026D;
constexpr int kFormImmediate = 3;
// The sixteen conditional jumps.
constexpr uint32_t kConditionalJumps[16] = {0x40000138, 0x40000134, 0x40000122, 0x40000121, 0x40000125, 0x4000012F,
                                            0x40000123, 0x40000120, 0x4000013C, 0x40000136, 0x40000139, 0x40000135,
                                            0x40000128, 0x40000127, 0x40000129, 0x40000126};

}  // namespace

StepKind ClassifyStepInsn(uint32_t code, int form) {
  if (code == kJmp || code == kJmpFar || code == kJcxz || code == kJecxz) return StepKind::kJump;
  for (uint32_t c : kConditionalJumps)
    if (code == c) return StepKind::kJump;
  if (code == kCall) return StepKind::kCall;
  // The form matters here alone: a near return in another form is kOther, although IsNearReturn
  // still accepts its code.
  if (code == kRet && form == kFormImmediate) return StepKind::kReturn;
  return StepKind::kOther;
}

// The jumps on CX and ECX answer false here, though ClassifyStepInsn counts them as jumps.
bool IsUnconditionalJump(uint32_t code) { return code == kJmp || code == kJmpFar; }
bool IsNearReturn(uint32_t code) { return code == kRet; }

}  // namespace zdbg
