/*
 * Holds the state one assembly run shares: the symbol scopes, the stack of open scopes, the tree
 * root, the error list and the per-file numbering counters. Symbols are added to the scope on top
 * of the stack and looked up from there outwards, so a scope must be opened before anything can be
 * declared. The cursor functions below the context use that lookup to turn raw name tokens into
 * classified ones, and they report failures through the same context. Everything goes through the
 * single instance returned by GetAsmContext, including the address size, which follows from its
 * bitMode.
 */
#include "zasm/context.h"

#include <new>

// The position in this table matters: Reset stores the slot index as typeNumber, so the null
// entries keep the later numbers in place. For example, the 16-byte type sits in slot 8 and gets
// number 8.
const CBuiltinType kBuiltinTypeTable[kBuiltinTypeSlots] = {
    {u"1\u00B0", 1},  {nullptr, 0}, {u"2\u00B0", 2},   {nullptr, 0},   {u"4\u00B0", 4},
    {nullptr, 0},     {u"8\u00B0", 8}, {nullptr, 0},   {u"16\u00B0", 16}, {nullptr, 0},
    {u"4.\u00B0", 4}, {u"8.\u00B0", 8}, {u"10.\u00B0", 10},
};

// The kind decides which type the object is cast to before deletion, so kind and object must be
// set together. Kinds not listed here leave their object alone even when ownsObject is set.
CAsmSymbol::~CAsmSymbol() {
  if (!ownsObject || !object) return;
  switch (kind) {
    case zasmsym::kType: delete static_cast<CClassDefine*>(object); break;
    case zasmsym::kDeclaredFunction: delete static_cast<CFunctionNode*>(object); break;
    case zasmsym::kConstant:  // until the data section takes it
    case zasmsym::kExternalVariable: delete static_cast<CVarDeclareNode*>(object); break;
    default: break;
  }
  object = nullptr;
}

CAsmFunctionSymbol::~CAsmFunctionSymbol() {
  // Iteratively: a name may carry many overloads.
  CAsmFunctionSymbol* next = nextOverload;
  // Each symbol is detached from the chain before it is deleted, so its own destructor finds no
  // successor and the recursion stays one level deep.
  nextOverload = nullptr;
  while (next) {
    CAsmFunctionSymbol* after = next->nextOverload;
    next->nextOverload = nullptr;
    delete next;
    next = after;
  }
}

CAsmContext::CAsmContext() : errors(kZasmErrorLimit, kZasmLaterErrorsFirst, kZasmLaterErrorsLast) {
  files.SetKeywords(&keywords);
}

CAsmContext::~CAsmContext() {
  // The tree refers to symbols' objects and the symbols to tree nodes:
  // the scopes go first, then the tree.
  scopes.Destroy();
  root.Release();
}

void CAsmContext::ClearRun() {
  scopes.Destroy();
  root.Init();
  files.RemoveAll();
  errors.Reset();
  quiet = quietRecords = 0;
  scopeStack.Clear();
  // With -1 here, the next OpenScope hands out id 0.
  scopeCounter = -1;
  bitMode = 0;
  debug = 0;
  numbering.clear();
  labelCounter = 0;
  privateLines.clear();
}

bool CAsmContext::Reset() {
  // Uses the counter before it is reset below: if the last scope id was 4, Create receives 5.
  if (!scopes.Create(scopeCounter + 1)) return false;
  scopeStack.Clear();
  scopeCounter = -1;
  if (!OpenScope()) return false;
  for (int slot = 0; slot < kBuiltinTypeSlots; ++slot) {
    const CBuiltinType& t = kBuiltinTypeTable[slot];
    if (!t.name) continue;
    CAsmSymbol* symbol = AddSymbol(CWString(t.name));
    if (!symbol) continue;
    auto* type = new (std::nothrow) CClassDefine();
    if (!type || !type->Init(symbol, CClassDefine::kBuiltin)) {
      delete type;
      return false;
    }
    type->size = t.size;
    type->fileIndex = -1;
    type->typeNumber = slot;
    symbol->kind = zasmsym::kType;
    symbol->object = type;
    symbol->ownsObject = 1;
  }
  return true;
}

