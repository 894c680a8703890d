// The model half of ZMount through its exports: life cycle, types, layout,
// scopes, function declarations and overloads, sentences, ownership.
#include <string>

#include "zmount_helpers.h"

namespace {

// ---------------------------------------------------------------------------
// Life cycle

TEST(ZMountLifeCycle, FreshContextHoldsBuiltinTypesAndSections) {
  // Both flag values are run because the .zdebug section exists with debug 1 and not with 0, while
  // the types and the other two sections must be the same.
  for (int debug : {0, 1}) {
    CMountContext* ctx = zmount_interface_MountInit(debug);
    ASSERT_NE(ctx, nullptr);
    struct Row {
      const char16_t* name;
      int size;
    } rows[] = {{u"int8", 1},    {u"uint8", 1},   {u"int16", 2},    {u"uint16", 2},   {u"int32", 4},
                {u"uint32", 4},  {u"int64", 8},   {u"uint64", 8},   {u"int128", 16},  {u"uint128", 16},
                {u"float32", 4}, {u"float64", 8}, {u"float80", 10}, {u"addr", 4}};
    // The rows stand in typeNumber order, so number++ also checks that the fourteen built-in types
    // are numbered 0 to 13 without a gap. Reordering the rows would break this check.
    int number = 0;
    for (const Row& r : rows) {
      CSymbol* s = zmount_interface_SymbolTableSearch(ctx, W(r.name));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(zmount_interface_GetSymbolClass(s), ZM_SYM_TYPE);
      CClassDefine* c = static_cast<CClassDefine*>(zmount_interface_GetSymbolAttr(s));
      EXPECT_EQ(c->size, r.size);
      EXPECT_EQ(c->classKind, ZM_CLASS_BUILTIN);
      EXPECT_EQ(c->typeNumber, number++);
      EXPECT_EQ(c->fileIndex, -1);
      EXPECT_TRUE(zmount_interface_GetSymbolName(s)->Equals(r.name));
    }
    for (const char16_t* sec : {u".data", u".code"}) {
      CSymbol* s = zmount_interface_SymbolTableSearch(ctx, W(sec));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(zmount_interface_GetSymbolClass(s), ZM_SYM_SECTION);
    }
    CSymbol* dbg = zmount_interface_SymbolTableSearch(ctx, W(u".zdebug"));
    EXPECT_EQ(dbg != nullptr, debug == 1);
    // The section chain begins ".data", ".code".
    CSectionNode* data = static_cast<CSectionNode*>(
        zmount_interface_GetSymbolAttr(zmount_interface_SymbolTableSearch(ctx, W(u".data"))));
    EXPECT_EQ(data->kind, ZM_SECTION_DATA);
    ASSERT_NE(data->nextSibling, nullptr);
    EXPECT_EQ(static_cast<CSectionNode*>(data->nextSibling)->kind, ZM_SECTION_CODE);
    EXPECT_EQ(zmount_interface_GetFirstFunction(ctx), nullptr);
    EXPECT_EQ(zmount_interface_GetMachineWordLength(ctx), 4);
    zmount_interface_MountClear(ctx);
  }
  zmount_interface_MountClear(nullptr);  // ignored
}

TEST(ZMountLifeCycle, ContextsAreIndependentAndReinitWorks) {
  CMountContext* a = zmount_interface_MountInit(0);
  CMountContext* b = zmount_interface_MountInit(1);
  ASSERT_TRUE(a && b);
  // The node is built by hand because this is a plain TEST with two contexts, while the Var helper
  // belongs to the fixture and looks types up in its single ctx.
  CVarDeclareNode* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
  v->type = zmount_interface_GetClassDefine(a, W(u"int32"));
  SetText(&v->name, u"onlyInA");
  v->dataSize = 4;
  ASSERT_NE(zmount_interface_MountGlobalVar(a, v, false), nullptr);
  EXPECT_NE(zmount_interface_SymbolTableSearch(a, W(u"onlyInA")), nullptr);
  EXPECT_EQ(zmount_interface_SymbolTableSearch(b, W(u"onlyInA")), nullptr);
  zmount_interface_MountClear(a);
  // b is untouched by a's clear; a new context starts fresh.
  EXPECT_NE(zmount_interface_SymbolTableSearch(b, W(u"addr")), nullptr);
  zmount_interface_MountClear(b);
  CMountContext* c = zmount_interface_MountInit(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zmount_interface_SymbolTableSearch(c, W(u"onlyInA")), nullptr);
  zmount_interface_MountClear(c);
}

TEST(ZMountLifeCycle, SourceFileListKeepsOneEntryPerName) {
  CMountContext* ctx = zmount_interface_MountInit(1);
  zmount_interface_AddSourceFileName(ctx, W(u"a.zmp"));
  zmount_interface_AddSourceFileName(ctx, W(u"b.zmh"));
  zmount_interface_AddSourceFileName(ctx, W(u"a.zmp"));
  CDebugSectionNode* dbg = static_cast<CDebugSectionNode*>(
      zmount_interface_GetSymbolAttr(zmount_interface_SymbolTableSearch(ctx, W(u".zdebug"))));
  ASSERT_NE(dbg, nullptr);
  EXPECT_EQ(dbg->kind, ZM_SECTION_ZDEBUG);
  // Three calls leave two entries: the repeated a.zmp is dropped, and b.zmh keeps index 1.
  ASSERT_EQ(dbg->files->GetCount(), 2);
  EXPECT_TRUE(dbg->files->GetAt(1)->Equals(u"b.zmh"));
  zmount_interface_MountClear(ctx);
  // Without the debug flag there is no list to add to: the call does nothing.
  CMountContext* plain = zmount_interface_MountInit(0);
  zmount_interface_AddSourceFileName(plain, W(u"a.zmp"));
  zmount_interface_MountClear(plain);
}

TEST(ZMountLifeCycle, OutputStagesNeedAGeneratedTree) {
  CMountContext* ctx = zmount_interface_MountInit(1);
  // Nothing is written before code generation.
  EXPECT_FALSE(zmount_interface_OutPut(ctx, "a.obj"));
  EXPECT_FALSE(zmount_interface_OutPutDebugData(ctx, "a.zmp", "a.zdb"));
  // The order of calls matters here. OutPut returns false until Generate has run, a second
  // Generate returns false, and that refusal does not spoil the first result, since OutPut
  // succeeds afterwards.
  EXPECT_TRUE(zmount_interface_Generate(ctx));
  EXPECT_FALSE(zmount_interface_Generate(ctx));  // a second run is refused
  EXPECT_TRUE(zmount_interface_OutPut(ctx, "a.obj"));
  zmount_interface_MountClear(ctx);
  EXPECT_FALSE(zmount_interface_Generate(nullptr));
}

// ---------------------------------------------------------------------------
// Objects and ownership

TEST_F(ZMountTest, NewMountObjectInitialStates) {
  // Codes without a creatable record give nullptr. The list covers both ends of the range and also
  // the gap at 10, whose neighbours 9 and 11 both create records.
  for (int t : {1, 2, 10, 16, 0, -1, 100}) EXPECT_EQ(zmount_interface_NewMountObject(t), nullptr) << t;

  // Plain numbers instead of the ZM_OBJ_ names pin the values themselves, which also have to come
  // back in typeCode.
  auto* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(3));
  EXPECT_EQ(f->typeCode, 3);
  EXPECT_TRUE(f->name.IsEmpty() && f->secondName.IsEmpty());
  EXPECT_EQ(f->attributes & ZM_CALL_MASK, ZM_CALL_DEFAULT);
  // In fields such as codeStart, number and offset, -1 means not assigned yet. Zero could not say
  // that, because 0 is a real value: the first local of a function has offset 0.
  EXPECT_EQ(f->codeStart, -1);
  EXPECT_EQ(f->number, -1);
  EXPECT_EQ(f->firstChild, nullptr);
  zmount_interface_DeleteMountObject(3, f);

  auto* p = static_cast<CParamsNode*>(zmount_interface_NewMountObject(4));
  EXPECT_EQ(p->typeCode, 4);
  EXPECT_EQ(p->offset, -1);
  zmount_interface_DeleteMountObject(4, p);

  auto* pc = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(5));
  EXPECT_EQ(pc->typeCode, 5);
  EXPECT_EQ(pc->argKind, 0);
  EXPECT_EQ(pc->operand.symbol, nullptr);
  zmount_interface_DeleteMountObject(5, pc);

  auto* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(6));
  EXPECT_EQ(v->typeCode, 6);
  EXPECT_EQ(v->offset, -1);
  EXPECT_EQ(v->fileIndex, -1);
  EXPECT_EQ(v->number, -1);
  EXPECT_EQ(v->initData, nullptr);
  zmount_interface_DeleteMountObject(6, v);

  auto* s = static_cast<CSentenceNode*>(zmount_interface_NewMountObject(7));
  EXPECT_EQ(s->typeCode, 7);
  EXPECT_EQ(s->blockId, -1);
  EXPECT_EQ(s->fileIndex, -1);
  EXPECT_EQ(s->line, -1);
  EXPECT_EQ(s->sentenceType, 0);
  EXPECT_EQ(s->payload, nullptr);
  zmount_interface_DeleteMountObject(7, s);

  auto* c = static_cast<CConditionNode*>(zmount_interface_NewMountObject(8));
  EXPECT_EQ(c->typeCode, 8);
  EXPECT_EQ(c->compare, nullptr);
  zmount_interface_DeleteMountObject(8, c);

  auto* lib = static_cast<CIncludeLibNode*>(zmount_interface_NewMountObject(9));
  EXPECT_EQ(lib->typeCode, 9);
  EXPECT_TRUE(lib->name.IsEmpty());
  zmount_interface_DeleteMountObject(9, lib);

  auto* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(11));
  EXPECT_EQ(cls->size, 0);
  EXPECT_EQ(cls->classKind, 0);
  EXPECT_EQ(cls->fileIndex, -1);
  EXPECT_EQ(cls->typeNumber, -1);
  EXPECT_EQ(cls->container, nullptr);
  zmount_interface_DeleteMountObject(11, cls);

  auto* call = static_cast<CMountCall*>(zmount_interface_NewMountObject(12));
  EXPECT_EQ(call->callee, nullptr);
  EXPECT_EQ(call->viaVariable, 0);
  zmount_interface_DeleteMountObject(12, call);
  for (int t : {13, 14}) {
    // Codes 13 and 14 both give a CMountExpr, yet each record is deleted with the code it was
    // created with.
    auto* e = static_cast<CMountExpr*>(zmount_interface_NewMountObject(t));
    EXPECT_EQ(e->form, 0);
    EXPECT_EQ(e->left.symbol, nullptr);
    zmount_interface_DeleteMountObject(t, e);
  }
  auto* ref = static_cast<CMountNodeRef*>(zmount_interface_NewMountObject(15));
  EXPECT_EQ(ref->node, nullptr);
  zmount_interface_DeleteMountObject(15, ref);

  // Deleting nullptr must do nothing for the codes 0 to 19, including those that create no record
  // at all.
  for (int t = 0; t < 20; ++t) zmount_interface_DeleteMountObject(t, nullptr);
}

