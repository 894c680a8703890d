/*
 * Draws a property grid model in a window and edits its items in place or through the common
 * dialogs. Mouse messages reach WindowProc, which turns a position into a row, selects its item
 * and lets EditSelected open a child control or run a dialog. CloseEditor copies a control's text
 * back into the item. The model holds the selection and the folding, while the window holds the
 * scroll position and the one open editor. Code that alters any of these ends in Changed, which
 * clamps the scroll position, updates the scroll bar and repaints.
 */
#include "ide/framework/win32/propgrid.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "port/fs.h"

namespace zfw {

namespace {

constexpr UINT kEditorId = 100;

// The common dialogs want filter parts separated by NULs and a double NUL at the end. "Text|*.txt"
// becomes "Text", NUL, "*.txt", NUL, and the terminator behind c_str() is the second NUL.
std::wstring DialogFilter(const std::u16string& parts) {
  std::wstring f = W(parts);
  for (wchar_t& c : f)
    if (c == L'|') c = L'\0';
  f.push_back(L'\0');
  return f;
}

COLORREF Ref(GridColor c) { return static_cast<COLORREF>(c); }

}  // namespace

CPropertyGridWnd::~CPropertyGridWnd() {
  if (font_) ::DeleteObject(font_);
  if (bold_) ::DeleteObject(bold_);
}

bool CPropertyGridWnd::Create(HWND parent, UINT id, CMFCPropertyGridCtrl* model) {
  // The model and both fonts are set before the window exists, because messages sent during its
  // creation can already reach WindowProc.
  model_ = model;
  NONCLIENTMETRICSW m = {sizeof m};
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
  font_ = ::CreateFontIndirectW(&m.lfMessageFont);
  m.lfMessageFont.lfWeight = FW_BOLD;
  bold_ = ::CreateFontIndirectW(&m.lfMessageFont);
  return CreateEx(WS_EX_CLIENTEDGE, L"ZfwPropertyGrid", L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_VSCROLL, 0,
                  0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// Both new fonts are made before the old ones are deleted, so if either fails the grid keeps its
// former pair and never mixes two faces.
void CPropertyGridWnd::SetGridFont(const LOGFONTW& font) {
  LOGFONTW lf = font;
  HFONT regular = ::CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  HFONT bold = ::CreateFontIndirectW(&lf);
  if (!regular || !bold) {
    if (regular) ::DeleteObject(regular);
    if (bold) ::DeleteObject(bold);
    return;
  }
  if (font_) ::DeleteObject(font_);
  if (bold_) ::DeleteObject(bold_);
  font_ = regular;
  bold_ = bold;
  // A column fitted to its names fits them again in the new font.
  if (fittedNameWidth_ > 0) FitNameColumn();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CPropertyGridWnd::DescriptionHeight() const {
  // Three rows of 20 give 60 pixels. Without a model or a description area the result is 0, so
  // callers subtract it without a test.
  return model_ && model_->m_descriptionArea ? 3 * RowHeight() : 0;
}

namespace {

// The text as it fits in width pixels: whole, or "…" and as much of its
// end as fits.
std::wstring EndThatFits(HDC dc, const std::wstring& text, int width) {
  auto fits = [&](const std::wstring& t) {
    SIZE size{};
    return ::GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size) && size.cx <= width;
  };
  if (fits(text)) return text;
  for (size_t start = 1; start < text.size(); ++start) {
    std::wstring end = L"\u2026" + text.substr(start);
    if (fits(end)) return end;
  }
  return text;
}

}  // namespace

int CPropertyGridWnd::NameWidth() const {
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  const int width = r.right - r.left;
  // The value column keeps at least this much of a fitted width.
  const int valueRoom = 60;
  // In a client 400 wide, a fitted width of 500 is cut to 340. In one 100 wide the cut gives 40,
  // and the outer minimum raises it to 60, so the name column's minimum wins over the value's
  // room.
  if (fittedNameWidth_ > 0) return std::max(60, std::min(fittedNameWidth_, width - valueRoom));
  // The unfitted share of a client 400 wide is 180.
  return std::max(60, static_cast<int>(width * 45 / 100));
}

void CPropertyGridWnd::FitNameColumn() {
  // Cleared first, so that every early return, and a model without any measurable name, leaves the
  // column at its share of the width.
  fittedNameWidth_ = 0;
  if (!m_hWnd || !model_) return;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  // Text is measured in the regular font, the one Paint uses for names; the old font goes back
  // before the DC is released.
  HGDIOBJ old = ::SelectObject(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  // A longest name of 100 pixels gives a column of 16 + 100 + 2 + 6 = 124. Paint then has 16 to
  // 122 for the text, which is 6 pixels more than it needs. Change these numbers together with the
  // name rectangle in Paint.
  int longest = 0;
  // Every item's name, of folded groups too (group headings span the whole
  // row).
  for (size_t g = 0; g < model_->GetPropertyCount(); ++g) {
    CMFCPropertyGridProperty* group = model_->GetProperty(g);
    for (size_t i = 0; group && i < group->GetSubItemsCount(); ++i) {
      const std::wstring name = W(group->GetSubItem(i)->m_name);
      SIZE size{};
      if (::GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size))
        longest = std::max(longest, static_cast<int>(size.cx));
    }
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // The name is drawn from x = 16 and ends 2 before the column's line.
  if (longest > 0) fittedNameWidth_ = 16 + longest + 2 + 6;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// With a header and scroll_ at 3, y = 45 gives (45 - 20) / 20 + 3 = 4. The header itself gives -1.
// The result may lie past the last row, so the caller compares it with the row count.
int CPropertyGridWnd::RowAt(int y) const {
  int header = model_ && model_->m_header ? RowHeight() : 0;
  if (y < header) return -1;
  return (y - header) / RowHeight() + scroll_;
}

void CPropertyGridWnd::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  if (!model_) return;
  ::SetBkMode(dc, TRANSPARENT);
  int h = RowHeight(), nameW = NameWidth();
  int y = model_->m_header ? h : 0;
  // Rows may start anywhere above this line; one that crosses it is drawn in full and then covered
  // by the description area, which is painted later.
  int bottom = client.bottom - DescriptionHeight();
  auto rows = model_->Rows();
  // The pen is deleted after the loop, once the old one is selected back, since a pen must not be
  // deleted while a DC holds it.
  HPEN grid = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = ::SelectObject(dc, grid);
  for (size_t i = static_cast<size_t>(scroll_); i < rows.size() && y < bottom; ++i, y += h) {
    CMFCPropertyGridProperty* p = rows[i].prop;
    RECT row = {0, y, client.right, y + h};
    bool selected = p == model_->m_selected;
    // Depth 0 is a group heading. It spans both columns and skips the value and the grid lines
    // below.
    if (rows[i].depth == 0) {
      ::FillRect(dc, &row, ::GetSysColorBrush(COLOR_BTNFACE));
      ::SelectObject(dc, bold_);
      std::wstring text = std::wstring(p->m_expanded ? L"－ " : L"＋ ") + W(p->m_name);
      RECT t = {4, y, client.right, y + h};
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      continue;
    }
    RECT name = {0, y, nameW, y + h};
    if (selected) ::FillRect(dc, &name, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SelectObject(dc, font_);
    RECT t = {16, y, nameW - 2, y + h};
    std::wstring shown = W(p->m_name);
    // A fitted column narrower than a name (the window narrower than the
    // longest name and the value's room) drops the name's start, not its
    // end: names that share their start (事件_窗口_…) stay told apart.
    if (fittedNameWidth_ > 0) shown = EndThatFits(dc, shown, t.right - t.left);
    ::DrawTextW(dc, shown.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SelectObject(dc, model_->ShowsModified(p) ? bold_ : font_);
    int vx = nameW + 4;
    if (auto* c = dynamic_cast<CMFCPropertyGridColorProperty*>(p)) {
      // The swatch is 24 wide, and the value's text starts 30 further right, which leaves a gap of
      // 6.
      RECT sw = {vx, y + 3, vx + 24, y + h - 3};
      HBRUSH b = ::CreateSolidBrush(Ref(c->GetColor()));
      ::FillRect(dc, &sw, b);
      ::DeleteObject(b);
      ::FrameRect(dc, &sw, ::GetSysColorBrush(COLOR_WINDOWTEXT));
      vx += 30;
    }
    // A button item keeps a square of one row height free at the right even while unselected, so
    // its text does not move when the "..." button appears.
    RECT v = {vx, y, client.right - (p->Editor() == PropEditor::Button ? h : 0) - 2, y + h};
    ::DrawTextW(dc, W(p->GetValueText()).c_str(), -1, &v, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (p->Editor() == PropEditor::Button && selected) {
      RECT b = {client.right - h, y + 1, client.right - 1, y + h - 1};
      ::DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH);
      ::DrawTextW(dc, L"...", -1, &b, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    ::MoveToEx(dc, 0, y + h - 1, nullptr);
    ::LineTo(dc, client.right, y + h - 1);
    ::MoveToEx(dc, nameW, y, nullptr);
    ::LineTo(dc, nameW, y + h);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(grid);
  if (model_->m_header) {
    RECT hr = {0, 0, client.right, h};
    ::FillRect(dc, &hr, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  if (int dh = DescriptionHeight()) {
    RECT d = {0, client.bottom - dh, client.right, client.bottom};
    ::FillRect(dc, &d, ::GetSysColorBrush(COLOR_BTNFACE));
    if (CMFCPropertyGridProperty* s = model_->m_selected) {
      ::SelectObject(dc, bold_);
      RECT t = {4, d.top + 2, d.right - 4, d.top + h};
      ::DrawTextW(dc, W(s->m_name).c_str(), -1, &t, DT_SINGLELINE | DT_NOPREFIX);
      ::SelectObject(dc, font_);
      // The name takes the first of the area's three rows; the description wraps within the other
      // two.
      RECT u = {4, d.top + h, d.right - 4, d.bottom};
      ::DrawTextW(dc, W(s->m_description).c_str(), -1, &u, DT_WORDBREAK | DT_NOPREFIX);
    }
  }
}

void CPropertyGridWnd::Changed() {
  // The scroll bar covers the rows that do not fit above the description area.
  if (model_) {
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int rows = static_cast<int>(model_->Rows().size());
    // A client 300 high with a header and the description area shows (300 - 60 - 20) / 20 = 11
    // rows. At least 1 is assumed, however small the window is.
    int visible = std::max(1, static_cast<int>(c.bottom - DescriptionHeight() - (model_->m_header ? RowHeight() : 0)) / RowHeight());
    // This is the one place that limits scroll_, so the scroll handlers may overshoot in both
    // directions. With 30 rows and 11 visible the last position is 19; when all rows fit it is 0.
    scroll_ = std::max(0, std::min(scroll_, rows - visible));
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it, so the client width, and the columns
    // with it, stay the same when rows fold.
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL};
    si.nMin = 0;
    // nMax is inclusive, and with a page of nPage the thumb stops at nMax - nPage + 1, which
    // equals rows - visible.
    si.nMax = rows - 1;
    si.nPage = static_cast<UINT>(visible);
    si.nPos = scroll_;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The open editor is committed to its own item before the selection moves. A null prop clears the
// selection.
void CPropertyGridWnd::Select(CMFCPropertyGridProperty* prop) {
  CloseEditor(true);
  if (model_) model_->m_selected = prop;
  Changed();
}

bool CPropertyGridWnd::SetValue(size_t group, size_t item, const std::u16string& text) {
  CMFCPropertyGridProperty* p = model_ ? model_->Item(group, item) : nullptr;
  if (!p) return false;
  // Selecting first also commits any open editor, so that its pending text cannot later overwrite
  // the value set here.
  Select(p);
  bool ok = p->SetValueText(text);
  Changed();
  return ok;
}

bool CPropertyGridWnd::PressDefault(size_t group, size_t item) {
  // A cast of null yields null, so a missing model, a missing item and an item that is not a
  // colour all end in the same false.
  auto* c = dynamic_cast<CMFCPropertyGridColorProperty*>(model_ ? model_->Item(group, item) : nullptr);
  if (!c || !c->m_hasDefault) return false;
  Select(c);
  c->PressDefault();
  Changed();
  return true;
}

bool CPropertyGridWnd::ChooseFile(size_t group, size_t item, const std::u16string& path) {
  auto* f = dynamic_cast<CMFCPropertyGridFileProperty*>(model_ ? model_->Item(group, item) : nullptr);
  if (!f) return false;
  Select(f);
  // Takes the same path as a file picked in the dialog. The true returned below says that the item
  // is a file item, not what became of the path.
  f->ApplyDialogResult(path);
  Changed();
  return true;
}

void CPropertyGridWnd::CloseEditor(bool commit) {
  if (!editor_) return;
  HWND ed = editor_;
  // Cleared before the window is destroyed: losing the focus makes the control send its kill-focus
  // notification, which calls CloseEditor again, and that inner call must return at once.
  editor_ = nullptr;
  if (commit && editing_) {
    wchar_t cls[16] = {};
    ::GetClassNameW(ed, cls, 15);
    std::wstring text;
    int n = ::GetWindowTextLengthW(ed);
    // One extra place for the terminator that GetWindowTextW writes; it is trimmed off again
    // below.
    text.resize(static_cast<size_t>(n) + 1);
    ::GetWindowTextW(ed, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    editing_->SetValueText(U(text));
  }
  editing_ = nullptr;
  ::DestroyWindow(ed);
  Changed();
}

void CPropertyGridWnd::RunDialog(CMFCPropertyGridProperty* p) {
  // The top-level window owns the dialogs, so the whole frame is disabled while one is open, not
  // just the grid.
  HWND owner = ::GetAncestor(m_hWnd, GA_ROOT);
  if (auto* f = dynamic_cast<CMFCPropertyGridFileProperty*>(p)) {
    wchar_t buf[MAX_PATH * 2] = {};
    std::wstring filter = DialogFilter(f->m_filter);
    std::wstring ext = W(f->m_defaultExtension);
    OPENFILENAMEW ofn = {sizeof ofn};
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buf;
    ofn.nMaxFile = MAX_PATH * 2;
    ofn.lpstrFilter = filter.c_str();
    // With a null extension the dialog appends nothing to a typed name.
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
    if (::GetOpenFileNameW(&ofn)) f->ApplyDialogResult(U(buf));
  } else if (p->Kind() == PropKind::Folder) {
    BROWSEINFOW bi = {};
    bi.hwndOwner = owner;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // The caller owns the returned item list and frees it, even when it has no file system path
    // and the value stays as it was.
    if (PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi)) {
      wchar_t path[MAX_PATH] = {};
      if (::SHGetPathFromIDListW(pidl, path)) p->SetValueText(U(path));
      ::CoTaskMemFree(pidl);
    }
  } else if (auto* c = dynamic_cast<CMFCPropertyGridColorProperty*>(p)) {
    HMENU menu = ::CreatePopupMenu();
    if (c->m_hasDefault) ::AppendMenuW(menu, MF_STRING, 1, W(c->m_defaultText).c_str());
    if (!c->m_otherText.empty()) ::AppendMenuW(menu, MF_STRING, 2, W(c->m_otherText).c_str());
    POINT pt;
    ::GetCursorPos(&pt);
    // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND. Dismissing the menu gives
    // 0, which matches neither branch below.
    int pick = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
    if (pick == 1) c->PressDefault();
    if (pick == 2) {
      // Static, so the custom colours last between calls and are shared by all grids of the
      // process.
      static COLORREF custom[16];
      CHOOSECOLORW cc = {sizeof cc};
      cc.hwndOwner = owner;
      cc.rgbResult = Ref(c->GetColor());
      cc.lpCustColors = custom;
      cc.Flags = CC_RGBINIT | CC_FULLOPEN;
      if (::ChooseColorW(&cc)) c->SetColor(cc.rgbResult);
    }
  } else if (auto* fp = dynamic_cast<CMFCPropertyGridFontProperty*>(p)) {
    // The font is copied as raw bytes in both directions. A change to GridFont must keep the field
    // order of LOGFONTW as well as the size compared here.
    static_assert(sizeof(LOGFONTW) == sizeof(GridFont), "same layout");
    LOGFONTW lf;
    std::memcpy(&lf, static_cast<const void*>(&fp->GetLogFont()), sizeof lf);
    CHOOSEFONTW cf = {sizeof cf};
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = fp->m_dialogFlags | CF_INITTOLOGFONTSTRUCT;
    if (::ChooseFontW(&cf)) {
      GridFont g;
      std::memcpy(static_cast<void*>(&g), &lf, sizeof g);
      fp->SetLogFont(g);
    }
  }
  Changed();
}

bool CPropertyGridWnd::ValuePoint(CMFCPropertyGridProperty* prop, POINT* at) const {
  if (!model_ || !m_hWnd) return false;
  auto rows = model_->Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].prop != prop) continue;
    // Row 5 with scroll_ at 2 and a header starts at 20 + 3 * 20 = 80, so the point returned has y
    // = 90.
    int h = RowHeight(), y = (model_->m_header ? h : 0) + (static_cast<int>(i) - scroll_) * h;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A row partly under the description area counts as not shown. On false, *at is left
    // untouched.
    if (static_cast<int>(i) < scroll_ || y + h > client.bottom - DescriptionHeight()) return false;
    at->x = NameWidth() + 8;
    at->y = y + h / 2;
    return true;
  }
  return false;
}

namespace {

// The text editor's own keys: Enter commits the value (the editor loses the
// focus to the grid, which commits and closes it), also inside a dialog.
LRESULT CALLBACK TextEditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Inside a dialog, Enter would otherwise go to the default button and never reach the editor.
  if (msg == WM_GETDLGCODE && w == VK_RETURN) return DLGC_WANTALLKEYS | ::CallWindowProcW(old, hwnd, msg, w, l);
  if (msg == WM_KEYDOWN && w == VK_RETURN) {
    ::SetFocus(::GetParent(hwnd));
    // The focus change has already led through the kill-focus notification to CloseEditor, which
    // destroyed this window, so hwnd must not be used after it.
    return 0;
  }
  // A single-line edit control beeps at the character that Enter produces.
  if (msg == WM_CHAR && w == L'\r') return 0;
  return ::CallWindowProcW(old, hwnd, msg, w, l);
}

}  // namespace

// Call Select first, as the mouse handler does: it closes any open editor, whose handle would
// otherwise be overwritten here.
void CPropertyGridWnd::EditSelected() {
  CMFCPropertyGridProperty* p = model_ ? model_->m_selected : nullptr;
  if (!p) return;
  auto rows = model_->Rows();
  int index = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].prop == p) index = static_cast<int>(i);
  // The selected item is not among the current rows, so there is no place to put an editor.
  if (index < 0) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int h = RowHeight(), y = (model_->m_header ? h : 0) + (index - scroll_) * h, x = NameWidth() + 1;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  switch (p->Editor()) {
    case PropEditor::Text:
      editor_ = ::CreateWindowExW(0, L"EDIT", W(p->GetValueText()).c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x,
                                  y + 1, client.right - x, h - 2, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditorId)), inst, nullptr);
      // The inner call installs TextEditorProc and returns the edit control's own procedure; the
      // outer one stores that where TextEditorProc looks it up.
      if (editor_)
        ::SetWindowLongPtrW(editor_, GWLP_USERDATA,
                            ::SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextEditorProc)));
      break;
    case PropEditor::Choice: {
      // A combo box's height includes its dropped list, so eight rows (160 pixels) leave room for
      // the list below the closed box.
      editor_ = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, x, y,
                                  client.right - x, h * 8, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditorId)), inst, nullptr);
      for (const auto& o : p->Options()) ::SendMessageW(editor_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(o).c_str()));
      ::SendMessageW(editor_, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(W(p->GetValueText()).c_str()));
      break;
    }
    case PropEditor::Button:
      // The dialogs are modal and write the value themselves, so no editor is left to track.
      RunDialog(p);
      return;
    case PropEditor::None:
      return;
  }
  if (editor_) {
    editing_ = p;
    ::SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    ::SetFocus(editor_);
  }
}

