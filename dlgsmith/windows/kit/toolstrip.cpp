/*
 * Paints and drives strips of command items, and the bar that lines such strips up. Item positions
 * and the hot, pressed, enabled and checked states come from model_: mouse messages feed it, and
 * its answers decide which items are repainted and which command is posted as WM_COMMAND. Adding
 * an item also widens an existing window and registers a tooltip, so CreateStrip has to come
 * before the items that need one. The icon painter is a single global shared by the strips.
 */
#include "dlgsmith/windows/kit/toolstrip.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace dlg::kit {

namespace {
CommandIconPainter g_painter = nullptr;
constexpr int kStripHeight = 24;

void FrameSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawHighlight(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  FrameSolid(dc, r, Interface().itemFrame);
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  FillGradient(dc, top, bottom, true, inner);
}
}  // namespace

void SetCommandIconPainter(CommandIconPainter painter) { g_painter = painter; }
CommandIconPainter GetCommandIconPainter() { return g_painter; }

// ---- host bar

bool ToolbarHost::CreateHost(HWND parent) {
  return Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, kHeight, parent);
}

void ToolbarHost::AddToolbar(HWND strip) {
  if (GetParent(strip) != hwnd_) SetParent(strip, hwnd_);
  RECT r;
  GetWindowRect(strip, &r);
  SetWindowPos(strip, nullptr, nextX_, 1, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
  // Strips 100 and 80 wide land at x = 0 and 100, and the next one would start at 180.
  nextX_ += r.right - r.left;
}

void ToolbarHost::RemoveToolbar(HWND strip) {
  // This test keeps a second removal of the same strip from subtracting its width again.
  if (!IsWindowVisible(strip)) return;
  RECT r;
  GetWindowRect(strip, &r);
  ShowWindow(strip, SW_HIDE);
  nextX_ -= r.right - r.left;
}

LRESULT ToolbarHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT r;
    GetClientRect(hwnd_, &r);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    FillGradient(dc, Interface().barTop, Interface().barBottom, true, r);
    return 1;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

// ---- strip

ToolStrip::~ToolStrip() {
  if (tooltip_) DestroyWindow(tooltip_);
}

bool ToolStrip::CreateStrip(HWND parent, HWND commandWindow) {
  commandWindow_ = commandWindow;
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, model_.Width(), kStripHeight, parent)) return false;
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                             0, hwnd_, nullptr, KitInstance(), nullptr);
  if (tooltip_) SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (hostBar_) {
    HRGN region = CreateRoundRectRgn(0, 0, model_.Width(), 25, 5, 5);
    // Once set, the region belongs to the system, so it is not deleted here.
    SetWindowRgn(hwnd_, region, TRUE);
  }
  return true;
}

