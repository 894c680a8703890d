// Generated differential check of statements and declarations, judged by a C
// twin: each seed writes one program twice, in the language (English
// vocabulary) and in C, from the same random draw. The language program is
// compiled here, the C one by the mingw cross compiler; both are linked by
// lld-link and run under the emulator, and every word the two write must be
// the same. C is the judge, so the check knows nothing of how the compiler
// works: it only asks that a statement does what the same statement does in
// C. What it draws:
// - control flow: if / else if / else with && and ||, for, while and
//   do ... while loops with break and continue, switch with cases that run
//   on, goto forwards and backwards, the two-way choice;
// - declarations re-entered in loops and after a label a goto returns to,
//   with and without a size, with initial data (integers, characters,
//   structures, floating values) that the pass then changes;
// - string and character literals drawn over comment marks, quotes,
//   backslashes, escapes, the assembler's comment marks and GBK text
//   (including a character whose second byte is a backslash), in every place
//   a literal stands: global and local initial data, a sized array, an
//   array assigned a literal, an address variable, an argument, both arms of
//   the two-way choice and a returned value; comments holding quotes;
// - calls through function-type variables of each calling convention, in
//   loops long enough that a call leaving bytes on the stack shows (the
//   stack pointer is compared before and after);
// - function values in every form (a name, an overloaded name, a variable,
//   a member, an array element, a choice, a call's result) and every place
//   (assigned, declared, stored in a member or an element, passed, returned,
//   received from a call of two results, exchanged); a second check draws
//   values that may not fit and asks C (where incompatible function
//   pointers are errors) whether they do;
// - arrays of every element type with full, short and empty initial data
//   (braces or a string, and strings longer than their array), with and
//   without a size, of one or two dimensions, in loops, after labels and in
//   a recursion.
// The fixed seeds run in every test run; ZT_DIFF_SEEDS=N (or FIRST-LAST)
// runs more (scripts/differential runs many).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "parse_fixture.h"
#include "tests/support/perun.h"
#include "tests/support/tool_test_util.h"

namespace {

struct Rng : SplitMix {
  // The seed is spread first: SplitMix's states for seeds k and k + 1 lie
  // one step apart, so consecutive seeds would draw the same program
  // shifted by one number.
  explicit Rng(uint64_t seed) : SplitMix(seed * 0xD1B54A32D192ED03ull, 7) {}
  bool Chance(int percent) { return Below(100) < percent; }
};

// One program in both languages. `z` is the language source in GBK bytes
// (the system code page the compiler reads), `c` the C twin in ASCII.
struct Twin {
  std::string z, c;
  void Both(const std::string& zText, const std::string& cText) {
    z += zText;
    c += cText;
  }
  void Same(const std::string& text) { Both(text, text); }
};

std::string Num(long long v) { return std::to_string(v); }

// --- Literals -----------------------------------------------------------------------

// A piece of a string literal: how the language writes it (GBK bytes), and
// the bytes it stands for (the C twin writes every byte as an octal escape).
struct Piece {
  const char* z;
  const char* bytes;
};

// The pieces literals are drawn from: comment marks of both languages,
// quotes, backslashes and escapes, GBK text, a GBK character whose second
// byte is a backslash (0x81 0x5C), a URL.
const Piece kPieces[] = {
    {"ab", "ab"},
    {"//", "//"},
    {"/*", "/*"},
    {"*/", "*/"},
    {"http://a.b/c", "http://a.b/c"},
    {"\\\"", "\""},
    {"\\\\", "\\"},
    {"\\n", "\n"},
    {"\\t", "\t"},
    {"\\r", "\r"},
    {"\\'", "'"},
    {"'", "'"},
    {"\xA1\xCE", "\xA1\xCE"},                  // the assembler's line comment mark
    {"\xA1\xB8\xA1\xB9", "\xA1\xB8\xA1\xB9"},  // its block comment marks
    {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},  // Chinese text
    {"\x81\x5C", "\x81\x5C"},                  // a second byte that is a backslash
    {" ; { } ( ) ", " ; { } ( ) "},
    {"%d#$", "%d#$"},
    {"x", "x"},
};

struct Literal {
  std::string z, c;  // the quoted literal in each language
  size_t length = 0; // its bytes, without the ending zero
};

Literal DrawLiteral(Rng& rng) {
  Literal l;
  l.z = "\"";
  l.c = "\"";
  const int n = rng.Below(4);
  for (int i = 0; i < n; ++i) {
    const Piece& p = kPieces[rng.Below(static_cast<int>(sizeof kPieces / sizeof kPieces[0]))];
    l.z += p.z;
    for (const char* b = p.bytes; *b; ++b) {
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", static_cast<unsigned char>(*b));
      l.c += oct;
      ++l.length;
    }
  }
  l.z += "\"";
  l.c += "\"";
  return l;
}

// A character literal and its C twin.
std::pair<std::string, std::string> DrawChar(Rng& rng) {
  static const char* const kChars[][2] = {{"'/'", "'/'"},   {"'*'", "'*'"},   {"'\\''", "'\\''"}, {"'\"'", "'\"'"},
                                          {"'\\\\'", "'\\\\'"}, {"'\\n'", "'\\n'"}, {"'a'", "'a'"},     {"';'", "';'"}};
  const auto& ch = kChars[rng.Below(8)];
  return {ch[0], ch[1]};
}

// A comment holding quotes, in either form, before a statement.
void MaybeComment(Rng& rng, Twin& t, const std::string& indent) {
  switch (rng.Below(6)) {
    case 0: t.Same(indent + "// it's \"quoted /* not a block\n"); break;
    case 1: t.Same(indent + "/* a \" quote and a ' in a block */\n"); break;
    default: break;
  }
}

// --- The program --------------------------------------------------------------------

// Shared by both twins: put(v) writes the word v, bsum(p) hashes the bytes
// at p up to a zero, probe() answers the address of a local (the stack
// pointer's place, for calls that must leave it as they found it).
const char* const kZHead =
    "externs {\n"
    "  function stdcall GetStdHandle(int32 which) => addr;\n"
    "  function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;\n"
    "  function stdcall ExitProcess(int32 code);\n"
    "}\n"
    "struct P { int32 x; int32 y; }\n"
    "function put(uint32 v) {\n"
    "  int32 written;\n"
    "  WriteFile(GetStdHandle(-11), & v, 4, & written, 0);\n"
    "}\n"
    "function bsum(addr<int8> p) => uint32 {\n"
    "  uint32 h = 0;\n"
    "  int32 i = 0;\n"
    "  while (p[i] != 0) { h = h * 31 + p[i]; i ++; }\n"
    "  return h;\n"
    "}\n"
    "function probe() => uint32 { int32 x; uint32 r = & x; return r; }\n"
    "functype stdcall FS(int32 a, int32 b) => int32;\n"
    "functype cdecl FC(int32 a, int32 b) => int32;\n"
    "functype FD(int32 a, int32 b) => int32;\n"
    "functype FE(int32 a, int32 b) => int32;\n"
    "functype F1(int32 a) => int32;\n"
    "functype FU(int32 a, int32 b) => uint32;\n"
    "struct FH { FS s; FC c; FD d; F1 one; }\n";

const char* const kCHead =
    "typedef unsigned u32;\n"
    "void* __stdcall GetStdHandle(int which);\n"
    "int __stdcall WriteFile(void* file, const void* buffer, int count, int* written, void* overlapped);\n"
    "void __stdcall ExitProcess(int code);\n"
    "void* memcpy(void* d, const void* s, unsigned n) {\n"
    "  char* a = d; const char* b = s; while (n--) *a++ = *b++; return d; }\n"
    "void* memset(void* d, int v, unsigned n) { char* a = d; while (n--) *a++ = (char)v; return d; }\n"
    "struct P { int x; int y; };\n"
    "static void put(u32 v) { int written; WriteFile(GetStdHandle(-11), &v, 4, &written, 0); }\n"
    "static u32 bsum(const signed char* p) {\n"
    "  u32 h = 0; int i = 0; while (p[i] != 0) { h = h * 31 + (u32)(int)p[i]; i++; } return h; }\n"
    "static void copy(signed char* d, const char* s) { while ((*d++ = *s++) != 0) {} }\n"
    "static __attribute__((noinline)) u32 probe(void) { volatile int x = 0; return (u32)&x; }\n"
    "typedef int (__stdcall *FS)(int a, int b);\n"
    "typedef int (__cdecl *FC)(int a, int b);\n"
    // The language's own convention is neither stdcall nor cdecl: fastcall
    // stands for it, so that C refuses a function of another convention
    // where the language must too.
    "typedef int (__fastcall *FD)(int a, int b);\n"
    "typedef int (__fastcall *FE)(int a, int b);\n"
    "typedef int (__fastcall *F1)(int a);\n"
    "typedef u32 (__fastcall *FU)(int a, int b);\n"
    "struct FH { FS s; FC c; FD d; F1 one; };\n";

class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  Twin Make() {
    Twin t;
    t.z = kZHead;
    t.c = kCHead;
    const int blocks = 6 + rng_.Below(4);
    std::vector<std::string> names;
    for (int b = 0; b < blocks; ++b) {
      const std::string name = "b" + Num(b);
      Twin block;
      switch (rng_.Below(6)) {
        case 0: Statements(block, name); break;
        case 1: Declarations(block, name); break;
        case 2: Literals(block, name); break;
        case 3: FunctionTypes(block, name); break;
        case 4: Arrays(block, name); break;
        default: FunctionValues(block, name); break;
      }
      t.z += block.z;
      t.c += block.c;
      blocks_.push_back(block);
      names.push_back(name);
    }
    // Each block's words follow a mark that names the block.
    t.Both("main start() {\n  uint32 o;\n", "void start(void) {\n  u32 o;\n");
    for (size_t b = 0; b < names.size(); ++b) {
      Put(t, "  ", Num(kMark + static_cast<long long>(b)));
      t.Same("  " + names[b] + "();\n");
    }
    t.Same("  ExitProcess(0);\n}\n");
    return t;
  }

  // One block of function values, one of whose statements (`unfitting`)
  // draws its values from every function type.
  Twin MakeFunctionValues(int unfitting) {
    Twin t;
    t.z = kZHead;
    t.c = kCHead;
    FunctionValues(t, "b0", unfitting);
    t.Both("main start() {\n  uint32 o;\n  b0();\n", "void start(void) {\n  u32 o;\n  b0();\n");
    t.Same("  ExitProcess(0);\n}\n");
    return t;
  }

  // The mark before block b's words, and the block's text in each language.
  static constexpr long long kMark = 0xB10C0000;
  const std::vector<Twin>& Blocks() const { return blocks_; }

 private:
  // --- Control flow over unsigned variables (the same arithmetic and
  // comparisons in both languages, with no undefined overflow in C).
  static constexpr int kVars = 4;

  std::string Var() { return "v" + Num(rng_.Below(kVars)); }
  std::string Operand() {
    if (rng_.Chance(60)) return Var();
    return Num(rng_.Below(200));
  }
  // A comparison, or two joined by && or ||.
  std::pair<std::string, std::string> Condition(int depth = 0) {
    static const char* const kRel[] = {"<", ">", "<=", ">=", "==", "!="};
    std::string one = Var() + " " + kRel[rng_.Below(6)] + " " + Operand();
    if (depth == 0 && rng_.Chance(30)) {
      auto other = Condition(1);
      const std::string op = rng_.Chance(50) ? " && " : " || ";
      return {one + op + other.first, "(" + one + ")" + op + "(" + other.second + ")"};
    }
    return {one, one};
  }

  void Assign(Twin& t, const std::string& in) {
    static const char* const kOps[] = {"+", "-", "*", "&", "|", "^"};
    const std::string dest = Var();
    switch (rng_.Below(5)) {
      case 0: {
        const std::string s = dest + " = " + Var() + " " + kOps[rng_.Below(6)] + " " + Operand() + ";\n";
        t.Same(in + s);
        break;
      }
      case 1: {
        const std::string s = dest + " " + kOps[rng_.Below(6)] + "= " + Operand() + ";\n";
        t.Same(in + s);
        break;
      }
      case 2: {
        const std::string shift = rng_.Chance(50) ? "<<" : ">>";
        t.Same(in + dest + " = " + Var() + " " + shift + " " + Num(rng_.Below(32)) + ";\n");
        break;
      }
      case 3: {
        auto c = Condition(1);
        const std::string a = Operand(), b = Operand();
        t.Both(in + dest + " = ? (" + c.first + ") " + a + " : " + b + ";\n",
               in + dest + " = (" + c.second + ") ? " + a + " : " + b + ";\n");
        break;
      }
      default:
        t.Same(in + dest + (rng_.Chance(50) ? " ++;\n" : " --;\n"));
        break;
    }
  }

