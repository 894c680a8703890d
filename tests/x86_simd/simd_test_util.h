// Helpers of the SIMD encoder tests: operand blocks and encoded bytes as
// hexadecimal text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "x86/encoder.h"
#include "x86/insn.h"

namespace simdtest {

// Operand block under construction: Ops(code, form, bitMode).r1(...)...
struct Ops {
  CInsnOperands o;

  Ops(uint32_t code, int form, int bitMode = 32) {
    o.Clear();
    o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
    o.code = code;
    o.form = form;
    o.bitMode = bitMode;
  }
  Ops& r1(uint32_t r) { o.reg1 = r; return *this; }
  Ops& r2(uint32_t r) { o.reg2 = r; return *this; }
  Ops& r3(uint32_t r) { o.SetReg3(r); return *this; }
  Ops& mem(uint32_t rmCode, int memSize, uint32_t disp = 0, int dispSize = 0) {
    o.rm.rmCode = rmCode;
    o.rm.memSize = memSize;
    o.rm.disp.value = disp;
    o.rm.disp.size = dispSize;
    return *this;
  }
  Ops& sib(uint32_t base, uint32_t index, int scale, int memSize, uint32_t disp = 0, int dispSize = 0) {
    mem(ADDR32_SIB, memSize, disp, dispSize);
    o.rm.base = base;
    o.rm.index = index;
    o.rm.scale = (uint8_t)scale;
    return *this;
  }
  Ops& seg(uint32_t s) { o.rm.segment = s; return *this; }
  Ops& imm(uint32_t v, int size) { o.imm.value = v; o.imm.size = size; return *this; }
  Ops& imm2(uint32_t v, int size) { o.imm2.value = v; o.imm2.size = size; return *this; }
};

inline std::string Hex(const uint8_t* b, int n) {
  std::string s;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof(buf), "%02X", b[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

struct Encoded {
  bool ok = false;
  int kind = 0;
  int size = 0;
  std::string hex;
  uint8_t bytes[kMaxInsnBytes + 8] = {0};
};

inline Encoded Encode(const CInsnOperands& ops) {
  Encoded r;
  CInsnCode code;
  code.Clear();
  r.ok = EncodeInsn(ops, code);
  r.kind = code.kind;
  r.size = WriteInsnBytes(code, r.bytes, true);
  r.hex = Hex(r.bytes, r.size);
  code.Free();
  return r;
}

}  // namespace simdtest
