// The guide to the assembly language (docs/zasm.md) works as written: every
// program block in it assembles with the zasm program and the shipped
// vocabulary, links against the shipped import libraries and runs to the
// exit code written after "∥" on its last ExitProcess line.
#include "tests/support/perun.h"
#include "zasm_fixture.h"

namespace {

TEST(Docs, EveryProgramInTheAssemblyGuideAssemblesAndRuns) {
  std::vector<std::string> blocks = FencedBlocks(ReadAll(std::string(ZT_SOURCE_DIR) + "/docs/zasm.md"), "zam");
  // Guards against a loop that checks little or nothing, for example if the guide's fences changed
  // and the blocks were no longer found.
  ASSERT_GE(blocks.size(), 7u);
  std::string dir = MakeScratchDir("docs_zasm");
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Puts the program's number and full text into any failure message, since the programs exist
    // only in the guide.
    SCOPED_TRACE("program " + std::to_string(i + 1) + ":\n" + blocks[i]);
    std::string base = dir + "/p" + std::to_string(i + 1);
    WriteText(base + ".zam", blocks[i]);
    std::string out;
    ASSERT_EQ(0, RunZasm({"-s", base + ".zam", "-l", DefaultLanguageFile(), "-o", base + ".obj"}, out))
        << port::ToUtf8(port::FromSystemCodePage(out));
    // user32 is linked as well as kernel32, so the guide's programs may call functions from
    // either.
    zt::PeRunResult r = LinkAndRun({base + ".obj"}, base + ".exe", {"kernel32", "user32"});
    ASSERT_TRUE(r.ok) << r.error;
    // Every program says what it exits with.
    size_t at = blocks[i].rfind("ExitProcess(");
    ASSERT_NE(std::string::npos, at);
    size_t note = blocks[i].find("∥ ", at);
    size_t eol = blocks[i].find('\n', at);
    // The note has to be on the same line as the call. If the block ends without a newline, eol is
    // npos, which is larger than any position, and the substr below then runs to the end of the
    // block.
    ASSERT_TRUE(note != std::string::npos && note < eol);
    // Lengths are counted in bytes: the sign takes three in UTF-8 and the space one. A line ending
    // in "∥ 42" therefore leaves "42".
    std::string said = blocks[i].substr(note + std::string("∥ ").size(), eol - note - std::string("∥ ").size());
    // stoul reads the leading digits and ignores text after them, but throws if there are none, so
    // a note must begin with its number. Exit codes are compared unsigned.
    EXPECT_EQ(static_cast<uint32_t>(std::stoul(said)), r.exitCode);
  }
}

// What a sentence of the guide says the tool does, checked against the tool:
// each row names the words of the guide it checks (they must stand in it)
// and a program in the shipped vocabulary with the exit code it runs to, or
// the message that refuses it.
struct CClaim {
  const char* words;   // as written in docs/zasm.md
  std::string source;  // after the kernel32 include
  int exitCode;        // when message is empty
  // Written in UTF-8, like this source, and searched for as a part of the tool's converted output.
  const char* message;
};

// Wraps statements in a code section with an entry function. The closing brace follows body
// directly, so the last line of body must end with a newline.
std::string Entry(const std::string& body) {
  return ".代码段\n{\n入口 开始()\n{ <基数32>\n" + body + "}\n}\n";
}

