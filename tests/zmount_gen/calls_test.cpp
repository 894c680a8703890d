// Calls in the three conventions: arguments, several results, hidden result
// pointers, structures by value, calls through variables and recursion.
#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

// Builds one program whose functions cover the default, stdcall and C conventions, then runs it
// and compares the printed text with values worked out by hand. The callees are mounted and given
// their bodies first; main then looks them up by name, calls them and prints the results in call
// order. Main's variables carry state between calls: st, r2 and wide, filled by mk and big, become
// arguments of total, csub and hi64. One wrong call can therefore change later numbers too.
TEST(Calls, ConventionsResultsAndStructures) {
  Prog p;
  p.Runtime();
  CClassDefine* s3 = p.Struct(u"S3", {{u"int32", u"a"}, {u"int32", u"b"}, {u"int32", u"c"}});
  // The three 16-bit fields make 6 bytes, which is no multiple of a 4-byte stack slot; total
  // relies on that to test padding.
  CClassDefine* s6 = p.Struct(u"S6", {{u"int16", u"x"}, {u"int16", u"y"}, {u"int16", u"z"}});

  // sum(int8 x, int32 y) -> x + y (default convention)
  CFunctionNode* fsum = p.Func(u"sum", ZM_CALL_DEFAULT, {{u"int8", u"x"}, {u"int32", u"y"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(fsum);
    p.Local(b, u"int32", u"t");
    // Instructions change their first operand in place: code 1 assigns, code 2 adds. The int8 x
    // must be sign-extended here, so -1 and 10 give 9; zero extension would give 265.
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"x"));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"y"));
    p.Return(b, {p.Op(u"t")});
    p.EndBody(fsum, b);
  }
  // divmod(a, b) -> a / b, a % b, (int16) a + b
  CFunctionNode* fdm = p.Func(u"divmod", ZM_CALL_DEFAULT, {{u"int32", u"a"}, {u"int32", u"b"}},
                              {{u"int32", u""}, {u"int32", u""}, {u"int16", u""}});
  {
    CSentenceNode* b = p.Body(fdm);
    p.Local(b, u"int32", u"q");
    p.Local(b, u"int32", u"r");
    p.Local(b, u"int16", u"w");
    // Codes 7 and 8 overwrite their first operand with the quotient and the remainder, so a is
    // copied afresh for each result. For 17 and 5 this leaves q = 3, r = 2 and w = 22.
    p.Insn(b, 1, p.Op(u"q"), p.Op(u"a"));
    p.Insn(b, 7, p.Op(u"q"), p.Op(u"b"));
    p.Insn(b, 1, p.Op(u"r"), p.Op(u"a"));
    p.Insn(b, 8, p.Op(u"r"), p.Op(u"b"));
    p.Insn(b, 1, p.Op(u"w"), p.Op(u"a"));
    p.Insn(b, 2, p.Op(u"w"), p.Op(u"b"));
    p.Return(b, {p.Op(u"q"), p.Op(u"r"), p.Op(u"w")});
    p.EndBody(fdm, b);
  }
  // mk(v) -> S3 {v, v+1, v+2}, v * 2: a hidden pointer for the structure and one for the second result.
  CFunctionNode* fmk = p.Func(u"mk", ZM_CALL_DEFAULT, {{u"int32", u"v"}}, {{nullptr, u"", s3}, {u"int32", u""}});
  {
    CSentenceNode* b = p.Body(fmk);
    p.Local(b, nullptr, u"s", 1, {}, s3);
    p.Local(b, u"int32", u"d");
    // Fields are reached by byte offset and an explicit type, so 0, 4 and 8 must agree with the
    // layout of S3. With v = 40 they receive 40, 41 and 42.
    p.Insn(b, 1, p.Op(u"s", 0, p.T(u"int32")), p.Op(u"v"));
    p.Insn(b, 1, p.Op(u"s", 4, p.T(u"int32")), p.Op(u"v"));
    p.InsnV(b, 2, p.Op(u"s", 4, p.T(u"int32")), 1);
    p.Insn(b, 1, p.Op(u"s", 8, p.T(u"int32")), p.Op(u"v"));
    p.InsnV(b, 2, p.Op(u"s", 8, p.T(u"int32")), 2);
    p.Insn(b, 1, p.Op(u"d"), p.Op(u"v"));
    p.InsnV(b, 6, p.Op(u"d"), 2);
    p.Return(b, {p.Op(u"s"), p.Op(u"d")});
    p.EndBody(fmk, b);
  }
  // big(v) -> int64 v sign-extended, EDX:EAX (stdcall)
  CFunctionNode* fbig = p.Func(u"big", ZM_CALL_STDCALL, {{u"int32", u"v"}}, {{u"int64", u""}});
  {
    CSentenceNode* b = p.Body(fbig);
    p.Local(b, u"int64", u"t");
    // The stored value is the constant -5 whatever v is, so main can check both halves: the low
    // one prints -5 and the high one -1.
    p.InsnV(b, 1, p.Op(u"t"), -5);
    p.Return(b, {p.Op(u"t")});
    p.EndBody(fbig, b);
  }
  // csub(a, b) -> a - b (C style)
  CFunctionNode* fcs = p.Func(u"csub", ZM_CALL_C, {{u"int32", u"a"}, {u"int32", u"b"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(fcs);
    p.Local(b, u"int32", u"t");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"a"));
    // Code 4 subtracts, which shows up swapped arguments: 80 and 30 must give 50, not -50.
    p.Insn(b, 4, p.Op(u"t"), p.Op(u"b"));
    p.Return(b, {p.Op(u"t")});
    p.EndBody(fcs, b);
  }
  // total(S3 s, S6 h, uint8 c) -> s.a + s.b + s.c + h.x + h.z + c (stdcall, structures by value)
  CFunctionNode* ftot = p.Func(u"total", ZM_CALL_STDCALL,
                               {{nullptr, u"s", s3}, {nullptr, u"h", s6}, {u"uint8", u"c"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(ftot);
    p.Local(b, u"int32", u"t");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"s", 0, p.T(u"int32")));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"s", 4, p.T(u"int32")));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"s", 8, p.T(u"int32")));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"h", 0, p.T(u"int16")));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"h", 4, p.T(u"int16")));
    // c lies behind the 6-byte h, so it is found only if caller and callee agree on the padding of
    // h. It must also be zero-extended: 200 taken as int8 is -56 and would make the total 71.
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"c"));
    p.Return(b, {p.Op(u"t")});
    p.EndBody(ftot, b);
  }
  // fact(n), recursive, with an early return.
  CFunctionNode* ffact = p.Func(u"fact", ZM_CALL_DEFAULT, {{u"int32", u"n"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(ffact);
    p.Local(b, u"int32", u"r");
    p.Local(b, u"int32", u"m");
    // Code 22 is <=, so any n of 1 or less ends the recursion with 1.
    CSentenceNode* i1 = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(22, p.Op(u"n"), 1)});
    p.Return(i1, {1});
    p.Close(b, i1);
    // The decrement works on a copy because n is still needed for the multiplication after the
    // call. Each activation must keep its own n: fact(3) multiplies the 2 from fact(2) by 3.
    p.Insn(b, 1, p.Op(u"m"), p.Op(u"n"));
    p.Insn1(b, 5, p.Op(u"m"));
    p.Call(b, p.Sym(u"fact"), {p.Op(u"m")}, {p.Op(u"r")});
    p.Insn(b, 6, p.Op(u"r"), p.Op(u"n"));
    p.Return(b, {p.Op(u"r")});
    p.EndBody(ffact, b);
  }
  // hi64(int64 w, int32 k) -> high word of w + k: a 64-bit argument takes two slots.
  CFunctionNode* fhi = p.Func(u"hi64", ZM_CALL_DEFAULT, {{u"int64", u"w"}, {u"int32", u"k"}}, {{u"int32", u""}});
  {
    CSentenceNode* b = p.Body(fhi);
    p.Local(b, u"int32", u"t");
    // Offset 4 selects the upper half of w; k is added to that half alone, with no carry from the
    // lower one.
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"w", 4, p.T(u"int32")));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"k"));
    p.Return(b, {p.Op(u"t")});
    p.EndBody(fhi, b);
  }
  // A function type like sum's, for calls through variables.
  CClassDefine* ft = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  // The returned function node holds the signature of the new type. Its convention, parameters and
  // result must match those of sum, because sum is called through it.
  CFunctionNode* proto = static_cast<CFunctionNode*>(zmount_interface_ClassDefine_Init(ft, ZM_CLASS_FUNCTION));
  SetText(&proto->name, u"SumFn");
  proto->attributes = ZM_CALL_DEFAULT;
  Prog::Chain(&proto->params, p.ParamNode({u"int8", u"x"}));
  Prog::Chain(&proto->params, p.ParamNode({u"int32", u"y"}));
  Prog::Chain(&proto->results, p.ParamNode({u"int32", u""}));
  ASSERT_TRUE(zmount_interface_MountFunctionClassDefine(p.ctx, ft));

  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"int8", u"x", 1, {0xFF});
  p.Local(b, u"int32", u"r1");
  p.Local(b, u"int32", u"r2");
  p.Local(b, u"int16", u"r3");
  p.Local(b, nullptr, u"st", 1, {}, s3);
  // The initial bytes are little-endian, so the int16 fields hold 1, 2 and 3.
  p.Local(b, nullptr, u"h", 1, {1, 0, 2, 0, 3, 0}, s6);
  p.Local(b, u"int64", u"wide");
  p.Local(b, nullptr, u"fp", 1, {}, ft);
  p.Local(b, u"addr", u"pp");
  p.Call(b, p.Sym(u"sum"), {p.Op(u"x"), 10}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // 9
  p.Call(b, p.Sym(u"divmod"), {17, 5}, {p.Op(u"r1"), p.Op(u"r2"), p.Op(u"r3")});
  p.Print(b, p.Op(u"r1"));  // 3
  p.Print(b, p.Op(u"r2"));  // 2
  p.Print(b, p.Op(u"r3"));  // 22
  // This replaces the remainder in r2 with 80, which the csub call below uses; st is kept for
  // total.
  p.Call(b, p.Sym(u"mk"), {40}, {p.Op(u"st"), p.Op(u"r2")});
  p.Print(b, p.Op(u"st", 0, p.T(u"int32")));  // 40
  p.Print(b, p.Op(u"st", 4, p.T(u"int32")));  // 41
  p.Print(b, p.Op(u"st", 8, p.T(u"int32")));  // 42
  p.Print(b, p.Op(u"r2"));                    // 80
  p.Call(b, p.Sym(u"big"), {7}, {p.Op(u"wide")});
  p.Print(b, p.Op(u"wide", 0, p.T(u"int32")));  // -5
  p.Print(b, p.Op(u"wide", 4, p.T(u"int32")));  // -1
  p.Call(b, p.Sym(u"hi64"), {p.Op(u"wide"), 10}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // -1 + 10
  // Sign extension gives -3 an upper half of -1, and -1 + 10 prints 9; zero extension would print
  // 10.
  p.Call(b, p.Sym(u"hi64"), {-3, 10}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // a value for an int64 parameter is sign-extended
  p.Call(b, p.Sym(u"csub"), {p.Op(u"r2"), 30}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // 50
  p.Call(b, p.Sym(u"total"), {p.Op(u"st"), p.Op(u"h"), 200}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // 40+41+42+1+3+200 = 327
  p.Call(b, p.Sym(u"fact"), {6}, {p.Op(u"r1")});
  p.Print(b, p.Op(u"r1"));  // 720
  // Through a variable of function type, and through an address pointing at it.
  p.Insn(b, 1, p.Op(u"fp"), p.SymAddr(p.Sym(u"sum")));
  // With a null symbol, the call takes its target from the operand passed by address as the last
  // argument.
  CMountOperand viaFp = p.Op(u"fp");
  p.Call(b, nullptr, {p.Op(u"x"), 100}, {p.Op(u"r1")}, &viaFp);
  p.Print(b, p.Op(u"r1"));  // 99
  // Code 13 takes an address, so pp points at the variable fp and not at sum. The call must first
  // load the function address from fp.
  p.Insn(b, 13, p.Op(u"pp"), p.Op(u"fp"));
  CMountOperand viaPp = p.Deref(u"pp", ft);
  p.Call(b, nullptr, {p.Op(u"x"), 1000}, {p.Op(u"r1")}, &viaPp);
  p.Print(b, p.Op(u"r1"));  // 999
  p.Exit(b, 0);
  p.EndBody(f, b);
  Built built = Build(p, "calls");
  ASSERT_TRUE(built.ok) << built.error;
  zt::PeRunResult r = RunExe(built);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("9 3 2 22 40 41 42 80 -5 -1 9 9 50 327 720 99 999 ", r.output);
}

}  // namespace
