#include "ide/workspace/shell/win32/testhook.h"

#ifdef ZLIDE_TEST_HOOK

#include <richedit.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ide/designer/win32/designerhook.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/commandhook.h"
#include "ide/workspace/shell/win32/debugcommands.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/outputwnd.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/win32/pump.h"

#include <commctrl.h>
#include "port/port.h"

namespace {

std::wstring g_script;
std::vector<std::wstring> g_steps;
size_t g_next = 0;
bool g_running = false;
DWORD g_resumeAt = 0;
int g_answer = IDOK;  // the answer to the next question box
std::vector<std::wstring> g_messages;
CMainFrame* g_frame = nullptr;

std::string Utf8(const std::wstring& s) { return port::ToUtf8(zfw::U(s)); }

void Log(const std::wstring& line) {
  if (std::FILE* f = port::OpenFile(zfw::U(g_script + L".log"), "ab")) {
    std::string text = Utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

int RecordBox(HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
  g_messages.push_back(caption + L"|" + text);
  Log(L"MESSAGEBOX " + caption + L"|" + text);
  UINT kind = type & 0xF;
  int answer = IDOK;
  if (kind == MB_YESNOCANCEL || kind == MB_YESNO) answer = g_answer == IDOK ? IDNO : g_answer;
  g_answer = IDOK;
  return answer;
}


void Dump(const std::wstring& file) {
  std::ostringstream o;
  CMainFrame* f = g_frame;
  o << "[tree]\n" << port::ToUtf8(f->m_fileView->m_tree.Dump());
  CZLIDEView* view = f->ActiveCodeView();
  o << "[view]\n";
  std::vector<zfw::CDocument*> docs = g_app.AllDocuments();
  o << "documents=" << docs.size() << "\n";
  if (view) {
    auto& c = view->GetCtrl();
    auto call = [&](unsigned m, uintptr_t w = 0, intptr_t l = 0) { return static_cast<long long>(c.Call(m, w, l)); };
    o << "path=" << Utf8(view->GetDocument()->m_path) << "\n";
    o << "language=" << view->m_language << "\n";
    o << "lexer=" << call(4002) << "\n";
    o << "codepage=" << call(2137) << "\n";
    o << "margins=" << call(2243, 0) << "," << call(2243, 1) << "," << call(2243, 2) << "\n";
    o << "foldmask=" << call(2245, 2) << " foldsensitive=" << call(2247, 2) << "\n";
    o << "dwell=" << call(2265) << "\n";
    for (const zshell::StyleColor& sc : zshell::StyleColors(view->m_language))
      o << "style" << sc.style << "=fore:" << call(2481, static_cast<uintptr_t>(sc.style))
        << " back:" << call(2482, static_cast<uintptr_t>(sc.style)) << " size:" << call(2485, static_cast<uintptr_t>(sc.style))
        << "\n";
    intptr_t pos = c.Call(2008);
    o << "caret=" << call(2166, static_cast<uintptr_t>(pos)) << "," << call(2129, static_cast<uintptr_t>(pos)) << "\n";
    o << "modified=" << call(2159) << "\n";
    o << "selection=" << call(2143) << "," << call(2145) << "\n";
    {
      intptr_t n = c.Call(2161, 0, 0);
      std::string sel(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
      c.Call(2161, 0, reinterpret_cast<intptr_t>(sel.data()));
      o << "seltext=" << sel.c_str() << "\n";
    }
    o << "text=";
    std::string all = c.GetTextUtf8();
    for (char ch : all) o << (ch == '\n' ? std::string("\\n") : ch == '\r' ? std::string("\\r") : std::string(1, ch));
    o << "\n";
    long long lines = call(2154);
    o << "lines=" << lines << "\n";
    c.Call(4003, 0, -1);  // SCI_COLOURISE the whole text
    for (long long line = 0; line < lines && line < 60; ++line) {
      long long start = call(2167, static_cast<uintptr_t>(line)), end = call(2136, static_cast<uintptr_t>(line));
      long long level = call(2223, static_cast<uintptr_t>(line));
      o << "line" << line + 1 << " fold=" << ((level & 0xFFF) - 0x400) << ((level & 0x2000) ? " header" : "")
        << " markers=" << call(2046, static_cast<uintptr_t>(line))
        << " styles=";
      long long runStyle = -1, runLen = 0;
      for (long long p = start; p < end; ++p) {
        long long s = call(2010, static_cast<uintptr_t>(p));
        if (s != runStyle) {
          if (runStyle >= 0) o << runStyle << "x" << runLen << " ";
          runStyle = s;
          runLen = 0;
        }
        ++runLen;
      }
      if (runStyle >= 0) o << runStyle << "x" << runLen;
      o << "\n";
    }
  }
  {
    int n = static_cast<int>(::SendMessageW(f->m_docTabs, TCM_GETITEMCOUNT, 0, 0));
    o << "tabs=";
    for (int i = 0; i < n; ++i) {
      wchar_t buf[260] = {};
      TCITEMW item = {TCIF_TEXT};
      item.pszText = buf;
      item.cchTextMax = 259;
      ::SendMessageW(f->m_docTabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      o << (i ? "," : "") << Utf8(buf);
    }
    o << " active=" << ::SendMessageW(f->m_docTabs, TCM_GETCURSEL, 0, 0) << "\n";
  }
  o << "finddialog=" << (zfw::CScintillaView::ActiveFindDialog() ? 1 : 0) << "\n";
  o << "treeimages=" << ::ImageList_GetImageCount(TreeView_GetImageList(f->m_fileView->m_treeCtrl, TVSIL_NORMAL))
    << "\n";
  HWND focus = ::GetFocus();
  wchar_t cls[64] = {};
  if (focus) ::GetClassNameW(focus, cls, 63);
  o << "focus=" << Utf8(cls) << "\n";
  {
    // The left area's caption as painted, beside the look's palette.
    ::RedrawWindow(f->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT rb = {};
    if (f->m_rebar) ::GetWindowRect(f->m_rebar, &rb);
    HDC dc = ::GetDC(f->m_hWnd);
    COLORREF caption = ::GetPixel(dc, 180, static_cast<int>(rb.bottom - rb.top) + 3);
    ::ReleaseDC(f->m_hWnd, dc);
    const zfw::LookPalette& look = zfw::FindLook(f->GetLook());
    COLORREF expected = look.followsSystem ? ::GetSysColor(COLOR_ACTIVECAPTION) : look.caption;
    o << "look=" << f->GetLook() << " caption=" << caption << " palette=" << expected << "\n";
  }
  o << "[areas]\n";
  for (int side = 0; side < 3; ++side) {
    const zfw::CDockArea& a = f->DockAreaAt(static_cast<zfw::DockSide>(side));
    o << "area" << side << " rect=" << a.rect.left << "," << a.rect.top << "," << a.rect.right << ","
      << a.rect.bottom << " panes=" << a.panes.size() << " active="
      << (a.active >= 0 ? Utf8(a.panes[static_cast<size_t>(a.active)]->m_title) : std::string("-")) << "\n";
  }
  o << "[recent]\n";
  HMENU bar = ::GetMenu(f->m_hWnd), fileMenu = nullptr;
  for (int i = 0; bar && !fileMenu && i < ::GetMenuItemCount(bar); ++i)
    if (HMENU sub = ::GetSubMenu(bar, i))
      if (::GetMenuState(sub, ID_APP_EXIT, MF_BYCOMMAND) != static_cast<UINT>(-1)) fileMenu = sub;
  o << "menu=" << (bar == f->m_defaultMenu ? "default" : "document") << "\n";
  if (HMENU file = fileMenu) {
    g_app.UpdateRecentFileMenu(file);
    for (int i = 0; i < ::GetMenuItemCount(file); ++i) {
      UINT id = ::GetMenuItemID(file, i);
      if (id < zfw::CWinAppEx::kFirstRecentFile || id >= zfw::CWinAppEx::kFirstRecentFile + 16) continue;
      wchar_t text[512] = {};
      ::GetMenuStringW(file, static_cast<UINT>(i), text, 511, MF_BYPOSITION);
      o << "recent " << id << " " << Utf8(text) << ((::GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) ? " (off)" : "") << "\n";
    }
  }
  o << "[toolbars]\n";
  for (const auto& band : f->ToolBars()) {
    o << "toolbar " << band.resourceId << " id=0x" << std::hex << band.windowId << std::dec
      << " title=" << Utf8(band.title) << " visible=" << (f->IsToolBarVisible(band.windowId) ? 1 : 0) << " buttons=";
    int n = static_cast<int>(::SendMessageW(band.hwnd, TB_BUTTONCOUNT, 0, 0));
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(band.hwnd, TB_GETIMAGELIST, 0, 0));
    for (int i = 0; i < n; ++i) {
      TBBUTTON b = {};
      ::SendMessageW(band.hwnd, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      if (i) o << ",";
      if (b.idCommand == 0) {
        o << "|";
        continue;
      }
      o << b.idCommand;
      bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
      for (const auto& c : band.combos)
        if (c.first == b.idCommand) {
          o << "[combo]";
          enabled = ::IsWindowEnabled(c.second) != 0;
        }
      if (!enabled) o << "-";
    }
    o << " images=" << (images ? ::ImageList_GetImageCount(images) : 0) << "\n";
    for (const auto& c : band.combos) {
      o << "combo " << c.first << " items=";
      int count = static_cast<int>(::SendMessageW(c.second, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        wchar_t item[64] = {};
        ::SendMessageW(c.second, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        o << (i ? "," : "") << Utf8(item);
      }
      wchar_t text[64] = {};
      ::GetWindowTextW(c.second, text, 63);
      o << " text=" << Utf8(text) << "\n";
    }
  }
  f->ReadBuildMode();
  o << "buildmode=" << (f->m_options.debugBuild ? "debug" : "release") << "\n";
  o << "[status]\n";
  {
    RECT rc;
    ::GetClientRect(f->m_hWnd, &rc);
    int edges[16] = {};
    int n = static_cast<int>(::SendMessageW(f->m_statusBar, SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)));
    o << "client=" << rc.right << " edges=";
    for (int i = 0; i < n; ++i) o << (i ? "," : "") << edges[i];
    o << "\n";
  }
  for (int i = 0; i < 6; ++i) o << "pane" << i << "=" << Utf8(f->GetStatusText(i)) << "\n";
  std::wstring output = f->m_outputWnd->m_wndOutputBuild.GetAllText();
  for (wchar_t& ch : output)
    if (ch == L'\r') ch = L'\n';
  o << "[output]\n" << Utf8(output) << "\n";
  o << "[messages]\n";
  for (const auto& m : g_messages) o << Utf8(m) << "\n";
  port::WriteWholeFile(zfw::U(file), o.str());
}

void Screenshot(const std::wstring& file) {
  HWND h = g_frame->m_hWnd;
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  ::GetWindowRect(h, &r);
  int w = r.right - r.left, ht = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, ht, 1, 24, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, ht, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(mem, old);
  int stride = ((w * 3 + 3) / 4) * 4;
  BITMAPFILEHEADER fh = {0x4D42};
  fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * ht);
  std::string data(reinterpret_cast<const char*>(&fh), sizeof fh);
  data.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(BITMAPINFOHEADER));
  data.append(static_cast<const char*>(bits), static_cast<size_t>(stride * ht));
  port::WriteWholeFile(zfw::U(file), data);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

int KeyOf(const std::wstring& name) {
  if (name.size() >= 2 && name[0] == L'F') return VK_F1 + _wtoi(name.c_str() + 1) - 1;
  if (name == L"Enter") return VK_RETURN;
  if (name == L"Tab") return VK_TAB;
  if (name == L"Back") return VK_BACK;
  if (name.size() == 1) return name[0];
  return 0;
}

void PressKey(std::wstring name) {
  bool ctrl = false, shift = false;
  for (;;) {
    if (name.rfind(L"Ctrl+", 0) == 0) {
      ctrl = true;
      name = name.substr(5);
    } else if (name.rfind(L"Shift+", 0) == 0) {
      shift = true;
      name = name.substr(6);
    } else {
      break;
    }
  }
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(state);
  MSG msg = {};
  msg.hwnd = ::GetFocus() ? ::GetFocus() : g_frame->m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = static_cast<WPARAM>(KeyOf(name));
  msg.lParam = 1;
  if (!g_frame->PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  msg.message = WM_KEYUP;
  msg.lParam = static_cast<LPARAM>(0xC0000001);
  ::DispatchMessageW(&msg);
  state[VK_CONTROL] = state[VK_SHIFT] = 0;
  ::SetKeyboardState(state);
}

void OutputDoubleClick(const std::wstring& needle) {
  COutputBuild& out = g_frame->m_outputWnd->m_wndOutputBuild;
  std::wstring text = out.GetAllText();
  // The rich edit control counts a line end as one character.
  std::wstring flat;
  for (wchar_t ch : text)
    if (ch != L'\n' || flat.empty() || flat.back() != L'\r') flat += ch == L'\n' ? L'\r' : ch;
  size_t at = flat.find(needle);
  if (at == std::wstring::npos) {
    Log(L"FAIL output line not found: " + needle);
    return;
  }
  CHARRANGE cr = {static_cast<LONG>(at), static_cast<LONG>(at)};
  out.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  out.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
}

// The modal dialog on top of the frame (not the modeless find dialog).
HWND ModalDialog() {
  struct Search {
    HWND found = nullptr;
  } search;
  ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND h, LPARAM l) -> BOOL {
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 15);
    if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(h) && h != zfw::CScintillaView::ActiveFindDialog()) {
      reinterpret_cast<Search*>(l)->found = h;
      return FALSE;
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void RunStep(const std::wstring& step) {
  size_t sp = step.find(L' ');
  std::wstring cmd = step.substr(0, sp), arg = sp == std::wstring::npos ? L"" : step.substr(sp + 1);
  Log(L"STEP " + step);
  if (cmd == L"open") {
    g_frame->OpenSourceAt(arg, -1, -1);
  } else if (cmd == L"tree-select" || cmd == L"tree-dblclick") {
    zshell::TreeItem* item = g_frame->m_fileView->FindByLabelPath(arg);
    if (!item) {
      Log(L"FAIL tree item not found: " + arg);
      return;
    }
    TreeView_SelectItem(g_frame->m_fileView->m_treeCtrl, static_cast<HTREEITEM>(item->handle));
    if (cmd == L"tree-dblclick") {
      NMHDR nm = {g_frame->m_fileView->m_treeCtrl, 4, static_cast<UINT>(NM_DBLCLK)};
      ::SendMessageW(g_frame->m_fileView->m_hWnd, WM_NOTIFY, 4, reinterpret_cast<LPARAM>(&nm));
    }
  } else if (cmd == L"key") {
    PressKey(arg);
  } else if (cmd == L"type") {
    CZLIDEView* view = g_frame->ActiveCodeView();
    if (view)
      for (wchar_t ch : arg) view->GetCtrl().Send(WM_CHAR, ch, 1);
  } else if (cmd == L"command") {
    ::SendMessageW(g_frame->m_hWnd, WM_COMMAND, static_cast<WPARAM>(_wtoi(arg.c_str())), 0);
  } else if (cmd == L"goto") {
    int line = 0, col = 0;
    swscanf(arg.c_str(), L"%d %d", &line, &col);
    if (CZLIDEView* view = g_frame->ActiveCodeView()) view->GoToLineColumn(line, col);
  } else if (cmd == L"hover") {
    // The pointer over a toolbar button (0: off every button): the toolbar
    // makes the button hot and tells the frame.
    int command = _wtoi(arg.c_str());
    for (const auto& band : g_frame->ToolBars()) {
      RECT r = {};
      if (command && !::SendMessageW(band.hwnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r))) continue;
      ::SendMessageW(band.hwnd, WM_MOUSEMOVE, 0, command ? MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2)
                                                       : MAKELPARAM(30000, 30000));
      if (!command) ::SendMessageW(band.hwnd, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
      if (command) {
        // The text the toolbar's tooltip control shows for the button.
        HWND tips = reinterpret_cast<HWND>(::SendMessageW(band.hwnd, TB_GETTOOLTIPS, 0, 0));
        wchar_t text[256] = {};
        TTTOOLINFOW ti = {sizeof ti};
        ti.hwnd = band.hwnd;
        ti.uId = static_cast<UINT_PTR>(command);
        ti.lpszText = text;
        if (tips) ::SendMessageW(tips, TTM_GETTEXTW, 255, reinterpret_cast<LPARAM>(&ti));
        Log(L"TIP " + std::wstring(text));
        break;
      }
    }
  } else if (cmd == L"select-combo") {
    // select-combo COMMAND INDEX: picks an item as the user does.
    int command = 0, index = 0;
    swscanf(arg.c_str(), L"%d %d", &command, &index);
    if (HWND box = g_frame->FindToolCombo(command)) {
      ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      ::SendMessageW(::GetParent(box), WM_COMMAND, MAKEWPARAM(command, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
    }
  } else if (cmd == L"combo-enter") {
    // combo-enter COMMAND TEXT: types the text into the box and presses Enter.
    size_t sp2 = arg.find(L' ');
    int command = _wtoi(arg.substr(0, sp2).c_str());
    std::wstring text = sp2 == std::wstring::npos ? L"" : arg.substr(sp2 + 1);
    if (HWND box = g_frame->FindToolCombo(command)) {
      ::SetWindowTextW(box, text.c_str());
      HWND edit = ::GetWindow(box, GW_CHILD);
      ::SetFocus(edit ? edit : box);
      MSG msg = {};
      msg.hwnd = edit ? edit : box;
      msg.message = WM_KEYDOWN;
      msg.wParam = VK_RETURN;
      msg.lParam = 1;
      if (!g_frame->PreTranslateMessage(&msg)) Log(L"FAIL Enter in the box ran nothing");
    }
  } else if (cmd == L"find-dialog") {
    // Opens the find (or, with "replace", the replace) dialog of the view.
    if (CZLIDEView* view = g_frame->ActiveCodeView())
      view->Commands().Execute(arg == L"replace" ? 57641 : 57636);
  } else if (cmd == L"dialog-text" || cmd == L"dialog-click") {
    // dialog-text ID TEXT / dialog-click ID on the open find dialog.
    HWND dlg = zfw::CScintillaView::ActiveFindDialog();
    size_t sp2 = arg.find(L' ');
    int id = _wtoi(arg.substr(0, sp2).c_str());
    if (!dlg) {
      Log(L"FAIL no find dialog");
    } else if (cmd == L"dialog-text") {
      ::SetDlgItemTextW(dlg, id, sp2 == std::wstring::npos ? L"" : arg.substr(sp2 + 1).c_str());
    } else {
      ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
    }
  } else if (cmd == L"post") {
    // A command that opens a modal dialog: posted, so that the next steps
    // run inside the dialog's loop.
    ::PostMessageW(g_frame->m_hWnd, WM_COMMAND, static_cast<WPARAM>(_wtoi(arg.c_str())), 0);
  } else if (cmd == L"modal-list" || cmd == L"modal-click") {
    // modal-list ID INDEX: picks a list entry; modal-click ID: a button.
    HWND dlg = ModalDialog();
    int id = 0, index = 0;
    swscanf(arg.c_str(), L"%d %d", &id, &index);
    if (!dlg) {
      Log(L"FAIL no modal dialog");
    } else if (cmd == L"modal-list") {
      wchar_t title[128] = {};
      ::GetWindowTextW(dlg, title, 127);
      HWND list = ::GetDlgItem(dlg, id);
      std::wstring items;
      int n = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        wchar_t item[128] = {};
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        items += (i ? L"," : L"") + std::wstring(item);
      }
      Log(L"DIALOG " + std::wstring(title) + L" list " + items);
      ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    } else {
      ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
    }
  } else if (cmd == L"print-page") {
    // The first printed page drawn into a bitmap of a page at 96 dpi.
    CZLIDEView* view = g_frame->ActiveCodeView();
    if (!view) return;
    const int w = 794, h = 1123;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT page = {0, 0, w, h}, area = {48, 48, w - 48, h - 48};
    ::FillRect(mem, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    intptr_t next = view->PrintPage(mem, area, page, 0);
    view->GetCtrl().Call(2151, 0, 0);
    ::GdiFlush();
    int stride = ((w * 3 + 3) / 4) * 4, inked = 0;
    for (int i = 0; i < stride * h; ++i) inked += static_cast<const unsigned char*>(bits)[i] != 0xFF;
    Log(L"PRINTED next " + std::to_wstring(next) + L" of " + std::to_wstring(view->GetCtrl().Call(2006)) +
        L" inked " + std::to_wstring(inked > 0 ? 1 : 0));
    BITMAPFILEHEADER fh = {0x4D42};
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    std::string data(reinterpret_cast<const char*>(&fh), sizeof fh);
    data.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof(BITMAPINFOHEADER));
    data.append(static_cast<const char*>(bits), static_cast<size_t>(stride * h));
    port::WriteWholeFile(zfw::U(arg), data);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
  } else if (cmd == L"splitter-drag") {
    // splitter-drag SIDE DX DY: the mouse presses on the area's splitter,
    // moves by (DX, DY) and lets go.
    int side = 0, dx = 0, dy = 0;
    swscanf(arg.c_str(), L"%d %d %d", &side, &dx, &dy);
    zfw::DockResult r = g_frame->CurrentDockLayout();
    const zfw::Rect& bar = side == 0 ? r.leftSplit : side == 1 ? r.rightSplit : r.bottomSplit;
    int x = (bar.left + bar.right) / 2, y = (bar.top + bar.bottom) / 2;
    HWND h = g_frame->m_hWnd;
    ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
    ::SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
  } else if (cmd == L"area-tab") {
    // area-tab SIDE INDEX: a click on a tab of the area's tab strip.
    int side = 0, index = 0;
    swscanf(arg.c_str(), L"%d %d", &side, &index);
    const zfw::CDockArea& a = g_frame->DockAreaAt(static_cast<zfw::DockSide>(side));
    if (a.tabs) {
      ::SendMessageW(a.tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
      NMHDR nm = {a.tabs, static_cast<UINT_PTR>(::GetDlgCtrlID(a.tabs)), static_cast<UINT>(TCN_SELCHANGE)};
      ::SendMessageW(g_frame->m_hWnd, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
  } else if (cmd == L"click-child") {
    // click-child ID: a click on a button of the frame (the document tabs'
    // close button is 59648, their list button 59649).
    HWND button = ::GetDlgItem(g_frame->m_hWnd, _wtoi(arg.c_str()));
    if (!button) Log(L"FAIL no such button: " + arg);
    else ::SendMessageW(button, BM_CLICK, 0, 0);
  } else if (cmd == L"output-dblclick") {
    OutputDoubleClick(arg);
  } else if (cmd == L"time-open") {
    // Opening to fully styled: the document opened and set up, then the
    // whole text lexed and folded.
    LARGE_INTEGER f, t0, t1;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t0);
    g_frame->OpenSourceAt(arg, -1, -1);
    if (CZLIDEView* view = g_frame->ActiveCodeView()) view->GetCtrl().Call(4003, 0, -1);
    ::QueryPerformanceCounter(&t1);
    wchar_t ms[32];
    swprintf(ms, 32, L"%.1f", (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
    CZLIDEView* view = g_frame->ActiveCodeView();
    Log(L"OPENED " + arg + L" lexer " + std::to_wstring(view ? view->GetCtrl().Call(4002) : -1) + L" ms " + ms);
  } else if (cmd == L"autosave") {
    // Test-only switch of both languages' autosave option.
    g_frame->m_options.zasmAutoSave = g_frame->m_options.zmlAutoSave = _wtoi(arg.c_str());
  } else if (cmd == L"answer") {
    g_answer = arg == L"yes" ? IDYES : arg == L"no" ? IDNO : IDCANCEL;
  } else if (cmd == L"dump") {
    g_frame->OnIdleUpdate();
    Dump(arg);
  } else if (cmd == L"screenshot") {
    Screenshot(arg);
  } else if (cmd == L"wait") {
    g_resumeAt = ::GetTickCount() + static_cast<DWORD>(_wtoi(arg.c_str()));
  } else if (RunDebugHookStep(g_frame, cmd, arg)) {
  } else if (cmd == L"quit") {
    ::PostMessageW(g_frame->m_hWnd, WM_CLOSE, 0, 0);
  } else if (cmd.rfind(L"form-", 0) == 0 && g_app.LoadFormParser() &&
             zdesigner::DesignerTestStep(cmd, arg, g_frame, g_app.m_formTemplate, Log)) {
  } else if (RunCommandStep(g_frame, cmd, arg, Log)) {
  } else if (!cmd.empty() && cmd[0] != L'#') {
    Log(L"FAIL unknown step: " + step);
  }
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  // Steps may pump messages (a build does): never run two at once.
  if (g_running || !g_frame || !g_frame->m_hWnd) return;
  if (g_resumeAt && static_cast<int>(::GetTickCount() - g_resumeAt) < 0) return;
  g_resumeAt = 0;
  if (g_next >= g_steps.size()) return;
  g_running = true;
  RunStep(g_steps[g_next++]);
  g_running = false;
}

}  // namespace

void InstallTestHook() {
  wchar_t buf[1024] = {};
  if (!::GetEnvironmentVariableW(L"ZLIDE_TEST_SCRIPT", buf, 1023)) return;
  g_script = buf;
  zfw::g_messageBoxHook = RecordBox;
  Log(L"START");
}

void StartTestScript(CMainFrame* frame) {
  if (g_script.empty()) return;
  g_frame = frame;
  std::string bytes;
  if (!port::ReadWholeFile(zfw::U(g_script), bytes)) return;
  std::wstring text = zfw::W(port::FromUtf8(bytes));
  std::wstringstream lines(text);
  std::wstring line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
    if (!line.empty()) g_steps.push_back(line);
  }
  ::SetTimer(nullptr, 0, 100, Tick);
}

#else

void InstallTestHook() {}
void StartTestScript(CMainFrame*) {}

#endif
