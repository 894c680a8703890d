// Output-stage helpers of the mount model that the exports reach only once
// code generation runs: linker directives, object-file names of functions,
// the data-section layout and tree helpers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "zmount/context.h"

namespace {

std::string Narrow(const CWString& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s.GetAt(i));
  return out;
}

class ModelTest : public ::testing::Test {
 public:
  CMountContext* ctx = nullptr;
  void SetUp() override { ctx = CreateMountContext(false); ASSERT_NE(ctx, nullptr); }
  void TearDown() override { DestroyMountContext(ctx); }

  CClassDefine* Type(const char16_t* name) {
    CSymbol* s = ctx->symbols.Search(CWString(name));
    return s && s->kind == ZM_SYM_TYPE ? s->classDefine : nullptr;
  }

  CFunctionNode* Func(const char16_t* name, std::initializer_list<const char16_t*> params,
                      uint32_t conv = ZM_CALL_DEFAULT, const char16_t* second = nullptr) {
    CFunctionNode* f = NewFunctionNode();
    f->name = name;
    if (second) f->secondName = second;
    f->attributes = conv;
    CTreeNode* last = nullptr;
    for (const char16_t* t : params) {
      CParamsNode* p = NewParamsNode();
      p->type = t ? Type(t) : nullptr;
      p->size = p->type ? p->type->size : -1;
      if (last)
        last->nextSibling = p;
      else
        f->params = p;
      last = p;
    }
    return f;
  }

  CFunctionSymbol* Declare(CFunctionNode* f, bool entry = false) {
    EXPECT_EQ(DeclareFunction(ctx, f, entry), 0);
    CFunctionSymbol* head = static_cast<CFunctionSymbol*>(
        ctx->symbols.Search(f->secondName.IsEmpty() ? f->name : f->secondName));
    for (CFunctionSymbol* s = head; s; s = s->nextOverload)
      if (s->function == f) return s;
    return nullptr;
  }

  std::string Directives() {
    EXPECT_TRUE(BuildDirectives(ctx));
    CSectionNode* d = FindSection(ctx->firstChild, CWString(u".drectve"), ZM_SECTION_DRECTVE);
    EXPECT_NE(d, nullptr);
    if (!d || !d->firstChild) return "<none>";
    return Narrow(static_cast<CVarDeclareNode*>(d->firstChild)->name);
  }
};

