// The form library's runtime: host windows and live controls. Every window
// and control the library makes gets a slot in one table; its handle is
// the slot number + 1, checked on every call.
#include "ide/zfl/zfl_runtime.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "ide/designer/model/form_nodes.h"

namespace {

// Creates host windows and Win32 controls for form-tree nodes and addresses them by number through
// a shared slot table. Wnd_CreateWindow comes first, since Ctrl_CreateChildControl needs a live
// host handle; it looks up the node's kind, creates the control and writes the new handle into the
// node. The skin calls change only the host's slot and invalidate the window, and HostProc later
// paints from that slot. Wnd_Delete frees a host with its controls, while Ctrl_ClearControl
// removes one control and resets its node.
const wchar_t kHostClass[] = L"ZFLHostWindow";

// A null hwnd marks the slot as free. The slot owns its skin bitmap, but the node is a borrowed
// pointer that is not deleted here.
struct Slot {
  HWND hwnd = nullptr;
  bool window = false;          // a host window (else a control)
  uint32_t parent = 0;          // a control's host window handle
  void* node = nullptr;         // a host window's CWndNode
  COLORREF colour = 0;
  bool hasColour = false;
  HBITMAP skin = nullptr;
  int nextId = 1000;            // a host window's next control id
};

// Pointers and references into the table hold only until Allocate appends, because the vector may
// then move its elements.
std::vector<Slot>& Table() {
  static std::vector<Slot> table;
  return table;
}

// Gives null for 0, for a number past the table's end and for a freed slot, so callers need a
// single null test. Handle 3, for example, reads t[2].
Slot* Find(uint32_t handle) {
  std::vector<Slot>& t = Table();
  if (handle == 0 || handle > t.size()) return nullptr;
  Slot* s = &t[handle - 1];
  return s->hwnd ? s : nullptr;
}

// Takes the first free slot before growing the table, so the number of a freed handle is given out
// again. The slot passed in must already carry its hwnd, or it would still count as free.
uint32_t Allocate(const Slot& slot) {
  std::vector<Slot>& t = Table();
  for (size_t i = 0; i < t.size(); ++i) {
    if (!t[i].hwnd) {
      t[i] = slot;
      return static_cast<uint32_t>(i + 1);
    }
  }
  // Keeps the size within 32 bits, so slot number + 1 cannot wrap round to 0, the value for no
  // handle.
  if (t.size() >= 0xFFFFFFFEu) return 0;
  t.push_back(slot);
  return static_cast<uint32_t>(t.size());
}

// Finds host windows only. While CreateWindowExW is still running the window has no slot yet, so
// messages sent during creation get null here and paint in the dialog face colour.
Slot* FindByHwnd(HWND hwnd) {
  for (Slot& s : Table())
    if (s.hwnd == hwnd && s.window) return &s;
  return nullptr;
}

// Releases the bitmap and marks the slot free, but does not destroy the window. Callers copy hwnd
// out first, since it is cleared here.
void FreeSlot(Slot& s) {
  if (s.skin) DeleteObject(s.skin);
  s = Slot();
}

// The host's background: the skin bitmap stretched over the client area,
// else the skin colour, else the dialog face colour.
void PaintBackground(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  Slot* s = FindByHwnd(hwnd);
  if (s && s->skin) {
    BITMAP bm{};
    GetObjectW(s->skin, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s->skin);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted; a bitmap still selected
    // into a context cannot be deleted later by FreeSlot or the skin calls.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  HBRUSH brush = CreateSolidBrush(s && s->hasColour ? s->colour : GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PRINT: {
      // The frame as the system draws it; the background at the client
      // area's place inside the window, whatever the system does with the
      // device context's origin for the client part.
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The client and erase flags are taken out so that the default procedure leaves the client
      // background to the code below.
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam & ~static_cast<LPARAM>(PRF_CLIENT | PRF_ERASEBKGND));
      if (lParam & (PRF_CLIENT | PRF_ERASEBKGND)) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        POINT old;
        // Moves the origin from the window's corner to the client area's. With the window's left
        // edge at 100 and the client area starting at 108, drawing shifts right by 8. The old
        // origin is restored afterwards because the context belongs to the sender.
        OffsetViewportOrgEx(dc, origin.x - wr.left, origin.y - wr.top, &old);
        PaintBackground(hwnd, dc);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
      }
      return r;
    }
    case WM_ERASEBKGND:
      PaintBackground(hwnd, reinterpret_cast<HDC>(wParam));
      // Nonzero tells the system that the background is done, so it does not erase again.
      return 1;
    case WM_PRINTCLIENT:
      PaintBackground(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint sends WM_ERASEBKGND when an erase is pending, which is where the background
      // gets drawn. The pair also validates the update region; without it WM_PAINT would keep
      // coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Static texts, check and radio buttons and group boxes on the
      // host's own background colour.
      Slot* s = FindByHwnd(hwnd);
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      if (s && s->hasColour) {
        // The stock DC brush takes its colour from the device context, so no brush has to be
        // created or freed for each message.
        SetDCBrushColor(dc, s->colour);
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
      }
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Looks the module up by the address of HostProc, which gives the module holding this code whether
// that is a library or the program. The reference count is left alone, so there is nothing to
// release.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&HostProc), &module);
  return module;
}

