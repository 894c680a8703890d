// Windows-side checks of the IDE workspace models, run under wine64 with
// LANG=zh_CN.UTF-8 (ANSI code page 936) by scripts/wine-smoke: a solution
// and a project written and read back in a folder with a Chinese name,
// through wide paths and code page 936, with real drive-letter paths.
//
// Leaves "中文方案\中文方案.zsl", "中文方案\工程\工程.zpr" and
// "中文方案\config\option.xml" in the current folder for the script to
// look at. Exit code 0 when every check passes.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

int g_checks = 0;
int g_failures = 0;

#define CHECK(cond)                                                   \
  do {                                                                \
    ++g_checks;                                                       \
    if (!(cond)) {                                                    \
      ++g_failures;                                                   \
      std::printf("FAILED %s:%d: %s\n", __FILE__, __LINE__, #cond);   \
      std::fflush(stdout);                                            \
    }                                                                 \
  } while (0)

std::string Ansi(const std::u16string& s) { return port::ToSystemCodePage(s); }

void ProjectInChineseFolder() {
  CHECK(GetACP() == 936);
  std::u16string root = port::FullPath(u"中文方案");
  CHECK(root.size() > 3 && root[1] == u':');  // a real drive-letter path
  CHECK(port::CreateFolderPath(root + u"\\工程"));
  std::u16string solutionPath = root + u"\\中文方案.zsl";
  std::u16string projectPath = root + u"\\工程\\工程.zpr";

  CHECK(CreateProjectFile(Ansi(projectPath).c_str()));
  CProjectInfo info;
  info.SetDefaults(projectPath, u"工程", kProjectConsoleApp);
  info.buildRecord->Append(root + u"\\工程\\代码\\主程序.zmp", u"Mon Dec 14 17:30:22 2026\n", u"");
  CHECK(SaveProjectFile(info, projectPath));
  CProjectInfo back;
  CHECK(LoadProjectInfo(projectPath, back));
  CHECK(back.name == u"工程");
  CHECK(back.GetCodeDir() == root + u"\\工程\\代码\\");
  CHECK(back.GetTargetPath(true) == root + u"\\工程\\输出\\调试\\工程.exe");
  CHECK(back.buildRecord && back.buildRecord->Count() == 1);
  CHECK(back.buildRecord->FindEntry(root + u"\\工程\\代码\\主程序.zmp") == 0);
  CHECK(back.buildRecord->SourceTime(0) == u"Mon Dec 14 17:30:22 2026\n");

  CHECK(CreateSolutionFile(Ansi(solutionPath).c_str()));
  CSolutionFileData solution;
  solution.SetName(u"中文方案");
  std::u16string relative = projectPath;
  CHECK(MakeRelativePath(solutionPath, relative));
  CHECK(relative == u".\\工程\\工程.zpr");
  CSolutionProjectEntry entry;
  CHECK(entry.SetPath(relative));
  solution.AppendProject(entry);
  CHECK(WriteSolutionFile(Ansi(solutionPath).c_str(), solution));
  CSolutionFileData read;
  CHECK(ReadSolutionFile(Ansi(solutionPath).c_str(), read));
  CHECK(read.projects.size() == 1);
  std::u16string absolute = ToWideString(read.projects.front().path);
  CHECK(MakeAbsolutePath(solutionPath, absolute));
  CHECK(absolute == projectPath);
  // Letter case does not matter to the relative form on Windows paths.
  std::u16string upper = projectPath;
  for (auto& c : upper) if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  CHECK(MakeRelativePath(solutionPath, upper));

  // Options: the "config" folder is made on save.
  std::u16string optionPath = root + u"\\config\\option.xml";
  CSystemOptions options;
  options.Load(optionPath);
  CHECK(options.Save(optionPath));
  CSystemOptions optionsBack;
  optionsBack.Load(optionPath);
  CHECK(std::u16string(optionsBack.zasmFont.lfFaceName) == u"宋体");

  // Cuts follow code page 936's lead bytes.
  char buffer[4];
  bool cut = false;
  CHECK(CopyToAnsiBuffer(sizeof buffer, u"a汉字", buffer, &cut) == 4 && cut);
  CHECK(std::strcmp(buffer, "a\xBA\xBA") == 0);
  CHECK(CopyToAnsiBuffer(sizeof buffer, u"汉字", buffer, &cut) == 3 && cut);

  // A folder resolved from another one, past 260 characters.
  std::u16string longPath = u".\\" + std::u16string(280, u'x') + u"\\f.txt";
  CHECK(ResolveFromDirectory(root, longPath));
  CHECK(longPath == root + u"\\" + std::u16string(280, u'x') + u"\\f.txt");
}

}  // namespace

int main() {
  ProjectInChineseFolder();
  std::printf("wine_ws_test: %d checks, %d failed\n", g_checks, g_failures);
  return g_failures == 0 ? 0 : 1;
}
