// MergeHeader on large generated headers: defaults in "#ifndef" sections
// (one section per definition) with one symbol added, and plain definitions
// of which two thirds get a new value. Twice the size should cost about
// twice the time.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dlgsmith/model/headerfile.h"

namespace {

std::u16string Number(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

struct Input {
  std::u16string text;
  dlg::HeaderReading reading;
  std::map<std::u16string, int32_t> loaded;
  std::vector<std::pair<std::u16string, int32_t>> symbols;
};

// "#define NAME VALUE\r\n", recorded as the reader records it.
void Define(Input& in, const std::u16string& name, int value, int depth) {
  dlg::HeaderDefinition d;
  d.name = name;
  d.lineStart = in.text.size();
  in.text += u"#define " + name + u" ";
  d.valueStart = in.text.size();
  in.text += Number(value);
  d.valueEnd = in.text.size();
  in.text += u"\r\n";
  d.end = in.text.size();
  d.depth = depth;
  in.reading.definitions.push_back(d);
}

Input Defaults(int n) {
  Input in;
  for (int k = 0; k < n; ++k) {
    const std::u16string name = u"IDC_D" + Number(k);
    dlg::HeaderSection s;
    s.start = in.text.size();
    s.ifndefName = name;
    in.text += u"#ifndef " + name + u"\r\n";
    Define(in, name, 1000 + k, 1);
    in.text += u"#endif\r\n";
    s.end = in.text.size();
    in.reading.sections.push_back(s);
    in.loaded[name] = 1000 + k;
    in.symbols.emplace_back(name, 1000 + k);
  }
  in.symbols.emplace_back(u"IDC_NEW", 999);
  return in;
}

Input Renumbered(int n) {
  Input in;
  for (int k = 0; k < n; ++k) {
    const std::u16string name = u"IDC_R" + Number(k);
    Define(in, name, 1000 + k, 0);
    in.loaded[name] = 1000 + k;
    in.symbols.emplace_back(name, k % 3 ? 200000 + k : 1000 + k);
  }
  return in;
}

void BM_MergeDefaults(benchmark::State& state) {
  const Input in = Defaults(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(dlg::MergeHeader(in.text, in.reading, in.loaded, in.symbols));
}
BENCHMARK(BM_MergeDefaults)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_MergeRenumbered(benchmark::State& state) {
  const Input in = Renumbered(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(dlg::MergeHeader(in.text, in.reading, in.loaded, in.symbols));
}
BENCHMARK(BM_MergeRenumbered)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
