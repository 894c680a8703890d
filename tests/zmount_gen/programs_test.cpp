// Programs mounted through the interface, generated, linked and run.
#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

TEST(Programs, IntegerArithmetic) {
  Prog p;
  p.Runtime();
  p.Global(u"int32", u"g", 1, {5, 0, 0, 0});
  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"int32", u"a");
  p.Local(b, u"int32", u"bb");
  p.Local(b, u"int32", u"c");
  p.Local(b, u"uint8", u"q");
  p.Local(b, u"int16", u"x", 1, {0xFB, 0xFF});  // -5 as initial data
  p.Local(b, u"uint32", u"u");
  p.InsnV(b, 1, p.Op(u"a"), 7);
  p.InsnV(b, 1, p.Op(u"bb"), 3);
  struct {
    int op;
  } ops[] = {{2}, {4}, {6}, {7}, {8}, {9}, {10}, {12}};
  for (auto o : ops) {
    p.Insn(b, 1, p.Op(u"c"), p.Op(u"a"));
    p.Insn(b, o.op, p.Op(u"c"), p.Op(u"bb"));
    p.Print(b, p.Op(u"c"));
  }
  // Negative division truncates toward zero.
  p.InsnV(b, 1, p.Op(u"c"), -7);
  p.Insn(b, 7, p.Op(u"c"), p.Op(u"bb"));
  p.Print(b, p.Op(u"c"));
  p.InsnV(b, 1, p.Op(u"c"), -7);
  p.InsnV(b, 8, p.Op(u"c"), 3);
  p.Print(b, p.Op(u"c"));
  // Shifts: arithmetic for signed, logical for unsigned.
  p.InsnV(b, 1, p.Op(u"c"), -64);
  p.InsnV(b, 14, p.Op(u"c"), 2);
  p.Print(b, p.Op(u"c"));
  p.InsnV(b, 1, p.Op(u"u"), -64);
  p.InsnV(b, 14, p.Op(u"u"), 28);
  p.Print(b, p.Op(u"u"));
  p.InsnV(b, 15, p.Op(u"bb"), 4);
  p.Print(b, p.Op(u"bb"));
  // Unsigned division of a large value.
  p.InsnV(b, 1, p.Op(u"u"), -2);
  p.InsnV(b, 7, p.Op(u"u"), 2);
  p.Print(b, p.Op(u"u"), true);
  // Byte arithmetic wraps; mixed widths extend by signedness.
  p.InsnV(b, 1, p.Op(u"q"), 250);
  p.InsnV(b, 2, p.Op(u"q"), 10);
  p.Print(b, p.Op(u"q"));
  p.Insn(b, 2, p.Op(u"x"), p.Op(u"q"));
  p.Print(b, p.Op(u"x"));
  p.InsnV(b, 8, p.Op(u"q"), 3);  // 4 % 3
  p.Print(b, p.Op(u"q"));
  // ++, --, ~ on memory, a global included.
  p.Insn1(b, 3, p.Op(u"g"));
  p.Insn1(b, 3, p.Op(u"g"));
  p.Insn1(b, 5, p.Op(u"a"));
  p.Print(b, p.Op(u"g"));
  p.Print(b, p.Op(u"a"));
  p.Insn1(b, 11, p.Op(u"a"));
  p.Print(b, p.Op(u"a"));
  // Exchange.
  p.InsnV(b, 1, p.Op(u"a"), 1);
  p.InsnV(b, 1, p.Op(u"bb"), 2);
  p.Insn(b, 16, p.Op(u"a"), p.Op(u"bb"));
  p.Print(b, p.Op(u"a"));
  p.Print(b, p.Op(u"bb"));
  p.Exit(b, 3);
  p.EndBody(f, b);
  Built built = Build(p, "arith");
  ASSERT_TRUE(built.ok) << built.error;
  zt::PeRunResult r = RunExe(built);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(3u, r.exitCode);
  EXPECT_EQ("10 4 21 2 1 3 7 4 -2 -1 -16 15 48 2147483647 4 -1 1 7 6 -7 2 1 ", r.output);
}

}  // namespace

