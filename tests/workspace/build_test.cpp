// The build driver against a scripted tool runner: which files compile,
// the exact command lines, the build record, and the failure paths that
// the real tools cannot show.
#include "ide/workspace/build/builddriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <unistd.h>

#include "foundation/inputlist.h"
#include "ide/workspace/build/buildhost.h"
#include "ide/workspace/build/buildsettings.h"
#include "ide/workspace/build/includescan.h"
#include "ide/workspace/build/processhost.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Join;

// Runs no program: each command line is recorded and handed to a script
// that may write the output file the real tool would write.
class ScriptedHost : public BuildHost {
 public:
  explicit ScriptedHost(std::u16string program) : program_(std::move(program)) {}
  std::u16string output;
  std::vector<std::u16string> lines;
  std::vector<std::u16string> folders;
  std::set<std::u16string> denied;  // RemoveFile answers AccessDenied
  bool saveFails = false;            // a modified document cannot be saved
  std::vector<std::u16string> saved;  // the folders whose documents were saved
  std::function<int(const std::vector<std::u16string>& args)> script;

  void PrintOutput(const std::u16string& text) override { output += text; }
  void ClearBuildOutput() override { output.clear(); }
  // The lines as given; `lines` holds them with a response file's
  // arguments in place of "@file", as the linker reads them.
  std::vector<std::u16string> rawLines;
  int RunToolCaptured(const std::u16string& line, const std::u16string& folder) override {
    rawLines.push_back(line);
    std::u16string expanded = ExpandResponseFile(line, folder);
    lines.push_back(expanded);
    folders.push_back(folder);
    return script ? script(port::SplitCommandLine(expanded)) : 0;
  }
  // " @\"name\"" replaced by the file's lines (UTF-16 with a byte-order
  // mark, read from folder) joined by blanks.
  static std::u16string ExpandResponseFile(const std::u16string& line, const std::u16string& folder) {
    size_t at = line.find(u" @\"");
    if (at == std::u16string::npos) return line;
    size_t end = line.find(u'"', at + 3);
    std::string bytes;
    if (!port::ReadWholeFile(folder + u"\\" + line.substr(at + 3, end - at - 3), bytes)) return line;
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    std::u16string args;
    for (size_t start = 0, e; (e = text.find(u"\r\n", start)) != std::u16string::npos; start = e + 2)
      args += u" " + text.substr(start, e - start);
    return line.substr(0, at) + args + line.substr(end + 1);
  }
  std::u16string ProgramFolder() override { return program_; }
  bool SaveDocumentsUnder(const std::u16string& folder) override {
    saved.push_back(folder);
    return !saveFails;
  }
  // Open documents with unsaved text: path -> the text a save writes.
  std::map<std::u16string, std::u16string> modified;
  std::vector<std::u16string> ModifiedDocuments() override {
    std::vector<std::u16string> paths;
    for (const auto& [path, text] : modified) paths.push_back(path);
    return paths;
  }
  bool SaveDocument(const std::u16string& path) override {
    if (saveFails) return false;
    port::WriteWholeFile(path, port::ToSystemCodePage(modified[path]));
    modified.erase(path);
    saved.push_back(path);
    return true;
  }
  port::FsResult RemoveFile(const std::u16string& path) override {
    if (denied.count(path)) return port::FsResult::AccessDenied;
    return port::RemoveFile(path);
  }

 private:
  std::u16string program_;
};

// The value after an option in a split command line.
std::u16string After(const std::vector<std::u16string>& args, const std::u16string& option) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return u"";
}

// The list the resource compiler leaves beside its output: the script and
// the files its line "// reads: NAME ..." names (beside it), as though it
// had read them.
void WriteResourceReads(const std::u16string& script, const std::u16string& output) {
  std::u16string text = port::FromSystemCodePage(wst::ReadAll(script));
  std::vector<std::u16string> reads{port::FullPath(script)};
  const std::u16string mark = u"// reads:";
  size_t at = text.find(mark);
  if (at != std::u16string::npos) {
    size_t end = text.find(u'\n', at);
    std::u16string names = text.substr(at + mark.size(), end == std::u16string::npos ? end : end - at - mark.size());
    size_t p = 0;
    while (p < names.size()) {
      size_t q = names.find(u' ', p);
      if (q == std::u16string::npos) q = names.size();
      if (q > p) reads.push_back(port::FullPath(Join(script.substr(0, script.rfind(u'\\')), names.substr(p, q - p))));
      p = q + 1;
    }
  }
  port::WriteWholeFile(InputListPath(output), InputListText(reads));
}

// Behaves like the compilers and the linker: writes the object or the
// /OUT: file and answers the given code. The debug data collects the names
// of the sources compiled into it, one a line.
int WriteOutputs(const std::vector<std::u16string>& args, int code = 0) {
  std::u16string object = After(args, u"--out-obj-file");
  if (!object.empty()) port::WriteWholeFile(object, "obj");
  std::u16string debugData = After(args, u"--in-debug-file");
  if (!object.empty() && !debugData.empty()) {
    std::string old;
    port::ReadWholeFile(debugData, old);
    std::u16string source = After(args, u"--in-source-file");
    port::WriteWholeFile(debugData, old + port::ToUtf8(source.substr(source.rfind(u'\\') + 1)) + "\n");
  }
  for (const std::u16string& a : args)
    if (a.compare(0, 5, u"/OUT:") == 0) port::WriteWholeFile(a.substr(5), "MZ exe");
  if (args.size() == 4 && args[1] == u"-convert") {
    port::WriteWholeFile(args[3], "res");
    WriteResourceReads(args[2], args[3]);
  }
  return code;
}

struct Fixture {
  std::u16string root, program;
  CSystemOptions options;
  CProjectInfo project;
  std::unique_ptr<ScriptedHost> host;
  std::unique_ptr<BuildDriver> driver;

  explicit Fixture(const std::string& name) {
    root = wst::ScratchFolder("build-" + name);
    program = Join(root, u"程序");
    for (const char16_t* f : {u"zml\\ZML.exe", u"zasm\\ZASM.exe", u"zasm\\link.exe", u"Dlgsmith\\Dlgsmith.exe",
                              u"zml\\language\\default.zic", u"zasm\\language\\default.zic", u"zml\\ZFL.dll"}) {
      std::u16string path = Join(program, f);
      std::u16string folder = path.substr(0, path.rfind(u'\\'));
      port::CreateFolderPath(folder);
      port::WriteWholeFile(path, "tool");
    }
    // The language files are the shipped ones: the build reads sources in
    // their vocabulary, as the compilers do.
    for (const char* language : {"zml", "zasm"}) {
      std::string text;
      port::ReadWholeFile(port::FromUtf8(std::string(ZT_SOURCE_DIR "/") + language + "/language/default.zic"), text);
      port::WriteWholeFile(Join(program, port::FromUtf8(language) + u"\\language\\default.zic"), text);
    }
    options.SetDefaults();
    std::u16string projectFolder = Join(root, u"方案\\Hello");
    for (const char16_t* sub : {u"代码", u"资源", u"包含", u"输出"}) port::CreateFolderPath(Join(projectFolder, sub));
    std::u16string projectPath = Join(projectFolder, u"Hello.zpr");
    CreateProjectFile(port::ToSystemCodePage(projectPath).c_str());
    project.SetDefaults(projectPath, u"Hello", kProjectConsoleApp);
    host = std::make_unique<ScriptedHost>(program);
    host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
    driver = std::make_unique<BuildDriver>(*host, options);
  }
  std::u16string Code(const std::u16string& name) { return Join(project.GetCodeDir(), name); }
  std::u16string Intermediate(const std::u16string& name) { return Join(project.GetIntermediateDir(true), name); }
  void Write(const std::u16string& path, const std::u16string& text) {
    std::u16string folder = path.substr(0, path.rfind(u'\\'));
    port::CreateFolderPath(folder);
    port::WriteWholeFile(path, port::ToSystemCodePage(text));
  }
  // Moves a file's time forward so that its time text changes.
  void Touch(const std::u16string& path, int seconds) {
    wst::Run("touch -d '+" + std::to_string(seconds) + " seconds' " + wst::Quoted(path));
  }
  int Compiles() {
    int n = 0;
    for (const auto& l : host->lines) n += l.find(u"--in-source-file") != std::u16string::npos;
    return n;
  }
  int Links() {
    int n = 0;
    for (const auto& l : host->lines) n += l.find(u"/OUT:") != std::u16string::npos;
    return n;
  }
};

TEST(BuildDriver, ExactCommandLines) {
  Fixture f("lines");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.driver->OnBuild(&f.project, true);
  ASSERT_EQ(2u, f.host->lines.size()) << port::ToUtf8(f.host->output);
  std::u16string zml = Join(f.program, u"zml\\ZML.exe");
  std::u16string target = f.project.GetTargetPath(true);
  EXPECT_EQ(u"\"" + zml + u"\"  --in-source-file \"" + f.Code(u"a.zmp") + u"\" --in-language-file \"" +
                Join(f.program, u"zml\\language\\default.zic") + u"\" --out-obj-file \"" + f.Intermediate(u"a.obj") +
                u"\" --debug  --in-debug-file \"" + StripExtension(target) + u".zdb\"",
            f.host->lines[0]);
  EXPECT_EQ(u"\"" + Join(f.program, u"zasm\\link.exe") + u"\" @\"Hello.rsp\" /OUT:\"" + target +
                u"\"  /SAFESEH:NO /SUBSYSTEM:CONSOLE",
            f.host->rawLines[1]);
  EXPECT_EQ(u"\"" + Join(f.program, u"zasm\\link.exe") + u"\" \"a.obj\" /OUT:\"" + target +
                u"\"  /SAFESEH:NO /SUBSYSTEM:CONSOLE",
            f.host->lines[1]);
  // The response file is the link's own: gone after it.
  EXPECT_FALSE(port::FileExists(f.Intermediate(u"Hello.rsp")));
  std::u16string folder = f.project.GetIntermediateDir(true);
  EXPECT_EQ(folder.substr(0, folder.size() - 1), f.host->folders[1]);
  EXPECT_EQ(u"正在编译工程 Hello...\na.zmp\n正在链接...\n\n---------完成---------\n", f.host->output);

  // Release mode: no debug options, the release folders.
  f.host->lines.clear();
  f.driver->OnRebuild(&f.project, false);
  ASSERT_EQ(2u, f.host->lines.size());
  EXPECT_EQ(std::u16string::npos, f.host->lines[0].find(u"--debug"));
  EXPECT_NE(std::u16string::npos, f.host->lines[0].find(u"\\输出\\纯净\\a.obj"));
}

