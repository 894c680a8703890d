#include "zml/compiler.h"

#include <memory>

#include "foundation/inputlist.h"
#include "foundation/options.h"
#include "port/fs.h"
#include "port/port.h"
#include "zml/cmdline.h"
#include "zml/errors.h"
#include "zml/language.h"
#include "zml/messages.h"
#include "zml/output.h"
#include "zmount/zmount_interface.h"

CCompiler::CCompiler() { parser_.compiler = this; }

CCompiler::~CCompiler() {
  if (mount_) zmount_interface_MountClear(mount_);
  mount_ = nullptr;
}

const std::u16string& CCompiler::ProgramFolder() const {
  static const std::u16string empty;
  return programFolder_ ? *programFolder_ : empty;
}

bool CCompiler::LoadLanguageFile(const char* path) {
  CWString widePath(port::FromSystemCodePage(path ? path : "").c_str());
  return LoadLanguageFileForRun(widePath, source_.Keywords(), IsLanguageCode, true, g_zmlErrors,
                                189);
}

bool CCompiler::Compile(const char* sourcePath, bool debug) {
  g_zmlErrors.Reset();
  CLexWordList tokens;
  source_.SetFolders(ProgramFolder());

  CWString widePath(port::FromSystemCodePage(sourcePath ? sourcePath : "").c_str());
  if (!source_.ReadSource(widePath, tokens)) return false;

  mount_ = zmount_interface_MountInit(debug ? 1 : 0);
  if (!mount_) return false;
  parser_.mount = mount_;
  parser_.compiler = this;
  parser_.generateAhead = true;
  if (debug) AddDebugFileNames();

  bool ok = ParseProgram(parser_, tokens);
  tokens.RemoveAll();
  if (!ok) return false;
  // A compile with a recorded error fails, even when the passes went on
  // past it (a skipped include, a word skipped at the top level).
  for (CLinkNode* node = g_zmlErrors.GetFirst(); node; node = node->next) {
    auto* entry = static_cast<CErrorEntry*>(node->item);
    if (entry && FailsZmlCompile(entry->code)) return false;
  }
  return true;
}

void CCompiler::AddDebugFileNames() {
  for (int i = 0;; ++i) {
    CWString path;
    if (!source_.GetFileName(i, path)) break;
    zmount_interface_AddSourceFileName(mount_, path);
  }
}

int CCompiler::PrintMessages() {
  return PrintErrorMessages(g_zmlErrors, &g_zmlErrorStrings, [this](int32_t index) {
    CWString path;
    source_.GetFileName(index, path);
    return std::u16string(path.GetText(), path.GetLength());
  });
}

void CCompiler::PrintWarnings() {
  PrintErrorMessages(
      g_zmlErrors, &g_zmlErrorStrings,
      [this](int32_t index) {
        CWString path;
        source_.GetFileName(index, path);
        return std::u16string(path.GetText(), path.GetLength());
      },
      true);
}

void CCompiler::PrintGenerateError() {
  int32_t fileIndex = -1, line = -1, column = -1;
  const char* reason = zmount_interface_GetGenerateError(mount_, &fileIndex, &line, &column);
  std::u16string head = u"代码生成失败";
  std::u16string why = reason && *reason ? port::FromUtf8(reason) : std::u16string();
  CWString path;
  if (fileIndex < 0 || line < 0 || !source_.GetFileName(fileIndex, path)) {
    // No sentence to point at: the message names no position.
    ZmlPrintBuiltin(u"错误：" + head + (why.empty() ? u"" : u" " + why) + u"\n");
    return;
  }
  // The tools' message format, so that the IDE can jump to the sentence.
  g_zmlErrors.Reset();
  g_zmlErrorStrings.RemoveAll();
  const int32_t code = kZmlLastBuiltinCode + 1;
  g_zmlErrorStrings.Add(code, port::ToGbk(why).c_str());
  g_zmlErrors.Add(CWString(head.c_str()), code, fileIndex, line, column < 0 ? 1 : column);
  PrintMessages();
  g_zmlErrorStrings.RemoveAll();
}