TEST_F(ModelTest, EmptyProgramHasEmptyDirectives) {
  EXPECT_EQ(Directives(), "");
  CSymbol* s = ctx->symbols.Search(CWString(u".drectve"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, ZM_SYM_SECTION);
  // The section chain is .data, .code, .drectve; a second run adds no section.
  EXPECT_EQ(Directives(), "");
  int n = 0;
  for (CTreeNode* c = ctx->firstChild; c; c = c->nextSibling) ++n;
  EXPECT_EQ(n, 3);
}

TEST_F(ModelTest, DirectivesNameTheEntryAsItsSymbolAndTheLibraries) {
  CFunctionNode* main = Func(u"main", {u"int16", u"float64"}, ZM_CALL_DEFAULT, u"Start");
  Declare(main, true);
  ASSERT_TRUE(AddIncludeLib(ctx, CWString(u"kernel32.lib")));
  ASSERT_TRUE(AddIncludeLib(ctx, CWString(u"user32.lib")));
  // The int16 parameter takes a whole 4-byte slot, as the callee's ret removes it.
  EXPECT_EQ(Directives(), " /ENTRY:Start@12 /DEFAULTLIB:\"kernel32.lib\" /DEFAULTLIB:\"user32.lib\"");
}

TEST_F(ModelTest, CStyleEntryHasNoSuffix) {
  Declare(Func(u"main", {u"int32", u"addr"}, ZM_CALL_C), true);
  EXPECT_EQ(Directives(), " /ENTRY:main");
}

TEST_F(ModelTest, ObjectFileNamesOfFunctionsAndOverloads) {
  CFunctionSymbol* a = Declare(Func(u"f", {u"int32"}));
  CFunctionSymbol* b = Declare(Func(u"f", {u"float32"}));
  CFunctionSymbol* c = Declare(Func(u"f", {u"int8", u"int8"}));
  CFunctionSymbol* d = Declare(Func(u"f", {u"float64"}));
  CFunctionSymbol* e = Declare(Func(u"printf", {u"addr", nullptr}, ZM_CALL_C));
  CFunctionSymbol* g = Declare(Func(u"g", {u"int8"}, ZM_CALL_STDCALL, u"MessageBoxA"));
  ASSERT_TRUE(a && b && c && d && e && g);
  auto own = [&](CFunctionSymbol* head, CFunctionSymbol* s) { return Narrow(NameFunctionSymbol(ctx, head, s).own); };
  // The language's own convention and stdcall are named after their
  // parameter types, overloaded in this file or not, whatever the order of
  // the declarations; C-style functions and second names keep the plain name.
  EXPECT_EQ(own(a, a), "_f@4$int32");
  EXPECT_EQ(own(a, b), "_f@4$float32");
  EXPECT_EQ(own(a, c), "_f@8$int8,int8");
  EXPECT_EQ(own(a, d), "_f@8$float64");
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, a, b).plain), "_f@4");
  EXPECT_EQ(own(e, e), "_printf");
  EXPECT_FALSE(NameFunctionSymbol(ctx, e, e).typed);
  EXPECT_EQ(own(g, g), "_MessageBoxA@4");
  EXPECT_FALSE(NameFunctionSymbol(ctx, g, g).typed);
  EXPECT_EQ(g->partner, ctx->symbols.Search(CWString(u"g")));
  // Where defined, the first overload of each plain name (f@4, f@8) defines
  // that name too; each typed name has its fetch name beside it, however
  // many overloads of the plain name the file declares.
  for (CFunctionSymbol* s : {a, b, c, d}) {
    EXPECT_TRUE(NameFunctionSymbol(ctx, a, s).typed);
    EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, a, s).fetch), own(a, s) + "$$");
    EXPECT_EQ(NameFunctionSymbol(ctx, a, s).plainAlias, s == a || s == c);
  }
  CFunctionSymbol* h = Declare(Func(u"h", {u"float32", u"addr"}));
  CFunctionSymbol* s = Declare(Func(u"s", {u"int32"}, ZM_CALL_STDCALL));
  CFunctionSymbol* n = Declare(Func(u"n", {u"int32"}, ZM_CALL_DEFAULT, u"Named"));
  ASSERT_TRUE(h && s && n);
  // An address and a uint32 are the 32-bit integer they are passed as: one
  // overload, spelt int32.
  EXPECT_EQ(own(h, h), "_h@8$float32,int32");
  CFunctionSymbol* u = Declare(Func(u"u", {u"uint32", u"addr"}));
  ASSERT_TRUE(u);
  EXPECT_EQ(own(u, u), "_u@8$int32,int32");
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, u, u).earlierTyped), "_u@8$uint32,addr");
  // Where defined, also under the spelling of the release before (every
  // type by its name), which its objects call; none where that is own.
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, h, h).earlierTyped), "_h@8$float32,addr");
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, a, a).earlierTyped), "");
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, h, h).fetch), "_h@8$float32,int32$$");
  EXPECT_EQ(own(s, s), "_s@4$int32");
  EXPECT_EQ(Narrow(NameFunctionSymbol(ctx, s, s).fetch), "_s@4$int32$$");
  EXPECT_EQ(own(n, n), "_Named@4");
  EXPECT_FALSE(NameFunctionSymbol(ctx, n, n).typed);
}

