/*
 * Turns the collected error entries into printed lines. The texts are kept as UTF-16 rows and
 * converted to GBK once, on first use, into function-local statics, so the pointers handed out
 * stay valid between calls. PrintErrorMessages walks the list, finds a text by code, chooses a
 * line form and passes both to ToolPrintMessageLine. Codes up to kZmlLastBuiltinCode use the
 * built-in table; higher ones ask the caller's extra list first and the further rows after it.
 * FailsZmlCompile decides which entries print as warnings.
 */
#include "zml/messages.h"

#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "port/port.h"
#include "zml/errors.h"
#include "zml/output.h"

namespace {

// Pairs a code with its UTF-16 source text. These rows are never handed out: callers get the
// converted GBK copies.
struct CMessageRow {
  int32_t code;
  const char16_t* text;
};

// The built-in message texts. 149..184 are the x86 encoder's instruction
// checks (their own codes are 8 lower); ZML itself records codes from 187.
const CMessageRow kMessageRows[] = {
  {149, uR"~(指令CPU不支持)~"},
  {150, uR"~(指令不支持64位模式)~"},
  {151, uR"~(指令必须在64位模式下使用)~"},
  {152, uR"~(不支持的操作数类型)~"},
  {153, uR"~(两个寄存器类型不一致)~"},
  {154, uR"~(两个寄存器尺寸不一致)~"},
  {155, uR"~(寄存器与内存操作数尺寸不一致)~"},
  {156, uR"~(寄存器不支持)~"},
  {157, uR"~(寄存器1不支持)~"},
  {158, uR"~(寄存器2不支持)~"},
  {159, uR"~(寄存器3不支持)~"},
  {160, uR"~(寄存器用法不正确)~"},
  {161, uR"~(寄存器尺寸不支持)~"},
  {162, uR"~(立即数尺寸不支持)~"},
  {163, uR"~(未指明内存操作数大小)~"},
  {164, uR"~(内存操作数尺寸不支持)~"},
  {165, uR"~(只支持16位通用寄存器)~"},
  {166, uR"~(只支持16或者32位通用寄存器)~"},
  {167, uR"~(只支持16或者64位通用寄存器)~"},
  {168, uR"~(只支持8位内存操作数)~"},
  {169, uR"~(只支持16位内存操作数)~"},
  {170, uR"~(只支持32位内存操作数)~"},
  {171, uR"~(只支持64位内存操作数)~"},
  {172, uR"~(只支持80位内存操作数)~"},
  {173, uR"~(只支持128位内存操作数)~"},
  {182, uR"~(立即数操作数被强制转换成8位立即数，可能丢失数据)~"},
  {183, uR"~(立即数操作数被强制转换成16位立即数，可能丢失数据)~"},
  {184, uR"~(立即数操作数被强制转换成32位立即数，可能丢失数据)~"},
  {187, uR"~(系统内存不足)~"},
  {188, uR"~(源文件读取失败)~"},
  {189, uR"~(语言文件加载失败)~"},
  {190, uR"~(源文件内没有数据和代码)~"},
  {191, uR"~(宏名称非法)~"},
  {192, uR"~(宏名称没有定义)~"},
  {193, uR"~(宏名称冲突)~"},
  {194, uR"~(宏参数非法)~"},
  {195, uR"~(宏参数冲突)~"},
  {196, uR"~(宏引用文格式不正确)~"},
  {197, uR"~(宏块开始行格式不正确)~"},
  {198, uR"~(取消宏块开始行格式不正确)~"},
  {199, uR"~(包含路径缺少'<'开始符号)~"},
  {200, uR"~(包含文本路径语句缺少'》'结束符号)~"},
  {201, uR"~(引用库语句缺少'〉'结束符号)~"},
  {202, uR"~(进制数使用不正确)~"},
  {203, uR"~(转义字符使用格式不正确)~"},
  {204, uR"~(单字符使用格式不正确，必须而且只能定义一个字节的字符)~"},
  {205, uR"~(单宽字符使用格式不正确，必须而且只能定义一个字的宽字符)~"},
  {206, uR"~(字符串使用格式不正确)~"},
  {207, uR"~(宽字符串使用格式不正确)~"},
  {208, uR"~(文件异常结束)~"},
  {209, uR"~(文件异常结束)~"},
  {210, uR"~(错误的句子开始符号)~"},
  {211, uR"~(语句结束缺少分号";"结束符)~"},
  {212, uR"~(符号名称不正确)~"},
  {213, uR"~(符号名称已经被使用)~"},
  {214, uR"~(类型重定义语句缺少左括号"(")~"},
  {215, uR"~(不是类型名无法进行类型重定义)~"},
  {216, uR"~(类型重定义语句缺少右括号")")~"},
  {217, uR"~(结构体类型定义格式不正确)~"},
  {218, uR"~(联合体类型定义格式不正确)~"},
  {219, uR"~(类型定义时内部变量使用的类型与当前定义的类型名称相同)~"},
  {220, uR"~(类型定义时内部变量使用的类型名称不正确)~"},
  {221, uR"~(类型定义时内部变量的名称已经被使用)~"},
  {222, uR"~(类型定义时内部变量数组大小不正确)~"},
  {223, uR"~(枚举类型定义格式不正确)~"},
  {224, uR"~(枚举成员变量定义不正确)~"},
  {225, uR"~(枚举成员变量初始化值不正确)~"},
  {226, uR"~(类型定义格式错误   )~"},
  {227, uR"~(函数类型定义不能使用函数别名)~"},
  {228, uR"~(地址变量类型不正确)~"},
  {229, uR"~(地址变量类型缺少右尖括号">")~"},
  {230, uR"~(变量数组大小不正确)~"},
  {231, uR"~(变量数组引用的成员序号不正确)~"},
  {232, uR"~(变量数组引用的成员序号越界(超出数组定义范围))~"},
  {233, uR"~(变量数组引用缺少右中括号"]")~"},
  {234, uR"~(变量数组大小未能确定)~"},
  {235, uR"~(变量缺少初始化数据)~"},
  {236, uR"~(转换变量初始化数据必须是立即数)~"},
  {237, uR"~(转换变量初始化数据时缺少逗号",")~"},
  {238, uR"~(转换变量初始化数据时大括号"{}"不匹配)~"},
  {239, uR"~(变量初始化数据过多)~"},
  {240, uR"~(初始化的数据长度不是变量长度的整数倍，无法确定数组大小)~"},
  {241, uR"~(外部引用块格式不正确)~"},
  {242, uR"~(主函数已经定义了)~"},
  {243, uR"~(主函数不允许有输入参数)~"},
  {244, uR"~(主函数只允许有一个整数返回值)~"},
  {245, uR"~(函数格式不正确 必须为左括号"(")~"},
  {246, uR"~(函数格式不正确 必须为左大括号"{")~"},
  {247, uR"~(函数属性定义不正确)~"},
  {248, uR"~(函数名不正确)~"},
  {249, uR"~(函数名与函数别名相同)~"},
  {250, uR"~(函数名符号已经被使用)~"},
  {251, uR"~(函数已经被定义)~"},
  {252, uR"~(C格式的函数已经被定义)~"},
  {253, uR"~(函数参数名不正确)~"},
  {254, uR"~(函数参数不正确)~"},
  {255, uR"~(函数不确定参数类型必须将函数定义成C风格)~"},
  {256, uR"~(函数参数所占空间太大)~"},
  {257, uR"~(函数参数已经被定义)~"},
  {258, uR"~(输出参数类型名称不正确)~"},
  {259, uR"~(函数输出参数不正确)~"},
  {260, uR"~(C格式的函数不支持多个返回值)~"},
  {261, uR"~(stdcall格式的函数不支持多个返回值)~"},
  {262, uR"~(函数退出必须要有返回值)~"},
  {263, uR"~(外部变量不能进行初始化)~"},
  {264, uR"~(外部引用符号不正确)~"},
  {265, uR"~(函数体内的大括号"{ }"不匹配)~"},
  {266, uR"~(语句块必须以左大括号开始"{")~"},
  {267, uR"~(定义局部变量格式不正确)~"},
  {268, uR"~(函数调用格式不正确)~"},
  {269, uR"~(函数调用参数格式不正确)~"},
  {270, uR"~(不存在参数匹配的的函数)~"},
  {271, uR"~(函数返回变量不正确)~"},
  {272, uR"~(函数调用返回参数格式不正确)~"},
  {273, uR"~(函数不支持返回值)~"},
  {274, uR"~(函数调用时使用的返回参数类型与原函数不匹配)~"},
  {275, uR"~(标签语句缺少冒号格式不正确)~"},
  {276, uR"~(跳到语句中的标签不正确)~"},
  {277, uR"~(中断(break)语句使用格式不正确)~"},
  {278, uR"~(继续(continue)语句使用格式不正确)~"},
  {279, uR"~(函数返回(return)语句使用格式不正确)~"},
  {280, uR"~(函数不支持0个返回值)~"},
  {281, uR"~(函数不支持1个返回值)~"},
  {282, uR"~(函数返回参数类型不匹配)~"},
  {283, uR"~(变量操作数不正确)~"},
  {284, uR"~(取数值类型未知)~"},
  {285, uR"~(非地址变量取数组错误)~"},
  {286, uR"~(非指针变量使用指针不正确)~"},
  {287, uR"~(非指针变量作为数组使用错误)~"},
  {288, uR"~(指针变量作为数组使用缺少右中括号"]")~"},
  {289, uR"~(地址类型未知)~"},
  {290, uR"~(第一个操作数不能是取地址)~"},
  {291, uR"~(取值的类型不正确)~"},
  {292, uR"~(取值的类型格式缺少右尖括号">")~"},
  {293, uR"~(指令语句中的运算符不正确)~"},
  {294, uR"~(指令语句中的变量类型不支持)~"},
  {295, uR"~(赋值给数组的变量也必须是数组)~"},
  {296, uR"~(不同的复合类型变量不能进行赋值)~"},
  {297, uR"~(指令不支持浮点类型)~"},
  {298, uR"~(指令语句格式不正确)~"},
  {299, uR"~(否则如果语句单独使用错误)~"},
  {300, uR"~(否则语句单独使用错误)~"},
  {301, uR"~(二选一语句缺少冒号)~"},
  {302, uR"~(二选一语句的两个变量类型不一致)~"},
  {303, uR"~(设(for)循环语句缺少左括号)~"},
  {304, uR"~(设(for)循环语句中的单句结束符错误)~"},
  {305, uR"~(设(for)循环语句中的条件表达示结束必须是分号)~"},
  {306, uR"~(执行(do)循环语句缺少对应的 "当(while)" 关键字)~"},
  {307, uR"~(分支(switch)语句的值为浮点数错误)~"},
  {308, uR"~(分支(switch)语句的变量类型错误)~"},
  {309, uR"~(分支(switch)语句的变量使用数组不正确)~"},
  {310, uR"~(选择分支(case)语句单独使用错误)~"},
  {311, uR"~(选择分支(case)语句缺少冒号":")~"},
  {312, uR"~(选择分支(case)语句的值为浮点数错误)~"},
  {313, uR"~(选择分支(case)语句的变量使用不正确,只能使用枚举成员变量)~"},
  {314, uR"~(选择分支(case)语句的值已经被使用)~"},
  {315, uR"~(选择分支默认(default)语句单独使用错误)~"},
  {316, uR"~(选择分支默认(default)语句缺少冒号":")~"},
  {317, uR"~(界面描述语句格式非法)~"},
  {318, uR"~(复合类型成员不正确)~"},
  {319, uR"~(复合类型成员数组标号不正确)~"},
  {320, uR"~(复合类型成员数组标号超出定义范围)~"},
  {321, uR"~(复合类型成员数组缺少右中括号"]")~"},
  {322, uR"~(只能取复合类型成员的偏移量)~"},
  {323, uR"~(表达示除0错误)~"},
  {324, uR"~(表达示不支持浮点数运行)~"},
  {325, uR"~(得到立即浮点数失败)~"},
  {326, uR"~(表达示中立即数不能进行位移操作)~"},
  {327, uR"~(表达示运算时使用的变量类型不正确)~"},
  {328, uR"~(表达示中括号不匹配)~"},
  {329, uR"~(字符不正确)~"},
  {330, uR"~(在取空间大小操作时类型或者变量不正确)~"},
  {331, uR"~(表达示括号不匹配)~"},
  {332, uR"~(表达示中全局变量使用不正确)~"},
  {333, uR"~(表达示空括号)~"},
  {334, uR"~(布尔操作符不正确)~"},
  {335, uR"~(表达示中调用的函数无返回值不能进行操作)~"},
  {336, uR"~(条件表达示中字符不正确)~"},
  {337, uR"~(条件表达示结束缺少右括号")")~"},
  {338, uR"~(条件操作符不正确)~"},
  {339, uR"~(条件中的函数必须有且只能有一个输出参数)~"},
  {342, uR"~(包含文本的路径为空)~"},
  {343, uR"~(引用库的路径为空)~"},
  {344, uR"~(变量初始化数据时，变量空间小于初始数据，部分数据被丢弃)~"},
};

