// Lex and preprocess throughput of ZML's front end on a generated source of
// about 5 MB, side by side with the C preprocessor of the mingw tool chain
// on a C file of the same size and line structure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "port/port.h"
#include "zml/compiler.h"
#include "zml/errors.h"

namespace {

constexpr size_t kTargetBytes = 5u << 20;

// One function of the generated program, in ZML's English vocabulary or in
// C. Both have the same lines: a comment, a macro use, declarations, a loop
// with arithmetic and a string, a return.
std::string FunctionText(int i, bool c) {
  std::string n = std::to_string(i);
  std::string s;
  if (c) {
    s += "/* function " + n + ": sums a few values */\n";
    s += "int f" + n + "(int a, int b) {\n";
    s += "    int total = 0; int k = 0; double x = 1.5e+10;\n";
    s += "    for (k = 0; k < LIMIT; k++) { total += a * k + (b >> 2) - 0x1F; }\n";
    s += "    if (total != 0) { puts(\"value of f" + n + " is not zero\\n\"); }\n";
    s += "    return SQ(total) + 3.25;\n";
    s += "}\n";
  } else {
    s += "// function " + n + ": sums a few values\n";
    s += "function f" + n + "(int32 a, int32 b) => int32 {\n";
    s += "    int32 total = 0; int32 k = 0; float64 x = 1.5e+10;\n";
    s += "    for (k = 0; k < LIMIT; k++) { total += a * k + (b >> 2) - 0x1F; }\n";
    s += "    if (total != 0) { puts(\"value of f" + n + " is not zero\\n\"); }\n";
    s += "    return SQ(total) + 3.25;\n";
    s += "}\n";
  }
  return s;
}

std::string Generate(bool c) {
  std::string s = c ? "#define LIMIT 100\n#define SQ(x) x * x\n" : "macro LIMIT 100\nmacro SQ(x) x * x\n";
  for (int i = 0; s.size() < kTargetBytes; ++i) s += FunctionText(i, c);
  return s;
}

std::string Folder() {
  static std::string folder = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() / "zml_bench";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return folder;
}

const std::string& SourceFile(bool c) {
  static std::string zml, cfile;
  std::string& path = c ? cfile : zml;
  if (path.empty()) {
    path = Folder() + (c ? "/bench.c" : "/bench.zmp");
    std::string text = Generate(c);
    std::ofstream(path, std::ios::binary).write(text.data(), text.size());
  }
  return path;
}

void BM_ZmlLexPreprocess(benchmark::State& state) {
  const std::string& path = SourceFile(false);
  size_t bytes = std::filesystem::file_size(path);
  CCompiler compiler;
  std::string language = std::string(ZML_PROGRAM_DIR) + "/language/english.zic";
  if (!compiler.LoadLanguageFile(language.c_str())) {
    state.SkipWithError("language file");
    return;
  }
  compiler.Source().SetFolders(port::FromUtf8(ZML_PROGRAM_DIR));
  CWString widePath(port::FromUtf8(path).c_str());
  size_t tokens = 0;
  for (auto _ : state) {
    g_zmlErrors.Reset();
    CLexWordList list;
    if (!compiler.Source().ReadSource(widePath, list)) {
      state.SkipWithError("preprocessing failed");
      return;
    }
    tokens = list.GetCount();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["MB"] = bytes / 1048576.0;
}

void BM_MingwCpp(benchmark::State& state) {
  const std::string& path = SourceFile(true);
  size_t bytes = std::filesystem::file_size(path);
  std::u16string args[] = {u"-o", u"/dev/null", port::FromUtf8(path)};
  std::string output;
  for (auto _ : state) {
    if (port::RunProcess(u"/usr/bin/i686-w64-mingw32-cpp", args, 3, output) != 0) {
      state.SkipWithError("i686-w64-mingw32-cpp failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["MB"] = bytes / 1048576.0;
}

// Types built on one another: a chain of N structures, each holding the one
// before and an int32, and a global of the last, compiled with debug data by
// the zml program. Each type is laid out and written once, so the time grows
// linearly with N.
void BM_ZmlTypeChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string path = Folder() + "/chain" + std::to_string(n) + ".zmp";
  std::string text = "struct t0\n{\n    int32 v;\n}\n";
  for (int i = 1; i <= n; ++i)
    text += "struct t" + std::to_string(i) + "\n{\n    t" + std::to_string(i - 1) + " a;\n    int32 v;\n}\n";
  text += "t" + std::to_string(n) + " g;\nmain start()\n{\n}\n";
  std::ofstream(path, std::ios::binary).write(text.data(), text.size());
  std::string zml = std::string(ZML_PROGRAM_DIR) + "/zml";
  std::string language = std::string(ZML_PROGRAM_DIR) + "/language/english.zic";
  std::u16string args[] = {u"-s", port::FromUtf8(path), u"-l", port::FromUtf8(language), u"-o",
                           port::FromUtf8(path + ".obj"), u"-d", u"-b", port::FromUtf8(path + ".zdb")};
  std::string output;
  for (auto _ : state) {
    std::filesystem::remove(path + ".zdb");
    if (port::RunProcess(port::FromUtf8(zml), args, 9, output) != 0) {
      state.SkipWithError(("zml failed: " + output).c_str());
      return;
    }
  }
  state.SetComplexityN(n);
}

// Wall-clock time for both: the C preprocessor runs as a child process.
BENCHMARK(BM_ZmlLexPreprocess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MingwCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ZmlTypeChain)
    ->RangeMultiplier(2)
    ->Range(1000, 8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
