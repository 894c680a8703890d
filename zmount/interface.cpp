// The exported C interface.
#include <cstdlib>
#include <new>
#include <utility>

#include <cstdio>
#include <string>

#include "port/port.h"
#include "zmount/codegen.h"
#include "zmount/context.h"
#include "zmount/objout.h"
#include "zmount/objwriter/coff.h"
#include "zmount/zmount_interface.h"

namespace {

// A CWString argument is copied into this library's heap on entry; the
// caller's buffer is never counted, changed or released here.
CWString Own(const CWString& s) {
  CWString copy;
  copy.AssignText(s.GetText());
  return copy;
}

// Pushes the caller's dimension values onto `dest`, walking the caller's stack
// from its top, so `dest` holds them reversed.
void CopyDimensions(CIntStack& dest, CIntStack* src) {
  // A null stack means no dimensions: dest stays empty, and DimensionProduct counts such a member
  // as one element.
  if (!src) return;
  // With 2, 3, 4 pushed by the caller the walk meets 4, 3, 2, so 2 ends up on top of dest. The
  // caller's stack is only read.
  for (CIntNode* c = src->GetTop(); c; c = c->next) dest.Push(c->value);
}

// Shared worker of the three member exports below. It accepts a class only after ClassDefine_Init
// has given it a member list, and answers null when the class has none or an allocation fails.
CClassDefine::CVar* AddMember(CClassDefine* cls, CClassDefine* type, const CWString& typeName,
                              const CWString& name, CIntStack* dims) {
  // The kind has to be tested as well as the pointer: a function class keeps a function node in
  // its container, which must not be used as a member list.
  if (!cls || !cls->members ||
      (cls->classKind != ZM_CLASS_STRUCT && cls->classKind != ZM_CLASS_UNION && cls->classKind != ZM_CLASS_ENUM))
    return nullptr;
  CClassDefine::CVar* var = new (std::nothrow) CClassDefine::CVar();
  if (!var) return nullptr;
  var->type = type;
  var->typeName.AssignText(typeName.GetText());
  var->name.AssignText(name.GetText());
  // -1 marks a member without a place. LayoutClassMembers writes the real offset when the type is
  // closed, and puts -1 back if the type grows past kMaxObjectBytes.
  var->offset = -1;
  CopyDimensions(var->dims, dims);
  // Until Append succeeds the list does not hold the record, so a failure has to delete it here.
  if (!cls->members->Append(var)) {
    delete var;
    return nullptr;
  }
  return var;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Life cycle and memory

ZMOUNT_API void* ZMOUNT_CALL zmount_interface_Malloc(size_t size) { return std::malloc(size); }

// Replaces the text of dest and answers dest, or null when there is no destination. Copying a
// string onto itself changes nothing.
ZMOUNT_API CWString* ZMOUNT_CALL zmount_interface_CopyWString(CWString* dest, const CWString* src) {
  if (!dest) return nullptr;
  if (dest == src) return dest;
  // A new buffer in this heap first, then the old destination is released.
  CWString copy;
  // A null src is not refused: it goes on as null text, and dest is still replaced.
  copy.AssignText(src ? src->GetText() : nullptr);
  *dest = std::move(copy);
  return dest;
}

ZMOUNT_API CMountContext* ZMOUNT_CALL zmount_interface_MountInit(int32_t debug) {
  return CreateMountContext(debug != 0);
}

ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountClear(CMountContext* ctx) {
  if (ctx) {
    // The generator of functions generated ahead; it owns no tree nodes.
    delete ctx->generator;
    // Cleared before the context is destroyed, so that DestroyMountContext does not meet a pointer
    // to the deleted generator.
    ctx->generator = nullptr;
  }
  DestroyMountContext(ctx);
}

// Creates an empty object for a type code. The result carries no type of its own, so the caller
// has to keep the code and hand the same one to DeleteMountObject. Null means an unknown code or a
// failed allocation.
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_NewMountObject(int32_t type) {
  switch (type) {
    case ZM_OBJ_FUNCTION: return NewFunctionNode();
    case ZM_OBJ_PARAMS: return NewParamsNode();
    case ZM_OBJ_PARAMS_CALL: return NewParamsCallNode();
    case ZM_OBJ_VAR_DECLARE: return NewVarDeclareNode();
    case ZM_OBJ_SENTENCE: return NewSentenceNode();
    case ZM_OBJ_CONDITION: return NewConditionNode();
    case ZM_OBJ_INCLUDE_LIB: return NewIncludeLibNode();
    case ZM_OBJ_CLASS_DEFINE: return NewClassDefine();
    case ZM_OBJ_CALL: return new (std::nothrow) CMountCall();
    // Comparison and instruction expressions are the same C++ class, so both codes create and
    // delete alike.
    case ZM_OBJ_COMPARE_EXPR:
    case ZM_OBJ_INSN_EXPR: return new (std::nothrow) CMountExpr();
    case ZM_OBJ_NODE_REF: return new (std::nothrow) CMountNodeRef();
    default: return nullptr;
  }
}

// The type code alone selects the cast and the way of release, so it must match the one the object
// was created with. A null object or an unknown code releases nothing.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_DeleteMountObject(int32_t type, void* object) {
  if (!object) return;
  switch (type) {
    case ZM_OBJ_FUNCTION:
    case ZM_OBJ_PARAMS:
    case ZM_OBJ_PARAMS_CALL:
    case ZM_OBJ_VAR_DECLARE:
    case ZM_OBJ_SENTENCE:
    case ZM_OBJ_CONDITION:
    case ZM_OBJ_INCLUDE_LIB:
      // The cast goes from void* straight to the base class, so CTreeNode has to stay at the start
      // of every node type listed above.
      DeleteNode(static_cast<CTreeNode*>(object));
      break;
    case ZM_OBJ_COMPARE_EXPR:
    case ZM_OBJ_INSN_EXPR:
      delete static_cast<CMountExpr*>(object);
      break;
    case ZM_OBJ_CLASS_DEFINE:
      DestroyClassDefine(static_cast<CClassDefine*>(object));
      break;
    case ZM_OBJ_CALL:
      DestroyMountCall(static_cast<CMountCall*>(object));
      break;
    case ZM_OBJ_NODE_REF:
      DestroyNodeRef(static_cast<CMountNodeRef*>(object));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Type definitions

ZMOUNT_API void* ZMOUNT_CALL zmount_interface_ClassDefine_Init(CClassDefine* cls, int32_t classKind) {
  if (!cls) return nullptr;
  // A container from an earlier Init goes first.
  if (cls->container) {
    // The kind still stored here is the old one, and it tells what the container really is. That
    // is why classKind is overwritten only after the release.
    if (cls->classKind == ZM_CLASS_FUNCTION) {
      DeleteNode(cls->function);
    } else if (cls->classKind >= ZM_CLASS_STRUCT && cls->classKind <= ZM_CLASS_ENUM) {
      cls->members->RemoveAll();
      delete cls->members;
    }
    cls->container = nullptr;
  }
  cls->classKind = classKind;
  switch (classKind) {
    case ZM_CLASS_STRUCT:
    case ZM_CLASS_UNION:
    case ZM_CLASS_ENUM: {
      CClassDefine::CVarList* list = new (std::nothrow) CClassDefine::CVarList();
      // A list that came up without its head node is treated like a failed allocation, so that
      // AddMember later sees a null list and refuses.
      if (list && !list->GetHead()) {
        delete list;
        list = nullptr;
      }
      cls->members = list;
      break;
    }
    case ZM_CLASS_FUNCTION:
      cls->function = NewFunctionNode();
      break;
    default:
      break;
  }
  // Only members or function was assigned above, yet the answer is read through container: the
  // three have to name the same storage.
  return cls->container;
}

ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddVar(
    CClassDefine* cls, CClassDefine* memberType, CWString typeName, CWString name, CIntStack* dims) {
  return AddMember(cls, memberType, typeName, name, dims);
}

// The member gets an empty type name and no dimensions, so layout counts it as a single element.
ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddVarNoArray(CClassDefine* cls,
                                                                                     CClassDefine* memberType,
                                                                                     CWString name) {
  return AddMember(cls, memberType, CWString(), name, nullptr);
}

// An enumeration member has no type. Its offset comes from its position alone when
// MountEnumClassEnd lays the type out.
ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddEnumMember(CClassDefine* cls,
                                                                                     CWString name) {
  return AddMember(cls, nullptr, CWString(), name, nullptr);
}

// Members are added between this call and MountStructClassEnd. The true passed here is the one
// difference from the enumeration export, whose End closes no scope.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountStructClassDefine(CMountContext* ctx, CClassDefine* cls) {
  return DeclareTypeSymbol(ctx, cls, true);
}

// Fixes the member offsets and the size, then closes the scope, which happens even for a null cls.
// With a maximum alignment of 4, a 1-byte member followed by an int32 gives offsets 0 and 1 + 1 %
// 4 = 2; the end is 6, and the size closes at 6 + 6 % 4 = 8.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountStructClassEnd(CMountContext* ctx, CClassDefine* cls) {
  LayoutClassMembers(ctx, cls);
  ctx->symbols.CloseScope();
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountEnumClassDefine(CMountContext* ctx, CClassDefine* cls) {
  return DeclareTypeSymbol(ctx, cls, false);
}

// Members get offsets in steps of 4 in list order: three members lie at 0, 4 and 8, and the type's
// size becomes 12. No scope is closed, unlike for a struct.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountEnumClassEnd(CMountContext* ctx, CClassDefine* cls) {
  LayoutClassMembers(ctx, cls);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountFunctionClassDefine(CMountContext* ctx, CClassDefine* cls) {
  return DeclareFunctionType(ctx, cls);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountClassReDefine(CMountContext* ctx, CWString existingName,
                                                               CWString newName) {
  CWString existing = Own(existingName);
  CWString name = Own(newName);
  CSymbol* type = ctx->symbols.Search(existing);
  // Only an existing type can be given a further name.
  if (!type || type->kind != ZM_SYM_TYPE || !type->classDefine) return false;
  // A new name that the search already finds is refused, which also covers giving a type its own
  // name again.
  if (ctx->symbols.Search(name)) return false;
  CSymbol* sym = ctx->symbols.AddSymbol(name, false);
  if (!sym) return false;
  sym->kind = ZM_SYM_TYPE;
  // Both names share one definition record, so a layout made through either is seen by both. The
  // record must not be released as if each name had its own.
  sym->classDefine = type->classDefine;
  return true;
}

// Pushes onto whatever var->dims already holds, so a second call adds dimensions instead of
// replacing them. The variable's dataSize, from which layout derives the element count, is not
// touched.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetVarDeclareArray(CVarDeclareNode* var, CIntStack* dims) {
  if (var) CopyDimensions(var->dims, dims);
}

// Answers null both for an unknown name and for a name that belongs to something other than a
// type.
ZMOUNT_API CClassDefine* ZMOUNT_CALL zmount_interface_GetClassDefine(CMountContext* ctx, CWString name) {
  CSymbol* sym = ctx->symbols.Search(Own(name));
  return sym && sym->kind == ZM_SYM_TYPE ? sym->classDefine : nullptr;
}

// Must stay in step with the order of ctx->builtins, since the type is picked by position.
ZMOUNT_API CClassDefine* ZMOUNT_CALL zmount_interface_GetEnumClass(CMountContext* ctx) {
  return ctx->builtins[4];  // int32
}

// The range test relies on the integer class codes lying next to each other, from ZM_TC_INT8 to
// ZM_TC_UINT32.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isIntClass(CMountContext* ctx, CClassDefine* cls) {
  uint32_t c = GetTypeClassCode(ctx, cls);
  return c >= ZM_TC_INT8 && c <= ZM_TC_UINT32;
}

// A strict test accepts only the address class. Otherwise the 32-bit integers pass too, signed and
// unsigned, but no narrower ones.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isAddrClass(CMountContext* ctx, CClassDefine* cls, bool strict) {
  uint32_t c = GetTypeClassCode(ctx, cls);
  if (c == ZM_TC_ADDR) return true;
  return !strict && (c == ZM_TC_INT32 || c == ZM_TC_UINT32);
}

