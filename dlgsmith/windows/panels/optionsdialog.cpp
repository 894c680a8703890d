/*
 * Runs a modal settings window that shows one page at a time, picked in a tree. Page procedures
 * are registered by dialog id; at start the dialog creates a page for each table entry that has
 * one, and SelectPage swaps the visible page. The pages here fill their controls from the shared
 * Settings and write them back only on UM_OPTIONS_APPLY, so Cancel drops what was not yet applied.
 * UM_OPTIONS_HIDE has to reach a page before its UM_OPTIONS_APPLY, because the code generation
 * page hands its summary box to other pages on hiding.
 */
#include "dlgsmith/windows/panels/optionsdialog.h"

#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "dlgsmith/edit/codeview.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/shell/optionpages.h"
#include "dlgsmith/shell/settings.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

constexpr int kTree = 1027;
// A placeholder control: SelectPage reads its rectangle and puts the page there.
constexpr int kPlace = 1028;
constexpr int kTitle = 1029;
constexpr int kApply = 1032;

// The map is made on the first call, so registration works at any time, even from another file's
// static initialiser.
std::map<int, DLGPROC>& PageProcs() {
  static std::map<int, DLGPROC> procs;
  return procs;
}

// Copies unit by unit, which keeps UTF-16 intact because wchar_t has 16 bits on Windows; a
// surrogate pair passes through as two units.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // The call below also writes a terminator, so the buffer is one longer than the text and is cut
  // back afterwards: 3 characters need 4.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Reads the chosen list entry, not the combo's own window text; the result is empty when nothing
// is chosen.
std::wstring ComboText(HWND combo) {
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Replaces all entries. A selected of -1 leaves the combo without a choice, as the template page
// wants.
void FillCombo(HWND combo, const std::vector<std::wstring>& entries, int selected) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& e : entries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// No selection counts as entry 0, so the callers always get an index they can store or compare.
int ComboIndex(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  return at == CB_ERR ? 0 : static_cast<int>(at);
}

// The ".txt" files of a folder beside the program, in the order listed.
std::vector<std::u16string> TextFiles(const char16_t* folderName) {
  std::vector<port::FolderEntry> entries;
  std::vector<std::u16string> names;
  // A folder that cannot be listed is no error: the result stays empty and the pages offer only
  // their built-in entry.
  if (port::ListFolder(port::ProgramFolder() + u"\\" + folderName, entries))
    for (const port::FolderEntry& e : entries) names.push_back(e.name);
  return names;
}

// An indeterminate box counts as not checked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// ---- General

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  Settings& s = GetSettings();
  if (message == WM_INITDIALOG) {
    Check(page, 1070, s.Has(kOptAutoCheckUpdate));
    std::vector<std::wstring> names = {L"English"};
    int selected = 0;
    for (const std::u16string& n : TextFileEntries(TextFiles(u"languages"))) {
      // names.size() is the index this entry is about to get: 1 for the first file, as English
      // already holds 0. When the saved language is not among the files, English stays selected.
      if (n == s.languageName) selected = static_cast<int>(names.size());
      names.push_back(Wide(n));
    }
    FillCombo(GetDlgItem(page, 1071), names, selected);
    return TRUE;
  }
  if (message == UM_OPTIONS_APPLY) {
    s.Set(kOptAutoCheckUpdate, Checked(page, 1070));
    const std::u16string chosen = U16(ComboText(GetDlgItem(page, 1071)));
    // Only a real change of language raises the restart flag, which ApplyPages looks at after all
    // pages have been applied.
    if (!chosen.empty() && chosen != s.languageName) {
      OptionsRestartNeeded() = true;
      s.languageName = chosen;
    }
    return TRUE;
  }
  return FALSE;
}

// ---- Include paths

void AddTypedPath(HWND page) {
  // The list box receives the entry as AddIncludePath stored it, not the text as typed; when the
  // text is refused, the list stays as it is.
  std::vector<std::u16string> added;
  if (AddIncludePath(added, U16(WindowText(GetDlgItem(page, 1005))),
                     [](const std::u16string& p) { return port::FolderExists(p); }))
    SendDlgItemMessageW(page, 1014, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(added[0]).c_str()));
}

