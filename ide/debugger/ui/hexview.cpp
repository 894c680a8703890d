/*
 * Models a hex editor's view without drawing: bytes, caret, selection, scroll position and column
 * geometry. Setters that affect geometry mostly just set dirty_, and Layout derives row length,
 * column positions and scroll limits from the sizes and clears it. Mouse input goes through
 * HitTest to a byte and nibble, keys and typed digits go through MoveCaret, which also extends the
 * selection and scrolls. The selection is an inclusive byte range between anchor_ and the moving
 * end. The const text functions use the row length of the last layout and do not refresh it.
 */
#include "ide/debugger/ui/hexview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zdbg {

namespace {
const char kDigits[] = "0123456789ABCDEF";
}

// At least 1 each, because the layout and hit test divide by them.
void HexViewModel::SetMetrics(int charWidth, int lineHeight) {
  cw_ = std::max(1, charWidth);
  lh_ = std::max(1, lineHeight);
  dirty_ = true;
}

void HexViewModel::SetClientSize(int width, int height) {
  clientW_ = std::max(0, width);
  clientH_ = std::max(0, height);
  Layout();
}

void HexViewModel::SetMultiLine(bool on) {
  multiLine_ = on;
  dirty_ = true;
}

// Copies the bytes; a null pointer empties the view whatever the length says. The old scroll
// position stays until Layout clamps it to the new data.
void HexViewModel::SetData(uint32_t length, const uint8_t* bytes) {
  anchor_ = dragEnd_ = kNone;
  ClearSelection();
  if (bytes)
    data_.assign(bytes, bytes + length);
  else
    data_.clear();
  dirty_ = true;
  SetCaret(0, true);
}

bool HexViewModel::SetBytesPerRow(uint32_t count, bool automatic) {
  if (configuredBpr_ == count && automatic_ == automatic) return false;
  configuredBpr_ = count;
  automatic_ = automatic;
  dirty_ = true;
  return true;
}

bool HexViewModel::SetShowAddress(bool on) {
  if (showAddress_ == on) return false;
  showAddress_ = on;
  dirty_ = true;
  return true;
}

bool HexViewModel::SetShowChars(bool on) {
  if (showChars_ == on) return false;
  showChars_ = on;
  dirty_ = true;
  return true;
}

// Rounds up, so 17 bytes at 16 per row make 2 rows. The sum is 64-bit so that it cannot wrap near
// the 32-bit limit.
uint32_t HexViewModel::rowCount() const {
  uint64_t n = data_.size();
  return static_cast<uint32_t>((n + bpr_ - 1) / bpr_);
}

// The order matters: bytes per row first, then the column widths and row count that depend on it,
// and last the scroll limits, to which the current positions are clamped.
void HexViewModel::Layout() {
  int m = multiLine_ ? kMargin : 0;
  areaL_ = m;
  areaT_ = m;
  areaR_ = std::max(areaL_, clientW_ - m);
  areaB_ = std::max(areaT_, clientH_ - m);
  int h = areaB_ - areaT_;
  // A height of 100 with 16-pixel lines gives 6 full rows, 7 visible ones and a last row of 4; at
  // 96 it is 6, 6 and 16.
  fullRows_ = h / lh_;
  visibleRows_ = (h + lh_ - 1) / lh_;
  lastRowHeight_ = h % lh_ ? h % lh_ : lh_;
  addrW_ = showAddress_ ? static_cast<int64_t>(addressDigits) * cw_ + 5 : 0;
  uint64_t n;
  if (!multiLine_) {
    n = data_.size();
  } else if (automatic_) {
    int64_t w = (areaR_ - areaL_) - addrW_;
    if (showChars_) w -= 5;
    if (w < 0) {
      n = 1;
    } else if (showChars_) {
      // A byte takes four cells, three for hex and one for its character, but the last byte needs
      // no trailing space. At 8 pixels a cell, a width of 280 holds 8 bytes with 24 left over,
      // enough for a ninth.
      n = w / (4 * cw_) + (w % (4 * cw_) >= 3 * cw_ ? 1 : 0);
    } else {
      n = w / (3 * cw_) + (w % (3 * cw_) >= 2 * cw_ ? 1 : 0);
    }
  } else {
    n = configuredBpr_;
  }
  // Rows are divided by this count, so empty single-line data or a configured 0 must still give 1.
  if (n == 0) n = 1;
  bpr_ = static_cast<uint32_t>(n);
  hexX_ = addrW_;
  hexW_ = (3 * static_cast<int64_t>(bpr_) - 1) * cw_ + 5;
  if (showChars_) {
    charX_ = hexX_ + hexW_;
    charW_ = static_cast<int64_t>(bpr_) * cw_;
    contentW_ = charX_ + charW_;
  } else {
    charX_ = charW_ = 0;
    contentW_ = hexX_ + hexW_ - 5;
  }
  uint32_t rows = rowCount();
  // Counts only full rows, so that the last row can be scrolled completely into view.
  maxTop_ = rows > static_cast<uint32_t>(fullRows_) ? rows - fullRows_ : 0;
  if (!multiLine_) maxTop_ = 0;
  top_ = std::min(top_, maxTop_);
  int64_t over = contentW_ - (areaR_ - areaL_);
  maxHOff_ = over > 0 ? static_cast<uint32_t>(std::min<int64_t>(over, INT32_MAX)) : 0;
  hOff_ = std::min(hOff_, maxHOff_);
  dirty_ = false;
}