// Every build first saves the project's documents; one that cannot be
// saved stops the build before any tool runs, and the output says so.
TEST(BuildDriver, UnsavedDocumentStopsTheBuild) {
  Fixture f("unsaved");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.host->saveFails = true;
  using Road = void (*)(BuildDriver&, CProjectInfo&);
  const Road roads[] = {
      [](BuildDriver& d, CProjectInfo& p) { d.OnCompile(&p, true); },
      [](BuildDriver& d, CProjectInfo& p) { d.OnBuild(&p, true); },
      [](BuildDriver& d, CProjectInfo& p) { d.OnRebuild(&p, false); },
      [](BuildDriver& d, CProjectInfo& p) { d.OnCompileAndRun(&p, true); },
      [](BuildDriver& d, CProjectInfo& p) { d.OnBuildAll({&p}, true); },
  };
  for (Road road : roads) {
    f.host->lines.clear();
    f.host->saved.clear();
    road(*f.driver, f.project);
    EXPECT_TRUE(f.host->lines.empty()) << port::ToUtf8(f.host->output);
    ASSERT_EQ(1u, f.host->saved.size());
    EXPECT_EQ(GetDirectoryPart(f.project.projectFilePath), f.host->saved[0]);
    EXPECT_NE(std::u16string::npos, f.host->output.find(u"工程 Hello 中有修改过的文件没有保存，编译停止\n"))
        << port::ToUtf8(f.host->output);
    EXPECT_FALSE(f.driver->lastCommandSucceeded());
  }
  f.host->saveFails = false;
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2u, f.host->lines.size()) << port::ToUtf8(f.host->output);
  EXPECT_TRUE(f.driver->lastCommandSucceeded());
}

TEST(BuildDriver, RecordDecidesWhatCompiles) {
  Fixture f("record");
  f.Write(f.Code(u"main.zmp"), u".包含文本 <a.zmh>\n.包含文本 <*sys.zmh>\n");
  f.Write(f.Code(u"a.zmh"), u".包含文本 <sub\\b.zmh>\n");
  f.Write(f.Code(u"sub\\b.zmh"), u"// b\n");
  f.Write(f.Code(u"other.zmp"), u".包含文本 x.zmh\n.包含文本 <never.zmh>\n");
  f.Write(f.Code(u"never.zmh"), u"");
  f.Write(f.Code(u"print.zmh"), u"");
  port::CreateFolderPath(Join(f.program, u"zml\\Include"));
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
  EXPECT_EQ(1, f.Links());
  // Second build: nothing changed. main.zmp's include sys.zmh is missing;
  // its compiler judged the source without it, and an input that stays
  // gone changes nothing. other.zmp's scan goes on past a line without '<'.
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles());
  CBuildRecord& record = *f.project.buildRecord;
  EXPECT_GE(record.FindEntry(f.Code(u"sub\\b.zmh")), 0) << "an include of an include is recorded";
  std::u16string sys = Join(f.program, u"zml\\Include\\sys.zmh");
  ASSERT_GE(record.FindEntry(sys), 0);
  EXPECT_EQ(u"", record.SourceTime(record.FindEntry(sys))) << "a missing include has an empty time";
  EXPECT_GE(record.FindEntry(f.Code(u"never.zmh")), 0) << "the scan goes on past a line that includes nothing";
  // Once the include exists, main.zmp compiles once more and then rests.
  f.Write(sys, u"");
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.Compiles());
  EXPECT_NE(std::u16string::npos, f.host->lines[0].find(u"main.zmp"));
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles());
  EXPECT_EQ(0, f.Links());
  EXPECT_EQ(u"正在编译工程 Hello...\n\n---------完成---------\n", f.host->output);
  // An include of an include changes: main.zmp compiles again, alone.
  f.host->lines.clear();
  f.Touch(f.Code(u"sub\\b.zmh"), 5);
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.Compiles());
  EXPECT_NE(std::u16string::npos, f.host->lines[0].find(u"main.zmp"));
  // A deleted object compiles its source again; a deleted target relinks.
  f.host->lines.clear();
  port::RemoveFile(f.Intermediate(u"other.obj"));
  port::RemoveFile(f.project.GetTargetPath(true));
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.Compiles());
  EXPECT_EQ(1, f.Links());
  // The record reaches the project file.
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(f.project.projectFilePath, back));
  EXPECT_EQ(record.Count(), back.buildRecord->Count());
}

TEST(BuildDriver, FileSavedDuringItsCompileCompilesAgain) {
  Fixture f("saved-during");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.host->script = [&](const std::vector<std::u16string>& a) {
    if (!After(a, u"--in-source-file").empty()) f.Touch(After(a, u"--in-source-file"), 5);
    return WriteOutputs(a);
  };
  f.driver->OnBuild(&f.project, true);
  f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.Compiles());
}

TEST(BuildDriver, ToolResults) {
  Fixture f("results");
  f.Write(f.Code(u"a.zmp"), u"x");
  // ZML answering 1 (a form block) sets formCompiled and copies ZFL.dll.
  f.host->script = [](const std::vector<std::u16string>& a) {
    return WriteOutputs(a, After(a, u"--in-source-file").empty() ? 0 : 1);
  };
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.project.formCompiled);
  EXPECT_TRUE(port::FileExists(Join(GetDirectoryPart(f.project.GetTargetPath(true)), u"ZFL.dll")));
  // Exit 0 without an object fails the compile: no link, the walk stops.
  f.host->lines.clear();
  f.Write(f.Code(u"b.zmp"), u"x");
  f.host->script = [](const std::vector<std::u16string>&) { return 0; };
  f.driver->OnRebuild(&f.project, true);
  EXPECT_EQ(0, f.Links());
  EXPECT_FALSE(f.driver->lastCommandSucceeded());
  // A missing compiler.
  f.options.zmlPath = Join(f.program, u"zml");  // a folder
  f.driver->OnRebuild(&f.project, true);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"编译器 \"" + f.options.zmlPath + u"\" 不存在\n"));
  f.options.zmlPath.clear();
  f.driver->OnRebuild(&f.project, true);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"未指定编译器路径\n"));
  f.options.linkerPath.clear();
  f.driver->OnLink(&f.project, true);
  EXPECT_EQ(u"未指定链接器路径\n\n---------失败---------\n", f.host->output);
}

TEST(BuildDriver, AccessDeniedAndDebugData) {
  Fixture f("denied");
  f.Write(f.Code(u"a.zmp"), u"x");
  std::u16string target = f.project.GetTargetPath(true);
  std::u16string zdb = StripExtension(target) + u".zdb";
  port::CreateFolderPath(f.project.GetIntermediateDir(true));
  // A release rebuild leaves the debug data; a debug rebuild deletes it
  // before its compiles write a new one.
  port::WriteWholeFile(zdb, "old");
  f.driver->OnRebuild(&f.project, false);
  EXPECT_EQ(wst::ReadAll(zdb), "old");
  f.driver->OnRebuild(&f.project, true);
  EXPECT_EQ(wst::ReadAll(zdb), "a.zmp\n");
  // Denied deletions stop the compile or the link.
  f.host->denied.insert(zdb);
  f.host->lines.clear();
  f.driver->OnRebuild(&f.project, true);
  EXPECT_EQ(0u, f.host->lines.size());
  EXPECT_NE(std::u16string::npos, f.host->output.find(zdb + u" 文件拒绝写入\n"));
  f.host->denied = {target};
  f.driver->OnRebuild(&f.project, true);
  EXPECT_EQ(0, f.Links());
  EXPECT_NE(std::u16string::npos, f.host->output.find(target + u" 文件拒绝写入\n"));
  EXPECT_EQ(u"", f.project.buildRecord->SourceTime(f.project.buildRecord->FindEntry(target)));
}

TEST(BuildDriver, DefFilesResourcesAndCollisions) {
  Fixture f("defs");
  f.project.programType = 1;
  f.Write(f.Code(u"a.zmp"), u"x");
  f.Write(f.Code(u"exports.def"), u"EXPORTS");
  f.Write(f.Code(u"sub\\more.def"), u"EXPORTS");
  f.driver->OnBuild(&f.project, true);
  ASSERT_FALSE(f.host->lines.empty());
  std::u16string link = f.host->lines.back();
  EXPECT_NE(std::u16string::npos, link.find(u" /DLL /DEF:\"" + f.Code(u"exports.def") + u"\" /DEF:\"" +
                                            f.Code(u"sub\\more.def") + u"\" /SAFESEH:NO /SUBSYSTEM:CONSOLE"))
      << port::ToUtf8(link);

  // No resource folder: no resource compile. A failed one: no link.
  Fixture r("resources");
  r.Write(r.Code(u"a.zmp"), u"x");
  r.Write(Join(r.project.GetResourceDir(), u"app.rc"), u"x");
  r.driver->OnBuild(&r.project, true);
  EXPECT_EQ(3u, r.host->lines.size());
  EXPECT_NE(std::u16string::npos, r.host->lines[1].find(u"Dlgsmith.exe\" -convert \""));
  EXPECT_NE(std::u16string::npos, r.host->lines[2].find(u"\"app.res\""));
  r.project.resourceDir.clear();
  r.host->lines.clear();
  r.driver->OnRebuild(&r.project, true);
  EXPECT_EQ(2u, r.host->lines.size());
  r.project.resourceDir = u"<工程>.\\资源\\";
  r.host->script = [](const std::vector<std::u16string>& a) { return a[1] == u"-convert" ? 0 : WriteOutputs(a); };
  r.host->lines.clear();
  r.driver->OnRebuild(&r.project, true);
  EXPECT_EQ(0, r.Links());
  EXPECT_NE(std::u16string::npos, r.host->output.find(u"资源文件失败\n"));

  // Two sources that make one object fail the compile naming both.
  Fixture c("collide");
  c.Write(c.Code(u"a.zmp"), u"x");
  c.Write(c.Code(u"sub\\a.zmp"), u"x");
  c.driver->OnBuild(&c.project, true);
  EXPECT_EQ(0, c.Links());
  EXPECT_NE(std::u16string::npos, c.host->output.find(u"生成同一目标文件")) << port::ToUtf8(c.host->output);
}

