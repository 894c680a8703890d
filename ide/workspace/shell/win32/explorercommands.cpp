/*
 * Puts the explorer tree's commands, label editing and drag-and-drop to work on the solution model
 * and the disk. AddExplorerCommands registers the menu handlers and subclasses the tree;
 * HandleExplorerMessage then takes the pane's notifications, timers and mouse messages. Both reach
 * one Explorer record per pane through Of, which creates it on first use and which WM_DESTROY
 * erases. The record joins the shared tree commands to a Win32 implementation of their UI
 * callbacks and holds the state of a drag between messages. Creating commands write the file
 * first, then insert the tree item, and projects and solutions are saved last.
 */
#include "ide/workspace/shell/win32/explorercommands.h"

#include <algorithm>
#include <map>
#include <memory>

#include "ide/workspace/commands/treecommands.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/shell/win32/settingsdlg.h"
#include "ide/workspace/shell/win32/shellhelpers.h"
#include "port/fs.h"
#include "port/port.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

using zshell::TreeItem;

namespace {

// Gives 0 for a null item or one without data, so callers can compare the selection with a kind
// directly. They treat a match as proof that both pointers are set and read data->fullPath without
// another check.
int KindOf(const TreeItem* i) { return i && i->data ? i->data->kind : 0; }

#ifdef ZLIDE_TEST_HOOK
// The test build's answer to the next 添加工程 file dialog.
std::wstring g_fileDialogAnswer;
#endif

// The callbacks through which TreeCommands reaches message boxes, the file system, open documents
// and the model. Strings arrive as UTF-16 u16string and are converted with zfw::W on the way to
// Win32, and with zfw::U on the way back. It keeps only a reference to the pane, so it must not
// outlive it.
class ExplorerUi : public zcmd::TreeUi {
 public:
  explicit ExplorerUi(CFileView& v) : view_(v) {}
  void Message(const std::u16string& text) override { zfw::AfxMessageBox(view_.m_hWnd, zfw::W(text)); }
  // Yes deletes permanently, No sends the file to the recycle bin, and Cancel does neither.
  // MB_DEFBUTTON2 makes No the default, so a hasty Enter picks the recoverable choice.
  int AskDelete() override {
    return zfw::AfxMessageBox(view_.m_hWnd, L"要彻底删除文件吗，选择否将删除到回收站?",
                              MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, L"删除警告");
  }
  bool RenameFileReport(const std::u16string& from, const std::u16string& to) override {
    // The leading :: is needed here and in the methods below: an unqualified name would find this
    // class's own member first and never reach the free function.
    return ::RenameFileReport(zfw::W(from), zfw::W(to));
  }
  bool DeleteToRecycleBin(const std::u16string& path, bool permanent, std::u16string* why) override {
    std::wstring text;
    if (::DeleteToRecycleBin(zfw::W(path), permanent, &text)) return true;
    // The reason is optional: a caller that passes null still learns of the failure from the
    // return value.
    if (why) *why = zfw::U(text);
    return false;
  }
  bool DeleteFile(const std::u16string& path, std::u16string* why) override {
    if (::DeleteFileW(zfw::W(path).c_str())) return true;
    if (why) *why = zfw::U(DeleteFailureText(::GetLastError()));
    return false;
  }
  bool QuerySaveDocuments(const std::u16string& path, bool prefix) override {
    return g_app.QuerySaveDocuments(zfw::W(path), prefix);
  }
  // Returns 0 when moved, 2 when another process or handle holds the path open (a sharing
  // violation), and 1 for any other failure.
  int MovePath(const std::u16string& from, const std::u16string& to) override {
    if (::MoveFileW(zfw::W(from).c_str(), zfw::W(to).c_str())) return 0;
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? 2 : 1;
  }
  void CloseDocuments(const std::u16string& path, bool prefix) override {
    g_app.CloseDocuments(zfw::W(path), prefix);
  }
  void MoveDocuments(const std::u16string& from, const std::u16string& to, bool prefix) override {
    g_app.MoveDocuments(zfw::W(from), zfw::W(to), prefix);
  }
  void EditLabel(TreeItem* item) override {
    // An item that has no tree handle yet, or no longer has one, is skipped, since the control can
    // only edit a node it shows.
    if (item && item->handle) TreeView_EditLabel(view_.m_treeCtrl, static_cast<HTREEITEM>(item->handle));
  }
  void SaveSolution() override { view_.m_model.SaveSolution(true); }
  void Refresh() override { view_.m_model.Refresh(view_.m_tree.m_selectedItem); }