// Maps a point to a byte and nibble. Points over the addresses or characters are clamped to the
// nearest end of the hex column in that row; points past the data give the last byte's low nibble.
void HexViewModel::HitTest(int x, int y, uint32_t& offset, bool& highNibble) {
  EnsureLayout();
  // Half a character is added so that the nearest character edge wins: with 8-pixel characters,
  // the right half of a high digit already selects the low one.
  int64_t xp = static_cast<int64_t>(x) + hOff_ + cw_ / 2 - (multiLine_ ? kMargin : 0);
  int64_t yp = std::clamp<int64_t>(static_cast<int64_t>(y) - areaT_, 0, static_cast<int64_t>(visibleRows_) * lh_);
  xp = std::clamp<int64_t>(xp, hexX_, hexX_ + hexW_ - 5) - hexX_;
  int64_t row = yp / lh_;
  int64_t cell = xp / cw_;
  uint64_t off = (static_cast<uint64_t>(top_) + row) * bpr_ + static_cast<uint64_t>(cell / 3);
  // Of a byte's three cells, the first is the high digit; the second digit and the space both
  // count as low.
  highNibble = cell % 3 == 0;
  if (off >= data_.size()) {
    off = data_.empty() ? 0 : data_.size() - 1;
    highNibble = false;
  }
  offset = static_cast<uint32_t>(off);
}

void HexViewModel::SetCaret(uint32_t offset, bool highNibble) {
  caret_ = offset;
  high_ = highNibble;
}

HexCaretPlace HexViewModel::Caret() {
  HexCaretPlace p;
  if (data_.empty()) return p;
  EnsureLayout();
  uint32_t row = caret_ / bpr_;
  if (!focus_ || row < top_ || row - top_ >= static_cast<uint32_t>(visibleRows_)) return p;
  uint32_t r = row - top_;
  uint32_t col = caret_ % bpr_;
  // With 8-pixel characters, the low nibble of column 2 sits 3 * 2 + 1 = 7 cells in, 56 pixels
  // from the column's start.
  int64_t x = areaL_ + hexX_ - static_cast<int64_t>(hOff_) + static_cast<int64_t>(cw_) * (3 * col + (high_ ? 0 : 1));
  int64_t left = std::max<int64_t>(x, areaL_ - 2);
  int64_t right = std::min<int64_t>(x + cw_, areaR_ + 2);
  if (right <= left) return p;
  p.shown = true;
  p.x = static_cast<int>(left);
  p.y = areaT_ + static_cast<int>(r) * lh_ + 1;
  p.width = static_cast<int>(right - left);
  // The bottom row may be cut off, so the caret shrinks to the part that shows.
  p.height = (static_cast<int>(r) == visibleRows_ - 1 ? lastRowHeight_ : lh_) - 1;
  return p;
}

