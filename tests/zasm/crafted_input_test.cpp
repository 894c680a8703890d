// Crafted edge input through the zasm program: overlong lines, deep and
// recursive macros, huge dimensions, names defined twice, sources that end
// inside a construct, and bytes that are not GBK text. Each run ends with a
// message that names the file and line (and the offending word where there
// is one) and a non-zero exit, or assembles when the input is valid.
#include <string>
#include <vector>

#include "zasm_fixture.h"

namespace {

const std::string kHead = ".包含文<*kernel32.zah>\n";

std::string Entry(const std::string& body, const std::string& before = "") {
  return kHead + before + ".代码段\n{\n入口 开始()\n{\n" + body + "  ExitProcess(0)\n}\n}\n";
}

// A chain of n macros, each using the one before: m{n-1} expands n levels.
std::string MacroChain(int n) {
  std::string s = "∵ m0 1\n";
  for (int i = 1; i < n; ++i) s += "∵ m" + std::to_string(i) + " m" + std::to_string(i - 1) + " + 1\n";
  return s;
}

struct CraftedCase {
  const char* name;
  std::string source;  // UTF-8, written as GBK unless raw
  std::string message;   // UTF-8 text the output holds; empty: assembles
  bool raw = false;     // the bytes as they are
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(CraftedInput, EndsWithAClearMessageAndExitCode) {
  const std::string endOfFile = "文件异常结束";
  const CraftedCase cases[] = {
      // Overlong lines assemble (a line has no length limit) or are refused
      // for what they hold.
      {"long_expression", Entry("  累加32 = 1" + Repeat(" + 1", 100000) + "\n"), ""},
      {"long_comment", Entry("  累加32 = 1 ∥" + std::string(1 << 20, 'x') + "\n"), ""},
      {"long_string", Entry("  累加32 = &\"" + std::string(1 << 19, 'a') + "\"\n"), ""},
      {"long_name", Entry("  " + Repeat("甲", 100000) + " = 1\n"), "甲甲甲"},
      // Macros: 63 levels expand, a 64th and any recursion are refused at
      // the name that starts it.
      {"macro_chain_63", Entry("  累加32 = m62\n", MacroChain(63)), ""},
      {"macro_chain_64", Entry("  累加32 = m63\n", MacroChain(64)), "行: 70 列: 10  m63 宏引用文格式不正确"},
      {"macro_self", Entry("  累加32 = 甲\n", "∵ 甲 甲 + 1\n"), "行: 7 列: 10  甲 宏引用文格式不正确"},
      {"macro_mutual", Entry("  累加32 = 甲\n", "∵ 甲 乙 + 1\n∵ 乙 甲 + 1\n"), "行: 8 列: 10  甲 宏引用文格式不正确"},
      {"macro_self_args", Entry("  累加32 = f(1)\n", "∵ f(x) f(x) + 1\n"), "行: 7 列: 10  f 宏引用文格式不正确"},
      {"macro_doubling", Entry("  累加32 = m30\n", [] {
         std::string s = "∵ m0 1\n";
         for (int i = 1; i <= 30; ++i) s += "∵ m" + std::to_string(i) + " m" + std::to_string(i - 1) + " + m" + std::to_string(i - 1) + "\n";
         return s;
       }()),
       "宏引用文格式不正确"},
      // Dimensions past what a 32-bit object holds.
      {"huge_data", kHead + ".数据段\n{\n双字 a .. 1000000000\n}\n" + Entry(""), "行: 4 列: 4  a 变量数组大小不正确"},
      {"huge_bss", kHead + ".预留段\n{\n双字 a .. 2147483647 * 4\n}\n" + Entry(""), "变量数组大小不正确"},
      {"huge_dims", kHead + ".预留段\n{\n双字 a .. 65536 .. 65536 .. 65536\n}\n" + Entry(""), "变量数组大小不正确"},
      {"huge_struct", kHead + "结构体 甲\n{\n双字 a .. 1000000000\n}\n" + Entry(""), "甲 类型的大小超出32位目标文件的范围"},
      {"huge_local", kHead + ".代码段\n{\n函数 f()\n{\n  双字 a .. 1000000000\n}\n}\n" + Entry(""),
       "行: 6 列: 6  a 定义局部变量数组大小不正确"},
      // Names defined twice.
      {"label_twice", Entry("～ 甲\n  累加32 = 1\n～ 甲\n"), "行: 8 列: 3  甲 符号名称已经被使用"},
      {"function_twice", kHead + ".代码段\n{\n函数 f()\n{\n}\n函数 f()\n{\n}\n}\n" + Entry(""), "行: 7 列: 4  f 函数已经被定义"},
      {"macro_twice", Entry("", "∵ 甲 1\n∵ 甲 2\n"), "甲 宏名称冲突"},
      // Sources that end inside a construct: the end of the file, which has
      // no position of its own.
      {"end_in_function", kHead + ".代码段\n{\n入口 开始()\n{\n  ExitProcess(0)\n", endOfFile},
      {"end_in_if", kHead + ".代码段\n{\n入口 开始()\n{\n  如果 (累加32 == 1)\n  {\n  ExitProcess(0)\n}\n}\n",
       endOfFile},
      {"end_in_data", kHead + ".数据段\n{\n双字 a\n", endOfFile},
      {"end_in_struct", kHead + "结构体 甲\n{\n双字 a\n", endOfFile},
      {"end_in_comment", Entry("  「 never closed\n"), endOfFile},
      {"end_in_define_block", kHead + "∵\n{\n甲 1\n", "文件异常结束"},
      {"end_in_string", Entry("  累加32 = &\"abc\n"), "行: 6 列: 11  \" 字符串使用格式不正确"},
      {"empty", "", "源文件内没有数据和代码"},
      // Bytes that are not GBK text.
      {"nul_bytes", std::string(1000, '\0'), "源文件内没有数据和代码", true},
      {"lone_lead_byte", Sys(Entry("")) + "\x81", "错误的句子开始符号", true},
      {"high_bytes", Sys(Entry("")) + "\x80\xFF\xFE\n", "错误", true},
      {"utf8_bom", "\xEF\xBB\xBF" + Sys(Entry("")), "行: 1 列: 1", true},
      {"utf16", std::string("\xFF\xFE.\0", 4), "错误", true},
  };
  std::string dir = MakeScratchDir("crafted_input");
  for (const CraftedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name + ".zam";
    if (c.raw) WriteFileBytes(path, c.source);
    else WriteText(path, c.source);
    std::string out;
    int rc = RunZasm({"-s", path, "-l", DefaultLanguageFile(), "-o", dir + "/" + c.name + ".obj"}, out);
    std::string said = port::ToUtf8(port::FromSystemCodePage(out));
    if (c.message.empty()) {
      EXPECT_EQ(0, rc) << said;
      continue;
    }
    EXPECT_NE(0, rc) << said;
    EXPECT_NE(std::string::npos, said.find(c.message)) << said;
    // Every message but the end of the file names its place.
    if (said.find("行:") != std::string::npos && said.find(endOfFile) == std::string::npos) {
      EXPECT_EQ(std::string::npos, said.find("行: -1")) << said;
    }
  }
}

}  // namespace
