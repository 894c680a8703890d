// ZMount internals: the symbol table, the mount context and the operations
// that the exports, the code generator and the object writers share.
#ifndef ZMOUNT_CONTEXT_H
#define ZMOUNT_CONTEXT_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/linklist.h"
#include "foundation/wstring.h"
#include "foundation/symscope.h"
#include "zmount/zmount_records.h"

class CMountContext;
class CCodeGenerator;

// ---------------------------------------------------------------------------
// Symbols

// Makes a symbol record (function form when asked): kind 0, no object, the
// name copied, not used, no object-file index. NULL when out of memory.
// shareName: the name is a member of a record in this library's heap (a
// declaration node's name), whose buffer the symbol shares instead of
// copying it; a program declares a symbol per temporary, local and
// parameter, so the copies add up.
CSymbol* NewSymbol(const CWString& name, bool functionForm, bool shareName = false);
// Frees a symbol record; a function-form symbol first frees its chain of
// further overloads.
void FreeSymbol(CSymbol* sym);

struct CSymbolPolicy {
  static void Free(CSymbol* sym) { FreeSymbol(sym); }
};

class CSymbolTable {
 public:
  using CSymbolLink = TSymbolLink<CSymbol, CSymbolPolicy>;
  using CSymbolHash = TSymbolHash<CSymbol, CSymbolPolicy>;
  using CScopeSlot = TScopeSlot<CSymbol, CSymbolPolicy>;

  TScopeTable<CSymbol, CSymbolPolicy> scopes;
  int32_t lastBlockId = 0;
  CIntStack scopeStack;  // open block ids, innermost on top

  // Empties the scope stack, restarts block ids at 0 and opens block 0.
  bool Reset();
  // The first symbol of that name from the innermost open scope down to block 0.
  CSymbol* Search(const CWString& name) const;
  // A new block id (last + 1), pushed; the table grows when needed. -1 when out of memory.
  int32_t OpenBlockScope();
  // Pushes an existing block id again (the last block id stays).
  void ReopenBlockScope(int32_t id);
  // Pops the innermost scope (nothing when none is open).
  void CloseScope();
  int32_t CurrentBlock() const;
  int32_t Depth() const { return scopeStack.GetCount(); }
  // Adds a new symbol to the innermost open scope. NULL when refused or out of memory.
  // shareName as for NewSymbol.
  CSymbol* AddSymbol(const CWString& name, bool functionForm, bool shareName = false);
  // Takes a symbol just added back out of the innermost scope and frees it.
  bool RemoveFromCurrent(CSymbol* sym);
  // Frees the symbols of scopes first..last that only the code of their
  // function refers to (local variables, parameters, labels); a scope left
  // empty loses its container. The scopes must be closed for good.
  void ReleaseFunctionScopes(int32_t first, int32_t last);
  void Destroy();
};

// ---------------------------------------------------------------------------
// The mount context: the root of the statement tree plus the mounting state.

constexpr int32_t kMachineWord = 4;  // the target is 32-bit x86 whatever the host is
constexpr int32_t kMaxAlignment = 4;
// The largest size of a type, a frame or the data section, and the largest
// offset in them: what a 32-bit signed offset reaches.
constexpr int64_t kMaxObjectBytes = INT32_MAX;
constexpr int kBuiltinTypeCount = 14;

class CMountContext : public CCodeRootNode {
 public:
  CSymbolTable symbols;
  int32_t maxAlignment = kMaxAlignment;
  uint8_t debug = 0;
  int32_t target = 1;  // x86
  CCodeSectionNode* codeSection = nullptr;
  CDataSectionNode* dataSection = nullptr;
  CDebugSectionNode* debugSection = nullptr;
  // Set by writing the debug-data file: the index in its merged file list
  // of each file of debugSection->files (-1 when it has none). The object's
  // debug records are written with these indexes; empty, they keep the
  // compile's own.
  std::vector<int> debugFileMap;
  // Set with debugFileMap: the compile's own source in debugSection->files.
  // A global's debug key is this file and the global's place among the
  // compile's globals, so that a header's global included by two sources
  // is two things in the debug-data file, as it is two objects at run time.
  int32_t debugOwnFile = 0;
  CTreeNode* lastFunction = nullptr;  // last function appended to the code section
  CTreeNode* lastGlobal = nullptr;    // last variable appended to the data section
  // The function whose locals were laid out last, its last local sentence and
  // the end position of its last variable: one more local is placed without
  // walking the others. Forgotten when a function is declared.
  CFunctionNode* localsFunction = nullptr;
  CTreeNode* localsLast = nullptr;
  int32_t localsEnd = 0;
  // The alignment of every struct and union laid out so far, so that a type
  // built on them takes it in one step instead of walking their members
  // again (which grows exponentially with types holding two of the previous).
  std::unordered_map<const CClassDefine*, int32_t> typeAlignments;
  CClassDefine* builtins[kBuiltinTypeCount] = {};
  // Generated label names take their numbers from this counter, so objects do
  // not depend on where the heap put a node.
  uint32_t labelCounter = 0;
  // Why code generation failed, and where (the sentence's position; -1 when
  // none is known). Empty after a successful generation.
  std::string generateError;
  int32_t errorFileIndex = -1;
  int32_t errorLine = -1;
  int32_t errorColumn = -1;
  // The generator of a program whose functions are generated as their bodies
  // close (zmount_interface_GenerateFunction); zmount_interface_Generate
  // finishes with it. NULL until the first such function.
  CCodeGenerator* generator = nullptr;
  // Function bodies made so far (a replaced body counts again).
  int32_t bodiesMounted = 0;
};