// The link's inputs go through a response file: a project of any size
// links (the command line stays short), and names the linker would read as
// options are given as paths in the current folder.
TEST(BuildDriver, LinkInputsThroughResponseFile) {
  Fixture f("response");
  const std::u16string longTail(150, u'x');
  for (int i = 0; i < 300; ++i) f.Write(f.Code(u"s" + port::FromUtf8(std::to_string(i)) + longTail + u".zmp"), u"x");
  for (const char16_t* name : {u"-dash.zmp", u"名 字.zmp"}) f.Write(f.Code(name), u"x");
  f.Write(Join(f.project.GetResourceDir(), u"-app.rc"), u"x");
  f.driver->OnBuild(&f.project, true);
  ASSERT_EQ(1, f.Links()) << port::ToUtf8(f.host->output);
  EXPECT_LT(f.host->rawLines.back().size(), 1023u);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"---------完成---------"));
  std::vector<std::u16string> args = port::SplitCommandLine(f.host->lines.back());
  auto has = [&](const std::u16string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  EXPECT_TRUE(has(u".\\-dash.obj"));
  EXPECT_TRUE(has(u".\\-app.res"));
  EXPECT_TRUE(has(u"名 字.obj"));
  EXPECT_TRUE(has(u"s299" + longTail + u".obj"));
  EXPECT_EQ(1u + 302u + 1u + 3u, args.size());  // the linker, the objects, the .res, /OUT and two options

  // The same inputs through the table of names alone.
  for (const auto& [name, argument] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"a.obj", u"\"a.obj\""}, {u"-a.obj", u"\".\\-a.obj\""}, {u"/a.obj", u"\".\\/a.obj\""},
           {u"a b.res", u"\"a b.res\""}, {u"甲-.obj", u"\"甲-.obj\""}, {u"@b.obj", u"\".\\@b.obj\""},
           {u"b@.obj", u"\"b@.obj\""}})
    EXPECT_EQ(argument, LinkInputArgument(name)) << port::ToUtf8(name);
  EXPECT_EQ(std::string("\xff\xfe\"\0a\0\"\0\r\0\n\0", 12), LinkResponseText({u"a"}));
}

// The link's response file is the build's own: a user's file of its name
// in the intermediate folder (a hand link's) is neither replaced nor
// removed; the link takes a free name beside it.
TEST(BuildDriver, ResponseFileNeverReplacesAUsersFile) {
  Fixture f("rsp_user");
  f.Write(f.Code(u"a.zmp"), u"x");
  const std::string mine = "a.obj b.obj /OUT:hand.exe\n";
  port::CreateFolderPath(f.project.GetIntermediateDir(true));
  ASSERT_TRUE(port::WriteWholeFile(f.Intermediate(u"Hello.rsp"), mine));
  ASSERT_TRUE(port::WriteWholeFile(f.Intermediate(u"Hello~1.rsp"), mine));
  f.driver->OnBuild(&f.project, true);
  ASSERT_EQ(1, f.Links()) << port::ToUtf8(f.host->output);
  EXPECT_NE(std::u16string::npos, f.host->rawLines.back().find(u" @\"Hello~2.rsp\" "));
  for (const char16_t* name : {u"Hello.rsp", u"Hello~1.rsp"}) {
    std::string bytes;
    EXPECT_TRUE(port::ReadWholeFile(f.Intermediate(name), bytes));
    EXPECT_EQ(mine, bytes);
  }
  EXPECT_FALSE(port::FileExists(f.Intermediate(u"Hello~2.rsp")));
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"---------完成---------"));
}

// The list of what a compile read, written beside its object or .res, is
// the build's own file too: a user's file of that name in the intermediate
// folder (a flat layout keeps the user's files there) is neither replaced
// nor removed; the build refuses naming it. A list the build made is no
// such file.
TEST(BuildDriver, InputListsNeverReplaceAUsersFile) {
  for (const auto& [name, mine] : std::vector<std::pair<std::u16string, std::string>>{
           {u"a.obj.inputs", "notes on a\n"}, {u"a.obj.inputs", "half a line"}, {u"app.res.inputs", "\x01\0\x02"}}) {
    SCOPED_TRACE(port::ToUtf8(name) + " holding " + std::to_string(mine.size()) + " bytes");
    Fixture f("list_user");
    f.Write(f.Code(u"a.zmp"), u"x");
    f.Write(Join(f.project.GetResourceDir(), u"app.rc"), u"1 RCDATA \"a.bin\"\n");
    f.Write(Join(f.project.GetResourceDir(), u"a.bin"), u"x");
    port::CreateFolderPath(f.project.GetIntermediateDir(true));
    ASSERT_TRUE(port::WriteWholeFile(f.Intermediate(name), mine));
    for (bool rebuild : {false, true}) {
      if (rebuild) f.driver->OnRebuild(&f.project, true);
      else f.driver->OnBuild(&f.project, true);
      std::string bytes;
      EXPECT_TRUE(port::ReadWholeFile(f.Intermediate(name), bytes));
      EXPECT_EQ(mine, bytes);
      EXPECT_FALSE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
      EXPECT_NE(std::u16string::npos, f.host->output.find(f.Intermediate(name))) << port::ToUtf8(f.host->output);
    }
  }
  // The user's list beside the object of a source that went stays too.
  Fixture f("list_stale");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.Write(f.Code(u"b.zmp"), u"x");
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  ASSERT_TRUE(port::WriteWholeFile(f.Intermediate(u"b.obj.inputs"), "mine\n"));
  port::RemoveFile(f.Code(u"b.zmp"));
  f.driver->OnBuild(&f.project, true);
  EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  EXPECT_TRUE(port::FileExists(f.Intermediate(u"b.obj.inputs")));
  EXPECT_FALSE(port::FileExists(f.Intermediate(u"b.obj")));
}

// A folder of sources that is a link (a junction on Windows) is walked as
// Explorer shows it; one that leads back up the walk is not entered.
TEST(BuildDriver, LinkedFoldersAreBuiltLoopsAreNot) {
  Fixture f("linked");
  f.Write(f.Code(u"a.zmp"), u"x");
  std::u16string shared = wst::ScratchFolder("linked_shared");
  f.Write(Join(shared, u"b.zmp"), u"x");
  ASSERT_EQ(0, symlink(port::NativePath(shared).c_str(), port::NativePath(f.Code(u"shared")).c_str()));
  ASSERT_EQ(0, symlink(".", port::NativePath(f.Code(u"loop")).c_str()));
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);
  EXPECT_TRUE(port::FileExists(f.Intermediate(u"b.obj")));
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"---------完成---------"));
  EXPECT_TRUE(port::FolderLeadsBackUp(f.Code(u"loop")));
  EXPECT_FALSE(port::FolderLeadsBackUp(f.Code(u"shared")));
}

// Objects of sources that were renamed or removed: never linked, removed
// by a rebuild (and by a debug compile whose debug data named them), never
// a file the IDE did not make.
TEST(BuildDriver, RenamedSourcesLeaveTheLinkAndTheDebugData) {
  Fixture f("renamed");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.Write(f.Code(u"b.zmp"), u"x");
  f.driver->OnBuild(&f.project, true);
  std::u16string zdb = StripExtension(f.project.GetTargetPath(true)) + u".zdb";
  EXPECT_EQ(2, f.Compiles());
  std::u16string user = f.Intermediate(u"user.obj");  // put there by hand
  port::WriteWholeFile(user, "obj");
  // The objects of the last link, in any order.
  auto linked = [&] {
    std::set<std::u16string> objects;
    for (auto it = f.host->lines.rbegin(); it != f.host->lines.rend(); ++it)
      if (it->find(u"/OUT:") != std::u16string::npos) {
        for (const std::u16string& a : port::SplitCommandLine(*it))
          if (a.size() > 4 && a.compare(a.size() - 4, 4, u".obj") == 0) objects.insert(a);
        break;
      }
    return objects;
  };
  using Set = std::set<std::u16string>;
  // The sources the debug data was written from, in any order.
  auto inDebugData = [&] {
    std::set<std::string> names;
    std::string all = wst::ReadAll(zdb);
    for (size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) names.insert(all.substr(at, nl - at));
    return names;
  };
  using Names = std::set<std::string>;
  EXPECT_EQ(linked(), (Set{u"a.obj", u"b.obj"}));

  // b.zmp renamed to c.zmp: F7 in debug mode compiles both into new debug
  // data and removes b.obj; the link never takes b.obj or user.obj.
  port::RenamePath(f.Code(u"b.zmp"), f.Code(u"c.zmp"));
  f.host->lines.clear();
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"与源文件不符")) << port::ToUtf8(f.host->output);
  EXPECT_EQ(inDebugData(), (Names{"a.zmp", "c.zmp"}));
  EXPECT_FALSE(port::FileExists(f.Intermediate(u"b.obj")));
  EXPECT_TRUE(port::FileExists(user));
  EXPECT_LT(f.project.buildRecord->FindEntry(f.Code(u"b.zmp")), 0);
  f.driver->OnLink(&f.project, true);
  EXPECT_EQ(linked(), (Set{u"a.obj", u"c.obj"}));
  // Nothing changed: nothing compiles.
  f.host->lines.clear();
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(0, f.Compiles());

  // Debug data deleted by hand: F7 writes it again with every source.
  port::RemoveFile(zdb);
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
  EXPECT_EQ(inDebugData(), (Names{"a.zmp", "c.zmp"}));

  // Release mode: a build after a rename links without the old object and
  // removes it, as a rebuild does.
  f.driver->OnBuild(&f.project, false);
  std::u16string release = f.project.GetIntermediateDir(false);
  port::RenamePath(f.Code(u"c.zmp"), f.Code(u"d.zmp"));
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, false);
  EXPECT_EQ(1, f.Compiles());
  EXPECT_EQ(linked(), (Set{u"a.obj", u"d.obj"}));
  EXPECT_FALSE(port::FileExists(Join(release, u"c.obj")));
  f.driver->OnRebuild(&f.project, false);
  EXPECT_FALSE(port::FileExists(Join(release, u"c.obj")));
  EXPECT_TRUE(port::FileExists(Join(release, u"d.obj")));
  EXPECT_TRUE(port::FileExists(user));
  EXPECT_LT(f.project.releaseBuildRecord->FindEntry(f.Code(u"c.zmp")), 0);
  // The debug data named c.zmp too: the debug build's own record still
  // names it, so the next debug F7 writes the debug data anew.
  EXPECT_GE(f.project.buildRecord->FindEntry(f.Code(u"c.zmp")), 0);
  f.host->lines.clear();
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(inDebugData(), (Names{"a.zmp", "d.zmp"}));
  // The record without the stale entries reaches the project file.
  CProjectInfo back;
  ASSERT_TRUE(LoadProjectInfo(f.project.projectFilePath, back));
  EXPECT_LT(back.buildRecord->FindEntry(f.Code(u"c.zmp")), 0);
}

