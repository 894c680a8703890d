// The Windows entry of Dlgsmith (Unicode, GUI subsystem). Conversion mode
// runs without a window; otherwise the main window opens, with the file
// named on the command line.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "dlgsmith/windows/dialogeditor/dialogeditor.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/shell/update.h"
#include "dlgsmith/shell/updatesettings.h"
#include "dlgsmith/windows/kit/propertygrid.h"
#include "dlgsmith/windows/kit/systemerror.h"
#include "dlgsmith/windows/kit/window.h"
#include "port/port.h"
#include "dlgsmith/windows/panels/logwindow.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/mainwindow/messageloop.h"
#include "dlgsmith/windows/panels/optionsdialog.h"
#include "dlgsmith/update/updateservices.h"
#ifdef DLGSMITH_TEST_HOOK
#include "dlgsmith/windows/hooks/testhook.h"
#endif

namespace {

struct StartArguments {
  HINSTANCE instance;
  int showCommand;
};

// The first start asks whether to configure the include paths (the page of
// the Preferences opens on Yes), and writes the settings file either way.
void AskForIncludePaths(HWND main) {
#ifdef DLGSMITH_TEST_HOOK
  // The checks start the program without a settings file; only the check
  // of this question asks for it.
  if (GetEnvironmentVariableW(L"DLGSMITH_TEST_FIRST_RUN", nullptr, 0) == 0) return;
#endif
  if (!dlg::IncludePathsQuestionDue()) return;
  if (dlg::ShowMessage(dlg::GetUiString(264), u"Dlgsmith", dlg::kMbYesNo | dlg::kMbIconQuestion) == dlg::kIdYes)
    dlg::ShowOptionsDialog(main, 130);
  dlg::SaveSettings();
}

int ApplicationMain(void* context) {
  const auto& start = *static_cast<const StartArguments*>(context);
  HINSTANCE instance = start.instance;
  const int showCommand = start.showCommand;
  const std::vector<std::u16string> args = port::ProgramArguments(0, nullptr);
  dlg::InitializeDlgsmith();
  dlg::ScanResult result = dlg::ScanCommandLine(args);
  if (result.converted) return result.exitCode;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  dlg::kit::RegisterKitClasses(instance);
  dlg::kit::RegisterPropertyGridClasses(instance);
  dlg::kit::ComputeInterfaceColours();
  dlg::RegisterLinkClass(instance);
  dlg::RegisterDialogEditor();
  dlg::RegisterKindEditors();
#ifdef DLGSMITH_TEST_HOOK
  if (!dlg::LoadTestHook()) return 1;
#endif
  dlg::MainWindow main;
  if (!main.CreateMain(showCommand)) {
    // Without a window nothing can be shown: say why on standard error
    // (a session started from a shell or a script sees it), and in a box
    // when the desktop is there to show one.
    const DWORD error = GetLastError();
    wchar_t display[128] = L"";
    std::u16string why = u"the main window could not be created: " + dlg::kit::SystemErrorText(error);
    if (!GetDesktopWindow()) why += u"; there is no desktop window";
    if (GetEnvironmentVariableW(L"DISPLAY", display, 128) - 1 < 127)
      why += u"; DISPLAY is " + std::u16string(reinterpret_cast<const char16_t*>(display));
#ifdef DLGSMITH_TEST_HOOK
    dlg::ReportTestHookExit(1, why);
#else
    dlg::PrintToStandardError(u"Dlgsmith: " + why);
    if (GetDesktopWindow()) MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(why.c_str()), L"Dlgsmith", MB_ICONERROR);
#endif
    return 1;
  }
  dlg::GetDocument().userInterfaceUp = true;
#ifdef DLGSMITH_TEST_HOOK
  dlg::StartTestHook();
#endif
  dlg::StartHoverTimer();
  AskForIncludePaths(main.Handle());
  if (!result.fileToOpen.empty()) main.OpenFile(result.fileToOpen);
  // The silent update check, only when an update source is set (both
  // settings are empty by default).
  if (dlg::GetSettings().Has(dlg::kOptAutoCheckUpdate) && dlg::UpdateSourceUsable(dlg::GetUpdateSource()))
    dlg::StartUpdateCheck(main.Handle(), false);

  dlg::RunMessageLoop(main.Handle());
  dlg::CloseDocument();
  dlg::FinishPendingUpdate();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  StartArguments start{instance, showCommand};
#ifdef DLGSMITH_TEST_HOOK
  const bool reportOnly = true;  // no one answers a box in a check
#else
  const bool reportOnly = false;
#endif
  return dlg::GuardedMain(&ApplicationMain, &start, reportOnly);
}
