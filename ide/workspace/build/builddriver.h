// The build driver: compiles a project's changed sources and resource
// scripts, links it, and keeps its build record. Everything reaches the
// outside through a BuildHost; the build mode is a parameter of each
// command.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/workspace/build/includescan.h"
#include "ide/workspace/build/toolcommands.h"

class BuildHost;
class CBuildRecord;
struct CProjectInfo;
struct CSystemOptions;

// Build command ids of the frame.
enum BuildCommand {
  kCmdCompile = 32780,
  kCmdBuildAll = 32781,
  kCmdLink = 32782,
  kCmdBuild = 32783,
  kCmdCompileAndRun = 32784,
  kCmdRebuild = 33126
};

class BuildDriver {
 public:
  BuildDriver(BuildHost& host, CSystemOptions& options);

  // The six commands. A null project prints only the end line. The project
  // file is saved afterwards when the build record changed (not by OnLink).
  void OnCompile(CProjectInfo* project, bool debug);
  void OnLink(CProjectInfo* project, bool debug);
  void OnBuild(CProjectInfo* project, bool debug);
  void OnRebuild(CProjectInfo* project, bool debug);
  void OnBuildAll(const std::vector<CProjectInfo*>& projects, bool debug);
  void OnCompileAndRun(CProjectInfo* project, bool debug);
  // Whether a build command is enabled: the five build commands need a
  // solution with projects, rebuild always is; none while a build runs
  // (the frame also keeps solution-changing and debug commands off then).
  bool IsCommandEnabled(int command, bool solutionHasProjects) const;
  bool IsBuilding() const { return building_; }

  // The steps, for the frame and for tests.
  int CompileProject(CProjectInfo& project, bool rebuild, bool debug);
  bool CompileFolder(const std::u16string& folder, CProjectInfo& project, int& count, bool rebuild,
                     const std::u16string& debugDataPath);
  bool CompileResourceFolder(const std::u16string& folder, CProjectInfo& project, int& count, bool rebuild);
  int CompileSource(CProjectInfo& project, const std::u16string& source, int kind, bool rebuild,
                    const std::u16string& debugDataPath);
  int CompileResource(CProjectInfo& project, const std::u16string& script, bool rebuild);
  // tools: ToolsVersion of the tools that compile the input.
  bool NeedsCompile(const std::u16string& tool, std::vector<std::u16string>& includes, CProjectInfo& project,
                    const std::u16string& input, const std::u16string& output, const std::u16string& tools);
  // What identifies the tools of a compile (ToolStateText of their paths
  // and versions), once per command.
  std::u16string ToolsVersion(const std::vector<std::u16string>& files);
  // An output's entry in the record: its version and the tools that made it
  // (empty when the output is missing).
  static std::u16string OutputVersion(const std::u16string& output, const std::u16string& tools);
  bool ScanIncludes(const std::u16string& file, const std::u16string& tool, std::vector<std::u16string>& includes);
  // The inputs of a resource script: the files the resource compiler read
  // to make output at its last run, as it listed them. false when it left
  // no list.
  bool ScanResourceInputs(const std::u16string& file, const std::u16string& output,
                          std::vector<std::u16string>& includes);
  // The compiled resources of a script: in the intermediate folder of the
  // build mode, the script's name with ".res".
  std::u16string ResourceOutputPath(CProjectInfo& project, const std::u16string& script) const;
  static bool IsRecordedFileChanged(const CBuildRecord& record, const std::u16string& path);
  // Records a compiled input and its output, with the tools and with what
  // the compile read (path and version), and the entries of the files read.
  void UpdateBuildRecord(const std::vector<std::pair<std::u16string, std::u16string>>& read,
                         CProjectInfo& project, const std::u16string& input, const std::u16string& inputTime,
                         const std::u16string& output, const std::u16string& tools);
  void LinkProject(CProjectInfo& project, bool forced, bool run);
  // The project's sources (.zmp, .zam) and resource scripts, in the order
  // a compile walks them, and the file names of what they make in the
  // intermediate folder.
  struct ProjectSources {
    std::vector<std::u16string> sources, scripts, defFiles;
    LinkInputs outputs;
  };
  ProjectSources FindProjectSources(CProjectInfo& project);
  // The recorded sources that are no longer among the project's (renamed,
  // moved or removed), as indexes of the build record.
  std::vector<size_t> StaleRecordEntries(CProjectInfo& project, const ProjectSources& current);
  // The entries of included files (.zmh, .zah, .zmp, .zam) that existed when
  // recorded and are gone now, in record order.
  static std::vector<size_t> VanishedIncludes(const CBuildRecord& record);
  // Records the debug data a debug compile wrote into, with its time now,
  // and drops the entries of any other debug data.
  void RecordDebugData(CBuildRecord& record, const std::u16string& debugData);
  // Removes the objects of the stale entries that no current source makes
  // (in both build modes' intermediate folders), and the entries.
  void RemoveStaleOutputs(CProjectInfo& project, const ProjectSources& current);
  void CopyFormLibrary(const std::u16string& targetFolder);