  void Put(Twin& t, const std::string& in, const std::string& value) {
    t.Same(in + "o = " + value + "; put(o);\n");
  }

  // A block of statements at nesting `depth`; `loop` when a break or a
  // continue may stand here, `inSwitch` when a break ends a switch.
  void Block(Twin& t, int depth, bool loop, int count) {
    const std::string in(2 * (depth + 1), ' ');
    for (int i = 0; i < count; ++i) {
      MaybeComment(rng_, t, in);
      const int kind = depth >= 3 ? rng_.Below(3) : rng_.Below(12);
      switch (kind) {
        case 0:
        case 1: Assign(t, in); break;
        case 2: Put(t, in, Var()); break;
        case 3: {
          auto c = Condition();
          t.Both(in + "if (" + c.first + ") {\n", in + "if (" + c.second + ") {\n");
          Block(t, depth + 1, loop, 1 + rng_.Below(3));
          if (rng_.Chance(40)) {
            auto e = Condition();
            t.Both(in + "} elseif (" + e.first + ") {\n", in + "} else if (" + e.second + ") {\n");
            Block(t, depth + 1, loop, 1 + rng_.Below(2));
          }
          if (rng_.Chance(50)) {
            t.Same(in + "} else {\n");
            Block(t, depth + 1, loop, 1 + rng_.Below(2));
          }
          t.Same(in + "}\n");
          break;
        }
        case 4: {
          const std::string k = "k" + Num(counters_++);
          declared_.push_back(k);
          const std::string n = Num(1 + rng_.Below(5));
          t.Same(in + "for (" + k + " = 0; " + k + " < " + n + "; " + k + " ++) {\n");
          LoopBody(t, depth + 1);
          t.Same(in + "}\n");
          break;
        }
        case 5: {
          const std::string k = "k" + Num(counters_++);
          declared_.push_back(k);
          const std::string n = Num(1 + rng_.Below(5));
          t.Same(in + k + " = 0;\n" + in + "while (" + k + " < " + n + ") {\n" + in + "  " + k + " ++;\n");
          LoopBody(t, depth + 1);
          t.Same(in + "}\n");
          break;
        }
        case 6: {
          const std::string k = "k" + Num(counters_++);
          declared_.push_back(k);
          const std::string n = Num(1 + rng_.Below(5));
          t.Same(in + k + " = 0;\n" + in + "do {\n" + in + "  " + k + " ++;\n");
          LoopBody(t, depth + 1);
          t.Both(in + "} while (" + k + " < " + n + ")\n", in + "} while (" + k + " < " + n + ");\n");
          break;
        }
        case 7: {
          // A switch on a value in 0..3, cases that run on or break.
          t.Same(in + "sw = " + Var() + " & 3;\n" + in + "switch (sw) {\n");
          std::vector<int> cases = {0, 1, 2, 3};
          for (int s = 0; s < 4; ++s) std::swap(cases[s], cases[s + rng_.Below(4 - s)]);
          const int shown = 1 + rng_.Below(3);
          for (int s = 0; s < shown; ++s) {
            t.Same(in + "  case " + Num(cases[s]) + ":\n");
            Block(t, depth + 2, false, 1 + rng_.Below(2));
            if (rng_.Chance(60)) t.Same(in + "    break;\n");
          }
          if (rng_.Chance(60)) {
            t.Same(in + "  default:\n");
            Block(t, depth + 2, false, 1);
          }
          t.Same(in + "}\n");
          break;
        }
        case 8: {
          // A goto over statements.
          const std::string label = "L" + Num(labels_++);
          auto c = Condition();
          t.Both(in + "if (" + c.first + ") { goto " + label + "; }\n", in + "if (" + c.second + ") { goto " + label + "; }\n");
          Block(t, depth + 1, loop, 1 + rng_.Below(2));
          t.Both(in + "label " + label + ":\n", in + label + ": ;\n");
          break;
        }
        case 9: {
          // A loop made of a label and a goto back to it.
          const std::string label = "L" + Num(labels_++);
          const std::string k = "k" + Num(counters_++);
          declared_.push_back(k);
          t.Same(in + k + " = 0;\n");
          t.Both(in + "label " + label + ":\n", in + label + ": ;\n");
          Block(t, depth + 1, false, 1 + rng_.Below(2));
          t.Same(in + k + " ++;\n" + in + "if (" + k + " < " + Num(1 + rng_.Below(4)) + ") { goto " + label + "; }\n");
          break;
        }
        case 10:
          if (loop) {
            auto c = Condition(1);
            const std::string jump = rng_.Chance(50) ? "break" : "continue";
            t.Both(in + "if (" + c.first + ") { " + jump + "; }\n", in + "if (" + c.second + ") { " + jump + "; }\n");
          } else {
            Assign(t, in);
          }
          break;
        default: Put(t, in, Var() + " ^ " + Var()); break;
      }
    }
  }

  void LoopBody(Twin& t, int depth) {
    Block(t, depth, true, 1 + rng_.Below(3));
  }

  void Statements(Twin& t, const std::string& name) {
    Twin body;
    counters_ = 0;
    labels_ = 0;
    declared_.clear();
    Block(body, 0, false, 4 + rng_.Below(5));
    t.Both("function " + name + "() {\n", "static void " + name + "(void) {\n");
    for (int v = 0; v < kVars; ++v) {
      const std::string init = Num(static_cast<long long>(rng_.Next() % 1000));
      t.Both("  uint32 v" + Num(v) + " = " + init + ";\n", "  u32 v" + Num(v) + " = " + init + ";\n");
    }
    t.Both("  uint32 o;\n  uint32 sw;\n", "  u32 o;\n  u32 sw;\n");
    for (const std::string& k : declared_) t.Both("  int32 " + k + ";\n", "  int " + k + ";\n");
    t.z += body.z;
    t.c += body.c;
    for (int v = 0; v < kVars; ++v) Put(t, "  ", "v" + Num(v));
    t.Same("}\n");
  }

  // --- Declarations met again: in a loop's body, or after a label a goto
  // returns to. Each is read, then changed, so a declaration that does not
  // set its data again shows on the next pass.
  void Declaration(Twin& t, const std::string& in, int index) {
    const std::string n = "d" + Num(index);
    const int count = 1 + rng_.Below(4);
    const bool sized = rng_.Chance(40);
    const std::string size = sized ? Num(count + rng_.Below(2)) : "";
    const int kind = rng_.Below(4);
    // Sized arrays get as many values as their size: the language leaves
    // the rest of a local's bytes as they were.
    const int values = sized ? std::stoi(size) : count;
    std::string list;
    auto next = [&](const std::string& v) { list += (list.empty() ? "" : ", ") + v; };
    const std::string pick = Num(rng_.Below(count));
    switch (kind) {
      case 0: {
        for (int i = 0; i < values; ++i) next(Num(static_cast<int>(rng_.Next() % 2001) - 1000));
        t.Both(in + "int32 [" + size + "] " + n + " = {" + list + "};\n", in + "int " + n + "[" + size + "] = {" + list + "};\n");
        Put(t, in, n + "[" + pick + "]");
        t.Same(in + n + "[" + pick + "] = " + n + "[" + pick + "] + 7;\n");
        break;
      }
      case 1: {
        for (int i = 0; i < 2 * values; ++i) next(Num(rng_.Below(500)));
        t.Both(in + "P [" + size + "] " + n + " = {" + list + "};\n", in + "struct P " + n + "[" + size + "] = {" + list + "};\n");
        Put(t, in, n + "[" + pick + "].y");
        t.Same(in + n + "[" + pick + "].y = " + n + "[" + pick + "].x + 3;\n");
        break;
      }
      case 2: {
        for (int i = 0; i < values; ++i) next(Num(rng_.Below(50)) + (rng_.Chance(50) ? ".5" : ".25"));
        t.Both(in + "float64 [" + size + "] " + n + " = {" + list + "};\n",
               in + "double " + n + "[" + size + "] = {" + list + "};\n");
        t.Both(in + "fi = " + n + "[" + pick + "] * 4;\n", in + "fi = (int)(" + n + "[" + pick + "] * 4);\n");
        Put(t, in, "fi");
        t.Same(in + n + "[" + pick + "] += 1.25;\n");
        break;
      }
      default: {
        Literal l = DrawLiteral(rng_);
        const std::string csize = sized ? Num(l.length + 1 + rng_.Below(2)) : "";
        t.Both(in + "int8 [" + csize + "] " + n + " = " + l.z + ";\n", in + "signed char " + n + "[" + csize + "] = " + l.c + ";\n");
        t.Both(in + "o = bsum(& " + n + "); put(o);\n", in + "o = bsum(" + n + "); put(o);\n");
        t.Same(in + n + "[0] = 65;\n");
        break;
      }
    }
  }

  void Declarations(Twin& t, const std::string& name) {
    t.Both("function " + name + "() {\n  uint32 o;\n  int32 fi;\n  int32 i;\n  int32 n = 0;\n",
           "static void " + name + "(void) {\n  u32 o;\n  int fi;\n  int i;\n  int n = 0;\n");
    int index = 0;
    if (rng_.Chance(60)) {
      const std::string passes = Num(2 + rng_.Below(3));
      t.Same("  for (i = 0; i < " + passes + "; i ++) {\n");
      const int decls = 1 + rng_.Below(4);
      for (int d = 0; d < decls; ++d) Declaration(t, "    ", index++);
      t.Same("  }\n");
    } else {
      t.Both("  label again:\n", "  again: ;\n");
      const int decls = 1 + rng_.Below(3);
      for (int d = 0; d < decls; ++d) Declaration(t, "  ", index++);
      t.Same("  n ++;\n  if (n < " + Num(2 + rng_.Below(3)) + ") { goto again; }\n");
    }
    t.Same("}\n");
  }

  // --- Literals in every place one stands.
  void Literals(Twin& t, const std::string& name) {
    const std::string g = name + "g";
    Literal gl = DrawLiteral(rng_);
    t.Both("int8 [] " + g + " = " + gl.z + ";\n", "static signed char " + g + "[] = " + gl.c + ";\n");
    Literal r1 = DrawLiteral(rng_), r2 = DrawLiteral(rng_);
    t.Both("function " + name + "r(int32 c) => addr {\n  if (c > 0) { return " + r1.z + "; }\n  return " + r2.z + ";\n}\n",
           "static const void* " + name + "r(int c) {\n  if (c > 0) { return " + r1.c + "; }\n  return " + r2.c + ";\n}\n");
    const std::string choice = Num(rng_.Below(3) - 1);
    t.Both("function " + name + "() {\n  uint32 o;\n  int32 c = " + choice + ";\n  addr<int8> p;\n  int8 ch;\n",
           "static void " + name + "(void) {\n  u32 o;\n  int c = " + choice + ";\n  const signed char* p;\n  signed char ch;\n");
    t.Both("  o = bsum(& " + g + "); put(o);\n", "  o = bsum(" + g + "); put(o);\n");
    const int count = 3 + rng_.Below(5);
    for (int i = 0; i < count; ++i) {
      MaybeComment(rng_, t, "  ");
      Literal l = DrawLiteral(rng_);
      const std::string s = "s" + Num(i);
      switch (rng_.Below(7)) {
        case 0:
          t.Both("  int8 [] " + s + " = " + l.z + ";\n", "  signed char " + s + "[] = " + l.c + ";\n");
          t.Both("  o = bsum(& " + s + "); put(o);\n", "  o = bsum(" + s + "); put(o);\n");
          break;
        case 1: {
          const std::string size = Num(l.length + 1 + rng_.Below(3));
          t.Both("  int8 [" + size + "] " + s + " = " + l.z + ";\n", "  signed char " + s + "[" + size + "] = " + l.c + ";\n");
          t.Both("  o = bsum(& " + s + "); put(o);\n", "  o = bsum(" + s + "); put(o);\n");
          break;
        }
        case 2: {
          // An array assigned a literal takes its characters and the zero.
          Literal first = DrawLiteral(rng_);
          const std::string size = Num(std::max(l.length, first.length) + 1);
          t.Both("  int8 [" + size + "] " + s + " = " + first.z + ";\n", "  signed char " + s + "[" + size + "] = " + first.c + ";\n");
          t.Both("  " + s + " = " + l.z + ";\n", "  copy(" + s + ", " + l.c + ");\n");
          t.Both("  o = bsum(& " + s + "); put(o);\n", "  o = bsum(" + s + "); put(o);\n");
          break;
        }
        case 3:
          t.Both("  p = " + l.z + ";\n", "  p = (const signed char*)" + l.c + ";\n");
          t.Same("  o = bsum(p); put(o);\n");
          break;
        case 4:
          t.Both("  o = bsum(" + l.z + "); put(o);\n", "  o = bsum((const signed char*)" + l.c + "); put(o);\n");
          break;
        case 5: {
          Literal other = DrawLiteral(rng_);
          t.Both("  p = ? (c > 0) " + l.z + " : " + other.z + ";\n",
                 "  p = (const signed char*)((c > 0) ? " + l.c + " : " + other.c + ");\n");
          t.Same("  o = bsum(p); put(o);\n");
          break;
        }
        default: {
          auto ch = DrawChar(rng_);
          t.Both("  ch = " + ch.first + ";\n  o = ch; put(o);\n", "  ch = " + ch.second + ";\n  o = (u32)(int)ch; put(o);\n");
          break;
        }
      }
    }
    t.Both("  p = " + name + "r(c);\n  o = bsum(p); put(o);\n", "  p = " + name + "r(c);\n  o = bsum(p); put(o);\n");
    t.Same("}\n");
  }

