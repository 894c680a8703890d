// Mounting: declarations, functions, sentences and the linker directives.
//
// Every declaring operation except parameters first searches the name in all
// open scopes and refuses it when any has it, so a declaration never hides an
// outer name; parameters may hide global names.
#include <cstdio>
#include <new>

#include "foundation/tokenizer.h"
#include "zmount/context.h"

CSectionNode* DeclareSection(CMountContext* ctx, int32_t kind) {
  CWString name(GetSectionName(kind));
  CSymbol* found = ctx->symbols.Search(name);
  if (found && found->kind == ZM_SYM_SECTION) return found->section;
  CSectionNode* section = NewSectionNode(kind);
  if (!section) return nullptr;
  CSymbol* sym = ctx->symbols.AddSymbol(name, false);
  if (!sym) {
    DeleteNode(section);
    return nullptr;
  }
  sym->kind = ZM_SYM_SECTION;
  sym->section = section;
  section->symbol = sym;
  AddSection(ctx, section);
  return section;
}

bool DeclareTypeSymbol(CMountContext* ctx, CClassDefine* type, bool opensScope) {
  if (!type || ctx->symbols.Search(type->name)) return false;
  CSymbol* sym = ctx->symbols.AddSymbol(type->name, false);
  if (!sym) return false;
  if (!ctx->typeList->Append(type)) {
    ctx->symbols.RemoveFromCurrent(sym);
    return false;
  }
  sym->kind = ZM_SYM_TYPE;
  sym->classDefine = type;
  if (opensScope) ctx->symbols.OpenBlockScope();
  return true;
}

bool DeclareFunctionType(CMountContext* ctx, CClassDefine* type) {
  if (!type || type->classKind != ZM_CLASS_FUNCTION || !type->function) return false;
  type->name.AssignText(type->function->name.GetText());
  type->size = kMachineWord;
  return DeclareTypeSymbol(ctx, type, false);
}

CSymbol* DeclareGlobalVar(CMountContext* ctx, CVarDeclareNode* var, bool constant) {
  if (!var || ctx->symbols.Search(var->name)) return nullptr;
  CSymbol* sym = ctx->symbols.AddSymbol(var->name, false, true);
  if (!sym) return nullptr;
  sym->kind = constant ? ZM_SYM_CONSTANT : ZM_SYM_GLOBAL_VAR;
  sym->var = var;
  AppendRemembered(ctx->dataSection, ctx->lastGlobal, var);
  return sym;
}

// ---------------------------------------------------------------------------
// Functions

