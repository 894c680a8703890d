/*
 * Shows the portable solution tree in a Win32 tree control and turns what the user does there into
 * calls on the model. Changes in the model arrive through Inserted, Removing, Changed and
 * Selected; the control's notifications go the other way through WindowProc. An item's handle
 * names its row and the row's lParam points back at the item, so the two must be made and dropped
 * together. syncing_ is set while the pane itself alters the control, so that the resulting
 * notifications are not taken for user actions. CreatePane has to run before a solution is opened,
 * because the sink methods need the control and its image list.
 */
#include "ide/workspace/shell/win32/fileview.h"

#include <shellapi.h>
#include <windowsx.h>

#include <map>

#include "ide/workspace/model/paths.h"

#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/explorercommands.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/resource.h"

namespace {

// SHGFI_USEFILEATTRIBUTES makes the shell judge by the name and the given attributes, so the path
// need not exist on disk. The caller owns the returned icon and has to destroy it; null means that
// the shell gave none.
HICON ShellIcon(const wchar_t* path, DWORD attributes, UINT extra) {
  SHFILEINFOW info = {};
  if (::SHGetFileInfoW(path, attributes, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | extra))
    return info.hIcon;
  return nullptr;
}

}  // namespace

// The class declares m_tree before m_model, so the tree is already built when the model receives
// it; swapping the two declarations would break this.
CFileView::CFileView() : m_model(m_tree) {
  m_tree.SetSink(this);
  m_tree.SetDocumentHost(this);
}

// Members are destroyed after this body, so detaching here keeps the tree's own teardown from
// calling back into a pane that is half gone.
CFileView::~CFileView() { m_tree.SetSink(nullptr); }

// False means that the pane or its tree control could not be created; in that case no command has
// been registered yet.
bool CFileView::CreatePane(HWND frame) {
  if (!Create(zfw::LoadStr(155), frame, 150)) return false;
  // A solution or project save that did not happen is told, whoever saved.
  m_tree.m_saveFailed = [frame](const std::u16string& why) {
    // The handle is tested when the message is due, not when the callback is made: the saves in
    // WM_DESTROY can run while the frame is going away, and then the box has no owner.
    zfw::AfxMessageBox(::IsWindow(frame) ? frame : nullptr, zfw::W(why), MB_OK | MB_ICONERROR);
  };
  // A save the user asked for asks, as the code editor does, before it
  // writes over another program's change to the solution or project file.
  m_tree.m_askDiskChange = [frame](const std::u16string& question) {
    // Only Yes lets the save go on. No is the default button, so a plain Enter leaves the other
    // program's change in place.
    return zfw::AfxMessageBox(::IsWindow(frame) ? frame : nullptr, zfw::W(question),
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  };
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  m_toolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER,
                                0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(169), inst, nullptr);
  ::SendMessageW(m_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The properties button's image: bitmap 170 for high-colour images.
  HIMAGELIST buttons = ::ImageList_LoadImageW(inst, MAKEINTRESOURCEW(170), 16, 1, RGB(255, 0, 255), IMAGE_BITMAP,
                                              LR_CREATEDIBSECTION);
  ::SendMessageW(m_toolBar, TB_SETBITMAPSIZE, 0, MAKELONG(16, 15));
  ::SendMessageW(m_toolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(buttons));
  TBBUTTON props = {0, ID_PROPERTIES, TBSTATE_ENABLED, BTNS_BUTTON};
  ::SendMessageW(m_toolBar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&props));
  m_treeCtrl = ::CreateWindowExW(0, WC_TREEVIEWW, nullptr,
                                 WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS |
                                     TVS_SHOWSELALWAYS | TVS_EDITLABELS,
                                 0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(4), inst, nullptr);
  if (!m_treeCtrl) return false;
  // Bitmap 367: solution, project, closed folder, open folder, document.
  images_ = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 8);
  // Without the bitmap the tree still works, just without pictures. The image list copies the
  // strip, so the bitmap can be deleted at once.
  if (HBITMAP strip = static_cast<HBITMAP>(
          ::LoadImageW(inst, MAKEINTRESOURCEW(367), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))) {
    ::ImageList_AddMasked(images_, strip, RGB(255, 0, 255));
    ::DeleteObject(strip);
  }
  TreeView_SetImageList(m_treeCtrl, images_, TVSIL_NORMAL);
  // The handlers read m_selectedItem when they run, not when they are registered, so they act on
  // the selection of that moment.
  commands_.On(ID_REFRESH, [this] { m_model.Refresh(m_tree.m_selectedItem); });
  commands_.On(ID_SET_STARTUP, [this] { m_tree.SetStartupProject(m_tree.m_selectedItem); });
  commands_.On(ID_OPEN_ITEM, [this] { m_tree.OpenItem(m_tree.m_selectedItem); });
  commands_.On(ID_CLOSE_SOLUTION, [this] { m_model.CloseSolution(this); });
  // Building belongs to the frame, whose RunBuild takes the project from this pane's selection.
  // The message is sent, not posted, so the handler returns after the frame has dealt with it.
  commands_.On(ID_PROJECT_BUILD, [this] { ::SendMessageW(GetMainFrame()->m_hWnd, WM_COMMAND, ID_BUILD, 0); });
  commands_.On(ID_PROJECT_REBUILD, [this] { ::SendMessageW(GetMainFrame()->m_hWnd, WM_COMMAND, ID_REBUILD, 0); });
  commands_.On(ID_FILE_COMPILE, [] {});
  commands_.On(ID_OPEN_FOLDER, [this] {
    zshell::TreeItem* i = m_tree.m_selectedItem;
    // Other kinds of item are passed over. The null verb leaves the shell to use the folder's
    // default action.
    if (i && i->data && i->data->kind == zshell::kItemFolder)
      ::ShellExecuteW(nullptr, nullptr, zfw::W(i->data->fullPath).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  });
  AddExplorerCommands(*this);
  return true;
}