// Ids come from scopeCounter, which LeaveScope does not lower: after opening 0 and 1 and leaving
// 1, the next scope is 2. The counter advances only once both the slot and the push have
// succeeded.
bool CAsmContext::OpenScope() {
  int32_t id = scopeCounter + 1;
  if (!scopes.EnsureSlot(id)) return false;
  if (!scopeStack.Push(id)) return false;
  scopeCounter = id;
  return true;
}

// Re-enters a scope by its known id. The counter moves to that id as well, so an OpenScope right
// after entering 3 yields 4.
bool CAsmContext::EnterScope(int32_t id) {
  if (id < 0 || !scopes.EnsureSlot(id)) return false;
  if (!scopeStack.Push(id)) return false;
  scopeCounter = id;
  return true;
}

int32_t CAsmContext::LeaveScope() { return scopeStack.Pop(); }

int32_t CAsmContext::CurrentScope() const {
  CIntNode* top = scopeStack.GetTop();
  return top ? top->value : 0;
}

// Walks from the innermost open scope outwards, so an inner declaration hides an outer one of the
// same name.
CAsmSymbol* CAsmContext::FindSymbol(const CWString& name) const {
  for (CIntNode* n = scopeStack.GetTop(); n; n = n->next) {
    const CScopeSlot* slot = scopes.GetSlot(n->value);
    if (!slot) continue;
    if (CAsmSymbol* s = slot->Find(name)) return s;
  }
  return nullptr;
}

// Takes over the symbol: on failure it is deleted here, and the caller must not touch it again.
CAsmSymbol* CAsmContext::Insert(CAsmSymbol* symbol) {
  CScopeSlot* slot = scopes.GetSlot(CurrentScope());
  if (!slot || !slot->Insert(symbol, true)) {
    delete symbol;
    return nullptr;
  }
  return symbol;
}

// Only the current scope is checked for duplicates, so a name from an outer scope may be declared
// again. Null can mean a duplicate, a missing scope slot or failed memory.
CAsmSymbol* CAsmContext::AddSymbol(const CWString& name) {
  CScopeSlot* slot = scopes.GetSlot(CurrentScope());
  if (!slot || slot->Find(name)) return nullptr;
  auto* symbol = new (std::nothrow) CAsmSymbol();
  if (!symbol) return nullptr;
  symbol->name = name;
  return Insert(symbol);
}

CAsmFunctionSymbol* CAsmContext::AddFunctionSymbol(const CWString& name) {
  CScopeSlot* slot = scopes.GetSlot(CurrentScope());
  if (!slot || slot->Find(name)) return nullptr;
  auto* symbol = new (std::nothrow) CAsmFunctionSymbol();
  if (!symbol) return nullptr;
  symbol->name = name;
  return static_cast<CAsmFunctionSymbol*>(Insert(symbol));
}

// Types, variables and functions count separately within each file, so a number identifies an item
// only together with its file and sort.
void CAsmContext::NumberType(CClassDefine* type, int32_t file) {
  type->fileIndex = file;
  type->typeNumber = numbering[file].types++;
}

void CAsmContext::NumberVariable(CVarDeclareNode* node, int32_t file) {
  node->fileIndex = file;
  node->number = numbering[file].variables++;
}

void CAsmContext::NumberFunction(CFunctionNode* node, int32_t file) {
  node->number = numbering[file].functions++;
}

bool CAsmContext::IsFloatTypeName(const CWString& name) {
  return name.Equals(u"4.\u00B0") || name.Equals(u"8.\u00B0") || name.Equals(u"10.\u00B0");
}

bool CAsmContext::IsFloatType(const CClassDefine* type) {
  return type && type->classKind == CClassDefine::kBuiltin && type->symbol && IsFloatTypeName(type->symbol->name);
}

