// The example programs in the shipped Chinese vocabulary: each compiles
// cleanly with the shipped headers and, once code generation is available,
// links against the shipped import libraries and behaves as its README says.
#include "parse_fixture.h"
#include "tests/support/perun.h"
#include "tests/support/tool_test_util.h"

namespace {

// One row per example program; the text stays in UTF-8 here and is converted to GBK just before it
// is compared with what the run produced.
struct ExampleCase {
  const char* file;
  uint32_t exitCode;
  const char* output;      // UTF-8; the program writes GBK
  const char* messageBox;  // UTF-8 "caption|text", or empty
};

// Output is compared whole, so the final newline counts, and the file name up to its first dot
// also names the test.
const ExampleCase kExamples[] = {
    {"hello.zmp", 0, "Hello, world!\n你好，世界！\n", ""},
    {"loops.zmp", 0, "1 到 100 的和：5050\n1! = 1\n3! = 6\n5! = 120\n7! = 5040\n9! = 362880\n", ""},
    {"structs.zmp", 0, "最大值：9\n坐标和：13\n", ""},
    {"float.zmp", 0, "2 的平方根 × 1000 ≈ 1414\n", ""},
    {"window.zmp", 1, "", "Z语言|你好！这是用 Z 语言写的窗口程序。"},
};

class Examples : public ParseTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(Examples, CompileAndRun) {
  const ExampleCase& c = GetParam();
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
  ASSERT_TRUE(compiler_.LoadLanguageFile(lang.c_str()));
  std::string examples = std::string(ZT_SOURCE_DIR) + "/examples/";
  // The example's own folder holds print.zmh; the shipped headers and
  // libraries come from the program's folders.
  WriteText(dir_ + "/print.zmh", ReadAll(examples + "print.zmh"));
  std::string include = std::string(ZML_PROGRAM_DIR) + "/Include/";
  std::string libs = std::string(ZML_PROGRAM_DIR) + "/lib/";
  std::string path = dir_ + "/" + c.file;
  // The copy sits beside print.zmh in the scratch folder, so the example is compiled there and not
  // in the source tree.
  WriteText(path, ReadAll(examples + c.file));
  compiler_.Source().SetFolderPaths(CWString(port::FromUtf8(include).c_str()), CWString(port::FromUtf8(libs).c_str()));
  ASSERT_TRUE(compiler_.Source().ReadSource(CWString(port::FromUtf8(path).c_str()), tokens_)) << Messages();
  // The parser is given this mount before parsing, and the generate and output steps below then
  // work on the same one.
  mount_ = zmount_interface_MountInit(0);
  compiler_.Parser().mount = mount_;
  ASSERT_TRUE(ParseProgramFull(compiler_.Parser(), tokens_)) << Messages();
  ASSERT_TRUE(Clean()) << Messages();

  // Parsing has already been checked by now, so a skip here leaves out only the link and the run.
  if (!zmount_interface_Generate(mount_)) GTEST_SKIP() << "code generation is not available";
  std::string obj = dir_ + "/prog.obj", exe = dir_ + "/prog.exe";
  if (!zmount_interface_OutPut(mount_, obj.c_str())) GTEST_SKIP() << "object output is not available";
  // With /NODEFAULTLIB the linker takes only the libraries named here; the count of 8 passed to
  // RunProcess must follow this array.
  std::u16string args[] = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                           port::FromUtf8("/OUT:" + exe), port::FromUtf8(obj),
                           port::FromUtf8(libs + "kernel32.lib"), port::FromUtf8(libs + "user32.lib")};
  std::string out;
  ASSERT_EQ(0, port::RunProcess(u"/usr/bin/lld-link", args, 8, out)) << out;
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile(exe);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(c.exitCode, r.exitCode);
  EXPECT_EQ(port::ToGbk(port::FromUtf8(c.output)), r.output);
  if (*c.messageBox) {
    // This must stop the test on a mismatch, because the next line reads element 0.
    ASSERT_EQ(1u, r.messageBoxes.size());
    EXPECT_EQ(port::ToGbk(port::FromUtf8(c.messageBox)), r.messageBoxes[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so hello.zmp becomes hello; two files sharing a stem would
                           // clash.
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
