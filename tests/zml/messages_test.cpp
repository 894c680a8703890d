/*
 * Checks the text printed for recorded errors and warnings. The fixture redirects the output into
 * a buffer; a test adds entries to a list, prints it and compares the bytes with the expected text
 * in GBK. The cases cover the line formats, names that look like format strings, codes without a
 * text, and which codes make a compile fail. The last test examines the message table itself.
 */
#include "zml/messages.h"

#include <set>

#include "zml/errors.h"
#include "zml/output.h"
#include "zml_fixture.h"

namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override { old_ = SetZmlOutput(&capture_); }
  // Puts back the output that SetUp replaced. Without this the global output would still point at
  // capture_ after the fixture is gone.
  void TearDown() override { SetZmlOutput(old_); }

  // Empties the buffer but not the list, so a second call prints the earlier entries again. File
  // index 1 yields a name holding "%s", and any index other than 0 and 1 yields an empty name.
  std::string Print() {
    capture_.bytes.clear();
    PrintErrorMessages(list_, nullptr, [](int32_t index) -> std::u16string {
      if (index == 0) return u"a.zmp";
      if (index == 1) return u"dir\\%s.zmh";
      return u"";
    });
    return capture_.bytes;
  }

  CErrorList list_{kZmlErrorLimit};
  CZmlCaptureOutput capture_;
  CZmlOutput* old_ = nullptr;
};

// The code and the position pick the format. Warning 183 leaves its token out, 188 and 189 without
// a position show their text as the file name, and 190 prints no "错误" in front. AddCode supplies
// no token or position, and its line comes out with the first file and zeros.
TEST_F(Messages, TheFourLineFormats) {
  list_.Add(W("x"), 210, 0, 3, 5);
  list_.Add(W("ignored"), 183, 0, 1, 2);
  list_.Add(W("c:\\src\\b.zmh"), 188, -1, -1, -1);
  list_.Add(W("z.zic"), 189, -1, -1, -1);
  list_.Add(W(""), 190, -1, -1, -1);
  list_.AddCode(209);
  EXPECT_EQ(IconvGbk("错误 a.zmp 行: 3 列: 5  x 错误的句子开始符号\n"
                     "警告 a.zmp 行: 1 列: 2  立即数操作数被强制转换成16位立即数，可能丢失数据\n"
                     "错误 c:\\src\\b.zmh:源文件读取失败\n"
                     "错误 z.zic:语言文件加载失败\n"
                     ":源文件内没有数据和代码\n"
                     "错误 a.zmp 行: 0 列: 0   文件异常结束\n"),
            Print());
}

TEST_F(Messages, NamesAndTokensArePlainText) {
  list_.Add(W("%s%d"), 212, 1, 7, 9);
  list_.Add(W("名字"), 213, 2, 1, 1);  // index without a file: empty name
  EXPECT_EQ(IconvGbk("错误 dir\\%s.zmh 行: 7 列: 9  %s%d 符号名称不正确\n"
                     "错误  行: 1 列: 1  名字 符号名称已经被使用\n"),
            Print());
}

TEST_F(Messages, CodesWithoutTextPrintNothing) {
  // An entry whose code has no text is dropped whole, without even its position.
  for (int32_t code : {174, 181, 185, 186, 340, 341, 345, 346, 347, 400, 1, 0})
    list_.Add(W("t"), code, 0, 1, 1);
  EXPECT_EQ("", Print());
  // Texts given in this second list serve codes the table lacks: now 400 prints, and the other
  // entries still do not.
  CErrorStringList extra;
  ASSERT_TRUE(extra.Add(400, "extra"));
  // Needed because the next call bypasses Print, which would otherwise empty the buffer.
  capture_.bytes.clear();
  PrintErrorMessages(list_, &extra, [](int32_t) { return std::u16string(u"f"); });
  EXPECT_EQ("错误 f 行: 1 列: 1  t extra\n", port::ToUtf8(port::FromGbk(capture_.bytes)));
}

TEST_F(Messages, FurtherMessagesAfterTheTable) {
  // Codes past the table's range: an error naming what is too large, and a
  // warning (in the warning format even when the compile fails).
  list_.Add(W("s"), kZmlTooLargeError, 0, 1, 8);
  list_.Add(W("选择分支"), kZmlCaseAfterDefaultWarning, 0, 9, 9);
  EXPECT_EQ(IconvGbk("错误 a.zmp 行: 1 列: 8  s 所占空间超过2GB，32位程序无法容纳\n"
                     "警告 a.zmp 行: 9 列: 9  选择分支(case)语句写在选择分支默认(default)语句之后，"
                     "不会按它的值被选中(默认分支先被选中)\n"),
            Print());
  EXPECT_TRUE(FailsZmlCompile(kZmlTooLargeError));
  EXPECT_FALSE(FailsZmlCompile(kZmlCaseAfterDefaultWarning));
}

TEST_F(Messages, WarningsStayWarningsWhenTheCompileFails) {
  // Truncated initial data before an error: the warning keeps the warning
  // format, the error the error format naming its token.
  list_.Add(W("x"), kZmlDataTruncatedWarning, 0, 2, 11);
  list_.Add(W("加 \u2192 运算"), kZmlFunctionTypeMismatchError, 0, 4, 9);
  EXPECT_EQ(IconvGbk("警告 a.zmp 行: 2 列: 11  变量初始化数据时，变量空间小于初始数据，部分数据被丢弃\n"
                     "错误 a.zmp 行: 4 列: 9  加 → 运算 函数与函数类型的调用约定、参数或返回值不一致，"
                     "不能赋给该函数类型的变量\n"),
            Print());
  EXPECT_FALSE(FailsZmlCompile(kZmlDataTruncatedWarning));
  EXPECT_TRUE(FailsZmlCompile(kZmlFunctionTypeMismatchError));
}

TEST_F(Messages, TableRows) {
  std::set<int32_t> codes;
  for (const CErrorMessage& row : ErrorMessageTable()) {
    // insert reports false in second when the code is already there, so a duplicate row fails
    // here.
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    EXPECT_NE(nullptr, row.text);
  }
  EXPECT_EQ(184u, codes.size());
  for (int32_t c = 149; c <= 344; ++c) {
    // The four ranges hold 25, 3, 153 and 3 codes, 184 together. With the count above, this also
    // proves that no row lies outside 149 to 344.
    bool expected = (c <= 173) || (c >= 182 && c <= 184) || (c >= 187 && c <= 339) || c >= 342;
    EXPECT_EQ(expected, codes.count(c) == 1) << c;
  }
  // The trailing blanks belong to the stored text.
  EXPECT_EQ(IconvGbk("类型定义格式错误   "), FindErrorMessageText(226));
  EXPECT_EQ(IconvGbk("语句结束缺少分号\";\"结束符"), FindErrorMessageText(211));
  EXPECT_EQ(IconvGbk("执行(do)循环语句缺少对应的 \"当(while)\" 关键字"), FindErrorMessageText(306));
  // The two rows the table lacked have texts in the style of their neighbours.
  EXPECT_EQ(IconvGbk("函数类型定义不能使用函数别名"), FindErrorMessageText(227));
  EXPECT_EQ(IconvGbk("变量数组引用缺少右中括号\"]\""), FindErrorMessageText(233));
  EXPECT_EQ(nullptr, FindErrorMessageText(345));
}

}  // namespace