// Debug data that is not the file the objects were last compiled into (the
// program's name went elsewhere and came back to an older file, or the
// file changed since) and debug data naming an included file that is gone
// are written anew with every source; the gone include's entry leaves the
// record, so that the next build has nothing to do.
TEST(BuildDriver, DebugDataOfAnotherBuildOrAGoneIncludeIsWrittenAnew) {
  Fixture f("zdb-generation");
  f.Write(f.Code(u"a.zmp"), u".包含文本 <h1.zmh>\n");
  f.Write(f.Code(u"h1.zmh"), u"// h1\n");
  f.Write(f.Code(u"b.zmp"), u"x");
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
  const std::u16string first = f.project.debugTargetPath;
  const std::u16string firstData = StripExtension(f.project.GetTargetPath(true)) + u".zdb";
  auto compile = [&](int compiles, bool anew) {
    f.host->lines.clear();
    f.host->output.clear();
    f.driver->OnCompile(&f.project, true);
    EXPECT_EQ(compiles, f.Compiles()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(anew, f.host->output.find(u"与源文件不符") != std::u16string::npos) << port::ToUtf8(f.host->output);
  };
  // The program elsewhere: its debug data is new; back to the first name
  // after an edit: the first debug data is older than the objects.
  f.project.debugTargetPath = u"<工程>.\\bin\\Hello.exe";
  compile(2, true);
  compile(0, false);
  f.Touch(f.Code(u"b.zmp"), 5);
  f.project.debugTargetPath = first;
  compile(2, true);
  compile(0, false);
  // The debug data changed by another hand (a compile that failed half
  // way, a copy): written anew.
  f.Touch(firstData, 7);
  compile(2, true);
  compile(0, false);
  // h1.zmh renamed to h2.zmh and a.zmp changed to include it.
  port::RenamePath(f.Code(u"h1.zmh"), f.Code(u"h2.zmh"));
  f.Write(f.Code(u"a.zmp"), u".包含文本 <h2.zmh>\n");
  f.Touch(f.Code(u"a.zmp"), 9);
  compile(2, true);
  EXPECT_LT(f.project.buildRecord->FindEntry(f.Code(u"h1.zmh")), 0);
  EXPECT_GE(f.project.buildRecord->FindEntry(f.Code(u"h2.zmh")), 0);
  compile(0, false);
  // A release compile keeps to its objects; the debug data's entry stays.
  f.host->lines.clear();
  f.driver->OnCompile(&f.project, false);
  compile(0, false);
}

// A linker that leaves no program: its exit code is in the output.
TEST(BuildDriver, FailedLinkShowsTheLinkersExitCode) {
  Fixture f("link-fails");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.host->script = [](const std::vector<std::u16string>& a) {
    for (const auto& arg : a)
      if (arg.compare(0, 5, u"/OUT:") == 0) return 3;
    return WriteOutputs(a);
  };
  f.driver->OnBuild(&f.project, true);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"程序链接失败 (链接器退出码 3)\n")) << port::ToUtf8(f.host->output);
  EXPECT_FALSE(f.driver->lastCommandSucceeded());
  f.host->script = [](const std::vector<std::u16string>&) { return -1; };  // no program started
  f.driver->OnLink(&f.project, true);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"程序链接失败 (链接器没有启动或异常终止)\n"))
      << port::ToUtf8(f.host->output);
}

TEST(BuildDriver, BuildAllAndCommandStates) {
  Fixture a("all-a");
  Fixture b("all-b");
  a.Write(a.Code(u"a.zmp"), u"x");
  b.Write(b.Code(u"b.zmp"), u"x");
  a.driver->OnBuildAll({&a.project, &b.project}, true);
  EXPECT_EQ(u"正在编译工程 Hello...\na.zmp\n正在链接...\n\n正在编译工程 Hello...\nb.zmp\n正在链接...\n\n\n---------完成---------\n",
            a.host->output);
  a.driver->OnBuild(nullptr, true);
  EXPECT_EQ(u"\n---------完成---------\n", a.host->output);
  EXPECT_TRUE(a.driver->IsCommandEnabled(kCmdRebuild, false));
  EXPECT_FALSE(a.driver->IsCommandEnabled(kCmdBuild, false));
  EXPECT_TRUE(a.driver->IsCommandEnabled(kCmdCompileAndRun, true));
  // While a tool runs, no build command is enabled and a second build is refused.
  bool enabledDuring = true;
  size_t nestedLines = 0;
  a.host->script = [&](const std::vector<std::u16string>& args) {
    enabledDuring = a.driver->IsCommandEnabled(kCmdRebuild, true);
    size_t before = a.host->lines.size();
    a.driver->OnRebuild(&a.project, true);
    nestedLines = a.host->lines.size() - before;
    return WriteOutputs(args);
  };
  a.driver->OnRebuild(&a.project, true);
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(0u, nestedLines);
  EXPECT_FALSE(a.driver->IsBuilding());
}

TEST(BuildDriver, TimeTextsAgreeWithPython) {
  if (!wst::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  std::u16string folder = wst::ScratchFolder("times");
  std::u16string file = Join(folder, u"f.txt");
  port::WriteWholeFile(file, "x");
  for (const char* when : {"2026-01-05 09:03:07", "1999-12-31 23:59:59", "2038-02-01 00:00:00"}) {
    ASSERT_EQ(0, wst::Run(std::string("touch -d '") + when + "' " + wst::Quoted(file)));
    std::string out;
    ASSERT_EQ(0, wst::Run("python3 -c 'import os,sys,time; print(time.ctime(os.stat(sys.argv[1]).st_mtime))' " +
                              wst::Quoted(file),
                          &out));
    EXPECT_EQ(out, port::ToUtf8(FileTimeText(file))) << when;
  }
  EXPECT_EQ(u"", FileTimeText(Join(folder, u"missing")));
}

// A tool that fails without a word, or exits non-zero and leaves its file
// anyway, ends the build in an error line naming the exit code and in the
// failure end line, never in 完成.
TEST(BuildDriver, SilentToolFailuresEndInAnErrorLine) {
  struct Row {
    const char16_t* tool;  // the option or argument that marks the tool's line
    int code;
    bool writes;           // the tool leaves its output file anyway
    const char16_t* says;
  } rows[] = {
      {u"--in-source-file", 3, false, u"失败 (编译器退出码 3)"},
      {u"--in-source-file", -1, false, u"失败 (编译器没有启动或异常终止)"},
      {u"--in-source-file", -3, true, u"失败 (编译器退出码 -3)"},
      {u"/OUT:", 1, true, u"程序链接失败 (链接器退出码 1)"},
      {u"-convert", 2, true, u"资源文件失败 (资源编译器退出码 2)"},
      {u"-convert", 0, false, u"资源文件失败"},
  };
  for (const Row& r : rows) {
    Fixture f("silent");
    SCOPED_TRACE(port::ToUtf8(r.tool) + " " + std::to_string(r.code));
    f.Write(f.Code(u"a.zmp"), u"x");
    f.Write(Join(f.project.GetResourceDir(), u"app.rc"), u"x");
    f.host->script = [&](const std::vector<std::u16string>& a) {
      bool mine = false;
      for (const auto& arg : a) mine = mine || arg.compare(0, std::char_traits<char16_t>::length(r.tool), r.tool) == 0;
      if (!mine) return WriteOutputs(a);
      if (r.writes) WriteOutputs(a);
      return r.code;
    };
    f.driver->OnBuild(&f.project, true);
    EXPECT_FALSE(f.driver->lastCommandSucceeded());
    EXPECT_NE(std::u16string::npos, f.host->output.find(r.says)) << port::ToUtf8(f.host->output);
    std::u16string end = u"\n\n---------失败---------\n";
    EXPECT_EQ(f.host->output.size() - end.size(), f.host->output.rfind(end)) << port::ToUtf8(f.host->output);
    // Nothing it left behind counts as built: the next build tries again.
    f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(1, f.Links());
  }
  // An empty language-file path is told too.
  Fixture f("no-language");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.options.zmlLanguageFile.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_NE(std::u16string::npos, f.host->output.find(u"未指定中间语言内码文件路径\n")) << port::ToUtf8(f.host->output);
  EXPECT_FALSE(f.driver->lastCommandSucceeded());
}

// 编译 (F7) compiles without linking; the next 生成 links because the
// objects are newer than the program, and F8 starts what was just linked.
TEST(BuildDriver, ObjectsNewerThanTheProgramLink) {
  Fixture f("f7-then-build");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.Write(f.Code(u"b.zmp"), u"x");
  f.driver->OnBuild(&f.project, true);
  ASSERT_EQ(1, f.Links());
  f.Touch(f.Code(u"b.zmp"), 5);
  f.host->lines.clear();
  f.driver->OnCompile(&f.project, true);
  EXPECT_EQ(1, f.Compiles());
  EXPECT_EQ(0, f.Links());
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles());
  EXPECT_EQ(1, f.Links()) << port::ToUtf8(f.host->output);
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Links());
  // A .def file changed after the link links again.
  f.Write(f.Code(u"x.def"), u"EXPORTS");
  f.Touch(f.Code(u"x.def"), 10);
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(1, f.Links());
}

// A header two sources include: both compile again when it changes, and a
// second build with nothing changed compiles nothing. A resource script's
// header and the files it names make it compile again.
TEST(BuildDriver, EveryInputOfASourceOrScriptCounts) {
  Fixture f("inputs");
  f.Write(f.Code(u"a.zmp"), u".包含文本 <h.zmh>\n");
  f.Write(f.Code(u"sub\\b.zmp"), u".包含文本 <..\\h.zmh>\n");
  f.Write(f.Code(u"h.zmh"), u"");
  std::u16string res = f.project.GetResourceDir();
  f.Write(Join(res, u"app.rc"), u"// reads: resource.h more.h data.bin 图\\a.ico\n"
                                u"#include \"resource.h\"\n1 RCDATA \"data.bin\"\n2 ICON \"图\\a.ico\"\n"
                                u"STRINGTABLE\nBEGIN\n  1 \"not a file\"\nEND\n");
  f.Write(Join(res, u"resource.h"), u"#include \"more.h\"\n");
  f.Write(Join(res, u"more.h"), u"");
  f.Write(Join(res, u"data.bin"), u"A");
  f.Write(Join(res, u"图\\a.ico"), u"I");
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_TRUE(f.host->lines.empty()) << port::ToUtf8(f.host->output);
  f.Touch(f.Code(u"h.zmh"), 5);
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);
  EXPECT_EQ(1, f.Links());
  int seconds = 10;
  for (const char16_t* input : {u"data.bin", u"resource.h", u"more.h", u"图\\a.ico"}) {
    SCOPED_TRACE(port::ToUtf8(input));
    f.host->lines.clear();
    f.Touch(Join(res, input), seconds += 5);
    f.driver->OnBuild(&f.project, true);
    ASSERT_EQ(2u, f.host->lines.size()) << port::ToUtf8(f.host->output);
    EXPECT_NE(std::u16string::npos, f.host->lines[0].find(u"-convert"));
  }
  // A source whose compile fails leaves the header's change for the next
  // build: the sources that did compile are not the only ones that see it.
  f.host->lines.clear();
  f.Touch(f.Code(u"h.zmh"), seconds += 5);
  f.host->script = [](const std::vector<std::u16string>& a) {
    return After(a, u"--in-source-file").find(u"b.zmp") != std::u16string::npos ? 5 : WriteOutputs(a);
  };
  f.driver->OnBuild(&f.project, true);
  EXPECT_FALSE(f.driver->lastCommandSucceeded());
  f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles());
}

