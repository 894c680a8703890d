// Programs in the English vocabulary compiled end to end: parsed, generated
// and written by ZMount, linked by lld-link against an import library made
// by llvm-dlltool, and run under the emulator harness.
#include <map>
#include <set>
#include <sstream>

#include "parse_fixture.h"
#include "tests/support/perun.h"

namespace {

// The kernel32 functions the programs use, declared in the vocabulary.
const char* const kRuntime =
    "externs {\n"
    "  function stdcall GetStdHandle(int32 which) => addr;\n"
    "  function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;\n"
    "  function stdcall ExitProcess(int32 code);\n"
    "}\n"
    "function print(addr text) {\n"
    "  int32 n = 0;\n"
    "  addr<int8> p = text;\n"
    "  while (p[n] != 0) { n ++; }\n"
    "  int32 written;\n"
    "  WriteFile(GetStdHandle(-11), text, n, & written, 0);\n"
    "}\n"
    "function printnum(int32 v) {\n"
    "  int8 [12] buf;\n"
    "  int32 i = 10;\n"
    "  int32 neg = 0;\n"
    "  if (v < 0) { neg = 1; v = - v; }\n"
    "  do { buf[i] = v % 10 + 48; v /= 10; i --; } while (v != 0)\n"
    "  if (neg == 1) { buf[i] = 45; i --; }\n"
    "  buf[11] = 0;\n"
    "  int32 first = i + 1;\n"
    "  print(& buf[first]);\n"
    "}\n";

struct RunCase {
  const char* name;
  const char* source;
  uint32_t exitCode;
  const char* output;
};

// Long blocks, whose statements must run in the order written: runs of
// "s = s * 3 + k;" before, inside and after a for loop with a step.
struct LongBlocks {
  std::string source;
  uint32_t result = 1;
  LongBlocks() {
    source = "main start() => int32 { int32 s = 1; int32 i;\n";
    auto run = [this](int n, int salt) {
      for (int k = 0; k < n; ++k) {
        int add = (k * salt) % 7;
        source += "  s = s * 3 + " + std::to_string(add) + ";\n";
      }
    };
    auto model = [this](int n, int salt) {
      for (int k = 0; k < n; ++k) result = result * 3u + static_cast<uint32_t>((k * salt) % 7);
    };
    run(300, 1);
    model(300, 1);
    source += "  for (i = 0; i < 3; i ++) {\n";
    run(200, 3);
    source += "  }\n";
    for (int i = 0; i < 3; ++i) model(200, 3);
    run(300, 5);
    model(300, 5);
    source += "  return s; }";
  }
};
const LongBlocks kLongBlocks;

// Division and remainder by literals above 0x7FFFFFFF, which are unsigned:
// the program prints each result, the expectation is C's unsigned arithmetic.
// A negative literal divides signed.
const std::string kUnsignedDivisionOutput =
    std::to_string(0xFFFFFFFFu / 0x80000000u) + " " + std::to_string(0xFFFFFFFFu % 0xFFFFFFF0u) + " " +
    std::to_string(0xFFFFFFFFu / 0xC0000000u) + " " + std::to_string(0xFFFFFFFFu % 0x80000000u) + " " +
    std::to_string(static_cast<uint32_t>(-1) / 0x80000000u) + " " + std::to_string(0x80000001u / 3u) + " " +
    std::to_string(static_cast<uint32_t>(int8_t{-1}) % 0xFFFFFFF0u) + " " + std::to_string(10 / -2);

const RunCase kPrograms[] = {
    // Frames and by-value arguments larger than a page run on a stack that
    // grows one guard page at a time: each is entered page by page, whatever
    // byte the code writes first. Frames of one page and just past it, a
    // deep one written at its lowest byte first, nested calls of large
    // frames, and arguments of 10000 (callee-removed) and 70000 bytes (C).
    {"frames_and_arguments_past_a_page",
     "struct H { int32 [2500] x; }\nstruct G { int32 [17500] x; }\nH h; G g;\n"
     "function page() => int32 { int32 [1023] a; a[0] = 1; return a[0]; }\n"
     "function past() => int32 { int32 [1025] a; a[0] = 2; a[1024] = 3; return a[0] + a[1024]; }\n"
     "function deep() => int32 { int32 [16384] t; t[0] = 4; t[16383] = 5; return t[0] + t[16383]; }\n"
     "function nest(int32 n) => int32 { int32 [5000] t; t[0] = n; t[4999] = n;\n"
     "  if (n == 0) { return 0; }\n  return t[0] + t[4999] + nest(n - 1); }\n"
     "function byval(H v) => int32 { return v.x[0] + v.x[2499]; }\n"
     "function cdecl bigval(G v) => int32 { return v.x[0] + v.x[17499]; }\n"
     "main start() => int32 { h.x[0] = 6; h.x[2499] = 7; g.x[0] = 8; g.x[17499] = 9;\n"
     "  return page() + past() + deep() + nest(3) + byval(h) + bigval(g); }",
     1 + 5 + 9 + 12 + 13 + 17, ""},
    {"unsigned_division_by_large_literals",
     "function pu(uint32 v) { int32 s = v; printnum(s); print(\" \"); }\n"
     "main start() => int32 { uint32 u = 0xFFFFFFFF; uint32 q = u / 0x80000000; pu(q);\n"
     "  q = u % 0xFFFFFFF0; pu(q);\n"
     "  q = u; q /= 0xC0000000; pu(q);\n"
     "  q = u; q %= 0x80000000; pu(q);\n"
     "  int32 i = -1; int32 s = i / 0x80000000; printnum(s); print(\" \");\n"
     "  int32 k = 3; q = 0x80000001 / k; pu(q);\n"
     "  int8 c = -1; s = c % 0xFFFFFFF0; printnum(s); print(\" \");\n"
     "  u = 10; s = u / -2; printnum(s); return 0; }",
     0, kUnsignedDivisionOutput.c_str()},
    // A literal above 0x7FFFFFFF compares unsigned, and converts to floating
    // point as the unsigned value (bits 1, 4, 8 and 32 hold as in C).
    {"unsigned_literals_compare_and_convert",
     "main start() => int32 { int32 r = 0; int32 i = 5;\n"
     "  if (i < 0x80000000) { r += 1; } if (0x80000000 < i) { r += 2; }\n"
     "  uint32 u = 5; if (u > -1) { r += 16; } if (0xFFFFFFFF == u) { r += 64; }\n"
     "  float64 f = 0; f = 0xFFFFFFFF; if (f > 4294967294.0) { r += 4; }\n"
     "  float64 g = 1.0; g = g * 0x80000000; if (g > 0x7FFFFFFF) { r += 8; } if (g < 0x80000001) { r += 32; }\n"
     "  return r; }",
     1 + 4 + 8 + 32, ""},
    // Negative initial data too wide for the element keep their low bytes
    // (with a warning): -129 as 0x7F, -40000 as 0x63C0.
    {"negative_initial_data_keep_low_bytes",
     "int8 a = -129;\nint16 e = -40000;\nint8 f = -128;\nuint8 g = -1;\n"
     "main start() => int32 { int32 r = a; int32 k = e; r += k; k = f; r += k; k = g; r += k; return r; }",
     127 + 25536 - 128 + 255, ""},
    {"case_after_default_is_reached_only_by_falling_through",
     "function pick(int32 v) => int32 { int32 r = 0;\n"
     "  switch (v) { case 1: r = 1; break; default: r += 10; case 2: r += 100; break; }\n"
     "  return r; }\n"
     "main start() => int32 { return pick(1) + pick(2) * 1000 + pick(5) * 1000000; }",
     1 + 110 * 1000 + 110 * 1000000, ""},
    {"hello", "main start() => int32 { print(\"hello, world\\n\"); return 0; }", 0, "hello, world\n"},
    {"exit_code", "main start() { ExitProcess(7); }", 7, ""},
    {"arithmetic",
     "main start() => int32 { int32 a = 7; int32 b = 5;\n"
     "  printnum(a + b * 3); print(\" \"); printnum((a - b) * 4 / 3); print(\" \"); printnum(a % b);\n"
     "  print(\" \"); printnum(- a); print(\" \"); printnum(a << 2 | 1); return a * b; }",
     35, "22 2 2 -7 29"},
    {"sum_loop",
     "main start() => int32 { int32 s = 0; int32 i;\n"
     "  for (i = 1; i <= 10; i ++) { s += i; }\n  return s; }",
     55, ""},
    {"recursion",
     "function fact(int32 n) => int32 { if (n <= 1) { return 1; } return n * fact(n - 1); }\n"
     "main start() => int32 { printnum(fact(10)); return fact(5); }",
     120, "3628800"},
    {"for_continue_runs_step",
     "main start() => int32 { int32 s = 0; int32 i;\n"
     "  for (i = 0; i < 10; i ++) { if (i % 2 == 0) { continue; } s += i; }\n  return s; }",
     25, ""},
    {"do_while_continue_runs_test",
     "main start() => int32 { int32 n = 0; int32 k = 0;\n"
     "  do { n ++; if (n < 5) { continue; } k += 100; } while (n < 8)\n  return n + k; }",
     408, ""},
    {"while_condition_reevaluated",
     "int32 counter;\n"
     "function next() => int32 { counter ++; return counter; }\n"
     "main start() => int32 { int32 loops = 0;\n"
     "  while (next() < 5) { loops ++; }\n  return loops * 10 + counter; }",
     45, ""},
    {"else_if_chain",
     "function classify(int32 v) => int32 {\n"
     "  if (v < 0) { return 1; } elseif (v * 2 > 10) { return 2; } elseif (v == 0) { return 3; } else { return 4; } }\n"
     "main start() => int32 { return classify(-3) * 1000 + classify(9) * 100 + classify(0) * 10 + classify(2); }",
     1234, ""},
    {"switch_case",
     "enum Color { RED; GREEN; BLUE = 7; }\n"
     "function pick(int32 c) => int32 { int32 r = 0;\n"
     "  switch (c) { case RED: r = 10; break; case GREEN: r = 20; case BLUE: r += 1; break; default: r = 99; }\n"
     "  return r; }\n"
     "main start() => int32 { return pick(0) + pick(1) * 100 + pick(7) * 10000 + pick(3) * 100000; }",
     10000 + 2100 + 10 + 9900000, ""},
    {"switch_selector_expression",
     "function three() => int32 { return 3; }\n"
     "function pick(int32 v) => int32 { int32 r = 0;\n"
     "  switch (v + 1) { case 0: r = 10; break; case 3: r = 13; break; default: r = 99; }\n"
     "  switch (three()) { case 3: r += 100; break; default: r += 900; }\n"
     "  return r; }\n"
     "main start() => int32 { return pick(2) * 10 + pick(-1); }",
     1130 + 110, ""},
    {"structs_and_arrays",
     "struct Point { int32 x; int32 y; }\n"
     "Point [3] pts = {1, 2, 3, 4, 5, 6};\n"
     "function sumx(addr<Point> p, int32 n) => int32 { int32 s = 0; int32 i;\n"
     "  for (i = 0; i < n; i ++) { s += p[i].x; } return s; }\n"
     "main start() => int32 { int32 [4] a = {10, 20, 30, 40}; int32 i; int32 t = 0;\n"
     "  for (i = 0; i < 4; i ++) { t += a[i]; }\n"
     "  pts[1].y = 50;\n"
     "  addr<Point> q = & pts[2];\n"
     "  return t + pts[1].y + q->x + sumx(& pts, 3); }",
     100 + 50 + 5 + 9, ""},
    {"global_data_types",
     "uint32 m = 0xFFFFFFFF;\nint8 small = -2;\nint16 [2] pair = {300, -1};\nint8 [] text = \"ok\\n\";\n"
     "main start() => int32 { print(& text); int32 r = small; r += pair[0]; if (m == -1) { return r; } return 0; }",
     298, "ok\n"},
    {"floating_point",
     "float64 half = 0.5;\n"
     "main start() => int32 { float64 x = 3.0; float64 y; int32 r;\n"
     "  y = x * 4.0 + half; r = y; return r; }",
     12, ""},
    {"multiple_results",
     "function divmod(int32 a, int32 b) => (int32, int32) { return (a / b, a % b); }\n"
     "main start() => int32 { int32 q; int32 r; divmod(47, 10) => (q, r); return q * 10 + r; }",
     47, ""},
    {"two_way_choice",
     "function max(int32 a, int32 b) => int32 { int32 m; m = ? (a > b) a : b; return m; }\n"
     "main start() => int32 { return max(3, 9) * 10 + max(8, 2); }",
     98, ""},
    {"function_pointer",
     "functype Op(int32 v) => int32;\n"
     "function twice(int32 v) => int32 { return v + v; }\n"
     "function square(int32 v) => int32 { return v * v; }\n"
     "main start() => int32 { Op fp; int32 x; fp = twice; x = fp(4); fp = square; return x + fp(5); }",
     33, ""},
    {"nested_loops_break",
     "main start() => int32 { int32 i; int32 j; int32 n = 0;\n"
     "  for (i = 0; i < 5; i ++) { j = 0; while (1) { j ++; if (j > i) { break; } n ++; } }\n"
     "  return n; }",
     10, ""},
    {"long_blocks", kLongBlocks.source.c_str(), kLongBlocks.result, ""},
    // A local array with initial data is set again each time its declaration
    // is reached (every loop kind, after a label a goto returns to), sized or
    // not, of characters, integers, structures and floats; each pass spoils
    // what it found, so a declaration that is not set again shows in the
    // bits of the result.
    {"arrays_with_data_are_set_again_on_each_pass",
     "struct P { int32 x; int16 y; }\n"
     "main start() => int32 { int32 bad = 0; int32 i;\n"
     "  for (i = 0; i < 3; i ++) {\n"
     "    int8 [] s = \"ab\"; int32 [] n = {1, 2}; P [] p = {3, 4, 5, 6}; float64 [] f = {1.5, 2.5};\n"
     "    float32 [] g = {0.5}; int32 [2] z = {9, 8};\n"
     "    if (s[0] != 97) { bad |= 1; } if (n[1] != 2) { bad |= 2; } if (p[1].y != 6) { bad |= 4; }\n"
     "    if (f[1] != 2.5) { bad |= 8; } if (g[0] != 0.5) { bad |= 16; } if (z[1] != 8) { bad |= 32; }\n"
     "    s[0] = 0; n[1] = 0; p[1].y = 0; f[1] = 0.0; g[0] = 0.0; z[1] = 0; }\n"
     "  i = 0;\n"
     "  while (i < 2) { if (i == 1) { int32 [] w = {5}; if (w[0] != 5) { bad |= 64; } w[0] = 1; } i ++; }\n"
     "  i = 0;\n"
     "  do { int8 [] d = \"q\"; if (d[0] != 113) { bad |= 128; } d[0] = 0; i ++; } while (i < 2)\n"
     "  i = 0;\n"
     "  label again: int32 [] a = {7, 8}; int8 [] t = \"k\"; if (a[1] != 8) { bad |= 256; } if (t[0] != 107) { bad |= 512; }\n"
     "  a[1] = 0; t[0] = 0; i ++; if (i < 3) { goto again; }\n"
     "  return bad; }",
     0, ""},
    // A variable of function type holds only functions of its convention,
    // parameters and results (an overloaded name gives the overload that
    // has them), so a call through it passes and removes its arguments as
    // the function does: a thousand calls of each convention leave the
    // stack where it was.
    {"function_types_hold_functions_of_their_convention",
     "functype Def(int32 a, int32 b) => int32;\n"
     "functype Other(int32 a, int32 b) => int32;\n"
     "functype cdecl Cd(int32 a, int32 b) => int32;\n"
     "functype stdcall Sd(int32 a, int32 b) => int32;\n"
     "functype Two(int32 a, int32 b) => (int32, int32);\n"
     "functype Fl(float64 v) => int32;\n"
     "function fl(float64 v) => int32 { int32 r = v * 2.0; return r; }\n"
     "function dadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function cdecl cadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function stdcall sadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function pick(int32 a) => int32 { return a; }\n"
     "function pick(int32 a, int32 b) => int32 { return a * b; }\n"
     "function both(int32 a, int32 b) => (int32, int32) { return (a + b, a - b); }\n"
     "function sp() => uint32 { int32 x = 0; addr p = & x; uint32 u = p; return u; }\n"
     "struct H { Cd f; }\n"
     "main start() => int32 { int32 bad = 0; int32 s = 0; int32 i; H h;\n"
     "  Def f = dadd; Cd g = cadd; Sd k; k = sadd; Def m = pick; Two t = both; h.f = cadd; Other o = f;\n"
     "  uint32 before = sp();\n"
     "  for (i = 0; i < 1000; i ++) { s += f(i, 1) + g(i, 1) + k(i, 1) + m(i, 2) + h.f(i, 0) + o(i, -1); }\n"
     "  int32 x; int32 y; t(7, 3) => (x, y); Fl q = fl; int32 z = q(3.25);\n"
     "  if (sp() != before) { bad |= 1; } if (s != 3498500) { bad |= 2; } if (x != 10 || y != 4) { bad |= 4; }\n"
     "  if (z != 6) { bad |= 8; }\n"
     "  return bad; }",
     0, ""},
    // A value chosen between functions, exchanged, passed, returned and
    // received takes the overload that fits and keeps its convention: the
    // calls through it leave the stack where it was.
    {"function_values_on_every_road_keep_their_convention",
     "functype Def(int32 a, int32 b) => int32;\n"
     "functype Other(int32 a, int32 b) => int32;\n"
     "functype cdecl Cd(int32 a, int32 b) => int32;\n"
     "functype stdcall Sd(int32 a, int32 b) => int32;\n"
     "function dadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function dsub(int32 a, int32 b) => int32 { return a - b; }\n"
     "function cdecl cadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function cdecl cmul(int32 a, int32 b) => int32 { return a * b; }\n"
     "function stdcall sadd(int32 a, int32 b) => int32 { return a + b; }\n"
     "function pick(int32 a) => int32 { return a; }\n"
     "function pick(int32 a, int32 b) => int32 { return a * b + 1; }\n"
     "function sp() => uint32 { int32 x = 0; addr p = & x; uint32 u = p; return u; }\n"
     "function call(Cd f, int32 a) => int32 { return f(a, 2); }\n"
     "function give(int32 k) => Other { return ? (k > 1) pick : dsub; }\n"
     "function two(int32 k) => (Cd, Sd) { return (? (k > 0) cmul : cadd, sadd); }\n"
     "main start() => int32 { int32 bad = 0; int32 s = 0; int32 i; Other o = dadd; Sd q;\n"
     "  uint32 before = sp();\n"
     "  for (i = 0; i < 1000; i ++) {\n"
     "    Cd c = ? (i > 500) cadd : cmul; Def d = ? (i > 2) pick : dadd;\n"
     "    d <=> o; s += c(i, 1) + d(i, 1) + o(i, 1) + call(? (i > 10) cmul : cadd, i);\n"
     "    Other g = give(i); two(i) => (c, q); s += g(i, 3) + c(i, 1) + q(i, 1); }\n"
     "  if (sp() != before) { bad |= 1; } if (s != 4999457) { bad |= 2; }\n"
     "  return bad; }",
     0, ""},
    // A sized array with initial data shorter than it (a string or braces)
    // is set whole each time its declaration is reached: in a loop, after
    // a label a goto returns to, and in each call.
    {"short_initial_data_leave_the_rest_zero_on_every_pass",
     "function rec(int32 depth) => int32 { int32 bad = 0; int8 [6] t = \"x\"; int16 [4] w = \"ab\";\n"
     "  if (t[3] != 0 || w[1] != 98 || w[2] != 0 || w[3] != 0) { bad = 1; } t[3] = 5; w[3] = 7;\n"
     "  if (depth > 0) { bad |= rec(depth - 1); } return bad; }\n"
     "main start() => int32 { int32 bad = 0; int32 i;\n"
     "  for (i = 0; i < 3; i ++) {\n"
     "    int8 [8] e = \"\"; uint8 [5] u = \"ab\"; int8 [2][4] m = \"abcde\"; int32 [4] n = {1};\n"
     "    if (e[3] != 0) { bad |= 1; } if (u[4] != 0) { bad |= 2; } if (m[1][2] != 0 || m[1][0] != 101) { bad |= 4; }\n"
     "    if (n[2] != 0) { bad |= 8; } e[3] = 1; u[4] = 2; m[1][2] = 3; n[2] = 4; }\n"
     "  i = 0;\n"
     "  label again: int8 [10] line = \"ab\"; if (line[5] != 0) { bad |= 16; } line[5] = 90; i ++;\n"
     "  if (i < 3) { goto again; }\n"
     "  bad |= rec(3) * 32; bad |= rec(2) * 32;\n"
     "  int8 [2] cut = \"abc\"; if (cut[0] != 97 || cut[1] != 98) { bad |= 64; }\n"  // copied as far as it reaches
     "  return bad; }",
     0, ""},
    {"goto_and_labels",
     "main start() => int32 { int32 i = 0;\n"
     "  label again: i ++; if (i < 6) { goto again; }\n  return i; }",
     6, ""},
};

std::string Tool(const std::u16string& program, std::vector<std::u16string> args, int& rc) {
  std::string out;
  rc = port::RunProcess(program, args.data(), static_cast<int>(args.size()), out);
  return out;
}

class RunTest : public ParseTest {
 protected:
  // Compiles the runtime and the source, links them into prog.exe and runs
  // it under the emulator; the object stays as prog.obj.
  void BuildAndRun(const std::string& program, zt::PeRunResult& r) {
    Build(program);
    if (HasFatalFailure() || IsSkipped()) return;
    zt::PeRunner runner;
    r = runner.RunFile(Exe());
  }
  // Compiles and links prog.exe, with the linker's map as prog.map.
  void Build(const std::string& program) {
    std::string source = std::string(kRuntime) + program + "\n";
    ASSERT_TRUE(Parse(source)) << Messages();
    ASSERT_TRUE(Clean()) << Messages();
    if (!zmount_interface_Generate(mount_)) GTEST_SKIP() << "code generation is not available";
    std::string obj = Object(), exe = dir_ + "/prog.exe", def = dir_ + "/k32.def", lib = dir_ + "/k32.lib";
    if (!zmount_interface_OutPut(mount_, obj.c_str())) GTEST_SKIP() << "object output is not available";
    WriteText(def, "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetStdHandle@4\nWriteFile@20\n");
    int rc = 0;
    std::string out = Tool(u"/usr/bin/llvm-dlltool",
                           {u"-m", u"i386", u"-k", u"-d", port::FromUtf8(def), u"-l", port::FromUtf8(lib)}, rc);
    ASSERT_EQ(0, rc) << out;
    out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                      port::FromUtf8("/OUT:" + exe), port::FromUtf8("/MAP:" + dir_ + "/prog.map"),
                                      port::FromUtf8(obj), port::FromUtf8(lib)},
               rc);
    ASSERT_EQ(0, rc) << out;
  }
  std::string Object() const { return dir_ + "/prog.obj"; }
  std::string Exe() const { return dir_ + "/prog.exe"; }
  std::string Map() const { return dir_ + "/prog.map"; }
};

