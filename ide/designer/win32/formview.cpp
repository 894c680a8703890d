// The form document and view, and the designed windows with their host
// window procedure.
#include "ide/designer/win32/formview.h"

#include <map>

#include "foundation/savetext.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/documents.h"
#include "ide/framework/win32/app.h"
#include "ide/framework/win32/frame.h"
#include "ide/designer/win32/designer_res.h"
#include "ide/workspace/model/paths.h"
#include "ide/zfl/zfl.h"
#include "ide/zfl/zfl_runtime.h"
#include "port/fs.h"

namespace zdesigner {

namespace {

// A private message to the view: delete the window of the host in lParam
// after asking (posted, so that it runs after the key handler returned).
constexpr UINT kMsgConfirmDelete = WM_APP + 0x130;

// Null while no pane is attached, so each use tests it first. The pane keeps pointers to windows,
// controls and documents, and Forget must be called before one of them dies.
CFormPropertiesSink* g_pane = nullptr;

// Whether the companion of the form at formPath is a file on disk.
bool CompanionOnDisk(const std::u16string& formPath) {
  port::FileFacts facts;
  // An empty path is ruled out before a companion name is made from it, and a folder of that name
  // does not count.
  return !formPath.empty() && port::GetFileFacts(CompanionPath(formPath), facts) && !facts.isFolder;
}

// Finds the designed window behind a host handle. CreateHostWindow adds the entry and
// DestroyPreview removes it; an entry that outlived its window would hand DesignWindowProc a dead
// pointer.
std::map<HWND, CDesignWindow*>& Hosts() {
  static std::map<HWND, CDesignWindow*> hosts;
  return hosts;
}

std::u16string Str(const CWString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }
std::wstring WStr(const CWString& s) { return zfw::W(Str(s)); }

CDesignWindow* FindDesignWindowByHandle(HWND host) {
  auto it = Hosts().find(host);
  return it == Hosts().end() ? nullptr : it->second;
}

// The view answers command 104 with SetModified. It is sent, not posted, so the document is
// already marked when this returns, and windows made during a load mark it too.
void NotifyFormModified(CDesignWindow* w) {
  if (w->view && w->view->m_hWnd) ::SendMessageW(w->view->m_hWnd, WM_COMMAND, 104, 0);
}

void InvalidateCanvas(CDesignWindow* w) {
  if (w->canvas && w->canvas->m_hWnd) ::InvalidateRect(w->canvas->m_hWnd, nullptr, TRUE);
}

// The style is read, changed and written back so that the other bits survive. Windows applies a
// changed frame only after SWP_FRAMECHANGED; the -1 values are ignored because of the two NO
// flags.
void ChangeStyle(HWND host, bool extended, DWORD bits, bool on) {
  int index = extended ? GWL_EXSTYLE : GWL_STYLE;
  LONG style = ::GetWindowLongW(host, index);
  style = on ? (style | static_cast<LONG>(bits)) : (style & ~static_cast<LONG>(bits));
  ::SetWindowLongW(host, index, style);
  ::SetWindowPos(host, nullptr, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOZORDER);
}

// The host window's outer rectangle in the view's client coordinates.
RECT OuterRect(CDesignWindow* w) {
  // The RECT is passed as two points, from the screen to the parent. With the view's client corner
  // at 300,200 on the screen, a host at 320,220 gives 20,20.
  RECT r;
  ::GetWindowRect(w->host, &r);
  ::MapWindowPoints(nullptr, ::GetParent(w->host), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Replaces the procedure of the host window. Messages that break out of the switch go on to the
// previous procedure, so the host keeps its own behaviour; WM_CLOSE and the delete request end
// here.
LRESULT CALLBACK DesignWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CDesignWindow* w = FindDesignWindowByHandle(hwnd);
  if (!w) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    // The lParam of WM_MOVE gives the corner of the client area, without the frame, so the outer
    // rectangle is asked for instead.
    case WM_MOVE: {
      // The node keeps the outer position, which a reload gives back.
      RECT r = OuterRect(w);
      w->x = r.left;
      w->y = r.top;
      if (g_pane) g_pane->RefreshWindowProperties(w, 3);
      NotifyFormModified(w);
      break;
    }
    // The canvas fills the client area, whose size comes in lParam, but the node keeps the outer
    // size, frame included. Until a canvas exists nothing is recorded.
    case WM_SIZE:
      if (w->canvas && w->canvas->m_hWnd) {
        ::MoveWindow(w->canvas->m_hWnd, 0, 0, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                     TRUE);
        RECT r;
        ::GetWindowRect(hwnd, &r);
        w->width = r.right - r.left;
        w->height = r.bottom - r.top;
        if (g_pane) g_pane->RefreshWindowProperties(w, 3);
        NotifyFormModified(w);
      }
      break;
    // The close button does nothing in the designer; a window is deleted through
    // kNotifyDeleteWindow, which asks first.
    case WM_CLOSE: return 0;
    // Presses on the title bar or frame never reach the canvas, so they activate the window here.
    // The break lets the usual moving and sizing follow.
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK: ActivateDesignWindow(w, true); break;
    case WM_COMMAND:
      // The whole wParam is compared, not just its low word. What lParam holds depends on the
      // code: a flag for activation, a control pointer for the two control codes, a string pointer
      // for the relative path.
      switch (wParam) {
        case canvas::kNotifyActivate: ActivateDesignWindow(w, lParam != 0); break;
        case canvas::kNotifyShowControl:
          if (g_pane && lParam) g_pane->ShowControlProperties(reinterpret_cast<canvas::CZFLControl*>(lParam));
          break;
        case canvas::kNotifyControlMoved:
          if (g_pane && lParam) g_pane->RefreshControlPosition(reinterpret_cast<canvas::CZFLControl*>(lParam));
          break;
        case canvas::kNotifyRedraw: InvalidateCanvas(w); break;
        case canvas::kNotifyModified: NotifyFormModified(w); break;
        case canvas::kNotifyDeleteWindow:
          // The host handle is posted, not the object pointer: the view looks it up again on
          // arrival, and a window deleted in the meantime is simply not found.
          if (w->view && w->view->m_hWnd)
            ::PostMessageW(w->view->m_hWnd, kMsgConfirmDelete, 0, reinterpret_cast<LPARAM>(hwnd));
          return 0;
        case canvas::kNotifyRelativePath:
          // The string is both input and result and belongs to the sender, so this code must be
          // sent, not posted. Without a document the path stays as it was.
          if (auto* path = reinterpret_cast<CWString*>(lParam)) {
            if (zfw::CDocument* doc = w->view ? w->view->GetDocument() : nullptr)
              *path = MakeFormRelativePath(zfw::U(doc->m_path), Str(*path)).c_str();
          }
          break;
        default: break;
      }
      break;
    default: break;
  }
  return w->previousProc ? ::CallWindowProcW(w->previousProc, hwnd, msg, wParam, lParam)
                         : ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Only Wnd_CreateWindow is required from the runtime; the data node and the caption are skipped
// when their functions cannot be bound.
bool CreateHostWindow(CDesignWindow* w, CZFLEditorView* view, const RECT& rect) {
  auto create = Bind<Wnd_CreateWindowFn>("Wnd_CreateWindow");
  if (!create) return false;
  uint32_t handle = create(view->m_hWnd, 6, 0, 0, 0, 0, 1);
  if (!handle) return false;
  w->runtimeHandle = handle;
  if (auto setNode = Bind<Wnd_SetWndDataNodeFn>("Wnd_SetWndDataNode")) setNode(handle, static_cast<CWndNode*>(w));
  w->host = ControlWindow(handle);
  if (!w->host) return false;
  ::SetWindowLongW(w->host, GWL_STYLE, ::GetWindowLongW(w->host, GWL_STYLE) | WS_OVERLAPPEDWINDOW);
  ::SetWindowPos(w->host, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER);
  // Style and size were set before this point, so those changes do not reach DesignWindowProc and
  // write into the node. The map entry precedes the new procedure, which would otherwise not find
  // the window and would bypass the previous procedure.
  Hosts()[w->host] = w;
  w->previousProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(w->host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DesignWindowProc)));
  // The caption starts as the name, which CreateDesignWindow has set by now. For a loaded window,
  // CopyWindowNode and ApplyWindowProperty put the stored caption in its place.
  w->caption = w->name;
  if (auto setCaption = Bind<Ctrl_SetCaptionFn>("Ctrl_SetCaption")) {
    char buffer[256];
    AnsiCaption(Str(w->caption), buffer);
    setCaption(handle, buffer);
  }
  return true;
}

bool CreateDesignCanvas(CDesignWindow* w, CZFLEditorView* view) {
  RECT rc;
  ::GetClientRect(w->host, &rc);
  auto* c = new CZFLCanvasWnd;
  if (!c->Create(w->host, rc, w->runtimeHandle, view->m_hWnd)) {
    delete c;
    return false;
  }
  w->canvas = c;
  return true;
}

void ConfirmDeleteWindow(CDesignWindow* w) {
  wchar_t text[512];
  swprintf(text, 512, L"确实要删除 %ls 窗口吗?", WStr(w->name).c_str());
  // DeleteDesignWindow frees w, so nothing may use it after this call.
  if (zfw::AfxMessageBox(w->view ? w->view->m_hWnd : nullptr, text, MB_YESNO) == IDYES && w->view)
    w->view->DeleteDesignWindow(w);
}

}  // namespace