TEST_F(ZMountTest, UnmountedRecordsAreFreedWithWhatTheyHold) {
  // A call record with argument and receiver chains and an owned operand copy.
  auto* call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
  // The call record owns both chains. Deleting it has to free the three arguments and the one
  // receiver, so the test calls no FreeArgs for them.
  call->args = Args({Arg(ZM_ARG_VALUE), Arg(ZM_ARG_OPERAND, u"int32"), Arg(ZM_ARG_VALUE)});
  call->results = Args({Arg(ZM_ARG_OPERAND, u"int32")});
  CMountOperand op{};
  op.type = Type(u"addr");
  op.byteOffset = 12;
  zmount_interface_SetFunctionClassVarCallInsnsVar(call, &op);
  zmount_interface_SetFunctionClassVarCallInsnsVar(call, &op);  // replaces the first copy
  ASSERT_NE(call->calleeOperand, nullptr);
  // The record keeps a copy instead of the pointer it was given, so a caller may pass an operand
  // from its own stack, as this test does.
  EXPECT_NE(call->calleeOperand, &op);
  EXPECT_EQ(call->calleeOperand->byteOffset, 12);
  EXPECT_EQ(call->viaVariable, 1);
  zmount_interface_DeleteMountObject(ZM_OBJ_CALL, call);

  auto* ref = static_cast<CMountNodeRef*>(zmount_interface_NewMountObject(ZM_OBJ_NODE_REF));
  // The reference owns the whole chain behind node, not just its head; the test releases neither
  // argument itself.
  ref->node = Args({Arg(ZM_ARG_VALUE), Arg(ZM_ARG_VALUE)});
  zmount_interface_DeleteMountObject(ZM_OBJ_NODE_REF, ref);

  // A variable with initial data from the library's heap and dimensions.
  zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, Var(u"int16", u"arr", 5, true));

  // A function with parameters and results.
  zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, Func(u"f", {u"int32", u"float64"}, 1, {u"int8", u"int8"}));

  // A function type with its function node, a struct with members.
  auto* ft = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  // For a function type, Init answers with a function node instead of a member container.
  // Parameters are chained to that node, and deleting the type releases the node along with them.
  auto* fn = static_cast<CFunctionNode*>(zmount_interface_ClassDefine_Init(ft, ZM_CLASS_FUNCTION));
  ASSERT_NE(fn, nullptr);
  Chain(&fn->params, Param(u"int32", u"x"));
  zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, ft);

  auto* st = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  zmount_interface_ClassDefine_Init(st, ZM_CLASS_STRUCT);
  zmount_interface_ClassDefine_Init(st, ZM_CLASS_UNION);  // a second Init replaces the container
  SetText(&st->name, u"S");
  zmount_interface_ClassDefine_AddVarNoArray(st, Type(u"int8"), W(u"a"));
  zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, st);

  // A condition with its comparison and grouped children.
  auto* cond = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  // The outer condition is a pure group without a comparison of its own. The comparison sits on
  // the child, so deletion has to descend through firstChild to reach it.
  cond->firstChild = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  static_cast<CConditionNode*>(cond->firstChild)->compare =
      static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
  zmount_interface_DeleteMountObject(ZM_OBJ_CONDITION, cond);
}

TEST_F(ZMountTest, CopyWStringAndMallocLiveInTheLibrary) {
  auto* lib = static_cast<CIncludeLibNode*>(zmount_interface_NewMountObject(ZM_OBJ_INCLUDE_LIB));
  CWString src(u"kernel32.lib");
  EXPECT_EQ(zmount_interface_CopyWString(&lib->name, &src), &lib->name);
  // A copy, not a share: the caller's buffer is not counted by the library.
  EXPECT_NE(lib->name.GetText(), src.GetText());
  EXPECT_EQ(src.GetRefCount(), 1);
  EXPECT_TRUE(lib->name.Equals(src));
  // Copying a field onto itself must leave the text intact; an implementation that released the
  // old buffer before reading the source would lose it here.
  EXPECT_EQ(zmount_interface_CopyWString(&lib->name, &lib->name), &lib->name);
  EXPECT_TRUE(lib->name.Equals(u"kernel32.lib"));
  CWString empty;
  zmount_interface_CopyWString(&lib->name, &empty);
  EXPECT_TRUE(lib->name.IsEmpty());
  // With no destination there is nothing to return, so the answer is nullptr and not the source.
  EXPECT_EQ(zmount_interface_CopyWString(nullptr, &src), nullptr);
  zmount_interface_DeleteMountObject(ZM_OBJ_INCLUDE_LIB, lib);

  void* p = zmount_interface_Malloc(64);
  ASSERT_NE(p, nullptr);
  // Given to a variable, the buffer is freed with the tree.
  CVarDeclareNode* v = Var(u"int8", u"buf", 64);
  // Var was called without data, so no earlier buffer is lost by this assignment. The 64 bytes
  // match the variable's dataSize of 64 * 1.
  v->initData = p;
  v->hasData = 1;
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, v, false), nullptr);

  // Strings passed by value are copied on entry.
  CWString name(u"user32");
  EXPECT_TRUE(zmount_interface_MountIncludeLib(ctx, name));
  EXPECT_TRUE(zmount_interface_MountIncludeLib(ctx, name));  // referenced twice
  // A share kept by the library would leave the count above 1. After two calls by value the caller
  // is still the sole holder of its buffer.
  EXPECT_EQ(name.GetRefCount(), 1);
}

// ---------------------------------------------------------------------------
// Types and classification

TEST_F(ZMountTest, TypeClassification) {
  struct Row {
    const char16_t* type;
    // Of the integers, isInt accepts those up to 32 bits, so the 64-bit and 128-bit types answer
    // false in all four columns. The strict address test accepts addr but neither int32 nor
    // uint32; the loose one takes these two as well, since they have the 4-byte width of an
    // address.
    bool isInt, isAddrStrict, isAddrLoose, isFloat;
  } rows[] = {
      {u"int8", true, false, false, false},     {u"uint8", true, false, false, false},
      {u"int16", true, false, false, false},    {u"uint16", true, false, false, false},
      {u"int32", true, false, true, false},     {u"uint32", true, false, true, false},
      {u"int64", false, false, false, false},   {u"uint64", false, false, false, false},
      {u"int128", false, false, false, false},  {u"uint128", false, false, false, false},
      {u"float32", false, false, false, true},  {u"float64", false, false, false, true},
      {u"float80", false, false, false, true},  {u"addr", false, true, true, false},
  };
  for (const Row& r : rows) {
    CClassDefine* c = Type(r.type);
    ASSERT_NE(c, nullptr);
    // The failure text is a narrow string, so the name is narrowed character by character. That is
    // enough because these type names are plain ASCII.
    std::u16string n(r.type);
    EXPECT_EQ(zmount_interface_isIntClass(ctx, c), r.isInt) << std::string(n.begin(), n.end());
    EXPECT_EQ(zmount_interface_isAddrClass(ctx, c, true), r.isAddrStrict) << std::string(n.begin(), n.end());
    EXPECT_EQ(zmount_interface_isAddrClass(ctx, c, false), r.isAddrLoose) << std::string(n.begin(), n.end());
    EXPECT_EQ(zmount_interface_isFloatClass(ctx, c), r.isFloat) << std::string(n.begin(), n.end());
  }
  // The enumeration class is the int32 record itself, not a copy, which agrees with the 4 bytes an
  // enumeration member takes in the layout cases.
  EXPECT_EQ(zmount_interface_GetEnumClass(ctx), Type(u"int32"));
  EXPECT_FALSE(zmount_interface_isIntClass(ctx, nullptr));
  EXPECT_EQ(Type(u"nosuchtype"), nullptr);

  // Every built-in type keyword has a name the library resolves.
  for (uint32_t code = ZM_TC_INT8; code <= ZM_TC_ADDR; ++code)
    EXPECT_NE(Type(ZMountBuiltinTypeName(code)), nullptr) << code;
  EXPECT_EQ(ZMountBuiltinTypeName(0x10100C), nullptr);
}

