// The shipped assembly examples (examples/*.zam) assembled with the shipped
// Chinese vocabulary and headers, linked with the shipped import libraries
// and run under the emulator: output, message boxes and exit code as
// examples/README.md gives them. And the shipped headers: every function
// they declare is in the import libraries, named as ZML's headers name them.
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/perun.h"
#include "port/fs.h"
#include "zasm_fixture.h"

namespace {

struct ExampleCase {
  const char* file;
  uint32_t exitCode;
  const char* output;      // UTF-8; the program writes GBK
  const char* messageBox;  // UTF-8 "caption|text", or empty
};

const ExampleCase kExamples[] = {
    {"hello.zam", 0, "Hello, world!\n你好，世界！\n", ""},
    {"loops.zam", 0, "1 到 100 的和：5050\nF(1) = 1\nF(3) = 2\nF(5) = 5\nF(7) = 13\nF(9) = 34\n", ""},
    {"structs.zam", 0, "最大值：9\n坐标和：13\n宽 × 高：10 × 20\n蓝 = 6\n", ""},
    {"window.zam", 1, "", "Z语言|你好！这是用 ZASM 汇编语言写的窗口程序。"},
};

class AsmExamples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(AsmExamples, AssembleLinkAndRun) {
  const ExampleCase& c = GetParam();
  std::string name = c.file;
  name = name.substr(0, name.find('.'));
  std::string dir = MakeScratchDir("example_" + name);
  std::string examples = std::string(ZT_SOURCE_DIR) + "/examples/";
  // The example's own folder holds print.zah.
  WriteFileBytes(dir + "/print.zah", ReadAll(examples + "print.zah"));
  WriteFileBytes(dir + "/" + c.file, ReadAll(examples + c.file));
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/" + c.file, "-l", DefaultLanguageFile(), "-o", dir + "/p.obj"}, out)) << out;
  // Beside the object, the list of what the assembly read: the source, the
  // language file, then the headers its includes named.
  {
    auto full = [](const std::string& path) { return port::ToUtf8(port::FullPath(port::FromUtf8(path))); };
    std::istringstream list(ReadAll(dir + "/p.obj.inputs"));
    std::vector<std::string> read;
    for (std::string l; std::getline(list, l);) read.push_back(l);
    ASSERT_LE(3u, read.size()) << c.file;
    EXPECT_EQ(full(dir + "/" + c.file), read[0]);
    EXPECT_EQ(full(DefaultLanguageFile()), read[1]);
    for (size_t i = 2; i < read.size(); ++i) EXPECT_EQ(".zah", read[i].substr(read[i].size() - 4)) << read[i];
  }
  std::string libs = std::string(ZASM_PROGRAM_DIR) + "/lib/";
  int rc = 0;
  std::string link = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                                                      "/OUT:" + dir + "/p.exe", dir + "/p.obj", libs + "kernel32.lib",
                                                      libs + "user32.lib"},
                                &rc);
  ASSERT_EQ(0, rc) << link;
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile(dir + "/p.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(c.exitCode, r.exitCode);
  EXPECT_EQ(port::ToGbk(port::FromUtf8(c.output)), r.output);
  if (*c.messageBox) {
    ASSERT_EQ(1u, r.messageBoxes.size());
    EXPECT_EQ(port::ToGbk(port::FromUtf8(c.messageBox)), r.messageBoxes[0]);
  }
  // The README's row names the program and every line it prints.
  std::string readme = ReadAll(examples + "README.md");
  size_t row = readme.find("| `" + std::string(c.file) + "` |");
  ASSERT_NE(std::string::npos, row) << c.file;
  std::string line = readme.substr(row, readme.find('\n', row) - row);
  std::istringstream lines(c.output);
  for (std::string l; std::getline(lines, l);)
    EXPECT_NE(std::string::npos, line.find("`" + l + "`")) << c.file << ": " << l;
  if (*c.messageBox) {
    std::string box = c.messageBox;
    size_t bar = box.find('|');
    EXPECT_NE(std::string::npos, line.find("`" + box.substr(0, bar) + "`")) << line;
    EXPECT_NE(std::string::npos, line.find("`" + box.substr(bar + 1) + "`")) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, AsmExamples, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

// Function names and parameter counts of the external blocks of a header
// (one "函数 name(params)" per line).
std::map<std::string, int> DeclaredFunctions(const std::string& utf8, const std::string& keyword) {
  std::map<std::string, int> functions;
  std::regex line(keyword + "[^\\n(]*?([A-Za-z_][A-Za-z0-9_]*)\\(([^)]*)\\)");
  for (std::sregex_iterator it(utf8.begin(), utf8.end(), line), end; it != end; ++it) {
    std::string params = (*it)[2];
    int count = 0;
    if (params.find_first_not_of(" ") != std::string::npos) count = 1;
    for (char ch : params) count += ch == ',';
    functions[(*it)[1]] = count;
  }
  return functions;
}

TEST(AsmHeaders, ImportLibrariesHoldEveryDeclaredFunction) {
  std::string include = std::string(ZT_SOURCE_DIR) + "/zasm/Include/";
  std::string zmlInclude = std::string(ZT_SOURCE_DIR) + "/zml/Include/";
  std::string libs = std::string(ZASM_PROGRAM_DIR) + "/lib/";
  for (const char* dll : {"kernel32", "user32"}) {
    std::string header = port::ToUtf8(port::FromGbk(ReadAll(include + dll + ".zah")));
    ASSERT_FALSE(header.empty()) << dll;
    // The header names its own import library.
    EXPECT_NE(std::string::npos, header.find(std::string(".引用库<*") + dll + ".lib>")) << dll;
    std::map<std::string, int> declared = DeclaredFunctions(header, "函数");
    std::map<std::string, int> zml =
        DeclaredFunctions(port::ToUtf8(port::FromGbk(ReadAll(zmlInclude + dll + ".zmh"))), "函数 标准调用");
    ASSERT_FALSE(zml.empty()) << dll;
    EXPECT_EQ(zml, declared) << dll << ": the same functions as ZML's header";
    std::string symbols = ToolOutput("/usr/bin/llvm-nm", {libs + dll + ".lib"});
    for (const auto& [name, count] : declared) {
      std::string decorated = "_" + name + "@" + std::to_string(4 * count);
      EXPECT_NE(std::string::npos, symbols.find(" " + decorated + "\n")) << dll << ": " << decorated;
    }
  }
}

TEST(AsmHeaders, SizeWordsNameTheBuiltinTypes) {
  std::string dir = MakeScratchDir("size_words");
  WriteText(dir + "/s.zam",
            ".包含文<*windows.zah>\n.数据段\n{\n字节 a = 1\n字 b = 2\n双字 c = 3\n四字 d = 4\n单精度 e = 1.5\n"
            "双精度 f = 2.5\n扩展精度 g = 3.5\nPOINT p = 7, 8\nRECT r\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-s", dir + "/s.zam", "-l", DefaultLanguageFile(), "-o", dir + "/s.obj"}, out)) << out;
  std::string dump = ToolOutput("/usr/bin/llvm-objdump", {"-t", dir + "/s.obj"});
  for (const char* n : {" a\n", " b\n", " c\n", " d\n", " e\n", " f\n", " g\n", " p\n", " r\n", " MB_OK\n"})
    EXPECT_NE(std::string::npos, dump.find(n)) << n << dump;
}

}  // namespace