// Like the integer test, this needs the floating-point codes to stay contiguous, from
// ZM_TC_FLOAT32 to ZM_TC_FLOAT80.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isFloatClass(CMountContext* ctx, CClassDefine* cls) {
  uint32_t c = GetTypeClassCode(ctx, cls);
  return c >= ZM_TC_FLOAT32 && c <= ZM_TC_FLOAT80;
}

// The same constant that layout uses as the alignment of function types; the context plays no
// part.
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetMachineWordLength(CMountContext*) { return kMachineWord; }

// ---------------------------------------------------------------------------
// Declarations

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountIncludeLib(CMountContext* ctx, CWString name) {
  return AddIncludeLib(ctx, Own(name));
}

ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_MountGlobalVar(CMountContext* ctx, CVarDeclareNode* var,
                                                               bool constant) {
  return DeclareGlobalVar(ctx, var, constant);
}

ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_MountFunction(CMountContext* ctx, CFunctionNode* func, bool entry) {
  return DeclareFunction(ctx, func, entry);
}

ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_SearchFunction(CMountContext* ctx, CWString name,
                                                               CParamsCallNode* firstArg) {
  return SearchFunction(ctx, Own(name), firstArg);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_CallFitsFunction(CMountContext* ctx, CFunctionNode* func,
                                                             CParamsCallNode* firstArg) {
  return CallFitsFunction(ctx, func, firstArg);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_FunctionFitsType(CMountContext* ctx, CFunctionNode* func,
                                                             CFunctionNode* type) {
  return FunctionFitsType(ctx, func, type);
}

// Makes the call go through a variable. The call keeps its own copy of the operand, so the
// caller's may go away afterwards.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetFunctionClassVarCallInsnsVar(CMountCall* call,
                                                                            const CMountOperand* operand) {
  if (!call || !operand) return;
  // Copied before the old operand is deleted: a failed allocation leaves the call as it was, and
  // operand may even be the call's present calleeOperand.
  CMountOperand* copy = new (std::nothrow) CMountOperand(*operand);
  if (!copy) return;
  delete call->calleeOperand;  // a copy from an earlier call
  call->calleeOperand = copy;
  call->viaVariable = 1;
}

// ---------------------------------------------------------------------------
// Sentences

ZMOUNT_API CSentenceNode* ZMOUNT_CALL zmount_interface_GetMountSentence(CMountContext* ctx, CTreeNode* owner,
                                                                       int32_t sentenceType, int32_t fileIndex,
                                                                       int32_t line) {
  return NewSentence(ctx, owner, sentenceType, fileIndex, line);
}

// Differs from the sibling form only in the last flag: here the node passed is the parent of the
// sentence, there it is the sentence before it.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountChildSentence(CMountContext* ctx, CTreeNode* parent,
                                                               CSentenceNode* sentence, bool keep) {
  return MountSentence(ctx, parent, sentence, keep, true);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountSiblingSentence(CMountContext* ctx, CTreeNode* previous,
                                                                 CSentenceNode* sentence, bool keep) {
  return MountSentence(ctx, previous, sentence, keep, false);
}

ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_MountLocalVarSentence(CMountContext* ctx, CTreeNode* inside,
                                                                      CSentenceNode* sentence) {
  return DeclareLocalVar(ctx, inside, sentence);
}

// Ends a function body. The scope is closed first on every path, so a failed body does not leave
// its scope open. With a null func nothing else happens, and body is neither mounted nor deleted.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountFunctionOwnerSentence(CMountContext* ctx, CFunctionNode* func,
                                                                       CSentenceNode* body, bool ok) {
  ctx->symbols.CloseScope();
  if (!func) return;
  if (ok) {
    // The body becomes the first child, which LayoutLocals and AppendLocal count on: they look for
    // the local variables among the siblings behind it.
    func->SetChild(body, 0);
    return;
  }
  // A failed body goes with the local-variable sentences behind it.
  func->firstChild = nullptr;
  // AppendLocal hangs the locals behind the body as siblings, so deleting the chain rather than
  // the single node takes them along.
  DeleteChain(body);
}