  // --- Calls through function-type variables of each convention.
  void FunctionTypes(Twin& t, const std::string& name) {
    static const char* const kZConv[] = {"stdcall ", "cdecl ", ""};
    static const char* const kCConv[] = {"__stdcall ", "__cdecl ", "__fastcall "};
    static const char* const kType[] = {"FS", "FC", "FD"};
    // Three functions, one of each convention.
    for (int k = 0; k < 3; ++k) {
      const std::string f = name + "f" + Num(k), a = Num(1 + rng_.Below(9)), b = Num(rng_.Below(100));
      const std::string body = "{ return (a * " + a + " + b + " + b + "); }\n";
      t.Both(std::string("function ") + kZConv[k] + f + "(int32 a, int32 b) => int32 " + body,
             std::string("static int ") + kCConv[k] + f + "(int a, int b) " + body);
    }
    t.Both("function " + name + "() {\n  uint32 o;\n  int32 i;\n  uint32 h = 0;\n  uint32 before = probe();\n",
           "static void " + name + "(void) {\n  u32 o;\n  int i;\n  u32 h = 0;\n  u32 before = probe();\n");
    std::vector<int> vars;
    const int count = 1 + rng_.Below(3);
    for (int v = 0; v < count; ++v) {
      const int k = rng_.Below(3);
      vars.push_back(k);
      const std::string var = "fv" + Num(v), f = name + "f" + Num(k);
      t.Same(std::string("  ") + kType[k] + " " + var + " = " + f + ";\n");
    }
    // Enough calls that two leftover words a call would overrun the stack.
    const std::string passes = Num(rng_.Chance(20) ? 40000 : 50 + rng_.Below(50));
    t.Same("  for (i = 0; i < " + passes + "; i ++) {\n");
    for (size_t v = 0; v < vars.size(); ++v) {
      const std::string var = "fv" + Num(static_cast<long long>(v));
      t.Same("    h = h * 3 + " + var + "(i, " + Num(rng_.Below(20)) + ");\n");
    }
    t.Same("  }\n");
    Put(t, "  ", "h");
    Put(t, "  ", "probe() - before");
    t.Same("}\n");
  }

  // --- Arrays of every element type with full, short and empty initial data
  // (braces or a string), with and without a size, of one or two
  // dimensions, met again in a loop, after a label a goto returns to, and
  // in a recursion (each call's frame lies where the last one's did). Every
  // element is read, then changed: a pass or a call that does not set the
  // whole array again shows on the next.
  struct Element {
    const char* z;
    const char* c;
    int kind;  // 0 signed integer, 1 unsigned integer, 2 floating, 3 structure P
    long long low, high;
  };
  static const Element& DrawElement(Rng& rng) {
    static const Element kElements[] = {
        {"int8", "signed char", 0, -100, 100},        {"uint8", "unsigned char", 1, 0, 250},
        {"int16", "short", 0, -30000, 30000},          {"uint16", "unsigned short", 1, 0, 60000},
        {"int32", "int", 0, -1000000, 1000000},        {"uint32", "u32", 1, 0, 3000000000LL},
        {"float32", "float", 2, 0, 0},                 {"float64", "double", 2, 0, 0},
        {"P", "struct P", 3, -500, 500},
    };
    return kElements[rng.Below(static_cast<int>(sizeof kElements / sizeof kElements[0]))];
  }

  void ArrayDeclaration(Twin& t, const std::string& in, int index) {
    const std::string n = "r" + Num(index);
    const Element& e = DrawElement(rng_);
    const bool integer = e.kind < 2;
    const int form = integer ? rng_.Below(3) : rng_.Below(2) * 2;  // 0 braces, 1 a string, 2 empty
    bool sized = form == 2 || rng_.Chance(70);
    const bool twoDims = sized && rng_.Chance(25);
    // The values, as the language writes them and as C does (numbers in a
    // flat list, which C spreads over rows and members as the language does).
    std::string zData, cData;
    std::vector<std::string> stringValues;  // a string's values with its ending zero
    int elements = 0;  // elements the data fill
    if (form == 1) {
      Literal l = DrawLiteral(rng_);
      zData = l.z;
      // The literal's bytes, from its C form's octal escapes.
      std::string list;
      for (size_t k = 0; k + 3 < l.c.size(); k += 4) {
        stringValues.push_back(Num(std::stoi(l.c.substr(k + 2, 3), nullptr, 8)));
        list += stringValues.back() + ", ";
      }
      stringValues.push_back("0");
      list += "0";
      elements = static_cast<int>(l.length) + 1;
      const bool charArray = (e.z == std::string("int8") || e.z == std::string("uint8")) && !twoDims;
      cData = charArray && rng_.Chance(50) ? l.c : "{" + list + "}";
    } else if (form == 0) {
      const int values = (sized ? rng_.Below(6) : 1 + rng_.Below(5)) * (e.kind == 3 && !sized ? 2 : 1);
      std::string list;
      for (int k = 0; k < values; ++k) {
        std::string v;
        if (e.kind == 2)
          v = Num(rng_.Below(50)) + (rng_.Chance(50) ? ".5" : ".25");
        else
          v = Num(e.low + static_cast<long long>(rng_.Next() % static_cast<uint64_t>(e.high - e.low + 1)));
        list += (list.empty() ? "" : ", ") + v;
      }
      zData = "{" + list + "}";
      cData = values ? "{" + list + "}" : "{0}";
      elements = e.kind == 3 ? (values + 1) / 2 : values;
      if (values == 0) sized = true;
    } else {
      zData = "{}";
      cData = "{0}";
    }
    int rows = 1, cols = elements;
    if (sized) cols = std::max(elements + rng_.Below(4), 1);
    // A string longer than its array: as many of its values as the array
    // holds, one per element whatever the element's size (C is given them
    // as a list, cut where the array ends).
    if (form == 1 && sized && !twoDims && rng_.Chance(35)) {
      cols = std::max(elements - 1 - rng_.Below(3), 1);
      std::string list;
      for (int k = 0; k < cols; ++k) list += (k ? ", " : "") + stringValues[static_cast<size_t>(k)];
      cData = "{" + list + "}";
    }
    if (twoDims) {
      rows = 2 + rng_.Below(2);
      cols = std::max((elements + rows - 1) / rows + rng_.Below(3), 1);
    }
    const std::string zDims = twoDims ? "[" + Num(rows) + "][" + Num(cols) + "]" : sized ? "[" + Num(cols) + "]" : "[]";
    const std::string cDims = twoDims ? "[" + Num(rows) + "][" + Num(cols) + "]" : sized ? "[" + Num(cols) + "]" : "[]";
    t.Both(in + e.z + " " + zDims + " " + n + " = " + zData + ";\n", in + e.c + " " + n + cDims + " = " + cData + ";\n");
    // Read every element, then change it.
    std::string at = n + "[j]";
    std::string loops = in + "for (j = 0; j < " + Num(twoDims ? rows : cols) + "; j ++) {\n";
    std::string close = in + "}\n";
    std::string inner = in + "  ";
    if (twoDims) {
      at = n + "[j][q]";
      loops += inner + "for (q = 0; q < " + Num(cols) + "; q ++) {\n";
      close = inner + "}\n" + close;
      inner += "  ";
    }
    t.Same(loops);
    switch (e.kind) {
      case 0: t.Same(inner + "x = " + at + "; h = h * 31 + x;\n" + inner + at + " = j + 7;\n"); break;
      case 1: t.Same(inner + "xu = " + at + "; h = h * 31 + xu;\n" + inner + at + " = j + 9;\n"); break;
      case 2:
        t.Both(inner + "fi = " + at + " * 4; h = h * 31 + fi;\n", inner + "fi = (int)(" + at + " * 4); h = h * 31 + fi;\n");
        t.Same(inner + at + " += 1.25;\n");
        break;
      default:
        t.Same(inner + "x = " + at + ".x; h = h * 31 + x;\n" + inner + "x = " + at + ".y; h = h * 31 + x;\n");
        t.Same(inner + at + ".x = j + 3;\n" + inner + at + ".y = j + 5;\n");
        break;
    }
    t.Same(close);
    Put(t, in, "h");
  }

  void Arrays(Twin& t, const std::string& name) {
    static const char* const kZLocals =
        "  uint32 o;\n  uint32 h = 0;\n  int32 x;\n  uint32 xu;\n  int32 fi;\n  int32 i;\n  int32 j;\n  int32 q;\n  int32 n = 0;\n";
    static const char* const kCLocals =
        "  u32 o;\n  u32 h = 0;\n  int x;\n  u32 xu;\n  int fi;\n  int i;\n  int j;\n  int q;\n  int n = 0;\n";
    int index = 0;
    const int where = rng_.Below(3);
    if (where == 2) {
      // A recursion: each call declares the arrays again, in a frame where
      // the previous call's frame was.
      const std::string r = name + "rec";
      t.Both("function " + r + "(int32 depth) {\n" + kZLocals, "static void " + r + "(int depth) {\n" + kCLocals);
      const int decls = 1 + rng_.Below(3);
      for (int d = 0; d < decls; ++d) ArrayDeclaration(t, "  ", index++);
      t.Same("  if (depth > 0) { " + r + "(depth - 1); }\n}\n");
      t.Both("function " + name + "() {\n", "static void " + name + "(void) {\n");
      const int calls = 2 + rng_.Below(2);
      for (int c = 0; c < calls; ++c) t.Same("  " + r + "(" + Num(rng_.Below(3)) + ");\n");
      t.Same("}\n");
      return;
    }
    t.Both("function " + name + "() {\n" + kZLocals, "static void " + name + "(void) {\n" + kCLocals);
    if (where == 0) {
      t.Same("  for (i = 0; i < " + Num(2 + rng_.Below(3)) + "; i ++) {\n");
      const int decls = 1 + rng_.Below(4);
      for (int d = 0; d < decls; ++d) ArrayDeclaration(t, "    ", index++);
      t.Same("  }\n");
    } else {
      t.Both("  label again:\n", "  again: ;\n");
      const int decls = 1 + rng_.Below(3);
      for (int d = 0; d < decls; ++d) ArrayDeclaration(t, "  ", index++);
      t.Same("  n ++;\n  if (n < " + Num(2 + rng_.Below(3)) + ") { goto again; }\n");
    }
    t.Same("}\n");
  }

  // --- Function values in every form and place. Six function types: FS
  // (stdcall), FC (cdecl), FD (the language's own convention), FE (FD's
  // shape under another name: the two fit each other), F1 (one parameter)
  // and FU (a uint32 result). A value is a function's name, an overloaded
  // name, a variable, a member, an array element, a choice between two
  // values, or a call's result; it is assigned, declared, stored in a
  // member or an element, passed, returned, received from a call of two
  // results, or exchanged. Each value set is then called, in a loop over
  // the choice's condition. With `anyFit` one statement draws its values
  // from every type, and C (incompatible pointer types are errors there)
  // says whether it fits.
  static constexpr int kFnTypes = 6;
  static int FnGroup(int t) { return t == 3 ? 2 : t; }
  static const char* FnType(int t) {
    static const char* const kNames[] = {"FS", "FC", "FD", "FE", "F1", "FU"};
    return kNames[t];
  }
  // The member of FH holding type t, or nullptr.
  static const char* FnMember(int t) {
    static const char* const kMembers[] = {"s", "c", "d", nullptr, "one", nullptr};
    return kMembers[t];
  }
  static int FnMemberType(int t) { return t == 3 ? 2 : t; }

