// zt_ws: the workspace models used the way the solution explorer uses them,
// from the command line. Paths are given and printed as UTF-8.
//
//   zt_ws new-solution FOLDER NAME         makes FOLDER/NAME/NAME.zsl
//   zt_ws new-project SOLUTION NAME KIND   makes a project beside the solution
//                                          (KIND 101 Windows, 102 console,
//                                          103 DLL, 104 library) and adds it
//   zt_ws show SOLUTION                    prints the solution and its projects
//   zt_ws options FILE                     loads the options (defaults when the
//                                          file is missing), saves them, prints them
//   zt_ws build SOLUTION [PROJECT] [--rebuild | --compile | --link] [--release] [--program DIR]
//                                          builds a project (default: the start-up
//                                          project) and prints the build output
//                                          (生成; --rebuild 重新生成, --compile 编译 (F7),
//                                          --link 链接程序);
//                                          the options are DIR\config\option.xml,
//                                          DIR (default: zt_ws's folder) being the
//                                          IDE's program folder
//
// Exit code 0 on success, 1 on failure, 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ide/workspace/build/builddriver.h"
#include "ide/workspace/build/processhost.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
// For text kept as system-code-page bytes, such as the solution's name; it goes through UTF-16
// because the output is UTF-8.
std::string AnsiU8(const char* s) { return port::ToUtf8(ToWideString(s)); }

// Answers the exit code 1, so a command can report and leave in one statement: return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "zt_ws: %s\n", message.c_str());
  return 1;
}

// A command-line argument, in the platform's own encoding (the locale's
// character set here, the ANSI code page on Windows).
std::u16string Arg(const char* arg) { return port::FromPlatformText(arg); }

// A command-line path as a full path in the tools' '\' form.
std::u16string ArgPath(const char* arg) { return port::FullPath(Arg(arg)); }

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return (!folder.empty() && folder.back() == u'\\') ? folder + name : folder + u"\\" + name;
}

// Checks the name before touching the disk, so a name the solution file cannot hold leaves no
// folder behind. The name is used twice, for the subfolder and for the .zsl file in it.
int NewSolution(const char* folderArg, const char* nameArg) {
  std::u16string name = Arg(nameArg);
  CSolutionFileData data;
  if (!data.SetName(name)) return Fail("the solution file cannot hold the name " + U8(name));
  std::u16string folder = Join(ArgPath(folderArg), name);
  if (!port::CreateFolderPath(folder)) return Fail("cannot create the folder " + U8(folder));
  std::u16string path = Join(folder, name + u".zsl");
  // Must come before CreateSolutionFile, so that a second run with the same name stops here and
  // leaves the existing solution alone.
  if (port::FileExists(path)) return Fail(U8(path) + " exists already");
  std::string ansi = ToAnsiString(path);
  if (!CreateSolutionFile(ansi.c_str())) return Fail("cannot create " + U8(path));
  if (!WriteSolutionFile(ansi.c_str(), data)) return Fail("cannot write " + U8(path));
  std::printf("%s\n", port::NativePath(path).c_str());
  return 0;
}

