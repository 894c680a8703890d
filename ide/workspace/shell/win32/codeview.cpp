/*
 * Adapts a Scintilla control to the language of the open file and keeps it up to date while the
 * user types. The language comes from the document's path, on the first update and again when the
 * path changes, and ApplyEditorSettings turns it and the frame's options into lexer, keywords,
 * styles and margins. Keys arrive at the control first, which hands plain Tab and Enter to the
 * view's OnChar. Text changes and zooming resize the line number margin, and a change can also
 * start the one-shot timer that saves the document. Messages pass through the editing and
 * debugging handlers before the view's own.
 */
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/debugcommands.h"

#include <cstring>

#include "ide/workspace/model/paths.h"
#include "ide/workspace/shell/win32/app.h"
#include "ide/workspace/shell/win32/editcommands.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/resource.h"
#include "port/port.h"

namespace {

// These numbers go to Call unchanged, so each must match Scintilla's own message interface; a
// wrong value would send a different request without a compile error.
enum : unsigned {
  SCI_GOTOPOS = 2025, SCI_GETCURRENTPOS = 2008, SCI_LINEFROMPOSITION = 2166, SCI_GETCOLUMN = 2129,
  SCI_GETOVERTYPE = 2187, SCI_FINDCOLUMN = 2456, SCI_GETLINECOUNT = 2154, SCI_SETLEXER = 4001,
  SCI_SETKEYWORDS = 4005, SCI_SETPROPERTY = 4004, SCI_STYLECLEARALL = 2050, SCI_STYLESETFORE = 2051,
  SCI_STYLESETBACK = 2052, SCI_STYLESETSIZE = 2055, SCI_STYLESETFONT = 2056, SCI_STYLEGETSIZE = 2485,
  SCI_GETZOOM = 2374, SCI_SETMARGINTYPEN = 2240, SCI_SETMARGINWIDTHN = 2242, SCI_GETMARGINWIDTHN = 2243,
  SCI_SETMARGINMASKN = 2244, SCI_SETMARGINSENSITIVEN = 2246, SCI_SETFOLDFLAGS = 2233,
  SCI_SETMOUSEDWELLTIME = 2264, SCI_MARKERDEFINE = 2040, SCI_MARKERSETFORE = 2041, SCI_MARKERSETBACK = 2042,
  SCI_GETCURLINE = 2027, SCI_REPLACESEL = 2170, SCI_CALLTIPACTIVE = 2202, SCI_CALLTIPCANCEL = 2201,
  SCI_LINELENGTH = 2350, SCI_SCROLLCARET = 2169, SCI_GETEOLMODE = 2030,
  STYLE_DEFAULT = 32, SCN_ZOOM = 2018,
};
// The timer's id within the view's window; SetTimer, KillTimer and the WM_TIMER test must use the
// same one.
constexpr UINT_PTR kAutosaveTimer = 100;

}  // namespace

// One plain Enter arrives as WM_KEYDOWN, WM_CHAR and WM_KEYUP. The key-down inserts through the
// view, and the other two are swallowed, so the press takes effect once. With Shift held, all
// three go on to the component.
LRESULT CSyntaxCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  bool shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Tab and Enter are withheld from the component unless Shift is held;
      // their characters reach the view.
      if ((w == VK_TAB || w == VK_RETURN) && !shift) {
        // Only the key-down inserts; a held key repeats WM_KEYDOWN and so inserts once per repeat.
        if (msg == WM_KEYDOWN && m_view) m_view->OnChar(w == VK_TAB ? L'\t' : L'\r');
        return 0;
      }
      break;
    case WM_CHAR:
      // The character message is made from the key-down even though that was withheld, so it has
      // to be stopped here too, or the component could act on the same key.
      if ((w == L'\t' || w == L'\r') && !shift) return 0;
      break;
    // The component doesn't see the right button's press, so it can't move the caret or selection
    // before the menu appears on release.
    case WM_RBUTTONDOWN:
      return 0;
    case WM_RBUTTONUP:
      if (m_view && m_view->m_language != zshell::kLangNone) {
        // The halves of lParam are signed: 0xFFFF means -1, and without the cast to short it would
        // become 65535 and put the menu far away.
        POINT p = {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
        ::ClientToScreen(m_hWnd, &p);
        if (CMainFrame* f = GetMainFrame())
          f->ShowPopupMenu(m_view->m_language == zshell::kLangZasm ? IDR_MENU_ASM_EDIT : IDR_MENU_ZML_EDIT, p.x, p.y,
                           f->m_hWnd);
      }
      return 0;
    default:
      break;
  }
  return Default(msg, w, l);
}

