/*
 * Registers a second group of handlers in the main frame's command table and holds the longer
 * ones: options, line jump, disassembly and closing documents. The handlers keep a pointer to the
 * frame and ask it for the current state when they run, so the frame must outlive its table.
 * Closing goes through DocumentCloser, which offers the open documents to the portable rules for
 * close-all and for quitting. AddRemainingFrameCommands needs the frame's window and loaded
 * options, since it reads the update setting at once; that check is posted and so runs later, from
 * the message loop.
 */
#include "ide/workspace/shell/win32/framecommands.h"

#include "ide/framework/win32/customizedlg.h"
#include "ide/workspace/build/toolcommands.h"
#include "ide/workspace/commands/framerules.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/dialogs.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/outputwnd.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/shell/win32/windowsdialog.h"
#include "ide/workspace/shell/win32/settingsdlg.h"
#include "ide/workspace/shell/win32/shellhelpers.h"
#include "port/fs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace {

void ShellOpen(const std::wstring& path) {
  ::ShellExecuteW(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Works on a list of documents taken at construction, so one opened afterwards is not in it.
// Indexes shift when a document closes: after Close(0) on three documents, the former number 1 is
// number 0 and the count is 2.
class DocumentCloser : public zcmd::CloseAllHost {
 public:
  explicit DocumentCloser(CMainFrame& f) : frame_(f), docs_(g_app.AllDocuments()) {}
  size_t DocumentCount() override { return docs_.size(); }
  bool IsModified(size_t i) override { return docs_[i]->IsModified(); }
  bool HasPath(size_t i) override { return !docs_[i]->m_path.empty(); }
  SaveResult Save(size_t i) override {
    zfw::CDocument* d = docs_[i];
    if (d->DoFileSave(frame_.m_hWnd)) return kSaved;
    // A cancelled save dialog is told apart from a save that failed, so that the closing rules can
    // treat the two differently.
    return d->m_saveDialogCancelled ? kSaveCancelled : kNotSaved;
  }
  void Close(size_t i) override {
    zfw::CDocument* d = docs_[i];
    // The entry leaves the list before the window is destroyed, so the list holds no pointer to a
    // document that is being torn down.
    docs_.erase(docs_.begin() + static_cast<std::ptrdiff_t>(i));
    d->SetModifiedFlag(false);  // closing here never asks again
    ::SendMessageW(frame_.m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d->m_frame->m_hWnd), 0);
  }
  int AskSaveAll() override {
    return zfw::AfxMessageBox(frame_.m_hWnd, L"关闭所有文档,保存所有修改过的文件?", MB_YESNOCANCEL | MB_ICONQUESTION);
  }

 private:
  CMainFrame& frame_;
  std::vector<zfw::CDocument*> docs_;
};

void JumpToLine(CMainFrame& f) {
  CZLIDEView* view = f.ActiveCodeView();
  // The first line-jump box that has a window (the toolbars may have been customised).
  HWND box = f.FindToolCombo(ID_JUMP_TO_LINE);
  if (!view || !box) return;
  wchar_t buf[64] = {};
  ::GetWindowTextW(box, buf, 63);
  int line = zcmd::LineJumpTarget(zfw::U(buf), view->GetLineCount());
  // A negative target means that the text names no line; caret and focus then stay where they are.
  if (line < 0) return;
  view->GoToLineColumn(line, 0);
  ::SetFocus(view->FocusWindow());
}

// Disassembles a program file chosen in the open dialog into a ".dza" file
// beside it and opens that.
void DisassemblePeFile(CMainFrame& f) {
  // This comes before the dialog, so the output pane is emptied even when the user cancels.
  f.ClearBuildOutput();
  std::u16string folder = zfw::U(f.GetProgramDirectory());
  std::u16string tool = ResolveConfigPath(folder, f.m_options.dzasmPath);
  std::u16string language = ResolveConfigPath(folder, f.m_options.dzasmLanguageFile);
  wchar_t buf[260] = {};
  OPENFILENAMEW ofn = {sizeof ofn};
  ofn.hwndOwner = ::GetActiveWindow();
  ofn.lpstrFile = buf;
  ofn.nMaxFile = 260;
  // Descriptions and patterns alternate, each ended by a null. The literal's own terminator
  // supplies the second null that closes the list.
  ofn.lpstrFilter = L"执行文件(*.exe)\0*.exe\0动态库文件(*.dll)\0*.dll\0所有文件(*.*)\0*.*\0";
  ofn.lpstrTitle = L"Z语言反汇编";
  ofn.lpstrInitialDir = L".";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
  if (!::GetOpenFileNameW(&ofn)) return;
  std::wstring chosen = buf;
  size_t dot = chosen.rfind(L'.');
  // For example C:\x\app.exe gives C:\x\app.dza; a path without a dot has .dza appended.
  std::wstring output = (dot == std::wstring::npos ? chosen : chosen.substr(0, dot)) + L".dza";
  // OpenSourceAt reuses a document that is already open, so an earlier listing must be closed
  // first for the new file to be read. The false limits the closing to this path.
  g_app.CloseDocuments(output, false);
  Win32BuildHost host(folder);
  // The callbacks hold f by reference; host and tools are local to this call, so they end before
  // the frame does.
  host.print = [&f](const std::u16string& text) { f.PrintOutput(zfw::W(text)); };
  host.clear = [&f] { f.ClearBuildOutput(); };
  ToolCommands tools(host);
  if (tools.DisassemblePeFile(tool, zfw::U(output), zfw::U(chosen), language)) f.OpenSourceAt(output, -1, -1);
  f.PrintOutput(L"\n---------完成---------\n");
}

}  // namespace

