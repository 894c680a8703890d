// bench_ws_build [benchmark options]: run from a scratch folder; it makes
// ws_build_<N>/ there (a program folder, a project with a resource script
// for every ten sources, a build.ninja of the sources). The
// build driver's 生成 with nothing to do and with one source changed, and
// 编译 (F7) with one source changed, at 100, 300, 1,000 and 10,000 sources,
// and the first debug build (重新生成) at 50 to 1,000; a debug compile merges
// its unit into the debug data with the compiler's own writer;
// growth.py, the short form CI runs, checks that the cost per source does
// not grow with the number of sources, by the instructions spent in
// MeasuredCommand (the command alone) at the smaller sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "foundation/inputlist.h"
#include "ide/workspace/build/builddriver.h"
#include "ide/workspace/build/buildhost.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"
#include "zmount/objwriter/zdb.h"
#include "zmount/objwriter/zdebug_format.h"

namespace {

const int kHeaders = 100;
const int kIncludesPerSource = 5;
const int kSourcesPerScript = 10;

// Starts no tool: records the line and writes the file the tool would write.
class RecordingHost : public BuildHost {
 public:
  explicit RecordingHost(std::u16string program) : program_(std::move(program)) {}
  size_t runs = 0;
  // BENCH_WS_VERBOSE=1 shows the build's output, to tell why a build failed.
  void PrintOutput(const std::u16string& text) override {
    if (std::getenv("BENCH_WS_VERBOSE")) std::fputs(port::ToUtf8(text).c_str(), stderr);
  }
  int RunToolCaptured(const std::u16string& line, const std::u16string&) override {
    ++runs;
    std::vector<std::u16string> args = port::SplitCommandLine(line);
    // A debug compile writes the object and merges its unit into the debug
    // data, with the compiler's own writer.
    std::u16string source, debugData;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == u"--out-obj-file") port::WriteWholeFile(args[i + 1], "obj");
      if (args[i] == u"--in-source-file") source = args[i + 1];
      if (args[i] == u"--in-debug-file") debugData = args[i + 1];
    }
    if (!debugData.empty() && !MergeDebugData(source, debugData)) return 1;
    // The compiler leaves the list of what it read beside the object: the
    // source and the headers its include lines name.
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == u"--out-obj-file") {
        std::string text;
        port::ReadWholeFile(source, text);
        std::vector<std::u16string> read{source};
        std::u16string folder = source.substr(0, source.rfind(u'\\') + 1);
        for (size_t at = 0, open; (open = text.find('<', at)) != std::string::npos;) {
          size_t close = text.find('>', open);
          if (close == std::string::npos) break;
          read.push_back(folder + port::FromUtf8(text.substr(open + 1, close - open - 1)));
          at = close + 1;
        }
        port::WriteWholeFile(InputListPath(args[i + 1]), InputListText(read));
      }
    for (const std::u16string& a : args)
      if (a.compare(0, 5, u"/OUT:") == 0) port::WriteWholeFile(a.substr(5), "MZ program");
    // The resource compiler writes the .res and the list of what it read:
    // the script and the headers its first line names.
    if (args.size() == 4 && args[1] == u"-convert") {
      port::WriteWholeFile(args[3], "res");
      std::string text;
      port::ReadWholeFile(args[2], text);
      std::vector<std::u16string> read{args[2]};
      std::u16string folder = args[2].substr(0, args[2].rfind(u'\\') + 1);
      for (size_t at = 0, end; (end = text.find(' ', at)) != std::string::npos && text[at] != '\n'; at = end + 1)
        if (end > at) read.push_back(folder + port::FromUtf8(text.substr(at, end - at)));
      port::WriteWholeFile(InputListPath(args[3]), InputListText(read));
    }
    return 0;
  }
  std::u16string ProgramFolder() override { return program_; }

 private:
  // What a compile of one source adds to the debug data: its file and two
  // of the headers it includes, a global, a function with a local, and the
  // records of its object.
  static bool MergeDebugData(const std::u16string& source, const std::u16string& debugData) {
    static const zobj::ZdbType int32{-1, 4, 1, 4, "int32", {}};
    zobj::ZdbUnit u;
    u.sourcePath = port::ToSystemCodePage(source);
    size_t slash = source.rfind(u'\\');
    std::u16string folder = source.substr(0, slash + 1) + u"include\\h";
    u.sourceFiles = {u.sourcePath, port::ToSystemCodePage(folder + u"1.zmh"), port::ToSystemCodePage(folder + u"2.zmh")};
    u.globals = {{&int32, "int32", "g", "", 0, 0, 0, 4}};
    u.functions = {{0, 0, 3, 9, {{&int32, "int32", "i", "", 0, 0, -4, 4}}}};
    zobj::DebugRecord fn, ln;
    fn.kind = zobj::kDebugFunction, fn.fileIndex = 0, fn.value = 0, fn.start = 0, fn.end = 40;
    ln.kind = zobj::kDebugLine, ln.fileIndex = 0, ln.value = 4, ln.start = 16;
    u.records = {fn, ln};
    std::string error;
    return zobj::WriteDebugDataFile(port::ToSystemCodePage(debugData), u, &error);
  }

  std::u16string program_;
};