  // A type whose values fit type t (any type, when `any`).
  int FnFitting(int t, bool any) {
    if (any) return rng_.Below(kFnTypes);
    if (FnGroup(t) == 2) return rng_.Chance(50) ? 2 : 3;
    return t;
  }

  // A value for type t. `local`: the function's variables may stand in it
  // (not in a function of its own). Returns {language, C}.
  std::pair<std::string, std::string> FnValue(const std::string& b, int t, int depth, bool local, bool any) {
    for (;;) {
      const int form = rng_.Below(depth >= 2 ? 5 : 7);
      const int u = FnFitting(t, any);
      switch (form) {
        case 0: {
          const std::string f = b + "f" + Num(u);
          return {f, f};
        }
        case 1: {
          // The overloaded name: its two overloads have FD's and F1's shapes;
          // C names the one of the target's shape.
          if (!any && FnGroup(t) != 2 && t != 4) continue;
          return {b + "o", b + (t == 4 ? "o1" : "o2")};
        }
        case 2: {
          if (!local) continue;
          return {"v" + Num(u), "v" + Num(u)};
        }
        case 3: {
          if (!local) continue;
          if (!FnMember(u)) continue;
          const std::string m = std::string("st.") + FnMember(u);
          return {m, m};
        }
        case 4: {
          if (!local) continue;
          const std::string e = "a" + Num(u) + "[" + Num(rng_.Below(2)) + "]";
          return {e, e};
        }
        case 5: {
          // A choice: C checks each arm against the type it goes to.
          auto x = FnValue(b, t, depth + 1, local, any), y = FnValue(b, t, depth + 1, local, any);
          const std::string cond = "c > " + Num(rng_.Below(3));
          std::string z = "? (" + cond + ") " + x.first + " : " + y.first;
          if (depth > 0 || rng_.Chance(30)) z = "(" + z + ")";
          return {z, std::string("((") + cond + ") ? (" + FnType(t) + "){" + x.second + "} : (" + FnType(t) + "){" +
                         y.second + "})"};
        }
        default: {
          if (!local) continue;
          const std::string f = b + "p" + Num(u) + "(c)";
          return {f, f};
        }
      }
    }
  }

  // A call of the value `x` of type t, added to h.
  std::string FnCall(int t, const std::string& x) {
    return "h = h * 3 + " + x + (t == 4 ? "(i)" : "(i, " + Num(rng_.Below(20)) + ")") + ";";
  }

  // A place of type t that can be assigned and exchanged.
  std::string FnPlace(int t) {
    switch (rng_.Below(3)) {
      case 0: return "a" + Num(t) + "[" + Num(rng_.Below(2)) + "]";
      case 1:
        if (FnMember(t)) return std::string("st.") + FnMember(t);
        return "v" + Num(t);
      default: return "v" + Num(t);
    }
  }

  void FunctionValues(Twin& t, const std::string& name, int unfitting = -1) {
    static const char* const kZConv[] = {"stdcall ", "cdecl ", "", "", "", ""};
    static const char* const kCConv[] = {"__stdcall ", "__cdecl ", "__fastcall ", "__fastcall ", "__fastcall ",
                                         "__fastcall "};
    const std::string b = name;
    // One function of each type, and an overloaded name.
    for (int k = 0; k < kFnTypes; ++k) {
      const std::string f = b + "f" + Num(k), m = Num(1 + rng_.Below(9)), n = Num(rng_.Below(100));
      const std::string zr = k == 5 ? "uint32" : "int32", cr = k == 5 ? "u32" : "int";
      if (k == 4) {
        t.Both(std::string("function ") + f + "(int32 a) => int32 { return (a * " + m + " + " + n + "); }\n",
               std::string("static int __fastcall ") + f + "(int a) { return (a * " + m + " + " + n + "); }\n");
      } else {
        t.Both(std::string("function ") + kZConv[k] + f + "(int32 a, int32 b) => " + zr + " { " + zr + " r = a * " + m +
                   " + b + " + n + "; return r; }\n",
               std::string("static ") + cr + " " + kCConv[k] + f + "(int a, int b) { " + cr + " r = a * " + m + " + b + " +
                   n + "; return r; }\n");
      }
    }
    const std::string m2 = Num(2 + rng_.Below(7)), m1 = Num(2 + rng_.Below(7));
    t.Both("function " + b + "o(int32 a, int32 b) => int32 { return (a * " + m2 + " + b); }\n" + "function " + b +
               "o(int32 a) => int32 { return (a * " + m1 + " + 1); }\n",
           "static int __fastcall " + b + "o2(int a, int b) { return (a * " + m2 + " + b); }\n" +
               "static int __fastcall " + b + "o1(int a) { return (a * " + m1 + " + 1); }\n");
    // Functions that take a value of each type, and that return one.
    for (int k = 0; k < kFnTypes; ++k) {
      const std::string call = k == 4 ? "f(x)" : "f(x, 3)";
      t.Both("function " + b + "a" + Num(k) + "(" + FnType(k) + " f, int32 x) => uint32 { uint32 r = " + call +
                 "; return r; }\n",
             "static u32 " + b + "a" + Num(k) + "(" + FnType(k) + " f, int x) { u32 r = " + call + "; return r; }\n");
      auto v = FnValue(b, k, 0, false, false);
      t.Both("function " + b + "p" + Num(k) + "(int32 c) => " + FnType(k) + " { return " + v.first + "; }\n",
             std::string("static ") + FnType(k) + " " + b + "p" + Num(k) + "(int c) { return " + v.second + "; }\n");
    }
    Twin body;
    const int count = 2 + rng_.Below(4);
    if (unfitting >= count) unfitting = count - 1;
    for (int s = 0; s < count; ++s) {
      const bool any = s == unfitting;
      const int ty = rng_.Below(kFnTypes);
      std::vector<std::pair<int, std::string>> uses;  // the values to call afterwards
      Twin st;
      const std::string in = "    ";
      switch (rng_.Below(8)) {
        case 0: {
          auto v = FnValue(b, ty, 0, true, any);
          st.Both(in + "v" + Num(ty) + " = " + v.first + ";\n", in + "v" + Num(ty) + " = " + v.second + ";\n");
          uses.push_back({ty, "v" + Num(ty)});
          break;
        }
        case 1: {
          auto v = FnValue(b, ty, 0, true, any);
          const std::string d = "d" + Num(s);
          st.Both(in + FnType(ty) + " " + d + " = " + v.first + ";\n", in + FnType(ty) + " " + d + " = " + v.second + ";\n");
          uses.push_back({ty, d});
          break;
        }
        case 2:
        case 3: {
          const int mt = FnMember(ty) && rng_.Chance(50) ? FnMemberType(ty) : ty;
          const std::string place =
              mt == ty && FnMember(ty) ? std::string("st.") + FnMember(ty) : "a" + Num(ty) + "[" + Num(rng_.Below(2)) + "]";
          auto v = FnValue(b, ty, 0, true, any);
          st.Both(in + place + " = " + v.first + ";\n", in + place + " = " + v.second + ";\n");
          uses.push_back({ty, place});
          break;
        }
        case 4: {
          auto v = FnValue(b, ty, 0, true, any);
          st.Both(in + "h = h * 3 + " + b + "a" + Num(ty) + "(" + v.first + ", c);\n",
                  in + "h = h * 3 + " + b + "a" + Num(ty) + "(" + v.second + ", c);\n");
          break;
        }
        case 5: {
          // Returned from a function of its own.
          const std::string r = b + "r" + Num(s);
          auto v = FnValue(b, ty, 0, false, any);
          t.Both("function " + r + "(int32 c) => " + FnType(ty) + " { return " + v.first + "; }\n",
                 std::string("static ") + FnType(ty) + " " + r + "(int c) { return " + v.second + "; }\n");
          st.Same(in + "v" + Num(ty) + " = " + r + "(c);\n");
          uses.push_back({ty, "v" + Num(ty)});
          break;
        }
        case 6: {
          // Two results, each received in a variable of a type that fits.
          const int t2 = rng_.Below(kFnTypes);
          const std::string r = b + "m" + Num(s);
          auto v1 = FnValue(b, ty, 0, false, any && rng_.Chance(50));
          auto v2 = FnValue(b, t2, 0, false, false);
          const int r1 = FnFitting(ty, any), r2 = FnFitting(t2, false);
          t.Both("function " + r + "(int32 c) => (" + FnType(ty) + ", " + FnType(t2) + ") { return (" + v1.first + ", " +
                     v2.first + "); }\n",
                 std::string("static void ") + r + "(int c, " + FnType(ty) + "* r1, " + FnType(t2) + "* r2) { *r1 = " +
                     v1.second + "; *r2 = " + v2.second + "; }\n");
          if (r1 == r2) {
            // One variable receives the first result; the second goes to a
            // temporary (which of two receivers of one variable is written
            // last is left open).
            st.Both(in + r + "(c) => v" + Num(r1) + ";\n",
                    in + "{ " + FnType(t2) + " u_; " + r + "(c, &v" + Num(r1) + ", &u_); }\n");
            uses.push_back({r1, "v" + Num(r1)});
            break;
          }
          st.Both(in + r + "(c) => (v" + Num(r1) + ", v" + Num(r2) + ");\n",
                  in + r + "(c, &v" + Num(r1) + ", &v" + Num(r2) + ");\n");
          uses.push_back({r1, "v" + Num(r1)});
          uses.push_back({r2, "v" + Num(r2)});
          break;
        }
        default: {
          // An exchange of two places whose types fit.
          const int t2 = FnFitting(ty, any);
          const std::string x = FnPlace(ty), y = FnPlace(t2);
          if (x == y) {
            st.Same(in + "h = h + 1;\n");
            break;
          }
          st.Both(in + x + " <=> " + y + ";\n",
                  in + "{ " + FnType(ty) + " x_ = " + x + "; " + x + " = " + y + "; " + y + " = x_; }\n");
          uses.push_back({ty, x});
          uses.push_back({t2, y});
          break;
        }
      }
      body.Same("  for (c = 0; c < 3; c ++) {\n");
      body.z += st.z;
      body.c += st.c;
      body.Same("    for (i = 0; i < " + Num(20 + rng_.Below(40)) + "; i ++) {\n");
      for (const auto& u : uses) body.Same("      " + FnCall(u.first, u.second) + "\n");
      body.Same("    }\n  }\n");
    }
    t.Both("function " + b + "() {\n  uint32 o;\n  int32 i;\n  int32 c = 0;\n  uint32 h = 0;\n  uint32 before = probe();\n  FH st;\n",
           "static void " + b + "(void) {\n  u32 o;\n  int i;\n  int c = 0;\n  u32 h = 0;\n  u32 before = probe();\n  struct FH st;\n");
    for (int k = 0; k < kFnTypes; ++k) {
      t.Both(std::string("  ") + FnType(k) + " v" + Num(k) + " = " + b + "f" + Num(k) + ";\n",
             std::string("  ") + FnType(k) + " v" + Num(k) + " = " + b + "f" + Num(k) + ";\n");
      t.Both(std::string("  ") + FnType(k) + " [2] a" + Num(k) + ";\n", std::string("  ") + FnType(k) + " a" + Num(k) + "[2];\n");
      t.Same("  a" + Num(k) + "[0] = " + b + "f" + Num(k) + ";\n  a" + Num(k) + "[1] = " + b + "f" + Num(k) + ";\n");
    }
    t.Same("  st.s = " + b + "f0;\n  st.c = " + b + "f1;\n  st.d = " + b + "f2;\n  st.one = " + b + "f4;\n");
    t.z += body.z;
    t.c += body.c;
    Put(t, "  ", "h");
    Put(t, "  ", "probe() - before");
    t.Same("}\n");
  }

  Rng rng_;
  std::vector<Twin> blocks_;
  int counters_ = 0;
  int labels_ = 0;
  std::vector<std::string> declared_;
};

std::vector<uint64_t> Seeds() { return DifferentialSeeds({1, 2, 3, 4, 5, 6}); }

class StatementDifferential : public ParseTest {
 protected:
  std::string Tool(const std::u16string& program, std::vector<std::u16string> args, int& rc) {
    std::string out;
    rc = port::RunProcess(program, args.data(), static_cast<int>(args.size()), out);
    return out;
  }