namespace {

// How an argument fits a parameter of type `type`: kExact as it is (a value
// of an alike type, a function that has the parameter's function type, an
// address or a constant for a 32-bit word), kConverted through what a call
// allows besides (a 32-bit integer for an address and the reverse, an
// address or a constant for a function type, a function for a word), kNone
// not at all.
enum Fit { kNone = 0, kConverted = 1, kExact = 2 };

Fit ArgumentFit(CMountContext* ctx, CClassDefine* type, CParamsCallNode* arg) {
  const uint32_t c = GetTypeClassCode(ctx, type);
  const bool functionType = type && type->classKind == ZM_CLASS_FUNCTION && type->function;
  if (arg->argKind == ZM_ARG_OPERAND) {
    const CMountOperand& op = arg->operand;
    // A function value fits a parameter of function type when it fits the
    // type (FunctionFitsType, the one check): a function name by one of its
    // overloads, a value of another function type by its own.
    if (functionType) {
      if (op.mode == ZM_MODE_FUNC_ADDR) {
        for (CSymbol* s = op.symbol; s; s = s->isFunctionForm ? static_cast<CFunctionSymbol*>(s)->nextOverload : nullptr)
          if ((s->kind == ZM_SYM_FUNCTION || s->kind == ZM_SYM_FUNCTION_DECL) && s->function &&
              FunctionFitsType(ctx, s->function, type->function))
            return kExact;
        return kNone;
      }
      CClassDefine* given = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
      if (op.mode != ZM_MODE_ADDRESS && given && given->classKind == ZM_CLASS_FUNCTION && given->function)
        return given == type || FunctionFitsType(ctx, given->function, type->function) ? kExact : kNone;
    }
    const bool word = c == ZM_TC_INT32 || c == ZM_TC_UINT32 || c == ZM_TC_ADDR;
    if (op.mode == ZM_MODE_ADDRESS) return !word ? kNone : functionType ? kConverted : kExact;
    if (op.mode == ZM_MODE_FUNC_ADDR) return word ? kConverted : kNone;
    CClassDefine* given = op.mode == ZM_MODE_INDIRECT ? op.pointeeType : op.type;
    if (!type || !given) return kNone;
    if (SameValueType(ctx, type, given)) return kExact;
    // An address (or a function value) and a 32-bit integer pass for each
    // other; int32 and uint32 do not, and a parameter of function type takes
    // function values alone (an integer would be called).
    if (functionType) return kNone;
    const uint32_t g = GetTypeClassCode(ctx, given);
    auto integer = [](uint32_t k) { return k == ZM_TC_INT32 || k == ZM_TC_UINT32; };
    return (c == ZM_TC_ADDR && integer(g)) || (g == ZM_TC_ADDR && integer(c)) ? kConverted : kNone;
  }
  if (arg->argKind == ZM_ARG_VALUE) {
    if (!((c >= ZM_TC_INT8 && c <= ZM_TC_UINT32) || c == ZM_TC_ADDR)) return kNone;
    return functionType ? kConverted : kExact;
  }
  return kExact;
}

// Parameters and arguments in step; an untyped parameter (the variadic
// marker) accepts the rest. The answer is the worst fit of an argument.
Fit CallFit(CMountContext* ctx, CFunctionNode* func, CParamsCallNode* args) {
  Fit worst = kExact;
  CTreeNode* a = args;
  for (CTreeNode* n = func->params; n; n = n->nextSibling) {
    CParamsNode* p = static_cast<CParamsNode*>(n);
    if (!p->type) return worst;
    if (!a) return kNone;
    const Fit f = ArgumentFit(ctx, p->type, static_cast<CParamsCallNode*>(a));
    if (f == kNone) return kNone;
    if (f < worst) worst = f;
    a = a->nextSibling;
  }
  return a == nullptr ? worst : kNone;
}

// How a call fits a function: the best it fits one of the declarations
// that name it (a header's UINT and a source's 整数32 alike), so that each
// declaration's own types may be passed as they are.
Fit DeclaredCallFit(CMountContext* ctx, CFunctionNode* func, CParamsCallNode* args) {
  Fit best = CallFit(ctx, func, args);
  for (CFunctionNode* d = func->nextDeclaration; d && best != kExact; d = d->nextDeclaration) {
    const Fit f = CallFit(ctx, d, args);
    if (f > best) best = f;
  }
  return best;
}

bool CallMatches(CMountContext* ctx, CFunctionNode* func, CParamsCallNode* args) {
  return DeclaredCallFit(ctx, func, args) != kNone;
}

CSymbol* MatchCStyleCall(CMountContext* ctx, CSymbol* sym, CParamsCallNode* args) {
  return sym->function && CallMatches(ctx, sym->function, args) ? sym : nullptr;
}

// The first overload that every argument fits as it is; else the first that
// they fit at all. So a function name goes to the overload that takes its
// type rather than to an address one, and an address to the address
// overload rather than to one of a function type, whichever is written
// first.
CSymbol* MatchOverloadCall(CMountContext* ctx, CFunctionSymbol* first, CParamsCallNode* args) {
  CFunctionSymbol* converted = nullptr;
  for (CFunctionSymbol* s = first; s; s = s->nextOverload) {
    if (!s->function) continue;
    const Fit f = DeclaredCallFit(ctx, s->function, args);
    if (f == kExact) return s;
    if (f == kConverted && !converted) converted = s;
  }
  return converted;
}

CFunctionSymbol* FindSameSignature(CMountContext* ctx, CFunctionSymbol* first, CParamsNode* params) {
  for (CFunctionSymbol* s = first; s; s = s->nextOverload) {
    if (!s->function) continue;
    CTreeNode* x = s->function->params;
    CTreeNode* y = params;
    bool same = true;
    while (x && y) {
      if (!TypesCompatible(ctx, static_cast<CParamsNode*>(x)->type, static_cast<CParamsNode*>(y)->type)) {
        same = false;
        break;
      }
      x = x->nextSibling;
      y = y->nextSibling;
    }
    if (same && !x && !y) return s;
  }
  return nullptr;
}

// What DeclareFunctionName made, so that a refused declaration can be undone.
struct DeclaredName {
  CFunctionSymbol* symbol = nullptr;
  CFunctionSymbol* chainHead = nullptr;  // set when `symbol` joined an overload chain
  bool same = false;  // `symbol` was there: the declaration names its function again
};

// Whether a declaration without a body names the function `earlier` again
// rather than clashing with it (their parameters are already judged one
// overload): the same second name and one function type (convention,
// parameters and results alike, as the one judgement of alike types says),
// so that a header's declaration and a source's own, or one header included
// twice, are one function with one symbol.
bool DeclaresAgain(CMountContext* ctx, const CFunctionNode* func, const CFunctionNode* earlier) {
  return func->declaredOnly && earlier && func->secondName.Equals(earlier->secondName) &&
         SameFunctionType(ctx, func, earlier);
}

int32_t DeclareFunctionName(CMountContext* ctx, CFunctionNode* func, const CWString& name, DeclaredName* out) {
  int32_t kind = func->declaredOnly ? ZM_SYM_FUNCTION_DECL : ZM_SYM_FUNCTION;
  CSymbol* found = ctx->symbols.Search(name);
  if (!found) {
    CSymbol* sym = ctx->symbols.AddSymbol(name, true);
    if (!sym) return -1;
    sym->kind = kind;
    sym->function = func;
    out->symbol = static_cast<CFunctionSymbol*>(sym);
    return 0;
  }
  if ((found->kind != ZM_SYM_FUNCTION && found->kind != ZM_SYM_FUNCTION_DECL) || !found->isFunctionForm)
    return ZM_FUNC_NAME_IN_USE;
  CFunctionSymbol* head = static_cast<CFunctionSymbol*>(found);
  CFunctionSymbol* same = FindSameSignature(ctx, head, func->params);
  if (same && DeclaresAgain(ctx, func, same->function)) {
    out->symbol = same;
    out->same = true;
    return 0;
  }
  if ((func->attributes & ZM_CALL_MASK) == ZM_CALL_C) return ZM_FUNC_C_OVERLOAD;
  if (same) return ZM_FUNC_SAME_SIGNATURE;
  // An overload: a function-form symbol outside every scope, at the end of
  // the chain that starts at the symbol found by name.
  CFunctionSymbol* sym = static_cast<CFunctionSymbol*>(NewSymbol(name, true));
  if (!sym) return -1;
  sym->kind = kind;
  sym->function = func;
  CFunctionSymbol* last = head;
  while (last->nextOverload) last = last->nextOverload;
  last->nextOverload = sym;
  sym->overloadIndex = last->overloadIndex + 1;
  out->symbol = sym;
  out->chainHead = head;
  return 0;
}

void UndoFunctionName(CMountContext* ctx, DeclaredName& d) {
  if (!d.symbol || d.same) {
    d.symbol = nullptr;
    return;
  }
  if (d.chainHead) {
    CFunctionSymbol* prev = d.chainHead;
    while (prev->nextOverload && prev->nextOverload != d.symbol) prev = prev->nextOverload;
    if (prev->nextOverload == d.symbol) prev->nextOverload = d.symbol->nextOverload;
    d.symbol->nextOverload = nullptr;
    FreeSymbol(d.symbol);
  } else {
    ctx->symbols.RemoveFromCurrent(d.symbol);
  }
  d.symbol = nullptr;
}

}  // namespace

