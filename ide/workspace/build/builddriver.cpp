#include "ide/workspace/build/builddriver.h"

#include <unordered_map>
#include <unordered_set>

#include "foundation/inputlist.h"
#include "ide/framework/documents.h"
#include "ide/workspace/build/buildhost.h"
#include "ide/workspace/build/buildsettings.h"
#include "ide/workspace/build/linkstate.h"
#include "ide/workspace/build/includescan.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

// The name of a file without its folder.
std::u16string FileNamePart(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string WithBackslash(const std::u16string& folder) {
  return (!folder.empty() && folder.back() == u'\\') ? folder : folder + u"\\";
}

bool StartsWith(const std::u16string& s, const std::u16string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Marks the driver busy for one command.
struct BuildingScope {
  BuildingScope(bool& flag, bool& succeeded) : flag_(flag) {
    flag_ = true;
    succeeded = true;
  }
  ~BuildingScope() { flag_ = false; }
  bool& flag_;
};

// Each build mode keeps its own record (CProjectInfo::releaseBuildRecord
// beside buildRecord). For as long as one step builds a mode, that mode's
// record stands in project.buildRecord, the other mode's in
// releaseBuildRecord: a release step trades the two and trades them back.
class ModeRecordScope {
 public:
  ModeRecordScope(CProjectInfo& project, bool debug) : project_(project), trade_(!debug) {
    if (!project_.buildRecord) project_.buildRecord = std::make_unique<CBuildRecord>();
    if (!project_.releaseBuildRecord) project_.releaseBuildRecord = std::make_unique<CBuildRecord>();
    if (trade_) std::swap(project_.buildRecord, project_.releaseBuildRecord);
  }
  ~ModeRecordScope() {
    if (trade_) std::swap(project_.buildRecord, project_.releaseBuildRecord);
  }
  ModeRecordScope(const ModeRecordScope&) = delete;
  ModeRecordScope& operator=(const ModeRecordScope&) = delete;

 private:
  CProjectInfo& project_;
  bool trade_;
};

}  // namespace

BuildDriver::BuildDriver(BuildHost& host, CSystemOptions& options)
    : host_(host), options_(options), tools_(host) {}

std::u16string BuildDriver::FromProgramFolder(const std::u16string& path) {
  std::u16string resolved = path;
  if (!resolved.empty() && resolved[0] == u'.') ResolveFromDirectory(host_.ProgramFolder(), resolved);
  return resolved;
}

// --- Commands -----------------------------------------------------------------------

// The end line says 完成 only when the command made what it was asked to.
void BuildDriver::End() {
  host_.PrintOutput(succeeded_ ? u"\n---------完成---------\n" : u"\n---------失败---------\n");
}

bool BuildDriver::Fail(const std::u16string& why) {
  host_.PrintOutput(why + u"\n");
  succeeded_ = false;
  return false;
}

bool BuildDriver::CheckSettings(CProjectInfo& project) {
  std::u16string why = BuildSharedRefusal(project);
  if (why.empty()) why = BuildModeRefusal(project, debug_);
  if (why.empty()) why = SolutionSharingRefusal(project, solutionProjects_);
  return why.empty() || Fail(u"工程 " + project.name + u" 无法生成：" + why);
}

// A folder the build writes into is made first; one that cannot be made is
// told, naming it.
bool BuildDriver::MakeFolder(const std::u16string& folder) {
  std::u16string f = folder;
  if (!f.empty() && f.back() == u'\\') f.pop_back();
  if (f.empty() || port::FolderExists(f)) return true;
  port::CreateFolderPath(f);
  return port::FolderExists(f) || Fail(u"无法创建目录 " + folder);
}

void BuildDriver::SaveIfChanged(CProjectInfo& project) {
  if (!buildRecordChanged_) return;
  // The build record lives in the project file: a save that fails is told
  // where the build speaks. Nobody asked for this save: a change another
  // program made to the file since it was read is kept, and told.
  std::u16string why = SaveProjectOnRoad(project, DiskChangeAsk());
  if (!why.empty()) host_.PrintOutput(why + u"\n");
}

void BuildDriver::BuildSteps(CProjectInfo& project, bool debug, bool run) {
  int r = CompileProject(project, false, debug);
  if (r > 0 || (r == 0 && inputsRemoved_)) LinkProject(project, true, run);
  else if (r == 0) LinkProject(project, false, run);
  SaveIfChanged(project);
}

void BuildDriver::OnCompile(CProjectInfo* project, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  if (project) {
    CompileProject(*project, false, debug);
    SaveIfChanged(*project);
  }
  End();
}

void BuildDriver::OnLink(CProjectInfo* project, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  if (project) {
    debug_ = debug;
    LinkProject(*project, true, false);
  }
  End();
}

void BuildDriver::OnBuild(CProjectInfo* project, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  if (project) BuildSteps(*project, debug, false);
  End();
}

void BuildDriver::OnCompileAndRun(CProjectInfo* project, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  if (project) BuildSteps(*project, debug, true);
  End();
}

void BuildDriver::OnRebuild(CProjectInfo* project, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  if (project) {
    if (CompileProject(*project, true, debug) >= 0) LinkProject(*project, true, false);
    SaveIfChanged(*project);
  }
  End();
}

void BuildDriver::OnBuildAll(const std::vector<CProjectInfo*>& projects, bool debug) {
  if (building_) return;
  BuildingScope scope(building_, succeeded_);
  host_.ClearBuildOutput();
  for (CProjectInfo* project : projects) {
    if (!project) continue;
    BuildSteps(*project, debug, false);
    host_.PrintOutput(u"\n");
  }
  End();
}

bool BuildDriver::IsCommandEnabled(int command, bool solutionHasProjects) const {
  if (building_) return false;
  switch (command) {
    case kCmdCompile:
    case kCmdBuildAll:
    case kCmdLink:
    case kCmdBuild:
    case kCmdCompileAndRun:
      return solutionHasProjects;
    case kCmdRebuild:
      return true;
    default:
      return false;
  }
}

// --- Compiling ------------------------------------------------------------------------

int BuildDriver::CompileProject(CProjectInfo& project, bool rebuild, bool debug) {
  buildRecordChanged_ = false;
  debug_ = debug;
  objectSources_.clear();
  toolVersions_.clear();
  inputsRemoved_ = false;
  ModeRecordScope modeRecord(project, debug);
  std::u16string codeDir = project.GetCodeDir();
  if (codeDir.empty()) {
    Fail(u"未设置工程代码目录");
    return -1;
  }
  if (!CheckSettings(project)) return -1;
  // A folder the settings name that is gone (renamed, moved) would build a
  // program without its sources or resources.
  std::u16string resourceDir = project.GetResourceDir();
  for (const std::u16string& folder : {codeDir, resourceDir})
    if (!folder.empty() && !PathExists(folder.back() == u'\\' ? folder.substr(0, folder.size() - 1) : folder, true)) {
      Fail((folder == codeDir ? u"代码目录 " : u"资源目录 ") + folder + u" 不存在：请在工程属性中改为它现在的位置");
      return -1;
    }
  // The sources are compiled as the editor shows them, or not at all: the
  // open documents of the project's folder and of the code and resource
  // folders, wherever those lie.
  std::u16string projectFolder = GetDirectoryPart(project.projectFilePath);
  bool saved = host_.SaveDocumentsUnder(projectFolder);
  for (const std::u16string& folder : {codeDir, resourceDir})
    if (saved && !folder.empty() && !zfw::PathInFolder(folder, projectFolder)) saved = host_.SaveDocumentsUnder(folder);
  if (saved) saved = SaveDocumentsTheBuildReads(project);
  if (!saved) {
    Fail(u"工程 " + project.name + u" 中有修改过的文件没有保存，编译停止");
    return -1;
  }
  std::u16string target = project.GetTargetPath(debug_);
  std::u16string debugData = StripExtension(target) + u".zdb";
  // The compilers write the objects and the debug data beside the program.
  if (!MakeFolder(project.GetIntermediateDir(debug_)) || (debug_ && !MakeFolder(GetDirectoryPart(target))))
    return -1;
  ProjectSources current = FindProjectSources(project);
  if (!CheckSources(project, current)) return -1;
  // The debug data must describe the sources compiled: without the file,
  // with a file that is not the one the objects were last compiled into (the
  // program's name changed and came back to an older file, a failed compile
  // left it half written), or with a recorded source or included file that
  // is gone (renamed, moved, removed), every source compiles again into a
  // new one.
  if (debug_ && !rebuild && !current.sources.empty()) {
    CBuildRecord& record = *project.buildRecord;
    bool compiledBefore = false;
    for (size_t i = 0; i < record.Count(); ++i) compiledBefore = compiledBefore || !record.ObjectTime(i).empty();
    bool stale = compiledBefore && !PathExists(debugData, false);
    int written = record.FindEntry(debugData);
    stale = stale || (compiledBefore && (written < 0 || record.SourceTime(written) != FileVersionText(debugData)));
    for (size_t i : StaleRecordEntries(project, current)) {
      std::u16string ext = LowerExtension(FileNamePart(record.FileName(i)));
      stale = stale || ext == u"zmp" || ext == u"zam";
    }
    std::vector<size_t> gone = VanishedIncludes(record);
    stale = stale || !gone.empty();
    // Their entries go: the new compile records what the sources include now.
    for (size_t k = gone.size(); k-- > 0;) record.Remove(gone[k]);
    if (!gone.empty()) buildRecordChanged_ = true;
    if (stale) {
      host_.PrintOutput(u"调试数据 " + debugData + u" 与源文件不符，重新编译全部源文件\n");
      rebuild = true;
    }
  }
  if (rebuild && debug_ && port::Refused(host_.RemoveFile(debugData))) {
    host_.PrintOutput(debugData + u" 文件拒绝写入\n");
    succeeded_ = false;
    return -1;
  }
  // A source or script removed since the last build leaves the program with
  // its code: its outputs go, and the program links again.
  inputsRemoved_ = !StaleRecordEntries(project, current).empty();
  if (rebuild || inputsRemoved_) RemoveStaleOutputs(project, current);
  if (inputsRemoved_)
    for (bool mode : {true, false}) {
      // Both programs hold the removed code until they link again, even
      // when this command (编译) links neither; each mode's record holds
      // its program's entry.
      CBuildRecord& record = mode == debug_ ? *project.buildRecord : *project.releaseBuildRecord;
      int e = record.FindEntry(project.GetTargetPath(mode));
      if (e >= 0) record.SetTimes(e, u"", record.ObjectTime(e));
    }
  host_.PrintOutput(u"正在编译工程 " + project.name + u"...\n");
  int count = 0;
  project.defFiles.clear();
  project.formCompiled = 0;
  if (!CompileFolder(codeDir, project, count, rebuild, debugData) ||
      (!resourceDir.empty() && !CompileResourceFolder(resourceDir, project, count, rebuild))) {
    succeeded_ = false;
    return -1;
  }
  if (debug_) RecordDebugData(*project.buildRecord, debugData);
  return count;
}

std::vector<size_t> BuildDriver::VanishedIncludes(const CBuildRecord& record) {
  // A file a source included (an entry without an object) that existed
  // when recorded and exists no more.
  std::vector<size_t> gone;
  for (size_t i = 0; i < record.Count(); ++i) {
    if (!record.ObjectTime(i).empty() || record.SourceTime(i).empty()) continue;
    std::u16string ext = LowerExtension(FileNamePart(record.FileName(i)));
    if (ext != u"zmh" && ext != u"zah" && ext != u"zmp" && ext != u"zam") continue;
    if (!PathExists(record.FileName(i), false)) gone.push_back(i);
  }
  return gone;
}

void BuildDriver::RecordDebugData(CBuildRecord& record, const std::u16string& debugData) {
  // One entry names the debug data the objects were compiled into, with
  // its time after the compile: another file, or this one changed since,
  // does not describe them.
  std::u16string time = PathExists(debugData, false) ? FileVersionText(debugData) : std::u16string();
  for (size_t i = record.Count(); i-- > 0;)
    if (record.ObjectTime(i).empty() && record.FileName(i) != debugData &&
        LowerExtension(FileNamePart(record.FileName(i))) == u"zdb") {
      record.Remove(i);
      buildRecordChanged_ = true;
    }
  int e = record.FindEntry(debugData);
  if (e >= 0 && record.SourceTime(e) == time) return;
  if (e >= 0) record.SetTimes(e, time, u"");
  else record.Append(debugData, time, u"");
  buildRecordChanged_ = true;
}

bool BuildDriver::SaveDocumentsTheBuildReads(CProjectInfo& project) {
  // Headers and files named by the sources and scripts may lie anywhere (a
  // solution's shared folder): the open, modified ones among them are saved
  // as the documents of the project's folders are. A saved header may
  // include more, so the walk goes on until nothing more is saved.
  std::vector<std::u16string> modified = host_.ModifiedDocuments();
  for (int round = 0; !modified.empty() && round < 16; ++round) {
    ProjectSources current = FindProjectSources(project);
    std::vector<std::u16string> reads;
    std::u16string zml = FromProgramFolder(options_.zmlPath), zasm = FromProgramFolder(options_.zasmPath);
    for (const std::u16string& source : current.sources)
      ScanIncludes(source, LowerExtension(FileNamePart(source)) == u"zam" ? zasm : zml, reads);
    for (const std::u16string& script : current.scripts)
      ScanResourceInputs(script, ResourceOutputPath(project, script), reads);
    bool any = false;
    for (const std::u16string& document : modified)
      for (const std::u16string& read : reads)
        if (zfw::SameFilePath(document, read)) {
          if (!host_.SaveDocument(document)) return false;
          any = true;
          break;
        }
    if (!any) break;
    modified = host_.ModifiedDocuments();
  }
  return true;
}

bool BuildDriver::CheckSources(CProjectInfo& project, const ProjectSources& current) {
  if (current.sources.empty())
    return Fail(u"工程 " + project.name + u" 的代码目录 " + project.GetCodeDir() + u" 中没有源文件 (.zmp, .zam)");
  // A path the system code page cannot spell reaches the tools as '?'.
  for (const auto* list : {&current.sources, &current.scripts})
    for (const std::u16string& path : *list) {
      bool lossy = false;
      port::ToSystemCodePage(path, &lossy);
      if (lossy)
        return Fail(u"无法编译 " + path + u"：文件名中有系统代码页不能表示的字符，编译器打不开它，请重命名该文件");
    }
  // Two inputs that make one output (one name in two folders, or names
  // that differ only in letter case) would overwrite each other.
  // Every output lies in the one intermediate folder: two are one file
  // exactly when their names are one name for the system, so each output
  // name's key is asked once and looked up.
  std::u16string folder = WithBackslash(project.GetIntermediateDir(debug_));
  for (const auto* list : {&current.sources, &current.scripts}) {
    bool script = list == &current.scripts;
    std::unordered_map<std::u16string, const std::u16string*> made;  // output name's key -> input
    made.reserve(list->size());
    for (const std::u16string& path : *list) {
      std::u16string name = StripExtension(FileNamePart(path)) + (script ? u".res" : u".obj");
      auto [it, fresh] = made.emplace(port::FileNameCaseKey(name), &path);
      if (!fresh)
        return Fail((script ? u"资源脚本 " : u"源文件 ") + *it->second + u" 和 " + path +
                    (script ? u" 生成同一资源文件 " : u" 生成同一目标文件 ") + folder + name);
    }
  }
  return true;
}

namespace {

// Walks a folder as the compile does: sub-folders first met first, links
// and junctions followed unless they lead back up the walk; calls visit
// with each file's path and name.
template <typename Visit>
void WalkSources(const std::u16string& folder, Visit&& visit) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const port::FolderEntry& e : entries) {
    std::u16string path = WithBackslash(folder) + e.name;
    if (e.facts.isFolder) {
      if (!e.facts.isReparsePoint || !port::FolderLeadsBackUp(path)) WalkSources(path, visit);
      continue;
    }
    visit(path, e.name);
  }
}