// Messages added after the built-in table, with codes beyond its range (so
// that codes without a row still print nothing). Looked up when the extra
// list has no text for the code.
const CMessageRow kFurtherRows[] = {
  {kZmlTooLargeError, uR"~(所占空间超过2GB，32位程序无法容纳)~"},
  {kZmlCaseAfterDefaultWarning, uR"~(选择分支(case)语句写在选择分支默认(default)语句之后，不会按它的值被选中(默认分支先被选中))~"},
  {kZmlFormPathTooLongError, uR"~(界面描述块所在源文件的路径达到256字节，界面描述库只接受255字节以内的路径)~"},
  {kZmlFunctionTypeMismatchError, uR"~(函数与函数类型的调用约定、参数或返回值不一致，不能赋给该函数类型的变量)~"},
};

// Converts the few further rows on the first call and keeps them in a static vector that is not
// changed afterwards, so the returned pointer stays good. A code without a row gives nullptr,
// which makes the printer skip the entry.
const char* FindFurtherMessageText(int32_t code) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (const CMessageRow& row : kFurtherRows) t.push_back(port::ToGbk(row.text));
    return t;
  }();
  // The texts were pushed in row order, so the same index fits both the converted text and its
  // code.
  for (size_t i = 0; i < texts.size(); ++i)
    if (kFurtherRows[i].code == code) return texts[i].c_str();
  return nullptr;
}

}  // namespace

