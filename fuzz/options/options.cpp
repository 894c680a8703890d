// The option parser on an arbitrary command line. The input's first byte
// picks the parser's switches and whether two half-registered names are
// added; the rest is the command line, words separated by NUL bytes. Every
// query then runs for every registered name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/options.h"

namespace {

struct Option {
  const char* name;
  char ch;
  bool flag;
};

const Option kOptions[] = {
    {"help", 'h', true},           {"in-source-file", 's', false}, {"in-language-file", 'l', false},
    {"out-obj-file", 'o', false},  {"debug", 'd', true},           {"in-debug-file", 'b', false},
    {"", '=', false},              {"-", '-', true},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The parser reports to standard output; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::vector<std::string> words{"prog"};
  std::string word;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  if (mode & 0x20) argv.push_back(nullptr);  // a null word inside argc

  COptionParser p;
  p.SetPosixShortOptions(!(mode & 1));
  p.SetVerbose(mode & 2);
  p.SetPrintUsageOnErrors(mode & 4);
  p.SetFlag('?');
  for (const Option& o : kOptions) {
    if (o.flag)
      p.SetFlag(o.name, o.ch);
    else
      p.SetOption(o.name, o.ch);
  }
  if (mode & 8) {
    p.AddLongName("orphan", COptionParser::kValueOption);
    p.AddShortName('x', (mode & 16) ? COptionParser::kFlag : COptionParser::kValueOption);
  }
  p.AddUsage("usage");
  p.UseCommandArgs(static_cast<int>(argv.size()), argv.data());
  p.ProcessCommandArgs();
  if (mode & 0x40) p.ProcessCommandArgs();  // a second scan replaces values

  for (const Option& o : kOptions) {
    p.GetValue(o.name);
    p.GetValueByChar(o.ch);
    p.GetFlag(o.name);
    p.GetFlagByChar(o.ch);
  }
  p.GetValue("orphan");
  p.GetValueByChar('x');
  p.GetFlagByChar('?');
  for (int i = -1; i <= p.GetExtraArgCount(); ++i) p.GetExtraArg(i);
  p.PrintUsage();
  return 0;
}