// Syntax() casts the control to CSyntaxCtrl without a check, so the control set here must stay of
// that type. The back pointer is set first, since the control's key and mouse handling goes
// through it.
CZLIDEView::CZLIDEView() {
  auto* ctrl = new CSyntaxCtrl;
  ctrl->m_view = this;
  SetCtrl(ctrl);
}

// The base class goes first, and a failure there leaves no pane or editing command registered. The
// panes have no action, only an update handler that reads the state afresh on each call.
bool CZLIDEView::Create(HWND parent) {
  if (!CScintillaView::Create(parent)) return false;
  auto status = [this](int id) {
    commands_.On(id, nullptr, [this, id](zfw::CmdUI& ui) {
      ui.Enable(true);
      auto& c = GetCtrl();
      if (id == ID_INDICATOR_LINE) {
        // The column is Scintilla's display column, not a character count: with a tab width of 8,
        // a caret just after a leading tab is in column 8. Line and column are both passed on
        // counted from zero.
        intptr_t pos = c.Call(SCI_GETCURRENTPOS);
        ui.SetText(zshell::LineColumnText(static_cast<int>(c.Call(SCI_LINEFROMPOSITION, pos)),
                                          static_cast<int>(c.Call(SCI_GETCOLUMN, pos))));
      } else if (id == ID_INDICATOR_OVR) {
        ui.SetText(c.Call(SCI_GETOVERTYPE) ? u"覆盖" : u"插入");
      } else {
        ui.SetText(GetDocument() ? zfw::U(GetDocument()->m_path) : u"");
      }
    });
  };
  status(ID_INDICATOR_LINE);
  status(ID_INDICATOR_OVR);
  status(ID_INDICATOR_PATH);
  AddEditingCommands(*this);
  return true;
}

void CZLIDEDoc::OnPathChanged() {
  auto* view = dynamic_cast<CZLIDEView*>(GetView());
  if (!view) return;
  zshell::Language language = zshell::LanguageFromPath(zfw::U(m_path));
  // A rename within the same language stops here, which spares the view a full restyling.
  if (language == view->m_language) return;
  view->m_language = language;
  view->ApplyEditorSettings();
}

// Settings are applied even when the language is none, because ApplyEditorSettings ends with steps
// that don't depend on it.
void CZLIDEView::OnInitialUpdate() {
  m_language = GetDocument() ? zshell::LanguageFromPath(zfw::U(GetDocument()->m_path)) : zshell::kLangNone;
  ApplyEditorSettings();
}

void CZLIDEView::OnActivateView(bool active) {
  // A call tip is a window of its own and could stay on screen after the view loses activation.
  // The handle is tested first because Call needs a live control.
  if (!active && GetCtrl().m_hWnd && GetCtrl().Call(SCI_CALLTIPACTIVE)) GetCtrl().Call(SCI_CALLTIPCANCEL);
}

void CZLIDEView::SetStyle(int style, COLORREF fore, COLORREF back, int size, const std::string& face) {
  auto& c = GetCtrl();
  c.Call(SCI_STYLESETFORE, static_cast<uintptr_t>(style), static_cast<intptr_t>(fore));
  c.Call(SCI_STYLESETBACK, static_cast<uintptr_t>(style), static_cast<intptr_t>(back));
  // A size below 1 means no usable size was worked out, and the style keeps the one it has.
  if (size >= 1) c.Call(SCI_STYLESETSIZE, static_cast<uintptr_t>(style), size);
  c.Call(SCI_STYLESETFONT, static_cast<uintptr_t>(style), reinterpret_cast<intptr_t>(face.c_str()));
}

void CZLIDEView::DefineMarker(int marker, int symbol, COLORREF fore, COLORREF back) {
  auto& c = GetCtrl();
  c.Call(SCI_MARKERDEFINE, static_cast<uintptr_t>(marker), symbol);
  c.Call(SCI_MARKERSETFORE, static_cast<uintptr_t>(marker), static_cast<intptr_t>(fore));
  c.Call(SCI_MARKERSETBACK, static_cast<uintptr_t>(marker), static_cast<intptr_t>(back));
}

