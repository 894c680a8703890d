/*
 * Hosts the option, project property and new-item pages in resizable dialogs and keeps the
 * new-item folder history in the registry. The two grid dialogs wrap zcmd::GridPage models in
 * CGridPage windows, and OK stores the values and closes the dialog unless the model gives a
 * reason to refuse. The new-item dialog takes its input from Init, fills its boxes and pages in
 * OnInitDialog, and applies the requested kind when it is shown. OnOkClicked then reads the boxes
 * and the selected entry back, has zcmd::ValidateNewItem check them, and leaves the outcome in the
 * dialog's members for the caller.
 */
#include "ide/workspace/shell/win32/settingsdlg.h"

#include "ide/workspace/shell/win32/dialogs.h"

#include <commctrl.h>
#include <shlobj.h>
#include "port/fs.h"

using zfw::BOTTOM_LEFT;
using zfw::BOTTOM_RIGHT;
using zfw::TOP_LEFT;

namespace {

// The application's profile key (the one its registry key names).
const wchar_t kProfileKey[] = L"Software\\应用程序向导生成的本地应用程序\\ZLIDE\\";

// The buffer has room for the terminator that GetWindowTextW writes; the resize then cuts it off
// again. A control without text gives an empty result.
std::wstring ControlText(HWND dlg, int id) {
  HWND c = ::GetDlgItem(dlg, id);
  int n = ::GetWindowTextLengthW(c);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  ::GetWindowTextW(c, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

}  // namespace

BOOL CGridPage::OnInitDialog() {
  if (m_grid.m_hWnd) return TRUE;  // a page is built once
  zfw::CMFCPropertyGridCtrl* model = m_model.Build();
  if (!m_grid.Create(m_hWnd, 2, model)) return FALSE;
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  // OnSize skips the grid while it has no window, so the first placement is done here.
  m_grid.MoveTo(0, 0, r.right, r.bottom);
  return TRUE;
}

void CGridPage::OnSize(int cx, int cy) {
  CResizablePage::OnSize(cx, cy);
  if (m_grid.m_hWnd) m_grid.MoveTo(0, 0, cx, cy);
}

// The sheet takes plain pointers to pages that m_pages owns, so m_pages must keep them while the
// sheet is in use. Anchoring and activating the sheet depend on the embedding having worked; the
// buttons are anchored either way.
BOOL CGridSheetDialog::OnInitDialog() {
  for (auto& p : m_pages) m_sheet.AddPage(p.get());
  if (EmbedPropertySheet(m_sheet, IDC_SHEET_PLACEHOLDER)) {
    anchors_.AddWindow(m_hWnd, m_sheet.m_hWnd, TOP_LEFT, BOTTOM_RIGHT);
    m_sheet.SetActivePage(0);
  }
  AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
  AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);
  return TRUE;
}

CDlgSystemOption::CDlgSystemOption() {
  for (zcmd::GridPage* p : m_options.Pages()) AddGridPage(*p);
}

// StoreValues runs first, and StoreRefusal is asked afterwards. A non-empty reason is shown as a
// warning and the dialog stays open, so IDOK reaches the caller only when nothing was refused.
void CDlgSystemOption::OnOK() {
  m_options.StoreValues();
  std::u16string why = m_options.StoreRefusal();
  if (!why.empty()) {
    zfw::AfxMessageBox(m_hWnd, zfw::W(why), MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}

CDlgProjectProperty::CDlgProjectProperty() { AddGridPage(m_link); }

void CDlgProjectProperty::OnOK() {
  m_link.StoreValues();
  // What the project file cannot hold is refused here, the dialog open.
  std::u16string why = m_link.StoreRefusal();
  if (!why.empty()) {
    zfw::AfxMessageBox(m_hWnd, zfw::W(why), MB_OK | MB_ICONWARNING);
    return;
  }
  EndDialog(IDOK);
}

BOOL CNewItemPage::OnInitDialog() {
  m_list = ::GetDlgItem(m_hWnd, IDC_NEW_ITEM_LIST);
  // Magenta in the strip becomes the transparent colour. The image list copies the pixels, so the
  // bitmap can be deleted right after it is added. If the strip fails to load, the entries still
  // appear, without pictures.
  images_ = ::ImageList_Create(18, 18, ILC_COLOR24 | ILC_MASK, 8, 1);
  HBITMAP strip = static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_NEW_ITEMS), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (strip) {
    ::ImageList_AddMasked(images_, strip, RGB(255, 0, 255));
    ::DeleteObject(strip);
  }
  ListView_SetImageList(m_list, images_, LVSIL_NORMAL);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
    // The item index equals the index in m_entries; SelectEntry and the kind lookup in OnOkClicked
    // count on that order.
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(m_entries[i].first);
    item.iImage = m_entries[i].second;
    ListView_InsertItem(m_list, &item);
  }
  AddAnchor(IDC_NEW_ITEM_LIST, TOP_LEFT, BOTTOM_RIGHT);
  return TRUE;
}

// Gives -1 when nothing is selected or the page's window has not been created yet.
int CNewItemPage::FirstSelected() const {
  return m_list ? ListView_GetNextItem(m_list, -1, LVNI_SELECTED) : -1;
}

void CNewItemPage::SelectEntry(int i) {
  if (!m_list) return;
  // Item index -1 addresses the whole list, so the old selection goes first. An index outside
  // m_entries then leaves nothing selected.
  ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (i >= 0 && i < static_cast<int>(m_entries.size())) {
    ListView_SetItemState(m_list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SetFocus(m_list);
  }
}

// The number beside each text is its picture's index in the strip; the three project entries share
// picture 1. The order of the entries matters as well, because the selected position is what
// zcmd::KindOfSelection receives: the third project entry arrives as 2.
CDlgAddNewItemManager::CDlgAddNewItemManager()
    : CResizableDialog(IDD_ADD_NEW_ITEM),
      m_solutionPage(IDD_ADD_NEW_SOLUTION, IDI_NEW_SOLUTION, {{L"Z语言方案", 0}}),
      m_projectPage(IDD_ADD_NEW_PROJECT, IDI_NEW_PROJECT,
                    {{L"Win32 应用程序", 1}, {L"Win32 控制台程序", 1}, {L"Win32 动态链接库", 1}}),
      m_filePage(IDD_ADD_NEW_FILE, IDI_NEW_FILE,
                 {{L"Z中间语言文件", 6}, {L"Z中间语言头文件", 5}, {L"Z汇编文件", 3}, {L"Z汇编头文件", 4}, {L"界面描述文件", 7}}) {}

// Call this before the dialog opens, since OnInitDialog and ApplyPreset read these members. A null
// path or name keeps the member's present value.
void CDlgAddNewItemManager::Init(int kind, const wchar_t* path, const wchar_t* name, bool useHistory) {
  m_kind = kind;
  if (path) m_path = path;
  if (name) m_name = name;
  m_useHistory = useHistory;
}

void CDlgAddNewItemManager::ReadControls() {
  m_name = ControlText(m_hWnd, IDC_NEW_ITEM_NAME);
  m_path = ControlText(m_hWnd, IDC_NEW_ITEM_PATH);
}

void CDlgAddNewItemManager::WriteControls() {
  ::SetDlgItemTextW(m_hWnd, IDC_NEW_ITEM_NAME, m_name.c_str());
  HWND combo = ::GetDlgItem(m_hWnd, IDC_NEW_ITEM_PATH);
  // The box selects the first entry that begins with the text (case
  // ignored) and shows the text itself when none does.
  LRESULT i = ::SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_path.c_str()));
  if (i != CB_ERR && !m_path.empty()) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else ::SetWindowTextW(combo, m_path.c_str());
}

