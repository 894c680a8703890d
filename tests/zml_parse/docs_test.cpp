// The guide to the language (docs/zml.md) works as written: every program
// block in it compiles with the zml program and the shipped vocabulary,
// links against the shipped import libraries and runs to its end.
#include "parse_fixture.h"
#include "tests/support/perun.h"

namespace {

TEST(Docs, EveryProgramInTheGuideCompilesAndRuns) {
  std::vector<std::string> blocks = FencedBlocks(ReadAll(std::string(ZT_SOURCE_DIR) + "/docs/zml.md"), "zmp");
  ASSERT_GE(blocks.size(), 5u);
  std::string dir = MakeScratchDir("docs_guide");
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
  std::string libs = std::string(ZML_PROGRAM_DIR) + "/lib/";
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i + 1) + ":\n" + blocks[i]);
    std::string base = dir + "/p" + std::to_string(i + 1);
    WriteText(base + ".zmp", port::ToGbk(port::FromUtf8(blocks[i])));
    std::u16string args[] = {u"-s", port::FromUtf8(base + ".zmp"), u"-l", port::FromUtf8(lang), u"-o",
                             port::FromUtf8(base + ".obj")};
    std::string out;
    ASSERT_EQ(0, port::RunProcess(port::FromUtf8(zml), args, 6, out)) << out;
    std::u16string link[] = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                             port::FromUtf8("/OUT:" + base + ".exe"), port::FromUtf8(base + ".obj"),
                             port::FromUtf8(libs + "kernel32.lib"), port::FromUtf8(libs + "user32.lib")};
    ASSERT_EQ(0, port::RunProcess(u"/usr/bin/lld-link", link, 8, out)) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(base + ".exe");
    EXPECT_TRUE(r.ok) << r.error;
    // Where the guide says what a program exits with, it does.
    size_t at = blocks[i].rfind("ExitProcess(");
    size_t note = at == std::string::npos ? at : blocks[i].find("// ", at);
    size_t eol = at == std::string::npos ? at : blocks[i].find('\n', at);
    if (note != std::string::npos && note < eol) {
      std::string said = blocks[i].substr(note + 3, eol - note - 3);
      if (!said.empty() && isdigit(static_cast<unsigned char>(said[0])))
        EXPECT_EQ(static_cast<uint32_t>(std::stoul(said)), r.exitCode);
    }
  }
}

// What the guide says the compiler refuses or warns about, each quoted from
// the guide (the quote must stand in it) inside a program that shows it: the
// exit code (0, or 253 for -3) and the message the output must hold.
struct GuideMessage {
  const char* quote;
  const char* program;
  int exitCode;
  const char* message;  // nullptr: no message expected
};

const GuideMessage kGuideMessages[] = {
    {"`地址<CHAR> 全局 = \"abc\";`", "地址<CHAR> 全局 = \"abc\";\n主函数 开始() { ExitProcess(0); }\n", 253,
     "变量初始化数据过多"},
    {"`? (c > 0) 1.5 : x`",
     "主函数 开始() { 浮点64 x = 2.0; 整数32 c = 1; 浮点64 d = ? (c > 0) 1.5 : x; ExitProcess(0); }\n", 253,
     "二选一语句的两个变量类型不一致"},
    {"`宏 和 (1 + 2)`", "宏 和 (1 + 2)\n主函数 开始() { UINT r = 和; ExitProcess(r); }\n", 253, "宏参数非法"},
    {"`宏 和 0 + (1 + 2)`", "宏 和 0 + (1 + 2)\n主函数 开始() { UINT r = 和; ExitProcess(r); }\n", 0, nullptr},
    {"`函数 后面(整数32 v) => 整数32;`",
     "函数 后面(整数32 v) => 整数32;\n主函数 开始() { ExitProcess(0); }\n", 253, "函数格式不正确 必须为左大括号"},
    {"(`选择分支(case)语句写在选择分支默认(default)语句之后，…`)",
     "主函数 开始() { UINT r = 0; 分支 (r) { 选择分支默认: r = 1; 选择分支 2: r = 2; } ExitProcess(r); }\n", 0,
     "选择分支(case)语句写在选择分支默认(default)语句之后，"},
    {"(`整数8 a = -129;` stores 127",
     "整数8 a = -129;\n主函数 开始() { ExitProcess(0); }\n", 0, "变量初始化数据时，变量空间小于初始数据，部分数据被丢弃"},
    {"`整数16 e = -40000;` stores 25536",
     "整数16 e = -40000;\n主函数 开始() { ExitProcess(0); }\n", 0, "变量初始化数据时，变量空间小于初始数据，部分数据被丢弃"},
    {"(`r = f % 2;`, `r %= f;`)",
     "主函数 开始() { 浮点64 f = 2.5; 整数32 r = 1; r = 3 + f % 2; ExitProcess(r); }\n", 253, "f 指令不支持浮点类型"},
    {"(`1.5 & 1`)", "主函数 开始() { 整数32 r = 1.5 & 1; ExitProcess(r); }\n", 253, "表达示不支持浮点数运行"},
    {"`所占空间超过2GB，32位程序无法容纳`",
     "结构体 大 { 整数32 [300000000] a; 整数32 [300000000] b; }\n主函数 开始() { ExitProcess(0); }\n", 253,
     "大 所占空间超过2GB，32位程序无法容纳"},
};

TEST(Docs, WhatTheGuideSaysIsRefusedOrWarnedAbout) {
  const std::string text = ReadAll(std::string(ZT_SOURCE_DIR) + "/docs/zml.md");
  std::string dir = MakeScratchDir("docs_guide_messages");
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/default.zic";
  int i = 0;
  for (const GuideMessage& m : kGuideMessages) {
    SCOPED_TRACE(m.quote);
    EXPECT_NE(std::string::npos, text.find(m.quote));
    std::string base = dir + "/m" + std::to_string(++i);
    WriteText(base + ".zmp", port::ToGbk(port::FromUtf8(std::string(".包含文本 <*kernel32.zmh>\n") + m.program)));
    std::u16string args[] = {u"-s", port::FromUtf8(base + ".zmp"), u"-l", port::FromUtf8(lang), u"-o",
                             port::FromUtf8(base + ".obj")};
    std::string out;
    int rc = port::RunProcess(port::FromUtf8(zml), args, 6, out);
    EXPECT_EQ(m.exitCode, rc & 0xFF) << out;
    // The tool prints GBK, or UTF-8 under a UTF-8 locale.
    if (m.message)
      EXPECT_TRUE(out.find(m.message) != std::string::npos ||
                  out.find(port::ToGbk(port::FromUtf8(m.message))) != std::string::npos)
          << out;
  }
}

}  // namespace
