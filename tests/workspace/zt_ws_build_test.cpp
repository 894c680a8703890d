// End to end: zt_ws build drives the real ZML, lld-link (through the link
// stand-in) and llvm-rc (through the Dlgsmith stand-in) on a project made
// by zt_ws, and the program runs under the emulator.
#include <gtest/gtest.h>

#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Join;
using wst::Quoted;

std::string Tool() { return ZT_WS_TOOL; }

class ZtWsBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* p : {"lld-link", "llvm-rc", "iconv", "llvm-readobj", "strace"})
      if (!wst::HaveProgram(p)) GTEST_SKIP() << p << " is not installed";
    root_ = wst::ScratchFolder("zt_ws_build");
    // The IDE's program folder: ZML with its data, the linker stand-in in
    // zasm\, the resource-compiler stand-in in Dlgsmith\.
    std::string prog = port::NativePath(Join(root_, u"prog"));
    std::string zmlDir = ZT_ZML_DIR;
    std::string src = ZT_SOURCE_DIR;
    std::string setup = "mkdir -p '" + prog + "/zml/language' '" + prog + "/zasm' '" + prog + "/Dlgsmith' && ln -s '" +
                        std::string(ZT_ZML_TOOL) + "' '" + prog + "/zml/ZML.exe' && ln -s '" + zmlDir + "/lib' '" + prog +
                        "/zml/lib' && cp '" + src + "/zml/language/default.zic' '" + prog + "/zml/language/' && cp '" +
                        src + "/tests/workspace/tools/link.exe' '" + prog + "/zasm/' && cp '" + src +
                        "/tests/workspace/tools/Dlgsmith.exe' '" + prog + "/Dlgsmith/'";
    std::string out;
    ASSERT_EQ(0, wst::Run(setup, &out)) << out;
    ASSERT_EQ(0, wst::Run(Tool() + " new-solution " + Quoted(root_) + " 方案", &out)) << out;
    solution_ = Join(root_, u"方案\\方案.zsl");
    ASSERT_EQ(0, wst::Run(Tool() + " new-project " + Quoted(solution_) + " Hello 102", &out)) << out;
    project_ = Join(root_, u"方案\\Hello");
    ASSERT_EQ(0, wst::Run("cp '" + src + "/examples/hello.zmp' '" + src + "/examples/print.zmh' " +
                              Quoted(Join(project_, u"代码")),
                          &out))
        << out;
    port::WriteWholeFile(Join(project_, u"资源\\app.rc"), "STRINGTABLE\nBEGIN\n  1, \"hello\"\nEND\n");
  }

  int Build(const std::string& extra, std::string* out) {
    return wst::Run(Tool() + " build " + Quoted(solution_) + " --program " + Quoted(Join(root_, u"prog")) + extra, out);
  }

  std::u16string root_, solution_, project_;
};

// Sources and scripts whose names begin with '-' reach the real linker as
// files through its response file: the program holds the code and the
// resources, and runs.
TEST_F(ZtWsBuild, NamesBeginningWithADashLinkAsFiles) {
  std::string out;
  ASSERT_EQ(0, wst::Run("mv " + Quoted(Join(project_, u"代码\\hello.zmp")) + " " + Quoted(Join(project_, u"代码\\-hello.zmp")) +
                            " && mv " + Quoted(Join(project_, u"资源\\app.rc")) + " " + Quoted(Join(project_, u"资源\\-app.rc")),
                        &out))
      << out;
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\n-hello.zmp\n-app.rc\n正在链接...\n\n---------完成---------\n", out);
  std::u16string exe = Join(project_, u"输出\\调试\\Hello.exe");
  ASSERT_EQ(0, wst::Run(std::string(ZT_RUN_TOOL) + " " + Quoted(exe), &out));
  EXPECT_EQ(0u, out.find("Hello, world!\n")) << out;
  ASSERT_EQ(0, wst::Run("llvm-readobj --coff-resources " + Quoted(exe), &out));
  EXPECT_NE(std::string::npos, out.find("STRINGTABLE")) << out;
  EXPECT_FALSE(port::FileExists(Join(project_, u"输出\\调试\\Hello.rsp")));
}

