/*
 * Registers script steps that drive the frame, its dialogs, the file tree and the code editor, and
 * that write their state to files for checking. Each step looks up its target when it runs, such
 * as the active dialog or code view, so a script must open that target first. Steps call the
 * program's own objects or send window messages, and many report a missing target or a refused
 * action through the log function. Arguments come both parsed and as raw text, and steps whose
 * last argument may hold spaces split the raw text themselves.
 */
#include "ide/workspace/shell/win32/commandhook.h"

#include <functional>
#include <sstream>
#include <vector>

#include "ide/workspace/shell/win32/codeview.h"
#include "ide/workspace/shell/win32/editcommands.h"
#include "ide/workspace/shell/win32/explorercommands.h"
#include "ide/workspace/shell/win32/fileview.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "ide/workspace/shell/win32/settingsdlg.h"
#include "port/port.h"
#include "port/testhook/verbs.h"

namespace {

// Cuts at single spaces into at most the given number of parts, and the last part keeps its
// spaces: "1 2 a b" in 3 parts gives "1", "2" and "a b". The result has at least one element, an
// empty one for empty input, so callers may read the first without a check.
std::vector<std::wstring> Split(const std::wstring& s, size_t parts) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (out.size() + 1 < parts) {
    size_t sp = s.find(L' ', start);
    if (sp == std::wstring::npos) break;
    out.push_back(s.substr(start, sp - start));
    start = sp + 1;
  }
  out.push_back(s.substr(start));
  return out;
}

std::string Utf8(const std::wstring& s) { return port::ToUtf8(zfw::U(s)); }

CGridPage* ActiveGridPage() {
  // With no active dialog the cast of a null pointer gives null again, so that case and a dialog
  // of another kind end the same way.
  auto* d = dynamic_cast<CGridSheetDialog*>(zfw::CResizableDialog::Active());
  return d ? dynamic_cast<CGridPage*>(d->m_sheet.GetActivePage()) : nullptr;
}