// Shared end of all keyboard moves. Without shift it drops the anchor and selection; with shift it
// selects from the anchor, which the caller must have set. The signed 64-bit target may lie
// outside the data: past the end it becomes the last byte's low nibble, below 0 the first byte's
// high nibble. Data must not be empty.
void HexViewModel::MoveCaret(int64_t target, bool highNibble, bool shift) {
  if (!shift) {
    anchor_ = dragEnd_ = kNone;
    ClearSelection();
  }
  int64_t last = static_cast<int64_t>(data_.size()) - 1;
  if (target > last) {
    target = last;
    highNibble = false;
  }
  if (target < 0) {
    target = 0;
    highNibble = true;
  }
  uint32_t t = static_cast<uint32_t>(target);
  if (shift && anchor_ != kNone) {
    dragEnd_ = t;
    selStart_ = std::min(anchor_, t);
    selEnd_ = std::max(anchor_, t);
  }
  EnsureVisible(t, t);
  SetCaret(t, highNibble);
}

bool HexViewModel::KeyDown(HexKey key, bool shift) {
  if (data_.empty()) return false;
  EnsureLayout();
  // The anchor has to be taken before the caret moves, or the selection would start at the new
  // place.
  if (shift && anchor_ == kNone) anchor_ = caret_;
  int64_t c = caret_;
  int64_t row = bpr_;
  switch (key) {
    // Paging moves one row less than is visible, leaving a row of overlap.
    case HexKey::kPageUp: MoveCaret(c - (visibleRows_ - 1) * row, high_, shift); break;
    case HexKey::kPageDown: MoveCaret(c + (visibleRows_ - 1) * row, high_, shift); break;
    case HexKey::kUp: MoveCaret(c - row, high_, shift); break;
    case HexKey::kDown: MoveCaret(c + row, high_, shift); break;
    // Left and Right step by nibble: from a high nibble Left goes to the previous byte's low one,
    // from a low nibble to the same byte's high one.
    case HexKey::kLeft: high_ ? MoveCaret(c - 1, false, shift) : MoveCaret(c, true, shift); break;
    case HexKey::kRight: high_ ? MoveCaret(c, false, shift) : MoveCaret(c + 1, true, shift); break;
    case HexKey::kHome: MoveCaret(c - 0x8000000, true, shift); break;
    case HexKey::kEnd: MoveCaret(c + 0x7FFFFFF, false, shift); break;
  }
  return true;
}

// Overwrites one nibble and steps on; the data length does not change. Typing "f" on the high
// nibble of 3A gives FA and moves to the low nibble. After the last byte's low nibble, MoveCaret's
// clamp keeps the caret there.
bool HexViewModel::Char(uint32_t code, bool shift) {
  if (code >= 256 || data_.empty() || readOnly_) return false;
  uint32_t ch = code >= 'A' && code <= 'Z' ? code + 32 : code;
  uint8_t v;
  if (ch >= '0' && ch <= '9')
    v = static_cast<uint8_t>(ch - '0');
  else if (ch >= 'a' && ch <= 'f')
    v = static_cast<uint8_t>(ch - 'a' + 10);
  else
    return false;
  EnsureLayout();
  if (shift && anchor_ == kNone) anchor_ = caret_;
  uint8_t& b = data_[caret_];
  if (high_) {
    b = static_cast<uint8_t>((b & 0x0F) | (v << 4));
    MoveCaret(caret_, false, shift);
  } else {
    b = static_cast<uint8_t>((b & 0xF0) | v);
    MoveCaret(static_cast<int64_t>(caret_) + 1, true, shift);
  }
  return true;
}

void HexViewModel::ButtonDown(int x, int y, int dragWidth, int dragHeight) {
  focus_ = true;
  if (!data_.empty()) {
    uint32_t off;
    bool high;
    HitTest(x, y, off, high);
    SetCaret(off, high);
  }
  // A rectangle centred on the press; moves inside it do not start a drag, so a slightly shaky
  // click selects nothing.
  dragL_ = x - dragWidth / 2;
  dragT_ = y - dragHeight / 2;
  dragR_ = dragL_ + dragWidth;
  dragB_ = dragT_ + dragHeight;
  selStart_ = kNone;
  dragEnd_ = kNone;
  anchor_ = caret_;
}

