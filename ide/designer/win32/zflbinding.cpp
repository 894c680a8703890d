/*
 * Connects the form designer to the form library and to GDI. SetFormLibrary stores the module and
 * installs the one CZflRuntime, whose methods reach the library's exports by name or act on the
 * window that ControlWindow finds for a handle. The capture functions have live windows print
 * themselves into a memory bitmap, which is then copied to the canvas. CGdiSurface carries out the
 * canvas's drawing calls on a device context. Without a library, lookups yield null and callers
 * skip the work.
 */
#include "ide/designer/win32/zflbinding.h"

#include <iterator>

#include "ide/designer/model/form_code.h"
#include "ide/workspace/model/paths.h"
#include "ide/zfl/zfl_runtime.h"

namespace zdesigner {

namespace {

HMODULE g_module = nullptr;

RECT Win(const canvas::CRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// One capture: the captured control's procedure is replaced for the time of
// one WM_PRINT, so that its WM_PRINTCLIENT reaches it as a WM_PAINT whose
// wParam is the memory device context: the controls paint into it as they
// do for a WM_PAINT with a given device context. Nothing process-wide is
// patched.
struct CPrintCapture {
  // Null means that no procedure was taken over, so there is nothing to restore.
  WNDPROC previous = nullptr;
  HDC printDc = nullptr;
  HWND window = nullptr;
};
// A window procedure gets no context argument, so it finds its capture here. That allows one
// capture at a time.
CPrintCapture* g_active = nullptr;

LRESULT CALLBACK PrintClientWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CPrintCapture* c = g_active;
  if (!c || c->window != hwnd || !c->previous) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_PRINTCLIENT) {
    c->printDc = reinterpret_cast<HDC>(wParam);
    LRESULT r = CallWindowProcW(c->previous, hwnd, WM_PAINT, wParam, lParam);
    c->printDc = nullptr;
    return r;
  }
  return CallWindowProcW(c->previous, hwnd, message, wParam, lParam);
}

void BeginPrintCapture(CPrintCapture& c, HWND window) {
  // Set before the procedure is replaced, so that the first message to reach the new one already
  // finds its capture.
  g_active = &c;
  c.window = window;
  c.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PrintClientWindowProc));
}

// Puts the procedure back before clearing g_active; in the other order a message arriving between
// the two would fall to DefWindowProcW instead of the control.
void EndPrintCapture(CPrintCapture& c) {
  if (c.previous) {
    SetWindowLongPtrW(c.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.previous));
    c.previous = nullptr;
  }
  g_active = nullptr;
}

// Keeps no state of its own. A null export or window turns a call into a no-op, and
// CreateChildControl then reports false.
class CZflRuntime : public canvas::CFormRuntime {
 public:
  bool CreateChildControl(uint32_t window, CControlNode* node) override {
    auto f = Bind<Ctrl_CreateChildControlFn>("Ctrl_CreateChildControl");
    return f && f(window, node) != 0;
  }
  void ClearControl(CControlNode* node) override {
    if (auto f = Bind<Ctrl_ClearControlFn>("Ctrl_ClearControl")) f(node);
  }
  void SetCaption(uint32_t handle, const std::u16string& text) override {
    auto f = Bind<Ctrl_SetCaptionFn>("Ctrl_SetCaption");
    if (!f) return;
    char buffer[256];
    AnsiCaption(text, buffer);
    f(handle, buffer);
  }
  void Enable(uint32_t handle, bool enable) override {
    if (auto f = Bind<Ctrl_EnableFn>("Ctrl_Enable")) f(handle, enable ? 1 : 0);
  }
  void MoveControl(uint32_t handle, int x, int y, int width, int height) override {
    if (HWND hwnd = ControlWindow(handle)) MoveWindow(hwnd, x, y, width, height, TRUE);
  }
  // Sent, not posted: the host has handled the command when this returns. The command fills the
  // whole wParam and the value goes in lParam.
  void SendHostCommand(uint32_t window, unsigned command, intptr_t value) override {
    if (HWND host = ControlWindow(window)) SendMessageW(host, WM_COMMAND, command, static_cast<LPARAM>(value));
  }
  // The canvas rectangle holds edges, not a size. The call is qualified because this method's name
  // hides the free function.
  void CaptureControlImage(uint32_t handle, canvas::CCanvasSurface& dc, const canvas::CRect& r) override {
    if (HDC hdc = static_cast<HDC>(dc.NativeHandle()))
      zdesigner::CaptureControlImage(handle, hdc, r.left, r.top, r.right, r.bottom);
  }
  void CaptureWindowImage(uint32_t window, canvas::CCanvasSurface& dc, const canvas::CRect& r) override {
    if (HDC hdc = static_cast<HDC>(dc.NativeHandle()))
      zdesigner::CaptureWindowImage(window, hdc, r.left, r.top, r.right, r.bottom);
  }
};

}  // namespace

