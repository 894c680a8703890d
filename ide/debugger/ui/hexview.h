// The hex view's state and behaviour without a window: bytes, columns,
// layout from the font's metrics and the client size, hit test, caret,
// keys, typing, mouse selection with auto-scroll, scrolling, copy and
// paste. The window class paints from it and routes messages to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zdbg {

enum class HexKey { kPageUp, kPageDown, kUp, kDown, kLeft, kRight, kHome, kEnd };

// Scroll-bar request codes (the window system's SB_ values).
enum HexScrollCode { kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3, kScrollThumbTrack = 5 };

struct HexCaretPlace {
  bool shown = false;  // false: the system caret is destroyed
  int x = 0, y = 0, width = 0, height = 0;
};

class HexViewModel {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr int kMargin = 5;

  // Environment: the font's "0" glyph width and height, the client size,
  // the window's multi-line style and its focus.
  void SetMetrics(int charWidth, int lineHeight);
  void SetClientSize(int width, int height);
  void SetMultiLine(bool on);
  bool multiLine() const { return multiLine_; }
  void SetFocus(bool on) { focus_ = on; }
  bool focus() const { return focus_; }

  // Bytes: a copy is kept. No bytes: no data.
  void SetData(uint32_t length, const uint8_t* bytes);
  const uint8_t* data() const { return data_.empty() ? nullptr : data_.data(); }
  uint32_t length() const { return static_cast<uint32_t>(data_.size()); }
  uint32_t baseAddress = 0;

  // Answer true when something changed (the window then places the caret).
  bool SetBytesPerRow(uint32_t count, bool automatic);
  bool SetShowAddress(bool on);
  bool SetShowChars(bool on);
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool readOnly() const { return readOnly_; }
  bool showAddress() const { return showAddress_; }
  bool showChars() const { return showChars_; }

  // Layout (recomputed when dirty; always by Layout()).
  void Layout();
  void EnsureLayout() {
    if (dirty_) Layout();
  }
  void MarkDirty() { dirty_ = true; }
  int charWidth() const { return cw_; }
  int lineHeight() const { return lh_; }
  int areaLeft() const { return areaL_; }
  int areaTop() const { return areaT_; }
  int areaRight() const { return areaR_; }
  int areaBottom() const { return areaB_; }
  int fullRows() const { return fullRows_; }
  int visibleRows() const { return visibleRows_; }
  int lastRowHeight() const { return lastRowHeight_; }
  uint32_t bytesPerRow() const { return bpr_; }
  // Column x values are relative to the text area's left edge; subtract
  // the horizontal offset to draw.
  int64_t addressX() const { return 0; }
  int64_t addressWidth() const { return addrW_; }
  int64_t hexX() const { return hexX_; }
  int64_t hexWidth() const { return hexW_; }
  int64_t charX() const { return charX_; }
  int64_t charWidthColumn() const { return charW_; }
  int64_t contentWidth() const { return contentW_; }
  uint32_t rowCount() const;
  uint32_t topRow() const { return top_; }
  uint32_t maxTopRow() const { return maxTop_; }
  uint32_t hOffset() const { return hOff_; }
  uint32_t maxHOffset() const { return maxHOff_; }

  // Client point to byte offset and nibble.
  void HitTest(int x, int y, uint32_t& offset, bool& highNibble);
  // Stores the caret; Caret() then tells where the system caret goes.
  void SetCaret(uint32_t offset, bool highNibble);
  HexCaretPlace Caret();
  uint32_t caret() const { return caret_; }
  bool highNibble() const { return high_; }

  bool HasSelection() const { return selStart_ != kNone && selEnd_ != kNone; }
  uint32_t selectionStart() const { return selStart_; }
  uint32_t selectionEnd() const { return selEnd_; }
  uint32_t anchor() const { return anchor_; }
  void ClearSelection() { selStart_ = selEnd_ = kNone; }

  // Input. Each answers whether the view changed (to redraw).
  bool KeyDown(HexKey key, bool shift);
  // Answers true when the character was taken (the window sends EN_CHANGE).
  bool Char(uint32_t code, bool shift);
  void ButtonDown(int x, int y, int dragWidth, int dragHeight);
  // Answers whether auto-scroll runs after the move (the window keeps its
  // 5 ms timer while it does).
  bool MouseMove(int x, int y, bool leftDown);
  void Timer();
  void ButtonUp() { autoScroll_ = false; }
  void DoubleClick(int x, int y);
  void Wheel(int delta);
  bool autoScrolling() const { return autoScroll_; }
  int autoScrollReload() const { return reload_; }
  int autoScrollDirection() const { return direction_; }

  void ScrollToRow(uint32_t row);
  void VScroll(int code, uint32_t trackPosition);
  void HScroll(int code, int position);
  void EnsureVisible(uint32_t start, uint32_t end);
  bool SelectAll();
  // The context menu: from the mouse, a click outside the selection drops
  // it and moves the caret to the byte.
  void ContextMenuAt(int x, int y);

  // Copy: the text and the "BinaryData" block (32-bit count + bytes).
  std::string CopyText() const;
  std::vector<uint8_t> CopyBlock() const;
  // Paste of a "BinaryData" block of blockSize bytes; answers true when
  // bytes were written (the window sends EN_CHANGE).
  bool Paste(const uint8_t* block, size_t blockSize);

  // Painting: the texts of one row (absolute row number).
  std::string AddressText(uint32_t row) const;
  std::string RowHex(uint32_t row) const;
  std::string RowChars(uint32_t row) const;
  // Selected columns of a row; false when none is selected.
  bool RowSelection(uint32_t row, uint32_t& firstColumn, uint32_t& lastColumn) const;
  // Address and hex text of every row, one per line (test hook dumps).
  std::string Dump() const;

  uint32_t addressDigits = 8;

 private:
  void MoveCaret(int64_t target, bool highNibble, bool shift);
  void DragTo(int x, int y);

  std::vector<uint8_t> data_;
  uint32_t configuredBpr_ = 16;
  bool automatic_ = false;
  bool showAddress_ = false, showChars_ = false, readOnly_ = false;
  bool multiLine_ = true, focus_ = false;
  uint32_t caret_ = 0;
  bool high_ = true;
  uint32_t selStart_ = kNone, selEnd_ = kNone, anchor_ = kNone, dragEnd_ = kNone;
  uint32_t top_ = 0, maxTop_ = 0, hOff_ = 0, maxHOff_ = 0;
  bool dirty_ = true;
  int clientW_ = 0, clientH_ = 0;
  int cw_ = 8, lh_ = 16;
  int areaL_ = 0, areaT_ = 0, areaR_ = 0, areaB_ = 0;
  int fullRows_ = 0, visibleRows_ = 0, lastRowHeight_ = 0;
  uint32_t bpr_ = 16;
  int64_t addrW_ = 0, hexX_ = 0, hexW_ = 0, charX_ = 0, charW_ = 0, contentW_ = 0;
  // Drag: threshold rectangle (empty once left), auto-scroll state.
  int dragL_ = 0, dragT_ = 0, dragR_ = 0, dragB_ = 0;
  bool autoScroll_ = false;
  int reload_ = 0, countdown_ = 0, direction_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

}  // namespace zdbg
