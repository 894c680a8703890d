/*
 * Gives a code view its editing commands, its call tips and the popup list for quick input,
 * templates and word completion. Each view that needs a list gets one PopupList record, found by
 * the view's address and dropped at its WM_DESTROY; opening a list fills the record, creates a
 * list window inside the editing control and moves the focus there. ListProc then handles the
 * keys: a chosen row goes through Pick into the selection, while a character typed over a word
 * list is sent back to the view and may open the next list. The editing control's notifications
 * enter through OnViewNotify, and the messages between list and view through OnViewMessage.
 */
#include "ide/workspace/shell/win32/editcommands.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ide/workspace/commands/completion.h"
#include "ide/workspace/commands/edittext.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "port/fs.h"
#include "port/port.h"

#include <commctrl.h>
#include <commdlg.h>

namespace {

// Scintilla's own message and notification numbers, limited to those used here.
enum : unsigned {
  SCI_GETCURRENTPOS = 2008, SCI_GETCURLINE = 2027, SCI_MARKERADD = 2043, SCI_MARKERDELETE = 2044,
  SCI_MARKERGET = 2046, SCI_GETSELECTIONSTART = 2143, SCI_GETSELECTIONEND = 2145, SCI_SETSEL = 2160,
  SCI_GETSELTEXT = 2161, SCI_GETTEXTRANGE = 2162, SCI_POINTXFROMPOSITION = 2164, SCI_POINTYFROMPOSITION = 2165,
  SCI_LINEFROMPOSITION = 2166, SCI_REPLACESEL = 2170, SCI_CALLTIPSHOW = 2200, SCI_CALLTIPCANCEL = 2201,
  SCI_CALLTIPACTIVE = 2202, SCI_GETLENGTH = 2006, SCI_DELETEBACK = 2326,
  SCN_CHARADDED = 2001, SCN_DWELLSTART = 2016, SCN_DWELLEND = 2017,
};

// The head of the component's notification record.
struct SciNotification {
  // OnViewNotify casts the control's record to this type, so the fields must keep Scintilla's
  // order and sizes. The real record goes on after the last one.
  NMHDR nmhdr;
  intptr_t position;
  int ch;
  int modifiers;
  int modificationType;
};

constexpr int SC_MOD_DELETETEXT = 0x2, SC_PERFORMED_USER = 0x10;
// The same number as SCI_GETCURRENTPOS. They do not clash, since one is sent to the control and
// the other arrives as a notification code.
constexpr unsigned SCN_MODIFIED = 2008;
// Posted to the view: the check after Backspace runs once the deletion is done.
constexpr UINT WM_RECHECK_COMPLETION = WM_USER + 103;
// Posted to the view: the list lost the focus to the editing control (a click there).
constexpr UINT WM_CLOSE_POPUP = WM_USER + 104;

// long has 32 bits on Windows, which is the layout SCI_GETTEXTRANGE reads.
struct SciCharRange {
  long cpMin, cpMax;
};
struct SciTextRange {
  SciCharRange chrg;
  char* lpstrText;
};

// Any language other than the two gives kNoLanguage, for which no list and no call tip is opened.
zedit::Language LangOf(const CZLIDEView& v) {
  return v.m_language == zshell::kLangZasm ? zedit::kZasm : v.m_language == zshell::kLangZml ? zedit::kZml
                                                                                            : zedit::kNoLanguage;
}

std::string Utf8(const std::u16string& s) { return port::ToUtf8(s); }

// Without a selection this inserts at the caret; with one, the selected text is replaced. The
// caret ends up behind the new text, so repeated calls append.
void ReplaceSel(CZLIDEView& v, const std::u16string& text) {
  std::string u = Utf8(text);
  v.GetCtrl().Call(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(u.c_str()));
}

std::string CurrentLine(CZLIDEView& v, int* caret) {
  char buf[256] = {};  // the first 255 bytes of the line
  // The call fills the buffer and returns the caret's place as a byte offset from the start of the
  // line.
  intptr_t at = v.GetCtrl().Call(SCI_GETCURLINE, sizeof buf, reinterpret_cast<intptr_t>(buf));
  if (caret) *caret = static_cast<int>(at);
  return std::string(buf);
}

// Positions are bytes of the UTF-8 text, not characters. The buffer has one byte more than the
// range because the control writes a closing NUL, which is cut off again.
std::string TextRange(CZLIDEView& v, size_t from, size_t to) {
  if (to <= from) return {};
  std::string buf(to - from + 1, '\0');
  SciTextRange tr = {{static_cast<long>(from), static_cast<long>(to)}, buf.data()};
  v.GetCtrl().Call(SCI_GETTEXTRANGE, 0, reinterpret_cast<intptr_t>(&tr));
  buf.resize(to - from);
  return buf;
}

// The popup list of one view.
struct PopupList {
  // Null while no list is shown; the rest of the record stays for the next one.
  HWND wnd = nullptr;
  CZLIDEView* view = nullptr;
  int mode = 0;  // 1 quick input, 2 templates, 3 words
  zedit::Language language = zedit::kNoLanguage;
  // Index into the ZASM quick-input groups; each opening starts again at the first group.
  size_t group = 0;
  // For quick input, texts, comments and accelerators run in parallel, one index for one row. The
  // other two modes leave comments and accelerators empty.
  std::vector<std::u16string> texts, comments;
  std::vector<char16_t> accelerators;
  WNDPROC oldProc = nullptr;
  WPARAM serial = 0;  // counts the lists opened, so a late close finds only its own
};

std::map<CZLIDEView*, std::unique_ptr<PopupList>>& Popups() {
  static std::map<CZLIDEView*, std::unique_ptr<PopupList>> all;
  return all;
}

// Creates the record on first use. Code that only asks whether a list is open uses find on the map
// instead, so it leaves no record behind.
PopupList& PopupOf(CZLIDEView& v) {
  auto& p = Popups()[&v];
  if (!p) {
    p = std::make_unique<PopupList>();
    p->view = &v;
  }
  return *p;
}

// The quick-input list's last size and column widths (zero until a close).
struct {
  // Shared by all views: the size a list had when it closed in one view is used for the next one
  // in any view. A width above zero marks the values as set.
  int width = 0, height = 0, column0 = 0, column1 = 0;
} g_quickListSize;

void Fill(PopupList& p) {
  HWND list = p.wnd;
  ListView_DeleteAllItems(list);
  for (size_t i = 0; i < p.texts.size(); ++i) {
    std::wstring t = zfw::W(p.texts[i]);
    LVITEMW item = {LVIF_TEXT | LVIF_PARAM};
    item.iItem = static_cast<int>(i);
    item.pszText = t.data();
    item.lParam = i < p.accelerators.size() ? p.accelerators[i] : 0;
    ListView_InsertItem(list, &item);
    // Only the quick-input list has a second column.
    if (p.mode == 1 && i < p.comments.size()) {
      std::wstring c = zfw::W(p.comments[i]);
      ListView_SetItemText(list, static_cast<int>(i), 1, c.data());
    }
  }
  // The first row is both selected and made the selection mark, because Return picks the mark and
  // not the selected row.
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetSelectionMark(list, 0);
}

void LoadEntries(PopupList& p) {
  CMainFrame* f = GetMainFrame();
  p.texts.clear();
  p.comments.clear();
  p.accelerators.clear();
  // Template names have no accelerators, so letter keys find no match in OnListChar.
  if (p.mode == 2) {
    p.texts = p.language == zedit::kZasm ? f->m_quickInput.zasmTemplateNames : f->m_quickInput.zmlTemplateNames;
    return;
  }
  std::vector<std::u16string> entries;
  if (p.language == zedit::kZasm) {
    // A group that does not exist, or that holds nothing but its name, gives an empty list.
    const auto& groups = f->m_quickInput.zasmGroups;
    if (p.group < groups.size() && groups[p.group].size() > 1)
      entries.assign(groups[p.group].begin() + 1, groups[p.group].end());  // entry 0 names the group
  } else {
    entries = f->m_quickInput.zmlEntries;
  }
  for (const auto& e : entries) {
    std::u16string text, comment;
    char16_t accel = 0;
    ParseQuickInputEntry(e, text, comment, accel);
    // The three are pushed together, even when a comment or key is empty, so that the indexes stay
    // in step.
    p.texts.push_back(text);
    p.comments.push_back(comment);
    p.accelerators.push_back(accel);
  }
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

void DestroyPopup(PopupList& p) {
  if (p.wnd && ::IsWindow(p.wnd)) ::DestroyWindow(p.wnd);
  p.wnd = nullptr;
}

bool CreatePopup(PopupList& p) {
  // A view has one list at a time, so the old window goes before its handle is overwritten.
  DestroyPopup(p);
  // Raised after the old window is gone: a close request that window posted while losing the focus
  // carries the old number and so misses the new list. A request with 4 does nothing to list 5.
  ++p.serial;
  HWND parent = p.view->GetCtrl().m_hWnd;
  // No WS_VISIBLE here, as the window is still 10 by 10; PlacePopupList shows it once its size is
  // known.
  DWORD style = WS_CHILD | WS_BORDER | WS_THICKFRAME | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  if (p.mode == 3) style |= LVS_NOCOLUMNHEADER;
  p.wnd = ::CreateWindowExW(0, WC_LISTVIEWW, L"", style, 0, 0, 10, 10, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(65537)), ::GetModuleHandleW(nullptr), nullptr);
  if (!p.wnd) return false;
  ListView_SetExtendedListViewStyle(p.wnd, LVS_EX_LABELTIP | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT |
                                               LVS_EX_HEADERDRAGDROP);
  ::SetPropW(p.wnd, L"ZlidePopup", &p);
  // The property must be set before this line, because ListProc finds the record through it and
  // without it would pass messages to DefWindowProcW instead of the list's own procedure.
  p.oldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(p.wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc)));
  // These widths are provisional; PlacePopupList sets the final ones from the computed or
  // remembered size.
  auto column = [&](int i, const wchar_t* text, int width) {
    LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH};
    c.pszText = const_cast<wchar_t*>(text);
    c.cx = width;
    ListView_InsertColumn(p.wnd, i, &c);
  };
  if (p.mode == 1) {
    column(0, L"快捷输入项", 100);
    column(1, L"注释", 150);
  } else if (p.mode == 2) {
    column(0, L"模板文件", 300);
  } else {
    column(0, L"项目", 10);
  }
  Fill(p);
  return true;
}

