#include "ide/workspace/shell/win32/testhook.h"

#ifdef ZLIDE_TEST_HOOK

#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ide/designer/win32/designerhook.h"
#include "ide/framework/win32/menubar.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/barhook.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/commandhook.h"
#include "ide/workspace/shell/win32/debugcommands.h"
#include "ide/workspace/shell/win32/dockhook.h"
#include "ide/workspace/shell/win32/explorercommands.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/outputwnd.h"
#include "ide/workspace/shell/win32/resource.h"
#include "ide/workspace/shell/win32/tabshook.h"
#include "ide/framework/win32/treepropsheet.h"
#include "ide/workspace/win32/pump.h"

#include <commctrl.h>
#include "port/port.h"
#include "port/testhook/gui.h"

namespace {

std::wstring g_script;
std::vector<std::wstring> g_steps;
size_t g_next = 0;
bool g_running = false;
DWORD g_resumeAt = 0;
// A state the script waits for (wait-for), and when it gives up.
std::function<bool()> g_waitFor;
std::wstring g_waitWhat;
DWORD g_waitUntil = 0;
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

// With real-boxes on, the questions show as the program asks them, for
// the script to answer with a click (modal-click); else they are answered
// at once with the answer set before.
bool g_realBoxes = false;

int RecordBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  g_messages.push_back(caption + L"|" + text);
  Log(L"MESSAGEBOX " + caption + L"|" + text);
  if (g_realBoxes) {
    int shown = zfw::ShowMessageBox(owner, text, caption, type);
    Log(L"ANSWERED " + std::to_wstring(shown));
    return shown;
  }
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
    // The room the area's panes ask for (the largest).
    int need = 0;
    for (zfw::CDockablePane* p : a.panes) need = std::max(need, p->ContentSize(static_cast<zfw::DockSide>(side)));
    o << "content" << side << "=" << need << "\n";
  }
  o << "[recent]\n";
  HMENU bar = f->ShownMenu(), fileMenu = nullptr;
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
  static const char* const kSides[] = {"top", "bottom", "left", "right", "floating"};
  for (const auto& band : f->ToolBars()) {
    if (band.menu) {
      // The menu bar: where it is and its items.
      o << "menubar side=" << kSides[static_cast<int>(band.side)] << " window-menu=" << (::GetMenu(f->m_hWnd) ? 1 : 0)
        << " items=";
      int n = static_cast<int>(::SendMessageW(band.hwnd, TB_BUTTONCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) o << (i ? "," : "") << Utf8(f->ToolTipText(static_cast<int>(zfw::CMFCMenuBar::kFirstItem) + i));
      o << "\n";
      continue;
    }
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
    o << " images=" << (images ? ::ImageList_GetImageCount(images) : 0);
    o << " side=" << kSides[static_cast<int>(band.side)] << (band.user ? " user" : "") << "\n";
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
    o << "client=" << rc.right << " grip=" << f->StatusGripWidth() << " edges=";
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
  o << "[drag]\n" << ExplorerDragState(*f->m_fileView) << "\n";
  // Commands a table was given twice (a stand-in left behind beside the
  // real command): the frame's, the explorer's, and every open document's
  // and view's.
  o << "[commands]\nregistered-twice=";
  std::vector<const zfw::CommandTable*> tables = {&f->Commands(), &f->m_fileView->Commands()};
  for (zfw::CDocument* d : docs) {
    tables.push_back(&d->Commands());
    if (zfw::CView* v = d->GetView()) tables.push_back(&v->Commands());
  }
  for (const zfw::CommandTable* t : tables)
    for (int id : t->RegisteredTwice()) o << id << " ";
  o << "\n";
  port::WriteWholeFile(zfw::U(file), o.str());
}

// The first printed page drawn into a bitmap of a page at 96 dpi.
void PrintPage(const std::wstring& file) {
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
  port::WriteWholeFile(zfw::U(file), data);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

void PressKeys(const std::wstring& spec) {
  std::vector<testhook::KeyChord> chords;
  if (!testhook::ParseKeyChords(zfw::U(spec), chords)) {
    Log(L"FAIL unknown key: " + spec);
    return;
  }
  // Through the program's own message loop, as typed keys arrive.
  testhook::PostKeyChords(chords);
}

// The centre of a tree item's label, in the tree's client coordinates.
bool TreeItemPoint(const std::wstring& labels, POINT* at) {
  zshell::TreeItem* item = g_frame->m_fileView->FindByLabelPath(labels);
  if (!item) {
    Log(L"FAIL tree item not found: " + labels);
    return false;
  }
  HWND tree = g_frame->m_fileView->m_treeCtrl;
  TreeView_EnsureVisible(tree, static_cast<HTREEITEM>(item->handle));
  RECT r = {};
  if (!TreeView_GetItemRect(tree, static_cast<HTREEITEM>(item->handle), &r, TRUE)) {
    Log(L"FAIL tree item not shown: " + labels);
    return false;
  }
  *at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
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
  // A double click on the line's text where it is shown.
  out.Send(EM_SCROLLCARET, 0, 0);
  CHARRANGE cr = {static_cast<LONG>(at), static_cast<LONG>(at)};
  out.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  out.Send(EM_SCROLLCARET, 0, 0);
  POINTL pt = {};
  out.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), static_cast<LPARAM>(at));
  RECT client = {};
  ::GetClientRect(out.m_hWnd, &client);
  if (pt.y < 0 || pt.y >= client.bottom) {
    Log(L"FAIL output line not visible: " + needle);
    return;
  }
  testhook::Click(out.m_hWnd, POINT{pt.x + 2, pt.y + 4}, testhook::Button::Left, 2);
}