// Settles the starting folder in steps: the caller's path, else the first entry in the box, else a
// default folder when history is in use. Activating the pages from 2 down to 0 leaves page 0 in
// front.
BOOL CDlgAddNewItemManager::OnInitDialog() {
  ::SetDlgItemTextW(m_hWnd, IDC_NEW_ITEM_NAME, m_name.c_str());
  ::SetDlgItemTextW(m_hWnd, IDC_NEW_ITEM_PATH, m_path.c_str());
  for (CNewItemPage* p : {&m_solutionPage, &m_projectPage, &m_filePage}) {
    p->m_whiteBackground = true;
    m_sheet.AddPage(p);
  }
  if (EmbedPropertySheet(m_sheet, IDC_NEW_ITEM_SHEET)) anchors_.AddWindow(m_hWnd, m_sheet.m_hWnd, TOP_LEFT, BOTTOM_RIGHT);
  // Each page's list exists from the start, so the kind can be read from any page.
  for (int i = 2; i >= 0; --i) m_sheet.SetActivePage(i);
  AddAnchor(IDC_NEW_ITEM_NAME_LABEL, BOTTOM_LEFT, BOTTOM_LEFT);
  AddAnchor(IDC_NEW_ITEM_PATH_LABEL, BOTTOM_LEFT, BOTTOM_LEFT);
  AddAnchor(IDC_NEW_ITEM_NAME, BOTTOM_LEFT, BOTTOM_RIGHT);
  AddAnchor(IDC_NEW_ITEM_PATH, BOTTOM_LEFT, BOTTOM_RIGHT);
  AddAnchor(IDC_NEW_ITEM_BROWSE, BOTTOM_RIGHT, BOTTOM_RIGHT);
  AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
  AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_NEW_ITEM_PATH);
  // Without history the path box and the browse button are disabled, so the user cannot change the
  // caller's folder.
  if (m_useHistory) {
    RegistryProfile store(L"FolderHistory");
    std::u16string current = m_history.Load(store, [](const std::u16string& f) { return port::FolderExists(f); });
    for (const auto& e : m_history.Entries())
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(zfw::W(e).c_str()));
    if (!current.empty()) {
      LRESULT i = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(zfw::W(current).c_str()));
      if (i != CB_ERR) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      else ::SetWindowTextW(combo, zfw::W(current).c_str());
    }
  } else {
    ::EnableWindow(combo, FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEW_ITEM_BROWSE), FALSE);
  }
  if (m_path.empty() && ::SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) {
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // This reads the name back too, which is why the name was written to its box at the top;
    // otherwise m_name would be lost here.
    ReadControls();
  }
  if (m_path.empty() && m_useHistory) {
    // No folder from the caller or the history (a first run): start in the
    // documents folder rather than with an empty box that "添 加" refuses.
    wchar_t documents[MAX_PATH] = L"";
    // On failure the buffer is cleared, and DefaultNewItemFolder still has the current folder to
    // work with.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) documents[0] = 0;
    m_path = zfw::W(zcmd::DefaultNewItemFolder(zfw::U(documents), port::CurrentFolder()));
  }
  WriteControls();
  return TRUE;
}