void CFileView::AdjustLayout(int cx, int cy) {
  // A layout that comes before CreatePane has made the tree control has nothing to place.
  if (!m_treeCtrl) return;
  RECT tb = {};
  ::SendMessageW(m_toolBar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tb));
  // With a button bottom of 22 the toolbar gets height 24 and the tree starts at 25; in a pane 400
  // high the tree is 374 high and ends at 399, which leaves a pixel free below as at the sides.
  int h = tb.bottom + 2;
  ::SetWindowPos(m_toolBar, nullptr, 0, 0, cx, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(m_treeCtrl, nullptr, 1, h + 1, cx - 2, cy - h - 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result tells whether the solution was opened. Dropped duplicates and unread projects lead to
// messages but still count as success.
bool CFileView::OpenSolution(const std::wstring& path) {
  if (!m_model.OpenSolution(zfw::U(path))) return false;
  std::u16string dropped = m_model.DroppedDuplicatesNotice();
  if (!dropped.empty()) zfw::AfxMessageBox(m_hWnd, zfw::W(dropped), MB_OK | MB_ICONINFORMATION);
  // Projects that could not be read stay in the solution unless the user
  // removes them here.
  std::u16string question = m_model.UnreadProjectsQuestion();
  // An empty question means that there is nothing to ask. No is the default, so Enter keeps the
  // unread projects in the solution.
  if (!question.empty() &&
      zfw::AfxMessageBox(m_hWnd, zfw::W(question), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES)
    m_model.ForgetUnreadProjects();
  return true;
}

// Reads back the pointer that Inserted stored in the row. The structure starts zeroed, so a failed
// query gives null just as a null handle does.
zshell::TreeItem* CFileView::ItemOf(HTREEITEM h) const {
  if (!h) return nullptr;
  TVITEMW item = {TVIF_PARAM};
  item.hItem = h;
  TreeView_GetItem(m_treeCtrl, &item);
  return reinterpret_cast<zshell::TreeItem*>(item.lParam);
}

zshell::TreeItem* CFileView::FindByLabelPath(const std::wstring& labels) const {
  // Labels joined by '/': "解决方案-\"S\"/Hello/代码/hello.zmp"; an empty first
  // label stands for the solution item.
  zshell::TreeItem* at = m_tree.SolutionItem();
  if (!at) return nullptr;
  size_t start = 0;
  bool first = true;
  // The test is <= so that an empty rest still counts as a label: an empty string gives one empty
  // first label and so the solution item, while "/Hello/" ends in an empty label that has to match
  // a child.
  while (start <= labels.size()) {
    size_t slash = labels.find(L'/', start);
    std::wstring part = labels.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
    // The first label is stepped over without a comparison. For "/Hello/a" the empty part is
    // skipped, then Hello is sought among the solution's children and a among Hello's.
    if (!first) {
      zshell::TreeItem* next = nullptr;
      // There is no early exit, so among children with the same label the last one is taken.
      for (auto& c : at->children)
        if (zfw::W(c->label) == part) next = c.get();
      if (!next) return nullptr;
      at = next;
    }
    first = false;
    if (slash == std::wstring::npos) break;
    start = slash + 1;
  }
  return at;
}

// The item must already stand in its parent's children, and the parent and the sibling before it
// must have their rows, because the place is worked out from their handles.
void CFileView::Inserted(zshell::TreeItem* item) {
  TVINSERTSTRUCTW ins = {};
  ins.hParent = item->parent ? static_cast<HTREEITEM>(item->parent->handle) : TVI_ROOT;
  int index = item->IndexInParent();
  // An item at index 2 goes behind the row of children[1], and index 0 goes to the front. A root
  // item has no sibling list to look in and goes last.
  ins.hInsertAfter = index == 0 ? TVI_FIRST
                                : static_cast<HTREEITEM>(item->parent ? item->parent->children[index - 1]->handle
                                                                      : TVI_LAST);
  // A named copy is needed because pszText points into it until the insertion has copied the text.
  std::wstring label = zfw::W(item->label);
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  ins.item.pszText = label.data();
  ins.item.iImage = ins.item.iSelectedImage = item->image;
  // The row keeps a bare pointer, so it has to be deleted through Removing before the item is
  // freed.
  ins.item.lParam = reinterpret_cast<LPARAM>(item);
  item->handle = TreeView_InsertItem(m_treeCtrl, &ins);
}

void CFileView::Removing(zshell::TreeItem* item) {
  if (item->handle) {
    // Deleting the selected row makes the control select another and report it; without the flag
    // that report would overwrite m_selectedItem.
    syncing_ = true;
    TreeView_DeleteItem(m_treeCtrl, static_cast<HTREEITEM>(item->handle));
    syncing_ = false;
  }
  item->handle = nullptr;
}

void CFileView::Changed(zshell::TreeItem* item) {
  if (!item->handle) return;
  std::wstring label = zfw::W(item->label);
  TVITEMW tv = {TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE};
  tv.hItem = static_cast<HTREEITEM>(item->handle);
  tv.pszText = label.data();
  tv.iImage = tv.iSelectedImage = item->image;
  // The mask limits the state change to bold, so selection and expansion are not disturbed by
  // setting the item.
  tv.stateMask = TVIS_BOLD;
  tv.state = item->bold ? TVIS_BOLD : 0;
  syncing_ = true;
  TreeView_SetItem(m_treeCtrl, &tv);
  // The control is asked first, so that it is told to expand or collapse just when it differs from
  // the model. It cannot expand a row without children, so such a row follows the flag at a later
  // Changed, once it has some.
  bool expanded = (TreeView_GetItemState(m_treeCtrl, tv.hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (expanded != item->expanded) TreeView_Expand(m_treeCtrl, tv.hItem, item->expanded ? TVE_EXPAND : TVE_COLLAPSE);
  syncing_ = false;
}

void CFileView::Selected(zshell::TreeItem* item) {
  // The model already knows this selection; the flag stops the notification from writing it back.
  syncing_ = true;
  TreeView_SelectItem(m_treeCtrl, item ? static_cast<HTREEITEM>(item->handle) : nullptr);
  syncing_ = false;
}

int CFileView::FileImage(const std::u16string& path) {
  // One image per extension: a refresh reuses it instead of appending another.
  static std::map<std::pair<HIMAGELIST, std::wstring>, int> cache;
  std::wstring ext = zfw::W(GetExtensionPart(path));
  for (wchar_t& ch : ext) ch = static_cast<wchar_t>(::towlower(ch));
  // An index is valid in one image list alone, so the list is part of the key. The extension is in
  // lower case, so A.TXT and b.txt share an image.
  auto key = std::make_pair(images_, ext);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  HICON icon = ShellIcon(zfw::W(path).c_str(), FILE_ATTRIBUTE_NORMAL, 0);
  // The fallback is not cached, so a later file with the same extension tries the shell again.
  if (!icon) return zshell::kImgDocument;
  int index = ::ImageList_AddIcon(images_, icon);
  ::DestroyIcon(icon);
  if (index < 0) return zshell::kImgDocument;
  cache[key] = index;
  return index;
}

bool CFileView::QuerySaveDocumentsUnder(const std::u16string& prefix) {
  return g_app.QuerySaveDocumentsUnder(zfw::W(prefix));
}

void CFileView::CloseDocuments(const std::u16string& path, bool prefix) { g_app.CloseDocuments(zfw::W(path), prefix); }

void CFileView::OpenSourceFile(const std::u16string& path) {
  // The message carries a bare pointer to this text. That works because SendMessageW returns after
  // the frame has used it; a posted message would outlive the string.
  std::wstring wide = zfw::W(path);
  ::SendMessageW(GetMainFrame()->m_hWnd, WM_OPEN_SOURCE_FILE, reinterpret_cast<WPARAM>(wide.c_str()), 0);
}

void CFileView::ShellOpen(const std::u16string& path) {
  ::ShellExecuteW(nullptr, L"open", zfw::W(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CFileView::OnContextMenu(int x, int y) {
  // Coordinates of -1 and -1 stand for the keyboard. With the mouse, the row under the pointer is
  // selected first so that the menu's commands act on it; a click beside the rows keeps the old
  // selection.
  if (x != -1 || y != -1) {
    TVHITTESTINFO hit = {};
    hit.pt = {x, y};
    ::ScreenToClient(m_treeCtrl, &hit.pt);
    if (HTREEITEM h = TreeView_HitTest(m_treeCtrl, &hit)) m_tree.Select(ItemOf(h));
  }
  zshell::TreeItem* item = m_tree.m_selectedItem;
  if (!item || !item->data) return;
  ::SetFocus(m_treeCtrl);
  // The item's kind is the index, so the order must follow the kind values 1 to 5. The range test
  // below has to stay ahead of the lookup.
  const UINT menus[6] = {0, IDR_MENU_SOLUTION, IDR_MENU_PROJECT, IDR_MENU_FOLDER, IDR_MENU_FILE,
                         IDR_MENU_UNAVAILABLE_PROJECT};
  if (item->data->kind < 1 || item->data->kind > 5) return;
  if (x == -1 && y == -1) {
    RECT r;
    // TRUE asks for the rectangle of the label alone, so a menu opened by keyboard appears right
    // under the text.
    TreeView_GetItemRect(m_treeCtrl, static_cast<HTREEITEM>(item->handle), &r, TRUE);
    POINT p = {r.left, r.bottom};
    ::ClientToScreen(m_treeCtrl, &p);
    x = p.x;
    y = p.y;
  }
  GetMainFrame()->ShowPopupMenu(menus[item->data->kind], x, y, m_hWnd);
}

LRESULT CFileView::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT handled = 0;
  // The explorer commands see every message first; the cases below handle what they leave.
  if (HandleExplorerMessage(*this, msg, w, l, handled)) return handled;
  switch (msg) {
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->hwndFrom != m_treeCtrl) break;
      switch (nm->code) {
        case TVN_SELCHANGEDW:
          // The field is set directly, without m_tree.Select, because the control already shows
          // the selection.
          if (!syncing_) m_tree.m_selectedItem = ItemOf(reinterpret_cast<NMTREEVIEWW*>(l)->itemNew.hItem);
          return 0;
        case TVN_ITEMEXPANDEDW: {
          auto* tv = reinterpret_cast<NMTREEVIEWW*>(l);
          if (!syncing_) m_tree.Expand(ItemOf(tv->itemNew.hItem), (tv->action & TVE_EXPAND) != 0);
          return 0;
        }
        case NM_DBLCLK:
          m_tree.OpenItem(m_tree.m_selectedItem);
          return 0;
        case NM_RCLICK: {
          POINT p;
          ::GetCursorPos(&p);
          OnContextMenu(p.x, p.y);
          // A nonzero result stops the control's own right-click handling, which would otherwise
          // lead to WM_CONTEXTMENU and a second menu.
          return 1;
        }
        case TVN_BEGINLABELEDITW:
          return TRUE;  // renaming comes with the solution-changing commands
        default:
          break;
      }
      return 0;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(w) == m_treeCtrl) {
        OnContextMenu(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
      }
      break;
    case WM_SETFOCUS:
      ::SetFocus(m_treeCtrl);
      return 0;
    case WM_COMMAND:
      // Menu and accelerator commands come with l equal to 0, toolbar clicks with the bar's
      // handle. What the pane does not know goes on to the frame; notifications from other child
      // controls end here.
      if (l == 0 || reinterpret_cast<HWND>(l) == m_toolBar) {
        if (Commands().Execute(LOWORD(w))) return 0;
        return ::SendMessageW(GetMainFrame()->m_hWnd, WM_COMMAND, w, 0);
      }
      return 0;
    case WM_DESTROY:
      // The solution and the projects are written while the tree still holds them; the message
      // then goes on to the base class.
      m_model.SaveSolution();
      m_tree.SaveAllProjects();
      break;
    default:
      break;
  }
  return CDockablePane::WindowProc(msg, w, l);
}