TEST_F(ZMountTest, AliasesAndFunctionTypesClassify) {
  ASSERT_TRUE(zmount_interface_MountClassReDefine(ctx, W(u"uint8"), W(u"byte")));
  // An alias is a second name for the same record, not a new type. Code that compares type
  // pointers therefore treats byte and uint8 as equal, and classification needs no extra step for
  // aliases.
  EXPECT_EQ(Type(u"byte"), Type(u"uint8"));
  EXPECT_TRUE(zmount_interface_isIntClass(ctx, Type(u"byte")));
  // Names in use, and names that are not types, are refused.
  EXPECT_FALSE(zmount_interface_MountClassReDefine(ctx, W(u"uint8"), W(u"byte")));
  EXPECT_FALSE(zmount_interface_MountClassReDefine(ctx, W(u"uint8"), W(u"int32")));
  EXPECT_FALSE(zmount_interface_MountClassReDefine(ctx, W(u"nosuch"), W(u"fresh")));
  // .data is a known name but belongs to a section, so finding a symbol is not enough; it has to
  // be a type.
  EXPECT_FALSE(zmount_interface_MountClassReDefine(ctx, W(u".data"), W(u"fresh")));
  // Two refused attempts asked for this name. Neither may leave a symbol behind, or a later
  // declaration of fresh would fail.
  EXPECT_EQ(Find(u"fresh"), nullptr);

  auto* ft = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  auto* fn = static_cast<CFunctionNode*>(zmount_interface_ClassDefine_Init(ft, ZM_CLASS_FUNCTION));
  ASSERT_NE(fn, nullptr);
  // The name is set on the function node alone. Mounting carries it over to the type record, which
  // the check on ft->name below confirms.
  SetText(&fn->name, u"Callback");
  Chain(&fn->params, Param(u"int32", u"x"));
  ASSERT_TRUE(zmount_interface_MountFunctionClassDefine(ctx, ft));
  EXPECT_TRUE(ft->name.Equals(u"Callback"));
  // A value of a function type is the address of a function, so it takes 4 bytes and passes the
  // strict address test.
  EXPECT_EQ(ft->size, 4);
  EXPECT_EQ(Type(u"Callback"), ft);
  EXPECT_TRUE(zmount_interface_isAddrClass(ctx, ft, true));
  EXPECT_FALSE(zmount_interface_isIntClass(ctx, ft));

  // Struct, union and enumeration types classify as 0.
  CClassDefine* e = DefineClass(ZM_CLASS_ENUM, u"Color", {{nullptr, u"Red", {}}, {nullptr, u"Green", {}}});
  CClassDefine* s = DefineClass(ZM_CLASS_STRUCT, u"P", {{u"int32", u"x", {}}});
  for (CClassDefine* c : {e, s}) {
    EXPECT_FALSE(zmount_interface_isIntClass(ctx, c));
    EXPECT_FALSE(zmount_interface_isAddrClass(ctx, c, false));
    EXPECT_FALSE(zmount_interface_isFloatClass(ctx, c));
  }
  // A type name that is taken cannot be declared again.
  auto* dup = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  zmount_interface_ClassDefine_Init(dup, ZM_CLASS_ENUM);
  SetText(&dup->name, u"P");
  // The name P belongs to a struct, and here an enumeration asks for it: type names are unique
  // across the kinds. The refused record still belongs to the test, which deletes it.
  EXPECT_FALSE(zmount_interface_MountEnumClassDefine(ctx, dup));
  zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, dup);
}

TEST_F(ZMountTest, MemberRecordsAndDimensions) {
  auto* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  // The built-in kind has no members, so Init answers nullptr and leaves container null. The
  // record stays usable, and a later Init with the struct kind succeeds.
  EXPECT_EQ(zmount_interface_ClassDefine_Init(cls, ZM_CLASS_BUILTIN), nullptr);
  EXPECT_EQ(cls->container, nullptr);
  // Without a member list nothing can be added.
  EXPECT_EQ(zmount_interface_ClassDefine_AddVarNoArray(cls, Type(u"int8"), W(u"a")), nullptr);
  ASSERT_NE(zmount_interface_ClassDefine_Init(cls, ZM_CLASS_STRUCT), nullptr);
  SetText(&cls->name, u"Grid");
  CIntStack dims;  // the compiler pushes the dimensions in source order: [2][3]
  dims.Push(2);
  dims.Push(3);
  CClassDefine::CVar* c = zmount_interface_ClassDefine_AddVar(cls, Type(u"int8"), W(u"int8"), W(u"c"), &dims);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->dims.GetTop(), nullptr);
  // Read from its top, the member's own stack gives the dimensions in source order, 2 and then 3.
  // Code that walks the dimensions depends on this order.
  EXPECT_EQ(c->dims.GetTop()->value, 2);
  EXPECT_EQ(c->dims.GetTop()->next->value, 3);
  EXPECT_EQ(dims.GetCount(), 2);  // the caller's stack is left as it was
  EXPECT_TRUE(c->typeName.Equals(u"int8"));
  // The offset stays at -1 until MountStructClassEnd lays the type out.
  EXPECT_EQ(c->offset, -1);
  CClassDefine::CVar* d = zmount_interface_ClassDefine_AddVarNoArray(cls, Type(u"int32"), W(u"d"));
  ASSERT_NE(d, nullptr);
  // The variant without dimensions takes no type name and leaves typeName empty although the type
  // is known, so a member's typeName cannot be relied on; its type pointer can.
  EXPECT_TRUE(d->typeName.IsEmpty());
  EXPECT_EQ(d->dims.GetCount(), 0);
  ASSERT_TRUE(zmount_interface_MountStructClassDefine(ctx, cls));
  zmount_interface_MountStructClassEnd(ctx, cls);
  EXPECT_EQ(c->offset, 0);
  EXPECT_EQ(d->offset, 8);  // 6 bytes at alignment 4 (limit): 6 + 6 mod 4
  // d starts at 8 and ends at 12. The closing step adds 12 mod 4 = 0, so the size stays 12.
  EXPECT_EQ(cls->size, 12);

  CVarDeclareNode* v = Var(u"int32", u"m");
  // Var gave m no dimensions because its count is 1. The same caller stack can be used again here
  // since AddVar left it unchanged.
  zmount_interface_SetVarDeclareArray(v, &dims);
  EXPECT_EQ(v->dims.GetTop()->value, 2);
  zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, v);
}

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
  // Names the case in the parameter text that gtest prints and in the failure messages.
  const char* what;
  int kind;
  std::vector<ZMountTest::Member> members;
  // One offset for each member, in declaration order.
  std::vector<int> offsets;
  int size;
};

// gtest finds this function through argument-dependent lookup and prints the case's text instead
// of its raw bytes. It has to stay in the same namespace as LayoutCase for that to work.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class ZMountLayout : public ZMountTest, public ::testing::WithParamInterface<LayoutCase> {};

// Builds the type step by step instead of through DefineClass, so that plain members also pass
// through AddVar with an empty dimension stack. DefineClass sends those through AddVarNoArray, and
// the two paths must lead to the same layout.
TEST_P(ZMountLayout, MembersFollowThePlacementRule) {
  const LayoutCase& c = GetParam();
  CClassDefine* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  zmount_interface_ClassDefine_Init(cls, c.kind);
  SetText(&cls->name, u"T");
  for (const auto& m : c.members) {
    if (c.kind == ZM_CLASS_ENUM) {
      zmount_interface_ClassDefine_AddEnumMember(cls, W(m.name));
      continue;
    }
    CIntStack dims;
    for (int d : m.dims) dims.Push(d);
    ASSERT_NE(zmount_interface_ClassDefine_AddVar(cls, Type(m.type), W(m.type), W(m.name), &dims), nullptr);
  }
  if (c.kind == ZM_CLASS_ENUM) {
    ASSERT_TRUE(zmount_interface_MountEnumClassDefine(ctx, cls));
    zmount_interface_MountEnumClassEnd(ctx, cls);
  } else {
    ASSERT_TRUE(zmount_interface_MountStructClassDefine(ctx, cls));
    zmount_interface_MountStructClassEnd(ctx, cls);
  }
  std::vector<int> offsets;
  for (auto* m : Members(cls)) offsets.push_back(m->offset);
  // Comparing whole vectors also catches a missing or surplus member, which a loop over the
  // expected offsets could overlook.
  EXPECT_EQ(offsets, c.offsets) << c.what;
  EXPECT_EQ(cls->size, c.size) << c.what;
}

// A position p at alignment a moves to p + p mod a, with a limited to 4; this is not rounding up
// to the next multiple. For int8 then int32, the int32 goes to 1 + 1 mod 4 = 2, and the end 6
// closes at 6 + 6 mod 4 = 8. For int32 then int8, the end 5 closes at 5 + 5 mod 4 = 6. Seven int8
// and an int32 give 7 + 7 mod 4 = 10, then 14 + 14 mod 4 = 16. New cases must be worked out by
// this formula.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZMountLayout,
    ::testing::Values(
        LayoutCase{"int8,int32", ZM_CLASS_STRUCT, {{u"int8", u"a", {}}, {u"int32", u"b", {}}}, {0, 2}, 8},
        LayoutCase{"int16,int32", ZM_CLASS_STRUCT, {{u"int16", u"a", {}}, {u"int32", u"b", {}}}, {0, 4}, 8},
        LayoutCase{"3xint8,int32",
                   ZM_CLASS_STRUCT,
                   {{u"int8", u"a", {}}, {u"int8", u"b", {}}, {u"int8", u"c", {}}, {u"int32", u"d", {}}},
                   {0, 1, 2, 6},
                   12},
        LayoutCase{"int8[3],int32", ZM_CLASS_STRUCT, {{u"int8", u"x", {3}}, {u"int32", u"y", {}}}, {0, 6}, 12},
        LayoutCase{"float80,int8", ZM_CLASS_STRUCT, {{u"float80", u"f", {}}, {u"int8", u"c", {}}}, {0, 10}, 14},
        LayoutCase{"int32,int8 (end 5 closes at 6)", ZM_CLASS_STRUCT, {{u"int32", u"a", {}}, {u"int8", u"b", {}}},
                   {0, 4}, 6},
        LayoutCase{"int8,int8,int8,int8,int8,int8,int8,int32 (end 7 places at 10)",
                   ZM_CLASS_STRUCT,
                   {{u"int8", u"a", {}}, {u"int8", u"b", {}}, {u"int8", u"c", {}}, {u"int8", u"d", {}},
                    {u"int8", u"e", {}}, {u"int8", u"f", {}}, {u"int8", u"g", {}}, {u"int32", u"h", {}}},
                   {0, 1, 2, 3, 4, 5, 6, 10},
                   16},
        LayoutCase{"int64 alignment limited to 4", ZM_CLASS_STRUCT, {{u"int8", u"a", {}}, {u"int64", u"b", {}}},
                   {0, 2}, 12},
        LayoutCase{"int8[2][3] then int16", ZM_CLASS_STRUCT, {{u"int8", u"c", {2, 3}}, {u"int16", u"d", {}}},
                   {0, 6}, 8},
        LayoutCase{"union int8,int32[2]", ZM_CLASS_UNION, {{u"int8", u"a", {}}, {u"int32", u"b", {2}}}, {0, 0}, 8},
        LayoutCase{"union int8[5],int16", ZM_CLASS_UNION, {{u"int8", u"a", {5}}, {u"int16", u"b", {}}}, {0, 0}, 6},
        LayoutCase{"enum of three", ZM_CLASS_ENUM,
                   {{nullptr, u"A", {}}, {nullptr, u"B", {}}, {nullptr, u"C", {}}}, {0, 4, 8}, 12},
        LayoutCase{"empty struct", ZM_CLASS_STRUCT, {}, {}, 0},
        // Sizes near 2 GB are computed in 64 bits; a type that would pass
        // 2147483647 bytes is not laid out (offsets -1, size 0).
        LayoutCase{"int32[536870911] ends at 2 GB - 4", ZM_CLASS_STRUCT, {{u"int32", u"a", {536870911}}}, {0},
                   2147483644},
        LayoutCase{"then an int8 closes at 2 GB - 2", ZM_CLASS_STRUCT,
                   {{u"int32", u"a", {536870911}}, {u"int8", u"b", {}}}, {0, 2147483644}, 2147483646},
        LayoutCase{"then an int32 passes 2 GB", ZM_CLASS_STRUCT,
                   {{u"int32", u"a", {536870911}}, {u"int32", u"b", {}}}, {-1, -1}, 0},
        LayoutCase{"int8[2147483647] closes past 2 GB", ZM_CLASS_STRUCT, {{u"int8", u"a", {2147483647}}}, {-1}, 0},
        LayoutCase{"four int32[300000000] (4.8 GB)", ZM_CLASS_STRUCT,
                   {{u"int32", u"a", {300000000}}, {u"int32", u"b", {300000000}}, {u"int32", u"c", {300000000}},
                    {u"int32", u"d", {300000000}}},
                   {-1, -1, -1, -1}, 0},
        LayoutCase{"union int8[2147483644],int32 fits", ZM_CLASS_UNION,
                   {{u"int8", u"a", {2147483644}}, {u"int32", u"b", {}}}, {0, 0}, 2147483644},
        LayoutCase{"union int8[2147483647],int32 closes past 2 GB", ZM_CLASS_UNION,
                   {{u"int8", u"a", {2147483647}}, {u"int32", u"b", {}}}, {-1, -1}, 0}));