// Appends name unless seen holds it already (seen: the names of list).
void AddOnce(std::vector<std::u16string>& list, std::unordered_set<std::u16string>& seen,
             const std::u16string& name) {
  if (seen.insert(name).second) list.push_back(name);
}

}  // namespace

BuildDriver::ProjectSources BuildDriver::FindProjectSources(CProjectInfo& project) {
  ProjectSources s;
  std::unordered_set<std::u16string> seenObjects, seenResources;
  std::u16string codeDir = project.GetCodeDir();
  if (!codeDir.empty())
    WalkSources(codeDir, [&](const std::u16string& path, const std::u16string& name) {
      std::u16string ext = LowerExtension(name);
      if (ext == u"def") s.defFiles.push_back(path);
      if (ext != u"zmp" && ext != u"zam") return;
      s.sources.push_back(path);
      AddOnce(s.outputs.objects, seenObjects, StripExtension(name) + u".obj");
    });
  std::u16string resourceDir = project.GetResourceDir();
  if (!resourceDir.empty())
    WalkSources(resourceDir, [&](const std::u16string& path, const std::u16string& name) {
      if (LowerExtension(name) != u"rc") return;
      s.scripts.push_back(path);
      AddOnce(s.outputs.resources, seenResources, StripExtension(name) + u".res");
    });
  return s;
}

