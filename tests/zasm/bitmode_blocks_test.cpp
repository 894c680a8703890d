// Code blocks of several bit modes in one file: every function is coded in
// the mode in force where it was written, whatever blocks come after it.
// llvm-objdump decodes each function in its own mode and must find the
// instructions of the same block assembled alone, with the return and the
// stdcall name of that mode.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "tests/support/test_files.h"

namespace {

int MachineWordOf(int mode) { return mode == 16 ? 2 : mode == 64 ? 8 : 4; }

std::string Triple(int mode) {
  return mode == 16 ? "i386-unknown-unknown-code16" : mode == 64 ? "x86_64" : "i386";
}

// Block k's functions: b<k> calling a<k>, which comes after it (a call the
// fix-up pass resolves once every block is coded), and a<k> with two
// parameters and a loop, so that the fix-up pass meets jumps of each mode.
std::string BlockText(int k, int mode) {
  const std::string w = mode == 16 ? "2°" : "4°";
  const std::string acc = mode == 16 ? "AX" : "EAX";
  const std::string cnt = mode == 16 ? "CX" : "ECX";
  const std::string n = std::to_string(k);
  const std::string loop = "  loop (" + acc + " < 9)\n  {\n    " + acc + " += q\n  }\n";
  return ".code\n{\nfunc b" + n + "()\n{\n  a" + n + "(" + cnt + ", " + cnt + ")\n}\nfunc a" + n + "(" + w + " p, " +
         w + " q)\n{\n  " + acc + " = p\n" + loop + "}\n}\n";
}

std::string BitsLine(int mode) { return mode ? ".bits " + std::to_string(mode) + "\n" : ""; }

// The raw bytes and mnemonic of each instruction of one function, decoded in
// the mode (addresses and call targets, which depend on the place, left out).
std::vector<std::string> FunctionCode(const std::string& obj, const std::string& symbol, int mode) {
  std::string dump = Tool("/usr/bin/llvm-objdump", {"-d", "--triple=" + Triple(mode), "--no-leading-addr",
                                                    "--disassemble-symbols=" + symbol, obj});
  std::vector<std::string> code;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != ' ') continue;
    size_t tab = line.find('\t');
    std::string bytes = line.substr(0, tab);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    std::string mnemonic = tab == std::string::npos ? "" : line.substr(tab + 1);
    mnemonic = mnemonic.substr(0, mnemonic.find('\t'));
    code.push_back(bytes + " | " + mnemonic);
  }
  return code;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::string AssembleBlocks(const std::string& dir, const std::string& name, const std::string& source) {
  WriteText(dir + "/" + name + ".zam", source);
  std::string out;
  int rc = RunZasm({"-s", dir + "/" + name + ".zam", "-l", AsciiLanguageFile(), "-o", dir + "/" + name + ".obj"}, out);
  EXPECT_EQ(0, rc) << name << ":\n" << source << out;
  EXPECT_EQ("", out) << name << ":\n" << source;  // no warning either
  return dir + "/" + name + ".obj";
}

}  // namespace

TEST(BitModeBlocks, EachFunctionKeepsTheModeOfItsBlock) {
  // Each case: the bit-mode line before each code block (0: none, the mode
  // in force goes on).
  const std::vector<std::vector<int>> cases = {
      {32, 64}, {64, 32},     {0, 64},         {16, 32},     {32, 16},
      {64, 16}, {32, 0, 64}, {32, 64, 32}, {16, 64, 0}, {64, 64, 32, 16},
  };
  std::string dir = MakeScratchDir("bitmode_blocks");
  int caseNumber = 0;
  for (const std::vector<int>& blocks : cases) {
    std::string source;
    std::vector<int> modes;
    int mode = 32;
    for (size_t k = 0; k < blocks.size(); ++k) {
      if (blocks[k]) mode = blocks[k];
      modes.push_back(mode);
      source += BitsLine(blocks[k]) + BlockText(static_cast<int>(k), mode);
    }
    std::string obj = AssembleBlocks(dir, "case" + std::to_string(caseNumber++), source);
    std::string symbols = Tool("/usr/bin/llvm-objdump", {"-t", obj});
    for (size_t k = 0; k < blocks.size(); ++k) {
      const int m = modes[k];
      const std::string n = std::to_string(k);
      // The reference: this block alone, numbered as here, in its mode.
      std::string ref = AssembleBlocks(dir, "alone" + std::to_string(m) + "_" + n, BitsLine(m) + BlockText(static_cast<int>(k), m));
      const std::string a = "_a" + n + "@" + std::to_string(2 * MachineWordOf(m));
      const std::string b = "_b" + n + "@0";
      SCOPED_TRACE(source + "block " + n + " in mode " + std::to_string(m));
      EXPECT_NE(std::string::npos, symbols.find(" " + a + "\n")) << symbols;
      for (const std::string& fn : {a, b}) {
        std::vector<std::string> code = FunctionCode(obj, fn, m);
        ASSERT_FALSE(code.empty()) << fn;
        EXPECT_EQ(Join(FunctionCode(ref, fn, m)), Join(code)) << fn;
        for (const std::string& line : code) EXPECT_EQ(std::string::npos, line.find("unknown")) << fn;
      }
      // The function's ret removes a machine word of that mode per parameter.
      std::string ret = Join(FunctionCode(obj, a, m));
      const std::string suffix = m == 16 ? "retw" : m == 64 ? "retq" : "retl";
      const std::string bytes = std::to_string(2 * MachineWordOf(m));
      char expect[32];
      std::snprintf(expect, sizeof expect, "c2 %02x 00 | %s", 2 * MachineWordOf(m), suffix.c_str());
      EXPECT_NE(std::string::npos, ret.find(expect)) << ret << " (" << bytes << " bytes)";
    }
  }
}