void HexViewModel::DragTo(int x, int y) {
  uint32_t off;
  bool high;
  HitTest(x, y, off, high);
  SetCaret(off, high);
  dragEnd_ = caret_;
  selStart_ = std::min(anchor_, dragEnd_);
  selEnd_ = std::max(anchor_, dragEnd_);
}

bool HexViewModel::MouseMove(int x, int y, bool leftDown) {
  if (!leftDown || anchor_ == kNone || data_.empty()) return autoScroll_;
  if (dragR_ > dragL_ || dragB_ > dragT_) {
    if (x >= dragL_ && x < dragR_ && y >= dragT_ && y < dragB_) return autoScroll_;
    // An empty rectangle marks the drag as started, so returning to the press point still updates
    // the selection.
    dragL_ = dragT_ = dragR_ = dragB_ = 0;
  }
  EnsureLayout();
  lastX_ = x;
  lastY_ = y;
  if (multiLine_ && (y < areaT_ || y >= areaB_)) {
    int distance = y < areaT_ ? areaT_ - y : y - areaB_;
    // The farther outside, the shorter the wait: 3 pixels give a reload of 7, 14 give 4, and 29 or
    // more give 1.
    int s = std::min((distance + 1) / 5, 6);
    int reload = 7 - s;
    // Set only when scrolling starts; further moves change reload_ but do not restart the running
    // wait.
    if (!autoScroll_) countdown_ = reload;
    autoScroll_ = true;
    reload_ = reload;
    direction_ = y < areaT_ ? -1 : 1;
  } else {
    autoScroll_ = false;
  }
  DragTo(x, y);
  return autoScroll_;
}

// Scrolls one row once the countdown has run out, so a reload of 1 scrolls on every second tick
// and 7 on every eighth.
void HexViewModel::Timer() {
  if (!autoScroll_) return;
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  countdown_ = reload_;
  if (direction_ < 0) {
    if (top_ > 0) ScrollToRow(top_ - 1);
  } else {
    ScrollToRow(top_ + 1);
  }
  // The pointer has not moved but the rows under it have, so the last position is hit-tested again
  // to extend the selection.
  DragTo(lastX_, lastY_);
}

void HexViewModel::DoubleClick(int x, int y) {
  focus_ = true;
  if (data_.empty()) return;
  uint32_t off;
  bool high;
  HitTest(x, y, off, high);
  SetCaret(off, high);
  selStart_ = selEnd_ = caret_;
}

void HexViewModel::Wheel(int delta) {
  if (data_.empty()) return;
  // A positive delta scrolls up, one row per 120; smaller amounts truncate to 0.
  int64_t row = static_cast<int64_t>(top_) + delta / -120;
  ScrollToRow(static_cast<uint32_t>(std::max<int64_t>(row, 0)));
}

void HexViewModel::ScrollToRow(uint32_t row) {
  if (!multiLine_) return;
  EnsureLayout();
  top_ = std::min(row, maxTop_);
}

void HexViewModel::VScroll(int code, uint32_t trackPosition) {
  if (data_.empty()) return;
  EnsureLayout();
  switch (code) {
    case kScrollLineUp: ScrollToRow(top_ > 0 ? top_ - 1 : 0); break;
    case kScrollLineDown: ScrollToRow(top_ + 1); break;
    case kScrollPageUp: ScrollToRow(top_ > static_cast<uint32_t>(fullRows_) ? top_ - fullRows_ : 0); break;
    case kScrollPageDown: ScrollToRow(top_ + fullRows_); break;
    case kScrollThumbTrack: ScrollToRow(trackPosition); break;
    default: break;
  }
}

void HexViewModel::HScroll(int code, int position) {
  if (data_.empty()) return;
  EnsureLayout();
  int64_t off = hOff_;
  int64_t width = areaR_ - areaL_;
  switch (code) {
    case kScrollLineUp: off -= cw_; break;
    case kScrollLineDown: off += cw_; break;
    case kScrollPageUp: off -= width; break;
    case kScrollPageDown: off += width; break;
    case kScrollThumbTrack: off = position; break;
    default: return;
  }
  hOff_ = static_cast<uint32_t>(std::clamp<int64_t>(off, 0, maxHOff_));
}