struct Setup {
  std::u16string root;
  CSystemOptions options;
  CProjectInfo project;
  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<BuildDriver> driver;
  std::string ninjaFolder;  // empty until the ninja benchmark asks for it
  std::string ninjaText, codeFolder;
};

// The ninja side of a setup, made when first asked for.
void PrepareNinja(Setup& s) {
  if (!s.ninjaFolder.empty()) return;
  s.ninjaFolder = port::NativePath(s.root + u"\\ninja");
  std::system(("mkdir -p " + s.ninjaFolder + "/obj && ln -s " + s.codeFolder + " " + s.ninjaFolder + "/src").c_str());
  port::WriteWholeFile(s.root + u"\\ninja\\build.ninja", s.ninjaText);
  // ninja builds once for real, so that its log marks everything current.
  std::system(("ninja -C " + s.ninjaFolder + " >/dev/null").c_str());
}

std::u16string W(const std::string& s) { return port::FromUtf8(s); }

Setup& Project(int sources) {
  static std::map<int, std::unique_ptr<Setup>> setups;
  auto& slot = setups[sources];
  if (slot) return *slot;
  slot = std::make_unique<Setup>();
  Setup& s = *slot;
  std::string root = "ws_build_" + std::to_string(sources);
  std::system(("rm -rf " + root).c_str());
  s.root = port::FullPath(W(root));
  std::u16string program = s.root + u"\\prog";
  port::CreateFolderPath(program + u"\\zml\\language");
  port::CreateFolderPath(program + u"\\zasm");
  port::WriteWholeFile(program + u"\\zml\\ZML.exe", "tool");
  // The language file spells the include as the shipped one does: the
  // build reads the sources in its vocabulary, as ZML does.
  port::WriteWholeFile(program + u"\\zml\\language\\default.zic",
                       port::ToSystemCodePage(u"包含文本 0x4052\n引用库 0x4053\n"));
  port::WriteWholeFile(program + u"\\zasm\\link.exe", "tool");
  port::CreateFolderPath(program + u"\\Dlgsmith");
  port::WriteWholeFile(program + u"\\Dlgsmith\\Dlgsmith.exe", "tool");
  s.options.SetDefaults();
  std::u16string projectFolder = s.root + u"\\p";
  std::u16string code = projectFolder + u"\\代码";
  port::CreateFolderPath(code + u"\\include");
  std::u16string projectPath = projectFolder + u"\\p.zpr";
  CreateProjectFile(port::ToSystemCodePage(projectPath).c_str());
  s.project.SetDefaults(projectPath, u"p", kProjectConsoleApp);
  // A resource script for every ten sources, each reading five headers.
  std::u16string resources = s.project.GetResourceDir();
  port::CreateFolderPath(resources);
  for (int h = 0; h < kHeaders; ++h)
    port::WriteWholeFile(resources + u"r" + W(std::to_string(h)) + u".h", "#define R 1\n");
  for (int i = 0; i < sources / kSourcesPerScript; ++i) {
    std::string names;
    for (int k = 0; k < kIncludesPerSource; ++k) names += "r" + std::to_string((i * 7 + k * 13) % kHeaders) + ".h ";
    port::WriteWholeFile(resources + u"a" + W(std::to_string(i)) + u".rc", names + "\n1 RCDATA \"data.bin\"\n");
  }

  // The same sources for ninja: one edge per object with the includes as
  // implicit dependencies, one link edge.
  std::string ninja = "rule cc\n  command = touch $out\nrule link\n  command = touch $out\n";
  std::string objects;
  for (int h = 0; h < kHeaders; ++h)
    port::WriteWholeFile(code + u"\\include\\h" + W(std::to_string(h)) + u".zmh", "// header\n");
  for (int i = 0; i < sources; ++i) {
    std::string text, deps;
    for (int k = 0; k < kIncludesPerSource; ++k) {
      std::string h = "h" + std::to_string((i * 7 + k * 13) % kHeaders) + ".zmh";
      text += ".\xB0\xFC\xBA\xAC\xCE\xC4\xB1\xBE <include\\" + h + ">\n";  // .包含文本 in GBK
      deps += " src/include/" + h;
    }
    std::string name = "s" + std::to_string(i);
    port::WriteWholeFile(code + u"\\" + W(name) + u".zmp", text + "// code\n");
    ninja += "build obj/" + name + ".obj: cc src/" + name + ".zmp |" + deps + "\n";
    objects += " obj/" + name + ".obj";
  }
  ninja += "build out.exe: link" + objects + "\n";
  s.ninjaText = ninja;
  s.codeFolder = port::NativePath(code);

  // Two builds: the first compiles everything, the second records the includes.
  s.host = std::make_unique<RecordingHost>(program);
  s.driver = std::make_unique<BuildDriver>(*s.host, s.options);
  s.driver->OnBuild(&s.project, true);
  s.driver->OnBuild(&s.project, true);
  s.host->runs = 0;
  return s;
}

