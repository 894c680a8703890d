// The parser's working object: one walk over a token list for both passes.
//
// Cursor convention of every Parse* routine: it is entered with the cursor
// on the first word of its construct and returns with the cursor on the last
// word it consumed. A routine that records a message answers false (or
// NULL); its callers pass the failure up without recording again.
//
// Reads past the end of the list answer a sentinel word (code kEndOfList);
// a message recorded at the sentinel becomes 209, the end-of-source message.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/tokenizer.h"
#include "zml/parser.h"
#include "zmount/zmount_interface.h"

// Token codes the parser tests.
namespace zp {
constexpr int32_t kEndOfList = -1;
constexpr int32_t kUnknown = 4255;
constexpr int32_t kLibraryPath = 4208;
constexpr int32_t kTypeName = 4209;
constexpr int32_t kConstant = 4211;
constexpr int32_t kSection = 4212;
constexpr int32_t kFunction = 4213;
constexpr int32_t kFunctionDecl = 4214;
constexpr int32_t kExternRef = 4215;
constexpr int32_t kGlobalVar = 4216;
constexpr int32_t kLocalVar = 4217;
constexpr int32_t kParam = 4218;
constexpr int32_t kLabel = 4219;
constexpr int32_t kChar = 12289;
constexpr int32_t kWideChar = 12290;
constexpr int32_t kString = 12291;
constexpr int32_t kWideString = 12292;
constexpr int32_t kHex = 12293;
constexpr int32_t kBinary = 12298;
constexpr int32_t kFloat = 12299;
constexpr int32_t kFloatLast = 12301;
constexpr int32_t kKwRedefine = 16469;
constexpr int32_t kKwStruct = 16471;
constexpr int32_t kKwUnion = 16472;
constexpr int32_t kKwEnum = 16473;
constexpr int32_t kKwExternBlock = 16485;
constexpr int32_t kKwEntry = 16496;
constexpr int32_t kKwFunction = 16497;
constexpr int32_t kKwIf = 16498;
constexpr int32_t kKwElseIf = 16499;
constexpr int32_t kKwElse = 16500;
constexpr int32_t kKwWhile = 16501;
constexpr int32_t kKwBreak = 16502;
constexpr int32_t kKwContinue = 16503;
constexpr int32_t kKwReturn = 16504;
constexpr int32_t kKwSizeOf = 16505;
constexpr int32_t kKwAddressOf = 16506;
constexpr int32_t kKwLabel = 16507;
constexpr int32_t kKwExtern = 0x100002;
constexpr int32_t kKwDeref = 0x100003;
constexpr int32_t kKwCdecl = 0x100005;
constexpr int32_t kKwStdcall = 0x100006;
constexpr int32_t kKwDefaultCall = 0x100007;
constexpr int32_t kKwGoto = 0x100008;
constexpr int32_t kKwFor = 0x100009;
constexpr int32_t kKwDo = 0x10000A;
constexpr int32_t kKwSwitch = 0x10000B;
constexpr int32_t kKwCase = 0x10000C;
constexpr int32_t kKwDefault = 0x10000D;
constexpr int32_t kKwFuncType = 0x10000E;
constexpr int32_t kKwForm = 0x10000F;

constexpr int32_t kTilde = 8212;
constexpr int32_t kAssign = 8213;
constexpr int32_t kXor = 8217;
constexpr int32_t kGreater = 8219;
constexpr int32_t kLess = 8220;
constexpr int32_t kPlus = 8223;
constexpr int32_t kMinus = 8224;
constexpr int32_t kStar = 8225;
constexpr int32_t kSlash = 8226;
constexpr int32_t kAmp = 8227;
constexpr int32_t kBar = 8228;
constexpr int32_t kQuestion = 8234;
constexpr int32_t kDot = 8235;
constexpr int32_t kColon = 8238;
constexpr int32_t kComma = 8239;
constexpr int32_t kOrOr = 8259;
constexpr int32_t kAndAnd = 8260;
constexpr int32_t kPercent = 8273;
constexpr int32_t kDotDot = 8275;
constexpr int32_t kLBrace = 8302;
constexpr int32_t kRBrace = 8303;
constexpr int32_t kLBracket = 8304;
constexpr int32_t kRBracket = 8305;
constexpr int32_t kLParen = 8306;
constexpr int32_t kRParen = 8307;
constexpr int32_t kSemicolon = 8317;
constexpr int32_t kShr = 8474;
constexpr int32_t kShl = 8475;
constexpr int32_t kDec = 8476;
constexpr int32_t kInc = 8477;
constexpr int32_t kResults = 8511;  // "=>"
constexpr int32_t kArrow = 8512;    // "->"

// The value of a floating-point literal ("1.5", "1.5f", "1.5e+3").
double FloatLiteralValue(const CLexWord* word);
}  // namespace zp