TEST_F(ZtWsBuild, BuildsRunsAndRebuildsOnlyWhatChanged) {
  std::string out;
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\nhello.zmp\napp.rc\n正在链接...\n\n---------完成---------\n", out);
  std::u16string exe = Join(project_, u"输出\\调试\\Hello.exe");
  ASSERT_TRUE(port::FileExists(exe));
  EXPECT_TRUE(port::FileExists(Join(project_, u"输出\\调试\\Hello.zdb")));
  ASSERT_EQ(0, wst::Run(std::string(ZT_RUN_TOOL) + " " + Quoted(exe), &out));
  EXPECT_EQ(0u, out.find("Hello, world!\n")) << out;
  ASSERT_EQ(0, wst::Run("llvm-readobj --coff-resources " + Quoted(exe), &out));
  EXPECT_NE(std::string::npos, out.find("STRINGTABLE")) << out;

  // The includes are recorded by the first build: the second has nothing to do.
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\n\n---------完成---------\n", out);
  ASSERT_EQ(0, wst::Run("touch -d '+5 seconds' " + Quoted(Join(project_, u"代码\\print.zmh"))));
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\nhello.zmp\n正在链接...\n\n---------完成---------\n", out);

  // A release rebuild: the release folders, no debug data.
  ASSERT_EQ(0, Build(" --rebuild --release", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\nhello.zmp\napp.rc\n正在链接...\n\n---------完成---------\n", out);
  std::u16string release = Join(project_, u"输出\\纯净\\Hello.exe");
  ASSERT_TRUE(port::FileExists(release));
  EXPECT_FALSE(port::FileExists(Join(project_, u"输出\\纯净\\Hello.zdb")));
  ASSERT_EQ(0, wst::Run(std::string(ZT_RUN_TOOL) + " " + Quoted(release), &out));
  EXPECT_EQ(0u, out.find("Hello, world!\n")) << out;

  // A source error: ZML's own message reaches the output, nothing links.
  port::WriteWholeFile(Join(project_, u"代码\\bad.zmp"), "x\n\"open");
  EXPECT_EQ(1, Build("", &out)) << out;
  EXPECT_NE(std::string::npos, out.find("bad.zmp")) << out;
  EXPECT_EQ(std::string::npos, out.find("正在链接")) << out;
}

TEST_F(ZtWsBuild, DllWithAModuleDefinitionFile) {
  std::string out;
  ASSERT_EQ(0, wst::Run(Tool() + " new-project " + Quoted(solution_) + " 库 103", &out)) << out;
  std::u16string project = Join(root_, u"方案\\库");
  // stdcall functions: the entry point lld-link looks for, and one export.
  port::WriteWholeFile(Join(project, u"代码\\lib.zmp"),
                       port::ToSystemCodePage(u"函数 _DllMainCRTStartup(addr h, uint32 r, addr p) => int32\n{\n"
                                              u"    返回 1;\n}\n\n函数 Add(int32 a, int32 b) => int32\n{\n"
                                              u"    返回 a + b;\n}\n"));
  // A definition file whose path holds a blank: the /DEF: path is quoted.
  port::WriteWholeFile(Join(project, u"代码\\导出 定义.def"), "EXPORTS\n  Add\n");
  ASSERT_EQ(0, Build(" 库", &out)) << out;
  EXPECT_EQ("正在编译工程 库...\nlib.zmp\n正在链接...\n\n---------完成---------\n", out);
  std::u16string dll = Join(project, u"输出\\调试\\库.dll");
  ASSERT_TRUE(port::FileExists(dll));
  ASSERT_EQ(0, wst::Run("llvm-readobj --coff-exports " + Quoted(dll), &out));
  EXPECT_NE(std::string::npos, out.find("Name: Add")) << out;
}

#ifdef ZT_ZASM_TOOL
// A project of assembly sources: the driver runs the real ZASM (with the
// language file of the options, debug data merged into the project's .zdb),
// links through the same step and the program runs.
TEST_F(ZtWsBuild, AssemblySourcesAssembleLinkAndRun) {
  std::string out;
  std::string prog = port::NativePath(Join(root_, u"prog"));
  std::string src = ZT_SOURCE_DIR;
  ASSERT_EQ(0, wst::Run("mkdir -p '" + prog + "/zasm/language' && ln -s '" + std::string(ZT_ZASM_TOOL) + "' '" + prog +
                            "/zasm/ZASM.exe' && cp '" + src + "/zasm/language/default.zic' '" + prog +
                            "/zasm/language/'",
                        &out))
      << out;
  ASSERT_EQ(0, wst::Run(Tool() + " new-project " + Quoted(solution_) + " Asm 102", &out)) << out;
  std::u16string project = Join(root_, u"方案\\Asm");
  ASSERT_EQ(0, wst::Run("cp '" + src + "/examples/hello.zam' " + Quoted(Join(project, u"代码")), &out)) << out;
  ASSERT_EQ(0, Build(" Asm", &out)) << out;
  EXPECT_EQ("正在编译工程 Asm...\nhello.zam\n正在链接...\n\n---------完成---------\n", out);
  std::u16string exe = Join(project, u"输出\\调试\\Asm.exe");
  ASSERT_TRUE(port::FileExists(exe));
  std::string zdb;
  ASSERT_TRUE(port::ReadWholeFile(Join(project, u"输出\\调试\\Asm.zdb"), zdb));
  EXPECT_NE(std::string::npos, zdb.find("hello.zam")) << zdb.substr(0, 400);
  ASSERT_EQ(0, wst::Run(std::string(ZT_RUN_TOOL) + " " + Quoted(exe), &out));
  EXPECT_EQ(0u, out.find("Hello, world!\n")) << out;

  // Unchanged: nothing assembles again; an error: ZASM's message, no link.
  ASSERT_EQ(0, Build(" Asm", &out)) << out;
  EXPECT_EQ("正在编译工程 Asm...\n\n---------完成---------\n", out);
  port::WriteWholeFile(Join(project, u"代码\\bad.zam"), port::ToSystemCodePage(u".代码段\n{\n入口 x(\n"));
  EXPECT_NE(0, Build(" Asm", &out)) << out;
  EXPECT_NE(std::string::npos, out.find("bad.zam")) << out;
  EXPECT_EQ(std::string::npos, out.find("正在链接")) << out;
}
#endif

}  // namespace

namespace {

// What the build follows is what ZML reads: a header whose name holds a
// blank, an include after a comment on its line, lone CR line ends, and an
// include of a gone header inside a block comment (never followed). Each
// edit of a header ZML reads compiles the source again; with nothing
// changed nothing compiles; a newer ZML compiles every source once.
TEST_F(ZtWsBuild, FollowsWhatZmlReads) {
  std::u16string code = Join(project_, u"代码");
  port::CreateFolderPath(Join(code, u"sub dir"));
  auto write = [&](const char16_t* name, const std::u16string& text) {
    ASSERT_TRUE(port::WriteWholeFile(Join(code, name), port::ToSystemCodePage(text)));
  };
  write(u"hello.zmp",
        u"/* .包含文本 <gone.zmh>\r*/ .包含文本 <print.zmh>\r/* 注释 */ .包含文本 <sub dir\\两 字.zmh>\r"
        u"主函数 入口()\r{\r    输出整数(值);\r    ExitProcess(0);\r}\r");
  write(u"sub dir\\两 字.zmh", u"整数32 值 = 7;\n");
  write(u"sub dir\\两字.zmh", u"整数32 值 = 9;\n");
  std::string out;
  std::u16string exe = Join(project_, u"输出\\调试\\Hello.exe");
  auto runs = [&](const std::string& printed) {
    std::string got;
    ASSERT_EQ(0, wst::Run(std::string(ZT_RUN_TOOL) + " " + Quoted(exe), &got));
    EXPECT_EQ(0u, got.find(printed)) << got;
  };
  ASSERT_EQ(0, Build("", &out)) << out;
  runs("7");
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\n\n---------完成---------\n", out);
  write(u"sub dir\\两 字.zmh", u"整数32 值 = 8;\n");
  ASSERT_EQ(0, wst::Run("touch -d '+5 seconds' " + Quoted(Join(code, u"sub dir\\两 字.zmh"))));
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\nhello.zmp\n正在链接...\n\n---------完成---------\n", out);
  runs("8");
  // A newer ZML at the same place: other bytes, another time.
  std::string prog = port::NativePath(Join(root_, u"prog"));
  ASSERT_EQ(0, wst::Run("rm '" + prog + "/zml/ZML.exe' && printf '#!/bin/sh\\nexec %s \"$@\"\\n' '" +
                            std::string(ZT_ZML_TOOL) + "' > '" + prog + "/zml/ZML.exe' && chmod +x '" + prog +
                            "/zml/ZML.exe'",
                        &out))
      << out;
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\nhello.zmp\n正在链接...\n\n---------完成---------\n", out);
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ("正在编译工程 Hello...\n\n---------完成---------\n", out);
}

}  // namespace

#ifdef ZT_DLGSMITH_TOOL
// The project's own Dlgsmith as the resource compiler: a script's inputs
// are what it read. Files named only where it reads nothing (a section it
// skips, a string) may go; a file it read that changes compiles the script
// again, whatever the statement's layout.
TEST_F(ZtWsBuild, ScriptInputsAreWhatDlgsmithRead) {
  std::string out;
  std::string placed = port::NativePath(Join(root_, u"prog\\Dlgsmith\\Dlgsmith.exe"));
  ASSERT_EQ(0, wst::Run("rm -f '" + placed + "' && ln -s '" + std::string(ZT_DLGSMITH_TOOL) + "' '" + placed + "'", &out))
      << out;
  std::u16string res = Join(project_, u"资源");
  struct Case {
    const char* name;
    const char* script;
    const char16_t* change;  // a file removed (-) or edited (+)
    bool compiles;           // the 生成 after the change compiles the script
  } cases[] = {
      {"an icon inside #if 0, deleted", "1 RCDATA \"data.bin\"\n#if 0\n2 ICON \"old.ico\"\n#endif\n", u"-old.ico", false},
      {"an include inside #if 0, deleted", "#if 0\n#include \"old.h\"\n#endif\n1 RCDATA \"data.bin\"\n", u"-old.h", false},
      {"a string-table ID as an expression", "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n  IDS_BASE \"zero\"\n"
                                             "  IDS_BASE +1 \"one\"\nEND\n", u"-one", false},
      {"RCDATA with its file on the next line", "1 RCDATA\n\"data.bin\"\r", u"+data.bin", true},
      {"an include after a comment", "/* ids */ #include \"ids.h\"\r1 RCDATA \"data.bin\"\r", u"+ids.h", true},
      {"the header's macro chooses the file", "#include \"ids.h\"\n#ifdef IDS_BASE\n1 RCDATA \"data.bin\"\n#else\n"
                                              "1 RCDATA \"old.bin\"\n#endif\n", u"-old.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port::WriteWholeFile(Join(res, u"app.rc"), c.script);
    for (const char16_t* name : {u"data.bin", u"old.ico", u"old.h", u"one", u"old.bin"}) port::WriteWholeFile(Join(res, name), "x");
    port::WriteWholeFile(Join(res, u"ids.h"), "#define IDS_BASE 100\n");
    ASSERT_EQ(0, Build(" --rebuild", &out)) << out;
    std::u16string file = Join(res, c.change + 1);
    if (c.change[0] == u'-') ASSERT_TRUE(port::RemoveFile(file) == port::FsResult::Ok);
    else ASSERT_EQ(0, wst::Run("touch -d '+5 seconds' " + wst::Quoted(file)));
    ASSERT_EQ(0, Build("", &out)) << out;
    EXPECT_EQ(c.compiles, out.find("\napp.rc\n") != std::string::npos) << out;
    // 重新生成 builds it too.
    ASSERT_EQ(0, Build(" --rebuild", &out)) << out;
  }
}

// A header Dlgsmith found through its include paths, later shadowed by one
// written where it looks first (beside the script for a quoted name, an
// earlier folder of the include path), compiles the script again; the
// places it looked are inputs as the files it read are.
TEST_F(ZtWsBuild, HeaderWrittenWhereDlgsmithLooksFirst) {
  std::string out;
  std::u16string tool = Join(root_, u"prog\\Dlgsmith");
  // A copy: Dlgsmith reads its settings and include paths beside itself.
  ASSERT_EQ(0, wst::Run("rm -f '" + port::NativePath(tool) + "/Dlgsmith.exe' && cp '" +
                            std::string(ZT_DLGSMITH_TOOL) + "' '" + port::NativePath(tool) + "/Dlgsmith.exe'",
                        &out))
      << out;
  port::WriteWholeFile(Join(tool, u"Dlgsmith.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n    <includes>\n"
                       "        <include path=\"first\" />\n        <include path=\"second\" />\n"
                       "    </includes>\n</config>\n");
  port::CreateFolderPath(Join(tool, u"first"));
  port::CreateFolderPath(Join(tool, u"second"));
  port::WriteWholeFile(Join(tool, u"second\\ids.h"), "#define IDS_A 7\n");
  port::WriteWholeFile(Join(tool, u"second\\more.h"), "#define IDS_B 9\n");
  std::u16string res = Join(project_, u"资源");
  port::CreateFolderPath(res);
  port::WriteWholeFile(Join(res, u"app.rc"), "#include \"ids.h\"\n#include <more.h>\nSTRINGTABLE\nBEGIN\n"
                                              "  IDS_A \"a\"\n  IDS_B \"b\"\nEND\n");
  ASSERT_EQ(0, Build("", &out)) << out;
  ASSERT_NE(std::string::npos, out.find("\napp.rc\n")) << out;
  struct Step {
    const char* what;
    std::u16string file;
  } steps[] = {{"ids.h written beside the script", Join(res, u"ids.h")},
               {"more.h written in the first include folder", Join(tool, u"first\\more.h")}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(0, Build("", &out)) << out;
    EXPECT_EQ(std::string::npos, out.find("app.rc")) << out;
    port::WriteWholeFile(step.file, "#define IDS_A 8\n#define IDS_B 10\n");
    ASSERT_EQ(0, Build("", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("\napp.rc\n")) << out;
  }
  ASSERT_EQ(0, Build("", &out)) << out;
  EXPECT_EQ(std::string::npos, out.find("app.rc")) << out;
}
#endif
