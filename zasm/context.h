// The assembler context: all state of one assembler run (bit mode, keyword
// table, tree root, scoped symbol table, source files, errors, scope
// counter and stack, per-file numbering), the symbol record, the built-in
// types, the bit-mode queries and the token cursor services every parser
// uses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/errorlist.h"
#include "foundation/hashtable.h"
#include "foundation/linklist.h"
#include "foundation/symscope.h"
#include "foundation/tokenizer.h"
#include "zasm/lexer.h"
#include "zasm/tree.h"

// Symbol kinds.
namespace zasmsym {
constexpr int32_t kType = 2;
constexpr int32_t kConstant = 3;
constexpr int32_t kSection = 4;
constexpr int32_t kFunction = 5;
constexpr int32_t kDeclaredFunction = 6;
constexpr int32_t kExternalVariable = 7;
constexpr int32_t kGlobalVariable = 8;
constexpr int32_t kLocalVariable = 9;
constexpr int32_t kParameter = 10;
constexpr int32_t kLabel = 11;
// The token code of a name of that kind: 4209 for a type, 4208 + kind for
// the others (4211 constant ... 4219 label); 4210 is not used.
constexpr int32_t TokenCode(int32_t kind) { return kind == kType ? 4209 : 4208 + kind; }
}  // namespace zasmsym

struct CAsmSymbol {
  CAsmSymbol() = default;
  // Frees the object when owned: kind 2 its CClassDefine, kind 6 its
  // CFunctionNode, kinds 3 and 7 their CVarDeclareNode (a constant's node
  // passes to the data section, which then owns it).
  virtual ~CAsmSymbol();
  CAsmSymbol(const CAsmSymbol&) = delete;
  CAsmSymbol& operator=(const CAsmSymbol&) = delete;

  int32_t kind = 0;
  void* object = nullptr;
  CWString name;
  const CLexWord* token = nullptr;  // the defining token; none for built-ins
  uint8_t ownsObject = 1;
  uint8_t used = 0;
};

// A function's symbol: the link between its name and its alias, and the
// chain of functions of one name.
struct CAsmFunctionSymbol : public CAsmSymbol {
  // The further overloads belong to the first symbol of the name.
  ~CAsmFunctionSymbol() override;
  CAsmSymbol* linked = nullptr;
  CAsmFunctionSymbol* nextOverload = nullptr;
};

struct CAsmSymbolPolicy {
  static void Free(CAsmSymbol* symbol) { delete symbol; }
};

using CScopeSlot = TScopeSlot<CAsmSymbol, CAsmSymbolPolicy>;
using CAsmScopeTable = TScopeTable<CAsmSymbol, CAsmSymbolPolicy>;

// The built-in types: name and size by slot (the slot is the type number);
// empty slots have no name.
struct CBuiltinType {
  const char16_t* name;
  int32_t size;
};
constexpr int kBuiltinTypeSlots = 13;
extern const CBuiltinType kBuiltinTypeTable[kBuiltinTypeSlots];

class CAsmContext {
 public:
  CAsmContext();
  ~CAsmContext();
  CAsmContext(const CAsmContext&) = delete;
  CAsmContext& operator=(const CAsmContext&) = delete;

  // Prepares the tables for the parser: a scope table with a slot for every
  // block the macro pass counted, scope 0 open with the built-in types.
  // False when out of memory.
  bool Reset();
  // Everything a run left behind (tree, symbols, source files, errors,
  // counters) is dropped; the keyword table stays. For a second run in one
  // process.
  void ClearRun();

  bool OpenScope();
  bool EnterScope(int32_t id);
  int32_t LeaveScope();
  int32_t CurrentScope() const;
  CAsmSymbol* FindSymbol(const CWString& name) const;
  CAsmSymbol* AddSymbol(const CWString& name);
  CAsmFunctionSymbol* AddFunctionSymbol(const CWString& name);

  void NumberType(CClassDefine* type, int32_t file);
  void NumberVariable(CVarDeclareNode* node, int32_t file);
  void NumberFunction(CFunctionNode* node, int32_t file);
  static bool IsFloatTypeName(const CWString& name);
  // A float type by its record, whatever name (or alias) it was written with.
  static bool IsFloatType(const CClassDefine* type);

  bool GetDebug() const { return debug != 0; }
  void SetDebug(bool on) { debug = on ? 1 : 0; }

  // Records an error (or warning) at a token (its text and position); a
  // null token records an entry without text or position.
  CErrorEntry* Record(int32_t code, const CLexWord* token);
  // While quiet is above 0, Record only counts in quietRecords and answers
  // null: the code generator tries a resolution early this way and keeps the
  // instruction for the final pass when it would report anything.
  int32_t quiet = 0;
  int32_t quietRecords = 0;
  // Keeps every instruction record in the code section's list until the
  // run ends instead of encoding each function's code as soon as it is
  // final (for callers that read the records after a run, such as tests
  // comparing them with the decoder's). The output is the same either way.
  bool keepInstructionRecords = false;

  int32_t bitMode = 0;
  CInterCodeTable keywords;
  CCodeRootNode root;
  CAsmScopeTable scopes;
  CZASMLexList files;
  CErrorList errors;
  int32_t scopeCounter = -1;
  CIntStack scopeStack;
  int32_t maxAlignment = 4;
  uint8_t debug = 0;
  // Per source file: the types, variables and functions it has numbered so
  // far. A file keeps its counts across the includes it makes, so that
  // what follows an include never takes the number of what came before.
  struct FileCounters {
    int32_t types = 0;
    int32_t variables = 0;
    int32_t functions = 0;
  };
  std::map<int32_t, FileCounters> numbering;
  // Per-run counter of generated label names.
  uint32_t labelCounter = 0;
  // Token lines made by the assembler itself (anonymous constants); their
  // tokens are referred to by symbols, so they live for the run.
  std::vector<std::unique_ptr<CLexWordList>> privateLines;

 private:
  CAsmSymbol* Insert(CAsmSymbol* symbol);
};

// The context of the process.
CAsmContext& GetAsmContext();

// Bit-mode queries on the context's bit mode.
int32_t GetAddressSize();
int32_t GetStackSlotSize();
// The stack pointer (true) or frame pointer (false) of the mode; 0 for
// another mode.
int32_t GetStackPointerRegister(bool stackPointer);

// --- Token cursor services -----------------------------------------------------
// The current token, an identifier (code 0 or 4255) reclassified by the
// symbol it names (its kind's token code, the symbol marked used) or 4255.
CLexWord* GetToken(CLexWordList& list);
CLexWord* NextToken(CLexWordList& list);
// The current token must (not) end the statement; otherwise `code` is
// recorded at it, the cursor skips to the end of the statement, false.
bool ExpectLineEnd(CLexWordList& list, int32_t code);
bool ExpectNotLineEnd(CLexWordList& list, int32_t code);
bool ExpectTokenThenLineEnd(CLexWordList& list, int32_t tokenCode, int32_t code);
// 0 a fresh name, 2 a type name, 1 another symbol's name, -1 otherwise.
int ClassifyName(const CLexWord* token);