std::vector<size_t> BuildDriver::StaleRecordEntries(CProjectInfo& project, const ProjectSources& current) {
  std::vector<size_t> stale;
  if (!project.buildRecord) return stale;
  const CBuildRecord& record = *project.buildRecord;
  std::unordered_set<std::u16string> known(current.sources.begin(), current.sources.end());
  known.insert(current.scripts.begin(), current.scripts.end());
  for (size_t i = 0; i < record.Count(); ++i) {
    // Compiled inputs are the entries with an output time.
    if (record.ObjectTime(i).empty()) continue;
    if (!known.count(record.FileName(i))) stale.push_back(i);
  }
  return stale;
}

void BuildDriver::RemoveStaleOutputs(CProjectInfo& project, const ProjectSources& current) {
  std::vector<size_t> stale = StaleRecordEntries(project, current);
  if (stale.empty()) return;
  CBuildRecord& record = *project.buildRecord;
  for (size_t k = stale.size(); k-- > 0;) {
    size_t i = stale[k];
    std::u16string name = FileNamePart(record.FileName(i));
    bool script = LowerExtension(name) == u"rc";
    std::u16string output = StripExtension(name) + (script ? u".res" : u".obj");
    bool stillMade = false;
    for (const std::u16string& o : script ? current.outputs.resources : current.outputs.objects)
      stillMade = stillMade || port::SameFileName(o, output);
    if (!stillMade)
      for (bool debug : {true, false}) {
        std::u16string folder = project.GetIntermediateDir(debug);
        if (!folder.empty()) host_.RemoveFile(WithBackslash(folder) + output);
        // And the list of what its compile read, which goes with it.
        std::u16string list = InputListPath(WithBackslash(folder) + output);
        if (!folder.empty() && IsInputListOrFree(list)) host_.RemoveFile(list);
      }
    record.Remove(i);
  }
  buildRecordChanged_ = true;
}