std::wstring Text(HWND h) {
  int n = ::GetWindowTextLengthW(h);
  // The extra character is for the terminator that GetWindowText writes; it is cut off again
  // below.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  ::GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Writes key=value lines about the active dialog, then its sheet and pages if it has one. A file
// is written without a dialog too, holding dialog=none, so a script can check that none is open.
void DumpDialog(CMainFrame* f, const std::wstring& file) {
  std::ostringstream o;
  zfw::CResizableDialog* d = zfw::CResizableDialog::Active();
  if (!d || !d->m_hWnd) {
    o << "dialog=none\n";
  } else {
    o << "dialog=" << Utf8(Text(d->m_hWnd)) << "\n";
    // The button's rectangle arrives in screen coordinates and is mapped to the dialog's client
    // area before the subtraction. For a client width of 400 and a button at 310 the first number
    // is 90; it stays 90 when dialog and button both move 50 to the right edge.
    RECT client, ok;
    ::GetClientRect(d->m_hWnd, &client);
    ::GetWindowRect(::GetDlgItem(d->m_hWnd, IDOK), &ok);
    ::MapWindowPoints(nullptr, d->m_hWnd, reinterpret_cast<POINT*>(&ok), 2);
    // The OK button's distance from the client area's bottom-right corner.
    o << "okFromCorner=" << client.right - ok.left << "," << client.bottom - ok.top << "\n";
    {
      // Where the dialog stands: its centre against its owner's.
      RECT me, owner;
      ::GetWindowRect(d->m_hWnd, &me);
      ::GetWindowRect(::GetWindow(d->m_hWnd, GW_OWNER) ? ::GetWindow(d->m_hWnd, GW_OWNER) : f->m_hWnd, &owner);
      long dx = (me.left + me.right) / 2 - (owner.left + owner.right) / 2;
      long dy = (me.top + me.bottom) / 2 - (owner.top + owner.bottom) / 2;
      // Two pixels either way count as centred, which absorbs the rounding of the halved sums:
      // centres of 300 and 301 give an offset of -1 and centred=1.
      o << "centred=" << (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 ? 1 : 0) << " offset=" << dx << "," << dy << "\n";
    }
    // The dialog classes tested here each hold a sheet of their own; for another dialog the
    // pointer stays null and the sheet lines are left out.
    zfw::CTreePropSheet* sheet = nullptr;
    if (auto* g = dynamic_cast<CGridSheetDialog*>(d)) sheet = &g->m_sheet;
    if (auto* n = dynamic_cast<CDlgAddNewItemManager*>(d)) {
      sheet = &n->m_sheet;
      o << "name=" << Utf8(Text(::GetDlgItem(d->m_hWnd, 1005))) << "\n";
      o << "path=" << Utf8(Text(::GetDlgItem(d->m_hWnd, 1009))) << "\n";
      o << "pathEnabled=" << (::IsWindowEnabled(::GetDlgItem(d->m_hWnd, 1009)) ? 1 : 0) << "\n";
    }
    if (sheet) {
      RECT r;
      ::GetWindowRect(sheet->m_hWnd, &r);
      o << "sheetSize=" << r.right - r.left << "," << r.bottom - r.top << "\n";
      o << "activePage=" << sheet->GetActiveIndex() << "\n";
      for (int i = 0; i < sheet->GetPageCount(); ++i) {
        zfw::CResizablePage* p = sheet->GetPage(i);
        o << "page" << i << "=" << Utf8(p->Caption()) << (p->m_enabled ? "" : " disabled") << "\n";
        if (auto* np = dynamic_cast<CNewItemPage*>(p)) o << "  selected=" << np->FirstSelected() << "\n";
        // The grid is tested before dumping because a page's model may have none.
        if (auto* gp = dynamic_cast<CGridPage*>(p))
          if (gp->m_model.Grid()) o << port::ToUtf8(gp->m_model.Grid()->Dump());
      }
    }
  }
  port::WriteWholeFile(zfw::U(file), o.str());
}

void DumpEditor(CMainFrame* f, const std::wstring& file) {
  std::ostringstream o;
  if (CZLIDEView* v = f->ActiveCodeView()) {
    auto& c = v->GetCtrl();
    o << "selection=" << c.Call(2143) << "," << c.Call(2145) << "\n";
    long long lines = c.Call(2154);
    // Lines count from zero in the control but from one in the dump, so index 0 is written as
    // markers1.
    for (long long i = 0; i < lines; ++i) o << "markers" << i + 1 << "=" << c.Call(2046, static_cast<uintptr_t>(i)) << "\n";
    o << "[popup]\n" << Utf8(PopupDump(*v));
    o << "[text]\n" << c.GetTextUtf8() << "\n[end]\n";
  } else {
    o << "view=none\n";
  }
  port::WriteWholeFile(zfw::U(file), o.str());
}

}  // namespace