// One value of an expression (inside the compiler only).
struct CExprItem {
  enum Kind { kOperand = 1, kInt = 2, kFloat = 3, kCall = 4, kNode = 5 };
  int kind = kInt;
  CMountOperand operand{};
  int32_t ivalue = 0;
  bool isUnsigned = false;             // kInt: the value is of the unsigned class (a literal above 0x7FFFFFFF)
  double fvalue = 0;
  CMountCall* call = nullptr;          // kCall, owned until lowered
  CFunctionNode* callee = nullptr;     // kCall: the called function
  int op = 0;                          // kNode
  std::unique_ptr<CExprItem> left, right;
  CLexWord* word = nullptr;            // first word, for messages
  int32_t height = 1;                  // levels of this tree, for the nesting limit

  CExprItem() = default;
  ~CExprItem();
  // The integer value as a floating one, by its class. (Each branch converts
  // on its own: in one conditional expression a negative value would first
  // become the unsigned common type.)
  double IntAsDouble() const {
    if (isUnsigned) return static_cast<double>(static_cast<uint32_t>(ivalue));
    return static_cast<double>(ivalue);
  }
  CExprItem(const CExprItem&) = delete;
  CExprItem& operator=(const CExprItem&) = delete;
};
using ExprPtr = std::unique_ptr<CExprItem>;

// One value of an initial-data list.
struct CInitValue {
  bool isFloat = false;
  int64_t ivalue = 0;
  double fvalue = 0;
  int32_t width = 1;  // bytes the literal needs
};

// One scalar element of a flattened type.
struct CDataElement {
  int32_t offset;
  int32_t width;
  CClassDefine* type;
};

// A loop or switch being parsed: break is allowed inside; loops also own the
// label that continue jumps to (made on first use, placed after the body).
struct CLoopFrame {
  bool isLoop = true;
  CLexWord* continueLabel = nullptr;
};

class CZMLParseWalk {
 public:
  // Recursive constructs (statements in blocks, operands in parentheses or
  // behind unary operators, initial-data braces) nest at most this deep, and
  // expression trees are at most this high: deeper input is refused with a
  // message instead of exhausting the stack.
  static constexpr int kMaxNesting = 200;

  CZMLParseWalk(CZMLParser& parser, CLexWordList& list);
  ~CZMLParseWalk();

  // --- Passes -----------------------------------------------------------------
  bool ParseTopLevel();
  bool ParseFunctionBodies();

