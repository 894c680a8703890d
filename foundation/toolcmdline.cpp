/*
 * Turns a compiler's arguments into a filled CToolCommandArgs. RunToolWithArguments converts argv
 * and hands it to the entry it is given; ScanToolCommandLine registers the options, parses, copies
 * the values out and derives output names that were not given. The resulting paths are borrowed
 * pointers, so the argument text and the CToolCommandArgs must outlive their use.
 */
#include "foundation/toolcmdline.h"

#include <map>
#include <new>
#include <vector>

#include "foundation/consoleout.h"
#include "foundation/options.h"
#include "foundation/paths.h"
#include "port/port.h"

namespace {

// A tool's usage lines in GBK. The option parser keeps them by pointer, so
// they live for the whole process.
const std::vector<std::string>& UsageLinesGbk(const char16_t* const* usage, size_t count) {
  // Keyed by the address of the usage table, not its content: a later call with the same table
  // returns the lines already converted, whatever its count.
  static auto* converted = new std::map<const char16_t* const*, std::vector<std::string>>();
  std::vector<std::string>& lines = (*converted)[usage];
  if (lines.empty())
    for (size_t i = 0; i < count; ++i) lines.push_back(port::ToGbk(usage[i]));
  return lines;
}

std::string DeriveNarrow(const char* source, const char16_t* ext) {
  std::u16string wide = port::FromSystemCodePage(source ? source : "");
  return port::ToSystemCodePage(DeriveOutputPath(wide, ext));
}

}  // namespace

int RunToolWithArguments(int argc, char** argv, int (*toolMain)(int argc, const char* const* argv)) {
  const std::vector<std::string> args = port::SystemCodePageArguments(argc, argv);
  // These point into the strings of args, which must stay unchanged until toolMain returns. The
  // closing null is not counted: two arguments give three entries and argc 2.
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  pointers.push_back(nullptr);
  return toolMain(static_cast<int>(args.size()), pointers.data());
}

void MakeDefaultObjectName(CToolCommandArgs& args) {
  args.defaultObjectName = DeriveNarrow(args.sourcePath, u"obj");
  // Points into args itself, so a copy of the struct would still refer to the original's string.
  args.objectPath = args.defaultObjectName.c_str();
}

void MakeDefaultDebugName(CToolCommandArgs& args) {
  args.defaultDebugName = DeriveNarrow(args.sourcePath, u"zdb");
  args.debugPath = args.defaultDebugName.c_str();
}

int ScanToolCommandLine(std::unique_ptr<COptionParser>& parser, int argc, const char* const* argv,
                        const char16_t* const* usage, size_t usageCount, CToolCommandArgs& args) {
  args.programFolder = port::ProgramFolder();

  if (!parser) {
    parser.reset(new (std::nothrow) COptionParser());
    if (!parser) return -1;
  }
  for (const std::string& line : UsageLinesGbk(usage, usageCount)) parser->AddUsage(line.c_str());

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

  // A long name and its character share one value.
  auto value = [&](const char* name, char ch) -> const char* {
    // The long name wins when both forms have a value.
    const char* v = parser->GetValue(name);
    return v ? v : parser->GetValueByChar(ch);
  };
  args.sourcePath = value("in-source-file", 's');
  args.languagePath = value("in-language-file", 'l');
  args.objectPath = value("out-obj-file", 'o');
  args.debug = parser->GetFlag("debug") || parser->GetFlagByChar('d');
  args.debugPath = value("in-debug-file", 'b');

  // A missing source does not return at once, so a missing language file is reported in the same
  // run; with both missing the answer is -4.
  int result = 1;
  if (!args.sourcePath) {
    ToolPrintBuiltin(u"错误：没有源代码文件\n");
    result = -3;
  }
  if (!args.languagePath) {
    ToolPrintBuiltin(u"错误：没有语言文件\n");
    return -4;
  }
  if (result == -3) return -3;

  // Runs only once sourcePath is known to be non-null, since both default names derive from it.
  if (!args.objectPath) MakeDefaultObjectName(args);
  if (args.debug && !args.debugPath) MakeDefaultDebugName(args);
  return 1;
}