// What a link needs is read from the project on disk: a new session (a new
// driver and a model read from the project file) links a DLL with its .def
// files and copies ZFL.dll beside a program with a form block.
TEST(BuildDriver, LinkAfterReopeningTakesTheDefFilesAndTheFormLibrary) {
  Fixture f("reopen");
  f.project.programType = 1;
  f.Write(f.Code(u"a.zmp"), u"界面描述 主窗口\n{\n}\n");
  f.Write(f.Code(u"exports.def"), u"EXPORTS");
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(SaveProjectFile(f.project, f.project.projectFilePath));
  std::u16string zfl = Join(GetDirectoryPart(f.project.GetTargetPath(true)), u"ZFL.dll");
  port::RemoveFile(zfl);
  CProjectInfo reopened;
  ASSERT_TRUE(LoadProjectInfo(f.project.projectFilePath, reopened));
  BuildDriver fresh(*f.host, f.options);
  f.host->lines.clear();
  fresh.OnLink(&reopened, true);
  ASSERT_EQ(1, f.Links()) << port::ToUtf8(f.host->output);
  EXPECT_NE(std::u16string::npos, f.host->lines[0].find(u"/DEF:\"" + f.Code(u"exports.def") + u"\""));
  EXPECT_TRUE(port::FileExists(zfl));
}

// The settings a build cannot honour stop it before any tool runs, with
// the reason; the folders it writes into are made first.
TEST(BuildDriver, SettingsAreCheckedAndFoldersMade) {
  struct Row {
    std::function<void(Fixture&)> set;
    const char16_t* says;  // null: the build succeeds
  } rows[] = {
      {[](Fixture& f) { f.project.debugTargetPath = u"<工程>.\\bin\\深\\Hello.exe"; }, nullptr},
      {[](Fixture& f) { f.project.debugIntermediateDir = u"<工程>.\\obj\\"; }, nullptr},
      {[](Fixture& f) { f.project.debugTargetPath = f.project.GetTargetPath(false) + u"x.exe"; }, nullptr},
      {[](Fixture& f) { f.project.debugTargetPath = u"输出\\Hello.exe"; }, u"不是可用的文件路径"},
      {[](Fixture& f) { f.project.debugIntermediateDir = u""; }, u"中间文件目录 \"\" 不是可用的路径"},
      {[](Fixture& f) { f.project.debugTargetPath = u"<工程>.\\Hello.zpr"; }, u"会覆盖工程自己的文件"},
      {[](Fixture& f) { f.project.debugTargetPath = u"<工程>.\\代码\\a.zmp"; }, u"会覆盖不是生成得到的文件"},
      {[](Fixture& f) { f.project.releaseIntermediateDir = f.project.debugIntermediateDir; }, u"中间文件目录相同"},
      {[](Fixture& f) { f.project.programType = 2; }, u"库文件(.LIB) 还不能生成"},
      {[](Fixture& f) { port::RenamePath(f.project.GetResourceDir(), f.Code(u"..\\res")); }, u"资源目录"},
      {[](Fixture& f) { port::RenamePath(f.project.GetCodeDir(), f.Code(u"..\\源码")); }, u"代码目录"},
      {[](Fixture& f) { port::RemoveFile(f.Code(u"a.zmp")); }, u"中没有源文件"},
      {[](Fixture& f) { f.Write(f.Code(u"B.zmp"), u"x"); f.Write(f.Code(u"sub\\b.zmp"), u"x"); }, u"生成同一目标文件"},
      {[](Fixture& f) {
         f.Write(Join(f.project.GetResourceDir(), u"s1\\x.rc"), u"x");
         f.Write(Join(f.project.GetResourceDir(), u"s2\\X.rc"), u"x");
       },
       u"生成同一资源文件"},
      {[](Fixture& f) { f.Write(f.Code(u"b\u00F1.zmp"), u"x"); }, u"b\u00F1.zmp：文件名中有系统代码页不能表示的字符"},
  };
  const ptrdiff_t kLastSettingRow = 8;
  for (const Row& r : rows) {
    Fixture f("settings");
    f.Write(f.Code(u"a.zmp"), u"x");
    r.set(f);
    f.driver->OnBuild(&f.project, true);
    if (!r.says) {
      EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
      EXPECT_TRUE(port::FileExists(f.project.GetTargetPath(true)));
      continue;
    }
    EXPECT_FALSE(f.driver->lastCommandSucceeded());
    EXPECT_TRUE(f.host->lines.empty()) << port::ToUtf8(f.host->output);
    EXPECT_NE(std::u16string::npos, f.host->output.find(r.says)) << port::ToUtf8(f.host->output);
    EXPECT_NE(std::u16string::npos, f.host->output.find(u"---------失败---------"));
    // 链接程序 refuses the same settings (the rows up to the program kind;
    // the later ones are about the sources, which a link does not read).
    if (&r - rows > kLastSettingRow) continue;
    f.host->output.clear();
    f.driver->OnLink(&f.project, true);
    EXPECT_TRUE(f.host->lines.empty()) << port::ToUtf8(f.host->output);
  }
}

// The open documents of a code folder outside the project's folder are
// saved before the compile, as those of the project's folder are.
TEST(BuildDriver, DocumentsOfAnOutsideCodeFolderAreSaved) {
  Fixture f("outside");
  f.project.codeDir = u"<工程>..\\共享代码\\";
  f.Write(f.Code(u"a.zmp"), u"x");
  f.driver->OnBuild(&f.project, true);
  EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  ASSERT_EQ(2u, f.host->saved.size());
  EXPECT_EQ(f.project.GetCodeDir(), f.host->saved[1]);
}

TEST(BuildTools, PathHelpersAndTheLauncher) {
  EXPECT_EQ(u"D:\\a.b\\file", StripExtension(u"D:\\a.b\\file"));
  EXPECT_EQ(u"D:\\a\\file", StripExtension(u"D:\\a\\file.rc"));
  std::u16string q = u"a b";
  QuotePath(q);
  EXPECT_EQ(u"\"a b\"", q);
  std::u16string folder = wst::ScratchFolder("launch");
  EXPECT_TRUE(PathExists(folder, true));
  EXPECT_FALSE(PathExists(folder, false));
  ScriptedHost host(folder);
  ToolCommands tools(host);
  tools.LaunchProgram(Join(folder, u"none.exe"), folder);
  EXPECT_EQ(u"启动程序失败：程序 " + Join(folder, u"none.exe") + u" 不存在\n", host.output);
  // A command line the system would refuse is not started.
  EXPECT_EQ(-1, tools.Run(u"x " + std::u16string(kMaxCommandLine, u'y')));
  EXPECT_TRUE(host.lines.empty());
}

TEST(BuildTools, ChunksKeepDoubleByteCharacters) {
  std::string gbk = port::ToSystemCodePage(u"汉字ab汉");
  for (size_t cut = 0; cut <= gbk.size(); ++cut) {
    ChunkDecoder decoder;
    std::u16string text = decoder.Decode(std::string_view(gbk).substr(0, cut));
    text += decoder.Decode(std::string_view(gbk).substr(cut));
    text += decoder.Decode("", true);
    EXPECT_EQ(u"汉字ab汉", text) << cut;
  }
  ChunkDecoder decoder;
  EXPECT_EQ(u"a", decoder.Decode("a\xBA"));
  EXPECT_EQ(u"\uFFFD", decoder.Decode("", true).substr(0, 1));
}

// Sets a file's last-write time to the second given and the fraction after it.
void SetFileTime(const std::u16string& path, const std::string& when) {
  wst::Run("touch -d '" + when + "' " + wst::Quoted(path));
}

// Every setting and file the link reads decides that the program links
// again, whichever way it changed (a file put back by an older copy, an
// object made while the clock was behind the program's); nothing else does.
TEST(BuildDriver, LinkFollowsEverySettingAndFileItReads) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
    int links;
  };
  const std::u16string library = u"lib\\user.lib";
  const Case cases[] = {
      {"nothing", [](Fixture&) {}, 0},
      {"subsystem", [](Fixture& f) { f.project.subsystem = 1; }, 1},
      {"program kind", [](Fixture& f) { f.project.programType = 1; }, 1},
      {"a .def file added", [](Fixture& f) { f.Write(f.Code(u"more.def"), u"EXPORTS b"); }, 1},
      {"the .def file removed", [](Fixture& f) { port::RemoveFile(f.Code(u"exports.def")); }, 1},
      {"the .def file put back by an older copy",
       [](Fixture& f) {
         f.Write(f.Code(u"exports.def"), u"EXPORTS c");
         SetFileTime(f.Code(u"exports.def"), "2020-01-01 00:00:00");
       },
       1},
      {"an object older than the program",
       [](Fixture& f) {
         f.Write(f.Intermediate(u"a.obj"), u"other");
         SetFileTime(f.Intermediate(u"a.obj"), "2020-01-01 00:00:00");
       },
       1},
      {"a library the objects name",
       [&](Fixture& f) {
         f.Write(Join(f.root, library), u"new library");
         SetFileTime(Join(f.root, library), "2020-01-01 00:00:00");
       },
       1},
  };
  for (const Case& c : cases) {
    Fixture f(std::string("link-") + c.what);
    f.Write(f.Code(u"a.zmp"), u"x");
    f.Write(f.Code(u"exports.def"), u"EXPORTS a");
    f.Write(Join(f.root, library), u"library");
    // The compiler's object asks for the library, as .引用库 makes it.
    std::string directive = " /DEFAULTLIB:\"" + port::ToSystemCodePage(Join(f.root, library)) + "\" ";
    // Every program is linked while the clock is ahead: no object is
    // ever newer than it.
    f.host->script = [&](const std::vector<std::u16string>& a) {
      int code = WriteOutputs(a);
      std::u16string object = After(a, u"--out-obj-file");
      if (!object.empty()) port::WriteWholeFile(object, "obj" + directive);
      for (const std::u16string& arg : a)
        if (arg.compare(0, 5, u"/OUT:") == 0) SetFileTime(arg.substr(5), "2099-01-01 00:00:00");
      return code;
    };
    f.driver->OnBuild(&f.project, true);
    ASSERT_EQ(1, f.Links()) << c.what;
    c.change(f);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(c.links, f.Links()) << c.what << "\n" << port::ToUtf8(f.host->output);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << c.what;
    // The link made it current: the next build has nothing to do.
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(0u, f.host->lines.size()) << c.what;
  }
}