bool CloseDocumentsToQuit(CMainFrame& f) {
  // The list is taken anew for each attempt to quit, so it fits the documents open at that moment.
  DocumentCloser closer(f);
  return zcmd::CloseDocumentsToQuit(closer);
}

void RunOptionsDialog(CMainFrame& f) {
  CDlgSystemOption dlg;
  // The dialog edits its own copy, so Cancel, or OK without a changed page, leaves the frame's
  // options and the file untouched.
  dlg.m_options.CopyFrom(f.m_options);
  if (dlg.DoModal(f.m_hWnd) != IDOK || !dlg.m_options.AnyPageChanged()) return;
  dlg.m_options.CopyTo(f.m_options);
  // A failed save is reported, yet the new options stay in force for this session and are applied
  // below.
  if (!f.m_options.Save(f.m_optionsFilePath))
    zfw::AfxMessageBox(f.m_hWnd, L"选项保存失败: " + zfw::W(f.m_optionsFilePath), MB_OK | MB_ICONERROR);
  f.m_outputWnd->SetBackground(f.m_options.zmlColors[0]);
  // Views that are not code views fail the cast and are skipped.
  for (zfw::CDocument* d : g_app.AllDocuments())
    if (auto* v = dynamic_cast<CZLIDEView*>(d->GetView())) v->ApplyEditorSettings();
}

void AddRemainingFrameCommands(CMainFrame& f) {
  auto& c = f.Commands();
  CMainFrame* frame = &f;
  c.On(ID_OPTIONS, [frame] { RunOptionsDialog(*frame); });
  // Passes true, where the frame's start-up call passes false to add just the kinds not registered
  // yet.
  c.On(ID_ASSOCIATE_FILES, [frame] { RegisterFileAssociations(frame->m_programPath, true); });
  c.On(ID_CHECK_UPDATE, [] { CheckForUpdate(); });
  // The check at start-up when the options ask for it (silent unless newer).
  if (f.m_options.updateAtStart) ::PostMessageW(f.m_hWnd, WM_COMMAND, ID_CHECK_UPDATE, 0);
  c.On(ID_HOME_PAGE, [] { OpenWebAddress(ProfileText(L"Settings", L"HomePageAddress")); });
  c.On(ID_RESOURCE_EDITOR, [frame] { ShellOpen(frame->GetProgramDirectory() + L"\\Dlgsmith\\Dlgsmith.exe"); });
  c.On(ID_HELP_ZML, [frame] { ShellOpen(frame->GetProgramDirectory() + L"\\help\\zml.chm"); });
  c.On(ID_HELP_ZASM, [frame] { ShellOpen(frame->GetProgramDirectory() + L"\\help\\zasm.chm"); });
  // The work is done by the explorer pane's own handler. The item is enabled while no solution is
  // open and no build runs.
  c.On(ID_NEW_SOLUTION, [frame] { frame->m_fileView->Commands().Execute(ID_NEW_SOLUTION); },
       [frame](zfw::CmdUI& ui) { ui.Enable(!frame->IsBuilding() && !frame->m_fileView->HasSolution()); });
  c.On(ID_JUMP_TO_LINE, [frame] { JumpToLine(*frame); });
  c.On(ID_DISASSEMBLE_PE, [frame] { DisassemblePeFile(*frame); });
  c.On(ID_WINDOW_MANAGER, [frame] {
    ShowWindowsDialog(*frame);
  });
  c.On(ID_VIEW_CUSTOMIZE, [frame] { zfw::ShowCustomizeDialog(*frame); });
  // 关闭所有文档: the one close-all, with the rules of zcmd::CloseAllDocuments.
  c.On(ID_CLOSE_ALL, [frame] {
    // Made when the command runs, not when it is registered, so the list holds the documents open
    // now.
    DocumentCloser closer(*frame);
    zcmd::CloseAllDocuments(closer);
  });
  c.On(ID_OPEN_CONTAINING_FOLDER,
       [frame] {
         zfw::CView* v = frame->GetActiveView();
         // Repeats the test of the enabling function, since a command sent from code does not pass
         // through the menu state.
         if (v && v->GetDocument() && !v->GetDocument()->m_path.empty())
           OpenContainingFolder(v->GetDocument()->m_path);
       },
       [frame](zfw::CmdUI& ui) {
         zfw::CView* v = frame->GetActiveView();
         ui.Enable(v && v->GetDocument() && !v->GetDocument()->m_path.empty());
       });
}