// The width depends on line count, font size and zoom, so this must run again whenever one of them
// changes. Passing false sets the width to 0, which later calls read as "hidden".
void CZLIDEView::UpdateLineNumberMargin(bool on) {
  auto& c = GetCtrl();
  int width = 0;
  if (on)
    width = zshell::LineNumberMarginWidth(static_cast<int>(c.Call(SCI_GETLINECOUNT)),
                                          static_cast<int>(c.Call(SCI_STYLEGETSIZE, STYLE_DEFAULT)),
                                          static_cast<int>(c.Call(SCI_GETZOOM)));
  c.Call(SCI_SETMARGINWIDTHN, 0, width);
}

void CZLIDEView::ShowFoldMargin(bool on) {
  auto& c = GetCtrl();
  if (!on) {
    c.Call(SCI_SETMARGINWIDTHN, 2, 0);
    return;
  }
  c.Call(SCI_SETMARGINWIDTHN, 2, 16);
  c.Call(SCI_SETMARGINSENSITIVEN, 2, 1);
  c.Call(SCI_SETMARGINTYPEN, 2, 0);
  // The mask has bits 25 to 31 set, the same marker numbers that the table below defines, so this
  // margin draws those and leaves markers 3 and 4 out.
  c.Call(SCI_SETMARGINMASKN, 2, static_cast<intptr_t>(0xFE000000u));
  c.Call(SCI_SETFOLDFLAGS, 16);
  c.Call(SCI_SETPROPERTY, reinterpret_cast<uintptr_t>("fold"), reinterpret_cast<intptr_t>("1"));
  const int markers[7][2] = {{31, 14}, {30, 12}, {29, 9}, {28, 10}, {25, 13}, {26, 15}, {27, 11}};
  for (const auto& m : markers) DefineMarker(m[0], m[1], RGB(255, 255, 255), RGB(128, 128, 128));
}

// Safe to repeat after a language change. The language part is skipped without a frame or a
// language, while the dwell time and markers 3 and 4 are set in either case.
void CZLIDEView::ApplyEditorSettings() {
  CMainFrame* frame = GetMainFrame();
  auto& c = GetCtrl();
  if (frame && m_language != zshell::kLangNone) {
    const CSystemOptions& o = frame->m_options;
    bool zasm = m_language == zshell::kLangZasm;
    c.Call(SCI_SETLEXER, static_cast<uintptr_t>(zshell::LexerOfLanguage(m_language)));
    // Both languages share one array of word lists: zasm takes entries 0 to 7 and the other takes
    // 8 to 11, each sent to the lexer as sets counted from 0.
    int lists = zasm ? 8 : 4, first = zasm ? 0 : 8;
    for (int n = 0; n < lists; ++n) {
      std::string words = port::ToUtf8(frame->m_syntaxWords.lists[first + n]);
      c.Call(SCI_SETKEYWORDS, static_cast<uintptr_t>(n), reinterpret_cast<intptr_t>(words.c_str()));
    }
    const LogFont& font = zasm ? o.zasmFont : o.zmlFont;
    HDC dc = ::GetDC(m_hWnd);
    int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(m_hWnd, dc);
    // A negative lfHeight is a character height in pixels: -16 at 96 dpi gives 1152 / 96 = 12
    // points. A positive height gives a negative result, and an unknown dpi gives 0; SetStyle
    // ignores both.
    int points = dpi ? font.lfHeight * -72 / dpi : 0;
    const ColorRef* colors = zasm ? o.zasmColors : o.zmlColors;
    COLORREF back = colors[0];
    // This resets every style to the default one, so it must come before the loop that sets the
    // single styles, or their colours and fonts would be lost.
    c.Call(SCI_STYLECLEARALL);
    if (zasm) c.Call(SCI_STYLESETBACK, STYLE_DEFAULT, static_cast<intptr_t>(back));
    std::u16string faceWide(font.lfFaceName);
    std::string face = port::ToSystemCodePage(faceWide.empty() ? u"宋体" : faceWide);
    for (const zshell::StyleColor& sc : zshell::StyleColors(m_language))
      SetStyle(sc.style, colors[sc.colorIndex], back, points, face);
    UpdateLineNumberMargin(zasm ? o.zasmShowLineNumbers : o.zmlShowLineNumbers);
    c.Call(SCI_SETMARGINWIDTHN, 1, (zasm ? o.zasmShowBookmarks : o.zmlShowBookmarks) ? 16 : 0);
    ShowFoldMargin(zasm ? o.zasmShowFolding : o.zmlShowFolding);
  }
  c.Call(SCI_SETMOUSEDWELLTIME, 500);
  c.Call(2040, 3, 0);  // marker 3: circle
  c.Call(SCI_MARKERSETBACK, 3, RGB(255, 0, 0));
  c.Call(2040, 4, 2);  // marker 4: arrow
  c.Call(SCI_MARKERSETBACK, 4, RGB(255, 255, 0));
}

