// Whole programs of the ASCII vocabulary: functions with locals, control
// flow, conditions and calls, assembled, linked with lld-link and run under
// the Unicorn runner; their output and exit code are the oracle. Messages
// and the generated code's shape are checked where a run cannot show them.
#include <algorithm>
#include <bitset>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zasm/context.h"
#include "zasm_fixture.h"

namespace {

// Output helpers every program may call: put(c) writes one character.
const char kRuntime[] =
    ".data\n{\n1° ch\n4° written\n}\n"
    ".import\n{\nfunc ExitProcess(4° status)\nfunc GetStdHandle(4° n)\n"
    "func WriteFile(4° h, 4° buf, 4° n, 4° w, 4° ov)\n}\n"
    ".code\n{\n"
    "func put(4° c)\n{ <EAX, ECX, EDX>\n  EAX = c\n  ch = AL\n  GetStdHandle(-11)\n"
    "  WriteFile(EAX, &ch, 1, &written, 0)\n}\n}\n";

// Assembles (ASCII vocabulary), links and runs a program; the runner's text
// ends with "[exit code N]". Assembler messages come back instead when the
// assembly fails.
std::string RunProgram(const std::string& name, const std::string& body) {
  std::string dir = MakeScratchDir("program_" + name);
  WriteText(dir + "/p.zam", kRuntime + body);
  std::string out;
  int rc = RunZasm({"-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o", dir + "/p.obj"}, out);
  if (rc != 0) return "zasm " + std::to_string(rc) + ": " + out;
  int link = 0;
  std::string linkOut =
      ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:" + dir + "/p.exe",
                                       dir + "/p.obj", std::string(ZASM_PROGRAM_DIR) + "/lib/kernel32.lib",
                                       std::string(ZASM_PROGRAM_DIR) + "/lib/user32.lib"},
                 &link);
  if (link != 0) return "link: " + linkOut;
  return ToolOutput(ZT_RUN_PROGRAM, {dir + "/p.exe"});
}

std::string Assemble(const std::string& name, const std::string& source, int* rc, std::string* dump = nullptr);

std::string Expect(const std::string& output, int exitCode) {
  return output + "[exit code " + std::to_string(exitCode) + "]";
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(Programs, LocalsLoopsBranchesAndCalls) {
  const char* body =
      ".code\n{\n"
      "func :C sum3(4° a, 4° b, 4° c)\n{\n  EAX = a\n  EAX += b\n  EAX += c\n}\n"
      // 1 + 2 + 4 + 5 for n = 5 (3 skipped by continue; 9 and above stop)
      "func tri(4° n)\n{ <ESI>\n  4° i, total\n  4° arr .. 4\n  total = 0\n  i = 1\n  ESI = n\n"
      "  loop (i <= ESI)\n  {\n    if (i == 3)\n    {\n      i += 1\n      continue\n    }\n"
      "    elif (i > 10 || i == 9)\n    {\n      break\n    }\n    else\n    {\n"
      "      EAX = i\n      total += EAX\n    }\n    i += 1\n  }\n  exit total\n}\n"
      "entry start()\n{\n  tri(5)\n  EBX = EAX\n  sum3(EBX, 1, 2)\n  ExitProcess(EAX)\n}\n}\n";
  EXPECT_EQ(Expect("", 15), Trim(RunProgram("locals", body)));
}

TEST(Programs, NestedChainsAndLoopControl) {
  // classify(x): 1 for x < 0, 2 for 0, 3 for 1..9 (4 for 5 inside), 5 above.
  const char* body =
      ".code\n{\n"
      "func classify(4° x)\n{\n  EAX = x\n  if (EAX < 0)\n  {\n    exit 1\n  }\n  elif (EAX == 0)\n  {\n"
      "    exit 2\n  }\n  elif (EAX <= 9)\n  {\n    if (EAX == 5)\n    {\n      exit 4\n    }\n"
      "    exit 3\n  }\n  else\n  {\n    exit 5\n  }\n}\n"
      "entry start()\n{\n  4° k\n  k = -2\n"
      "  loop (1)\n  {\n    k += 1\n    if (k == 2)\n    {\n      continue\n    }\n"
      "    if (k > 12)\n    {\n      break\n    }\n    classify(k)\n    EAX += 48\n    put(EAX)\n  }\n"
      "  ExitProcess(0)\n}\n}\n";
  // k = -1 0 1 3 4 5 6 7 8 9 10 11 12 (2 skipped)
  EXPECT_EQ(Expect("1233343333555", 0), Trim(RunProgram("nested", body)));
}

// Flags of a - b as cmp leaves them, and each condition operator's truth.
struct Flags {
  bool cf, zf, sf, of, pf;
};
Flags Compare(int32_t a, int32_t b) {
  uint32_t r = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
  Flags f;
  f.cf = static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  f.zf = r == 0;
  f.sf = (r >> 31) != 0;
  f.of = (((static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & (static_cast<uint32_t>(a) ^ r)) >> 31) != 0;
  f.pf = std::bitset<8>(r & 0xFF).count() % 2 == 0;
  return f;
}

struct Op {
  const char* spelling;
  std::function<bool(const Flags&)> truth;
  // Overflow and parity have no counterpart for exchanged operands: with the
  // constant first they test the flags of the exchanged compare.
  bool exchangedFlags = false;
};

const std::vector<Op>& Operators() {
  static const std::vector<Op> ops = {
      {"∨", [](const Flags& f) { return !f.cf && !f.zf; }},
      {"∨=", [](const Flags& f) { return !f.cf; }},
      {"∧", [](const Flags& f) { return f.cf; }},
      {"∧=", [](const Flags& f) { return f.cf || f.zf; }},
      {"`", [](const Flags& f) { return f.cf; }},
      {"==", [](const Flags& f) { return f.zf; }},
      {">", [](const Flags& f) { return !f.zf && f.sf == f.of; }},
      {">=", [](const Flags& f) { return f.sf == f.of; }},
      {"≥", [](const Flags& f) { return f.sf == f.of; }},
      {"<", [](const Flags& f) { return f.sf != f.of; }},
      {"<=", [](const Flags& f) { return f.zf || f.sf != f.of; }},
      {"!∨", [](const Flags& f) { return f.cf || f.zf; }},
      {"!∨=", [](const Flags& f) { return f.cf; }},
      {"!∧", [](const Flags& f) { return !f.cf; }},
      {"!∧=", [](const Flags& f) { return !f.cf && !f.zf; }},
      {"!`", [](const Flags& f) { return !f.cf; }},
      {"!=", [](const Flags& f) { return !f.zf; }},
      {"!>", [](const Flags& f) { return f.zf || f.sf != f.of; }},
      {"!≥", [](const Flags& f) { return f.sf != f.of; }},
      {"!<", [](const Flags& f) { return f.sf == f.of; }},
      {"!≤", [](const Flags& f) { return !f.zf && f.sf == f.of; }},
      {"!♂", [](const Flags& f) { return !f.of; }, true},
      {"♀", [](const Flags& f) { return !f.pf; }, true},
      {"!◎", [](const Flags& f) { return !f.zf; }},
      {"♂", [](const Flags& f) { return f.of; }, true},
      {"♀♀", [](const Flags& f) { return f.pf; }, true},
      {"◎", [](const Flags& f) { return f.zf; }},
  };
  return ops;
}

// Mirrored truth: "b op a" written with the constant first compares a with b.
TEST(Programs, EveryConditionOperatorOverSignedAndUnsignedPairs) {
  const std::vector<std::pair<int32_t, int32_t>> pairs = {
      {-5, 3}, {3, -5}, {7, 7}, {0x7FFFFFFF, -1}, {1, 2}, {-1, -1}, {0, 100}, {-100, 0}};
  std::string body = ".data\n{\n4° v\n}\n.code\n{\nentry start()\n{\n";
  std::string expected;
  auto emit = [&](const std::string& setup, const std::string& cond, bool truth) {
    body += setup + "  if (" + cond + ")\n  {\n    put(49)\n  }\n  else\n  {\n    put(48)\n  }\n";
    expected += truth ? '1' : '0';
  };
  for (const Op& op : Operators()) {
    for (auto [a, b] : pairs) {
      std::string as = std::to_string(a), bs = std::to_string(b);
      bool t = op.truth(Compare(a, b));
      emit("  EAX = " + as + "\n", "EAX " + std::string(op.spelling) + " " + bs, t);       // register, constant
      bool mirrored = op.exchangedFlags ? op.truth(Compare(b, a)) : t;
      emit("  EAX = " + bs + "\n", as + " " + op.spelling + " EAX", mirrored);             // constant first
      emit("  v = " + as + "\n  EBX = " + bs + "\n", "v " + std::string(op.spelling) + " EBX", t);  // memory, register
      emit("  ECX = " + as + "\n  v = " + bs + "\n", "ECX " + std::string(op.spelling) + " v", t);  // register, memory
      emit("  v = " + as + "\n", "v " + std::string(op.spelling) + " " + bs, t);          // memory, constant
    }
  }
  body += "  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect(expected, 0), Trim(RunProgram("conditions", body)));
}

TEST(Programs, JoinedGroupedAndConstantConditions) {
  std::string body = ".code\n{\nentry start()\n{\n  EAX = 5\n  EBX = 0\n";
  std::string expected;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"EAX > 0 && EBX == 0", true},
      {"EAX > 0 && EBX != 0", false},
      {"EAX < 0 || EBX == 0", true},
      {"EAX < 0 || EBX != 0", false},
      {"(EAX < 0 || EBX == 0) && EAX == 5", true},
      {"(EAX < 0 || EBX == 0) && EAX == 6", false},
      {"EAX == 6 || (EBX == 0 && EAX == 5)", true},
      {"EAX == 6 || (EBX == 1 && EAX == 5)", false},
      {"(EAX == 5)", true},
      {"((EAX == 5))", true},
      {"1", true},
      {"0", false},
      {"2 - 2", false},
      {"EAX == 5 && 0", false},
      {"EAX == 4 || 1", true},
      {"5 > EAX", false},
      {"6 > EAX", true},
  };
  for (const auto& [cond, truth] : cases) {
    body += "  if (" + cond + ")\n  {\n    put(49)\n  }\n  else\n  {\n    put(48)\n  }\n";
    expected += truth ? '1' : '0';
  }
  body += "  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect(expected, 0), Trim(RunProgram("joined", body)));
}

