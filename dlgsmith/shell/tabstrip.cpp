/*
 * Models a scrolling row of tabs as plain numbers. Add, SetTitle and Remove keep total_ in step
 * with the tab widths, and offset_, zero or negative, shifts the row left. Call SetAreaWidth
 * before Add, because scrolling measures against a visible width that starts at 0.
 */
#include "dlgsmith/shell/tabstrip.h"

#include <algorithm>

namespace dlg {

int TabStripModel::IndexOf(const void* key) const {
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].key == key) return static_cast<int>(i);
  return -1;
}

bool TabStripModel::Add(const void* key, std::u16string title, int titleExtent) {
  int index = IndexOf(key);
  if (index < 0) {
    // A title 48 pixels wide makes a tab of 100, and the first such tab raises total_ from 12 to
    // 120.
    const int width = titleExtent + kTitlePadding;
    if (total_ + width > kMaxTotal) return false;
    tabs_.push_back(Tab{key, std::move(title), width});
    total_ += width + kGap;
    index = Count() - 1;
  }
  SetCurrent(index);
  ScrollIntoView(index);
  return true;
}

void TabStripModel::SetTitle(const void* key, std::u16string title, int titleExtent) {
  const int index = IndexOf(key);
  if (index < 0) return;
  Tab& tab = tabs_[static_cast<size_t>(index)];
  total_ += titleExtent + kTitlePadding - tab.width;
  tab.title = std::move(title);
  tab.width = titleExtent + kTitlePadding;
}

bool TabStripModel::Remove(const void* key) {
  const int index = IndexOf(key);
  if (index < 0) return false;
  total_ -= tabs_[static_cast<size_t>(index)].width + kGap;
  tabs_.erase(tabs_.begin() + index);
  if (tabs_.empty()) {
    current_ = -1;
  } else if (index == current_) {
    // After the erase this index already names the following tab.
    current_ = std::min(index, Count() - 1);  // the next, or the one before the last
  } else if (index < current_) {
    // The current tab moved one place left, so its index follows it.
    --current_;
  }
  // No empty space on the right.
  if (offset_ + total_ < visible_) offset_ = std::min(0, visible_ - total_);
  return true;
}

void TabStripModel::Clear() {
  tabs_.clear();
  current_ = -1;
  offset_ = 0;
  total_ = kEmptyTotal;
}

void TabStripModel::SetCurrent(int index) {
  if (index >= -1 && index < Count()) current_ = index;
}

int TabStripModel::TabLeft(int index) const {
  int x = 2;
  for (int i = 0; i < index && i < Count(); ++i) x += tabs_[static_cast<size_t>(i)].width + kGap;
  return x;
}

void TabStripModel::ScrollIntoView(int index) {
  if (index < 0 || index >= Count()) return;
  // x is the tab's left edge as seen on screen. A tab of width 100 at x 250 with 300 visible
  // overhangs by 68, and moving by that leaves 18 pixels to its right. A tab starting at or left
  // of 0 is moved to 2.
  const int x = TabLeft(index) + offset_;
  const int overhang = tabs_[static_cast<size_t>(index)].width + x - visible_ + 18;
  if (x > 0 && overhang > 0) offset_ -= overhang;
  else if (x <= 0) offset_ += 2 - x;
}

bool TabStripModel::TickLeft() {
  // The limit makes the last step shorter: -3 goes to 0.
  const int next = std::min(0, offset_ + 4);
  if (next == offset_) return false;
  offset_ = next;
  return true;
}

bool TabStripModel::TickRight() {
  if (visible_ >= offset_ + total_) return false;
  offset_ -= 4;
  return true;
}

TabStripModel::Hit TabStripModel::HitTest(int x, int y) const {
  Hit hit;
  if (x < 4) return hit;
  int position = 10;
  for (int i = 0; i < Count(); ++i) {
    // position is the right end of tab i's hit range. For a first tab of width 100 it is 118, with
    // the close mark at x 88 to 97. The offset is not applied here.
    position += tabs_[static_cast<size_t>(i)].width + kGap;
    if (position >= x) {
      hit.index = i;
      hit.onClose = x >= position - 30 && x <= position - 21 && y >= 7 && y <= 16;
      return hit;
    }
  }
  return hit;
}

std::u16string ExplorerCommandLine(const std::u16string& windowsFolder, const std::u16string& path) {
  auto absolute = [](const std::u16string& p) {
    // The separator is required, so a drive-relative path such as "C:file" is refused.
    const bool drive = p.size() >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/');
    const bool share = p.size() >= 3 && p[0] == u'\\' && p[1] == u'\\';
    return drive || share;
  };
  auto clean = [](const std::u16string& p) {
    for (char16_t c : p)
      if (c < 0x20 || c == u'"' || c == 0x7F) return false;
    return true;
  };
  if (path.empty() || windowsFolder.empty() || !absolute(path) || !absolute(windowsFolder) || !clean(path) ||
      !clean(windowsFolder))
    return {};
  std::u16string folder = windowsFolder;
  if (folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return u"\"" + folder + u"explorer.exe\" /select,\"" + path + u"\"";
}

}  // namespace dlg