// A file is changed when its contents may differ: saved again within the
// same clock second, or put back by a copy older than the one compiled.
TEST(BuildDriver, AnyOtherVersionOfAnInputCompilesAgain) {
  struct Case {
    const char* what;
    const char16_t* file;
    const char* when;  // the new copy's time; the first copy is 09:03:07.25
    const char16_t* text;
  };
  const Case cases[] = {
      {"the source saved again within the second", u"a.zmp", "2026-01-05 09:03:07.75", u"y"},
      {"the same size within the second", u"a.zmp", "2026-01-05 09:03:07.50", u"z"},
      {"the source put back by an older copy", u"a.zmp", "2025-06-01 12:00:00", u"old"},
      {"a header saved again within the second", u"h.zmh", "2026-01-05 09:03:07.75", u"// h2"},
      {"a header put back by an older copy", u"h.zmh", "2024-01-01 00:00:00", u"// h"},
  };
  for (const Case& c : cases) {
    Fixture f(std::string("version-") + c.what);
    f.Write(f.Code(u"a.zmp"), u".包含文本 <h.zmh>\n");
    f.Write(f.Code(u"h.zmh"), u"// h");
    for (const char16_t* name : {u"a.zmp", u"h.zmh"}) SetFileTime(f.Code(name), "2026-01-05 09:03:07.25");
    f.driver->OnBuild(&f.project, true);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    ASSERT_EQ(0u, f.host->lines.size()) << c.what;
    std::u16string text = c.file == std::u16string(u"a.zmp") ? u".包含文本 <h.zmh>\n// " + std::u16string(c.text)
                                                            : std::u16string(c.text);
    f.Write(f.Code(c.file), text);
    SetFileTime(f.Code(c.file), c.when);
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(1, f.Compiles()) << c.what;
    EXPECT_EQ(1, f.Links()) << c.what;
  }
}

// Each build mode keeps its own record, in the project file too: a switch
// between debug and release builds only what changed since that mode's
// last build. A path longer than the settings' fields stays in the record.
TEST(BuildDriver, EachModeKeepsItsOwnRecord) {
  Fixture f("modes");
  std::u16string deep = std::u16string(120, u'd') + u"\\" + std::u16string(120, u'e') + u"\\b.zmp";
  f.Write(f.Code(u"a.zmp"), u".包含文本 <h.zmh>\n");
  f.Write(f.Code(u"h.zmh"), u"// h");
  f.Write(f.Code(deep), u"x");
  ASSERT_GT(port::ToSystemCodePage(f.Code(deep)).size(), 260u);
  // Every run is a new session: the project comes from its file.
  auto build = [&](bool debug) {
    f.host->lines.clear();
    CProjectInfo read;
    EXPECT_TRUE(LoadProjectInfo(f.project.projectFilePath, read));
    f.project.buildRecord = std::move(read.buildRecord);
    f.project.releaseBuildRecord = std::move(read.releaseBuildRecord);
    f.driver->OnBuild(&f.project, debug);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  };
  SaveProjectFile(f.project, f.project.projectFilePath);
  build(true);
  build(false);
  EXPECT_EQ(2, f.Compiles());
  for (bool debug : {true, false, true, false}) {
    build(debug);
    EXPECT_EQ(0u, f.host->lines.size()) << debug << port::ToUtf8(f.host->output);
  }
  // A header changed: each mode compiles what includes it, once.
  f.Write(f.Code(u"h.zmh"), u"// h, changed");
  f.Touch(f.Code(u"h.zmh"), 5);
  for (bool debug : {true, false}) {
    build(debug);
    EXPECT_EQ(1, f.Compiles()) << debug;
    EXPECT_EQ(1, f.Links()) << debug;
  }
  for (bool debug : {true, false}) {
    build(debug);
    EXPECT_EQ(0u, f.host->lines.size()) << debug;
  }
}

// What a source includes, asked of its compiler's own reader in the
// vocabulary of the shipped language files: every include form, names with
// blanks, comments before and around the statement, lone CR line ends, an
// include inside a block comment, the tool's Include folder, a header's own
// includes, each file once.
TEST(IncludeScan, AsTheCompilersReadThem) {
  const std::u16string src = port::FromUtf8(ZT_SOURCE_DIR);
  SourceIncludeReader& zasm = SourceIncludeReader::For(src + u"/zasm/language/default.zic", true);
  SourceIncludeReader& zml = SourceIncludeReader::For(src + u"/zml/language/default.zic", false);
  std::u16string root = wst::ScratchFolder("include-read");
  auto write = [&](const std::u16string& name, const std::u16string& text) {
    std::u16string path = Join(root, name);
    port::CreateFolderPath(path.substr(0, path.rfind(u'\\')));
    ASSERT_TRUE(port::WriteWholeFile(path, port::ToSystemCodePage(text)));
  };
  for (const char16_t* name : {u"h.zah", u"a b.zah", u"ab.zah", u"h.zmh", u"h2.zmh", u"sub dir\\x.zmh"})
    write(name, u"");
  write(u"nest.zmh", u".包含文本 <h.zmh>\n.包含文本 <nest.zmh>\n");
  write(u"prog\\Include\\k.zah", u"");
  struct Case {
    bool assembler;
    const char16_t* text;
    std::vector<std::u16string> names;  // beside the source, or under prog
  } cases[] = {
      {true, u"《h.zah》", {u"h.zah"}},
      {true, u"  《 a b.zah 》 ", {u"a b.zah"}},
      {true, u".包含文<h.zah>\r《a b.zah》\r", {u"h.zah", u"a b.zah"}},
      {true, u". 包含文\t< *k.zah >", {u"prog\\Include\\k.zah"}},
      {true, u".引用库<x.lib>", {}},
      {true, u"∥ 《h.zah》\n「《ab.zah》」/* 《ab.zah》 */ 《h.zah》", {u"h.zah"}},
      {true, u"《gone.zah》", {u"gone.zah"}},
      {false, u".包含文本 <h.zmh>\r.包含文本 <h2.zmh>\r", {u"h.zmh", u"h2.zmh"}},
      {false, u"/* c */ .包含文本 <h2.zmh>", {u"h2.zmh"}},
      {false, u".包含文本\t<  sub dir/x.zmh >\n.包含文本 <sub dir\\x.zmh>", {u"sub dir\\x.zmh"}},
      {false, u"/* .包含文本 <gone.zmh>\n */ .包含文本 <h.zmh> // .包含文本 <h2.zmh>", {u"h.zmh"}},
      {false, u"《h.zmh》", {}},
      {false, u".包含文本 <nest.zmh>", {u"nest.zmh", u"h.zmh"}},
      {false, u".包含文本 <gone.zmh>\r\n.包含文本 <h.zmh>", {u"gone.zmh", u"h.zmh"}},
  };
  for (const Case& c : cases) {
    std::u16string source = c.assembler ? u"a.zam" : u"a.zmp";
    write(source, c.text);
    std::vector<std::u16string> expected, got;
    for (const std::u16string& name : c.names) expected.push_back(port::FullPath(Join(root, name)));
    EXPECT_TRUE((c.assembler ? zasm : zml)
                    .ReadIncludes(Join(root, source), Join(root, c.assembler ? u"prog\\zasm.exe" : u"prog\\zml.exe"),
                                  got))
        << port::ToUtf8(c.text);
    EXPECT_EQ(expected, got) << port::ToUtf8(c.text);
  }
}

// A ZASM source that includes its header in the plain form compiles again
// when the header changes, as one with the dot form does.
TEST(BuildDriver, PlainIncludeFormIsTracked) {
  for (const char16_t* form : {u"《h.zah》\n", u".包含文<h.zah>\n"}) {
    Fixture f("plain-include");
    f.options.zasmLanguageFile = port::FromUtf8(ZT_SOURCE_DIR) + u"/zasm/language/default.zic";
    f.Write(f.Code(u"main.zam"), form);
    f.Write(f.Code(u"h.zah"), u"∵ 基 3\n");
    f.driver->OnBuild(&f.project, true);
    f.Touch(f.Code(u"h.zah"), 5);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(1, f.Compiles()) << port::ToUtf8(form);
  }
}