// --- Designed windows -----------------------------------------------------------

bool InitDesignWindow(int32_t windowType, CDesignWindow* w, CZFLEditorView* view, const RECT& rect,
                      bool showProperties) {
  w->windowType = windowType;
  w->view = view;
  // Every window gets a host, whatever its type: without one its controls
  // would be dropped, and lost on the next save.
  if (!CreateHostWindow(w, view, rect)) return false;
  // The result is not checked: a window may live without a canvas, and code that uses the canvas
  // tests the pointer. Controls loaded into such a window are counted as left out.
  CreateDesignCanvas(w, view);
  if (showProperties && g_pane) g_pane->ShowWindowProperties(w);
  return true;
}

namespace {
// Called when a control goes away, so that the pane does not keep showing a dead pointer.
void ForgetControl(const canvas::CZFLControl* control) {
  if (g_pane) g_pane->Forget(control);
}
}  // namespace

// A null sink detaches the pane and removes the control hook along with it.
void SetFormPropertiesSink(CFormPropertiesSink* sink) {
  g_pane = sink;
  canvas::SetControlGoneHook(sink ? ForgetControl : nullptr);
}

// Zero marks a window without a runtime host, so it is refused before the search through the live
// hosts.
CDesignWindow* DesignWindowOfRuntime(uint32_t handle) {
  if (!handle) return nullptr;
  for (const auto& entry : Hosts())
    if (entry.second && entry.second->runtimeHandle == handle) return entry.second;
  return nullptr;
}