  // --- Framework (parse_top.cpp) ---------------------------------------------
  CLexWord* ClassifyWord(CLexWord* word);
  CLexWord* Cur();                    // the current word, unclassified
  CLexWord* CurC() { return ClassifyWord(Cur()); }
  CLexWord* NextWord(bool peek);      // classified; sentinel at the end
  CLexWord* Next() { return NextWord(false); }
  CLexWord* Peek() { return NextWord(true); }
  CLexWord* NextRaw();                // moves on without classifying
  bool IsEnd(const CLexWord* w) const { return w == &end_; }
  // The sentinel, or the end token that closes the whole list.
  bool AtListEnd(const CLexWord* w) const {
    return IsEnd(w) || (w == L->GetTailItem() && w->code == zp::kSemicolon && w->text.IsEmpty());
  }
  bool CheckNewName(CLexWord* word, bool report, bool allowKnown);
  bool IsNewName(const CLexWord* word) const;
  static bool IsKnownClass(int32_t code) { return code >= zp::kConstant && code <= zp::kLabel; }
  CSentenceNode* NewSentenceAt(const CLexWord* word, int32_t type, CTreeNode* owner);
  CWString MakeTempName();
  static bool IsTempName(const CWString& text);
  void NumberDeclaration(CVarDeclareNode* node, const CLexWord* word);
  void NumberType(CClassDefine* type, const CLexWord* word);
  bool Error(int32_t code, const CLexWord* word);
  // Counts one level of a recursive construct for as long as it lives.
  class NestingLevel {
   public:
    explicit NestingLevel(int& depth) : depth_(++depth) {}
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool TooDeep() const { return depth_ > kMaxNesting; }

   private:
    int& depth_;
  };
  // Sets a new node's height from its children; false (message recorded)
  // when the tree grows past the nesting limit.
  bool SetNodeHeight(CExprItem& node);
  bool ErrorCode(int32_t code);
  bool ParseExternBlock();

  // --- Form blocks (parse_form.cpp) -------------------------------------------
  CLexWord* NextNonBlankWord();
  // Cursor on the form keyword; leaves it on the block's closing brace.
  bool ParseFormBlock();
  // Declares the global open int8 array `name` holding text and a zero byte.
  bool DeclareFormText(CLexWord* name, const char* text);

  // Types and their classes (null-safe).
  CClassDefine* TypeOfWord(const CLexWord* word);
  CClassDefine* BuiltinType(const char16_t* name);
  bool IsInt(CClassDefine* t);
  bool IsAddr(CClassDefine* t, bool strict);
  bool IsFloat(CClassDefine* t);
  static bool IsFunctionType(CClassDefine* t) { return t && t->classKind == ZM_CLASS_FUNCTION; }
  void SetString(CWString* dest, const CWString& text);