// The one judgement of alike types, as a table: whether two types are one
// as parameters (one overload) and as values (results), and that a typed
// name spells alike parameters alike. Function types are built here: two
// names of one signature, another convention, other parameters, another
// result, and the same nested one level down.
TEST_F(ModelTest, AlikeTypesAreOneJudgement) {
  auto list = [&](std::initializer_list<CClassDefine*> types) {
    CParamsNode* first = nullptr;
    CTreeNode* last = nullptr;
    for (CClassDefine* t : types) {
      CParamsNode* p = NewParamsNode();
      p->type = t;
      p->size = t->size;
      if (last)
        last->nextSibling = p;
      else
        first = p;
      last = p;
    }
    return first;
  };
  auto fnType = [&](const char16_t* name, uint32_t conv, std::initializer_list<CClassDefine*> params,
                    std::initializer_list<CClassDefine*> results) {
    CClassDefine* t = NewClassDefine();
    t->classKind = ZM_CLASS_FUNCTION;
    t->function = NewFunctionNode();
    t->function->name = name;
    t->function->attributes = conv;
    t->function->params = list(params);
    t->function->results = list(results);
    EXPECT_TRUE(DeclareFunctionType(ctx, t));
    return t;
  };
  CClassDefine *i32 = Type(u"int32"), *u32 = Type(u"uint32"), *adr = Type(u"addr"), *i16 = Type(u"int16"),
               *f32 = Type(u"float32");
  CClassDefine* fa = fnType(u"FA", ZM_CALL_DEFAULT, {i32}, {i32});
  CClassDefine* fb = fnType(u"FB", 0, {i32}, {i32});               // FA's signature under another name
  CClassDefine* fu = fnType(u"FU", ZM_CALL_DEFAULT, {u32}, {i32});  // a word parameter spelt otherwise
  CClassDefine* fp = fnType(u"FP", ZM_CALL_DEFAULT, {adr}, {i32});
  CClassDefine* fs = fnType(u"FS", ZM_CALL_STDCALL, {i32}, {i32});  // another convention
  CClassDefine* fr = fnType(u"FR", ZM_CALL_DEFAULT, {i32}, {u32});  // another result
  CClassDefine* fw = fnType(u"FW", ZM_CALL_DEFAULT, {i16}, {i32});  // another parameter
  CClassDefine* ga = fnType(u"GA", ZM_CALL_DEFAULT, {fa}, {i32});   // nested
  CClassDefine* gu = fnType(u"GU", ZM_CALL_DEFAULT, {fu}, {i32});
  CClassDefine* gr = fnType(u"GR", ZM_CALL_DEFAULT, {fr}, {i32});
  struct Row {
    CClassDefine *a, *b;
    bool parameter, value;
  } rows[] = {
      {i32, i32, true, true},  {i32, u32, true, false}, {u32, adr, true, false}, {i32, adr, true, false},
      {i32, i16, false, false}, {i32, f32, false, false}, {adr, fa, false, false}, {i32, fa, false, false},
      {u32, fa, false, false}, {fa, fb, true, true},     {fa, fu, true, true},     {fu, fp, true, true},
      {fa, fs, false, false},  {fa, fr, false, false},   {fa, fw, false, false},   {ga, gu, true, true},
      {ga, gr, false, false},  {ga, fa, false, false},
  };
  for (const Row& r : rows) {
    const std::string what = Narrow(r.a->name) + " / " + Narrow(r.b->name);
    for (auto [x, y] : {std::pair{r.a, r.b}, std::pair{r.b, r.a}}) {
      EXPECT_EQ(SameParameterType(ctx, x, y), r.parameter) << what;
      EXPECT_EQ(TypesCompatible(ctx, x, y), r.parameter) << what;
      EXPECT_EQ(SameValueType(ctx, x, y), r.value) << what;
      if (x->function && y->function) EXPECT_EQ(SameFunctionType(ctx, x->function, y->function), r.value) << what;
    }
    CWString sa, sb;
    AppendParameterTypeSpelling(ctx, sa, r.a);
    AppendParameterTypeSpelling(ctx, sb, r.b);
    EXPECT_EQ(sa.Equals(sb), r.parameter) << what << ": " << Narrow(sa) << " / " << Narrow(sb);
  }
  CWString spelt;
  AppendParameterTypeSpelling(ctx, spelt, gr);
  EXPECT_EQ(Narrow(spelt), "fn1(fn1(int32)(uint32))(int32)");
  // The transitive closure holds: every pair the table calls one is one
  // with every type that is one with either.
  CClassDefine* all[] = {i32, u32, adr, i16, f32, fa, fb, fu, fp, fs, fr, fw, ga, gu, gr};
  for (CClassDefine* x : all)
    for (CClassDefine* y : all)
      for (CClassDefine* z : all)
        for (auto same : {SameParameterType, SameValueType})
          if (same(ctx, x, y) && same(ctx, y, z))
            EXPECT_TRUE(same(ctx, x, z)) << Narrow(x->name) << Narrow(y->name) << Narrow(z->name);
}

TEST_F(ModelTest, ParameterByteCounts) {
  CFunctionNode* f = Func(u"f", {u"int32", u"float64"});
  EXPECT_EQ(GetParamBytes(f), 12);
  EXPECT_EQ(GetParamStackBytes(f), 12);
  CFunctionNode* g = Func(u"g", {u"int8", u"float80"});
  EXPECT_EQ(GetParamBytes(g), 11);
  EXPECT_EQ(GetParamStackBytes(g), 16);
  CFunctionNode* h = Func(u"h", {u"int32", nullptr});
  EXPECT_EQ(GetParamBytes(h), -1);
  DeleteNode(f);
  DeleteNode(g);
  DeleteNode(h);
}