bool BuildDriver::CompileFolder(const std::u16string& folder, CProjectInfo& project, int& count, bool rebuild,
                                const std::u16string& debugDataPath) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const port::FolderEntry& e : entries) {
    std::u16string path = WithBackslash(folder) + e.name;
    if (e.facts.isFolder) {
      // A junction or link is followed, as Explorer shows it, unless it
      // leads back up the tree.
      if (e.facts.isReparsePoint && port::FolderLeadsBackUp(path)) continue;
      if (!CompileFolder(path, project, count, rebuild, debugDataPath)) return false;
      continue;
    }
    std::u16string ext = LowerExtension(e.name);
    if (ext == u"zmp" || ext == u"zam") {
      int r = CompileSource(project, path, ext == u"zmp" ? 1 : 2, rebuild, debugDataPath);
      if (r == 0) return false;
      if (r == 1) {
        ++count;
        buildRecordChanged_ = true;
        host_.PrintOutput(e.name + u"\n");
      }
    } else if (ext == u"def") {
      project.defFiles += path + u"\n";
    }
  }
  return true;
}

bool BuildDriver::CompileResourceFolder(const std::u16string& folder, CProjectInfo& project, int& count,
                                        bool rebuild) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const port::FolderEntry& e : entries) {
    std::u16string path = WithBackslash(folder) + e.name;
    if (e.facts.isFolder) {
      if (e.facts.isReparsePoint && port::FolderLeadsBackUp(path)) continue;
      if (!CompileResourceFolder(path, project, count, rebuild)) return false;
      continue;
    }
    if (LowerExtension(e.name) != u"rc") continue;
    int r = CompileResource(project, path, rebuild);
    if (r == 0) return false;
    if (r == 1) {
      ++count;
      buildRecordChanged_ = true;
      host_.PrintOutput(e.name + u"\n");
    }
  }
  return true;
}

