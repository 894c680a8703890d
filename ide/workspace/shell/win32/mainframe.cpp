/*
 * Builds the main window and ties its parts together: toolbars, panes, options, build driver and
 * commands. OnCreate sets them up in an order that matters, because later steps use the panes, the
 * options and the host made before them. Build commands go through RunBuild, which takes projects
 * from the explorer and hands them to the driver, whose text comes back through PrintOutput.
 * Messages are also handled during a build, so RunBuild ignores a second command and OnClose puts
 * a close off through closePending_. Files reach the window by dialog, by drop or by
 * WM_OPEN_SOURCE_FILE.
 */
#include "ide/workspace/shell/win32/mainframe.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdarg>

#include "ide/designer/win32/formview.h"
#include "ide/designer/win32/toolboxpane.h"
#include "ide/workspace/commands/treecommands.h"
#include "ide/workspace/model/look.h"
#include "ide/workspace/shell/shelllogic.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/debugcommands.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/framecommands.h"
#include "ide/workspace/shell/win32/outputwnd.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/shell/win32/shellhelpers.h"
#include "ide/workspace/win32/pump.h"
#include "port/fs.h"

namespace {

class CAboutDlg : public zfw::CDialog {
 public:
  // The first line carries the program's version; a fixed block follows.
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {
    // Four numbers of at most 11 characters, three dots, the six characters of "ZLIDE " and the
    // terminator make 54, which fits in 64.
    wchar_t version[64];
    wsprintfW(version, L"ZLIDE %d.%d.%d.%d", g_app.m_versionMajor, g_app.m_versionMinor, g_app.m_versionBuild,
              g_app.m_versionRevision);
    m_text = std::wstring(version) +
             L"\r\n\r\nZ语言集成开发环境\r\n"
             L"汇编语言(.zam .zah)与中间语言(.zmp .zmh)的编辑、生成和调试。\r\n\r\n"
             L"F7 编译当前工程,F8 编译并运行;双击输出窗口中的错误行可跳到出错的位置。";
  }
  std::wstring m_text;

 protected:
  BOOL OnInitDialog() override {
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_TEXT, m_text.c_str());
    // TRUE lets the dialog manager give the focus to the first control.
    return TRUE;
  }
};

}  // namespace

// The cast is unchecked, so the application's main window has to be a CMainFrame. The result is
// null as long as no main window is set.
CMainFrame* GetMainFrame() { return static_cast<CMainFrame*>(g_app.m_pMainWnd); }