void PlacePopupList(PopupList& p) {
  CZLIDEView& v = *p.view;
  RECT item = {};
  ListView_GetItemRect(p.wnd, 0, &item, LVIR_BOUNDS);
  // The row height is measured from the first row, so it follows the font; 16 stands in when the
  // list gives none.
  int h = item.bottom - item.top;
  if (h <= 0) h = 16;
  zedit::PopupSize size;
  if (p.mode == 3) {
    size = zedit::WordListSize(h, p.texts);
  } else if (p.mode == 2) {
    size = zedit::TemplateListSize();
  } else if (g_quickListSize.width > 0) {
    size = {g_quickListSize.width, g_quickListSize.height, g_quickListSize.column0, g_quickListSize.column1};
  } else {
    size = zedit::QuickInputSize(h, p.texts, p.comments);
  }
  ListView_SetColumnWidth(p.wnd, 0, size.column0);
  if (p.mode == 1) ListView_SetColumnWidth(p.wnd, 1, size.column1);
  intptr_t pos = v.GetCtrl().Call(SCI_GETCURRENTPOS);
  int x = static_cast<int>(v.GetCtrl().Call(SCI_POINTXFROMPOSITION, 0, pos));
  int y = static_cast<int>(v.GetCtrl().Call(SCI_POINTYFROMPOSITION, 0, pos));
  RECT client;
  ::GetClientRect(v.m_hWnd, &client);
  // The corner is chosen from the caret's point, the list's size and the view's client area. The
  // focus moves to the list afterwards, so the next keys reach ListProc.
  zedit::Point at = zedit::PlacePopup(x, y, size.width, size.height, client.right, client.bottom);
  ::SetWindowPos(p.wnd, HWND_TOP, at.x, at.y, size.width, size.height, SWP_SHOWWINDOW);
  ::SetFocus(p.wnd);
}

