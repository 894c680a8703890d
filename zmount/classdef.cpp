// Type definitions: built-in types, classification, the mount context's life cycle.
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

bool TypesCompatible(CMountContext* ctx, CClassDefine* a, CClassDefine* b) {
  if (!a || !b) return false;
  if (a->name.Equals(b->name)) return true;
  uint32_t ca = GetTypeClassCode(ctx, a);
  uint32_t cb = GetTypeClassCode(ctx, b);
  auto isWordInt = [](uint32_t c) { return c == ZM_TC_INT32 || c == ZM_TC_UINT32; };
  return (ca == ZM_TC_ADDR && isWordInt(cb)) || (cb == ZM_TC_ADDR && isWordInt(ca));
}
