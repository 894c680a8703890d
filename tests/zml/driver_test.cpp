/*
 * Checks the zml command line, its exit codes and the files a compile leaves. Option parsing is
 * tested in process through Parse, which captures what is printed; the other tests go through
 * RunZml with small sources written to a scratch folder, then compare the exit code, the GBK
 * output and the files. Where the data section matters, its place is taken from llvm-readobj's
 * text and the raw bytes are read from the object itself.
 */
#include <fstream>
#include <memory>

#include "foundation/options.h"
#include "port/fs.h"
#include "zml/cmdline.h"
#include "zml/output.h"
#include "zml_fixture.h"

namespace {

// The expected help text as GBK bytes, compared whole, so a changed space or line break in the
// program's help fails the test.
std::string UsageText() {
  return IconvGbk(
      "\n"
      " Z中间语言命令行说明：\n"
      " -?  -h  --help                 显示参数帮助\n"
      " -s  --in-source-file    必选   输入Z中间语言源代码文件       如:c:\\source\\sample.zmp\n"
      " -l  --in-language-file  必选   输入Z中间语言的语言配置文件   如:c:\\source\\chinese.zic\n"
      " -o  --out-obj-file      可选   输出编译后的目标文件          如:c:\\source\\sample.obj\n"
      " -d  --debug             可选   生成调试信息,否则不产生调试信息\n"
      " -b  --in-debug-file     可选   当为调试版时保存调试数据文件  如:c:\\source\\sample.zdb\n"
      " 程序运行返回值说明：\n"
      " 1 正常结束，代码中含有界面描述模块\n"
      " 0 正常结束\n"
      " -1 命令行错误\n"
      " -2 加载语言文件错误\n"
      " -3 解析代码错误\n"
      " -4 输出目标文件错误\n"
      "\n");
}

// Keeps the parser beside the args it filled, so that strings in args which point into the parser
// stay valid as long as this object lives.
struct Parsed {
  int result;
  CCommandArgs args;
  std::unique_ptr<COptionParser> parser;
  std::string printed;
};

// Puts a program name in front, since argv[0] is not an option, and swaps the output for a local
// capture. The old output must be restored before returning, because the capture dies with this
// call.
std::unique_ptr<Parsed> Parse(std::vector<const char*> argv) {
  auto p = std::make_unique<Parsed>();
  CZmlCaptureOutput capture;
  CZmlOutput* old = SetZmlOutput(&capture);
  argv.insert(argv.begin(), "zml");
  p->result = ParseCommandLine(p->parser, static_cast<int>(argv.size()), argv.data(), p->args);
  SetZmlOutput(old);
  p->printed = capture.bytes;
  return p;
}

// Makes an absent option comparable: building a std::string from a null pointer is undefined, so
// null becomes "(null)".
std::string Str(const char* s) { return s ? s : "(null)"; }

TEST(Driver, CommandLineValues) {
  auto p = Parse({"-s", "a.zmp", "-l", "z.zic"});
  EXPECT_EQ(1, p->result);
  EXPECT_EQ("a.zmp", Str(p->args.sourcePath));
  // With no -o the object path comes from the source path, its extension replaced: a.zmp gives
  // a.obj.
  EXPECT_EQ("a.obj", Str(p->args.objectPath));
  EXPECT_FALSE(p->args.debug);
  EXPECT_EQ("(null)", Str(p->args.debugPath));
  EXPECT_EQ(port::ProgramFolder(), p->args.programFolder);

  p = Parse({"--in-source-file=src/a.zmp", "--in-language-file", "z.zic", "-d"});
  EXPECT_EQ(1, p->result);
  EXPECT_TRUE(p->args.debug);
  EXPECT_EQ("src/a.obj", Str(p->args.objectPath));
  // -d without -b derives the debug path in the same way, keeping the folder: src/a.zmp gives
  // src/a.zdb. Without -d, as above, the path stays null.
  EXPECT_EQ("src/a.zdb", Str(p->args.debugPath));

  // Naming a debug file does not switch debugging on: -b fills debugPath while debug stays false.
  p = Parse({"-s", "a.zmp", "-l", "z.zic", "-b", "x.zdb", "-o", "out.obj"});
  EXPECT_FALSE(p->args.debug);
  EXPECT_EQ("x.zdb", Str(p->args.debugPath));
  EXPECT_EQ("out.obj", Str(p->args.objectPath));

  // A short option takes its value attached or after "=", and a repeated one keeps the last value,
  // so b.zmp replaces a.zmp. The stray word and the unknown option are passed over without a
  // message.
  p = Parse({"-sa.zmp", "-l=z.zic", "-s=b.zmp", "extra", "--unknown", "-l"});
  EXPECT_EQ(1, p->result);
  EXPECT_EQ("b.zmp", Str(p->args.sourcePath));
  EXPECT_EQ("z.zic", Str(p->args.languagePath));  // a value option last counts as absent
  EXPECT_EQ("", p->printed);
}

TEST(Driver, CommandLineErrors) {
  auto p = Parse({"-l", "z.zic"});
  EXPECT_EQ(-3, p->result);
  EXPECT_EQ(IconvGbk("错误：没有源代码文件\n"), p->printed);
  p = Parse({"-s", "a.zmp"});
  EXPECT_EQ(-4, p->result);
  EXPECT_EQ(IconvGbk("错误：没有语言文件\n"), p->printed);
  p = Parse({"-d"});
  EXPECT_EQ(-4, p->result);
  // Both checks run before the parse gives up, so both messages appear, and the result is that of
  // the later one, -4. The process itself exits with -1 for either error, as the next test shows.
  EXPECT_EQ(IconvGbk("错误：没有源代码文件\n错误：没有语言文件\n"), p->printed);
}

TEST(Driver, UsageAndExitCodes) {
  std::string out;
  EXPECT_EQ(-1, RunZml({}, out));
  EXPECT_EQ(UsageText(), out);
  // A help option wins wherever it stands, even among otherwise complete arguments.
  for (const char* help : {"-h", "-?", "--help"}) {
    EXPECT_EQ(-1, RunZml({"-s", "a.zmp", help, "-l", EnglishLanguageFile()}, out)) << help;
    EXPECT_EQ(UsageText(), out) << help;
  }
  EXPECT_EQ(-1, RunZml({"-l", "z.zic"}, out));
  EXPECT_EQ(IconvGbk("错误：没有源代码文件\n"), out);
  EXPECT_EQ(-1, RunZml({"-d"}, out));
  EXPECT_EQ(IconvGbk("错误：没有源代码文件\n错误：没有语言文件\n"), out);

  std::string dir = MakeScratchDir("driver_exit");
  // a.zmp does not exist either, so -2 rather than -3 shows that the language file is loaded
  // before the source is read. The %s in the name must come out unchanged, which fails if the path
  // is ever used as a format string.
  EXPECT_EQ(-2, RunZml({"-s", dir + "/a.zmp", "-l", dir + "/none%s.zic"}, out));
  EXPECT_EQ(IconvGbk("错误：语言文件 \"" + dir + "/none%s.zic\" 加载失败!"), out);

  EXPECT_EQ(-3, RunZml({"-s", dir + "/none.zmp", "-l", EnglishLanguageFile()}, out));
  EXPECT_EQ(IconvGbk("错误 " + dir + "/none.zmp:源文件读取失败\n"), out);

  WriteFileBytes(dir + "/bad.zmp", "x\n\"open");
  EXPECT_EQ(-3, RunZml({"-s", dir + "/bad.zmp", "-l", EnglishLanguageFile()}, out));
  EXPECT_EQ(IconvGbk("错误 " + dir + "/bad.zmp 行: 2 列: 1  \" 字符串使用格式不正确\n"), out);
  EXPECT_FALSE(FileExistsAt(dir + "/bad.obj"));

  // A failed include fails the compile with its message.
  WriteFileBytes(dir + "/inc.zmp", ".include <gone.zmh>\n");
  EXPECT_EQ(-3, RunZml({"-s", dir + "/inc.zmp", "-l", EnglishLanguageFile()}, out));
  EXPECT_EQ(IconvGbk("错误 " + dir + "/gone.zmh:源文件读取失败\n"), out);
}

TEST(Driver, ReadsTheShippedHeadersFromItsOwnFolder) {
  std::string dir = MakeScratchDir("driver_headers");
  // The test puts no windows.zmh into the scratch folder, so the name marked with * has to be
  // found elsewhere.
  WriteFileBytes(dir + "/w.zmp", Sys(".包含文本 <*windows.zmh>\n"));
  std::string out;
  int rc = RunZml({"-s", dir + "/w.zmp", "-l", DefaultLanguageFile()}, out);
  // No front-end message: either compiled, or stopped at code generation.
  if (rc != 0) {
    EXPECT_EQ(-3, rc);
    EXPECT_NE(std::string::npos, out.find(IconvGbk("代码生成失败"))) << out;
  } else {
    EXPECT_EQ("", out);
  }
}

TEST(Driver, CompilesThroughZMount) {
  std::string dir = MakeScratchDir("driver_ok");
  WriteFileBytes(dir + "/a.zmp", "");
  std::string out;
  int rc = RunZml({"-s", dir + "/a.zmp", "-l", EnglishLanguageFile()}, out);
  // Both the code and the message must match before skipping; a -3 for another reason still fails
  // below.
  if (rc == -3 && out.find(IconvGbk("代码生成失败")) != std::string::npos)
    GTEST_SKIP() << "ZMount does not generate code yet";
  EXPECT_EQ(0, rc) << out;
  EXPECT_EQ("", out);
  EXPECT_TRUE(FileExistsAt(dir + "/a.obj"));
  rc = RunZml({"-s", dir + "/a.zmp", "-l", EnglishLanguageFile(), "-d"}, out);
  EXPECT_EQ(0, rc) << out;
  EXPECT_TRUE(FileExistsAt(dir + "/a.zdb"));
  rc = RunZml({"-s", dir + "/a.zmp", "-l", EnglishLanguageFile(), "-o", dir + "/no/such/dir/x.obj"}, out);
  EXPECT_EQ(-4, rc);
  EXPECT_EQ(IconvGbk("错误：目标文件 \"" + dir + "/no/such/dir/x.obj\" 无法打开!"), out);
  // Debug data that cannot be written fails the compile: no object either.
  std::remove((dir + "/b.obj").c_str());
  // The object path is writable here, so the -4 can only come from the debug file.
  rc = RunZml({"-s", dir + "/a.zmp", "-l", EnglishLanguageFile(), "-d", "-o", dir + "/b.obj", "-b",
               dir + "/no/such/dir/x.zdb"}, out);
  EXPECT_EQ(-4, rc);
  EXPECT_EQ(IconvGbk("错误：调试数据文件 \"" + dir + "/no/such/dir/x.zdb\" 无法写入!"), out);
  EXPECT_FALSE(FileExistsAt(dir + "/b.obj"));
}

// Beside the object, the list of what the compile read: the source, the
// language file, every header an include statement named (a shipped one
// from the Include folder beside the program), and the code-generation
// library the code was made by, where the system loaded it from; a header
// named only inside a comment is none of them.
TEST(Driver, LeavesTheListOfWhatItRead) {
  std::string dir = MakeScratchDir("driver_inputs");
  WriteFileBytes(dir + "/h.zmh", Sys("整数32 基 = 3;\n"));
  // gone.zmh is never written: if the include inside the comment were followed, the compile would
  // fail instead of merely listing one file too many.
  WriteFileBytes(dir + "/a.zmp", Sys(".包含文本 <*kernel32.zmh>\n/* .包含文本 <gone.zmh> */\n.包含文本 <h.zmh>\n"
                                     "函数 f(整数32 v) => 整数32\n{\n    返回 v + 基;\n}\n"));
  std::string out;
  ASSERT_EQ(0, RunZml({"-s", dir + "/a.zmp", "-l", DefaultLanguageFile(), "-o", dir + "/o.obj"}, out)) << out;
  std::ifstream in(dir + "/o.obj.inputs", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The list holds full paths, so the expected ones go through the same conversion before
  // comparing.
  auto full = [](const std::string& path) { return port::ToUtf8(port::FullPath(port::FromUtf8(path))); };
  ASSERT_EQ(6u, lines.size()) << out;
  EXPECT_EQ(full(dir + "/a.zmp"), lines[0]);
  EXPECT_EQ(full(DefaultLanguageFile()), lines[1]);
  EXPECT_EQ(full(std::string(ZML_PROGRAM_DIR) + "/Include/kernel32.zmh"), lines[2]);
  EXPECT_EQ(full(std::string(ZML_PROGRAM_DIR) + "/Include/types.zmh"), lines[3]);  // kernel32.zmh's own
  EXPECT_EQ(full(dir + "/h.zmh"), lines[4]);
  EXPECT_NE(std::string::npos, lines[5].find(port::ToUtf8(port::ModuleFileName(u"zmount")))) << lines[5];
  EXPECT_TRUE(port::FileExists(port::FromUtf8(lines[5]))) << lines[5];
  // A failed compile leaves neither.
  WriteFileBytes(dir + "/a.zmp", Sys("@@@\n"));
  // The successful compile above left both files; without removing them the check below would find
  // the old list.
  std::remove((dir + "/o.obj").c_str());
  std::remove((dir + "/o.obj.inputs").c_str());
  EXPECT_EQ(-3, RunZml({"-s", dir + "/a.zmp", "-l", DefaultLanguageFile(), "-o", dir + "/o.obj"}, out));
  EXPECT_FALSE(FileExistsAt(dir + "/o.obj.inputs"));
}

// A large global compiles into the object's data bytes, zeros where it has
// no initial value; a global past the section's 2 GB is refused with the
// 2 GB message before any of its bytes are made (memory and time of large
// globals: bench/zml_globals).
TEST(Driver, LargeGlobalsCompileAndOnePast2GBIsRefused) {
  std::string dir = MakeScratchDir("driver_globals");
  WriteFileBytes(dir + "/g.zmp", "int8 [4194304] g;\nint32 [3] s = {1, 2, 3};\nmain start() { g[0] = 2; }\n");
  std::string out;
  ASSERT_EQ(0, RunZml({"-s", dir + "/g.zmp", "-l", EnglishLanguageFile()}, out)) << out;
  EXPECT_EQ("", out);
  // The data section holds the 4 MB of zeros, then s.
  std::string sections;
  ASSERT_EQ(0, RunTool("/usr/bin/llvm-readobj", {"--sections", dir + "/g.obj"}, sections));
  size_t data = sections.find("Name: .data");
  ASSERT_NE(std::string::npos, data) << sections;
  size_t size = sections.find("RawDataSize: ", data), at = sections.find("PointerToRawData: ", data);
  ASSERT_NE(std::string::npos, at) << sections;
  // 4194304 bytes of g plus three int32 of 4 bytes make 4194316. The 13 skips the label
  // "RawDataSize: ", as 18 skips "PointerToRawData: " below, whose value is read as hexadecimal.
  EXPECT_EQ(4194316u, std::stoul(sections.substr(size + 13)));
  std::ifstream obj(dir + "/g.obj", std::ios::binary);
  obj.seekg(static_cast<std::streamoff>(std::stoul(sections.substr(at + 18), nullptr, 16)));
  // Prefilled with ones, so bytes that were never read cannot pass for the expected zeros.
  std::string bytes(4194316, '\1');
  obj.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(obj.good());
  EXPECT_EQ(std::string(4194304, '\0'), bytes.substr(0, 4194304));
  // The explicit length is needed because the literal contains zero bytes, at the first of which a
  // plain conversion would stop.
  EXPECT_EQ(std::string("\1\0\0\0\2\0\0\0\3\0\0\0", 12), bytes.substr(4194304));
  // 2147483647 is the largest signed 32-bit value, one byte short of 2 GB, and is already refused.
  WriteFileBytes(dir + "/h.zmp", "int8 [2147483647] h;\nmain start() { }\n");
  EXPECT_EQ(-3, RunZml({"-s", dir + "/h.zmp", "-l", EnglishLanguageFile()}, out));
  EXPECT_NE(std::string::npos, out.find(IconvGbk("所占空间超过2GB，32位程序无法容纳"))) << out;
}

// Initialised globals of every kind, a large one among them, go to the data
// section byte for byte where the symbol table places them, zeros between
// (the section is written from the globals' own bytes).
TEST(Driver, InitialisedGlobalsAreWrittenWhereTheirSymbolsStand) {
  std::string dir = MakeScratchDir("driver_initialised");
  WriteFileBytes(dir + "/m.zmp",
                 "int8 [1000003] a = {1, 2, 3};\nint16 b = -2;\nint32 [4] c;\nfloat64 d = 1.5;\n"
                 "int8 [] s = \"hi\";\nint32 [2] e = {7, 8};\nint8 [70001] z;\nuint8 [5] f = {9, 8, 7};\n"
                 "main start() { a[0] = 2; }\n");
  std::string out;
  ASSERT_EQ(0, RunZml({"-s", dir + "/m.zmp", "-l", EnglishLanguageFile()}, out)) << out;
  std::string symbols;
  ASSERT_EQ(0, RunTool("/usr/bin/llvm-readobj", {"--symbols", dir + "/m.obj"}, symbols));
  // Gives a symbol's offset within its section. The newline in the search ends the name, so "a"
  // cannot match a longer name that starts with it. A missing symbol is reported and yields 0, as
  // ASSERT cannot be used in a lambda that returns a value.
  auto value = [&](const std::string& name) -> size_t {
    size_t at = symbols.find("Name: " + name + "\n");
    EXPECT_NE(std::string::npos, at) << name << "\n" << symbols;
    return at == std::string::npos ? 0 : std::stoul(symbols.substr(symbols.find("Value: ", at) + 7));
  };
  std::string sections;
  ASSERT_EQ(0, RunTool("/usr/bin/llvm-readobj", {"--sections", dir + "/m.obj"}, sections));
  size_t section = sections.find("Name: .data");
  ASSERT_NE(std::string::npos, section) << sections;
  size_t size = sections.find("RawDataSize: ", section), at = sections.find("PointerToRawData: ", section);
  ASSERT_NE(std::string::npos, at) << sections;
  std::ifstream obj(dir + "/m.obj", std::ios::binary);
  obj.seekg(static_cast<std::streamoff>(std::stoul(sections.substr(at + 18), nullptr, 16)));
  std::string data(std::stoul(sections.substr(size + 13)), '\1');
  obj.read(&data[0], static_cast<std::streamsize>(data.size()));
  ASSERT_TRUE(obj.good());
  ASSERT_GE(data.size(), value("f") + 5);
  // Starts as all zeros and receives only the written initial values, so c, z, the tails of a and
  // f and any padding between globals are checked to be zero as well.
  std::string expected(data.size(), '\0');
  auto put = [&](const std::string& name, const std::string& bytes) { expected.replace(value(name), bytes.size(), bytes); };
  put("a", std::string("\1\2\3", 3));
  // -2 as a 16-bit value is 0xFFFE, stored low byte first.
  put("b", "\xFE\xFF");
  double d = 1.5;
  put("d", std::string(reinterpret_cast<const char*>(&d), 8));
  put("s", std::string("hi\0", 3));
  put("e", std::string("\7\0\0\0\x08\0\0\0", 8));
  put("f", std::string("\x09\x08\x07", 3));
  // Compared as a plain condition, so a mismatch does not print more than a megabyte of bytes.
  EXPECT_TRUE(expected == data);
}

}  // namespace
