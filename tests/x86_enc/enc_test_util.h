// Helpers of the encoder tests: building operand blocks and reading the
// encoded bytes back as hexadecimal text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "x86/encoder.h"
#include "x86/insn.h"

// Operand block under construction: Op(code, form, bitMode).reg(...)...
struct Op {
  CInsnOperands o;

  Op(uint32_t code, int form, int bitMode = 32) {
    o.Clear();
    // The setters mem, disp and imm2 store only the low 32 bits, so the high halves must be zero
    // before any of them runs. Only imm writes a full 64-bit value, through Set64.
    o.imm.valueHigh = o.imm2.valueHigh = o.rm.disp.valueHigh = 0;
    o.code = code;
    o.form = form;
    o.bitMode = bitMode;
  }
  Op& r1(uint32_t r) { o.reg1 = r; return *this; }
  Op& r2(uint32_t r) { o.reg2 = r; return *this; }
  Op& r3(uint32_t r) { o.SetReg3(r); return *this; }
  // Memory operand: addressing form (or general register) and its size.
  Op& mem(uint32_t rmCode, int memSize, uint32_t disp = 0, int dispSize = 0) {
    o.rm.rmCode = rmCode;
    o.rm.memSize = memSize;
    o.rm.disp.value = disp;
    o.rm.disp.size = dispSize;
    return *this;
  }
  Op& sib(uint32_t base, uint32_t index, int scale, int memSize, uint32_t disp = 0, int dispSize = 0) {
    // This addressing form selects a SIB byte, so base, index and scale count only with it. EAX,
    // ECX, 4 with a one-byte displacement 0x10 and MM7 as the register gives 7C 88 10.
    mem(0x1B0E0304, memSize, disp, dispSize);
    o.rm.base = base;
    o.rm.index = index;
    o.rm.scale = (uint8_t)scale;
    return *this;
  }
  Op& seg(uint32_t s) { o.rm.segment = s; return *this; }
  Op& imm(uint64_t v, int size) { o.imm.Set64(v); o.imm.size = size; return *this; }
  Op& imm2(uint32_t v, int size) { o.imm2.value = v; o.imm2.size = size; return *this; }
  Op& rep(uint32_t p) { o.repPrefix = p; return *this; }
  Op& disp(uint32_t v, int size) { o.rm.disp.value = v; o.rm.disp.size = size; return *this; }
};

struct Encoded {
  bool ok = false;
  int kind = 0;
  std::string hex;  // "03 CA"
  int size = 0;
  int dispOffset = 0;
  int immOffset = 0;
};

// The space goes before each byte but the first, so n bytes give 3n-1 characters and none give an
// empty string.
inline std::string HexBytes(const uint8_t* b, int n) {
  std::string s;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof(buf), "%02X", b[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// A refused block is not an error here: ok is false and the tests read an empty hex and size 0.
inline Encoded Encode(const CInsnOperands& ops) {
  Encoded r;
  CInsnCode code;
  code.Clear();
  r.ok = EncodeInsn(ops, code);
  r.kind = code.kind;
  uint8_t buf[64] = {0};
  int n = WriteInsnBytes(code, buf, true);
  r.hex = HexBytes(buf, n);
  r.size = GetEncodingSize(code);
  // Offsets are asked for only in the full kind; for other kinds they stay 0, which then means
  // nothing.
  if (code.kind == ENC_FULL) {
    r.dispOffset = GetDisplacementOffset(code);
    r.immOffset = GetImmediateOffset(code);
  }
  code.Free();
  return r;
}

inline std::string EncodeHex(const Op& op) { return Encode(op.o).hex; }
