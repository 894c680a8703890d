/*
 * Hands the usage text and the caller's arguments to the shared command-line scanner and returns
 * its answer unchanged.
 */
#include "zml/cmdline.h"

#include <iterator>

namespace {

// The exit codes listed here are those ZmlMain returns, so a change there needs one here.
const char16_t* const kUsageLines[] = {
    u" Z中间语言命令行说明：",
    u" -?  -h  --help                 显示参数帮助",
    u" -s  --in-source-file    必选   输入Z中间语言源代码文件       如:c:\\source\\sample.zmp",
    u" -l  --in-language-file  必选   输入Z中间语言的语言配置文件   如:c:\\source\\chinese.zic",
    u" -o  --out-obj-file      可选   输出编译后的目标文件          如:c:\\source\\sample.obj",
    u" -d  --debug             可选   生成调试信息,否则不产生调试信息",
    u" -b  --in-debug-file     可选   当为调试版时保存调试数据文件  如:c:\\source\\sample.zdb",
    u" 程序运行返回值说明：",
    u" 1 正常结束，代码中含有界面描述模块",
    u" 0 正常结束",
    u" -1 命令行错误",
    u" -2 加载语言文件错误",
    u" -3 解析代码错误",
    u" -4 输出目标文件错误",
};

}  // namespace

// ZmlMain turns an answer of 0 or less into exit code -1, even when only the usage was printed.
int ParseCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                     CCommandArgs& args) {
  return ScanToolCommandLine(parser, argc, argv, kUsageLines, std::size(kUsageLines), args);
}