  bool ImportLibrary() {
    const std::string def = dir_ + "/k32.def", lib = dir_ + "/k32.lib";
    if (std::filesystem::exists(lib)) return true;
    WriteText(def, "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetStdHandle@4\nWriteFile@20\n");
    int rc = 0;
    std::string out = Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", port::FromUtf8(def), u"-l", port::FromUtf8(lib)}, rc);
    EXPECT_EQ(0, rc) << out;
    return rc == 0;
  }

  bool Link(const std::string& obj, const std::string& exe, bool entry) {
    std::vector<std::u16string> args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                        port::FromUtf8("/OUT:" + exe), port::FromUtf8(obj), port::FromUtf8(dir_ + "/k32.lib")};
    if (entry) args.push_back(u"/ENTRY:start");
    int rc = 0;
    std::string out = Tool(u"/usr/bin/lld-link", args, rc);
    EXPECT_EQ(0, rc) << out;
    return rc == 0;
  }

  // The code of the first message that fails the compile (0: none).
  int FirstFailure() {
    for (CLinkNode* n = g_zmlErrors.GetFirst(); n; n = n->next) {
      auto* e = static_cast<CErrorEntry*>(n->item);
      if (FailsZmlCompile(e->code)) return e->code;
    }
    return 0;
  }

  // The language program's output; false after a failure (reported).
  bool RunLanguage(const std::string& source, zt::PeRunResult& r) {
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    g_zmlErrors.Reset();
    const bool parsed = Parse(source);
    EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << source;
    if (!parsed || !Clean()) return false;
    const bool generated = zmount_interface_Generate(mount_);
    EXPECT_TRUE(generated) << source;
    const std::string obj = dir_ + "/prog.obj", exe = dir_ + "/prog.exe";
    if (!generated || !zmount_interface_OutPut(mount_, obj.c_str())) return false;
    if (!Link(obj, exe, false)) return false;
    zt::PeRunner runner;
    r = runner.RunFile(exe);
    return true;
  }

  // Compiles the C twin; `refused` (when given) is set when C refuses a
  // conversion between incompatible function pointer types, which is then
  // not a failure of the check.
  bool RunC(const std::string& source, zt::PeRunResult& r, bool* refused = nullptr) {
    const std::string c = dir_ + "/twin.c", obj = dir_ + "/twin.o", exe = dir_ + "/twin.exe";
    WriteText(c, source);
    int rc = 0;
    std::vector<std::u16string> args = {u"-c", u"-O1", u"-ffreestanding", u"-fno-builtin", u"-fno-asynchronous-unwind-tables",
                                        u"-fno-stack-protector", u"-o", port::FromUtf8(obj), port::FromUtf8(c)};
    args.push_back(refused ? u"-Werror=incompatible-pointer-types" : u"-w");
    std::string out = Tool(u"/usr/bin/i686-w64-mingw32-gcc", args, rc);
    if (refused) *refused = rc != 0 && out.find("incompatible-pointer-types") != std::string::npos;
    if (refused && *refused) return false;
    EXPECT_EQ(0, rc) << out << "\n" << source;
    if (rc != 0 || !Link(obj, exe, true)) return false;
    zt::PeRunner runner;
    r = runner.RunFile(exe);
    return true;
  }
};

// ZT_DIFF_KEEP=folder keeps each seed's program and C twin there (to run
// another build of the compiler on the same draw).
void Keep(const std::string& what, uint64_t seed, const Twin& t) {
  const char* keep = std::getenv("ZT_DIFF_KEEP");
  if (!keep) return;
  WriteText(std::string(keep) + "/" + what + "-" + std::to_string(seed) + ".zmp", t.z);
  WriteText(std::string(keep) + "/" + what + "-" + std::to_string(seed) + ".c", t.c);
}

TEST_F(StatementDifferential, GeneratedStatementsDoWhatTheirCTwinsDo) {
  if (!std::filesystem::exists("/usr/bin/i686-w64-mingw32-gcc")) GTEST_SKIP() << "the mingw C compiler is not installed";
  ASSERT_TRUE(ImportLibrary());
  size_t words = 0;
  for (uint64_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator generator(seed);
    Twin t = generator.Make();
    Keep("statements", seed, t);
    zt::PeRunResult mine, twin;
    if (!RunC(t.c, twin)) continue;
    ASSERT_TRUE(twin.ok) << "the C twin did not run: " << twin.error << "\n" << t.c;
    if (!RunLanguage(t.z, mine)) continue;
    EXPECT_TRUE(mine.ok) << mine.error << "\n" << t.z;
    if (mine.output != twin.output) {
      // The first word that differs, for the report.
      size_t at = 0;
      while (at + 4 <= mine.output.size() && at + 4 <= twin.output.size() &&
             std::memcmp(mine.output.data() + at, twin.output.data() + at, 4) == 0)
        at += 4;
      // The block it belongs to: the last mark before it.
      long long block = -1;
      for (size_t w = 0; w + 4 <= at + 4 && w + 4 <= twin.output.size(); w += 4) {
        uint32_t word;
        std::memcpy(&word, twin.output.data() + w, 4);
        if ((word & 0xFFFF0000u) == static_cast<uint32_t>(Generator::kMark)) block = word & 0xFFFF;
      }
      std::string where = "the whole program";
      const Twin* shown = &t;
      if (block >= 0 && static_cast<size_t>(block) < generator.Blocks().size()) {
        where = "block b" + std::to_string(block);
        shown = &generator.Blocks()[static_cast<size_t>(block)];
      }
      ADD_FAILURE() << "the program wrote " << mine.output.size() / 4 << " words, its C twin " << twin.output.size() / 4
                    << "; the first difference is word " << at / 4 << ", in " << where << "\n--- program (GBK)\n"
                    << shown->z << "\n--- C twin\n" << shown->c;
    }
    words += twin.output.size() / 4;
  }
  EXPECT_GT(words, 0u);
}

// A string as the initial data of an integer array, for every element size
// (1, 2, 4 and 8 bytes, signed and unsigned), in a local and in a global,
// of one dimension with and without a size and of two, with arrays longer
// than the string, as long, and (locals: a global refuses it) shorter: each byte of the array is written on two passes,
// then changed. A local is one value per element and set whole again on
// every pass; a global keeps what the first pass wrote. The C twin is
// given the values as a list.
TEST_F(StatementDifferential, StringDataOfEveryIntegerSizeInLocalsAndGlobals) {
  if (!std::filesystem::exists("/usr/bin/i686-w64-mingw32-gcc")) GTEST_SKIP() << "the mingw C compiler is not installed";
  ASSERT_TRUE(ImportLibrary());
  struct Type {
    const char* z;
    const char* c;
    int size;
  };
  static const Type kTypes[] = {{"int8", "signed char", 1}, {"uint8", "unsigned char", 1},
                                {"int16", "short", 2},      {"uint16", "unsigned short", 2},
                                {"int32", "int", 4},        {"uint32", "u32", 4},
                                {"int64", "long long", 8},  {"uint64", "unsigned long long", 8}};
  // The string as the language writes it (GBK) and its bytes.
  static const std::pair<const char*, std::vector<int>> kStrings[] = {
      {"", {}}, {"ab", {'a', 'b'}}, {"x\xD6\xD0y", {'x', 0xD6, 0xD0, 'y'}}};
  Twin t;
  t.z = kZHead;
  t.c = kCHead;
  std::string calls;
  int index = 0;
  for (const Type& type : kTypes) {
    for (const auto& str : kStrings) {
      const int values = static_cast<int>(str.second.size()) + 1;
      // Shapes: 0 one dimension with a size, 1 without one, 2 two rows.
      for (int form = 0; form < 9; ++form) {
        const int shape = form / 3, extra = form % 3 == 0 ? -1 : form % 3 == 1 ? 0 : 2;
        if (shape == 1 && extra != 0) continue;
        if (shape == 2 && extra < 0) continue;
        const int cols = shape == 2 ? (values + extra + 1) / 2 : values + extra;
        const int count = shape == 2 ? 2 * cols : cols;
        if (count < 1) continue;
        for (bool local : {true, false}) {
          if (!local && extra < 0) continue;  // a global refuses more data than it holds
          const std::string n = "s" + Num(index++);
          const std::string zText = str.first;
          std::string list;
          for (int k = 0; k < count && k < values; ++k)
            list += (k ? ", " : "") + Num(k < values - 1 ? str.second[static_cast<size_t>(k)] : 0);
          const std::string dims = shape == 1 ? "[]" : shape == 2 ? "[2][" + Num(cols) + "]" : "[" + Num(count) + "]";
          const std::string zDecl = std::string(type.z) + " " + dims + " " + n + " = \"" + zText + "\";\n";
          const std::string cDecl = std::string(type.c) + " " + n + dims + " = {" + list + "};\n";
          if (!local) t.Both(zDecl, cDecl);
          t.Both("function f" + n + "() {\n  uint32 o;\n  int32 i;\n  int32 j;\n",
                 "static void f" + n + "(void) {\n  u32 o;\n  int i;\n  int j;\n");
          t.Same("  for (i = 0; i < 2; i ++) {\n");
          if (local) t.Both("    " + zDecl, "    " + cDecl);
          t.Both("    addr<uint8> p = & " + n + ";\n", "    unsigned char* p = (unsigned char*)" + n + ";\n");
          t.Same("    for (j = 0; j < " + Num(count * type.size) + "; j ++) { o = p[j]; put(o); p[j] = 7; }\n");
          t.Same("  }\n}\n");
          calls += "  f" + n + "();\n";
        }
      }
    }
  }
  t.Both("main start() {\n" + calls + "  ExitProcess(0);\n}\n", "void start(void) {\n" + calls + "  ExitProcess(0);\n}\n");
  zt::PeRunResult mine, twin;
  ASSERT_TRUE(RunC(t.c, twin));
  ASSERT_TRUE(twin.ok) << twin.error << "\n" << t.c;
  ASSERT_TRUE(RunLanguage(t.z, mine));
  EXPECT_TRUE(mine.ok) << mine.error;
  ASSERT_EQ(mine.output.size(), twin.output.size());
  for (size_t at = 0; at < mine.output.size(); at += 4)
    ASSERT_EQ(std::memcmp(mine.output.data() + at, twin.output.data() + at, 4), 0) << "word " << at / 4 << "\n" << t.z;
}

