// ZML's form blocks end to end: ZML runs as a program with the form library
// beside it, the object links with lld-link, and the linked program runs
// under the emulator.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "ide/designer/model/form_writer.h"
#include "ide/zfl/zfl_parser.h"
#include "port/port.h"
#include "tests/support/perun.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return port::FromUtf8(s); }

class ZmlForm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::current_path() / ("scratch_zml_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // Writes the source (UTF-8 here, GBK on disk) and compiles it with the
  // Chinese vocabulary; answers ZML's exit code, output in output_.
  int Compile(const std::string& source, const std::string& zml = ZML_PROGRAM) {
    source_ = (dir_ / "main.zmp").string();
    port::WriteWholeFile(W(source_), port::ToGbk(W(source)));
    fs::path program(zml);
    std::string language = (fs::path(ZML_PROGRAM).parent_path() / "language" / "default.zic").string();
    std::u16string args[] = {u"--in-source-file", W(source_), u"--in-language-file", W(language),
                             u"--out-obj-file", W((dir_ / "main.obj").string())};
    output_.clear();
    return port::RunProcess(W(zml), args, 6, output_);
  }

  // The form library's answer for a block's text (what the global holds).
  std::string Answer(const std::string& blockText, int32_t line) {
    CZflParser parser;
    EXPECT_TRUE(parser.Parse(W(blockText), W(source_), line, 2));
    return port::ToSystemCodePage(parser.CanonicalText());
  }

  // The tools print GBK, or UTF-8 when the locale asks for it.
  bool Printed(const std::string& utf8) const {
    return output_.find(utf8) != std::string::npos || output_.find(port::ToGbk(W(utf8))) != std::string::npos;
  }

  bool Link() {
    fs::path lib = fs::path(ZML_PROGRAM).parent_path() / "lib";
    std::string cmd = "cd '" + dir_.string() + "' && lld-link /NOLOGO /SAFESEH:NO /NODEFAULTLIB /FIXED " +
                      "/SUBSYSTEM:CONSOLE /OUT:main.exe main.obj '" + (lib / "kernel32.lib").string() +
                      "' > link.txt 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  fs::path dir_;
  std::string source_;
  std::string output_;
};

const char kBlockText[] =
    "\n    窗口 窗口1<类型=2, 标题=\"你好\", 坐标X=-20>\n    {\n        层 第一层\n        {\n"
    "            控件 按钮1<类型=3/*按钮*/, 标题=\"确定\", 坐标X=40>\n"
    "            {\n                事件映射<0x10001, 按钮1_单击>\n            }\n        }\n    }\n";

// The form block's message and exit-code cases.
TEST_F(ZmlForm, EdgeCases) {
  struct Case {
    const char* source;
    int exitCode;
    const char* messagePart;  // in the (GBK) output, converted to UTF-8
  };
  const Case cases[] = {
      {"界面描述 窗口 {}\n主函数 入口() {}\n", 0, nullptr},
      {"界面描述 窗口\n{\n}\n主函数 入口() {}\n", 1, nullptr},  // white space is text: an empty form
      {"界面描述 窗口 { 窗口 w<>{} }\n主函数 入口() {}\n", 1, nullptr},
      {"界面描述 1窗口 { 窗口 w<>{} }\n", -3, "行: 1 列: 6  1窗口"},
      {"界面描述 窗口;\n", -3, "行: 1 列: 8  ;"},
      {"界面描述 窗口 { 窗口 w<>{} }\n界面描述 窗口 { 窗口 w<>{} }\n", -3, "行: 2 列: 6  窗口"},
      {"int32 窗口 = 1;\n界面描述 窗口 { 窗口 w<>{} }\n", -3, "行: 2 列: 6  窗口"},
      // A block the file ends in: ZML's message at its brace.
      {"主函数 入口() {}\n界面描述 窗口 { 窗口 w<标题=\"}\">{}\n", -3, "行: 2 列: 9  { 界面描述语句格式非法"},
      // A text the library refuses: its message, at the line in the source.
      {"\n界面描述 窗口\n{\n  窗口 w<颜色=1>{}\n}\n", -3, "main.zmp 行: 4 列: 8  颜色 窗口没有此属性"},
  };
  for (const Case& c : cases) {
    int code = Compile(c.source);
    EXPECT_EQ(c.exitCode, code) << c.source << output_;
    if (c.messagePart) {
      EXPECT_TRUE(Printed(c.messagePart)) << c.source << output_;
    }
  }
}

// A quoted text is one piece of a form block, whatever it holds: the
// object's global holds what the library reads of the same text (its
// canonical form), and the lines after the block keep their numbers.
TEST_F(ZmlForm, QuotedTextsAreOnePiece) {
  const char16_t* captions[] = {u"/* x */", u"a}b", u"{", u"}}{{", u"// 注释", u"a\rb", u"a\r\nb\n",
                                u"say \"hi\"", u"a*/b", u"\"/*\"", u"//*/}", u"\t{ /*"};
  for (const char16_t* caption : captions) {
    CWndNode window;
    window.name = u"w";
    window.windowType = 2;
    window.caption = caption;
    FormDescription d;
    FormWindowEntry e;
    e.node = &window;
    d.windows.push_back(e);
    FormTexts texts;
    BuildFormText(d, u"f.zfl", texts);
    std::u16string block = texts.form.substr(texts.form.find(u"\r\n"));
    // After the block, on its closing line and below it: a second block
    // whose fault names its line, so the numbering after the first shows.
    std::u16string source = u"界面描述 甲 {" + block + u"} 界面描述 乙 { 窗口 x<>{} }\n\n界面描述 丙\n{ 窗口 y<颜色=1>{} }\n";
    int lines = 1;  // line ends: CR LF, LF or a lone CR
    for (size_t i = 0; i < block.size(); ++i)
      lines += block[i] == u'\n' || (block[i] == u'\r' && (i + 1 == block.size() || block[i + 1] != u'\n'));
    std::string sourceUtf8 = port::ToUtf8(source);
    EXPECT_EQ(-3, Compile(sourceUtf8)) << sourceUtf8 << output_;
    std::string where = "行: " + std::to_string(lines + 3) + " 列: 8  颜色 窗口没有此属性";
    EXPECT_TRUE(Printed(where)) << sourceUtf8 << output_;
    // Without the faulty block the object holds the library's answer.
    source = u"界面描述 甲 {" + block + u"}\n主函数 入口() {}\n";
    sourceUtf8 = port::ToUtf8(source);
    ASSERT_EQ(1, Compile(sourceUtf8)) << sourceUtf8 << output_;
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(block, u"f.zfl", 1, 2));
    std::string answer = port::ToSystemCodePage(parser.CanonicalText());
    EXPECT_EQ(port::ToUtf8(caption),
              port::ToUtf8(static_cast<CWndNode*>(parser.Root()->firstChild)->caption.GetText()));
    std::string object;
    ASSERT_TRUE(port::ReadWholeFile(W((dir_ / "main.obj").string()), object));
    EXPECT_NE(std::string::npos, object.find(answer + std::string(1, '\0'))) << sourceUtf8;
  }
}