bool OpenEntryList(CZLIDEView& v, int flag) {
  PopupList& p = PopupOf(v);
  p.language = LangOf(v);
  // Flag 0 opens quick input, any other value the templates.
  p.mode = flag == 0 ? 1 : 2;
  p.group = 0;
  if (p.language == zedit::kNoLanguage) return false;
  LoadEntries(p);
  // With nothing to offer, a list still open from before is closed as well, since the record no
  // longer holds its rows.
  if (p.texts.empty()) {
    DestroyPopup(p);
    return false;
  }
  if (!CreatePopup(p)) return false;
  PlacePopupList(p);
  return true;
}

// The words come from one completion text, split into rows. The caller has already selected the
// typed word that a pick will replace.
bool OpenWordList(CZLIDEView& v, const std::u16string& completion) {
  PopupList& p = PopupOf(v);
  p.language = LangOf(v);
  p.mode = 3;
  p.texts = zedit::SplitWordList(completion);
  p.comments.clear();
  p.accelerators.clear();
  if (p.texts.empty() || !CreatePopup(p)) return false;
  PlacePopupList(p);
  return true;
}

void CheckWordCompletion(CZLIDEView& v) {
  CMainFrame* f = GetMainFrame();
  zedit::Language lang = LangOf(v);
  if (!f || lang == zedit::kNoLanguage) return;
  // Tables 1 and 3 hold the completion words of ZASM and ZML; the call tips use 2 and 4.
  const CWordTipTable* table = f->m_wordTips.Table(lang == zedit::kZasm ? 1 : 3);
  if (!table || table->entries.empty()) return;
  auto& c = v.GetCtrl();
  size_t s = static_cast<size_t>(c.Call(SCI_GETSELECTIONSTART));
  size_t e = static_cast<size_t>(c.Call(SCI_GETSELECTIONEND));
  if (s != e) return;
  size_t longest = 0;
  for (const auto& entry : table->entries) longest = std::max(longest, entry.wordUtf8.size());
  // Reads one byte more than the longest word, so the search can see what stands before it. With a
  // longest word of 8 bytes and the caret at 20, from is 11; with the caret at 5 it is 0, as the
  // unsigned subtraction would wrap.
  size_t from = s > longest + 1 ? s - longest - 1 : 0;
  int i = zedit::FindTypedCompletion(table->entries, TextRange(v, from, s), s, e);
  if (i < 0) return;
  size_t n = table->entries[static_cast<size_t>(i)].wordUtf8.size();
  // The typed word becomes the selection, so that the pick replaces it instead of being added
  // behind it.
  c.Call(SCI_SETSEL, s - n, static_cast<intptr_t>(e));
  OpenWordList(v, table->entries[static_cast<size_t>(i)].text);
}