TEST(Programs, CallsInBothConventionsWithEveryArgumentKind) {
  // 33 four-byte arguments (132 bytes) to a C-style function: the caller's
  // add takes a 4-byte immediate.
  std::string params, args;
  for (int i = 0; i < 33; ++i) {
    params += std::string(i ? ", " : "") + "4° p" + std::to_string(i);
    args += std::string(i ? ", " : "") + std::to_string(i + 1);
  }
  std::string body =
      ".data\n{\n4° g = 40\n4° tbl .. 3 = 7, 8, 9\n}\n"
      ".code\n{\n"
      "func :C many(" + params + ")\n{\n  EAX = p0\n  EAX += p32\n}\n"
      // a stdcall function reading through the addresses it gets
      "func store(4° where, 4° value)\n{ <EBX>\n  EBX = where\n  EAX = value\n  [EBX] = EAX\n}\n"
      "func fetch(4° where)\n{ <EBX>\n  EBX = where\n  EAX = [EBX]\n}\n"
      // overloads chosen by argument bytes
      "func pick(4° a)\n{\n  exit 1\n}\n"
      "func pick(4° a, 4° b)\n{\n  exit 2\n}\n"
      "func :C pick2(..)\n{\n  exit 9\n}\n"
      "func viaparam(4° x)\n{\n  store(&x, 77)\n  exit x\n}\n"
      "entry start()\n{\n  4° loc\n  4° arr .. 3\n"
      "  many(" + args + ")\n  EAX += 48\n  put(EAX)\n"  // 1 + 33 = 34 -> 'R'
      "  store(&loc, 65)\n  put(loc)\n"                                 // &local
      "  store(&arr:2, 66)\n  fetch(&arr:2)\n  put(EAX)\n"              // &local with an index
      "  viaparam(1)\n  put(EAX)\n"                                     // &param: 77 'M'
      "  put(g)\n"                                                      // memory symbol: '('
      "  EDX = 67\n  put(EDX)\n"                                        // register
      "  ESI = &tbl\n  put([ESI+4])\n"                                  // bracketed memory: 8
      "  put(tbl:2)\n"                                                  // indexed element: 9
      "  pick(1)\n  EAX += 48\n  put(EAX)\n"
      "  pick(1, 2)\n  EAX += 48\n  put(EAX)\n"
      "  pick2(1, 2, 3)\n  EAX += 48\n  put(EAX)\n"
      "  ExitProcess(EAX)\n}\n}\n";
  std::string out = RunProgram("calls", body);
  EXPECT_EQ(Expect(std::string("RABM(C") + '\x08' + '\x09' + "129", 57), Trim(out));
}

TEST(Programs, ReturnsOfEveryOperandKind) {
  const char* body =
      ".data\n{\n4° g = 3\n}\n"
      ".code\n{\n"
      "func r1()\n{\n  ECX = 1\n  exit ECX\n}\n"     // register
      "func r2()\n{\n  exit 2\n}\n"                  // constant
      "func r3()\n{\n  exit g\n}\n"                  // global
      "func r4()\n{\n  4° l\n  l = 4\n  exit l\n}\n"  // local
      "func r5(4° p)\n{\n  exit p\n}\n"              // parameter
      "func r6()\n{\n  EDX = &g\n  exit [EDX]\n}\n"  // bracketed memory
      "func r7()\n{\n  EAX = 7\n  exit\n  EAX = 0\n}\n"  // bare return
      "entry start()\n{\n  r1()\n  EBX = EAX\n  r2()\n  EBX += EAX\n  r3()\n  EBX += EAX\n  r4()\n  EBX += EAX\n"
      "  r5(5)\n  EBX += EAX\n  r6()\n  EBX += EAX\n  r7()\n  EBX += EAX\n  ExitProcess(EBX)\n}\n}\n";
  EXPECT_EQ(Expect("", 1 + 2 + 3 + 4 + 5 + 3 + 7), Trim(RunProgram("returns", body)));
}