  // --- Declarations (parse_decl.cpp) -----------------------------------------
  enum { kModeExternal = 7, kModeNormal = 8 };
  bool ParseGlobalDeclaration(int mode);
  bool ParseGlobalName(int mode, CClassDefine* type, CLexWord* typeWord, CClassDefine* pointee,
                       CIntStack& dims, int32_t count);
  bool ParseOpenGlobalArray(int mode, CClassDefine* type, CLexWord* typeWord, CClassDefine* pointee);
  bool ParseLocalDeclaration(CTreeNode* owner, bool endFlag);
  // Counts a global about to be mounted into the data section's bound; a
  // section that could pass 2 GB records kZmlTooLargeError at the name (at no
  // position without one) and answers false.
  bool ReserveGlobalData(const CVarDeclareNode* node, const CLexWord* name);
  // The same bound, checked without counting the global (before its initial
  // data are made).
  bool GlobalDataFits(const CVarDeclareNode* node, const CLexWord* name);
  // Whether an array of `count` elements sized by its initial data stays
  // within 2 GB; otherwise kZmlTooLargeError at the name.
  bool OpenArrayFits(const CClassDefine* type, size_t count, const CLexWord* name);
  bool ParseLocalName(CTreeNode* owner, CClassDefine* type, CLexWord* typeWord, CIntStack& dims,
                      int32_t count, CClassDefine* pointee);
  // Reads "[n, m]" or "[n][m]"; the whole array of `element` must stay
  // below 2 GB.
  bool ParseDimensions(CIntStack& dims, int32_t& count, int32_t message, CClassDefine* element);
  bool EvaluateConstant(int32_t& value);
  bool ParseInitialData(std::vector<CInitValue>& values, bool bracedOnly);
  bool ParseDataList(std::vector<CInitValue>& values, bool nested, CLexWord* open);
  // The values a string literal stands for as initial data: one per byte (a
  // wide literal: per character), then the ending zero.
  void StringDataValues(const CLexWord* literal, std::vector<CInitValue>& values);
  // Appends the scalar elements of `count` objects of `type`, stopping once
  // `out` holds `limit` of them (only as many as there are values matter).
  void FlattenType(CClassDefine* type, std::vector<CDataElement>& out, int32_t base, int32_t count, size_t limit);
  // Whether a declaration met now may be reached again at run time: it
  // stands in a loop, or after a label a goto may return to.
  bool DeclarationReachedAgain() const;
  // Stores a local's initial data where its declaration stands (inside a
  // loop, where the declaration is reached on every pass). The stores carry
  // the name's place: the declaration's line begins before them.
  bool StoreInitialDataHere(CTreeNode* owner, CVarDeclareNode* node, const CLexWord* name);
  bool FillInitialData(CVarDeclareNode* node, const std::vector<CDataElement>& elements,
                       const std::vector<CInitValue>& values, const CLexWord* nameWord);
  CVarDeclareNode* NewVarNode(CClassDefine* type, const CLexWord* typeWord, CClassDefine* pointee,
                              CIntStack* dims, const CWString& name, int32_t count);
  bool DeclareDataConstant(CClassDefine* type, const void* bytes, CMountOperand& out);
  bool DeclareFloatConstant(double value, CMountOperand& out);
  bool DeclareFloatConstantAs(double value, CClassDefine* type, CMountOperand& out);
  bool DeclareStringLiteral(CLexWord* literal);
  // A string literal's whole array (its anonymous global, unindexed) becomes
  // its address; StringLiteralAsArray turns such an address back into the
  // array. Other operands stay as they are.
  static void StringLiteralAsAddress(CMountOperand& op);
  static void StringLiteralAsArray(CMountOperand& op);
  bool ParsePointeeType(CClassDefine*& pointee);

  // --- Functions (parse_func.cpp) ----------------------------------------------
  enum { kModeDefine = 5, kModeDeclare = 6 };
  bool ParseFunction(bool entry, int mode);
  CLexWord* ParseFunctionHead(CFunctionNode* func, int mode, bool entry);
  bool ParseFunctionBody(CFunctionNode* func);
  bool ResolveGotos(CTreeNode* sentence);

  // --- Statements (parse_stmt.cpp) ---------------------------------------------
  bool ParseBlock(CTreeNode* owner);
  bool ParseStatement(CTreeNode* owner, CLexWord* w);
  bool ParseIf(CTreeNode* owner, CLexWord* keyword);
  bool ParseChainTail(CTreeNode* owner, CSentenceNode* previous);
  bool ParseWhile(CTreeNode* owner, CLexWord* keyword);
  bool ParseFor(CTreeNode* owner, CLexWord* keyword);
  bool ParseDoWhile(CTreeNode* owner, CLexWord* keyword);
  bool ParseSwitch(CSentenceNode* sw);
  bool ParseCase(CSentenceNode* cs, CSentenceNode* sw);
  bool ParseDefault(CSentenceNode* ds);
  bool ParseBreak(CTreeNode* owner, CLexWord* keyword);
  bool ParseContinue(CTreeNode* owner, CLexWord* keyword);
  bool ParseReturn(CTreeNode* owner, CLexWord* keyword);
  bool ParseLabel(CTreeNode* owner, CLexWord* keyword);
  bool ParseGoto(CTreeNode* owner, CLexWord* keyword);
  bool ParseSimpleStatements(CTreeNode* owner);
  bool PlaceContinueLabel(CTreeNode* loop, CLoopFrame& frame);
  // A do-while loop tests its condition at the end of its body:
  // loop (1) { ...; if (condition) {} else { break; } }.
  bool MountInnerTest(CSentenceNode* loop, CSentenceNode* test, const CLexWord* at);
  CConditionNode* AlwaysTrue();

