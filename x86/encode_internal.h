// Internal interface between the encoding dispatch and the per-code
// encoders: the encoder tables and the shared encoding builders.
//
// CONTRACT FOR ENCODER FILES
// --------------------------
// 1. One encoder per instruction code, of type InsnEncoderFn. It receives the
//    validated operand block (read only) and the holder enc, whose data is a
//    cleared CInsnEncoding (28 bytes) and whose kind is 0. It first sets the
//    kind, then writes bytes:
//      - a fixed encoding: SetShortForm (kind 1; prefix byte 0, 0x66 or 0x48,
//        1 to 3 bytes). The dispatcher moves it into a 5-byte record.
//      - anything else: BeginFullForm (kind 2), then SetOpcode and the
//        builders below.
//    A form the encoder does not handle writes nothing more (size 0). The
//    dispatcher treats an empty result as an internal error, so every form
//    that validation accepts for a code must produce bytes.
// 2. Each code group is registered through one table, defined in the group's
//    table file (the file name is how the build finds the table):
//      x86/enc_gp.cpp    defines g_encGeneral   (codes 0x4000xxxx)
//      x86/enc_x87.cpp   defines g_encX87       (codes 0x4100xxxx)
//      x86/enc_vmx.cpp   defines g_encVmxEmmi   (codes 0x41F0xxxx and 0x41F1xxxx)
//      x86/enc_simd.cpp  defines g_encSimd      (codes 0x4110, 0x4120, 0x4121, 0x4130xxxx)
//    A table lists {code, function} pairs in any order; a code appears once
//    over all tables. The encoder functions themselves may live in any
//    x86/enc_*.cpp file. Until a table file exists its group has no encoders.
// 3. The dispatcher (not the encoders) does what every instruction shares:
//      - it releases the form of an earlier encoding and starts from a
//        cleared one, so encoders never see stale bytes;
//      - it applies the leading prefix ops.repPrefix (a repeat prefix F3/F2
//        as the first byte; LOCK F0 or the operand-size prefix 66 in their
//        slots), turning a short form into a full one;
//      - it adds the address-size prefix 0x67 for every memory operand whose
//        addressing size differs from the bit mode (encoders may also call
//        SetAddressSizePrefix; the result is the same);
//      - in bit mode 64 it writes an absolute ModRM address (mod 00, r/m 101)
//        as SIB with no base and no index, since the ModRM form would be
//        RIP-relative.
//    Encoders must not use the accumulator memory-offset opcodes (A0-A3) in
//    bit mode 64: their offset is 8 bytes there.
// 4. The builders keep the CInsnEncoding invariants: counts say how many
//    bytes are valid; prefix slots hold 0 or their byte; displacement and
//    immediate bytes are least significant first. SetModRmMemory guards the
//    special r/m encodings (ESP as r/m needs a SIB, EBP without displacement
//    needs a zero disp8, a SIB without base needs disp32, absolute forms get
//    the displacement width they need).
// 5. Validation (x86/validate.cpp) is not the encoders' business: it has run
//    before, and encoders rely on its completed sizes. It refuses what no
//    encoder expresses: registers that need REX without REX.W (R8-R15 and
//    their parts, SPL-DIL, XMM8-15, CR8), AH-DH beside a 64-bit register,
//    16-bit addressing in bit mode 64 and 64-bit registers outside it.
// 6. Register constants are spelled XREG_* (see insn.h).
#pragma once

#include <cstdint>

#include "x86/encoder.h"
#include "x86/insn.h"

typedef void (*InsnEncoderFn)(const CInsnOperands& ops, CInsnCode& enc);

// The instruction code groups, by the high half of a code: 0x4000, 0x4100,
// 0x4110, 0x4120, 0x4121, 0x4130, 0x41F0 and 0x41F1 are 0 to 7; any other
// code gives -1. The encoder tables and the validation rules are indexed by it.
constexpr int kCodeGroupCount = 8;
inline int CodeGroupIndex(uint32_t code) {
  switch (code >> 16) {
    case 0x4000: return 0;
    case 0x4100: return 1;
    case 0x4110: return 2;
    case 0x4120: return 3;
    case 0x4121: return 4;
    case 0x4130: return 5;
    case 0x41F0: return 6;
    case 0x41F1: return 7;
    default: return -1;
  }
}