// Process-wide bit mode: every context sets it to 32.
extern int32_t g_zmountBitMode;

CMountContext* CreateMountContext(bool debug);
void DestroyMountContext(CMountContext* ctx);

// ---------------------------------------------------------------------------
// Tree nodes (tree.cpp)

CFunctionNode* NewFunctionNode();
CParamsNode* NewParamsNode();
CParamsCallNode* NewParamsCallNode();
CVarDeclareNode* NewVarDeclareNode();
CSentenceNode* NewSentenceNode();
CConditionNode* NewConditionNode();
CIncludeLibNode* NewIncludeLibNode();
CClassDefine* NewClassDefine();
CSectionNode* NewSectionNode(int32_t kind);
const char16_t* GetSectionName(int32_t kind);

// Deletes one node of any type code (children and payload as its class owns them).
void DeleteNode(CTreeNode* node);
// Deletes the node and every node after it in its sibling chain. NULL allowed.
void DeleteChain(CTreeNode* node);
void DestroyClassDefine(CClassDefine* cls);
void DestroyMountCall(CMountCall* call);
void DestroyNodeRef(CMountNodeRef* ref);

// Appends node to the children of parent, a list that only grows at its end.
// `last` remembers the child appended last (the caller keeps it with the
// list), so each append costs O(1) instead of a walk over every child; it is
// only trusted while it still belongs to parent, otherwise the list is walked.
void AppendRemembered(CTreeNode* parent, CTreeNode*& last, CTreeNode* node);
CSectionNode* FindSection(CTreeNode* first, const CWString& name, int32_t kind);
void AddSection(CCodeRootNode* root, CSectionNode* section);
bool AddIncludeLib(CCodeRootNode* root, const CWString& name);
CFunctionNode* FindEnclosingFunction(CTreeNode* node);
CSentenceNode* FindLastSentence(CTreeNode* node);
// Debug records are appended to the parent's children. A caller that adds
// many passes `tail`, which remembers the last record, so that each append
// does not walk the whole list again.
void AddDebugLineRecord(CTreeNode* parent, int32_t fileIndex, int32_t line, int32_t offset,
                        CTreeNode** tail = nullptr);
void AddDebugVarRecord(CTreeNode* parent, int32_t fileIndex, int32_t number, int32_t offset,
                       CTreeNode** tail = nullptr);
// Inserts a variable record behind `after` (at the front when NULL); answers it.
CTreeNode* InsertDebugVarRecord(CTreeNode* parent, CTreeNode* after, int32_t fileIndex, int32_t number,
                                int32_t offset);
void AddDebugFunctionRecord(CTreeNode* parent, int32_t fileIndex, int32_t number, int32_t start, int32_t end,
                            CTreeNode** tail = nullptr);

// Sum of the parameter sizes; -1 as soon as a parameter has no type.
int32_t GetParamBytes(const CFunctionNode* func);
// Bytes the parameters take on the stack in 4-byte slots (what the callee's
// `ret N` removes and what decorated names count); -1 when a parameter has no type.
int32_t GetParamStackBytes(const CFunctionNode* func);

// ---------------------------------------------------------------------------
// Types (classdef.cpp) and layout (layout.cpp)