 private:
  CFileView& view_;
};

// One pane's commands and drag state. A drag is in progress exactly while dragItem is set; the
// timer, mouse-move and button-up branches all test it. The TreeItem pointers are borrowed from
// the tree, while dragImage is owned and freed by EndDragImage.
struct Explorer {
  explicit Explorer(CFileView& v) : ui(v), cmds(v.m_tree, v.m_model, ui) {}
  // Must stay declared before cmds: members are built in declaration order, and cmds is
  // constructed with a reference to ui.
  ExplorerUi ui;
  zcmd::TreeCommands cmds;
  TreeItem* dragItem = nullptr;
  TreeItem* dropTarget = nullptr;
  HIMAGELIST dragImage = nullptr;
  DWORD buttonDownTime = 0;  // the tree's last left-button press
  // The item whose label edit is to be opened again; set when an edit ends and consumed by the
  // posted WM_APP + 71.
  TreeItem* restartEdit = nullptr;
  // The last mouse position of the drag in the tree's client coordinates, kept for the hover
  // timer, which carries no position of its own.
  POINT hoverPoint = {};
  unsigned scrollTicks = 0;
};

// The drag's timers on the pane: expanding the item under a resting mouse,
// and scrolling near the tree's top and bottom edges.
constexpr UINT_PTR kHoverTimer = 0x7A01, kScrollTimer = 0x7A02;

std::map<CFileView*, std::unique_ptr<Explorer>>& Explorers() {
  // The map holds pointers, so each Explorer keeps its address when other panes come and go. The
  // subclass procedure stores that address as its reference data and depends on this.
  static std::map<CFileView*, std::unique_ptr<Explorer>> all;
  return all;
}

// Notes the tick count of every left-button press on the tree: a drag
// starts only after the button has been down long enough.
LRESULT CALLBACK TreePressProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
  if (msg == WM_LBUTTONDOWN) reinterpret_cast<Explorer*>(ref)->buttonDownTime = ::GetTickCount();
  // A subclass has to be removed before its window is gone. WM_DESTROY of the pane also removes
  // it, by the same procedure and id 1.
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(h, TreePressProc, 1);
  return ::DefSubclassProc(h, msg, w, l);
}

Explorer& Of(CFileView& v) {
  auto& e = Explorers()[&v];
  if (!e) e = std::make_unique<Explorer>(v);
  return *e;
}

// A point of the tree's client area in the coordinates of its window
// rectangle, as the image list's drag operations take them.
POINT TreeWindowPoint(HWND tree, POINT client) {
  // The window rectangle includes borders, the client area does not. With a 2-pixel border, client
  // point (10, 10) becomes (12, 12).
  RECT w = {};
  ::GetWindowRect(tree, &w);
  ::ClientToScreen(tree, &client);
  return POINT{client.x - w.left, client.y - w.top};
}