int BuildDriver::CompileSource(CProjectInfo& project, const std::u16string& source, int kind, bool rebuild,
                               const std::u16string& debugDataPath) {
  if (source.empty()) return 0;
  std::u16string compiler = kind == 1 ? options_.zmlPath : options_.zasmPath;
  std::u16string language = kind == 1 ? options_.zmlLanguageFile : options_.zasmLanguageFile;
  if (compiler.empty()) {
    host_.PrintOutput(u"未指定编译器路径\n");
    return 0;
  }
  if (language.empty()) {
    host_.PrintOutput(kind == 1 ? u"未指定中间语言内码文件路径\n" : u"未指定汇编语言内码文件路径\n");
    return 0;
  }
  compiler = FromProgramFolder(compiler);
  language = FromProgramFolder(language);
  std::u16string intermediate = project.GetIntermediateDir(debug_);
  port::CreateFolderPath(intermediate);
  std::u16string object = WithBackslash(intermediate) + StripExtension(FileNamePart(source)) + u".obj";
  // Two sources that make one object would overwrite each other's code.
  auto [it, fresh] = objectSources_.emplace(object, source);
  if (!fresh && it->second != source) {
    host_.PrintOutput(u"源文件 " + it->second + u" 和 " + source + u" 生成同一目标文件 " + object + u"\n");
    return 0;
  }
  std::vector<std::u16string> includes;
  // The compiler and its language file are inputs of every object.
  std::u16string tools = ToolsVersion({compiler, language});
  if (!NeedsCompile(compiler, includes, project, source, object, tools) && !rebuild) return -1;
  // Taken before the run: a file saved during its compile compiles again.
  std::u16string sourceTime = FileVersionText(source);
  InputVersions before = VersionsOf(includes);
  int code = tools_.RunCompiler(debugDataPath, compiler, object, source, language, debug_);
  if (code < 0) return 0;
  if (code == 1) project.formCompiled = 1;
  // What this run read, as the compiler listed it (a compiler that lists
  // nothing: what its reader says the source includes).
  std::vector<std::u16string> read;
  if (!ListedInputs(source, object, read)) read = includes;
  UpdateBuildRecord(ReadVersions(read, before), project, source, sourceTime, object, tools);
  return 1;
}

