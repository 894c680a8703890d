// A C program built by the mingw cross compiler calls functions of a mounted
// object in the three conventions, and they call back into C.
#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

// Checks that mounted functions and C functions can call each other. The C source below supplies
// the entry point and two callbacks, the test builds the z functions with Prog, and lld-link joins
// both objects. At run time start calls each z function, zcalls calls back into C, and every
// correct result sets its own bit of the exit code.
const char kCaller[] = R"(
int __stdcall zdef(int a, int b);
int zc(int a, float f);
int __stdcall zstd(short a, int b);
long long __stdcall zwide(int v);
double __stdcall zhalf(double v);
int __stdcall zcalls(int x);
void __stdcall ExitProcess(unsigned code);
int cadd(int a, int b) { return a + b; }
int __stdcall cmul(int a, int b) { return a * b; }
void start(void) {
  int r = 0;
  r |= zdef(7, 3) == 4 ? 1 : 0;
  r |= zc(10, 2.5f) == 25 ? 2 : 0;
  r |= zstd(-2, 5) == 3 ? 4 : 0;
  r |= zwide(9) == -9LL ? 8 : 0;
  r |= zhalf(5.0) == 2.5 ? 16 : 0;
  r |= zcalls(4) == 13 ? 32 : 0;
  ExitProcess(r);
}
)";

TEST(Interop, CCallerAndCallbacks) {
  Prog p;
  // Mounts the function and opens its body before the callback runs, so parameters can be looked
  // up by name inside it.
  auto define = [&](const char16_t* name, uint32_t conv, std::initializer_list<Param> params,
                    std::initializer_list<Param> results, std::function<void(CSentenceNode*)> body) {
    CFunctionNode* f = p.Func(name, conv, params, results);
    CSentenceNode* b = p.Body(f);
    body(b);
    p.EndBody(f, b);
  };
  p.Func(u"cadd", ZM_CALL_C, {{u"int32", u"a"}, {u"int32", u"b"}}, {{u"int32", u""}}, false, true);
  p.Func(u"cmul", ZM_CALL_STDCALL, {{u"int32", u"a"}, {u"int32", u"b"}}, {{u"int32", u""}}, false, true);
  // Both are defined only in C. The mark gives them the symbol entries that zcalls needs for its
  // calls.
  zmount_interface_SetSymbolUsed(p.Sym(u"cadd"), true);
  zmount_interface_SetSymbolUsed(p.Sym(u"cmul"), true);
  define(u"zdef", ZM_CALL_DEFAULT, {{u"int32", u"a"}, {u"int32", u"b"}}, {{u"int32", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"t");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"a"));
    p.Insn(b, 4, p.Op(u"t"), p.Op(u"b"));
    p.Return(b, {p.Op(u"t")});
  });
  define(u"zc", ZM_CALL_C, {{u"int32", u"a"}, {u"float32", u"f"}}, {{u"int32", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"float32", u"t");
    p.Local(b, u"int32", u"r");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"f"));
    // The product is formed in float32, 2.5 * 10 = 25, and converted afterwards. Converting f
    // first would lose the half.
    p.Insn(b, 6, p.Op(u"t"), p.Op(u"a"));
    p.Insn(b, 1, p.Op(u"r"), p.Op(u"t"));
    p.Return(b, {p.Op(u"r")});
  });
  define(u"zstd", ZM_CALL_STDCALL, {{u"int16", u"a"}, {u"int32", u"b"}}, {{u"int32", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"t");
    // The int16 has to be sign-extended: -2 + 5 = 3, whereas a zero-extended 65534 would give
    // 65539.
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"a"));
    p.Insn(b, 2, p.Op(u"t"), p.Op(u"b"));
    p.Return(b, {p.Op(u"t")});
  });
  define(u"zwide", ZM_CALL_STDCALL, {{u"int32", u"v"}}, {{u"int64", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"int64", u"t");
    p.Local(b, u"int32", u"n");
    p.InsnV(b, 1, p.Op(u"t"), -1);
    p.Insn(b, 1, p.Op(u"n"), p.Op(u"v"));
    p.InsnV(b, 6, p.Op(u"n"), -1);
    // Only the low half is overwritten. t starts as -1, all bits set, so putting -9 in the low 32
    // bits leaves a 64-bit -9. This works only because the result is negative.
    p.Insn(b, 1, p.Op(u"t", 0, p.T(u"int32")), p.Op(u"n"));
    p.Return(b, {p.Op(u"t")});
  });
  define(u"zhalf", ZM_CALL_STDCALL, {{u"float64", u"v"}}, {{u"float64", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"float64", u"t");
    p.Insn(b, 1, p.Op(u"t"), p.Op(u"v"));
    p.InsnV(b, 7, p.Op(u"t"), 2);
    p.Return(b, {p.Op(u"t")});
  });
  define(u"zcalls", ZM_CALL_STDCALL, {{u"int32", u"x"}}, {{u"int32", u""}}, [&](CSentenceNode* b) {
    p.Local(b, u"int32", u"r1");
    p.Local(b, u"int32", u"r2");
    p.Call(b, p.Sym(u"cadd"), {p.Op(u"x"), 1}, {p.Op(u"r1")});
    p.Call(b, p.Sym(u"cmul"), {p.Op(u"x"), 2}, {p.Op(u"r2")});
    // For x = 4 this adds 4 + 1 = 5 and 4 * 2 = 8, giving 13.
    p.Insn(b, 2, p.Op(u"r1"), p.Op(u"r2"));
    p.Return(b, {p.Op(u"r1")});
  });
  // Only the object is wanted: the link below also needs caller.o and an entry point that lies in
  // C.
  Built b = Build(p, "interop", false);
  ASSERT_TRUE(b.ok) << b.error;
  port::WriteWholeFile(u"caller.c", kCaller);
  RunTool(u"/usr/bin/i686-w64-mingw32-gcc", {u"-c", u"-O1", u"-ffreestanding", u"-fno-asynchronous-unwind-tables",
                                             u"-o", u"caller.o", u"caller.c"});
  RuntimeLib();
  RunTool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/ENTRY:start",
                                 u"/OUT:interop.exe", u"caller.o", u"interop.obj", u"zg_k32.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("interop.exe");
  ASSERT_TRUE(r.ok) << r.error;
  // 1 + 2 + 4 + 8 + 16 + 32 = 63. A missing bit tells which call went wrong; 31, for example,
  // points to zcalls.
  EXPECT_EQ(63u, r.exitCode);
}

}  // namespace