// The item's drag image: the tree's own, or, where the tree makes an empty
// one, the item's image and label drawn as the tree shows them.
HIMAGELIST MakeItemDragImage(HWND tree, HTREEITEM item) {
  // The caller owns the list that is returned and must destroy it. Null means no image could be
  // made, and the drag is then not started.
  HIMAGELIST own = TreeView_CreateDragImage(tree, item);
  if (own && ::ImageList_GetImageCount(own) > 0) return own;
  if (own) ::ImageList_Destroy(own);
  RECT label = {};
  // TRUE asks for the rectangle of the text alone. The call fails for an item that is not visible,
  // which leaves nothing to measure.
  if (!TreeView_GetItemRect(tree, item, &label, TRUE)) return nullptr;
  HIMAGELIST icons = TreeView_GetImageList(tree, TVSIL_NORMAL);
  int iconW = 0, iconH = 0;
  if (icons) ::ImageList_GetIconSize(icons, &iconW, &iconH);
  wchar_t text[260] = {};
  TVITEMW it = {};
  it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = 259;
  TreeView_GetItem(tree, &it);
  // Icon, a gap of 2 pixels, then the label; the height is the taller of the two. A 16x16 icon
  // with a 60x18 label gives 78x18, and the icon is then drawn 1 pixel down to centre it.
  int w = iconW + 2 + (label.right - label.left), h = std::max<int>(iconH, label.bottom - label.top);
  if (w <= 0 || h <= 0) return nullptr;
  HDC screen = ::GetDC(tree);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
  // A fresh memory DC has the system font selected; the tree's own font is needed for the text to
  // fit the label width measured above.
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(tree, WM_GETFONT, 0, 0)));
  RECT all = {0, 0, w, h};
  ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOW));
  if (icons) ::ImageList_Draw(icons, it.iImage, dc, 0, (h - iconH) / 2, ILD_NORMAL);
  RECT textRect = {iconW + 2, 0, w, h};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::DrawTextW(dc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBmp);
  // The bitmap has been selected out of the DC by now, which the image list needs to read it.
  // Pixels of the window colour become the mask, so the background filled above turns transparent.
  // The list takes a copy, so bmp is deleted either way.
  HIMAGELIST made = ::ImageList_Create(w, h, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (made && ::ImageList_AddMasked(made, bmp, ::GetSysColor(COLOR_WINDOW)) < 0) {
    ::ImageList_Destroy(made);
    made = nullptr;
  }
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::ReleaseDC(tree, screen);
  return made;
}

void EndDragImage(Explorer& e, HWND tree) {
  // Does nothing without an image and clears the handle at the end, so both the end of a drag and
  // the pane's destruction can call it.
  if (!e.dragImage) return;
  ::ImageList_DragLeave(tree);
  ::ImageList_EndDrag();
  ::ImageList_Destroy(e.dragImage);
  e.dragImage = nullptr;
}

void NewSolution(CFileView& v, const std::wstring& path, const std::wstring& name) {
  // The dialog refused a path the file cannot be at: it is used whole.
  std::string ansi = ToAnsiString(zfw::U(path));
  if (!CreateSolutionFile(ansi.c_str())) {
    zfw::AfxMessageBox(v.m_hWnd, path + L"方案创建失败");
    return;
  }
  v.m_tree.InsertSolutionItem(zfw::U(path), zfw::U(name));
  // Written whole at once: a file that holds only the envelope has no
  // project list, and readers of solution files refuse it.
  v.m_model.SaveSolution();
}

void NewProject(CFileView& v, const std::wstring& name, const std::wstring& path, int kind) {
  if (!CreateProjectFile(ToAnsiString(zfw::U(path)).c_str())) {
    zfw::AfxMessageBox(v.m_hWnd, path + L"工程创建失败");
    return;
  }
  TreeItem* item = v.m_tree.InsertProjectItem(zfw::U(path), zfw::U(name));
  if (!item) return;
  // The model is filled in completely before it is moved into the tree item, because the local
  // pointer is empty afterwards. Only then can SaveProjectOfItem write the project, and the
  // solution is saved last, once it has the new entry and perhaps a new startup project.
  auto model = std::make_unique<CProjectInfo>();
  model->SetDefaults(zfw::U(path), zfw::U(name), kind);
  model->buildRecord = std::make_unique<CBuildRecord>();
  v.m_tree.AttachProjectInfo(item, std::move(model));
  v.m_tree.SaveProjectOfItem(item);
  v.m_tree.SetStartupProjectIfNone(item);
  v.m_model.SaveSolution(true);
}

