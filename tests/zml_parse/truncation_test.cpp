// Truncated and damaged sources end in a message, never in a crash or a
// read past the end of the token list.
#include "parse_fixture.h"

namespace {

// Mixes type declarations, externs, initial data, loops, a switch, a choice, several results and a
// label, so that cuts and inserted words land in many kinds of construct. It must itself parse
// without messages, or failures in the tests below would not come from the damage.
const char* const kProgram =
    "struct P { int32 x; int32 [2] y; struct Q { int8 k; } }\n"
    "enum E { A; B = 5; }\n"
    "typedef (int32, Count);\n"
    "functype Cb(int32 v) => int32;\n"
    "externs { function stdcall Ext(int32 a) => int32; int32 shared; }\n"
    "int32 [3] g = {1, 2, 3};\n"
    "function h(int32 v) => (int32, int32) { return (v, v + 1); }\n"
    "function f(int32 a, addr<P> p) => int32 { int32 i; int32 s = 0; int32 t;\n"
    "  for (i = 0; i < 3; i ++) { if (i == 1) { continue; } s += g[i]; }\n"
    "  while (Ext(s) > 10) { s -= 1; }\n"
    "  do { s ++; } while (s < 20)\n"
    "  switch (a) { case A: s = p->x; break; case B: { s = p->y[1]; } default: s = ? (a > 0) 1 : 2; }\n"
    "  h(s) => (s, t);\n"
    "  if (s > 1 && t < 2 || a == 3) { s = (s + t) * 2 % 7; } elseif (a) { s = - s; } else { s = sizeof P; }\n"
    "  label done: if (s < 0) { goto done; }\n"
    "  return s; }\n";

TEST_F(ParseTest, CompleteProgramParses) {
  EXPECT_TRUE(Parse(kProgram)) << Messages();
  EXPECT_TRUE(Clean()) << Messages();
}

TEST_F(ParseTest, EveryTruncationEndsInAMessage) {
  std::string text = kProgram;
  for (size_t cut = 1; cut < text.size(); cut += 3) {
    // Messages and the mount of the previous cut go first, so the count below belongs to this cut
    // alone. Clearing mount_ to null keeps the same mount from being cleared again on the next
    // pass, and the counter restarts temporary names at 1.
    g_zmlErrors.Reset();
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    compiler_.Parser().tempCounter = 1;
    bool ok = Parse(text.substr(0, cut));
    // Some cuts leave a complete program and rightly give no message: cut 55 ends just after the
    // closing brace of struct P. Only a failed or unclean parse must have recorded something.
    if (!ok || !Clean()) {
      EXPECT_GT(g_zmlErrors.GetCount(), 0) << "cut at " << cut << ":\n" << text.substr(0, cut);
    }
  }
}

TEST_F(ParseTest, DamagedWordsEndInAMessage) {
  std::string text = kProgram;
  const char* junk[] = {"}", "{", "(", ")", ";", ",", "if", "=", "[", "]", "->", "?", ":"};
  int n = 0;
  for (size_t at = 0; at < text.size(); at += 5) {
    for (const char* j : junk) {
      // One word in three is tried at each position. As n runs on and there are 13 words, the
      // choice shifts: the first position takes "(", ",", "[" and "?", the next "{", ";", "=" and
      // "->", and after three positions each word has had a turn.
      if (++n % 3) continue;
      g_zmlErrors.Reset();
      if (mount_) zmount_interface_MountClear(mount_);
      mount_ = nullptr;
      std::string damaged = text.substr(0, at) + " " + j + " " + text.substr(at);
      bool ok = Parse(damaged);
      // An inserted word can leave a valid program, such as a stray semicolon, so success is
      // accepted and only a silent failure is an error.
      if (!ok) EXPECT_GT(g_zmlErrors.GetCount(), 0) << damaged;
    }
  }
}

}  // namespace

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Nesting far past any real program ends in a message at the first level
// too deep, not in a stack overflow; nesting well inside the limit parses.
struct NestingCase {
  const char* name;
  // A plain function pointer, which a lambda converts to only when it captures nothing; a case can
  // depend on its depth alone.
  std::string (*make)(int depth);
};

// Each builder repeats one construct in a program that is otherwise well formed, so depth decides
// the outcome: parentheses at depth 2 give ((1)). The space in "- " keeps the signs apart as
// separate minus operators.
const NestingCase kNesting[] = {
    {"parentheses", [](int d) { return "main s() => int32 { int32 a = " + Repeat("(", d) + "1" + Repeat(")", d) + "; return a; }"; }},
    {"unary_minus", [](int d) { return "main s() => int32 { int32 a = 1; int32 b = " + Repeat("- ", d) + "a; return b; }"; }},
    {"operator_chain", [](int d) { return "main s() => int32 { int32 a = 1; int32 b = " + Repeat("a + ", d) + "a; return b; }"; }},
    {"calls", [](int d) { return "function f(int32 v) => int32 { return v; }\nmain s() => int32 { return " + Repeat("f(", d) + "1" + Repeat(")", d) + "; }"; }},
    {"indexes", [](int d) { return "int32 [4] g;\nmain s() => int32 { int32 i = 0; return " + Repeat("g[", d) + "i" + Repeat("]", d) + "; }"; }},
    {"choices", [](int d) { return "main s() => int32 { int32 a = 1; int32 m; m = " + Repeat("? (a > 0) 1 : ", d) + "2; return m; }"; }},
    {"ifs", [](int d) { return "main s() => int32 { int32 a = 0;" + Repeat("if (a == 0) {", d) + "a ++;" + Repeat("}", d) + " return a; }"; }},
    {"loops", [](int d) { return "main s() => int32 { int32 a = 0;" + Repeat("do { ", d) + "a ++;" + Repeat("} while (a < 0)", d) + " return a; }"; }},
    {"switches", [](int d) { return "main s() => int32 { int32 a = 0;" + Repeat("switch (a) { case 0: ", d) + "a ++;" + Repeat("}", d) + " return a; }"; }},
    {"data_braces", [](int d) { return "int32 [2] g = " + Repeat("{", d) + "1, 2" + Repeat("}", d) + ";"; }},
    {"structs", [](int d) {
       // Each level gets its own name, S0, S1 and so on, so that no structure is defined twice;
       // the closing braces follow together at the end.
       std::string s;
       for (int i = 0; i < d; ++i) s += "struct S" + std::to_string(i) + " { int32 x; ";
       return s + Repeat("}", d);
     }},
};

TEST_F(ParseTest, DeepNestingEndsInAMessage) {
  for (const NestingCase& c : kNesting) {
    g_zmlErrors.Reset();
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    EXPECT_FALSE(Parse(c.make(50000))) << c.name;
    // Only the start of the first message is compared, its number up to the @, so its position and
    // any later messages are free to differ between cases.
    EXPECT_EQ(FirstMessage().substr(0, 4), "187@") << c.name << ": " << Messages();
  }
}

TEST_F(ParseTest, NestingInsideTheLimitParses) {
  for (const NestingCase& c : kNesting) {
    g_zmlErrors.Reset();
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    compiler_.Parser().tempCounter = 1;
    // The same builders must succeed at depth 40, which shows that the refusals at 50000 come from
    // the depth and not from faulty source text.
    EXPECT_TRUE(Parse(c.make(40))) << c.name << ": " << Messages();
  }
}

}  // namespace