// Scrolls just enough to show the range, counting only full rows vertically. A range that already
// covers the whole view leaves the rows alone.
void HexViewModel::EnsureVisible(uint32_t start, uint32_t end) {
  if (data_.empty()) return;
  EnsureLayout();
  const uint64_t bpr = bpr_;
  const uint64_t full = static_cast<uint64_t>(fullRows_);
  uint64_t first = top_ * bpr;
  uint64_t after = (top_ + full) * bpr;
  auto endOnLastRow = [&]() {
    // Puts the row of end on the last full row: for end 100, 16 per row and 4 full rows, (100 + 16
    // - 64) / 16 is 3, so rows 3 to 6 show and byte 100 is in row 6. Signed, because the result
    // can be negative before the clamp.
    int64_t t = (static_cast<int64_t>(end) + static_cast<int64_t>(bpr) - static_cast<int64_t>(full * bpr)) /
                static_cast<int64_t>(bpr);
    top_ = static_cast<uint32_t>(std::clamp<int64_t>(t, 0, maxTop_));
  };
  if (multiLine_ && !(start <= first && end >= after)) {
    uint64_t count = static_cast<uint64_t>(end) - start + 1;
    if (count > full * bpr) {
      if (start > first)
        top_ = std::min<uint32_t>(static_cast<uint32_t>(start / bpr), maxTop_);
      else
        endOnLastRow();
    } else if (start < first) {
      top_ = std::min<uint32_t>(static_cast<uint32_t>(start / bpr), maxTop_);
    } else if (end >= after) {
      endOnLastRow();
    }
  }
  int64_t x1 = hexX_ + static_cast<int64_t>(cw_) * (3 * (start % bpr));
  int64_t x2 = hexX_ + static_cast<int64_t>(cw_) * (3 * (end % bpr) + 1);
  // The end may sit in an earlier column of a later row.
  if (x1 > x2) std::swap(x1, x2);
  int64_t width = areaR_ - areaL_;
  int64_t off = hOff_;
  if (x1 - off < 0) off = x1;
  if (x2 - off >= width) off = x2 + cw_ - width;
  hOff_ = static_cast<uint32_t>(std::clamp<int64_t>(off, 0, maxHOff_));
}

bool HexViewModel::SelectAll() {
  if (data_.empty()) return false;
  if (selStart_ == 0 && selEnd_ == data_.size() - 1) return false;
  selStart_ = 0;
  selEnd_ = static_cast<uint32_t>(data_.size() - 1);
  return true;
}

void HexViewModel::ContextMenuAt(int x, int y) {
  if (data_.empty()) return;
  uint32_t off;
  bool high;
  HitTest(x, y, off, high);
  // A click inside the selection keeps it, so that the menu's commands act on it.
  if (!HasSelection() || off < selStart_ || off > selEnd_) {
    ClearSelection();
    SetCaret(off, true);
  }
}

std::string HexViewModel::CopyText() const {
  std::string out;
  if (!HasSelection() || data_.empty()) return out;
  uint32_t s = selStart_, e = std::min<uint32_t>(selEnd_, static_cast<uint32_t>(data_.size() - 1));
  if (s > e) return out;
  uint64_t n = static_cast<uint64_t>(e) - s + 1;
  out.reserve(n * 3 + 3 * bpr_ + n / bpr_ + 2);
  uint32_t col = 0;
  // A selection longer than a row plus one byte is indented to its column, so the lines match the
  // view: 18 bytes from offset 5 at 16 per row start after 15 spaces and break after 11 bytes.
  // Shorter ones start at the left and count their row from there.
  if (n > static_cast<uint64_t>(bpr_) + 1) {
    col = s % bpr_;
    out.append(3 * static_cast<size_t>(col), ' ');
  }
  const uint8_t* p = data_.data();
  for (uint64_t i = s; i <= e; ++i) {
    uint8_t b = p[i];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    if (++col == bpr_ || i == e) {
      out += '\n';
      col = 0;
    } else {
      out += ' ';
    }
  }
  return out;
}

