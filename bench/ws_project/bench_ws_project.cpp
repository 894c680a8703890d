// bench_ws_project [benchmark options]: run from a scratch folder; it
// writes ws_bench_<N>.zpr there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

std::u16string ProjectPath(int entries) {
  return port::FullPath(port::FromUtf8("ws_bench_" + std::to_string(entries) + ".zpr"));
}

// A project whose build record holds the given number of sources, each
// with its ctime-style time texts.
CProjectInfo& Project(int entries) {
  static std::map<int, CProjectInfo> projects;
  auto it = projects.find(entries);
  if (it != projects.end()) return it->second;
  CProjectInfo& info = projects[entries];
  std::u16string path = ProjectPath(entries);
  info.SetDefaults(path, u"基准", kProjectConsoleApp);
  for (int i = 0; i < entries; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "\\work\\bench\\code\\module%06d.zmp", i);
    info.buildRecord->Append(u"D:" + port::FromUtf8(name), u"Mon Dec 14 17:30:22 2026\n",
                             u"Mon Dec 14 17:31:05 2026\n");
  }
  CreateProjectFile(port::ToSystemCodePage(path).c_str());
  SaveProjectFile(info, path);
  return info;
}

void BM_WriteProjectFile(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CProjectInfo& info = Project(n);
  for (auto _ : state) {
    if (!SaveProjectFile(info, info.projectFilePath)) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The save nobody asked for over a file of the same content: the file is
// read back and compared, and nothing is written.
void BM_SaveUnchangedProjectFile(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CProjectInfo& info = Project(n);
  for (auto _ : state) {
    if (!SaveProjectFile(info, info.projectFilePath, nullptr, nullptr, nullptr, true))
      state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReadProjectFile(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CProjectInfo& info = Project(n);
  for (auto _ : state) {
    CProjectInfo back;
    if (!LoadProjectInfo(info.projectFilePath, back) || back.buildRecord->Count() != static_cast<size_t>(n))
      state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_FindEveryEntry(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CProjectInfo& info = Project(n);
  const CBuildRecord& record = *info.buildRecord;
  for (auto _ : state) {
    long long sum = 0;
    for (size_t i = 0; i < record.Count(); ++i) sum += record.FindEntry(record.FileName(i));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The parse baseline: xmllint reading the same file (process start included;
// BM_XmllintStart measures that alone on a tiny file).
void RunXmllint(benchmark::State& state, const std::u16string& path) {
  std::string command = "xmllint --noout '" + port::NativePath(path) + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
}

void BM_XmllintParse(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  RunXmllint(state, Project(n).projectFilePath);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_XmllintStart(benchmark::State& state) { RunXmllint(state, Project(0).projectFilePath); }

}  // namespace

#define ENTRY_COUNTS ->Arg(200)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteProjectFile) ENTRY_COUNTS;
BENCHMARK(BM_SaveUnchangedProjectFile) ENTRY_COUNTS;
BENCHMARK(BM_ReadProjectFile) ENTRY_COUNTS;
BENCHMARK(BM_FindEveryEntry) ENTRY_COUNTS;
BENCHMARK(BM_XmllintParse) ENTRY_COUNTS->UseRealTime();
BENCHMARK(BM_XmllintStart)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