class RunPrograms : public RunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunPrograms, CompilesLinksAndRuns) {
  const RunCase& c = GetParam();
  zt::PeRunResult r;
  BuildAndRun(c.source, r);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(c.exitCode, r.exitCode);
  EXPECT_EQ(c.output, r.output);
}

INSTANTIATE_TEST_SUITE_P(Parser, RunPrograms, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A string literal stands for its address wherever a value is read: each
// program reads characters through what it received and returns them, so a
// literal read as its first character (an address of 0x61) fails the run.
// An array still takes the literal's characters, and "@=" its address.
const char* const kAt =
    "function at(addr<int8> p, int32 i) => int32 { int32 c = p[i]; return c; }\n";
const std::string kLiteralPrograms[][3] = {
    {"initial_address", "main start() => int32 { addr<int8> p = \"abc\"; return at(p, 1); }", "98"},
    {"initial_plain_address", "main start() => int32 { addr a = \"abc\"; addr<int8> p = a; return at(p, 2); }", "99"},
    {"initial_uint32", "main start() => int32 { uint32 u = \"abc\"; addr<int8> p = u; return at(p, 2); }", "99"},
    {"initial_int32", "main start() => int32 { int32 v = \"xyz\"; addr<int8> p = v; return at(p, 0); }", "120"},
    {"assignment", "main start() => int32 { addr<int8> p; p = \"abc\"; uint32 u; u = \"de\";\n"
                   "  addr<int8> q = u; return at(p, 0) + at(q, 1); }", "198"},
    {"return_address", "function s() => addr<int8> { return \"hello\"; }\n"
                       "main start() => int32 { addr<int8> p = s(); return at(p, 4); }", "111"},
    {"return_plain_address", "function s() => addr { return \"hello\"; }\n"
                             "main start() => int32 { addr<int8> p = s(); return at(p, 1); }", "101"},
    {"return_uint32", "function s() => uint32 { return \"xyz\"; }\n"
                      "main start() => int32 { uint32 u = s(); addr<int8> p = u; return at(p, 1); }", "121"},
    {"return_in_parentheses", "function stdcall s() => addr<int8> { return (\"std\"); }\n"
                              "function cdecl cd() => addr<int8> { return \"cdecl\"; }\n"
                              "main start() => int32 { return at(s(), 2) + at(cd(), 0); }", "199"},
    {"return_two_results", "function s() => (addr<int8>, int32) { return (\"pair\", 4); }\n"
                           "function t() => (int32, addr<int8>) { return (5, \"duo\"); }\n"
                           "main start() => int32 { addr<int8> p; int32 n; s() => (p, n); int32 m; addr<int8> q;\n"
                           "  t() => (m, q); return at(p, 3) + n + at(q, 0) + m; }", "223"},
    {"argument_of_each_call_kind",
     "function stdcall sat(addr<int8> p, int32 i) => int32 { int32 c = p[i]; return c; }\n"
     "function cdecl cat(addr<int8> p, int32 i) => int32 { int32 c = p[i]; return c; }\n"
     "functype At(addr<int8> p, int32 i) => int32;\n"
     "function num(uint32 v) => int32 { addr<int8> p = v; return at(p, 0); }\n"
     "main start() => int32 { At f = at; int32 w;\n"
     "  WriteFile(GetStdHandle(-11), \"hi\", 2, & w, 0);\n"
     "  return at(\"a\", 0) + sat(\"ab\", 1) + cat(\"abc\", 2) + f(\"abcd\", 3) + num(\"e\") - 490; }",
     "5"},
    {"both_arms_of_a_choice",
     "main start() => int32 { int32 c = 1; addr<int8> p = ? (c) \"zero\" : \"many\";\n"
     "  c = 0; addr<int8> q; q = ? (c) \"zero\" : \"many\"; uint32 u = ? (c) \"x\" : \"yz\";\n"
     "  addr<int8> v = u; return at(p, 1) + at(q, 1) + at(v, 1) - 300; }", "20"},
    {"one_arm_of_a_choice",
     "main start() => int32 { int32 c = 1; addr<int8> m = \"many\";\n"
     "  addr<int8> p = ? (c) \"zero\" : m; addr<int8> q = ? (c) m : \"zero\";\n"
     "  c = 0; addr<int8> r = ? (c) m : \"ab\"; addr<int8> z = ? (c) \"zero\" : 0;\n"
     "  if (z != 0) { return 1; } return at(p, 0) + at(q, 0) + at(r, 1) - 300; }", "29"},
    {"choice_as_argument_and_result",
     "function pick(int32 c) => addr<int8> { return ? (c) \"ab\" : \"cde\"; }\n"
     "main start() => int32 { int32 c = 0; return at(? (c) \"ab\" : \"cde\", 2) + at(pick(1), 1) - 190; }",
     "9"},
    {"comparison",
     "main start() => int32 { int32 r = 0; if (\"\" != 0) { r += 1; } if (0 == \"\") { r += 2; }\n"
     "  uint32 u = 0; if (u < \"\") { r += 4; } addr<int8> p = \"\"; if (p != 0 && p[0] == 0) { r += 8; }\n"
     "  return r; }", "13"},
    {"array_takes_the_characters",
     "main start() => int32 { int8 [] t = \"abc\"; int8 [8] u; u = \"xyz\"; addr<int8> p; p @= \"de\";\n"
     "  return at(& t, 2) + at(& u, 1) + at(p, 1) - 300; }", "21"},
};

class StringLiterals : public RunTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(StringLiterals, StandForTheirAddressWhereverAValueIsRead) {
  const std::string* c = kLiteralPrograms[GetParam()];
  zt::PeRunResult r;
  BuildAndRun(std::string(kAt) + c[1], r);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(r.ok) << c[0] << ": " << r.error;
  EXPECT_EQ(static_cast<uint32_t>(std::stoul(c[2])), r.exitCode) << c[0];
  EXPECT_EQ(c[0] == "argument_of_each_call_kind" ? "hi" : "", r.output) << c[0];
}

INSTANTIATE_TEST_SUITE_P(Parser, StringLiterals,
                         ::testing::Range<size_t>(0, sizeof kLiteralPrograms / sizeof kLiteralPrograms[0]),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kLiteralPrograms[info.param][0]; });

}  // namespace

