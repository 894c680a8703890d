#include "ide/designer/win32/designerhook.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "ide/designer/win32/formview.h"
#include "ide/designer/win32/toolboxpane.h"
#include "ide/framework/win32/toolboxdrag.h"
#include "port/port.h"

namespace zdesigner {

namespace {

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
std::string Utf8(const CWString& s) { return s.GetText() ? port::ToUtf8(s.GetText()) : std::string(); }

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  ::GetClassNameW(hwnd, name, 127);
  return name;
}

// The number of colours of the control's captured image: 1 means blank.
int CapturedColours(uint32_t handle, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  RECT all = {0, 0, width, height};
  ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  CaptureControlImage(handle, mem, 0, 0, width, height);
  ::GdiFlush();
  std::set<uint32_t> colours;
  const auto* px = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) colours.insert(px[i] & 0xFFFFFF);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return static_cast<int>(colours.size());
}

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
      if (!w->canvas) continue;
      canvas::CZFLEditor& editor = w->canvas->Editor();
      o << "  grid=" << editor.IsGridVisible() << " snap=" << editor.GetSnapToGrid()
        << " margins=" << editor.IsMarginVisible() << " restraint=" << editor.GetRestraints()
        << " selected=" << editor.GetSelectedCount() << "\n";
      for (const canvas::CDiagramEntity* e : editor.Store().GetData()) {
        auto* c = static_cast<const canvas::CZFLControl*>(e);
        const CControlNode& n = c->m_node;
        HWND live = ControlWindow(n.runtimeHandle);
        o << "  control " << Utf8(n.name) << " type=" << n.controlType << " x=" << n.x << " y=" << n.y
          << " width=" << n.width << " height=" << n.height << " caption=" << Utf8(n.caption)
          << " handle=" << n.runtimeHandle << " class=" << Utf8(live ? ClassOf(live) : L"none")
          << " id=" << (live ? ::GetDlgCtrlID(live) : 0) << " selected=" << c->IsSelected();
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

bool DesignerTestStep(const std::wstring& cmd, const std::wstring& arg, zfw::CMDIFrameWndEx* frame,
                      zfw::CDocTemplate* formTemplate, const std::function<void(const std::wstring&)>& log) {
  if (cmd.rfind(L"form-", 0) != 0) return false;
  CZFLEditorView* view = ActiveFormView(frame);
  CDesignWindow* window = view ? view->CurrentWindow() : nullptr;
  HWND canvasWnd = window && window->canvas ? window->canvas->m_hWnd : nullptr;
  std::vector<std::wstring> words = Words(arg);
  auto number = [&](size_t i) { return i < words.size() ? _wtoi(words[i].c_str()) : 0; };
  auto has = [&](const wchar_t* w) {
    for (const std::wstring& x : words)
      if (x == w) return true;
    return false;
  };
  WPARAM keys = (has(L"ctrl") ? MK_CONTROL : 0) | (has(L"shift") ? MK_SHIFT : 0);
  if (cmd == L"form-new") {
    if (!formTemplate) return true;
    CZFLEditorDoc::s_openAsNew = true;
    zfw::CDocument* doc = formTemplate->OpenDocumentFile(arg, frame);
    CZFLEditorDoc::s_openAsNew = false;
    if (!doc) log(L"FAIL form-new " + arg);
  } else if (cmd == L"form-save") {
    zfw::CDocument* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !doc->DoSave(arg.empty() ? doc->m_path : arg, frame->m_hWnd)) log(L"FAIL form-save " + arg);
  } else if (cmd == L"form-close") {
    if (zfw::CMDIChildWnd* child = frame->MDIGetActive()) ::SendMessageW(child->m_hWnd, WM_CLOSE, 0, 0);
  } else if (cmd == L"form-drop") {
    if (!window || !window->canvas) {
      log(L"FAIL form-drop: no current window");
      return true;
    }
    IDataObject* data = zfw::CreateToolboxItemData(number(0));
    POINT p = {number(1), number(2)};
    if (!window->canvas->DropData(data, p)) log(L"FAIL form-drop " + arg);
    data->Release();
  } else if (cmd == L"form-click" || cmd == L"form-dblclick" || cmd == L"form-drag") {
    if (!canvasWnd) {
      log(L"FAIL " + cmd + L": no canvas");
      return true;
    }
    int x = number(0), y = number(1);
    Mouse(canvasWnd, WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
    if (cmd == L"form-drag") {
      int x2 = number(2), y2 = number(3);
      Mouse(canvasWnd, WM_MOUSEMOVE, (x + x2) / 2, (y + y2) / 2, keys | MK_LBUTTON);
      Mouse(canvasWnd, WM_MOUSEMOVE, x2, y2, keys | MK_LBUTTON);
      x = x2;
      y = y2;
    }
    Mouse(canvasWnd, WM_LBUTTONUP, x, y, keys);
    if (cmd == L"form-dblclick") Mouse(canvasWnd, WM_LBUTTONDBLCLK, x, y, keys | MK_LBUTTON);
  } else if (cmd == L"form-key") {
    // A key on the current canvas, with Shift and Ctrl as the words say.
    static const struct { const wchar_t* name; UINT vk; } kKeys[] = {
        {L"Insert", VK_INSERT}, {L"Delete", VK_DELETE}, {L"Left", VK_LEFT},     {L"Right", VK_RIGHT},
        {L"Up", VK_UP},         {L"Down", VK_DOWN},     {L"Escape", VK_ESCAPE}, {L"PageUp", VK_PRIOR},
        {L"PageDown", VK_NEXT}, {L"Enter", VK_RETURN},
    };
    UINT vk = 0;
    std::wstring name = words.empty() ? L"" : words[0];
    for (const auto& k : kKeys)
      if (name == k.name) vk = k.vk;
    if (!vk && name.size() == 1) vk = static_cast<UINT>(towupper(name[0]));
    if (!canvasWnd || !vk) {
      log(L"FAIL form-key " + arg);
      return true;
    }
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = has(L"shift") ? 0x80 : 0;
    state[VK_CONTROL] = has(L"ctrl") ? 0x80 : 0;
    ::SetKeyboardState(state);
    ::SendMessageW(canvasWnd, WM_KEYDOWN, vk, 1);
    state[VK_SHIFT] = state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
  } else if (cmd == L"form-toolbox") {
    // Shows the toolbox pane (the frame's child with the pane's id) and
    // dumps its items.
    HWND paneWnd = ::GetDlgItem(frame->m_hWnd, 322);
    auto* pane = dynamic_cast<zfw::CDockablePane*>(zfw::CWnd::FromHandle(paneWnd));
    if (!pane) {
      log(L"FAIL form-toolbox: no pane 322");
      return true;
    }
    frame->ShowPane(pane, true);
    std::ostringstream o;
    o << "[toolbox]\ntitle=" << Utf8(pane->m_title) << "\n";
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
    if (!words.empty()) port::WriteWholeFile(zfw::U(words[0]), o.str());
  } else if (cmd == L"form-activate") {
    // The window of that name becomes current.
    if (view)
      for (CDesignWindow* w : view->Windows())
        if (w->name.GetText() && zfw::W(w->name.GetText()) == arg) ActivateDesignWindow(w, true);
  } else if (cmd == L"form-dump") {
    Dump(view, arg);
  } else {
    log(L"FAIL unknown step: " + cmd);
  }
  return true;
}

}  // namespace zdesigner
