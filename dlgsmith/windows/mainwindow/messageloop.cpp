#include "dlgsmith/windows/mainwindow/messageloop.h"

#include <windowsx.h>

#include "dlgsmith/shell/keys.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

namespace {

HWND g_main = nullptr;
HWND g_hovered = nullptr;

bool IsKitWindow(HWND window) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, kit::UM_IDENTIFY, 0, 0, SMTO_ABORTIFHUNG, 200, &answer) &&
         static_cast<LRESULT>(answer) == kit::kIdentification;
}

bool IsModelessDialog(HWND window) {
  wchar_t name[16] = {};
  return GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0;
}

// The wheel: over one of the program's own windows that does not take the
// wheel message itself, the turn becomes UM_ZOOM (with Ctrl) or a scroll of
// three lines; true when the turn was handled so. Otherwise the message goes
// to the window under the cursor (when it is the main window's) and is
// dispatched.
bool RouteWheel(MSG& message) {
  POINT cursor{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  HWND under = WindowFromPoint(cursor);
  if (under && g_main && IsChild(g_main, under)) message.hwnd = under;
  HWND target = message.hwnd;
  if (!target || !IsKitWindow(target)) return false;
  if (SendMessageW(target, kit::UM_QUERY_WHEEL, message.wParam, message.lParam) == kit::kIdentification) return false;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const WheelAction action = WheelTurn(GET_WHEEL_DELTA_WPARAM(message.wParam), ctrl);
  if (action.zoom) {
    SendMessageW(target, kit::UM_ZOOM, static_cast<WPARAM>(action.zoomIn), 0);
    return true;
  }
  SendMessageW(target, WM_VSCROLL, kit::kWheelScroll, static_cast<LPARAM>(action.lines));
  SendMessageW(target, WM_VSCROLL, SB_ENDSCROLL, 0);
  // The content moved under the cursor: the window sees where it is now.
  POINT client = cursor;
  ScreenToClient(target, &client);
  WPARAM buttons = 0;
  if (GetKeyState(VK_LBUTTON) & 0x8000) buttons |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) & 0x8000) buttons |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) & 0x8000) buttons |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) & 0x8000) buttons |= MK_SHIFT;
  if (ctrl) buttons |= MK_CONTROL;
  SendMessageW(target, WM_MOUSEMOVE, buttons, MAKELPARAM(client.x, client.y));
  return true;
}

void CALLBACK HoverTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_hovered) return;
  if (!IsWindow(g_hovered)) {
    g_hovered = nullptr;
    return;
  }
  POINT cursor;
  RECT rect;
  if (!GetCursorPos(&cursor) || !GetWindowRect(g_hovered, &rect) || PtInRect(&rect, cursor)) return;
  // A floating panel that has the keyboard keeps its hover while the
  // cursor is over it (over its frame, outside the hovered child).
  HWND over = WindowFromPoint(cursor);
  HWND focus = GetFocus();
  HWND frame = over ? GetAncestor(over, GA_ROOT) : nullptr;
  if (frame && frame != g_main && IsWindowVisible(frame) && focus && GetAncestor(focus, GA_ROOT) == frame &&
      GetWindow(frame, GW_OWNER) == g_main)
    return;
  ForgetHoveredWindow();
}

}  // namespace

void ForgetHoveredWindow() {
  HWND left = g_hovered;
  g_hovered = nullptr;
  if (left && IsWindow(left)) SendMessageW(left, kit::UM_MOUSE_LEAVE, 0, 0);
}

void StartHoverTimer() { SetTimer(nullptr, 0, 10, &HoverTimerProc); }

int RunMessageLoop(HWND mainWindow) {
  g_main = mainWindow;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_MOUSEWHEEL) {
      // Never translated nor offered to a dialog.
      if (!RouteWheel(message)) DispatchMessageW(&message);
      continue;
    }
    if (message.message == WM_MOUSEMOVE) {
      if (message.hwnd != g_hovered) {
        ForgetHoveredWindow();
        g_hovered = message.hwnd;
      }
      DispatchMessageW(&message);
      continue;
    }
    // A modeless dialog of the main window takes its dialog keys (Tab,
    // Enter, Escape, mnemonics) first, and none of them reaches the
    // accelerator map. Floating panel frames are no dialogs: their fields
    // keep Enter and the arrows.
    if (g_main && IsWindow(g_main)) {
      HWND popup = GetLastActivePopup(g_main);
      if (popup && popup != g_main && IsModelessDialog(popup) && IsDialogMessageW(popup, &message)) continue;
    }
    if (message.message == WM_KEYDOWN && g_main &&
        SendMessageW(g_main, kit::UM_KEYDOWN, message.wParam, message.lParam) == kit::kKeyTaken)
      continue;  // the key was a command: it types nothing and reaches no window
    TranslateMessage(&message);
    if (message.message == WM_KEYUP)
      if (ResourceWindow* editor = ActiveEditor()) editor->OnKeyUp(static_cast<int>(message.wParam));
    if (message.message == WM_CHAR && g_main) SendMessageW(g_main, kit::UM_CHAR, message.wParam, message.lParam);
    DispatchMessageW(&message);
  }
  g_main = nullptr;
  return static_cast<int>(message.wParam);
}

namespace {
bool g_reportOnly = false;

LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
  // A fault ends the program with a word to the user (or, in a session
  // without anyone to answer a box, on standard error) and a failure status.
  if (g_reportOnly) {
    char text[96];
    wsprintfA(text, "Dlgsmith: exception 0x%08lX; Dlgsmith will exit.\n",
              fault && fault->ExceptionRecord ? static_cast<unsigned long>(fault->ExceptionRecord->ExceptionCode) : 0ul);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
  } else {
    MessageBoxW(g_main && IsWindow(g_main) ? GetLastActivePopup(g_main) : nullptr,
                L"An error occured. Dlgsmith will exit.", L"Error", MB_ICONERROR | MB_TASKMODAL);
  }
  ExitProcess(kFaultExitCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

int GuardedMain(int (*body)(void*), void* context, bool reportOnly) {
  g_reportOnly = reportOnly;
  SetUnhandledExceptionFilter(&ReportFault);
  return body(context);
}

}  // namespace dlg
