/*
 * Provides the shell's link labels and two modal dialogs, an About box painted by hand and a view
 * of the message log. The log view works directly on the shared log and the shared level filter,
 * so the filter outlives the window. Each list row carries the index of its record, and painting
 * looks the record up again by that index. A link label does not act itself; it posts a command to
 * the owner of its dialog. RegisterLinkClass has to run before a dialog whose template uses the
 * "Link" class is created.
 */
#include "dlgsmith/windows/panels/logwindow.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/shell/log.h"
#include "dlgsmith/shell/update.h"
#include "dlgsmith/windows/kit/listrow.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

namespace {

// LinkWindowProc chooses the background and the click action by these control ids, so the dialog
// templates must use the same numbers.
constexpr int kLinkSdk = 1094;
constexpr int kLinkUpdate = 1095;
constexpr int kAboutPanel = 1039;
constexpr int kLogList = 1001;
constexpr int kClearButton = 1096;
// The ids are consecutive in the order of the log levels, so id - kFilterFirst is a level: 40129
// gives 1, a warning.
constexpr int kFilterFirst = 40128;  // Errors, Warnings, Messages
constexpr int kCmdCheckUpdate = 40115;

// On Windows wchar_t is 16 bits wide like char16_t, so nothing is converted; the result points
// into the same text and is valid only as long as that text.
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Made on the first call and kept for the life of the program. Callers select it but must not
// delete it, as painting and measuring share the one handle.
HFONT LinkFont() {
  static HFONT font = [] {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

LRESULT CALLBACK LinkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kit::UM_IDENTIFY:
      return kit::kIdentification;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // Room for 60 characters and the terminator; a longer caption is cut when painted.
      wchar_t text[61] = {};
      GetWindowTextW(hwnd, text, 61);
      // Only the SDK link fills its background. Another label draws just its letters over what is
      // already there.
      const bool opaque = GetDlgCtrlID(hwnd) == kLinkSdk;
      if (opaque) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, RGB(0, 0, 255));
      HGDIOBJ old = SelectObject(dc, LinkFont());
      DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
      return TRUE;
    // Reports the background as erased, so that nothing is cleared before WM_PAINT.
    case WM_ERASEBKGND:
      return 1;
    // The label's top-level window is its dialog, and the owner of that dialog receives the
    // command. Without an owner the click does nothing.
    case WM_LBUTTONUP:
      // The update check belongs to the main window; the SDK page address
      // is a setting that is empty by default, so that link does nothing.
      if (GetDlgCtrlID(hwnd) == kLinkUpdate)
        if (HWND main = GetWindow(GetAncestor(hwnd, GA_ROOT), GW_OWNER))
          PostMessageW(main, WM_COMMAND, kCmdCheckUpdate, 0);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Sizes a window to its text in its font.
void FitWindowToText(HWND window) {
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  HDC dc = GetDC(window);
  // Must be the font LinkWindowProc draws with, or the measured width would not fit the painted
  // text.
  HGDIOBJ old = SelectObject(dc, LinkFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  RECT r;
  GetClientRect(window, &r);
  // Only the width follows the text: 90 pixels of text give a window 92 wide.
  SetWindowPos(window, nullptr, 0, 0, size.cx + 2, r.bottom, SWP_NOMOVE | SWP_NOZORDER);
}

void PaintAboutBox(HWND dialog, HDC dc) {
  RECT panel;
  GetWindowRect(GetDlgItem(dialog, kAboutPanel), &panel);
  // Converts from screen to dialog coordinates; a RECT is treated as two points, hence the count
  // of 2.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&panel), 2);
  FillRect(dc, &panel, GetSysColorBrush(COLOR_WINDOW));
  // LoadIconW returns shared icons, so neither of the two may be destroyed here.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(100));
  if (!icon) icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  DrawIconEx(dc, 16, 16, icon, 32, 32, 0, nullptr, DI_NORMAL);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // A negative height means character height: 10 points at 96 dpi are 10 * 96 / 72, rounded to 13
  // pixels.
  HFONT title = CreateFontW(-MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE,
                            DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ old = SelectObject(dc, title);
  std::wstring name = L"Dlgsmith " + std::wstring(W(kProgramVersion));
  RECT r{64, 16, panel.right - 8, 36};
  DrawTextW(dc, name.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  RECT body{64, 40, panel.right - 8, panel.bottom - 4};
  DrawTextW(dc,
            L"Unicode build for 32-bit Windows.\n"
            L"The resource editor and resource compiler of the Z tool chain.\n"
            L"Made by the Z tool chain developers; TinyXML, zlib, libpng and the "
            L"7z decoder of the LZMA SDK are by their authors.",
            -1, &body, DT_WORDBREAK | DT_NOPREFIX);
  // The title font was already replaced by the dialog's font, so it is free to be deleted once the
  // first font is back.
  SelectObject(dc, old);
  DeleteObject(title);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SetDlgItemTextW(dialog, IDOK, L"Close");
      HWND link = GetDlgItem(dialog, kLinkUpdate);
      // The caption has to be set first, because FitWindowToText measures the text the label holds
      // at that moment.
      SetWindowTextW(link, L"Check for update");
      FitWindowToText(link);
      std::wstring title = L"About Dlgsmith " + std::wstring(W(kProgramVersion));
      SetWindowTextW(dialog, title.c_str());
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      PaintAboutBox(dialog, dc);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Rebuilds the whole list, one row per record that FilterLog returns. A record logged while the
// window is open appears at the next rebuild.
void FillLogList(HWND list) {
  ListView_DeleteAllItems(list);
  const Log& log = GetShellLog();
  int row = 0;
  for (size_t index : FilterLog(log, GetLogFilter())) {
    const LogRecord& r = log.Entries()[index];
    static const wchar_t* levels[] = {L"Error", L"Warning", L"Message"};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row++;
    item.pszText = const_cast<wchar_t*>(levels[r.level]);
    // The row number is no substitute for the index: if only records 1 and 2 pass the filter, they
    // become rows 0 and 1.
    item.lParam = static_cast<LPARAM>(index);
    const int at = ListView_InsertItem(list, &item);
    std::wstring time(r.time.begin(), r.time.end()), text(r.text.begin(), r.text.end());
    ListView_SetItemText(list, at, 1, time.data());
    ListView_SetItemText(list, at, 2, text.data());
  }
}

INT_PTR CALLBACK MessagesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dialog, kLogList);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_DOUBLEBUFFER);
      RECT r;
      GetClientRect(list, &r);
      // The message column takes the rest, less room for a vertical scroll bar: a list 500 wide
      // with a 17-pixel bar gives 500 - 70 - 17 = 413.
      struct { const wchar_t* title; int width; } columns[] = {
          {L"", 20}, {L"Time", 50}, {L"Message", static_cast<int>(r.right) - 70 - GetSystemMetrics(SM_CXVSCROLL)}};
      for (int i = 0; i < 3; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = const_cast<wchar_t*>(columns[i].title);
        c.cx = columns[i].width;
        ListView_InsertColumn(list, i, &c);
      }
      for (int i = 0; i < 3; ++i)
        CheckDlgButton(dialog, kFilterFirst + i, GetLogFilter().levels[i] ? BST_CHECKED : BST_UNCHECKED);
      FillLogList(list);
      return TRUE;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{200, 200};
      return TRUE;
    }
    // Sent while the list control is being created, before WM_INITDIALOG, so nothing set up there
    // can be used here.
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
      return TRUE;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlID != kLogList || draw->itemID == static_cast<UINT>(-1)) return FALSE;
      const Log& log = GetShellLog();
      LVITEMW item{};
      item.mask = LVIF_PARAM;
      item.iItem = static_cast<int>(draw->itemID);
      ListView_GetItem(draw->hwndItem, &item);
      const size_t index = static_cast<size_t>(item.lParam);
      // Clearing empties the log before the rows are deleted, so a row may outlive its record; it
      // is then left undrawn.
      if (index >= log.Entries().size()) return TRUE;
      const LogRecord& r = log.Entries()[index];
      const std::wstring texts[3] = {L"", std::wstring(r.time.begin(), r.time.end()),
                                     std::wstring(r.text.begin(), r.text.end())};
      const int icons[3] = {kFilterFirst + r.level, 0, 0};
      kit::DrawListViewRow(*draw, draw->hwndItem, texts, 3, nullptr, icons);
      return TRUE;
    }
    case WM_SIZE: {
      // The list follows the window; the buttons keep the bottom right corner.
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      RECT list;
      GetWindowRect(GetDlgItem(dialog, kLogList), &list);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
      RECT button;
      GetWindowRect(GetDlgItem(dialog, IDOK), &button);
      const int bw = button.right - button.left, bh = button.bottom - button.top;
      // Both positions use the size of the IDOK button: with 75-pixel buttons in a width of 400 it
      // starts at 315 and the Clear button at 234, which leaves 6 pixels between them.
      SetWindowPos(GetDlgItem(dialog, IDOK), nullptr, w - bw - 10, h - bh - 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      SetWindowPos(GetDlgItem(dialog, kClearButton), nullptr, w - 2 * bw - 16, h - bh - 8, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      // The left margin is repeated on the right, and 8 pixels stay free above and below the
      // buttons. The lower bound of 10 keeps the size positive in a small window.
      SetWindowPos(GetDlgItem(dialog, kLogList), nullptr, 0, 0, std::max(10, w - 2 * static_cast<int>(list.left)),
                   std::max(10, h - bh - 16 - static_cast<int>(list.top)), SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFilterFirst && id < kFilterFirst + 3) {
        GetLogFilter().levels[id - kFilterFirst] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        FillLogList(GetDlgItem(dialog, kLogList));
      } else if (id == kClearButton) {
        if (ShowMessage(u"Are you sure to want to clear all the messages?", u"Dlgsmith", kMbYesNo | kMbIconQuestion) ==
            kIdYes) {
          GetShellLog().Clear();
          ListView_DeleteAllItems(GetDlgItem(dialog, kLogList));
        }
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

void RegisterLinkClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  wc.lpszClassName = L"Link";
  wc.lpfnWndProc = LinkWindowProc;
  RegisterClassExW(&wc);
}

// Returns when the box is closed. The owner matters beyond placement: the update link posts its
// command to it.
void ShowAboutBox(HWND owner) { DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(118), owner, AboutDialogProc, 0); }

void ShowMessagesDialog(HWND owner) {
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(151), owner, MessagesDialogProc, 0);
}

}  // namespace dlg