// Opens the page and entry that belong to m_kind and disables the other two pages. A kind without
// a preset leaves the pages as they are. Enabling all three first undoes an earlier run, and
// disabling comes after the switch so that the active page is not the one being disabled.
void CDlgAddNewItemManager::ApplyPreset() {
  zcmd::NewItemPage page;
  int position = 0;
  if (!zcmd::PresetOfKind(m_kind, page, position)) return;
  int p = static_cast<int>(page);
  for (int i = 0; i < 3; ++i) m_sheet.EnablePage(i, true);
  m_sheet.SetActivePage(p);
  static_cast<CNewItemPage*>(m_sheet.GetPage(p))->SelectEntry(position);
  for (int i = 0; i < 3; ++i)
    if (i != p) m_sheet.EnablePage(i, false);
}

INT_PTR CDlgAddNewItemManager::OnMessage(UINT msg, WPARAM w, LPARAM l, bool& handled) {
  if (msg == WM_SHOWWINDOW) {
    ::DefWindowProcW(m_hWnd, msg, w, l);
    ApplyPreset();
  }
  return 0;
}

bool CDlgAddNewItemManager::OnCommand(WORD id, WORD code) {
  if (id == IDC_NEW_ITEM_BROWSE && code == BN_CLICKED) {
    OnBrowse();
    return true;
  }
  return false;
}