// Builds the table on the first call and returns the same one from then on. Rows keep the order of
// kMessageRows, which matters to a search that takes the first match.
const std::vector<CErrorMessage>& ErrorMessageTable() {
  static const std::vector<CErrorMessage> table = [] {
    // The GBK texts live as long as the process; the rows point at them.
    static std::vector<std::string> storage;
    // Room for every row must be reserved before the first push. If storage grew in the loop, its
    // strings would move, and the c_str() pointers already put into rows could dangle.
    storage.reserve(sizeof(kMessageRows) / sizeof(kMessageRows[0]));
    std::vector<CErrorMessage> rows;
    for (const CMessageRow& row : kMessageRows) {
      storage.push_back(port::ToGbk(row.text));
      // The pointer is taken from the string inside storage, not from the temporary that ToGbk
      // returned, which is gone by now.
      rows.push_back(CErrorMessage{row.code, storage.back().c_str()});
    }
    return rows;
  }();
  return table;
}

// A linear search, which needs no sorted table and allows gaps between codes: 173 is followed by
// 182, so 174 gives nullptr.
const char* FindErrorMessageText(int32_t code) {
  for (const CErrorMessage& row : ErrorMessageTable())
    if (row.code == code) return row.text;
  return nullptr;
}

// Line formats, by code:
//   176..184  warning:  "警告 " file " 行: %d 列: %d  " message
//   188, 189  file:     "错误 " path ":" message
//   190       bare:     ":" message
//   others    error:    "错误 " file " 行: %d 列: %d  " token " " message
// File names and token texts are written as plain text (never as a format).
int PrintErrorMessages(CErrorList& list, CErrorStringList* extra,
                       const std::function<std::u16string(int32_t)>& fileName, bool warningsOnly) {
  // Entries are printed in list order and the list is left as it is.
  for (CLinkNode* node = list.GetFirst(); node; node = node->next) {
    auto* entry = static_cast<CErrorEntry*>(node->item);
    if (!entry) continue;
    int32_t code = entry->code;
    // After a successful compile only the entries that did not make it fail are wanted; the others
    // are dropped before any text is looked up.
    if (warningsOnly && FailsZmlCompile(code)) continue;
    const char* text = nullptr;
    bool extraText = false;
    // With the limit at 346, code 346 still goes to the built-in table and 347 is the first to go
    // to the extra list. A text in that list wins over a further row with the same code, and extra
    // may be null.
    if (code > kZmlLastBuiltinCode) {
      text = extra ? extra->Find(code) : nullptr;
      if (!text) text = FindFurtherMessageText(code);
      extraText = true;
    } else {
      text = FindErrorMessageText(code);
    }
    // A code without a text prints nothing, but the entry still counts in the returned total.
    if (!text) continue;

    std::u16string entryText(entry->text.GetText(), entry->text.GetLength());
    // The form is settled in two steps: first by code, then overridden to kWarning when
    // warningsOnly is set or the code does not fail a compile. Code 190, for example, starts as
    // kBare and keeps that form only if it fails the compile and warningsOnly is off.
    ToolMessageForm form = ToolMessageForm::kError;
    if (!extraText && code >= 176 && code <= 184) form = ToolMessageForm::kWarning;
    else if (!extraText && (code == 188 || code == 189)) form = ToolMessageForm::kFileError;
    else if (!extraText && code == 190) form = ToolMessageForm::kBare;
    // A warning prints as one whether or not the compile failed after it.
    if (warningsOnly || !FailsZmlCompile(code)) form = ToolMessageForm::kWarning;
    // The path is asked for only by the two forms that print a position. In the other two it stays
    // empty, and fileName is not called.
    std::u16string file;
    if (form == ToolMessageForm::kWarning || form == ToolMessageForm::kError)
      file = fileName(entry->fileIndex);
    ToolPrintMessageLine(form, file, entry->line, entry->column, entryText, text);
  }
  // This is the list's own error count, not the number of lines printed, so skipped entries do not
  // lower it.
  return list.GetErrorCount();
}