TEST_F(ZMountTest, StructsOfLargeStructsStopAt2GB) {
  // Doubling a 1 GB struct passes 2 GB; what is built on a refused type is
  // not laid out from wrong sizes.
  CClassDefine* g1 = DefineClass(ZM_CLASS_STRUCT, u"G1", {{u"int32", u"a", {268435456}}});
  // 268435456 elements of 4 bytes make 1073741824, exactly half of 2147483648.
  ASSERT_EQ(g1->size, 1073741824);
  // Two members of 1073741824 bytes end at 2147483648, one more than the largest size allowed,
  // 2147483647. Both offsets stay at -1, also that of the first member, which would have fitted
  // alone.
  CClassDefine* g2 = DefineClass(ZM_CLASS_STRUCT, u"G2", {{u"G1", u"a", {}}, {u"G1", u"b", {}}});
  EXPECT_EQ(g2->size, 0);
  EXPECT_EQ(Members(g2)[0]->offset, -1);
  EXPECT_EQ(Members(g2)[1]->offset, -1);
  // The same limit has to hold for a product of size and count: 3 * 1073741824 = 3221225472 does
  // not fit a signed 32-bit number.
  CClassDefine* arr = DefineClass(ZM_CLASS_STRUCT, u"G1x3", {{u"G1", u"a", {3}}});
  EXPECT_EQ(arr->size, 0);
}

TEST_F(ZMountTest, ParametersPast2GBKeepNoOffset) {
  CClassDefine* huge = DefineClass(ZM_CLASS_STRUCT, u"Huge", {{u"int8", u"a", {2000000000}}});
  ASSERT_EQ(huge->size, 2000000000);
  CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  SetText(&f->name, u"f");
  // The parameters share the name p without a clash, because parameter names are declared when a
  // body is opened, and this test opens none.
  for (const char16_t* t : {u"int32", u"Huge", u"Huge", u"int32"}) Chain(&f->params, Param(t, u"p"));
  ASSERT_EQ(Mount(f), 0);
  std::vector<int> offsets;
  for (CTreeNode* n = f->params; n; n = n->nextSibling) offsets.push_back(static_cast<CParamsNode*>(n)->offset);
  // The first parameter takes offset 4, and Huge follows at 8 and ends at 2000000008. A second
  // Huge could start there, but its end at 4000000008 passes 2 GB, so it keeps -1. The int32 after
  // it keeps -1 too, as no position is known for it. Mounting still succeeds with code 0.
  EXPECT_EQ(offsets, (std::vector<int>{4, 8, -1, -1}));
}

TEST_F(ZMountTest, NestedStructAlignsByItsLargestMember) {
  CClassDefine* inner = DefineClass(ZM_CLASS_STRUCT, u"Inner", {{u"int16", u"a", {}}, {u"int8", u"b", {}}});
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->size, 4);  // end 3 closed with alignment 2: 3 + 1
  // Inner has 4 bytes but aligns by its int16, so the divisor is 2. x ends at 1, i goes to 2 and
  // ends at 6, and y takes 6 and ends at 7. With a divisor of 4 the size would close at 7 + 7 mod
  // 4 = 10 instead of 8.
  CClassDefine* outer =
      DefineClass(ZM_CLASS_STRUCT, u"Outer", {{u"int8", u"x", {}}, {u"Inner", u"i", {}}, {u"int8", u"y", {}}});
  ASSERT_NE(outer, nullptr);
  auto m = Members(outer);
  EXPECT_EQ(m[1]->offset, 2);  // 1 + 1 mod 2
  EXPECT_EQ(m[2]->offset, 6);
  EXPECT_EQ(outer->size, 8);   // 7 + 7 mod 2
}

TEST_F(ZMountTest, SelfContainingStructDoesNotRecurse) {
  auto* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  zmount_interface_ClassDefine_Init(cls, ZM_CLASS_STRUCT);
  SetText(&cls->name, u"Loop");
  // Mounting before the members are added makes the name Loop known, so the type can be looked up
  // as the type of its own members. Finding a struct's alignment means looking into its members,
  // and here that leads back to Loop itself, so MountStructClassEnd has to stop the descent.
  ASSERT_TRUE(zmount_interface_MountStructClassDefine(ctx, cls));
  zmount_interface_ClassDefine_AddVarNoArray(cls, Type(u"int16"), W(u"a"));
  for (const char16_t* n : {u"s1", u"s2", u"s3", u"s4"})
    zmount_interface_ClassDefine_AddVarNoArray(cls, Type(u"Loop"), W(n));
  zmount_interface_MountStructClassEnd(ctx, cls);
  // a fills bytes 0 and 1, so the first member of type Loop starts at 2.
  EXPECT_EQ(Members(cls)[1]->offset, 2);
}

TEST_F(ZMountTest, EmptyTypesDoNotBreakLayout) {
  // A struct without members has size 0; using it must not divide by zero.
  CClassDefine* empty = DefineClass(ZM_CLASS_STRUCT, u"Empty", {});
  ASSERT_NE(empty, nullptr);
  CClassDefine* e2 = DefineClass(ZM_CLASS_ENUM, u"NoMembers", {});
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(e2->size, 0);
  CClassDefine* user =
      DefineClass(ZM_CLASS_STRUCT, u"User", {{u"Empty", u"e", {}}, {u"NoMembers", u"n", {2}}, {u"int32", u"x", {}}});
  ASSERT_NE(user, nullptr);
  // Empty takes 0 bytes and the array of two NoMembers takes 2 * 0, so the int32 still starts at
  // offset 0.
  EXPECT_EQ(Members(user)[2]->offset, 0);
  CFunctionNode* f = Func(u"f", {});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  CSentenceNode* loc = Sentence(body, ZM_SENT_LOCAL_VAR);
  loc->var = Var(u"Empty", u"le");
  // Var already computes 1 * 0 here; the assignment spells the case out. A local without size goes
  // through the frame layout, which uses the same modulo step as the members of a struct.
  loc->var->dataSize = 0;
  EXPECT_NE(zmount_interface_MountLocalVarSentence(ctx, body, loc), nullptr);
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
}

// One signature and the stack offsets it should get. Results and parameters share a single run of
// 4-byte slots that starts at offset 4, with the results that need a slot in front.
struct ParamCase {
  const char* what;
  std::vector<const char16_t*> params;
  // Sizes stand for types here: 12 is Ret12, 24 is Big24 and 8 is int64, while another number
  // falls back to int32. A new size needs its own branch in the test body.
  std::vector<int> resultSizes;
  std::vector<int> paramOffsets;
  std::vector<int> resultOffsets;  // -1 = no offset
};

void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.what; }

class ZMountParams : public ZMountTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ZMountParams, ParametersAndResultsTakeStackSlots) {
  const ParamCase& c = GetParam();
  // Both structs have to be mounted before the parameters are built, because Param copies the
  // type's size at that moment: 6 * 4 = 24 and 3 * 4 = 12.
  CClassDefine* big = DefineClass(ZM_CLASS_STRUCT, u"Big24",
                                  {{u"int32", u"a", {6}}});
  CClassDefine* ret12 = DefineClass(ZM_CLASS_STRUCT, u"Ret12", {{u"int32", u"a", {3}}});
  ASSERT_EQ(big->size, 24);
  ASSERT_EQ(ret12->size, 12);
  CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  SetText(&f->name, u"f");
  for (size_t i = 0; i < c.params.size(); ++i) Chain(&f->params, Param(c.params[i], u"p"));
  for (int size : c.resultSizes) {
    CParamsNode* r = Param(size == 12 ? u"Ret12" : size == 24 ? u"Big24" : size == 8 ? u"int64" : u"int32", u"");
    Chain(&f->results, r);
  }
  // Mounting assigns the offsets, so both chains must be complete before this call.
  ASSERT_EQ(Mount(f), 0);
  std::vector<int> po, ro;
  for (CTreeNode* n = f->params; n; n = n->nextSibling) po.push_back(static_cast<CParamsNode*>(n)->offset);
  for (CTreeNode* n = f->results; n; n = n->nextSibling) ro.push_back(static_cast<CParamsNode*>(n)->offset);
  EXPECT_EQ(po, c.paramOffsets) << c.what;
  EXPECT_EQ(ro, c.resultOffsets) << c.what;
}