CMainFrame::CMainFrame() {
  // 32768 characters hold the longest path Windows allows. The call returns the length without the
  // terminator, or 0 on failure, which leaves the path empty.
  std::wstring path(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  m_programPath = path;
}

CMainFrame::~CMainFrame() = default;

std::wstring CMainFrame::GetProgramDirectory() const {
  size_t sep = m_programPath.rfind(L'\\');
  // C:\Z\ide.exe gives C:\Z. There is no backslash at the end, so callers start what they append
  // with one; a path without a backslash gives an empty string.
  return sep == std::wstring::npos ? std::wstring() : m_programPath.substr(0, sep);
}

// A result of -1 makes the creation of the window fail. The toolbars, the status bar, the explorer
// and the output pane are required in this way.
int CMainFrame::OnCreate() {
  // Kept before a document can add its name, because the window title is later put together from
  // this text.
  baseTitle_ = GetText();
  // The six toolbars in their order; each ends in the customise button.
  m_customizeCommand = ID_VIEW_CUSTOMIZE;
  m_customizeText = 125;
  // ReadBuildMode compares the box's text with the second entry, so a change of wording here has
  // to be made there too.
  const std::vector<std::wstring> buildModes = {L"编译成调试版", L"编译成纯净版"};
  const std::vector<std::wstring> jumps = {L"跳到首行", L"跳到末行"};
  // The menu bar in the window menu's place, above the toolbars.
  if (!CreateMenuBar()) return -1;
  // The application uses the high-colour images: the standard toolbar is 129.
  if (!AddToolBar(129, 0xE800, zfw::LoadStr(124), true) ||
      !AddToolBar(355, 0xE805, L"生成", true, {{ID_BUILD_MODE, 120, true, buildModes}}) ||
      !AddToolBar(352, 0xE806, L"语法字", false) || !AddToolBar(354, 0xE807, L"操作符", false) ||
      !AddToolBar(391, 0xE808, L"编辑视图", true, {{ID_JUMP_TO_LINE, 80, false, jumps}}) ||
      !AddToolBar(421, 0xE809, L"界面编辑", true))
    return -1;
  // Menus first show the basic commands and the ones used.
  m_basicCommands.SetBasic(zfw::ZlideBasicCommands());
  // The windows dialog shows in the short 窗口 menu, used or not.
  m_basicCommands.SetAlwaysShown(ID_WINDOW_MANAGER);
  if (!CreateStatusBar({0, ID_INDICATOR_PATH, ID_INDICATOR_LINE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_OVR},
                       {0, 0, 110, 40, 40, 40}))
    return -1;
  m_tabMenuId = IDR_MENU_TABS;
  // Documents in tab groups: notebook-style coloured tabs, a close button on
  // the active tab, the document list at the right end.
  EnableMDITabbedGroups();
  SetLook(g_app.m_lookId);
  CreateDockingWindows();
  // Later code uses these two panes without testing them, so the window is not created without
  // them.
  if (!m_fileView->m_hWnd || !m_outputWnd->m_hWnd) return -1;

  // The system's colours and font are the defaults of the options.
  SystemLook look;
  look.windowColor = ::GetSysColor(COLOR_WINDOW);
  look.windowTextColor = ::GetSysColor(COLOR_WINDOWTEXT);
  SetSystemLook(look);
  m_optionsFilePath = zfw::U(GetProgramDirectory() + L"\\config\\option.xml");
  // Defaults come after the system look, which they draw on, and before Load, so that an option
  // the file does not set still has a value.
  m_options.SetDefaults();
  m_options.Load(m_optionsFilePath);
  LoadEditorConfiguration();
  RegisterFileAssociations(m_programPath, false);  // only the kinds not registered yet
  // Needs both the output pane and the loaded options, so it can move above neither.
  m_outputWnd->SetBackground(m_options.zmlColors[0]);

  RegisterContextMenu(zfw::LoadStr(303), IDR_MENU_ASM_EDIT);
  RegisterContextMenu(zfw::LoadStr(308), IDR_MENU_ZML_EDIT);
  RegisterContextMenu(zfw::LoadStr(304), IDR_MENU_SOLUTION);
  RegisterContextMenu(zfw::LoadStr(305), IDR_MENU_PROJECT);
  RegisterContextMenu(zfw::LoadStr(306), IDR_MENU_FOLDER);
  RegisterContextMenu(zfw::LoadStr(307), IDR_MENU_FILE);

  // The host comes before the driver, which is built on it. Its callbacks are how building reaches
  // the output pane and the open documents.
  host_ = std::make_unique<Win32BuildHost>(zfw::U(GetProgramDirectory()));
  host_->print = [this](const std::u16string& text) { PrintOutput(zfw::W(text)); };
  host_->clear = [this] { ClearBuildOutput(); };
  host_->saveDocumentsUnder = [](const std::u16string& folder) { return g_app.SaveDocumentsUnder(zfw::W(folder)); };
  host_->modifiedDocuments = [] {
    std::vector<std::u16string> paths;
    for (zfw::CDocument* d : g_app.AllDocuments())
      if (!d->m_path.empty() && d->IsModified()) paths.push_back(zfw::U(d->m_path));
    return paths;
  };
  host_->saveDocument = [this](const std::u16string& path) {
    zfw::CDocument* d = g_app.FindOpenDocument(zfw::W(path));
    // True means that nothing unsaved stands in the way: the file is not open, is not modified, or
    // has just been saved. A failed or cancelled save gives false.
    return !d || !d->IsModified() || d->DoFileSave(m_hWnd);
  };
  driver_ = std::make_unique<BuildDriver>(*host_, m_options);
  // AddCommands calls m_debug right away, so the docking windows must exist by now.
  AddCommands();
  AddRemainingFrameCommands(*this);
  return 0;
}

void CMainFrame::CreateDockingWindows() {
  m_fileView = std::make_unique<CFileView>();
  m_outputWnd = std::make_unique<COutputWnd>();
  m_fileView->CreatePane(m_hWnd);
  m_outputWnd->CreatePane(m_hWnd);
  m_propertiesWnd = zdesigner::CreateFormPropertiesPane(m_hWnd, 158, 323);
  m_debug = std::make_unique<CDebugCommands>(this);
  m_debug->CreatePanes();
  m_toolBoxPane = zdesigner::CreateFormToolBoxPane(m_hWnd, 105, 322);
  // Small icons of the panes (the high-colour variants where there are two).
  auto icon = [](UINT id) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
  };
  m_fileView->SetIcon(icon(378));
  m_outputWnd->SetIcon(icon(168));
  for (zfw::CDockablePane* p : {m_propertiesWnd.get(), m_cpuPane.get(), m_memoryPane.get(), m_globalsPane.get(),
                                m_localsPane.get(), m_toolBoxPane.get()})
    if (p) p->SetIcon(icon(166));
  DockPane(m_fileView.get(), zfw::DockSide::Left, 200);
  DockPane(m_outputWnd.get(), zfw::DockSide::Bottom, 160);
  DockPane(m_propertiesWnd.get(), zfw::DockSide::Right, 200);
  // The panes that take tabs, the explorer and the output pane, have been docked just above; the
  // others join them afterwards.
  AttachPaneAsTab(m_cpuPane.get(), m_fileView.get());
  AttachPaneAsTab(m_memoryPane.get(), m_outputWnd.get());
  AttachPaneAsTab(m_globalsPane.get(), m_outputWnd.get());
  AttachPaneAsTab(m_localsPane.get(), m_outputWnd.get());
  AttachPaneAsTab(m_toolBoxPane.get(), m_fileView.get());
  // The casts give the list one element type, as the explorer and the output pane are of derived
  // classes.
  for (zfw::CDockablePane* p : {static_cast<zfw::CDockablePane*>(m_fileView.get()),
                                static_cast<zfw::CDockablePane*>(m_outputWnd.get()), m_propertiesWnd.get()})
    ShowPane(p, true);
}