// Programs of two objects: one defines overloads whose parameters take the
// same stack bytes (so that their plain names would be one), in a drawn
// order; the other declares two or more of each set in another order and
// calls each. Every call must reach the overload its declaration names: each
// returns its own number, which the program writes.
TEST_F(StatementDifferential, OverloadsAcrossObjectsReachTheOverloadsTheirDeclarationsName) {
  ASSERT_TRUE(ImportLibrary());
  static const char* const kTypes[] = {"int32", "uint32", "float32", "int16", "int8"};
  static const char* const kValues[] = {"-7", "9", "1.5", "-3", "4"};
  auto shuffle = [](Rng& rng, std::vector<int>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
  };
  for (uint64_t seed : DifferentialSeeds({1, 2, 3, 4})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed ^ 0x0E7104Dull);
    std::string lib, decls, calls, locals;
    std::vector<uint32_t> expected;
    const int groups = 1 + rng.Below(3);
    for (int g = 0; g < groups; ++g) {
      const std::string name = "ov" + Num(g);
      const std::string conv = rng.Below(2) ? "stdcall " : "";
      const int params = 1 + rng.Below(2);
      // The overloads of the set: distinct lists of parameter types, where
      // int32 and uint32 are one (a 32-bit word).
      std::vector<std::vector<int>> lists, alike;
      for (int tries = 0; tries < 40 && static_cast<int>(lists.size()) < 2 + rng.Below(3); ++tries) {
        std::vector<int> l, a;
        for (int k = 0; k < params; ++k) {
          l.push_back(rng.Below(5));
          a.push_back(l.back() == 1 ? 0 : l.back());
        }
        if (std::find(alike.begin(), alike.end(), a) == alike.end()) {
          lists.push_back(l);
          alike.push_back(a);
        }
        if (lists.size() >= 5) break;
      }
      auto header = [&](size_t k) {
        std::string h = "function " + conv + name + "(";
        for (size_t q = 0; q < lists[k].size(); ++q) h += (q ? ", " : "") + std::string(kTypes[lists[k][q]]) + " p" + Num(static_cast<long long>(q));
        return h + ") => uint32";
      };
      std::vector<int> order(lists.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
      shuffle(rng, order);
      for (int k : order) lib += header(static_cast<size_t>(k)) + " { return " + Num(100 * g + k) + "; }\n";
      shuffle(rng, order);
      const size_t declared = 2 + static_cast<size_t>(rng.Below(static_cast<int>(order.size()) - 1));
      for (size_t i = 0; i < declared; ++i) {
        const int k = order[i];
        decls += "  " + header(static_cast<size_t>(k)) + ";\n";
        std::string args;
        for (size_t q = 0; q < lists[static_cast<size_t>(k)].size(); ++q) {
          const int type = lists[static_cast<size_t>(k)][q];
          const std::string v = "a" + Num(g) + "_" + Num(k) + "_" + Num(static_cast<long long>(q));
          locals += "  " + std::string(kTypes[type]) + " " + v + " = " + kValues[type] + ";\n";
          args += (q ? ", " : "") + v;
        }
        calls += "  put(" + name + "(" + args + "));\n";
        expected.push_back(static_cast<uint32_t>(100 * g + k));
      }
    }
    std::string main = std::string(kZHead).substr(0, std::string(kZHead).find("struct P"));
    main.insert(main.find("}\n"), decls);
    main += "function put(uint32 v) {\n  int32 written;\n  WriteFile(GetStdHandle(-11), & v, 4, & written, 0);\n}\n";
    main += "main start() {\n" + locals + calls + "  ExitProcess(0);\n}\n";
    Twin kept;
    kept.z = lib;
    Keep("overloads-lib", seed, kept);
    kept.z = main;
    Keep("overloads-main", seed, kept);
    auto compile = [&](const std::string& source, const std::string& obj) {
      if (mount_) zmount_interface_MountClear(mount_);
      mount_ = nullptr;
      g_zmlErrors.Reset();
      const bool parsed = Parse(source);
      EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << source;
      return parsed && Clean() && zmount_interface_Generate(mount_) && zmount_interface_OutPut(mount_, obj.c_str());
    };
    const std::string libObj = dir_ + "/lib.obj", mainObj = dir_ + "/main.obj", exe = dir_ + "/two.exe";
    ASSERT_TRUE(compile(lib, libObj)) << lib;
    ASSERT_TRUE(compile(main, mainObj)) << main;
    int rc = 0;
    std::string out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                                  port::FromUtf8("/OUT:" + exe), port::FromUtf8(mainObj),
                                                  port::FromUtf8(libObj), port::FromUtf8(dir_ + "/k32.lib")}, rc);
    ASSERT_EQ(0, rc) << out << "\n--- defining\n" << lib << "\n--- calling\n" << main;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(exe);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<uint32_t> got(r.output.size() / 4);
    if (!got.empty()) std::memcpy(got.data(), r.output.data(), got.size() * 4);
    EXPECT_EQ(expected, got) << "--- defining\n" << lib << "\n--- calling\n" << main;
  }
}

// Programs of two or three objects where each set of overloads is defined in
// one of them and every object declares any subset of every other set (none,
// one, several, all) in any order, and calls what it declares. The sets
// hold one to eight parameters of 1, 2, 4 and 8 bytes (integers, floating
// point, addresses that each declaration may give another pointee) in lists
// whose stack bytes are mostly those of the set, so that their plain names
// are one. Every call must reach the overload its
// declaration names: each overload returns its own number, which the
// program writes. Sets of the stdcall convention are drawn as well.
TEST_F(StatementDifferential, OverloadsDeclaredInAnySubsetReachTheOverloadsTheirDeclarationsName) {
  ASSERT_TRUE(ImportLibrary());
  struct Type {
    const char* name;
    const char* value;
    int slots;
  };
  static const Type kTypes[] = {{"int8", "-4", 1},   {"uint8", "200", 1}, {"int16", "-3", 1},   {"int32", "-7", 1},
                                {"uint32", "9", 1},  {"float32", "1.5", 1}, {"addr", "0", 1}, {"float64", "2.5", 2}};
  const int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);
  const int kAddr = 6;
  // Two lists one set cannot hold: int32, uint32 and an address are one
  // 32-bit word.
  auto clash = [&](const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size()) return false;
    auto word = [&](int t) { return t == 3 || t == 4 || t == kAddr; };
    for (size_t i = 0; i < a.size(); ++i) {
      const bool same = a[i] == b[i] || (word(a[i]) && word(b[i]));
      if (!same) return false;
    }
    return true;
  };
  auto shuffle = [](Rng& rng, auto& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
  };
  for (uint64_t seed : DifferentialSeeds({1, 2, 3, 4, 5, 6, 7, 8})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed ^ 0x5B5E7ull);
    const int objects = 2 + rng.Below(2);
    std::vector<std::string> defs(objects), decls(objects), calls(objects), locals(objects);
    std::vector<std::vector<uint32_t>> expected(objects);
    const int groups = 1 + rng.Below(4);
    for (int g = 0; g < groups; ++g) {
      const std::string name = "ov" + Num(g);
      const bool stdcall = rng.Below(3) == 0;
      static const int kSlots[] = {1, 2, 3, 4, 8};
      const int slots = kSlots[rng.Below(5)];
      std::vector<std::vector<int>> lists;  // indexes into kTypes
      for (int tries = 0; tries < 40 && static_cast<int>(lists.size()) < 2 + rng.Below(4); ++tries) {
        // Mostly the set's stack bytes; now and then one slot more.
        const int want = slots + (rng.Below(5) == 0 ? 1 : 0);
        std::vector<int> l;
        for (int used = 0; used < want;) {
          int t = rng.Below(kTypeCount);
          if (used + kTypes[t].slots > want) t = rng.Below(kTypeCount - 1);  // one slot
          l.push_back(t);
          used += kTypes[t].slots;
        }
        if (std::none_of(lists.begin(), lists.end(), [&](const std::vector<int>& o) { return clash(o, l); }))
          lists.push_back(l);
      }
      // Each declaration writes the types of list k; a 32-bit word may be
      // spelt as any of them, an address with any pointee (one overload).
      auto spell = [&](size_t k) {
        static const char* const kWords[] = {"addr", "addr<int8>", "addr<uint32>", "int32", "uint32"};
        std::vector<std::string> names;
        for (int t : lists[k]) names.push_back(t == kAddr || t == 3 || t == 4 ? kWords[rng.Below(5)] : kTypes[t].name);
        return names;
      };
      auto header = [&](const std::vector<std::string>& names) {
        std::string h = "function " + std::string(stdcall ? "stdcall " : "") + name + "(";
        for (size_t q = 0; q < names.size(); ++q) h += (q ? ", " : "") + names[q] + " p" + Num(static_cast<long long>(q));
        return h + ") => uint32";
      };
      std::vector<int> order(lists.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
      const int definer = rng.Below(objects);
      shuffle(rng, order);
      std::vector<std::vector<std::string>> defined(lists.size());
      for (int k : order) {
        defined[static_cast<size_t>(k)] = spell(static_cast<size_t>(k));
        defs[definer] += header(defined[static_cast<size_t>(k)]) + " { return " + Num(100 * g + k) + "; }\n";
      }
      for (int o = 0; o < objects; ++o) {
        // The definer calls some of its own; the others declare a subset.
        shuffle(rng, order);
        size_t count = static_cast<size_t>(rng.Below(static_cast<int>(order.size()) + 1));
        for (size_t i = 0; i < count; ++i) {
          const int k = order[i];
          std::vector<std::string> names = spell(static_cast<size_t>(k));
          if (o != definer) decls[o] += "  " + header(names) + ";\n";
          std::string args;
          for (size_t q = 0; q < lists[static_cast<size_t>(k)].size(); ++q) {
            const Type& type = kTypes[lists[static_cast<size_t>(k)][q]];
            const std::string v = "a" + Num(g) + "_" + Num(k) + "_" + Num(static_cast<long long>(q));
            // The definer's own calls pass the types of its definition; a
            // word takes a value every spelling holds.
            const int t = lists[static_cast<size_t>(k)][q];
            const bool word = t == kAddr || t == 3 || t == 4;
            locals[o] += "  " + (o != definer ? names[q] : defined[static_cast<size_t>(k)][q]) + " " + v + " = " +
                         (word ? "0" : type.value) + ";\n";
            args += (q ? ", " : "") + v;
          }
          calls[o] += "  put(" + name + "(" + args + "));\n";
          expected[o].push_back(static_cast<uint32_t>(100 * g + k));
        }
      }
    }
    // Object 0 holds the entry and put; each object's run function makes
    // its calls, the entry runs them in order.
    std::vector<std::string> sources(objects);
    std::vector<uint32_t> all;
    std::string runs;
    for (int o = 0; o < objects; ++o) {
      std::string& s = sources[o];
      std::string externs = decls[o];
      if (o == 0) {
        for (int p = 1; p < objects; ++p) externs += "  function run" + Num(p) + "();\n";
      } else {
        externs += "  function put(uint32 v);\n";
      }
      if (o == 0) {
        s = std::string(kZHead).substr(0, std::string(kZHead).find("struct P"));
        s.insert(s.find("}\n"), externs);
        s += "function put(uint32 v) {\n  int32 written;\n  WriteFile(GetStdHandle(-11), & v, 4, & written, 0);\n}\n";
      } else {
        s = "externs {\n" + externs + "}\n";
      }
      s += defs[o];
      s += "function run" + Num(o) + "() {\n" + locals[o] + calls[o] + "}\n";
      runs += "  run" + Num(o) + "();\n";
      all.insert(all.end(), expected[o].begin(), expected[o].end());
    }
    sources[0] += "main start() {\n" + runs + "  ExitProcess(0);\n}\n";
    std::string shown;
    for (int o = 0; o < objects; ++o) {
      shown += "--- object " + Num(o) + "\n" + sources[o];
      Twin kept;
      kept.z = sources[o];
      Keep("overload-subsets-" + Num(o), seed, kept);
    }
    std::vector<std::u16string> args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                        port::FromUtf8("/OUT:" + dir_ + "/subsets.exe")};
    bool compiled = true;
    for (int o = 0; o < objects && compiled; ++o) {
      if (mount_) zmount_interface_MountClear(mount_);
      mount_ = nullptr;
      g_zmlErrors.Reset();
      const std::string obj = dir_ + "/subsets" + Num(o) + ".obj";
      const bool parsed = Parse(sources[o]);
      EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << shown;
      compiled = parsed && Clean() && zmount_interface_Generate(mount_) && zmount_interface_OutPut(mount_, obj.c_str());
      args.push_back(port::FromUtf8(obj));
    }
    // A seed that fails goes on to the next, so that a run of many seeds
    // counts every failing one.
    EXPECT_TRUE(compiled) << shown;
    if (!compiled) continue;
    args.push_back(port::FromUtf8(dir_ + "/k32.lib"));
    int rc = 0;
    std::string out = Tool(u"/usr/bin/lld-link", args, rc);
    EXPECT_EQ(0, rc) << out << "\n" << shown;
    if (rc != 0) continue;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(dir_ + "/subsets.exe");
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok) continue;
    std::vector<uint32_t> got(r.output.size() / 4);
    if (!got.empty()) std::memcpy(got.data(), r.output.data(), got.size() * 4);
    EXPECT_EQ(all, got) << shown;
    EXPECT_EQ(0u, r.exitCode) << shown;
  }
}

