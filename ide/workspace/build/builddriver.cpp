#include "ide/workspace/build/builddriver.h"

#include "ide/workspace/build/buildhost.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"

namespace {

// The name of a file without its folder.
std::u16string FileNamePart(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string WithBackslash(const std::u16string& folder) {
  return (!folder.empty() && folder.back() == u'\\') ? folder : folder + u"\\";
}

std::u16string LowerAscii(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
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

}  // namespace

BuildDriver::BuildDriver(BuildHost& host, CSystemOptions& options)
    : host_(host), options_(options), tools_(host) {}

std::u16string BuildDriver::FromProgramFolder(const std::u16string& path) {
  std::u16string resolved = path;
  if (!resolved.empty() && resolved[0] == u'.') ResolveFromDirectory(host_.ProgramFolder(), resolved);
  return resolved;
}

// --- Commands -----------------------------------------------------------------------

void BuildDriver::End() { host_.PrintOutput(u"\n---------完成---------\n"); }

void BuildDriver::SaveIfChanged(CProjectInfo& project) {
  if (!buildRecordChanged_) return;
  // The build record lives in the project file: a save that fails is told
  // where the build speaks.
  std::u16string why = SaveProjectFileReport(project, project.projectFilePath);
  if (!why.empty()) host_.PrintOutput(why + u"\n");
}

void BuildDriver::BuildSteps(CProjectInfo& project, bool debug, bool run) {
  int r = CompileProject(project, false, debug);
  if (r > 0) LinkProject(project, true, run);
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
  if (!project.buildRecord) project.buildRecord = std::make_unique<CBuildRecord>();
  std::u16string codeDir = project.GetCodeDir();
  if (codeDir.empty()) {
    host_.PrintOutput(u"未设置工程代码目录\n");
    return 0;
  }
  // The sources are compiled as the editor shows them, or not at all.
  if (!host_.SaveDocumentsUnder(GetDirectoryPart(project.projectFilePath))) {
    host_.PrintOutput(u"工程 " + project.name + u" 中有修改过的文件没有保存，编译停止\n");
    succeeded_ = false;
    return -1;
  }
  std::u16string target = project.GetTargetPath(debug_);
  std::u16string debugData = StripExtension(target) + u".zdb";
  ProjectSources current = FindProjectSources(project);
  // The debug data must describe the sources compiled: without the file, or
  // with a recorded source that is gone (renamed, moved, removed), every
  // source compiles again into a new one.
  if (debug_ && !rebuild && !current.sources.empty()) {
    bool compiledBefore = false;
    for (size_t i = 0; i < project.buildRecord->Count(); ++i)
      compiledBefore = compiledBefore || !project.buildRecord->ObjectTime(i).empty();
    bool stale = compiledBefore && !PathExists(debugData, false);
    for (size_t i : StaleRecordEntries(project, current)) {
      std::u16string ext = LowerExtension(FileNamePart(project.buildRecord->FileName(i)));
      stale = stale || ext == u"zmp" || ext == u"zam";
    }
    if (stale) {
      host_.PrintOutput(u"调试数据 " + debugData + u" 与源文件不符，重新编译全部源文件\n");
      rebuild = true;
    }
  }
  if (rebuild && debug_ && host_.RemoveFile(debugData) == port::FsResult::AccessDenied) {
    host_.PrintOutput(debugData + u" 文件拒绝写入\n");
    succeeded_ = false;
    return -1;
  }
  if (rebuild) RemoveStaleOutputs(project, current);
  host_.PrintOutput(u"正在编译工程 " + project.name + u"...\n");
  int count = 0;
  project.defFiles.clear();
  project.formCompiled = 0;
  std::u16string resourceDir = project.GetResourceDir();
  if (!CompileFolder(codeDir, project, count, rebuild, debugData) ||
      (!resourceDir.empty() && !CompileResourceFolder(resourceDir, project, count, rebuild))) {
    succeeded_ = false;
    return -1;
  }
  return count;
}

namespace {

// Walks a folder as the compile does: sub-folders first met first, links
// and junctions skipped; calls visit with each file's path and name.
template <typename Visit>
void WalkSources(const std::u16string& folder, Visit&& visit) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const port::FolderEntry& e : entries) {
    std::u16string path = WithBackslash(folder) + e.name;
    if (e.facts.isFolder) {
      if (!e.facts.isReparsePoint) WalkSources(path, visit);
      continue;
    }
    visit(path, e.name);
  }
}

void AddOnce(std::vector<std::u16string>& list, const std::u16string& name) {
  for (const std::u16string& n : list)
    if (n == name) return;
  list.push_back(name);
}

}  // namespace