LRESULT CPropertyGridWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself; erasing it beforehand would only add flicker.
      return 1;
    case WM_SIZE:
      CloseEditor(true);
      Changed();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      ::SetFocus(m_hWnd);
      if (!model_) return 0;
      // The focus has just moved to the grid, so an open editor has already been committed and
      // closed before the rows are read.
      int row = RowAt(GET_Y_LPARAM(l));
      auto rows = model_->Rows();
      if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
      CMFCPropertyGridProperty* p = rows[static_cast<size_t>(row)].prop;
      if (rows[static_cast<size_t>(row)].depth == 0) {
        CloseEditor(true);
        p->m_expanded = !p->m_expanded;
        Changed();
        return 0;
      }
      // Read before Select changes it. A double-click on an item that was already selected opens
      // its editor, even from the name column.
      bool wasSelected = model_->m_selected == p;
      Select(p);
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      int x = GET_X_LPARAM(l);
      // The button is the square of one row height at the right edge. Elsewhere in a button item's
      // row a single click only selects.
      bool onButton = p->Editor() == PropEditor::Button && x >= client.right - RowHeight();
      if (onButton || (x > NameWidth() && p->Editor() != PropEditor::Button) ||
          (msg == WM_LBUTTONDBLCLK && wasSelected))
        EditSelected();
      return 0;
    }
    case WM_MOUSEWHEEL:
      CloseEditor(true);
      // Three rows per message, using just the sign of the delta; Changed brings the result back
      // into range.
      scroll_ += GET_WHEEL_DELTA_WPARAM(w) > 0 ? -3 : 3;
      Changed();
      return 0;
    case WM_VSCROLL: {
      CloseEditor(true);
      SCROLLINFO si = {sizeof si, SIF_ALL};
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      switch (LOWORD(w)) {
        case SB_LINEUP: --scroll_; break;
        case SB_LINEDOWN: ++scroll_; break;
        case SB_PAGEUP: scroll_ -= static_cast<int>(si.nPage); break;
        case SB_PAGEDOWN: scroll_ += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK:
        // nTrackPos is a full 32-bit position, while the one packed into the message has only 16
        // bits.
        case SB_THUMBPOSITION: scroll_ = si.nTrackPos; break;
        default: break;
      }
      Changed();
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(w) == kEditorId) {
        WORD code = HIWORD(w);
        // Edit and combo boxes share one id, and their kill-focus codes differ, so both can be
        // tested without knowing which control is open.
        if (code == EN_KILLFOCUS || code == CBN_KILLFOCUS) CloseEditor(true);
        else if (code == CBN_SELENDOK && editor_ && editing_) {
          int sel = static_cast<int>(::SendMessageW(editor_, CB_GETCURSEL, 0, 0));
          if (sel >= 0) {
            // A pick from the list takes effect at once, while the box stays open. The box is
            // unsorted, so its index is also the index into Options(); the bound is checked
            // because the list is fetched again.
            auto options = editing_->Options();
            if (static_cast<size_t>(sel) < options.size()) editing_->SetValueText(options[static_cast<size_t>(sel)]);
          }
          Changed();
        }
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return CWnd::WindowProc(msg, w, l);
}

}  // namespace zfw
