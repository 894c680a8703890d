// The document area's tab strip without the window: one tab per open
// editor in opening order, their widths and positions, the horizontal
// offset that scrolls the strip, hit testing of tabs and close marks, and
// which tab becomes current when one closes.
#pragma once

#include <string>
#include <vector>

namespace dlg {

class TabStripModel {
 public:
  static constexpr int kMaxTotal = 32766;  // pixels, all tabs together
  static constexpr int kEmptyTotal = 12;
  static constexpr int kTitlePadding = 52;  // a tab is its title's extent plus this
  static constexpr int kGap = 8;            // added to each tab's width on the strip
  static constexpr int kButtonsWidth = 50;  // the area's corner buttons

  struct Tab {
    const void* key = nullptr;  // the tab's resource
    std::u16string title;
    int width = 0;
  };
  struct Hit {
    int index = -1;
    bool onClose = false;
  };

  // Adds a tab (or finds the key's tab), makes it current and scrolls it into
  // view. False, with nothing added, when the strip would grow past 32766
  // pixels.
  bool Add(const void* key, std::u16string title, int titleExtent);
  void SetTitle(const void* key, std::u16string title, int titleExtent);
  // Removes the key's tab; when it was current the next one (or the one
  // before the last) becomes current. False when the key has no tab.
  bool Remove(const void* key);
  void Clear();

  int IndexOf(const void* key) const;
  int Count() const { return static_cast<int>(tabs_.size()); }
  const Tab& At(int index) const { return tabs_[static_cast<size_t>(index)]; }
  int Current() const { return current_; }
  const void* CurrentKey() const { return current_ >= 0 ? tabs_[static_cast<size_t>(current_)].key : nullptr; }
  void SetCurrent(int index);

  // The area's client width; the strip shows width − 50 of the tabs.
  void SetAreaWidth(int width) { visible_ = width - kButtonsWidth; }
  int VisibleWidth() const { return visible_; }
  int Offset() const { return offset_; }
  int Total() const { return total_; }
  // Left edge of a tab in the tab window (before the offset).
  int TabLeft(int index) const;
  void ScrollIntoView(int index);
  // The corner buttons' 10 ms ticks: 4 pixels each; false when nothing moved.
  bool TickLeft();
  bool TickRight();

  // A point in the tab window's client coordinates.
  Hit HitTest(int x, int y) const;

 private:
  std::vector<Tab> tabs_;
  int current_ = -1;
  int offset_ = 0;
  int total_ = kEmptyTotal;
  int visible_ = 0;
};

// The command line that opens Explorer on a file's folder with the file
// selected: Explorer by its full path in the Windows folder, then
// "/select," and the path as one quoted argument. Empty when the path is
// empty, not absolute, or holds a quote or a control character (no file
// name can, and the argument would end early).
std::u16string ExplorerCommandLine(const std::u16string& windowsFolder, const std::u16string& path);

}  // namespace dlg
