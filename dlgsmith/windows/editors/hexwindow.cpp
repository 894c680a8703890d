/*
 * Shows a resource's bytes as rows of offset, sixteen hexadecimal pairs and text, with one
 * selectable byte. Reload copies the data into payload_, and painting, the scroll range, the text
 * dump and the click test work from that copy, so a change in the resource shows after the next
 * Reload. HexLayout supplies the geometry for both drawing and hit testing, which keeps a click
 * and the highlighted cell in step. The window has to exist before the first Reload, because the
 * scroll range is set on it.
 */
#include "dlgsmith/windows/editors/hexwindow.h"

#include <windowsx.h>

#include <algorithm>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/resource.h"

namespace dlg {

namespace {
// Works on Windows, where wchar_t and char16_t are both 16 bits wide; the pointer lives no longer
// than the string it comes from.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
}  // namespace

HexWindow::~HexWindow() {
  if (font_) DeleteObject(font_);
}

bool HexWindow::CreateEditorWindow(HWND parent) {
  // Scrolled in whole rows; the bar shows when the rows overflow.
  SetVertStep(HexLayout::kRowHeight);
  if (!Create(0, L"", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, parent)) return false;
  // A negative height asks for the character height rather than the cell height; the fixed pitch
  // keeps the byte pairs and the text column aligned from row to row.
  font_ = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
  Reload();
  return true;
}

void HexWindow::DestroyEditorWindow() {
  if (font_) DeleteObject(font_);
  // Cleared so that the destructor does not delete the same font a second time; Paint falls back
  // to a stock font while it is null.
  font_ = nullptr;
}

void HexWindow::Reload() {
  payload_.clear();
  DataSource* source = GetResource().GetDataSource();
  readable_ = source && source->ReadAll(payload_, 0);
  // Only the payload; the reader's zero bytes after it are not shown.
  if (source && readable_ && payload_.size() > static_cast<size_t>(std::max<int64_t>(source->GetSize(), 0)))
    payload_.resize(static_cast<size_t>(source->GetSize()));
  // A shorter payload can leave the selection past its end: with byte 35 selected and 32 bytes
  // left, the selection becomes -1, none.
  if (selected_ >= static_cast<int64_t>(payload_.size())) selected_ = -1;
  if (hwnd_) {
    SetScroll();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

std::u16string HexWindow::DumpText() {
  std::u16string out;
  for (uint64_t row = 0; row < HexLayout::RowCount(payload_.size()); ++row) {
    const size_t from = static_cast<size_t>(row * 16);
    // The last row may be short: in 40 bytes, row 2 starts at 32 and takes min(16, 8) = 8 bytes.
    out += HexRowText(payload_.data() + from, std::min<size_t>(16, payload_.size() - from), from) + u"\n";
  }
  std::string selected = std::to_string(selected_);
  out += u"selected " + std::u16string(selected.begin(), selected.end()) + u"\n";
  return out;
}

void HexWindow::SetScroll() {
  // The rows below the column header; a payload too large for the bar's
  // range ends where the range does.
  const uint64_t content = HexLayout::ContentHeight(payload_.size()) + HexLayout::kFirstRowTop;
  SetContentHeight(static_cast<int>(std::min<uint64_t>(content, 0x3FFFFFFF)));
  UpdateScrollBars();
}

void HexWindow::OnVScrolled(int delta) { InvalidateRect(hwnd_, nullptr, TRUE); }

void HexWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(dc, font_ ? font_ : GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  // The header: the column numbers over the bytes.
  RECT header{0, 0, client.right, HexLayout::kHeaderHeight};
  FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TextOutW(dc, HexLayout::kOffsetLeft, 1, L"Offset", 6);
  for (int k = 0; k < 16; ++k) {
    const std::u16string digits = HexByteText(static_cast<uint8_t>(k));
    TextOutW(dc, HexLayout::ByteLeft(k), 1, W(digits), static_cast<int>(digits.size()));
  }
  if (!readable_) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutW(dc, HexLayout::kOffsetLeft, HexLayout::kFirstRowTop, L"The data cannot be read.", 24);
    return;
  }
  const uint64_t rows = HexLayout::RowCount(payload_.size());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  for (uint64_t row = HexLayout::FirstVisibleRow(VertPosition()); row < rows; ++row) {
    // Subtracted as signed 64-bit values, so a row above the scroll position gives a negative
    // offset: row 5 at position 88 is 80 - 88 = -8.
    const int top = HexLayout::kFirstRowTop + static_cast<int>(static_cast<int64_t>(row * 16) - VertPosition());
    if (top > client.bottom) break;
    const size_t from = static_cast<size_t>(row * 16);
    const size_t count = std::min<size_t>(16, payload_.size() - from);
    const std::u16string offset = HexOffsetText(from);
    TextOutW(dc, HexLayout::kOffsetLeft, top, W(offset), static_cast<int>(offset.size()));
    std::u16string text;
    for (size_t k = 0; k < count; ++k) {
      const int left = HexLayout::ByteLeft(static_cast<int>(k));
      if (static_cast<int64_t>(from + k) == selected_) {
        // Filled before the digits are drawn over it; the other order would cover them.
        RECT cell{left - 2, top, left + 2 * HexLayout::kCellWidth + 2, top + HexLayout::kRowHeight};
        HBRUSH brush = CreateSolidBrush(HexLayout::kSelectionColour);
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
      }
      const std::u16string byte = HexByteText(payload_[from + k]);
      TextOutW(dc, left, top, W(byte), 2);
      text += HexTextChar(payload_[from + k]);
    }
    TextOutW(dc, HexLayout::kTextLeft, top, W(text), static_cast<int>(text.size()));
  }
}

LRESULT HexWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      // Paint subtracts the scroll position from the row tops, so the click adds it back before
      // the byte is looked up.
      selected_ = HexLayout::HitByte(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + VertPosition(),
                                     payload_.size());
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