TEST_F(ModelTest, DataSectionLayout) {
  struct V {
    const char16_t* type;
    const char16_t* name;
    int dataSize;
    int expect;
  } vars[] = {{u"int8", u"g1", 1, 0},
              {u"int32", u"g2", 4, 2},
              {nullptr, u"K", 4, 8},  // a typeless constant aligns by its data size
              {u"int8", u"g3", 3, 12},
              {u"int16", u"g4", 2, 16}};
  for (const V& v : vars) {
    CVarDeclareNode* n = NewVarDeclareNode();
    n->type = v.type ? Type(v.type) : nullptr;
    n->name = v.name;
    n->dataSize = v.dataSize;
    ASSERT_NE(DeclareGlobalVar(ctx, n, v.type == nullptr), nullptr);
  }
  LayoutDataSection(ctx, ctx->dataSection);
  int i = 0;
  for (CTreeNode* n = ctx->dataSection->firstChild; n; n = n->nextSibling, ++i)
    EXPECT_EQ(static_cast<CVarDeclareNode*>(n)->offset, vars[i].expect) << i;
  EXPECT_EQ(ctx->dataSection->dataSize, 20);  // 18 + 18 mod 4
  // A second run keeps the offsets.
  LayoutDataSection(ctx, ctx->dataSection);
  EXPECT_EQ(static_cast<CVarDeclareNode*>(ctx->dataSection->firstChild->nextSibling)->offset, 2);
}

TEST_F(ModelTest, TwoGlobalsFromTheEdgeCases) {
  for (auto [t, n] : {std::pair{u"int8", u"a"}, std::pair{u"int32", u"b"}}) {
    CVarDeclareNode* v = NewVarDeclareNode();
    v->type = Type(t);
    v->name = n;
    v->dataSize = v->type->size;
    ASSERT_NE(DeclareGlobalVar(ctx, v, false), nullptr);
  }
  LayoutDataSection(ctx, ctx->dataSection);
  EXPECT_EQ(ctx->dataSection->dataSize, 8);
}

TEST_F(ModelTest, DataSectionStopsAt2GB) {
  // 1.2 GB, then 1.2 GB more: the second finds no place and keeps offset -1;
  // a small one after it is still placed; the section's size stays exact.
  std::pair<const char16_t*, int> vars[] = {{u"a", 1200000000}, {u"b", 1200000000}, {u"c", 4}};
  for (auto [name, size] : vars) {
    CVarDeclareNode* v = NewVarDeclareNode();
    v->type = Type(u"int32");
    v->name = name;
    v->dataSize = size;
    ASSERT_NE(DeclareGlobalVar(ctx, v, false), nullptr);
  }
  LayoutDataSection(ctx, ctx->dataSection);
  CTreeNode* n = ctx->dataSection->firstChild;
  EXPECT_EQ(static_cast<CVarDeclareNode*>(n)->offset, 0);
  EXPECT_EQ(static_cast<CVarDeclareNode*>(n->nextSibling)->offset, -1);
  EXPECT_EQ(static_cast<CVarDeclareNode*>(n->nextSibling->nextSibling)->offset, 1200000000);
  EXPECT_EQ(ctx->dataSection->dataSize, 1200000004);
}

