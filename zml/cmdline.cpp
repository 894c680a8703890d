#include "zml/cmdline.h"

#include <new>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "port/port.h"
#include "zml/output.h"

namespace {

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

// The usage lines in GBK. The option parser keeps them by pointer, so they
// live for the whole process.
const std::vector<std::string>& UsageLinesGbk() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (const char16_t* line : kUsageLines) out.push_back(port::ToGbk(line));
    return out;
  }();
  return lines;
}

}  // namespace

static std::string DeriveNarrow(const char* source, const char16_t* ext) {
  std::u16string wide = port::FromSystemCodePage(source ? source : "");
  return port::ToSystemCodePage(DeriveOutputPath(wide, ext));
}

void MakeDefaultObjectName(CCommandArgs& args) {
  args.defaultObjectName = DeriveNarrow(args.sourcePath, u"obj");
  args.objectPath = args.defaultObjectName.c_str();
}

void MakeDefaultDebugName(CCommandArgs& args) {
  args.defaultDebugName = DeriveNarrow(args.sourcePath, u"zdb");
  args.debugPath = args.defaultDebugName.c_str();
}

int ParseCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                     CCommandArgs& args) {
  args.programFolder = port::ProgramFolder();

  if (!parser) {
    parser.reset(new (std::nothrow) COptionParser());
    if (!parser) return -1;
  }
  for (const std::string& line : UsageLinesGbk()) parser->AddUsage(line.c_str());

  parser->SetFlag('?');
  parser->SetFlag("help", 'h');
  parser->SetOption("in-source-file", 's');
  parser->SetOption("in-language-file", 'l');
  parser->SetOption("out-obj-file", 'o');
  parser->SetFlag("debug", 'd');
  parser->SetOption("in-debug-file", 'b');

  parser->UseCommandArgs(argc, argv);
  parser->ProcessCommandArgs();

  if (argc <= 1) {
    parser->PrintUsage();
    return 0;
  }
  if (parser->GetFlagByChar('?') || parser->GetFlagByChar('h') || parser->GetFlag("help")) {
    parser->PrintUsage();
    return 0;
  }

  auto value = [&](const char* name, char ch) -> const char* {
    const char* v = parser->GetValue(name);
    return v ? v : parser->GetValueByChar(ch);
  };
  args.sourcePath = value("in-source-file", 's');
  args.languagePath = value("in-language-file", 'l');
  args.objectPath = value("out-obj-file", 'o');
  args.debug = parser->GetFlag("debug") || parser->GetFlagByChar('d');
  args.debugPath = value("in-debug-file", 'b');

  int result = 1;
  if (!args.sourcePath) {
    ZmlPrintBuiltin(u"错误：没有源代码文件\n");
    result = -3;
  }
  if (!args.languagePath) {
    ZmlPrintBuiltin(u"错误：没有语言文件\n");
    return -4;
  }
  if (result == -3) return -3;

  if (!args.objectPath) MakeDefaultObjectName(args);
  if (args.debug && !args.debugPath) MakeDefaultDebugName(args);
  return 1;
}