// ---------------------------------------------------------------------------
// Accessors

ZMOUNT_API CFunctionNode* ZMOUNT_CALL zmount_interface_GetFirstFunction(CMountContext* ctx) {
  // Null when the code section has no children. Further functions follow through GetNextSentence.
  return static_cast<CFunctionNode*>(ctx->codeSection->firstChild);
}

// For a function this is its body, and GetNextSentence then leads on to its local-variable
// sentences. The node must not be null.
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetFirstChildSentence(CTreeNode* node) { return node->firstChild; }

ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetNextSentence(CTreeNode* node) { return node->nextSibling; }

ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetLastSiblingSentence(CTreeNode* node) {
  return node->GetLastSibling();
}

// A node without children answers null; otherwise the sibling chain is walked from the first
// child.
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetLastChildSentence(CTreeNode* node) {
  return node->firstChild ? node->firstChild->GetLastSibling() : nullptr;
}

ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetSentenceType(CSentenceNode* sentence) {
  return sentence->sentenceType;
}

ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_SymbolTableSearch(CMountContext* ctx, CWString name) {
  return ctx->symbols.Search(Own(name));
}

ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetSymbolUsed(CSymbol* symbol, bool used) {
  symbol->used = used ? 1 : 0;
}

// The kind tells the caller how to read the answer of GetSymbolAttr, so it is needed before that
// pointer is used.
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetSymbolClass(CSymbol* symbol) { return symbol->kind; }

