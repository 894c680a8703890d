/*
 * Runs a drop-down list of step names as a list box that holds the mouse capture inside a popup
 * frame. Show measures the names, builds both windows and captures the mouse; ListProc then turns
 * mouse moves and keys into a selection that starts at row 0. Choose posts the number of selected
 * rows to the command window, while a dismissal goes through Close alone. The state sits in
 * file-level variables, so Show begins by closing what is open.
 */
#include "dlgsmith/windows/kit/undolist.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "dlgsmith/windows/kit/window.h"

namespace dlg::kit {

namespace {

constexpr UINT_PTR kSubclassId = 0x554C;
constexpr int kCmdRedo = 40003;
constexpr int kCmdUndo = 40004;

class PopupFrame : public Window {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

PopupFrame* g_frame = nullptr;
HWND g_list = nullptr;
HWND g_commandWindow = nullptr;
bool g_undo = true;
bool g_ignoreRelease = false;
bool g_scrolling = false;

// Rows 0 .. row selected, the rest not.
void SelectThrough(int row) {
  // The clamp needs at least one row, because std::clamp requires its low bound not to exceed the
  // high one; Show returns early on an empty name list. With 5 rows, a request for row 7 becomes
  // 4.
  const int count = static_cast<int>(SendMessageW(g_list, LB_GETCOUNT, 0, 0));
  row = std::clamp(row, 0, count - 1);
  // Clears the selection first: selecting the range alone would leave rows below it highlighted
  // when the mouse moves back up.
  SendMessageW(g_list, LB_SETSEL, FALSE, -1);
  SendMessageW(g_list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, row));
  SendMessageW(g_list, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
}

void Choose() {
  // Read before Close, which clears g_list and would make SelectedCount return 0. The command is
  // posted, not sent, so this call unwinds from the destroyed list box before the command runs.
  const int count = UndoListPopup::SelectedCount();
  HWND target = g_commandWindow;
  const int command = g_undo ? kCmdUndo : kCmdRedo;
  UndoListPopup::Close();
  if (target && count > 0) PostMessageW(target, WM_COMMAND, command, count);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL: {
      POINT p;
      GetCursorPos(&p);
      if (message == WM_MOUSEMOVE) p = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      else ScreenToClient(list, &p);
      RECT r;
      GetClientRect(list, &r);
      const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
      if (p.y < 0) SendMessageW(list, WM_VSCROLL, SB_LINEUP, 0);
      else if (p.y >= r.bottom) SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
      // Rows are 13 pixels high: with top row 2 and y at 30 this gives 2 + 30 / 13 = 4, so rows 0
      // to 4 light up and count as 5 steps. The clamp keeps a captured mouse above or below the
      // list within the visible rows.
      const int row = top + std::clamp(static_cast<int>(p.y), 0, static_cast<int>(r.bottom) - 1) / UndoListPopup::kRowHeight;
      if (p.x >= 0 && p.x < r.right) SelectThrough(row);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT client, window;
      GetClientRect(list, &client);
      GetWindowRect(list, &window);
      POINT screen = p;
      ClientToScreen(list, &screen);
      if (!PtInRect(&window, screen)) {
        UndoListPopup::Close();
        return 0;
      }
      if (p.x >= client.right) {  // the scroll bar
        g_scrolling = true;
        SendMessageW(list, WM_VSCROLL, p.y < client.bottom / 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        g_scrolling = false;
        SetCapture(list);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (g_ignoreRelease) {
        g_ignoreRelease = false;
        return 0;
      }
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetClientRect(list, &r);
      if (PtInRect(&r, p)) Choose();
      else UndoListPopup::Close();
      return 0;
    }
    case WM_KEYDOWN:
    case UM_KEYDOWN: {
      const int selected = UndoListPopup::SelectedCount();
      // With rows 0 to 2 selected the count is 3: Up selects through row 1 and Down through row 3.
      // Up stops at one row, and the clamp in SelectThrough holds Down at the last.
      if (wParam == VK_RETURN) Choose();
      else if (wParam == VK_ESCAPE) UndoListPopup::Close();
      else if (wParam == VK_UP && selected > 1) SelectThrough(selected - 2);
      else if (wParam == VK_DOWN) SelectThrough(selected);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Posted so that the list is destroyed after the capture change has finished, not in the
      // middle of it. Close clears g_list and removes this procedure before it releases the
      // capture, so its own release does not come back here.
      if (!g_scrolling && reinterpret_cast<HWND>(lParam) != list && g_list == list) PostMessageW(list, WM_CLOSE, 0, 0);
      return 0;
    case WM_KILLFOCUS:
      if (g_list == list) PostMessageW(list, WM_CLOSE, 0, 0);
      break;
    case WM_CLOSE:
      if (g_list == list) UndoListPopup::Close();
      return 0;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT PopupFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UndoListPopup::kRowHeight;
      return TRUE;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (d->itemID == static_cast<UINT>(-1)) return TRUE;
      const bool selected = (d->itemState & ODS_SELECTED) != 0;
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      SetBkMode(d->hDC, TRANSPARENT);
      wchar_t text[256] = {};
      SendMessageW(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
      RECT r = d->rcItem;
      r.left += 4;
      DrawTextW(d->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      return TRUE;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace

HWND UndoListPopup::List() { return g_list; }

int UndoListPopup::SelectedCount() {
  return g_list ? static_cast<int>(SendMessageW(g_list, LB_GETSELCOUNT, 0, 0)) : 0;
}

void UndoListPopup::Close() {
  // The pointers are copied and the globals cleared before the teardown, so messages sent during
  // it find no open list. A call with nothing open does nothing.
  if (!g_frame) return;
  PopupFrame* frame = g_frame;
  HWND list = g_list;
  g_frame = nullptr;
  g_list = nullptr;
  if (list) RemoveWindowSubclass(list, &ListProc, kSubclassId);
  if (GetCapture() == list) ReleaseCapture();
  delete frame;  // destroys the window
}

void UndoListPopup::Show(const std::vector<std::u16string>& names, int x, int y, bool undo, HWND commandWindow) {
  Close();
  if (names.empty()) return;
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  for (const std::u16string& name : names) {
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(name.c_str()), static_cast<int>(name.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int count = static_cast<int>(names.size());
  int width = widest + 20;
  // Five names give a height of 5 * 13 = 65 pixels; thirty are cut to 12 rows, 156 pixels, and
  // then need room for the scroll bar.
  if (count > kMaxRows) width += GetSystemMetrics(SM_CXVSCROLL);
  const int height = std::min(count, kMaxRows) * kRowHeight;
  g_frame = new PopupFrame;
  if (!g_frame->Create(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"", WS_POPUP | WS_BORDER, x, y, width + 12, height + 2,
                       nullptr)) {
    delete g_frame;
    g_frame = nullptr;
    return;
  }
  g_list = CreateWindowExW(0, L"LISTBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                               LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT,
                           0, 0, width + 10, height, g_frame->Handle(), nullptr, KitInstance(), nullptr);
  SendMessageW(g_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const std::u16string& name : names)
    SendMessageW(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  g_undo = undo;
  g_commandWindow = commandWindow;
  // The release of the click that opened the list is not a choice.
  g_ignoreRelease = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  SelectThrough(0);
  ShowWindow(g_frame->Handle(), SW_SHOWNA);
  // Hooked only now, so the messages of filling and showing went to the plain list box.
  SetWindowSubclass(g_list, &ListProc, kSubclassId, 0);
  SetCapture(g_list);
}

}  // namespace dlg::kit