void Pick(PopupList& p, int index) {
  CZLIDEView& v = *p.view;
  // Also catches the -1 that the list gives when it has no selection mark.
  if (index < 0 || index >= static_cast<int>(p.texts.size())) return;
  std::u16string text;
  if (p.mode == 2) {
    CQuickInputConfig& config = GetMainFrame()->m_quickInput;
    int r = p.language == zedit::kZasm ? config.PickZasmTemplate(index, text) : config.PickZmlTemplate(index, text);
    // Row 0 of the templates is no file but the command to scan again, so the list stays open with
    // its new names.
    if (index == 0 || r < 0) {
      if (index == 0) {  // rescanned: the list shows the new names
        LoadEntries(p);
        Fill(p);
        ::SetFocus(p.wnd);
        return;
      }
      text.clear();  // an unreadable template inserts nothing
    }
  } else {
    text = p.texts[static_cast<size_t>(index)];
  }
  // The indentation is taken from the caret's line before the insertion changes it.
  std::string line = CurrentLine(v, nullptr);
  text = zedit::IndentLikeLine(text, port::FromUtf8(line));
  ReplaceSel(v, text);
  ClosePopupList(v);
  ::SetFocus(v.FocusWindow());
}

void OnListChar(PopupList& p, wchar_t ch) {
  HWND view = p.view->m_hWnd;
  // Escape: the view is told first, while the record still says which kind of list it is, because
  // for a word list it must also undo the selection of the typed word.
  if (ch == 27) {
    ::SendMessageW(view, WM_AUTOCOMPLETE_CLOSE, 0, 0);
    ClosePopupList(*p.view);
    return;
  }
  // A word list does not interpret characters. The close message drops the selection so that the
  // word survives, the list goes, and the character is then typed into the text, where it may
  // bring up a list for the longer word.
  if (p.mode == 3) {
    CZLIDEView* v = p.view;
    ::SendMessageW(view, WM_AUTOCOMPLETE_CLOSE, 0, 0);
    ClosePopupList(*v);
    ::SendMessageW(view, WM_AUTOCOMPLETE_KEY, ch, 1);
    return;
  }
  // Tab on an open list closes it and inserts a real tab, so pressing Tab twice in the text gives
  // a tab character.
  if (ch == L'\t') {
    OnViewTab(*p.view);
    return;
  }
  // Backspace shows the previous group and space the next, both wrapping round. With 5 groups,
  // Backspace on group 0 gives (0 + 5 - 1) % 5 = 4, and space on group 4 gives 0; adding groups
  // first keeps the unsigned value from going below zero.
  if (p.mode == 1 && p.language == zedit::kZasm && (ch == 8 || ch == L' ')) {
    size_t groups = GetMainFrame()->m_quickInput.zasmGroups.size();
    if (groups) p.group = ch == 8 ? (p.group + groups - 1) % groups : (p.group + 1) % groups;
    LoadEntries(p);
    Fill(p);
    return;
  }
  // An accelerator only moves the selection to the first row that has it; Return then inserts the
  // row. Zero means that the row has no key.
  for (size_t i = 0; i < p.accelerators.size(); ++i)
    if (p.accelerators[i] && p.accelerators[i] == ch) {
      int n = static_cast<int>(i);
      // Index -1 means all rows, so the old selection is cleared before the new one is set.
      ListView_SetItemState(p.wnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      ListView_SetItemState(p.wnd, n, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ListView_SetSelectionMark(p.wnd, n);
      ListView_EnsureVisible(p.wnd, n, FALSE);
      return;
    }
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto* p = static_cast<PopupList*>(::GetPropW(hwnd, L"ZlidePopup"));
  WNDPROC old = p ? p->oldProc : nullptr;
  if (!p) return ::DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    case WM_GETDLGCODE:
      // Without this, a dialog's keyboard handling could take Tab, Return and Escape before the
      // list sees them.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (w == VK_RETURN) {
        Pick(*p, ListView_GetSelectionMark(hwnd));
        return 0;
      }
      break;
    case WM_CHAR:
      // The pick was made at the key-down. If the list is still open, as after a new scan of the
      // templates, the character that follows must not reach it.
      if (w == L'\r') return 0;
      OnListChar(*p, static_cast<wchar_t>(w));
      // The character may have closed the list, and then neither the record's mode nor the old
      // procedure may be used for this window.
      if (!::IsWindow(hwnd)) return 0;
      if (w == 27 || w == L'\t' || p->mode == 3) return 0;
      break;
    case WM_LBUTTONDBLCLK: {
      LVHITTESTINFO hit = {};
      // The casts to short keep the sign of the coordinates.
      hit.pt = {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      int i = ListView_HitTest(hwnd, &hit);
      if (i >= 0) Pick(*p, i);
      return 0;
    }
    // The close is posted, not sent, so that the window is not destroyed in the middle of its own
    // focus change. w is the window that gets the focus.
    case WM_KILLFOCUS:
      // A click in the editing control closes the list.
      if (reinterpret_cast<HWND>(w) == p->view->GetCtrl().m_hWnd) ::PostMessageW(p->view->m_hWnd, WM_CLOSE_POPUP, p->serial, 0);
      break;
    case WM_NCDESTROY:
      ::RemovePropW(hwnd, L"ZlidePopup");
      // The handle is cleared only if the record still means this window.
      if (p->wnd == hwnd) p->wnd = nullptr;
      break;
    default:
      break;
  }
  return ::CallWindowProcW(old, hwnd, msg, w, l);
}

void Transform(CZLIDEView& v, std::u16string (*fn)(std::u16string_view)) {
  auto& c = v.GetCtrl();
  // With no buffer the call returns the length only. Whether or not that counts the closing NUL,
  // the extra byte and the cut at the first NUL give the right text.
  intptr_t n = c.Call(SCI_GETSELTEXT, 0, 0);
  std::string sel(static_cast<size_t>(n) + 1, '\0');
  c.Call(SCI_GETSELTEXT, 0, reinterpret_cast<intptr_t>(sel.data()));
  sel.resize(std::strlen(sel.c_str()));
  // Replacing the text loses the selection, so its start is kept and the result is selected again,
  // ready for the same command once more. From start 10, a result of 24 bytes is selected from 10
  // to 34.
  intptr_t start = c.Call(SCI_GETSELECTIONSTART);
  ReplaceSel(v, fn(port::FromUtf8(sel)));
  c.Call(SCI_SETSEL, static_cast<uintptr_t>(start), c.Call(SCI_GETCURRENTPOS));
}

void InsertText(CZLIDEView& v, int id) {
  const char16_t* text = zedit::InsertTextOf(id, LangOf(v));
  // A command without text in the view's language does nothing.
  if (!text) return;
  std::u16string t = text;
  // The other lines of a statement skeleton must line up with the place of insertion, so the
  // caret's offset and the current line go in.
  if (zedit::IsStatementCommand(id)) {
    int caret = 0;
    std::string line = CurrentLine(v, &caret);
    t = zedit::IndentSkeleton(t, caret, line);
  }
  ReplaceSel(v, t);
}

void PickReferences(CZLIDEView& v, int id) {
  const zedit::ReferencePick* pick = zedit::FindReferencePick(id);
  // Each command belongs to one language and is ignored in a view of another.
  if (!pick || pick->language != LangOf(v)) return;
  CMainFrame* f = GetMainFrame();
  std::u16string docPath = v.GetDocument() ? zfw::U(v.GetDocument()->m_path) : std::u16string();
  std::u16string program = pick->language == zedit::kZasm ? f->m_options.zasmPath : f->m_options.zmlPath;
  std::u16string toolFolder;
  if (!program.empty()) {
    std::u16string resolved = ResolveConfigPath(zfw::U(f->GetProgramDirectory()), program);
    toolFolder = GetDirectoryPart(resolved);
    if (!toolFolder.empty() && toolFolder.back() == u'\\') toolFolder.pop_back();
  }
  std::u16string systemFolder =
      toolFolder.empty() ? std::u16string() : toolFolder + (pick->library ? u"\\lib\\" : u"\\include\\");
  std::u16string first = pick->system ? systemFolder : GetDirectoryPart(docPath);
  std::wstring filter = zfw::W(zedit::ReferenceFilter(*pick));
  // The dialog wants the filter's parts separated by NUL characters, not by bars.
  for (wchar_t& ch : filter)
    if (ch == L'|') ch = L'\0';
  std::wstring title = zfw::W(zedit::ReferenceTitle(*pick));
  std::wstring initial = zfw::W(first);
  // Several files may be chosen, and all their names share this one buffer.
  std::vector<wchar_t> buf(32768, L'\0');
  OPENFILENAMEW ofn = {sizeof ofn};
  ofn.hwndOwner = f->m_hWnd;
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = static_cast<DWORD>(buf.size());
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  port::KeepCurrentFolder keep;  // the Open dialog ignores OFN_NOCHANGEDIR
  if (!::GetOpenFileNameW(&ofn)) return;
  std::vector<std::wstring> files;
  // For one file the buffer holds its full path and then an empty string. For several it holds the
  // folder, then each bare name, then an empty string: "D:\s", "a.inc", "b.inc" gives D:\s\a.inc
  // and D:\s\b.inc.
  std::wstring folder = buf.data();
  const wchar_t* next = buf.data() + folder.size() + 1;
  if (!*next) files.push_back(folder);
  for (; *next; next += std::wcslen(next) + 1) files.push_back(folder + L"\\" + next);
  for (const auto& file : files) {
    std::u16string path = zfw::U(file);
    // System references are written relative to the system folder, others relative to the
    // document. Without a base folder or a document path, the path stays as the dialog gave it.
    if (pick->system) {
      if (!systemFolder.empty()) MakeRelativePath(systemFolder, path);
    } else if (!docPath.empty()) {
      MakeRelativePath(docPath, path);
    }
    ReplaceSel(v, zedit::ReferenceLine(*pick, path));
  }
}

void ToggleBreakpoint(CZLIDEView& v) {
  auto& c = v.GetCtrl();
  // SCI_MARKERGET returns one bit for each marker on the line; the breakpoint is marker 3, so its
  // bit is 8. Other markers on the line are left alone.
  intptr_t line = c.Call(SCI_LINEFROMPOSITION, static_cast<uintptr_t>(c.Call(SCI_GETCURRENTPOS)));
  // Without a debug session the marker follows at once.
  if (c.Call(SCI_MARKERGET, static_cast<uintptr_t>(line)) & (1 << 3))
    c.Call(SCI_MARKERDELETE, static_cast<uintptr_t>(line), 3);
  else
    c.Call(SCI_MARKERADD, static_cast<uintptr_t>(line), 3);
}

}  // namespace