// The symbol's object; a label answers its code offset.
static void* SymbolObject(CSymbol* symbol) {
  // The offset travels inside the pointer value and must not be dereferenced. A label at offset 0
  // therefore answers null, which does not mean that the symbol lacks an object.
  if (symbol->kind == ZM_SYM_LABEL) return reinterpret_cast<void*>(static_cast<intptr_t>(symbol->labelOffset));
  return symbol->object;
}

ZMOUNT_API void* ZMOUNT_CALL zmount_interface_GetSymbolAttr(CSymbol* symbol) { return SymbolObject(symbol); }

// Gives the same answer as GetSymbolAttr for every kind of symbol.
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_GetSymbolExAttr(CSymbol* symbol) { return SymbolObject(symbol); }

// Points into the symbol itself: it lasts only as long as the symbol, and the caller must not
// release it.
ZMOUNT_API CWString* ZMOUNT_CALL zmount_interface_GetSymbolName(CSymbol* symbol) { return &symbol->name; }

// ---------------------------------------------------------------------------
// Output

ZMOUNT_API void ZMOUNT_CALL zmount_interface_AddSourceFileName(CMountContext* ctx, CWString name) {
  // Only a debug context keeps a source-file list.
  if (!ctx || !ctx->debugSection) return;
  CWString own = Own(name);
  // A name already listed is not added again, so repeated calls for one file leave the list and
  // its positions unchanged.
  if (ctx->debugSection->files->IndexOf(own) >= 0) return;
  ctx->debugSection->files->Add(own);
}