namespace {
// The pane shows the control selected last on the window, else the window.
void ShowPropertiesOf(CDesignWindow* w) {
  if (!g_pane || !w) return;
  // The cast below relies on the canvas selecting nothing but CZFLControl objects.
  canvas::CDiagramEntity* selected = w->canvas ? w->canvas->Editor().GetSelectedObject() : nullptr;
  if (selected)
    g_pane->ShowControlProperties(static_cast<canvas::CZFLControl*>(selected));
  else
    g_pane->ShowWindowProperties(w);
}
}  // namespace

// The selection is shown only when the pane was on another document, so coming back to the same
// form does not reset what it shows. Documents that are not forms cast to null and go straight to
// FollowDocument.
void FollowActiveDocument(zfw::CDocument* document) {
  if (!g_pane) return;
  auto* form = dynamic_cast<CZFLEditorDoc*>(document);
  CZFLEditorView* view = form ? form->GetFormView() : nullptr;
  if (view && g_pane->ShownDocument() != document) view->ShowSelectionProperties();
  g_pane->FollowDocument(document);
}

// Raising the host does more than show it: CurrentWindow takes the topmost child of the view, so
// the toolbar commands act on this window from now on. The focus goes to the canvas, which handles
// the keys.
void ActivateDesignWindow(CDesignWindow* w, bool showProperties) {
  if (!w->host) return;
  ::SetWindowPos(w->host, HWND_TOP, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE);
  if (showProperties && g_pane) g_pane->ShowWindowProperties(w);
  if (w->canvas && w->canvas->m_hWnd) ::SetFocus(w->canvas->m_hWnd);
}