void CDlgAddNewItemManager::OnBrowse() {
  std::wstring chosen;
  // A false result, such as a cancelled picker, leaves both m_path and the box untouched.
  if (!zfw::PickFolder(m_hWnd, L"选择目录", m_path, chosen)) return;
  m_path = chosen;
  ::SetDlgItemTextW(m_hWnd, IDC_NEW_ITEM_PATH, m_path.c_str());
}

void CDlgAddNewItemManager::OnOkClicked() {
  ReadControls();
  int page = m_sheet.GetActiveIndex();
  if (page < 0) return;
  // The sheet holds just the three CNewItemPage members, which makes this cast valid. With no
  // selection, -1 goes to KindOfSelection.
  auto* list = static_cast<CNewItemPage*>(m_sheet.GetPage(page));
  m_kind = zcmd::KindOfSelection(static_cast<zcmd::NewItemPage>(page), list->FirstSelected());
  zcmd::NewItemCheck check = zcmd::ValidateNewItem(m_kind, zfw::U(m_path), zfw::U(m_name), zfw::U(m_solutionPath));
  // For these kinds the name that the check returns replaces the typed one. This happens before
  // check.ok is tested, so the box shows the adjusted name even when the input is refused.
  if (m_kind >= 105 && m_kind <= 109 && !check.name.empty()) {
    m_name = zfw::W(check.name);
    ::SetDlgItemTextW(m_hWnd, IDC_NEW_ITEM_NAME, m_name.c_str());
  }
  if (!check.ok) {
    if (!check.message.empty()) zfw::AfxMessageBox(m_hWnd, zfw::W(check.message));
    if (check.focus == zcmd::NewItemFocus::Name) ::SetFocus(::GetDlgItem(m_hWnd, IDC_NEW_ITEM_NAME));
    if (check.focus == zcmd::NewItemFocus::Path) ::SetFocus(::GetDlgItem(m_hWnd, IDC_NEW_ITEM_PATH));
    return;
  }
  m_resultPath = zfw::W(check.resultPath);
  // The history is loaded only when m_useHistory is set; without a load nothing is saved. Refused
  // input has already returned above, so a rejected folder is not recorded.
  if (m_history.Loaded()) {
    m_history.Add(zfw::U(m_path));
    RegistryProfile store(L"FolderHistory");
    m_history.Save(store, zfw::U(m_path));
  }
  ReadControls();
  EndDialog(IDOK);
}

// kProfileKey ends in a backslash, so the section name is appended directly as the last subkey.
RegistryProfile::RegistryProfile(const std::wstring& section) : path_(kProfileKey + section) {}

// The size is in bytes, and the buffer holds 1023 characters plus the terminator. A longer value,
// a missing one or one that is not REG_SZ returns false and leaves value unchanged.
bool RegistryProfile::Read(const std::u16string& key, std::u16string& value) {
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  if (::RegGetValueW(HKEY_CURRENT_USER, path_.c_str(), zfw::W(key).c_str(), RRF_RT_REG_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return false;
  value = zfw::U(buf);
  return true;
}

void RegistryProfile::Write(const std::u16string& key, const std::u16string& value) {
  HKEY k;
  // Opens the key or creates it when absent. If that fails, the write is dropped without notice to
  // the caller.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return;
  // REG_SZ data is stored with its terminator and measured in bytes: five characters take (5 + 1)
  // * 2 = 12.
  std::wstring v = zfw::W(value);
  ::RegSetValueExW(k, zfw::W(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(k);
}

// Accepts a value of any type and fetches no data, so this can be true where Read returns false.
bool RegistryProfile::Exists(const std::u16string& key) {
  return ::RegGetValueW(HKEY_CURRENT_USER, path_.c_str(), zfw::W(key).c_str(), RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

void RegistryProfile::Remove(const std::u16string& key) {
  HKEY k;
  // Opens without creating, so removing from a section that does not exist leaves no new key
  // behind.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  ::RegDeleteValueW(k, zfw::W(key).c_str());
  ::RegCloseKey(k);
}