void ToolStrip::AddItem(ToolStripModel::Item item) {
  // Read before model_.Add, which changes the width. The item starts 7 pixels short of the current
  // width: on a strip 107 wide, x is 100, and an item 24 wide gets the tooltip area 100 to 124.
  const int x = model_.Width() - 7;
  const int width = item.Width();
  if (tooltip_ && !item.tooltip.empty()) {
    std::wstring text(item.tooltip.begin(), item.tooltip.end());
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // With this flag the tooltip watches the strip's mouse messages itself, so HandleMessage need
    // not relay them.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = hwnd_;
    info.uId = static_cast<UINT_PTR>(item.command);
    info.rect = RECT{x, 0, x + width, kStripHeight};
    info.lpszText = text.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  model_.Add(std::move(item));
  if (hwnd_) {
    SetWindowPos(hwnd_, nullptr, 0, 0, model_.Width(), kStripHeight, SWP_NOMOVE | SWP_NOZORDER);
    // The old region would clip the newly added item away, so it is replaced along with the size.
    if (hostBar_) SetWindowRgn(hwnd_, CreateRoundRectRgn(0, 0, model_.Width(), 25, 5, 5), TRUE);
  }
}

void ToolStrip::AddButton(int command, bool enabled, const std::wstring& tooltip) {
  ToolStripModel::Item item{ToolStripModel::kButton, command, std::u16string(tooltip.begin(), tooltip.end())};
  item.enabled = enabled;
  AddItem(std::move(item));
}

void ToolStrip::AddDropDownButton(int command, bool enabled, const std::wstring& tooltip) {
  ToolStripModel::Item item{ToolStripModel::kDropDown, command, std::u16string(tooltip.begin(), tooltip.end())};
  item.enabled = enabled;
  AddItem(std::move(item));
}

void ToolStrip::AddToggleButton(int command, const std::wstring& tooltip) {
  AddItem({ToolStripModel::kToggle, command, std::u16string(tooltip.begin(), tooltip.end())});
}

void ToolStrip::AddSeparator() { AddItem({ToolStripModel::kSeparator}); }

void ToolStrip::RepaintItem(int index) {
  // Callers pass the model's hot, pressed or found index unchecked; a negative one means no item
  // and is ignored here.
  if (index < 0 || index >= static_cast<int>(model_.Items().size()) || !hwnd_) return;
  const ToolStripModel::Item& item = model_.Items()[static_cast<size_t>(index)];
  RECT r{item.x, 0, item.x + item.Width(), kStripHeight};
  InvalidateRect(hwnd_, &r, FALSE);
}

void ToolStrip::SetItemEnabled(bool enabled, int command) {
  if (model_.SetEnabled(command, enabled)) RepaintItem(model_.Find(command));
}

void ToolStrip::SetItemChecked(bool checked, int command) {
  if (model_.SetChecked(command, checked)) RepaintItem(model_.Find(command));
}

void ToolStrip::PostItemCommand(int command, LPARAM parameter) {
  HWND target = commandWindow_ ? commandWindow_ : GetAncestor(hwnd_, GA_ROOT);
  // Posted, not sent, so the command's handler runs only after the current mouse message has
  // finished with the model and the capture.
  PostMessageW(target, WM_COMMAND, static_cast<WPARAM>(command), parameter);
}

void ToolStrip::ClickItem(int command, bool onArrow) {
  const int index = model_.Find(command);
  if (index < 0) return;
  const ToolStripModel::Item& item = model_.Items()[static_cast<size_t>(index)];
  // For an item at x = 50 the click lands at 60, or at 78 for the arrow, which is the middle of
  // the triangle that Paint draws.
  const LPARAM at = MAKELPARAM(item.x + (onArrow ? 28 : 10), 10);
  // The move comes first to make the item hot, as a real mouse would. The three messages are
  // handled before this returns, but the resulting command is only posted.
  SendMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd_, WM_LBUTTONUP, 0, at);
}

