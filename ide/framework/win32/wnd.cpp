/*
 * Ties C++ objects to HWNDs: a window property holds the object pointer, and two static procedures
 * look it up and hand each message to the virtual WindowProc. What a handler leaves goes through
 * Default to the procedure that fits the window. CreateEx binds the object during creation and
 * SubclassCtrl binds an existing control; both ties end at WM_NCDESTROY. Dialogs keep their
 * pointer in DWLP_USER instead. Message boxes pass through AfxMessageBox, which settles the owner
 * before a hook or the system answers.
 */
#include "ide/framework/win32/wnd.h"

#include <set>

#include "ide/framework/anchors.h"
#include "ide/framework/boxtext.h"
#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
const wchar_t kProp[] = L"zfw.CWnd";
}

// Copies unit by unit; wchar_t is 16 bits on Windows, so surrogate pairs survive in both
// directions.
std::wstring W(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string U(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

MessageBoxHook g_messageBoxHook = nullptr;

int AfxMessageBox(HWND owner, const std::wstring& text, UINT type, const std::wstring& caption) {
  // A box asked for without an owner on the frame's thread belongs to the
  // frame: one without an owner would fall behind it at the first click.
  if (!owner && CMDIFrameWndEx::g_mainFrame)
    if (HWND frame = CMDIFrameWndEx::g_mainFrame->m_hWnd;
        frame && ::GetWindowThreadProcessId(frame, nullptr) == ::GetCurrentThreadId())
      owner = frame;
  // Asked for a window that a modal dialog has disabled (a document closed
  // from the windows dialog), the question belongs to the dialog: once
  // answered, the activation and the keys go back to the dialog, not to
  // the window behind it.
  if (owner && !::IsWindowEnabled(owner))
    if (HWND active = ::GetActiveWindow(); active && active != owner && ::IsWindowEnabled(active)) owner = active;
  // The hook gets the owner settled above and the text before wrapping; its return value is the
  // answer and no box is shown.
  if (g_messageBoxHook) return g_messageBoxHook(owner, text, caption, type);
  return ShowMessageBox(owner, text, caption, type);
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  // A long path wraps: the box stays within the screen and its other words
  // (a field's name, a limit) are seen.
  std::wstring shown = W(WrapLongRuns(U(text)));
  return ::MessageBoxW(owner, shown.c_str(), caption.c_str(), type);
}

std::wstring LoadStr(UINT id) {
  const wchar_t* p = nullptr;
  // With a buffer size of 0, LoadStringW stores in p a pointer to the resource itself. That text
  // need not end in a zero, so the returned length n must bound the copy.
  int n = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&p), 0);
  return n > 0 ? std::wstring(p, static_cast<size_t>(n)) : std::wstring();
}

CWnd::~CWnd() {
  // An object can go before its window. Without the property the static procedures find no object
  // and fall back to DefWindowProcW, and a subclassed control gets its own procedure back.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    ::RemovePropW(m_hWnd, kProp);
    if (oldProc_) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) { return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kProp)) : nullptr; }

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                    int w, int h, HWND parent, HMENU idOrMenu, HBRUSH background, HICON icon) {
  static std::set<std::wstring> registered;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  // Classes are remembered by name for the whole process, so the background and icon of the first
  // call serve every later window of that name. A failed registration is not remembered and is
  // tried again.
  if (!registered.count(className)) {
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StaticProc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one as a brush, which keeps index 0 distinct from a
    // null brush.
    wc.hbrBackground = background ? background : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.lpszClassName = className;
    if (!::RegisterClassExW(&wc)) return false;
    registered.insert(className);
  }
  // The object travels as the creation parameter, and StaticProc sets m_hWnd from it, so handlers
  // can use the handle before this call returns.
  HWND hwnd = ::CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, idOrMenu, inst, this);
  return hwnd != nullptr;
}

bool CWnd::SubclassCtrl(HWND hwnd) {
  // The property is set before the procedure is swapped, so that SubclassProc finds its object at
  // the first message.
  if (!hwnd || !::SetPropW(hwnd, kProp, this)) return false;
  m_hWnd = hwnd;
  oldProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  if (!oldProc_) {
    ::RemovePropW(hwnd, kProp);
    m_hWnd = nullptr;
    return false;
  }
  return true;
}