// A script's inputs are the files the resource compiler listed as read at
// its last run, and nothing else: a file only named (in a section it
// skipped, in a string) is no input. A listed file that changes or is gone
// compiles the script again, and the compiler decides; without a whole
// list (a compiler that lists nothing) the script compiles at every build.
TEST(BuildDriver, ScriptInputsAreWhatTheCompilerListed) {
  Fixture f("listed");
  f.Write(f.Code(u"a.zmp"), u"x");
  std::u16string res = f.project.GetResourceDir();
  f.Write(Join(res, u"app.rc"), u"// reads: ids.h data.bin\n#include \"ids.h\"\n#if 0\n2 ICON \"old.ico\"\n#endif\n"
                                u"1 RCDATA\n\"data.bin\"\nSTRINGTABLE\nBEGIN\n  IDS_BASE +1 \"one\"\nEND\n");
  for (const char16_t* name : {u"ids.h", u"data.bin", u"old.ico", u"one"}) f.Write(Join(res, name), u"x");
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  std::vector<std::u16string> inputs;
  ASSERT_TRUE(ListedInputs(Join(res, u"app.rc"), f.Intermediate(u"app.res"), inputs));
  EXPECT_EQ((std::vector<std::u16string>{port::FullPath(Join(res, u"ids.h")), port::FullPath(Join(res, u"data.bin"))}),
            inputs);
  auto rcCompiles = [&] {
    int n = 0;
    for (const auto& l : f.host->lines) n += l.find(u"-convert") != std::u16string::npos;
    return n;
  };
  struct Step {
    const char16_t* file;
    bool remove;
    int compiles;
  } steps[] = {{u"old.ico", true, 0}, {u"one", true, 0},     {u"data.bin", false, 1},
               {u"ids.h", false, 1}, {u"data.bin", true, 1}, {u"ids.h", true, 1}};
  int seconds = 5;
  for (const Step& s : steps) {
    SCOPED_TRACE(port::ToUtf8(s.file) + (s.remove ? " removed" : " changed"));
    if (s.remove) port::RemoveFile(Join(res, s.file));
    else f.Touch(Join(res, s.file), seconds += 5);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(s.compiles, rcCompiles()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(std::u16string::npos, f.host->output.find(u"不存在")) << port::ToUtf8(f.host->output);
  }
  // A compiler that lists nothing: every build compiles the script, and a
  // list an earlier run left is not taken for this run's.
  f.host->script = [](const std::vector<std::u16string>& a) {
    if (a.size() == 4 && a[1] == u"-convert") return port::WriteWholeFile(a[3], "res") ? 0 : 1;
    return WriteOutputs(a);
  };
  f.Touch(Join(res, u"app.rc"), seconds += 5);
  for (int i = 0; i < 2; ++i) {
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(1, rcCompiles()) << port::ToUtf8(f.host->output);
    EXPECT_FALSE(port::FileExists(InputListPath(f.Intermediate(u"app.res"))));
  }
  // A script removed from the project takes its .res and its list along.
  f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
  f.Touch(Join(res, u"app.rc"), seconds += 5);
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(port::FileExists(InputListPath(f.Intermediate(u"app.res"))));
  port::RemoveFile(Join(res, u"app.rc"));
  f.driver->OnBuild(&f.project, true);
  EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  EXPECT_FALSE(port::FileExists(f.Intermediate(u"app.res")));
  EXPECT_FALSE(port::FileExists(InputListPath(f.Intermediate(u"app.res"))));
}

// A file a script names that is gone makes the script compile again: the
// resource compiler decides whether it needs it (its own message, its own
// failure), never the build on its own account, in 生成 and 重新生成
// alike. Compiled without it, the next 生成 has nothing to do; a failed
// compile is tried again.
TEST(BuildDriver, GoneScriptInputCompilesAgainAndTheCompilerDecides) {
  auto converts = [](Fixture& f) {
    int n = 0;
    for (const auto& l : f.host->lines) n += l.find(u"-convert") != std::u16string::npos;
    return n;
  };
  for (const char16_t* file : {u"app.ico", u"ids.h", u"data.bin"}) {
    SCOPED_TRACE(port::ToUtf8(file));
    for (bool rebuild : {false, true}) {
      Fixture f("gone-input");
      f.Write(f.Code(u"a.zmp"), u"x");
      std::u16string res = f.project.GetResourceDir();
      f.Write(Join(res, u"app.rc"),
              u"// reads: ids.h app.ico data.bin\n#include \"ids.h\"\n1 ICON \"app.ico\"\n2 RCDATA \"data.bin\"\n");
      for (const char16_t* name : {u"app.ico", u"ids.h", u"data.bin"}) f.Write(Join(res, name), u"x");
      f.driver->OnBuild(&f.project, true);
      ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
      port::RemoveFile(Join(res, file));
      auto command = [&] {
        f.host->lines.clear();
        f.host->output.clear();
        rebuild ? f.driver->OnRebuild(&f.project, true) : f.driver->OnBuild(&f.project, true);
      };
      // A resource compiler that needs the file fails, with its own words.
      f.host->script = [](const std::vector<std::u16string>& a) {
        return a.size() == 4 && a[1] == u"-convert" ? 1 : WriteOutputs(a);
      };
      command();
      EXPECT_EQ(1, converts(f));
      EXPECT_FALSE(f.driver->lastCommandSucceeded());
      EXPECT_NE(std::u16string::npos, f.host->output.find(u"资源文件失败")) << port::ToUtf8(f.host->output);
      EXPECT_EQ(std::u16string::npos, f.host->output.find(u"不存在")) << port::ToUtf8(f.host->output);
      // One that does without it builds; the next 生成 has nothing to do.
      f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputs(a); };
      command();
      EXPECT_EQ(1, converts(f));
      EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
      f.host->lines.clear();
      f.driver->OnBuild(&f.project, true);
      EXPECT_TRUE(f.host->lines.empty()) << port::ToUtf8(f.host->output);
    }
  }
}

// The list a compiler leaves: each path once, read back as written; a
// list cut short reads as none.
TEST(IncludeScan, InputListReadsAsWritten) {
  std::vector<std::u16string> paths = {u"\\a\\资源\\app.rc", u"\\a\\b c\\ids.h", u"\\a\\app.rc", u"\\a\\资源\\app.rc",
                                       u"\\x\ny", u""};
  std::string text = InputListText(paths);
  EXPECT_EQ(port::ToUtf8(u"\\a\\资源\\app.rc\n\\a\\b c\\ids.h\n\\a\\app.rc\n"), text);
  std::vector<std::u16string> read;
  ASSERT_TRUE(ReadInputList(text, read));
  EXPECT_EQ((std::vector<std::u16string>{paths[0], paths[1], paths[2]}), read);
  for (const std::string& bad : {std::string("\\a\n\\b"), std::string("\\a\0\n", 4)}) {
    std::vector<std::u16string> none;
    EXPECT_FALSE(ReadInputList(bad, none));
    EXPECT_TRUE(none.empty());
  }
  std::vector<std::u16string> empty;
  EXPECT_TRUE(ReadInputList("", empty));
  EXPECT_EQ(u"out\\app.res.inputs", InputListPath(u"out\\app.res"));
}

// The compiler, its language file and the resource compiler are inputs of
// what they made: a newer release, or another language file, compiles
// again what the older one compiled, once. A record an earlier release
// wrote (outputs without their tools) compiles everything again once.
TEST(BuildDriver, ReplacedToolsCompileAgain) {
  Fixture f("tools");
  f.Write(f.Code(u"a.zmp"), u"x");
  f.Write(f.Code(u"b.zam"), u"x");
  f.Write(Join(f.project.GetResourceDir(), u"app.rc"), u"1 RCDATA \"data.bin\"\n");
  f.Write(Join(f.project.GetResourceDir(), u"data.bin"), u"x");
  auto build = [&] {
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    std::vector<std::u16string> compiled;
    for (const auto& l : f.host->lines) {
      std::u16string in = l.find(u"-convert") != std::u16string::npos ? u"app.rc" : std::u16string();
      for (const char16_t* name : {u"a.zmp", u"b.zam"})
        if (l.find(u"--in-source-file") != std::u16string::npos && l.find(name) != std::u16string::npos) in = name;
      if (!in.empty()) compiled.push_back(in);
    }
    return compiled;
  };
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(build(), (Names{u"a.zmp", u"b.zam", u"app.rc"}));
  EXPECT_EQ(build(), Names{});
  struct Change {
    const char16_t* file;
    Names compiled;
  } changes[] = {
      {u"zml\\ZML.exe", {u"a.zmp"}},
      {u"zml\\language\\default.zic", {u"a.zmp"}},
      {u"zasm\\ZASM.exe", {u"b.zam"}},
      {u"zasm\\language\\default.zic", {u"b.zam"}},
      {u"Dlgsmith\\Dlgsmith.exe", {u"app.rc"}},
  };
  int seconds = 5;
  for (const Change& c : changes) {
    SCOPED_TRACE(port::ToUtf8(c.file));
    f.Touch(Join(f.program, c.file), seconds += 5);
    EXPECT_EQ(build(), c.compiled);
    EXPECT_EQ(build(), Names{});
  }
  // Another compiler path in the options: the same bytes elsewhere.
  std::string bytes;
  port::ReadWholeFile(Join(f.program, u"zml\\ZML.exe"), bytes);
  port::CreateFolderPath(Join(f.program, u"zml2"));
  port::WriteWholeFile(Join(f.program, u"zml2\\ZML.exe"), bytes);
  f.options.zmlPath = Join(f.program, u"zml2\\ZML.exe");
  EXPECT_EQ(build(), Names{u"a.zmp"});
  EXPECT_EQ(build(), Names{});
  // An earlier release's record: each output's entry without its tools.
  for (CBuildRecord* record : {f.project.buildRecord.get()})
    for (size_t i = 0; i < record->Count(); ++i)
      if (!record->ObjectTime(i).empty() && record->FileName(i) != f.project.GetTargetPath(true))
        record->SetTimes(i, record->SourceTime(i), FileVersionText(
            Join(f.project.GetIntermediateDir(true),
                 StripExtension(record->FileName(i).substr(record->FileName(i).rfind(u'\\') + 1)) +
                     (LowerExtension(record->FileName(i)) == u"rc" ? u".res" : u".obj"))));
  EXPECT_EQ(build(), (Names{u"a.zmp", u"b.zam", u"app.rc"}));
  EXPECT_EQ(build(), Names{});
}

// The program may be written where the build wrote it before, and
// anywhere nothing is; never over a file the build did not make.
TEST(BuildSettings, OutputNeverReplacesAFileTheBuildDidNotMake) {
  Fixture f("output-rule");
  std::u16string p = f.project.projectFilePath.substr(0, f.project.projectFilePath.rfind(u'\\'));
  f.Write(Join(p, u"包含\\h.zmh"), u"x");
  f.Write(Join(p, u"..\\方案.zsl"), u"<?xml version=\"1.0\"?>\n<Z>");
  f.Write(Join(p, u"prog.exe"), u"MZ old program");
  f.Write(Join(p, u"debug.zdb"), u"x");
  f.Write(Join(p, u"other.exe"), u"MZ");
  port::CreateFolderPath(Join(p, u"other.zdb"));
  port::CreateFolderPath(Join(p, u"folder.exe"));
  struct Case {
    const char16_t* target;
    bool debug, refused;
  } cases[] = {
      {u"<工程>.\\输出\\调试\\Hello.exe", true, false},
      {u"<工程>.\\代码\\Hello.exe", true, false},
      {u"<工程>.\\Hello.exe", true, false},
      {u"<工程>.\\prog.exe", false, false},
      {u"<工程>.\\debug.exe", true, false},
      {u"<工程>.\\other.exe", true, true},
      {u"<工程>.\\包含\\h.zmh", false, true},
      {u"<工程>..\\方案.zsl", false, true},
      {u"<工程>.\\Hello.zpr", false, true},
      {u"<工程>.\\folder.exe", false, true},
  };
  for (const Case& c : cases) {
    (c.debug ? f.project.debugTargetPath : f.project.releaseTargetPath) = c.target;
    std::u16string why = BuildModeRefusal(f.project, c.debug);
    EXPECT_EQ(c.refused, !why.empty()) << port::ToUtf8(c.target) << ": " << port::ToUtf8(why);
    if (c.refused) EXPECT_NE(std::u16string::npos, why.find(u"会覆盖")) << port::ToUtf8(why);
  }
  // The record names inputs too: a file it holds is not the build's own
  // for that.
  f.project.releaseTargetPath = u"<工程>.\\包含\\h.zmh";
  f.project.buildRecord = std::make_unique<CBuildRecord>();
  f.project.buildRecord->Append(f.project.GetTargetPath(false), u"1", u"");
  EXPECT_NE(u"", BuildModeRefusal(f.project, false));
}

