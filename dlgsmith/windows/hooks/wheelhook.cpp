/*
 * Runs one hook line that turns the mouse wheel: the place is resolved to a screen point, the
 * pointer is moved there, and the inputs go out in one SendInput call.
 */
#include "dlgsmith/windows/hooks/wheelhook.h"

#include <windows.h>

#include <sstream>
#include <vector>

#include "dlgsmith/windows/hooks/dialoghook.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/hooks/testhook.h"

namespace dlg {

namespace {

// True tells the caller that the verb was handled; the failure itself shows only in log.
bool Fail(std::string& log, const std::string& why) {
  log += "FAIL " + why + "\n";
  return true;
}

INPUT MouseInput(DWORD flags, DWORD data = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  in.mi.mouseData = data;
  return in;
}

INPUT KeyInput(WORD key, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

}  // namespace

bool RunWheelHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command != "wheel") return false;
  std::istringstream words(rest);
  std::string where, modifier;
  int delta = 0;
  if (!(words >> where >> delta)) return Fail(log, "wheel WHERE DELTA [ctrl]: " + rest);
  // Read outside the test above, so a line without a modifier leaves it empty and still passes.
  words >> modifier;
  long x = 0, y = 0;
  if (where == "grid") {
    PropertiesPanel* panel = GetPropertiesPanel();
    HWND grid = panel ? panel->Grid().Handle() : nullptr;
    RECT r;
    if (!grid || !IsWindowVisible(grid) || !GetWindowRect(grid, &r)) return Fail(log, "wheel: the Properties grid is not shown");
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
  } else if (where.rfind("canvas:", 0) == 0 || where.rfind("control:", 0) == 0) {
    // The second letter tells the two prefixes apart: 'a' in canvas, 'o' in control.
    const bool control = where[1] == 'o';
    std::string why;
    if (!DialogCanvasScreenPoint(where.substr(where.find(':') + 1), control, x, y, why)) return Fail(log, "wheel: " + why);
  } else {
    return Fail(log, "wheel: unknown place " + where);
  }
  // The wheel input built below holds no position, so the pointer must be moved first.
  SetCursorPos(static_cast<int>(x), static_cast<int>(y));
  std::vector<INPUT> inputs;
  if (modifier == "ctrl") inputs.push_back(KeyInput(VK_CONTROL, false));
  // A negative delta survives the cast: -120 becomes 0xFFFFFF88, which the system reads as signed
  // again.
  inputs.push_back(MouseInput(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta)));
  // Ctrl goes up in the same batch, else it would stay down for later input.
  if (modifier == "ctrl") inputs.push_back(KeyInput(VK_CONTROL, true));
  if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
    return Fail(log, "wheel: the system refused the input");
  return true;
}

void AddWheelHookVerbs(testhook::VerbTable& table, std::string& log) {
  // The table's entry keeps a reference to log, so log must outlive it.
  AddHookVerb(table, "wheel", [&log](const std::string& rest) { RunWheelHookVerb("wheel", rest, log); });
}

}  // namespace dlg