// A result that needs stack space takes one slot whatever its size. In the second case Ret12 sits
// at 4, so the int8 goes to 8, the float64 to 12 and the struct to 12 + 8 = 20. In the fourth case
// the first result has no offset, the other two take 4 and 8, and the parameter follows at 12.
// Parameters are rounded up to whole slots: float80 needs 10 bytes and takes 12, so the int8 after
// it is at 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZMountParams,
    ::testing::Values(
        ParamCase{"int8,float64,struct24 -> int32", {u"int8", u"float64", u"Big24"}, {4}, {4, 8, 16}, {-1}},
        ParamCase{"int8,float64,struct24 -> struct12", {u"int8", u"float64", u"Big24"}, {12}, {8, 12, 20},
                  {4}},
        ParamCase{"no results", {u"int16", u"int16"}, {}, {4, 8}, {}},
        ParamCase{"three results, the first in a register", {u"int32"}, {4, 4, 8}, {12}, {-1, 4, 8}},
        ParamCase{"a large first result and a further one", {u"int32"}, {24, 4}, {12}, {4, 8}},
        ParamCase{"float80 takes three slots", {u"float80", u"int8"}, {}, {4, 16}, {}}));

TEST_F(ZMountTest, LocalsAreLaidOutAsTheyAreDeclared) {
  CFunctionNode* f = Func(u"f", {u"int32"});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  ASSERT_NE(body, nullptr);
  // The body is already attached when GetMountSentence returns. MountFunctionOwnerSentence at the
  // end does not link it for the first time; it closes its scope or, when told to, drops it.
  EXPECT_EQ(f->firstChild, body);
  CSentenceNode* s1 = Sentence(body, ZM_SENT_LOCAL_VAR);
  s1->var = Var(u"int8", u"x");
  CVarDeclareNode* x = s1->var;
  ASSERT_NE(zmount_interface_MountLocalVarSentence(ctx, body, s1), nullptr);
  // The first local starts at 0. Unlike parameters, which begin at 4, locals are counted from the
  // start of the function's own frame.
  EXPECT_EQ(x->offset, 0);
  EXPECT_EQ(f->frameSize, 1);
  EXPECT_EQ(f->hasLocals, 1);
  CSentenceNode* s2 = Sentence(body, ZM_SENT_LOCAL_VAR);
  s2->var = Var(u"int32", u"y");
  CVarDeclareNode* y = s2->var;
  // A local declared inside a nested block keeps function-wide storage.
  CSentenceNode* loop = Sentence(body, ZM_SENT_LOOP);
  EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, loop, s2, true));
  // x ends at 1, so y moves to 1 + 1 mod 4 = 2 and ends at 6. The frame then closes at 6 + 6 mod 4
  // = 8.
  EXPECT_EQ(y->offset, 2);
  EXPECT_EQ(f->frameSize, 8);
  CSentenceNode* s3 = Sentence(body, ZM_SENT_LOCAL_VAR);
  s3->var = Var(u"int8", u"z", 3);
  CVarDeclareNode* z = s3->var;
  ASSERT_NE(zmount_interface_MountLocalVarSentence(ctx, loop, s3), nullptr);
  // Placement goes on from y's end at 6, not from the closed frame size of 8. The three bytes of z
  // count as one unit with alignment 3.
  EXPECT_EQ(z->offset, 6);    // 6 + 6 mod 3
  EXPECT_EQ(f->frameSize, 9);  // 9 + 9 mod 3 (only z was placed in this run)
  // Local sentences follow the body among the function's children.
  EXPECT_EQ(body->nextSibling, s1);
  EXPECT_EQ(s1->nextSibling, s2);
  EXPECT_EQ(s2->nextSibling, s3);
  // The owner is the function although s3 was mounted through loop. A local's place in the tree
  // therefore does not tell which block declared it; that is known to the scopes alone.
  EXPECT_EQ(s3->owner, f);
  // loop is attached after its contents have been added. Mounting it also closes its scope, so it
  // must happen before the body itself is finished.
  EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, body, loop, true));
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
}

// ---------------------------------------------------------------------------
// Scopes

TEST_F(ZMountTest, TwentyFirstSymbolMovesTheScopeIntoAHash) {
  // Parameters are declared in the body's fresh scope without a search, so
  // the scope fills exactly: 20 stay a list, the 21st makes it a hash.
  for (int count : {20, 21, 45}) {
    std::vector<const char16_t*> types(count, u"int32");
    CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
    // count % 26 gives the letters U, V and T for 20, 21 and 45, so the three functions can live
    // in one context without becoming overloads of each other.
    std::u16string fname = u"f" + std::u16string(1, u'A' + count % 26);
    SetText(&f->name, fname.c_str());
    std::vector<std::u16string> names;
    // The upper-case letter counts groups of 26 and the lower-case letter the place within a
    // group: index 0 is qAa and index 27 is qBb, so the 45 names differ.
    for (int i = 0; i < count; ++i) names.push_back(u"q" + std::u16string(1, u'A' + i / 26) +
                                                    std::u16string(1, u'a' + i % 26));
    for (int i = 0; i < count; ++i) Chain(&f->params, Param(u"int32", names[i].c_str()));
    ASSERT_EQ(Mount(f), 0);
    CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
    for (int i = 0; i < count; ++i) {
      CSymbol* s = Find(names[i].c_str());
      ASSERT_NE(s, nullptr) << count << " " << i;
      EXPECT_EQ(s->kind, ZM_SYM_PARAM);
    }
    // A local of a parameter's name is refused (the parameter is visible).
    CSentenceNode* loc = Sentence(body, ZM_SENT_LOCAL_VAR);
    loc->var = Var(u"int32", names[count - 1].c_str());
    // The last parameter is used because, with 21 and 45 names, it is found in the hash and not in
    // the list the scope began with.
    EXPECT_EQ(zmount_interface_MountLocalVarSentence(ctx, body, loc), nullptr);
    zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
    // Closing the body has to drop the scope in both of its forms, list and hash.
    for (int i = 0; i < count; ++i) EXPECT_EQ(Find(names[i].c_str()), nullptr);
  }
}

TEST_F(ZMountTest, GlobalScopeGrowsIntoAHashAndRefusesDuplicates) {
  // Block 0 starts with 16 names (14 types, 2 sections); 40 globals push it
  // well past the list limit.
  std::vector<std::u16string> names;
  for (int i = 0; i < 40; ++i) names.push_back(u"g" + std::u16string(1, u'a' + i / 26) + std::u16string(1, u'a' + i % 26));
  for (auto& n : names) ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int32", n.c_str()), false), nullptr);
  for (auto& n : names) EXPECT_EQ(zmount_interface_GetSymbolClass(Find(n.c_str())), ZM_SYM_GLOBAL_VAR);
  // These names were entered before the globals, so finding them shows that the move from list to
  // hash carried the old entries along.
  for (const char16_t* t : {u"int8", u"addr", u".data", u".code"}) EXPECT_NE(Find(t), nullptr);
  CVarDeclareNode* dup = Var(u"int8", names[7].c_str());
  // A refused global gives nullptr and stays with the test, which has to delete it.
  EXPECT_EQ(zmount_interface_MountGlobalVar(ctx, dup, false), nullptr);
  zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, dup);
  // The constant is built without a type name; its value sits in constValue, and hasData marks it
  // as present.
  CVarDeclareNode* c = Var(nullptr, u"K");
  c->constValue = 7;
  c->hasData = 1;
  // The last argument true turns the declaration into a constant, so its symbol has kind
  // ZM_SYM_CONSTANT and not ZM_SYM_GLOBAL_VAR.
  CSymbol* k = zmount_interface_MountGlobalVar(ctx, c, true);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kind, ZM_SYM_CONSTANT);
  EXPECT_EQ(static_cast<CVarDeclareNode*>(zmount_interface_GetSymbolAttr(k))->constValue, 7);
}

TEST_F(ZMountTest, InnerScopesShadowAndUnshadow) {
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int32", u"v"), false), nullptr);
  CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  SetText(&f->name, u"f");
  // The function is put together by hand because Func would call the parameter p00, and the test
  // needs it to share the global's name.
  Chain(&f->params, Param(u"int16", u"v"));  // a parameter may hide a global
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  // Opening the body declared the parameter in a newer scope, and the search meets that scope
  // before block 0.
  EXPECT_EQ(Find(u"v")->kind, ZM_SYM_PARAM);
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
  EXPECT_EQ(Find(u"v")->kind, ZM_SYM_GLOBAL_VAR);
  // A local may not hide the global.
  CFunctionNode* g = Func(u"g", {});
  ASSERT_EQ(Mount(g), 0);
  CSentenceNode* gb = Sentence(g, ZM_SENT_BODY);
  CSentenceNode* loc = Sentence(gb, ZM_SENT_LOCAL_VAR);
  loc->var = Var(u"int32", u"v");
  // Parameters enter the body's new scope without a search, while a local's name is first looked
  // up among the visible scopes. That is why v was accepted as a parameter above and is refused
  // here as a local.
  EXPECT_EQ(zmount_interface_MountLocalVarSentence(ctx, gb, loc), nullptr);
  // Two sibling blocks may each declare a local of one name.
  for (int i = 0; i < 2; ++i) {
    CSentenceNode* blk = Sentence(gb, ZM_SENT_IF);
    CSentenceNode* l = Sentence(blk, ZM_SENT_LOCAL_VAR);
    l->var = Var(u"int8", u"tmp");
    EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, blk, l, true)) << i;
    EXPECT_EQ(Find(u"tmp")->kind, ZM_SYM_LOCAL_VAR);
    // Mounting the block under the body closes its scope, so tmp disappears and the second round
    // can declare it again.
    EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, gb, blk, true));
    EXPECT_EQ(Find(u"tmp"), nullptr);
  }
  zmount_interface_MountFunctionOwnerSentence(ctx, g, gb, true);
  // Each round adds one int8. Sibling blocks do not share storage, so the frame grows to 2
  // although the two variables are never visible together. The refused v added nothing.
  EXPECT_EQ(g->frameSize, 2);
}

