/*
 * Shows build messages in a rich edit control inside a dockable pane and turns a double click on a
 * message into a jump to its source. COutputWnd owns and sizes the control and runs the copy,
 * clear and hide commands, while COutputBuild does the text work through edit messages. A double
 * click takes the caret line through zshell::ParseMessageLine to the main frame's OpenSourceAt.
 * The text lives in the control itself, so CreatePane must succeed before anything is appended.
 */
#include "ide/workspace/shell/win32/outputwnd.h"

#include <richedit.h>
#include <windowsx.h>

#include "ide/workspace/shell/shelllogic.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/resource.h"

const wchar_t kOutputBanner[] =
    L"--------------------------------- Z语言编译报告 ---------------------------------\n";

bool COutputBuild::CreateCtrl(HWND parent) {
  // This window class exists once the rich edit library is loaded; before that, creation fails.
  // The horizontal scroll styles stop wrapping, so a long message stays one line for GetCaretLine.
  // The size is zero until AdjustLayout runs.
  HWND h = ::CreateWindowExW(WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, L"",
                             WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                                 ES_MULTILINE,
                             0, 0, 0, 0, parent, reinterpret_cast<HMENU>(243), ::GetModuleHandleW(nullptr), nullptr);
  if (!h) return false;
  SubclassCtrl(h);
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
  return true;
}

void COutputBuild::AppendText(const std::wstring& text) {
  // The view scrolls by the growth in line count: 10 lines before and 13 after scroll it down by
  // 3.
  int before = static_cast<int>(Send(EM_GETLINECOUNT));
  GETTEXTLENGTHEX gtl = {GTL_NUMCHARS, 1200};
  LONG end = static_cast<LONG>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gtl), 0));
  // A caret at the end of the text makes the replace below an append and limits the colour to the
  // new text.
  CHARRANGE cr = {end, -1};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMAT2W cf = {};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = 0;
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  int after = static_cast<int>(Send(EM_GETLINECOUNT));
  Send(EM_LINESCROLL, 0, after - before);
}

std::wstring COutputBuild::GetAllText() const {
  GETTEXTLENGTHEX gtl = {GTL_NUMCHARS, 1200};
  LONG n = static_cast<LONG>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gtl), 0));
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  GETTEXTEX gt = {static_cast<DWORD>((n + 1) * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
  Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt), reinterpret_cast<LPARAM>(s.data()));
  s.resize(wcslen(s.c_str()));
  return s;
}

std::wstring COutputBuild::GetCaretLine() const {
  CHARRANGE cr = {};
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  int line = static_cast<int>(Send(EM_EXLINEFROMCHAR, 0, cr.cpMin));
  // EM_GETLINE reads the buffer's capacity from its first WORD and adds no terminator, so the
  // returned count sets the length.
  wchar_t buf[1024] = {};
  *reinterpret_cast<WORD*>(buf) = 1023;
  int n = static_cast<int>(Send(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buf)));
  if (n < 0) n = 0;
  if (n > 1023) n = 1023;
  return std::wstring(buf, static_cast<size_t>(n));
}

bool COutputBuild::JumpFromCaretLine() {
  zshell::MessagePlace p = zshell::ParseMessageLine(zfw::U(GetCaretLine()));
  if (!p.isMessage) return false;
  if (p.hasPlace) GetMainFrame()->OpenSourceAt(zfw::W(p.file), p.line - 1, p.column - 1);
  return true;
}

LRESULT COutputBuild::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDBLCLK:
      // A message line jumps to its place; any other line keeps the
      // control's word selection.
      if (!JumpFromCaretLine()) return Default(msg, w, l);
      return 0;
    case WM_CONTEXTMENU: {
      int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      GetMainFrame()->ShowPopupMenu(IDR_MENU_OUTPUT, x, y, ::GetParent(m_hWnd));
      ::SetFocus(m_hWnd);
      return 0;
    }
    default:
      break;
  }
  return Default(msg, w, l);
}

bool COutputWnd::CreatePane(HWND frame) {
  if (!Create(zfw::LoadStr(157), frame, 149)) return false;
  if (!m_wndOutputBuild.CreateCtrl(m_hWnd)) return false;
  ClearOutput();
  m_wndOutputBuild.Send(EM_SETREADONLY, TRUE);
  commands_.On(ID_EDIT_COPY, [this] { m_wndOutputBuild.Send(WM_COPY); });
  commands_.On(ID_EDIT_CLEAR, [this] { ClearOutput(); });
  // Focus moves to the frame first, so it is not left in a pane that is being hidden.
  commands_.On(ID_OUTPUT_HIDE, [this] {
    ::SetFocus(GetMainFrame()->m_hWnd);
    GetMainFrame()->ShowPane(this, false);
  });
  return true;
}

void COutputWnd::ClearOutput() {
  if (!m_wndOutputBuild.m_hWnd) return;
  m_wndOutputBuild.Send(EM_SETSEL, 0, -1);
  m_wndOutputBuild.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  m_wndOutputBuild.AppendText(kOutputBanner);
}

void COutputWnd::SetBackground(COLORREF color) { m_wndOutputBuild.Send(EM_SETBKGNDCOLOR, 0, color); }

void COutputWnd::AdjustLayout(int cx, int cy) {
  if (m_wndOutputBuild.m_hWnd) m_wndOutputBuild.MoveTo(0, 0, cx, cy);
}

LRESULT COutputWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  // Menu commands have l == 0. The control's own notifications carry its handle and are dropped
  // below, so its id is not looked up as a command.
  if (msg == WM_COMMAND && (l == 0 || reinterpret_cast<HWND>(l) != m_wndOutputBuild.m_hWnd)) {
    if (Commands().Execute(LOWORD(w))) return 0;
  }
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(l) == m_wndOutputBuild.m_hWnd) return 0;
  return CDockablePane::WindowProc(msg, w, l);
}
