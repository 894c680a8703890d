// Type definitions: built-in types, classification, the mount context's life cycle.
#include <cstdio>
#include <new>

#include "zmount/context.h"

int32_t g_zmountBitMode = 32;

namespace {

struct BuiltinType {
  const char16_t* name;
  int32_t size;
};

// Type number = row. "addr" is the machine word.
const BuiltinType kBuiltinTypes[kBuiltinTypeCount] = {
    {u"int8", 1},    {u"uint8", 1},   {u"int16", 2},   {u"uint16", 2},   {u"int32", 4},
    {u"uint32", 4},  {u"int64", 8},   {u"uint64", 8},  {u"int128", 16},  {u"uint128", 16},
    {u"float32", 4}, {u"float64", 8}, {u"float80", 10}, {u"addr", kMachineWord},
};

// Rows of kBuiltinTypes for the twelve type class codes 0x101000..0x10100B.
const int kClassCodeRows[12] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13};

void DeclareBuiltinTypes(CMountContext* ctx) {
  for (int i = 0; i < kBuiltinTypeCount; ++i) {
    CWString name(kBuiltinTypes[i].name);
    CSymbol* sym = ctx->symbols.AddSymbol(name, false);
    if (!sym) continue;
    CClassDefine* cls = NewClassDefine();
    if (!cls) {
      ctx->symbols.RemoveFromCurrent(sym);
      continue;
    }
    cls->name = name;
    cls->size = kBuiltinTypes[i].size;
    cls->classKind = ZM_CLASS_BUILTIN;
    cls->fileIndex = -1;
    cls->typeNumber = i;
    sym->kind = ZM_SYM_TYPE;
    sym->classDefine = cls;
    ctx->builtins[i] = cls;
  }
}

}  // namespace

CMountContext* CreateMountContext(bool debug) {
  CMountContext* ctx = new (std::nothrow) CMountContext();
  if (!ctx) return nullptr;
  ctx->typeCode = ZM_NODE_ROOT;
  ctx->typeList = new (std::nothrow) CClassDefineList();
  if (!ctx->typeList || !ctx->typeList->GetHead() || !ctx->symbols.scopeStack.GetHead()) {
    DestroyMountContext(ctx);
    return nullptr;
  }
  // Reset: alignment, target, bit mode, scopes.
  ctx->maxAlignment = kMaxAlignment;
  ctx->target = 1;
  g_zmountBitMode = 32;
  if (!ctx->symbols.Reset()) {
    DestroyMountContext(ctx);
    return nullptr;
  }
  ctx->debug = debug ? 1 : 0;

  DeclareBuiltinTypes(ctx);

  ctx->dataSection = static_cast<CDataSectionNode*>(DeclareSection(ctx, ZM_SECTION_DATA));
  ctx->codeSection = static_cast<CCodeSectionNode*>(DeclareSection(ctx, ZM_SECTION_CODE));
  if (!ctx->dataSection || !ctx->codeSection) {
    DestroyMountContext(ctx);
    return nullptr;
  }
  if (debug) {
    for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling)
      if (static_cast<CSectionNode*>(n)->kind == ZM_SECTION_ZDEBUG) {
        ctx->debugSection = static_cast<CDebugSectionNode*>(n);
        break;
      }
    if (!ctx->debugSection) ctx->debugSection = static_cast<CDebugSectionNode*>(DeclareSection(ctx, ZM_SECTION_ZDEBUG));
    if (!ctx->debugSection) {
      DestroyMountContext(ctx);
      return nullptr;
    }
  }
  return ctx;
}

void DestroyMountContext(CMountContext* ctx) {
  if (!ctx) return;
  // Symbols first: they only point at the records freed below.
  ctx->symbols.Destroy();
  DeleteChain(ctx->firstLib);
  ctx->firstLib = nullptr;
  DeleteChain(ctx->firstChild);
  ctx->firstChild = nullptr;
  if (ctx->typeList) {
    ctx->typeList->RemoveAll();
    delete ctx->typeList;
    ctx->typeList = nullptr;
  }
  for (CClassDefine*& b : ctx->builtins) {
    DestroyClassDefine(b);
    b = nullptr;
  }
  delete ctx;
}

