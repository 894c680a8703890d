#include "ide/designer/win32/propertieshook.h"

#include <commctrl.h>
#include <sstream>
#include <vector>

#include "ide/designer/properties/page_dump.h"
#include "ide/designer/win32/propertiespane.h"
#include "port/port.h"
#include "port/testhook/gui.h"
#include "port/testhook/verbs.h"

namespace zdesigner {

namespace {

std::vector<std::u16string> SplitPath(const std::wstring& path) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (wchar_t c : path) {
    if (c == L'/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char16_t>(c));
    }
  }
  parts.push_back(cur);
  return parts;
}

std::string Utf8(const std::u16string& s) { return port::ToUtf8(s); }

// Enabled state of every row, as "path=1|0" lines.
void DumpEnabled(const formprops::PropItem& item, const std::string& path, std::ostringstream& o) {
  for (const auto& c : item.children) {
    std::string p = path + "/" + Utf8(c->name);
    if (c->isGroup) DumpEnabled(*c, p, o);
    else o << "enabled " << p << "=" << (c->enabled ? 1 : 0) << "\n";
  }
}

}  // namespace

void AddPropertiesVerbs(testhook::VerbTable& table, const std::function<zfw::CMDIFrameWndEx*()>& frameOf,
                        const std::function<void(const std::wstring&)>& log) {
  using testhook::Args;
  // Each verb acts on the frame's properties pane, or fails without it.
  auto add = [&table, frameOf, log](const char16_t* name, const char16_t* shape,
                                    std::function<void(zfw::CMDIFrameWndEx*, CPropertiesWnd*, const std::wstring&)> run) {
    std::wstring verb = zfw::W(name);
    table.Add(name, shape, [frameOf, log, run, verb](const Args& a) {
      zfw::CMDIFrameWndEx* frame = frameOf();
      HWND paneWnd = frame ? ::GetDlgItem(frame->m_hWnd, 323) : nullptr;
      auto* pane = dynamic_cast<CPropertiesWnd*>(zfw::CWnd::FromHandle(paneWnd));
      if (!pane) return log(L"FAIL " + verb + L": no properties pane");
      run(frame, pane, zfw::W(a.raw));
    });
  };
  // system-menu-font HEIGHT WEIGHT: the system's menu font takes that
  // height and weight, as when a person changes it in the display settings:
  // the setting is saved and the top-level windows hear WM_SETTINGCHANGE.
  table.Add(u"system-menu-font", u"n n", [log](const Args& a) {
    NONCLIENTMETRICSW m = {sizeof m};
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0))
      return log(L"FAIL system-menu-font: the metrics cannot be read");
    m.lfMenuFont.lfHeight = a.ints[0];
    m.lfMenuFont.lfWeight = a.ints[1];
    if (!::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m, &m, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
      log(L"FAIL system-menu-font: the metrics cannot be set");
  });
  // form-prop-type GROUP/ROW VALUE: as a person does it in the grid
  // window: the row is selected, its in-place editor opened, the value
  // typed (or picked in the drop-down) and the focus moved away. The
  // apply follows as the posted message (a wait step lets it run).
  // form-event-type EVENT HANDLER: the same in the event grid (shown by
  // its toolbar button first), the row found by its event's name; an
  // empty HANDLER clears the row.
  for (const char16_t* name : {u"form-prop-type", u"form-event-type"}) {
    std::wstring verb = zfw::W(name);
    add(name, u"any", [log, verb](zfw::CMDIFrameWndEx*, CPropertiesWnd* pane, const std::wstring& arg) {
      const int gridId = verb == L"form-event-type" ? 3 : 2;
      size_t space = arg.find(L' ');
      std::wstring path = arg.substr(0, space);
      std::wstring value = space == std::wstring::npos ? L"" : arg.substr(space + 1);
      formprops::PropItem* row = nullptr;
      if (gridId == 3) {
        for (auto& g : pane->Model().m_eventGrid.groups)
          for (auto& r : g->children)
            if (!row && r->name == zfw::U(path)) row = r.get();
      } else {
        row = pane->FindRow(2, SplitPath(path));
      }
      zfw::CMFCPropertyGridProperty* item = row ? pane->ItemOf(gridId, row) : nullptr;
      zfw::CPropertyGridWnd* grid = pane->GridWnd(gridId);
      if (!item || !grid) return log(L"FAIL " + verb + L": no row " + path);
      if (!::IsWindowVisible(grid->m_hWnd)) return log(L"FAIL " + verb + L": the grid of " + path + L" is not shown");
      grid->Select(item);
      grid->EditSelected();
      HWND editor = ::GetWindow(grid->m_hWnd, GW_CHILD);
      wchar_t cls[32] = {};
      if (editor) ::GetClassNameW(editor, cls, 31);
      if (!editor) {
        log(L"FAIL " + verb + L": no editor for " + path);
      } else if (_wcsicmp(cls, L"ComboBox") == 0) {
        if (::SendMessageW(editor, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) ==
            CB_ERR)
          log(L"FAIL " + verb + L": no choice " + value);
        ::SendMessageW(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(editor), CBN_SELENDOK),
                       reinterpret_cast<LPARAM>(editor));
      } else {
        ::SetWindowTextW(editor, value.c_str());
      }
      ::SetFocus(grid->m_hWnd);
    });
  }
  // form-pane-button COMMAND: a click on the pane's toolbar button of that
  // command, as a person clicks it (failing when it is missing or greyed).
  add(u"form-pane-button", u"any", [log](zfw::CMDIFrameWndEx* frame, CPropertiesWnd* pane, const std::wstring& arg) {
    frame->ShowPane(pane, true);
    const int command = _wtoi(arg.c_str());
    HWND bar = pane->ToolBar();
    RECT r = {};
    if (!bar || ::SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0) < 0 ||
        !::SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r)))
      return log(L"FAIL form-pane-button: no button " + arg);
    if (!::SendMessageW(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0))
      return log(L"FAIL form-pane-button: button " + arg + L" is greyed");
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(bar, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(bar, WM_LBUTTONUP, 0, at);
  });
  // form-prop GROUP/ROW VALUE: the row's value typed or chosen (nested
  // groups in the path); form-event EVENT HANDLER in the event grid.
  for (const char16_t* name : {u"form-prop", u"form-event"}) {
    std::wstring verb = zfw::W(name);
    add(name, u"any", [log, verb](zfw::CMDIFrameWndEx*, CPropertiesWnd* pane, const std::wstring& arg) {
      size_t space = arg.find(L' ');
      std::wstring path = arg.substr(0, space);
      std::wstring value = space == std::wstring::npos ? L"" : arg.substr(space + 1);
      int grid = verb == L"form-event" ? 3 : 2;
      formprops::PropItem* row = nullptr;
      if (grid == 3) {
        // Event rows by name, in whichever group they are.
        for (auto& g : pane->Model().m_eventGrid.groups)
          for (auto& r : g->children)
            if (!row && r->name == zfw::U(path)) row = r.get();
      } else {
        row = pane->FindRow(grid, SplitPath(path));
      }
      zfw::CMFCPropertyGridProperty* item = row ? pane->ItemOf(grid, row) : nullptr;
      if (!item) return log(L"FAIL " + verb + L": no row " + path);
      if (!item->SetValueText(zfw::U(value))) log(L"FAIL " + verb + L": refused " + arg);
      pane->RunQueued();
    });
  }
  // form-pane [COMMAND]: a toolbar button; with no command the pane is shown.
  add(u"form-pane", u"any", [](zfw::CMDIFrameWndEx* frame, CPropertiesWnd* pane, const std::wstring& arg) {
    frame->ShowPane(pane, true);
    if (!arg.empty()) pane->OnCommand(_wtoi(arg.c_str()));
  });
  // form-prop-click GROUP/ROW: a click on the row's value, as a person
  // starts editing it (the keys that follow go to its editor).
  add(u"form-prop-click", u"any", [log](zfw::CMDIFrameWndEx*, CPropertiesWnd* pane, const std::wstring& arg) {
    formprops::PropItem* row = pane->FindRow(2, SplitPath(arg));
    zfw::CMFCPropertyGridProperty* item = row ? pane->ItemOf(2, row) : nullptr;
    zfw::CPropertyGridWnd* grid = pane->GridWnd(2);
    POINT at;
    if (!item || !grid || !grid->ValuePoint(item, &at)) return log(L"FAIL form-prop-click: no row shown " + arg);
    testhook::Click(grid->m_hWnd, at);
  });
  // form-props-dump FILE
  add(u"form-props-dump", u"any", [](zfw::CMDIFrameWndEx*, CPropertiesWnd* pane, const std::wstring& arg) {
    formprops::PropertiesPane& m = pane->Model();
    std::ostringstream o;
    o << "[pane]\nshowEvents=" << m.m_showEvents << "\nshownKind=" << m.m_shownKind
      << "\nvisible=" << (::IsWindowVisible(pane->GridWindow(2)) ? 2 : ::IsWindowVisible(pane->GridWindow(3)) ? 3 : 0)
      << "\n";
    wchar_t text[64] = {};
    ::GetWindowTextW(pane->ObjectCombo(), text, 63);
    o << "combo=" << Utf8(zfw::U(text)) << "\n";
    for (int c : {154, 151, 152, 153})
      o << "button " << c << " enabled=" << (::SendMessageW(pane->ToolBar(), TB_ISBUTTONENABLED, c, 0) ? 1 : 0)
        << " checked=" << (::SendMessageW(pane->ToolBar(), TB_ISBUTTONCHECKED, c, 0) ? 1 : 0) << "\n";
    {
      // Both grids' font against the system's menu font.
      LOGFONTW grid = {}, other = {};
      HFONT font = reinterpret_cast<HFONT>(::SendMessageW(pane->GridWindow(2), WM_GETFONT, 0, 0));
      HFONT events = reinterpret_cast<HFONT>(::SendMessageW(pane->GridWindow(3), WM_GETFONT, 0, 0));
      if (font) ::GetObjectW(font, sizeof grid, &grid);
      if (events) ::GetObjectW(events, sizeof other, &other);
      NONCLIENTMETRICSW ncm = {sizeof ncm};
      ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
      o << "gridfont height=" << grid.lfHeight << " weight=" << grid.lfWeight << " events=" << other.lfHeight
        << " menu=" << ncm.lfMenuFont.lfHeight << "," << ncm.lfMenuFont.lfWeight << "\n";
      o << "messagefont height=" << ncm.lfMessageFont.lfHeight << " weight=" << ncm.lfMessageFont.lfWeight << "\n";
    }
    o << "[properties]\n" << formprops::DumpGrid(m.m_propertyGrid);
    for (const auto& g : m.m_propertyGrid.groups) DumpEnabled(*g, Utf8(g->name), o);
    o << "[events]\n" << formprops::DumpGrid(m.m_eventGrid);
    o << "[grid]\n" << Utf8(pane->GridModel(2).Dump());
    o << "[eventgrid]\n" << Utf8(pane->GridModel(3).Dump());
    port::WriteWholeFile(zfw::U(arg), o.str());
  });
}

}  // namespace zdesigner