BuildDriver::ProjectSources BuildDriver::FindProjectSources(CProjectInfo& project) {
  ProjectSources s;
  std::u16string codeDir = project.GetCodeDir();
  if (!codeDir.empty())
    WalkSources(codeDir, [&](const std::u16string& path, const std::u16string& name) {
      std::u16string ext = LowerExtension(name);
      if (ext != u"zmp" && ext != u"zam") return;
      s.sources.push_back(path);
      AddOnce(s.outputs.objects, StripExtension(name) + u".obj");
    });
  std::u16string resourceDir = project.GetResourceDir();
  if (!resourceDir.empty())
    WalkSources(resourceDir, [&](const std::u16string& path, const std::u16string& name) {
      if (LowerExtension(name) != u"rc") return;
      s.scripts.push_back(path);
      AddOnce(s.outputs.resources, StripExtension(name) + u".res");
    });
  return s;
}

std::vector<size_t> BuildDriver::StaleRecordEntries(CProjectInfo& project, const ProjectSources& current) {
  std::vector<size_t> stale;
  if (!project.buildRecord) return stale;
  const CBuildRecord& record = *project.buildRecord;
  for (size_t i = 0; i < record.Count(); ++i) {
    // Compiled inputs are the entries with an output time.
    if (record.ObjectTime(i).empty()) continue;
    const std::u16string& name = record.FileName(i);
    bool known = false;
    for (const auto* list : {&current.sources, &current.scripts})
      for (const std::u16string& p : *list) known = known || p == name;
    if (!known) stale.push_back(i);
  }
  return stale;
}

void BuildDriver::RemoveStaleOutputs(CProjectInfo& project, const ProjectSources& current) {
  std::vector<size_t> stale = StaleRecordEntries(project, current);
  if (stale.empty()) return;
  CBuildRecord& record = *project.buildRecord;
  bool staleSource = false;
  for (size_t k = stale.size(); k-- > 0;) {
    size_t i = stale[k];
    std::u16string name = FileNamePart(record.FileName(i));
    bool script = LowerExtension(name) == u"rc";
    staleSource = staleSource || !script;
    std::u16string output = StripExtension(name) + (script ? u".res" : u".obj");
    bool stillMade = false;
    for (const std::u16string& o : script ? current.outputs.resources : current.outputs.objects)
      stillMade = stillMade || LowerAscii(o) == LowerAscii(output);
    if (!stillMade)
      for (bool debug : {true, false}) {
        std::u16string folder = project.GetIntermediateDir(debug);
        if (!folder.empty()) host_.RemoveFile(WithBackslash(folder) + output);
      }
    record.Remove(i);
  }
  // The debug data still describes a source whose entry is gone now: a
  // release rebuild removes it, so that the next debug compile makes it anew.
  if (staleSource && !debug_) host_.RemoveFile(StripExtension(project.GetTargetPath(true)) + u".zdb");
  buildRecordChanged_ = true;
}

