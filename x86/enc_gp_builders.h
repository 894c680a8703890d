// Builders shared by the general-purpose, x87, VMX and EMMI encoders, on top
// of the common builders of encode_internal.h.
#pragma once

#include <cstdint>

#include "x86/encode_internal.h"

// Operand-size prefix, REX.W for a 64-bit register, ModRM 11 /digit reg.
void BuildRegDigitOperands(CInsnEncoding& enc, uint32_t digit, uint32_t reg, int bitMode);
// Address-size prefix, operand-size prefix from rm.memSize, REX.W for an
// 8-byte operand, segment override and ModRM /digit of the memory operand.
void BuildMemDigitOperands(CInsnEncoding& enc, uint32_t digit, const CRmOperand& rm, int bitMode);
// BuildRegDigitOperands, then the immediate.
void BuildRegImmOperands(CInsnEncoding& enc, uint32_t digit, uint32_t reg, const CImmValue& imm, int bitMode);
// BuildMemDigitOperands, then the immediate.
void BuildMemImmOperands(CInsnEncoding& enc, uint32_t digit, const CRmOperand& rm, const CImmValue& imm,
                         int bitMode);
// The immediate with the width of the operand it goes with (1, 2, 4 or 8
// bytes): a shorter one is sign-extended, as validation widens it, a longer
// one keeps its low bytes. Any other width leaves the immediate as it is.
// Encoders whose opcode fixes the immediate's width use it for operand blocks
// that did not go through validation.
CImmValue ImmediateOfWidth(const CImmValue& imm, int width);
// Operand-size prefix from the immediate's size, then the immediate.
void BuildRelativeOperand(CInsnEncoding& enc, const CImmValue& imm, int bitMode);
// base with the low three bits of the register's hardware number.
inline uint8_t OpcodePlusRegister(uint8_t base, uint32_t reg) { return (uint8_t)(base | (reg & 7)); }
// One opcode byte and a one-byte immediate.
void SetOpcodeImm8(CInsnEncoding& enc, uint8_t opcode, uint8_t value);

// Address-size prefix, segment override and ModRM /digit of a memory operand,
// with no operand-size or REX prefix (descriptor-table, x87, VMX forms).
void BuildPlainMemOperand(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, int bitMode);

// Prefix byte of a fixed encoding: FIXPFX_NONE none, FIXPFX_SIZE16 / FIXPFX_SIZE32
// 0x66 exactly when SetOperandSizePrefix (2 or 4) would write it, FIXPFX_REXW
// 0x48, FIXPFX_REXW_IN_64 0x48 only in bit mode 64.
enum { FIXPFX_NONE = 0, FIXPFX_SIZE16 = 2, FIXPFX_SIZE32 = 4, FIXPFX_REXW = 0x48, FIXPFX_REXW_IN_64 = 0x49 };
uint8_t FixedPrefixByte(int prefixKind, int bitMode);

// True when rm holds a memory operand (an addressing form or a general
// register standing for [register + displacement]). The encoders that ignore
// the form word write nothing without one, rather than a made-up address.
inline bool HasMemoryOperand(const CRmOperand& rm) {
  return IsAddrForm(rm.rmCode) || IsGeneralRegisterClass(GetRegisterClass(rm.rmCode));
}

// Register class helpers.
inline bool IsReg8(uint32_t reg) { return GetRegisterClass(reg) == RC_GP8; }
inline bool IsReg64(uint32_t reg) { return GetRegisterClass(reg) == RC_GP64; }
// The w bit of an operation on a register or on a memory operand of memSize.
inline uint8_t WBitOfReg(uint32_t reg) { return IsReg8(reg) ? 0 : 1; }
inline uint8_t WBitOfMem(int memSize) { return memSize == 1 ? 0 : 1; }