void CMainFrame::OnDocumentSaved(const std::wstring& path, bool newPath) {
  // Every file the save wrote into a project's folder (a form's companion
  // too) shows in the tree without 刷新.
  if (m_fileView) zcmd::ShowSavedFiles(m_fileView->m_model, zfw::U(path), newPath);
  // A save under the same path leaves the document's name as it was, so the title needs no change.
  if (newPath) ShowActiveDocumentTitle();
}

// Shows the base title, followed by the active document's name if there is one. A child that is
// being destroyed is passed as gone, so that its name is not shown any more.
void CMainFrame::ShowActiveDocumentTitle(zfw::CMDIChildWnd* gone) {
  if (!m_hWnd) return;
  // Covers a call that comes before OnCreate has stored the title.
  if (baseTitle_.empty()) baseTitle_ = GetText();
  zfw::CMDIChildWnd* active = MDIGetActive();
  // While a child is being destroyed it can still be reported as the active one. The last other
  // child then stands in: with A, B and C, where C is going, the title shows B. If no other is
  // left, the base title stands alone.
  if (active == gone) {
    active = nullptr;
    for (zfw::CMDIChildWnd* c : Children())
      if (c != gone) active = c;
  }
  std::wstring title = baseTitle_;
  // With the base title T and a document named a.zmp this gives T - [a.zmp].
  if (active && active->m_doc) title += L" - [" + active->m_doc->GetTitle() + L"]";
  // Straight to the window: the MDI frame procedure would add the
  // maximised child's name a second time.
  if (GetText() != title) ::DefWindowProcW(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
}

// The child may be null when no document is active; the title then falls back to the base text and
// the properties pane is given no document.
void CMainFrame::OnChildActivated(zfw::CMDIChildWnd* child) {
  CMDIFrameWndEx::OnChildActivated(child);
  ShowActiveDocumentTitle();
  // The properties pane follows the active document.
  zdesigner::FollowActiveDocument(child ? child->m_doc : nullptr);
}

void CMainFrame::OnChildDestroyed(zfw::CMDIChildWnd* child) {
  CMDIFrameWndEx::OnChildDestroyed(child);
  // The child is named explicitly, so the title comes out right whether or not the base class has
  // already taken it from its lists.
  ShowActiveDocumentTitle(child);
}

// The leading :: in the body calls the free function of the same name; without it the member would
// hide that function.
void CMainFrame::LoadEditorConfiguration() {
  ::LoadEditorConfiguration(m_options, zfw::U(GetProgramDirectory()), m_syntaxWords, m_quickInput, m_wordTips);
}

void CMainFrame::AddCommands() {
  auto& c = Commands();
  for (int id : {ID_COMPILE, ID_BUILD_ALL, ID_LINK, ID_BUILD, ID_COMPILE_RUN, ID_REBUILD})
    c.On(id, [this, id] { RunBuild(id); },
         [this, id](zfw::CmdUI& ui) {
           // The driver decides with the second argument, which is true when a solution is open
           // and holds at least one project.
           zshell::TreeItem* s = m_fileView->m_tree.SolutionItem();
           ui.Enable(driver_->IsCommandEnabled(id, s && !s->children.empty()));
         });
  // Choosing a mode needs no action of its own, because ReadBuildMode reads the box when a build
  // starts.
  c.On(ID_BUILD_MODE, [] {});
  // One solution is open at a time, and none may be opened while a build runs.
  auto noSolution = [this](zfw::CmdUI& ui) { ui.Enable(!IsBuilding() && !m_fileView->HasSolution()); };
  c.On(ID_OPEN_SOLUTION, [this] { OnOpenSolution(); }, noSolution);
  c.On(ID_CLOSE_SOLUTION, [this] { m_fileView->m_model.CloseSolution(m_fileView.get()); },
       [this](zfw::CmdUI& ui) { ui.Enable(!IsBuilding() && m_fileView->HasSolution()); });
  c.On(ID_SAVE_ALL, [this] { OnSaveAll(); });
  c.On(ID_FILE_OPEN, [this] { OnFileOpen(); });
  c.On(ID_APP_ABOUT, [this] {
    CAboutDlg dlg;
    dlg.DoModal(m_hWnd);
  });
  // Posted, so the window closes after this command has returned and not in the middle of it.
  c.On(ID_APP_EXIT, [this] { ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0); });
  // The command's number is itself the look's number: it is applied, ticked in the menu and stored
  // in the profile as it is.
  c.OnRange(zfw::kFirstLook, zfw::kLastLook,
            [this](int id) {
              g_app.m_lookId = id;
              SetLook(id);
              g_app.WriteProfileInt(L"Settings", L"ApplicationLook", id);
            },
            [this](int id, zfw::CmdUI& ui) { ui.SetCheck(GetLook() == id ? 1 : 0); });
  c.On(ID_CLOSE_TAB, [this] { ::SendMessageW(m_hWnd, WM_COMMAND, ID_FILE_CLOSE, 0); });
  c.On(ID_VIEW_STATUS_BAR, [this] {
    ::ShowWindow(m_statusBar, ::IsWindowVisible(m_statusBar) ? SW_HIDE : SW_SHOWNA);
    RecalcLayout();
  }, [this](zfw::CmdUI& ui) { ui.SetCheck(::IsWindowVisible(m_statusBar) ? 1 : 0); });
  // 0xE800 is the number OnCreate gave the standard toolbar; the two must agree.
  c.On(ID_VIEW_TOOLBAR, [this] { ShowToolBar(0xE800, !IsToolBarVisible(0xE800)); },
       [this](zfw::CmdUI& ui) { ui.SetCheck(IsToolBarVisible(0xE800) ? 1 : 0); });
  // The documents fill their tab groups: cascading, tiling and arranging
  // have nothing to arrange while the groups are shown.
  auto noTabGroups = [this](zfw::CmdUI& ui) { ui.Enable(!m_tabGroups); };
  c.On(ID_WINDOW_CASCADE, [this] { ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }, noTabGroups);
  c.On(ID_WINDOW_TILE_HORZ, [this] { ::SendMessageW(m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); },
       noTabGroups);
  c.On(ID_WINDOW_ARRANGE, [this] { ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }, noTabGroups);
  c.On(ID_EDIT_COPY, [this] { m_outputWnd->m_wndOutputBuild.Send(WM_COPY); });
  m_debug->AddCommands(c);
  // Solution-tree commands reach the explorer pane.
  for (int id : {ID_REFRESH, ID_SET_STARTUP, ID_OPEN_ITEM, ID_OPEN_FOLDER, ID_FILE_COMPILE})
    c.On(id, [this, id] { m_fileView->Commands().Execute(id); });
  c.On(ID_EDIT_CLEAR, [this] { m_outputWnd->ClearOutput(); });
  c.On(ID_OUTPUT_HIDE, [this] { m_outputWnd->Commands().Execute(ID_OUTPUT_HIDE); });
}