// Brings the live host in line with the node. Index 0 applies all the properties, another index
// just its own step: 14 touches only the minimize box. The form is marked modified even when there
// is no host or no step matches, as with 13 and 17.
void ApplyWindowProperty(CDesignWindow* w, int index) {
  HWND host = w->host;
  auto step = [&](int i) { return index == 0 || index == i; };
  if (host) {
    if (step(1)) {
      if (auto f = Bind<Ctrl_SetCaptionFn>("Ctrl_SetCaption")) {
        char buffer[256];
        AnsiCaption(Str(w->caption), buffer);
        f(w->runtimeHandle, buffer);
      }
    }
    // A border of -1 means not set and leaves the host's style alone. WS_CAPTION contains the
    // WS_BORDER bit, so clearing WS_BORDER is enough to take the title bar away.
    if (step(2) && w->border != -1) {
      if (w->border != 0) {
        ChangeStyle(host, false, WS_CAPTION, true);
        if (w->resizable != 0) ChangeStyle(host, false, WS_THICKFRAME, true);
      } else {
        ChangeStyle(host, false, WS_BORDER, false);
      }
    }
    if (step(3) && w->clientStyle != -1) ChangeStyle(host, true, WS_EX_CLIENTEDGE, w->clientStyle == 1);
    if (step(4) && !Str(w->icon).empty()) {
      // When the file cannot be loaded, the window keeps the icon it had.
      HICON icon = static_cast<HICON>(
          ::LoadImageW(nullptr, WStr(w->icon).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
      if (icon) ::SendMessageW(host, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    // A picture path that AnsiPath cannot convert is not handed to the runtime, but the canvas is
    // repainted either way.
    auto skinFile = [&] {
      char buffer[256];
      auto f = Bind<Ctrl_SetSkinFileFn>("Ctrl_SetSkinFile");
      if (f && AnsiPath(Str(w->backgroundPicture), buffer)) f(w->runtimeHandle, buffer);
      InvalidateCanvas(w);
    };
    // Kind 0 sets the system's button face colour, kind 1 loads the picture if one is named, and
    // kind 2 leaves the runtime alone and only repaints the canvas.
    if (step(5)) {
      if (w->backgroundKind == 0) {
        if (auto f = Bind<Ctrl_SetSkinColorFn>("Ctrl_SetSkinColor")) f(w->runtimeHandle, ::GetSysColor(COLOR_BTNFACE));
        InvalidateCanvas(w);
      } else if (w->backgroundKind == 1) {
        if (!Str(w->backgroundPicture).empty()) skinFile();
      } else if (w->backgroundKind == 2) {
        InvalidateCanvas(w);
      }
    }
    if (step(6) && w->backgroundKind == 1 && !Str(w->backgroundPicture).empty()) skinFile();
    if ((step(7) || step(8)) && w->backgroundKind == 2) InvalidateCanvas(w);
    // A change of any one of place and size moves the host with all four values, so the other
    // three must be current in the node. The move comes back to DesignWindowProc, which writes the
    // resulting rectangle into the node.
    if (index == 0 || (index >= 9 && index <= 12)) ::MoveWindow(host, w->x, w->y, w->width, w->height, TRUE);
    // Ties a property index to the node field and the style bit it controls. A field of -1 is not
    // set and leaves the bit as it is; 0 clears it and other values set it.
    struct Flag { int index; int32_t CWndNode::*field; bool extended; DWORD bits; } flags[] = {
        {14, &CWndNode::minimizeButton, false, WS_MINIMIZEBOX}, {15, &CWndNode::maximizeButton, false, WS_MAXIMIZEBOX},
        {16, &CWndNode::helpButton, true, WS_EX_CONTEXTHELP},   {18, &CWndNode::horizontalScroll, false, WS_HSCROLL},
        {19, &CWndNode::verticalScroll, false, WS_VSCROLL},     {20, &CWndNode::leftScroll, true, WS_EX_LEFTSCROLLBAR},
    };
    for (const Flag& f : flags)
      if (step(f.index) && w->*f.field != -1) ChangeStyle(host, f.extended, f.bits, w->*f.field != 0);
  }
  NotifyFormModified(w);
}

// Takes down the live windows but keeps the node itself. The canvas window is closed while its
// object still exists to answer the messages, and only then is the object deleted.
void DestroyPreview(CDesignWindow* w) {
  if (g_pane) g_pane->Forget(w);
  if (w->canvas) {
    if (w->canvas->m_hWnd) ::SendMessageW(w->canvas->m_hWnd, WM_CLOSE, 0, 0);
    delete w->canvas;
    w->canvas = nullptr;
  }
  if (w->runtimeHandle && w->host && ::IsWindow(w->host)) {
    // The previous procedure goes back and the map entry goes away before the runtime deletes the
    // host, so the messages of its destruction do not write into w or mark the form modified.
    if (w->previousProc)
      ::SetWindowLongPtrW(w->host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->previousProc));
    Hosts().erase(w->host);
    if (auto f = Bind<Wnd_DeleteFn>("Wnd_Delete")) f(w->runtimeHandle);
    w->runtimeHandle = 0;
  }
  // Covers a host that was already gone or had no runtime handle, when the block above was
  // skipped. Erasing a missing key does nothing.
  Hosts().erase(w->host);
  w->host = nullptr;
}

// Frees what the window holds but not the object, which the caller deletes. After DestroyPreview
// the handle and canvas are normally cleared, so calling this next does not take the windows down
// twice.
void FreeDesignWindow(CDesignWindow* w) {
  if (g_pane) g_pane->Forget(w);
  if (w->runtimeHandle || w->canvas) DestroyPreview(w);
  w->DestroyContents();
}

// --- Document ---------------------------------------------------------------------

bool CZFLEditorDoc::s_openAsNew = false;

CZFLEditorView* CZFLEditorDoc::GetFormView() const { return dynamic_cast<CZFLEditorView*>(GetView()); }

// The view must already be attached, since it does the loading. With s_openAsNew set, the path is
// not read and the stamp stays empty.
bool CZFLEditorDoc::OnOpenDocument(const std::wstring& path) {
  CZFLEditorView* view = GetFormView();
  if (!view) return false;
  diskStamp = zfw::FileStamp();
  if (s_openAsNew) return true;
  std::wstring error;
  // The stamp is taken before the file is read. If another program writes the file during the
  // load, the next save then sees a change and asks.
  diskStamp = zfw::StampOfFile(zfw::U(path));
  if (!view->Load(path, error)) {
    zfw::AfxMessageBox(nullptr, error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (view->LeftOut() > 0)
    zfw::AfxMessageBox(nullptr,
                       L"有 " + std::to_wstring(view->LeftOut()) +
                           L" 个窗口或控件无法在设计器中显示; 保存时它们不会被写入文件。",
                       MB_OK | MB_ICONEXCLAMATION);
  // Handler names a save would refuse (written by hand or by an earlier
  // release, or named like something the companion has come to declare)
  // are told now, not only when the next save fails.
  FormTexts texts;
  BuildFormText(view->Describe(), zfw::U(path), texts);
  auto faults = FormHandlerFaults(zfw::U(path), texts.handlerNames);
  if (!faults.empty()) {
    std::u16string text = u"界面 " + zfw::U(path) + u" 中有不能保存的事件处理函数名称:";
    for (const auto& [handler, fault] : faults) text += u"\n\n" + FormHandlerFaultText(handler, fault) + u"。";
    text += u"\n\n改名之前, 这个界面不能保存。";
    zfw::AfxMessageBox(nullptr, zfw::W(text), MB_OK | MB_ICONEXCLAMATION);
  }
  // Creating and moving the windows during the load has marked the form modified, so the flag is
  // cleared last.
  SetModifiedFlag(false);
  return true;
}

bool CZFLEditorDoc::OnSaveDocument(const std::wstring& path) {
  CZFLEditorView* view = GetFormView();
  return view && view->Save(path);
}

// Keeps a " *" at the end of the frame title in step with the flag: "Main" becomes "Main *" and
// back. The flag is stored before the frame is tested, so it also holds for a document without a
// frame.
void CZFLEditorDoc::SetModifiedFlag(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  if (!m_frame || !m_frame->m_hWnd) return;
  std::wstring title = m_frame->GetText();
  const std::wstring marker = L" *";
  bool marked = title.size() >= 2 && title.compare(title.size() - 2, 2, marker) == 0;
  if (modified && !marked) title += marker;
  if (!modified && marked) {
    while (!title.empty() && (title.back() == L' ' || title.back() == L'*')) title.pop_back();
  }
  ::SetWindowTextW(m_frame->m_hWnd, title.c_str());
}

// --- View -------------------------------------------------------------------------

CZFLEditorView::CZFLEditorView() { AddCommands(); }

// WM_DESTROY has usually emptied the list already; FreeAll then finds nothing to do.
CZFLEditorView::~CZFLEditorView() {
  if (g_pane && GetDocument()) g_pane->Forget(GetDocument());
  FreeAll();
}

bool CZFLEditorView::Create(HWND parent) {
  return CreateEx(0, L"ZFLEditorView", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, parent, nullptr,
                  reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
}

void CZFLEditorView::SetModified() {
  if (zfw::CDocument* doc = GetDocument()) doc->SetModifiedFlag(true);
}

// Each window leaves the list before it is destroyed, so a lookup made by messages during the
// destruction cannot find it.
void CZFLEditorView::FreeAll() {
  while (!windows_.empty()) {
    CDesignWindow* w = windows_.front();
    windows_.erase(windows_.begin());
    DestroyPreview(w);
    FreeDesignWindow(w);
    delete w;
  }
}

// The view owns the window from the moment it is in windows_. When InitDesignWindow fails, the
// window never enters the list and is freed here.
CDesignWindow* CZFLEditorView::CreateDesignWindow(const RECT& rect, int32_t windowType, bool showProperties) {
  auto* w = new CDesignWindow;
  std::vector<std::u16string> names;
  // The new window is not in the list yet, so only the names of the others count as taken.
  for (CDesignWindow* other : windows_) names.push_back(Str(other->name));
  w->name = canvas::LowestFreeName(u"窗口", names).c_str();
  if (!InitDesignWindow(windowType, w, this, rect, showProperties)) {
    FreeDesignWindow(w);
    delete w;
    return nullptr;
  }
  // Place and size are read back from the host, since the system may have adjusted them. A rect of
  // 20,20,500,400 taken as asked gives x 20, y 20, width 480 and height 380.
  RECT r = OuterRect(w);
  w->x = r.left;
  w->y = r.top;
  w->width = r.right - r.left;
  w->height = r.bottom - r.top;
  windows_.push_back(w);
  ActivateDesignWindow(w, false);
  // InitDesignWindow showed the properties before the window had its place:
  // the grid shows the place and size the window has now.
  if (showProperties && g_pane) g_pane->ShowWindowProperties(w);
  return w;
}

// Builds a live window from a parsed node. The parsed tree belongs to the form library and is
// cleared after the load, so the window must not keep pointers into it.
CDesignWindow* CZFLEditorView::LoadWindowFromNode(const CWndNode* parsed) {
  RECT rect = {parsed->x, parsed->y, parsed->x + parsed->width, parsed->y + parsed->height};
  CDesignWindow* w = CreateDesignWindow(rect, parsed->windowType, false);
  if (!w) return nullptr;
  // A handle in the parsed node would not be that of this host, so the live one is held aside
  // during the copy and put back. ApplyWindowProperty and DestroyPreview depend on it.
  uint32_t handle = w->runtimeHandle;
  CopyWindowNode(w, parsed);
  w->runtimeHandle = handle;
  ApplyWindowProperty(w, 0);
  // Controls sit two levels below the window, inside layers. Nodes of another kind are skipped
  // without being counted; a control that cannot be made adds to leftOut_, which leads to the
  // warning on opening and the question before saving.
  for (CTreeNode* layer = parsed->firstChild; layer; layer = layer->nextSibling) {
    if (FormNodeKind(layer) != kFormNodeLayer) continue;
    for (CTreeNode* n = layer->firstChild; n; n = n->nextSibling) {
      if (FormNodeKind(n) != kFormNodeControl) continue;
      if (!w->canvas || !w->canvas->Editor().CreateControlFromNode(static_cast<CControlNode*>(n))) ++leftOut_;
    }
  }
  if (w->canvas) {
    ::SetWindowPos(w->canvas->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Creating the controls counts as editing for the container, so its flag is cleared after the
    // load.
    w->canvas->Editor().GetDiagramEntityContainer()->SetModified(false);
  }
  // The controls are loaded as they are dropped, the last one selected: the
  // pane shows what the handles show.
  ShowPropertiesOf(w);
  InvalidateCanvas(w);
  return w;
}

CDesignWindow* CZFLEditorView::FindDesignWindow(HWND host) const {
  // A null handle is refused first, because a window whose preview is gone has a null host and
  // would match it.
  if (!host || !::IsWindow(host)) return nullptr;
  for (CDesignWindow* w : windows_)
    if (w->host == host) return w;
  return nullptr;
}

// The pointer is only compared until it is found in the list, so one that this view does not hold
// is ignored without being read.
void CZFLEditorView::DeleteDesignWindow(CDesignWindow* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return;
  DestroyPreview(window);
  windows_.erase(it);
  FreeDesignWindow(window);
  delete window;
  SetModified();
}

void CZFLEditorView::ShowSelectionProperties() { ShowPropertiesOf(CurrentWindow()); }

// The current window is the topmost child of the view, which is where ActivateDesignWindow puts a
// host. A topmost child that is not a designed window gives null.
CDesignWindow* CZFLEditorView::CurrentWindow() const {
  HWND top = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  return top ? FindDesignWindow(top) : nullptr;
}

// Reads the form through the library and builds the live windows. The view's save state is reset
// at the start and filled in only after a successful parse, apart from companionSeen_, which is
// noted first for the later merge.
bool CZFLEditorView::Load(const std::wstring& path, std::wstring& error) {
  leftOut_ = 0;
  askBeforeSave_ = false;
  companionSeen_ = CompanionOnDisk(zfw::U(path));
  if (path.empty()) {
    error = L"没有界面描述文件的路径";
    return false;
  }
  // The library takes a narrow path in a buffer of 256 bytes; a path that does not fit is refused
  // instead of being cut short.
  char narrow[256];
  if (!AnsiPath(zfw::U(path), narrow)) {
    error = L"界面描述文件的路径过长: " + path;
    return false;
  }
  auto init = Bind<ZFDefaultInitFn>("ZFDefaultInit");
  auto parse = Bind<ZFParseFn>("ZFParse");
  auto noSearch = Bind<ZFSetNoSearchFunctionFn>("ZFSetNoSearchFunction");
  auto absolute = Bind<ZFSetAbsolutePathTypeFn>("ZFSetAbsolutePathType");
  auto root = Bind<ZFGetCodeRootNodeFn>("ZFGetCodeRootNode");
  auto clear = Bind<ZFClearFn>("ZFClear");
  // All six functions are tested before the first one is called, so the library is not left
  // initialized without a way to clear it.
  if (!init || !parse || !noSearch || !absolute || !root || !clear) {
    error = L"界面描述库 zfl.dll 缺少所需的函数";
    return false;
  }
  if (!init(-1)) {
    error = L"界面描述库 zfl.dll 初始化失败";
    return false;
  }
  noSearch(1);
  absolute(1);
  if (!parse(narrow, 1)) {
    clear();
    // A form that is there but cannot be read (held open by another
    // program, no right to read it) or is gone says so, in the words every
    // reader of a document uses; only a form that was read does not parse.
    if (port::ReadAccess(zfw::U(path)) != port::FsResult::Ok)
      error = L"无法打开界面描述文件 " + path + L": " + zfw::W(CannotReadFileSentence(zfw::U(path)));
    else
      error = L"无法解析界面描述文件: " + path;
    return false;
  }
  // A window that cannot be made counts as one item left out, whatever number of controls it has.
  if (auto* top = static_cast<CTreeNode*>(root())) {
    for (CTreeNode* n = top->firstChild; n; n = n->nextSibling) {
      if (FormNodeKind(n) != kFormNodeWindow) continue;
      if (!LoadWindowFromNode(static_cast<CWndNode*>(n))) ++leftOut_;
    }
  }
  // The tree may go now: LoadWindowFromNode has built the live windows from it.
  clear();
  askBeforeSave_ = leftOut_ > 0;
  // The handler names as loaded are the baseline for the next save, which passes them on together
  // with the renames made since.
  FormTexts texts;
  BuildFormText(Describe(), zfw::U(path), texts);
  savedHandlers_ = texts.handlerNames;
  handlerRenames_.Clear();
  return true;
}

std::u16string CZFLEditorView::FormPath() const {
  return m_pDocument ? zfw::U(m_pDocument->m_path) : std::u16string();
}

// The entries point at the live nodes and do not copy the windows, so a description must be used
// before a window is changed or deleted. A window without a canvas gets no controls.
FormDescription CZFLEditorView::Describe() const {
  FormDescription form;
  for (CDesignWindow* w : windows_) {
    FormWindowEntry entry;
    entry.node = w;
    if (w->canvas) entry.controls = w->canvas->Editor().DescribeControls();
    form.windows.push_back(entry);
  }
  return form;
}

// All questions and refusals come before SaveFormFiles, so a false from one of them leaves the
// files as they were and the form still modified.
bool CZFLEditorView::Save(const std::wstring& path) {
  if (askBeforeSave_) {
    if (zfw::AfxMessageBox(m_hWnd, L"载入时有窗口或控件未能显示, 保存后它们将从文件中消失。仍要保存吗?",
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    // One yes is enough: later saves of this form do not ask again until it is loaded anew.
    askBeforeSave_ = false;
  }
  FormDescription form = Describe();
  FormTexts texts;
  std::u16string formPath = zfw::U(path);
  BuildFormText(form, formPath, texts);
  // A form saved under a name of its own companion would be written over
  // the user's handler code: the IDE's rule of one file decides.
  if (!texts.companion.empty() && zfw::SameFilePath(CompanionPath(formPath), formPath)) {
    zfw::AfxMessageBox(m_hWnd, zfw::W(FormIsItsCompanionText(formPath)), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Saved under another name, the form carries its companion: the new one
  // starts from the user's handler code of the name it had.
  std::u16string savedFrom;
  if (m_pDocument && !m_pDocument->m_path.empty() && !zfw::SameFilePath(zfw::U(m_pDocument->m_path), formPath))
    savedFrom = zfw::U(m_pDocument->m_path);
  // A companion open in an editor takes the merged text after the save. One
  // with unsaved edits would lose them (or, saved later, write over the
  // merge), and the one a Save As starts from would be carried without
  // them: the form is not saved until that document is saved or closed.
  zfw::CDocument* openCompanion = nullptr;
  if (!texts.companion.empty()) {
    std::u16string zmh = CompanionPath(formPath);
    std::u16string fromZmh = savedFrom.empty() ? std::u16string() : CompanionPath(savedFrom);
    zfw::CDocument* unsaved = nullptr;
    if (zfw::CWinAppEx* app = zfw::AfxGetApp(); app && app->m_pMainWnd) {
      for (zfw::CMDIChildWnd* child : app->m_pMainWnd->Children()) {
        zfw::CDocument* d = child ? child->m_doc : nullptr;
        // This form, children without a document and documents that have no path yet cannot be the
        // companion.
        if (!d || d == m_pDocument || d->m_path.empty()) continue;
        bool isTarget = zfw::SameFilePath(zfw::U(d->m_path), zmh);
        bool isSource = !fromZmh.empty() && zfw::SameFilePath(zfw::U(d->m_path), fromZmh);
        // Only the target is remembered for reloading, as it is the file that receives the merge.
        // The source of a Save As matters here just for its unsaved edits.
        if (isTarget) openCompanion = d;
        if ((isTarget || isSource) && d->IsModified()) unsaved = d;
      }
    }
    if (unsaved) {
      zfw::AfxMessageBox(m_hWnd,
                         L"事件代码文件 " + unsaved->m_path +
                             L" 已在编辑器中打开且有未保存的修改; 请先保存或关闭它, 再保存界面",
                         MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  // The form file may have been changed, deleted or renamed by another
  // program since it was read: the user decides, as for a code file.
  auto* doc = dynamic_cast<CZFLEditorDoc*>(m_pDocument);
  // The stamp describes the file the document came from, so it is compared only when saving to
  // that same file. The question defaults to No.
  if (doc && !doc->m_path.empty() && zfw::SameFilePath(zfw::U(doc->m_path), formPath)) {
    zfw::DiskChange change = zfw::DiskChangeSince(doc->diskStamp, formPath);
    if (change != zfw::DiskChange::kNone &&
        zfw::AfxMessageBox(m_hWnd, zfw::W(zfw::DiskChangeQuestion(change, formPath)),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return false;
  }
  // The form in GBK and the companion merged in its own encoding; nothing
  // is written when either cannot be, and the user is told why.
  // Handlers renamed in the events page take their code to the new name;
  // what the user should know about it is told after the save.
  std::u16string why;
  std::vector<std::u16string> notes;
  // The merge needs both the handler names of the last load or save and the renames made since
  // then, to carry the user's code along.
  texts.savedHandlers = savedHandlers_;
  texts.renamedHandlers = handlerRenames_.Renames();
  if (!SaveFormFiles(formPath, texts, &why, nullptr, nullptr, savedFrom, companionSeen_, &notes)) {
    zfw::AfxMessageBox(m_hWnd, zfw::W(why), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The baseline moves on only after a successful save, so a refused one can be tried again with
  // the same names and renames.
  savedHandlers_ = texts.handlerNames;
  handlerRenames_.Clear();
  if (!notes.empty()) {
    std::u16string text = u"界面已保存。";
    for (const std::u16string& note : notes) text += u"\n\n" + note;
    zfw::AfxMessageBox(m_hWnd, zfw::W(text), MB_OK | MB_ICONINFORMATION);
  }
  companionSeen_ = CompanionOnDisk(formPath);
  // The new stamp covers the write just made; with the old one, the next save would report it as a
  // change by another program.
  if (doc) doc->diskStamp = zfw::StampOfFile(formPath);
  // Reading the companion again loses nothing, since a target with unsaved edits has stopped the
  // save above.
  if (openCompanion) openCompanion->OnOpenDocument(openCompanion->m_path);
  for (CDesignWindow* w : windows_)
    if (w->canvas) w->canvas->Editor().GetDiagramEntityContainer()->SetModified(false);
  return true;
}

// Each command looks up the current window when it runs, not when it is registered, so it follows
// the window activated last. The second function of a pair sets the enabled and checked state and
// must cope with there being no canvas.
void CZFLEditorView::AddCommands() {
  auto canvasOf = [this]() -> canvas::CZFLEditor* {
    CDesignWindow* w = CurrentWindow();
    return w && w->canvas ? &w->canvas->Editor() : nullptr;
  };
  auto redraw = [this] {
    CDesignWindow* w = CurrentWindow();
    if (w && w->canvas && w->canvas->m_hWnd)
      ::RedrawWindow(w->canvas->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  };
  commands_.On(ID_FORM_NEW_OVERLAPPED, [this] {
    RECT r = {20, 20, 500, 400};
    if (CreateDesignWindow(r, 2, true)) SetModified();
  });
  commands_.On(ID_FORM_SHOW_MARGINS, [=] {
    if (auto* c = canvasOf()) {
      c->ShowMargin(!c->IsMarginVisible());
      redraw();
    }
  }, [=](zfw::CmdUI& ui) {
    auto* c = canvasOf();
    ui.Enable(c != nullptr);
    ui.SetCheck(c && c->IsMarginVisible() ? 1 : 0);
  });
  commands_.On(ID_FORM_SNAP_MARGINS, [=] {
    // Switches between 0 and 2; any value other than 2 becomes 2.
    if (auto* c = canvasOf()) c->SetRestraints(c->GetRestraints() == 2 ? 0 : 2);
  }, [=](zfw::CmdUI& ui) {
    auto* c = canvasOf();
    ui.Enable(c != nullptr);
    ui.SetCheck(c && c->GetRestraints() == 2 ? 1 : 0);
  });
  commands_.On(ID_FORM_SHOW_GRID, [=] {
    if (auto* c = canvasOf()) {
      c->ShowGrid(!c->IsGridVisible());
      redraw();
    }
  }, [=](zfw::CmdUI& ui) {
    auto* c = canvasOf();
    ui.Enable(c != nullptr);
    ui.SetCheck(c && c->IsGridVisible() ? 1 : 0);
  });
  commands_.On(ID_FORM_SNAP_GRID, [=] {
    if (auto* c = canvasOf()) c->SetSnapToGrid(!c->GetSnapToGrid());
  }, [=](zfw::CmdUI& ui) {
    auto* c = canvasOf();
    ui.Enable(c != nullptr);
    ui.SetCheck(c && c->GetSnapToGrid() ? 1 : 0);
  });
  struct Align { int id; void (canvas::CDiagramEditor::*op)(); } aligns[] = {
      {ID_FORM_ALIGN_LEFT, &canvas::CDiagramEditor::AlignLeft},
      {ID_FORM_ALIGN_RIGHT, &canvas::CDiagramEditor::AlignRight},
      {ID_FORM_ALIGN_TOP, &canvas::CDiagramEditor::AlignTop},
      {ID_FORM_ALIGN_BOTTOM, &canvas::CDiagramEditor::AlignBottom},
  };
  for (const Align& a : aligns) {
    // The lambda holds its own copy of the method pointer, because the table is gone by the time a
    // command runs.
    auto op = a.op;
    commands_.On(a.id, [=] {
      if (auto* c = canvasOf()) {
        (c->*op)();
        // The alignment is called directly on the editor, so the form is marked modified here.
        if (CDesignWindow* w = CurrentWindow()) NotifyFormModified(w);
      }
    }, [=](zfw::CmdUI& ui) {
      auto* c = canvasOf();
      // Aligning needs something to align to, so one selected control is not enough.
      ui.Enable(c && c->GetSelectedCount() > 1);
    });
  }
}

LRESULT CZFLEditorView::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_COMMAND:
      // This is the message NotifyFormModified sends; other commands go on to Default.
      if (w == 104) {
        SetModified();
        return 0;
      }
      break;
    case kMsgConfirmDelete:
      // The window may have been deleted while the message waited in the queue; the lookup then
      // gives null and no question is asked.
      if (CDesignWindow* window = FindDesignWindow(reinterpret_cast<HWND>(l))) ConfirmDeleteWindow(window);
      return 0;
    // A parent gets WM_DESTROY before its children are destroyed, so the hosts still exist here
    // and DestroyPreview can restore their procedures and delete them through the runtime.
    case WM_DESTROY:
      FreeAll();
      break;
    default:
      break;
  }
  return Default(msg, w, l);
}

}  // namespace zdesigner