namespace {

using namespace zg;

// Sums, loops, if chains, switch, goto and condition groups.
TEST(Programs, ControlFlow) {
  Prog p;
  p.Runtime();
  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"int32", u"i");
  p.Local(b, u"int32", u"s");
  p.Local(b, u"uint32", u"u");
  p.Local(b, u"int32", u"k");
  // while (i < 10) { i++; if (i == 3) continue; if (i == 8) break; s += i; }  -> 1+2+4+5+6+7 = 25
  {
    CSentenceNode* loop = p.OpenCond(b, ZM_SENT_LOOP, {p.CmpV(20, p.Op(u"i"), 10)});
    p.Insn1(loop, 3, p.Op(u"i"));
    CSentenceNode* if1 = p.OpenCond(loop, ZM_SENT_IF, {p.CmpV(17, p.Op(u"i"), 3)});
    p.Simple(if1, ZM_SENT_CONTINUE);
    p.Close(loop, if1);
    CSentenceNode* if2 = p.OpenCond(loop, ZM_SENT_IF, {p.CmpV(17, p.Op(u"i"), 8)});
    p.Simple(if2, ZM_SENT_BREAK);
    p.Close(loop, if2);
    p.Insn(loop, 2, p.Op(u"s"), p.Op(u"i"));
    p.Close(b, loop);
  }
  p.Print(b, p.Op(u"s"));
  // if / else-if / else over k = 0..3: prints 100, 200, 300, 300
  for (int v = 0; v < 4; ++v) {
    p.InsnV(b, 1, p.Op(u"k"), v);
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(17, p.Op(u"k"), 0)});
    p.Print(i1, 100);
    p.Close(b, i1);
    CSentenceNode* i2 = p.OpenCond(b, ZM_SENT_ELSE_IF, {p.CmpV(17, p.Op(u"k"), 1)});
    p.Print(i2, 200);
    p.Close(b, i2);
    CSentenceNode* i3 = p.Open(b, ZM_SENT_ELSE);
    p.Print(i3, 300);
    p.Close(b, i3);
  }
  // Unsigned comparison: 0xFFFFFFFF > 1 holds for uint32.
  p.InsnV(b, 1, p.Op(u"u"), -1);
  {
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(19, p.Op(u"u"), 1)});
    p.Print(i1, 1);
    p.Close(b, i1);
    CSentenceNode* i2 = p.Open(b, ZM_SENT_ELSE);
    p.Print(i2, 0);
    p.Close(b, i2);
  }
  // (i and s) or k, with i = 0, s = 25, k = 3 -> true; k = 0 -> false.
  p.InsnV(b, 1, p.Op(u"i"), 0);
  for (int kv : {3, 0}) {
    p.InsnV(b, 1, p.Op(u"k"), kv);
    CSentenceNode* i1 = p.OpenCond(
        b, ZM_SENT_IF, {p.Group({p.Truth(p.Op(u"i")), p.Truth(p.Op(u"s"), ZM_COND_AND)}), p.Truth(p.Op(u"k"), ZM_COND_OR)});
    p.Print(i1, 7);
    p.Close(b, i1);
    CSentenceNode* e = p.Open(b, ZM_SENT_ELSE);
    p.Print(e, 8);
    p.Close(b, e);
  }
  // a || b with a false, b true; constant conditions.
  {
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(18, p.Op(u"i"), 0), p.CmpV(21, p.Op(u"s"), 25, ZM_COND_OR)});
    p.Print(i1, 9);
    p.Close(b, i1);
    CSentenceNode* i2 = p.OpenCond(b, ZM_SENT_IF, {p.Const(0)});
    p.Print(i2, 666);
    p.Close(b, i2);
    CSentenceNode* i3 = p.OpenCond(b, ZM_SENT_IF, {p.Const(1)});
    p.Print(i3, 10);
    p.Close(b, i3);
  }
  // switch with fall-through, break and default; inside a loop over k = 0..4.
  p.InsnV(b, 1, p.Op(u"k"), 0);
  {
    CSentenceNode* loop = p.OpenCond(b, ZM_SENT_LOOP, {p.CmpV(22, p.Op(u"k"), 4)});
    CSentenceNode* sw = p.Open(loop, ZM_SENT_SWITCH);
    sw->expr = p.Expr(0, 7, p.Value(0), p.Op(u"k"));
    CSentenceNode* c1 = p.Open(sw, ZM_SENT_CASE);
    c1->expr = p.Expr(0, 10, p.Value(0), p.Value(1));
    p.Print(c1, 11);  // falls through into case 2
    p.Close(sw, c1);
    CSentenceNode* c2 = p.Open(sw, ZM_SENT_CASE);
    c2->expr = p.Expr(0, 10, p.Value(0), p.Value(2));
    p.Print(c2, 22);
    p.Simple(c2, ZM_SENT_BREAK);
    p.Close(sw, c2);
    CSentenceNode* d = p.Open(sw, ZM_SENT_DEFAULT);
    p.Print(d, 99);
    p.Close(sw, d);
    p.Close(loop, sw);
    p.Insn1(loop, 3, p.Op(u"k"));
    p.Close(b, loop);
  }
  // goto forward and backward: counts k down from 3.
  p.InsnV(b, 1, p.Op(u"k"), 3);
  p.Label(b, u"again");
  p.Insn1(b, 5, p.Op(u"k"));
  {
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(17, p.Op(u"k"), 0)});
    p.Goto(i1, u"done");
    p.Close(b, i1);
  }
  p.Print(b, p.Op(u"k"));
  p.Goto(b, u"again");
  p.Label(b, u"done");
  p.BindGotos();
  p.Exit(b, 0);
  p.EndBody(f, b);
  Built built = Build(p, "flow");
  ASSERT_TRUE(built.ok) << built.error;
  zt::PeRunResult r = RunExe(built);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("25 100 200 300 300 1 7 8 9 10 99 11 22 22 99 99 2 1 ", r.output);
}

}  // namespace