void CMainFrame::ReadBuildMode() {
  // Debug is the default, so it also holds when the box has been customised away or shows other
  // text. Just the exact second entry turns it off.
  m_options.debugBuild = true;
  if (HWND box = FindToolCombo(ID_BUILD_MODE)) {
    wchar_t buf[64] = {};
    ::GetWindowTextW(box, buf, 63);
    if (std::wstring(buf) == L"编译成纯净版") m_options.debugBuild = false;
  }
}

void CMainFrame::RunBuild(int command) {
  // ClearBuildOutput handles messages during a build, so a build command can arrive while another
  // is running; it is dropped here.
  if (IsBuilding()) return;
  ReadBuildMode();
  bool debug = m_options.debugBuild;
  CProjectInfo* project = m_fileView->GetSelectedProject();
  // When the selection belongs to no project, the start-up project is used. Without either, the
  // driver is called with null.
  if (!project && m_fileView->m_tree.m_startupProjectItem)
    project = m_fileView->m_tree.m_startupProjectItem->data->project.get();
  // The solution's projects, for the settings they must not share.
  std::vector<const CProjectInfo*> solutionProjects;
  // Children without project data are left out, so the driver's list holds no null pointers.
  if (zshell::TreeItem* s = m_fileView->m_tree.SolutionItem())
    for (auto& p : s->children)
      if (p->data && p->data->project) solutionProjects.push_back(p->data->project.get());
  driver_->SetSolutionProjects(solutionProjects);
  switch (command) {
    case ID_COMPILE: driver_->OnCompile(project, debug); break;
    case ID_LINK: driver_->OnLink(project, debug); break;
    case ID_BUILD: driver_->OnBuild(project, debug); break;
    case ID_REBUILD: driver_->OnRebuild(project, debug); break;
    case ID_COMPILE_RUN: driver_->OnCompileAndRun(project, debug); break;
    case ID_BUILD_ALL: {
      // Collected with the same test and in the tree's order; build-all is the one command that
      // ignores the selected project.
      std::vector<CProjectInfo*> all;
      if (zshell::TreeItem* s = m_fileView->m_tree.SolutionItem())
        for (auto& p : s->children)
          if (p->data && p->data->project) all.push_back(p->data->project.get());
      driver_->OnBuildAll(all, debug);
      break;
    }
    default: break;
  }
  m_buildRecordChanged = driver_->buildRecordChanged();
  // A close asked for during the build happens now.
  if (closePending_) {
    // Cleared before the post, because the new WM_CLOSE runs through OnClose from the start,
    // questions included. Posting lets RunBuild return first.
    closePending_ = false;
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  }
}

