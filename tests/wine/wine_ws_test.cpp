// Windows-side checks of the IDE workspace models, run under wine64 with
// LANG=zh_CN.UTF-8 (ANSI code page 936) by scripts/wine-smoke: a solution
// and a project written and read back in a folder with a Chinese name,
// through wide paths and code page 936, with real drive-letter paths.
//
// Also the build's Windows runner: output in chunks with a double-byte
// character across the 4096-byte boundary, exit codes, a missing program,
// the launcher's message, and UI messages dispatched while a tool runs.
//
//   wine_ws_test                 runs every check
//   wine_ws_test --child MODE    helper for the runner checks
//
// Leaves "中文方案\中文方案.zsl", "中文方案\工程\工程.zpr" and
// "中文方案\config\option.xml" in the current folder for the script to
// look at. Exit code 0 when every check passes.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ide/workspace/build/toolcommands.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/fs.h"
#include "port/port.h"
#include "ide/workspace/win32/pump.h"
#include "ide/workspace/win32/win32host.h"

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

// A tool run's exit code, named with what it was when it differs (an
// unexpected code tells a child that died at its start, 0xC0000xxx, from
// one that ran and failed).
#define CHECK_EXIT(run, want)                                                           \
  do {                                                                                  \
    ++g_checks;                                                                         \
    const int got_ = (run);                                                             \
    if (got_ != (want)) {                                                               \
      ++g_failures;                                                                     \
      std::printf("FAILED %s:%d: %s == %d (it was %d, 0x%x)\n", __FILE__, __LINE__, #run, \
                  (want), got_, static_cast<unsigned>(got_));                           \
      std::fflush(stdout);                                                              \
    }                                                                                   \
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

// The helper's output: 4095 letters, then "汉" across the 4096-byte
// boundary, then more GBK text; exit code 3.
std::string ChildGbkOutput() {
  return std::string(4095, 'a') + "\xBA\xBA" + std::string(3000, 'b') + "\xD7\xD6\n";
}

int Child(const char* mode) {
  if (std::strcmp(mode, "gbk") == 0) {
    std::string text = ChildGbkOutput();
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 3;
  }
  if (std::strcmp(mode, "big") == 0) {
    // 10 MB of GBK text in lines.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string line = std::string(78, 'x') + "\xBA\xBA\n";
    for (int i = 0; i < 10 * 1024 * 1024 / 81; ++i) std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  if (std::strcmp(mode, "sleep") == 0) {
    Sleep(400);
    std::printf("done\n");
    return 0;
  }
  return 0;  // "none": no output
}

bool g_dispatched = false;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP + 7) {
    g_dispatched = true;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Runner() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::u16string program(self, self + wcslen(self));
  std::u16string quoted = u"\"" + program + u"\"";
  std::u16string printed;
  Win32BuildHost host(u"C:\\");
  int appends = 0;
  host.print = [&](const std::u16string& text) {
    printed += text;
    ++appends;
  };
  CHECK_EXIT(host.RunToolCaptured(quoted + u" --child gbk", u""), 3);
  CHECK(printed == port::FromSystemCodePage(ChildGbkOutput()));
  CHECK(appends >= 2);
  printed.clear();
  CHECK_EXIT(host.RunToolCaptured(quoted + u" --child none", u""), 0);
  CHECK(printed.empty());
  CHECK_EXIT(host.RunToolCaptured(u"\"C:\\no\\such\\program.exe\" x", u""), -1);
  CHECK(printed.empty());
  CHECK(host.ShortPath(program).size() > 0);

  ToolCommands tools(host);
  tools.LaunchProgram(u"C:\\no\\such.exe", u"C:\\");
  CHECK(printed == u"启动程序失败：程序 C:\\no\\such.exe 不存在\n");

  // A message posted before the run is dispatched while the tool runs.
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"zt_ws_probe";
  RegisterClassW(&wc);
  HWND probe = CreateWindowW(L"zt_ws_probe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  CHECK(probe != nullptr);
  PostMessageW(probe, WM_APP + 7, 0, 0);
  bool seenDuringRun = false;
  host.print = [&](const std::u16string&) { seenDuringRun = g_dispatched; };
  CHECK_EXIT(host.RunToolCaptured(quoted + u" --child sleep", u""), 0);
  CHECK(seenDuringRun);
  DestroyWindow(probe);

  // The pump returns without messages once the time asked has passed (not
  // before), and keeps a WM_QUIT. The minute is only an outer limit for a
  // pump that comes back far too late, not a judgement of the machine's
  // speed.
  DWORD start = GetTickCount();
  int elapsed = PumpMessagesFor(100);
  CHECK(elapsed >= 100 && GetTickCount() - start >= 100 && GetTickCount() - start < 60000);
  PostQuitMessage(5);
  PumpMessagesFor(50);
  MSG msg;
  CHECK(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.wParam == 5);
}

}  // namespace

// wine_ws_test --bench: 10 MB of output through the IDE's runner (decoded
// and appended chunk by chunk, the pump running) against port::RunProcess
// (collected whole); one run each, milliseconds printed.
int Bench() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::u16string program(self, self + wcslen(self));
  Win32BuildHost host(u"C:\\");
  size_t chars = 0;
  host.print = [&](const std::u16string& text) { chars += text.size(); };
  DWORD t0 = GetTickCount();
  int rc1 = host.RunToolCaptured(u"\"" + program + u"\" --child big", u"");
  DWORD t1 = GetTickCount();
  std::string output;
  const std::u16string args[] = {u"--child", u"big"};
  int rc2 = port::RunProcess(program, args, 2, output);
  DWORD t2 = GetTickCount();
  std::printf("RunToolCaptured: %lu ms (%zu characters, exit %d)\nport::RunProcess: %lu ms (%zu bytes, exit %d)\n",
              static_cast<unsigned long>(t1 - t0), chars, rc1, static_cast<unsigned long>(t2 - t1), output.size(), rc2);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "--bench") == 0) return Bench();
  ProjectInChineseFolder();
  Runner();
  std::printf("wine_ws_test: %d checks, %d failed\n", g_checks, g_failures);
  return g_failures == 0 ? 0 : 1;
}