namespace {

// Frames around the stack-probe threshold, each on fresh stack (every
// function calls the next from inside its own frame, so each frame lies below
// every one before it and the emulator's guard page sits just under the
// caller): each writes its lowest byte first. A frame that leaves a push
// below it within a page keeps the plain `add esp, -frame`; a larger one is
// entered page by page.
struct FrameCase {
  std::string body;  // locals and the statements that write them
  int32_t frame;     // the frame's size, or -1 where temporaries decide it
  int32_t adds;      // what the function adds to `total`
  int probed;        // whether the frame and a push below it pass a page (-1: either)
  int32_t locals = 0;  // the bytes of locals declared, which the frame holds
};

std::vector<FrameCase> FrameCases() {
  std::vector<FrameCase> out;
  int32_t k = 1;
  for (int32_t n : {4092, 4093, 4095, 4096, 4097, 8191, 8192, 8193, 12289}) {
    std::string last = std::to_string(n - 1);
    // n bytes of locals, constants stored without a temporary: the frame is
    // n itself when n is a multiple of 4 (an odd size is closed up by the
    // layout, 4095 past a page).
    out.push_back({"int8 [" + std::to_string(n) + "] a; a[0] = 1; a[" + last + "] = 2; total += " +
                       std::to_string(k) + ";",
                   n % 4 == 0 ? n : -1, k, n % 4 == 0 ? (n + 4 > 4096 ? 1 : 0) : -1, n});
    // The same, read back through temporaries.
    out.push_back({"int8 [" + std::to_string(n) + "] a; a[0] = " + std::to_string(k) + "; a[" + last + "] = " +
                       std::to_string(k + 1) + "; total += a[0]; total += a[" + last + "];",
                   -1, 2 * k + 1, -1});
    ++k;
  }
  // Temporaries of calls and expressions on top of the locals: over a page
  // with 4092 bytes of locals, within it with 4064.
  out.push_back({"int8 [4092] a; int32 b = 3; a[0] = 1; b = twice(b) + twice(b) * 2; total += b; total += a[0];", -1,
                 19, 1});
  out.push_back({"int8 [4064] a; int32 b = 3; a[0] = 1; b = twice(b) + twice(b) * 2; total += b; total += a[0];", -1,
                 19, 0});
  // By-value arguments of a page and just past it, pushed from a frame just
  // under a page (the callee removes them).
  out.push_back({"int8 [4092] a; a[0] = 1; total += byval4096(p4096); total += byval4097(p4097); total += a[0];",
                 -1, 3 + 5 + 1, -1});
  return out;
}

std::string FrameProgram(const std::vector<FrameCase>& cases) {
  std::string s =
      "struct P4096 { int8 [4096] x; }\nstruct P4097 { int8 [4097] x; }\nP4096 p4096; P4097 p4097;\n"
      "int32 total;\n"
      "function twice(int32 v) => int32 { v += v; return v; }\n"
      "function byval4096(P4096 v) => int32 { int32 r = v.x[0]; r += v.x[4095]; return r; }\n"
      "function byval4097(P4097 v) => int32 { int32 r = v.x[0]; r += v.x[4096]; return r; }\n"
      "function done() { }\n";
  // Defined last first, so that each calls one already declared.
  for (size_t i = cases.size(); i-- > 0;) {
    std::string next = i + 1 < cases.size() ? "frame" + std::to_string(i + 1) : "done";
    s += "function frame" + std::to_string(i) + "() { " + cases[i].body + " " + next + "(); }\n";
  }
  s += "main start() => int32 { p4096.x[0] = 1; p4096.x[4095] = 2; p4097.x[0] = 2; p4097.x[4096] = 3;\n"
       "  frame0(); return total; }";
  return s;
}

// The frame a function's prologue sets up, from llvm-objdump's listing:
// (frame size, probed). -1 when the prologue has neither form.
std::pair<int64_t, bool> PrologueFrame(const std::string& listing, const std::string& function) {
  size_t at = listing.find("<_" + function + "@");
  if (at == std::string::npos) return {-1, false};
  std::istringstream lines(listing.substr(at));
  std::string line;
  std::vector<std::string> insns;
  std::getline(lines, line);
  while (insns.size() < 10 && std::getline(lines, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) break;
    insns.push_back(line.substr(line.find_first_not_of(" \t", tab)));
  }
  if (insns.size() < 3 || insns[0] != "pushl\t%ebp" || insns[1] != "movl\t%esp, %ebp") return {-1, false};
  if (insns[2].rfind("addl\t$", 0) == 0) {
    // add esp, -frame, shown as its unsigned 32-bit immediate.
    int64_t imm = std::stoll(insns[2].substr(6));
    return {(int64_t{1} << 32) - imm, false};
  }
  if (insns[2] == "pushl\t%ecx") {
    for (const std::string& i : insns)
      if (i.rfind("leal\t-", 0) == 0) return {std::stoll(i.substr(6)), true};
  }
  return {-1, false};
}

TEST_F(RunTest, FramesAroundAPageRunAndKeepThePlainPrologueUpToAPage) {
  std::vector<FrameCase> cases = FrameCases();
  int32_t expected = 0;
  for (const FrameCase& c : cases) expected += c.adds;
  zt::PeRunResult r;
  BuildAndRun(FrameProgram(cases), r);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(static_cast<uint32_t>(expected), r.exitCode);
  std::string listing;
  std::u16string args[] = {u"-d", u"--no-show-raw-insn", port::FromUtf8(Object())};
  ASSERT_EQ(0, port::RunProcess(u"/usr/bin/llvm-objdump", args, 3, listing)) << listing;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].body);
    auto [frame, probed] = PrologueFrame(listing, "frame" + std::to_string(i));
    ASSERT_GT(frame, 0) << listing.substr(0, 4000);
    if (cases[i].frame >= 0) EXPECT_EQ(cases[i].frame, frame);
    EXPECT_GE(frame, cases[i].locals);
    if (cases[i].probed >= 0) EXPECT_EQ(cases[i].probed == 1, probed) << frame;
    EXPECT_EQ(frame + 4 > 4096, probed) << frame;
  }
}

}  // namespace