void CMainFrame::PrintOutput(const std::wstring& text) {
  // Text that comes while there is no output window is dropped.
  if (!m_outputWnd || !m_outputWnd->m_wndOutputBuild.m_hWnd) return;
  // The pane is brought up for each piece of output, so the focus has to be kept or the user's
  // typing would be interrupted.
  ShowPaneKeepFocus(m_outputWnd.get());
  m_outputWnd->m_wndOutputBuild.AppendText(text);
}

void CMainFrame::ClearBuildOutput() {
  if (!m_outputWnd || !m_outputWnd->m_wndOutputBuild.m_hWnd) return;
  m_outputWnd->ClearOutput();
  // Lets the cleared pane repaint before the work goes on. User commands can arrive here too,
  // which is why RunBuild and OnClose test IsBuilding.
  PumpMessagesFor(50);
}

void CMainFrame::ShowPaneKeepFocus(zfw::CDockablePane* pane) {
  if (!pane || !pane->m_hWnd) return;
  // Both are read before the pane is shown, since showing it may change them.
  HWND active = ::GetActiveWindow(), focus = ::GetFocus();
  ShowPane(pane, true);
  // The active window is restored first, because activating a window moves the focus; the other
  // way round, the focus set here could be lost again.
  if (active && ::GetActiveWindow() != active) ::SetActiveWindow(active);
  if (focus && ::GetFocus() != focus) ::SetFocus(focus);
}

