// Generated differential check of constant expressions: random expressions
// of numbers, characters, signs, parentheses and the operators + - * / % & |
// are assembled into one program (ASCII vocabulary) that stores each value,
// run under the emulator, and compared with a small model of the guide's
// rules: two levels read from left to right (* / % & | above + -), a sign
// -, +, ~ or ! (logical not) before a number, 32-bit signed arithmetic that
// wraps, division truncating toward zero. The fixed seeds run in every test
// run; ZT_DIFF_SEEDS=N (or FIRST-LAST) runs more (scripts/differential).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tool_test_util.h"
#include "tests/support/perun.h"
#include "zasm_fixture.h"

namespace {

struct Rng : SplitMix {
  explicit Rng(uint64_t seed) : SplitMix(seed, 7) {}
};

struct Reject {};

struct Node {
  char op = 0;  // 0: a number; otherwise + - * / % & |
  std::string text;
  int32_t value = 0;
  std::unique_ptr<Node> l, r;
};
using NodeP = std::unique_ptr<Node>;

int Level(char op) { return op == '+' || op == '-' ? 1 : 2; }

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int32_t Eval(const Node& n) {
  if (!n.op) return n.value;
  int32_t a = Eval(*n.l), b = Eval(*n.r);
  switch (n.op) {
    case '+': return Wrap(int64_t{a} + b);
    case '-': return Wrap(int64_t{a} - b);
    case '*': return Wrap(int64_t{a} * b);
    case '&': return a & b;
    case '|': return a | b;
    case '/':
      if (b == 0) throw Reject{};
      return b == -1 ? Wrap(-int64_t{a}) : a / b;
    default:  // %
      if (b == 0) throw Reject{};
      return b == -1 ? 0 : a % b;
  }
}

struct Number {
  const char* text;
  int32_t value;
};
const Number kNumbers[] = {
    {"0", 0},
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"7", 7},
    {"10", 10},
    {"100", 100},
    {"255", 255},
    {"256", 256},
    {"65535", 65535},
    {"65536", 65536},
    {"1000000", 1000000},
    {"2147483647", INT32_MAX},
    {"0x7FFFFFFF", INT32_MAX},
    {"0x80000000", INT32_MIN},
    {"0xFFFFFFFF", -1},
    {"4294967295", -1},
    {"0x10", 16},
    {"0xFF", 255},
    {"'a'", 'a'},
    {"'0'", '0'},
};

NodeP Leaf(Rng& rng) {
  const Number& n = kNumbers[rng.Below(sizeof kNumbers / sizeof kNumbers[0])];
  auto leaf = std::make_unique<Node>();
  leaf->text = n.text;
  leaf->value = n.value;
  // A sign stands before a number (not before a character).
  switch (n.text[0] == '\'' ? 7 : rng.Below(8)) {
    case 0: leaf->text = "-" + leaf->text; leaf->value = Wrap(-int64_t{n.value}); break;
    case 1: leaf->text = "~" + leaf->text; leaf->value = ~n.value; break;
    case 2: leaf->text = "!" + leaf->text; leaf->value = n.value == 0 ? 1 : 0; break;
    case 3: leaf->text = "+" + leaf->text; break;
    default: break;
  }
  return leaf;
}

NodeP Tree(Rng& rng, int depth) {
  if (depth == 0 || rng.Below(4) == 0) return Leaf(rng);
  static const char kOps[] = {'+', '-', '*', '/', '%', '&', '|'};
  auto n = std::make_unique<Node>();
  n->op = kOps[rng.Below(sizeof kOps)];
  n->l = Tree(rng, depth - 1);
  n->r = Tree(rng, depth - 1);
  return n;
}

// The expression's text: parentheses only where the two levels and the left
// to right reading need them, and now and then where they do not.
std::string Text(const Node& n, Rng& rng) {
  if (!n.op) return n.text;
  auto side = [&](const Node& s, bool right) {
    std::string t = Text(s, rng);
    bool need = s.op && (Level(s.op) < Level(n.op) || (right && Level(s.op) == Level(n.op)));
    return need || (s.op && rng.Below(4) == 0) ? "(" + t + ")" : t;
  };
  return side(*n.l, false) + " " + n.op + " " + side(*n.r, true);
}

std::vector<uint64_t> Seeds() { return DifferentialSeeds({1, 2}); }

TEST(Differential, ConstantExpressionsComputeWhatTheRulesSay) {
  std::string dir = MakeScratchDir("differential");
  size_t checked = 0;
  for (uint64_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    const int kCount = 600;
    std::vector<std::string> texts;
    std::vector<int32_t> expected;
    std::string code;
    while (static_cast<int>(texts.size()) < kCount) {
      NodeP t = Tree(rng, 3);
      int32_t v;
      try {
        v = Eval(*t);
      } catch (Reject&) {
        continue;
      }
      std::string text = Text(*t, rng);
      std::string slot = "res:" + std::to_string(texts.size());
      // As an immediate of a memory store, and through a register.
      if (rng.Below(2))
        code += "  " + slot + " = " + text + "\n";
      else
        code += "  EAX = " + text + "\n  " + slot + " = EAX\n";
      texts.push_back(text);
      expected.push_back(v);
    }
    std::string source = ".data\n{\n4° res .. " + std::to_string(kCount) + "\n4° written\n}\n" +
                         ".import\n{\nfunc ExitProcess(4° status)\nfunc GetStdHandle(4° n)\n"
                         "func WriteFile(4° h, 4° buf, 4° n, 4° w, 4° ov)\n}\n"
                         ".code\n{\nentry start()\n{\n" +
                         code + "  GetStdHandle(-11)\n  WriteFile(EAX, &res, " + std::to_string(kCount * 4) +
                         ", &written, 0)\n  ExitProcess(0)\n}\n}\n";
    WriteText(dir + "/p.zam", source);
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o", dir + "/p.obj"}, out))
        << out << "\n" << source;
    zt::PeRunResult r = LinkAndRun({dir + "/p.obj"}, dir + "/p.exe", {"kernel32"}, {"/FIXED"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(static_cast<size_t>(kCount) * 4, r.output.size());
    int shown = 0;
    for (int k = 0; k < kCount; ++k) {
      int32_t got;
      std::memcpy(&got, r.output.data() + 4 * k, 4);
      if (got != expected[k] && shown++ < 10)
        ADD_FAILURE() << texts[k] << ": assembled " << got << ", rules " << expected[k];
      ++checked;
    }
  }
  std::printf("%zu expressions checked\n", checked);
}

}  // namespace