void CreateFileWithText(CFileView& v, const std::wstring& path, const std::wstring& name, int kind) {
  // The initial text depends on the kind of file chosen and is written in the ANSI code page. The
  // tree is touched only after the file exists on disk.
  if (!zcmd::CreateNewFileWithText(zfw::U(path), ToAnsiString(zcmd::InitialTextOfKind(kind)))) {
    zfw::AfxMessageBox(v.m_hWnd, path + L" 文件创建失败（文件已存在，或磁盘拒绝写入）。", MB_OK | MB_ICONERROR);
    return;
  }
  if (!v.m_tree.InsertFileItem(zfw::U(path), v.m_tree.m_selectedItem, zfw::U(name), true)) return;
  // Opens the selected item, so this relies on the insertion above having moved the selection to
  // the new file.
  v.m_tree.OpenItem(v.m_tree.m_selectedItem);
}

// Runs the new-item dialog and creates what it returns.
void NewItem(CFileView& v, int kind, const wchar_t* folder, const wchar_t* name, bool history) {
  CDlgAddNewItemManager dlg;
  dlg.Init(kind, folder, name, history);
  if (TreeItem* s = v.m_tree.SolutionItem()) dlg.m_solutionPath = zfw::W(s->data->fullPath);
  if (dlg.DoModal(GetMainFrame()->m_hWnd) != IDOK) return;
  // Dispatches on the kind the dialog returns, not on the one passed in, since the user may change
  // it: 100 makes a solution, 101 to 104 a project, 105 to 109 a file. Any other value creates
  // nothing.
  if (dlg.m_kind == 100) NewSolution(v, dlg.m_resultPath, dlg.m_name);
  else if (dlg.m_kind >= 101 && dlg.m_kind <= 104) NewProject(v, dlg.m_name, dlg.m_resultPath, dlg.m_kind);
  else if (dlg.m_kind >= 105 && dlg.m_kind <= 109) CreateFileWithText(v, dlg.m_resultPath, dlg.m_name, dlg.m_kind);
}

void AddExistingProject(CFileView& v) {
  TreeItem* s = v.m_tree.m_selectedItem;
  if (KindOf(s) != zshell::kItemSolution) return;
  // Serves as both input and output: the pattern appears in the dialog's name box, and the chosen
  // path replaces it.
  wchar_t buf[MAX_PATH * 2] = L"*.zpr";
  std::wstring folder = zfw::W(GetDirectoryPart(s->data->fullPath));
  OPENFILENAMEW ofn = {sizeof ofn};
  ofn.hwndOwner = GetMainFrame()->m_hWnd;
  ofn.lpstrFile = buf;
  ofn.nMaxFile = MAX_PATH * 2;
  ofn.lpstrFilter = L"Z语言工程 (*.zpr)\0*.zpr\0";
  ofn.lpstrDefExt = L"my";
  ofn.lpstrTitle = L"添加工程";
  ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  HWND owner = GetMainFrame()->m_hWnd;
#ifdef ZLIDE_TEST_HOOK
  if (!g_fileDialogAnswer.empty()) {
    std::wstring answer;
    // Swapping empties the stored answer, so it serves one dialog only and the next call shows the
    // real one.
    answer.swap(g_fileDialogAnswer);
    // The buffer holds 520 characters, so an answer may have at most 519, leaving room for the
    // terminating null.
    if (answer.size() >= MAX_PATH * 2) return;
    answer.copy(buf, answer.size());
    buf[answer.size()] = 0;
  } else
#endif
  {
    port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
    if (!::GetOpenFileNameW(&ofn)) return;
  }
  // A project already in the solution is selected instead of being added a second time.
  if (TreeItem* existing = v.m_tree.FindProjectItem(zfw::U(buf))) {
    v.m_tree.Select(existing);
    return;
  }
  // A project the solution file cannot name is refused before it joins.
  std::u16string why = ProjectEntryRefusal(s->data->fullPath, zfw::U(buf));
  if (!why.empty()) {
    zfw::AfxMessageBox(owner, L"无法添加工程：" + zfw::W(why), MB_OK | MB_ICONWARNING);
    return;
  }
  if (!v.m_model.AddProjectFromFile(zfw::U(buf), true)) {
    zfw::AfxMessageBox(owner, std::wstring(buf) + L" 工程文件无法读取", MB_OK | MB_ICONWARNING);
    return;
  }
  // The item is looked up again by path because AddProjectFromFile only reports success or
  // failure.
  v.m_tree.SetStartupProjectIfNone(v.m_tree.FindProjectItem(zfw::U(buf)));
  v.m_model.SaveSolution(true);
}

