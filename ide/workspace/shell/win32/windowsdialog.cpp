/*
 * Runs a modal dialog over the frame's child windows and keeps its list in step with them. Fill
 * rebuilds the list and shown_ together, so a row number is also an index into shown_; Chosen
 * turns the selected rows back into windows, and OnCommand acts on those. Selection changes and
 * double clicks arrive through a window subclass that finds the dialog through g_open, so the code
 * serves one such dialog at a time.
 */
#include "ide/workspace/shell/win32/windowsdialog.h"

#include <commctrl.h>

#include <vector>

#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/tabgroupswnd.h"
#include "ide/workspace/shell/win32/dialogs.h"
#include "ide/workspace/shell/win32/mainframe.h"

namespace {

class CWindowsDialog : public zfw::CDialog {
 public:
  explicit CWindowsDialog(CMainFrame& f) : CDialog(IDD_WINDOW_MANAGER), frame_(f) {}

 protected:
  BOOL OnInitDialog() override {
    HWND list = List();
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT rc;
    ::GetClientRect(list, &rc);
    // The name column takes two fifths and the path column the rest less 4 pixels: a client width
    // of 500 gives 200 and 296.
    int nameWidth = (rc.right - rc.left) * 2 / 5;
    const wchar_t* heads[] = {L"名称", L"路径"};
    for (int i = 0; i < 2; ++i) {
      LVCOLUMNW col = {LVCF_TEXT | LVCF_WIDTH};
      col.pszText = const_cast<wchar_t*>(heads[i]);
      col.cx = i == 0 ? nameWidth : rc.right - rc.left - nameWidth - 4;
      ListView_InsertColumn(list, i, &col);
    }
    // The active document is chosen at first.
    Fill(frame_.MDIGetActive());
    return TRUE;
  }

  bool OnCommand(WORD id, WORD) override {
    // Taken before anything is done, since Fill replaces shown_ and the loops below must keep to
    // the windows chosen at the click.
    std::vector<zfw::CMDIChildWnd*> chosen = Chosen();
    if (id == IDC_WINDOW_ACTIVATE) {
      if (chosen.size() == 1) {
        chosen[0]->Activate();
        ::EndDialog(m_hWnd, IDOK);
      }
      return true;
    }
    if (id == IDC_WINDOW_SAVE) {
      for (zfw::CMDIChildWnd* c : chosen)
        if (IsOpen(c) && c->m_doc && !c->m_doc->DoFileSave(m_hWnd)) break;  // a refused save stops the rest
      // The tabs behind the dialog lose their modified marks (or take a new name) at once.
      if (frame_.m_tabGroups) frame_.m_tabGroups->RefreshTitles();
      // The first chosen window is selected again; Fill only compares the pointer, so one that is
      // no longer open just leaves nothing selected.
      Fill(chosen.empty() ? nullptr : chosen[0]);
      return true;
    }
    if (id == IDC_WINDOW_CLOSE) {
      // SendMessageW returns after the window has handled WM_CLOSE, so IsOpen then tells a closed
      // window from a cancelled one. Each pointer is checked before its m_hWnd is read, as
      // handling one close may have removed other windows.
      for (zfw::CMDIChildWnd* c : chosen) {
        if (!IsOpen(c)) continue;
        ::SendMessageW(c->m_hWnd, WM_CLOSE, 0, 0);
        if (IsOpen(c)) break;  // cancelled at the question to save
      }
      Fill(nullptr);
      return true;
    }
    return false;
  }

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_WINDOW_LIST); }
  // Compares addresses without following c, so it may be asked about a window that is already
  // gone.
  bool IsOpen(const zfw::CMDIChildWnd* c) const {
    for (zfw::CMDIChildWnd* o : frame_.Children())
      if (o == c) return true;
    return false;
  }
  std::vector<zfw::CMDIChildWnd*> Chosen() const {
    std::vector<zfw::CMDIChildWnd*> out;
    int i = -1;
    while ((i = ListView_GetNextItem(List(), i, LVNI_SELECTED)) >= 0)
      if (i < static_cast<int>(shown_.size()) && IsOpen(shown_[static_cast<size_t>(i)]))
        out.push_back(shown_[static_cast<size_t>(i)]);
    return out;
  }
  void Fill(zfw::CMDIChildWnd* select) {
    HWND list = List();
    ListView_DeleteAllItems(list);
    shown_ = frame_.Children();
    for (size_t i = 0; i < shown_.size(); ++i) {
      zfw::CDocument* d = shown_[i]->m_doc;
      std::wstring name = d ? d->GetTitle() : shown_[i]->GetText();
      if (d && d->IsModified()) name += L"*";
      std::wstring path = d ? d->m_path : std::wstring();
      LVITEMW item = {LVIF_TEXT};
      item.iItem = static_cast<int>(i);
      item.pszText = name.data();
      ListView_InsertItem(list, &item);
      ListView_SetItemText(list, static_cast<int>(i), 1, path.data());
      if (shown_[i] == select) ListView_SetItemState(list, static_cast<int>(i), LVIS_SELECTED | LVIS_FOCUSED,
                                                     LVIS_SELECTED | LVIS_FOCUSED);
    }
    UpdateButtons();
  }

 public:
  void UpdateButtons() {
    size_t n = static_cast<size_t>(ListView_GetSelectedCount(List()));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WINDOW_ACTIVATE), n == 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WINDOW_SAVE), n > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WINDOW_CLOSE), n > 0);
  }
  void Activate(int row) {
    // A double click beside the rows reports -1, which the range check turns away.
    if (row >= 0 && row < static_cast<int>(shown_.size()) && IsOpen(shown_[static_cast<size_t>(row)])) {
      shown_[static_cast<size_t>(row)]->Activate();
      ::EndDialog(m_hWnd, IDOK);
    }
  }

 private:
  CMainFrame& frame_;
  std::vector<zfw::CMDIChildWnd*> shown_;
};

// The list's notifications reach the dialog as WM_NOTIFY, which the layer's
// dialog procedure does not pass on: a subclass of the dialog takes them.
CWindowsDialog* g_open = nullptr;
WNDPROC g_dialogProc = nullptr;
LRESULT CALLBACK DialogSubclass(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY && g_open) {
    auto* nm = reinterpret_cast<NMHDR*>(l);
    if (nm->idFrom == IDC_WINDOW_LIST && nm->code == LVN_ITEMCHANGED) g_open->UpdateButtons();
    if (nm->idFrom == IDC_WINDOW_LIST && nm->code == NM_DBLCLK)
      g_open->Activate(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
  }
  // Notifications go on to the former procedure as well, like all other messages.
  return ::CallWindowProcW(g_dialogProc, h, msg, w, l);
}

class CWindowsDialogHost : public CWindowsDialog {
 public:
  using CWindowsDialog::CWindowsDialog;

 protected:
  // The subclass is in place before the base fills the list, so the selection made by Fill already
  // sends its LVN_ITEMCHANGED through DialogSubclass.
  BOOL OnInitDialog() override {
    g_open = this;
    g_dialogProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogSubclass)));
    return CWindowsDialog::OnInitDialog();
  }
};

}  // namespace

// DoModal returns once the dialog has ended, so dlg outlives the use of g_open; clearing it
// afterwards leaves no pointer to the dead local.
void ShowWindowsDialog(CMainFrame& frame) {
  CWindowsDialogHost dlg(frame);
  dlg.DoModal(frame.m_hWnd);
  g_open = nullptr;
}