// Reads the solution first and writes it last. An unreadable solution therefore stops the command
// before anything is created, and any failure on the way leaves the solution file as it was.
int NewProject(const char* solutionArg, const char* nameArg, const char* kindArg) {
  std::u16string solutionPath = ArgPath(solutionArg);
  std::u16string name = Arg(nameArg);
  int kind = std::atoi(kindArg);
  // atoi answers 0 for text that is not a number, so a word given as KIND is refused here as well.
  if (kind < kProjectWindowsApp || kind > kProjectStaticLib) return Fail("the kind must be 101 to 104");
  std::string solutionAnsi = ToAnsiString(solutionPath);
  CSolutionFileData solution;
  if (!ReadSolutionFile(solutionAnsi.c_str(), solution)) return Fail("cannot read " + U8(solutionPath));

  // The project's folder and standard subfolders, as the new-item dialog makes them.
  std::u16string folder = Join(GetDirectoryPart(solutionPath), name);
  if (!port::CreateFolderPath(folder)) return Fail("cannot create the folder " + U8(folder));
  // The build tests put sources in the first folder and resource scripts in the second, and find
  // the built program below the last.
  for (const char16_t* sub : {u"代码", u"资源", u"包含", u"输出"}) port::CreateFolder(Join(folder, sub));
  std::u16string projectPath = Join(folder, name + u".zpr");
  // Keeps an existing project file, and also keeps the solution from gaining a second entry when
  // the same name is given again.
  if (port::FileExists(projectPath)) return Fail(U8(projectPath) + " exists already");
  if (!CreateProjectFile(ToAnsiString(projectPath).c_str())) return Fail("cannot create " + U8(projectPath));
  CProjectInfo info;
  info.SetDefaults(projectPath, name, kind);
  ProjectSaveProblem problem;
  std::string field;
  if (!SaveProjectFile(info, projectPath, &problem, &field)) {
    // Only a path that is too long names a field; every other problem gets the general message
    // below.
    if (problem == ProjectSaveProblem::PathTooLong)
      return Fail("the path of " + AnsiU8(field.c_str()) + " is longer than a project file can hold");
    return Fail("cannot write " + U8(projectPath));
  }

  // MakeRelativePath changes its second argument in place, so it works on a copy; projectPath is
  // still printed at the end. The stored path is relative to the solution file, and Show and Build
  // turn it back with MakeAbsolutePath.
  std::u16string relative = projectPath;
  MakeRelativePath(solutionPath, relative);
  CSolutionProjectEntry entry;
  if (!entry.SetPath(relative)) return Fail("the project path " + U8(relative) + " is longer than a solution can hold");
  entry.expanded = true;
  solution.AppendProject(entry);
  if (!WriteSolutionFile(solutionAnsi.c_str(), solution)) return Fail("cannot write " + U8(solutionPath));
  std::printf("%s\n", port::NativePath(projectPath).c_str());
  return 0;
}

// Prints one block per solution entry, in stored order. A project that cannot be read is still
// listed, by its path instead of its name, and the command still answers 0.
int Show(const char* solutionArg) {
  std::u16string solutionPath = ArgPath(solutionArg);
  CSolutionFileData solution;
  if (!ReadSolutionFile(ToAnsiString(solutionPath).c_str(), solution))
    return Fail("cannot read " + U8(solutionPath));
  std::printf("solution: %s\n", AnsiU8(solution.name).c_str());
  int index = 0;
  for (const CSolutionProjectEntry& entry : solution.projects) {
    std::u16string path = ToWideString(entry.path);
    MakeAbsolutePath(solutionPath, path);
    // startupIndex counts entries from 0, so index must advance for unreadable projects too.
    const char* startup = index == solution.startupIndex ? " [start-up]" : "";
    CProjectInfo info;
    if (!LoadProjectInfo(path, info)) {
      std::printf("project %d: %s%s (cannot be read)\n", index, U8(path).c_str(), startup);
    } else {
      std::printf("project %d: %s%s\n", index, U8(info.name).c_str(), startup);
      std::printf("  file: %s\n", port::NativePath(path).c_str());
      std::printf("  code folder: %s\n", port::NativePath(info.GetCodeDir()).c_str());
      std::printf("  debug target: %s\n", U8(info.GetTargetPath(true)).c_str());
    }
    ++index;
  }
  return 0;
}

void PrintText(const char* key, const std::u16string& value) { std::printf("%s = %s\n", key, U8(value).c_str()); }
void PrintNumber(const char* key, long long value) { std::printf("%s = %lld\n", key, value); }

