// Builder families of the SIMD encoders (MMX, SSE to SSE4.2, SSSE3, 3DNow!,
// SSE4a), on top of the common builders of encode_internal.h. Each family
// takes the encoding first and the opcode byte (or 3DNow! suffix) last.
//
// Memory operands are written with SetModRmMemoryWithSegment (segment
// override, ModRM, SIB, displacement); the dispatcher adds the address-size
// prefix 0x67 for an addressing form of the other width than the bit mode.
#pragma once

#include <cstdint>

#include "x86/encode_internal.h"

// 0F op with a register ModRM (reg1 in reg, reg2 in r/m); mandatory prefix
// 0x66 when reg1 is an XMM register, none for an MMX register. Any other
// class of reg1 writes nothing. Answers the class of reg1.
int BuildMmxXmmRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op);
// The same with a memory operand in r/m, choosing by the class of reg.
int BuildMmxXmmRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op);
// 0F 38 op (SSSE3) with the MMX or XMM choice above. Unlike the two-byte
// builders' callers these write nothing at all for a register of another
// class, so that no three-byte opcode without ModRM is left behind.
int BuildMmxXmm0F38RegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op);
int BuildMmxXmm0F38RegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op);
// 66 0F 38 op with a register or memory ModRM (SSE4.1).
void Build660F38RegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t op);
void Build660F38RegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t op);
// 0F 0F, register or memory ModRM, then the suffix as a one-byte immediate
// (it follows any displacement).
void Build3DNowRegReg(CInsnEncoding& enc, uint32_t reg1, uint32_t reg2, uint8_t suffix);
void Build3DNowRegMem(CInsnEncoding& enc, uint32_t reg, const CRmOperand& rm, uint8_t suffix);

// True when the register is of class MMX or XMM.
inline bool IsMmxOrXmm(uint32_t reg) {
  int c = GetRegisterClass(reg);
  return c == RC_MMX || c == RC_XMM;
}