// A null module detaches the library: exports are no longer found, the runtime stays installed and
// the companion code's folder keeps its last value.
void SetFormLibrary(HMODULE module) {
  g_module = module;
  canvas::SetFormRuntime(&Runtime());
  // The form library lies in ZML's folder: ZML's language file and include
  // files beside it give the companion code's vocabulary.
  wchar_t path[MAX_PATH * 4];
  DWORD n = module ? ::GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path))) : 0;
  // A path that does not fit makes n equal to the buffer size, so a cut path is rejected here.
  // From C:\Zml\form.dll the folder passed on is C:\Zml.
  if (n > 0 && n < std::size(path)) {
    std::u16string folder(reinterpret_cast<const char16_t*>(path), n);
    size_t slash = folder.find_last_of(u"\\/");
    if (slash != std::u16string::npos) SetFormCodeZmlFolder(folder.substr(0, slash));
  }
}
HMODULE FormLibrary() { return g_module; }
FARPROC FormExport(const char* name) { return g_module ? GetProcAddress(g_module, name) : nullptr; }

// Does not ask whether the text was cut, so a shortened caption is still used; AnsiPath refuses
// one.
void AnsiCaption(const std::u16string& text, char (&buffer)[256]) {
  buffer[0] = 0;
  CopyToAnsiBuffer(sizeof buffer, text, buffer);
}

// A shortened path could name another file, so a cut one gives false and an empty buffer.
bool AnsiPath(const std::u16string& path, char (&buffer)[256]) {
  buffer[0] = 0;
  bool cut = false;
  CopyToAnsiBuffer(sizeof buffer, path, buffer, &cut);
  if (cut) buffer[0] = 0;
  return !cut;
}

// Zero stands for no control. IsWindow filters out a handle whose window has already been
// destroyed, so callers need only test for null.
HWND ControlWindow(uint32_t handle) {
  if (!handle) return nullptr;
  auto f = Bind<Ctrl_GetHandleFn>("Ctrl_GetHandle");
  HWND hwnd = f ? static_cast<HWND>(f(handle)) : nullptr;
  return hwnd && IsWindow(hwnd) ? hwnd : nullptr;
}

void CaptureControlImage(uint32_t handle, HDC dc, int left, int top, int right, int bottom) {
  if (g_active) return;  // captures never nest
  HWND hwnd = ControlWindow(handle);
  if (!hwnd) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  // Resizes the real control, not just the picture: for a rectangle from 10,10 to 110,34 a control
  // 80 wide is moved to 10,10 and made 100 by 24. The size is read again because a control may
  // adjust what it is given, as combo boxes do with their height.
  if (wr.right - wr.left != w || wr.bottom - wr.top != h) {
    MoveWindow(hwnd, left, top, w, h, TRUE);
    GetWindowRect(hwnd, &wr);
  }
  int cw = wr.right - wr.left, ch = wr.bottom - wr.top;
  HDC mem = CreateCompatibleDC(dc);
  // Made from dc, not mem: a new memory context holds a monochrome bitmap, and a bitmap compatible
  // with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, cw, ch);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // What lies under the control first: the host window's background at the
  // control's place, for the controls that leave parts of their rectangle
  // unpainted (group boxes, texts).
  if (HWND parent = GetParent(hwnd)) {
    POINT at = {wr.left, wr.top};
    ScreenToClient(parent, &at);
    POINT oldOrigin;
    // Shifts the host's drawing so that the control's corner lands at 0,0: for a control at 30,40
    // in the host the origin becomes -30,-40. It is put back before the control prints.
    SetViewportOrgEx(mem, -at.x, -at.y, &oldOrigin);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(mem, oldOrigin.x, oldOrigin.y, nullptr);
  }
  // The capture lives on this stack frame while g_active points to it, so any return added below
  // must pass through EndPrintCapture first.
  CPrintCapture capture;
  BeginPrintCapture(capture, hwnd);
  // The control's own child windows (a combo box's edit, a list view's
  // header) are printed with it.
  SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(mem),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_OWNED | PRF_CHILDREN);
  BitBlt(dc, left, top, w, h, mem, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while selected into a context, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  EndPrintCapture(capture);
}