namespace {

using namespace zg;

// Arrays with run-time indexes, block copies, structures and pointers.
TEST(Programs, ArraysStructsAndPointers) {
  Prog p;
  p.Runtime();
  p.Global(u"int32", u"arr", 5, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0});
  p.Global(u"uint8", u"bytes", 3, {250, 251, 252});
  // An enumeration constant: a constant without type, holding its value.
  CVarDeclareNode* k = p.VarNode(nullptr, u"", u"kTwelve", 1, {});
  k->constValue = 12;
  ASSERT_NE(nullptr, zmount_interface_MountGlobalVar(p.ctx, k, true));
  CClassDefine* s10 =
      p.Struct(u"S10", {{u"int16", u"a"}, {u"int16", u"b"}, {u"int16", u"c"}, {u"int16", u"d"}, {u"int16", u"e"}});
  ASSERT_EQ(10, s10->size);
  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"int32", u"i");
  p.Local(b, u"int32", u"off");
  p.Local(b, u"int32", u"sum");
  p.Local(b, u"int32", u"copy", 5);
  p.Local(b, nullptr, u"s", 1, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, s10);
  p.Local(b, nullptr, u"t", 1, {}, s10);
  p.Local(b, u"addr", u"ptr");
  // sum of arr[i] with a run-time byte offset
  {
    CSentenceNode* loop = p.OpenCond(b, ZM_SENT_LOOP, {p.CmpV(20, p.Op(u"i"), 5)});
    p.Insn(loop, 1, p.Op(u"off"), p.Op(u"i"));
    p.InsnV(loop, 15, p.Op(u"off"), 2);
    CMountOperand el = p.Op(u"arr");
    el.indexSymbol = p.Sym(u"off");
    p.Insn(loop, 2, p.Op(u"sum"), el);
    p.Insn(loop, 1, el, p.Op(u"i"));  // arr[i] = i
    p.Insn1(loop, 3, p.Op(u"i"));
    p.Close(b, loop);
  }
  p.Print(b, p.Op(u"sum"));  // 15
  p.Insn(b, 1, p.Block(u"copy"), p.Block(u"arr"));
  p.Print(b, p.Op(u"copy", 4));   // 1
  p.Print(b, p.Op(u"copy", 16));  // 4
  // structure copy (2 words and 2 bytes) and member access
  p.Insn(b, 1, p.Op(u"t"), p.Op(u"s"));
  p.Print(b, p.Op(u"t", 2, p.T(u"int16")));  // 2
  p.Print(b, p.Op(u"t", 8, p.T(u"int16")));  // 5
  // pointers: ptr = &arr; *ptr = 42; sum = *ptr + 1
  p.Insn(b, 13, p.Op(u"ptr"), p.Op(u"arr"));
  p.InsnV(b, 1, p.Deref(u"ptr", p.T(u"int32")), 42);
  p.Insn(b, 1, p.Op(u"sum"), p.Deref(u"ptr", p.T(u"int32")));
  p.InsnV(b, 2, p.Op(u"sum"), 1);
  p.Print(b, p.Op(u"arr"));  // 42
  p.Print(b, p.Op(u"sum"));  // 43
  // through a uint8 pointer: ++ and a zero-extended load
  p.Insn(b, 13, p.Op(u"ptr"), p.Op(u"bytes", 1));
  p.Insn1(b, 3, p.Deref(u"ptr", p.T(u"uint8")));
  p.Print(b, p.Deref(u"ptr", p.T(u"uint8")));  // 252
  p.Print(b, p.Op(u"bytes", 1));              // 252
  // a block copy through a pointer to a structure
  p.Insn(b, 13, p.Op(u"ptr"), p.Op(u"t"));
  p.InsnV(b, 1, p.Op(u"s", 0, p.T(u"int32")), 77);
  p.Insn(b, 1, p.Deref(u"ptr", s10), p.Op(u"s"));
  p.Print(b, p.Op(u"t", 0, p.T(u"int32")));  // 77
  // address of a local passed on: its address as a number is positive and even
  p.Insn(b, 13, p.Op(u"ptr"), p.Op(u"sum"));
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"ptr"));
  p.InsnV(b, 9, p.Op(u"i"), 3);
  p.Print(b, p.Op(u"i"));  // 0
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"kTwelve"));
  p.Insn(b, 2, p.Op(u"i"), p.Op(u"kTwelve"));
  p.Print(b, p.Op(u"i"));  // 24
  p.Exit(b, 0);
  p.EndBody(f, b);
  Built built = Build(p, "arrays");
  ASSERT_TRUE(built.ok) << built.error;
  zt::PeRunResult r = RunExe(built);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("15 1 4 2 5 42 43 252 252 77 0 24 ", r.output);
}

}  // namespace