// The modal dialog on top of the frame (not the modeless find dialog).
// The visible dialogs and boxes (#32770) of this thread.
std::vector<HWND> ThreadDialogs() {
  std::vector<HWND> found;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        wchar_t cls[16] = {};
        ::GetClassNameW(h, cls, 15);
        if (::IsWindowVisible(h) && std::wstring(cls) == L"#32770")
          reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND ModalDialog() { return testhook::FindThreadWindow(L"#32770", zfw::CScintillaView::ActiveFindDialog()); }

// A toolbar button of the frame by its command: greyed or missing fails.
void ClickToolButton(int command) {
  g_frame->OnIdleUpdate();
  for (const auto& band : g_frame->ToolBars()) {
    RECT r = {};
    if (!::SendMessageW(band.hwnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r))) continue;
    if (!::IsWindowVisible(band.hwnd)) continue;
    BYTE state = static_cast<BYTE>(::SendMessageW(band.hwnd, TB_GETSTATE, command, 0));
    if (!(state & TBSTATE_ENABLED)) {
      Log(L"FAIL toolbar button greyed: " + std::to_wstring(command));
      return;
    }
    testhook::Click(band.hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return;
  }
  Log(L"FAIL no toolbar button for command " + std::to_wstring(command));
}

// The frame's docking pane by its caption.
zfw::CDockablePane* PaneByTitle(const std::wstring& title) {
  for (int side = 0; side < 3; ++side) {
    const zfw::CDockArea& a = g_frame->DockAreaAt(static_cast<zfw::DockSide>(side));
    for (zfw::CDockablePane* p : a.panes)
      if (p->m_title == title) return p;
  }
  return nullptr;
}

using testhook::Args;
std::wstring Text(const Args& a) { return zfw::W(a.text); }
std::wstring Raw(const Args& a) { return zfw::W(a.raw); }

const testhook::VerbTable& Verbs() {
  static testhook::VerbTable t = [] {
    testhook::VerbTable v;
    // --- As a person acts: menus, keys, toolbar buttons, clicks.
    v.Add(u"menu", u"path", [](const Args& a) {
      std::wstring error;
      // Through the menu bar's buttons and the popup they open, as a person
      // clicks; the window menu when the frame has no bar.
      if (g_frame->m_menuBar)
        testhook::ClickBarMenu(g_frame->m_menuBar->m_hWnd, g_frame->ShownMenu(), testhook::WPath(a.path), Log);
      else if (!testhook::ClickMenuBar(g_frame->m_hWnd, testhook::WPath(a.path), &error))
        Log(L"FAIL " + error);
    });
    v.Add(u"menu-checked", u"path", [](const Args& a) {
      // menu-checked PATH: the menu opened as a person opens it; its items
      // are logged as "CHECKED a|*b|c" (* before a checked one), then it closes.
      std::wstring error;
      HMENU m = testhook::OpenMenuBar(g_frame->m_hWnd, testhook::WPath(a.path), &error, g_frame->ShownMenu());
      if (!m) return Log(L"FAIL " + error);
      std::vector<std::wstring> texts = testhook::MenuTexts(m);
      std::wstring line = L"CHECKED ";
      for (size_t i = 0; i < texts.size(); ++i)
        line += (i ? L"|" : L"") + std::wstring((::GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) ? L"*" : L"") +
                texts[i];
      Log(line);
      testhook::CloseMenuBar(g_frame->m_hWnd);
    });
    v.Add(u"popup", u"path", [](const Args& a) { testhook::ArmPopupMenu(testhook::WPath(a.path), Log); });
    v.Add(u"key", u"text", [](const Args& a) { PressKeys(Text(a)); });
    v.Add(u"toolbar", u"n", [](const Args& a) { ClickToolButton(a.ints[0]); });
    v.Add(u"tree-click", u"text", [](const Args& a) {
      POINT p;
      if (TreeItemPoint(Text(a), &p)) testhook::Click(g_frame->m_fileView->m_treeCtrl, p);
    });
    v.Add(u"tree-rclick", u"text", [](const Args& a) {
      POINT p;
      if (TreeItemPoint(Text(a), &p)) testhook::Click(g_frame->m_fileView->m_treeCtrl, p, testhook::Button::Right);
    });
    v.Add(u"tree-dblclick", u"text", [](const Args& a) {
      POINT p;
      if (TreeItemPoint(Text(a), &p)) testhook::Click(g_frame->m_fileView->m_treeCtrl, p, testhook::Button::Left, 2);
    });
    // A drag in the tree as a person makes it, in steps that a check can
    // wait between: tree-press ITEM (the left button goes down on it),
    // tree-move-to ITEM (the mouse moves over an item, button held; the
    // window that holds the mouse gets it), tree-release (the button comes up).
    v.Add(u"tree-press", u"text", [](const Args& a) {
      POINT p;
      if (!TreeItemPoint(Text(a), &p)) return;
      HWND tree = g_frame->m_fileView->m_treeCtrl;
      POINT screen = p;
      ::ClientToScreen(tree, &screen);
      ::SetCursorPos(screen.x, screen.y);
      ::PostMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
      ::PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    });
    v.Add(u"tree-move-to", u"text", [](const Args& a) {
      POINT p;
      if (!TreeItemPoint(Text(a), &p)) return;
      HWND tree = g_frame->m_fileView->m_treeCtrl;
      HWND to = ::GetCapture() ? ::GetCapture() : tree;
      POINT screen = p;
      ::ClientToScreen(tree, &screen);
      ::SetCursorPos(screen.x, screen.y);
      POINT local = screen;
      ::ScreenToClient(to, &local);
      ::PostMessageW(to, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    });
    v.Add(u"tree-release", u"", [](const Args&) {
      HWND tree = g_frame->m_fileView->m_treeCtrl;
      HWND to = ::GetCapture() ? ::GetCapture() : tree;
      POINT local = {};
      ::GetCursorPos(&local);
      ::ScreenToClient(to, &local);
      ::PostMessageW(to, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    });
    v.Add(u"tab-rclick", u"n", [](const Args& a) {
      if (g_frame->m_tabGroups) return RightClickTab(g_frame, a.ints[0], Log);
      RECT r = {};
      if (!TabCtrl_GetItemRect(g_frame->m_docTabs, a.ints[0], &r)) return Log(L"FAIL no document tab " + Raw(a));
      testhook::Click(g_frame->m_docTabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                      testhook::Button::Right);
    });
    // pane-click TITLE X Y / pane-dblclick / pane-rclick: a click in a docking
    // pane at a point of its client area (on whatever child lies there).
    for (const char16_t* name : {u"pane-click", u"pane-dblclick", u"pane-rclick"}) {
      std::u16string verb = name;
      v.Add(verb, u"word n n", [verb](const Args& a) {
        zfw::CDockablePane* pane = PaneByTitle(zfw::W(a.words[0]));
        if (!pane || !::IsWindowVisible(pane->m_hWnd)) return Log(L"FAIL no visible pane " + zfw::W(a.words[0]));
        POINT local;
        HWND at = testhook::ChildAt(pane->m_hWnd, POINT{a.ints[0], a.ints[1]}, &local);
        testhook::Click(at, local, verb == u"pane-rclick" ? testhook::Button::Right : testhook::Button::Left,
                        verb == u"pane-dblclick" ? 2 : 1);
      });
    }
    v.Add(u"output-dblclick", u"text", [](const Args& a) { OutputDoubleClick(Text(a)); });
    v.Add(u"type", u"text", [](const Args& a) {
      if (CZLIDEView* view = g_frame->ActiveCodeView())
        for (wchar_t ch : Text(a)) view->GetCtrl().Send(WM_CHAR, ch, 1);
    });
    v.Add(u"modal-list", u"n n", [](const Args& a) {
      // modal-list ID INDEX: picks a list entry of the modal dialog.
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no modal dialog");
      wchar_t title[128] = {};
      ::GetWindowTextW(dlg, title, 127);
      HWND list = ::GetDlgItem(dlg, a.ints[0]);
      std::wstring items;
      int n = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        wchar_t item[128] = {};
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        items += (i ? L"," : L"") + std::wstring(item);
      }
      Log(L"DIALOG " + std::wstring(title) + L" list " + items);
      ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(a.ints[1]), 0);
    });
    v.Add(u"modal-click", u"n", [](const Args& a) {
      // modal-click ID: a click on a button of the modal dialog.
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no modal dialog");
      if (!testhook::ClickButton(dlg, a.ints[0])) Log(L"FAIL no enabled button " + Raw(a));
    });
    v.Add(u"modal-press", u"n", [](const Args& a) {
      // modal-press ID: the system's mouse clicks the button of the topmost
      // enabled dialog (a question over the windows dialog is answered
      // this way while it is really shown: see real-boxes).
      HWND dlg = nullptr;
      for (HWND h = ::GetTopWindow(nullptr); h && !dlg; h = ::GetWindow(h, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(h, cls, 15);
        if (::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId() && ::IsWindowVisible(h) &&
            ::IsWindowEnabled(h) && std::wstring(cls) == L"#32770")
          dlg = h;
      }
      HWND button = dlg ? ::GetDlgItem(dlg, a.ints[0]) : nullptr;
      if (!button || !::IsWindowVisible(button) || !::IsWindowEnabled(button))
        return Log(L"FAIL no enabled button " + Raw(a) + L" on the dialog in front");
      RECT r;
      ::GetWindowRect(button, &r);
      testhook::MouseClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    v.Add(u"modal-pick", u"n text", [](const Args& a) {
      // modal-pick ID TEXT: a click on the list entry of that text.
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no modal dialog");
      if (!testhook::PickListItem(dlg, a.ints[0], Text(a))) Log(L"FAIL no list entry " + Text(a));
    });
    v.Add(u"file-dialog", u"text", [](const Args& a) {
      // The open or save file dialog answered with a path typed into its name box.
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no file dialog for " + Text(a));
      if (!testhook::AnswerFileDialog(dlg, Text(a))) Log(L"FAIL not a file dialog for " + Text(a));
    });
    v.Add(u"file-dialog-short", u"text", [](const Args& a) {
      // The open file dialog answered with the short (8.3) form of an
      // existing file's path, as Windows gives it (GetShortPathNameW).
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no file dialog for " + Text(a));
      wchar_t shortPath[1024] = {};
      DWORD n = ::GetShortPathNameW(Text(a).c_str(), shortPath, 1023);
      if (n == 0 || n >= 1023) return Log(L"FAIL no short name for " + Text(a));
      Log(L"SHORT " + std::wstring(shortPath));
      if (!testhook::AnswerFileDialog(dlg, shortPath)) Log(L"FAIL not a file dialog for " + Text(a));
    });
    v.Add(u"file-dialog-replace", u"text", [](const Args& a) {
      // A path typed into the save dialog's name box and OK clicked, as
      // file-dialog does, but the click posted: the dialog's question about
      // replacing the file stays open for the next step (modal-click 6 是).
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no file dialog for " + Text(a));
      HWND name = ::GetDlgItem(dlg, 0x47C);
      if (!name) name = ::GetDlgItem(dlg, 0x480);
      HWND ok = ::GetDlgItem(dlg, IDOK);
      if (!name || !ok) return Log(L"FAIL not a file dialog for " + Text(a));
      ::SetWindowTextW(name, Text(a).c_str());
      ::PostMessageW(ok, BM_CLICK, 0, 0);
    });
    v.Add(u"file-dialog-folder", u"text", [](const Args& a) {
      // The folder the open file dialog shows, written to FILE.
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no file dialog");
      wchar_t folder[MAX_PATH * 2] = {};
      ::SendMessageW(dlg, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(folder));
      port::WriteWholeFile(zfw::U(Text(a)), Utf8(folder) + "\n");
    });
    v.Add(u"hover", u"n", [](const Args& a) {
      // The pointer over a toolbar button (0: off every button): the toolbar
      // makes the button hot and tells the frame.
      int command = a.ints[0];
      for (const auto& band : g_frame->ToolBars()) {
        RECT r = {};
        if (command && !::SendMessageW(band.hwnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r))) continue;
        ::SendMessageW(band.hwnd, WM_MOUSEMOVE, 0,
                       command ? MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2) : MAKELPARAM(30000, 30000));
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
    });
    v.Add(u"select-combo", u"n n", [](const Args& a) {
      // select-combo COMMAND INDEX: picks an item as the user does.
      if (HWND box = g_frame->FindToolCombo(a.ints[0])) {
        ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(a.ints[1]), 0);
        ::SendMessageW(::GetParent(box), WM_COMMAND, MAKEWPARAM(a.ints[0], CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
      }
    });
    v.Add(u"combo-enter", u"n text", [](const Args& a) {
      // combo-enter COMMAND TEXT: types the text into the box and presses Enter.
      if (HWND box = g_frame->FindToolCombo(a.ints[0])) {
        ::SetWindowTextW(box, Text(a).c_str());
        HWND edit = ::GetWindow(box, GW_CHILD);
        ::SetFocus(edit ? edit : box);
        MSG msg = {};
        msg.hwnd = edit ? edit : box;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        msg.lParam = 1;
        if (!g_frame->PreTranslateMessage(&msg)) Log(L"FAIL Enter in the box ran nothing");
      }
    });
    v.Add(u"dialog-text", u"n text", [](const Args& a) {
      // dialog-text ID TEXT on the open find dialog.
      HWND dlg = zfw::CScintillaView::ActiveFindDialog();
      if (!dlg) return Log(L"FAIL no find dialog");
      ::SetDlgItemTextW(dlg, a.ints[0], Text(a).c_str());
    });
    v.Add(u"dialog-click", u"n", [](const Args& a) {
      HWND dlg = zfw::CScintillaView::ActiveFindDialog();
      if (!dlg) return Log(L"FAIL no find dialog");
      if (!testhook::ClickButton(dlg, a.ints[0])) Log(L"FAIL no enabled button " + Raw(a));
    });
    v.Add(u"splitter-drag", u"n n n", [](const Args& a) {
      // splitter-drag SIDE DX DY: the mouse presses on the area's splitter,
      // moves by (DX, DY) and lets go.
      zfw::DockResult r = g_frame->CurrentDockLayout();
      int side = a.ints[0];
      const zfw::Rect& bar = side == 0 ? r.leftSplit : side == 1 ? r.rightSplit : r.bottomSplit;
      POINT from = {(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
      testhook::Drag(g_frame->m_hWnd, from, POINT{from.x + a.ints[1], from.y + a.ints[2]});
    });
    v.Add(u"area-tab", u"n n", [](const Args& a) {
      // area-tab SIDE INDEX: a click on a tab of the area's tab strip.
      const zfw::CDockArea& area = g_frame->DockAreaAt(static_cast<zfw::DockSide>(a.ints[0]));
      RECT r = {};
      if (!area.tabs || !TabCtrl_GetItemRect(area.tabs, a.ints[1], &r)) return Log(L"FAIL no area tab " + Raw(a));
      testhook::Click(area.tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    v.Add(u"click-child", u"n", [](const Args& a) {
      // click-child ID: a click on a button of the frame (the document tabs'
      // close button is 59648, their list button 59649).
      HWND button = ::GetDlgItem(g_frame->m_hWnd, a.ints[0]);
      if (!button) return Log(L"FAIL no such button: " + Raw(a));
      testhook::Click(button, testhook::Centre(button));
    });
    v.Add(u"screenshot", u"text", [](const Args& a) { testhook::Screenshot(g_frame->m_hWnd, Text(a)); });
    v.Add(u"screenshot-dialog", u"text", [](const Args& a) {
      HWND dlg = ModalDialog();
      if (!dlg) return Log(L"FAIL no modal dialog");
      testhook::Screenshot(dlg, Text(a));
    });
    v.Add(u"screenshot-caption", u"n text", [](const Args& a) {
      // The caption of a docking area (0 left, 1 right, 2 bottom) as painted.
      const zfw::CDockArea& area = g_frame->DockAreaAt(static_cast<zfw::DockSide>(a.ints[0]));
      if (area.rect.Empty()) return Log(L"FAIL the area is hidden: " + Raw(a));
      RECT cap = {area.rect.left, area.rect.top, area.rect.right, area.rect.top + zfw::CDockArea::kCaption};
      testhook::ScreenshotRect(g_frame->m_hWnd, cap, Text(a));
    });
    v.Add(u"window-size", u"n n", [](const Args& a) {
      // The frame resized as a person drags its border.
      ::ShowWindow(g_frame->m_hWnd, SW_RESTORE);
      ::SetWindowPos(g_frame->m_hWnd, nullptr, 0, 0, a.ints[0], a.ints[1], SWP_NOZORDER | SWP_NOMOVE);
    });
    // --- What a check reads and sets up.
    v.Add(u"dump", u"text", [](const Args& a) {
      g_frame->OnIdleUpdate();
      Dump(Text(a));
    });
    v.Add(u"wait", u"n", [](const Args& a) { g_resumeAt = ::GetTickCount() + static_cast<DWORD>(a.ints[0]); });
    // Holds the script until a state is reached, as a person waits for a
    // window: "dialog" (a dialog of the IDE is up), "no-dialog", "tree
    // /label/path" (the solution tree shows that item), "tab TITLE",
    // "no-tab TITLE", "active TITLE" (the active document), "box [TEXT]"
    // (a modal box or file dialog, holding TEXT), "button ID" (a box with
    // that enabled button), "no-box", "label-edit" (the tree's label
    // editing has begun), "stops N" (the debugger has shown N stops),
    // "no-build" (no build runs: the one a key or menu began has ended),
    // "no-debug" (no debug run: the one F5 began has ended).
    // FAIL after 30 s.
    v.Add(u"wait-for", u"text", [](const Args& a) {
      std::wstring what = Text(a);
      if (what == L"dialog") {
        g_waitFor = [] { return zfw::CResizableDialog::Active() != nullptr; };
      } else if (what == L"no-dialog") {
        g_waitFor = [] { return zfw::CResizableDialog::Active() == nullptr; };
      } else if (what.rfind(L"tab ", 0) == 0) {
        // A document of that title is open, its tab shown.
        std::wstring title = what.substr(4);
        g_waitFor = [title] {
          for (zfw::CDocument* d : g_app.AllDocuments())
            if (d->GetTitle() == title && d->m_frame && d->m_frame->m_hWnd) return true;
          return false;
        };
      } else if (what.rfind(L"stops ", 0) == 0) {
        // The debugger has shown that many stops since the IDE started.
        int count = _wtoi(what.substr(6).c_str());
        g_waitFor = [count] { return g_frame->m_debug && g_frame->m_debug->stopCount() >= count; };
      } else if (what.rfind(L"tree ", 0) == 0) {
        std::wstring labels = what.substr(5);
        g_waitFor = [labels] { return g_frame->m_fileView->FindByLabelPath(labels) != nullptr; };
      } else if (what.rfind(L"no-tab ", 0) == 0) {
        // No document of that title is open.
        std::wstring title = what.substr(7);
        g_waitFor = [title] {
          for (zfw::CDocument* d : g_app.AllDocuments())
            if (d->GetTitle() == title) return false;
          return true;
        };
      } else if (what.rfind(L"active ", 0) == 0) {
        // The active document has that title.
        std::wstring title = what.substr(7);
        g_waitFor = [title] {
          zfw::CView* v = g_frame->GetActiveView();
          zfw::CDocument* d = v ? v->GetDocument() : nullptr;
          return d && d->GetTitle() == title;
        };
      } else if (what == L"box" || what.rfind(L"box ", 0) == 0) {
        // A modal box or file dialog is up (with TEXT: one of the thread's
        // boxes has a text holding TEXT), as a person waits for a question.
        std::wstring text = what.size() > 4 ? what.substr(4) : std::wstring();
        g_waitFor = [text] {
          if (text.empty()) return ModalDialog() != nullptr && ::IsWindowVisible(ModalDialog());
          for (HWND dlg : ThreadDialogs())
            for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
              wchar_t buf[2048] = {};
              ::GetWindowTextW(c, buf, 2047);
              // A box's text may be wrapped: its line breaks are left out.
              std::wstring t;
              for (const wchar_t* p = buf; *p; ++p)
                if (*p != L'\n' && *p != L'\r') t += *p;
              if (t.find(text) != std::wstring::npos) return true;
            }
          return false;
        };
      } else if (what.rfind(L"button ", 0) == 0) {
        // One of the thread's boxes has an enabled button of that ID (a
        // file dialog's replace question: 6).
        int id = _wtoi(what.c_str() + 7);
        g_waitFor = [id] {
          for (HWND dlg : ThreadDialogs())
            if (HWND b = ::GetDlgItem(dlg, id); b && ::IsWindowVisible(b) && ::IsWindowEnabled(b)) return true;
          return false;
        };
      } else if (what == L"label-edit") {
        // The tree's label editing (F2, a new folder) has begun.
        g_waitFor = [] { return TreeView_GetEditControl(g_frame->m_fileView->m_treeCtrl) != nullptr; };
      } else if (what == L"no-build") {
        g_waitFor = [] { return !g_frame->IsBuilding(); };
      } else if (what == L"no-debug") {
        // The debug run (F5) has ended: its thread is gone.
        g_waitFor = [] { return !g_frame->m_debug || !g_frame->m_debug->ThreadRunning(); };
      } else if (what == L"no-box") {
        g_waitFor = [] { return ModalDialog() == nullptr; };
      } else {
        Log(L"FAIL wait-for: unknown state " + what);
        return;
      }
      g_waitWhat = what;
      g_waitUntil = ::GetTickCount() + 30000;
    });
    v.Add(u"real-boxes", u"word", [](const Args& a) { g_realBoxes = a.words[0] == u"on"; });
    v.Add(u"answer", u"word", [](const Args& a) {
      g_answer = a.words[0] == u"yes" ? IDYES : a.words[0] == u"no" ? IDNO : IDCANCEL;
    });
    v.Add(u"autosave", u"n", [](const Args& a) {
      // Test-only switch of both languages' autosave option.
      g_frame->m_options.zasmAutoSave = g_frame->m_options.zmlAutoSave = a.ints[0];
    });
    v.Add(u"goto", u"n n", [](const Args& a) {
      if (CZLIDEView* view = g_frame->ActiveCodeView()) view->GoToLineColumn(a.ints[0], a.ints[1]);
    });
    v.Add(u"print-page", u"text", [](const Args& a) { PrintPage(Text(a)); });
    v.Add(u"time-open", u"text", [](const Args& a) {
      // Opening to fully styled: the document opened and set up, then the
      // whole text lexed and folded.
      LARGE_INTEGER f, t0, t1;
      ::QueryPerformanceFrequency(&f);
      ::QueryPerformanceCounter(&t0);
      g_frame->OpenSourceAt(Text(a), -1, -1);
      if (CZLIDEView* view = g_frame->ActiveCodeView()) view->GetCtrl().Call(4003, 0, -1);
      ::QueryPerformanceCounter(&t1);
      wchar_t ms[32];
      swprintf(ms, 32, L"%.1f", (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
      CZLIDEView* view = g_frame->ActiveCodeView();
      Log(L"OPENED " + Text(a) + L" lexer " + std::to_wstring(view ? view->GetCtrl().Call(4002) : -1) + L" ms " + ms);
    });
    // --- Shortcuts that stand for a dialog a check does not drive (each
    // check says why it uses them).
    // open PATH: the file as the open dialog or the explorer's drop hands it over.
    v.Add(u"open", u"text", [](const Args& a) { g_frame->OpenSourceAt(Text(a), -1, -1); });
    v.Add(u"tree-select", u"text", [](const Args& a) {
      zshell::TreeItem* item = g_frame->m_fileView->FindByLabelPath(Text(a));
      if (!item) return Log(L"FAIL tree item not found: " + Text(a));
      TreeView_SelectItem(g_frame->m_fileView->m_treeCtrl, static_cast<HTREEITEM>(item->handle));
    });
    v.Add(u"command", u"n", [](const Args& a) {
      ::SendMessageW(g_frame->m_hWnd, WM_COMMAND, static_cast<WPARAM>(a.ints[0]), 0);
    });
    v.Add(u"post", u"n", [](const Args& a) {
      // A command that opens a modal dialog: posted, so that the next steps
      // run inside the dialog's loop.
      ::PostMessageW(g_frame->m_hWnd, WM_COMMAND, static_cast<WPARAM>(a.ints[0]), 0);
    });
    v.Add(u"find-dialog", u"text", [](const Args& a) {
      // Opens the find (or, with "replace", the replace) dialog of the view.
      if (CZLIDEView* view = g_frame->ActiveCodeView())
        view->Commands().Execute(a.text == u"replace" ? 57641 : 57636);
    });
    // type-focus TEXT: typed into the window with the focus (an edit box
    // such as the tree's label editor), as the keyboard does.
    v.Add(u"type-focus", u"text", [](const Args& a) { testhook::TypeText(Text(a)); });
    // documents-dump FILE: the frame's title and every open document with
    // its path, title, encoding and modified state.
    v.Add(u"documents-dump", u"text", [](const Args& a) {
      std::ostringstream o;
      o << "title=" << Utf8(g_frame->GetText()) << "\n";
      // The process's current folder: a dialog must not leave it behind.
      o << "cwd=" << port::ToUtf8(port::CurrentFolder()) << "\n";
      for (zfw::CDocument* d : g_app.AllDocuments()) {
        o << "document path=" << Utf8(d->m_path) << " title=" << Utf8(d->GetTitle())
          << " modified=" << (d->IsModified() ? 1 : 0);
        if (auto* code = dynamic_cast<zfw::CScintillaDoc*>(d))
          o << " encoding=" << static_cast<int>(code->m_encoding) << " exact=" << (code->m_readExactly ? 1 : 0);
        o << "\n";
      }
      port::WriteWholeFile(zfw::U(Text(a)), o.str());
    });
    v.Add(u"quit", u"", [](const Args&) { ::PostMessageW(g_frame->m_hWnd, WM_CLOSE, 0, 0); });
    // The debugger's and the designer's verbs.
    AddDebugHookVerbs(v, &g_frame, Log);
    AddDockHookVerbs(v, &g_frame, Log);
    zdesigner::DesignerHookContext form;
    form.frame = []() -> zfw::CMDIFrameWndEx* { return g_frame; };
    form.formTemplate = []() -> zfw::CDocTemplate* { return g_app.LoadFormParser() ? g_app.m_formTemplate : nullptr; };
    form.log = [](const std::wstring& line) { Log(line); };
    zdesigner::AddDesignerVerbs(v, form);
    // The dialogs', explorer's and editor's verbs.
    AddCommandVerbs(v, &g_frame, Log);
    AddTabVerbs(v, &g_frame, Log);
    // The toolbars', customisation dialog's and personalised menus' verbs.
    AddToolBarHookVerbs(v, &g_frame, Log);
    return v;
  }();
  return t;
}

// After every step, every visible window the frame owns stands above it,
// in the order of windows and on the screen, and no top-level window but
// the frame is without an owner (one would fall behind the frame at a
// click on it); a step that leaves one behind or unowned fails (once for
// each such state).
std::wstring g_lastStep, g_lastFault;
std::wstring WindowFaults() {
  std::wstring faults = testhook::StackingFaults(g_frame->m_hWnd);
  std::wstring unowned = testhook::UnownedWindows(g_frame->m_hWnd);
  if (!unowned.empty()) faults += (faults.empty() ? L"without an owner: " : L"; without an owner: ") + unowned;
  return faults;
}
void CheckStacking() {
  // A drag still under way (the mouse captured) has not ended its step.
  if (g_lastStep.empty() || !g_frame || !g_frame->m_hWnd || ::GetCapture()) return;
  std::wstring faults = WindowFaults();
  // Read again once the program is idle, as a person waits (at most 1.5 s):
  // only a window left behind fails.
  for (DWORD start = ::GetTickCount(); !faults.empty() && ::GetTickCount() - start < 1500;) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    g_frame->OnIdleUpdate();
    ::Sleep(50);
    faults = WindowFaults();
  }
  if (!faults.empty() && faults != g_lastFault) Log(L"FAIL windows after '" + g_lastStep + L"': " + faults);
  g_lastFault = faults;
}

void RunStep(const std::wstring& step) {
  CheckStacking();
  g_lastStep = step;
  Log(L"STEP " + step);
  std::u16string error;
  switch (Verbs().Run(zfw::U(step), &error)) {
    case testhook::VerbTable::Result::Ran:
    case testhook::VerbTable::Result::Blank:
      return;
    case testhook::VerbTable::Result::BadArgs:
      Log(L"FAIL " + zfw::W(error));
      return;
    case testhook::VerbTable::Result::Unknown:
      Log(L"FAIL unknown step: " + step);
      return;
  }
}

constexpr DWORD kInputPatience = 20000;
constexpr DWORD kPostedPatience = 5000;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  // Steps may pump messages (a build does): never run two at once.
  if (g_running || !g_frame || !g_frame->m_hWnd) return;
  if (g_resumeAt && static_cast<int>(::GetTickCount() - g_resumeAt) < 0) return;
  g_resumeAt = 0;
  if (g_waitFor) {
    bool reached = g_waitFor();
    if (!reached && static_cast<int>(::GetTickCount() - g_waitUntil) < 0) return;
    if (!reached) Log(L"FAIL wait-for timed out: " + g_waitWhat);
    g_waitFor = nullptr;
  }
  // A popup menu being driven, or one that is still to open, comes first;
  // a build runs to its end before the next step, as a person waits for it.
  if (testhook::PopupMenuBusy() || testhook::KeysBusy() || g_frame->IsBuilding()) return;
  if (g_next >= g_steps.size()) return;
  // The last step's input and posted messages are handled first, so that
  // the next step finds the state it left (a click's menu open before the
  // keys meant for it are posted, which would otherwise overtake the click)
  // and the stacking is read in that state. Input is waited for until it is
  // taken, however slow a loaded machine is (the limit is for a program
  // that has stopped taking it); posted messages for a while, as a window
  // may post to itself again and again.
  static DWORD settleSince = 0;
  const DWORD pending = HIWORD(::GetQueueStatus(QS_INPUT | QS_POSTMESSAGE));
  if (pending) {
    if (!settleSince) settleSince = ::GetTickCount();
    const DWORD limit = (pending & QS_INPUT) ? kInputPatience : kPostedPatience;
    if (::GetTickCount() - settleSince < limit) return;
  }
  settleSince = 0;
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