int32_t DeclareFunction(CMountContext* ctx, CFunctionNode* func, bool entry) {
  if (!func) return -1;
  DeclaredName second, first;
  if (!func->secondName.IsEmpty()) {
    int32_t c = DeclareFunctionName(ctx, func, func->secondName, &second);
    if (c > 0) return -c;
    if (c < 0) return c;
  }
  int32_t c = DeclareFunctionName(ctx, func, func->name, &first);
  // A refused declaration leaves no symbol behind: the caller deletes the
  // node, and a symbol still pointing at it would be used after it is freed.
  if (c != 0) {
    UndoFunctionName(ctx, second);
    return c;
  }
  if (entry && ctx->entryFunction) {
    UndoFunctionName(ctx, first);
    UndoFunctionName(ctx, second);
    return ZM_FUNC_ENTRY_TWICE;
  }
  if (entry) ctx->entryFunction = func;
  // A declaration of a function declared before keeps that one's symbols
  // and is chained to its node, for the calls that fit it.
  if (!first.same) {
    first.symbol->partner = second.symbol;
    if (second.symbol) second.symbol->partner = first.symbol;
  } else {
    CFunctionNode* last = first.symbol->function;
    while (last->nextDeclaration) last = last->nextDeclaration;
    if (last != func) last->nextDeclaration = func;
  }
  LayoutParameters(kMachineWord, func);
  // Functions are only ever appended, so the remembered last one saves a
  // walk over all the others for each declaration.
  AppendRemembered(ctx->codeSection, ctx->lastFunction, func);
  ctx->localsFunction = nullptr;
  ctx->localsLast = nullptr;
  return 0;
}