void EditProjectProperties(CFileView& v) {
  TreeItem* p = v.m_tree.m_selectedItem;
  if (KindOf(p) != zshell::kItemProject || !p->data->project) return;
  CDlgProjectProperty dlg;
  // The dialog edits a copy, so Cancel leaves the project untouched; only OK copies the values
  // back and saves.
  dlg.m_link.CopyFrom(*p->data->project);
  if (dlg.DoModal(GetMainFrame()->m_hWnd) != IDOK) return;
  dlg.m_link.CopyTo(*p->data->project);
  v.m_tree.SaveProjectOfItem(p, true);
}

TreeItem* ItemOf(CFileView& v, HTREEITEM h) {
  if (!h) return nullptr;
  TVITEMW item = {TVIF_PARAM};
  item.hItem = h;
  TreeView_GetItem(v.m_treeCtrl, &item);
  // Each tree node carries its TreeItem pointer in lParam. A null handle gives null, so the result
  // of a hit test can be passed in directly.
  return reinterpret_cast<TreeItem*>(item.lParam);
}

}  // namespace

void AddExplorerCommands(CFileView& v) {
  // Watches the tree's button presses from the start (the pane's first
  // messages come before the tree exists).
  ::SetWindowSubclass(v.m_treeCtrl, TreePressProc, 1, reinterpret_cast<DWORD_PTR>(&Of(v)));
  auto& c = v.Commands();
  CFileView* view = &v;
  c.On(ID_NEW_SOLUTION, [view] {
    // Does nothing while a solution is open: a pane holds one at a time.
    if (!view->HasSolution()) NewItem(*view, 100, nullptr, L"默认方案", true);
  });
  c.On(ID_NEW_PROJECT, [view] {
    TreeItem* s = view->m_tree.m_selectedItem;
    if (KindOf(s) != zshell::kItemSolution) return;
    std::wstring folder = zfw::W(GetDirectoryPart(s->data->fullPath));
    NewItem(*view, 101, folder.c_str(), L"默认工程", true);
    // NewItem reports no result, so success is read from the selection. After Cancel or a failure
    // it is still the solution, and the refresh and expansion are skipped.
    TreeItem* created = view->m_tree.m_selectedItem;
    if (KindOf(created) == zshell::kItemProject) {
      view->m_model.Refresh(created);
      view->m_tree.Expand(created, true);
    }
  });
  c.On(ID_ADD_PROJECT, [view] { AddExistingProject(*view); });
  c.On(ID_RENAME, [view] {
    if (TreeItem* i = view->m_tree.m_selectedItem) TreeView_EditLabel(view->m_treeCtrl, static_cast<HTREEITEM>(i->handle));
  });
  c.On(ID_NEW_FOLDER, [view] { Of(*view).cmds.NewFolder(); });
  c.On(ID_NEW_FILE, [view] {
    TreeItem* i = view->m_tree.m_selectedItem;
    if (KindOf(i) == zshell::kItemProject) {
      // A project's path names its file, so the new file goes into that file's directory; a
      // folder's path is already the directory.
      std::wstring folder = zfw::W(GetDirectoryPart(i->data->fullPath));
      NewItem(*view, 105, folder.c_str(), L"代码文件", false);
    } else if (KindOf(i) == zshell::kItemFolder) {
      NewItem(*view, 105, zfw::W(i->data->fullPath).c_str(), L"代码文件", false);
    }
  });
  c.On(ID_REMOVE_PROJECT, [view] { Of(*view).cmds.RemoveProject(view->m_tree.m_selectedItem); });
  c.On(ID_PROPERTIES, [view] { EditProjectProperties(*view); });
  c.On(ID_DELETE_ITEM, [view] { Of(*view).cmds.DeleteItem(view->m_tree.m_selectedItem); });
  c.On(32939, nullptr, [](zfw::CmdUI& ui) { ui.Enable(false); });  // build all projects: no handler
}