TEST(Programs, EmbeddedDataInTheCode) {
  const char* body =
      ".code\n{\nentry start()\n{\n  → over\n～ text\n  embed [1° | \"OK\", 10]\n～ words\n"
      "  embed [2° | 0x4241, 0x4344]\n～ over\n"
      "  GetStdHandle(-11)\n  WriteFile(EAX, text, 2, &written, 0)\n"
      "  GetStdHandle(-11)\n  WriteFile(EAX, words, 4, &written, 0)\n  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect("OKABDC", 0), Trim(RunProgram("embedded", body)));
}

// Comment marks inside quotes are text wherever a literal stands: initial
// data, "&" of a string constant, embedded data and a character; a quote
// inside a comment is comment.
TEST(Programs, CommentMarksInsideLiteralsAreText) {
  const char* body =
      ".data\n{\n1° url .. = \"http://a/*b*/\" ∥ it's \"quoted\n2° tail .. = “∥「//」” 「 \" 」\n}\n"
      ".code\n{\nentry start()\n{\n  → over\n～ text\n  embed [1° | \"/*//*/\", '/'] // \" '\n～ over\n"
      "  GetStdHandle(-11)\n  WriteFile(EAX, &url, 13, &written, 0)\n"
      "  GetStdHandle(-11)\n  WriteFile(EAX, &\"|//|/*|∥|\", 10, &written, 0) /* \" */\n"
      "  GetStdHandle(-11)\n  WriteFile(EAX, text, 6, &written, 0)\n"
      "  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect("http://a/*b*/|//|/*|\xA1\xCE|/*//*/", 0), Trim(RunProgram("commentmarks", body)));
}

// The address of a local inside brackets is frame pointer + inner offset -
// frame offset - size, as for parameters; with indices, members and a
// register term, in nested blocks and beside other locals.
TEST(Programs, AddressesOfLocalsInsideBrackets) {
  const char* body =
      "struct pair\n{\n4° left\n2° right\n4° arr .. 3\n}\n"
      ".code\n{\n"
      "func viaparam(4° p, 4° q)\n{\n  ECX = 1\n  EAX = [&p]\n  EAX += [&p + ECX * 4]\n}\n"
      "entry start()\n{\n  1° pad\n  4° x\n  4° arr .. 3\n  pair s\n"
      "  x = 100\n  arr:0 = 5\n  arr:1 = 6\n  arr:2 = 7\n  s.left = 11\n  s.right = 12\n  s.arr:2 = 13\n"
      "  EBX = [&x]\n  put(EBX)\n"                                  // 100 'd'
      "  ECX = 2\n  EAX = [&arr + ECX * 4]\n  EAX += 48\n  put(EAX)\n"  // 7 -> '7'
      "  EAX = [&arr:1]\n  EAX += 48\n  put(EAX)\n"                  // 6 -> '6'
      "  EAX = [&s.left]\n  EAX += 54\n  put(EAX)\n"                 // 11 -> 'A'
      "  EAX = 0\n  AX = [2°|&s.right]\n  EAX += 54\n  put(EAX)\n"    // 12 -> 'B'
      "  EAX = [&s.arr:2]\n  EAX += 54\n  put(EAX)\n"                // 13 -> 'C'
      "  ESI = &pair.arr\n  EAX = [&s + ESI + 8]\n  EAX += 54\n  put(EAX)\n"  // s.arr:2 -> 'C'
      "  EDI = 0\n  [4°|&x + EDI] = 90\n  put(x)\n"                     // a store: 'Z'
      "  loop (1)\n  {\n    4° inner\n    inner = 69\n    EAX = [&inner]\n    put(EAX)\n    break\n  }\n"  // 'E'
      "  viaparam(40, 50)\n  EAX += 0\n  put(EAX)\n"                 // 50 + 40 = 90 'Z'
      "  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect("d76ABCCZEZ", 0), Trim(RunProgram("localaddr", body)));
}

// `&` + type name + member chain is the member's offset (no symbol), in an
// expression, in brackets and as a call argument.
TEST(Programs, MemberOffsetsOfTypes) {
  const char* body =
      "struct inner\n{\n2° a\n4° b\n}\n"
      "struct outer\n{\n1° tag\n4° list .. 4\ninner in\n}\n"
      ".data\n{\nouter o\n}\n"
      ".code\n{\n"
      "func show(4° v)\n{\n  EAX = v\n  EAX += 48\n  put(EAX)\n}\n"
      "entry start()\n{\n"
      "  EAX = &inner.b\n  EAX += 48\n  put(EAX)\n"          // 4
      "  EAX = &inner\n  EAX += 48\n  put(EAX)\n"            // 0
      "  show(&outer.list)\n"                                // 2: the layout puts a member at E + (E mod A)
      "  show(&outer.list:3)\n"                              // 14 -> '>'
      "  show(&outer.in.b)\n"                                // 20 + 4 = 24 -> 'H'
      "  EBX = &o\n  [4°|EBX + &outer.in.b] = 7\n  EAX = o.in.b\n  EAX += 48\n  put(EAX)\n"  // 7
      "  ExitProcess(&outer.in.a)\n}\n}\n";
  std::string out = RunProgram("memberoffsets", body);
  // The offsets as the assembler's layout gives them (list at 2, in at 20).
  EXPECT_EQ(Expect("402>H7", 20), Trim(out));
}

// A type alias of a float type is that float type: loads, arithmetic,
// compares and stores take the float forms whatever name the type has.
TEST(Programs, FloatTypeAliasesAreFloats) {
  const char* body =
      "4.° typedef flt\n8.° typedef dbl\n10.° typedef ext\n"
      "struct rec\n{\n4° id\ndbl value\n}\n"
      ".data\n{\ndbl two = 2.0\next three = 3.0\nflt four = 4.0\ndbl minus64 = -64.0\nrec r = 1, 0.5\n4° result\n}\n"
      ".code\n{\n"
      "entry start()\n{\n  dbl local\n"
      "  ST0 = three\n"          // 3
      "  ST0 += two\n"           // 5
      "  ST0 *= four\n"          // 20
      "  ST0 -= two\n"           // 18
      "  ST0 = two - ST0\n"      // -16
      "  ST0 = minus64 / ST0\n"  // 4
      "  ST0 *= r.value\n"       // 2
      "  local = ST0\n"          // a store to a local of the alias type
      "  ST0 = local\n  ST0 += local\n"  // 4
      "  result = ST0 ≯\n"
      "  put(result)\n"
      "  ExitProcess(result)\n}\n}\n";
  EXPECT_EQ(Expect("\x04", 4), Trim(RunProgram("floatalias", body)));
}

