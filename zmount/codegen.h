// The code generator: turns the mounted statement tree into x86 instruction
// records (32-bit, EBP frames, no register allocation, x87 for floating
// point), one list per code section, and resolves branches in one fix-up
// pass per section.
#ifndef ZMOUNT_CODEGEN_H
#define ZMOUNT_CODEGEN_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "x86/insn.h"
#include "zmount/context.h"

// Runs the generator over the tree. False, with a message (system code page
// text: it names functions and symbols), when any part of the program could
// not be generated; the tree then holds no usable code.
bool GenerateCode(CCodeRootNode* root, std::string* error);

// The outcome of generation, kept in the root's reserved word so that the
// object writer refuses a tree whose generation failed or never ran (the
// compiler calls the writer whatever generation answered).
// Generates one function of the ".code" section while the program is still
// being mounted, and frees the sentences of its body (the body sentence and
// the local variables stay for the writers). Functions are generated in the
// order of the section, as GenerateCode would: the function is generated,
// with those before it, only when every function before it has its body or
// is declared only and no scope but the global one is open, so a
// false answer (also: after a generation failure, or when the tree is not
// shaped for it) leaves the function to GenerateCode. GenerateCode then
// finishes the program with the same generator, so the result is the same as
// generating the whole tree at once.
bool GenerateFunctionNow(CMountContext* ctx, CFunctionNode* func);

enum ZMountGenerationState : int32_t { kNotGenerated = 0, kGenerated = 1, kGenerationFailed = 2 };

// Jump of the opposite condition, and of the comparison with swapped operands
// (0 for a code that has none).
uint32_t NegateJump(uint32_t code);
uint32_t MirrorJump(uint32_t code);

// Instruction codes the generator emits.
namespace zcode {
constexpr uint32_t ADD = 0x40000006, AND = 0x40000007, CALL = 0x40000020, CMP = 0x40000049, CDQ = 0x40000053,
                   DEC = 0x40000072, DIV = 0x40000073, IDIV = 0x40000100, IMUL = 0x40000101, INC = 0x40000103,
                   JA = 0x40000120, JAE = 0x40000121, JB = 0x40000122, JBE = 0x40000123, JE = 0x40000125,
                   JG = 0x40000126, JGE = 0x40000127, JL = 0x40000128, JLE = 0x40000129, JNA = 0x4000012A,
                   JNAE = 0x4000012B, JNB = 0x4000012C, JNBE = 0x4000012D, JNE = 0x4000012F, JNG = 0x40000130,
                   JNGE = 0x40000131, JNL = 0x40000132, JNLE = 0x40000133, JNP = 0x40000135, JP = 0x40000139,
                   JMP = 0x40000141, LEA = 0x40000167, LEAVE = 0x40000168, MOV = 0x40000192, MOVSX = 0x40000198,
                   MOVZX = 0x4000019A, MUL = 0x4000019B, NOP = 0x40000211, NOT = 0x40000212, OR = 0x40000220,
                   POP = 0x40000241, PUSH = 0x4000024B, RET = 0x4000026D, SHL = 0x40000281, SAR = 0x40000282,
                   SHR = 0x40000284, SUB = 0x40000318, TEST = 0x40000330, XOR = 0x40000373;
constexpr uint32_t FADD = 0x41000004, FCOMPP = 0x41000026, FDIV = 0x4100002D, FDIVR = 0x41000040,
                   FILD = 0x41000046, FISTP = 0x4100004B, FLD = 0x4100004D, FLD1 = 0x4100004E,
                   FLDCW = 0x41000065, FMUL = 0x41000067, FSTP = 0x41000088, FNSTCW = 0x4100008A,
                   FNSTSW = 0x4100008E, FSUB = 0x4100008F, FSUBR = 0x410000A2;
}  // namespace zcode

// Sentinel failure of a routine: the message is in CCodeGenerator::error_.
class CCodeGenerator {
 public:
  explicit CCodeGenerator(CMountContext* ctx) : ctx_(ctx) {}
  ~CCodeGenerator();
  CCodeGenerator(const CCodeGenerator&) = delete;
  CCodeGenerator& operator=(const CCodeGenerator&) = delete;

  bool Generate();
  const std::string& error() const { return error_; }
  // The failure without the words that say where (the position below does).
  const std::string& reason() const { return reason_; }
  // The source position of the failure: the sentence being generated, or
  // for the unplaced sentences that compute a statement's operands, that
  // statement. -1 when unknown.
  int32_t errorFileIndex() const { return errorFileIndex_; }
  int32_t errorLine() const { return errorLine_; }
  int32_t errorColumn() const { return errorColumn_; }