CZLIDEView* CMainFrame::ActiveCodeView() const { return dynamic_cast<CZLIDEView*>(GetActiveView()); }

// Opens the file or brings its tab forward, then moves the caret if there is a position to go to.
// Callers without a position pass -1 for line and column.
void CMainFrame::OpenSourceAt(const std::wstring& path, int line, int column) {
  zfw::CDocument* doc = g_app.FindOpenDocument(path);
  // Must be noted before the file is opened below, because the jump is planned differently for a
  // document that was already open.
  bool wasOpen = doc != nullptr;
  if (!doc) doc = g_app.OpenDocumentFile(path);
  if (!doc) return;
  zshell::SourceJump jump = zshell::PlanSourceJump(wasOpen, line, column);
  // Every kind of document comes forward in its tab (a form as well as a
  // code file); only a code view has a caret to move.
  zfw::CView* shown = doc->GetView();
  if (!shown || !doc->m_frame) return;
  doc->m_frame->Activate();
  if (auto* view = dynamic_cast<CZLIDEView*>(shown); view && jump.moveCaret) view->GoToLineColumn(jump.line, jump.column);
  ::SetFocus(shown->FocusWindow());
}

void CMainFrame::OnOpenSolution() {
  // The menu item is disabled in this case, but a command sent from code would still get here.
  if (m_fileView->HasSolution()) return;
  // The buffer's first content appears in the dialog's name box, so the pattern is the initial
  // text.
  wchar_t buf[MAX_PATH * 2] = L"*.zsl";
  const wchar_t filter[] = L"Z语言方案 (*.zsl)\0*.zsl\0";
  OPENFILENAMEW ofn = {sizeof ofn};
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFile = buf;
  ofn.nMaxFile = MAX_PATH * 2;
  ofn.lpstrFilter = filter;
  ofn.lpstrDefExt = L"my";
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
  if (!::GetOpenFileNameW(&ofn)) return;
  // A cancelled dialog or a solution that failed to open leaves the panes as they are.
  if (m_fileView->OpenSolution(buf)) ShowPaneKeepFocus(m_fileView.get());
}

void CMainFrame::OnFileOpen() {
  wchar_t buf[MAX_PATH * 2] = {};
  // The code files' filter, then the forms' (with the "all files" entry).
  std::wstring filter = g_app.m_codeTemplate->Filter();
  // Finds the end of the first description and pattern pair. In "A\0*.a\0All\0*.*\0" the nulls
  // stand at 1 and 5, so the first six characters are kept and the form filter takes the place of
  // the rest. Without a second null the code filter is used whole.
  size_t second = filter.find(L'\0', filter.find(L'\0') + 1);
  if (g_app.m_formTemplate && second != std::wstring::npos)
    filter = filter.substr(0, second + 1) + g_app.m_formTemplate->Filter();
  OPENFILENAMEW ofn = {sizeof ofn};
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFile = buf;
  ofn.nMaxFile = MAX_PATH * 2;
  // The nulls inside the string are part of it; c_str adds the one that closes the list.
  ofn.lpstrFilter = filter.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
  if (::GetOpenFileNameW(&ofn)) g_app.OpenDocumentFile(buf);
}

void CMainFrame::OnSaveAll() {
  // Documents that have no path yet are skipped, as saving them would first need a name.
  for (zfw::CDocument* d : g_app.AllDocuments())
    if (!d->m_path.empty()) d->DoFileSave(m_hWnd);
}

