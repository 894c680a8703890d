/*
 * Turns message codes into GBK text and prints the collected errors. The rows are kept as UTF-16
 * and converted on the first lookup into a table that later calls share. The printer walks the
 * error list in its recorded order, looks each code up and picks one of four line forms by the
 * code. Fixed words and messages go to the sink as GBK, while file names and tokens go through the
 * system code page, so one line can mix both kinds of write.
 */
#include "zasm/messages.h"

#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "port/port.h"
#include "zasm/lexer.h"
#include "zasm/output.h"

namespace {

// The source form of a message, in UTF-16; ZasmMessageTable makes the GBK form that callers see.
struct CMessageRow {
  int32_t code;
  const char16_t* text;
};

// A row's index does not follow from its code: codes 166 and 167 have no row, so 165 sits at index
// 163 and 168 at index 164. Lookups must therefore compare codes. The raw strings let texts such
// as 97 and 99 hold quotation marks unescaped.
const CMessageRow kRows[kZasmMessageCount] = {
    {2, uR"~(系统内存不足)~"},
    {3, uR"~(源文件读取失败)~"},
    {4, uR"~(语言文件加载失败)~"},
    {5, uR"~(源文件内没有数据和代码)~"},
    {6, uR"~(宏名称非法)~"},
    {7, uR"~(宏名称没有定义)~"},
    {8, uR"~(宏名称冲突)~"},
    {9, uR"~(宏参数非法)~"},
    {10, uR"~(宏参数冲突)~"},
    {11, uR"~(宏引用文格式不正确)~"},
    {12, uR"~(宏块开始行格式不正确)~"},
    {13, uR"~(取消宏块开始行格式不正确)~"},
    {14, uR"~(包含路径缺少'<'开始符号)~"},
    {15, uR"~(包含文本路径语句缺少'》'结束符号)~"},
    {16, uR"~(引用库语句缺少'〉'结束符号)~"},
    {17, uR"~(进制数使用不正确)~"},
    {18, uR"~(转义字符使用格式不正确)~"},
    {19, uR"~(单字符使用格式不正确，必须而且只能定义一个字节的字符)~"},
    {20, uR"~(单宽字符使用格式不正确，必须而且只能定义一个字的宽字符)~"},
    {21, uR"~(字符串使用格式不正确)~"},
    {22, uR"~(宽字符串使用格式不正确)~"},
    {23, uR"~(文件异常结束)~"},
    {24, uR"~(文件异常结束)~"},
    {25, uR"~(错误的句子开始符号)~"},
    {26, uR"~(位模式非法，只能为16、32或者64)~"},
    {27, uR"~(位模式语句格式不正确)~"},
    {28, uR"~(指令集非法)~"},
    {29, uR"~(引用库语句格式不正确)~"},
    {30, uR"~(符号名称不正确)~"},
    {31, uR"~(符号名称已经被使用)~"},
    {32, uR"~(结构体类型定义缺少结构体名称)~"},
    {33, uR"~(结构体类型定义格式不正确)~"},
    {34, uR"~(联合体类型定义缺少联合体名称)~"},
    {35, uR"~(联合体类型定义格式不正确)~"},
    {36, uR"~(类型定义时内部变量使用的类型与当前定义的类型名称相同)~"},
    {37, uR"~(类型定义时内部变量使用的类型名称不正确)~"},
    {38, uR"~(类型定义时内部变量的名称不正确)~"},
    {39, uR"~(类型定义时内部变量的名称已经被使用)~"},
    {40, uR"~(类型定义时内部变量数组大小不正确)~"},
    {41, uR"~(类型定义时内部变量格式不正确)~"},
    {42, uR"~(枚举类型定义格式不正确)~"},
    {43, uR"~(枚举成员变量已经被使用)~"},
    {44, uR"~(枚举成员变量定义不正确)~"},
    {45, uR"~(枚举成员变量初始化值不正确)~"},
    {46, uR"~(类型定义格式错误   )~"},
    {47, uR"~(数据段格式不正确)~"},
    {48, uR"~(变量类型不正确)~"},
    {49, uR"~(变量数组大小不正确)~"},
    {50, uR"~(变量数组引用的成员序号不正确)~"},
    {51, uR"~(变量数组引用的成员序号越界(超出数组定义范围))~"},
    {52, uR"~(数据段中的变量数组大小未能确定)~"},
    {53, uR"~(数据段中的变量缺少初始化数据)~"},
    {54, uR"~(转换初始化数据失败)~"},
    {55, uR"~(变量初始化数据过多)~"},
    {56, uR"~(初始化的数据长度不是类型长度的整数倍，无法确定数组大小)~"},
    {57, uR"~(数据段中的变变量格式不正确)~"},
    {58, uR"~(外部引用块格式不正确)~"},
    {59, uR"~(函数格式不正确)~"},
    {60, uR"~(函数属性定义不正确)~"},
    {61, uR"~(函数名不正确)~"},
    {62, uR"~(函数名与函数别名相同)~"},
    {63, uR"~(函数名符号已经被使用)~"},
    {64, uR"~(函数已经被定义)~"},
    {65, uR"~(C格式的函数已经被定义)~"},
    {66, uR"~(函数参数名不正确)~"},
    {67, uR"~(函数参数不正确)~"},
    {68, uR"~(函数不确定参数类型必须将函数定义成C风格)~"},
    {69, uR"~(函数参数所占空间太大)~"},
    {70, uR"~(函数参数已经被定义)~"},
    {71, uR"~(外部引用变量定义不正确)~"},
    {72, uR"~(外部引用符号不正确)~"},
    {73, uR"~(代码段格式不正确)~"},
    {74, uR"~(代码段中的符号不正确)~"},
    {75, uR"~(开始函数已经定义了)~"},
    {76, uR"~(开始函数不允许有参数)~"},
    {77, uR"~(函数体格式不正确)~"},
    {78, uR"~(函数内定义的标签名称不正确)~"},
    {79, uR"~(函数内定义的标签格式不正确)~"},
    {80, uR"~(函数体内的语句块格式不正确)~"},
    {81, uR"~(函数使用保护寄存器格式不正确)~"},
    {82, uR"~(局部变量名不正确)~"},
    {83, uR"~(定义局部变量格式不正确)~"},
    {84, uR"~(定义局部变量数组大小不正确)~"},
    {85, uR"~(函数调用格式不正确)~"},
    {86, uR"~(函数调用参数格式不正确)~"},
    {87, uR"~(函数调用参数名不正确)~"},
    {88, uR"~(不存在参数匹配的的函数)~"},
    {89, uR"~(存在同名函数，不能确定使用哪个函数)~"},
    {90, uR"~(中断(break)语句使用格式不正确)~"},
    {91, uR"~(中断(break)语句用法不正确)~"},
    {92, uR"~(继续(continue)语句使用格式不正确)~"},
    {93, uR"~(继续(continue)语句用法不正确)~"},
    {94, uR"~(函数返回(return)语句的返回参数不正确)~"},
    {95, uR"~(条件语句格式不正确)~"},
    {96, uR"~(直接使用字符串错误,必须对字符串取地址操作)~"},
    {97, uR"~(嵌入语句缺少中括号"[")~"},
    {98, uR"~(嵌入语句缺少数据类型)~"},
    {99, uR"~(嵌入语句缺少分隔符"|")~"},
    {100, uR"~(嵌入语句格式不正确)~"},
    {101, uR"~(指令格式不支持)~"},
    {102, uR"~(指令不支持跳转到外部符号)~"},
    {103, uR"~(重复前缀指令用法不正确)~"},
    {104, uR"~(复合类型成员不正确)~"},
    {105, uR"~(复合类型成员数组标号不正确)~"},
    {106, uR"~(复合类型成员数组标号超出定义范围)~"},
    {107, uR"~(取变量地址或类成员偏移量操作时使用的符号不正确)~"},
    {108, uR"~(表达示中括号不匹配)~"},
    {109, uR"~(不是数学表达示)~"},
    {110, uR"~(字符不正确)~"},
    {111, uR"~(异常结束)~"},
    {112, uR"~(内存表达示段超越前缀格式不正确)~"},
    {113, uR"~(内存操作数大小修饰尺寸不正确)~"},
    {114, uR"~(内存操作数大小修饰符格式不正确)~"},
    {115, uR"~(在取空间大小操作时类型或者变量不正确)~"},
    {116, uR"~(表达示括号不匹配)~"},
    {117, uR"~(表达示中的数据不正确)~"},
    {118, uR"~(表达示中全局变量使用不正确)~"},
    {119, uR"~(局部变量地址使用不正确)~"},
    {120, uR"~(参数变量地址使用不正确)~"},
    {121, uR"~(表达示内过多使用全局变量地址或者外部符号)~"},
    {122, uR"~(表达示空括号)~"},
    {123, uR"~(内存表达示中使用过多寄存器)~"},
    {124, uR"~(内存表达示中乘以寄存器错误)~"},
    {125, uR"~(内存表达示中除寄存器错误)~"},
    {126, uR"~(表达示除零错误)~"},
    {127, uR"~(内存表达示中与寄存器错误)~"},
    {128, uR"~(内存表达示中或寄存器错误)~"},
    {129, uR"~(内存表达示中模运算寄存器不正确)~"},
    {130, uR"~(内存表达示中有两个比例变址寄存器错误)~"},
    {131, uR"~(内存表达示中比例变址寄存器的比例因子错误)~"},
    {132, uR"~(内存表达示中寄存器使用不正确)~"},
    {133, uR"~(内存表达示中栈址寄存器做为比例变址寄存器错误)~"},
    {134, uR"~(布尔操作符不正确)~"},
    {135, uR"~(布尔符号不正确)~"},
    {136, uR"~(条件表达示中字符不正确)~"},
    {137, uR"~(比较操作符不正确)~"},
    {138, uR"~(比较两个内存操作数错误)~"},
    {139, uR"~(比较两个立即数操作数错误)~"},
    {140, uR"~(取局部变量地址用法不正确，只能作为调用函数的参数)~"},
    {141, uR"~(指令CPU不支持)~"},
    {142, uR"~(指令不支持64位模式)~"},
    {143, uR"~(指令必须在64位模式下使用)~"},
    {144, uR"~(不支持的操作数类型)~"},
    {145, uR"~(两个寄存器类型不一致)~"},
    {146, uR"~(两个寄存器尺寸不一致)~"},
    {147, uR"~(寄存器与内存操作数尺寸不一致)~"},
    {148, uR"~(寄存器不支持)~"},
    {149, uR"~(寄存器1不支持)~"},
    {150, uR"~(寄存器2不支持)~"},
    {151, uR"~(寄存器3不支持)~"},
    {152, uR"~(寄存器用法不正确)~"},
    {153, uR"~(寄存器尺寸不支持)~"},
    {154, uR"~(立即数尺寸不支持)~"},
    {155, uR"~(未指明内存操作数大小)~"},
    {156, uR"~(内存操作数尺寸不支持)~"},
    {157, uR"~(只支持16位通用寄存器)~"},
    {158, uR"~(只支持16或者32位通用寄存器)~"},
    {159, uR"~(只支持16或者64位通用寄存器)~"},
    {160, uR"~(只支持8位内存操作数)~"},
    {161, uR"~(只支持16位内存操作数)~"},
    {162, uR"~(只支持32位内存操作数)~"},
    {163, uR"~(只支持64位内存操作数)~"},
    {164, uR"~(只支持80位内存操作数)~"},
    {165, uR"~(只支持128位内存操作数)~"},
    {168, uR"~(包含文本的路径为空)~"},
    {169, uR"~(引用库的路径为空)~"},
    {170, uR"~(位模式语句没有指定位模式)~"},
    {171, uR"~(类型空间小于初始数据，部分数据被丢弃)~"},
    {172, uR"~(只读段变量没有初始化)~"},
    {173, uR"~(预留段变量初始化，将被忽略)~"},
    {174, uR"~(立即数操作数被强制转换成8位立即数，可能丢失数据)~"},
    {175, uR"~(立即数操作数被强制转换成16位立即数，可能丢失数据)~"},
    {176, uR"~(立即数操作数被强制转换成32位立即数，可能丢失数据)~"},
};

}  // namespace

// The lambda runs on the first call only, since its result initialises a static; every later call
// returns the same pointer.
const CAsmMessage* ZasmMessageTable() {
  static const std::vector<CAsmMessage>* table = [] {
    // The GBK texts live as long as the process; the rows point at them.
    static std::vector<std::string> storage;
    // Room for all rows is taken up front because the table keeps c_str() pointers into these
    // strings. A reallocation would move the string objects, and a short text held inside its
    // object would leave its pointer dangling.
    storage.reserve(kZasmMessageCount);
    auto* rows = new std::vector<CAsmMessage>();
    for (const CMessageRow& row : kRows) {
      storage.push_back(port::ToGbk(row.text));
      rows->push_back(CAsmMessage{row.code, storage.back().c_str()});
    }
    return rows;
  }();
  return table->data();
}

// Scans the table row by row. The returned text belongs to the table and must not be freed; a code
// without a row, such as 166, gives nullptr, which callers have to test for.
const char* ZasmMessageText(int32_t code) {
  const CAsmMessage* table = ZasmMessageTable();
  for (int i = 0; i < kZasmMessageCount; ++i)
    if (table[i].code == code) return table[i].text;
  return nullptr;
}

// Line forms, by code:
//   168..176  "警告 " file " 行: %d 列: %d  " message
//   3, 4      "错误 " path ":" message
//   5         ":" message
//   others    "错误 " file " 行: %d 列: %d  " token " " message
// Paths and tokens are written as plain text, never used as a format.
int ZasmPrintMessages(CErrorList& errors, const CZASMLexList& files) {
  // The sink is fetched once for the direct GBK writes, while the ZasmPrint helpers fetch it on
  // each call, so it must not be replaced during the loop or lines would be split between two
  // sinks.
  CZasmOutput& out = ZasmOutput();
  for (CLinkNode* node = errors.GetFirst(); node; node = node->next) {
    auto* entry = static_cast<CErrorEntry*>(node->item);
    if (!entry) continue;
    const char* text = ZasmMessageText(entry->code);
    // Without a text the entry prints nothing at all, not even its position or a line end.
    if (!text) continue;
    CWString file;
    files.GetFileName(entry->fileIndex, file);
    std::u16string fileName(file.GetText(), file.GetLength());
    std::u16string token(entry->text.GetText(), entry->text.GetLength());
    std::string position = " 行: " + std::to_string(entry->line) + " 列: " +
                           std::to_string(entry->column) + "  ";
    // The literals above are treated as UTF-8, so they pass through UTF-16 to become the GBK that
    // WriteGbk takes.
    std::string positionGbk = port::ToGbk(port::FromUtf8(position));
    // Codes 168 to 176 take this branch. The entry's token is not printed for them, so a warning
    // shows only file, position and message.
    if (ZasmIsWarningCode(entry->code)) {
      ZasmPrintBuiltin(u"警告 ");
      ZasmPrintText(fileName);
      out.WriteGbk(positionGbk);
      out.WriteGbk(text);
    } else if (entry->code == 3 || entry->code == 4) {
      // For codes 3 and 4 the entry's text is the path that failed, so it stands where the other
      // forms put the file name, and no position follows.
      ZasmPrintBuiltin(u"错误 ");
      ZasmPrintText(token);
      out.WriteGbk(":");
      out.WriteGbk(text);
    } else if (entry->code == 5) {
      // Code 5 concerns the source as a whole, so neither a name nor a position is written, just
      // the colon and the message.
      out.WriteGbk(":");
      out.WriteGbk(text);
    } else {
      ZasmPrintBuiltin(u"错误 ");
      ZasmPrintText(fileName);
      out.WriteGbk(positionGbk);
      ZasmPrintText(token);
      out.WriteGbk(" ");
      out.WriteGbk(text);
    }
    out.WriteGbk("\n");
  }
  // The count comes from the list, not from this loop, so entries skipped above do not change it
  // by being skipped.
  return errors.GetErrorCount();
}