bool CallFitsFunction(CMountContext* ctx, CFunctionNode* func, CParamsCallNode* args) {
  return func && CallMatches(ctx, func, args);
}

bool FunctionFitsType(CMountContext* ctx, const CFunctionNode* func, const CFunctionNode* type) {
  if (!func || !type) return false;
  return SameFunctionType(ctx, func, type);
}

CSymbol* SearchFunction(CMountContext* ctx, const CWString& name, CParamsCallNode* args) {
  CSymbol* sym = ctx->symbols.Search(name);
  if (!sym || (sym->kind != ZM_SYM_FUNCTION && sym->kind != ZM_SYM_FUNCTION_DECL) || !sym->function) return nullptr;
  if ((sym->function->attributes & ZM_CALL_MASK) == ZM_CALL_C) return MatchCStyleCall(ctx, sym, args);
  if (!sym->isFunctionForm) return nullptr;
  return MatchOverloadCall(ctx, static_cast<CFunctionSymbol*>(sym), args);
}

// ---------------------------------------------------------------------------
// Sentences

namespace {

bool OpensBlock(int32_t type) {
  switch (type) {
    case ZM_SENT_BODY:
    case ZM_SENT_IF:
    case ZM_SENT_ELSE_IF:
    case ZM_SENT_ELSE:
    case ZM_SENT_LOOP:
    case ZM_SENT_SWITCH:
    case ZM_SENT_CASE:
    case ZM_SENT_DEFAULT:
      return true;
    default:
      return false;
  }
}

}  // namespace

CSentenceNode* NewSentence(CMountContext* ctx, CTreeNode* owner, int32_t type, int32_t fileIndex, int32_t line) {
  CSentenceNode* s = NewSentenceNode();
  if (!s) return nullptr;
  s->sentenceType = type;
  s->owner = owner;
  s->fileIndex = fileIndex;
  s->line = line;
  if (OpensBlock(type)) s->blockId = ctx->symbols.OpenBlockScope();
  if (owner && static_cast<CZMLTreeNode*>(owner)->typeCode == ZM_NODE_FUNCTION) {
    CFunctionNode* f = static_cast<CFunctionNode*>(owner);
    // The new sentence becomes the body. An earlier body is replaced; the
    // local-variable sentences that follow it stay behind the new one.
    if (CTreeNode* old = f->firstChild) {
      s->nextSibling = old->nextSibling;
      old->nextSibling = nullptr;
      DeleteNode(old);
    }
    f->SetChild(s, 0);
    ++ctx->bodiesMounted;
    for (CTreeNode* n = f->params; n; n = n->nextSibling) {
      CParamsNode* p = static_cast<CParamsNode*>(n);
      if (!p->type) continue;
      CSymbol* sym = ctx->symbols.AddSymbol(p->name, false, true);
      if (!sym) continue;
      sym->kind = ZM_SYM_PARAM;
      sym->param = p;
    }
  }
  return s;
}

// A declaration's type name is most often a copy of its type's own name (every
// temporary has one): the node then shares the type's buffer and the copy goes
// back to the pool at once.
static void ShareTypeName(CVarDeclareNode* var) {
  if (var->type && !var->typeName.IsEmpty() && var->typeName.Equals(var->type->name)) var->typeName = var->type->name;
}

CSymbol* DeclareLocalVar(CMountContext* ctx, CTreeNode* target, CSentenceNode* sentence) {
  if (!sentence) return nullptr;
  CVarDeclareNode* var = sentence->var;
  CFunctionNode* func = FindEnclosingFunction(target);
  CSymbol* sym = nullptr;
  if (var && func && func->firstChild && !ctx->symbols.Search(var->name))
    sym = ctx->symbols.AddSymbol(var->name, false, true);
  if (!sym) {
    DeleteNode(sentence);
    return nullptr;
  }
  sym->kind = ZM_SYM_LOCAL_VAR;
  sym->var = var;
  ShareTypeName(var);
  // Local variables follow the body among the function's children, in
  // declaration order: their storage is function-wide, their name is visible
  // only in the scope that was current.
  AppendLocal(ctx, func, sentence);
  func->hasLocals = 1;
  return sym;
}