#ifdef ZLIDE_TEST_HOOK
void AnswerNextFileDialog(const std::wstring& path) { g_fileDialogAnswer = path; }
#endif

bool ExplorerRename(CFileView& v, TreeItem* item, const std::wstring& text) {
  Explorer& e = Of(v);
  // Runs the two steps the tree's notifications run, without an edit control. EndLabelEdit must
  // follow BeginLabelEdit for the same item. A request to restart the edit is not acted on here;
  // the caller just gets false if the name was refused.
  e.cmds.BeginLabelEdit(item);
  std::u16string t = zfw::U(text);
  zcmd::LabelEditResult r = e.cmds.EndLabelEdit(item, &t);
  if (r.accept) v.Changed(item);
  return r.accept;
}

std::string ExplorerDragState(CFileView& v) {
  Explorer& e = Of(v);
  // Builds one line of space-separated fields. With no drag it is "dragging=0 image=0"; the item
  // and target names are added only when they are set.
  std::string out = "dragging=" + std::to_string(e.dragItem ? 1 : 0);
  POINT at = {}, hot = {};
  if (e.dragImage && ::ImageList_GetDragImage(&at, &hot))
    out += " image=1 hotspot=" + std::to_string(hot.x) + "," + std::to_string(hot.y);
  else
    out += " image=0";
  if (e.dragItem && e.dragItem->data) out += " item=" + port::ToUtf8(e.dragItem->data->name);
  if (e.dropTarget && e.dropTarget->data) out += " target=" + port::ToUtf8(e.dropTarget->data->name);
  return out;
}

bool ExplorerDrop(CFileView& v, TreeItem* dragged, TreeItem* target) {
  // Drops without mouse, timers or drag image, straight through the command a button release would
  // use. A null result from DropItem means nothing was moved.
  return Of(v).cmds.DropItem(dragged, target) != nullptr;
}