namespace {

// The stack's guard page, generated: no write may land more than a page below
// the lowest stack address written before it. Each function below is called
// on its own fresh stack with its frame pointer on the lowest committed page's
// start, the worst place, so the first write a page and a byte below it is an
// access violation in the emulator as on Windows.
struct EdgeCall {
  std::string name;
  uint32_t arg;
  uint32_t result;
};

class StackEdgeTest : public RunTest {
 protected:
  // Builds the program, runs `init` once, then calls every case on fresh stack
  // and checks its result and that it removed its argument.
  void RunCases(const std::string& program, const std::vector<EdgeCall>& calls) {
    Build(program);
    if (HasFatalFailure() || IsSkipped()) return;
    std::map<std::string, uint32_t> symbols = zt::ReadLinkMapSymbols(ReadAll(Map()));
    zt::PeRunner runner;
    ASSERT_TRUE(runner.LoadFile(Exe())) << runner.result().error;
    // A function is defined under its typed name; the plain name is a jump
    // to it, and the prologue is read where the function itself starts.
    auto typed = [&](const std::string& plain) {
      auto it = symbols.lower_bound(plain + "$");
      return it != symbols.end() && it->first.compare(0, plain.size() + 1, plain + "$") == 0 ? it : symbols.end();
    };
    ASSERT_NE(typed("_init@0"), symbols.end());
    ASSERT_EQ("", runner.CallOnFreshStack(typed("_init@0")->second, {}).error);
    int failures = 0;
    for (const EdgeCall& c : calls) {
      auto at = typed("_" + c.name + "@4");
      ASSERT_NE(at, symbols.end()) << c.name;
      prologues_[c.name] = runner.ReadBytes(at->second, 40);
      zt::PeRunner::CallResult r = runner.CallOnFreshStack(at->second, {c.arg});
      EXPECT_EQ("", r.error) << c.name;
      if (!r.error.empty()) {
        if (++failures > 20) FAIL() << "more failures left out";
        continue;
      }
      EXPECT_EQ(c.result, r.eax) << c.name;
      EXPECT_EQ(r.frameBase + 12, r.esp) << c.name;
    }
  }
  std::string Listing() {
    std::string listing;
    std::u16string args[] = {u"-d", u"--no-show-raw-insn", port::FromUtf8(Object())};
    EXPECT_EQ(0, port::RunProcess(u"/usr/bin/llvm-objdump", args, 3, listing)) << listing;
    return listing;
  }
  // The frame a case's prologue sets up, read from its first bytes: push ebp
  // / mov ebp, esp, then `add esp, -frame`, or the probe that ends in
  // `lea esp, [ebp-frame]`. (frame, probed); -1 when neither is there.
  std::pair<int64_t, bool> Frame(const std::string& name) const {
    auto at = prologues_.find(name);
    if (at == prologues_.end()) return {-1, false};
    const std::string& b = at->second;
    auto imm32 = [&b](size_t i) {
      uint32_t v = 0;
      for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[i + k]);
      return -static_cast<int64_t>(static_cast<int32_t>(v));
    };
    if (b.size() < 9 || (b.compare(0, 3, "\x55\x8B\xEC") != 0 && b.compare(0, 3, "\x55\x89\xE5") != 0))
      return {-1, false};
    if (b.compare(3, 2, "\x81\xC4") == 0) return {imm32(5), false};
    if (b.compare(3, 2, "\x83\xC4") == 0) return {-static_cast<int64_t>(static_cast<int8_t>(b[5])), false};
    size_t lea = b.find("\x8D\xA5");
    if (b[3] == '\x51' && lea != std::string::npos && lea + 6 <= b.size()) return {imm32(lea + 2), true};
    return {-1, false};
  }
  std::map<std::string, std::string> prologues_;  // each case's first bytes
};

