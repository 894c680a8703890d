// End to end: the zt_ws tool makes a solution and a project the way the
// solution explorer does; xmllint must accept every file it writes.
#include <gtest/gtest.h>

#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

// Runs the workspace tool as a separate program on scratch folders and checks its exit codes, its
// printed text and the files it leaves behind. The first test is one chain: it makes a solution,
// adds two projects to it, shows it and then tries commands the tool must refuse, so each step
// works on the files of the step before. The second test runs the options command twice on one
// file to show that reading back changes nothing. Captured output is attached to most checks, so a
// failing command explains itself.
std::string Tool() { return ZT_WS_TOOL; }

TEST(ZtWs, NewSolutionNewProjectShow) {
  std::u16string folder = wst::ScratchFolder("zt_ws");
  std::string out;
  std::string w = wst::Quoted(wst::Join(folder, u"w"));
  ASSERT_EQ(0, wst::Run(Tool() + " new-solution " + w + " 方案", &out)) << out;
  std::u16string solution = wst::Join(folder, u"w\\方案\\方案.zsl");
  ASSERT_TRUE(port::FileExists(solution));
  // Kind 102 yields an .exe debug target and kind 103 a .dll, as the expected text below shows.
  ASSERT_EQ(0, wst::Run(Tool() + " new-project " + wst::Quoted(solution) + " Hello 102", &out)) << out;
  ASSERT_EQ(0, wst::Run(Tool() + " new-project " + wst::Quoted(solution) + " 库 103", &out)) << out;
  std::u16string project = wst::Join(folder, u"w\\方案\\Hello\\Hello.zpr");
  for (const char16_t* sub : {u"代码", u"资源", u"包含", u"输出"})
    EXPECT_TRUE(port::FolderExists(wst::Join(folder, u"w\\方案\\Hello\\" + std::u16string(sub))));

  ASSERT_EQ(0, wst::Run(Tool() + " show " + wst::Quoted(solution), &out)) << out;
  // show prints file and code folder as native paths, but the debug target with the backslashes of
  // the IDE path, so two spellings of one folder are needed.
  std::string root = port::NativePath(wst::Join(folder, u"w\\方案"));
  std::string ideRoot = port::ToUtf8(wst::Join(folder, u"w\\方案"));
  std::string expected = "solution: 方案\n"
                         "project 0: Hello [start-up]\n"
                         "  file: " + root + "/Hello/Hello.zpr\n"
                         "  code folder: " + root + "/Hello/代码/\n"
                         "  debug target: " + ideRoot + "\\Hello\\输出\\调试\\Hello.exe\n"
                         "project 1: 库\n"
                         "  file: " + root + "/库/库.zpr\n"
                         "  code folder: " + root + "/库/代码/\n"
                         "  debug target: " + ideRoot + "\\库\\输出\\调试\\库.dll\n";
  EXPECT_EQ(expected, out);

  if (!wst::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  for (const std::u16string& file : {solution, project, wst::Join(folder, u"w\\方案\\库\\库.zpr")})
    EXPECT_EQ(0, wst::Run("xmllint --noout " + wst::Quoted(file), &out)) << out;
  EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(/Z语言文件/工程属性/链接器/调试执行文件路径)' " + wst::Quoted(project),
                        &out));
  EXPECT_EQ("<工程>.\\输出\\调试\\Hello.exe\n", out);
  // XPath counts from 1, so 工程[2] is the project that show numbers 1. The start-up index read next
  // counts from 0.
  EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(/Z语言文件/工程文件/工程[2]/工程路径)' " + wst::Quoted(solution), &out));
  EXPECT_EQ(".\\库\\库.zpr\n", out);
  EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(/Z语言文件/启动工程序号)' " + wst::Quoted(solution), &out));
  EXPECT_EQ("0\n", out);

  // Refusals: an existing project, a bad kind, a file that is no solution.
  EXPECT_EQ(1, wst::Run(Tool() + " new-project " + wst::Quoted(solution) + " Hello 102", &out)) << out;
  EXPECT_EQ(1, wst::Run(Tool() + " new-project " + wst::Quoted(solution) + " X 105", &out)) << out;
  EXPECT_EQ(1, wst::Run(Tool() + " show " + wst::Quoted(project), &out)) << out;
  // A missing argument gives exit code 2, unlike the refusals above, which give 1.
  EXPECT_EQ(2, wst::Run(Tool() + " show", &out)) << out;
}

TEST(ZtWs, OptionsWrittenThenReadBackUnchanged) {
  std::u16string folder = wst::ScratchFolder("zt_ws_options");
  std::u16string file = wst::Join(folder, u"o.xml");
  std::string first, second;
  ASSERT_EQ(0, wst::Run(Tool() + " options " + wst::Quoted(file), &first)) << first;
  // Taken between the two runs, so a second run that rewrites the file differently is caught even
  // if it prints the same text.
  std::string bytes = wst::ReadAll(file);
  ASSERT_EQ(0, wst::Run(Tool() + " options " + wst::Quoted(file), &second)) << second;
  EXPECT_EQ(first, second);
  EXPECT_EQ(bytes, wst::ReadAll(file));
  EXPECT_NE(std::string::npos, first.find("zmlPath = ./zml/ZML.exe\n"));
  EXPECT_NE(std::string::npos, first.find("\"宋体\""));
  if (wst::HaveProgram("xmllint")) {
    std::string out;
    EXPECT_EQ(0, wst::Run("xmllint --noout " + wst::Quoted(file), &out)) << out;
  }
}

}  // namespace