// Programs of two to four objects over which the overloads of each set are
// spread: each overload is defined in a drawn object, either one that calls
// too or one that only defines, and every calling object declares any subset
// of each set (none, one, several, all) in any order, spelling the types as
// the compiler takes them alike (a 32-bit word as int32, uint32 or an address
// with any pointee; a function-type parameter under any name of its
// signature, its own parameter spelt as another word), and reaches each
// overload by a call, a variable, a structure member or a callback argument.
// Sets hold overloads that differ only in the callback type they take (two
// signatures, one of them stdcall) or in a callback beside an address, so a
// variable or member of a function type, and an argument, must take the
// overload of its own callback type. The program is linked with all
// objects, by lld-link and by the GNU linker, and with the objects that only
// define in a static library, by both; each overload returns its own number,
// which the program writes in the order of the calls. However many
// overloads of a plain name a file declares, its calls fetch the library
// member that defines the one they name.
TEST_F(StatementDifferential, OverloadsSpreadOverObjectsAndLibrariesReachTheOverloadsTheirDeclarationsName) {
  ASSERT_TRUE(ImportLibrary());
  const bool gnu = std::filesystem::exists("/usr/bin/i686-w64-mingw32-ld") &&
                   std::filesystem::exists("/usr/bin/i686-w64-mingw32-ar") &&
                   std::filesystem::exists("/usr/bin/i686-w64-mingw32-dlltool");
  int rc = 0;
  const std::string gnuImports = dir_ + "/k32gnu.a";
  if (gnu) {
    std::string out = Tool(u"/usr/bin/i686-w64-mingw32-dlltool",
                           {u"-k", u"-d", port::FromUtf8(dir_ + "/k32.def"), u"-l", port::FromUtf8(gnuImports)}, rc);
    ASSERT_EQ(0, rc) << out;
  }
  struct Type {
    const char* name;
    const char* value;
    int slots;
  };
  static const Type kTypes[] = {{"int8", "-4", 1},    {"uint8", "200", 1}, {"int16", "-3", 1},   {"int32", "-7", 1},
                                {"uint32", "9", 1},   {"float32", "1.5", 1}, {"addr", "0", 1}, {"float64", "2.5", 2},
                                {"FA", nullptr, 1},   {"FC", nullptr, 1}};
  const int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);
  const int kInt32 = 3, kUint32 = 4, kAddr = 6, kFn = 8, kFc = 9;
  auto word = [&](int t) { return t == kInt32 || t == kUint32 || t == kAddr; };
  // Two lists one set cannot hold: int32, uint32 and an address are one
  // 32-bit word; the two callback types are others.
  auto sameAt = [&](int a, int b) { return a == b || (word(a) && word(b)); };
  auto clash = [&](const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameAt(a[i], b[i])) return false;
    return true;
  };
  auto shuffle = [](Rng& rng, auto& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
  };
  int libraryLinks = 0, links = 0;
  for (uint64_t seed : DifferentialSeeds({1, 2, 3, 4, 5, 6})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed ^ 0x5B8EADull);
    const int objects = 2 + rng.Below(3);
    // Objects [0, callers) call (object 0 holds the entry); the others only
    // define.
    const int callers = 1 + rng.Below(objects - 1);
    std::vector<std::string> top(objects), defs(objects), decls(objects), calls(objects), locals(objects);
    std::vector<std::vector<uint32_t>> expected(objects);
    const int groups = 1 + rng.Below(3);
    for (int g = 0; g < groups; ++g) {
      const std::string name = "ov" + Num(g);
      const bool stdcall = rng.Below(3) == 0;
      static const int kSlots[] = {1, 2, 3};
      const int slots = kSlots[rng.Below(3)];
      std::vector<std::vector<int>> lists;
      for (int tries = 0; tries < 40 && static_cast<int>(lists.size()) < 2 + rng.Below(4); ++tries) {
        const int want = slots + (rng.Below(5) == 0 ? 1 : 0);
        std::vector<int> l;
        for (int used = 0; used < want;) {
          int t = rng.Below(kTypeCount);
          if (used + kTypes[t].slots > want) t = kFn;  // one slot
          l.push_back(t);
          used += kTypes[t].slots;
        }
        if (std::none_of(lists.begin(), lists.end(), [&](const std::vector<int>& o) { return clash(o, l); }))
          lists.push_back(l);
      }
      // Overloads that differ only in a callback: a list whose word or
      // callback parameter takes the other callback type, or an address.
      for (int more = rng.Below(3); more > 0 && !lists.empty(); --more) {
        std::vector<int> l = lists[static_cast<size_t>(rng.Below(static_cast<int>(lists.size())))];
        std::vector<size_t> at;
        for (size_t q = 0; q < l.size(); ++q)
          if (word(l[q]) || l[q] == kFn || l[q] == kFc) at.push_back(q);
        if (at.empty()) continue;
        const size_t q = at[static_cast<size_t>(rng.Below(static_cast<int>(at.size())))];
        static const int kOthers[] = {kFn, kFc, kAddr};
        l[q] = kOthers[rng.Below(3)];
        if (std::none_of(lists.begin(), lists.end(), [&](const std::vector<int>& o) { return clash(o, l); }))
          lists.push_back(l);
      }
      // One spelling of list k: a 32-bit word as any word, an address with
      // a drawn pointee; a callback type under any name of its signature
      // (FU and FP spell FA's parameter as uint32 and as an address).
      auto spell = [&](size_t k) {
        static const char* const kWords[] = {"int32", "uint32", "addr", "addr<int8>", "addr<uint32>"};
        static const char* const kFnNames[] = {"FA", "FB", "FU", "FP"};
        std::vector<std::string> names;
        for (size_t q = 0; q < lists[k].size(); ++q) {
          const int t = lists[k][q];
          if (word(t))
            names.push_back(kWords[rng.Below(5)]);
          else if (t == kFn)
            names.push_back(kFnNames[rng.Below(4)]);
          else if (t == kFc)
            names.push_back(rng.Below(2) ? "FC" : "FD");
          else
            names.push_back(kTypes[t].name);
        }
        return names;
      };
      auto params = [&](const std::vector<std::string>& names) {
        std::string h;
        for (size_t q = 0; q < names.size(); ++q) h += (q ? ", " : "") + names[q] + " p" + Num(static_cast<long long>(q));
        return h;
      };
      const std::string conv = stdcall ? "stdcall " : "";
      auto header = [&](const std::vector<std::string>& names) {
        return "function " + conv + name + "(" + params(names) + ") => uint32";
      };
      std::vector<int> definer(lists.size());
      std::vector<std::vector<std::string>> defined(lists.size());
      for (size_t k = 0; k < lists.size(); ++k) {
        definer[k] = rng.Below(objects);
        defined[k] = spell(k);
        defs[definer[k]] += header(defined[k]) + " { return " + Num(100 * g + static_cast<long long>(k)) + "; }\n";
      }
      std::vector<int> order(lists.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
      for (int o = 0; o < callers; ++o) {
        shuffle(rng, order);
        const size_t count = static_cast<size_t>(rng.Below(static_cast<int>(order.size()) + 1));
        for (size_t i = 0; i < count; ++i) {
          const size_t k = static_cast<size_t>(order[i]);
          const std::vector<std::string> names = definer[k] == o ? defined[k] : spell(k);
          if (definer[k] != o) decls[o] += "  " + header(names) + ";\n";
          const std::string id = Num(g) + "_" + Num(static_cast<long long>(k));
          std::string args;
          for (size_t q = 0; q < names.size(); ++q) {
            const int type = lists[k][q];
            const std::string v = "a" + id + "_" + Num(static_cast<long long>(q));
            const std::string value = type == kFn ? "kf" + Num(o) : type == kFc ? "kg" + Num(o) : word(type) ? "0" : kTypes[type].value;
            locals[o] += "  " + names[q] + " " + v + " = " + value + ";\n";
            args += (q ? ", " : "") + v;
          }
          if (definer[k] == o) {
            // The file's own overload is called by its definition's types.
            calls[o] += "  put(" + name + "(" + args + "));\n";
          } else {
            const std::string vt = "V" + id;
            const int use = rng.Below(4);
            if (use > 0) top[o] += "functype " + conv + vt + "(" + params(names) + ") => uint32;\n";
            switch (use) {
              case 0: calls[o] += "  put(" + name + "(" + args + "));\n"; break;
              case 1: calls[o] += "  " + vt + " w" + id + " = " + name + ";\n  put(w" + id + "(" + args + "));\n"; break;
              case 2:
                top[o] += "struct S" + id + " { " + vt + " m; }\n";
                calls[o] += "  S" + id + " s" + id + ";\n  s" + id + ".m = " + name + ";\n  put(s" + id + ".m(" + args + "));\n";
                break;
              default: {
                std::string pass;
                for (size_t q = 0; q < names.size(); ++q) pass += ", p" + Num(static_cast<long long>(q));
                top[o] += "function via" + Num(o) + "_" + id + "(" + vt + " f" + (names.empty() ? "" : ", ") + params(names) +
                          ") => uint32 { return f(" + (pass.empty() ? "" : pass.substr(2)) + "); }\n";
                calls[o] += "  put(via" + Num(o) + "_" + id + "(" + name + (args.empty() ? "" : ", ") + args + "));\n";
                break;
              }
            }
          }
          expected[o].push_back(static_cast<uint32_t>(100 * g + static_cast<int>(k)));
        }
      }
    }
    // The own overloads' calls are made where the locals stand: a file's
    // definitions are called through the same declarations.
    std::vector<std::string> sources(objects);
    std::vector<uint32_t> all;
    std::string runs;
    for (int o = 0; o < objects; ++o) {
      std::string& s = sources[o];
      // The function types first: the declarations name them.
      s = "functype FA(int32 a) => int32;\nfunctype FB(int32 a) => int32;\nfunctype FU(uint32 a) => int32;\n"
          "functype FP(addr<int8> a) => int32;\nfunctype stdcall FC(float32 a, int16 b) => int32;\n"
          "functype stdcall FD(float32 a, int16 b) => int32;\n" + top[o];
      std::string externs = decls[o];
      if (o == 0) {
        for (int p = 1; p < callers; ++p) externs += "  function run" + Num(p) + "();\n";
        std::string head = std::string(kZHead).substr(0, std::string(kZHead).find("struct P"));
        head.insert(head.find("}\n"), externs);
        s += head + "function put(uint32 v) {\n  int32 written;\n  WriteFile(GetStdHandle(-11), & v, 4, & written, 0);\n}\n";
      } else {
        if (o < callers) externs += "  function put(uint32 v);\n";
        if (!externs.empty()) s += "externs {\n" + externs + "}\n";
      }
      s += defs[o];
      if (o < callers) {
        s += "function kf" + Num(o) + "(int32 a) => int32 { return a; }\n";
        s += "function stdcall kg" + Num(o) + "(float32 a, int16 b) => int32 { return 0; }\n";
        s += "function run" + Num(o) + "() {\n" + locals[o] + calls[o] + "}\n";
        runs += "  run" + Num(o) + "();\n";
        all.insert(all.end(), expected[o].begin(), expected[o].end());
      }
    }
    sources[0] += "main start() {\n" + runs + "  ExitProcess(0);\n}\n";
    std::string shown;
    for (int o = 0; o < objects; ++o) {
      shown += "--- object " + Num(o) + (o < callers ? "" : " (defines only)") + "\n" + sources[o];
      Twin kept;
      kept.z = sources[o];
      // Beside the first object: the words the program must write.
      if (o == 0)
        for (uint32_t w : all) kept.c += std::to_string(w) + "\n";
      Keep("overload-spread-" + Num(o) + "of" + Num(objects) + "-callers" + Num(callers), seed, kept);
    }
    std::vector<std::string> objs;
    bool compiled = true;
    for (int o = 0; o < objects && compiled; ++o) {
      if (mount_) zmount_interface_MountClear(mount_);
      mount_ = nullptr;
      g_zmlErrors.Reset();
      objs.push_back(dir_ + "/spread" + Num(o) + ".obj");
      const bool parsed = Parse(sources[o]);
      EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << shown;
      compiled = parsed && Clean() && zmount_interface_Generate(mount_) && zmount_interface_OutPut(mount_, objs.back().c_str());
    }
    EXPECT_TRUE(compiled) << shown;
    if (!compiled) continue;
    std::vector<std::string> callerObjs(objs.begin(), objs.begin() + callers), definerObjs(objs.begin() + callers, objs.end());
    const std::string lib = dir_ + "/spread.lib", gnuLib = dir_ + "/spread.a";
    std::filesystem::remove(lib);
    std::filesystem::remove(gnuLib);
    std::vector<std::u16string> libArgs = {port::FromUtf8("/OUT:" + lib)};
    std::vector<std::u16string> arArgs = {u"rcs", port::FromUtf8(gnuLib)};
    for (const std::string& d : definerObjs) {
      libArgs.push_back(port::FromUtf8(d));
      arArgs.push_back(port::FromUtf8(d));
    }
    std::string out = Tool(u"/usr/bin/llvm-lib", libArgs, rc);
    ASSERT_EQ(0, rc) << out;
    if (gnu) {
      out = Tool(u"/usr/bin/i686-w64-mingw32-ar", arArgs, rc);
      ASSERT_EQ(0, rc) << out;
    }
    struct Link {
      const char* what;
      bool gnuLinker;
      bool library;
    };
    for (const Link& l : {Link{"lld-link, objects", false, false}, Link{"lld-link, library", false, true},
                          Link{"GNU ld, objects", true, false}, Link{"GNU ld, library", true, true}}) {
      if (l.gnuLinker && !gnu) continue;
      SCOPED_TRACE(l.what);
      const std::string exe = dir_ + "/spread.exe";
      std::filesystem::remove(exe);
      std::vector<std::u16string> args;
      if (l.gnuLinker)
        args = {u"-e", u"_start@0", u"--subsystem", u"console", u"-o", port::FromUtf8(exe)};
      else
        args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", port::FromUtf8("/OUT:" + exe)};
      for (const std::string& c : (l.library ? callerObjs : objs)) args.push_back(port::FromUtf8(c));
      if (l.library) args.push_back(port::FromUtf8(l.gnuLinker ? gnuLib : lib));
      args.push_back(port::FromUtf8(l.gnuLinker ? gnuImports : dir_ + "/k32.lib"));
      out = Tool(l.gnuLinker ? u"/usr/bin/i686-w64-mingw32-ld" : u"/usr/bin/lld-link", args, rc);
      EXPECT_EQ(0, rc) << out << "\n" << shown;
      if (rc != 0) continue;
      zt::PeRunner runner;
      zt::PeRunResult r = runner.RunFile(exe);
      EXPECT_TRUE(r.ok) << r.error;
      if (!r.ok) continue;
      std::vector<uint32_t> got(r.output.size() / 4);
      if (!got.empty()) std::memcpy(got.data(), r.output.data(), got.size() * 4);
      EXPECT_EQ(all, got) << shown;
      EXPECT_EQ(0u, r.exitCode) << shown;
      ++links;
      if (l.library) ++libraryLinks;
    }
  }
  EXPECT_GT(links, 0);
  EXPECT_GT(libraryLinks, 0);
}