// Every frame from a page - 16 to a page + 16 around the first three page
// multiples, each with its first write below the frame's bottom a pushed
// argument, a structure copied by value, a float pushed through the FPU, or a
// write of the frame's lowest byte. A frame keeps its one `add esp` unless a
// push below it could pass a page.
TEST_F(StackEdgeTest, EveryFrameAroundThreePageEdgesKeepsItsFirstWriteWithinTheGuardPage) {
  std::string program =
      "struct S8 { int32 a; int32 b; }\nS8 g8;\nfloat64 gd;\n"
      "function init() { g8.a = 5; gd = 2.5; }\n"
      "function leaf(int32 x) => int32 { return x; }\n"
      "function leafs(S8 v) => int32 { return v.a; }\n"
      "function leaff(float64 v) => int32 { return 1; }\n";
  const char* const firsts[] = {"leaf(k);", "leafs(g8);", "leaff(gd);", "a[0] = 1;"};
  std::vector<EdgeCall> calls;
  std::vector<int32_t> frames;
  for (int32_t page = 1; page <= 3; ++page) {
    for (int32_t d = -16; d <= 16; ++d) {
      int32_t f = 4096 * page + d;
      for (const char* first : firsts) {
        std::string name = "e" + std::to_string(calls.size());
        program += "function " + name + "(int32 k) => int32 { int8 [" + std::to_string(f) + "] a; " + first +
                   " a[0] = 1; a[" + std::to_string(f - 1) + "] = 2; return k; }\n";
        uint32_t k = 1000 + static_cast<uint32_t>(calls.size());
        calls.push_back({name, k, k});
        frames.push_back(f);
      }
    }
  }
  program += "main start() => int32 { return 0; }";
  RunCases(program, calls);
  if (HasFatalFailure() || IsSkipped()) return;
  std::string listing = Listing();
  for (size_t i = 0; i < calls.size(); ++i) {
    auto [frame, probed] = PrologueFrame(listing, calls[i].name);
    ASSERT_GE(frame, frames[i]) << calls[i].name;
    EXPECT_EQ(frame + 4 > 4096, probed) << calls[i].name << ": frame " << frame;
  }
}