// The frame is passed as a pointer to a pointer and read each time a step runs, so it may be set
// after registration. The variable it points to must outlive the table's verbs.
void AddCommandVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring& line)) {
  using testhook::Args;
  // Each verb runs with the frame and its argument as written.
  auto add = [&table, frame](const char16_t* name, const char16_t* shape,
                             std::function<void(CMainFrame*, const std::wstring&, const Args&)> run) {
    // The stored function copies the frame address and the handler, since both locals are gone
    // when the step runs.
    table.Add(name, shape, [frame, run](const Args& a) { run(*frame, zfw::W(a.raw), a); });
  };
  // Posting returns at once, so a command that opens a modal dialog doesn't hold up this step, and
  // later steps can work on that dialog.
  add(u"post-command", u"n", [](CMainFrame* f, const std::wstring&, const Args& a) {
    ::PostMessageW(f->m_hWnd, WM_COMMAND, static_cast<WPARAM>(a.ints[0]), 0);
  });
  add(u"post-pane-command", u"n", [](CMainFrame* f, const std::wstring&, const Args& a) {
    ::PostMessageW(f->m_fileView->m_hWnd, WM_COMMAND, static_cast<WPARAM>(a.ints[0]), 0);
  });
  // dlg-text ID [TEXT]: "dlg-text ID" alone empties the control.
  add(u"dlg-text", u"any", [log](CMainFrame*, const std::wstring& arg, const Args&) {
    // Only the first space separates, so "dlg-text 1005 my file" puts "my file" into control 1005.
    auto a = Split(arg, 2);
    zfw::CResizableDialog* d = zfw::CResizableDialog::Active();
    if (!d) return log(L"FAIL no dialog for " + arg);
    ::SetDlgItemTextW(d->m_hWnd, _wtoi(a[0].c_str()), a.size() > 1 ? a[1].c_str() : L"");
  });
  // dlg-page N: the sheet's page; dlg-select N: an entry of the new-item page.
  for (const char16_t* name : {u"dlg-page", u"dlg-select"}) {
    // One handler serves both names and needs its own copy of the name to tell them apart when it
    // runs.
    std::wstring cmd = zfw::W(name);
    add(name, u"n", [cmd, log](CMainFrame*, const std::wstring& arg, const Args& a) {
      zfw::CResizableDialog* d = zfw::CResizableDialog::Active();
      zfw::CTreePropSheet* sheet = nullptr;
      if (auto* g = dynamic_cast<CGridSheetDialog*>(d)) sheet = &g->m_sheet;
      if (auto* n = dynamic_cast<CDlgAddNewItemManager*>(d)) sheet = &n->m_sheet;
      // Reached both when no dialog is open and when the open one has no sheet.
      if (!sheet) return log(L"FAIL no sheet for " + cmd);
      if (cmd == L"dlg-page") {
        // A refused page is logged as PAGE, not FAIL, so a script can expect the refusal. An
        // active page of another kind makes dlg-select do nothing, without a log line.
        if (!sheet->SetActivePage(a.ints[0])) log(L"PAGE refused " + arg);
      } else if (auto* p = dynamic_cast<CNewItemPage*>(sheet->GetActivePage())) {
        p->SelectEntry(a.ints[0]);
      }
    });
  }
  for (const char16_t* name : {u"dlg-ok", u"dlg-cancel"}) {
    std::wstring cmd = zfw::W(name);
    add(name, u"", [cmd, log](CMainFrame*, const std::wstring&, const Args&) {
      zfw::CResizableDialog* d = zfw::CResizableDialog::Active();
      // Unlike the posted commands, the button message below is sent, so the dialog has handled it
      // before the step ends.
      if (!d) return log(L"FAIL no dialog for " + cmd);
      ::SendMessageW(d->m_hWnd, WM_COMMAND, cmd == L"dlg-ok" ? IDOK : IDCANCEL, 0);
    });
  }
  // dlg-grow DX DY: the open dialog wider and taller, as a drag of its frame.
  add(u"dlg-grow", u"n n", [](CMainFrame*, const std::wstring&, const Args& a) {
    // The numbers are added to the current size: 300 by 200 with "20 10" becomes 320 by 210, at
    // the same top-left position. Without a dialog nothing happens.
    if (zfw::CResizableDialog* d = zfw::CResizableDialog::Active()) {
      RECT r;
      ::GetWindowRect(d->m_hWnd, &r);
      ::SetWindowPos(d->m_hWnd, nullptr, 0, 0, r.right - r.left + a.ints[0], r.bottom - r.top + a.ints[1],
                     SWP_NOMOVE | SWP_NOZORDER);
    }
  });
  add(u"dlg-dump", u"any", [](CMainFrame* f, const std::wstring& arg, const Args&) { DumpDialog(f, arg); });
  // grid-set G I VALUE, grid-default G I, grid-file G I PATH on the active grid page.
  for (const char16_t* name : {u"grid-set", u"grid-default", u"grid-file"}) {
    std::wstring cmd = zfw::W(name);
    add(name, u"any", [cmd, log](CMainFrame*, const std::wstring& arg, const Args&) {
      auto a = Split(arg, 3);
      CGridPage* page = ActiveGridPage();
      // Group and index are required but the value isn't: a missing one is passed on as an empty
      // string, and grid-default doesn't read it.
      if (!page || a.size() < 2) return log(L"FAIL no grid page for " + arg);
      size_t g = static_cast<size_t>(_wtoi(a[0].c_str())), i = static_cast<size_t>(_wtoi(a[1].c_str()));
      bool ok = cmd == L"grid-default" ? page->m_grid.PressDefault(g, i)
                : cmd == L"grid-file"  ? page->m_grid.ChooseFile(g, i, zfw::U(a.size() > 2 ? a[2] : L""))
                                       : page->m_grid.SetValue(g, i, zfw::U(a.size() > 2 ? a[2] : L""));
      if (!ok) log(L"FAIL grid step " + cmd + L" " + arg);
    });
  }
  add(u"tree-rename", u"any", [log](CMainFrame* f, const std::wstring& arg, const Args&) {
    // The new name goes to whichever item is selected, so a script has to select one beforehand;
    // the whole argument is the name, spaces included.
    zshell::TreeItem* item = f->m_fileView->m_tree.m_selectedItem;
    if (!item) return log(L"FAIL nothing selected to rename");
    log(std::wstring(L"RENAME ") + (ExplorerRename(*f->m_fileView, item, arg) ? L"accepted" : L"refused"));
  });
  // tree-drop FROM TO: a drop as the explorer's drag ends it.
  add(u"tree-drop", u"any", [log](CMainFrame* f, const std::wstring& arg, const Args&) {
    // The split is at the first space, so the path of the dragged item can't contain one, while
    // the target's path can.
    auto a = Split(arg, 2);
    zshell::TreeItem* from = f->m_fileView->FindByLabelPath(a[0]);
    // A target that is absent or not found is passed on as null; only the dragged item must exist.
    zshell::TreeItem* to = a.size() > 1 ? f->m_fileView->FindByLabelPath(a[1]) : nullptr;
    if (!from) return log(L"FAIL tree item not found: " + a[0]);
    log(std::wstring(L"DROP ") + (ExplorerDrop(*f->m_fileView, from, to) ? L"moved" : L"nothing moved"));
  });
  add(u"file-answer", u"any", [](CMainFrame*, const std::wstring& arg, const Args&) { AnswerNextFileDialog(arg); });
  add(u"sel", u"n n", [](CMainFrame* f, const std::wstring&, const Args& a) {
    // Without an active code view the step has no effect and logs nothing.
    if (CZLIDEView* v = f->ActiveCodeView()) v->GetCtrl().Call(2160, static_cast<uintptr_t>(a.ints[0]), a.ints[1]);
  });
  // popup-char KEY: "Escape", "Back" and "Space" name those keys; any other
  // text is its first character.
  add(u"popup-char", u"any", [](CMainFrame* f, const std::wstring& arg, const Args&) {
    // Names must match exactly: "Back" gives character 8, but "Backspace" gives "B". An empty
    // argument counts as a space.
    wchar_t ch = arg == L"Escape" ? 27 : arg == L"Back" ? 8 : arg == L"Space" || arg.empty() ? L' ' : arg[0];
    if (CZLIDEView* v = f->ActiveCodeView()) PopupChar(*v, ch);
  });
  add(u"popup-pick", u"n", [](CMainFrame* f, const std::wstring&, const Args& a) {
    // The message is sent, not posted, so the pick has been handled before the next step runs.
    if (CZLIDEView* v = f->ActiveCodeView()) ::SendMessageW(v->m_hWnd, WM_AUTOCOMPLETE_PICK, 0, a.ints[0]);
  });
  add(u"editor-dump", u"any", [](CMainFrame* f, const std::wstring& arg, const Args&) { DumpEditor(f, arg); });
  // set-profile SECTION ENTRY [VALUE]
  add(u"set-profile", u"any", [log](CMainFrame*, const std::wstring& arg, const Args&) {
    // Section and entry can't contain spaces, but the value can. Leaving the value out writes an
    // empty string instead of failing.
    auto a = Split(arg, 3);
    if (a.size() < 2) return log(L"FAIL set-profile needs a section and an entry");
    RegistryProfile store(a[0]);
    store.Write(zfw::U(a[1]), zfw::U(a.size() > 2 ? a[2] : L""));
  });
}