TEST_F(ModelTest, TreeHelpers) {
  EXPECT_EQ(NewSectionNode(ZM_SECTION_STACK), nullptr);
  EXPECT_EQ(FindSection(ctx->firstChild, CWString(u".data"), ZM_SECTION_CONST), nullptr);
  CSectionNode* odd = NewSectionNode(ZM_SECTION_CONST);
  odd->name = u".data";
  AddSection(ctx, odd);
  EXPECT_EQ(FindSection(ctx->firstChild, CWString(u".data"), ZM_SECTION_CONST), odd);

  // The last sentence of a body whose last sentence is an else holding an if.
  CFunctionNode* f = Func(u"f", {});
  Declare(f);
  CSentenceNode* body = NewSentence(ctx, f, ZM_SENT_BODY, 0, 1);
  CSentenceNode* ifs = NewSentence(ctx, body, ZM_SENT_IF, 0, 2);
  ASSERT_TRUE(MountSentence(ctx, body, ifs, true, true));
  CSentenceNode* els = NewSentence(ctx, body, ZM_SENT_ELSE, 0, 3);
  CSentenceNode* inner = NewSentence(ctx, els, ZM_SENT_IF, 0, 4);
  ASSERT_TRUE(MountSentence(ctx, els, inner, true, true));
  ASSERT_TRUE(MountSentence(ctx, body, els, true, true));
  EXPECT_EQ(FindLastSentence(ifs), inner);
  EXPECT_EQ(FindEnclosingFunction(inner), f);
  ctx->symbols.CloseScope();

  // Debug records hang under their parent and go with the tree.
  CMountContext* dbg = CreateMountContext(true);
  ASSERT_NE(dbg->debugSection, nullptr);
  AddDebugLineRecord(dbg->debugSection, 0, 10, 0x20);
  AddDebugVarRecord(dbg->debugSection, 1, 3, 0x8);
  AddDebugFunctionRecord(dbg->debugSection, 0, 2, 0x10, 0x40);
  int kinds = 0;
  for (CTreeNode* n = dbg->debugSection->firstChild; n; n = n->nextSibling)
    kinds = kinds * 10 + static_cast<CDebugNode*>(n)->recordKind;
  EXPECT_EQ(kinds, 123);
  EXPECT_EQ(static_cast<CDebugFunctionNode*>(dbg->debugSection->firstChild->GetLastSibling())->endOffset, 0x40);
  DestroyMountContext(dbg);
}

TEST_F(ModelTest, SymbolWalkVisitsEveryScope) {
  int before = 0;
  ctx->symbols.scopes.ForEachSymbol([&](CSymbol*) { ++before; });
  EXPECT_EQ(before, 16);  // 14 types and 2 sections in block 0
  CFunctionNode* f = Func(u"f", {u"int32", u"int32"});
  Declare(f);
  CSentenceNode* body = NewSentence(ctx, f, ZM_SENT_BODY, 0, 1);
  ctx->symbols.CloseScope();
  (void)body;
  int after = 0, params = 0;
  ctx->symbols.scopes.ForEachSymbol([&](CSymbol* s) {
    ++after;
    if (s->kind == ZM_SYM_PARAM) ++params;
  });
  EXPECT_EQ(after, 16 + 1 + 2);  // the function's name, then its closed body scope
  EXPECT_EQ(params, 2);
}

TEST_F(ModelTest, ReleasedFunctionScopesKeepProgramSymbols) {
  // Two closed scopes: one with locals only (its container goes), one that
  // also holds a constant declared inside a body (it stays, the locals go),
  // in list form (few symbols) and in hash form (more than 20).
  for (int count : {3, 30}) {
    SCOPED_TRACE(count);
    const int32_t onlyLocals = ctx->symbols.OpenBlockScope();
    for (int i = 0; i < count; ++i) {
      CSymbol* s = ctx->symbols.AddSymbol(CWString((u"l" + std::u16string(1, u'a' + i % 26) +
                                                    std::u16string(1, u'a' + i / 26)).c_str()), false);
      ASSERT_NE(s, nullptr);
      s->kind = i % 3 == 0 ? ZM_SYM_LOCAL_VAR : i % 3 == 1 ? ZM_SYM_PARAM : ZM_SYM_LABEL;
    }
    ctx->symbols.CloseScope();
    const int32_t mixed = ctx->symbols.OpenBlockScope();
    for (int i = 0; i < count; ++i) {
      CSymbol* s = ctx->symbols.AddSymbol(CWString((u"m" + std::u16string(1, u'a' + i % 26) +
                                                    std::u16string(1, u'a' + i / 26)).c_str()), false);
      ASSERT_NE(s, nullptr);
      s->kind = ZM_SYM_LOCAL_VAR;
    }
    CSymbol* constant = ctx->symbols.AddSymbol(CWString(u"kept"), false);
    ASSERT_NE(constant, nullptr);
    constant->kind = ZM_SYM_GLOBAL_VAR;
    ctx->symbols.CloseScope();
    ctx->symbols.ReleaseFunctionScopes(onlyLocals, mixed);
    EXPECT_EQ(ctx->symbols.scopes.GetSlot(onlyLocals)->container, nullptr);
    auto* slot = ctx->symbols.scopes.GetSlot(mixed);
    EXPECT_EQ(slot->Find(CWString(u"kept")), constant);
    EXPECT_EQ(slot->Find(CWString(u"maa")), nullptr);
    int left = 0;
    ctx->symbols.scopes.ForEachSymbol([&](CSymbol* s) { left += s == constant || s->kind == ZM_SYM_LOCAL_VAR; });
    EXPECT_EQ(left, 1);
    slot->Remove(constant);
  }
  // Block 0 is never released.
  ctx->symbols.ReleaseFunctionScopes(0, 0);
  EXPECT_NE(ctx->symbols.Search(CWString(u"int32")), nullptr);
}

}  // namespace