TEST_F(ZMountTest, LabelsAreFunctionWide) {
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int8", u"gl"), false), nullptr);
  CFunctionNode* f = Func(u"f", {});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  CSentenceNode* loop = Sentence(body, ZM_SENT_LOOP);
  // Kept to show further down that ids grow in the order of opening: loop first, then inner, then
  // later.
  int loopBlock = loop->blockId;
  CSentenceNode* inner = Sentence(loop, ZM_SENT_IF);
  CSentenceNode* label = Sentence(inner, ZM_SENT_LABEL);
  label->word = Word(u"again");
  ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, inner, label, true));
  ASSERT_NE(label->labelSymbol, nullptr);
  EXPECT_EQ(label->labelSymbol->kind, ZM_SYM_LABEL);
  // A label has no attribute record to point to. Its attribute is the number -1 stored as a
  // pointer, so code must check the symbol's kind before following it. The cast goes through
  // intptr_t to get the full pointer width.
  EXPECT_EQ(zmount_interface_GetSymbolAttr(label->labelSymbol), reinterpret_cast<void*>(intptr_t{-1}));
  // A block opened after the label gets a fresh id.
  CSentenceNode* later = Sentence(inner, ZM_SENT_ELSE);
  EXPECT_GT(later->blockId, inner->blockId);
  EXPECT_GT(inner->blockId, loopBlock);
  // The blocks are closed in the reverse order of their opening: later, then inner, then loop. The
  // label sits two blocks deep, which makes the search for it after these calls meaningful.
  EXPECT_TRUE(zmount_interface_MountSiblingSentence(ctx, inner, later, true));
  EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, loop, inner, true));
  EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, body, loop, true));
  // The label is visible in the whole body, also after the block closed.
  EXPECT_EQ(Find(u"again"), label->labelSymbol);
  // A second label of that name anywhere in the function is refused and destroyed.
  CSentenceNode* again = Sentence(body, ZM_SENT_LABEL);
  again->word = Word(u"again");
  EXPECT_FALSE(zmount_interface_MountChildSentence(ctx, body, again, true));
  // A label may not hide a global name either.
  CSentenceNode* clash = Sentence(body, ZM_SENT_LABEL);
  clash->word = Word(u"gl");
  EXPECT_FALSE(zmount_interface_MountChildSentence(ctx, body, clash, true));
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
  // The label's reach ends with the function: once the body is finished, another function may use
  // the name again.
  EXPECT_EQ(Find(u"again"), nullptr);
}

// ---------------------------------------------------------------------------
// Functions, overloads and calls

TEST_F(ZMountTest, FunctionDeclarationCodes) {
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int32", u"gv"), false), nullptr);
  // Code 250 reports that the first name already belongs to something that is not a function, here
  // a global variable.
  EXPECT_EQ(Mount(Func(u"gv", {u"int32"})), 250);
  // The sign tells which name was refused: 250 for the first name and -250 for the second, which
  // here is the type int32.
  EXPECT_EQ(Mount(Func(u"h", {u"int32"}, ZM_CALL_DEFAULT, {}, u"int32")), -250);
  // h itself was free. A refusal because of the second name must not leave the first one behind,
  // or a corrected declaration of h would meet a stale symbol.
  EXPECT_EQ(Find(u"h"), nullptr);

  ASSERT_EQ(Mount(Func(u"f", {u"int32"})), 0);
  EXPECT_EQ(Mount(Func(u"f", {u"int32"})), 251);
  // int32, uint32 and addr are one 32-bit word: one overload.
  EXPECT_EQ(Mount(Func(u"f", {u"addr"})), 251);
  EXPECT_EQ(Mount(Func(u"f", {u"uint32"})), 251);
  EXPECT_EQ(Mount(Func(u"f", {u"float32"})), 0);  // an overload
  EXPECT_EQ(Mount(Func(u"f", {u"int32", u"int8"})), 0);
  EXPECT_EQ(Mount(Func(u"f", {u"float32"})), 251);  // found along the overload chain
  // The parameter list {int8} is new for f, so it is the calling convention, C instead of the
  // default one, that leads to code 252 and not a repeated overload.
  EXPECT_EQ(Mount(Func(u"f", {u"int8"}, ZM_CALL_C)), 252);

  // A refused first name leaves no second-name symbol behind (the compiler
  // deletes the node).
  EXPECT_EQ(Mount(Func(u"gv", {}, ZM_CALL_DEFAULT, {}, u"Alias")), 250);
  EXPECT_EQ(Find(u"Alias"), nullptr);

  CFunctionNode* main1 = Func(u"main", {}, ZM_CALL_DEFAULT, {}, u"Start");
  ASSERT_EQ(Mount(main1, true), 0);
  CSymbol* first = Find(u"main");
  CSymbol* second = Find(u"Start");
  ASSERT_TRUE(first && second);
  // A function with two names has two symbols that point at each other, so either name leads to
  // the other one.
  EXPECT_EQ(static_cast<CFunctionSymbol*>(first)->partner, second);
  EXPECT_EQ(static_cast<CFunctionSymbol*>(second)->partner, first);
  EXPECT_EQ(zmount_interface_GetSymbolExAttr(first), main1);
  // Both names are new, so 242 comes from the entry flag: the context already has main as its
  // entry function. Neither name may remain after the refusal.
  EXPECT_EQ(Mount(Func(u"main2", {}, ZM_CALL_DEFAULT, {}, u"Start2"), true), 242);
  EXPECT_EQ(Find(u"main2"), nullptr);
  EXPECT_EQ(Find(u"Start2"), nullptr);

  // Declared-only functions get kind 6.
  ASSERT_EQ(Mount(Func(u"ext", {u"int32"}, ZM_CALL_STDCALL, {}, nullptr, true)), 0);
  EXPECT_EQ(Find(u"ext")->kind, ZM_SYM_FUNCTION_DECL);
  EXPECT_EQ(Find(u"f")->kind, ZM_SYM_FUNCTION);

  // The code section holds the accepted functions in mount order.
  int count = 0;
  // Functions are siblings under the code section, so GetNextSentence also steps from one function
  // to the next. Refused functions were deleted by the Mount helper and must not appear in this
  // chain.
  for (CTreeNode* n = zmount_interface_GetFirstFunction(ctx); n; n = zmount_interface_GetNextSentence(n)) ++count;
  EXPECT_EQ(count, 5);  // f, f(float32), f(int32,int8), main, ext
}

TEST_F(ZMountTest, OverloadsAreChainedAndNumbered) {
  CFunctionNode* a = Func(u"f", {u"int32"});
  CFunctionNode* b = Func(u"f", {u"float32"});
  CFunctionNode* c = Func(u"f", {u"float64"});
  ASSERT_EQ(Mount(a), 0);
  ASSERT_EQ(Mount(b), 0);
  ASSERT_EQ(Mount(c), 0);
  // A search by name gives the overload mounted first. The later ones hang behind it on
  // nextOverload in mount order, and overloadIndex counts from 0 along that chain.
  CFunctionSymbol* head = static_cast<CFunctionSymbol*>(Find(u"f"));
  ASSERT_NE(head, nullptr);
  ASSERT_NE(head->nextOverload, nullptr);
  EXPECT_EQ(head->function, a);
  EXPECT_EQ(head->nextOverload->function, b);
  EXPECT_EQ(head->nextOverload->nextOverload->function, c);
  EXPECT_EQ(head->overloadIndex, 0);
  EXPECT_EQ(head->nextOverload->overloadIndex, 1);
  EXPECT_EQ(head->nextOverload->nextOverload->overloadIndex, 2);
}