// Without the library beside ZML, an empty block still compiles (nothing is
// loaded) and any other block fails without a message of ZML's own.
TEST_F(ZmlForm, NoLibrary) {
  fs::path alone = dir_ / "alone";
  fs::create_directories(alone);
  fs::copy_file(ZML_PROGRAM, alone / "zml");
  std::string zml = (alone / "zml").string();
  EXPECT_EQ(0, Compile("界面描述 窗口 {}\n主函数 入口() {}\n", zml)) << output_;
  EXPECT_EQ(-3, Compile("界面描述 窗口 { 窗口 w<>{} }\n主函数 入口() {}\n", zml));
  EXPECT_FALSE(Printed("错误 ")) << output_;
}

// The global holds the library's answer and a zero byte: in the linked
// image (llvm-readobj) and as the running program prints it.
TEST_F(ZmlForm, GlobalHoldsTheAnswer) {
  std::string source = std::string(".包含文本 <*types.zmh>\n.引用库 <*kernel32.lib>\n") +
                       "外部引用块\n{\n"
                       "    函数 标准调用 GetStdHandle(整数32 句柄号) => 地址;\n"
                       "    函数 标准调用 WriteFile(地址 文件, 地址 缓冲区, 无符号整数32 字节数, 地址 已写, 地址 重叠) => "
                       "整数32;\n"
                       "    函数 标准调用 ExitProcess(无符号整数32 退出码);\n}\n"
                       "界面描述 主窗口\n{" +
                       kBlockText +
                       "}\n"
                       "主函数 入口()\n{\n    无符号整数32 长度 = 0;\n    当 (主窗口[长度] != 0) { 长度 ++; }\n"
                       "    无符号整数32 已写;\n    WriteFile(GetStdHandle(-11), & 主窗口[0], 长度, & 已写, 0);\n"
                       "    ExitProcess(长度);\n}\n";
  ASSERT_EQ(1, Compile(source)) << port::ToUtf8(port::FromGbk(output_));
  std::string answer = Answer(kBlockText, 9);
  ASSERT_NE(std::string::npos, answer.find(port::ToGbk(u"坐标X=-20")));
  ASSERT_TRUE(Link());

  std::string cmd = "llvm-readobj --hex-dump=.data '" + (dir_ / "main.exe").string() + "' > '" +
                    (dir_ / "dump.txt").string() + "'";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::string dump;
  ASSERT_TRUE(port::ReadWholeFile(W((dir_ / "dump.txt").string()), dump));
  // The hex words of the dump, joined, hold the answer's bytes with a zero.
  std::string hex;
  for (size_t pos = 0; (pos = dump.find("0x", pos)) != std::string::npos;) {
    size_t colon = dump.find(' ', pos);
    size_t end = dump.find('\n', pos);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(colon, end - colon);
    line = line.substr(0, line.size() > 36 ? 36 : line.size());
    for (char ch : line)
      if (std::isxdigit(static_cast<unsigned char>(ch))) hex += ch;
    pos = end;
  }
  std::string want;
  const char* digits = "0123456789abcdef";
  for (unsigned char b : answer + std::string(1, '\0')) {
    want += digits[b >> 4];
    want += digits[b & 15];
  }
  EXPECT_NE(std::string::npos, hex.find(want));

  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile((dir_ / "main.exe").string());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(answer, r.output);
  EXPECT_EQ(answer.size(), r.exitCode);
}