void AddEditingCommands(CZLIDEView& v) {
  auto& c = v.Commands();
  // The handlers keep this pointer, so they may run only while the view exists.
  CZLIDEView* view = &v;
  auto insert = [view](int id) { InsertText(*view, id); };
  c.OnRange(32812, 32893, insert);
  c.On(33106, [view] { InsertText(*view, 33106); });
  c.OnRange(32986, 33058, insert);
  c.On(33059, [view] { InsertText(*view, 33059); });
  c.On(33064, [view] { InsertText(*view, 33064); });
  c.OnRange(33065, 33078, insert);
  c.OnRange(33116, 33120, insert);
  c.OnRange(33060, 33063, [view](int id) { PickReferences(*view, id); });
  c.OnRange(33112, 33115, [view](int id) { PickReferences(*view, id); });
  c.On(33131, [view] { Transform(*view, zedit::IncreaseIndent); });
  c.On(33132, [view] { Transform(*view, zedit::DecreaseIndent); });
  c.On(33133, [view] { Transform(*view, zedit::CommentLines); });
  c.On(33134, [view] { Transform(*view, zedit::UncommentLines); });
  c.OnRange(33110, 33111,
            [view](int id) {
              // The language is changed first, because the editor settings are then applied for
              // the new one.
              view->m_language = zedit::SchemeOf(id) == zedit::kZasm ? zshell::kLangZasm : zshell::kLangZml;
              view->ApplyEditorSettings();
            },
            [view](int id, zfw::CmdUI& ui) {
              ui.SetCheck(LangOf(*view) == zedit::SchemeOf(id) ? 1 : 0);
            });
  c.On(33088, [view] { ToggleBreakpoint(*view); });
  // These two open the quick-input and the template list, through the flag of OpenEntryList.
  c.On(33140, [view] { OpenEntryList(*view, 0); });
  c.On(33141, [view] { OpenEntryList(*view, 1); });
}