  // The projects of the solution, so that a build refuses settings one
  // shares with another (see SolutionSharingRefusal).
  void SetSolutionProjects(std::vector<const CProjectInfo*> projects) { solutionProjects_ = std::move(projects); }

  bool buildRecordChanged() const { return buildRecordChanged_; }
  // False when the last command's compile or link failed.
  bool lastCommandSucceeded() const { return succeeded_; }
  ToolCommands& tools() { return tools_; }

 private:
  // r > 0 forced link, r == 0 unforced, r < 0 none (OnBuild's rule).
  void BuildSteps(CProjectInfo& project, bool debug, bool run);
  void SaveIfChanged(CProjectInfo& project);
  void End();
  // Prints why and marks the command failed; answers false.
  bool Fail(const std::u16string& why);
  // The project's settings for the current mode can be built (else told).
  bool CheckSettings(CProjectInfo& project);
  // Saves the open, modified documents the sources and scripts read
  // (headers and named files anywhere); false when one could not be saved.
  bool SaveDocumentsTheBuildReads(CProjectInfo& project);
  // Every source and script can be compiled on its own output (else told).
  bool CheckSources(CProjectInfo& project, const ProjectSources& current);
  bool MakeFolder(const std::u16string& folder);
  // What the program is linked from (LinkStateText): the settings the link
  // reads and the version of each file it takes.
  std::u16string LinkedVersion(CProjectInfo& project, const ProjectSources& current,
                               const std::u16string& intermediate, const std::u16string& target);
  // True when a source holds a form block: the program needs ZFL.dll.
  bool HoldsForm(const ProjectSources& current);
  std::u16string FromProgramFolder(const std::u16string& path);
  // The versions of files (FileVersionText), by path.
  using InputVersions = std::map<std::u16string, std::u16string>;
  static InputVersions VersionsOf(const std::vector<std::u16string>& files);
  // What a compile read, each file with its version before the run where
  // that is known.
  static std::vector<std::pair<std::u16string, std::u16string>> ReadVersions(
      const std::vector<std::u16string>& read, const InputVersions& before);

  BuildHost& host_;
  CSystemOptions& options_;
  ToolCommands tools_;
  bool debug_ = true;
  bool buildRecordChanged_ = false;
  bool building_ = false;
  bool succeeded_ = true;
  // Object file -> the source that makes it, for one project compile.
  std::map<std::u16string, std::u16string> objectSources_;
  // The last project compile found recorded sources or scripts gone.
  bool inputsRemoved_ = false;
  // ToolsVersion's answers for the current command.
  std::map<std::u16string, std::u16string> toolVersions_;
  std::vector<const CProjectInfo*> solutionProjects_;
};