int BuildDriver::CompileResource(CProjectInfo& project, const std::u16string& script, bool rebuild) {
  if (script.empty()) return 0;
  std::u16string tool = host_.ProgramFolder() + u"\\Dlgsmith\\Dlgsmith.exe";
  std::u16string intermediate = project.GetIntermediateDir(debug_);
  port::CreateFolderPath(intermediate);
  std::u16string output = ResourceOutputPath(project, script);
  std::vector<std::u16string> includes;
  // A file the script names that is gone makes the script compile again:
  // the resource compiler decides whether it needs it, and says so.
  std::u16string tools = ToolsVersion({tool});
  bool needed = NeedsCompile(tool, includes, project, script, output, tools);
  if (!needed && !rebuild) return -1;
  std::u16string scriptTime = FileVersionText(script);
  InputVersions before = VersionsOf(includes);
  if (!tools_.RunResourceCompiler(tool, script, output)) return 0;
  // What this run read, as the compiler listed it.
  std::vector<std::u16string> read;
  ScanResourceInputs(script, output, read);
  UpdateBuildRecord(ReadVersions(read, before), project, script, scriptTime, output, tools);
  return 1;
}

std::u16string BuildDriver::ResourceOutputPath(CProjectInfo& project, const std::u16string& script) const {
  return WithBackslash(project.GetIntermediateDir(debug_)) + StripExtension(FileNamePart(script)) + u".res";
}

bool BuildDriver::NeedsCompile(const std::u16string& tool, std::vector<std::u16string>& includes,
                               CProjectInfo& project, const std::u16string& input, const std::u16string& output,
                               const std::u16string& tools) {
  // The inputs are always taken, so that a source compiled for another
  // reason has their versions before its run. A source's are what its
  // compiler listed beside the object at its last run: nothing is read but
  // that list and the files' times. Only without a list (a compiler that
  // writes none) is the source read by its compiler's reader.
  bool scanned = LowerExtension(input) == u"rc" ? ScanResourceInputs(input, output, includes)
                                                 : ListedInputs(input, output, includes) ||
                                                       ScanIncludes(input, tool, includes);
  if (!PathExists(output, false)) return true;
  const CBuildRecord& record = *project.buildRecord;
  int entry = record.FindEntry(input);
  if (entry < 0) return true;
  if (FileVersionText(input) != record.SourceTime(entry)) return true;
  if (!scanned) return true;
  // The output's version with the tools that made it and the versions of
  // what its own compile read: an output of other tools (another release,
  // path or language file), one whose inputs changed since (even to a
  // version another output was compiled from, as a header put back after a
  // failed build), or one recorded without them (an earlier release's
  // record), is stale.
  return OutputVersion(output, tools + u" " + ToolStateText(includes)) != record.ObjectTime(entry);
}