void ClosePopupList(CZLIDEView& v) {
  auto it = Popups().find(&v);
  if (it == Popups().end() || !it->second->wnd) return;
  PopupList& p = *it->second;
  // The size and column widths must be read before the window is destroyed. Only quick input
  // remembers them.
  if (p.mode == 1 && ::IsWindow(p.wnd)) {
    RECT r;
    ::GetWindowRect(p.wnd, &r);
    g_quickListSize = {r.right - r.left, r.bottom - r.top, ListView_GetColumnWidth(p.wnd, 0),
                       ListView_GetColumnWidth(p.wnd, 1)};
  }
  DestroyPopup(p);
}

// Tab has two meanings: it opens the quick-input list, or, with any list open, closes it and
// inserts a tab.
void OnViewTab(CZLIDEView& v) {
  auto it = Popups().find(&v);
  if (it != Popups().end() && it->second->wnd) {
    ClosePopupList(v);
    ReplaceSel(v, u"\t");
    ::SetFocus(v.FocusWindow());
    return;
  }
  OpenEntryList(v, 0);
}

void OnViewNotify(CZLIDEView& v, void* notification) {
  auto* n = static_cast<SciNotification*>(notification);
  auto& c = v.GetCtrl();
  switch (n->nmhdr.code) {
    case SCN_CHARADDED:
      CheckWordCompletion(v);
      break;
    case SCN_MODIFIED:
      // Only a deletion by the user while Backspace is held counts, not an undo or one made with
      // another key. The negative state means that the key is down.
      if ((n->modificationType & SC_MOD_DELETETEXT) && (n->modificationType & SC_PERFORMED_USER) &&
          ::GetKeyState(VK_BACK) < 0)
        ::PostMessageW(v.m_hWnd, WM_RECHECK_COMPLETION, 0, 0);
      break;
    case SCN_DWELLSTART: {
      CMainFrame* f = GetMainFrame();
      zedit::Language lang = LangOf(v);
      // No tip while the focus is elsewhere, for instance in the popup list, or when the mouse is
      // not over text.
      if (!f || lang == zedit::kNoLanguage || ::GetFocus() != c.m_hWnd || n->position < 0) break;
      const CWordTipTable* table = f->m_wordTips.Table(lang == zedit::kZasm ? 2 : 4);
      if (!table) break;
      size_t length = static_cast<size_t>(c.Call(SCI_GETLENGTH));
      // The search reads the text around the position through the lambda, so it needs to know
      // nothing of the control.
      int i = zedit::FindCallTip(table->entries, static_cast<size_t>(n->position), length,
                                 [&v](size_t a, size_t b) { return TextRange(v, a, b); });
      if (i >= 0) {
        std::string tip = Utf8(table->entries[static_cast<size_t>(i)].text);
        c.Call(SCI_CALLTIPSHOW, static_cast<uintptr_t>(n->position), reinterpret_cast<intptr_t>(tip.c_str()));
      }
      break;
    }
    case SCN_DWELLEND:
      if (c.Call(SCI_CALLTIPACTIVE)) c.Call(SCI_CALLTIPCANCEL);
      break;
    default:
      break;
  }
}

