#include "ide/workspace/shell/win32/tabshook.h"

#include <commctrl.h>

#include <functional>

#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/tabgroupswnd.h"
#include "ide/workspace/shell/win32/mainframe.h"
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"

namespace {

using zfw::CMDITabGroups;
using zfw::GroupLayout;

// The document whose tab reads name (without a modified mark).
int DocNamed(const CMDITabGroups& t, const std::wstring& name) {
  for (const zfw::TabGroup& g : t.Model().Groups())
    for (int doc : g.docs) {
      std::wstring text = t.TabText(doc);
      if (!text.empty() && text.back() == L'*') text.pop_back();
      if (text == name) return doc;
    }
  return -1;
}

POINT Mid(const zfw::Rect& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Where a drag ends, in MDI-client coordinates: "right", "bottom" or
// "top-left" (the middle of the upper left quarter, where the drop asks by
// a menu) of the document's own group, "group:N" (the middle of group N's
// area), "strip:N" (the empty end of group N's strip) or "tab:NAME" (the
// left part of another document's tab).
bool DragTarget(const CMDITabGroups& t, int doc, const std::wstring& where, POINT* at) {
  std::vector<GroupLayout> l = t.CurrentLayout();
  int own = t.Model().GroupOf(doc);
  if (own < 0) return false;
  const zfw::Rect& c = l[static_cast<size_t>(own)].content;
  if (where == L"right") {
    *at = POINT{c.right - 10, (c.top + c.bottom) / 2};
  } else if (where == L"bottom") {
    *at = POINT{c.left + c.Width() / 4, c.bottom - 10};
  } else if (where == L"top-left") {
    *at = POINT{c.left + c.Width() / 4, c.top + c.Height() / 4};
  } else if (where.rfind(L"group:", 0) == 0 || where.rfind(L"strip:", 0) == 0) {
    size_t g = static_cast<size_t>(_wtoi(where.c_str() + 6));
    if (g >= l.size()) return false;
    if (where[0] == L'g') {
      *at = Mid(l[g].content);
    } else {
      *at = POINT{l[g].list.left - 12, Mid(l[g].strip).y};
    }
  } else if (where.rfind(L"tab:", 0) == 0) {
    int other = DocNamed(t, where.substr(4));
    int g = t.Model().GroupOf(other);
    if (g < 0) return false;
    const auto& docs = t.Model().Groups()[static_cast<size_t>(g)].docs;
    for (size_t i = 0; i < docs.size(); ++i)
      if (docs[i] == other && !l[static_cast<size_t>(g)].tabs[i].Empty()) {
        const zfw::Rect& r = l[static_cast<size_t>(g)].tabs[i];
        *at = POINT{r.left + zfw::TabGroups::kSlant + 4, Mid(r).y};
        return true;
      }
    return false;
  } else {
    return false;
  }
  return true;
}

// The strip and the point (in the strip's coordinates) of a document's tab
// (or, with close, of its close button).
bool TabPoint(const CMDITabGroups& t, int doc, bool close, HWND* strip, POINT* at) {
  int g = t.Model().GroupOf(doc);
  if (g < 0) return false;
  std::vector<GroupLayout> l = t.CurrentLayout();
  const auto& group = t.Model().Groups()[static_cast<size_t>(g)];
  for (size_t i = 0; i < group.docs.size(); ++i) {
    if (group.docs[i] != doc) continue;
    const zfw::Rect& r = close ? l[static_cast<size_t>(g)].close : l[static_cast<size_t>(g)].tabs[i];
    if (r.Empty() || (close && static_cast<int>(i) != group.active)) return false;
    *strip = t.StripOf(g);
    *at = t.ToStrip(g, close ? Mid(r) : POINT{(r.left + zfw::TabGroups::kSlant + r.right) / 2, Mid(r).y});
    return *strip != nullptr;
  }
  return false;
}

// One line: the split, each group's tabs ('>' before the group's shown
// one), the frame's active document, and whether the windows follow the
// groups (only each group's shown document visible, filling its area
// without a frame of its own).
std::wstring Dump(CMainFrame* f) {
  const CMDITabGroups& t = *f->m_tabGroups;
  std::wstring line = L"TABS split=";
  zfw::GroupSplit s = t.Model().Split();
  line += s == zfw::GroupSplit::Vertical ? L"vertical" : s == zfw::GroupSplit::Horizontal ? L"horizontal" : L"none";
  std::vector<GroupLayout> l = t.CurrentLayout();
  std::wstring problems;
  const auto& groups = t.Model().Groups();
  for (size_t g = 0; g < groups.size(); ++g) {
    line += L" [";
    for (size_t i = 0; i < groups[g].docs.size(); ++i) {
      int doc = groups[g].docs[i];
      bool shown = static_cast<int>(i) == groups[g].active;
      line += (i ? L" " : L"") + std::wstring(shown ? L">" : L"") + t.TabText(doc);
      zfw::CMDIChildWnd* c = t.ChildOf(doc);
      if (!c) continue;
      if ((::IsWindowVisible(c->m_hWnd) != 0) != shown) problems += L" visible:" + t.TabText(doc);
      if (::GetWindowLongW(c->m_hWnd, GWL_STYLE) & WS_CAPTION) problems += L" caption:" + t.TabText(doc);
      RECT r = {};
      ::GetWindowRect(c->m_hWnd, &r);
      ::MapWindowPoints(nullptr, f->m_hWndMDIClient, reinterpret_cast<POINT*>(&r), 2);
      const zfw::Rect& want = l[g].content;
      if (shown && (r.left != want.left || r.top != want.top || r.right != want.right || r.bottom != want.bottom))
        problems += L" place:" + t.TabText(doc);
    }
    line += L"]";
  }
  zfw::CMDIChildWnd* active = f->MDIGetActive();
  line += L" active=" + (active ? t.TabText(t.DocOf(active)) : std::wstring(L"none"));
  line += L" windows=" + (problems.empty() ? std::wstring(L"ok") : L"BAD" + problems);
  return line;
}

}  // namespace

void AddTabVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring& line)) {
  using testhook::Args;
  auto groups = [frame, log]() -> CMDITabGroups* {
    if (!*frame || !(*frame)->m_tabGroups) log(L"FAIL the frame has no tab groups");
    return *frame ? (*frame)->m_tabGroups.get() : nullptr;
  };
  // tab-drag NAME WHERE: presses the document's tab, moves and lets go.
  table.Add(u"tab-drag", u"word word", [groups, log](const Args& a) {
    CMDITabGroups* t = groups();
    if (!t) return;
    int doc = DocNamed(*t, zfw::W(a.words[0]));
    HWND strip = nullptr;
    POINT from = {}, to = {};
    if (!TabPoint(*t, doc, false, &strip, &from)) return log(L"FAIL no tab " + zfw::W(a.words[0]));
    if (!DragTarget(*t, doc, zfw::W(a.words[1]), &to)) return log(L"FAIL no drag target " + zfw::W(a.words[1]));
    testhook::Drag(strip, from, t->ToStrip(t->Model().GroupOf(doc), to), 6);
  });
  // tab-press NAME, tab-move-to NAME WHERE, tab-release: the same drag in
  // three steps, so that a screenshot can show the drop outline on the way.
  table.Add(u"tab-press", u"word", [groups, log](const Args& a) {
    CMDITabGroups* t = groups();
    if (!t) return;
    HWND strip = nullptr;
    POINT at = {};
    if (!TabPoint(*t, DocNamed(*t, zfw::W(a.words[0])), false, &strip, &at))
      return log(L"FAIL no tab " + zfw::W(a.words[0]));
    POINT screen = at;
    ::ClientToScreen(strip, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(strip, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  });
  table.Add(u"tab-move-to", u"word word", [groups, log](const Args& a) {
    CMDITabGroups* t = groups();
    if (!t) return;
    int doc = DocNamed(*t, zfw::W(a.words[0]));
    HWND strip = ::GetCapture();
    POINT to = {};
    if (!strip || !DragTarget(*t, doc, zfw::W(a.words[1]), &to))
      return log(L"FAIL no tab being dragged to " + zfw::W(a.words[1]));
    ::MapWindowPoints(::GetParent(strip), strip, &to, 1);  // from the MDI client's coordinates
    POINT screen = to;
    ::ClientToScreen(strip, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  });
  table.Add(u"tab-release", u"", [log](const Args&) {
    HWND strip = ::GetCapture();
    if (!strip) return log(L"FAIL no tab being dragged");
    POINT at = {};
    ::GetCursorPos(&at);
    ::ScreenToClient(strip, &at);
    ::PostMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  });
  // tab-click NAME / tab-menu NAME (right click) / tab-close NAME (its close button).
  for (const char16_t* name : {u"tab-click", u"tab-menu", u"tab-close"}) {
    std::u16string verb = name;
    table.Add(verb, u"word", [groups, log, verb](const Args& a) {
      CMDITabGroups* t = groups();
      if (!t) return;
      HWND strip = nullptr;
      POINT at = {};
      if (!TabPoint(*t, DocNamed(*t, zfw::W(a.words[0])), verb == u"tab-close", &strip, &at))
        return log(L"FAIL no " + std::wstring(verb == u"tab-close" ? L"close button on the tab " : L"tab ") +
                   zfw::W(a.words[0]));
      testhook::Click(strip, at, verb == u"tab-menu" ? testhook::Button::Right : testhook::Button::Left);
    });
  }
  // tab-list N: the document-list button of group N.
  table.Add(u"tab-list", u"n", [groups, log](const Args& a) {
    CMDITabGroups* t = groups();
    if (!t) return;
    HWND strip = t->StripOf(a.ints[0]);
    if (!strip || !::IsWindowVisible(strip)) return log(L"FAIL no tab group " + std::to_wstring(a.ints[0]));
    std::vector<GroupLayout> l = t->CurrentLayout();
    testhook::Click(strip, t->ToStrip(a.ints[0], Mid(l[static_cast<size_t>(a.ints[0])].list)));
  });
  // list-click ID NAME: a click on the row of a list view in the open dialog
  // whose first column reads NAME (the windows dialog's document list).
  table.Add(u"list-click", u"n word", [log](const Args& a) {
    HWND dlg = testhook::FindThreadWindow(L"#32770");
    HWND list = dlg ? ::GetDlgItem(dlg, a.ints[0]) : nullptr;
    if (!list) return log(L"FAIL no list " + std::to_wstring(a.ints[0]) + L" in an open dialog");
    int n = ListView_GetItemCount(list), row = -1;
    std::wstring rows;
    for (int i = 0; i < n; ++i) {
      wchar_t text[260] = {};
      ListView_GetItemText(list, i, 0, text, 259);
      rows += std::wstring(i ? L"," : L"") + text;
      std::wstring name = text;
      if (!name.empty() && name.back() == L'*') name.pop_back();
      if (name == zfw::W(a.words[0]) && row < 0) row = i;
    }
    log(L"LIST " + rows);
    if (row < 0) return log(L"FAIL no row " + zfw::W(a.words[0]) + L" in " + rows);
    RECT r = {};
    ListView_GetItemRect(list, row, &r, LVIR_LABEL);
    testhook::Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  table.Add(u"tabs-dump", u"", [frame, groups, log](const Args&) {
    if (groups()) log(Dump(*frame));
  });
}

void RightClickTab(CMainFrame* frame, int n, void (*log)(const std::wstring& line)) {
  std::vector<zfw::CMDIChildWnd*> children = frame->Children();
  HWND strip = nullptr;
  POINT at = {};
  if (n < 0 || n >= static_cast<int>(children.size()) ||
      !TabPoint(*frame->m_tabGroups, frame->m_tabGroups->DocOf(children[static_cast<size_t>(n)]), false, &strip, &at))
    return log(L"FAIL no document tab " + std::to_wstring(n));
  testhook::Click(strip, at, testhook::Button::Right);
}