  // --- driver and frames
  void GenerateDataSection(CSectionNode* section);
  void FinishDataSection(CSectionNode* section);
  bool GenerateCodeSection(CCodeSectionNode* section);
  // GenerateCodeSection in steps: BeginCodeSection, GenerateFunction for each
  // function of the section in order (false: the section is abandoned), then
  // EndCodeSection.
  bool BeginCodeSection(CCodeSectionNode* section);
  bool GenerateFunction(CFunctionNode* func);
  bool GenerateFunctionCode(CFunctionNode* func);
  // With waitInRun_: settles the waiting instructions of the function just
  // generated that the fix-up pass would settle the same way (jumps to its
  // labels, calls of functions whose code has started) into the open run,
  // and moves the others into the list, in order.
  bool SettleWaiting();
  bool EndCodeSection();
  // Functions generated while the program is mounted (GenerateFunctionNow).
  bool GenerateAhead(CFunctionNode* func);
  void EmitLocalInitialData(CFunctionNode* func);
  bool GenerateBlock(CSentenceNode* sentence, CSymbol* continueLabel, CSymbol* breakLabel);
  CWString MakeLabelName(const void* node);
  CSymbol* DeclareLabel(const void* node, const char16_t* suffix);
  void PlaceLabel(CSymbol* label);
  bool FixUpBranches();
  static int32_t ReturnCount(CFunctionNode* func);
  // The prologue's move of ESP for a frame that must be entered page by page.
  bool EmitFrameProbe(const void* body, int32_t frameSize);
  // `sub esp, bytes` for an area written from its lowest byte next, entered
  // page by page when it could end more than a page below what was touched.
  bool ReserveStack(int32_t bytes, int immSize);
  static constexpr int32_t kStackPage = 4096;
  // Windows commits a thread's stack one guard page at a time, so no write
  // may land more than a page below the lowest stack address written before
  // it. `untouched` bytes lie between ESP and that address; a move of ESP by
  // `move` bytes followed by a write at the new ESP passes a page when the
  // two together do. The prologue asks it with the frame and the push that
  // may come first, an argument with what its push moves ESP by.
  static bool StackMovePassesPage(int64_t untouched, int64_t move) { return untouched + move > kStackPage; }

  // --- sentences and conditions
  bool GenerateSentence(CSentenceNode* s, CSymbol** chainEnd, CSymbol* continueLabel, CSymbol* breakLabel);
  // Parenthesised groups nest at most this deep (the compiler refuses deeper
  // ones long before); deeper trees fail instead of exhausting the stack.
  static constexpr int kMaxConditionDepth = 1000;
  bool GenerateCondition(CSentenceNode* s, CConditionNode* first, CSymbol* t, CSymbol* f, int depth = 0);
  uint32_t GenerateCompare(CSentenceNode* s, CMountExpr* e);

  // --- operands and integer expressions
  bool BuildMemoryOperand(int32_t size, const CMountOperand& op, CRmOperand& rm);
  bool LoadAddress(uint32_t reg, const CMountOperand& op);
  bool LoadOperand32(uint32_t reg, const CMountOperand& op, bool deref);
  bool LoadImmediate(uint32_t reg, int32_t value);
  bool StoreRegister(const CMountOperand& op, bool remainder);
  bool GenerateExpression(CMountExpr* e);
  bool EmitIntegerExpression(CMountExpr* e);
  bool EmitBlockCopy(const CMountOperand& left, const CMountOperand& right);

  // --- calls and returns
  bool GenerateCall(CSentenceNode* s);
  int32_t PushArgument(CParamsCallNode* arg, bool cStyle, CParamsNode* param);
  int32_t PushStructValue(int32_t size);
  bool GenerateReturn(CSentenceNode* s);

  // --- floating point
  bool EmitFloatExpression(CMountExpr* e);
  bool LoadToFpu(const CMountOperand& op);
  bool LoadFloatToFpu(const CMountOperand& op);
  bool LoadIntegerToFpu(const CMountOperand& op);
  bool LoadImmediateToFpu(int32_t value);
  bool StoreFpu(const CMountOperand& op);
  bool StoreFpuToFloat(const CMountOperand& op);
  bool StoreFpuToInteger(const CMountOperand& op);
  bool ConvertFpuTruncating(uint32_t reg);
  // Jump code, 0 when the comparison could not be generated, 1 when neither
  // operand is float (the integer compare applies).
  uint32_t EmitFloatCompare(CMountExpr* e);
  bool FloatMemoryOperand(const CMountOperand& op, CRmOperand& rm);