// Structures passed by value are placed with one move of ESP and copied from
// their lowest byte: sizes around one, two and three pages from the smallest
// frame (the structure the first write, or an argument pushed before it), and
// small ones from frames around the page edges, so that the frame and the
// structure together sweep across a page either way.
TEST_F(StackEdgeTest, ByValueStructuresAroundThePageEdgesAreEnteredWithinTheGuardPage) {
  std::string types, program;
  std::string init = "function init() { ";
  std::vector<EdgeCall> calls;
  std::vector<std::pair<std::string, int32_t>> firstCopies;  // caller, bytes its copy moves ESP by
  std::set<int32_t> sizes;
  auto use = [&](int32_t n) {
    if (!sizes.insert(n).second) return;
    std::string t = "S" + std::to_string(n), last = std::to_string(n - 1);
    types += "struct " + t + " { int8 [" + std::to_string(n) + "] x; }\n" + t + " g" + std::to_string(n) + ";\n" +
             "function take" + std::to_string(n) + "(" + t + " v) => int32 { int32 r = v.x[0]; r += v.x[" + last +
             "]; return r; }\n" + "function take2_" + std::to_string(n) + "(" + t +
             " v, int32 j) => int32 { int32 r = v.x[0]; r += v.x[" + last + "]; r += j; return r; }\n";
    init += "g" + std::to_string(n) + ".x[0] = 1; g" + std::to_string(n) + ".x[" + last + "] = 2; ";
  };
  // A caller whose frame holds `locals` bytes on top of its result's 4.
  auto caller = [&](int32_t locals, int32_t n, bool argumentFirst) {
    use(n);
    std::string name = "b" + std::to_string(calls.size()), ns = std::to_string(n);
    uint32_t k = 1000 + static_cast<uint32_t>(calls.size());
    uint32_t value = n == 1 ? 4 : 3;
    program += "function " + name + "(int32 k) => int32 { int32 r; ";
    if (locals > 0) program += "int8 [" + std::to_string(locals) + "] a; ";
    program += argumentFirst ? "r = take2_" + ns + "(g" + ns + ", k); " : "r = take" + ns + "(g" + ns + "); ";
    if (locals > 0) program += "a[0] = 1; ";
    program += "return r; }\n";
    calls.push_back({name, k, argumentFirst ? value + k : value});
    if (!argumentFirst) firstCopies.push_back({name, (n + 3) / 4 * 4});
  };
  for (int32_t d = -16; d <= 16; ++d) {
    caller(0, 4096 + d, false);
    caller(0, 4096 + d, true);
  }
  for (int32_t page : {2, 3})
    for (int32_t d : {-16, -1, 0, 1, 16}) caller(0, 4096 * page + d, false);
  std::vector<int32_t> frames;
  for (int32_t e = -16; e <= 16; e += 4) frames.push_back(4096 + e);
  for (int32_t page : {2, 3})
    for (int32_t e : {-16, -4, 0, 4, 16}) frames.push_back(4096 * page + e);
  for (int32_t f : frames)
    for (int32_t n : {1, 3, 4, 5, 8, 12, 16, 17, 20, 200}) caller(f - 4, n, false);
  // "200 from a 4012-byte frame", and the middle of the page.
  for (int32_t f : {200, 2052, 4012})
    for (int32_t d : {-4, -1, 0, 1, 4}) caller(f - 4, 4096 - f + d, false);
  RunCases(types + init + "}\n" + program + "main start() => int32 { return 0; }", calls);
  if (HasFatalFailure() || IsSkipped()) return;
  // The cases reach the page from both sides: how far below the lowest
  // touch the copy's first byte lies (the frame, or what a probed frame
  // leaves below its last touch, plus the copy), past a page or not.
  int within = 0, past = 0;
  for (const auto& [name, bytes] : firstCopies) {
    auto [frame, probed] = Frame(name);
    ASSERT_GT(frame, 0) << name << " " << testing::PrintToString(prologues_[name]);
    int64_t untouched = probed ? std::max<int64_t>(frame - 4 - 4096 * std::max<int64_t>(frame / 4096, 1), 0) : frame;
    int64_t below = untouched + bytes - 4096;
    if (below > -16 && below <= 0) ++within;
    if (below > 0 && below <= 16) ++past;
  }
  EXPECT_GE(within, 20);
  EXPECT_GE(past, 20);
}

}  // namespace