// Returns true when the message is dealt with, false when the pane should go on with its own
// handling. Notifications from controls other than the tree are passed over.
bool HandleExplorerMessage(CFileView& v, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  Explorer& e = Of(v);
  switch (msg) {
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->hwndFrom != v.m_treeCtrl) return false;
      switch (nm->code) {
        case TVN_BEGINLABELEDITW: {
          auto* d = reinterpret_cast<NMTVDISPINFOW*>(l);
          TreeItem* item = ItemOf(v, d->item.hItem);
          if (!item) return false;
          // The text to edit comes from the command, not from the label shown, which may be
          // formatted. It replaces what the control has put into its edit box.
          std::wstring text = zfw::W(e.cmds.BeginLabelEdit(item));
          if (HWND edit = TreeView_GetEditControl(v.m_treeCtrl)) {
            ::SendMessageW(edit, EM_LIMITTEXT, 512, 0);
            ::SetWindowTextW(edit, text.c_str());
          }
          result = FALSE;  // editing allowed
          return true;
        }
        case TVN_ENDLABELEDITW: {
          auto* d = reinterpret_cast<NMTVDISPINFOW*>(l);
          TreeItem* item = ItemOf(v, d->item.hItem);
          if (!item) return false;
          std::u16string text;
          if (d->item.pszText) text = zfw::U(d->item.pszText);
          // The control sends a null pszText when the edit was cancelled. That is passed on as
          // null, which keeps a cancel distinct from an empty name.
          zcmd::LabelEditResult r = e.cmds.EndLabelEdit(item, d->item.pszText ? &text : nullptr);
          if (r.accept) v.Changed(item);  // the model's label (the solution's is formatted)
          if (r.restart) {
            // The control is still closing its edit box during this notification, so the new edit
            // is started from a posted message, after it has finished.
            e.restartEdit = item;
            ::PostMessageW(v.m_hWnd, WM_APP + 71, 0, 0);
          }
          result = FALSE;  // the label comes from the model
          return true;
        }
        case TVN_KEYDOWN: {
          auto* k = reinterpret_cast<NMTVKEYDOWN*>(l);
          if (k->wVKey == VK_F2 && v.m_tree.m_selectedItem)
            TreeView_EditLabel(v.m_treeCtrl, static_cast<HTREEITEM>(v.m_tree.m_selectedItem->handle));
          if (k->wVKey == VK_DELETE) e.cmds.DeleteItem(v.m_tree.m_selectedItem);
          result = 0;
          return true;
        }
        case TVN_BEGINDRAGW: {
          auto* tv = reinterpret_cast<NMTREEVIEWW*>(l);
          TreeItem* item = ItemOf(v, tv->itemNew.hItem);
          int kind = KindOf(item);
          // Only folders and files move.
          if (kind != zshell::kItemFolder && kind != zshell::kItemFile) return true;
          // A press that slips at once is a click, not a drag.
          if (!zcmd::DragMayStart(e.buttonDownTime, ::GetTickCount())) return true;
          HIMAGELIST image = MakeItemDragImage(v.m_treeCtrl, tv->itemNew.hItem);
          if (!image) return true;
          // The image belongs to this function until the drag has begun, so a failure here must
          // destroy it. After that e.dragImage owns it.
          if (!::ImageList_BeginDrag(image, 0, zcmd::kDragHotSpotX, zcmd::kDragHotSpotY)) {
            ::ImageList_Destroy(image);
            return true;
          }
          e.dragImage = image;
          POINT at = TreeWindowPoint(v.m_treeCtrl, tv->ptDrag);
          ::ImageList_DragEnter(v.m_treeCtrl, at.x, at.y);
          // From here on the pane counts as dragging. The capture set below sends it mouse
          // messages even outside its window, and they stop only with the button release or
          // WM_CANCELMODE.
          e.dragItem = item;
          e.dropTarget = nullptr;
          e.scrollTicks = 0;
          ::SetCapture(v.m_hWnd);
          ::SetTimer(v.m_hWnd, kScrollTimer, 40, nullptr);
          return true;
        }
        default:
          return false;
      }
    }
    case WM_APP + 71:
      if (e.restartEdit && e.restartEdit->handle)
        TreeView_EditLabel(v.m_treeCtrl, static_cast<HTREEITEM>(e.restartEdit->handle));
      e.restartEdit = nullptr;
      result = 0;
      return true;
    case WM_TIMER:
      // Fires once the mouse has rested for 800 ms, as every move restarts the timer. It is killed
      // first, so one rest expands one item once.
      if (w == kHoverTimer) {
        ::KillTimer(v.m_hWnd, kHoverTimer);
        TVHITTESTINFO hit = {};
        hit.pt = e.hoverPoint;
        if (e.dragItem)
          if (TreeItem* under = ItemOf(v, TreeView_HitTest(v.m_treeCtrl, &hit))) {
            v.m_tree.Select(under);
            v.m_tree.Expand(under, true);
          }
        result = 0;
        return true;
      }
      if (w == kScrollTimer) {
        // Stops the timer if a tick finds no drag in progress.
        if (!e.dragItem) {
          ::KillTimer(v.m_hWnd, kScrollTimer);
        } else {
          // Counts ticks of 40 ms; a line is scrolled on every tick divisible by the step from
          // stepOf.
          ++e.scrollTicks;
          POINT pt;
          ::GetCursorPos(&pt);
          ::ScreenToClient(v.m_treeCtrl, &pt);
          RECT r;
          ::GetClientRect(v.m_treeCtrl, &r);
          // Scrolling speeds up with distance past the edge zone, in bands of 20 pixels. 5 pixels
          // in gives 5 / 20 = 0, so step 6, one line every 240 ms; 50 pixels gives 2, step 4, 160
          // ms; from 100 pixels on the step is 1, a line every 40 ms. The step never reaches 0,
          // which the modulo could not take.
          auto stepOf = [](int n) { return static_cast<unsigned>(n < 6 ? 6 - n : 1); };
          if (pt.y < r.top + 10) {
            if (e.scrollTicks % stepOf((r.top + 10 - pt.y) / 20) == 0) {
              // Taken before the scroll, so the highlighted target is the row that was at the top
              // and now lies one line lower.
              HTREEITEM first = TreeView_GetFirstVisible(v.m_treeCtrl);
              ::ImageList_DragShowNolock(FALSE);
              ::SendMessageW(v.m_treeCtrl, WM_VSCROLL, SB_LINEUP, 0);
              TreeView_SelectDropTarget(v.m_treeCtrl, first);
              ::ImageList_DragShowNolock(TRUE);
              e.dropTarget = ItemOf(v, first);
            }
          } else if (pt.y > r.bottom - 10) {
            if (e.scrollTicks % stepOf((pt.y - (r.bottom - 10)) / 20) == 0) {
              HTREEITEM last = TreeView_GetFirstVisible(v.m_treeCtrl);
              // The control has no call for the last visible row, so it is reached from the first:
              // with 10 visible rows, 9 steps down. A shorter tree ends the walk early at its last
              // item.
              for (UINT i = 1, n = TreeView_GetVisibleCount(v.m_treeCtrl); i < n && last; ++i) {
                HTREEITEM next = TreeView_GetNextVisible(v.m_treeCtrl, last);
                if (!next) break;
                last = next;
              }
              ::ImageList_DragShowNolock(FALSE);
              ::SendMessageW(v.m_treeCtrl, WM_VSCROLL, SB_LINEDOWN, 0);
              TreeView_SelectDropTarget(v.m_treeCtrl, last);
              ::ImageList_DragShowNolock(TRUE);
              e.dropTarget = ItemOf(v, last);
            }
          }
        }
        result = 0;
        return true;
      }
      return false;
    case WM_MOUSEMOVE:
      if (e.dragItem) {
        TVHITTESTINFO hit = {};
        // The capture delivers points in the pane's coordinates, negative ones included, hence the
        // signed macros and the mapping to the tree.
        hit.pt = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ::MapWindowPoints(v.m_hWnd, v.m_treeCtrl, &hit.pt, 1);
        e.hoverPoint = hit.pt;
        ::SetTimer(v.m_hWnd, kHoverTimer, 800, nullptr);
        // The leftmost 20 pixels count as no target, as does empty space. Releasing there ends the
        // drag without a drop.
        HTREEITEM h = hit.pt.x < 20 ? nullptr : TreeView_HitTest(v.m_treeCtrl, &hit);
        // The image is hidden while the highlight changes, so that no trace stays.
        ::ImageList_DragShowNolock(FALSE);
        TreeView_SelectDropTarget(v.m_treeCtrl, h);
        ::ImageList_DragShowNolock(TRUE);
        POINT at = TreeWindowPoint(v.m_treeCtrl, hit.pt);
        ::ImageList_DragMove(at.x, at.y);
        e.dropTarget = ItemOf(v, h);
        result = 0;
        return true;
      }
      return false;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (e.dragItem) {
        // The drag is taken down completely before the drop: dragItem cleared, timers stopped,
        // image and capture released. DropItem can then show messages or change the tree without a
        // stale drag image or captured mouse. WM_CANCELMODE does the same cleanup but drops
        // nothing.
        TreeItem* dragged = e.dragItem;
        e.dragItem = nullptr;
        ::KillTimer(v.m_hWnd, kScrollTimer);
        ::KillTimer(v.m_hWnd, kHoverTimer);
        EndDragImage(e, v.m_treeCtrl);
        ::ReleaseCapture();
        TreeView_SelectDropTarget(v.m_treeCtrl, nullptr);
        if (msg == WM_LBUTTONUP && e.dropTarget) e.cmds.DropItem(dragged, e.dropTarget);
        e.dropTarget = nullptr;
        result = 0;
        return true;
      }
      return false;
    case WM_DESTROY:
      EndDragImage(e, v.m_treeCtrl);
      if (v.m_treeCtrl) ::RemoveWindowSubclass(v.m_treeCtrl, TreePressProc, 1);
      // Destroys the record e refers to, so it must come last, after the image is freed and the
      // subclass that holds its address is removed. Returning false lets the pane do its own
      // destruction work.
      Explorers().erase(&v);
      return false;
    default:
      return false;
  }
}
