/*
 * Registers text commands that drive the form designer through its live windows and write its
 * state to files. Each verb passes through one wrapper, which looks up the active view, current
 * window and canvas at the time of the call, so a verb acts on whatever the verbs before it left
 * active. Mouse and key input is sent, not posted, so the canvas has handled it before the verb
 * returns. Many failures are reported as "FAIL" lines through the context's log.
 */
#include "ide/designer/win32/designerhook.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "ide/designer/win32/formview.h"
#include "ide/designer/win32/propertieshook.h"
#include "ide/designer/win32/toolboxpane.h"
#include "ide/framework/win32/toolboxdrag.h"
#include "port/port.h"
#include "port/testhook/verbs.h"

namespace zdesigner {

namespace {

// Null when there is no frame, no active child, or the active child shows some other kind of view;
// callers must test for it.
CZFLEditorView* ActiveFormView(zfw::CMDIFrameWndEx* frame) {
  zfw::CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
  return child ? dynamic_cast<CZFLEditorView*>(child->m_view) : nullptr;
}

std::vector<std::wstring> Words(const std::wstring& arg) {
  std::wstringstream in(arg);
  std::vector<std::wstring> words;
  for (std::wstring w; in >> w;) words.push_back(w);
  return words;
}

std::string Utf8(const std::wstring& s) { return port::ToUtf8(zfw::U(s)); }
// A CWString can hold a null text pointer, which is written as an empty string.
std::string Utf8(const CWString& s) { return s.GetText() ? port::ToUtf8(s.GetText()) : std::string(); }

std::wstring ClassOf(HWND hwnd) {
  // The zeroed buffer is one character longer than the length passed below, so the name is
  // terminated even if the call fails.
  wchar_t name[128] = {};
  ::GetClassNameW(hwnd, name, 127);
  return name;
}

// The number of colours of the control's captured image: 1 means blank.
int CapturedColours(uint32_t handle, int width, int height) {
  // An empty rectangle gives 0, which keeps it apart from the 1 of a blank image.
  if (width <= 0 || height <= 0) return 0;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  // At 32 bits a pixel the rows need no padding, so the bits can be read below as one array of
  // width * height values. The negative height makes the image top-down.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The previous bitmap is kept to be selected back at the end, because a bitmap must not be
  // deleted while a device context still holds it.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  RECT all = {0, 0, width, height};
  ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // Pixels the capture does not paint keep the white of the fill above, so a control that draws
  // nothing yields exactly one colour.
  CaptureControlImage(handle, mem, 0, 0, width, height);
  ::GdiFlush();
  // GDI may batch drawing calls; the flush above completes them before the pixels are read
  // straight from memory.
  std::set<uint32_t> colours;
  const auto* px = static_cast<const uint32_t*>(bits);
  // The top byte is no part of the colour, so it is masked off; otherwise equal colours could be
  // counted twice.
  for (int i = 0; i < width * height; ++i) colours.insert(px[i] & 0xFFFFFF);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return static_cast<int>(colours.size());
}

// The file is written even without a view, with "view=none" in place of the form's state, so a
// reader can tell that case from a dump that did not run.
void Dump(CZFLEditorView* view, const std::wstring& file) {
  std::ostringstream o;
  o << "[form]\n";
  if (!view) {
    o << "view=none\n";
  } else {
    zfw::CDocument* doc = view->GetDocument();
    o << "path=" << Utf8(doc ? doc->m_path : L"") << "\n";
    o << "modified=" << (doc && doc->IsModified() ? 1 : 0) << "\n";
    o << "title=" << Utf8(doc && doc->m_frame ? doc->m_frame->GetText() : L"") << "\n";
    o << "windows=" << view->Windows().size() << "\n";
    HWND focus = ::GetFocus();
    o << "focus=" << Utf8(focus ? ClassOf(focus) : L"none") << "\n";
    CDesignWindow* current = view->CurrentWindow();
    for (CDesignWindow* w : view->Windows()) {
      o << "window " << Utf8(w->name) << " type=" << w->windowType << " x=" << w->x << " y=" << w->y
        << " width=" << w->width << " height=" << w->height << " handle=" << w->runtimeHandle
        << " host=" << Utf8(w->host ? ClassOf(w->host) : L"none") << " canvas=" << (w->canvas ? 1 : 0)
        << " current=" << (w == current ? 1 : 0) << "\n";
      // Without a canvas there is no editor to ask, so such a window gets its own line but no grid
      // or control lines.
      if (!w->canvas) continue;
      canvas::CZFLEditor& editor = w->canvas->Editor();
      o << "  grid=" << editor.IsGridVisible() << " snap=" << editor.GetSnapToGrid()
        << " margins=" << editor.IsMarginVisible() << " restraint=" << editor.GetRestraints()
        << " selected=" << editor.GetSelectedCount() << "\n";
      for (const canvas::CDiagramEntity* e : editor.Store().GetData()) {
        // The cast is unchecked: every entity in the editor's store has to be a CZFLControl.
        auto* c = static_cast<const canvas::CZFLControl*>(e);
        const CControlNode& n = c->m_node;
        HWND live = ControlWindow(n.runtimeHandle);
        o << "  control " << Utf8(n.name) << " type=" << n.controlType << " x=" << n.x << " y=" << n.y
          << " width=" << n.width << " height=" << n.height << " caption=" << Utf8(n.caption)
          << " handle=" << n.runtimeHandle << " class=" << Utf8(live ? ClassOf(live) : L"none")
          << " id=" << (live ? ::GetDlgCtrlID(live) : 0) << " selected=" << c->IsSelected();
        // Only a control with a live window can be captured, so the colours field is absent for
        // the others.
        if (live) o << " colours=" << CapturedColours(n.runtimeHandle, n.width, n.height);
        o << "\n";
      }
    }
  }
  port::WriteWholeFile(zfw::U(file), o.str());
}

void Mouse(HWND canvas, UINT msg, int x, int y, WPARAM keys) {
  ::SendMessageW(canvas, msg, keys, MAKELPARAM(x, y));
}

}  // namespace

void AddDesignerVerbs(testhook::VerbTable& table, const DesignerHookContext& context) {
  using testhook::Args;
  // Every form verb first needs the form library; it runs with the frame,
  // the active form view, its current window and that window's canvas.
  struct Form {
    zfw::CMDIFrameWndEx* frame;
    CZFLEditorView* view;
    CDesignWindow* window;
    HWND canvas;
    std::vector<std::wstring> words;  // the argument's words
    // A missing or non-numeric word counts as 0, so "form-click 12" clicks at x 12, y 0.
    int number(size_t i) const { return i < words.size() ? _wtoi(words[i].c_str()) : 0; }
    // The match is exact and case-sensitive, and the word may stand at any position.
    bool has(const wchar_t* w) const {
      for (const std::wstring& x : words)
        if (x == w) return true;
      return false;
    }
    WPARAM keys() const { return (has(L"ctrl") ? MK_CONTROL : 0) | (has(L"shift") ? MK_SHIFT : 0); }
  };
  // The registered lambdas keep their own copy, since they can run after this function has
  // returned and the caller's context is gone.
  DesignerHookContext ctx = context;
  auto add = [&table, ctx](const char16_t* name, const char16_t* shape, std::function<void(Form&, const Args&)> run) {
    std::wstring verb = zfw::W(name);
    table.Add(name, shape, [ctx, run, verb](const Args& a) {
      if (!ctx.formTemplate()) return ctx.log(L"FAIL " + verb + L": the form library is not loaded");
      Form f;
      f.frame = ctx.frame();
      f.view = ActiveFormView(f.frame);
      // Window and canvas can be null here even though the form library is loaded, so each handler
      // tests what it uses.
      f.window = f.view ? f.view->CurrentWindow() : nullptr;
      f.canvas = f.window && f.window->canvas ? f.window->canvas->m_hWnd : nullptr;
      f.words = Words(zfw::W(a.raw));
      run(f, a);
    });
  };
  // form-new PATH: a new form document at that path.
  add(u"form-new", u"text", [ctx](Form& f, const Args& a) {
    // The flag is static, shared by all form documents, so it is set for this one open only; left
    // on, it would still be set for later opens.
    CZFLEditorDoc::s_openAsNew = true;
    zfw::CDocument* doc = ctx.formTemplate()->OpenDocumentFile(zfw::W(a.text), f.frame);
    CZFLEditorDoc::s_openAsNew = false;
    if (!doc) ctx.log(L"FAIL form-new " + zfw::W(a.text));
  });
  // form-save [PATH]
  add(u"form-save", u"text", [ctx](Form& f, const Args& a) {
    zfw::CDocument* doc = f.view ? f.view->GetDocument() : nullptr;
    std::wstring path = zfw::W(a.text);
    // Without an argument the document is saved under its present path.
    if (!doc || !doc->DoSave(path.empty() ? doc->m_path : path, f.frame->m_hWnd)) ctx.log(L"FAIL form-save " + path);
  });
  add(u"form-close", u"any", [](Form& f, const Args&) {
    if (zfw::CMDIChildWnd* child = f.frame->MDIGetActive()) ::SendMessageW(child->m_hWnd, WM_CLOSE, 0, 0);
  });
  // form-drop KIND X Y: a toolbox item dropped on the current canvas.
  add(u"form-drop", u"n n n", [ctx](Form& f, const Args& a) {
    if (!f.window || !f.window->canvas) return ctx.log(L"FAIL form-drop: no current window");
    IDataObject* data = zfw::CreateToolboxItemData(a.ints[0]);
    POINT p = {a.ints[1], a.ints[2]};
    if (!f.window->canvas->DropData(data, p)) ctx.log(L"FAIL form-drop " + zfw::W(a.raw));
    // The reference from the creation is given up here whether or not the canvas took the drop.
    data->Release();
  });
  // form-click X Y [ctrl] [shift], form-dblclick X Y, form-drag X Y X2 Y2 [ctrl] [shift]
  for (const char16_t* name : {u"form-click", u"form-dblclick", u"form-drag"}) {
    std::u16string verb = name;
    add(name, u"any", [ctx, verb](Form& f, const Args&) {
      if (!f.canvas) return ctx.log(L"FAIL " + zfw::W(verb) + L": no canvas");
      int x = f.number(0), y = f.number(1);
      // The modifiers travel only in the message's key flags; the thread's keyboard state is not
      // changed, unlike in form-key.
      WPARAM keys = f.keys();
      Mouse(f.canvas, WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
      // A drag passes through the midpoint before its end: from 10,10 to 50,30 the moves are at
      // 30,20 and 50,30, and the button is released at 50,30.
      if (verb == u"form-drag") {
        int x2 = f.number(2), y2 = f.number(3);
        Mouse(f.canvas, WM_MOUSEMOVE, (x + x2) / 2, (y + y2) / 2, keys | MK_LBUTTON);
        Mouse(f.canvas, WM_MOUSEMOVE, x2, y2, keys | MK_LBUTTON);
        x = x2;
        y = y2;
      }
      Mouse(f.canvas, WM_LBUTTONUP, x, y, keys);
      // Windows reports a double click after a complete first press and release, so those two
      // messages go out before it.
      if (verb == u"form-dblclick") Mouse(f.canvas, WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON);
    });
  }
  // form-key NAME [shift] [ctrl]: a key on the current canvas.
  add(u"form-key", u"any", [ctx](Form& f, const Args& a) {
    static const struct {
      const wchar_t* name;
      UINT vk;
    } kKeys[] = {
        {L"Insert", VK_INSERT}, {L"Delete", VK_DELETE}, {L"Left", VK_LEFT},     {L"Right", VK_RIGHT},
        {L"Up", VK_UP},         {L"Down", VK_DOWN},     {L"Escape", VK_ESCAPE}, {L"PageUp", VK_PRIOR},
        {L"PageDown", VK_NEXT}, {L"Enter", VK_RETURN},
    };
    UINT vk = 0;
    std::wstring name = f.words.empty() ? L"" : f.words[0];
    for (const auto& k : kKeys)
      if (name == k.name) vk = k.vk;
    // For letters and digits the virtual key code equals the upper-case character: "a" becomes
    // 0x41. A longer name that is not in the table leaves vk at 0 and is logged as a failure.
    if (!vk && name.size() == 1) vk = static_cast<UINT>(towupper(name[0]));
    if (!f.canvas || !vk) return ctx.log(L"FAIL form-key " + zfw::W(a.raw));
    BYTE state[256];
    ::GetKeyboardState(state);
    // WM_KEYDOWN carries no Shift or Ctrl, so code handling it has to ask the thread's keyboard
    // state. 0x80 is the bit for a key held down. The state must be set before the message is sent
    // and stay until it returns.
    state[VK_SHIFT] = f.has(L"shift") ? 0x80 : 0;
    state[VK_CONTROL] = f.has(L"ctrl") ? 0x80 : 0;
    ::SetKeyboardState(state);
    ::SendMessageW(f.canvas, WM_KEYDOWN, vk, 1);
    // Both modifiers are put up again so that they do not stay held for later input.
    state[VK_SHIFT] = state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
  });
  // form-toolbox [FILE]: shows the toolbox pane (the frame's child with the
  // pane's id) and dumps its items.
  add(u"form-toolbox", u"text", [ctx](Form& f, const Args& a) {
    HWND paneWnd = ::GetDlgItem(f.frame->m_hWnd, 322);
    auto* pane = dynamic_cast<zfw::CDockablePane*>(zfw::CWnd::FromHandle(paneWnd));
    if (!pane) return ctx.log(L"FAIL form-toolbox: no pane 322");
    f.frame->ShowPane(pane, true);
    std::ostringstream o;
    o << "[toolbox]\ntitle=" << Utf8(pane->m_title) << "\n";
    // Another kind of pane under this id is still shown, but only its title is dumped.
    if (auto* box = dynamic_cast<CZFLEditorToolBoxPane*>(pane)) {
      HWND list = box->List();
      int count = list ? ListView_GetItemCount(list) : 0;
      o << "items=" << count << "\n";
      for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        LVITEMW lv{};
        lv.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        lv.iItem = i;
        lv.pszText = text;
        lv.cchTextMax = 63;
        ListView_GetItem(list, &lv);
        o << "item " << lv.lParam << " " << Utf8(text) << " image=" << lv.iImage << "\n";
      }
    }
    // Without a file name the verb just shows the pane. The name is the first word, so it can hold
    // no spaces.
    if (!f.words.empty()) port::WriteWholeFile(zfw::U(f.words[0]), o.str());
  });
  // form-activate NAME: the window of that name becomes current.
  add(u"form-activate", u"text", [](Form& f, const Args& a) {
    // Unnamed windows are skipped, and a name that matches nothing changes nothing and logs
    // nothing.
    if (f.view)
      for (CDesignWindow* w : f.view->Windows())
        if (w->name.GetText() && zfw::W(w->name.GetText()) == zfw::W(a.text)) ActivateDesignWindow(w, true);
  });
  add(u"form-dump", u"text", [](Form& f, const Args& a) { Dump(f.view, zfw::W(a.text)); });
  AddPropertiesVerbs(table, ctx.frame, ctx.log);
}

}  // namespace zdesigner