void ToolStrip::Paint(HDC target) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right;
  HDC dc = CreateCompatibleDC(target);
  // A strip of zero width still gets a bitmap one pixel wide.
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(1, w), kStripHeight);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, w, kStripHeight};
  FillGradient(dc, Interface().barTop, Interface().barBottom, true, all);
  if (hostBar_) {
    // Four grip dots, each a white square with a shadow-coloured one drawn over it one pixel up
    // and to the left, which leaves a light edge. Presses left of x = 8 are kept from the items in
    // WM_LBUTTONDOWN.
    for (int y : {5, 9, 13, 17}) {
      RECT white{4, y + 1, 6, y + 3};
      FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      RECT dot{3, y, 5, y + 2};
      FillRect(dc, &dot, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const InterfaceColours& c = Interface();
  for (size_t i = 0; i < model_.Items().size(); ++i) {
    const ToolStripModel::Item& item = model_.Items()[i];
    RECT r{item.x, 1, item.x + item.Width(), 23};
    if (item.kind == ToolStripModel::kSeparator) {
      RECT line{item.x + 2, 2, item.x + 3, 21};
      HBRUSH brush = CreateSolidBrush(c.separator);
      FillRect(dc, &line, brush);
      DeleteObject(brush);
      continue;
    }
    // Above 0 the item is highlighted, and 2 selects the pressed colours for buttons and
    // drop-downs. Toggles don't tell the two apart.
    const int state = model_.State(static_cast<int>(i));
    if (item.kind == ToolStripModel::kToggle) {
      // A toggle under the mouse gets the checked gradient upside down, so it stands out from a
      // checked one at rest. A disabled toggle can still show as checked.
      if (item.enabled && state > 0) DrawHighlight(dc, r, c.pressedBottom, c.pressedTop);
      else if (item.checked) DrawHighlight(dc, r, c.pressedTop, c.pressedBottom);
    } else if (item.enabled && state > 0) {
      if (state == 2) DrawHighlight(dc, r, c.pressedTop, c.pressedBottom);
      else DrawHighlight(dc, r, c.hotTop, c.hotBottom);
      if (item.kind == ToolStripModel::kDropDown) {
        // The arrow part is the last 11 pixels and gets a frame of its own over the item's
        // highlight.
        RECT arrow{r.right - 11, r.top, r.right, r.bottom};
        DrawHighlight(dc, arrow, c.hotTop, c.hotBottom);
      }
    }
    // With r.top at 1 the picture starts at y = 4, so its 16 rows end at 19 and it sits in the
    // middle of the 24-pixel strip.
    if (g_painter) g_painter(dc, item.x + 4, 2 + r.top + 1, item.command, item.enabled);
    if (!item.text.empty()) {
      RECT text{item.x + 24, r.top, r.right, r.bottom};
      SetTextColor(dc, GetSysColor(item.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(item.text.c_str()), -1, &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (item.kind == ToolStripModel::kDropDown) {
      POINT tri[3] = {{item.x + 26, r.top + 10}, {item.x + 30, r.top + 10}, {item.x + 28, r.top + 12}};
      HBRUSH brush = GetSysColorBrush(item.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // The pen is created here and must be deselected and deleted; the brush above is a system
      // one and must not be.
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(item.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Polygon(dc, tri, 3);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      SelectObject(dc, oldBrush);
    }
  }
  BitBlt(target, 0, 0, w, kStripHeight, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

LRESULT ToolStrip::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int before = model_.Hot();
      model_.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (model_.Hot() != before) {
        RepaintItem(before);
        RepaintItem(model_.Hot());
        // Windows sends WM_MOUSELEAVE once per request, so tracking is asked for again whenever
        // the hot item changes.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
    case 0x8011:  // the mouse left the window
      // While an item is held down, leaving the strip changes nothing; the button's release
      // settles the state.
      if (model_.Pressed() < 0) {
        const int before = model_.Hot();
        model_.Leave();
        RepaintItem(before);
      }
      return 0;
    case WM_LBUTTONDOWN:
    // In a window class that takes double clicks, the second press of a fast pair arrives as this
    // message; handling it as a press keeps it from being lost.
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      // A press on the grip takes the capture but never reaches the model, so no item is pressed.
      if (hostBar_ && x < 8) {
        SetCapture(hwnd_);
        return 0;
      }
      // A nonzero result means the arrow of a drop-down was hit. Its command goes out on the
      // press, without capture, while other items wait for the release.
      const int arrowCommand = model_.Press(x, y);
      if (arrowCommand) {
        // The drop-down opens under the item: the screen point of the hot
        // item's bottom-left corner.
        const ToolStripModel::Item& item = model_.Items()[static_cast<size_t>(model_.Hot())];
        POINT at{item.x, 23};
        ClientToScreen(hwnd_, &at);
        // The corner travels in lParam as two 16-bit halves: an item at x = 50 in a strip whose
        // client area starts at (200, 100) gives (250, 123). Clicks on other items post 0 there.
        PostItemCommand(arrowCommand, MAKELPARAM(at.x, at.y));
        RepaintItem(model_.Hot());
        return 0;
      }
      if (model_.Pressed() >= 0) {
        // The capture brings the release to the strip even when the mouse has left it by then.
        SetCapture(hwnd_);
        RepaintItem(model_.Pressed());
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd_) ReleaseCapture();
      // The model learns the release point before ReleaseButton judges the click.
      model_.Move(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Read before ReleaseButton ends the press, since the item has to be repainted afterwards.
      const int pressed = model_.Pressed();
      ToolStripModel::Release r = model_.ReleaseButton();
      RepaintItem(pressed);
      // A command of 0 means the release triggers nothing, as after a press on the grip or an
      // arrow.
      if (r.command) PostItemCommand(r.command, 0);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg::kit