// Every x87 memory form with an alias-typed operand encodes as with the
// built-in spelling.
TEST(ProgramShapes, FloatAliasesEncodeAsTheirTypes) {
  const std::vector<std::pair<std::string, std::string>> types = {{"4.°", "flt"}, {"8.°", "dbl"}, {"10.°", "ext"}};
  const std::vector<std::string> statements = {
      "ST0 = v", "v = ST0", "v = ST0 ≯", "ST0 += v", "ST0 -= v", "ST0 *= v", "ST0 /= v", "ST0 ∞ v",
      "ST0 ∞ v ≯", "ST0 = v - ST0", "ST0 = v / ST0", "ST0 = [@|EBX]", "ST0 += [@|EBX]"};
  // Only loads and popping stores take a 10-byte operand.
  const std::vector<std::string> extended = {"ST0 = v", "v = ST0 ≯", "ST0 = [@|EBX]"};
  for (const auto& [builtin, alias] : types) {
    std::string dumps[2];
    for (int k = 0; k < 2; ++k) {
      std::string type = k == 0 ? builtin : alias;
      std::string body;
      for (std::string st : builtin == "10.°" ? extended : statements) {
        size_t at = st.find('@');
        if (at != std::string::npos) st.replace(at, 1, type);
        body += "  " + st + "\n";
      }
      std::string source = "4.° typedef flt\n8.° typedef dbl\n10.° typedef ext\n.data\n{\n" + type +
                           " v\n}\n.code\n{\nfunc f()\n{\n" + body + "}\n}\n";
      int rc = 0;
      std::string dump;
      std::string out = Assemble("alias" + std::to_string(k), source, &rc, &dump);
      ASSERT_EQ(0, rc) << type << "\n" << out;
      dumps[k] = dump.substr(dump.find("<_f@0>:"));
    }
    EXPECT_EQ(dumps[0], dumps[1]) << builtin << " / " << alias;
    // Floats, not integers: no fild/fiadd/fist forms.
    EXPECT_EQ(std::string::npos, dumps[1].find("fi")) << dumps[1];
  }
}

// A parenthesised group followed by "or" is a full alternative: when it is
// true the condition is true, whatever the later alternatives say. The
// truth of each condition is computed here by the host for every input.
TEST(Programs, GroupsFollowedByOr) {
  struct Case {
    const char* cond;  // over EAX, EBX and ECX
    bool (*truth)(int a, int b, int c);
  };
  const Case cases[] = {
      {"(EAX == 1 && EBX == 1) || ECX == 1", [](int a, int b, int c) { return (a == 1 && b == 1) || c == 1; }},
      {"(EAX == 1 || EBX == 1) || ECX == 1", [](int a, int b, int c) { return (a == 1 || b == 1) || c == 1; }},
      {"((EAX == 1 || EBX == 1)) || ECX == 1", [](int a, int b, int c) { return a == 1 || b == 1 || c == 1; }},
      {"(EAX == 1 && EBX == 1) || (ECX == 1 && EAX == 0)",
       [](int a, int b, int c) { return (a == 1 && b == 1) || (c == 1 && a == 0); }},
      {"EAX == 1 || (EBX == 1 || ECX == 1)", [](int a, int b, int c) { return a == 1 || b == 1 || c == 1; }},
      {"((EAX == 1 && EBX == 1) || ECX == 1) && EAX == 1",
       [](int a, int b, int c) { return ((a == 1 && b == 1) || c == 1) && a == 1; }},
      {"(EAX == 1) || (EBX == 1) || (ECX == 1)", [](int a, int b, int c) { return a == 1 || b == 1 || c == 1; }},
      {"((EAX == 1 || EBX == 1) && ECX == 1) || EAX == 0",
       [](int a, int b, int c) { return ((a == 1 || b == 1) && c == 1) || a == 0; }},
      {"(EAX == 0 || (EBX == 1 && ECX == 1)) || (EAX == 1 && ECX == 0)",
       [](int a, int b, int c) { return (a == 0 || (b == 1 && c == 1)) || (a == 1 && c == 0); }},
      {"(EAX == 1 && (EBX == 1 || ECX == 1)) || 0", [](int a, int b, int c) { return a == 1 && (b == 1 || c == 1); }},
  };
  std::string body = ".code\n{\nentry start()\n{\n";
  std::string expected;
  for (const Case& c : cases) {
    for (int v = 0; v < 8; ++v) {
      int a = v & 1, b = (v >> 1) & 1, cc = (v >> 2) & 1;
      body += "  EAX = " + std::to_string(a) + "\n  EBX = " + std::to_string(b) + "\n  ECX = " + std::to_string(cc) +
              "\n  if (" + c.cond + ")\n  {\n    put(49)\n  }\n  else\n  {\n    put(48)\n  }\n";
      expected += c.truth(a, b, cc) ? '1' : '0';
    }
    expected += '.';
    body += "  put(46)\n";
  }
  // In a loop's condition too: counts the values 0..7 whose bits satisfy it.
  body += "  4° n, hits\n  n = 0\n  hits = 0\n  EDX = 0\n  loop ((EDX == 1 && n < 8) || n < 8)\n  {\n"
          "    EAX = n\n    EAX &= 1\n    EBX = n\n    EBX ≯≯ 1\n    EBX &= 1\n"
          "    if ((EAX == 1 && EBX == 1) || n == 4)\n    {\n      hits += 1\n    }\n    n += 1\n  }\n"
          "  EAX = hits\n  EAX += 48\n  put(EAX)\n";
  int hits = 0;
  for (int n = 0; n < 8; ++n) hits += ((n & 1) && ((n >> 1) & 1)) || n == 4;
  expected += static_cast<char>('0' + hits);
  body += "  ExitProcess(0)\n}\n}\n";
  EXPECT_EQ(Expect(expected, 0), Trim(RunProgram("groupsor", body)));
}

// Every argument takes a machine word on the stack, as the callee's `ret`
// counts it: 8- and 16-bit registers, the high byte registers among them,
// to standard and C-style callees. ESP is the same before and after.
TEST(Programs, NarrowRegisterArgumentsKeepTheStackBalanced) {
  const char* body =
      ".code\n{\n"
      "func low16(2° h)\n{\n  EAX = h <◎\n}\n"
      "func low8(1° b)\n{\n  EAX = b <◎\n}\n"
      "func two(2° h, 1° b)\n{\n  EAX = h <◎\n  ECX = b <◎\n  EAX += ECX\n}\n"
      "func :C cmix(1° b, 2° h, 4° d)\n{\n  EAX = b <◎\n  ECX = h <◎\n  EAX += ECX\n  EAX += d\n}\n"
      "entry start()\n{ <EBX, ESI>\n  EBX = ESP\n"
      "  EAX = 0x1234\n  low16(AX)\n  ESI = EAX\n"                 // 0x1234
      "  ECX = 0x4321\n  low16(CX)\n  ESI += EAX\n"                // + 0x4321
      "  EDX = 0x0507\n  low8(DH)\n  ESI += EAX\n"                 // + 5
      "  low8(DL)\n  ESI += EAX\n"                                 // + 7
      "  EAX = 0x1009\n  two(AX, AH)\n  ESI += EAX\n"              // + 0x1009 + 0x10
      "  ECX = 3\n  EDX = 0x200\n  cmix(CL, DX, 0x10000)\n  ESI += EAX\n"  // + 3 + 0x200 + 0x10000
      "  EBX -= ESP\n  ExitProcess(EBX)\n}\n}\n";
  // The exit code is the stack's imbalance; the sum is checked separately.
  EXPECT_EQ(Expect("", 0), Trim(RunProgram("narrowargs", body)));
  std::string sum = std::string(body);
  sum.replace(sum.find("EBX -= ESP\n  ExitProcess(EBX)"), 29, "ExitProcess(ESI)");
  EXPECT_EQ(Expect("", 0x1234 + 0x4321 + 5 + 7 + 0x1009 + 0x10 + 3 + 0x200 + 0x10000), Trim(RunProgram("narrowsum", sum)));
}