// While quiet is positive, errors are only counted in quietRecords and null is returned, which
// lets a caller try something and see whether it would have failed. Without a token the position
// is stored as -1.
CErrorEntry* CAsmContext::Record(int32_t code, const CLexWord* token) {
  if (quiet > 0) {
    ++quietRecords;
    return nullptr;
  }
  if (!token) return errors.Add(CWString(), code, -1, -1, -1);
  return errors.Add(token->text, code, token->fileIndex, token->line, token->column);
}

CAsmContext& GetAsmContext() {
  static CAsmContext context;
  return context;
}

int32_t GetAddressSize() {
  switch (GetAsmContext().bitMode) {
    case 16: return 2;
    case 32: return 4;
    case 64: return 8;
    default: return 0;
  }
}

int32_t GetStackSlotSize() { return GetAsmContext().bitMode == 16 ? 2 : 4; }

int32_t GetStackPointerRegister(bool stackPointer) {
  switch (GetAsmContext().bitMode) {
    case 16: return stackPointer ? 0x11050304 : 0x11060305;
    case 32: return stackPointer ? 0x12050304 : 0x12060305;
    case 64: return stackPointer ? 0x13050204 : 0x13060205;
    default: return 0;
  }
}

// --- Cursor services --------------------------------------------------------------

CLexWord* GetToken(CLexWordList& list) {
  CLexWord* token = list.GetCurrent();
  // A name that was unknown earlier is looked up again on every call, so it resolves once its
  // declaration exists. After a successful lookup the token keeps its new code and skips this
  // search.
  if (!token || (token->code != 0 && token->code != zasm::kUnknownName)) return token;
  if (CAsmSymbol* symbol = GetAsmContext().FindSymbol(token->text)) {
    token->code = zasmsym::TokenCode(symbol->kind);
    symbol->used = 1;
  } else {
    token->code = zasm::kUnknownName;
  }
  return token;
}

CLexWord* NextToken(CLexWordList& list) {
  list.MoveNext();
  return GetToken(list);
}

namespace {

void SkipToStatementEnd(CLexWordList& list) { list.FindCode(zasm::kEndOfStatement, false); }

}  // namespace

bool ExpectLineEnd(CLexWordList& list, int32_t code) {
  CLexWord* token = list.GetCurrent();
  if (token && token->code == zasm::kEndOfStatement) return true;
  GetAsmContext().Record(code, token);
  SkipToStatementEnd(list);
  return false;
}

bool ExpectNotLineEnd(CLexWordList& list, int32_t code) {
  CLexWord* token = list.GetCurrent();
  if (token && token->code != zasm::kEndOfStatement) return true;
  GetAsmContext().Record(code, token);
  SkipToStatementEnd(list);
  return false;
}

// The same error code is reported whether the token itself is wrong or something follows it.
bool ExpectTokenThenLineEnd(CLexWordList& list, int32_t tokenCode, int32_t code) {
  CLexWord* token = list.GetCurrent();
  if (token && token->code == tokenCode) {
    list.MoveNext();
    return ExpectLineEnd(list, code);
  }
  GetAsmContext().Record(code, token);
  SkipToStatementEnd(list);
  return false;
}

// Returns 2 for a known type name, 1 for codes 4211 to 4219, 0 for a name not yet declared and -1
// for anything else. An undeclared word starting with a digit, such as 1abc, gives -1. The token
// should have passed through GetToken first, since a declared type is recognised only by its
// resolved code.
int ClassifyName(const CLexWord* token) {
  if (!token) return -1;
  if (token->code == 0 || token->code == zasm::kUnknownName) {
    if (token->text.IsEmpty()) return -1;
    char16_t c = token->text.GetAt(0);
    return (c >= u'0' && c <= u'9') ? -1 : 0;
  }
  if (token->code == zasm::kTypeName) return 2;
  if (token->code >= 4211 && token->code <= 4219) return 1;
  return -1;
}