bool OnViewMessage(CZLIDEView& v, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  auto& c = v.GetCtrl();
  switch (msg) {
    case WM_AUTOCOMPLETE_PICK: {
      auto it = Popups().find(&v);
      if (it != Popups().end()) Pick(*it->second, static_cast<int>(l));
      result = 0;
      return true;
    }
    case WM_AUTOCOMPLETE_CLOSE: {
      auto it = Popups().find(&v);
      // A word list was opened with the typed word selected. Setting both ends to the caret keeps
      // the word when the next character is inserted.
      if (it != Popups().end() && it->second->mode == 3) {
        intptr_t pos = c.Call(SCI_GETCURRENTPOS);
        c.Call(SCI_SETSEL, static_cast<uintptr_t>(pos), pos);
      }
      ::SetFocus(v.FocusWindow());
      result = 0;
      return true;
    }
    case WM_AUTOCOMPLETE_KEY: {
      // Backspace must remove one character, so a selection left from the list is dropped first;
      // otherwise the whole word would go.
      if (w == 8) {
        intptr_t pos = c.Call(SCI_GETCURRENTPOS);
        c.Call(SCI_SETSEL, static_cast<uintptr_t>(pos), pos);
        c.Call(SCI_DELETEBACK);
      } else {
        wchar_t ch[2] = {static_cast<wchar_t>(w), 0};
        ReplaceSel(v, zfw::U(ch));
      }
      // The changed word is looked up again at once, so the list seems to stay open while the user
      // types.
      CheckWordCompletion(v);
      result = 0;
      return true;
    }
    case WM_RECHECK_COMPLETION:
      CheckWordCompletion(v);
      result = 0;
      return true;
    case WM_CLOSE_POPUP: {
      // Only the list that lost the focus; a list opened since stays.
      auto it = Popups().find(&v);
      if (it != Popups().end() && it->second->wnd && it->second->serial == w) ClosePopupList(v);
      result = 0;
      return true;
    }
    case WM_DESTROY:
      Popups().erase(&v);
      return false;
    default:
      return false;
  }
}

int PopupMode(CZLIDEView& v) {
  auto it = Popups().find(&v);
  // 0 means that no list is open; the other values are those of PopupList::mode.
  return it != Popups().end() && it->second->wnd ? it->second->mode : 0;
}

std::wstring PopupDump(CZLIDEView& v) {
  auto it = Popups().find(&v);
  if (it == Popups().end() || !it->second->wnd) return L"popup=0\n";
  PopupList& p = *it->second;
  std::wstring out = L"popup=" + std::to_wstring(p.mode) + L"\n";
  // Gives -1 when no row is selected.
  int sel = ListView_GetNextItem(p.wnd, -1, LVNI_SELECTED);
  out += L"selected=" + std::to_wstring(sel) + L"\n";
  for (size_t i = 0; i < p.texts.size(); ++i) out += L"item=" + zfw::W(p.texts[i]) + L"\n";
  return out;
}

void PopupChar(CZLIDEView& v, wchar_t ch) {
  auto it = Popups().find(&v);
  // Sent straight to the list's window, so the character takes the same way through ListProc as a
  // typed one.
  if (it != Popups().end() && it->second->wnd) ::SendMessageW(it->second->wnd, WM_CHAR, ch, 1);
}
