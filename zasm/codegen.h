// The code generator's shared pieces: the operand record, the statement
// being matched, the state of the function being generated and the
// services the instruction, control-flow, call and condition generators
// share. Internal to the assembler.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "x86/insn.h"
#include "zasm/code.h"
#include "zasm/tree.h"

class CAsmContext;

namespace zasmgen {

// Resolution marks of an instruction.
constexpr int32_t kMarkResolved = 1, kMarkResolveAgain = 2, kMarkGenerated = 3;

// One operand of a statement (four words: it lives in the instruction's
// operand slots for the fix-up pass).
struct CInsnArg {
  CLinkNode* start;
  CLinkNode* end;  // one past the operand's last token
  intptr_t kind;   // 1 word, 2 register, 3 bracket, 4 expression, 5 symbol, 6 operator, 7 address, 8 end
  CLexWord* token;
};
static_assert(sizeof(CInsnArg) <= CInsn::kWideArgSize, "an operand fits a wide slot");

// State of the statement being matched.
struct CStatement {
  CLexWordList* list = nullptr;
  CCodeRootNode* root = nullptr;
  CInsnsList* insns = nullptr;
  CSentenceNode* sentence = nullptr;
  CInsnArg args[8];
  int count = 0;
  int32_t mark = kMarkResolved;
  CInsnOperands ops;
  const CLexWord* first = nullptr;
  bool oneByteTarget = false;
  // ops.imm's value as written, in 64-bit arithmetic, when the 32-bit value
  // sign-extended differs from it (see CExprOperand::WideExact).
  bool immInexact = false;
  bool immWideLost = false;  // 64-bit arithmetic had no result (a division by 0)
  int64_t immWide = 0;
};

// A label the generator makes (a branch target of the control flow): its
// offset once placed and the jumps that wait for it.
struct CGenLabel {
  int32_t offset = -1;
  std::vector<CInsn*> pending;
};

// State of one generation run and of the function being generated.
struct CGenState {
  CLexWordList* list = nullptr;
  CCodeRootNode* root = nullptr;
  CInsnsList* insns = nullptr;
  CFunctionNode* fn = nullptr;
  CGenLabel* returnLabel = nullptr;
  CDebugSectionNode* debug = nullptr;
  std::vector<CVarDeclareNode*> locals;  // the function's locals in order
  std::deque<CGenLabel> labels;
  CGenLabel* NewLabel() {
    labels.emplace_back();
    return &labels.back();
  }
};

// --- Services of the instruction generator ---------------------------------
CLexWord* TokenAt(CLexWordList& list, CLinkNode* node);
CFunctionNode* FunctionOf(CAsmSymbol* s);
// Reads one operand from the cursor; false after a recorded error.
bool ClassifyOperand(CLexWordList& list, CCodeRootNode& root, CInsnArg& arg);
bool ResolveMemory(CStatement& st, const CInsnArg& arg);
bool ResolveImmediate(CStatement& st, const CInsnArg& arg, CImmValue& imm);
// Checks, encodes and appends the statement's instruction: 0, or -1 after a
// recorded error.
int32_t Emit(CStatement& st, uint32_t code, int32_t form);
// A generated instruction appended without a check.
CInsn* AddGenerated(CInsnsList& insns, uint32_t code, int32_t form, uint32_t reg1, uint32_t reg2, int32_t immSize,
                    int32_t imm);
// An instruction statement: the recogniser, then the operand parser.
bool GenerateInstruction(CGenState& gs, CSentenceNode* sentence);
// Enters (leaves) the scopes of the blocks around a statement.
void EnterScopes(CSentenceNode* sentence);
int LeaveScopes(CSentenceNode* sentence);
// Resolves what the first pass left open and makes label targets relative.
void FixUpBranches(CGenState& gs);
// The instructions after the list node `after` (the code of a function just
// generated, starting at offset) that already have their final form are
// encoded into the code section's bytes and freed; the others stay in the
// list for FixUpBranches.
void FinishCode(CGenState& gs, CLinkNode* after, int32_t offset);
const CClassDefine::CVar* DeclOf(CAsmSymbol* s);
int32_t ReadReferenceTail(CLexWordList& list, CLinkNode* node, CLinkNode* limit, const CClassDefine::CVar& decl,
                          int32_t& offset, int32_t& size, CLinkNode*& after,
                          const CClassDefine::CVar** last = nullptr);
// A pushed constant in 16-bit code that is one word (-32768…65535) takes the
// one push width of that code, two bytes, whatever its size class.
void NarrowWordPush(CImmValue& imm);
// The DI and SI registers a string instruction names (XREG_NONE for none):
// false when they are not its address registers; their size other than the
// code's goes into the memory operand (the 67 prefix).
bool StringAddress(CStatement& st, uint32_t destination, uint32_t source);
int32_t Word();
int32_t MachineWord();
int32_t BranchWord();

// --- Control flow, locals, calls (function.cpp) -------------------------------
bool GenerateBlock(CGenState& gs, CSentenceNode* block, CGenLabel* continueLabel, CGenLabel* breakLabel);

// --- Conditions (condition.cpp) ----------------------------------------------
// Reads the condition of an if, else-if or while statement (the cursor
// anywhere in it) into the sentence's payload; false after a recorded error.
bool ParseConditionStatement(CLexWordList& list, CCodeRootNode& root, CSentenceNode* sentence);
// Compare instructions and conditional jumps of a condition chain.
bool GenerateCondition(CGenState& gs, CSentenceNode* sentence, CConditionNode* chain, CGenLabel* trueLabel,
                       CGenLabel* falseLabel);
// A jump (conditional or not) to a generated label.
bool EmitJump(CGenState& gs, uint32_t code, CGenLabel* label);
void PlaceLabel(CGenState& gs, CGenLabel* label);
uint32_t InvertCondition(uint32_t jcc);
uint32_t MirrorCondition(uint32_t jcc);
uint32_t ConditionForOperator(int32_t token);

}  // namespace zasmgen