TEST_F(ZMountTest, CallsChooseTheMatchingFunction) {
  // The nullptr entry adds the variadic marker after the int8 parameter, so a call may pass
  // further arguments from that place on.
  ASSERT_EQ(Mount(Func(u"pf", {u"int8", nullptr}, ZM_CALL_C)), 0);
  ASSERT_EQ(Mount(Func(u"two", {u"int32", u"int32"}, ZM_CALL_C)), 0);
  ASSERT_EQ(Mount(Func(u"g", {u"int32"})), 0);
  ASSERT_EQ(Mount(Func(u"g", {u"float64"})), 0);
  ASSERT_EQ(Mount(Func(u"p", {u"addr"})), 0);
  ASSERT_EQ(Mount(Func(u"none", {})), 0);
  // One function declared twice (uint32, then int32): a call fits it by
  // either declaration's types; declared once, int32 does not fit uint32.
  ASSERT_EQ(Mount(Func(u"x", {u"uint32"}, ZM_CALL_STDCALL, {}, nullptr, true)), 0);
  // Code 0 is the point here. For functions that are not just declared, a repeat that swaps int32
  // for uint32 gave 251 in FunctionDeclarationCodes; with declaredOnly set it is accepted as a
  // second view of the same function.
  ASSERT_EQ(Mount(Func(u"x", {u"int32"}, ZM_CALL_STDCALL, {}, nullptr, true)), 0);
  ASSERT_EQ(Mount(Func(u"y", {u"uint32"}, ZM_CALL_STDCALL, {}, nullptr, true)), 0);
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int32", u"notfunc"), false), nullptr);

  // Operands are matched without widening: an int8 operand fits neither g(int32) nor g(float64). A
  // value fits int32 and addr but not float64, so g called with a value picks the int32 overload.
  // The address of a float64 fits addr, and so does a uint32 operand. The number of arguments must
  // match exactly unless the function has the variadic marker, which is why two refuses both one
  // argument and three.
  struct Case {
    const char* what;
    const char16_t* name;
    std::vector<std::pair<int, const char16_t*>> args;  // kind, operand type
    // A single mode serves the whole case and is given to each of its arguments.
    int mode;
    const char16_t* chosenFirstParam;  // type of the chosen function's first parameter; nullptr = no match
  } cases[] = {
      {"variadic takes three", u"pf", {{ZM_ARG_OPERAND, u"int8"}, {ZM_ARG_VALUE, nullptr}, {ZM_ARG_VALUE, nullptr}},
       ZM_MODE_OBJECT, u"int8"},
      {"C style, too few", u"two", {{ZM_ARG_VALUE, nullptr}}, ZM_MODE_OBJECT, nullptr},
      {"C style, too many", u"two", {{ZM_ARG_VALUE, nullptr}, {ZM_ARG_VALUE, nullptr}, {ZM_ARG_VALUE, nullptr}},
       ZM_MODE_OBJECT, nullptr},
      {"overload by float64 operand", u"g", {{ZM_ARG_OPERAND, u"float64"}}, ZM_MODE_OBJECT, u"float64"},
      {"overload by int32 operand", u"g", {{ZM_ARG_OPERAND, u"int32"}}, ZM_MODE_OBJECT, u"int32"},
      {"value to int32", u"g", {{ZM_ARG_VALUE, nullptr}}, ZM_MODE_OBJECT, u"int32"},
      {"int8 operand fits neither", u"g", {{ZM_ARG_OPERAND, u"int8"}}, ZM_MODE_OBJECT, nullptr},
      {"value to addr", u"p", {{ZM_ARG_VALUE, nullptr}}, ZM_MODE_OBJECT, u"addr"},
      {"address of a float64 to addr", u"p", {{ZM_ARG_OPERAND, u"float64"}}, ZM_MODE_ADDRESS, u"addr"},
      {"uint32 operand to addr", u"p", {{ZM_ARG_OPERAND, u"uint32"}}, ZM_MODE_OBJECT, u"addr"},
      {"int32 by the repeated declaration", u"x", {{ZM_ARG_OPERAND, u"int32"}}, ZM_MODE_OBJECT, u"uint32"},
      {"uint32 by the first declaration", u"x", {{ZM_ARG_OPERAND, u"uint32"}}, ZM_MODE_OBJECT, u"uint32"},
      {"int32 to uint32 declared once", u"y", {{ZM_ARG_OPERAND, u"int32"}}, ZM_MODE_OBJECT, nullptr},
      {"no arguments", u"none", {}, ZM_MODE_OBJECT, u""},
      {"argument left over", u"none", {{ZM_ARG_VALUE, nullptr}}, ZM_MODE_OBJECT, nullptr},
      {"not a function", u"notfunc", {}, ZM_MODE_OBJECT, nullptr},
      {"unknown", u"nosuch", {}, ZM_MODE_OBJECT, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<CParamsCallNode*> list;
    for (auto& a : c.args) list.push_back(Arg(a.first, a.second, c.mode));
    CParamsCallNode* head = nullptr;
    // The chain is linked by hand because Args takes an initializer list, which cannot be made
    // from a vector filled at run time. Without arguments head stays nullptr.
    for (size_t i = 0; i < list.size(); ++i) {
      if (i == 0)
        head = list[0];
      else
        list[i - 1]->nextSibling = list[i];
    }
    CSymbol* s = zmount_interface_SearchFunction(ctx, W(c.name), head);
    if (!c.chosenFirstParam) {
      EXPECT_EQ(s, nullptr) << c.what;
    } else {
      ASSERT_NE(s, nullptr) << c.what;
      // For x this is the node of the first declaration, with uint32, even when the call fitted
      // through the later int32 one. Callers therefore see one function whichever declaration
      // matched.
      CFunctionNode* fn = static_cast<CFunctionNode*>(zmount_interface_GetSymbolExAttr(s));
      if (*c.chosenFirstParam)
        EXPECT_TRUE(fn->params->typeName.Equals(c.chosenFirstParam)) << c.what;
      else
        EXPECT_EQ(fn->params, nullptr) << c.what;
    }
    // The search reads the arguments and does not take them over, so the test still has to free
    // them, also after a match.
    FreeArgs(head);
  }
  // A value argument to a float64 parameter is refused.
  ASSERT_EQ(Mount(Func(u"fl", {u"float64"})), 0);
  CParamsCallNode* v = Arg(ZM_ARG_VALUE);
  // fl has a single float64 overload, so there is no other candidate that could take the value,
  // unlike g in the table above.
  EXPECT_EQ(zmount_interface_SearchFunction(ctx, W(u"fl"), v), nullptr);
  FreeArgs(v);
  // An indirect operand is matched by its pointee type.
  CParamsCallNode* ind = Arg(ZM_ARG_OPERAND, u"addr", ZM_MODE_INDIRECT);
  // By its own type, addr, the operand would not fit a float64 parameter. With the indirect mode
  // it stands for what it points at, so both the mode and pointeeType have to be set.
  ind->operand.pointeeType = Type(u"float64");
  EXPECT_NE(zmount_interface_SearchFunction(ctx, W(u"fl"), ind), nullptr);
  FreeArgs(ind);
}

// ---------------------------------------------------------------------------
// Sentence tree

TEST_F(ZMountTest, SentencesLinkUnderTheirOwners) {
  CFunctionNode* f = Func(u"f", {});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  // Block 0 is the global scope, so the first body cannot get an id below 1.
  EXPECT_GE(body->blockId, 1);
  EXPECT_EQ(zmount_interface_GetLastChildSentence(body), nullptr);
  CSentenceNode* s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = Sentence(body, ZM_SENT_INSN, 10 + i);
    // An instruction opens no scope, so its blockId stays at the -1 it was created with.
    EXPECT_EQ(s[i]->blockId, -1);
    s[i]->expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, body, s[i], true));
  }
  for (CSentenceNode* x : s) EXPECT_EQ(x->owner, body);
  EXPECT_EQ(zmount_interface_GetFirstChildSentence(body), s[0]);
  EXPECT_EQ(zmount_interface_GetNextSentence(s[0]), s[1]);
  EXPECT_EQ(zmount_interface_GetLastChildSentence(body), s[2]);
  EXPECT_EQ(zmount_interface_GetLastSiblingSentence(s[0]), s[2]);
  // The search for the last sibling starts at the node itself, so the end of a chain answers with
  // itself and not with nullptr.
  EXPECT_EQ(zmount_interface_GetLastSiblingSentence(s[2]), s[2]);
  EXPECT_EQ(zmount_interface_GetSentenceType(s[1]), ZM_SENT_INSN);
  EXPECT_EQ(s[1]->line, 11);
  // A sibling mount joins the chain after its last node, with the same owner.
  CSentenceNode* brk = Sentence(body, ZM_SENT_BREAK);
  ASSERT_TRUE(zmount_interface_MountSiblingSentence(ctx, s[0], brk, true));
  EXPECT_EQ(s[2]->nextSibling, brk);
  EXPECT_EQ(brk->owner, body);
  // Without keep the sentence is discarded and the answer is true.
  CSentenceNode* gone = Sentence(body, ZM_SENT_IF);
  gone->condition = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
  // The result true does not mean that the sentence is in the tree. It is destroyed together with
  // its condition, so gone must not be used after this call.
  EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, body, gone, false));
  EXPECT_EQ(zmount_interface_GetLastChildSentence(body), brk);
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
  // The child functions accept a function node as well as a sentence, because both are tree nodes.
  EXPECT_EQ(zmount_interface_GetFirstChildSentence(f), body);
}

TEST_F(ZMountTest, ScopeStackIsBalancedAfterABody) {
  CFunctionNode* f = Func(u"f", {u"int32"});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  for (int type : {ZM_SENT_IF, ZM_SENT_ELSE_IF, ZM_SENT_ELSE, ZM_SENT_LOOP, ZM_SENT_SWITCH, ZM_SENT_CASE,
                   ZM_SENT_DEFAULT}) {
    CSentenceNode* blk = Sentence(body, type);
    // Earlier blocks are closed by now, yet their ids are not handed out again; a new block's id
    // is above that of the body around it.
    EXPECT_GT(blk->blockId, body->blockId);
    CSentenceNode* l = Sentence(blk, ZM_SENT_LOCAL_VAR);
    l->var = Var(u"int8", u"inner");
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, blk, l, true));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, body, blk, true));
    EXPECT_EQ(Find(u"inner"), nullptr) << type;
    // The parameter is looked up after each block to show that mounting closed that block's scope
    // and not the body's as well. One close too many would lose p00 here.
    EXPECT_EQ(Find(u"p00")->kind, ZM_SYM_PARAM);
  }
  // Past 50 and 100 block ids the scope table grows; earlier scopes keep their names.
  for (int i = 0; i < 120; ++i) {
    CSentenceNode* blk = Sentence(body, ZM_SENT_LOOP);
    CSentenceNode* l = Sentence(blk, ZM_SENT_LOCAL_VAR);
    l->var = Var(u"int8", u"deep");
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, blk, l, true));
    // Comparing the variable itself and not just the name would reveal a deep left over from a
    // block of an earlier round.
    EXPECT_EQ(Find(u"deep")->var, l->var);
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, body, blk, true));
  }
  // The body, seven blocks of different kinds and these 120 loops were opened in turn. Ids go on
  // counting after a block closes, so the last one lies above 120.
  EXPECT_GT(static_cast<CSentenceNode*>(zmount_interface_GetLastChildSentence(body))->blockId, 120);
  EXPECT_EQ(Find(u"p00")->kind, ZM_SYM_PARAM);
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
  EXPECT_EQ(Find(u"p00"), nullptr);
  // Seven blocks in the first loop and 120 in the second declared one int8 each. Their storage is
  // not reused when a block closes, so the frame takes one byte for each of them.
  EXPECT_EQ(f->frameSize, 7 + 120);
  // Global declarations after the body land in block 0 again.
  ASSERT_NE(zmount_interface_MountGlobalVar(ctx, Var(u"int8", u"after"), false), nullptr);
  EXPECT_NE(Find(u"after"), nullptr);
}

TEST_F(ZMountTest, FailedBodyIsFreed) {
  CFunctionNode* f = Func(u"f", {u"int32"});
  ASSERT_EQ(Mount(f), 0);
  CSentenceNode* body = Sentence(f, ZM_SENT_BODY);
  CSentenceNode* l = Sentence(body, ZM_SENT_LOCAL_VAR);
  // Four int32 elements with initial data give the body a 16-byte buffer from the library's heap,
  // so dropping the body has more to release than the nodes.
  l->var = Var(u"int32", u"x", 4, true);
  ASSERT_NE(zmount_interface_MountLocalVarSentence(ctx, body, l), nullptr);
  CSentenceNode* loop = Sentence(body, ZM_SENT_LOOP);
  ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, body, loop, true));
  // With false the body is dropped instead of kept. The local's sentence is a sibling of the body
  // and not its child, so it has to go too for firstChild to become null. The function itself
  // stays mounted, which is why f can still be read.
  zmount_interface_MountFunctionOwnerSentence(ctx, f, body, false);
  EXPECT_EQ(f->firstChild, nullptr);
  // The scope must be closed on failure just as on success, or the parameters of a failed function
  // would remain visible to the next one.
  EXPECT_EQ(Find(u"p00"), nullptr);
}