namespace {

std::string LinkBlocksAndRun(const std::string& dir, const std::string& obj) {
  int rc = 0;
  std::string out = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                                                     "/OUT:" + dir + "/p.exe", obj,
                                                     std::string(ZASM_PROGRAM_DIR) + "/lib/kernel32.lib"},
                               &rc);
  if (rc != 0) return "link: " + out;
  return ToolOutput(ZT_RUN_PROGRAM, {dir + "/p.exe"});
}

}  // namespace

// An import block is read in the bit mode in force where it stands, not in
// the mode the code block before it left: a 32-bit import after 16-bit code
// takes its 4-byte parameters and is called by the 32-bit entry. The 16-bit
// call to a function of the file needs no relocation and reaches it.
TEST(BitModeBlocks, ImportBlocksKeepTheirOwnModeAndCallsInsideTheFileNeedNoRelocation) {
  std::string dir = MakeScratchDir("bitmode_import");
  const std::string source =
      ".bits 16\n.code\n{\nfunc near()\n{\n  AX = 1\n}\nfunc far16()\n{\n  near()\n}\n}\n"
      ".bits 32\n.import\n{\nfunc ExitProcess(4° status)\n}\n"
      ".code\n{\nentry start()\n{\n  ExitProcess(7)\n}\n}\n";
  std::string obj = AssembleBlocks(dir, "import", source);
  EXPECT_NE(std::string::npos, Tool("/usr/bin/llvm-objdump", {"-t", obj}).find(" _ExitProcess@4\n"));
  std::string relocations = Tool("/usr/bin/llvm-objdump", {"-r", obj});
  EXPECT_EQ(std::string::npos, relocations.find("_near@0")) << relocations;
  std::string code = Join(FunctionCode(obj, "_far16@0", 16));
  EXPECT_NE(std::string::npos, code.find("e8 f0 ff | callw")) << code;  // back to near at 0
  EXPECT_EQ("[exit code 7]\n", LinkBlocksAndRun(dir, obj));
}

// A symbol named in 16-bit code needs a relocation of 16 bits, which the
// object cannot hold (its relocations write 32 bits and would overwrite the
// code after the field): refused at the statement, with no object written.
TEST(BitModeBlocks, SixteenBitReferencesThatNeedARelocationAreRefused) {
  std::string dir = MakeScratchDir("bitmode_relocation");
  const std::string head =
      ".bits 32\n.import\n{\nfunc ExitProcess(4° status)\n}\n.data\n{\n2° word\n}\n"
      ".bits 16\n.import\n{\nfunc Ext(2° v)\n}\n.code\n{\nfunc f()\n{\n";
  const std::string tail = "\n}\n}\n.bits 32\n.code\n{\nentry start()\n{\n  ExitProcess(0)\n}\n}\n";
  const struct {
    const char* statement;  // line 19
    const char* token;
  } cases[] = {
      {"  Ext(1)", "Ext"},                  // a call to an imported function
      {"  AX = word", "AX"},                // a variable's address in a memory operand
      {"  word = AX", "word"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    WriteText(dir + "/r.zam", head + c.statement + tail);
    std::remove((dir + "/r.obj").c_str());
    std::string out;
    int rc = RunZasm({"-s", dir + "/r.zam", "-l", AsciiLanguageFile(), "-o", dir + "/r.obj"}, out);
    EXPECT_NE(0, rc);
    EXPECT_EQ(IconvGbk("错误 " + dir + "/r.zam 行: 19 列: 3  " + c.token +
                       " 16位代码引用的符号需要重定位，目标文件只有32位的重定位，不能使用\n"),
              out);
    EXPECT_FALSE(std::filesystem::exists(dir + "/r.obj"));
  }
}