// Prints one editor's settings; both editors share it, told apart by the prefix. The caller must
// pass exactly the layout read here: five files in the order of kFiles, colorCount colors, and
// four flags, the three margins followed by autoSave.
void PrintEditor(const char* prefix, const std::u16string* files, const ColorRef* colors, int colorCount,
                 const LogFont& font, const int32_t* flags) {
  static const char* const kFiles[5] = {"syntaxWordFile", "selectListFile", "templateDir", "autoCompleteFile",
                                        "tipFile"};
  std::string p = prefix;
  // The prefix and the name are simply joined: zasm and tipFile print as zasmtipFile.
  for (int i = 0; i < 5; ++i) PrintText((p + kFiles[i]).c_str(), files[i]);
  // Six hex digits, padded with zeros: the value 255 prints as 0x0000FF.
  for (int i = 0; i < colorCount; ++i) std::printf("%sColors[%d] = 0x%06X\n", prefix, i, colors[i]);
  std::printf("%sFont = %d %d %d %d %d %u %u %u %u %u %u %u %u \"%s\"\n", prefix, font.lfHeight, font.lfWidth,
              font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic, font.lfUnderline,
              font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
              font.lfPitchAndFamily, U8(std::u16string(font.lfFaceName)).c_str());
  std::printf("%sMargins = %d %d %d, autoSave = %d\n", prefix, flags[0], flags[1], flags[2], flags[3]);
}

// Saves before printing, so a missing file is created with the defaults. What is printed is the
// options in memory after the save; the file is not read again.
int Options(const char* fileArg) {
  std::u16string path = ArgPath(fileArg);
  CSystemOptions options;
  options.Load(path);
  if (!options.Save(path)) return Fail("cannot save " + U8(path));
  PrintNumber("updateAtStart", options.updateAtStart);
  PrintText("zmlPath", options.zmlPath);
  PrintText("zmlLanguageFile", options.zmlLanguageFile);
  PrintText("zasmPath", options.zasmPath);
  PrintText("zasmLanguageFile", options.zasmLanguageFile);
  PrintText("linkerPath", options.linkerPath);
  // Same order as kFiles in PrintEditor; a swap here would print a value under the wrong key.
  const std::u16string zasmFiles[5] = {options.zasmSyntaxWordFile, options.zasmSelectListFile, options.zasmTemplateDir,
                                       options.zasmAutoCompleteFile, options.zasmTipFile};
  const int32_t zasmFlags[4] = {options.zasmShowLineNumbers, options.zasmShowBookmarks, options.zasmShowFolding,
                                options.zasmAutoSave};
  // The count must not exceed the color array, since PrintEditor cannot check it: 21 here, 10 for
  // the other editor.
  PrintEditor("zasm", zasmFiles, options.zasmColors, 21, options.zasmFont, zasmFlags);
  const std::u16string zmlFiles[5] = {options.zmlSyntaxWordFile, options.zmlSelectListFile, options.zmlTemplateDir,
                                      options.zmlAutoCompleteFile, options.zmlTipFile};
  const int32_t zmlFlags[4] = {options.zmlShowLineNumbers, options.zmlShowBookmarks, options.zmlShowFolding,
                               options.zmlAutoSave};
  PrintEditor("zml", zmlFiles, options.zmlColors, 10, options.zmlFont, zmlFlags);
  PrintText("dzasmPath", options.dzasmPath);
  PrintText("dzasmLanguageFile", options.dzasmLanguageFile);
  return 0;
}

