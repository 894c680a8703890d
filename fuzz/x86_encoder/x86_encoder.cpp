// The x86 encoder's records as the assembler fills them from its source: an
// operand block (instruction code, form, registers, memory operand,
// immediates, bit mode) built from the input, validated, and encoded when
// validation accepts it. An accepted block must encode to a form no longer
// than kMaxInsnBytes whose offsets lie inside it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "x86/encoder.h"
#include "x86/insn.h"
#include "x86/insn_names.h"

namespace {

// Every register and addressing-form code, found by walking the code space.
const std::vector<uint32_t>& Registers() {
  static const std::vector<uint32_t> codes = [] {
    std::vector<uint32_t> out{XREG_NONE, 0};
    for (uint32_t cls = 0x10; cls <= 0x1B; ++cls)
      for (uint32_t ord = 1; ord <= 0x20; ++ord)
        for (uint32_t flag = 1; flag <= 3; ++flag)
          for (uint32_t hw = 0; hw <= 15; ++hw) {
            uint32_t code = cls << 24 | ord << 16 | flag << 8 | hw;
            if (GetRegisterMnemonic(code) || IsAddrForm(code)) out.push_back(code);
          }
    return out;
  }();
  return codes;
}

uint32_t PickRegister(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange<int>(0, 31) == 0) return in.ConsumeIntegral<uint32_t>();
  const std::vector<uint32_t>& r = Registers();
  return r[in.ConsumeIntegralInRange<size_t>(0, r.size() - 1)];
}

void FillValue(FuzzedDataProvider& in, CImmValue& v, std::initializer_list<int> sizes) {
  v.size = sizes.begin()[in.ConsumeIntegralInRange<size_t>(0, sizes.size() - 1)];
  v.Set64(in.ConsumeIntegral<uint64_t>());
  v.symbol = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint32_t* known = nullptr;
  int knownCount = GetKnownInsnCodes(&known);
  CInsnOperands ops;
  ops.Clear();
  if (in.ConsumeIntegralInRange<int>(0, 63) == 0 || knownCount == 0)
    ops.code = in.ConsumeIntegral<uint32_t>();
  else
    ops.code = known[in.ConsumeIntegralInRange<int>(0, knownCount - 1)];
  ops.form = in.ConsumeIntegralInRange<int>(0, 22);
  ops.bitMode = in.PickValueInArray({16, 32, 64});
  ops.repPrefix = in.PickValueInArray({0u, 0u, 0xF2u, 0xF3u});
  ops.reg1 = PickRegister(in);
  ops.reg2 = PickRegister(in);
  ops.rm.segment = in.PickValueInArray({0u, 0u, XREG_ES, XREG_CS, XREG_SS, XREG_DS, XREG_FS, XREG_GS});
  ops.rm.memSize = in.PickValueInArray({0, 1, 2, 4, 6, 8, 10, 14, 16, 28, 94, 108, 512, 3});
  ops.rm.rmCode = PickRegister(in);
  ops.rm.scale = in.PickValueInArray<uint8_t>({0, 1, 2, 4, 8, 3});
  ops.rm.index = PickRegister(in);
  ops.rm.base = PickRegister(in);
  FillValue(in, ops.rm.disp, {0, 1, 2, 4});
  FillValue(in, ops.imm, {0, 1, 2, 4, 8});
  if (ops.form == FORM_REG_REG_REG || ops.form == FORM_MEM_REG_REG || ops.form == FORM_REG_MEM_REG) {
    FillValue(in, ops.imm2, {0});
    ops.SetReg3(PickRegister(in));
  } else {
    FillValue(in, ops.imm2, {0, 1, 2, 4, 8});
  }

  int check = CheckInsnOperands(ops);
  if (IsCheckError(check)) return 0;
  CInsnCode enc;
  enc.Clear();
  if (EncodeInsn(ops, enc)) {
    int length = GetEncodingSize(enc);
    if (length <= 0 || length > kMaxInsnBytes) std::abort();
    if (GetDisplacementOffset(enc) > length || GetImmediateOffset(enc) > length) std::abort();
    uint8_t bytes[kMaxInsnBytes];
    if (WriteInsnBytes(enc, bytes, true) != length) std::abort();
    if (WriteInsnBytes(enc, bytes, false) != length) std::abort();
    // A re-encoding releases the earlier form first.
    EncodeInsn(ops, enc);
  }
  enc.Free();
  return 0;
}