TEST(Docs, TheAssemblyGuidesStatementsHoldForTheTool) {
  const std::string guide = ReadAll(std::string(ZT_SOURCE_DIR) + "/docs/zasm.md");
  // 蓝 has no value of its own and follows 绿, so it is 5 + 1 = 6, the number the rows below count
  // on.
  const std::string enumeration = "枚举\n{\n红\n绿 = 5\n蓝\n}\n";
  // Shared by the rows on argument widths: 甲 takes four bytes and returns them, 低字 takes two, and
  // 大数 is too wide for one stack slot. It has its own code section, so these programs contain two.
  const std::string calls =
      ".数据段\n{\n四字 大数\n}\n.代码段\n{\n函数 甲(双字 a)\n{\n  退出 a\n}\n函数 低字(字 h)\n{\n}\n}\n";
  // Expected codes are written as sums where that shows the steps. BSF of 0x10 is 4 and BSR of
  // 0x90 is 7. 1 | 2 * 4 reads left to right, (1 | 2) * 4 = 12. A shift by 33 uses 33 mod 32 = 1.
  // In the ADC row the carry is set first: 10 + 1 + 1 = 12, plus 5 is 17, minus 2 is 15; d drops
  // to 4, giving 19, and two equal compares add 1 each for 21. With 1 and 2, the ADD to MOV row
  // passes through 3, 1, 3, 3, 2, 2.
  const CClaim claims[] = {
      {"the destination is on the right",
       Entry("  计数32 = 0x10\n  计数32 BSF 累加32\n  数据32 = 0x90\n  数据32 BSR 基数32\n  累加32 += 基数32\n"
             "  ExitProcess(累加32)\n"),
       4 + 7, ""},
      {"`.. 2 + 3 * 4` is 20 elements", ".数据段\n{\n双字 d .. 2 + 3 * 4\n}\n" + Entry("  ExitProcess(°d)\n"), 80, ""},
      {"`双字 表 .. 100 = 7` sets the first element",
       ".数据段\n{\n双字 表 .. 100 = 7\n}\n" + Entry("  累加32 = 表:0\n  累加32 += 表:99\n  ExitProcess(累加32)\n"), 7,
       ""},
      {"`[基数32 + 绿]` is `[基数32 + 5]`",
       enumeration + ".数据段\n{\n字节 表 .. 8 = 0, 1, 2, 3, 4, 5, 6, 7\n}\n" +
           Entry("  基数32 = &表\n  累加32 = [字节 | 基数32 + 绿] <◎\n  累加32 += 蓝\n  基数32 = &蓝\n"
                 "  累加32 += [基数32]\n  ExitProcess(累加32)\n"),
       5 + 6 + 6, ""},
      {"`累加32 = 蓝 + 1` is refused", enumeration + Entry("  累加32 = 蓝 + 1\n  ExitProcess(0)\n"), 0, "指令格式不支持"},
      {"the argument `蓝` of a call pushes the cell",
       enumeration + ".代码段\n{\n函数 甲(双字 a)\n{\n  退出 a\n}\n}\n" + Entry("  甲(蓝)\n  ExitProcess(累加32)\n"), 6,
       ""},
      {"(`取(双字 a)` and `取(字 a, 字 b)`",
       ".代码段\n{\n函数 取(双字 a)\n{\n  退出 1\n}\n函数 取(字 a, 字 b)\n{\n  退出 2\n}\n}\n" +
           Entry("  取(累加32)\n  基数32 = 累加32\n  取(累加16, 累加16)\n  基数32 += 累加32\n  ExitProcess(基数32)\n"),
       3, ""},
      {"two with as many\nparameters clash",
       ".代码段\n{\n函数 取(双字 a)\n{\n}\n函数 取(字 a)\n{\n}\n}\n" + Entry("  ExitProcess(0)\n"), 0,
       "取 函数已经被定义"},
      {"a constant, a 32-bit register\nor a bracketed memory operand", calls + Entry("  低字(9)\n  ExitProcess(0)\n"), 0,
       "低字 不存在参数匹配的的函数"},
      {"a constant, a 32-bit register\nor a bracketed memory operand", calls + Entry("  低字(累加32)\n  ExitProcess(0)\n"), 0,
       "低字 不存在参数匹配的的函数"},
      {"an argument narrower than\na `双字` parameter", calls + Entry("  甲(累加16)\n  ExitProcess(0)\n"), 0,
       "甲 不存在参数匹配的的函数"},
      {"A\n`字` or `字节` parameter takes only an argument of its own width",
       calls + Entry("  累加32 = 0x10007\n  低字(累加16)\n  ExitProcess(0)\n"), 0, ""},
      {"An argument wider than 4 bytes", calls + Entry("  甲(大数)\n  ExitProcess(0)\n"), 0,
       "大数 函数调用参数大于一个参数栈位"},
      {"`2 + 3 * 4`\nis 14 but `1 | 2 * 4` is 12",
       Entry("  累加32 = 2 + 3 * 4\n  基数32 = 1 | 2 * 4\n  累加32 += 基数32\n  ExitProcess(累加32)\n"), 14 + 12, ""},
      {"`%` (remainder)", Entry("  累加32 = 7 % 4\n  累加32 += ~0\n  累加32 += !0\n  ExitProcess(累加32)\n"), 3, ""},
      {"`!` is the\nlogical not: `!0` is 1, `!5` is 0", Entry("  累加32 = !5 + !0 * 10\n  ExitProcess(累加32)\n"), 10,
       ""},
      {"(`累加32 ≮◎ 33` shifts by 1)", Entry("  累加32 = 1\n  累加32 ≮◎ 33\n  ExitProcess(累加32)\n"), 2, ""},
      {"(`[栈址32 + 4]` is refused with\n`内存表达示中寄存器使用不正确`)",
       Entry("  累加32 = [栈址32 + 4]\n  ExitProcess(0)\n"), 0, "内存表达示中寄存器使用不正确"},
      {"(`源址32 = 栈址32`, then `[源址32 + 4]`)",
       Entry("  ≮ 9\n  ≮ 7\n  源址32 = 栈址32\n  累加32 = [源址32 + 4]\n  ≯ 计数32\n  ≯ 计数32\n"
             "  ExitProcess(累加32)\n"),
       9, ""},
      {"even with its size (`[字 | 基数32]`)", calls + Entry("  低字([字 | 基数32])\n  ExitProcess(0)\n"), 0,
       "低字 不存在参数匹配的的函数"},
      {"load such a value into `累加16` (`累加16 = [字 | 基数32]`)",
       ".数据段\n{\n字 短 = 7\n}\n" + calls +
           Entry("  基数32 = &短\n  累加16 = [字 | 基数32]\n  低字(累加16)\n  ExitProcess(0)\n"),
       0, ""},
      {"Intel word ADC, SBB or CMP may stand between the operands,\nin every form the operator takes",
       ".数据段\n{\n双字 d = 5\n}\n" +
           Entry("  累加32 = 10\n  计数32 = 1\n  § C ∠ 1\n  累加32 ADC 计数32\n  累加32 ADC d\n  累加32 SBB 2\n"
                 "  d SBB 1\n  累加32 += d\n  计数32 = 0\n  累加32 CMP 19\n  == ? 计数低 ∠ 1\n  累加32 += 计数32\n"
                 "  d CMP 4\n  == ? 计数低 ∠ 1\n  累加32 += 计数32\n  ExitProcess(累加32)\n"),
       10 + 1 + 1 + 5 - 2 + 4 + 1 + 1, ""},
      {"`累加32 ADD 计数32`",
       Entry("  累加32 = 1\n  计数32 = 2\n  累加32 ADD 计数32\n  累加32 SUB 计数32\n  累加32 XOR 计数32\n"
             "  累加32 OR 计数32\n  累加32 AND 计数32\n  累加32 MOV 计数32\n  ExitProcess(累加32)\n"),
       2, ""},
      {"`累加32 ADD 5` is refused with\n`指令格式不支持`", Entry("  累加32 ADD 5\n  ExitProcess(0)\n"), 0, "指令格式不支持"},
      {"ADD, SUB, AND, OR, XOR and MOV take their\nword only between two registers",
       ".数据段\n{\n双字 d\n}\n" + Entry("  d MOV 累加32\n  ExitProcess(0)\n"), 0, "指令格式不支持"},
      {"ADD, SUB, AND, OR, XOR and MOV take their\nword only between two registers",
       ".数据段\n{\n双字 d\n}\n" + Entry("  累加32 XOR d\n  ExitProcess(0)\n"), 0, "指令格式不支持"},
      {"`累加32 += 5` is taken", Entry("  累加32 = 1\n  累加32 += 5\n  ExitProcess(累加32)\n"), 6, ""},
      {"There is no `^`", Entry("  累加32 = 1 ^ 3\n  ExitProcess(0)\n"), 0, "字符不正确"},
      {"(`-(2 + 3)` gives `指令格式不支持`)", Entry("  累加32 = -(2 + 3)\n  ExitProcess(0)\n"), 0, "指令格式不支持"},
      {"write `0 - (2 + 3)`", Entry("  累加32 = 10\n  累加32 += 0 - (2 + 3)\n  ExitProcess(累加32)\n"), 5, ""},
      {"(`∵ 三 (1 + 2)` gives `宏参数非法`)", "∵ 三 (1 + 2)\n" + Entry("  ExitProcess(三)\n"), 0, "宏参数非法"},
      {"`∵ 三 0 + (1 + 2)`", "∵ 三 0 + (1 + 2)\n" + Entry("  累加32 = 三\n  ExitProcess(累加32)\n"), 3, ""},
      {"a second use gives\n`符号名称已经被使用`", "∵ 标 ～ 此处\n" + Entry("  标\n  标\n  ExitProcess(0)\n"), 0,
       "此处 符号名称已经被使用"},
      {"such a macro serves once a function",
       "∵ 标 ～ 此处\n.代码段\n{\n函数 甲()\n{\n  标\n}\n}\n" + Entry("  标\n  ExitProcess(0)\n"), 0, ""},
      {"(`16° x` is refused with `变量类型不正确`)", ".数据段\n{\n16° x\n}\n" + Entry("  ExitProcess(0)\n"), 0,
       "变量类型不正确"},
      {"declare 16 bytes as\n`双字 x .. 4`", ".数据段\n{\n双字 x .. 4\n}\n" + Entry("  ExitProcess(°x)\n"), 16, ""},
      {"Macros expand\nthrough at most 63 levels", [] {
         // Builds the macro chain in a lambda called on the spot, since the text is too repetitive
         // to write out.
         std::string s = "∵ m0 1\n";
         // Each macro is the one before plus 1, so m1 is 2 and m62 is 63. That makes 63 macros
         // from m0 to m62, exactly the depth the guide allows, and the exit code equals the number
         // of levels.
         for (int i = 1; i < 63; ++i) s += "∵ m" + std::to_string(i) + " m" + std::to_string(i - 1) + " + 1\n";
         return s + Entry("  累加32 = m62\n  ExitProcess(累加32)\n");
       }(),
       63, ""},
      {"a macro that uses itself directly or through others, is\nrefused with `宏引用文格式不正确`",
       "∵ 甲 乙\n∵ 乙 甲\n" + Entry("  累加32 = 甲\n  ExitProcess(0)\n"), 0, "甲 宏引用文格式不正确"},
      {"There is no conditional assembly", "如果 (1)\n{\n}\n" + Entry("  ExitProcess(0)\n"), 0,
       "如果 错误的句子开始符号"},
  };
  std::string dir = MakeScratchDir("docs_zasm_claims");
  int n = 0;
  for (const CClaim& c : claims) {
    SCOPED_TRACE(std::string(c.words) + ":\n" + c.source);
    // The words must match the guide exactly, line breaks included, so rewrapping a paragraph
    // there means changing the row here. As an EXPECT it reports the mismatch and still tries the
    // program.
    EXPECT_NE(std::string::npos, guide.find(c.words));
    std::string base = dir + "/c" + std::to_string(++n);
    // The include supplies ExitProcess for each row, which is why the rows do not declare it.
    WriteText(base + ".zam", ".包含文<*kernel32.zah>\n" + c.source);
    std::string out;
    int rc = RunZasm({"-s", base + ".zam", "-l", DefaultLanguageFile(), "-o", base + ".obj"}, out);
    std::string said = port::ToUtf8(port::FromSystemCodePage(out));
    // Tests the first character, so the pointer must never be null; rows without a message use an
    // empty string.
    if (*c.message) {
      EXPECT_NE(0, rc);
      EXPECT_NE(std::string::npos, said.find(c.message)) << said;
      // A refused program is finished here, as there is nothing to link or run.
      continue;
    }
    // Unlike the checks on refused programs, a failure here ends the whole test, because the later
    // steps need the object; the rows after it are then not tried.
    ASSERT_EQ(0, rc) << said;
    zt::PeRunResult r = LinkAndRun({base + ".obj"}, base + ".exe", {"kernel32"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(static_cast<uint32_t>(c.exitCode), r.exitCode);
  }
}

}  // namespace
