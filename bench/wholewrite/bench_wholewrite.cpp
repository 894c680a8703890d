// bench_wholewrite [benchmark options]: run from a scratch folder on the
// disk to measure; it writes its files in a folder there.
//
// The whole-file write every save takes (port::WriteFileWhole: a new file
// beside the old one, every write, the flush to the disk and the close
// checked, the file read back and compared, then put in the old one's
// place), per file saved, side by side with the least a save can do (the
// C library's write over the file in place, no flush) and with the least a
// save that survives a crash does (a new file, fsync, rename):
//   Files/N   N files of 1 KB saved one after another (1 to 1,000; the
//             references to 100);
//   Size/B    one file of B bytes (1 KB to 1 MB);
//   Linked/B  a file of two names (hard links), written in place.
// Each also counts, per iteration, the bytes the process's read and write
// calls passed to the system and the number of those calls (io_bytes,
// io_calls).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "port/fs.h"
#include "port/port.h"

namespace {

std::string Text(size_t bytes, int seed) {
  std::string text;
  text.reserve(bytes);
  for (size_t i = 0; text.size() < bytes; ++i) text += "  x" + std::to_string(i * 31 + seed) + " = 0;\r\n";
  text.resize(bytes);
  return text;
}

// A folder of its own for a benchmark, with `count` files of `bytes` bytes
// already there (a save replaces a file that exists).
std::vector<std::u16string> Files(const std::string& name, int count, size_t bytes) {
  std::u16string folder = port::FullPath(port::FromUtf8("wholewrite_" + name));
  port::CreateFolderPath(folder);
  std::vector<std::u16string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(folder + u"\\f" + port::FromUtf8(std::to_string(i)) + u".zmp");
    port::WriteWholeFile(paths.back(), Text(bytes, 0));
  }
  return paths;
}

// What the process asked of the system so far (Linux's /proc/self/io): the
// bytes its read and write calls passed, and the number of those calls.
// Exact counts, the same on every run, so CI judges by them how a save's
// work grows; false where the system keeps no such counts.
struct IoCounts {
  double bytes = 0, calls = 0;
};

bool ReadIoCounts(IoCounts& counts) {
  std::ifstream in("/proc/self/io");
  std::string key;
  double value;
  int seen = 0;
  counts = IoCounts();
  while (in >> key >> value) {
    if (key == "rchar:" || key == "wchar:") counts.bytes += value, ++seen;
    if (key == "syscr:" || key == "syscw:") counts.calls += value, ++seen;
  }
  return seen == 4;
}

// Sets the counters io_bytes and io_calls of a benchmark to the system's
// work per iteration since `before`.
void SetIoCounters(benchmark::State& state, const IoCounts& before, bool known) {
  IoCounts after;
  if (!known || !ReadIoCounts(after)) return;
  state.counters["io_bytes"] = benchmark::Counter(after.bytes - before.bytes, benchmark::Counter::kAvgIterations);
  state.counters["io_calls"] = benchmark::Counter(after.calls - before.calls, benchmark::Counter::kAvgIterations);
}

enum class Road { Whole, Plain, Synced };

bool Save(Road road, const std::u16string& path, const std::string& bytes) {
  switch (road) {
    case Road::Whole:
      return port::WriteFileWhole(path, bytes) == port::WholeWrite::Ok;
    case Road::Plain:
      return port::WriteWholeFile(path, bytes);
    case Road::Synced: {
      const std::string native = port::NativePath(path), temporary = native + ".~new";
      int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
      ok = close(fd) == 0 && ok;
      return ok && rename(temporary.c_str(), native.c_str()) == 0;
    }
  }
  return false;
}

void RunFiles(benchmark::State& state, Road road, const char* name) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::u16string> paths = Files(std::string(name) + "_" + std::to_string(count), count, 1024);
  const std::string texts[2] = {Text(1024, 1), Text(1024, 2)};
  int round = 0;
  IoCounts before;
  const bool known = ReadIoCounts(before);
  for (auto _ : state) {
    const std::string& bytes = texts[round++ & 1];
    for (const std::u16string& path : paths)
      if (!Save(road, path, bytes)) state.SkipWithError("save failed");
  }
  SetIoCounters(state, before, known);
  state.SetItemsProcessed(state.iterations() * count);
}

void RunSize(benchmark::State& state, Road road, const char* name, bool linked) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<std::u16string> paths = Files(std::string(name) + "_" + std::to_string(bytes), 1, bytes);
  if (linked) {
    const std::string other = port::NativePath(paths[0]) + ".other";
    unlink(other.c_str());
    if (link(port::NativePath(paths[0]).c_str(), other.c_str()) != 0) state.SkipWithError("no hard link");
  }
  const std::string texts[2] = {Text(bytes, 1), Text(bytes, 2)};
  int round = 0;
  IoCounts before;
  const bool known = ReadIoCounts(before);
  for (auto _ : state)
    if (!Save(road, paths[0], texts[round++ & 1])) state.SkipWithError("save failed");
  SetIoCounters(state, before, known);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.SetItemsProcessed(state.iterations());
}

void BM_WholeWriteFiles(benchmark::State& state) { RunFiles(state, Road::Whole, "whole"); }
void BM_PlainWriteFiles(benchmark::State& state) { RunFiles(state, Road::Plain, "plain"); }
void BM_SyncedWriteFiles(benchmark::State& state) { RunFiles(state, Road::Synced, "synced"); }
void BM_WholeWriteSize(benchmark::State& state) { RunSize(state, Road::Whole, "whole", false); }
void BM_PlainWriteSize(benchmark::State& state) { RunSize(state, Road::Plain, "plain", false); }
void BM_SyncedWriteSize(benchmark::State& state) { RunSize(state, Road::Synced, "synced", false); }
void BM_WholeWriteLinked(benchmark::State& state) { RunSize(state, Road::Whole, "linked", true); }

#define FILE_COUNTS ->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)
// The references at up to 100 files: a flush per file makes each case of
// 1,000 files take seconds.
#define REFERENCE_COUNTS ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)
#define FILE_SIZES ->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)

}  // namespace

BENCHMARK(BM_WholeWriteFiles) FILE_COUNTS;
BENCHMARK(BM_PlainWriteFiles) REFERENCE_COUNTS;
BENCHMARK(BM_SyncedWriteFiles) REFERENCE_COUNTS;
BENCHMARK(BM_WholeWriteSize) FILE_SIZES;
BENCHMARK(BM_PlainWriteSize) FILE_SIZES;
BENCHMARK(BM_SyncedWriteSize) FILE_SIZES;
BENCHMARK(BM_WholeWriteLinked) FILE_SIZES;

BENCHMARK_MAIN();
