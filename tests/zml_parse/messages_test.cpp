// The parser's messages: (source, expected code, line, column) of the first
// message recorded. Sources use the English vocabulary.
#include "parse_fixture.h"

namespace {

struct MessageCase {
  const char* source;
  const char* expected;  // "code@line,column"
};

// Functions and a struct that the statement cases use; the statement under
// test stands on line 5.
const char* const kPrelude =
    "struct S { int32 x; int32 [2] y; }\n"
    "function g(int32 v) => int32 { return v; }\n"
    "function w() { }\n"
    "function f(int32 a, addr p, addr<int32> q, S s) {\n";

const MessageCase kTopLevel[] = {
    {"if;", "210@1,1"},
    {"externs x", "241@1,9"},
    {"externs { if }", "264@1,11"},
    {"externs {", "209@0,0"},
    {"int32 if;", "212@1,7"},
    {"int32 a; int32 a;", "213@1,16"},
    {"int32 a b;", "211@1,9"},
    {"int32 [0] a;", "230@1,8"},
    {"int32 [2][] a;", "230@1,11"},
    {"int32 [2147483647] a;", "230@1,8"},
    {"int32 [65536][65536] a;", "230@1,15"},
    {"int8 [65536, 32768] a;", "230@1,14"},
    {"struct T { int32 [1073741823] x; }", "222@1,19"},
    {"int32 [] a;", "234@1,11"},
    {"int32 a = ;", "235@1,11"},
    {"int32 a = 1, b;", "236@1,14"},
    {"int32 [2] a = {1 2};", "237@1,18"},
    {"int32 [2] a = {1, 2;", "238@1,15"},
    {"int32 [2] a = {1,", "238@1,15"},
    {"int32 [3] a = {1, 2, 3, 4};", "239@1,15"},
    {"struct P { int32 x; int32 y; }\nP [] a = 1, 2, 3;", "240@2,6"},
    {"struct P { int32 x; int32 [99999999] y; }\nP [] a = 1, 2;", "240@2,6"},
    {"extern int32 a = 1;", "263@1,16"},
    {"addr < if > p;", "228@1,8"},
    {"addr < int32 p;", "229@1,14"},
    {"function (", "212@1,10"},
    {"function f:f() {}", "249@1,12"},
    {"function f {}", "245@1,12"},
    {"function f() x", "246@1,14"},
    {"function f(int32 a, int32 a) {}", "257@1,27"},
    {"function f(int32 a, ..) {}", "255@1,21"},
    {"function f(if) {}", "254@1,12"},
    {"function cdecl f() => (int32, int32) {}", "260@1,16"},
    {"function stdcall f() => (int32, int32) {}", "261@1,18"},
    {"function f() => if {}", "258@1,17"},
    {"function f() => (int32 int32) {}", "259@1,24"},
    {"main m() => float64 {}", "244@1,6"},
    {"function f() => int32 { }", "262@1,23"},
    {"function f() => int32 { if (1) { return 1; } }", "262@1,23"},
    {"function f() {", "265@1,14"},
    {"function f() {}\nfunction f() {}", "251@2,10"},
    {"int32 f;\nfunction f() {}", "250@2,10"},
    {"main a() {}\nmain b() {}", "242@2,6"},
    {"function f() { goto nowhere; }", "276@1,21"},
    {"function r() => int32 { return; }", "280@1,31"},
    {"function r() => (int32, int32) { return 1; }", "281@1,42"},
    {"function r() => int32 { return 1, 2; }", "211@1,33"},
    {"typedef x;", "214@1,9"},
    {"typedef (x, y);", "215@1,10"},
    {"typedef (int32, y;", "216@1,18"},
    {"struct S x", "217@1,10"},
    {"union U x", "218@1,9"},
    {"struct S { S x; }", "219@1,12"},
    {"struct S { if x; }", "220@1,12"},
    {"struct S { int32 x; int32 x; }", "221@1,27"},
    {"struct S { int32 [0] x; }", "222@1,19"},
    {"struct S { int32 x;", "209@0,0"},
    {"enum E x", "223@1,8"},
    {"enum { A B }", "211@1,10"},
    {"int32 a = 1; enum { a; }", "213@1,21"},
    {"functype f : g (int32 a);", "227@1,10"},
    {"int8 a = 300;", "344@1,6"},
    // Negative values too wide for their element warn as positive ones do.
    {"int8 a = -129;", "344@1,6"},
    {"int16 e = -40000;", "344@1,7"},
    {"int32 [2] b = {1, -2147483649};", "344@1,11"},
    // Sizes past 2 GB, named by the structure or variable.
    {"struct S { int32 [300000000] a; int32 [300000000] b; }", "348@1,8"},
    {"union U { int8 [2147483647] a; int32 b; }", "348@1,7"},
    {"struct A { int32 [400000000] x; }\nstruct B { A p; A q; }", "348@2,8"},
    {"int32 [300000000] a;\nint32 [300000000] b;", "348@2,19"},
    {"struct H { int8 [2000000000] x; }\nfunction f(H a, H b) {}", "256@2,10"},
    // A callee-removed parameter area past the 65535 bytes `ret imm16` can
    // remove: parameters, a large result's hidden address, stdcall
    // declarations too.
    {"struct H { int8 [65533] x; }\nfunction f(H a) {}", "256@2,10"},
    {"struct H { int8 [65528] x; }\nfunction f(H a, int32 b, int8 c) {}", "256@2,10"},
    {"struct H { int8 [65532] x; }\nfunction f(H a) => H { return; }", "256@2,10"},
    {"struct H { int8 [70000] x; }\nexterns { function stdcall f(H a); }", "256@2,28"},
    // A global past the section's 2 GB is refused before its bytes are made.
    {"int8 [2147483647] a;", "348@1,19"},
    {"int8 [2147483647] a = {1};", "348@1,19"},
    {"function f(", "209@0,0"},
    {"function f(int32 a", "209@0,0"},
    {"int32 [2", "209@0,0"},
    {"enum E { A;", "209@0,0"},
    {"typedef (int32", "209@0,0"},
};

const MessageCase kStatements[] = {
    {"a = 1; else { }", "300@5,8"},
    {"elseif (a) { }", "299@5,1"},
    {"for a", "303@5,5"},
    {"for (a = 0 a", "304@5,12"},
    {"for (a = 0; a < 1 a", "305@5,19"},
    {"do { } a", "306@5,8"},
    {"switch (1.5) { }", "307@5,8"},
    {"switch (s) { }", "308@5,8"},
    {"case 1:", "310@5,1"},
    {"switch (a) { case 1 a }", "311@5,21"},
    {"switch (a) { case 1.5: }", "312@5,19"},
    {"switch (a) { case a: }", "313@5,19"},
    {"switch (a) { case 1: case 1: }", "314@5,27"},
    {"default:", "315@5,1"},
    {"switch (a) { default a }", "316@5,22"},
    {"break;", "277@5,1"},
    {"while (a) { break a }", "277@5,19"},
    {"continue;", "278@5,1"},
    {"while (a) { continue a }", "278@5,22"},
    {"return 1;", "282@5,8"},
    {"label if:", "212@5,7"},
    {"label L a", "275@5,9"},
    {"goto ;", "276@5,6"},
    {"goto L a", "211@5,8"},
    {"a = 1 a = 2;", "211@5,7"},
    // Locals whose sizes add up past 2 GB: the one that does not fit.
    {"int32 [400000000] u; int32 [400000000] v;", "348@5,40"},
    {"int8 [1000000000] u; int8 [1000000000] v; int8 [200000000] x;", "348@5,60"},
    {"S [100000000] u; S [100000000] v;", "348@5,32"},
    // A temporary (here a call's result) is bounded like a declared local.
    {"int8 [2147483640] u; int32 b; b = g(b);", "348@5,38"},
    {"& a = 1;", "290@5,1"},
    {"a ? 1;", "293@5,3"},
    {"{ }", "210@5,1"},
    {"a = b;", "329@5,5"},
    {"a = 5 % 0;", "323@5,9"},
    {"a = 1.5 & 1;", "324@5,5"},
    {"a = ~ 1.5;", "324@5,7"},
    {"a = 1 << 2;", "326@5,7"},
    {"a %= 1.5;", "297@5,6"},
    {"a = (1 + 2;", "331@5,11"},
    {"if a { }", "336@5,4"},
    {"if () { }", "333@5,5"},
    {"if (a { }", "337@5,7"},
    {"g(1, 2);", "270@5,1"},
    {"g 1;", "268@5,3"},
    {"g(1 2);", "269@5,5"},
    {"g(1) => 5;", "271@5,9"},
    {"g(1) => (a b);", "272@5,12"},
    {"g(1) => (a, a);", "273@5,13"},
    {"float64 d; g(1) => d;", "274@5,20"},
    {"a = ? (a) 1 2;", "301@5,13"},
    {"float64 d; a = ? (a) d : 1;", "302@5,24"},
    {"a = w();", "335@5,5"},
    {"a = * p;", "284@5,5"},
    {"a = * s;", "285@5,7"},
    {"a = a -> x;", "286@5,7"},
    {"a = a[1];", "287@5,6"},
    {"a = q[1;", "288@5,8"},
    {"a = p->x;", "289@5,6"},
    {"a = * < if > q;", "291@5,9"},
    {"a = * < int32 q;", "292@5,15"},
    {"a = s.z;", "318@5,7"},
    {"a = s.y[2];", "231@5,9"},
    {"int32 [2, 3] m; a = m[1, 5];", "231@5,26"},
    {"a = sizeof if;", "330@5,12"},
    {"a = a + s;", "327@5,9"},
    {"a = s;", "294@5,5"},
    {"s = a;", "296@5,5"},
    {"int32 [2] m; m = a;", "295@5,18"},
    {"int32 a;", "213@5,7"},
    {"int32 k = 1, 2;", "212@5,14"},
};

// Values that fit their element warn about nothing: -128 in an int8, -1 in a
// uint8 (0xFF), the most negative int32; and a data section just under 2 GB.
TEST_F(ParseTest, InitialValuesThatFitAndLargeDataThatFits) {
  ASSERT_TRUE(Parse("int8 a = -128;\nuint8 b = -1;\nint16 c = -32768;\nint32 d = -2147483648;\nint8 e = 255;\n"
                    "int64 f = -9223372036854775808;\nint32 [300000000] big;\nint32 [236870000] more;\n"
                    "main start() { }\n"))
      << Messages();
  EXPECT_EQ("", Messages());
}

// What fits the bounds above is taken without a message: a temporary that
// just fits a frame, a callee-removed area of 65532 bytes, and any area for a
// C function (its caller removes it).
TEST_F(ParseTest, TemporariesAndParameterAreasThatFit) {
  ASSERT_TRUE(Parse(std::string(kPrelude) + "int8 [2147483636] u; int32 b; b = g(b);\n}\n"
                    "struct H { int8 [65528] x; }\nstruct K { int8 [70000] x; }\n"
                    "function h(H a, int32 b) {}\nfunction cdecl k(K a) => K { K r; return r; }\n"
                    "externs { function stdcall e(H a); function cdecl c(K a, K b); }\n"))
      << Messages();
  EXPECT_EQ("", Messages());
}

// A case written after the default is never chosen by its value: a warning
// at that case, and the compile goes on.
TEST_F(ParseTest, CaseAfterDefaultWarns) {
  ASSERT_TRUE(Parse(std::string(kPrelude) + "switch (a) { case 1: break; default: a = 3;\n  case 2: break; }\n}\n"))
      << Messages();
  EXPECT_EQ("349@6,3 case", Messages());
}

// A function stored in a variable of function type must have the type's
// calling convention, parameters and results (of an overloaded name, one
// overload must); the message names what was given and the type. A call
// through such a variable is checked as a direct call is.
TEST_F(ParseTest, FunctionTypesTakeOnlyFunctionsThatFitThem) {
  const char* const prelude =
      "functype Def(int32 a, int32 b) => int32;\n"
      "functype cdecl Cd(int32 a, int32 b) => int32;\n"
      "functype stdcall Sd(int32 a, int32 b) => int32;\n"
      "function dadd(int32 a, int32 b) => int32 { return a + b; }\n"
      "function cdecl cadd(int32 a, int32 b) => int32 { return a + b; }\n"
      "function stdcall sadd(int32 a, int32 b) => int32 { return a + b; }\n"
      "function one(int32 a) => int32 { return a; }\n"
      "function un(int16 a, int32 b) => int32 { return b; }\n"
      "function nores(int32 a, int32 b) { }\n"
      "function addr2(int32 a, int32 b) => addr { return 0; }\n"
      "function two(int32 a, int32 b) => (int32, int32) { return (a, b); }\n"
      "function pick(int32 a) => int32 { return a; }\n"
      "function pick(int32 a, int32 b, int32 c) => int32 { return a; }\n"
      "struct H { Def f; }\n"
      "function takes(Def f) => int32 { return f(1, 2); }\n"
      "function gives() => Def { return dadd; }\n"
      "main start() => int32 { H h; Def d = dadd; Cd c = cadd; int32 r = 0; addr<Def> p = & d; float64 x = 1.5;\n";
  const struct {
    const char* statement;  // line 18
    const char* expected;   // the first message
  } cases[] = {
      {"Def f = cadd;", "350@18,9 cadd \u2192 Def"},      // C-style into the default convention
      {"Cd g = sadd;", "350@18,8 sadd \u2192 Cd"},        // stdcall into C-style
      {"Sd g = dadd;", "350@18,8 dadd \u2192 Sd"},        // default into stdcall
      {"Def f = one;", "350@18,9 one \u2192 Def"},        // a parameter fewer
      {"Def f = un;", "350@18,9 un \u2192 Def"},          // a parameter of another type
      {"Def f = nores;", "350@18,9 nores \u2192 Def"},    // no result
      {"Def f = addr2;", "350@18,9 addr2 \u2192 Def"},    // a result of another type
      {"Def f = two;", "350@18,9 two \u2192 Def"},        // two results
      {"Def f = pick;", "350@18,9 pick \u2192 Def"},      // no overload fits
      {"h.f = cadd;", "350@18,7 cadd \u2192 Def"},        // a member of function type
      {"d = c;", "350@18,5 Cd \u2192 Def"},               // a variable of another function type
      {"d @= sadd;", "350@18,6 sadd \u2192 Def"},
      {"*p = cadd;", "350@18,6 cadd \u2192 Def"},         // through an address
      {"r = d(1);", "270@18,5 d"},                         // an argument fewer
      {"r = d(1, 2, 3);", "270@18,5 d"},
      {"d(x, 2);", "270@18,1 d"},                          // an argument of another type
      {"r = h.f(1);", "270@18,5 h"},
      {"r = c(1, 2) + c(1);", "270@18,15 c"},
      {"r = takes(cadd);", "350@18,11 cadd \u2192 Def"},  // an argument of function type
      {"return r; }\nfunction bad() => Def { return sadd; }\nfunction z() => int32 { int32 r = 0;",
       "350@19,32 sadd \u2192 Def"},  // a result of function type
      // Every other road a function value takes goes through the same check.
      {"Cd g = ? (r > 0) dadd : cadd;", "350@18,18 dadd \u2192 Cd"},  // an arm of a choice
      {"Def f = ? (r > 0) dadd : sadd;", "350@18,26 sadd \u2192 Def"},
      {"Def f = ? (r > 0) d : c;", "350@18,23 Cd \u2192 Def"},
      {"Def f = ? (r > 0) (? (r > 1) d : c) : d;", "350@18,34 Cd \u2192 Def"},  // a choice in a choice
      {"d <=> c;", "350@18,7 Cd \u2192 Def"},                                    // an exchange
      {"c <=> h.f;", "350@18,7 Def \u2192 Cd"},
      {"r = takes(c);", "350@18,11 Cd \u2192 Def"},                              // an argument
      {"r = takes(? (r > 0) dadd : sadd);", "350@18,28 sadd \u2192 Def"},
      {"return r; }\nfunction bad(Cd c) => Def { return c; }\nfunction z() => int32 { int32 r = 0;",
       "350@19,36 Cd \u2192 Def"},  // a returned value of another type
      {"return r; }\nfunction bad(int32 k) => Def { return ? (k > 0) dadd : cadd; }\nfunction z() => int32 { int32 r = 0;",
       "350@19,56 cadd \u2192 Def"},  // a returned choice
      {"return r; }\nfunction both() => (Def, Cd) { return (dadd, cadd); }\n"
       "function z() => int32 { Def d; Def e; both() => (d, e); int32 r = 0;",
       "350@20,53 Cd \u2192 Def"},  // a receiver of a call's results
  };
  // Each source is mounted afresh: the last one's context is cleared first.
  auto fresh = [this] {
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    g_zmlErrors.Reset();
  };
  for (const auto& c : cases) {
    fresh();
    std::string source = std::string(prelude) + c.statement + "\nreturn r; }\n";
    EXPECT_FALSE(Parse(source)) << c.statement;
    std::string all = Messages();
    EXPECT_EQ(c.expected, all.substr(0, all.find(';'))) << c.statement << "\n" << all;
  }
  // What fits is taken: the same signature under another type's name (its
  // 32-bit word parameters spelt as int32, uint32 or an address alike), the
  // fitting overload of a name, an address, and a call whose arguments fit;
  // on every road, a choice between fitting values as well.
  fresh();
  ASSERT_TRUE(Parse("functype Same(uint32 x, addr<int8> y) => int32; functype Three(int32 a, int32 b, int32 c) => int32;\n" +
                    std::string(prelude) + "return r; }\n"
                    "function more() => int32 { Def d = dadd; Same s = d; Three t = pick; addr a = 0; d = a;\n"
                    "  return s(1, 2) + t(1, 2, 3) + d(1, 2); }\n"
                    "function viaSame(Same f) => int32 { return f(1, 2); }\n"
                    "function pickDef(int32 k) => Def { Same s = dadd; return ? (k > 0) s : dadd; }\n"
                    "function both2(int32 k) => (Same, Cd) { return (? (k > 0) dadd : 0, cadd); }\n"
                    "function more2(int32 k) => int32 { Def d = dadd; Same s = d; Three t = ? (k > 0) pick : pick;\n"
                    "  d <=> s; Def e; Cd c; both2(k) => (e, c); Def p = pickDef(k);\n"
                    "  return takes(? (k > 0) dadd : s) + viaSame(d) + t(1, 2, 3) + p(1, 2) + e(1, 2); }\n"))
      << Messages();
  EXPECT_TRUE(Clean()) << Messages();
}

class TopLevelMessages : public ParseTest, public ::testing::WithParamInterface<MessageCase> {};
class StatementMessages : public ParseTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TopLevelMessages, FirstMessage) {
  Parse(GetParam().source);
  EXPECT_EQ(GetParam().expected, FirstMessage()) << GetParam().source << "\n" << Messages();
}

TEST_P(StatementMessages, FirstMessage) {
  std::string source = std::string(kPrelude) + GetParam().source + "\n}\n";
  EXPECT_FALSE(Parse(source)) << GetParam().source;
  EXPECT_EQ(GetParam().expected, FirstMessage()) << GetParam().source << "\n" << Messages();
}

INSTANTIATE_TEST_SUITE_P(Parser, TopLevelMessages, ::testing::ValuesIn(kTopLevel));
INSTANTIATE_TEST_SUITE_P(Parser, StatementMessages, ::testing::ValuesIn(kStatements));

TEST_F(ParseTest, TopLevelWordIsRecordedOnceAndLaterDeclarationsMount) {
  EXPECT_TRUE(Parse("while\nint32 after;\n"));
  EXPECT_EQ("210@1,1 while", Messages());
  EXPECT_NE(nullptr, Global(u"after"));
}

TEST_F(ParseTest, BodyPassCollectsEveryFailingBody) {
  EXPECT_FALSE(Parse("function a() { x; }\nfunction b() { y; }\nfunction c() { }\n"));
  EXPECT_EQ("210@1,16 x; 210@2,16 y", Messages());
}

}  // namespace
