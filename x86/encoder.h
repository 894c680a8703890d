// Public entry points of the x86 encoder: register classification, operand
// validation and encoding.
//
// Adding an instruction: fill a CInsn's operand block, call
// CheckInsnOperands on it (0 valid, 142..165 error: drop the instruction,
// above 165 warning: keep it), then CInsnsList::Append, which encodes it.
#pragma once

#include <cstdint>

#include "x86/insn.h"

// ---------------------------------------------------------------------------
// Registers and codes
// ---------------------------------------------------------------------------

// These small tests run several times per instruction in validation and
// encoding: they are inline.

// Class 1..11 of a register code (RC_*), 0 for anything else.
inline int GetRegisterClass(uint32_t code) {
  uint32_t top = code >> 24;
  uint32_t low = code & 0xFFFFFF;
  if (top < REGCLASS_BYTE_8 || top > REGCLASS_BYTE_SEGMENT) return RC_NONE;
  if (low == 0 || low >= 0xFF0000) return RC_NONE;
  return (int)(top - REGCLASS_BYTE_8) + 1;
}
// Bytes of a register class: 1, 2, 4, 8, 7 (system classes), 10, 8, 16, 2;
// 0 for class 0 and unknown classes. (7 is a marker that matches no operand
// size.)
inline int GetRegisterClassSize(int regClass) {
  static constexpr int8_t kSizes[12] = {0, 1, 2, 4, 8, 7, 7, 7, 10, 8, 16, 2};
  return regClass >= 0 && regClass < 12 ? kSizes[regClass] : 0;
}
inline int GetRegisterSize(uint32_t code) { return GetRegisterClassSize(GetRegisterClass(code)); }
// 2, 4 or 8 for the bit modes 16, 32 and 64; 0 otherwise.
int GetMachineWordSize(int bitMode);
// AL, AX, EAX or RAX.
inline bool IsAccumulator(uint32_t code) {
  return code == XREG_AL || code == XREG_AX || code == XREG_EAX || code == XREG_RAX;
}
// Classes 1 to 4.
inline bool IsGeneralRegisterClass(int regClass) { return regClass >= RC_GP8 && regClass <= RC_GP64; }
// Codes whose immediate is a displacement from the end of the instruction.
bool IsRelativeBranchId(uint32_t code);
// Segment override prefix of a segment register code, 0 for any other code.
uint8_t GetSegmentPrefix(uint32_t segmentCode);

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

enum CheckResult {
  CHECK_OK = 0,
  CHECK_NOT_IN_64 = 142,        // instruction not supported in 64-bit mode
  CHECK_ONLY_64 = 143,          // 64-bit register or size outside bit mode 64
  CHECK_BAD_FORM = 144,         // operand form not accepted
  CHECK_REG_TYPES_DIFFER = 145, // the two registers are of different types
  CHECK_REG_MEM_SIZE = 147,     // register and memory operand sizes differ
  CHECK_BAD_REG = 148,          // register not supported
  CHECK_BAD_REG1 = 149,
  CHECK_BAD_REG2 = 150,
  CHECK_BAD_REG3 = 151,
  CHECK_WRONG_X87 = 152,        // x87 operand other than ST0 where ST0 is required
  CHECK_BAD_REG_SIZE = 153,
  CHECK_NO_MEM_SIZE = 155,      // memory operand size not given
  CHECK_BAD_MEM_SIZE = 156,
  CHECK_ONLY_GP16 = 157,
  CHECK_ONLY_GP16_32 = 158,
  CHECK_ONLY_GP16_64 = 159,
  CHECK_ONLY_MEM8 = 160,
  CHECK_ONLY_MEM16 = 161,
  CHECK_ONLY_MEM32 = 162,
  CHECK_ONLY_MEM64 = 163,
  CHECK_ONLY_MEM80 = 164,
  CHECK_ONLY_MEM128 = 165,
  CHECK_NARROWED_8 = 174,       // warnings: the immediate was narrowed
  CHECK_NARROWED_16 = 175,
  CHECK_NARROWED_32 = 176,
};

// True for the error results 142..165 (the caller drops the instruction).
inline bool IsCheckError(int result) { return result >= 2 && result <= 165; }
// True for the warning results above 165 (the instruction stays).
inline bool IsCheckWarning(int result) { return result > 165; }

// Validates ops for its instruction code and bit mode, completing memory and
// immediate sizes. 0, an error 142..165 or a warning 174..176.
int CheckInsnOperands(CInsnOperands& ops);

// The primitive checks, selected by kind number.
int CheckRegister(CInsnOperands& ops, int kind);  // kinds 0..6
int CheckMemSize(CInsnOperands& ops, int kind);   // kinds 7..22
int CheckRegPair(CInsnOperands& ops, int kind);   // kinds 23..35
int CheckRegMem(CInsnOperands& ops, int kind);    // kinds 36..48
// Narrows or widens value to width bytes: 0 or a warning 174..176.
int FitImmediate(CImmValue& value, int width);

// True when the code has a validation rule.
bool HasCheckRule(uint32_t code);

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// Encodes ops into enc. A form left from an earlier encoding is released
// first. False when memory runs out or when the result is empty (no encoder
// for the code or form: an internal error, since validation should have
// refused the operands); enc then holds no bytes.
bool EncodeInsn(const CInsnOperands& ops, CInsnCode& enc);
// Runs the per-code encoder on enc, which holds a cleared full form; a code
// without an encoder writes nothing.
void EncodeInsnById(const CInsnOperands& ops, CInsnCode& enc);
// True when an encoder is registered for the code.
bool HasEncoder(uint32_t code);