// A declaration without a body that repeats one already made (parameters
// alike as parameters, results alike as results, one convention, the same
// second name) names that function: one symbol, no further overload. One
// that differs in its results (an int32 result is not a uint32 one, nor an
// address) or convention, or a second body, still clashes.
TEST_F(ModelTest, RepeatedDeclarationsNameOneFunction) {
  auto declared = [&](const char16_t* name, std::initializer_list<const char16_t*> params, uint32_t conv,
                      const char16_t* result = nullptr, bool body = false) {
    CFunctionNode* f = Func(name, params, conv);
    f->declaredOnly = !body;
    if (result) {
      CParamsNode* r = NewParamsNode();
      r->type = Type(result);
      r->size = r->type ? r->type->size : -1;
      f->results = r;
    }
    return f;
  };
  auto count = [&](const char16_t* name) {
    int n = 0;
    for (auto* s = static_cast<CFunctionSymbol*>(ctx->symbols.Search(CWString(name))); s; s = s->nextOverload) ++n;
    return n;
  };
  struct Case {
    const char16_t* first;
    const char16_t* again;
    uint32_t conv;
    uint32_t againConv;
    const char16_t* againResult;
    bool body;
    int32_t code;  // of the repeated declaration
  };
  const Case cases[] = {
      {u"int32", u"int32", ZM_CALL_STDCALL, ZM_CALL_STDCALL, u"int32", false, 0},
      {u"int32", u"addr", ZM_CALL_STDCALL, ZM_CALL_STDCALL, u"int32", false, 0},
      {u"addr", u"uint32", ZM_CALL_DEFAULT, ZM_CALL_DEFAULT, u"int32", false, 0},
      {u"int32", u"int32", ZM_CALL_C, ZM_CALL_C, u"int32", false, 0},
      {u"int32", u"int32", ZM_CALL_STDCALL, ZM_CALL_STDCALL, u"float32", false, ZM_FUNC_SAME_SIGNATURE},
      {u"int32", u"uint32", ZM_CALL_STDCALL, ZM_CALL_STDCALL, u"uint32", false, ZM_FUNC_SAME_SIGNATURE},
      {u"addr", u"int32", ZM_CALL_DEFAULT, ZM_CALL_DEFAULT, u"addr", false, ZM_FUNC_SAME_SIGNATURE},
      {u"int32", u"int32", ZM_CALL_STDCALL, ZM_CALL_DEFAULT, u"int32", false, ZM_FUNC_SAME_SIGNATURE},
      {u"int32", u"int32", ZM_CALL_C, ZM_CALL_C, u"float32", false, ZM_FUNC_C_OVERLOAD},
      {u"int32", u"int32", ZM_CALL_STDCALL, ZM_CALL_STDCALL, u"int32", true, ZM_FUNC_SAME_SIGNATURE},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(k);
    const std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'a' + k++));
    CFunctionNode* first = declared(name.c_str(), {c.first}, c.conv, u"int32");
    ASSERT_EQ(DeclareFunction(ctx, first, false), 0);
    CSymbol* symbol = ctx->symbols.Search(CWString(name.c_str()));
    CFunctionNode* again = declared(name.c_str(), {c.again}, c.againConv, c.againResult, c.body);
    const int32_t code = DeclareFunction(ctx, again, false);
    EXPECT_EQ(code, c.code);
    if (code != 0) DeleteNode(again);
    EXPECT_EQ(count(name.c_str()), 1);
    EXPECT_EQ(ctx->symbols.Search(CWString(name.c_str())), symbol);
    EXPECT_EQ(symbol->function, first);
  }
}