// Layout is a 32-bit count, low byte first, then the bytes; 300 is written as 2C 01 00 00. Paste
// reads the same form.
std::vector<uint8_t> HexViewModel::CopyBlock() const {
  std::vector<uint8_t> out;
  if (!HasSelection() || data_.empty()) return out;
  uint32_t s = selStart_, e = std::min<uint32_t>(selEnd_, static_cast<uint32_t>(data_.size() - 1));
  if (s > e) return out;
  uint32_t n = e - s + 1;
  out.resize(4 + static_cast<size_t>(n));
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(n >> (8 * i));
  std::memcpy(out.data() + 4, data_.data() + s, n);
  return out;
}

// Overwrites from the selection start, or the caret without one, and does not grow the data: 10
// bytes pasted at offset 12 of 16 write 4 and select 12 to 15. False means nothing was changed.
bool HexViewModel::Paste(const uint8_t* block, size_t blockSize) {
  if (readOnly_ || data_.empty() || !block || blockSize < 4) return false;
  uint64_t count = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint64_t>(block[3]) << 24;
  // Another program may write a count larger than its block.
  count = std::min<uint64_t>(count, blockSize - 4);
  uint64_t target = HasSelection() ? selStart_ : caret_;
  if (target >= data_.size()) return false;
  count = std::min<uint64_t>(count, data_.size() - target);
  if (count == 0) return false;
  std::memcpy(data_.data() + target, block + 4, static_cast<size_t>(count));
  selStart_ = static_cast<uint32_t>(target);
  selEnd_ = static_cast<uint32_t>(target + count - 1);
  EnsureVisible(selStart_, selEnd_);
  SetCaret(selEnd_, false);
  return true;
}

std::string HexViewModel::AddressText(uint32_t row) const {
  char fmt[16], b[32];
  // Builds the format first, so 8 digits give "%08X". The address itself is cut to 32 bits.
  std::snprintf(fmt, sizeof fmt, "%%0%uX", std::min(addressDigits, 8u));
  std::snprintf(b, sizeof b, fmt, static_cast<uint32_t>(baseAddress + static_cast<uint64_t>(row) * bpr_));
  return b;
}

std::string HexViewModel::RowHex(uint32_t row) const {
  std::string out;
  uint64_t from = static_cast<uint64_t>(row) * bpr_;
  uint64_t to = std::min<uint64_t>(from + bpr_, data_.size());
  if (from >= to) return out;
  out.reserve(3 * bpr_);
  for (uint64_t i = from; i < to; ++i) {
    if (i != from) out += ' ';
    out += kDigits[data_[i] >> 4];
    out += kDigits[data_[i] & 15];
  }
  return out;
}

std::string HexViewModel::RowChars(uint32_t row) const {
  std::string out;
  uint64_t from = static_cast<uint64_t>(row) * bpr_;
  uint64_t to = std::min<uint64_t>(from + bpr_, data_.size());
  for (uint64_t i = from; i < to; ++i) out += data_[i] >= 0x20 && data_[i] <= 0x7E ? static_cast<char>(data_[i]) : '.';
  return out;
}

// Intersects the selection with one row and gives inclusive columns. For bytes 20 to 40 at 16 per
// row, row 1 gives 4 to 15 and row 2 gives 0 to 8. The outputs are untouched when it returns
// false.
bool HexViewModel::RowSelection(uint32_t row, uint32_t& firstColumn, uint32_t& lastColumn) const {
  if (!HasSelection()) return false;
  uint64_t from = static_cast<uint64_t>(row) * bpr_;
  uint64_t to = std::min<uint64_t>(from + bpr_, data_.size());
  // Without data, to - 1 would wrap to a huge value.
  if (to == 0) return false;
  uint64_t a = std::max<uint64_t>(from, selStart_), b = std::min<uint64_t>(to - 1, selEnd_);
  if (a > b) return false;
  firstColumn = static_cast<uint32_t>(a - from);
  lastColumn = static_cast<uint32_t>(b - from);
  return true;
}

std::string HexViewModel::Dump() const {
  std::string out;
  uint32_t rows = rowCount();
  for (uint32_t r = 0; r < rows; ++r) out += AddressText(r) + " " + RowHex(r) + "\n";
  return out;
}

}  // namespace zdbg