bool MountSentence(CMountContext* ctx, CTreeNode* target, CSentenceNode* sentence, bool keep, bool asChild) {
  if (!sentence) return false;
  switch (sentence->sentenceType) {
    case ZM_SENT_IF:
    case ZM_SENT_ELSE_IF:
    case ZM_SENT_ELSE:
    case ZM_SENT_LOOP:
    case ZM_SENT_SWITCH:
    case ZM_SENT_CASE:
    case ZM_SENT_DEFAULT:
      ctx->symbols.CloseScope();
      break;
    default:
      break;
  }
  if (!keep) {
    DeleteNode(sentence);
    return true;
  }
  if (!target) {
    DeleteNode(sentence);
    return false;
  }
  if (sentence->sentenceType == ZM_SENT_LOCAL_VAR) return DeclareLocalVar(ctx, target, sentence) != nullptr;
  if (sentence->sentenceType == ZM_SENT_LABEL) {
    // Labels are declared function-wide, in the body's scope.
    CFunctionNode* func = FindEnclosingFunction(target);
    CSentenceNode* body = func ? static_cast<CSentenceNode*>(func->firstChild) : nullptr;
    if (!body || !sentence->word) {
      DeleteNode(sentence);
      return false;
    }
    const CWString& name = GetWordText(sentence->word);
    ctx->symbols.ReopenBlockScope(body->blockId);
    CSymbol* sym = nullptr;
    if (!ctx->symbols.Search(name)) sym = ctx->symbols.AddSymbol(name, false);
    ctx->symbols.CloseScope();
    if (!sym) {
      DeleteNode(sentence);
      return false;
    }
    sym->kind = ZM_SYM_LABEL;
    sym->labelOffset = -1;
    sentence->labelSymbol = sym;
  }
  if (asChild)
    target->AppendChild(sentence);
  else
    target->AppendSibling(sentence);
  return true;
}

// ---------------------------------------------------------------------------
// Output support

bool BuildDirectives(CMountContext* ctx) {
  CSectionNode* section = NewSectionNode(ZM_SECTION_DRECTVE);
  if (!section) return false;
  CVarDeclareNode* holder = NewVarDeclareNode();
  if (!holder) {
    DeleteNode(section);
    return false;
  }
  CWString text;
  if (CFunctionNode* entry = ctx->entryFunction) {
    text.AppendText(u" /ENTRY:");
    // The entry point is named exactly as its symbol in the object file;
    // the linker adds the leading underscore of the C naming itself.
    text.Append(NameFunction(ctx, entry).own.MidToEnd(1));
  }
  for (CTreeNode* n = ctx->firstLib; n; n = n->nextSibling) {
    text.AppendText(u" /DEFAULTLIB:\"");
    text.Append(static_cast<CIncludeLibNode*>(n)->name);
    text.AppendChar(u'"');
  }
  holder->name = text;
  section->SetChild(holder, 0);
  CSectionNode* existing = FindSection(ctx->firstChild, section->name, section->kind);
  if (existing) {
    // Output runs once; a second run replaces the earlier text.
    DeleteChain(existing->firstChild);
    existing->SetChild(holder, 0);
    section->firstChild = nullptr;
    DeleteNode(section);
    return true;
  }
  AddSection(ctx, section);
  CSymbol* sym = ctx->symbols.AddSymbol(section->name, false);
  if (sym) {
    sym->kind = ZM_SYM_SECTION;
    sym->section = section;
    section->symbol = sym;
  }
  return true;
}

namespace {

void AppendAscii(CWString& text, const char* ascii) {
  for (const char* p = ascii; *p; ++p) text.AppendChar(static_cast<char16_t>(*p));
}

// The C-style name: "_", the object name, and for the other conventions "@"
// with the bytes of the parameters.
CWString PlainFunctionName(const CFunctionNode* f) {
  CWString name(u"_");
  name.Append(f->secondName.IsEmpty() ? f->name : f->secondName);
  if ((f->attributes & ZM_CALL_MASK) != ZM_CALL_C) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "@%d", static_cast<int>(GetParamStackBytes(f)));
    AppendAscii(name, buf);
  }
  return name;
}

