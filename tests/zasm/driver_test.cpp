// The driver: command line, default names, the program's exit codes and
// its GBK lines.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "foundation/options.h"
#include "zasm/driver.h"
#include "zasm/output.h"
#include "zasm_fixture.h"

namespace {

// Checks the driver at two levels. Parse hands a command line straight to ParseZasmCommandLine
// with the assembler's output diverted into a capture, so the result, the options and the printed
// bytes can be checked together. RunZasm goes through to an exit code and the whole output, where
// -1, -2 and -3 separate command line, language file and source failures. Parsed keeps the parser
// next to the options, so a string the parser may own outlives the checks.
struct Parsed {
  int result = 0;
  CZasmOptions options;
  std::unique_ptr<COptionParser> parser;
  std::string printed;
};

std::unique_ptr<Parsed> Parse(std::vector<const char*> argv) {
  auto p = std::make_unique<Parsed>();
  CZasmCaptureOutput capture;
  // The capture is a local, so the previous output has to be put back before returning, or the
  // global would point at a dead object.
  CZasmOutput* old = SetZasmOutput(&capture);
  argv.insert(argv.begin(), "zasm");
  p->result = ParseZasmCommandLine(p->parser, static_cast<int>(argv.size()), argv.data(), p->options);
  SetZasmOutput(old);
  p->printed = capture.bytes;
  return p;
}

// Makes an unset path comparable, since building a std::string from a null pointer is undefined.
std::string Str(const char* s) { return s ? s : "(null)"; }

TEST(Driver, CommandLine) {
  auto p = Parse({"-s", "a.zam", "-l", "z.zic"});
  EXPECT_EQ(1, p->result);
  EXPECT_EQ("a.obj", Str(p->options.objectPath));
  EXPECT_EQ("(null)", Str(p->options.debugPath));
  EXPECT_FALSE(p->options.debug);
  EXPECT_EQ(port::ProgramFolder(), p->options.programFolder);

  p = Parse({"--in-source-file=src\\a.zam", "--in-language-file", "z.zic", "-d"});
  EXPECT_EQ(1, p->result);
  EXPECT_TRUE(p->options.debug);
  EXPECT_EQ("src\\a.obj", Str(p->options.objectPath));
  EXPECT_EQ("src\\a.zdb", Str(p->options.debugPath));

  p = Parse({"-s", "src\\x.d\\a", "-l", "z.zic", "-o", "o.obj", "-b", "d.zdb"});
  EXPECT_EQ("o.obj", Str(p->options.objectPath));
  EXPECT_EQ("d.zdb", Str(p->options.debugPath));
  // A short or empty extension is replaced, but "a.asmx" keeps its four letters and gains ".obj".
  // The dot in the folder "x.d" does not count as an extension.
  for (auto c : {std::make_pair("a", "a.obj"), std::make_pair("a.", "a.obj"),
                 std::make_pair("a.s", "a.obj"), std::make_pair("a.asmx", "a.asmx.obj"),
                 std::make_pair("src\\x.d\\a", "src\\x.d\\a.obj")}) {
    p = Parse({"-s", c.first, "-l", "z.zic"});
    EXPECT_EQ(c.second, Str(p->options.objectPath)) << c.first;
  }

  p = Parse({"-s", "a.zam"});
  // The result is negative on an error, 0 for help and 1 to go on.
  EXPECT_GT(0, p->result);
  EXPECT_EQ(IconvGbk("错误：没有语言文件\n"), p->printed);
  p = Parse({"-d"});
  EXPECT_GT(0, p->result);
  EXPECT_EQ(IconvGbk("错误：没有源代码文件\n错误：没有语言文件\n"), p->printed);
  p = Parse({"-s", "a.zam", "-l", "z.zic", "-?"});
  EXPECT_EQ(0, p->result);
}

// The option parser ends the process with -1 when it cannot allocate.
int g_allowed = 0;
// Lets g_allowed calls succeed and fails the rest; with 0 the first request already gets null.
void* LimitedRealloc(void* block, size_t bytes) {
  if (g_allowed-- <= 0) return nullptr;
  return std::realloc(block, bytes);
}

void RunWithoutOptionMemory() {
  // Death tests capture stderr, so stdout is joined to it.
  dup2(2, 1);
  g_allowed = 0;
  COptionParser::SetReallocForTesting(LimitedRealloc);
  const char* argv[] = {"zasm", "-s", "a.zam", "-l", "z.zic"};
  ZasmMain(5, argv);
}

TEST(DriverDeathTest, OptionParserWithoutMemoryExitsMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An exit status keeps only its low 8 bits, so -1 arrives as 0xFF.
  EXPECT_EXIT(RunWithoutOptionMemory(), ::testing::ExitedWithCode(0xFF), "");
}

std::string UsageText() {
  return IconvGbk(
      "\n"
      " Z汇编语言命令行说明：\n"
      " -?  -h  --help                 显示参数帮助\n"
      " -s  --in-source-file    必选   输入Z汇编源代码文件  如:c:\\source\\sample.zam\n"
      " -l  --in-language-file  必选   输入Z汇编的语言文件  如:c:\\source\\chinese.zic\n"
      " -o  --out-obj-file      可选   输出编译后的目标文件 如:c:\\source\\sample.obj\n"
      " -d  --debug             可选   生成调试信息,否则不产生调试信息\n"
      " -b  --in-debug-file     可选   当为调试版时保存调试数据文件  如:c:\\source\\sample.zdb\n"
      "\n");
}

TEST(Driver, ProgramExitCodesAndLines) {
  std::string dir = MakeScratchDir("driver");
  std::string out;
  EXPECT_EQ(-1, RunZasm({}, out));
  EXPECT_EQ(UsageText(), out);
  for (const char* help : {"-?", "-h", "--help"}) {
    // The language file is missing here too, yet help wins and no error line is printed.
    EXPECT_EQ(-1, RunZasm({"-s", "a.zam", help}, out)) << help;
    EXPECT_EQ(UsageText(), out);
  }
  EXPECT_EQ(-1, RunZasm({"-s", "a.zam"}, out));
  EXPECT_EQ(IconvGbk("错误：没有语言文件\n"), out);

  // The "%s" must come back literally, which shows the name is not taken as a format.
  EXPECT_EQ(-2, RunZasm({"-s", "a.zam", "-l", "nosuch%s.zic"}, out));
  EXPECT_EQ(IconvGbk("错误：语言文件 \"nosuch%s.zic\" 加载失败!"), out);  // no line end
  WriteText(dir + "/empty.zic", "");
  EXPECT_EQ(-2, RunZasm({"-s", "a.zam", "-l", dir + "/empty.zic"}, out));

  std::string lang = DefaultLanguageFile();
  EXPECT_EQ(-3, RunZasm({"-s", dir + "/nofile.zam", "-l", lang}, out));
  EXPECT_EQ(IconvGbk("错误 " + dir + "/nofile.zam:源文件读取失败\n"), out);

  WriteText(dir + "/m.zam", "∵ ADD2(a, b) a+b\nADD2(1)\n");
  EXPECT_EQ(-3, RunZasm({"-s", dir + "/m.zam", "-l", lang}, out));
  EXPECT_EQ(IconvGbk("错误 " + dir + "/m.zam 行: 2 列: 1  ADD2 宏引用文格式不正确\n"), out);

  // An empty source, and one of type definitions only, hold nothing to put
  // in an object.
  WriteText(dir + "/empty.zam", "");
  EXPECT_EQ(-3, RunZasm({"-s", dir + "/empty.zam", "-l", lang}, out));
  EXPECT_EQ(IconvGbk(":源文件内没有数据和代码\n"), out);
  EXPECT_FALSE(port::FileExists(port::FromUtf8(dir + "/empty.obj")));

  // Warnings print; the top-level messages come at their tokens.
  WriteText(dir + "/w.zam", "《》\n.位模式\n.位模式 20\nstray\n");
  // Columns count characters, not bytes: in ".位模式 20" the number starts at column 6. All four
  // messages come from one run, so an error does not end the pass.
  EXPECT_EQ(-3, RunZasm({"-s", dir + "/w.zam", "-l", lang}, out));
  std::string file = dir + "/w.zam";
  EXPECT_EQ(IconvGbk("警告 " + file + " 行: 1 列: 1  包含文本的路径为空\n"
                     "警告 " + file + " 行: 2 列: 2  位模式语句没有指定位模式\n"
                     "错误 " + file + " 行: 3 列: 6  20 位模式非法，只能为16、32或者64\n"
                     "错误 " + file + " 行: 4 列: 1  stray 错误的句子开始符号\n"),
            out);
}

}  // namespace