namespace {
// The exports answer only true or false; the reason for a failure is printed
// on standard output (system code page), where the compiler's own messages
// go, so that it reaches the build output.
bool Reported(bool ok, const std::string& error) {
  // A file that cannot be written is the caller's own message ("目标文件 ...
  // 无法打开"); every other reason is printed here.
  if (!ok && !error.empty() && !zobj::IsCannotWriteError(error)) {
    // Text already buffered on stdout goes out before the message, and the second flush sends the
    // message out at once, so the order of the build output holds.
    std::fflush(stdout);
    port::WriteSystem(stdout, "ZMount: " + error + "\n");
    std::fflush(stdout);
  }
  return ok;
}
}  // namespace

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_Generate(CMountContext* ctx) {
  if (!ctx) return false;
  // The reason of a failure stays in the context for the caller to report
  // in its own message format (zmount_interface_GetGenerateError).
  return GenerateCode(ctx, nullptr);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_GenerateFunction(CMountContext* ctx, CFunctionNode* func) {
  return GenerateFunctionNow(ctx, func);
}

// Answers the stored reason and position of a failed generation, or null if there is no reason.
// Each output pointer may be null. The text belongs to the context, so it has to be copied if it
// must outlive the context or a later change of the error.
ZMOUNT_API const char* ZMOUNT_CALL zmount_interface_GetGenerateError(CMountContext* ctx, int32_t* fileIndex,
                                                                    int32_t* line, int32_t* column) {
  // The positions are written even when null is returned; without a context all of them are -1.
  if (fileIndex) *fileIndex = ctx ? ctx->errorFileIndex : -1;
  if (line) *line = ctx ? ctx->errorLine : -1;
  if (column) *column = ctx ? ctx->errorColumn : -1;
  if (!ctx || ctx->generateError.empty()) return nullptr;
  return ctx->generateError.c_str();
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_OutPutDebugData(CMountContext* ctx, const char* sourcePath,
                                                            const char* debugDataPath) {
  if (!ctx) return false;
  std::string error;
  // Reported takes the text by reference, so it reads what the writer stored whichever argument is
  // evaluated first. Taken by value, it could be copied while still empty.
  return Reported(WriteDebugData(ctx, sourcePath, debugDataPath, &error), error);
}

ZMOUNT_API bool ZMOUNT_CALL zmount_interface_OutPut(CMountContext* ctx, const char* objectPath) {
  // A null context fails without a printed message, since no reason text exists yet.
  if (!ctx) return false;
  std::string error;
  return Reported(WriteObjectFile(ctx, objectPath, &error), error);
}

}  // extern "C"
