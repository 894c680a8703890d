// The context (scopes, symbols, built-in types, numbering, bit-mode
// queries, cursor services) and the statement tree.
#include <string>

#include "zasm/context.h"
#include "zasm/tree.h"
#include "zasm_fixture.h"

namespace {

// Runs the assembler's context and statement tree through direct calls, without going through
// source text. The context is one object shared by the process, so the fixture clears it before
// and after each test, then sets a scope count and resets it. Symbols, scopes, numbers and
// recorded errors therefore start fresh for each test. The Tree tests use no fixture: they build
// nodes by hand and check lookup, ownership, sizes and release.
class Context : public ::testing::Test {
 protected:
  void SetUp() override {
    CAsmContext& ctx = GetAsmContext();
    ctx.ClearRun();
    // Must come before Reset, which sizes the scope table from this count and then sets it back to
    // zero: 3 blocks plus the outermost scope give the 4 slots the first test expects.
    ctx.scopeCounter = 3;  // as the macro pass leaves it after three "{"
    // A fatal failure here makes googletest skip the test body, so no test runs on a context that
    // is only half set up.
    ASSERT_TRUE(ctx.Reset());
  }
  void TearDown() override { GetAsmContext().ClearRun(); }
};

// Type numbers are neither sizes nor consecutive: the integer types take 0, 2, 4, 6 and 8, the
// floating ones 10, 11 and 12. The sizes 4 and 8 occur twice, so size alone can't tell an integer
// type from a floating one. File index -1 marks a type that no source file defines.
TEST_F(Context, ResetMakesTheBuiltinTypes) {
  CAsmContext& ctx = GetAsmContext();
  EXPECT_EQ(0, ctx.CurrentScope());
  EXPECT_EQ(0, ctx.scopeCounter);
  EXPECT_EQ(4, ctx.scopes.slotCount);
  const struct {
    const char* name;
    int32_t size, number;
  } types[] = {{"1°", 1, 0}, {"2°", 2, 2},  {"4°", 4, 4},    {"8°", 8, 6},
               {"16°", 16, 8}, {"4.°", 4, 10}, {"8.°", 8, 11}, {"10.°", 10, 12}};
  for (const auto& t : types) {
    CAsmSymbol* s = ctx.FindSymbol(W(t.name));
    ASSERT_TRUE(s) << t.name;
    EXPECT_EQ(zasmsym::kType, s->kind);
    auto* type = static_cast<CClassDefine*>(s->object);
    EXPECT_EQ(t.size, type->size);
    EXPECT_EQ(CClassDefine::kBuiltin, type->classKind);
    EXPECT_EQ(-1, type->fileIndex);
    EXPECT_EQ(t.number, type->typeNumber);
  }
  EXPECT_TRUE(CAsmContext::IsFloatTypeName(W("10.°")));
  EXPECT_FALSE(CAsmContext::IsFloatTypeName(W("16°")));
}

TEST_F(Context, ScopesHideAndRefuse) {
  CAsmContext& ctx = GetAsmContext();
  CAsmSymbol* outer = ctx.AddSymbol(W("x"));
  ASSERT_TRUE(outer);
  EXPECT_EQ(nullptr, ctx.AddSymbol(W("x")));  // twice in one scope
  ASSERT_TRUE(ctx.OpenScope());
  EXPECT_EQ(1, ctx.CurrentScope());
  CAsmSymbol* inner = ctx.AddSymbol(W("x"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner, ctx.FindSymbol(W("x")));
  EXPECT_EQ(1, ctx.LeaveScope());
  EXPECT_EQ(outer, ctx.FindSymbol(W("x")));
  // A second walk enters the block again by its id.
  ASSERT_TRUE(ctx.EnterScope(1));
  EXPECT_EQ(inner, ctx.FindSymbol(W("x")));
  ctx.LeaveScope();
  // Scopes beyond the counted blocks grow the table.
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(ctx.OpenScope());
  // The table began with 4 slots; 60 nested scopes and scope 0 need at least 61, so opening a
  // scope has to enlarge it.
  EXPECT_GE(ctx.scopes.slotCount, 61);
  CAsmFunctionSymbol* f = ctx.AddFunctionSymbol(W("f"));
  ASSERT_TRUE(f);
  EXPECT_EQ(nullptr, f->linked);
}

// The first 20 symbols leave isHash at 0; adding the one with i == 20 sets it to 1.
TEST_F(Context, TwentyFirstSymbolMovesTheScopeToAHash) {
  CAsmContext& ctx = GetAsmContext();
  ASSERT_TRUE(ctx.OpenScope());
  for (int i = 0; i < 21; ++i) {
    ASSERT_TRUE(ctx.AddSymbol(W("s" + std::to_string(i))));
    EXPECT_EQ(i == 20 ? 1 : 0, ctx.scopes.GetSlot(ctx.CurrentScope())->isHash) << i;
  }
  // Names added before the switch must still be found after it, and a duplicate of one of them
  // must still be refused.
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(ctx.FindSymbol(W("s" + std::to_string(i)))) << i;
  EXPECT_EQ(nullptr, ctx.AddSymbol(W("s3")));
}

// Each file has its own counters, and variables, functions and types count separately: in file 1,
// c, f and t all get number 0, while a and b in file 0 get 0 and 1.
TEST_F(Context, NumberingRestartsPerFile) {
  CAsmContext& ctx = GetAsmContext();
  CVarDeclareNode a, b, c;
  CFunctionNode f;
  CClassDefine t;
  ctx.NumberVariable(&a, 0);
  ctx.NumberVariable(&b, 0);
  ctx.NumberVariable(&c, 1);
  ctx.NumberFunction(&f, 1);
  ctx.NumberType(&t, 1);
  EXPECT_EQ(0, a.number);
  EXPECT_EQ(1, b.number);
  EXPECT_EQ(0, c.number);
  EXPECT_EQ(1, c.fileIndex);
  EXPECT_EQ(0, f.number);
  EXPECT_EQ(0, t.typeNumber);
  EXPECT_EQ(1, t.fileIndex);
}

// The stack slot stays 4 in 64-bit mode although an address is 8 bytes. With mode 0 the address
// size and both registers are 0, but the slot is still 4.
TEST_F(Context, BitModeQueries) {
  CAsmContext& ctx = GetAsmContext();
  const struct {
    int32_t mode, address, slot, sp, bp;
  } cases[] = {{16, 2, 2, 0x11050304, 0x11060305},
               {32, 4, 4, 0x12050304, 0x12060305},
               {64, 8, 4, 0x13050204, 0x13060205},
               {0, 0, 4, 0, 0}};
  for (const auto& c : cases) {
    ctx.bitMode = c.mode;
    EXPECT_EQ(c.address, GetAddressSize());
    EXPECT_EQ(c.slot, GetStackSlotSize());
    EXPECT_EQ(c.sp, GetStackPointerRegister(true));
    EXPECT_EQ(c.bp, GetStackPointerRegister(false));
  }
}

TEST_F(Context, CursorServices) {
  CAsmContext& ctx = GetAsmContext();
  CAsmSymbol* v = ctx.AddSymbol(W("v"));
  v->kind = zasmsym::kGlobalVariable;
  CLexWordList list;
  list.Add(W("v"), 0, 1, 1, 0);
  list.Add(W("w"), 0, 1, 3, 0);
  list.Add(W(";"), 0, 1, 4, zasm::kEndOfStatement);
  list.Add(W("x"), 0, 2, 1, 0);
  list.Add(W("y"), 0, 2, 3, 0);
  list.Add(W(";"), 0, 2, 4, zasm::kEndOfStatement);
  list.MoveFirst();
  // Reading the token resolves the name against the symbol table: v comes back with the code of a
  // global variable, and its use count goes up from 0 to 1.
  EXPECT_EQ(4216, GetToken(list)->code);
  EXPECT_EQ(1, v->used);
  EXPECT_EQ(zasm::kUnknownName, NextToken(list)->code);
  EXPECT_EQ(0, ClassifyName(list.GetCurrent()));
  EXPECT_FALSE(ExpectLineEnd(list, 27));  // at w: recorded, skipped to the end
  EXPECT_EQ(zasm::kEndOfStatement, list.GetCurrent()->code);
  EXPECT_TRUE(ExpectLineEnd(list, 27));
  // The cursor is still on the first ";", so this fails and records error 41. It doesn't move on,
  // which is why MoveNext then reaches x.
  EXPECT_FALSE(ExpectNotLineEnd(list, 41));
  list.MoveNext();
  EXPECT_TRUE(ExpectNotLineEnd(list, 41));
  EXPECT_FALSE(ExpectTokenThenLineEnd(list, 8213, 46));  // x is not "="
  EXPECT_EQ(zasm::kEndOfStatement, list.GetCurrent()->code);
  // One entry for each failed expectation (27, 41 and 46). The checks that passed, and the unknown
  // name w, add none.
  EXPECT_EQ(3, ctx.errors.GetCount());
  // ClassifyName goes by the token's code before its text: 2 for a type name, 1 for code 4219.
  // With code 0 the text decides, and "9a" gives -1 because a name can't start with a digit.
  CLexWord typeWord;
  typeWord.code = zasm::kTypeName;
  EXPECT_EQ(2, ClassifyName(&typeWord));
  typeWord.code = 4219;
  EXPECT_EQ(1, ClassifyName(&typeWord));
  typeWord.code = 0;
  typeWord.text = W("9a");
  EXPECT_EQ(-1, ClassifyName(&typeWord));
}

TEST(Tree, Sections) {
  EXPECT_EQ(nullptr, NewSection(zasmsection::kStack));
  EXPECT_EQ(nullptr, NewSection(9));
  CSectionNode* constant = NewSection(zasmsection::kConst);
  ASSERT_TRUE(constant);
  EXPECT_EQ(u".const", std::u16string(constant->name.GetText()));
  CCodeRootNode root;
  root.Init();
  EXPECT_EQ(32, root.bitMode);
  EXPECT_TRUE(root.AddSection(NewSection(zasmsection::kData)));
  CSectionNode* second = NewSection(zasmsection::kData);
  // A refused section stays with the caller, hence the delete; an accepted one belongs to the
  // root.
  EXPECT_FALSE(root.AddSection(second));
  delete second;
  EXPECT_TRUE(root.AddSection(constant));
  EXPECT_EQ(2, root.ChildCount());
  // Sections without children don't count as content: the root holds two here and is still empty
  // until a variable is appended to one.
  EXPECT_TRUE(root.IsEmpty());
  auto* v = new CVarDeclareNode();
  root.FindSection(W(".data"), zasmsection::kData)->AppendChild(v);
  EXPECT_FALSE(root.IsEmpty());
  EXPECT_EQ(nullptr, root.CodeSection());
  CSectionNode* code = NewSection(zasmsection::kCode);
  ASSERT_TRUE(code);
  root.AddSection(code);
  EXPECT_EQ(code, root.CodeSection());
  EXPECT_TRUE(root.AddIncludeLib(W("user32.lib")));
  EXPECT_TRUE(root.AddIncludeLib(W("kernel32.lib")));
  EXPECT_TRUE(root.AddInstructionSet(0x30000001));
  EXPECT_EQ(u"kernel32.lib", std::u16string(static_cast<CIncludeLibNode*>(root.libraries->GetNext())->path.GetText()));
  auto* debug = static_cast<CDebugSectionNode*>(NewSection(zasmsection::kDebug));
  EXPECT_EQ(0, debug->AddFileName(W("a.zam")));
  EXPECT_EQ(1, debug->AddFileName(W("b.zah")));
  // A file name already in the list gives back its earlier index instead of a new entry.
  EXPECT_EQ(0, debug->AddFileName(W("a.zam")));
  EXPECT_TRUE(debug->AddLineRecord(0, 3, 16));
  EXPECT_TRUE(debug->AddVarRecord(constant, 0, 1, 8));
  EXPECT_TRUE(debug->AddFunctionRecord(1, 0, 0, 12));
  // Only the line, variable and function records are children; the two file names are kept apart
  // from them.
  EXPECT_EQ(3, debug->ChildCount());
  root.AddSection(debug);
  EXPECT_EQ(debug, root.DebugSection());
  // Pointers taken from the tree above, such as constant, code and debug, dangle after this call.
  root.Init();  // everything released
  EXPECT_EQ(0, root.ChildCount());
  EXPECT_EQ(nullptr, root.libraries);
}

TEST(Tree, FunctionsAndDeclarations) {
  CFunctionNode f;
  // Names come from the child count before the append, so the parameters are p0, p1 and p2 in
  // order.
  auto add = [&](int32_t size, int32_t kind) {
    auto* p = new CParamsNode();
    p->size = size;
    p->kind = kind;
    p->decl.name = W("p" + std::to_string(f.ChildCount()));
    f.AppendChild(p);
  };
  add(4, 0);
  add(2, 0);
  EXPECT_EQ(6, f.ParamsSize());
  add(-1, 5);
  // One parameter of size -1 makes the whole sum -1 rather than 4 + 2 - 1 = 5, so callers must
  // test for it before using the result as a byte count.
  EXPECT_EQ(-1, f.ParamsSize());
  // With false the last parameter gets the lowest offset, 4, and the first the highest, 12; with
  // true the first gets 4. Offsets lie 4 apart even for the 2-byte p1.
  f.SetParamOffsets(4, false);
  auto* p0 = static_cast<CParamsNode*>(f.GetChild());
  EXPECT_EQ(12, p0->decl.offset);
  EXPECT_EQ(8, static_cast<CParamsNode*>(p0->GetNext())->decl.offset);
  EXPECT_EQ(4, static_cast<CParamsNode*>(p0->GetNext()->GetNext())->decl.offset);
  f.SetParamOffsets(4, true);
  EXPECT_EQ(4, p0->decl.offset);
  EXPECT_EQ(p0->GetNext(), f.FindParam(W("p1")));
  EXPECT_EQ(nullptr, f.FindParam(W("q")));
  EXPECT_TRUE(f.RemoveChild(p0->GetNext(), true));
  EXPECT_EQ(2, f.ChildCount());

  CVarDeclareNode v;
  EXPECT_FALSE(v.decl.HasDimensions());
  EXPECT_EQ(1, v.decl.ElementCount());
  v.decl.dimensions.Push(3);
  v.decl.dimensions.Push(4);
  EXPECT_EQ(12, v.decl.ElementCount());
  v.decl.dimensions.Push(0x10000);
  v.decl.dimensions.Push(0x10000);
  // 3 * 4 * 65536 * 65536 is 51539607552, whose low 32 bits are all zero: a 32-bit product would
  // pass for an empty array.
  EXPECT_GT(v.decl.ElementCount(), 0x7FFFFFFF);  // no wrap-around
  EXPECT_TRUE(v.IsConstant());
  EXPECT_TRUE(v.SetData(nullptr, 8));
  EXPECT_EQ(8, v.dataSize);
}

// A destructor that called itself once for each sibling would exhaust the stack on chains this
// long, so release has to loop over them.
TEST(Tree, LongChainsReleaseWithoutDeepRecursion) {
  auto* section = NewSection(zasmsection::kData);
  for (int i = 0; i < 200000; ++i) section->AppendChild(new CVarDeclareNode());
  EXPECT_EQ(200000, section->ChildCount());
  delete section;
  auto* first = new CIncludeLibNode();
  for (int i = 0; i < 100000; ++i) first->InsertAfter(new CIncludeLibNode());
  delete first;
}

TEST(Tree, ClassDefine) {
  CClassDefine t;
  ASSERT_TRUE(t.Init(nullptr, CClassDefine::kStruct));
  EXPECT_TRUE(t.IsCompound());
  CIntStack dims;
  dims.Push(2);
  dims.Push(3);
  CClassDefine::CVar* m = t.AddMember(nullptr, W("4°"), W("m"), &dims);
  ASSERT_TRUE(m);
  EXPECT_EQ(6, m->ElementCount());
  // The top is the dimension pushed last. A copy made by popping one stack into another would
  // leave 2 here, while the element count would still be 6.
  EXPECT_EQ(3, m->dimensions.GetTop()->value);  // the order is kept
  EXPECT_EQ(m, t.FindMember(W("m")));
  EXPECT_EQ(nullptr, t.FindMember(W("n")));
  CAsmSymbol member;
  member.name = W("red");
  EXPECT_EQ(u"red", std::u16string(t.AddEnumMember(&member)->name.GetText()));
  CClassDefine builtin;
  ASSERT_TRUE(builtin.Init(nullptr, CClassDefine::kBuiltin));
  EXPECT_FALSE(builtin.IsCompound());
  // A built-in type has no member list at all, so code that walks members must check for null
  // first.
  EXPECT_EQ(nullptr, builtin.members);
}

}  // namespace
