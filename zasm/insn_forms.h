// Instruction statements: the operand record and statement state that the
// statement parser (code.cpp) shares with the further statement forms
// (insn_forms.cpp), and the entry points of those forms.
#pragma once

#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "x86/insn.h"
#include "zasm/codegen.h"

namespace zasmgen {

// Resolves a memory operand (kinds 3 and 5) into st.ops.rm; false after a
// recorded error.
bool ResolveMemory(CStatement& st, const CInsnArg& arg);
// Resolves a constant expression (kind 4) into an immediate; a preset size
// is kept.
bool ResolveImmediate(CStatement& st, const CInsnArg& arg, CImmValue& imm);
// The target of a relative branch into st.ops.imm.
bool ResolveTarget(CStatement& st, const CInsnArg& arg);
// Checks, encodes and appends the statement's instruction: 0, or -1 after a
// recorded error.
int32_t Emit(CStatement& st, uint32_t code, int32_t form);

bool IsMemory(const CInsnArg& a);
bool IsConstant(const CInsnArg& a);
bool IsOp(const CInsnArg& a, int32_t code);
bool IsGReg(const CInsnArg& a);
uint32_t Reg(const CInsnArg& a);

// The operand-table rows beyond the common ones (multiplication and
// division pairs, double shifts, ports, ENTER, far branches, system
// registers, x87 memory forms, seven operands): a result code as the
// matchers give, 101 when no row matches.
int32_t MatchFurtherForms(CStatement& st);
// The recogniser's patterns beyond the common ones (x87 register forms,
// ports, system registers, BCD adjustments, multiplication and division
// by a register, CPUID, INS/OUTS): 0 made (or refused with its message),
// -1 not recognised.
int32_t RecogniseFurther(CStatement& st, CLexWord** t, int n);

}  // namespace zasmgen
