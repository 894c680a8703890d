/*
 * Paints the toolbox rows in a scrolling list inside a dock panel and reports selections to the
 * main window. The hot and selected rows live in the list's model: mouse messages reach
 * HandleMessage, which changes the model first and then marks what has to be repainted. A press
 * reports its row through NotifyMain, and so do SelectType and SelectPointer when they change the
 * selection. CreateContent creates the list window; before that, the two selection calls change
 * the model alone, with no repaint and no message.
 */
#include "dlgsmith/windows/mainwindow/toolbox.h"

#include <windowsx.h>

#include <algorithm>

#include "dlgsmith/shell/docklayout.h"
#include "dlgsmith/windows/panels/commandicons.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"

namespace dlg {

namespace {
Toolbox* g_toolbox = nullptr;
// HandleMessage treats this message like WM_MOUSELEAVE, so either of them clears the hot row.
constexpr UINT kMouseLeft = 0x8011;

// Tells the main window about the newly selected row.
void NotifyMain(int row) {
  // Posted, not sent, so the press or selection call returns before the main window reacts. The
  // row travels in lParam; wParam stays 0.
  if (MainWindow* main = GetMainWindow()) PostMessageW(main->Handle(), kit::UM_RESOURCE_COMMAND, 0, row);
}
}  // namespace

Toolbox* GetToolbox() { return g_toolbox; }

// ---- the list

void ToolboxListWindow::UpdateScrollBar() {
  // Whole rows of 20 pixels over the list's fixed height.
  SetVertStep(ToolboxList::kRowHeight);
  SetContentHeight(ToolboxList::kContentHeight);
  UpdateScrollBars();
}

void ToolboxListWindow::ScrollTo(int position) { ScrollToPosition(true, position); }

void ToolboxListWindow::OnVScrolled(int delta) {
  // A scroll clears the hot row; the selection stays.
  if (delta != ScrollModel::kFullUpdate) model_.ClearHot();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// A row that is not wholly visible is scrolled to about the middle first. With a client height of
// 100 and position 0, row 10 has its top at 200, so the list is asked to scroll to 200 - 50 = 150.
// VertPosition is read again afterwards, since the point must match the scrolled list.
POINT ToolboxListWindow::RowPoint(int row) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int top = row * ToolboxList::kRowHeight;
  if (top < VertPosition() || top + ToolboxList::kRowHeight > VertPosition() + client.bottom)
    ScrollTo(top - std::max(0, static_cast<int>(client.bottom) / 2));
  return POINT{std::min<LONG>(40, client.right / 2), ToolboxList::RowTop(row, VertPosition()) + ToolboxList::kRowHeight / 2};
}

void ToolboxListWindow::InvalidateRow(int row) {
  // A negative row stands for no row, as when nothing was hot before.
  if (row < 0) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT r{0, ToolboxList::RowTop(row, VertPosition()), client.right, ToolboxList::RowTop(row, VertPosition()) + ToolboxList::kRowHeight};
  InvalidateRect(hwnd_, &r, FALSE);
}

void ToolboxListWindow::Paint(HDC dc, const RECT& client) {
  const InterfaceColours& colours = kit::Interface();
  kit::FillGradient(dc, GetSysColor(COLOR_WINDOW), colours.barBottom, false, client);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const auto& rows = model_.Rows();
  // Painting starts at the first row that is at least partly visible: position 50 gives 50 / 20 =
  // row 2. It stops at the first row below the client area.
  for (int row = VertPosition() / ToolboxList::kRowHeight; row < static_cast<int>(rows.size()); ++row) {
    const int top = ToolboxList::RowTop(row, VertPosition());
    if (top >= client.bottom) break;
    RECT r{0, top, client.right, top + ToolboxList::kRowHeight};
    const bool hot = row == model_.Hot(), selected = row == model_.Selected();
    if (hot || selected) {
      // The hot look wins over the selected one.
      kit::FillGradient(dc, hot ? colours.hotTop : colours.pressedTop, hot ? colours.hotBottom : colours.pressedBottom,
                        true, r);
      HBRUSH frame = CreateSolidBrush(colours.itemFrame);
      FrameRect(dc, &r, frame);
      DeleteObject(frame);
    }
    DrawStripPicture(dc, 2, top + 2, rows[static_cast<size_t>(row)].image, true);
    RECT text{22, top, client.right, top + ToolboxList::kRowHeight};
    const std::u16string& name = rows[static_cast<size_t>(row)].name;
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(name.c_str()), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

LRESULT ToolboxListWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      kit::PaintBuffered(hwnd_, [this](HDC dc, const RECT& client) { Paint(dc, client); });
      return 0;
    // Paint covers the whole client area with its gradient, so erasing first would only add
    // flicker.
    case WM_ERASEBKGND:
      return 0;
    case WM_MOUSEMOVE: {
      int previous = -1;
      if (model_.Hover(GET_Y_LPARAM(lParam), VertPosition(), previous)) {
        InvalidateRow(previous);
        InvalidateRow(model_.Hot());
      }
      // Windows gives one WM_MOUSELEAVE for each request, so tracking is asked for again after
      // every leave. If the request fails, tracking_ stays false and the next move retries.
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
      }
      return 0;
    }
    case WM_MOUSELEAVE:
    case kMouseLeft: {
      tracking_ = false;
      // Read before ClearHot, which forgets the row that now needs repainting.
      const int before = model_.Hot();
      model_.ClearHot();
      InvalidateRow(before);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; it selects like any other
    // press.
    case WM_LBUTTONDBLCLK: {
      // A press below the last row selects nothing.
      if (!model_.Press(GET_Y_LPARAM(lParam), VertPosition())) return 0;
      InvalidateRect(hwnd_, nullptr, FALSE);
      NotifyMain(model_.Selected());
      return 0;
    }
    default:
      break;
  }
  return ScrollWindow::HandleMessage(message, wParam, lParam);
}

// ---- the panel

Toolbox::Toolbox(kit::PanelHost* host) : DockPanel(host, kPanelToolbox, L"Toolbox") {}

bool Toolbox::CreateContent() {
  g_toolbox = this;
  RECT r;
  GetClientRect(ContentHandle(), &r);
  if (!list_.Create(0, L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, ContentHandle())) return false;
  list_.UpdateScrollBar();
  return true;
}

void Toolbox::OnContentResize(int width, int height) {
  // A resize can come before the list window has been created, hence the check.
  if (list_.Handle()) SetWindowPos(list_.Handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Toolbox::GetSelectedType() { return list_.Model().SelectedType(); }

void Toolbox::SelectPointer() {
  // With the pointer already selected nothing is posted, so repeated calls do not flood the main
  // window.
  if (list_.Model().Selected() == 0) return;
  list_.Model().SelectPointer();
  if (list_.Handle()) {
    InvalidateRect(list_.Handle(), nullptr, FALSE);
    NotifyMain(0);
  }
}

void Toolbox::SelectType(int code) {
  const int row = list_.Model().RowOfCode(code);
  // Row 0 is the pointer, and a negative row is no row at all; both end at the pointer.
  if (row <= 0) {
    SelectPointer();
    return;
  }
  if (row == list_.Model().Selected()) return;
  list_.Model().Select(row);
  if (list_.Handle()) {
    InvalidateRect(list_.Handle(), nullptr, FALSE);
    NotifyMain(row);
  }
}

}  // namespace dlg