void CWnd::DestroyWindow() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

void CWnd::MoveTo(int x, int y, int w, int h) const {
  ::SetWindowPos(m_hWnd, nullptr, x, y, w < 0 ? 0 : w, h < 0 ? 0 : h, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring CWnd::GetText() const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // One unit more than the length leaves room for the terminating zero, which the resize below
  // drops.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) { return Default(msg, w, l); }

// The order decides: a subclassed control keeps its own behaviour first, then a frame with an MDI
// client, then an MDI child. A frame whose mdiClient_ is still null is served by DefWindowProcW.
LRESULT CWnd::Default(UINT msg, WPARAM w, LPARAM l) {
  if (oldProc_) return ::CallWindowProcW(oldProc_, m_hWnd, msg, w, l);
  if (mdiClient_) return ::DefFrameProcW(m_hWnd, mdiClient_, msg, w, l);
  if (IsMdiChild()) return ::DefMDIChildProcW(m_hWnd, msg, w, l);
  return ::DefWindowProcW(m_hWnd, msg, w, l);
}

LRESULT CALLBACK CWnd::StaticProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  CWnd* self = FromHandle(hwnd);
  // Overlapped windows get WM_GETMINMAXINFO before WM_NCCREATE; with no object bound yet, it goes
  // to DefWindowProcW below.
  if (!self && (msg == WM_NCCREATE || msg == WM_CREATE)) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    void* param = cs->lpCreateParams;
    // An MDI child gets its object through the MDICREATESTRUCT's lParam.
    if ((cs->dwExStyle & WS_EX_MDICHILD) && param)
      param = reinterpret_cast<void*>(static_cast<MDICREATESTRUCTW*>(param)->lParam);
    self = static_cast<CWnd*>(param);
    if (self) {
      self->m_hWnd = hwnd;
      ::SetPropW(hwnd, kProp, self);
    }
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, w, l);
  LRESULT r = self->WindowProc(msg, w, l);
  if (msg == WM_NCDESTROY) {
    ::RemovePropW(hwnd, kProp);
    // The handle is cleared before OnFinalRelease, and self is not touched after it, so an
    // override may delete the object; the result is already held in r.
    self->m_hWnd = nullptr;
    self->OnFinalRelease();
  }
  return r;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  CWnd* self = FromHandle(hwnd);
  if (!self) return ::DefWindowProcW(hwnd, msg, w, l);
  LRESULT r = self->WindowProc(msg, w, l);
  if (msg == WM_NCDESTROY) {
    ::RemovePropW(hwnd, kProp);
    self->m_hWnd = nullptr;
    self->PostNcDestroy();
  }
  return r;
}

void CentreDialog(HWND dialog) {
  // A child dialog's position is relative to its parent, so it stays where it was put.
  if (::GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) return;
  RECT work = {}, own = {}, me = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  // A hidden or minimized owner gives no useful rectangle, so the work area stands in for it.
  if (!owner || !::IsWindowVisible(owner) || ::IsIconic(owner) || !::GetWindowRect(owner, &own)) own = work;
  ::GetWindowRect(dialog, &me);
  AnchorRect at = CentredOn({own.left, own.top, own.right, own.bottom}, me.right - me.left, me.bottom - me.top,
                            {work.left, work.top, work.right, work.bottom});
  ::SetWindowPos(dialog, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CDialog::DoModal(HWND owner) {
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, Proc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while this slot is still zero; they
  // are left to the dialog manager.
  CDialog* self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(l);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, l);
    self->m_hWnd = hwnd;
    CentreDialog(hwnd);
    // TRUE lets the system focus the default control; an override that sets the focus itself
    // returns FALSE.
    return self->OnInitDialog();
  }
  if (!self) return FALSE;
  if (msg == WM_COMMAND) {
    WORD id = LOWORD(w);
    // OnCommand is asked first, so an override that returns true for IDOK or IDCANCEL keeps the
    // dialog open. Esc also arrives as IDCANCEL.
    if (self->OnCommand(id, HIWORD(w))) return TRUE;
    if (id == IDOK) {
      self->OnOK();
      return TRUE;
    }
    if (id == IDCANCEL) {
      self->OnCancel();
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace zfw
