// Declarations and statement trees the parser builds, read back from the
// mount context.
#include <cstring>

#include "parse_fixture.h"

namespace {

// Copies four bytes out of a declaration's initial data, so the offset, counted in bytes, need not
// be aligned. The caller must know that initData is not null and that offset + 4 stays within
// dataSize; a variable without an initial value has no bytes to read.
uint32_t U32(const CVarDeclareNode* v, int offset = 0) {
  uint32_t x;
  std::memcpy(&x, static_cast<const uint8_t*>(v->initData) + offset, 4);
  return x;
}

TEST_F(ParseTest, EmptySourceParses) {
  EXPECT_TRUE(Parse(""));
  EXPECT_EQ(nullptr, zmount_interface_GetFirstFunction(mount_));
}

// Clean is checked beside Parse because Parse can answer true with a message recorded, as the
// narrowing test below shows for a warning.
TEST_F(ParseTest, StrayTopLevelSemicolonIsAccepted) {
  EXPECT_TRUE(Parse(";\n;\n")) << Messages();
  EXPECT_TRUE(Clean()) << Messages();
}

TEST_F(ParseTest, ExpressionsLowerToTemporaries) {
  ASSERT_TRUE(Parse("function f() { int32 a; int32 b; int32 c; int32 x; addr<int32> p;\n"
                    "  x = 2 * 3 + 4;\n  x = a + b * c;\n  x = - a;\n  p ++;\n  x = (a + 1) << 2;\n }\n"))
      << Messages();
  // Constants fold first: 2 * 3 + 4 is 10 and needs no temporary. b * c is built in t1 before a is
  // copied to t2, which keeps the precedence. Minus a becomes 0 - a, and p ++ adds 4, the size of
  // the int32 it points to. Temporary numbers run on through the statements of the function.
  EXPECT_EQ("x=#10 t1=b t1*=c t2=a t2+=t1 x=t2 t3=#0 t3-=a x=t3 p+=#4 t4=a t4+=#1 t5=t4 t5<<=#2 x=t5",
            BodyShape(Function(u"f")));
}

TEST_F(ParseTest, IfChainsAreConsecutiveChildren) {
  ASSERT_TRUE(Parse("function f(int32 a) { if (a > 1) { a = 1; } elseif (a < 0) { a = 2; } else { a = 3; } }\n"))
      << Messages();
  EXPECT_EQ("if(a>#1/4) {a=#1} elseif(a<#0/4) {a=#2} else {a=#3}", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, ElseIfPreparationRunsOnlyWhenReached) {
  ASSERT_TRUE(Parse("function g(int32 v) => int32 { return v; }\n"
                    "function f(int32 a) { if (a > 1) { a = 1; } elseif (g(a) > 0) { a = 2; } else { a = 3; } }\n"))
      << Messages();
  // The call in brackets belongs to the elseif branch, so g runs only once a > 1 has failed.
  // Placed before the whole chain it would run for a = 5 too.
  EXPECT_EQ("if(a>#1/4) {a=#1} elseif([call g(a)=>(t1)] t1>#0/4) {a=#2} else {a=#3}", BodyShape(Function(u"f")));
}

// Grouping changes results: with a = 0 and c = 3, a > 1 && b < 2 || c == 3 is false here, because
// the failed left condition decides, while C's grouping gives true. The last condition keeps its
// constant on the left; it is not turned round into a > 1.
TEST_F(ParseTest, ConditionsGroupToTheRight) {
  ASSERT_TRUE(Parse("function f(int32 a, int32 b, int32 c) {\n"
                    "  if (a > 1 && b < 2 || c == 3) { }\n"
                    "  if ((a > 1 || b) && c) { }\n"
                    "  if (1 < a) { }\n}\n"))
      << Messages();
  // A chain is one list; the code generator lets each connective decide on
  // its left condition alone, which groups a && b || c as a && (b || c).
  EXPECT_EQ("if((a>#1/4 && b<#2/4 || c==#3/4)) if(((a>#1/4 || b/1) && c/1)) if(#1<a/5)",
            BodyShape(Function(u"f")));
}

TEST_F(ParseTest, WhileLoopPlainAndWithPreparation) {
  ASSERT_TRUE(Parse("function f(int32 a, int32 b) {\n"
                    "  while (a < 10) { a ++; }\n"
                    "  while (a + b < 10) { a ++; }\n}\n"))
      << Messages();
  // a + b is prepared inside the second loop's condition, so each test sees the a changed by the
  // body. Computed once before the loop, t1 would stay stale and the loop could not end by its
  // test.
  EXPECT_EQ("loop(a<#10/4) {a++} loop([t1=a t1+=b] t1<#10/4) {a++}", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, ForLoopPutsStepAfterBodyAndContinueBeforeStep) {
  ASSERT_TRUE(Parse("function f() { int32 i; int32 x;\n"
                    "  for (i = 0; i < 10; i ++) { x += i; }\n"
                    "  for (i = 0; i < 10; ) { x += i; }\n"
                    "  for (i = 0; i < 10; i ++) { if (i == 3) { continue; } x += i; }\n}\n"))
      << Messages();
  // The label appears only in the loop that uses continue, and it stands before i++. A jump that
  // skipped the step would leave i at 3 and repeat that pass forever. The loop with an empty step
  // simply has nothing after its body.
  EXPECT_EQ("i=#0 loop(i<#10/4) {x+=i i++} i=#0 loop(i<#10/4) {x+=i} "
            "i=#0 loop(i<#10/4) {if(i==#3/4) {goto} x+=i label i++}",
            BodyShape(Function(u"f")));
}

TEST_F(ParseTest, DoWhileTestsAtTheEnd) {
  ASSERT_TRUE(Parse("function f(int32 a) { do { a ++; if (a == 2) { continue; } } while (a < 5) }\n")) << Messages();
  // The loop's own condition is the constant 1, and the real test is the last child, leaving
  // through break in its else branch. The label for continue stands before that test, so a pass
  // with a == 2 still checks a < 5.
  EXPECT_EQ("loop(#1/2) {a++ if(a==#2/4) {goto} label if(a<#5/4) else {break}}", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, SwitchCaseAndDefault) {
  ASSERT_TRUE(Parse("enum { ONE = 1; TWO; }\n"
                    "function f(int32 a) { switch (a) { case ONE: a = 5; break; case TWO: { a = 6; } default: a = 0; } }\n"))
      << Messages();
  // Enum names arrive as their constants, TWO being 1 + 1 = 2. No break is added after the second
  // case, which has none in the source, and its braces stay a block of their own.
  EXPECT_EQ("switch(a) {case #1 a=#5 break case #2 {a=#6} default a=#0}", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, CallsWithReceiversAndTemporaries) {
  ASSERT_TRUE(Parse("function g() => (int32, int32, int32) { return (1, 2, 3); }\n"
                    "function h(int32 v) => int32 { return v; }\n"
                    "function f() { int32 x; int32 z; g() => (x, , z); x = h(2) + 1; h(x); }\n"))
      << Messages();
  // The empty receiver still takes a temporary, t1, so that z stays matched with the third result.
  // A result nobody uses gets one as well, as t4 does for the last call.
  EXPECT_EQ("call g()=>(x,t1,z) call h(#2)=>(t2) t3=t2 t3+=#1 x=t3 call h(x)=>(t4)", BodyShape(Function(u"f")));
  EXPECT_EQ("return(#1,#2,#3)", BodyShape(Function(u"g")));
}

TEST_F(ParseTest, ChoiceBuildsIfAndElse) {
  ASSERT_TRUE(Parse("function f(int32 c) { int32 x; x = ? (c) 1 : 2; }\n")) << Messages();
  // Both branches store into the same temporary, so x is assigned once, after the if, and only the
  // chosen value is evaluated.
  EXPECT_EQ("if(c/1) {t1=#1} else {t1=#2} x=t1", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, IndexingAndMembers) {
  ASSERT_TRUE(Parse("struct P { int32 x; int32 [2] y; }\n"
                    "int32 [3, 4] m;\n"
                    "P pt;\n"
                    "function f(int32 i, addr<int32> p, addr<P> q) { int32 x;\n"
                    "  x = m[1][2];\n  x = m[i][2];\n  x = p[i];\n  x = pt.y[1];\n  x = q->x;\n  x = * p;\n }\n"))
      << Messages();
  // Constant indexes fold to a byte offset: m[1][2] in a [3, 4] array is (1 * 4 + 2) * 4 = 24, and
  // pt.y[1] is 4 for x plus 1 * 4 = 8. With a variable i the same formula is computed in t1. q->x
  // lies at offset 0, so nothing is added to t4.
  EXPECT_EQ("x=m+24 t1=i t1*=#4 t1+=#2 t1*=#4 x=m[t1] t2=p t3=i t3*=#4 t2+=t3 x=*t2 x=pt+8 "
            "t4=q x=*t4 x=*p",
            BodyShape(Function(u"f")));
}

TEST_F(ParseTest, GlobalInitialDataTakesTheDeclaredType) {
  ASSERT_TRUE(Parse("int32 a = 200;\nint32 b = -1;\nuint32 m = 0xFFFFFFFF;\nfloat64 d = 0.5;\nfloat32 s = 2;\n"
                    "int32 [3] arr = {1, 2};\nint8 [] str = \"hi\";\nint32 [] open = 1, 2, 3;\n"
                    "struct P { int32 x; int32 [2] y; }\nP pt = {1, 2, 3};\nint32 z;\n"))
      << Messages();
  EXPECT_TRUE(Clean()) << Messages();
  EXPECT_EQ(200u, U32(Global(u"a")));
  EXPECT_EQ(0xFFFFFFFFu, U32(Global(u"b")));
  EXPECT_EQ(0xFFFFFFFFu, U32(Global(u"m")));
  double d;
  std::memcpy(&d, Global(u"d")->initData, 8);
  EXPECT_EQ(0.5, d);
  float s;
  std::memcpy(&s, Global(u"s")->initData, 4);
  // The integer literal 2 is converted to the float 2.0, not stored as the integer's bit pattern.
  EXPECT_EQ(2.0f, s);
  EXPECT_EQ(12, Global(u"arr")->dataSize);
  EXPECT_EQ(2u, U32(Global(u"arr"), 4));
  // Only two of the three elements have values; the one at byte 8 is filled with zero.
  EXPECT_EQ(0u, U32(Global(u"arr"), 8));
  // An open array takes its size from its data: "hi" and its closing zero make 3 bytes, and the
  // three int32 values of open below make 12.
  EXPECT_EQ(3, Global(u"str")->dataSize);
  EXPECT_EQ(0, std::memcmp(Global(u"str")->initData, "hi", 3));
  EXPECT_EQ(12, Global(u"open")->dataSize);
  // A flat list fills the structure's members in order, running on into the array: 1 goes to x, 2
  // and 3 to y, so y[1] is at byte 4 + 4 = 8.
  EXPECT_EQ(3u, U32(Global(u"pt"), 8));
  CVarDeclareNode* z = Global(u"z");
  // Without an initial value no bytes are kept: the object's data section
  // starts from zeros.
  EXPECT_FALSE(z->hasData);
  EXPECT_EQ(nullptr, z->initData);
  EXPECT_EQ(4, z->dataSize);
  EXPECT_TRUE(Global(u"a")->hasData);
}

TEST_F(ParseTest, NarrowingInitialDataWarns) {
  EXPECT_TRUE(Parse("int8 a = 300;\n"));
  EXPECT_EQ("344@1,6 a", Messages());
  // 300 is 0x12C, and the one byte kept is the low one.
  EXPECT_EQ(0x2C, *static_cast<uint8_t*>(Global(u"a")->initData));
}

// A file's count goes on after an include: the numbers of one file never
// repeat, so that file and number name one declaration.
TEST_F(ParseTest, DeclarationsAreNumberedPerFile) {
  WriteText(dir_ + "/h.zmh", "int32 h1;\n");
  ASSERT_TRUE(Parse("int32 g1;\n.include <h.zmh>\nint32 g2;\nint32 g3;\n")) << Messages();
  EXPECT_EQ(0, Global(u"g1")->number);
  EXPECT_EQ(0, Global(u"h1")->number);
  // h1 counts only in its own header, so g2 follows g1 with 1, not 2.
  EXPECT_EQ(1, Global(u"g2")->number);
  EXPECT_EQ(2, Global(u"g3")->number);
  EXPECT_EQ(Global(u"g1")->fileIndex, Global(u"g2")->fileIndex);
  // g1 and h1 both have number 0; only the file index tells them apart.
  EXPECT_NE(Global(u"g1")->fileIndex, Global(u"h1")->fileIndex);
}

TEST_F(ParseTest, TypesStructEnumAliasAndFunctionType) {
  ASSERT_TRUE(Parse("struct P { int32 x, y; int8 [2, 3] c; struct Q { int8 k; } }\n"
                    "enum E { A; B = 5; C; D = 2.9; }\n"
                    "typedef (int32, Index, Count);\n"
                    "int32 typedef Size;\n"
                    "functype stdcall Callback(int32 v) => int32;\n"))
      << Messages();
  CClassDefine* p = zmount_interface_GetClassDefine(mount_, CWString(u"P"));
  ASSERT_NE(nullptr, p);
  std::string members;
  for (CLinkNode* n = p->members->GetFirst(); n; n = n->next) members += U8(static_cast<CClassDefine::CVar*>(n->item)->name) + " ";
  EXPECT_EQ("x y c Q_ ", members);
  // The nested structure is declared last, so its member is the tail of the list; its type must
  // lead to Q.
  auto* q = static_cast<CClassDefine::CVar*>(p->members->GetTail()->item);
  ASSERT_NE(nullptr, q->type);
  EXPECT_EQ("Q", U8(q->type->name));
  EXPECT_EQ(ZM_CLASS_STRUCT, q->type->classKind);
  EXPECT_EQ(5, Global(u"B")->constValue);
  EXPECT_EQ(6, Global(u"C")->constValue);
  // A fractional value is cut, not rounded: 2.9 gives 2. C above continues from B with 5 + 1.
  EXPECT_EQ(2, Global(u"D")->constValue);
  // Pointers are compared, since an alias must answer the very same class object as int32, not an
  // equal copy.
  EXPECT_EQ(zmount_interface_GetClassDefine(mount_, CWString(u"int32")),
            zmount_interface_GetClassDefine(mount_, CWString(u"Count")));
  EXPECT_EQ(zmount_interface_GetClassDefine(mount_, CWString(u"int32")),
            zmount_interface_GetClassDefine(mount_, CWString(u"Size")));
  CClassDefine* cb = zmount_interface_GetClassDefine(mount_, CWString(u"Callback"));
  ASSERT_NE(nullptr, cb);
  EXPECT_EQ(ZM_CLASS_FUNCTION, cb->classKind);
}

TEST_F(ParseTest, ExternDeclarationsAndOverloads) {
  // The two functions f differ only in their parameter type, so a successful parse is itself the
  // check that overloads are accepted.
  ASSERT_TRUE(Parse("extern function stdcall ExitProcess(uint32);\n"
                    "externs { function cdecl printf(addr f, ..) => int32; int32 shared; }\n"
                    "function f(int32 a) { }\nfunction f(float32 a) { }\n"))
      << Messages();
  EXPECT_TRUE(Function(u"ExitProcess")->declaredOnly);
  EXPECT_TRUE(Global(u"shared")->isExtern);
  EXPECT_EQ(ZM_SYM_FUNCTION_DECL, Symbol(u"printf")->kind);
}

TEST_F(ParseTest, AddressesViewsOffsetsAndIndirectChoice) {
  ASSERT_TRUE(Parse("struct P { int32 x; int32 y; }\n"
                    "function f(addr p, addr<P> q, P a, P b, int32 c) { int32 x; addr r;\n"
                    "  x = * < int32 > p;\n  x = & P.y;\n  r = & q->y;\n  r = & x;\n  a = ? (c) a : b;\n }\n"))
      << Messages();
  // & P.y names no object and gives the member's offset, 4, while & q->y adds 4 to a copy of q.
  // Choosing between structures stores the address of the chosen one in t2 and copies through it
  // once at the end, unlike the int32 choice above, whose temporary holds the value.
  EXPECT_EQ("x=*p x=#4 t1=q t1+=#4 r=t1 r=&x if(c/1) {t2@=a} else {t2@=b} a=*t2", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, CallsThroughFunctionTypedVariables) {
  ASSERT_TRUE(Parse("functype Op(int32 v) => int32;\n"
                    "function twice(int32 v) => int32 { return v + v; }\n"
                    "function f() => int32 { Op fp; int32 x; fp = twice; x = fp(4); fp(5); return x; }\n"))
      << Messages();
  // A function's name assigned to a variable gives its address, and calls through the variable
  // show * in place of a name.
  EXPECT_EQ("fp=&twice call *(#4)=>(t1) x=t1 call *(#5)=>(t2) return(x)", BodyShape(Function(u"f")));
}

TEST_F(ParseTest, FirstTemporaryNames) {
  ASSERT_TRUE(Parse("function f(int32 a) { a = a + 1 + 2; }\n")) << Messages();
  // The first child of the function's first child is its first statement. The cast below needs
  // that to be an expression sentence, here the copy of a into the first temporary.
  CTreeNode* first = Function(u"f")->firstChild->firstChild;
  auto* e = static_cast<CSentenceNode*>(first)->expr;
  EXPECT_EQ("_$AddVar@00000001", U8(e->left.symbol->name));
}

}  // namespace
