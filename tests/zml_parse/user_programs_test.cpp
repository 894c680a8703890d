// Programs as a user writes them: the shipped Chinese vocabulary and the
// shipped headers, compiled by the zml program, linked by lld-link against
// the shipped import libraries and run under the emulator. Where a value is
// computed, the expected one is the same expression computed here by the C++
// compiler (unsigned arithmetic, IEEE doubles), not a number typed in.
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "parse_fixture.h"
#include "tests/support/perun.h"
#include "tests/support/tool_test_util.h"

namespace {

std::string Gbk(const std::string& utf8) { return port::ToGbk(port::FromUtf8(utf8)); }

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The tools print GBK, or UTF-8 under a UTF-8 locale: their output as UTF-8.
std::string Text(const std::string& output) {
  return IsUtf8(output) ? output : port::ToUtf8(port::FromGbk(output));
}

class UserProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = MakeScratchDir("user_" + name);
  }

  // Compiles main.zmp (given in UTF-8, written in GBK) with the zml program;
  // answers its exit code and leaves its output in `output_`. `shell` runs it
  // through /bin/sh with that command first (a stack limit); `debug` writes
  // debug data too (main.zdb).
  int Compile(const std::string& utf8Source, const std::string& shell = "", bool debug = false) {
    WriteText(dir_ + "/main.zmp", Gbk(utf8Source));
    std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
    std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
    std::vector<std::string> args = {"--in-source-file", dir_ + "/main.zmp", "--in-language-file", lang,
                                     "--out-obj-file", dir_ + "/main.obj"};
    if (debug) {
      std::remove((dir_ + "/main.zdb").c_str());
      args.insert(args.end(), {"-d", "-b", dir_ + "/main.zdb"});
    }
    std::vector<std::u16string> wide;
    if (shell.empty()) {
      for (const std::string& a : args) wide.push_back(port::FromUtf8(a));
      return Run(port::FromUtf8(zml), wide);
    }
    std::string command = shell + "; exec \"" + zml + "\"";
    for (const std::string& a : args) command += " \"" + a + "\"";
    wide = {u"-c", port::FromUtf8(command)};
    return Run(u"/bin/sh", wide);
  }

  int Run(const std::u16string& program, std::vector<std::u16string>& args) {
    output_.clear();
    int rc = port::RunProcess(program, args.data(), static_cast<int>(args.size()), output_);
    return rc;
  }

  // Compiles, links and runs; the result of the run.
  zt::PeRunResult CompileAndRun(const std::string& utf8Source) {
    zt::PeRunResult failed;
    int rc = Compile(utf8Source);
    if (rc != 0) {
      failed.error = "zml exit " + std::to_string(rc) + ": " + Text(output_);
      return failed;
    }
    std::string libs = std::string(ZML_PROGRAM_DIR) + "/lib/";
    std::vector<std::u16string> args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                        port::FromUtf8("/OUT:" + dir_ + "/main.exe"),
                                        port::FromUtf8(dir_ + "/main.obj"),
                                        port::FromUtf8(libs + "kernel32.lib"),
                                        port::FromUtf8(libs + "user32.lib")};
    if (Run(u"/usr/bin/lld-link", args) != 0) {
      failed.error = "lld-link: " + output_;
      return failed;
    }
    zt::PeRunner runner;
    return runner.RunFile(dir_ + "/main.exe");
  }

  std::string dir_;
  std::string output_;
};

// --- Values: each program leaves its value as the exit code ------------------------

struct ValueCase {
  const char* name;
  const char* body;  // statements of the entry function; ends by ExitProcess
  uint32_t expected;
};

// Helpers every value program can call.
const char* const kPrelude =
    ".包含文本 <*windows.zmh>\n"
    "UINT 调用次数 = 0;\n"
    "函数 计数(整数32 v) => 整数32 { 调用次数 ++; 返回 v; }\n"
    "函数 首字符(地址<CHAR> p) => 整数32 { 整数32 c = p[0]; 返回 c; }\n"
    "函数 标准调用 缩放(浮点64 x, 浮点32 y) => 浮点64 { 浮点64 r = x * y; 返回 r; }\n"
    "结构体 对 { 整数32 x; 整数32 y; }\n";

double Tenth() {
  volatile double e = 1.0;
  e /= 10.0;
  return e;
}

