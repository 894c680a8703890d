// The Windows entry of Dlgsmith (Unicode, GUI subsystem). Conversion mode
// runs without a window; the editor window arrives with the window kit.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "dlgsmith/shell/core/commandline.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::u16string> args;
  for (int i = 0; argv && i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  if (argv) LocalFree(argv);
  dlg::InitializeDlgsmith();
  dlg::ScanResult result = dlg::ScanCommandLine(args);
  return result.converted ? result.exitCode : 0;
}