// A frame larger than a page is entered page by page before the body runs,
// as Windows grows a thread's stack one guard page at a time: functions with
// frames just past a page, of 64 KB written at its lowest byte first, and
// nested ones run, and the entry keeps every register the caller set (EAX,
// ECX and EDX arrive as values here). A store far below ESP that skips the
// guard page is refused by the emulator.
TEST(Programs, FramesPastAPageAreEnteredPageByPage) {
  const char* body =
      ".code\n{\n"
      "func past()\n{\n  4° a .. 1025\n  a:1024 = 3\n  a:0 = ECX\n  EAX += a:0\n  EAX += a:1024\n}\n"
      "func deep()\n{\n  4° t .. 16384\n  t:0 = EDX\n  t:16383 = 5\n  EAX = t:0\n  EAX += t:16383\n}\n"
      "func nest(4° n)\n{\n  4° t .. 5000\n  EAX = 0\n  if (n != 0)\n  {\n    t:0 = 1\n    EAX = n\n"
      "    EAX -= 1\n    nest(EAX)\n    EAX += t:0\n  }\n}\n"
      "entry start()\n{ <EBX>\n  EAX = 10\n  ECX = 20\n  past()\n  EBX = EAX\n  EDX = 4\n  deep()\n"
      "  EBX += EAX\n  nest(3)\n  EBX += EAX\n  ExitProcess(EBX)\n}\n}\n";
  EXPECT_EQ(Expect("", 10 + 20 + 3 + 4 + 5 + 3), Trim(RunProgram("bigframes", body)));
  const char* skip =
      ".code\n{\nentry start()\n{\n  EBX = ESP\n  EBX -= 0x3000\n  [EBX] = EAX\n  ExitProcess(0)\n}\n}\n";
  std::string out = RunProgram("skipguard", skip);
  EXPECT_NE(std::string::npos, out.find("below the guard page")) << out;
}

// A call is matched to a function by its parameter slots, one an argument
// whatever the parameter's size, each argument of its parameter's width:
// overloads with one and with two slots are told apart by the arguments'
// count, not their bytes, and each call leaves the stack as it found it (the
// exit code sums the wrong picks and any imbalance).
TEST(Programs, CallsMatchFunctionsBySlots) {
  const char* body =
      ".code\n{\n"
      "func take(4° a)\n{\n  exit 1\n}\n"
      "func take(2° a, 2° b)\n{\n  EAX = a <◎\n  ECX = b <◎\n  EAX += ECX\n}\n"
      "func bytes(1° a, 1° b, 1° c, 1° d)\n{\n  EAX = a <◎\n  ECX = d <◎\n  EAX += ECX\n}\n"
      "entry start()\n{ <EBX, ESI>\n  ESI = 0\n  EBX = ESP\n"
      "  EAX = 0x00050003\n  take(EAX)\n  if (EAX != 1)\n  {\n    ESI += 1\n  }\n"
      "  EAX = 0x00050003\n  ECX = 0x40\n  take(AX, CX)\n  if (EAX != 0x43)\n  {\n    ESI += 2\n  }\n"
      "  EAX = 1\n  ECX = 4\n  bytes(AL, AL, AL, CL)\n  if (EAX != 5)\n  {\n    ESI += 4\n  }\n"
      "  EBX -= ESP\n  ESI += EBX\n  ExitProcess(ESI)\n}\n}\n";
  EXPECT_EQ(Expect("", 0), Trim(RunProgram("slots", body)));
}

// The stdcall names count the bytes the callee's ret removes (a machine word
// a parameter), so overloads by slots get names of their own, as a C
// compiler names them.
TEST(ProgramShapes, StdcallNamesCountSlots) {
  std::string dir = MakeScratchDir("slotnames");
  WriteText(dir + "/s.zam",
            ".import\n{\nfunc ext(2° a, 1° b)\n}\n.code\n{\nfunc take(4° a)\n{\n}\n"
            "func take(2° a, 2° b)\n{\n}\nfunc :C c(1° a)\n{\n}\nfunc g()\n{\n  ext(AX, BL)\n}\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj"}, out)) << out;
  std::string names = ToolOutput("/usr/bin/llvm-nm", {dir + "/s.obj"});
  for (const char* name : {"_take@4", "_take@8", "_ext@8", "_c\n", "_g@0"})
    EXPECT_NE(std::string::npos, names.find(name)) << name << "\n" << names;
  EXPECT_EQ(std::string::npos, names.find("_ext@3")) << names;
}