struct EncoderEntry {
  uint32_t code;
  InsnEncoderFn encode;
};

struct EncoderTable {
  const EncoderEntry* entries;
  int count;
};

// Group tables (see the contract above).
extern const EncoderTable g_encGeneral;
extern const EncoderTable g_encX87;
extern const EncoderTable g_encVmxEmmi;
extern const EncoderTable g_encSimd;

// The encoder of a code, NULL when none.
InsnEncoderFn FindEncoder(uint32_t code);

// ---------------------------------------------------------------------------
// Form helpers
// ---------------------------------------------------------------------------

// The small builders below run several times per instruction: they are
// inline.

// The full form of enc (whatever its kind says); enc must hold data.
inline CInsnEncoding& FullForm(CInsnCode& enc) { return *static_cast<CInsnEncoding*>(enc.data); }
// Sets kind 2 and answers the full form to fill.
inline CInsnEncoding& BeginFullForm(CInsnCode& enc) {
  enc.kind = ENC_FULL;
  return FullForm(enc);
}
// Sets kind 1 and writes a fixed encoding into the first five bytes:
// prefix byte (0 = none), count (1..3), bytes.
void SetShortForm(CInsnCode& enc, uint8_t prefix, int count, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0);
// Opcode bytes with their count.
inline void SetOpcode(CInsnEncoding& enc, uint8_t b0) {
  enc.opcodeLength = 1;
  enc.opcode[0] = b0;
}
inline void SetOpcode(CInsnEncoding& enc, uint8_t b0, uint8_t b1) {
  enc.opcodeLength = 2;
  enc.opcode[0] = b0;
  enc.opcode[1] = b1;
}
inline void SetOpcode(CInsnEncoding& enc, uint8_t b0, uint8_t b1, uint8_t b2) {
  enc.opcodeLength = 3;
  enc.opcode[0] = b0;
  enc.opcode[1] = b1;
  enc.opcode[2] = b2;
}

// ---------------------------------------------------------------------------
// Prefix builders
// ---------------------------------------------------------------------------

// Segment overrides, 0x66, 0x67 and 0xF0 go to their slots; other bytes are
// ignored.
void SetPrefix(CInsnEncoding& enc, uint8_t prefix);
// 0x66, 0xF2 or 0xF3 in the mandatory prefix slot (SSE encoders).
inline void SetMandatoryPrefix(CInsnEncoding& enc, uint8_t prefix) {
  if (prefix == 0x66 || prefix == 0xF2 || prefix == 0xF3) enc.mandatoryPrefix = prefix;
}
// 0x66 when operandSize is 2 in bit mode 32 or 64, or 4 in bit mode 16.
inline void SetOperandSizePrefix(CInsnEncoding& enc, int operandSize, int bitMode) {
  if ((operandSize == 2 && (bitMode == 32 || bitMode == 64)) || (operandSize == 4 && bitMode == 16))
    enc.opSizePrefix = 0x66;
}
// 0x67 when the memory operand's addressing size differs from the bit
// mode's: 32-bit forms (and 32-bit base registers) in bit mode 16, 16-bit
// forms in bit mode 32 or 64, 32-bit registers as base in bit mode 64.
void SetAddressSizePrefix(CInsnEncoding& enc, const CRmOperand& rm, int bitMode);
// Addressing size of a memory operand in a bit mode: 16, 32 or 64.
int GetAddressSize(const CRmOperand& rm, int bitMode);