  // --- Operands (parse_operand.cpp) ------------------------------------------
  struct OperandX {
    CMountOperand op{};
    CClassDefine* innerPointee = nullptr;  // pointee of the designated object when it is an address
    bool haveTemp = false;                 // byte offset (or part of it) held in `temp`
    CMountOperand temp{};
    bool isLiteral = false;                // a string literal's anonymous global
  };
  bool ParseOperand(CTreeNode* owner, CMountOperand& out, CClassDefine** innerPointee = nullptr);
  bool ParseSymbolOperand(CTreeNode* owner, OperandX& x);
  bool ParseIndex(CTreeNode* owner, CIntStack& dims, CClassDefine* elemType, int32_t elemCount,
                  int32_t& constOffset, bool& haveTemp, CMountOperand& temp, bool& indexed);
  bool ParseSelectors(CTreeNode* owner, OperandX& x);
  bool FinishOffset(CTreeNode* owner, OperandX& x);
  bool AddToOffset(CTreeNode* owner, OperandX& x, bool haveTemp, const CMountOperand& temp);
  int32_t ParseSizeOf(CTreeNode* owner);
  bool ParseOffsetOf(CTreeNode* owner, ExprPtr& item);
  bool DeclareTemp(CTreeNode* owner, CClassDefine* type, CMountOperand& out);
  bool EmitInstruction(CTreeNode* owner, const CMountOperand& left, int op, const CMountOperand* right);
  // An unsigned value (a literal above 0x7FFFFFFF, or computed from one)
  // carries the uint32 type in the record's right slot.
  // `at`: the word whose place the sentence takes (none by default: it is
  // prepared for the statement that follows).
  bool EmitInstructionValue(CTreeNode* owner, const CMountOperand& left, int op, int32_t value,
                            bool isUnsigned = false, const CLexWord* at = nullptr);
  CClassDefine* GetOperandType(const CMountOperand& op);
  bool IsArithmeticOperand(const CMountOperand& op);
  bool IsFloatOperand(const CMountOperand& op);
  static int GetInstructionOperator(int32_t code);

  // --- Expressions (parse_expr.cpp) --------------------------------------------
  bool ParseExpression(CTreeNode* owner, ExprPtr& out);
  bool ParseSum(CTreeNode* owner, ExprPtr& out);
  bool ParseProduct(CTreeNode* owner, ExprPtr& out);
  bool ParsePostfix(CTreeNode* owner, ExprPtr& out);
  bool ParsePrimary(CTreeNode* owner, ExprPtr& out);
  bool Combine(int op, ExprPtr& left, ExprPtr right, CLexWord* opWord, ExprPtr& out);
  bool LowerExpression(CTreeNode* owner, ExprPtr& item);
  CSentenceNode* ParseInstruction(CTreeNode* owner, bool endFlag);
  // The one check of a function value going to function type `type`, on
  // every road (an assignment or initial value, `@=`, `<=>`, an argument, a
  // returned value, a call's receiver, an arm of `? :`): a function name
  // takes the overload whose convention, parameters and results are the
  // type's, and a value of another function type must have them too.
  // Otherwise records the mismatch at `at`, naming the function (or the
  // other type) and the type. Other values are left alone.
  bool FitFunctionToType(CMountOperand& src, CClassDefine* type, const CLexWord* at);
  bool ItemIsArithmetic(const CExprItem& item);

