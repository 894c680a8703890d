#include "zasm/driver.h"
#include "zasm/debugdata.h"

#include <iterator>

#include "foundation/inputlist.h"
#include "foundation/options.h"
#include "port/fs.h"
#include "port/port.h"
#include "zasm/context.h"
#include "zasm/language.h"
#include "zasm/lexer.h"
#include "zasm/macro.h"
#include "zasm/messages.h"
#include "zasm/objout.h"
#include "zasm/output.h"
#include "zasm/toplevel.h"

namespace {

const char16_t* const kUsageLines[] = {
    u" Z汇编语言命令行说明：",
    u" -?  -h  --help                 显示参数帮助",
    u" -s  --in-source-file    必选   输入Z汇编源代码文件  如:c:\\source\\sample.zam",
    u" -l  --in-language-file  必选   输入Z汇编的语言文件  如:c:\\source\\chinese.zic",
    u" -o  --out-obj-file      可选   输出编译后的目标文件 如:c:\\source\\sample.obj",
    u" -d  --debug             可选   生成调试信息,否则不产生调试信息",
    u" -b  --in-debug-file     可选   当为调试版时保存调试数据文件  如:c:\\source\\sample.zdb",
};

}  // namespace

int ParseZasmCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                         CZasmOptions& options) {
  int result = ScanToolCommandLine(parser, argc, argv, kUsageLines, std::size(kUsageLines), options);
  // A missing source or language file is one command-line error here.
  return result < 0 ? -1 : result;
}

bool ZasmLoadLanguageFile(const char* path) {
  CWString wide(port::FromSystemCodePage(path ? path : "").c_str());
  return CZASMInterCodeLex::Load(wide);
}

void ZasmAssemble(const CZasmOptions& options, CLexWordList& tokens) {
  CAsmContext& ctx = GetAsmContext();
  CWString source(port::FromSystemCodePage(options.sourcePath ? options.sourcePath : "").c_str());
  ConfigureSourceTokenizer();
  CZASMLex* main = ctx.files.Open(source, true);
  if (!main) {
    ctx.errors.Add(source, 3, -1, -1, -1);
    return;
  }
  tokens.Clear();
  ctx.errors.Reset();

  CZasmMacroPass pass(ctx);
  pass.SetIncludeLog(&options.included);
  pass.Run(main, tokens);
  if (ctx.errors.GetErrorCount() > 0) return;

  if (!ctx.Reset()) {
    // Without the tables nothing can be parsed: the run must not end as a
    // success with an empty tree.
    ctx.errors.AddCode(2);
    return;
  }
  ctx.SetDebug(options.debug);
  ParseTopLevel(tokens, ctx.root);
  if (ctx.errors.GetErrorCount() > 0) return;
  ctx.root.sourcePath = options.sourcePath ? options.sourcePath : "";
  if (options.debug && options.debugPath) {
    std::string error;
    if (!ZasmWriteDebugData(options.debugPath, ctx.root.sourcePath, ctx.root, &error)) options.debugDataFailed = true;
  }
  tokens.Clear();
}

int ZasmMain(int argc, const char* const* argv) {
  CZasmOptions options;
  std::unique_ptr<COptionParser> parser;
  if (ParseZasmCommandLine(parser, argc, argv, options) < 1) return -1;

  SetZasmProgramFolder(&options.programFolder);
  CLexWordList tokens;
  if (!ZasmLoadLanguageFile(options.languagePath)) {
    ToolPrintPathMessage(u"错误：语言文件 \"", options.languagePath, u"\" 加载失败!");
    SetZasmProgramFolder(nullptr);
    return -2;
  }
  ZasmAssemble(options, tokens);
  tokens.Clear();
  CAsmContext& ctx = GetAsmContext();
  int errors = ZasmPrintMessages(ctx.errors, ctx.files);
  SetZasmProgramFolder(nullptr);
  if (errors > 0) return -3;
  if (options.debugDataFailed) {
    // Without its debug data a debug build leaves no object either.
    ToolPrintPathMessage(u"错误：调试数据文件 \"", options.debugPath, u"\" 无法写入!");
    return -4;
  }
  CCoffWriter writer;
  std::string error;
  if (!options.objectPath ||
      !writer.Open(options.objectPath, &ctx.root, &ctx.scopes) ||
      (writer.SetDecoratedNames(true), !writer.Write(&error))) {
    // A layout or write failure leaves no object either.
    ToolPrintPathMessage(u"错误：目标文件 \"", options.objectPath, u"\" 无法打开!");
    return -4;
  }
  // Beside the object, the list of what the assembly read (the source, the
  // language file, every text file an include statement named, found or
  // not): a build learns from it what the object depends on.
  std::vector<std::u16string> read{port::FullPath(port::FromSystemCodePage(options.sourcePath)),
                                   port::FullPath(port::FromSystemCodePage(options.languagePath))};
  for (const std::u16string& path : options.included) read.push_back(port::FullPath(path));
  std::u16string object = port::FromSystemCodePage(options.objectPath);
  if (!port::WriteWholeFile(InputListPath(object), InputListText(read))) {
    port::RemoveFile(object);
    ToolPrintPathMessage(u"错误：目标文件 \"", options.objectPath, u".inputs\" 无法写入!");
    return -4;
  }
  return 0;
}
