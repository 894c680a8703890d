/*
 * Implements dialogs whose controls follow a resize, and a sheet that shows one child page at a
 * time, chosen from a tree. CAnchorSet records the parent's size and the children's rectangles,
 * then moves the children whenever a WM_SIZE asks for a layout. CResizableDialog and
 * CResizablePage tie their C++ object to the window in WM_INITDIALOG, and later messages find it
 * again through DWLP_USER. CTreePropSheet builds its tree from the pages already in pages_ and
 * creates a page's window when that page is first shown. PickFolder is a separate helper around
 * the shell's folder picker.
 */
#include "ide/framework/win32/treepropsheet.h"

#include <commctrl.h>
#include <shlobj.h>

namespace zfw {

namespace {

constexpr int kTreeWidth = 130;
constexpr int kCaptionHeight = 22;
CResizableDialog* g_active = nullptr;

// The child's rectangle in the parent's client coordinates. A null source window means screen
// coordinates, and the count of 2 converts the RECT as its two corner points.
AnchorRect RectIn(HWND parent, HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

void CAnchorSet::Begin(HWND parent) {
  RECT c;
  ::GetClientRect(parent, &c);
  layout_.SetOriginalSize(c.right, c.bottom);
}

void CAnchorSet::AddWindow(HWND parent, HWND child, AnchorPoint tl, AnchorPoint br) {
  if (!child) return;
  // The first child also fixes the reference size, so the parent must still have the size that the
  // children's current rectangles belong to.
  if (windows_.empty()) Begin(parent);
  int key = static_cast<int>(windows_.size());
  // Keys are positions in windows_: the third distinct child gets key 2. A child added again finds
  // its old key, so windows_ keeps one entry for it.
  for (auto& w : windows_)
    if (w.second == child) key = w.first;
  if (key == static_cast<int>(windows_.size())) windows_.push_back({key, child});
  layout_.Add(key, RectIn(parent, child), tl, br);
}

void CAnchorSet::Add(HWND parent, int id, AnchorPoint tl, AnchorPoint br) {
  AddWindow(parent, ::GetDlgItem(parent, id), tl, br);
}

void CAnchorSet::Layout(HWND parent) const {
  RECT c;
  ::GetClientRect(parent, &c);
  for (const auto& w : windows_) {
    AnchorRect r;
    if (layout_.RectFor(w.first, c.right, c.bottom, r))
      ::SetWindowPos(w.second, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(parent, nullptr, TRUE);
}

CResizablePage::~CResizablePage() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

// The result of CreateDialogParamW is not needed, since Proc stores the handle in m_hWnd during
// WM_INITDIALOG, before the call returns. A page that already has a window is left as it is.
bool CResizablePage::Create(HWND parent) {
  if (m_hWnd) return true;
  ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent, Proc,
                       reinterpret_cast<LPARAM>(this));
  return m_hWnd != nullptr;
}

// Reads the caption straight from the dialog resource, so the tree can be labelled before the page
// has a window. A missing template gives an empty string.
std::wstring CResizablePage::Caption() const {
  // The caption text of the template: after the header, menu and class.
  HRSRC res = ::FindResourceW(nullptr, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
  if (!res) return {};
  auto* p = static_cast<const WORD*>(::LockResource(::LoadResource(nullptr, res)));
  if (!p) return {};
  // An extended template starts with the words 1 and 0xFFFF. Its fixed part is 26 bytes, or 13
  // WORDs, against 18 bytes, or 9 WORDs, for the plain one.
  bool ex = p[0] == 1 && p[1] == 0xFFFF;
  p += ex ? 13 : 9;  // DLGTEMPLATEEX or DLGTEMPLATE header, in WORDs
  for (int field = 0; field < 2; ++field) {  // menu, class
    // A field starting with 0xFFFF is an ordinal and takes two WORDs. Otherwise it is a
    // zero-terminated string, and an absent field is just the terminator, so the loop skips one
    // WORD.
    if (*p == 0xFFFF) p += 2;
    else {
      while (*p) ++p;
      ++p;
    }
  }
  return std::wstring(reinterpret_cast<const wchar_t*>(p));
}

INT_PTR CALLBACK CResizablePage::Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  CResizablePage* self = nullptr;
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<CResizablePage*>(l);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, l);
    self->m_hWnd = hwnd;
    // The size is recorded before OnInitDialog so that controls anchored there are measured
    // against the template's size.
    self->anchors_.Begin(hwnd);
    return self->OnInitDialog();
  }
  self = reinterpret_cast<CResizablePage*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is attached
  // yet.
  if (!self) return FALSE;
  bool handled = false;
  INT_PTR r = self->OnMessage(msg, w, l, handled);
  if (handled) return r;
  switch (msg) {
    case WM_SIZE:
      self->OnSize(LOWORD(l), HIWORD(l));
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      if (self->m_whiteBackground) {
        ::SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        // For the colour messages the dialog procedure returns the brush itself, not TRUE.
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    default:
      break;
  }
  return FALSE;
}

bool CTreePropSheet::Create(HWND parent, const RECT& r) {
  // WS_EX_CONTROLPARENT lets the dialog's Tab navigation go into the sheet and its pages.
  if (!CreateEx(WS_EX_CONTROLPARENT, L"ZfwTreePropSheet", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN,
                r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr))
    return false;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  tree_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT, 0, 0, 0, 0,
                            m_hWnd, nullptr, inst, nullptr);
  caption_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0, 0, m_hWnd,
                               nullptr, inst, nullptr);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SendMessageW(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(caption_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  images_ = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
  TreeView_SetImageList(tree_, images_, TVSIL_NORMAL);
  // Fills items_ in the order of pages_, so one index serves both. EnablePage and SetActivePage
  // rely on this, and pages must therefore be in place before Create.
  for (CResizablePage* p : pages_) {
    HICON icon = p->m_iconId ? static_cast<HICON>(::LoadImageW(inst, MAKEINTRESOURCEW(p->m_iconId), IMAGE_ICON, 16,
                                                               16, 0))
                             : nullptr;
    int image = ::ImageList_AddIcon(images_, icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION));
    // The image list keeps its own copy, so the loaded icon can go at once. The stock fallback
    // icon is shared and must not be destroyed.
    if (icon) ::DestroyIcon(icon);
    std::wstring caption = p->Caption();
    TVINSERTSTRUCTW ins = {};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = caption.data();
    ins.item.iImage = ins.item.iSelectedImage = image;
    items_.push_back(TreeView_InsertItem(tree_, &ins));
  }
  LayoutPages();
  return true;
}

void CTreePropSheet::EnablePage(int i, bool on) {
  if (i < 0 || i >= GetPageCount()) return;
  pages_[static_cast<size_t>(i)]->m_enabled = on;
  // A disabled page's entry is drawn grey (cut state).
  TreeView_SetItemState(tree_, items_[static_cast<size_t>(i)], on ? 0 : TVIS_CUT, TVIS_CUT);
}

bool CTreePropSheet::SetActivePage(int i) {
  if (i < 0 || i >= GetPageCount() || !pages_[static_cast<size_t>(i)]->m_enabled) return false;
  CResizablePage* page = pages_[static_cast<size_t>(i)];
  // The window is created before the old page is hidden, so a failure leaves the current page
  // showing.
  if (!page->m_hWnd && !page->Create(m_hWnd)) return false;
  if (active_ >= 0 && active_ != i) ::ShowWindow(pages_[static_cast<size_t>(active_)]->m_hWnd, SW_HIDE);
  // Set before LayoutPages, which sizes whatever GetActivePage returns.
  active_ = i;
  // TreeView_SelectItem sends its selection notifications before it returns. The flag makes
  // WindowProc ignore them, which would otherwise call back into this method.
  selecting_ = true;
  TreeView_SelectItem(tree_, items_[static_cast<size_t>(i)]);
  selecting_ = false;
  ::SetWindowTextW(caption_, page->Caption().c_str());
  LayoutPages();
  ::ShowWindow(page->m_hWnd, SW_SHOW);
  return true;
}

void CTreePropSheet::LayoutPages() {
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  ::SetWindowPos(tree_, nullptr, 0, 0, kTreeWidth, c.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  // With a 500 by 300 client area, x is 136, the caption is 364 by 22, and the page sits at (136,
  // 24) with a size of 364 by 276.
  int x = kTreeWidth + 6;
  ::SetWindowPos(caption_, nullptr, x, 0, c.right - x, kCaptionHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  if (CResizablePage* p = GetActivePage())
    ::SetWindowPos(p->m_hWnd, nullptr, x, kCaptionHeight + 2, c.right - x, c.bottom - kCaptionHeight - 2,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CTreePropSheet::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
      LayoutPages();
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      if (nm->hwndFrom != tree_) break;
      auto* tv = reinterpret_cast<NMTREEVIEWW*>(l);
      auto indexOf = [this](HTREEITEM h) {
        for (size_t i = 0; i < items_.size(); ++i)
          if (items_[i] == h) return static_cast<int>(i);
        return -1;
      };
      // A nonzero result vetoes the change, so an unknown item (index -1) or a disabled page keeps
      // the old selection. The later TVN_SELCHANGEDW does the actual page switch.
      if (nm->code == TVN_SELCHANGINGW && !selecting_) {
        int i = indexOf(tv->itemNew.hItem);
        return i < 0 || !pages_[static_cast<size_t>(i)]->m_enabled;  // a disabled page cannot be chosen
      }
      if (nm->code == TVN_SELCHANGEDW && !selecting_) SetActivePage(indexOf(tv->itemNew.hItem));
      return 0;
    }
    case WM_COMMAND:
      // Page controls' commands reach the dialog that hosts the sheet.
      return ::SendMessageW(::GetParent(m_hWnd), msg, w, l);
    default:
      break;
  }
  return CWnd::WindowProc(msg, w, l);
}

CResizableDialog* CResizableDialog::Active() { return g_active; }

INT_PTR CResizableDialog::DoModal(HWND owner) {
  // Remembers the dialog that was active so nested dialogs unwind: if A opens B, Active() gives B
  // from its WM_INITDIALOG until its DoModal ends, then A again.
  outer_ = g_active;
  INT_PTR r = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, Proc,
                                reinterpret_cast<LPARAM>(this));
  g_active = outer_;
  m_hWnd = nullptr;
  return r;
}

bool CResizableDialog::EmbedPropertySheet(CTreePropSheet& sheet, int placeholderId) {
  HWND holder = ::GetDlgItem(m_hWnd, placeholderId);
  if (!holder) return false;
  AnchorRect a = RectIn(m_hWnd, holder);
  RECT r = {a.left, a.top, a.right + 5, a.bottom};
  if (!sheet.Create(m_hWnd, r)) return false;
  ::SetWindowPos(sheet.m_hWnd, holder, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  return true;
}

INT_PTR CALLBACK CResizableDialog::Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  CResizableDialog* self = nullptr;
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<CResizableDialog*>(l);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, l);
    self->m_hWnd = hwnd;
    g_active = self;
    self->anchors_.Begin(hwnd);
    CentreDialog(hwnd);
    return self->OnInitDialog();
  }
  self = reinterpret_cast<CResizableDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  bool handled = false;
  INT_PTR r = self->OnMessage(msg, w, l, handled);
  if (handled) {
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, r);
    return TRUE;
  }
  switch (msg) {
    case WM_SIZE:
      self->anchors_.Layout(hwnd);
      return TRUE;
    case WM_COMMAND:
      // OnCommand sees each command first and can take over even OK and Cancel by returning true.
      if (self->OnCommand(LOWORD(w), HIWORD(w))) return TRUE;
      if (LOWORD(w) == IDOK) self->OnOK();
      else if (LOWORD(w) == IDCANCEL) self->OnCancel();
      else return FALSE;
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

namespace {

// The picker starts at the folder given.
int CALLBACK StartFolderCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  // TRUE in wParam says that data is a path string and not an item list.
  if (msg == BFFM_INITIALIZED && data) ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

bool PickFolder(HWND owner, const std::wstring& title, const std::wstring& start, std::wstring& chosen) {
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  // A raw pointer into start is enough, because the picker is modal and the string outlives the
  // call.
  bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
  bi.lpfn = StartFolderCallback;
  PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
  // Null means the user cancelled; chosen keeps its old value then, and also when the item has no
  // file system path.
  if (!pidl) return false;
  wchar_t path[MAX_PATH] = {};
  bool ok = ::SHGetPathFromIDListW(pidl, path) != FALSE;
  ::CoTaskMemFree(pidl);
  if (ok) chosen = path;
  return ok;
}

}  // namespace zfw
