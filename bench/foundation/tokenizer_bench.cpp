// Tokenizer throughput in MB/s (of GBK input) on a generated 10 MB text.
//   TokenizerSplit/0  language-file settings (blanks skipped), text already UTF-16
//   TokenizerSplit/1  source settings (blanks kept, escape character)
//   TokenizerLoad/0,1 the same from a file: read, GBK to UTF-16, split
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "foundation/tokenizer.h"
#include "port/port.h"

namespace {

constexpr size_t kTargetBytes = 10u * 1024u * 1024u;

// A mix of what the tools read: keyword lines of a language file, source
// statements with Chinese identifiers, comments and blank lines, CR LF ends.
const std::string& GbkText() {
  static const std::string text = [] {
    static const char16_t* const kLines[] = {
        u"\u53d8\u91cf = 0x4055 \u2225 \u5173\u952e\u5b57",
        u"\u51fd\u6570\t\u5f00\u59cb , 0x40000001",
        u"int32 \u8ba1\u6570\u5668 = 12345 ; \u2225 counter",
        u"\u300c block comment \u300d  mov eax , [ ebx + 4 ]",
        u"",
        u"\u300a lib\\common.zic \u300b",
        u"if ( a == b ) { call \u6253\u5370 ( \"\\n\" ) ; }",
    };
    std::u16string wide;
    std::string gbk;
    size_t i = 0;
    while (gbk.size() < kTargetBytes) {
      wide = kLines[i++ % (sizeof kLines / sizeof kLines[0])];
      wide += u"\r\n";
      gbk += port::ToGbk(wide);
    }
    return gbk;
  }();
  return text;
}

void Configure(int which) {
  CWStringTokenizer::ResetSettings();
  CWStringTokenizer::EnableComments(true);
  CWStringTokenizer::SetLineCommentMark(u'\u2225');
  CWStringTokenizer::SetBlockCommentMarks();
  const char16_t* delims;
  if (which == 0) {
    CWStringTokenizer::SetSkipBlanks(true);
    delims = u" \t=,\u2225\u300c\u300d\u300a\u300b\r\n";
  } else {
    CWStringTokenizer::SetEscapeChar(u'\\');
    delims = u" \t\\\"(),;=[]{}+\u2225\u300c\u300d\r\n";
  }
  for (const char16_t* p = delims; *p; ++p) CWStringTokenizer::AddDelimiter(*p);
}

void TokenizerSplit(benchmark::State& state) {
  const std::string& gbk = GbkText();
  std::u16string wide = port::FromGbk(gbk);
  CWString text(wide.c_str());
  Configure(static_cast<int>(state.range(0)));
  int64_t lines = 0;
  for (auto _ : state) {
    CWStringTokenizer t;
    if (!t.SplitLines(text)) state.SkipWithError("split failed");
    lines = t.GetCount();
    state.PauseTiming();
    t.RemoveAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gbk.size()));
  state.counters["lines"] = static_cast<double>(lines);
  CWStringTokenizer::ResetSettings();
}
BENCHMARK(TokenizerSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void TokenizerLoad(benchmark::State& state) {
  const std::string& gbk = GbkText();
  const std::u16string path = u"tokenizer_bench_input.txt";
  if (!port::WriteWholeFile(path, gbk)) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  Configure(static_cast<int>(state.range(0)));
  CWString cpath(path.c_str());
  for (auto _ : state) {
    CWStringTokenizer t;
    if (!t.LoadFile(cpath)) state.SkipWithError("load failed");
    state.PauseTiming();
    t.RemoveAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gbk.size()));
  std::remove(port::NativePath(path).c_str());
  CWStringTokenizer::ResetSettings();
}
BENCHMARK(TokenizerLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
