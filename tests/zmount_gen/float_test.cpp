// Floating point on the x87 stack: loads and stores of every class,
// conversions with truncation, arithmetic, comparisons and float calls.
#include <cstring>

#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

template <class T>
std::vector<uint8_t> Bytes(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

TEST(Float, ArithmeticConversionsAndCompares) {
  Prog p;
  p.Runtime();
  p.Global(u"float64", u"a", 1, Bytes(2.5));
  p.Global(u"float32", u"g", 1, Bytes(1.5f));
  // half(float64 v) -> v / 2 in ST0 (default convention)
  CFunctionNode* fh = p.Func(u"half", ZM_CALL_DEFAULT, {{u"float64", u"v"}}, {{u"float64", u""}});
  {
    CSentenceNode* b = p.Body(fh);
    p.Local(b, u"float64", u"t");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"v"));
    p.InsnV(b, 7, p.Op(u"t"), 2);
    p.Return(b, {p.Op(u"t")});
    p.EndBody(fh, b);
  }
  // cmul(float32 f, int32 k) -> (int32)(f * k), C style: the float32 parameter takes 4 bytes.
  CFunctionNode* fc = p.Func(u"cmul", ZM_CALL_C, {{u"float32", u"f"}, {u"int32", u"k"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(fc);
    p.Local(b, u"float32", u"t");
    p.Local(b, u"int32", u"r");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"f"));
    p.Insn(b, 6, p.Op(u"t"), p.Op(u"k"));
    p.Insn(b, 1, p.Op(u"r"), p.Op(u"t"));
    p.Return(b, {p.Op(u"r")});
    p.EndBody(fc, b);
  }
  // split(float32 f) -> float32 f + 1, float64 f * 2: a float further result (stdcall has one result; default here)
  CFunctionNode* fs = p.Func(u"split", ZM_CALL_DEFAULT, {{u"float32", u"f"}}, {{u"float32", u""}, {u"float64", u""}});
  {
    CSentenceNode* b = p.Body(fs);
    p.Local(b, u"float32", u"s1");
    p.Local(b, u"float64", u"s2");
    p.Insn(b, 1, p.Op(u"s1"), p.Op(u"f"));
    p.Insn1(b, 3, p.Op(u"s1"));
    p.Insn(b, 1, p.Op(u"s2"), p.Op(u"f"));
    p.InsnV(b, 6, p.Op(u"s2"), 2);
    p.Return(b, {p.Op(u"s1"), p.Op(u"s2")});
    p.EndBody(fs, b);
  }

  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"float64", u"x");
  p.Local(b, u"float64", u"z");
  p.Local(b, u"float32", u"y");
  p.Local(b, u"int32", u"i");
  p.Local(b, u"uint32", u"u");
  p.Local(b, u"uint8", u"c");
  p.Local(b, u"int8", u"sc");
  p.Local(b, u"int16", u"w");
  p.Local(b, u"addr", u"ptr");
  p.Insn(b, 1, p.Op(u"x"), p.Op(u"a"));   // 2.5
  p.InsnV(b, 2, p.Op(u"x"), 1);           // 3.5
  p.Insn(b, 6, p.Op(u"x"), p.Op(u"g"));   // 5.25
  p.InsnV(b, 7, p.Op(u"x"), 2);           // 2.625
  p.InsnV(b, 6, p.Op(u"x"), 1000);        // 2625
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"x"));
  p.Print(b, p.Op(u"i"));                 // 2625
  p.Insn(b, 1, p.Op(u"y"), p.Op(u"g"));
  p.Insn(b, 4, p.Op(u"y"), p.Op(u"a"));   // -1
  p.InsnV(b, 6, p.Op(u"y"), 3);           // -3
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"y"));
  p.Print(b, p.Op(u"i"));                 // -3
  // 2.7: truncated into unsigned receivers, rounded into signed ones.
  p.InsnV(b, 1, p.Op(u"x"), 27);
  p.InsnV(b, 7, p.Op(u"x"), 10);
  for (const char16_t* n : {u"u", u"i", u"c", u"sc", u"w"}) {
    p.Insn(b, 1, p.Op(n), p.Op(u"x"));
    p.Print(b, p.Op(n));                  // 2 3 2 3 3
  }
  // An integer operand with a float right side: i -= y (int32 - float32)
  p.InsnV(b, 1, p.Op(u"i"), 10);
  p.Insn(b, 4, p.Op(u"i"), p.Op(u"y"));
  p.Print(b, p.Op(u"i"));                 // 13
  // uint32 above 2^31 survives both ways. (The emulator starts with the x87
  // precision control at 24 bits, unlike Windows, so the value is one that
  // 24 bits hold.)
  p.InsnV(b, 1, p.Op(u"u"), -256);
  p.Insn(b, 1, p.Op(u"x"), p.Op(u"u"));
  p.InsnV(b, 7, p.Op(u"x"), 2);
  p.Insn(b, 1, p.Op(u"u"), p.Op(u"x"));
  p.Print(b, p.Op(u"u"), true);           // 2147483520
  // ++ and -- on floats, float through an address.
  p.InsnV(b, 1, p.Op(u"x"), 5);
  p.Insn1(b, 3, p.Op(u"x"));
  p.Insn1(b, 3, p.Op(u"x"));
  p.Insn1(b, 5, p.Op(u"x"));
  p.Insn(b, 13, p.Op(u"ptr"), p.Op(u"x"));
  p.InsnV(b, 6, p.Deref(u"ptr", p.T(u"float64")), 3);  // 18
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"x"));
  p.Print(b, p.Op(u"i"));
  // Exchange.
  p.InsnV(b, 1, p.Op(u"z"), 4);
  p.Insn(b, 16, p.Op(u"x"), p.Op(u"z"));
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"x"));
  p.Print(b, p.Op(u"i"));                 // 4
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"z"));
  p.Print(b, p.Op(u"i"));                 // 18
  // Every comparison over (1,2), (2,2), (3,2): prints 0/1 triples.
  p.InsnV(b, 1, p.Op(u"y"), 2);
  for (int op = 17; op <= 24; ++op) {
    p.InsnV(b, 1, p.Op(u"i"), 0);
    for (int xv = 1; xv <= 3; ++xv) {
      p.InsnV(b, 1, p.Op(u"x"), xv);
      p.InsnV(b, 15, p.Op(u"i"), 1);
      CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.Cmp(op, p.Op(u"x"), p.Op(u"y"))});
      p.Insn1(i1, 3, p.Op(u"i"));
      p.Close(b, i1);
    }
    p.Print(b, p.Op(u"i"));
  }
  // Comparisons with a value on either side: 2.5 > 2 holds, 3 < 2.5 does not.
  p.InsnV(b, 1, p.Op(u"x"), 5);
  p.InsnV(b, 7, p.Op(u"x"), 2);
  {
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(19, p.Op(u"x"), 2)});
    p.Print(i1, 1);
    p.Close(b, i1);
    CSentenceNode* i2 = p.OpenCond(b, ZM_SENT_IF, {p.Cond(p.Expr(20, 5, p.Value(3), p.Op(u"x"), ZM_OBJ_COMPARE_EXPR))});
    p.Print(i2, 2);
    p.Close(b, i2);
    CSentenceNode* e2 = p.Open(b, ZM_SENT_ELSE);
    p.Print(e2, 3);
    p.Close(b, e2);
  }
  // Float calls.
  p.InsnV(b, 1, p.Op(u"x"), 9);
  p.Call(b, p.Sym(u"half"), {p.Op(u"x")}, {p.Op(u"z")});
  p.InsnV(b, 6, p.Op(u"z"), 10);
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"z"));
  p.Print(b, p.Op(u"i"));                 // 45
  p.Call(b, p.Sym(u"half"), {p.Op(u"x")}, {p.Op(u"i")});
  p.Print(b, p.Op(u"i"));                 // 4 (4.5 rounds to even)
  p.Call(b, p.Sym(u"cmul"), {p.Op(u"g"), 6}, {p.Op(u"i")});
  p.Print(b, p.Op(u"i"));                 // 9
  p.Call(b, p.Sym(u"split"), {p.Op(u"g")}, {p.Op(u"y"), p.Op(u"z")});
  p.InsnV(b, 6, p.Op(u"y"), 10);
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"y"));
  p.Print(b, p.Op(u"i"));                 // 25
  p.Insn(b, 1, p.Op(u"i"), p.Op(u"z"));
  p.Print(b, p.Op(u"i"));                 // 3
  p.Exit(b, 0);
  p.EndBody(f, b);
  Built built = Build(p, "float");
  ASSERT_TRUE(built.ok) << built.error;
  zt::PeRunResult r = RunExe(built);
  ASSERT_TRUE(r.ok) << r.error;
  // Comparison triples as bits (x = 1, 2, 3): == 010, != 101, > 001, < 100, >= 011, <= 110, !> 110, !< 011.
  EXPECT_EQ("2625 -3 2 3 2 3 3 13 2147483520 18 4 18 2 5 1 4 3 6 6 3 1 3 45 4 9 25 3 ", r.output);
}

}  // namespace