BuildDriver::InputVersions BuildDriver::VersionsOf(const std::vector<std::u16string>& files) {
  InputVersions versions;
  for (const std::u16string& f : files) versions.emplace(f, FileVersionText(f));
  return versions;
}

std::vector<std::pair<std::u16string, std::u16string>> BuildDriver::ReadVersions(
    const std::vector<std::u16string>& read, const InputVersions& before) {
  // A file's version before the run where it was known then: one saved
  // during the compile is seen as changed next time.
  std::vector<std::pair<std::u16string, std::u16string>> versions;
  versions.reserve(read.size());
  for (const std::u16string& f : read) {
    auto it = before.find(f);
    versions.emplace_back(f, it != before.end() ? it->second : FileVersionText(f));
  }
  return versions;
}

bool BuildDriver::ScanResourceInputs(const std::u16string& file, const std::u16string& output,
                                     std::vector<std::u16string>& includes) {
  // The files the resource compiler read at its last run, as it listed
  // them beside the output: none of it is read again here. Without a list
  // the script compiles again.
  return ListedInputs(file, output, includes);
}

bool BuildDriver::ScanIncludes(const std::u16string& file, const std::u16string& tool,
                               std::vector<std::u16string>& includes) {
  // Asked of the source's compiler's own reader, in the vocabulary of the
  // language file it reads. A missing include stays an input: recorded as
  // gone, it tells the source changed when it comes back.
  std::u16string ext = LowerExtension(FileNamePart(file));
  bool assembler = ext == u"zam" || ext == u"zah";
  std::u16string language = assembler ? options_.zasmLanguageFile : options_.zmlLanguageFile;
  if (!language.empty()) language = FromProgramFolder(language);
  return SourceIncludeReader::For(language, assembler).ReadIncludes(file, tool, includes);
}

bool BuildDriver::IsRecordedFileChanged(const CBuildRecord& record, const std::u16string& path) {
  int entry = record.FindEntry(path);
  return entry < 0 || FileVersionText(path) != record.SourceTime(entry);
}

std::u16string BuildDriver::OutputVersion(const std::u16string& output, const std::u16string& tools) {
  std::u16string version = FileVersionText(output);
  return version.empty() ? version : version + u" " + tools;
}

std::u16string BuildDriver::ToolsVersion(const std::vector<std::u16string>& files) {
  // Asked once per file and command: every source of a build is judged
  // against the same tools.
  std::u16string key;
  for (const std::u16string& f : files) key += f + u"|";
  auto [it, fresh] = toolVersions_.emplace(key, std::u16string());
  if (fresh) it->second = ToolStateText(files);
  return it->second;
}

void BuildDriver::UpdateBuildRecord(const std::vector<std::pair<std::u16string, std::u16string>>& read,
                                    CProjectInfo& project, const std::u16string& input,
                                    const std::u16string& inputTime, const std::u16string& output,
                                    const std::u16string& tools) {
  // Recorded when the compile ends, with what this compile read at the
  // versions it read: a build that fails later keeps what it compiled.
  CBuildRecord& record = *project.buildRecord;
  std::u16string outputTime = OutputVersion(output, tools + u" " + FilesStateText(read));
  int entry = record.FindEntry(input);
  if (entry >= 0) record.SetTimes(entry, inputTime, outputTime);
  else record.Append(input, inputTime, outputTime);
  // And each file read, with its version (empty for one looked for and
  // not there): the debug data's check sees an included file that is gone.
  for (const auto& [path, version] : read) {
    int i = record.FindEntry(path);
    if (i >= 0 && !record.ObjectTime(i).empty()) continue;  // another compile's input
    if (i >= 0 && record.SourceTime(i) == version) continue;
    if (i >= 0) record.SetTimes(i, version, u"");
    else record.Append(path, version, u"");
  }
}