const ValueCase kValues[] = {
    // Constant folding in the operands' own class.
    {"fold_unsigned_division", "UINT a = 4000000000 / 7; ExitProcess(a);", 4000000000u / 7},
    {"fold_unsigned_remainder", "ExitProcess(0xFFFFFFFF % 10);", 0xFFFFFFFFu % 10},
    {"fold_mixed_class_is_unsigned", "UINT a = 0x80000000 / 2 + 0xFFFFFFF0 % 7; ExitProcess(a);",
     0x80000000u / 2 + 0xFFFFFFF0u % 7},
    {"fold_equals_run_time",
     "UINT x = 4000000000; UINT y = 7; UINT r = 0;\n"
     "如果 (x / y == 4000000000 / 7) { r += 1; } 如果 (x % y == 4000000000 % 7) { r += 2; } ExitProcess(r);",
     3},
    {"fold_signed_stays_signed", "整数32 a = -7 / 2 * 10 + -7 % 2; UINT r = a + 100; ExitProcess(r);",
     static_cast<uint32_t>(-7 / 2 * 10 + -7 % 2 + 100)},
    {"fold_compares_in_class",
     "UINT r = 0; 如果 (4000000000 > 1) { r += 1; } 如果 (-1 < 1) { r += 2; } 如果 (0xFFFFFFFF == -1) { r += 4; }\n"
     "如果 (0x80000000 !< 0x7FFFFFFF) { r += 8; } ExitProcess(r);",
     (4000000000u > 1u ? 1u : 0u) + (-1 < 1 ? 2u : 0u) + (0xFFFFFFFFu == static_cast<uint32_t>(-1) ? 4u : 0u) +
         (0x80000000u >= 0x7FFFFFFFu ? 8u : 0u)},
    // A floating literal compared with a float64 is a float64.
    {"float_literal_in_condition",
     "浮点64 e = 1.0; e /= 10.0; UINT r = 0;\n"
     "如果 (e == 0.1) { r += 1; } 如果 (0.1 == e) { r += 2; } 如果 (e < 0.1 || e > 0.1) { r += 4; }\n"
     "浮点32 f = 0.1; 如果 (f == 0.1) { r += 8; } 如果 (e) { r += 16; } ExitProcess(r);",
     (Tenth() == 0.1 ? 1u : 0u) + (0.1 == Tenth() ? 2u : 0u) + ((Tenth() < 0.1 || Tenth() > 0.1) ? 4u : 0u) +
         (0.1f == 0.1f ? 8u : 0u) + 16u},
    // Each floating literal argument takes its own parameter's type.
    {"float_literal_arguments",
     "浮点64 s = 缩放(3.0, 0.5); 浮点64 t = 缩放(0.1, 10.0); UINT r = 0;\n"
     "如果 (s == 1.5) { r += 1; } 如果 (t == 1.0) { r += 2; } ExitProcess(r);",
     (3.0 * static_cast<double>(0.5f) == 1.5 ? 1u : 0u) + (0.1 * static_cast<double>(10.0f) == 1.0 ? 2u : 0u)},
    // A string literal or an array assigned to an address gives its address.
    {"string_and_array_to_address",
     "UINT r = 0; 地址<CHAR> p = \"abc\"; 如果 (首字符(p) == 'a' && p[2] == 'c') { r += 1; }\n"
     "p = \"de\"; 如果 (p[1] == 'e') { r += 2; }\n"
     "CHAR [4] 数组 = \"klm\"; p = 数组; 如果 (p[2] == 'm') { r += 4; }\n"
     "地址 q = \"xyz\"; p = q; 如果 (首字符(p) == 'x') { r += 8; } ExitProcess(r);",
     15},
    // Preparation runs only when its comparison is reached.
    {"and_stops_before_division_by_zero",
     "整数32 a = 10; 整数32 b = 0; UINT r = 1; 如果 (b != 0 && a / b > 2) { r = 2; } ExitProcess(r);", 1},
    {"and_stops_before_call_with_null",
     "地址<CHAR> p = 0; UINT r = 1; 如果 (p != 0 && 首字符(p) == 'a') { r = 2; }\n"
     "p = \"a\"; 如果 (p != 0 && 首字符(p) == 'a') { r += 10; } ExitProcess(r);",
     11},
    {"or_stops_at_first_true",
     "整数32 b = 0; UINT r = 0; 如果 (b == 0 || 10 / b > 2) { r = 1; }\n"
     "如果 (计数(1) == 1 || 计数(2) == 2 || 计数(3) == 3) { r += 10; } ExitProcess(r + 调用次数 * 100);",
     111},
    {"chain_groups_to_the_right",
     // a && b || c is a && (b || c); a || b && c is a || (b && c).
     "UINT r = 0; 整数32 f = 0; 整数32 t = 1;\n"
     "如果 (计数(f) == 1 && 计数(f) == 1 || 计数(t) == 1) { r += 1; }\n"
     "如果 (计数(t) == 1 || 计数(f) == 1 && 计数(f) == 1) { r += 2; }\n"
     "如果 ((计数(f) == 1 && 计数(f) == 1) || 计数(t) == 1) { r += 4; }\n"
     "ExitProcess(r + 调用次数 * 100);",
     (0 && (0 || 1) ? 1u : 0u) + (1 || (0 && 0) ? 2u : 0u) + ((0 && 0) || 1 ? 4u : 0u) + (1 + 1 + 2) * 100u},
    {"else_if_preparation_runs_when_reached",
     "整数32 v = 1; UINT r = 0; 如果 (计数(v) == 1) { r = 1; } 否则如果 (计数(v) == 2) { r = 2; }\n"
     "否则如果 (计数(v) == 3) { r = 3; } ExitProcess(r + 调用次数 * 100);",
     101},
    {"loops_prepare_each_test",
     "整数32 i = 0; UINT n = 0;\n"
     "当 (i < 100 && 计数(i) < 5) { i ++; n ++; }\n"
     "设 (i = 0; i < 3 || 计数(i) < 6; i ++) { n ++; }\n"
     "i = 0; 执行 { i ++; } 当 (i < 2 || 计数(i) < 4)\n"
     "ExitProcess(n * 100 + 调用次数);",
     // while: calls at i = 0..5; for: at i = 3..6; do-while: at i = 2..4.
     (5 + 6) * 100u + 6 + 4 + 3},
    {"deep_parentheses_within_the_limit",
     "整数32 x = 3; UINT r = 0;\n"
     "如果 ((((((((((x == 3)))))))))) { r += 1; }\n"
     "如果 ((((x == 1 || (x == 2 || (x == 4 || (x == 3 && 计数(x) == 3))))))) { r += 2; }\n"
     "ExitProcess(r + 调用次数 * 100);",
     103},
    // The shipped headers' constants pass where their functions take them.
    {"shipped_constants_as_arguments",
     "UINT r = 0; HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE); DWORD n; WriteFile(h, \"ok\", 2, & n, 0);\n"
     "如果 (n == 2) { r += 1; } UINT m = WM_CLOSE;\n"
     "分支 (m) { 选择分支 WM_DESTROY: r += 100; 中断; 选择分支 WM_CLOSE: r += 2; 中断; }\n"
     "UINT w = WS_OVERLAPPEDWINDOW | WS_VISIBLE; 如果 (w == 0x10CF0000) { r += 4; } ExitProcess(r);",
     7},
    // A constant index through an address may be negative: it reaches
    // before the address, as a run-time index of the same value does.
    {"negative_constant_index_through_address",
     "整数32 [5] 数 = {10, 20, 30, 40, 50}; 地址<整数32> p = & 数[3]; 整数32 i = -2;\n"
     "整数32 a = p[-1]; 整数32 b = p[0 - 3]; 整数32 c = p[i]; 整数32 d = p[-3 + 4];\n"
     "UINT r = a + b * 100 + c * 10000 + d * 1000000; ExitProcess(r);",
     [] {
       int32_t n[5] = {10, 20, 30, 40, 50};
       int32_t* p = &n[3];
       return static_cast<uint32_t>(p[-1] + p[0 - 3] * 100 + p[-2] * 10000 + p[-3 + 4] * 1000000);
     }()},
    {"negative_constant_index_of_structures",
     "对 [4] 组 = {1, 2, 3, 4, 5, 6, 7, 8}; 地址<对> q = & 组[3];\n"
     "UINT r = q[-2].y + q[-3].x * 10 + q[-1].y * 100; ExitProcess(r);",
     [] {
       struct Pair { int32_t x, y; } g[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
       Pair* q = &g[3];
       return static_cast<uint32_t>(q[-2].y + q[-3].x * 10 + q[-1].y * 100);
     }()},
    // Braced initial data of a local inside a loop start every pass afresh,
    // as a scalar initialiser does.
    {"braced_locals_in_loops",
     "整数32 i, j, 和 = 0;\n"
     "设 (i = 0; i < 3; i ++) { 整数32 [2] 数对 = {0, 5}; 数对[0] += i; 数对[1] += 1; 和 += 数对[0] * 10 + 数对[1];\n"
     "  j = 0; 当 (j < 2) { 对 p = {1, 2}; CHAR [3] s = \"ab\"; p.x += j; s[0] += 1; 和 += p.x * 1000 + s[0]; j ++; } }\n"
     "执行 { 整数16 [3] h = {-1, 7, 300}; h[2] += 1; 和 += h[0] + h[1] + h[2]; i --; } 当 (i > 1)\n"
     "UINT r = 和; ExitProcess(r);",
     [] {
       int32_t sum = 0, i, j;
       for (i = 0; i < 3; i++) {
         int32_t c[2] = {0, 5};
         c[0] += i;
         c[1] += 1;
         sum += c[0] * 10 + c[1];
         j = 0;
         while (j < 2) {
           struct { int32_t x, y; } p = {1, 2};
           char s[3] = "ab";
           p.x += j;
           s[0] += 1;
           sum += p.x * 1000 + s[0];
           j++;
         }
       }
       do {
         int16_t h[3] = {-1, 7, 300};
         h[2] += 1;
         sum += h[0] + h[1] + h[2];
         i--;
       } while (i > 1);
       return static_cast<uint32_t>(sum);
     }()},
    {"braced_local_after_a_label",
     "UINT n = 0; 整数32 s = 0;\n标签 again:\n整数32 [2] v = {3, 4}; v[0] += v[1]; s += v[0]; n ++;\n"
     "如果 (n < 3) { 跳到 again; } UINT r = s; ExitProcess(r);",
     3 * (3 + 4)},
    // Initial data wider than their element keep the low-order bytes (a
    // warning, the compile succeeds), as a C compiler converts them.
    {"initial_data_wider_than_the_element",
     "整数8 [3] a = {300, -200, 127}; 整数16 [2] b = {70000, -40000}; 无符号整数8 [1] c = {0x1FF};\n"
     "整数32 a0 = a[0]; 整数32 a1 = a[1]; 整数32 a2 = a[2]; 整数32 b0 = b[0]; 整数32 b1 = b[1]; 整数32 c0 = c[0];\n"
     "整数32 s = a0 + a1 * 10 + a2 * 100 + b0 * 1000 + b1 * 100000 + c0; UINT r = s; ExitProcess(r);",
     // The program's int32 arithmetic wraps; unsigned arithmetic wraps alike.
     static_cast<uint32_t>(static_cast<int8_t>(300)) + static_cast<uint32_t>(static_cast<int8_t>(-200)) * 10u +
         127u * 100u + static_cast<uint32_t>(static_cast<int16_t>(70000)) * 1000u +
         static_cast<uint32_t>(static_cast<int16_t>(-40000)) * 100000u + static_cast<uint32_t>(static_cast<uint8_t>(0x1FF))},
    // A single "^" is exclusive or.
    {"exclusive_or",
     "UINT a = 0xF0 ^ 0x3C; UINT b = 0x55; b = b ^ 0xFF; 整数32 c = 6; c = c ^ c; ExitProcess(a + b * 1000 + c);",
     (0xF0u ^ 0x3Cu) + (0x55u ^ 0xFFu) * 1000u},
};

class UserValues : public UserProgram, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(UserValues, ComputeWhatCComputes) {
  const ValueCase& c = GetParam();
  zt::PeRunResult r = CompileAndRun(std::string(kPrelude) + "主函数 开始()\n{\n" + c.body + "\n}\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(c.expected, r.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Faults, UserValues, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// --- Whole programs ------------------------------------------------------------------

TEST_F(UserProgram, ShippedHeadersAndExamplePrintTogether) {
  // The examples' print.zmh includes the shipped headers instead of
  // declaring their aliases again, so a program can include both.
  WriteText(dir_ + "/print.zmh", ReadAll(std::string(ZT_SOURCE_DIR) + "/examples/print.zmh"));
  zt::PeRunResult r = CompileAndRun(
      ".包含文本 <*windows.zmh>\n.包含文本 <print.zmh>\n.包含文本 <*kernel32.zmh>\n"
      "主函数 开始()\n{\n  输出整数(-42); 输出文本(\"\\n\");\n"
      "  UINT b = MessageBoxA(0, \"t\", \"c\", MB_OK);\n  ExitProcess(b);\n}\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("-42\n", r.output);
  ASSERT_EQ(1u, r.messageBoxes.size());
  EXPECT_EQ("c|t", r.messageBoxes[0]);
  EXPECT_EQ(1u, r.exitCode);  // IDOK
}

TEST_F(UserProgram, CodeGenerationFailureInTheToolsMessageFormat) {
  int rc = Compile(
      ".包含文本 <*kernel32.zmh>\n"
      "主函数 开始()\n{\n    浮点80 a;\n    浮点80 b;\n    如果 (a > b) { ExitProcess(1); }\n"
      "    ExitProcess(0);\n}\n");
  EXPECT_EQ(253, rc & 0xFF);
  std::string text = Text(output_);
  // One line, at the condition's sentence, ending in a line break.
  const std::string head = "错误 " + dir_ + "/main.zmp 行: 6 列: 5  代码生成失败 ";
  EXPECT_EQ(0u, text.rfind(head, 0)) << text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ('\n', text.back());
  EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
  EXPECT_EQ(std::string::npos, text.find("ZMount:")) << text;
}

TEST_F(UserProgram, ObjectListsSymbolsInDeclarationOrder) {
  // The same on every build and code page: not the order of the symbol
  // table's hash buckets, which follows the names' UTF-16 text.
  const char* const names[] = {"输出文本", "输出整数", "甲", "乙乙", "丙", "zeta", "alpha", "中间值", "末"};
  std::string source = ".包含文本 <*windows.zmh>\n";
  for (const char* n : names) source += std::string("函数 ") + n + "() { }\n";
  source += "主函数 开始()\n{\n";
  for (const char* n : names) source += std::string("    ") + n + "();\n";
  source += "    ExitProcess(0);\n}\n";
  ASSERT_EQ(0, Compile(source)) << Text(output_);
  std::vector<std::u16string> args = {u"--symbols", port::FromUtf8(dir_ + "/main.obj")};
  ASSERT_EQ(0, Run(u"/usr/bin/llvm-readobj", args)) << output_;
  std::vector<std::string> order;
  std::istringstream in(output_);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("Name: _");
    if (at == std::string::npos) continue;
    std::string name = port::ToUtf8(port::FromGbk(line.substr(at + 7)));
    for (const char* n : names)
      if (name == std::string(n) + "@0") order.push_back(n);
  }
  EXPECT_EQ(std::vector<std::string>(std::begin(names), std::end(names)), order);
}

// A global whose initial data do not fit: warning 344, the compile succeeds
// and says so, one warning line per variable; the low bytes are kept.
TEST_F(UserProgram, GlobalInitialDataWiderThanTheVariableIsAWarning) {
  std::string source =
      ".包含文本 <*kernel32.zmh>\n整数8 宽 = 300;\n整数16 [2] 对 = {70000, -1};\n无符号整数8 字 = 0x1FF;\n"
      "主函数 开始()\n{\n    整数32 w = 宽;\n    整数32 p = 对[0];\n    整数32 q = 对[1];\n    整数32 z = 字;\n"
      "    整数32 s = w + p * 1000 + q * 100000 + z;\n    UINT r = s;\n    ExitProcess(r);\n}\n";
  ASSERT_EQ(0, Compile(source)) << Text(output_);
  const std::string warning = "  变量初始化数据时，变量空间小于初始数据，部分数据被丢弃\n";
  EXPECT_EQ("警告 " + dir_ + "/main.zmp 行: 2 列: 5" + warning + "警告 " + dir_ + "/main.zmp 行: 3 列: 10" + warning +
                "警告 " + dir_ + "/main.zmp 行: 4 列: 8" + warning,
            Text(output_));
  zt::PeRunResult r = CompileAndRun(source);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(static_cast<uint32_t>(static_cast<int8_t>(300) + static_cast<int16_t>(70000) * 1000 - 100000 +
                                  static_cast<uint8_t>(0x1FF)),
            r.exitCode);
  // With a real error after it, the warning still prints as a warning and
  // the compile fails for the error alone.
  EXPECT_EQ(253, Compile(".包含文本 <*kernel32.zmh>\n整数8 宽 = 300;\n主函数 开始()\n{\n    未知;\n}\n") & 0xFF);
  EXPECT_EQ(0u, Text(output_).find("警告 " + dir_ + "/main.zmp 行: 2 列: 5" + warning + "错误 ")) << Text(output_);
  EXPECT_EQ(std::string::npos, Text(output_).find("错误 " + dir_ + "/main.zmp 行: 2")) << Text(output_);
}

// A local's constant initial value wider than the variable: the same
// warning as for a global, at the local's name; the low bytes are kept.
// Values that fit (down to the smallest negative, up to the largest
// unsigned of the width) say nothing.
TEST_F(UserProgram, LocalInitialValueWiderThanTheVariableIsAWarning) {
  const std::string warning = "  变量初始化数据时，变量空间小于初始数据，部分数据被丢弃\n";
  std::string source =
      ".包含文本 <*kernel32.zmh>\n主函数 开始()\n{\n    整数8 x = 300;\n    整数16 y = -40000;\n"
      "    无符号整数8 u = 0x1FF;\n    整数8 a = -128;\n    无符号整数8 b = -1;\n    整数16 c = 65535;\n"
      "    整数8 d = 1 + 299;\n    UINT r = 0;\n"
      "    整数32 v = x;\n    如果 (v != 44) { r |= 1; }\n    v = y;\n    如果 (v != 25536) { r |= 2; }\n"
      "    v = u;\n    如果 (v != 255) { r |= 4; }\n    v = a;\n    如果 (v != -128) { r |= 8; }\n"
      "    v = b;\n    如果 (v != 255) { r |= 16; }\n    v = c;\n    如果 (v != -1) { r |= 32; }\n"
      "    v = d;\n    如果 (v != 44) { r |= 64; }\n    ExitProcess(r);\n}\n";
  ASSERT_EQ(0, Compile(source)) << Text(output_);
  EXPECT_EQ("警告 " + dir_ + "/main.zmp 行: 4 列: 9" + warning + "警告 " + dir_ + "/main.zmp 行: 5 列: 10" + warning +
                "警告 " + dir_ + "/main.zmp 行: 6 列: 12" + warning + "警告 " + dir_ + "/main.zmp 行: 10 列: 9" +
                warning,
            Text(output_));
  zt::PeRunResult r = CompileAndRun(source);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(0u, r.exitCode);
}

// Integer literals wider than 32 bits: int64 data keep all 64 bits (read
// back at run time through 32-bit halves); a narrower target keeps the low
// bytes and the compile says so (344 for data, the narrowed-immediate warning
// in an expression, which computes on 32 bits). No value changes silently.
TEST_F(UserProgram, WideIntegerLiteralsKeepTheirValueOrWarn) {
  const std::string data = "变量初始化数据时，变量空间小于初始数据，部分数据被丢弃";
  const std::string immediate = "立即数操作数被强制转换成32位立即数，可能丢失数据";
  struct Case {
    const char* globals;
    const char* body;
    uint32_t exitCode;
    std::string warning;  // empty: the compile prints nothing
  } cases[] = {
      {"整数64 大数 = 0x100000005;", "地址<无符号整数32> 半 = & 大数;\n    UINT r = 半[0] + 半[1] * 100;", 105, ""},
      {"无符号整数64 大数 = 18446744073709551615;",
       "地址<无符号整数32> 半 = & 大数;\n    UINT r = 0;\n    如果 (半[0] == 0xFFFFFFFF) { r += 1; }\n"
       "    如果 (半[1] == 0xFFFFFFFF) { r += 2; }",
       3, ""},
      {"整数64 [2] 对 = {0x123456789, -2};",
       "地址<无符号整数32> 半 = & 对;\n    UINT r = 0;\n    如果 (半[0] == 0x23456789) { r += 1; }\n"
       "    如果 (半[1] == 1) { r += 2; }\n    如果 (半[2] == 0xFFFFFFFE) { r += 4; }\n"
       "    如果 (半[3] == 0xFFFFFFFF) { r += 8; }",
       15, ""},
      {"整数64 大数 = 0x1000000000000000A;",
       "地址<无符号整数32> 半 = & 大数;\n    UINT r = 半[0] + 半[1] * 100;", 10, data},
      {"无符号整数32 溢出 = 4294967296;", "UINT r = 溢出 + 7;", 7, data},
      {"", "UINT r = 4294967301;", 5, immediate},
      {"", "UINT r = 0x100000000 + 9;", 9, immediate},
  };
  for (const Case& c : cases) {
    std::string source = std::string(".包含文本 <*kernel32.zmh>\n") + c.globals + "\n主函数 开始()\n{\n    " + c.body +
                         "\n    ExitProcess(r);\n}\n";
    SCOPED_TRACE(source);
    ASSERT_EQ(0, Compile(source)) << Text(output_);
    std::string text = Text(output_);
    if (c.warning.empty()) {
      EXPECT_EQ("", text);
    } else {
      EXPECT_EQ(0u, text.find("警告 ")) << text;
      EXPECT_NE(std::string::npos, text.find(c.warning)) << text;
    }
    zt::PeRunResult r = CompileAndRun(source);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(c.exitCode, r.exitCode);
  }
}

// A source saved as UTF-8 instead of the system code page: one message that
// says so, not one error per token.
TEST_F(UserProgram, Utf8SourceIsNamedOnce) {
  const std::string source =
      ".包含文本 <*kernel32.zmh>\n主函数 开始()\n{\n    DWORD 已写;\n"
      "    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), \"你好\\n\", 5, & 已写, 0);\n    ExitProcess(0);\n}\n";
  WriteText(dir_ + "/utf8.zmp", source);  // the UTF-8 bytes as they are
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
  std::vector<std::u16string> args = {u"-s", port::FromUtf8(dir_ + "/utf8.zmp"), u"-l", port::FromUtf8(lang),
                                      u"-o", port::FromUtf8(dir_ + "/utf8.obj")};
  EXPECT_EQ(253, Run(port::FromUtf8(zml), args) & 0xFF);
  std::string text = Text(output_);
  EXPECT_EQ("错误 " + dir_ + "/utf8.zmp:源文件不是系统代码页的文本（像是 UTF-8 编码），请存为系统代码页（GBK）后再编译\n", text);
  // The same program in GBK compiles; a GBK source with an error gets the
  // usual messages.
  EXPECT_EQ(0, Compile(source)) << Text(output_);
  EXPECT_EQ(253, Compile(".包含文本 <*kernel32.zmh>\n主函数 开始()\n{\n    未知;\n}\n") & 0xFF);
  EXPECT_NE(std::string::npos, Text(output_).find("未知")) << Text(output_);
  EXPECT_EQ(std::string::npos, Text(output_).find("UTF-8")) << Text(output_);
}

// What the guide says about variadic functions, overloading, arrays as
// arguments and constant shifts, checked against the compiler.
TEST_F(UserProgram, GuideRulesOfCallsAndConstants) {
  struct Case {
    const char* name;
    std::string source;
    const char* message;  // empty: compiles and runs to `exitCode`
    uint32_t exitCode;
  };
  const std::string head = ".包含文本 <*windows.zmh>\n";
  const std::vector<Case> cases = {
      // ".." is the variadic marker, in C-style declarations and definitions.
      {"variadic", head + "外部引用块\n{\n    函数 C风格 wsprintfA(地址 缓冲, 地址 格式, ..) => 整数32;\n}\n"
                          "函数 C风格 第一(整数32 n, ..) => 整数32 { 返回 n; }\n"
                          "主函数 开始()\n{\n    整数32 m = 第一(5, 6, 7) + 第一(10);\n    UINT r = m;\n    ExitProcess(r);\n}\n",
       "", 15},
      {"variadic_three_dots", head + "函数 C风格 第一(整数32 n, ...) => 整数32 { 返回 n; }\n主函数 开始()\n{\n}\n",
       "函数参数不正确", 0},
      {"variadic_not_c_style", head + "函数 第一(整数32 n, ..) => 整数32 { 返回 n; }\n主函数 开始()\n{\n}\n",
       "函数不确定参数类型必须将函数定义成C风格", 0},
      // The 32-bit words (int32, uint32, any address) are one parameter type
      // for overloading, in every spelling; float64 and function types are
      // others.
      {"overload_int32_addr", head + "函数 f(整数32 a) => 整数32 { 返回 1; }\n函数 f(地址<CHAR> p) => 整数32 { 返回 2; }\n"
                                     "主函数 开始()\n{\n}\n",
       "函数已经被定义", 0},
      {"overload_int32_uint32", head + "函数 f(整数32 a) => 整数32 { 返回 1; }\n函数 f(UINT a) => 整数32 { 返回 2; }\n"
                                       "主函数 开始()\n{\n}\n",
       "函数已经被定义", 0},
      {"overload_uint32_addr", head + "函数 f(DWORD a) => 整数32 { 返回 1; }\n函数 f(HANDLE p) => 整数32 { 返回 2; }\n"
                                      "主函数 开始()\n{\n}\n",
       "函数已经被定义", 0},
      {"overload_word_float_callback",
       head + "函数类型 FA(整数32 a) => 整数32;\n函数 加一(整数32 a) => 整数32 { 返回 a + 1; }\n"
              "函数 f(FA g) => 整数32 { 返回 g(0) * 0 + 8; }\n函数 f(整数32 a) => 整数32 { 返回 1; }\n"
              "函数 f(浮点64 a) => 整数32 { 返回 4; }\n"
              "主函数 开始()\n{\n    整数32 i = 0;\n    浮点64 d = 0.0;\n"
              "    UINT r = f(i) + f(d) * 100 + f(加一) * 1000;\n    ExitProcess(r);\n}\n",
       "", 1 + 400 + 8000},
      // A 32-bit integer variable is not taken for a callback.
      {"integer_for_callback_refused",
       head + "函数类型 FA(整数32 a) => 整数32;\n函数 f(FA g) => 整数32 { 返回 g(0); }\n"
              "主函数 开始()\n{\n    UINT u = 0;\n    整数32 r = f(u);\n}\n",
       "不存在参数匹配的的函数", 0},
      // Function types are one type when their convention, parameters and
      // results are (a 32-bit word parameter spelt any way, at any depth); a
      // result keeps its own type.
      {"function_types_alike",
       head + "函数类型 F1(UINT a) => 整数32;\n函数类型 F2(地址<CHAR> p) => 整数32;\n"
              "函数类型 G1(F1 f) => 整数32;\n函数类型 G2(F2 f) => 整数32;\n"
              "函数 甲(整数32 a) => 整数32 { 返回 a + 1; }\n函数 乙(G2 g) => 整数32 { 返回 g(甲); }\n"
              "函数 丙(F1 f) => 整数32 { 返回 f(4); }\n"
              "主函数 开始()\n{\n    F1 v = 甲;\n    F2 w = v;\n    G1 x = 丙;\n    UINT r = 乙(x) + w(0);\n"
              "    ExitProcess(r);\n}\n",
       "", 5 + 1},
      {"function_types_alike_one_overload",
       head + "函数类型 F1(UINT a) => 整数32;\n函数类型 F2(地址<CHAR> p) => 整数32;\n"
              "函数 f(F1 g) => 整数32 { 返回 1; }\n函数 f(F2 g) => 整数32 { 返回 2; }\n主函数 开始()\n{\n}\n",
       "函数已经被定义", 0},
      {"function_result_types_differ",
       head + "函数类型 FU(整数32 a) => UINT;\n函数 甲(整数32 a) => 整数32 { 返回 a; }\n"
              "主函数 开始()\n{\n    FU v = 甲;\n}\n",
       "函数与函数类型的调用约定、参数或返回值不一致", 0},
      // A function value of a name whose overloads differ only in the
      // callback they take takes the overload of its type, whichever is
      // written first; a function of another callback type is refused.
      {"callback_overloads_by_type",
       head + "函数类型 FA(整数32 a) => 整数32;\n函数类型 标准调用 FC(浮点32 a, 整数16 b) => 整数32;\n"
              "函数类型 用FA型(FA f) => 整数32;\n函数类型 用FC型(FC f) => 整数32;\n"
              "函数 加一(整数32 a) => 整数32 { 返回 a + 1; }\n"
              "函数 标准调用 乘(浮点32 a, 整数16 b) => 整数32 { 整数32 t = b; 返回 t + 10; }\n"
              "函数 用(FC f) => 整数32 { 返回 f(1.5, 3) * 0 + 1; }\n函数 用(FA f) => 整数32 { 返回 f(5) * 0 + 2; }\n"
              "主函数 开始()\n{\n    用FA型 v = 用;\n    用FC型 w = 用;\n    UINT r = v(加一) * 10 + w(乘) * 100 + 用(加一);\n"
              "    ExitProcess(r);\n}\n",
       "", 20 + 100 + 2},
      {"callback_of_another_type_refused",
       head + "函数类型 FA(整数32 a) => 整数32;\n函数类型 标准调用 FC(浮点32 a, 整数16 b) => 整数32;\n"
              "函数类型 用FC型(FC f) => 整数32;\n函数 g(FA f) => 整数32 { 返回 1; }\n"
              "主函数 开始()\n{\n    用FC型 w = g;\n}\n",
       "函数与函数类型的调用约定、参数或返回值不一致", 0},
      {"callback_beside_address",
       head + "函数类型 FA(整数32 a) => 整数32;\n函数类型 用地址型(地址 p) => 整数32;\n函数类型 用FA型(FA f) => 整数32;\n"
              "函数 加一(整数32 a) => 整数32 { 返回 a + 1; }\n"
              "函数 用(FA f) => 整数32 { 返回 1; }\n函数 用(地址<CHAR> p) => 整数32 { 返回 2; }\n"
              "主函数 开始()\n{\n    用地址型 v = 用;\n    用FA型 w = 用;\n    整数32 x = 0;\n"
              "    UINT r = v(& x) + w(加一) * 10 + 用(& x) * 100 + 用(加一) * 1000;\n    ExitProcess(r);\n}\n",
       "", 2 + 10 + 200 + 1000},
      // An array is passed by its address: "& 表".
      {"array_argument", head + "函数 首(地址<CHAR> p) => 整数32 { 整数32 c = p[0]; 返回 c; }\n"
                                "主函数 开始()\n{\n    CHAR [4] 表 = \"xyz\";\n    整数32 c = 首(表);\n}\n",
       "不存在参数匹配的的函数", 0},
      {"array_address_argument", head + "函数 首(地址<CHAR> p) => 整数32 { 整数32 c = p[1]; 返回 c; }\n"
                                        "函数 加(UINT p) => 整数32 { 返回 1; }\n"
                                        "主函数 开始()\n{\n    CHAR [4] 表 = \"xyz\";\n    UINT r = 首(& 表) + 加(& 表);\n"
                                        "    ExitProcess(r);\n}\n",
       "", 'y' + 1},
      // Shifts of two constants are refused; with a variable they run.
      {"constant_shift", head + "主函数 开始()\n{\n    UINT r = 1 << 3;\n}\n", "表达示中立即数不能进行位移操作", 0},
      {"variable_shift", head + "主函数 开始()\n{\n    UINT one = 1;\n    UINT r = one << 3;\n    UINT s = 16;\n"
                                "    r += s >> 2;\n    ExitProcess(r);\n}\n",
       "", (1u << 3) + (16u >> 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.message) {
      EXPECT_EQ(253, Compile(c.source) & 0xFF) << Text(output_);
      EXPECT_NE(std::string::npos, Text(output_).find(c.message)) << Text(output_);
      continue;
    }
    zt::PeRunResult r = CompileAndRun(c.source);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(c.exitCode, r.exitCode);
  }
}

// --- Long chains and deep nesting on a 1 MB stack (what ZML.exe gets on Windows) -----

std::string ChainSource(int terms) {
  std::string cond;
  for (int i = 1; i <= terms; ++i) cond += (i > 1 ? " || x == " : "x == ") + std::to_string(i);
  return ".包含文本 <*kernel32.zmh>\n主函数 开始()\n{\n  整数32 x = " + std::to_string(terms - 1) +
         ";\n  UINT r = 0;\n  如果 (" + cond + ") { r = 1; }\n  ExitProcess(r);\n}\n";
}

std::string NestedSource(int depth) {
  return ".包含文本 <*kernel32.zmh>\n主函数 开始()\n{\n  整数32 x = 1;\n  如果 (" + std::string(depth, '(') +
         "x == 1" + std::string(depth, ')') + ") { ExitProcess(1); }\n  ExitProcess(0);\n}\n";
}

const char* const kSmallStack = "ulimit -s 1024";

TEST_F(UserProgram, LongConditionChainOnASmallStack) {
  std::string source = ChainSource(10000);
  ASSERT_GT(source.size(), 90000u);
  ASSERT_EQ(0, Compile(source, kSmallStack)) << Text(output_);
  zt::PeRunResult r = CompileAndRun(source);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(1u, r.exitCode);
}

// Types built on the ones before: each holding two of the previous (the size
// doubles per level) or one (a long chain). Each type is laid out once, so
// the compile takes a moment, with debug data too and on a 1 MB stack; a
// walk of every type's members again for each use never ended.
TEST_F(UserProgram, TypesBuiltOnEachOtherCompileInLinearTime) {
  auto types = [](int levels, bool pairs) {
    std::string s = ".包含文本 <*kernel32.zmh>\n结构体 t0\n{\n    整数32 v;\n}\n";
    for (int i = 1; i <= levels; ++i) {
      std::string prev = "t" + std::to_string(i - 1);
      s += "结构体 t" + std::to_string(i) + "\n{\n    " + prev + " a;\n" + (pairs ? "    " + prev + " b;\n" : "") + "}\n";
    }
    if (!pairs) s += "t" + std::to_string(levels) + " g;\n";  // its type, and every one below, in the debug data
    return s + "主函数 开始()\n{\n    UINT r = 取空间大小 t" + std::to_string(levels) + ";\n    ExitProcess(r);\n}\n";
  };
  struct Case {
    std::string source;
    uint32_t size;
  } cases[] = {{types(28, true), 4u << 28}, {types(4500, false), 4}};
  for (const Case& c : cases) {
    // A CPU-time ceiling, not a timing: a walk per use is exponential here
    // (hours), one layout per type takes seconds even under AddressSanitizer
    // on a loaded machine. How fast it is, is the benchmarks' business.
    ASSERT_EQ(0, Compile(c.source, std::string(kSmallStack) + "; ulimit -t 120", true)) << Text(output_);
    const std::string text = ReadAll(dir_ + "/main.zdb");
    if (c.size == 4) EXPECT_NE(std::string::npos, text.find(">t0<")) << text.substr(0, 400);
    zt::PeRunResult r = CompileAndRun(c.source);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(c.size, r.exitCode);
  }
}

TEST_F(UserProgram, DeepParenthesesRefusedOnASmallStack) {
  // Beyond the nesting limit: the limit's message, no crash.
  int rc = Compile(NestedSource(16000), kSmallStack);
  EXPECT_EQ(253, rc & 0xFF) << Text(output_);
  EXPECT_NE(std::string::npos, Text(output_).find("系统内存不足"))
      << Text(output_);
  // Within it: compiles and runs.
  zt::PeRunResult r = CompileAndRun(NestedSource(150));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(1u, r.exitCode);
}

}  // namespace