// The parameters' types as typed names spell them (the one judgement of
// alike types spells them): every two spellings the compiler takes for one
// overload read alike.
void AppendTypeList(CMountContext* ctx, CWString& text, const CTreeNode* list) {
  for (const CTreeNode* n = list; n; n = n->nextSibling) {
    if (n != list) text.AppendChar(u',');
    AppendParameterTypeSpelling(ctx, text, static_cast<const CParamsNode*>(n)->type);
  }
}

// The plain name and "$" with the parameters' types ("_f@4$float32",
// "_f@8$int32,int32", where int32, uint32 and every address read int32):
// what tells overloads of one plain name apart, whatever order a file
// declares them in and however it spells their types.
CWString TypedFunctionName(CMountContext* ctx, const CFunctionNode* f) {
  CWString name = PlainFunctionName(f);
  name.AppendChar(u'$');
  AppendTypeList(ctx, name, f->params);
  return name;
}

bool Defines(const CFunctionSymbol* s) { return s->kind == ZM_SYM_FUNCTION && s->function && !s->function->declaredOnly; }

}  // namespace

FunctionSymbolNames NameFunctionSymbol(CMountContext* ctx, CFunctionSymbol* head, CFunctionSymbol* sym) {
  FunctionSymbolNames names;
  const CFunctionNode* f = sym->function;
  names.plain = PlainFunctionName(f);
  names.own = names.plain;
  const uint32_t convention = f->attributes & ZM_CALL_MASK;
  const bool entry = ctx && f == ctx->entryFunction;
  // The language's own convention and stdcall: another file may define
  // overloads of the same plain name, so every such function is named after
  // its parameter types. A C-style function has no overloads, a second name
  // is one function of a DLL, and the entry is named by the linker's option.
  const bool typedConvention =
      (convention == ZM_CALL_DEFAULT || convention == ZM_CALL_STDCALL) && f->secondName.IsEmpty() && !entry;
  bool shared = false;
  for (CFunctionSymbol* s = head; s && !shared; s = s->nextOverload)
    shared = s != sym && s->function && PlainFunctionName(s->function).Equals(names.plain);
  if (!typedConvention && !shared) return names;
  names.typed = true;
  names.own = TypedFunctionName(ctx, f);
  // The spelling objects of the release before called by: each type by its
  // name (an address "addr", a function type by what it is called).
  CWString spelt = names.plain;
  spelt.AppendChar(u'$');
  for (const CTreeNode* n = f->params; n; n = n->nextSibling) {
    const CClassDefine* type = static_cast<const CParamsNode*>(n)->type;
    if (n != f->params) spelt.AppendChar(u',');
    if (type)
      spelt.Append(type->name);
    else
      spelt.AppendText(u"...");
  }
  if (!spelt.Equals(names.own)) names.earlierTyped = spelt;
  // Types this file declares as two overloads but that read alike (two
  // function types of one signature) keep the overload's place as well.
  for (CFunctionSymbol* s = head; s; s = s->nextOverload) {
    if (s == sym || !s->function || !TypedFunctionName(ctx, s->function).Equals(names.own)) continue;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%d", static_cast<int>(sym->overloadIndex));
    AppendAscii(names.own, buf);
    break;
  }
  // The first overload of a plain name this file defines stands for the
  // plain name too, the name objects of earlier releases call; as several
  // files may each define overloads of it, that name is select-any.
  names.plainAlias = Defines(sym);
  for (CFunctionSymbol* s = head; s && s != sym && names.plainAlias; s = s->nextOverload)
    if (Defines(s) && PlainFunctionName(s->function).Equals(names.plain)) names.plainAlias = false;
  // The fetch name: the typed name and "$$" (no typed name holds "$$").
  names.fetch = names.own;
  names.fetch.AppendText(u"$$");
  return names;
}

FunctionSymbolNames NameFunction(CMountContext* ctx, CFunctionNode* f) {
  const CWString& used = f->secondName.IsEmpty() ? f->name : f->secondName;
  CSymbol* found = ctx ? ctx->symbols.Search(used) : nullptr;
  if (found && found->isFunctionForm) {
    CFunctionSymbol* head = static_cast<CFunctionSymbol*>(found);
    for (CFunctionSymbol* s = head; s; s = s->nextOverload)
      if (s->function == f) return NameFunctionSymbol(ctx, head, s);
  }
  CFunctionSymbol alone{};
  alone.kind = ZM_SYM_FUNCTION_DECL;
  alone.function = f;
  return NameFunctionSymbol(ctx, &alone, &alone);
}

const CWString& GetWordText(CLexWord* word) { return word->text; }