// The measured step of every driver benchmark, and nothing else: the
// command itself. The short form counts the instructions spent in this
// function alone, so that making the project (its files and two whole
// builds) and the edits between runs are not counted. Kept out of line so
// that it stays a function of its own to count.
enum class Command { kBuild, kCompile, kRebuild };

[[gnu::noinline]] void MeasuredCommand(Setup& s, Command command) {
  switch (command) {
    case Command::kBuild: s.driver->OnBuild(&s.project, true); break;
    case Command::kCompile: s.driver->OnCompile(&s.project, true); break;
    case Command::kRebuild: s.driver->OnRebuild(&s.project, true); break;
  }
}

// The command with nothing to do: no tool runs.
void NoOp(benchmark::State& state, bool link) {
  Setup& s = Project(static_cast<int>(state.range(0)));
  s.host->runs = 0;
  for (auto _ : state) MeasuredCommand(s, link ? Command::kBuild : Command::kCompile);
  if (!s.driver->lastCommandSucceeded()) state.SkipWithError("the build failed");
  else if (s.host->runs != 0) state.SkipWithError("a tool ran: the project was not up to date");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DriverNoOpBuild(benchmark::State& state) { NoOp(state, true); }
void BM_DriverNoOpCompile(benchmark::State& state) { NoOp(state, false); }

// One source saved again (new contents, a new time), then the command: the
// source compiles, and for 生成 the program links, nothing else runs.
void OneChanged(benchmark::State& state, bool link) {
  Setup& s = Project(static_cast<int>(state.range(0)));
  std::u16string source = s.project.GetCodeDir() + u"s0.zmp";
  std::string text;
  port::ReadWholeFile(source, text);
  size_t expected = link ? 2 : 1;
  int64_t edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    port::WriteWholeFile(source, text + "// edit " + std::to_string(++edit) + "\n");
    s.host->runs = 0;
    state.ResumeTiming();
    MeasuredCommand(s, link ? Command::kBuild : Command::kCompile);
    if (!s.driver->lastCommandSucceeded() || s.host->runs != expected) {
      state.SkipWithError(s.driver->lastCommandSucceeded() ? "not only the changed source was built"
                                                            : "the build failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first debug build (重新生成: every source compiles and merges into
// the debug data, every script compiles, the program links), as after a
// checkout.
void BM_DriverFirstDebugBuild(benchmark::State& state) {
  Setup& s = Project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.host->runs = 0;
    MeasuredCommand(s, Command::kRebuild);
    if (!s.driver->lastCommandSucceeded() || s.host->runs != static_cast<size_t>(state.range(0) + state.range(0) / kSourcesPerScript) + 1) {
      state.SkipWithError(s.driver->lastCommandSucceeded() ? "not every source was built" : "the build failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DriverOneChangedBuild(benchmark::State& state) { OneChanged(state, true); }
void BM_DriverOneChangedCompile(benchmark::State& state) { OneChanged(state, false); }

void BM_NinjaDryRun(benchmark::State& state) {
  Setup& s = Project(static_cast<int>(state.range(0)));
  PrepareNinja(s);
  std::string command = "ninja -n -C " + s.ninjaFolder + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ninja failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_DriverNoOpBuild)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverNoOpCompile)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverOneChangedBuild)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverFirstDebugBuild)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverOneChangedCompile)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NinjaDryRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
