// The CPU pane: dialog 385 with the register boxes and the EFLAGS table,
// filled from the CPU model.
#include "ide/debugger/windows/debugwindows.h"
#include "port/port.h"

namespace zdbgwin {

// Gives the extent a dock area needs across its docking edge: height at the bottom, width
// elsewhere. 0 means that no natural size is known yet.
int CWatchPaneBase::ContentSize(zfw::DockSide side) const {
  if (natural_.cx <= 0 || natural_.cy <= 0) return 0;
  // The area's caption above the pane and its tab strip below it.
  if (side == zfw::DockSide::Bottom) return natural_.cy + zfw::CDockArea::kCaption + zfw::CDockArea::kTabs + 2;
  return natural_.cx + 2;
}

// CreateDialogParamW runs WM_INITDIALOG before it returns, so the places and text widths that the
// layout needs are already collected when ReflowCpu is called here.
bool CCPUWatchPane::CreatePane(const std::wstring& title, HWND frame, UINT id) {
  if (!Create(title, frame, id)) return false;
  child_ = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(385), m_hWnd, DialogProc,
                                reinterpret_cast<LPARAM>(this));
  if (!child_) return false;
  NoteNaturalSize();
  // A first showing makes room for the narrow flow, so that the editor
  // beside the left area keeps its width; a wider area shows the template.
  zdbg::CpuLayout narrow = zdbg::ReflowCpu(places_, template_.cx, template_.cy, 0, textWidths_);
  // The layout gives a client size, so the dialog's frame is added to it. This replaces the size
  // noted above; if the layout is not narrow, the noted one stands.
  if (narrow.narrow) {
    RECT r = {0, 0, narrow.width, narrow.height};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongW(child_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(child_, GWL_EXSTYLE)));
    // Room for the scroll bar that a pane lower than the content shows.
    natural_ = {r.right - r.left + ::GetSystemMetrics(SM_CXVSCROLL), r.bottom - r.top};
  }
  ::ShowWindow(child_, SW_SHOW);
  return true;
}

// Makes the same layout call as Reflow but moves nothing, so the height asked for in advance
// matches what Reflow produces at that width.
int CCPUWatchPane::ContentHeightFor(int width) const {
  if (places_.empty()) return 0;
  return zdbg::ReflowCpu(places_, template_.cx, template_.cy, width, textWidths_).height;
}