uint32_t GetTypeClassCode(CMountContext* ctx, CClassDefine* type) {
  if (!type) return 0;
  // The common case first: a built-in type itself, still under its own name,
  // gets the answer the name search below would give (the names differ).
  if (ctx && type->typeNumber >= 0 && type->typeNumber < kBuiltinTypeCount &&
      ctx->builtins[type->typeNumber] == type) {
    const int row = type->typeNumber;
    for (int code = 0; code < 12; ++code)
      if (kClassCodeRows[code] == row) {
        if (type->name.Equals(kBuiltinTypes[row].name)) return ZM_TC_INT8 + code;
        break;
      }
  }
  for (int code = 0; code < 12; ++code)
    if (type->name.Equals(kBuiltinTypes[kClassCodeRows[code]].name)) return ZM_TC_INT8 + code;
  // A function type is an address; so is anything that is a built-in record
  // under another name (an alias made by MountClassReDefine).
  if (type->classKind == ZM_CLASS_FUNCTION) return ZM_TC_ADDR;
  for (int code = 0; code < 12; ++code)
    if (ctx && ctx->builtins[kClassCodeRows[code]] == type) return ZM_TC_INT8 + code;
  if (!ctx) return 0;
  CSymbol* sym = ctx->symbols.Search(type->name);
  if (!sym || sym->kind != ZM_SYM_TYPE || !sym->classDefine) return 0;
  CClassDefine* found = sym->classDefine;
  if (found->classKind == ZM_CLASS_FUNCTION) return ZM_TC_ADDR;
  for (int code = 0; code < 12; ++code) {
    CSymbol* b = ctx->symbols.Search(CWString(kBuiltinTypes[kClassCodeRows[code]].name));
    if (b && b->kind == ZM_SYM_TYPE && b->classDefine == found) return ZM_TC_INT8 + code;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Alike types: which spellings are one type. Every question of that kind
// asks here: whether two declarations are one overload, which overload a
// declaration, a call or a function value names, whether a function fits a
// function type, and how a type is spelt in a typed object name.
//
// One type: a type and its aliases (the record is shared); an address and
// another address, whatever either points at; two function types of one
// convention, parameters and results, whatever they are called; a structure,
// union or enumeration only itself. As a parameter, at every depth, the
// 32-bit words are one type besides: int32, uint32 and every address are
// passed as the same four bytes and make one overload. Results keep their
// own type (an int32 result is not a uint32 one).

namespace {

enum class ShapeKind { kVariadic, kWord, kBuiltin, kFunction, kRecord };

struct TypeShape {
  ShapeKind kind = ShapeKind::kVariadic;
  uint32_t code = 0;                       // kBuiltin: the class code
  const CFunctionNode* function = nullptr; // kFunction
  const CClassDefine* record = nullptr;    // kRecord (and kFunction past the depth limit)
};

// Function types inside function types are compared this deep; deeper ones
// by their records alone.
constexpr int kShapeDepth = 8;

TypeShape ShapeOf(CMountContext* ctx, CClassDefine* type, bool parameter, int depth) {
  TypeShape s;
  if (!type) return s;
  if (type->classKind == ZM_CLASS_FUNCTION && type->function && depth < kShapeDepth) {
    s.kind = ShapeKind::kFunction;
    s.function = type->function;
    return s;
  }
  const uint32_t code = type->classKind == ZM_CLASS_FUNCTION ? 0 : GetTypeClassCode(ctx, type);
  if (parameter && (code == ZM_TC_INT32 || code == ZM_TC_UINT32 || code == ZM_TC_ADDR)) {
    s.kind = ShapeKind::kWord;
  } else if (code != 0) {
    s.kind = ShapeKind::kBuiltin;
    s.code = code;
  } else {
    s.kind = ShapeKind::kRecord;
    s.record = type;
  }
  return s;
}

bool SameType(CMountContext* ctx, CClassDefine* a, CClassDefine* b, bool parameter, int depth);

bool SameList(CMountContext* ctx, const CTreeNode* x, const CTreeNode* y, bool parameter, int depth) {
  for (; x && y; x = x->nextSibling, y = y->nextSibling)
    if (!SameType(ctx, static_cast<const CParamsNode*>(x)->type, static_cast<const CParamsNode*>(y)->type, parameter,
                  depth))
      return false;
  return !x && !y;
}

bool SameSignature(CMountContext* ctx, const CFunctionNode* f, const CFunctionNode* g, int depth) {
  if (f == g) return true;
  return FunctionConvention(f) == FunctionConvention(g) && SameList(ctx, f->params, g->params, true, depth + 1) &&
         SameList(ctx, f->results, g->results, false, depth + 1);
}

bool SameType(CMountContext* ctx, CClassDefine* a, CClassDefine* b, bool parameter, int depth) {
  if (a == b) return true;
  const TypeShape x = ShapeOf(ctx, a, parameter, depth), y = ShapeOf(ctx, b, parameter, depth);
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case ShapeKind::kVariadic:
    case ShapeKind::kWord: return true;
    case ShapeKind::kBuiltin: return x.code == y.code;
    case ShapeKind::kFunction: return SameSignature(ctx, x.function, y.function, depth);
    case ShapeKind::kRecord: return x.record->name.Equals(y.record->name);
  }
  return false;
}

void AppendAsciiText(CWString& text, const char* ascii) {
  for (const char* p = ascii; *p; ++p) text.AppendChar(static_cast<char16_t>(*p));
}

void AppendSpelling(CMountContext* ctx, CWString& text, CClassDefine* type, bool parameter, int depth);

void AppendListSpelling(CMountContext* ctx, CWString& text, const CTreeNode* list, bool parameter, int depth) {
  for (const CTreeNode* n = list; n; n = n->nextSibling) {
    if (n != list) text.AppendChar(u',');
    AppendSpelling(ctx, text, static_cast<const CParamsNode*>(n)->type, parameter, depth);
  }
}

void AppendSpelling(CMountContext* ctx, CWString& text, CClassDefine* type, bool parameter, int depth) {
  const TypeShape s = ShapeOf(ctx, type, parameter, depth);
  switch (s.kind) {
    case ShapeKind::kVariadic: text.AppendText(u"..."); return;
    case ShapeKind::kWord: text.AppendText(u"int32"); return;
    case ShapeKind::kBuiltin: text.AppendText(ZMountBuiltinTypeName(s.code)); return;
    case ShapeKind::kFunction: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "fn%u(", static_cast<unsigned>(FunctionConvention(s.function)));
      AppendAsciiText(text, buf);
      AppendListSpelling(ctx, text, s.function->params, true, depth + 1);
      text.AppendText(u")(");
      AppendListSpelling(ctx, text, s.function->results, false, depth + 1);
      text.AppendChar(u')');
      return;
    }
    case ShapeKind::kRecord: text.Append(type->name); return;
  }
}

}  // namespace

uint32_t FunctionConvention(const CFunctionNode* f) {
  const uint32_t c = f->attributes & ZM_CALL_MASK;
  return c == 0 ? static_cast<uint32_t>(ZM_CALL_DEFAULT) : c;
}

bool SameParameterType(CMountContext* ctx, CClassDefine* a, CClassDefine* b) { return SameType(ctx, a, b, true, 0); }

bool SameValueType(CMountContext* ctx, CClassDefine* a, CClassDefine* b) { return SameType(ctx, a, b, false, 0); }

bool SameFunctionType(CMountContext* ctx, const CFunctionNode* f, const CFunctionNode* g) {
  return f && g && SameSignature(ctx, f, g, 0);
}

void AppendParameterTypeSpelling(CMountContext* ctx, CWString& text, CClassDefine* type) {
  AppendSpelling(ctx, text, type, true, 0);
}

bool TypesCompatible(CMountContext* ctx, CClassDefine* a, CClassDefine* b) {
  return a && b && SameParameterType(ctx, a, b);
}