// A call to a function of the language's own convention that another object
// defines goes to its typed name, a weak external that falls back to the
// plain name: it links with an object that defines the whole set, with one
// that defines the plain name alone (assembled, as ZASM's, C's and earlier
// releases' objects do), with either in a static library, and with an
// import library for a DLL's function declared in that convention. A
// definer defines the typed name, and the plain name as a select-any jump to
// it. A stdcall declaration with a second name keeps the plain name.
TEST_F(StatementDifferential, CallsByTypedNameLinkWithEveryKindOfDefinition) {
  ASSERT_TRUE(ImportLibrary());
  const std::string caller =
      "externs {\n"
      "  function stdcall GetStdHandle(int32 which) => addr;\n"
      "  function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;\n"
      "  function ExitProcess(uint32 code);\n"
      "  function take(float32 v) => uint32;\n"
      "}\n"
      "main start() {\n"
      "  float32 f = 1.5;\n"
      "  addr out = GetStdHandle(-11);\n"
      "  ExitProcess(take(f));\n"
      "}\n";
  auto compile = [&](const std::string& source, const std::string& obj) {
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    g_zmlErrors.Reset();
    const bool parsed = Parse(source);
    EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << source;
    return parsed && Clean() && zmount_interface_Generate(mount_) && zmount_interface_OutPut(mount_, obj.c_str());
  };
  const std::string callerObj = dir_ + "/caller.obj";
  ASSERT_TRUE(compile(caller, callerObj));
  int rc = 0;
  std::string symbols = Tool(u"/usr/bin/llvm-readobj", {u"--symbols", u"--relocations", port::FromUtf8(callerObj)}, rc);
  ASSERT_EQ(0, rc) << symbols;
  std::smatch m;
  EXPECT_TRUE(std::regex_search(symbols, m, std::regex("Name: _take@4\\$float32\\s[^}]*StorageClass: WeakExternal[^}]*"
                                                       "Linked: _take@4 \\(\\d+\\)\\s+Search: Library")))
      << symbols;
  EXPECT_TRUE(std::regex_search(symbols, m, std::regex("Name: _ExitProcess@4\\$int32\\s[^}]*StorageClass: WeakExternal[^}]*"
                                                       "Linked: _ExitProcess@4 ")))
      << symbols;
  EXPECT_TRUE(std::regex_search(symbols, m, std::regex("Name: _GetStdHandle@4\\s[^}]*StorageClass: External"))) << symbols;
  EXPECT_NE(std::string::npos, symbols.find("IMAGE_REL_I386_REL32 _take@4$float32")) << symbols;
  // However many overloads of the plain name a file declares, each typed
  // name is a weak external falling back to the plain name, beside its
  // fetch name ("$$"), a plain reference that fetches a library member and
  // that a directive lets fall back to the plain name too.
  const std::string both = caller.substr(0, caller.find("}\n")) + "  function take(addr<int8> v) => uint32;\n" +
                           caller.substr(caller.find("}\n"));
  const std::string bothObj = dir_ + "/both.obj";
  ASSERT_TRUE(compile(both, bothObj));
  symbols = Tool(u"/usr/bin/llvm-readobj", {u"--symbols", port::FromUtf8(bothObj)}, rc);
  ASSERT_EQ(0, rc) << symbols;
  EXPECT_TRUE(std::regex_search(symbols, m, std::regex("Name: _take@4\\$float32\\s[^}]*StorageClass: WeakExternal[^}]*"
                                                       "Linked: _take@4 "))) << symbols;
  EXPECT_TRUE(std::regex_search(symbols, m, std::regex("Name: _take@4\\$float32\\$\\$\\s[^}]*StorageClass: External \\(")))
      << symbols;
  std::ifstream bothFile(bothObj, std::ios::binary);
  const std::string bothBytes((std::istreambuf_iterator<char>(bothFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, bothBytes.find(" /ALTERNATENAME:_take@4$float32$$=_take@4"));
  struct Case {
    const char* what;
    const char* definer;
    bool library;
  };
  const Case cases[] = {
      {"the set", "function take(int32 v) => uint32 { return 1; }\nfunction take(float32 v) => uint32 { return 2; }\n", false},
      {"the set, other order", "function take(float32 v) => uint32 { return 2; }\nfunction take(int32 v) => uint32 { return 1; }\n", false},
      {"one overload", "function take(float32 v) => uint32 { return 2; }\n", false},
      {"the plain name alone", nullptr, false},
      {"the set in a library", "function take(int32 v) => uint32 { return 1; }\nfunction take(float32 v) => uint32 { return 2; }\n", true},
      {"the plain name in a library", nullptr, true},
  };
  // The plain name alone, as an assembler writes it.
  const std::string plainObj = dir_ + "/plain.obj", plainSource = dir_ + "/plain.s";
  WriteText(plainSource, ".text\n.globl \"_take@4\"\n\"_take@4\":\n  movl $2, %eax\n  retl $4\n");
  std::string assembled = Tool(u"/usr/bin/llvm-mc", {u"-triple", u"i686-pc-windows-msvc", u"-filetype=obj", u"-o",
                                                     port::FromUtf8(plainObj), port::FromUtf8(plainSource)}, rc);
  ASSERT_EQ(0, rc) << assembled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string defObj = dir_ + "/definer.obj";
    const std::string lib = dir_ + "/definer.lib", exe = dir_ + "/typed.exe";
    if (c.definer) {
      ASSERT_TRUE(compile(c.definer, defObj));
      std::string defined = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"--symbols", port::FromUtf8(defObj)}, rc);
      ASSERT_EQ(0, rc) << defined;
      // The typed name in the code; the plain name, once, alone in a
      // select-any section named after it.
      EXPECT_TRUE(std::regex_search(defined, m, std::regex("Name: _take@4\\$float32\\s+Value: \\d+\\s+Section: \\.code")))
          << defined;
      EXPECT_TRUE(std::regex_search(defined, m, std::regex("Name: _take@4\\s+Value: 0\\s+Section: \\.text\\$_take@4 ")))
          << defined;
      EXPECT_TRUE(std::regex_search(defined, m, std::regex("Selection: Any"))) << defined;
    } else {
      defObj = plainObj;
    }
    std::string linked = defObj;
    if (c.library) {
      std::filesystem::remove(lib);
      std::string out = Tool(u"/usr/bin/llvm-lib", {port::FromUtf8("/OUT:" + lib), port::FromUtf8(defObj)}, rc);
      ASSERT_EQ(0, rc) << out;
      linked = lib;
    }
    std::string out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                                  port::FromUtf8("/OUT:" + exe), port::FromUtf8(callerObj),
                                                  port::FromUtf8(linked), port::FromUtf8(dir_ + "/k32.lib")}, rc);
    ASSERT_EQ(0, rc) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(exe);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(2u, r.exitCode);
  }
  // An object that calls the plain name (assembled, as an earlier release's
  // does) links with a set whose overloads two objects define, each its
  // own, given as objects or in a library, and reaches one of them.
  const std::string oldObj = dir_ + "/old.obj", oldSource = dir_ + "/old.s";
  WriteText(oldSource, ".text\n.globl _start\n_start:\n  pushl $1\n  calll \"_take@4\"\n  pushl %eax\n"
                       "  calll \"_ExitProcess@4\"\n");
  assembled = Tool(u"/usr/bin/llvm-mc", {u"-triple", u"i686-pc-windows-msvc", u"-filetype=obj", u"-o",
                                         port::FromUtf8(oldObj), port::FromUtf8(oldSource)}, rc);
  ASSERT_EQ(0, rc) << assembled;
  const std::string oneObj = dir_ + "/one.obj", twoObj = dir_ + "/two.obj", setLib = dir_ + "/set.lib";
  ASSERT_TRUE(compile("function take(int32 v) => uint32 { return 1; }\n", oneObj));
  ASSERT_TRUE(compile("function take(float32 v) => uint32 { return 2; }\n", twoObj));
  std::filesystem::remove(setLib);
  std::string out = Tool(u"/usr/bin/llvm-lib", {port::FromUtf8("/OUT:" + setLib), port::FromUtf8(oneObj), port::FromUtf8(twoObj)}, rc);
  ASSERT_EQ(0, rc) << out;
  for (bool library : {false, true}) {
    SCOPED_TRACE(library ? "the set in a library" : "the set's objects");
    std::vector<std::u16string> args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/ENTRY:start",
                                        port::FromUtf8("/OUT:" + dir_ + "/old.exe"), port::FromUtf8(oldObj)};
    if (library) {
      args.push_back(port::FromUtf8(setLib));
    } else {
      args.push_back(port::FromUtf8(oneObj));
      args.push_back(port::FromUtf8(twoObj));
    }
    args.push_back(port::FromUtf8(dir_ + "/k32.lib"));
    out = Tool(u"/usr/bin/lld-link", args, rc);
    ASSERT_EQ(0, rc) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(dir_ + "/old.exe");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.exitCode == 1 || r.exitCode == 2) << r.exitCode;
  }
}

// Function values where one statement may not fit: C, with conversions
// between incompatible function pointer types made errors, says whether it
// fits (the language's own convention stands as fastcall there, a
// convention of its own). What C refuses the compiler must refuse with the
// function-type message; what C takes must compile and run as C does.
TEST_F(StatementDifferential, FunctionValuesFitOrAreRefusedAsCSays) {
  if (!std::filesystem::exists("/usr/bin/i686-w64-mingw32-gcc")) GTEST_SKIP() << "the mingw C compiler is not installed";
  ASSERT_TRUE(ImportLibrary());
  int refusals = 0, runs = 0;
  for (uint64_t seed : DifferentialSeeds({1, 2, 3, 4, 5, 6, 7, 8})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator generator(seed ^ 0xF17E5ull);
    Twin t = generator.MakeFunctionValues(static_cast<int>(seed % 4));
    Keep("functions", seed, t);
    zt::PeRunResult mine, twin;
    bool refused = false;
    if (!RunC(t.c, twin, &refused)) {
      if (!refused) continue;  // reported
      ++refusals;
      if (mount_) zmount_interface_MountClear(mount_);
      mount_ = nullptr;
      g_zmlErrors.Reset();
      Parse(t.z);
      EXPECT_EQ(350, FirstFailure()) << "C refuses a function value this program converts; the compiler says: "
                                     << Messages() << "\n" << t.z;
      continue;
    }
    ++runs;
    ASSERT_TRUE(twin.ok) << "the C twin did not run: " << twin.error << "\n" << t.c;
    if (!RunLanguage(t.z, mine)) continue;
    EXPECT_TRUE(mine.ok) << mine.error << "\n" << t.z;
    EXPECT_EQ(twin.output, mine.output) << "the program's words differ from its C twin's\n--- program\n"
                                        << t.z << "\n--- C twin\n" << t.c;
  }
  EXPECT_GT(refusals + runs, 0);
}

}  // namespace
