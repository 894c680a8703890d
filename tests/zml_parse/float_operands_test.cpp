// "%", "&", "|", "^", ">>", "<<" and "~" take integers only: a floating
// operand, wherever it stands (alone, nested in a larger expression, in an
// argument or a condition, as a compound assignment's destination or source),
// is refused with the floating-operand message at its first word, never
// handed to code generation. One function per case, so that every case's
// message is recorded in one compile.
#include "parse_fixture.h"

#include <map>

#include "tests/support/tool_test_util.h"

namespace {

struct FloatCase {
  std::string line;  // the function's body statement
  size_t at;         // 0-based column of the word the message names
};

// Each operator with a float32 or float64 variable (or a floating literal, or
// a floating call result) on the left, the right or both, in each place an
// expression stands. (Global initial data take no expressions, and constant
// operands give the constant-operation message, tested with the others.)
std::vector<FloatCase> Cases() {
  std::vector<FloatCase> out;
  auto add = [&](const std::string& text, const std::string& marker) {
    // The marker is written "@x": the message stands at x.
    size_t at = text.find(marker);
    std::string line = text;
    line.erase(at, 1);
    out.push_back({line, at});
  };
  const char* const ops[] = {"%", "&", "|", "^", ">>", "<<"};
  const char* const floats[] = {"f", "d"};
  for (const char* op : ops) {
    std::string o = op;
    for (const char* fv : floats) {
      std::string F = fv;
      // Alone: left, right, both.
      add("a = @" + F + " " + o + " b;", "@");
      add("a = b " + o + " @" + F + ";", "@");
      add("a = @" + F + " " + o + " " + F + ";", "@");
      // Nested inside larger expressions, on either side.
      add("a = 1 + (b " + o + " @" + F + ") * 2;", "@");
      add("a = b - (@" + F + " + b) " + o + " 3;", "@");
      add("a = (b * 2) " + o + " (@" + F + " - 1);", "@");
      add("a = b + 1 " + o + " @" + F + ";", "@");
      // An argument, a condition, a two-sided comparison.
      add("a = g(@" + F + " " + o + " b);", "@");
      add("if ((b " + o + " @" + F + ") == 0) { a = 1; }", "@");
      add("while (b < (@" + F + " " + o + " 2)) { b ++; }", "@");
      // A local's initial value, an index, a switch selector, a loop step.
      add("int32 x = b " + o + " @" + F + ";", "@");
      add(std::string(F == "f" ? "float32" : "float64") + " y = @" + F + " " + o + " 2;", "@");
      add("int32 [4] t; a = t[b " + o + " @" + F + "];", "@");
      add("switch (@" + F + " " + o + " b) { case 1: a = 1; }", "@");
      add("for (a = 0; a < 3; a += b " + o + " @" + F + ") { }", "@");
      // A floating variable as a compound assignment's destination or source.
      add("@" + F + " " + o + "= b;", "@");
      add("b " + o + "= @" + F + ";", "@");
      add(F + " = @" + F + " " + o + " b;", "@");
    }
    // Floating literals and a floating call result beside an integer variable.
    add("a = b " + o + " @1.5;", "@");
    add("a = @2.5 " + o + " b;", "@");
    add("a = @h(d) " + o + " b;", "@");
    add("a = b " + o + " @h(d) + 1;", "@");
    add("b " + o + "= @0.5;", "@");
  }
  add("a = ~ @f;", "@");
  add("a = 1 + ~ @d;", "@");
  add("a = g(~ @f);", "@");
  return out;
}

std::string Program(const std::vector<FloatCase>& cases) {
  std::string s =
      "function g(int32 v) => int32 { return v; }\n"
      "function h(float64 v) => float64 { return v; }\n";
  for (size_t i = 0; i < cases.size(); ++i)
    s += "function c" + std::to_string(i) + "(int32 a, int32 b, float32 f, float64 d) { " + cases[i].line + " }\n";
  return s;
}

// The column of a case's statement within its function line.
size_t StatementColumn(size_t index, size_t at) {
  return std::string("function c" + std::to_string(index) + "(int32 a, int32 b, float32 f, float64 d) { ").size() +
         at + 1;
}

TEST_F(ParseTest, FloatingOperandsOfIntegerOperatorsAreRefusedWhereTheyStand) {
  std::vector<FloatCase> cases = Cases();
  EXPECT_FALSE(Parse(Program(cases)));
  std::map<int32_t, std::string> byLine;
  for (CLinkNode* n = g_zmlErrors.GetFirst(); n; n = n->next) {
    auto* e = static_cast<CErrorEntry*>(n->item);
    std::string& m = byLine[e->line];
    if (!m.empty()) m += "; ";
    m += std::to_string(e->code) + "@" + std::to_string(e->column);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    int32_t line = static_cast<int32_t>(i + 3);
    EXPECT_EQ("297@" + std::to_string(StatementColumn(i, cases[i].at)), byLine[line]) << cases[i].line;
  }
  EXPECT_EQ(cases.size(), byLine.size()) << Messages();
}

// The compiler itself: each case's message with its line, the parse-failure
// exit code, no internal failure; and the same operators on integers still
// compile (the control).
TEST(FloatOperands, TheCompilerReportsEveryCaseAndExitsWithTheParseFailure) {
  std::vector<FloatCase> cases = Cases();
  std::string dir = MakeScratchDir("float_operands");
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/english.zic";
  WriteText(dir + "/bad.zmp", Program(cases));
  std::string out;
  int code = RunTool(zml, {"-s", dir + "/bad.zmp", "-l", lang, "-o", dir + "/bad.obj"}, out);
  EXPECT_EQ(-3, code) << out;  // the source has errors
  const std::string text = IconvGbk("指令不支持浮点类型");
  size_t count = 0;
  for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++count;
  EXPECT_EQ(cases.size(), count) << out;
  for (size_t i = 0; i < cases.size(); i += 17) {
    std::string where = IconvGbk("行: " + std::to_string(i + 3) + " 列: " +
                                 std::to_string(StatementColumn(i, cases[i].at)) + " ");
    EXPECT_NE(std::string::npos, out.find(where)) << cases[i].line << "\n" << out;
  }

  std::string good = "function g(int32 v) => int32 { return v; }\n"
                     "main start() => int32 { int32 a = 0; int32 b = 7; float64 d = 2.0;\n"
                     "  a = b % 3 + (b & 6) + (b | 8) + (b ^ 1) + (b >> 1) + (b << 2) + ~ b;\n"
                     "  a %= 5; a &= b; a |= 1; a ^= 2; a >>= 1; a <<= 3; d = d * 2.5;\n"
                     "  return g(a); }\n";
  WriteText(dir + "/good.zmp", good);
  EXPECT_EQ(0, RunTool(zml, {"-s", dir + "/good.zmp", "-l", lang, "-o", dir + "/good.obj"}, out)) << out;
}

}  // namespace