// ---------------------------------------------------------------------------
// REX builders (REX.W always set; extension bits from bit 3 of the hardware
// numbers)
// ---------------------------------------------------------------------------
uint8_t MakeRexWRB(uint32_t reg, uint32_t rmReg);
uint8_t MakeRexWB(uint32_t reg);
uint8_t MakeRexRegMem(uint32_t reg, const CRmOperand& rm);
uint8_t MakeRexMem(const CRmOperand& rm);
void SetRexRegReg(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg);
void SetRexReg(CInsnEncoding& enc, uint32_t reg);
void SetRexRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm);
void SetRexMem(CInsnEncoding& enc, const CRmOperand& rm);
// Bit mode 64 only (no-ops otherwise): the REX bits that extended registers
// (R8..R15, SPL..DIL) need, merged into the prefix already set.
void AddRexRegReg64(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg);
void AddRexRegMem64(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm);
void AddRexMem64(CInsnEncoding& enc, const CRmOperand& rm);
inline void AddRexRegReg(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg, int bitMode) {
  if (bitMode == 64) AddRexRegReg64(enc, reg, rmReg);
}
inline void AddRexRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, int bitMode) {
  if (bitMode == 64) AddRexRegMem64(enc, reg, rm);
}
inline void AddRexMem(CInsnEncoding& enc, const CRmOperand& rm, int bitMode) {
  if (bitMode == 64) AddRexMem64(enc, rm);
}

// ---------------------------------------------------------------------------
// ModRM, SIB and value builders. reg is a register code or an opcode
// extension digit 0..7.
// ---------------------------------------------------------------------------
enum { MODKIND_REGISTER = 1, MODKIND_NO_DISP = 2, MODKIND_DISP8 = 3, MODKIND_DISP32 = 4 };
inline uint8_t MakeModRm(uint32_t reg, uint32_t rm, int modKind) {
  int mod;
  switch (modKind) {
    case MODKIND_REGISTER: mod = 3; break;
    case MODKIND_DISP8: mod = 1; break;
    case MODKIND_DISP32: mod = 2; break;
    default: mod = 0; break;
  }
  return (uint8_t)(mod << 6 | (reg & 7) << 3 | (rm & 7));
}
inline uint8_t MakeSib(int scale, uint32_t index, uint32_t base) {
  int s;
  switch (scale) {
    case 2: s = 1; break;
    case 4: s = 2; break;
    case 8: s = 3; break;
    default: s = 0; break;
  }
  return (uint8_t)(s << 6 | (index & 7) << 3 | (base & 7));
}
// ModRM with mod 11.
inline void SetModRmRegister(CInsnEncoding& enc, uint32_t reg, uint32_t rmReg) {
  enc.modrm = MakeModRm(reg, rmReg, MODKIND_REGISTER);
  enc.sib = 0;
  enc.modrmLength = 1;
}
// ModRM (and SIB and displacement) of a memory operand.
void SetModRmMemory(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm);
// Segment override of rm, then SetModRmMemory.
void SetModRmMemoryWithSegment(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm);
// Copies the value's first size bytes (size 1, 2, 4 or 8; else nothing).
inline void StoreValueBytes(const CImmValue& value, uint8_t* destination) {
  int n = value.size;
  if (n != 1 && n != 2 && n != 4 && n != 8) return;
  for (int i = 0; i < n && i < 4; ++i) destination[i] = (uint8_t)(value.value >> (8 * i));
  for (int i = 4; i < n; ++i) destination[i] = (uint8_t)(value.valueHigh >> (8 * (i - 4)));
}
// Immediate bytes and length (length = value.size).
inline void SetImmediate(CInsnEncoding& enc, const CImmValue& value) {
  StoreValueBytes(value, enc.immBytes);
  enc.immLength = (uint8_t)((value.size >= 0 && value.size <= 8) ? value.size : 0);
}

// ---------------------------------------------------------------------------
// Operand builders
// ---------------------------------------------------------------------------
enum { REXMODE_NONE = 0, REXMODE_REG = 1, REXMODE_RM = 4 };
// Register, register (reg1 may be an extension digit). Answers the operand size.
int BuildRegRegOperands(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, int bitMode, int rexMode);
// Register (or digit), memory. Answers the operand size.
int BuildRegMemOperands(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, int bitMode, int rexMode);
// 0x0F opcode2 with a register ModRM; no prefix.
void Build0FRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t opcode2);
// 0x0F opcode2 with a memory ModRM and segment override; no other prefix.
void Build0FRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t opcode2);