  // --- Conditions and calls (parse_cond.cpp) --------------------------------------
  bool ParseConditionGroup(CSentenceNode* sentence, CTreeNode* prepOwner);
  // A condition chain; prepOwner is the tree node the comparisons' nodes
  // hang below until the condition is mounted (the owner of the statement).
  CConditionNode* ParseCondition(CTreeNode* prepOwner);
  CConditionNode* ParseConditionTerm(CTreeNode* prepOwner);
  bool ParseComparison(CConditionNode* node, CMountExpr* cmp);
  bool HasComparison();
  void DeleteConditionChain(CConditionNode* first);
  bool ParseCallStatement(CTreeNode* owner, bool endFlag, const CMountOperand* fnOperand);
  bool ParseCall(CTreeNode* owner, CMountCall* call, CLexWord* calleeWord, const CMountOperand* fnOperand,
                 CFunctionNode** calleeOut);
  bool ParseCallResults(CFunctionNode* func, CTreeNode* owner, CMountCall* call);
  CSymbol* MatchFloatLiterals(CLexWord* calleeWord, CParamsCallNode* args,
                              const std::vector<std::pair<CParamsCallNode*, double>>& floatArgs);
  // Gives each floating literal argument the floating type of its parameter
  // of `func` (double precision past the fixed parameters); false when a
  // constant cannot be made.
  bool FloatLiteralsAsParameters(CFunctionNode* func, CParamsCallNode* args,
                                 const std::vector<std::pair<CParamsCallNode*, double>>& floatArgs);
  // `target`: the function type the choice's value goes to, if any (a
  // variable's, a parameter's, a result's): each arm that is a function
  // goes through FitFunctionToType against it, and the value has that type.
  bool ParseChoice(CTreeNode* owner, CMountOperand& out, CClassDefine* target = nullptr);
  // The function type the expression parsed next goes to (read and cleared
  // by its first primary, which hands it to a two-way choice).
  CClassDefine* functionTarget_ = nullptr;
  // The function type parameter `index` of every function named `name`
  // takes, when they agree on one (nullptr otherwise).
  CClassDefine* FunctionParameterTarget(const CWString& name, size_t index);
  static bool IsFunctionValue(const CMountOperand& op);
  bool ItemToArgument(CExprItem& item, CParamsCallNode* arg);

  // --- Types (parse_type.cpp) ------------------------------------------------------
  bool ParseTypeDefinition();
  CClassDefine* ParseStructOrUnion(bool isUnion);
  bool ParseMemberDeclaration(CClassDefine* type);
  bool ParseEnum();
  bool ParseTypeAlias();
  bool ParseTypeAliasList();
  bool ParseFunctionType();

  // Mounts a sentence as the owner's last child, as
  // zmount_interface_MountChildSentence does. A block's sentences are mounted
  // one after another: the one mounted last under an owner is remembered,
  // and the next is mounted as its sibling, so that an append does not walk
  // the whole block.
  bool MountChild(CTreeNode* owner, CSentenceNode* sentence, bool keep);
  // Forgets the remembered last child of an owner whose chain was changed
  // by hand.
  void ForgetLastChild(CTreeNode* owner) { lastChild_.erase(owner); }

  CZMLParser& P;
  CLexWordList* L;
  CMountContext* ctx;

 private:
  CLexWord end_;                                   // sentinel past the end of the list
  int nesting_ = 0;                                // open recursive constructs
  bool endReported_ = false;
  // Whether a message that fails the compile has been recorded; the scan goes
  // on from the last message looked at.
  bool ProgramFails();
  CLinkNode* errorScan_ = nullptr;
  // Frees the words after `after` up to `stop` (not included): a generated
  // body's words are never read again.
  void FreeWords(CLinkNode* after, CLinkNode* stop);
  CLexWordList spentWords_;
  bool errorSeen_ = false;
  std::map<CFunctionNode*, CLinkNode*> bodyStart_;  // name word of each defined function
  std::vector<std::unique_ptr<CLexWord>> madeWords_;  // continue labels and their gotos
  std::vector<CLoopFrame> loops_;
  // A label stands earlier in the function body: a goto may reach the
  // statements after it again.
  bool labelSeen_ = false;
  std::vector<std::unique_ptr<CLexWordList>> literalLists_;
  std::unordered_map<const CLexWord*, bool> comparisonAhead_;  // HasComparison's answers by "(" word
  std::unordered_map<CTreeNode*, CSentenceNode*> lastChild_;  // MountChild's last sentence by owner
};