  // --- classification
  uint32_t ClassOf(CClassDefine* type);
  uint32_t OperandClass(const CMountOperand& op);  // pointee's class for mode 2
  bool IsUnsignedOperand(const CMountOperand& op);
  // Whether the value word of a form-3 record is of an unsigned class: its
  // slot's type, when the compiler gave one.
  bool IsUnsignedValue(const CMountOperand& value);
  bool IsFloatOperand(const CMountOperand& op);
  bool IsBlockOperand(const CMountOperand& op);
  bool HasFloatOperand(const CMountExpr* e);
  int32_t OperandObjectSize(const CMountOperand& op);

  // --- instruction emission
  CInsn* NewInsn(uint32_t code, int form);
  // Encodes the instruction and places it at the end of the code. An
  // instruction that nothing refers to afterwards (no fix-up waits for it,
  // no symbol to relocate) only adds its bytes to the open run and is freed;
  // the others close the run (as one raw block) and stay in the list.
  bool Append(CInsn* insn);
  bool IsSettled(const CInsn* insn) const;
  bool FlushRun();
  // Bytes of code so far, the open run included.
  int32_t CodeSize() const { return insns_->size + static_cast<int32_t>(run_.size()); }
  bool Emit0(uint32_t code, int state = 1);
  bool EmitR(uint32_t code, uint32_t reg);
  bool EmitM(uint32_t code, const CRmOperand& rm);
  bool EmitI(uint32_t code, int size, int32_t value, CSymbol* sym = nullptr);
  bool EmitRR(uint32_t code, uint32_t r1, uint32_t r2);
  bool EmitRM(uint32_t code, uint32_t reg, const CRmOperand& rm);
  bool EmitMR(uint32_t code, const CRmOperand& rm, uint32_t reg);
  bool EmitRI(uint32_t code, uint32_t reg, int size, int32_t value, CSymbol* sym = nullptr, int state = 1);
  bool EmitMI(uint32_t code, const CRmOperand& rm, int size, int32_t value);
  bool EmitJump(uint32_t code, CSymbol* label, void* scope);
  static CRmOperand BaseDisp(uint32_t reg, int32_t disp, int32_t memSize, bool forceDisp32 = false);
  static CRmOperand StackTop(int32_t memSize, int32_t disp = 0, bool disp32 = false);

  bool Fail(const std::string& message);
  std::string Where() const;

  CMountContext* ctx_;
  CTreeNode* debugTail_ = nullptr;  // last record added to the debug section
  // Where the next placed sentence's line starts when sentences without a
  // place of their own (the calls and temporaries prepared for it) come
  // before it in its block; -1 for its own first instruction.
  int32_t lineStart_ = -1;
  // The sentence about to be generated goes on with the line of the one
  // before it (GenerateBlock): it gets no line record of its own.
  bool continuesLine_ = false;
  CInsnsList* insns_ = nullptr;
  std::vector<uint8_t> run_;  // encoded bytes not yet in the list
  CSymbol* endLabel_ = nullptr;
  CFunctionNode* function_ = nullptr;
  // Bytes between ESP and the lowest stack address surely touched: what the
  // prologue left at the frame's bottom, and at the current argument push.
  int32_t frameUntouched_ = 0;
  int32_t stackUntouched_ = 0;
  CSentenceNode* sentence_ = nullptr;  // the sentence being generated, for messages
  CSentenceNode* statement_ = nullptr;  // the innermost placed sentence being generated
  std::string error_;
  std::string reason_;
  int32_t errorFileIndex_ = -1, errorLine_ = -1, errorColumn_ = -1;
  bool failed_ = false;
  int32_t functionCounter_ = 0;  // functions with a body generated so far
  // Instructions that wait for the fix-up keep their room in the open run
  // until the function's end (SettleWaiting) instead of closing it: most
  // of them are settled then, and the list keeps only what the fix-up pass
  // and the object writer need.
  bool waitInRun_ = false;
  struct Waiting {
    int32_t at;  // code offset
    CInsn* insn;
  };
  std::vector<Waiting> waiting_;
  std::unordered_set<const CFunctionNode*> begun_;  // functions whose code start is known
  // An instruction left in the list names a local symbol (a label, a local
  // variable, a parameter): the function's scopes are then kept.
  bool keptLocalRef_ = false;
  // Generation ahead of GenerateCode: the code section it runs in, the last
  // function generated, whether the section was abandoned, and the data
  // section whose variables (up to dataLast_) have their debug records, the
  // last of those records in dataRecordTail_.
  CCodeSectionNode* aheadCode_ = nullptr;
  CTreeNode* aheadDone_ = nullptr;
  bool aheadAbandoned_ = false;
  CSectionNode* aheadData_ = nullptr;
  CTreeNode* dataLast_ = nullptr;
  CTreeNode* dataRecordTail_ = nullptr;
  std::unordered_map<const void*, uint32_t> labelIds_;
  std::unordered_map<const void*, CSymbol*> caseLabels_;  // case/default sentence -> its label
};

#endif