// Two projects of a solution: their intermediate folders, programs and
// debug data are their own, as the two build modes' are.
TEST(BuildSettings, ProjectsOfASolutionShareNoOutputs) {
  Fixture f("sharing");
  f.Write(f.Code(u"a.zmp"), u"x");
  CProjectInfo lib;
  std::u16string folder = f.project.projectFilePath.substr(0, f.project.projectFilePath.rfind(u'\\'));
  lib.SetDefaults(Join(folder, u"..\\Lib\\Lib.zpr"), u"Lib", kProjectConsoleApp);
  struct Case {
    const char16_t *inter, *target;  // Lib's debug settings
    const char16_t* says;             // null: Hello builds
  } cases[] = {
      {u"<工程>.\\输出\\调试\\", u"<工程>.\\输出\\调试\\Lib.exe", nullptr},
      {u"<工程>..\\Hello\\输出\\调试\\", u"<工程>.\\输出\\调试\\Lib.exe", u"也用中间文件目录"},
      {u"<工程>..\\Hello\\输出\\纯净\\", u"<工程>.\\输出\\调试\\Lib.exe", u"也用中间文件目录"},
      {u"<工程>.\\输出\\调试\\", u"<工程>..\\Hello\\输出\\调试\\Hello.exe", u"的生成文件名也是"},
      {u"<工程>.\\输出\\调试\\", u"<工程>..\\Hello\\输出\\调试\\Hello.dll", u"共用调试数据文件"},
  };
  for (const Case& c : cases) {
    lib.debugIntermediateDir = c.inter;
    lib.debugTargetPath = c.target;
    f.driver->SetSolutionProjects({&lib, &f.project});
    f.host->output.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(!c.says, f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    if (c.says) EXPECT_NE(std::u16string::npos, f.host->output.find(c.says)) << port::ToUtf8(f.host->output);
  }
}

// Every open, modified document the build reads is saved before it
// compiles, wherever it lies (a solution's shared header folder), and also
// what a saved header comes to include; documents it does not read stay
// as they are.
TEST(BuildDriver, OpenDocumentsTheBuildReadsAreSaved) {
  Fixture f("save-read");
  std::u16string shared = Join(f.root, u"方案\\公共");
  f.Write(f.Code(u"a.zmp"), u".包含文本 <..\\..\\公共\\h.zmh>\n");
  f.Write(Join(shared, u"h.zmh"), u"// 3\n");
  f.Write(Join(shared, u"g.zmh"), u"// g\n");
  f.Write(Join(shared, u"other.zmh"), u"// other\n");
  f.Write(Join(f.project.GetResourceDir(), u"app.rc"),
          u"// reads: ..\\..\\公共\\data.bin\n1 RCDATA \"..\\..\\公共\\data.bin\"\n");
  f.Write(Join(shared, u"data.bin"), u"A");
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  f.host->modified = {{Join(shared, u"h.zmh"), u".包含文本 <g.zmh>\n// 4\n"},
                      {Join(shared, u"g.zmh"), u"// g2\n"},
                      {Join(shared, u"data.bin"), u"B"},
                      {Join(shared, u"other.zmh"), u"// unsaved\n"}};
  f.host->saved.clear();
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  EXPECT_EQ("// g2\n", wst::ReadAll(Join(shared, u"g.zmh")));
  EXPECT_EQ("B", wst::ReadAll(Join(shared, u"data.bin")));
  EXPECT_EQ(1u, f.host->modified.size()) << "only the document nothing reads stays unsaved";
  EXPECT_EQ(1u, f.host->modified.count(Join(shared, u"other.zmh")));
  EXPECT_EQ(1, f.Compiles()) << "a.zmp compiles again";
  // A document that cannot be saved stops the build.
  f.host->modified = {{Join(shared, u"h.zmh"), u"// 5\n"}};
  f.host->saveFails = true;
  f.driver->OnBuild(&f.project, true);
  EXPECT_FALSE(f.driver->lastCommandSucceeded());
}

}  // namespace

namespace {

// A compiler that leaves the list of what it read beside the object, as
// ZML does: the source, the header its first line names ("// reads: NAME",
// beside the source) and the code-generation library ZMount.dll beside it.
int WriteOutputsAndList(const std::vector<std::u16string>& args, int code = 0) {
  int r = WriteOutputs(args, code);
  std::u16string object = After(args, u"--out-obj-file"), source = After(args, u"--in-source-file");
  if (object.empty()) return r;
  std::u16string text = port::FromSystemCodePage(wst::ReadAll(source));
  std::vector<std::u16string> read{port::FullPath(source)};
  const std::u16string mark = u"// reads: ";
  if (text.compare(0, mark.size(), mark) == 0) {
    std::u16string name = text.substr(mark.size(), text.find(u'\n') - mark.size());
    read.push_back(port::FullPath(Join(source.substr(0, source.rfind(u'\\')), name)));
  }
  std::u16string compiler = args[0];
  read.push_back(Join(compiler.substr(0, compiler.rfind(u'\\')), u"ZMount.dll"));
  port::WriteWholeFile(InputListPath(object), InputListText(read));
  return r;
}

}  // namespace

// Each object is recorded with the versions of what its own compile read,
// when that compile ends. A header changed while another source has an
// error: 生成 compiles the first with the new header and fails at the
// second; the header put back with its old time (a restore from a backup)
// and the error fixed, 生成 compiles the first again, whether the compiler
// lists what it read or the build asks its reader.
TEST(BuildDriver, AFailedBuildKeepsWhatEachObjectWasCompiledFrom) {
  for (bool lists : {false, true}) {
    SCOPED_TRACE(lists ? "the compiler lists what it read" : "the build reads the sources");
    Fixture f(lists ? "restored-listed" : "restored");
    // The first compiled source of the walk reads h.zmh; the other one fails when marked.
    f.Write(f.Code(u"h.zmh"), u"整数32 基 = 3;\n");
    f.Write(f.Code(u"a.zmp"), u"// reads: h.zmh\n.包含文本 <.\\h.zmh>\n");
    f.Write(f.Code(u"b.zmp"), u"// reads: h.zmh\n.包含文本 <.\\h.zmh>\n");
    bool broken = false;
    f.host->script = [&](const std::vector<std::u16string>& a) {
      return lists ? WriteOutputsAndList(a) : WriteOutputs(a);
    };
    f.driver->OnBuild(&f.project, true);
    f.driver->OnBuild(&f.project, true);
    ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    // The source the walk compiles second fails.
    std::vector<std::u16string> order;
    for (const auto& l : f.host->lines)
      if (l.find(u"--in-source-file") != std::u16string::npos) order.push_back(l);
    ASSERT_EQ(2u, order.size());
    std::u16string second = order[1].find(f.Code(u"b.zmp")) != std::u16string::npos ? f.Code(u"b.zmp") : f.Code(u"a.zmp");
    f.host->script = [&](const std::vector<std::u16string>& a) {
      if (broken && After(a, u"--in-source-file") == second) return -3;
      return lists ? WriteOutputsAndList(a) : WriteOutputs(a);
    };
    wst::Run("cp -p " + wst::Quoted(f.Code(u"h.zmh")) + " " + wst::Quoted(f.Code(u"h.keep")));
    f.Write(f.Code(u"h.zmh"), u"整数32 基 = 5;\n");
    f.Touch(f.Code(u"h.zmh"), 10);
    f.Touch(second, 10);
    broken = true;
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_FALSE(f.driver->lastCommandSucceeded());
    EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);
    // Put back with its old time; the error fixed.
    wst::Run("cp -p " + wst::Quoted(f.Code(u"h.keep")) + " " + wst::Quoted(f.Code(u"h.zmh")));
    broken = false;
    f.Touch(second, 20);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);
    f.host->lines.clear();
    f.driver->OnBuild(&f.project, true);
    EXPECT_EQ(0, f.Compiles()) << port::ToUtf8(f.host->output);
    EXPECT_EQ(0, f.Links()) << port::ToUtf8(f.host->output);
  }
}

// A tool is all of its files: a code-generation library the compiler
// listed as run, or the linker, replaced by another release (other bytes,
// another time), compiles or links again; with nothing changed a build
// with lists reads no source.
TEST(BuildDriver, ReplacedLibraryOrLinkerBuildsAgain) {
  Fixture f("replaced");
  f.Write(f.Code(u"a.zmp"), u"x\n");
  f.Write(f.Code(u"b.zmp"), u"y\n");
  f.host->script = [](const std::vector<std::u16string>& a) { return WriteOutputsAndList(a); };
  f.driver->OnBuild(&f.project, true);
  ASSERT_TRUE(f.driver->lastCommandSucceeded()) << port::ToUtf8(f.host->output);
  std::u16string zmount = Join(f.program, u"zml\\ZMount.dll");
  f.Write(zmount, u"release 1");
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);  // the library appeared where ZML looked
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles()) << port::ToUtf8(f.host->output);
  EXPECT_EQ(0, f.Links());
  f.Write(zmount, u"release 2");
  f.Touch(zmount, 10);
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(2, f.Compiles()) << port::ToUtf8(f.host->output);
  // The linker: links again, compiles nothing.
  std::u16string linker = Join(f.program, u"zasm\\link.exe");
  f.Write(linker, u"another linker");
  f.Touch(linker, 20);
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles()) << port::ToUtf8(f.host->output);
  EXPECT_EQ(1, f.Links()) << port::ToUtf8(f.host->output);
  f.host->lines.clear();
  f.driver->OnBuild(&f.project, true);
  EXPECT_EQ(0, f.Compiles() + f.Links()) << port::ToUtf8(f.host->output);
}