// The flag is set only on success, so a failed registration is tried again at the next window. A
// class that already exists counts as registered.
bool RegisterHostClass() {
  static bool registered = false;
  if (registered) return true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                           ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                           ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = HostProc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kHostClass;
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

// The Win32 class and styles of each control kind.
struct KindClass {
  int32_t type;
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};
// A type without a row here has no live control: FindKindClass gives null and
// Ctrl_CreateChildControl returns 0. The styles are added to the child, visible and clipping
// styles common to all kinds.
const KindClass kKindClasses[] = {
    {3, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0},
    {4, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0},
    {5, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0},
    {7, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {8, L"BUTTON", BS_GROUPBOX, 0},
    {13, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {15, WC_LISTVIEWW, LVS_REPORT | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {24, PROGRESS_CLASSW, 0, 0},
    {25, L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
    {27, L"SCROLLBAR", SBS_HORZ, 0},
    {28, TRACKBAR_CLASSW, TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, 0},
    {29, UPDOWN_CLASSW, UDS_ARROWKEYS, 0},
    {31, L"STATIC", SS_LEFT | SS_NOTIFY, 0},
    {34, WC_TABCONTROLW, WS_TABSTOP, 0},
    {39, WC_TREEVIEWW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_TABSTOP, WS_EX_CLIENTEDGE},
};

const KindClass* FindKindClass(int32_t type) {
  for (const KindClass& k : kKindClasses)
    if (k.type == type) return &k;
  return nullptr;
}

// A little content so that each kind shows what it is in the preview.
void FillSample(HWND hwnd, int32_t type) {
  switch (type) {
    case 15: {
      // In report view a row's text appears under a column, so the column goes in before the item.
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 60;
      column.pszText = const_cast<LPWSTR>(L"1");
      SendMessageW(hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.pszText = const_cast<LPWSTR>(L"1");
      SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      break;
    }
    case 39: {
      TVINSERTSTRUCTW item{};
      item.hParent = TVI_ROOT;
      item.hInsertAfter = TVI_LAST;
      item.item.mask = TVIF_TEXT;
      item.item.pszText = const_cast<LPWSTR>(L"1");
      SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      break;
    }
    case 24: SendMessageW(hwnd, PBM_SETPOS, 50, 0); break;
    case 27: {
      // Range 0 to 100 with a page of 20 lets the thumb reach 100 - 20 + 1 = 81, so position 40
      // shows it near the middle.
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 40, 0};
      SendMessageW(hwnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
      break;
    }
    case 34: {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(L"1");
      SendMessageW(hwnd, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      break;
    }
    default: break;
  }
}

std::wstring FromAnsi(const char* text) {
  if (!text) return std::wstring();
  // At most 256 bytes are read: the callers' buffers are of that size.
  size_t n = strnlen(text, 256);
  // The first call only measures and the second converts. The length is passed explicitly, so no
  // terminator is counted; empty text measures 0 and skips the second call.
  int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0);
  std::wstring out(static_cast<size_t>(wide), L'\0');
  if (wide > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), &out[0], wide);
  return out;
}

}  // namespace

extern "C" {

// The six numbers are ignored and the window starts at 0, 0 with size 200 by 150. A null parent
// gives an overlapped top-level window; a parent that is no window gives 0.
ZFL_API uint32_t ZFL_CALL Wnd_CreateWindow(void* parent, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  HWND owner = static_cast<HWND>(parent);
  if (owner && !IsWindow(owner)) return 0;
  if (!RegisterHostClass()) return 0;
  DWORD style = (owner ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  HWND hwnd = CreateWindowExW(0, kHostClass, L"", style, 0, 0, 200, 150, owner, nullptr, ThisModule(), nullptr);
  if (!hwnd) return 0;
  Slot slot;
  slot.hwnd = hwnd;
  slot.window = true;
  uint32_t handle = Allocate(slot);
  // Without a handle nobody could delete the window later, so it goes at once.
  if (!handle) DestroyWindow(hwnd);
  return handle;
}

ZFL_API void ZFL_CALL Wnd_SetWndDataNode(uint32_t window, void* node) {
  Slot* s = Find(window);
  if (s && s->window) s->node = node;
}

ZFL_API void ZFL_CALL Wnd_Delete(uint32_t window) {
  Slot* s = Find(window);
  if (!s || !s->window) return;
  // The window's controls go with it; their slots are freed too. Nodes that
  // still name a freed handle find nothing behind it.
  for (Slot& c : Table())
    if (c.hwnd && !c.window && c.parent == window) FreeSlot(c);
  HWND hwnd = s->hwnd;
  // The slot is freed before the window is destroyed, so messages during destruction no longer
  // find it. DestroyWindow takes the child controls along, which is why the loop above only frees
  // their slots.
  FreeSlot(*s);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

ZFL_API void* ZFL_CALL Ctrl_GetHandle(uint32_t handle) {
  Slot* s = Find(handle);
  return s ? s->hwnd : nullptr;
}

ZFL_API void ZFL_CALL Ctrl_SetCaption(uint32_t handle, const char* text) {
  Slot* s = Find(handle);
  if (s) SetWindowTextW(s->hwnd, FromAnsi(text).c_str());
}

ZFL_API void ZFL_CALL Ctrl_SetSkinFile(uint32_t window, const char* path) {
  Slot* s = Find(window);
  if (!s || !s->window || !path) return;
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, FromAnsi(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return;  // an unreadable picture keeps the current skin
  // The old skin is deleted only once the new one has loaded. A colour set earlier stays in the
  // slot, but PaintBackground prefers the skin.
  if (s->skin) DeleteObject(s->skin);
  s->skin = bitmap;
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

ZFL_API void ZFL_CALL Ctrl_SetSkinColor(uint32_t window, uint32_t colour) {
  Slot* s = Find(window);
  if (!s || !s->window) return;
  // The skin has to go, since PaintBackground would otherwise draw it instead of the new colour.
  if (s->skin) {
    DeleteObject(s->skin);
    s->skin = nullptr;
  }
  // Keeps only the three colour bytes of the COLORREF: 0xFF0000FF becomes 0x0000FF, plain red.
  s->colour = colour & 0xFFFFFF;
  s->hasColour = true;
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

ZFL_API void ZFL_CALL Ctrl_Enable(uint32_t handle, int32_t enable) {
  Slot* s = Find(handle);
  if (s) EnableWindow(s->hwnd, enable ? TRUE : FALSE);
}

ZFL_API void ZFL_CALL Ctrl_ClearControl(void* controlNode) {
  auto* node = static_cast<CControlNode*>(controlNode);
  if (!node) return;
  Slot* s = Find(node->runtimeHandle);
  // A handle that names a host window is not destroyed here, yet the node's field is still reset.
  if (s && !s->window) {
    HWND hwnd = s->hwnd;
    FreeSlot(*s);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  node->runtimeHandle = 0;
}

ZFL_API uint8_t ZFL_CALL Ctrl_CreateChildControl(uint32_t window, void* controlNode) {
  auto* node = static_cast<CControlNode*>(controlNode);
  Slot* host = Find(window);
  if (!node || !host || !host->window) return 0;
  const KindClass* kind = FindKindClass(node->controlType);
  if (!kind) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind->style;
  if (node->controlType == 27) {
    FormKindSlot* slots = KindBlockSlots(node);
    if (slots && slots[0].value == 1) style = (style & ~static_cast<DWORD>(SBS_HORZ)) | SBS_VERT;
  }
  if (node->enabled == 0) style |= WS_DISABLED;
  int id = host->nextId;
  // Control ids travel in 16 bits of WM_COMMAND. Starting at 1000 and ending at 65534, a host can
  // number 64535 controls in its lifetime, as ids of cleared controls are not used again.
  if (id >= 0xFFFF) return 0;
  const wchar_t* caption = node->caption.GetText() ? reinterpret_cast<const wchar_t*>(node->caption.GetText()) : L"";
  HWND parent = host->hwnd;
  HWND hwnd = CreateWindowExW(kind->exStyle, kind->className, caption, style, node->x, node->y, node->width,
                              node->height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(),
                              nullptr);
  if (!hwnd) return 0;
  // Without this message the controls would draw in the old system font. The stock font needs no
  // deletion.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  FillSample(hwnd, node->controlType);
  Slot slot;
  slot.hwnd = hwnd;
  slot.parent = window;
  uint32_t handle = Allocate(slot);
  if (!handle) {
    DestroyWindow(hwnd);
    return 0;
  }
  Find(window)->nextId = id + 1;  // the table may have grown: look the host up again
  // A handle already in the node is overwritten and its control left alive; Ctrl_ClearControl is
  // the call that removes an earlier one.
  node->runtimeHandle = handle;
  return 1;
}

}  // extern "C"
