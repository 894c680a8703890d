// The code block: functions with their headers, bodies of instruction
// statements and labels, and the second pass that generates their code
// (prologue, statements, epilogue) into the ".code" section's instruction
// list, then resolves what was not placed yet (branch fix-up).
#pragma once

#include <cstdint>

#include "foundation/tokenizer.h"
#include "foundation/linklist.h"

class CCodeRootNode;
class CFunctionNode;
struct CAsmSymbol;

// A code block from its opening token (the bracket, or the keyword after "."
// in the selector form, braceForm). True when closed properly.
bool ParseCodeBlock(CLexWordList& list, CCodeRootNode& root, bool braceForm);
// ∫ [: C] name [: alias] ( parameters ): the cursor on the keyword; kind 5
// for a definition, 6 for a declaration of the external block. False after
// an error (recorded, the cursor on the line's end).
bool ParseFunctionHeader(CLexWordList& list, CFunctionNode* fn, int32_t symbolKind);
// Generates every function of the code section and, when no error was
// reported, runs the fix-up pass.
void GenerateFunctions(CLexWordList& list, CCodeRootNode& root);

// Expression value (an immediate, a displacement or the inside of a memory
// operand): two register terms, a constant, one referenced symbol.
struct CExprOperand {
  int32_t mul1 = 0, mul2 = 0;
  uint32_t reg1 = 0, reg2 = 0;
  int32_t constant = 0;
  int32_t error = 0;  // 0, a message code, or -1 (not placed yet)
  uint32_t segment = 0;
  int32_t size = 0;
  CAsmSymbol* symbol = nullptr;
  int32_t labels = 0;  // labels added minus labels subtracted (code-relative)
  // The value in 64-bit arithmetic with every number read as written (0x80000000
  // to 0xFFFFFFFF stay positive): what a 64-bit destination should receive.
  // Unset (wideSet false) it equals `constant`; wideLost when 64-bit
  // arithmetic had no result (a division by 0).
  int64_t wide = 0;
  bool wideSet = false;
  bool wideLost = false;
  int64_t Wide() const { return wideSet ? wide : constant; }
  // True when `constant`, sign-extended from 32 bits, is the value written.
  bool WideExact() const { return !wideLost && Wide() == static_cast<int64_t>(constant); }
};

// Evaluates the tokens from `start` up to, not including, `end`.
CExprOperand EvaluateExpression(CLexWordList& list, CLinkNode* start, CLinkNode* end, bool memoryMode);
// 1, 2, 4 or 8 by the value's size class (bounds 126, 32766, 2147483646).
int32_t ImmSizeClass(int64_t value);
// 0, 1 or the word size by the displacement's value.
int32_t DispSize(int32_t value);