// What a call pushes must be what the callee's ret removes: a call with
// another number of arguments than any overload has parameters is refused
// (88), and so is an argument wider than its slot (177), which one push
// cannot carry whole.
TEST(ProgramShapes, CallsWhosePushesWouldNotMatchAreRefused) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"two(EAX)", "two 不存在参数匹配的的函数"},
      {"one(AX, AX)", "one 不存在参数匹配的的函数"},
      // A narrow parameter takes only an argument of its own width, and a
      // 4-byte one no narrower argument (its upper bytes would be garbage).
      {"two(AX, EAX)", "two 不存在参数匹配的的函数"},
      {"two(1, 2)", "two 不存在参数匹配的的函数"},
      {"one(AX)", "one 不存在参数匹配的的函数"},
      {"one(big)", "big 函数调用参数大于一个参数栈位"},
      {"one(arr)", "arr 函数调用参数大于一个参数栈位"},  // a whole array
      {"one(pt)", "pt 函数调用参数大于一个参数栈位"},    // a structure
      {"vc(1, big)", "big 函数调用参数大于一个参数栈位"},
      // A variadic function's fixed parameters follow the same rules: each
      // takes an argument of its width, and none may be left out.
      {"vc()", "vc 不存在参数匹配的的函数"},
      {"v2(1)", "v2 不存在参数匹配的的函数"},
      {"v2(AX, 1)", "v2 不存在参数匹配的的函数"},
      {"vb(1)", "vb 不存在参数匹配的的函数"},
      {"vb(AX, 1)", "vb 不存在参数匹配的的函数"},
  };
  const std::string head =
      "∑ P\n{\n4° x\n4° y\n}\n.data\n{\n8° big\n4° arr .. 3\nP pt\n}\n.code\n{\n"
      "func two(2° a, 2° b)\n{\n}\nfunc one(4° a)\n{\n}\nfunc :C vc(4° n, ..)\n{\n}\n"
      "func :C v2(4° a, 4° b, ..)\n{\n}\nfunc :C vb(1° a, ..)\n{\n}\nfunc f()\n{\n  ";
  for (const auto& c : cases) {
    int rc = 0;
    std::string out = Assemble("pushes", head + c.call + "\n}\n}\n", &rc);
    EXPECT_EQ(-3 & 0xFF, rc & 0xFF) << c.call;
    EXPECT_NE(std::string::npos, port::ToUtf8(port::FromSystemCodePage(out)).find(c.message)) << c.call << "\n"
                                                                                              << out;
  }
  // An element, a member and an 8-byte value's half in brackets take one slot.
  int rc = 0;
  std::string out = Assemble("pushes_ok",
                             head + "one(arr:2)\n  one(pt.y)\n  one([&big + 4])\n  vc(1)\n  vc(1, AX, 3)\n"
                                    "  v2(1, 2)\n  v2(EAX, 2, AL, 4, 5)\n  vb(AL)\n  vb(AL, 1, 2)\n}\n}\n",
                             &rc);
  EXPECT_EQ(0, rc) << out;
  // A 32-bit constant in 16-bit code would be pushed as two slots.
  out = Assemble("pushes16", ".bits 16\n.code\n{\nfunc k(2° a)\n{\n}\nfunc f()\n{\n  k(0x1234)\n  k(0x12345)\n}\n}\n",
                 &rc);
  EXPECT_EQ(-3 & 0xFF, rc & 0xFF);
  std::string text = port::ToUtf8(port::FromSystemCodePage(out));
  EXPECT_NE(std::string::npos, text.find("0x12345 函数调用参数大于一个参数栈位")) << text;
  EXPECT_EQ(std::string::npos, text.find("0x1234 ")) << text;
}

// In 64-bit code every argument is pushed as eight bytes: the caller of a
// C-style function removes eight bytes an argument, as the callee of the
// default convention does with its ret.
TEST(ProgramShapes, CStyleCallsIn64BitCodeRemoveWhatTheyPushed) {
  std::string dir = MakeScratchDir("cstyle64");
  WriteText(dir + "/s.zam",
            ".bits 64\n.code\n{\nfunc :C g(4° a, 4° b)\n{\n}\nfunc s(4° a, 4° b)\n{\n}\n"
            "func f()\n{\n  g(EAX, 5)\n  s(EAX, 5)\n}\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj"}, out)) << out;
  std::string text = ToolOutput("/usr/bin/llvm-objdump", {"-d", "--no-show-raw-insn", "--triple=x86_64", dir + "/s.obj"});
  EXPECT_NE(std::string::npos, text.find("addq\t$16, %rsp")) << text;
  EXPECT_NE(std::string::npos, text.find("retq\t$16")) << text;
}

// In 16-bit code the machine word is 2 bytes: a low byte register is pushed
// as its 16-bit register; AH..BH have none and are refused.
TEST(ProgramShapes, NarrowRegisterArgumentsIn16BitCode) {
  int rc = 0;
  std::string dump;
  Assemble("bits16", ".bits 16\n.code\n{\nfunc f(1° b)\n{\n}\nfunc g()\n{\n  f(BL)\n}\n}\n", &rc, &dump);
  ASSERT_EQ(0, rc);
  // Assemble left the object in its scratch folder.
  std::string object = (std::filesystem::current_path() / "scratch_shape_bits16" / "s.obj").string();
  std::string text = ToolOutput("/usr/bin/llvm-objdump", {"-d", "--triple=i386-unknown-unknown-code16", object});
  EXPECT_NE(std::string::npos, text.find("pushw\t%bx")) << text;
  std::string out = Assemble("bits16ah", ".bits 16\n.code\n{\nfunc f(1° b)\n{\n}\nfunc g()\n{\n  f(AH)\n}\n}\n", &rc);
  EXPECT_EQ(-3 & 0xFF, rc & 0xFF);
  EXPECT_NE(std::string::npos, port::ToUtf8(port::FromSystemCodePage(out)).find("AH 函数调用参数名不正确")) << out;
}

// The reproducers in the shipped Chinese vocabulary with the shipped
// headers: each exits 0.
std::string RunChinese(const std::string& name, const std::string& source) {
  std::string dir = MakeScratchDir("chinese_" + name);
  WriteText(dir + "/p.zam", source);
  std::string out;
  int rc = RunZasm({"-s", dir + "/p.zam", "-l", DefaultLanguageFile(), "-o", dir + "/p.obj"}, out);
  if (rc != 0) return "zasm " + std::to_string(rc) + ": " + port::ToUtf8(port::FromSystemCodePage(out));
  int link = 0;
  std::string linkOut =
      ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE", "/OUT:" + dir + "/p.exe",
                                       dir + "/p.obj", std::string(ZASM_PROGRAM_DIR) + "/lib/kernel32.lib"},
                 &link);
  if (link != 0) return "link: " + linkOut;
  return ToolOutput(ZT_RUN_PROGRAM, {dir + "/p.exe"});
}

TEST(Programs, ShippedVocabularyPrograms) {
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"localaddr",
       ".包含文<*kernel32.zah>\n\n.代码段\n{\n入口 开始()\n{\n  双字 数组 .. 3\n  数组:0 = 5\n  数组:1 = 6\n"
       "  数组:2 = 7\n  计数32 = 2\n  累加32 = [&数组 + 计数32 * 4]\n  累加32 -= 7\n  ExitProcess(累加32)\n}\n}\n"},
      {"double",
       ".包含文<*kernel32.zah>\n\n.数据段\n{\n双精度 二 = 2.0\n双字 结果\n}\n\n.代码段\n{\n入口 开始()\n{\n"
       "  浮0 = 二\n  结果 = 浮0 ≯\n  累加32 = 结果\n  累加32 -= 2\n  ExitProcess(累加32)\n}\n}\n"},
      {"extended",
       ".包含文<*kernel32.zah>\n\n.数据段\n{\n双精度 二 = 2.0\n扩展精度 三 = 3.0\n双字 结果\n}\n\n.代码段\n{\n"
       "入口 开始()\n{\n  浮0 = 三\n  浮0 += 二\n  结果 = 浮0 ≯\n  累加32 = 结果\n  累加32 -= 5\n"
       "  ExitProcess(累加32)\n}\n}\n"},
      {"member",
       ".包含文<*kernel32.zah>\n\n结构体 对\n{\n双字 左\n字 右\n}\n\n.代码段\n{\n入口 开始()\n{\n"
       "  累加32 = &对.右\n  累加32 -= 4\n  ExitProcess(累加32)\n}\n}\n"},
      {"groupor",
       ".包含文<*kernel32.zah>\n\n.代码段\n{\n入口 开始()\n{\n  累加32 = 1\n  基数32 = 2\n"
       "  如果 ((累加32 == 1 && 基数32 == 2) || 累加32 == 9)\n  {\n    ExitProcess(0)\n  }\n  ExitProcess(1)\n}\n}\n"},
      {"wordarg",
       ".包含文<*kernel32.zah>\n\n.代码段\n{\n函数 低半(字 h)\n{\n  累加32 = h <◎\n}\n\n入口 开始()\n{ <基数32>\n"
       "  基数32 = 栈址32\n  累加16 = 77\n  低半(累加16)\n  基数32 -= 栈址32\n  ExitProcess(基数32)\n}\n}\n"},
      {"overloadslots",
       ".包含文<*kernel32.zah>\n\n.代码段\n{\n函数 取(双字 a)\n{\n  退出 1\n}\n函数 取(字 a, 字 b)\n{\n  退出 2\n}\n"
       "入口 开始()\n{ <基数32>\n  基数32 = 0\n  取(累加32)\n  基数32 += 累加32\n  取(累加16, 累加16)\n"
       "  基数32 += 累加32\n  基数32 -= 3\n  ExitProcess(基数32)\n}\n}\n"},
  };
  for (const auto& [name, source] : programs) EXPECT_EQ("[exit code 0]", Trim(RunChinese(name, source))) << name;
}

