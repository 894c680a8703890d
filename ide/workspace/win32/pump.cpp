/*
 * Dispatches queued messages until a time limit, sleeping between them until new input or the end
 * of the time.
 */
#include "ide/workspace/win32/pump.h"

#include <windows.h>

int PumpMessagesFor(int milliseconds) {
  const DWORD start = GetTickCount();
  const DWORD limit = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The application's loop must still see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return static_cast<int>(GetTickCount() - start);
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Unsigned subtraction stays right when the tick count wraps; with a limit of 0 the queue is
    // drained once.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= limit) return static_cast<int>(elapsed);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - elapsed, QS_ALLINPUT);
  }
}