// Prints the whole window, frame included, but without its child windows, then copies from the
// client area on.
void CaptureWindowImage(uint32_t handle, HDC dc, int left, int top, int right, int bottom) {
  HWND hwnd = ControlWindow(handle);
  if (!hwnd) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  if (ww <= 0 || wh <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, ww, wh);
  HGDIOBJ old = SelectObject(mem, bitmap);
  SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  // The source offset skips the frame: with the window at 100,100 and its client area at 108,131
  // on the screen, copying starts at 8,31.
  BitBlt(dc, left, top, right - left, bottom - top, mem, origin.x - wr.left, origin.y - wr.top, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

// Created on first use and shared by all callers, who must not delete it.
canvas::CFormRuntime& Runtime() {
  static CZflRuntime runtime;
  return runtime;
}

// --- Surface ------------------------------------------------------------------

void CGdiSurface::SetOrigin(int x, int y) { SetWindowOrgEx(dc_, x, y, nullptr); }

void CGdiSurface::FillRect(const canvas::CRect& r, canvas::Colour c) {
  RECT rc = Win(r);
  HBRUSH brush = CreateSolidBrush(c);
  ::FillRect(dc_, &rc, brush);
  DeleteObject(brush);
}

// When hollow, fill is ignored and the interior stays as it was. The stock brush is not ours to
// delete, hence the test at the end.
void CGdiSurface::Rectangle(const canvas::CRect& r, canvas::Colour pen, canvas::Colour fill, bool hollow) {
  HPEN p = CreatePen(PS_SOLID, 1, pen);
  HBRUSH b = hollow ? static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)) : CreateSolidBrush(fill);
  HGDIOBJ op = SelectObject(dc_, p), ob = SelectObject(dc_, b);
  ::Rectangle(dc_, r.left, r.top, r.right, r.bottom);
  SelectObject(dc_, op);
  SelectObject(dc_, ob);
  DeleteObject(p);
  if (!hollow) DeleteObject(b);
}

void CGdiSurface::FrameRect(const canvas::CRect& r, canvas::Colour c) {
  RECT rc = Win(r);
  HBRUSH brush = CreateSolidBrush(c);
  ::FrameRect(dc_, &rc, brush);
  DeleteObject(brush);
}

// LineTo leaves out the end point: from 0,0 to 10,0 the pixels 0 to 9 are painted.
void CGdiSurface::Line(int x1, int y1, int x2, int y2, canvas::Colour c) {
  HPEN p = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ op = SelectObject(dc_, p);
  MoveToEx(dc_, x1, y1, nullptr);
  LineTo(dc_, x2, y2);
  SelectObject(dc_, op);
  DeleteObject(p);
}

void CGdiSurface::Ellipse(const canvas::CRect& r, canvas::Colour pen, canvas::Colour fill) {
  // A width of 0 gives a pen one pixel wide whatever the context's scaling.
  HPEN p = CreatePen(PS_SOLID, 0, pen);
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ op = SelectObject(dc_, p), ob = SelectObject(dc_, b);
  ::Ellipse(dc_, r.left, r.top, r.right, r.bottom);
  SelectObject(dc_, op);
  SelectObject(dc_, ob);
  DeleteObject(p);
  DeleteObject(b);
}

void CGdiSurface::SetPixel(int x, int y, canvas::Colour c) { ::SetPixel(dc_, x, y, c); }

// Drawn by XOR, so a second call with the same rectangle removes it.
void CGdiSurface::DrawFocusRect(const canvas::CRect& r) {
  RECT rc = Win(r);
  ::DrawFocusRect(dc_, &rc);
}

// Draws in the context's current text colour, clipped to the rectangle. DT_NOPREFIX is not set, so
// an ampersand underlines the next character instead of showing.
void CGdiSurface::Text(const canvas::CRect& r, const std::u16string& text) {
  RECT rc = Win(r);
  int oldMode = SetBkMode(dc_, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc_, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &rc,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SelectObject(dc_, oldFont);
  SetBkMode(dc_, oldMode);
}

}  // namespace zdesigner