namespace {

// A frame is its locals rounded up to 4, so that ESP stays on a whole stack
// slot for every push and call in the function: at a call of the system
// (answered by the emulator, which reads ESP there) from functions with
// locals of many mixed sizes, around and past a page too, ESP mod 4 is 0.
// Each function writes and reads back its locals (a sum takes its left
// operand's type: the widest stands first), so the locals keep their places;
// the prologue's frame is the locals' end rounded up to 4.
TEST_F(RunTest, AFrameKeepsTheStackOnWholeSlots) {
  const struct {
    const char* locals;
    const char* body;  // writes the locals, then reads them back into r
    int32_t value;
  } cases[] = {
      {"int8 a;", "a = 3; CALL r = a;", 3},
      {"int8 [2] a;", "a[0] = 1; a[1] = 2; CALL r = a[0] + a[1];", 3},
      {"int8 [3] a;", "a[0] = 1; a[2] = 5; CALL r = a[0] + a[2];", 6},
      {"int8 [5] a;", "a[0] = 1; a[4] = 6; CALL r = a[0] + a[4];", 7},
      {"int8 [6] a;", "a[0] = 2; a[5] = 6; CALL r = a[0] + a[5];", 8},
      {"int8 [7] a;", "a[0] = 3; a[6] = 6; CALL r = a[0] + a[6];", 9},
      {"int16 a; int8 b;", "a = 300; b = 4; CALL r = a + b;", 304},
      {"int8 a; int16 b; int8 c;", "a = 1; b = 400; c = 2; CALL r = b + a + c;", 403},
      {"int16 [3] a;", "a[0] = 10; a[2] = 20; CALL r = a[0] + a[2];", 30},
      {"int8 [3] a; int32 b; int8 c;", "a[2] = 1; b = 70000; c = 9; CALL r = b + a[2] + c;", 70010},
      {"float64 d; int8 b;", "d = 2.5; b = 7; CALL d = d * 2.0; r = d; r += b;", 12},
      {"int32 a; int16 [3] b;", "a = 5; b[2] = 6; CALL r = a + b[2];", 11},
      {"O3 o;", "o.x[0] = 4; o.x[2] = 8; CALL r = o.x[0] + o.x[2];", 12},
      {"int8 [5] a; O3 o; int16 c;", "a[4] = 1; o.x[1] = 2; c = 3; CALL r = a[4] + o.x[1] + c;", 6},
      {"O5 o; int8 b;", "o.x[4] = 5; b = 1; CALL r = byval(o) + b;", 6},
      {"int8 [4093] a;", "a[0] = 1; a[4092] = 2; CALL r = a[0] + a[4092];", 3},
      {"int8 [4097] a;", "a[0] = 1; a[4096] = 3; CALL r = a[0] + a[4096];", 4},
      {"int8 [8191] a;", "a[0] = 2; a[8190] = 3; CALL r = a[0] + a[8190];", 5},
  };
  std::string program =
      "struct O3 { int8 [3] x; }\nstruct O5 { int8 [5] x; }\n"
      "function byval(O5 v) => int32 { int32 r = v.x[4]; return r; }\n";
  std::string calls = "main start() => int32 { int32 t = 0;";
  int32_t total = 0;
  const size_t count = sizeof cases / sizeof cases[0];
  for (size_t i = 0; i < count; ++i) {
    std::string body = cases[i].body;
    // The call of the system, its argument the case's number.
    body.replace(body.find("CALL"), 4, "GetStdHandle(" + std::to_string(100 + i) + ");");
    program += "function s" + std::to_string(i) + "() => int32 { " + cases[i].locals + " int32 r; " + body +
               " return r; }\n";
    calls += " t += s" + std::to_string(i) + "();";
    total += cases[i].value;
  }
  Build(program + calls + " return t; }");
  if (HasFatalFailure() || IsSkipped()) return;
  std::map<uint32_t, uint32_t> espAt;  // case number -> ESP at its call
  zt::PeRunner runner;
  runner.AddImport("GetStdHandle", 1, true, [&espAt](zt::PeRunner& r, const std::vector<uint32_t>& a) {
    espAt[a[0]] = r.GetReg(zt::PeRunner::kEsp);
    return a[0];
  });
  zt::PeRunResult result = runner.RunFile(Exe());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(static_cast<uint32_t>(total), result.exitCode);
  std::string listing;
  std::u16string args[] = {u"-d", u"--no-show-raw-insn", port::FromUtf8(Object())};
  ASSERT_EQ(0, port::RunProcess(u"/usr/bin/llvm-objdump", args, 3, listing)) << listing;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].locals);
    ASSERT_TRUE(espAt.count(100 + static_cast<uint32_t>(i)));
    EXPECT_EQ(0u, espAt[100 + static_cast<uint32_t>(i)] % 4);
    const std::string name = "s" + std::to_string(i);
    CFunctionNode* f = Function(port::FromUtf8(name).c_str());
    ASSERT_NE(nullptr, f);
    auto [frame, probed] = PrologueFrame(listing, name);
    EXPECT_EQ((int64_t{f->frameSize} + 3) / 4 * 4, frame) << "locals end at " << f->frameSize;
    EXPECT_EQ(frame + 4 > 4096, probed) << frame;
  }
}

}  // namespace