// --- Linking ---------------------------------------------------------------------------

void BuildDriver::LinkProject(CProjectInfo& project, bool forced, bool run) {
  if (options_.linkerPath.empty()) {
    host_.PrintOutput(u"未指定链接器路径\n");
    succeeded_ = false;
    return;
  }
  ModeRecordScope modeRecord(project, debug_);
  if (!CheckSettings(project)) return;
  std::u16string intermediate = project.GetIntermediateDir(debug_);
  std::u16string target = project.GetTargetPath(debug_);
  CBuildRecord& record = *project.buildRecord;
  // What the link takes is read from the project as it is on disk (the
  // objects of its sources, its .def files, whether it holds a form), not
  // from what was compiled since the IDE started.
  ProjectSources current = FindProjectSources(project);
  int entry = record.FindEntry(target);
  std::u16string linked = LinkedVersion(project, current, intermediate, target);
  bool needed = forced || entry < 0 || record.SourceTime(entry).empty() ||
                record.SourceTime(entry) != FileVersionText(target) + u" " + linked;
  if (needed) {
    std::u16string targetFolder = GetDirectoryPart(target);
    if (!MakeFolder(targetFolder)) return;
    std::u16string linker = FromProgramFolder(options_.linkerPath);
    std::u16string subsystem = project.subsystem != 0 ? u" /SUBSYSTEM:WINDOWS" : u" /SUBSYSTEM:CONSOLE";
    std::u16string defFiles;
    for (const std::u16string& def : current.defFiles) defFiles += def + u"\n";
    project.defFiles = defFiles;
    // Only what the project's sources make: objects of renamed or removed
    // sources may still lie in the folder.
    bool ok = tools_.RunLinker(subsystem, linker, intermediate, target, project.programType == 1, defFiles,
                               &current.outputs);
    // The program's version with what it was linked from: a change of
    // either links it again.
    std::u16string time = ok ? FileVersionText(target) + u" " + linked : std::u16string();
    if (entry >= 0) record.SetTimes(entry, time, record.ObjectTime(entry));
    else record.Append(target, time, u"");
    buildRecordChanged_ = true;
    if (!ok) {
      succeeded_ = false;
      return;
    }
    if (project.formCompiled || HoldsForm(current)) CopyFormLibrary(targetFolder);
  }
  if (run && project.programType == 0) {
    std::u16string folder = GetDirectoryPart(target);
    tools_.currentFolder = folder;
    tools_.LaunchProgram(target, folder);
  }
}

std::u16string BuildDriver::LinkedVersion(CProjectInfo& project, const ProjectSources& current,
                                         const std::u16string& intermediate, const std::u16string& target) {
  // What the link line names and reads: the same lists RunLinker is given.
  LinkState state;
  state.programType = project.programType;
  state.subsystem = project.subsystem != 0 ? 1 : 0;
  state.linker = FromProgramFolder(options_.linkerPath);
  state.target = target;
  for (const std::u16string& name : current.outputs.objects) state.objects.push_back(WithBackslash(intermediate) + name);
  for (const std::u16string& name : current.outputs.resources)
    state.resources.push_back(WithBackslash(intermediate) + name);
  // The .def files count for every kind: a change of kind brings them in.
  state.defFiles = current.defFiles;
  return LinkStateText(state);
}

bool BuildDriver::HoldsForm(const ProjectSources& current) {
  // A form block starts a line with its keyword, as the include lines do.
  static const std::u16string kForm = u"界面描述";
  for (const std::u16string& source : current.sources) {
    if (LowerExtension(source) != u"zmp") continue;
    ConfigLineReader reader;
    if (!reader.Open(source)) continue;
    std::u16string line;
    while (reader.ReadConfigLine(line))
      if (StartsWith(line, kForm) && (line.size() == kForm.size() || line[kForm.size()] == u' ' ||
                                      line[kForm.size()] == u'\t'))
        return true;
  }
  return false;
}

void BuildDriver::CopyFormLibrary(const std::u16string& targetFolder) {
  port::CopyOneFile(host_.ProgramFolder() + u"\\zml\\ZFL.dll", WithBackslash(targetFolder) + u"ZFL.dll", false);
}