uint32_t GetTypeClassCode(CMountContext* ctx, CClassDefine* type);
// Alike types, judged in one place (classdef.cpp): a type and its aliases,
// addresses whatever they point at, function types by convention,
// parameters and results are one type; as parameters, int32, uint32 and
// addresses are one besides (one overload), results keep their own type.
bool SameParameterType(CMountContext* ctx, CClassDefine* a, CClassDefine* b);
bool SameValueType(CMountContext* ctx, CClassDefine* a, CClassDefine* b);
// Two function types (or a function and a function type) alike: the same
// convention, parameters alike as parameters, results as values.
bool SameFunctionType(CMountContext* ctx, const CFunctionNode* f, const CFunctionNode* g);
// A parameter type as typed object names spell it: alike types alike.
void AppendParameterTypeSpelling(CMountContext* ctx, CWString& text, CClassDefine* type);
// The calling convention, the language's own where none is written.
uint32_t FunctionConvention(const CFunctionNode* f);
// Whether two parameter types make one overload (SameParameterType; false
// when either is missing).
bool TypesCompatible(CMountContext* ctx, CClassDefine* a, CClassDefine* b);
int32_t GetTypeAlignment(CClassDefine* type);
void LayoutClassMembers(CMountContext* ctx, CClassDefine* type);
void LayoutParameters(int32_t word, CFunctionNode* func);
// Lays out all locals of the function (those placed keep their offsets) and
// remembers where they end.
void LayoutLocals(CMountContext* ctx, CFunctionNode* func);
// Links a local-variable sentence behind the function's locals and places its
// variable; a variable that would end past 2 GB stays unplaced (offset -1).
void AppendLocal(CMountContext* ctx, CFunctionNode* func, CSentenceNode* sentence);
void LayoutDataSection(CMountContext* ctx, CSectionNode* section);

// ---------------------------------------------------------------------------
// Mounting (mount.cpp)

CSectionNode* DeclareSection(CMountContext* ctx, int32_t kind);
bool DeclareTypeSymbol(CMountContext* ctx, CClassDefine* type, bool opensScope);
bool DeclareFunctionType(CMountContext* ctx, CClassDefine* type);
CSymbol* DeclareGlobalVar(CMountContext* ctx, CVarDeclareNode* var, bool constant);
int32_t DeclareFunction(CMountContext* ctx, CFunctionNode* func, bool entry);
CSymbol* SearchFunction(CMountContext* ctx, const CWString& name, CParamsCallNode* args);
// Whether the arguments fit the function's parameters, as a direct call's
// must (a call through a variable of function type is checked by its type's
// declaration).
bool CallFitsFunction(CMountContext* ctx, CFunctionNode* func, CParamsCallNode* args);
// Whether a function may stand in a variable of the function type declared
// by `type`: the same calling convention, and parameters and results of the
// same types in the same order.
bool FunctionFitsType(CMountContext* ctx, const CFunctionNode* func, const CFunctionNode* type);
CSentenceNode* NewSentence(CMountContext* ctx, CTreeNode* owner, int32_t type, int32_t fileIndex, int32_t line);
bool MountSentence(CMountContext* ctx, CTreeNode* target, CSentenceNode* sentence, bool keep, bool asChild);
CSymbol* DeclareLocalVar(CMountContext* ctx, CTreeNode* target, CSentenceNode* sentence);
// Builds the ".drectve" section (entry and default libraries). False when out of memory.
bool BuildDirectives(CMountContext* ctx);
// Every name a function has in the object file, decided here alone for its
// definition, its declarations, calls, function values and the entry
// directive.
struct FunctionSymbolNames {
  // "_" + second name (else first name), then "@" + stack bytes unless
  // C-style.
  CWString plain;
  // The name the defining object gives the function and every reference
  // uses: the plain name, or, for the language's own convention and stdcall
  // (without a second name, not the entry) and for overloads that share
  // their plain name here, the plain name, "$" and the parameter types as
  // the compiler judges them alike ("_f@4$int32": uint32 and an address,
  // whatever it points at, are int32, a function type is spelt by its
  // signature), with "$" + the overload number where two overloads of the
  // file read alike.
  CWString own;
  bool typed = false;  // own is not the plain name
  // Where defined: the plain name is defined as well (select-any, so that
  // files each defining overloads of one plain name link together); the
  // first overload of that plain name the file defines.
  bool plainAlias = false;
  // Where defined: a typed name spelt as the release before spelt it (every
  // type by its name), where that differs from own, defined as well
  // (select-any), so that objects calling it by that name reach it; empty
  // otherwise.
  CWString earlierTyped;
  // Where typed: a second name of the definition, which every object
  // that calls the function by its typed name references plainly, so that
  // the linker fetches the definer from a library. A reference to own is a
  // weak external whose fallback is the plain name, and a reference to the
  // fetch name falls back to it too (a linker directive), so that a
  // function no source of this language defines (an import, ZASM's, C's,
  // an earlier release's) is reached by its plain name.
  CWString fetch;
};
// The names of sym, an overload of the chain that starts at head (the
// symbol found by name).
FunctionSymbolNames NameFunctionSymbol(CMountContext* ctx, CFunctionSymbol* head, CFunctionSymbol* sym);
// The names of f, found through the name the object file uses.
FunctionSymbolNames NameFunction(CMountContext* ctx, CFunctionNode* f);

// Text of a label or goto token.
const CWString& GetWordText(CLexWord* word);

#endif