bool BuildDriver::CompileFolder(const std::u16string& folder, CProjectInfo& project, int& count, bool rebuild,
                                const std::u16string& debugDataPath) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  for (const port::FolderEntry& e : entries) {
    std::u16string path = WithBackslash(folder) + e.name;
    if (e.facts.isFolder) {
      // A junction or link could lead back up the tree.
      if (e.facts.isReparsePoint) continue;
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
      if (e.facts.isReparsePoint) continue;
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
  if (language.empty()) return 0;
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
  if (!NeedsCompile(compiler, includes, project, source, object) && !rebuild) return -1;
  // Taken before the run: a file saved during its compile compiles again.
  std::u16string sourceTime = FileTimeText(source);
  int code = tools_.RunCompiler(debugDataPath, compiler, object, source, language, debug_);
  if (code < 0) return 0;
  if (code == 1) project.formCompiled = 1;
  UpdateBuildRecord(includes, project, source, sourceTime, object);
  return 1;
}

int BuildDriver::CompileResource(CProjectInfo& project, const std::u16string& script, bool rebuild) {
  if (script.empty()) return 0;
  std::u16string tool = host_.ProgramFolder() + u"\\Dlgsmith\\Dlgsmith.exe";
  std::u16string intermediate = project.GetIntermediateDir(debug_);
  port::CreateFolderPath(intermediate);
  std::u16string output = WithBackslash(intermediate) + StripExtension(FileNamePart(script)) + u".res";
  std::vector<std::u16string> includes;
  if (!NeedsCompile(tool, includes, project, script, output) && !rebuild) return -1;
  std::u16string scriptTime = FileTimeText(script);
  if (!tools_.RunResourceCompiler(tool, script, output)) return 0;
  UpdateBuildRecord(includes, project, script, scriptTime, output);
  return 1;
}

bool BuildDriver::NeedsCompile(const std::u16string& tool, std::vector<std::u16string>& includes,
                               CProjectInfo& project, const std::u16string& input, const std::u16string& output) {
  if (!PathExists(output, false)) return true;
  const CBuildRecord& record = *project.buildRecord;
  int entry = record.FindEntry(input);
  if (entry < 0) return true;
  if (FileTimeText(input) != record.SourceTime(entry)) return true;
  if (FileTimeText(output) != record.ObjectTime(entry)) return true;
  if (!ScanIncludes(input, tool, includes)) return true;
  for (const std::u16string& include : includes)
    if (IsRecordedFileChanged(record, include)) return true;
  return false;
}

bool BuildDriver::ScanIncludes(const std::u16string& file, const std::u16string& tool,
                               std::vector<std::u16string>& includes) {
  ConfigLineReader reader;
  if (!reader.Open(file)) return false;
  static const std::u16string kInclude = u".包含文";
  std::u16string line;
  while (reader.ReadConfigLine(line)) {
    if (!StartsWith(line, kInclude)) continue;
    size_t open = line.find(u'<');
    size_t close = open == std::u16string::npos ? open : line.find(u'>', open + 1);
    if (close == std::u16string::npos) return true;
    std::u16string name = line.substr(open + 1, close - open - 1);
    size_t b = name.find_first_not_of(u" \t");
    size_t e = name.find_last_not_of(u" \t");
    name = b == std::u16string::npos ? std::u16string() : name.substr(b, e - b + 1);
    if (name.empty()) return true;
    std::u16string folder;
    if (name[0] == u'*') {
      name.erase(0, 1);
      folder = GetDirectoryPart(tool) + u"include\\";
    } else {
      // Names resolve against the including file's folder, as the compilers
      // resolve them.
      folder = GetDirectoryPart(file);
    }
    if (!ResolveFromDirectory(folder, name)) return true;
    bool known = false;
    for (const std::u16string& i : includes) known = known || i == name;
    if (known) continue;
    includes.push_back(name);
    if (!ScanIncludes(name, tool, includes)) return false;
  }
  return true;
}

bool BuildDriver::IsRecordedFileChanged(const CBuildRecord& record, const std::u16string& path) {
  int entry = record.FindEntry(path);
  return entry < 0 || FileTimeText(path) != record.SourceTime(entry);
}

void BuildDriver::UpdateBuildRecord(const std::vector<std::u16string>& includes, CProjectInfo& project,
                                    const std::u16string& input, const std::u16string& inputTime,
                                    const std::u16string& output) {
  CBuildRecord& record = *project.buildRecord;
  std::u16string outputTime = FileTimeText(output);
  int entry = record.FindEntry(input);
  if (entry >= 0) record.SetTimes(entry, inputTime, outputTime);
  else record.Append(input, inputTime, outputTime);
  for (const std::u16string& include : includes) {
    std::u16string time = FileTimeText(include);  // empty for a missing include
    int i = record.FindEntry(include);
    if (i >= 0) record.SetTimes(i, time, record.ObjectTime(i));
    else record.Append(include, time, u"");
  }
}

// --- Linking ---------------------------------------------------------------------------

void BuildDriver::LinkProject(CProjectInfo& project, bool forced, bool run) {
  if (options_.linkerPath.empty()) {
    host_.PrintOutput(u"未指定链接器路径\n");
    succeeded_ = false;
    return;
  }
  if (!project.buildRecord) project.buildRecord = std::make_unique<CBuildRecord>();
  std::u16string intermediate = project.GetIntermediateDir(debug_);
  std::u16string target = project.GetTargetPath(debug_);
  if (intermediate.empty() || target.empty()) return;
  CBuildRecord& record = *project.buildRecord;
  int entry = record.FindEntry(target);
  bool needed = forced || entry < 0 || record.SourceTime(entry).empty() ||
                record.SourceTime(entry) != FileTimeText(target);
  if (needed) {
    std::u16string targetFolder = GetDirectoryPart(target);
    port::CreateFolderPath(targetFolder);
    std::u16string linker = FromProgramFolder(options_.linkerPath);
    std::u16string subsystem = project.subsystem != 0 ? u" /SUBSYSTEM:WINDOWS" : u" /SUBSYSTEM:CONSOLE";
    // Only what the project's sources make: objects of renamed or removed
    // sources may still lie in the folder.
    LinkInputs inputs = FindProjectSources(project).outputs;
    bool ok = tools_.RunLinker(subsystem, linker, intermediate, target, project.programType == 1, project.defFiles,
                               &inputs);
    std::u16string time = ok ? FileTimeText(target) : std::u16string();
    if (entry >= 0) record.SetTimes(entry, time, record.ObjectTime(entry));
    else record.Append(target, time, u"");
    buildRecordChanged_ = true;
    if (!ok) {
      succeeded_ = false;
      return;
    }
    if (project.formCompiled) CopyFormLibrary(targetFolder);
  }
  if (run && project.programType == 0) {
    std::u16string folder = GetDirectoryPart(target);
    tools_.currentFolder = folder;
    tools_.LaunchProgram(target, folder);
  }
}

void BuildDriver::CopyFormLibrary(const std::u16string& targetFolder) {
  port::CopyOneFile(host_.ProgramFolder() + u"\\zml\\ZFL.dll", WithBackslash(targetFolder) + u"ZFL.dll", false);
}