void CZLIDEView::GoToLineColumn(int line, int column) {
  auto& c = GetCtrl();
  // Both arguments count from zero, and a column beyond the line's end gives the position of that
  // end.
  intptr_t pos = c.Call(SCI_FINDCOLUMN, static_cast<uintptr_t>(line), column);
  c.Call(SCI_GOTOPOS, static_cast<uintptr_t>(pos));
}

int CZLIDEView::GetLineCount() { return static_cast<int>(GetCtrl().Call(SCI_GETLINECOUNT)); }

void CZLIDEView::OnChar(wchar_t ch) {
  auto& c = GetCtrl();
  if (ch == L'\t') {
    OnViewTab(*this);
    return;
  }
  if (ch == L'\r') {
    intptr_t len = c.Call(SCI_GETCURLINE, 0, 0);
    // One byte more than the reported length leaves room for the terminator; cutting at the first
    // NUL afterwards works whether or not that length already counted it.
    std::string line(static_cast<size_t>(len) + 1, '\0');
    c.Call(SCI_GETCURLINE, static_cast<uintptr_t>(len + 1), reinterpret_cast<intptr_t>(line.data()));
    line.resize(std::strlen(line.c_str()));
    // The line end the document uses (taken from the file when it was
    // read), so that Enter never mixes a lone line feed into CR LF text.
    intptr_t eolMode = c.Call(SCI_GETEOLMODE);
    std::u16string eol = eolMode == 0 ? u"\r\n" : eolMode == 1 ? u"\r" : u"\n";
    std::string text = port::ToUtf8(zshell::EnterText(port::FromUtf8(line), eol));
    // The text replaces the selection, so Enter over selected text removes it.
    c.Call(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(text.c_str()));
    c.Call(SCI_SCROLLCARET);
  }
}

// A message claimed by either handler above the switch never reaches the timer and destroy cases.
LRESULT CZLIDEView::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT handled = 0;
  if (OnViewMessage(*this, msg, w, l, handled)) return handled;
  LRESULT debugResult = 0;
  if (HandleCodeViewDebugMessage(this, msg, w, l, &debugResult)) return debugResult;
  switch (msg) {
    case WM_TIMER:
      if (w == kAutosaveTimer) {
        ::KillTimer(m_hWnd, kAutosaveTimer);
        // Clearing the id before saving makes the timer one-shot and lets the next change start a
        // new one.
        m_autosaveTimer = 0;
        if (GetDocument() && !GetDocument()->m_path.empty()) GetDocument()->DoFileSave(GetMainFrame()->m_hWnd);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (m_autosaveTimer) ::KillTimer(m_hWnd, kAutosaveTimer);
      m_autosaveTimer = 0;
      break;
    default:
      break;
  }
  return CScintillaView::WindowProc(msg, w, l);
}

void CZLIDEView::OnNotify(void* notification) {
  auto* hdr = static_cast<NMHDR*>(notification);
  OnViewNotify(*this, notification);
  // The current width tells whether the margin is shown, so a hidden margin stays hidden after
  // zooming.
  if (hdr->code == SCN_ZOOM) UpdateLineNumberMargin(GetCtrl().Call(SCI_GETMARGINWIDTHN, 0) > 0);
}

void CZLIDEView::OnTextChange() {
  UpdateLineNumberMargin(GetCtrl().Call(SCI_GETMARGINWIDTHN, 0) > 0);
  CMainFrame* frame = GetMainFrame();
  // A running timer isn't restarted, so the delay counts from the first change: edits at 0 and 9
  // seconds are both saved at 10.
  if (!frame || m_language == zshell::kLangNone || m_autosaveTimer) return;
  bool autosave = m_language == zshell::kLangZasm ? frame->m_options.zasmAutoSave : frame->m_options.zmlAutoSave;
  if (autosave && GetDocument() && !GetDocument()->m_path.empty())
    m_autosaveTimer = ::SetTimer(m_hWnd, kAutosaveTimer, 10000, nullptr);
}