void CCPUWatchPane::Reflow(int cx) {
  if (places_.empty()) return;
  zdbg::CpuLayout l = zdbg::ReflowCpu(places_, template_.cx, template_.cy, cx, textWidths_);
  narrow_ = l.narrow;
  // The rectangles come in the order of places_, which OnInitDialog fills in step with controls_,
  // so one index serves both.
  for (size_t i = 0; i < controls_.size() && i < l.rects.size(); ++i) {
    RECT now = {};
    ::GetWindowRect(controls_[i], &now);
    ::MapWindowPoints(nullptr, child_, reinterpret_cast<POINT*>(&now), 2);
    const zdbg::CpuRect& r = l.rects[i];
    // Controls already in place are left alone, which spares needless moves and repaints.
    if (now.left == r.left && now.top == r.top && now.right == r.right && now.bottom == r.bottom) continue;
    ::SetWindowPos(controls_[i], nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(child_, nullptr, TRUE);
}

INT_PTR CALLBACK CCPUWatchPane::DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Null until WM_INITDIALOG has stored the pointer; messages that arrive earlier must find self
  // unset, hence the checks below.
  auto* self = reinterpret_cast<CCPUWatchPane*>(::GetWindowLongPtrW(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(h, DWLP_USER, l);
      self = reinterpret_cast<CCPUWatchPane*>(l);
      self->child_ = h;
      self->OnInitDialog();
      return TRUE;
    case zdbg::WM_DEBUG_REGISTERS:
      // w carries the address of the sender's snapshot and is used only during this message. The
      // answer is 1 with or without a snapshot; a dialog procedure has to pass it through
      // DWLP_MSGRESULT, as its return value only says that the message was handled.
      if (self && w) {
        self->model_.SetRegisters(reinterpret_cast<const zdbg::CDebugRegisterSnapshot*>(w)->registers);
        self->Push();
      }
      ::SetWindowLongPtrW(h, DWLP_MSGRESULT, 1);
      return TRUE;
    case zdbg::WM_DEBUG_CLEAR_WATCH:
      if (self) {
        self->model_.Clear();
        self->Push();
      }
      ::SetWindowLongPtrW(h, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_SIZE:
      // The low word is the new client width; the height plays no part in the layout.
      if (self) self->Reflow(LOWORD(l));
      return TRUE;
    case WM_DESTROY:
      // The list control does not own a font set with WM_SETFONT, so the pane deletes it and
      // clears the member against a second delete.
      if (self && self->listFont_) ::DeleteObject(self->listFont_);
      if (self) self->listFont_ = nullptr;
      break;
    default: break;
  }
  return FALSE;
}

void CCPUWatchPane::OnInitDialog() {
  // The controls in template order (the dialog creates them in that order,
  // each after the one before) with their places, for the reflow.
  RECT c = {};
  ::GetClientRect(child_, &c);
  template_ = {c.right, c.bottom};
  for (HWND h = ::GetWindow(child_, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    RECT r = {};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, child_, reinterpret_cast<POINT*>(&r), 2);
    zdbg::CpuPlace p;
    // The cast to short gives static controls their usual id: 65535 becomes -1.
    p.id = static_cast<int>(static_cast<short>(::GetDlgCtrlID(h)));
    p.rect = {r.left, r.top, r.right, r.bottom};
    places_.push_back(p);
    controls_.push_back(h);
  }
  // The widths of the bit explanations' texts in the dialog's font.
  HDC dc = ::GetDC(child_);
  // Measuring needs the font that the dialog draws with, not the device context's default. The old
  // object is selected back before the context is released.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(child_, WM_GETFONT, 0, 0)));
  // textWidths_ follows the order of CpuExplanationLines, whose values are indexes into places_
  // and so into controls_.
  for (int i : zdbg::CpuExplanationLines(places_)) {
    wchar_t text[256] = {};
    int n = ::GetWindowTextW(controls_[static_cast<size_t>(i)], text, 255);
    SIZE s = {};
    ::GetTextExtentPoint32W(dc, text, n, &s);
    textWidths_.push_back(s.cx);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(child_, dc);
  HWND list = ::GetDlgItem(child_, zdbg::kCpuFlagListControl);
  // Each column is inserted at index 0 and pushes the earlier ones right; as they are all alike,
  // the order makes no difference.
  for (int c = 0; c < zdbg::kCpuFlagColumns; ++c) {
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    col.fmt = LVCFMT_CENTER;
    col.cx = 25;
    col.pszText = const_cast<wchar_t*>(L"a");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  }
  // The rows must exist before Push, because setting an item's text does not create the item.
  for (int r = 0; r < zdbg::kCpuFlagRows; ++r) {
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = r;
    it.pszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  LOGFONTW lf = {};
  // A positive height is that of the whole character cell; a negative one would mean the character
  // height without internal leading.
  lf.lfHeight = 12;
  lstrcpyW(lf.lfFaceName, L"宋体");
  listFont_ = ::CreateFontIndirectW(&lf);
  ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_), TRUE);
  // The current extended styles are read first so that adding grid lines keeps the others.
  DWORD ex = static_cast<DWORD>(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex | LVS_EX_GRIDLINES);
  Push();
}

// Rewrites all texts and flag cells from the model, so it can follow any model change without
// knowing what changed. The controls must exist, which is why OnInitDialog calls it last.
void CCPUWatchPane::Push() {
  for (int i = 0; i < zdbg::kCpuTextCount; ++i)
    ::SetDlgItemTextW(child_, zdbg::kCpuTextControls[i], zfw::W(model_.text(i)).c_str());
  HWND list = ::GetDlgItem(child_, zdbg::kCpuFlagListControl);
  for (int r = 0; r < zdbg::kCpuFlagRows; ++r)
    for (int c = 0; c < zdbg::kCpuFlagColumns; ++c) {
      // The message takes a pointer into t, so t has to live until SendMessageW returns.
      std::wstring t = zfw::W(model_.flag(r, c));
      LVITEMW it = {};
      it.iSubItem = c;
      it.pszText = t.data();
      ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&it));
    }
}

// Reads the window's controls rather than the model, so the output also shows whether Push and
// Reflow reached the screen.
std::string CCPUWatchPane::Dump() const {
  // What the controls show, read back from them.
  std::string out;
  // The layout, and how many controls reach past the pane's right edge.
  RECT pane = {};
  ::GetClientRect(m_hWnd, &pane);
  int clipped = 0;
  for (HWND h : controls_) {
    RECT r = {};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Positions are taken relative to the pane, not the dialog: in a pane 200 wide a control
    // ending at 200 fits and one ending at 201 counts as clipped.
    if (r.right > pane.right) ++clipped;
  }
  out += std::string("cpu-layout=") + (narrow_ ? "narrow" : "wide") + " cpu-clipped=" + std::to_string(clipped) +
         " cpu-pane=" + std::to_string(pane.right) + "x" + std::to_string(pane.bottom) +
         " cpu-content=" + std::to_string(contentHeight_) +
         " cpu-scroll=" + ((::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VSCROLL) ? "1" : "0") + "\n";
  wchar_t buf[128];
  for (int i = 0; i < zdbg::kCpuTextCount; ++i) {
    ::GetDlgItemTextW(child_, zdbg::kCpuTextControls[i], buf, 127);
    out += std::to_string(zdbg::kCpuTextControls[i]) + "=" + port::ToUtf8(zfw::U(buf)) + "\n";
  }
  HWND list = ::GetDlgItem(child_, zdbg::kCpuFlagListControl);
  for (int r = 0; r < zdbg::kCpuFlagRows; ++r) {
    out += "flags" + std::to_string(r) + "=";
    for (int c = 0; c < zdbg::kCpuFlagColumns; ++c) {
      LVITEMW it = {};
      it.iSubItem = c;
      it.pszText = buf;
      it.cchTextMax = 127;
      // Empties the shared buffer so that a cell that cannot be read shows as empty instead of
      // repeating the previous text.
      buf[0] = 0;
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&it));
      // The bar goes before every column but the first, giving lines such as "flags0=a|b|c".
      out += (c ? "|" : "") + port::ToUtf8(zfw::U(buf));
    }
    out += "\n";
  }
  return out;
}

}  // namespace zdbgwin