// --- Shapes and messages ----------------------------------------------------------

std::string Assemble(const std::string& name, const std::string& source, int* rc, std::string* dump) {
  std::string dir = MakeScratchDir("shape_" + name);
  WriteText(dir + "/s.zam", source);
  std::string out;
  *rc = RunZasm({"-s", dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj"}, out);
  if (dump && *rc == 0) *dump = ToolOutput("/usr/bin/llvm-objdump", {"-d", "--no-show-raw-insn", dir + "/s.obj"});
  return out;
}

TEST(ProgramShapes, GeneratedCode) {
  int rc = 0;
  std::string dump;
  Assemble("plain", ".code\n{\nfunc f()\n{\n}\n}\n", &rc, &dump);
  ASSERT_EQ(0, rc);
  size_t at = dump.find("<_f@0>:");
  ASSERT_NE(std::string::npos, at) << dump;
  std::string f = dump.substr(at);
  EXPECT_NE(std::string::npos, f.find("pushl\t%ebp")) << f;
  EXPECT_NE(std::string::npos, f.find("movl\t%esp, %ebp")) << f;
  EXPECT_NE(std::string::npos, f.find("leave")) << f;
  EXPECT_NE(std::string::npos, f.find("retl\t$0")) << f;
  EXPECT_EQ(std::string::npos, f.find("addl")) << f;

  Assemble("cstyle",
           ".code\n{\nfunc :C g(4° a, 4° b, 4° c)\n{\n}\nfunc f()\n{\n  g(1, 2, 3)\n  if (5 > EAX)\n  {\n"
           "    EAX = 1\n  }\n  else\n  {\n    EAX = 2\n  }\n}\n}\n",
           &rc, &dump);
  ASSERT_EQ(0, rc);
  EXPECT_NE(std::string::npos, dump.find("addl\t$12, %esp")) << dump;
  // 5 > EAX compares EAX with 5 and jumps away when not "less".
  EXPECT_NE(std::string::npos, dump.find("cmpl\t$5, %eax")) << dump;
  EXPECT_NE(std::string::npos, dump.find("jge")) << dump;
  // The if-block ends with a jump over the else-block.
  EXPECT_NE(std::string::npos, dump.find("jmp")) << dump;

  // 33 four-byte arguments of a C-style call: the add's immediate is sized
  // by its value (a one-byte one would be sign-extended to -124).
  std::string params, args;
  for (int i = 0; i < 33; ++i) {
    params += std::string(i ? ", " : "") + "4° p" + std::to_string(i);
    args += std::string(i ? ", " : "") + "1";
  }
  Assemble("wide", ".code\n{\nfunc :C g(" + params + ")\n{\n}\nfunc f()\n{\n  g(" + args + ")\n}\n}\n", &rc,
           &dump);
  ASSERT_EQ(0, rc);
  EXPECT_NE(std::string::npos, dump.find("addl\t$132, %esp")) << dump;

  // while 1: no conditional code at all.
  Assemble("forever", ".code\n{\nfunc f()\n{\n  loop (1)\n  {\n    EAX += 1\n  }\n}\n}\n", &rc, &dump);
  ASSERT_EQ(0, rc);
  EXPECT_EQ(std::string::npos, dump.find("cmp")) << dump;
  for (const char* jcc : {"\tja", "\tjb", "\tje", "\tjn", "\tjg", "\tjl", "\tjo", "\tjp", "\tjs"})
    EXPECT_EQ(std::string::npos, dump.find(jcc)) << dump;
}

TEST(ProgramShapes, EntryDirectiveNamesTheEntryAsItsSymbol) {
  for (const auto& [header, directive] : std::vector<std::pair<std::string, std::string>>{
           {"entry go(4° a, 4° b)", "/ENTRY:go@8"}, {"entry go(2° a, 1° b)", "/ENTRY:go@8"},
           {"entry :C go(4° a)", "/ENTRY:go"}, {"entry :C go(..)", "/ENTRY:go"}}) {
    std::string dir = MakeScratchDir("entry");
    WriteText(dir + "/s.zam", ".code\n{\n" + header + "\n{\n}\n}\n");
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj"}, out)) << out;
    std::string text = ToolOutput("/usr/bin/llvm-readobj", {"--coff-directives", dir + "/s.obj"});
    size_t at = text.find("/ENTRY:");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_EQ(directive, text.substr(at, text.find_first_of(" \n", at) - at)) << header;
  }
}

// Blocks, condition groups and expression parentheses nest by recursion:
// up to 200 levels assemble (and run), deeper ones are refused with one
// message at the opening token, also with the 1 MB stack of a Windows main
// thread and far past the limit.
TEST(ProgramShapes, DeepNestingHasALimitWithAMessage) {
  auto blocks = [](int n) {
    std::string s = ".code\n{\nentry start()\n{\n  EAX = 0\n";
    for (int i = 0; i < n; ++i) s += "  if (EAX < " + std::to_string(i + 1) + ")\n  {\n    EAX += 1\n";
    for (int i = 0; i < n; ++i) s += "  }\n";
    return s + "  ExitProcess(EAX)\n}\n}\n";
  };
  auto groups = [](int n) {
    return ".code\n{\nentry start()\n{\n  EAX = 7\n  if (" + std::string(n, '(') + "EAX == 7" + std::string(n, ')') +
           ")\n  {\n    ExitProcess(1)\n  }\n  ExitProcess(2)\n}\n}\n";
  };
  auto parens = [](int n) {
    return ".code\n{\nentry start()\n{\n  EAX = " + std::string(n, '(') + "3" + std::string(n, ')') +
           " + 4\n  ExitProcess(EAX)\n}\n}\n";
  };
  auto brackets = [](int n) {
    return ".data\n{\n4° v = 9\n}\n.code\n{\nentry start()\n{\n  EBX = &v\n  EAX = [" + std::string(n, '(') + "EBX" +
           std::string(n, ')') + "]\n  ExitProcess(EAX)\n}\n}\n";
  };
  // Within the limit: the programs run.
  EXPECT_EQ(Expect("", 200), Trim(RunProgram("deepblocks", blocks(200))));
  EXPECT_EQ(Expect("", 1), Trim(RunProgram("deepgroups", groups(200))));
  EXPECT_EQ(Expect("", 7), Trim(RunProgram("deepparens", parens(199))));
  EXPECT_EQ(Expect("", 9), Trim(RunProgram("deepbrackets", brackets(199))));
  // Past it, and far past it under a 1 MB stack: one message, exit -3.
  struct Case {
    std::string source;
    int line;
    const char* token;
  };
  const std::vector<Case> cases = {
      {blocks(201), 5 + 3 * 200 + 2, "{"}, {blocks(4000), 5 + 3 * 200 + 2, "{"},
      {groups(201), 6, "("},               {groups(6000), 6, "("},
      {parens(200), 5, "("},               {parens(6000), 5, "("},
      {brackets(200), 10, "["},            {brackets(6000), 10, "["},
  };
  for (const Case& c : cases) {
    std::string dir = MakeScratchDir("deep");
    WriteText(dir + "/s.zam", kRuntime + c.source);
    int rc = 0;
    std::string out = ToolOutput("/bin/sh", {"-c", "ulimit -s 1024; LC_ALL=C exec \"$0\" \"$@\"", ZASM_PROGRAM, "-s",
                                             dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj"},
                                 &rc);
    std::string text = port::ToUtf8(port::FromSystemCodePage(out));
    EXPECT_EQ(-3 & 0xFF, rc & 0xFF) << text;
    int runtimeLines = 0;
    for (char ch : std::string(kRuntime)) runtimeLines += ch == '\n';
    std::string where = "行: " + std::to_string(runtimeLines + c.line) + " ";
    EXPECT_NE(std::string::npos, text.find(where)) << where << "\n" << text;
    EXPECT_NE(std::string::npos, text.find(std::string(c.token) + " 系统内存不足")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
  }
}

// Types built on the ones before: each holding two of the previous (the size
// doubles per level, up to 1 GB: one level more is past what an object
// holds) or one (a chain of 4,500). Each type is laid out once and the debug
// data walk them without recursion, so the assembly takes a moment on a 1 MB
// stack, with debug data.
TEST(ProgramShapes, TypesBuiltOnEachOtherAssembleInLinearTime) {
  auto types = [](int levels, bool pairs) {
    std::string s = "struct t0\n{\n4° v\n}\n";
    for (int i = 1; i <= levels; ++i) {
      std::string prev = "t" + std::to_string(i - 1);
      s += "struct t" + std::to_string(i) + "\n{\n" + prev + " a\n" + (pairs ? prev + " b\n" : "") + "}\n";
    }
    // A global of a type low enough to keep the data small (a chain's top).
    std::string held = "t" + std::to_string(pairs ? 8 : levels);
    return s + ".data\n{\n" + held + " g\n}\n.code\n{\nentry start()\n{\n  ExitProcess(7)\n}\n}\n";
  };
  for (const std::string& source : {types(28, true), types(4500, false)}) {
    std::string dir = MakeScratchDir("types");
    WriteText(dir + "/s.zam", kRuntime + source);
    int rc = 0;
    // A CPU-time ceiling, not a timing: a walk per use is exponential here
    // (hours), one layout per type takes seconds even under AddressSanitizer
    // on a loaded machine.
    std::string out = ToolOutput("/bin/sh", {"-c", "ulimit -s 1024; ulimit -t 120; LC_ALL=C exec \"$0\" \"$@\"", ZASM_PROGRAM,
                                             "-s", dir + "/s.zam", "-l", AsciiLanguageFile(), "-o", dir + "/s.obj", "-d", "-b",
                                             dir + "/s.zdb"},
                                 &rc);
    EXPECT_EQ(0, rc) << port::ToUtf8(port::FromSystemCodePage(out));
    const std::string text = ReadAll(dir + "/s.zdb");
    EXPECT_NE(std::string::npos, text.find(">t0<")) << text.substr(0, 400);
    EXPECT_EQ(Expect("", 7), Trim(RunProgram("types", source)));
  }
}

TEST(ProgramShapes, Messages) {
  struct Case {
    std::string body;
    std::string message;  // "code" expected among the messages
  };
  const std::vector<Case> cases = {
      {"  if (EAX == 1\n  {\n  }", "表达示括号不匹配"},                 // 116
      {"  if ()\n  {\n  }", "表达示空括号"},                            // 122
      {"  if EAX == 1\n  {\n  }", "条件表达示中字符不正确"},            // 136
      {"  if (EAX EAX)\n  {\n  }", "比较操作符不正确"},                 // 137
      {"  if (EAX == 1 EBX)\n  {\n  }", "比较操作符不正确"},           // 137
      {"  if ([EAX] == [EBX])\n  {\n  }", "比较两个内存操作数错误"},    // 138
      {"  if (1 == 2)\n  {\n  }", "比较两个立即数操作数错误"},          // 139
      {"  break", "中断(break)语句用法不正确"},                         // 91
      {"  continue", "继续(continue)语句用法不正确"},                   // 93
      {"  g(1, 2)", "不存在参数匹配的的函数"},                          // 88
      {"  4° a .. 0", "定义局部变量数组大小不正确"},                     // 84
      {"  4° a .. 5 / 0", "定义局部变量数组大小不正确"},                 // 84
      {"  4° a .. 70000 * 70000", "定义局部变量数组大小不正确"},         // 84
      {"  1° a .. 1200000000\n  1° b .. 1200000000", "b 定义局部变量数组大小不正确"},  // 84: a frame past 2 GB
      {"  4° a b", "定义局部变量格式不正确"},                           // 83
      {"  exit EAX EBX", "函数返回(return)语句的返回参数不正确"},        // 94
      {"  g 1", "函数调用格式不正确"},                                  // 85
      {"  embed 4° | 1]", "嵌入语句缺少中括号"},                         // 97
      {"  embed [EAX | 1]", "嵌入语句缺少数据类型"},                     // 98
      {"  embed [4° 1]", "嵌入语句缺少分隔符"},                          // 99
      {"  embed [4° | 1] 2", "嵌入语句格式不正确"},                      // 100
  };
  for (const Case& c : cases) {
    int rc = 0;
    std::string out = Assemble("msg", ".code\n{\nfunc g(4° x)\n{\n}\nfunc f()\n{\n" + c.body + "\n}\n}\n", &rc);
    EXPECT_EQ(-3 & 0xFF, rc & 0xFF) << c.body;
    EXPECT_NE(std::string::npos, port::ToUtf8(port::FromSystemCodePage(out)).find(c.message)) << c.body << "\n"
                                                                                              << out;
  }
  int rc = 0;
  std::string out = Assemble("entry2", ".code\n{\nentry a()\n{\n}\nentry b()\n{\n}\n}\n", &rc);
  EXPECT_NE(std::string::npos, port::ToUtf8(port::FromSystemCodePage(out)).find("开始函数已经定义了")) << out;
}

}  // namespace
