// The message table and the printed line forms, checked against iconv.
#include <string>

#include "foundation/errorlist.h"
#include "zasm/context.h"
#include "zasm/messages.h"
#include "zasm/output.h"
#include "zasm_fixture.h"

namespace {

// Checks message texts looked up by code, then puts hand-made entries into the shared assembler
// context's error list and compares the printer's output with GBK text byte for byte. The printing
// tests clear the context first, swap a capture object in as the output, print, and put the old
// output back before they compare the bytes.
TEST(Messages, Table) {
  const CAsmMessage* table = ZasmMessageTable();
  int rows = 0;
  for (int i = 0; i < kZasmMessageCount; ++i, ++rows) {
    if (i > 0) {
      EXPECT_LT(table[i - 1].code, table[i].code);
    }
    EXPECT_NE(166, table[i].code);
    EXPECT_NE(167, table[i].code);
  }
  // Strictly rising codes from 2 to 180 allow 179 values; without 166 and 167 that is 177, so
  // together these checks prove that no other code in the range is missing.
  EXPECT_EQ(177, rows);
  EXPECT_EQ(2, table[0].code);
  EXPECT_EQ(180, table[kZasmMessageCount - 1].code);
  EXPECT_EQ(IconvGbk("类型定义格式错误   "), ZasmMessageText(46));
  EXPECT_EQ(IconvGbk("嵌入语句缺少中括号\"[\""), ZasmMessageText(97));
  EXPECT_EQ(IconvGbk("立即数操作数被强制转换成32位立即数，可能丢失数据"), ZasmMessageText(176));
  EXPECT_EQ(nullptr, ZasmMessageText(166));
  EXPECT_EQ(nullptr, ZasmMessageText(1));
  EXPECT_EQ(IconvGbk("类型的大小超出32位目标文件的范围"), ZasmMessageText(178));
  EXPECT_EQ(IconvGbk("16位代码引用的符号需要重定位，目标文件只有32位的重定位，不能使用"), ZasmMessageText(180));
  EXPECT_EQ(nullptr, ZasmMessageText(181));
}

TEST(Messages, PrintedLines) {
  std::string dir = MakeScratchDir("messages");
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  WriteText(dir + "/源.zam", "x\n");
  ASSERT_TRUE(ctx.files.Open(W(dir + "/源.zam")));
  CErrorList& errors = ctx.errors;
  errors.Add(CWString(), 172, 0, 3, 5);             // warning
  errors.Add(W("a%sb.zam"), 3, -1, -1, -1);        // file message: the path
  errors.Add(W("lang.zic"), 4, -1, -1, -1);
  errors.Add(CWString(), 5, -1, -1, -1);           // bare message
  errors.Add(W("%=%s%n"), 25, 0, 2, 7);            // a token holding '%'
  errors.Add(W("word"), 46, 0, 4, 1);              // three trailing blanks
  errors.Add(W("x"), 166, 0, 1, 1);                // no text: neither printed nor counted
  errors.Add(W("x"), 9999, 0, 1, 1);
  errors.Add(W("s"), 178, 0, 6, 3);                // an error numbered after the warnings
  CZasmCaptureOutput capture;
  CZasmOutput* old = SetZasmOutput(&capture);
  int count = ZasmPrintMessages(errors, ctx.files);
  // The capture is a local, so the old output must be back before the test returns.
  SetZasmOutput(old);
  // Nine entries, less two without text, less the warning, make 6. Code 5 counts although its line
  // carries no severity word.
  EXPECT_EQ(6, count);
  std::string file = dir + "/源.zam";
  EXPECT_EQ(IconvGbk("警告 " + file + " 行: 3 列: 5  只读段变量没有初始化\n"
                     "错误 a%sb.zam:源文件读取失败\n"
                     "错误 lang.zic:语言文件加载失败\n"
                     ":源文件内没有数据和代码\n"
                     "错误 " + file + " 行: 2 列: 7  %=%s%n 错误的句子开始符号\n"
                     "错误 " + file + " 行: 4 列: 1  word 类型定义格式错误   \n"
                     "错误 " + file + " 行: 6 列: 3  s 类型的大小超出32位目标文件的范围\n"),
            capture.bytes);
}

TEST(Messages, EmptyListPrintsNothing) {
  CAsmContext& ctx = GetAsmContext();
  ctx.ClearRun();
  CZasmCaptureOutput capture;
  CZasmOutput* old = SetZasmOutput(&capture);
  EXPECT_EQ(0, ZasmPrintMessages(ctx.errors, ctx.files));
  ctx.errors.Add(CWString(), 172, 0, 1, 1);
  EXPECT_EQ(0, ZasmPrintMessages(ctx.errors, ctx.files));  // a warning alone counts no error
  SetZasmOutput(old);
  // Both calls wrote to the same capture, so this single line also proves that the empty list
  // printed nothing. No file was opened after ClearRun, so index 0 gives an empty name and two
  // blanks meet.
  EXPECT_EQ(IconvGbk("警告  行: 1 列: 1  只读段变量没有初始化\n"), capture.bytes);
}

}  // namespace