// Works in three stages: read the arguments, split the solution's projects into the one to build
// and the others, then hand both to a BuildDriver that runs one command.
int Build(int argc, char** argv) {
  std::u16string solutionPath, projectName, programFolder = port::ProgramFolder();
  bool rebuild = false, release = false, compile = false, link = false;
  // Starts behind the tool's name and the word build. Options may stand anywhere; of the remaining
  // arguments the first is the solution, the second the project, and a third is an error.
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rebuild") rebuild = true;
    else if (a == "--compile") compile = true;
    else if (a == "--link") link = true;
    else if (a == "--release") release = true;
    else if (a == "--program" && i + 1 < argc) programFolder = ArgPath(argv[++i]);
    else if (solutionPath.empty()) solutionPath = ArgPath(argv[i]);
    else if (projectName.empty()) projectName = Arg(argv[i]);
    else return Fail("unexpected argument " + a);
  }
  if (solutionPath.empty()) return Fail("no solution given");
  CSolutionFileData solution;
  if (!ReadSolutionFile(ToAnsiString(solutionPath).c_str(), solution)) return Fail("cannot read " + U8(solutionPath));
  CProjectInfo project;
  bool found = false;
  int index = 0;
  // The other projects of the solution, for the rules they share.
  std::vector<std::unique_ptr<CProjectInfo>> others;
  // Loads every entry, even after the match, because the driver is also given the rest. An
  // unreadable project is left out of both groups but still counts in index, which keeps the
  // comparison with startupIndex right.
  for (const CSolutionProjectEntry& entry : solution.projects) {
    std::u16string path = ToWideString(entry.path);
    MakeAbsolutePath(solutionPath, path);
    auto info = std::make_unique<CProjectInfo>();
    // The start-up entry is wanted only when no project was named; a named one is matched by its
    // loaded name below.
    bool wanted = projectName.empty() ? index == solution.startupIndex : false;
    bool loaded = LoadProjectInfo(path, *info);
    // With !found the first match wins; a later project of the same name joins the others.
    if (loaded && !found && (wanted || (!projectName.empty() && info->name == projectName))) {
      project = std::move(*info);
      found = true;
    } else if (loaded) {
      others.push_back(std::move(info));
    }
    ++index;
  }
  // Also reached when the start-up entry exists but its project file could not be loaded.
  if (!found) return Fail(projectName.empty() ? "the solution has no start-up project" : "no project " + U8(projectName));

#ifndef _WIN32
  // The tools print in the system code page, as they do on Windows.
  setenv("LC_ALL", "C", 1);
#endif
  CSystemOptions options;
  // Uses the folder given with --program, if any, so a test can bring its own tools and options.
  options.Load(programFolder + u"\\config\\option.xml");
  ProcessBuildHost host(programFolder);
  // Flushes after each piece, so progress shows during the build even when stdout is a pipe, which
  // is otherwise buffered in blocks.
  host.sink = [](const std::u16string& text) {
    std::fputs(U8(text).c_str(), stdout);
    std::fflush(stdout);
  };
  BuildDriver driver(host, options);
  std::vector<const CProjectInfo*> otherProjects;
  // The driver gets plain pointers; others keeps ownership and has to live until the command has
  // finished.
  for (const auto& p : others) otherProjects.push_back(p.get());
  driver.SetSolutionProjects(otherProjects);
  // With several of these options the first in this chain wins: --rebuild, then --compile, then
  // --link. The second argument is true for a debug build, hence !release.
  if (rebuild) driver.OnRebuild(&project, !release);
  else if (compile) driver.OnCompile(&project, !release);
  else if (link) driver.OnLink(&project, !release);
  else driver.OnBuild(&project, !release);
  return driver.lastCommandSucceeded() ? 0 : 1;
}

// Answers 2, which lets a script tell a bad command line from a failed command, which gives 1.
int Usage() {
  std::fprintf(stderr,
               "usage: zt_ws new-solution FOLDER NAME\n"
               "       zt_ws new-project SOLUTION NAME KIND\n"
               "       zt_ws show SOLUTION\n"
               "       zt_ws options FILE\n"
               "       zt_ws build SOLUTION [PROJECT] [--rebuild | --compile | --link] [--release] [--program DIR]\n");
  return 2;
}

}  // namespace

// argc includes the tool's name and the command, so new-solution with its two arguments needs 4. A
// known command with the wrong count falls through to Usage. Only build takes a varying number and
// checks its arguments itself: build --rebuild gets past this test and then fails with 1 for want
// of a solution.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "new-solution" && argc == 4) return NewSolution(argv[2], argv[3]);
  if (command == "new-project" && argc == 5) return NewProject(argv[2], argv[3], argv[4]);
  if (command == "show" && argc == 3) return Show(argv[2]);
  if (command == "options" && argc == 3) return Options(argv[2]);
  if (command == "build" && argc >= 3) return Build(argc, argv);
  return Usage();
}