// A whole program: types, globals, functions with every sentence kind and
// payload, built and cleared through the interface (leaks show under valgrind).
class ZMountProgram : public ZMountTest, public ::testing::WithParamInterface<int> {
 protected:
  // Replaces the fixture's SetUp so that the test parameter becomes the debug flag; TearDown is
  // still inherited and clears the context.
  void SetUp() override {
    ctx = zmount_interface_MountInit(GetParam());
    ASSERT_NE(ctx, nullptr);
  }
};

TEST_P(ZMountProgram, CompleteTreeBuildsAndClears) {
  {
    ZMountProgram& t = *this;
    int debug = GetParam();
    if (debug) zmount_interface_AddSourceFileName(ctx, W(u"prog.zmp"));
    ASSERT_TRUE(zmount_interface_MountIncludeLib(ctx, W(u"kernel32.lib")));
    CClassDefine* point = t.DefineClass(ZM_CLASS_STRUCT, u"Point", {{u"int32", u"x", {}}, {u"int32", u"y", {}}});
    ASSERT_NE(point, nullptr);
    ASSERT_NE(t.DefineClass(ZM_CLASS_ENUM, u"Mode", {{nullptr, u"On", {}}, {nullptr, u"Off", {}}}), nullptr);
    ASSERT_TRUE(zmount_interface_MountClassReDefine(ctx, W(u"int32"), W(u"Int")));
    CVarDeclareNode* k = t.Var(nullptr, u"On_");
    k->constValue = 1;
    ASSERT_NE(zmount_interface_MountGlobalVar(ctx, k, true), nullptr);
    // Point has two int32 members, so origin gets 8 bytes of initial data, which the mounted
    // variable owns from here on.
    CSymbol* gsym = zmount_interface_MountGlobalVar(ctx, t.Var(u"Point", u"origin", 1, true), false);
    ASSERT_NE(gsym, nullptr);
    CFunctionNode* callee = t.Func(u"add", {u"int32", u"int32"}, ZM_CALL_STDCALL, {u"int32"});
    ASSERT_EQ(t.Mount(callee), 0);
    CFunctionNode* mainf = t.Func(u"main", {}, ZM_CALL_DEFAULT, {}, nullptr);
    ASSERT_EQ(t.Mount(mainf, true), 0);
    ASSERT_EQ(t.Mount(t.Func(u"ExitProcess", {u"uint32"}, ZM_CALL_STDCALL, {}, nullptr, true)), 0);

    // Body of add: return p00 + p01.
    CSentenceNode* ab = t.Sentence(callee, ZM_SENT_BODY);
    CSentenceNode* ins = t.Sentence(ab, ZM_SENT_INSN);
    ins->expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
    // The operands are looked up while the body of add is open. The names p00 and p01 disappear
    // when that body is finished, but the symbols stored here remain in use.
    ins->expr->left.symbol = t.Find(u"p00");
    ins->expr->right.symbol = t.Find(u"p01");
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, ab, ins, true));
    CSentenceNode* ret = t.Sentence(ab, ZM_SENT_RETURN);
    ret->ref = static_cast<CMountNodeRef*>(zmount_interface_NewMountObject(ZM_OBJ_NODE_REF));
    // A return sentence holds its value as an argument chain behind a node reference, so clearing
    // the tree has to pass through both records.
    ret->ref->node = t.Args({t.Arg(ZM_ARG_OPERAND, u"int32")});
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, ab, ret, true));
    // The body of add is finished before main's body is created, so that main does not see the
    // parameters of add.
    zmount_interface_MountFunctionOwnerSentence(ctx, callee, ab, true);

    // Body of main: locals, a loop with conditions, if/else-if/else, switch,
    // labels and gotos, calls.
    CSentenceNode* mb = t.Sentence(mainf, ZM_SENT_BODY);
    CSentenceNode* lv = t.Sentence(mb, ZM_SENT_LOCAL_VAR);
    lv->var = t.Var(u"int32", u"i", 1, true);
    ASSERT_NE(zmount_interface_MountLocalVarSentence(ctx, mb, lv), nullptr);
    CSentenceNode* lbl = t.Sentence(mb, ZM_SENT_LABEL);
    lbl->word = t.Word(u"top");
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, lbl, true));

    CSentenceNode* loop = t.Sentence(mb, ZM_SENT_LOOP);
    // Together these records form the condition c1 AND (g1). Terms of one level are siblings, and
    // a group in parentheses is a node without a comparison whose children are the inner terms.
    // The link on group says how it joins the term before it.
    CConditionNode* c1 = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    c1->compare = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
    CConditionNode* group = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    group->link = ZM_COND_AND;
    CConditionNode* g1 = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    g1->compare = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
    group->SetChild(g1);
    c1->nextSibling = group;
    loop->condition = c1;
    CSentenceNode* call = t.Sentence(loop, ZM_SENT_CALL);
    call->call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
    CParamsCallNode* args = t.Args({t.Arg(ZM_ARG_VALUE), t.Arg(ZM_ARG_OPERAND, u"int32")});
    // The arguments are built first because the search needs them to choose the overload. Once
    // they are stored in the call, the sentence owns them, so no FreeArgs follows.
    call->call->callee = zmount_interface_SearchFunction(ctx, W(u"add"), args);
    ASSERT_NE(call->call->callee, nullptr);
    call->call->args = args;
    call->call->results = t.Args({t.Arg(ZM_ARG_OPERAND, u"int32")});
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, loop, call, true));
    CSentenceNode* brk = t.Sentence(loop, ZM_SENT_BREAK);
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, loop, brk, true));
    CSentenceNode* cont = t.Sentence(loop, ZM_SENT_CONTINUE);
    // Mounting beside brk puts cont under loop as well, at the end of the same chain.
    ASSERT_TRUE(zmount_interface_MountSiblingSentence(ctx, brk, cont, true));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, loop, true));

    CSentenceNode* ifs = t.Sentence(mb, ZM_SENT_IF);
    ifs->condition = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    ifs->condition->compare = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_COMPARE_EXPR));
    CSentenceNode* go = t.Sentence(ifs, ZM_SENT_GOTO);
    // The goto gets a token of its own with the label's text. What ties the two sentences together
    // is labelSymbol, set below, not a shared token.
    go->word = t.Word(u"top");
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, ifs, go, true));
    go->labelSymbol = t.Find(u"top");  // the compiler binds gotos when the body is complete
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, ifs, true));
    CSentenceNode* elif = t.Sentence(mb, ZM_SENT_ELSE_IF);
    elif->condition = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    // An else-if or else is not nested in its if. The branches are mounted under the same owner,
    // one after another, so their order in the chain is what joins them.
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, elif, true));
    CSentenceNode* els = t.Sentence(mb, ZM_SENT_ELSE);
    CSentenceNode* nested = t.Sentence(els, ZM_SENT_IF);
    nested->condition = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, els, nested, true));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, els, true));

    CSentenceNode* sw = t.Sentence(mb, ZM_SENT_SWITCH);
    sw->expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
    sw->expr->form = 7;
    // Case and default are blocks inside the switch. Each is created and mounted under sw while sw
    // is open, and sw goes under the body last.
    CSentenceNode* cs = t.Sentence(sw, ZM_SENT_CASE);
    cs->expr = static_cast<CMountExpr*>(zmount_interface_NewMountObject(ZM_OBJ_INSN_EXPR));
    cs->expr->form = 10;
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, sw, cs, true));
    CSentenceNode* df = t.Sentence(sw, ZM_SENT_DEFAULT);
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, sw, df, true));
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, sw, true));

    CSentenceNode* viaVar = t.Sentence(mb, ZM_SENT_CALL);
    viaVar->call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
    CMountOperand op{};
    op.symbol = gsym;
    // The call keeps its own copy of op, which is a local of this block. The symbol inside the
    // copy still belongs to the context.
    zmount_interface_SetFunctionClassVarCallInsnsVar(viaVar->call, &op);
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, viaVar, true));
    CSentenceNode* exitCall = t.Sentence(mb, ZM_SENT_CALL);
    exitCall->call = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
    exitCall->call->args = t.Args({t.Arg(ZM_ARG_VALUE)});
    // The chain is stored in the call first and then searched with from there; this works just as
    // well as the other order used for add, since the search leaves it unchanged.
    exitCall->call->callee = zmount_interface_SearchFunction(ctx, W(u"ExitProcess"), exitCall->call->args);
    ASSERT_NE(exitCall->call->callee, nullptr);
    zmount_interface_SetSymbolUsed(exitCall->call->callee, true);
    EXPECT_EQ(exitCall->call->callee->used, 1);
    ASSERT_TRUE(zmount_interface_MountChildSentence(ctx, mb, exitCall, true));
    zmount_interface_MountFunctionOwnerSentence(ctx, mainf, mb, true);

    // Functions keep their mount order, so add comes before main although main is the entry
    // function.
    EXPECT_EQ(zmount_interface_GetFirstFunction(ctx), callee);
    EXPECT_EQ(zmount_interface_GetLastChildSentence(mb), exitCall);
    EXPECT_EQ(mainf->firstChild, mb);
    // lv was mounted through mb, yet it follows mb as a sibling under mainf. The children of mb
    // are thus its statements, and exitCall is the last of them.
    EXPECT_EQ(mb->nextSibling, lv);
    // The alias Int has a symbol of the same class as a real type, so code that asks for a type
    // name need not know about aliases.
    EXPECT_EQ(zmount_interface_GetSymbolClass(t.Find(u"Int")), ZM_SYM_TYPE);
    // Only block 0 is open again: the bodies' names are gone.
    EXPECT_EQ(t.Find(u"i"), nullptr);
    EXPECT_EQ(t.Find(u"top"), nullptr);
    // TearDown clears the context.
  }
}

// The values are the debug flag: 0 builds and clears the tree without the .zdebug section, 1 with
// it and its list of source files.
INSTANTIATE_TEST_SUITE_P(DebugAndRelease, ZMountProgram, ::testing::Values(0, 1));

}  // namespace