// The list box is the working copy. The buttons change only the list, and the settings are
// replaced in one go on apply.
INT_PTR CALLBACK IncludePathsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  HWND list = GetDlgItem(page, 1014);
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(page, 1005, EM_LIMITTEXT, 260, 0);
      for (const std::u16string& p : GetSettings().includePaths)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(p).c_str()));
      SetDlgItemTextW(page, 1094, L"Get the Windows\u00AE Server 2003 SP1 Platform SDK");
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Without a selection this is LB_ERR, which is -1; the range tests on the buttons below rely
      // on that.
      const int at = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      // The index must be an existing row, since for any other LB_GETTEXTLEN returns LB_ERR
      // instead of a length. The extra character is for the terminator and is cut off again.
      auto textAt = [&](int i) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
        return text;
      };
      // The target index counts in the list after the removal: moving B in A B C D from 1 to 2
      // first leaves A C D, then gives A C B D. The selection follows the row, so the same button
      // can be pressed repeatedly.
      auto move = [&](int from, int to) {
        std::wstring text = textAt(from);
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(from), 0);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
      };
      if (id == 1009) {
        AddTypedPath(page);
      } else if (id == 1002) {
        BROWSEINFOW info{};
        info.hwndOwner = page;
        info.lpszTitle = L"Select the include path to add";
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        if (LPITEMIDLIST chosen = SHBrowseForFolderW(&info)) {
          wchar_t path[MAX_PATH] = {};
          if (SHGetPathFromIDListW(chosen, path)) {
            // The chosen folder goes through the edit field, so it passes the same check as a
            // typed path.
            SetDlgItemTextW(page, 1005, path);
            AddTypedPath(page);
          }
          // The shell allocated the item list and the caller has to free it, also when it has no
          // file system path.
          CoTaskMemFree(chosen);
        }
      } else if (id == 1010 && at > 0) {
        // The test for at > 0 rules out both the first row and a missing selection.
        move(at, at - 1);
      } else if (id == 1011 && at >= 0 && at + 1 < count) {
        move(at, at + 1);
      } else if (id == 1012 && at >= 0) {
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
      } else if (id == 1013) {
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
      }
      return TRUE;
    }
    case UM_OPTIONS_APPLY: {
      std::vector<std::u16string>& paths = GetSettings().includePaths;
      // Rebuilt from the list box in its order, so that moves and removals reach the settings too.
      paths.clear();
      const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
        paths.push_back(U16(text));
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Code generation

void EnableMacro(HWND page) {
  // The macro name in 1022 can be edited only while the Unicode box 1021 is checked. Disabling the
  // field keeps its text, and apply still stores it.
  const bool on = Checked(page, 1021);
  EnableWindow(GetDlgItem(page, 1040), on);
  EnableWindow(GetDlgItem(page, 1022), on);
}

// The control-type pages beside the page: those with the "Force CONTROL
// Statement" box 1081 and the default size fields 1053 and 1054.
std::vector<HWND> ControlTypePages(HWND page) {
  std::vector<HWND> pages;
  // The pages are all children of the options dialog and exist from its start, so this walk also
  // finds pages that were never shown.
  for (HWND p = GetWindow(GetParent(page), GW_CHILD); p; p = GetWindow(p, GW_HWNDNEXT))
    if (p != page && GetDlgItem(p, 1081) && GetDlgItem(p, 1053) && GetDlgItem(p, 1054)) pages.push_back(p);
  return pages;
}

// The summary box 1084: checked when every type forces CONTROL statements,
// unchecked when none does, else a three-state box showing the mixed state.
void ShowForceSummary(HWND page, int forcing, int types) {
  HWND box = GetDlgItem(page, 1084);
  const int summary = ForceControlSummary(forcing, types);
  // The style is switched before the state is set, because a two-state box cannot show the mixed
  // state. If 3 of 5 types force the statement, the summary is 2; back in two-state style, a click
  // can no longer bring up the mixed state.
  SendMessageW(box, BM_SETSTYLE, summary == 2 ? BS_AUTO3STATE : BS_AUTOCHECKBOX, TRUE);
  SendMessageW(box, BM_SETCHECK, summary == 2 ? BST_INDETERMINATE : summary == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Set while the user has changed the summary box since the page was shown:
// only then does hiding the page hand its state to the control-type pages
// (a change made on those pages afterwards is not overwritten).
const wchar_t kForceTouched[] = L"DlgsmithForceTouched";

// The summary box is no setting of its own. It is worked out from the control types, first from
// the saved table and later from the boxes on their pages, and apply does not store it here.
INT_PTR CALLBACK CodeGenerationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  Settings& s = GetSettings();
  switch (message) {
    case WM_INITDIALOG:
      Check(page, 1021, s.unicodeSupport);
      SetDlgItemTextW(page, 1022, Wide(s.unicodeMacro).c_str());
      EnableMacro(page);
      Check(page, 1082, s.Has(kOptGenerateLanguageStatements));
      {
        const auto& types = ControlTypeTable();
        int forcing = 0;
        // Entry 0 of the table is left out of both the count and the total: a table of 13 entries
        // has 12 types.
        for (size_t code = 1; code < types.size(); ++code) forcing += types[code].forceControlStatement ? 1 : 0;
        ShowForceSummary(page, forcing, static_cast<int>(types.size()) - 1);
      }
      // In these three combos entry 1 is the option switched on. Apply tests for index 1, so the
      // order of the entries must not change.
      FillCombo(GetDlgItem(page, 1017), {L"C : {...}", L"Pascal : BEGIN...END"}, s.Has(kOptPascal) ? 1 : 0);
      FillCombo(GetDlgItem(page, 1018), {L"#define IDC_CONTROL 1000", L"IDC_CONTROL EQU 1000"},
                s.Has(kOptAsmDefine) ? 1 : 0);
      FillCombo(GetDlgItem(page, 1019), {L"DIALOG", L"DIALOGEX"}, s.Has(kOptDialogEx) ? 1 : 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1021) EnableMacro(page);
      // The window property is a flag for this page. Its value only has to be non-null, and the
      // page's own handle serves for that.
      if (LOWORD(wParam) == 1084 && HIWORD(wParam) == BN_CLICKED) SetPropW(page, kForceTouched, page);
      return TRUE;
    case UM_OPTIONS_SHOW: {
      // The control-type pages' boxes, as they stand now.
      const std::vector<HWND> pages = ControlTypePages(page);
      // Without control-type pages the state set in WM_INITDIALOG remains.
      if (!pages.empty()) {
        int forcing = 0;
        for (HWND p : pages) forcing += IsDlgButtonChecked(p, 1081) == BST_CHECKED ? 1 : 0;
        ShowForceSummary(page, forcing, static_cast<int>(pages.size()));
      }
      // The box has just been set from the pages, so an earlier click no longer counts.
      RemovePropW(page, kForceTouched);
      return TRUE;
    }
    case UM_OPTIONS_HIDE: {
      const UINT state = IsDlgButtonChecked(page, 1084);
      // A mixed state is no value for a single type, so it is not handed on and each page keeps
      // its own box.
      if (GetPropW(page, kForceTouched) && state != BST_INDETERMINATE)
        for (HWND p : ControlTypePages(page)) CheckDlgButton(p, 1081, state);
      // Cleared after the hand-over, so that the next hide message, which Apply also sends, does
      // not repeat it.
      RemovePropW(page, kForceTouched);
      return TRUE;
    }
    case WM_DESTROY:
      // Properties have to be removed before their window is gone.
      RemovePropW(page, kForceTouched);
      return FALSE;
    case UM_OPTIONS_APPLY: {
      s.Set(kOptGenerateLanguageStatements, Checked(page, 1082));
      s.unicodeSupport = Checked(page, 1021);
      // Windows decides here what is a letter or digit, which includes letters outside ASCII.
      s.unicodeMacro = SanitiseMacroName(U16(WindowText(GetDlgItem(page, 1022))),
                                         [](char16_t c) { return IsCharAlphaNumericW(static_cast<wchar_t>(c)) != 0; });
      s.Set(kOptPascal, ComboIndex(page, 1017) == 1);
      s.Set(kOptAsmDefine, ComboIndex(page, 1018) == 1);
      s.Set(kOptDialogEx, ComboIndex(page, 1019) == 1);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Files

INT_PTR CALLBACK FilesPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  Settings& s = GetSettings();
  switch (message) {
    case WM_INITDIALOG:
      // The entry's index is the stored encoding value, so the names must stay in the order 0, 1,
      // 2.
      FillCombo(GetDlgItem(page, 1060), {Wide(EncodingName(0)), Wide(EncodingName(1)), Wide(EncodingName(2))},
                s.encoding);
      SendDlgItemMessageW(page, 1061, EM_LIMITTEXT, 259, 0);
      SetDlgItemTextW(page, 1061, Wide(s.headerName).c_str());
      Check(page, 1062, s.Has(kOptGenerateDlgFiles));
      Check(page, 1063, s.Has(kOptInsertBom));
      return TRUE;
    case UM_OPTIONS_APPLY:
      s.Set(kOptGenerateDlgFiles, Checked(page, 1062));
      s.SetHeaderName(U16(WindowText(GetDlgItem(page, 1061))));
      s.encoding = ComboIndex(page, 1060);
      s.Set(kOptInsertBom, Checked(page, 1063));
      return TRUE;
  }
  return FALSE;
}

// ---- Resource script template

struct TemplateChoice {
  std::wstring name;
  std::u16string text;
};
// Row i of combo 1065 is entry i here. The list is rebuilt whenever the page is created.
std::vector<TemplateChoice> g_templates;
// The template's text as it read after it was last coloured; set while the
// page puts coloured text into the control (its own change notices).
std::wstring g_colouredText;
bool g_colouring = false;

// The text coloured as the code view colours a script (a plain edit control
// takes it as it is); the caret and the selection stay where they were.
void ShowTemplateText(HWND edit, const std::wstring& text) {
  wchar_t name[32] = L"";
  GetClassNameW(edit, name, 32);
  // Setting the text raises EN_CHANGE. Without this flag the page would answer that notice by
  // colouring again, from within the colouring.
  g_colouring = true;
  if (lstrcmpiW(name, L"RichEdit20W") != 0) {
    SetWindowTextW(edit, text.c_str());
  } else {
    CHARRANGE selection{};
    // Replacing the text loses the selection, so it is read before and put back after.
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const std::string rtf = CodeViewRtf(std::u16string(text.begin(), text.end()));
    // ST_DEFAULT replaces the whole text and discards the undo history. The RTF is a byte string,
    // which is why the code page is CP_ACP.
    SETTEXTEX how{ST_DEFAULT, CP_ACP};
    SendMessageW(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(rtf.c_str()));
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  }
  // Read back from the control instead of copied from the argument, since a control may return
  // line ends in another form. EN_CHANGE then compares like with like.
  g_colouredText = WindowText(edit);
  g_colouring = false;
}

INT_PTR CALLBACK TemplatePageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // The built-in template is row 0, so the combo has an entry even without a templates folder.
      g_templates = {{L"Default", kDefaultScriptTemplate}};
      const std::vector<std::u16string> files = TextFiles(u"templates");
      for (const std::u16string& name : files) {
        // One name is passed at a time, so that each display name stays paired with its own file.
        // A name that yields no entry and a file that cannot be read are both skipped.
        std::vector<std::u16string> entry = TextFileEntries({name});
        std::string bytes;
        if (entry.empty() || !port::ReadWholeFile(port::ProgramFolder() + u"\\templates\\" + name, bytes)) continue;
        g_templates.push_back({Wide(entry[0]), DecodeText(bytes, false)});
      }
      std::vector<std::wstring> names;
      for (const TemplateChoice& t : g_templates) names.push_back(t.name);
      // No row is chosen, because the edit control shows the saved template, which need not equal
      // any of them.
      FillCombo(GetDlgItem(page, 1065), names, -1);
      // Control 1067 only marks the place; the edit control is created on its rectangle.
      RECT r;
      GetWindowRect(GetDlgItem(page, 1067), &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      // The rich-edit control, from the system folder only; a plain edit
      // when it is missing.
      static HMODULE richEdit = LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      // The library handle is static and not released, so the rich-edit class remains available
      // each time the page is opened.
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                          ES_AUTOHSCROLL | ES_WANTRETURN | WS_TABSTOP;
      HWND edit = CreateWindowExW(0, richEdit ? L"RichEdit20W" : L"EDIT", L"", style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, page, reinterpret_cast<HMENU>(1110), GetModuleHandleW(nullptr),
                                  nullptr);
      // A second attempt, for when the library is loaded but its window cannot be created.
      if (!edit)
        edit = CreateWindowExW(0, L"EDIT", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, page,
                               reinterpret_cast<HMENU>(1110), GetModuleHandleW(nullptr), nullptr);
      SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
      // The rich-edit control tells of changes only when asked to.
      SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_CHANGE);
      ShowTemplateText(edit, Wide(GetSettings().scriptTemplate));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1065 && HIWORD(wParam) == CBN_SELCHANGE) {
        const int at = ComboIndex(page, 1065);
        if (at >= 0 && at < static_cast<int>(g_templates.size()))
          ShowTemplateText(GetDlgItem(page, 1110), Wide(g_templates[static_cast<size_t>(at)].text));
      } else if (LOWORD(wParam) == 1110 && HIWORD(wParam) == EN_CHANGE && !g_colouring) {
        // Typed text is coloured again once it differs from the last colouring.
        HWND edit = GetDlgItem(page, 1110);
        const std::wstring text = WindowText(edit);
        if (text != g_colouredText) ShowTemplateText(edit, text);
      }
      return TRUE;
    case UM_OPTIONS_APPLY:
      // Only the characters are stored; the colours exist in the control alone.
      GetSettings().scriptTemplate = U16(WindowText(GetDlgItem(page, 1110)));
      return TRUE;
  }
  return FALSE;
}

// ---- the dialog

struct OptionsState {
  // Both vectors run parallel to the page table: index i means the same page in all three. A page
  // is null when its dialog id has no registered procedure or its creation failed.
  std::vector<HWND> pages;
  std::vector<HTREEITEM> items;
  int current = -1;
  int start = 0;
  HFONT titleFont = nullptr;
};

// Shows the page at an index of the page table. An index out of range or a page that was not
// created is ignored, and the current page stays.
void SelectPage(HWND dialog, OptionsState& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.pages.size()) || !state.pages[static_cast<size_t>(index)]) return;
  const int old = state.current;
  // Also ends a circle: selecting the tree item at the end sends TVN_SELCHANGED, which calls this
  // again with the index that is by then current.
  if (old == index) return;
  if (old >= 0 && state.pages[static_cast<size_t>(old)]) ShowWindow(state.pages[static_cast<size_t>(old)], SW_HIDE);
  state.current = index;
  OptionsPageTable& table = GetOptionsPages();
  table.SetLastShown(index);
  SetDlgItemTextW(dialog, kTitle, Wide(table.Pages()[static_cast<size_t>(index)].title).c_str());
  RECT r;
  GetWindowRect(GetDlgItem(dialog, kPlace), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  HWND page = state.pages[static_cast<size_t>(index)];
  SetWindowPos(page, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  // Posted, so both messages are handled after the switch is complete, and the page being left can
  // hand over its state before the new one reacts.
  if (old >= 0 && state.pages[static_cast<size_t>(old)]) PostMessageW(state.pages[static_cast<size_t>(old)], UM_OPTIONS_HIDE, 0, 0);
  PostMessageW(page, UM_OPTIONS_SHOW, 0, 0);
  if (state.items[static_cast<size_t>(index)])
    TreeView_SelectItem(GetDlgItem(dialog, kTree), state.items[static_cast<size_t>(index)]);
}

// Used by both OK and Apply. The messages are sent, not posted, so every page has written its
// settings before the restart notice and the save.
void ApplyPages(HWND dialog, OptionsState& state) {
  // Cleared first, so that only a change made during this run brings up the notice.
  OptionsRestartNeeded() = false;
  for (HWND page : state.pages) {
    if (!page) continue;
    // The visible page was never told to hide, so without this a changed summary box would not
    // reach the control-type pages.
    SendMessageW(page, UM_OPTIONS_HIDE, 0, 0);
    SendMessageW(page, UM_OPTIONS_APPLY, 0, 0);
  }
  if (OptionsRestartNeeded())
    ShowMessage(u"You have to restart Dlgsmith for the changes to take effect", u"Dlgsmith", kMbIconWarning);
  if (HWND owner = GetWindow(dialog, GW_OWNER)) RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  SaveSettings();
}

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG, which is why WM_GETMINMAXINFO does not use
  // it.
  auto* state = reinterpret_cast<OptionsState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<OptionsState*>(lParam);
      // Stored before the tree is filled, because the tree's selection notices need the state.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, L"Preferences");
      // Sized for a fixed 96 dpi, which gives 13 pixels. The title control uses the font without
      // owning it, so it is kept until WM_DESTROY.
      state->titleFont = CreateFontW(-MulDiv(10, 96, 72), 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                     0, L"Arial");
      SendDlgItemMessageW(dialog, kTitle, WM_SETFONT, reinterpret_cast<WPARAM>(state->titleFont), FALSE);
      OptionsPageTable& table = GetOptionsPages();
      const size_t count = table.Pages().size();
      state->pages.assign(count, nullptr);
      state->items.assign(count, nullptr);
      HWND tree = GetDlgItem(dialog, kTree);
      for (size_t i = 0; i < count; ++i) {
        OptionsPage& p = table.Pages()[i];
        // A page with a text number gets its title from the UI strings again at each opening; the
        // others keep the title in the table.
        if (p.titleText >= 1) p.title = GetUiString(static_cast<uint32_t>(p.titleText));
        auto proc = PageProcs().find(p.dialogId);
        if (proc == PageProcs().end()) continue;
        const int parent = table.ParentIndex(static_cast<int>(i));
        TVINSERTSTRUCTW ins{};
        // The parent's item must already exist, so a parent has to come before its children in the
        // table. If it does not, or was left out, the page is placed at the root.
        ins.hParent = parent >= 0 && state->items[static_cast<size_t>(parent)] ? state->items[static_cast<size_t>(parent)]
                                                                               : TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        std::wstring title = Wide(p.title);
        ins.item.pszText = title.data();
        // The page index comes back in the selection notice, where it is passed to SelectPage.
        ins.item.lParam = static_cast<LPARAM>(i);
        state->items[i] = TreeView_InsertItem(tree, &ins);
        // Pages are created at once and hidden, not on first use, so that apply reaches each of
        // them and they can read each other's boxes.
        state->pages[i] = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(p.dialogId), dialog,
                                             proc->second, p.parameter);
        if (state->pages[i]) ShowWindow(state->pages[i], SW_HIDE);
      }
      // Done after all insertions, as an item can only be expanded once it has children.
      for (size_t i = 0; i < count; ++i)
        if (state->items[i]) TreeView_Expand(tree, state->items[i], TVE_EXPAND);
      SelectPage(dialog, *state, state->start);
      // The wanted start page may be unknown or not created. Then pages are tried in table order
      // until one sets current.
      if (state->current < 0) {
        for (size_t i = 0; i < count && state->current < 0; ++i) SelectPage(dialog, *state, static_cast<int>(i));
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == kTree && header->code == TVN_SELCHANGEDW) {
        auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
        SelectPage(dialog, *state, static_cast<int>(change->itemNew.lParam));
      }
      return TRUE;
    }
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{608, 441};
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          ApplyPages(dialog, *state);
          EndDialog(dialog, 1);
          return TRUE;
        case kApply:
          ApplyPages(dialog, *state);
          return TRUE;
        case IDCANCEL:
          // Changes already taken over with the Apply button remain; only later ones are dropped.
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state && state->titleFont) DeleteObject(state->titleFont);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Pages set this while handling UM_OPTIONS_APPLY. Setting it earlier has no effect, since
// ApplyPages clears it first.
bool& OptionsRestartNeeded() {
  static bool flag = false;
  return flag;
}

// A later registration for the same id replaces the earlier one. It has to come before the dialog
// opens, as the procedures are looked up while the pages are created.
void RegisterOptionsPageProc(int dialogId, DLGPROC procedure) { PageProcs()[dialogId] = procedure; }

INT_PTR ShowOptionsDialog(HWND owner, int key) {
  if (!PageProcs().count(139)) {  // the shell's pages, also when editors registered theirs first
    RegisterOptionsPageProc(139, GeneralPageProc);
    RegisterOptionsPageProc(130, IncludePathsPageProc);
    RegisterOptionsPageProc(150, CodeGenerationPageProc);
    RegisterOptionsPageProc(152, FilesPageProc);
    RegisterOptionsPageProc(153, TemplatePageProc);
  }
  // The dialog holds a pointer to this local, which stays valid because DialogBoxParamW returns
  // only after the dialog is gone. The result is 1 for OK and 0 for Cancel.
  OptionsState state;
  state.start = GetOptionsPages().IndexForKey(key);
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(138), owner, OptionsDialogProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace dlg