// The companion code the writer makes compiles with ZML.
TEST_F(ZmlForm, CompanionCodeCompiles) {
  CWndNode window;
  window.name = u"窗口1";
  window.events = new CEventNode();
  window.events->code = 1;
  window.events->handler = u"窗口1_创建";
  CControlNode button;
  button.name = u"按钮1";
  button.controlType = 3;
  CreateKindBlock(1, &button);
  button.events = new CEventNode();
  button.events->code = 0x10001;
  button.events->handler = u"按钮1_单击";
  FormDescription d;
  FormWindowEntry w;
  w.node = &window;
  FormControlEntry c;
  c.node = &button;
  w.controls.push_back(c);
  d.windows.push_back(w);
  FormTexts texts;
  BuildFormText(d, W((dir_ / "f.zfl").string()), texts);
  ASSERT_FALSE(texts.companion.empty());
  std::string source = ".包含文本 <*types.zmh>\n"
                       "函数 界面_添加函数(地址 名称, 地址 处理函数)\n{\n}\n" +
                       port::ToUtf8(texts.companion) + "\n主函数 入口()\n{\n    添加界面描述事件处理函数();\n}\n";
  EXPECT_EQ(0, Compile(source)) << port::ToUtf8(port::FromGbk(output_));
  EXPECT_TRUE(fs::exists(dir_ / "main.obj"));
}

// The companion code of every sample form compiles too.
TEST_F(ZmlForm, SampleCompanionsCompile) {
  for (const char* name : {"login.zfl", "browser.zfl", "tool.zfl"}) {
    std::string path = std::string(ZT_SOURCE_DIR) + "/tests/forms/samples/" + name;
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(W(path), bytes));
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(port::FromGbk(bytes), W(path), 1, 2)) << name;
    FormTexts texts;
    BuildFormText(DescribeFormTree(parser.Root()->firstChild), W(path), texts);
    ASSERT_FALSE(texts.companion.empty()) << name;
    std::string source = ".包含文本 <*types.zmh>\n函数 界面_添加函数(地址 名称, 地址 处理函数)\n{\n}\n" +
                         port::ToUtf8(texts.companion) + "\n主函数 入口()\n{\n    添加界面描述事件处理函数();\n}\n";
    EXPECT_EQ(0, Compile(source)) << name << port::ToUtf8(port::FromGbk(output_));
  }
}

}  // namespace

namespace {

// A form block in a source whose path is 256 bytes or more in the system
// code page: ZML names the path and the limit (the form library takes paths
// of at most 255 bytes); at 255 bytes the block compiles.
TEST_F(ZmlForm, LongSourcePathIsNamed) {
  const std::string block = "界面描述 窗口 { 窗口 w<>{} }\n主函数 入口() {}\n";
  for (size_t total : {255u, 256u, 300u}) {
    // A folder under the scratch folder whose name brings the source's path
    // to `total` bytes in GBK ("/main.zmp" after it).
    std::string base = dir_.string() + "/";
    size_t rest = total - base.size() - std::string("/main.zmp").size();
    // Folders of at most 100 characters (a file name's limit here is 255
    // bytes), ASCII so that the path's bytes are the same in every code page.
    std::string name;
    size_t inFolder = 0;
    for (; rest > 0; --rest) {
      if (inFolder == 100 && rest > 1) {
        name += "/";
        inFolder = 0;
        continue;
      }
      name += "a";
      ++inFolder;
    }
    fs::path folder = fs::path(base) / name;
    ASSERT_EQ(total, port::ToGbk(W((folder / "main.zmp").string())).size());
    fs::create_directories(folder);
    std::string source = (folder / "main.zmp").string();
    port::WriteWholeFile(W(source), port::ToGbk(W(block)));
    std::string language = (fs::path(ZML_PROGRAM).parent_path() / "language" / "default.zic").string();
    std::u16string args[] = {u"--in-source-file", W(source), u"--in-language-file", W(language),
                             u"--out-obj-file", W((dir_ / "main.obj").string())};
    output_.clear();
    int code = port::RunProcess(W(ZML_PROGRAM), args, 6, output_);
    if (total < 256) {
      EXPECT_EQ(1, code) << total << output_;  // as any block that compiles (EdgeCases)
      EXPECT_FALSE(Printed("错误 ")) << output_;
    } else {
      EXPECT_NE(0, code) << total;
      EXPECT_TRUE(Printed("256字节")) << total << output_;
      std::string last = name.substr(name.rfind('/') + 1);
      EXPECT_TRUE(Printed(last)) << total << output_;
    }
    fs::remove_all(fs::path(base) / name.substr(0, name.find('/')));
  }
}

}  // namespace