// Sees key presses before they are dispatched. Returning true ends the message here; all else goes
// on to the base class.
bool CMainFrame::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    zshell::KeyInput k;
    k.vk = static_cast<int>(msg->wParam);
    // A negative value means that the high bit is set, that is, the key is down.
    k.shift = ::GetKeyState(VK_SHIFT) < 0;
    k.ctrl = ::GetKeyState(VK_CONTROL) < 0;
    k.sysKey = msg->message == WM_SYSKEYDOWN;
    CZLIDEView* view = ActiveCodeView();
    // The key's target window is compared, not just the active view, so that keys typed in a
    // toolbar box are not taken for typing in the code.
    k.inCodeView = view && msg->hwnd == view->GetCtrl().m_hWnd;
    k.inOutput = m_outputWnd && msg->hwnd == m_outputWnd->m_wndOutputBuild.m_hWnd;
    zshell::KeyResult r = zshell::TranslateFrameKey(k);
    switch (r.effect) {
      case zshell::kKeyCommand:
        ::SendMessageW(m_hWnd, WM_COMMAND, static_cast<WPARAM>(r.command), 0);
        return true;
      case zshell::kKeyCopyOutput:
        m_outputWnd->m_wndOutputBuild.Send(WM_COPY);
        return true;
      case zshell::kKeyCommandToView:
        // The view is used without a test, so this effect may be given only for a key pressed in a
        // code view.
        view->Commands().Execute(r.command);
        return true;
      case zshell::kKeyConsume:
        return true;
      case zshell::kKeyPass:
        break;
    }
  }
  return CMDIFrameWndEx::PreTranslateMessage(msg);
}

void CMainFrame::OnClose() {
  // Every question about modified documents comes before any close; a
  // Cancel (or a save that did not happen) keeps every document and the
  // window open.
  if (!CloseDocumentsToQuit(*this)) return;
  // Comes after the questions, so a user who cancels keeps the debugging session as well.
  if (m_debug) m_debug->StopBeforeClose();
  // A close during a build waits until the build has ended.
  if (IsBuilding()) {
    // RunBuild looks at the flag when the build has ended and posts WM_CLOSE again.
    closePending_ = true;
    return;
  }
  CMDIFrameWndEx::OnClose();
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT debugResult = 0;
  // The debugger gets each message first; one that it handles does not reach the cases below.
  if (m_debug && m_debug->HandleMessage(msg, w, l, &debugResult)) return debugResult;
  switch (msg) {
    case WM_OPEN_SOURCE_FILE:
      // The pointer in w belongs to the sender and is valid just while the message is being sent.
      // No position comes with it, hence -1 twice.
      OpenSourceAt(reinterpret_cast<const wchar_t*>(w), -1, -1);
      return 1;
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(w);
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      std::vector<std::wstring> files;
      for (UINT i = 0; i < n; ++i) {
        // The length leaves out the terminator: C:\a.zmp gives 8, the buffer gets 9 characters,
        // and the string is cut back to 8. All names are copied before DragFinish frees the drop.
        UINT len = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring f(len + 1, L'\0');
        ::DragQueryFileW(drop, i, f.data(), len + 1);
        f.resize(len);
        files.push_back(f);
      }
      ::DragFinish(drop);
      // The first solution or project among the files decides the whole drop: with a.zmp and b.zsl
      // the solution is opened and a.zmp is not. That is why this pass runs before any file is
      // opened.
      for (const auto& f : files) {
        zshell::StartAction a = zshell::StartActionOf(zfw::U(f));
        if (a == zshell::StartAction::OpenSolution) {
          // A solution dropped during a build is ignored, in keeping with the disabled open
          // command.
          if (!IsBuilding()) m_fileView->OpenSolution(f);
          return 0;
        }
        if (a == zshell::StartAction::RefuseProject) {
          zfw::AfxMessageBox(m_hWnd, L"不能直接打开工程,请打开工程所在的方案文件");
          return 0;
        }
      }
      // Reached when the drop held neither a solution nor a project.
      for (const auto& f : files) g_app.OpenDocumentFile(f);
      return 0;
    }
    default:
      break;
  }
  return CMDIFrameWndEx::WindowProc(msg, w, l);
}