// Whether a source file holds UTF-8 text (with characters beyond ASCII)
// that the system code page reads differently. Such a source gives one
// confusing error per token; the compiler then says what is wrong instead.
static bool IsUtf8TextNotSystemCodePage(const char* path) {
  std::string bytes;
  if (!path || !port::ReadWholeFile(port::FromSystemCodePage(path), bytes)) return false;
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    wide = wide || n > 1;
    i += n;
  }
  return wide && port::FromSystemCodePage(bytes) != port::FromUtf8(bytes);
}

// Leaves beside the object the list of what its compile read: the source,
// the language file, every text file an include statement named (found or
// not: one that appears later changes the object), the code-generation
// library the code was made by and, for a form block, the form library. A
// build learns from it what the object depends on without reading the
// source again. false when the list cannot be written.
static bool WriteInputList(CCompiler& compiler, const CCommandArgs& args,
                           const std::vector<std::u16string>& included) {
  std::vector<std::u16string> read{port::FullPath(port::FromSystemCodePage(args.sourcePath)),
                                   port::FullPath(port::FromSystemCodePage(args.languagePath))};
  for (const std::u16string& path : included) read.push_back(port::FullPath(path));
  read.push_back(port::LoadedModulePath(reinterpret_cast<const void*>(&zmount_interface_MountInit)));
  if (compiler.Parser().formBlock) read.push_back(FormLibraryPath());
  std::u16string object = port::FromSystemCodePage(args.objectPath);
  return port::WriteWholeFile(InputListPath(object), InputListText(read));
}

int ZmlMain(int argc, const char* const* argv) {
  // Destroyed in reverse order: compiler, option parser, arguments.
  CCommandArgs args;
  std::unique_ptr<COptionParser> options;
  int exitCode = 0;
  if (ParseCommandLine(options, argc, argv, args) <= 0) return -1;

  {
    CCompiler compiler;
    compiler.SetProgramFolder(&args.programFolder);
    std::vector<std::u16string> included;
    compiler.Source().SetIncludeLog(&included);
    if (!compiler.LoadLanguageFile(args.languagePath)) {
      ToolPrintPathMessage(u"错误：语言文件 \"", args.languagePath, u"\" 加载失败!");
      return -2;
    }
    if (!compiler.Compile(args.sourcePath, args.debug)) {
      if (IsUtf8TextNotSystemCodePage(args.sourcePath))
        ToolPrintPathMessage(u"错误 ", args.sourcePath, u":源文件不是系统代码页的文本（像是 UTF-8 编码），请存为系统代码页（GBK）后再编译\n");
      else
        compiler.PrintMessages();
      return -3;
    }
    compiler.PrintWarnings();
    CMountContext* mount = compiler.Mount();
    if (!zmount_interface_Generate(mount)) {
      compiler.PrintGenerateError();
      return -3;
    }
    // A debug build whose debug data cannot be written fails like an object
    // file that cannot be written: no object, exit -4.
    if (args.debug && args.debugPath &&
        !zmount_interface_OutPutDebugData(mount, args.sourcePath, args.debugPath)) {
      ToolPrintPathMessage(u"错误：调试数据文件 \"", args.debugPath, u"\" 无法写入!");
      return -4;
    }
    if (!zmount_interface_OutPut(mount, args.objectPath)) {
      ToolPrintPathMessage(u"错误：目标文件 \"", args.objectPath, u"\" 无法打开!");
      return -4;
    }
    if (!WriteInputList(compiler, args, included)) {
      port::RemoveFile(port::FromSystemCodePage(args.objectPath));
      ToolPrintPathMessage(u"错误：目标文件 \"", args.objectPath, u".inputs\" 无法写入!");
      return -4;
    }
    exitCode = compiler.Parser().formBlock ? 1 : 0;
  }
  return exitCode;
}
