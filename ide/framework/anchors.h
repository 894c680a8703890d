// Anchors of the resizable dialogs and pages: each control keeps its
// top-left corner at one fraction of the parent's size change and its
// bottom-right corner at another, as the resizable-dialog kit does.
#pragma once

#include <vector>

namespace zfw {

struct AnchorPoint {
  int x = 0, y = 0;  // percent of the size change, 0 to 100
};
constexpr AnchorPoint TOP_LEFT{0, 0};
constexpr AnchorPoint TOP_RIGHT{100, 0};
constexpr AnchorPoint BOTTOM_LEFT{0, 100};
constexpr AnchorPoint BOTTOM_RIGHT{100, 100};

struct AnchorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class AnchorLayout {
 public:
  // Records the parent's client size the rectangles below refer to.
  void SetOriginalSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // Adds a control (any id) with its rectangle at the original size.
  void Add(int id, const AnchorRect& rect, AnchorPoint topLeft, AnchorPoint bottomRight);
  // The control's rectangle for the parent's new client size; false for an unknown id.
  bool RectFor(int id, int width, int height, AnchorRect& out) const;
  std::vector<int> Ids() const;

 private:
  struct Entry {
    int id;
    AnchorRect rect;
    AnchorPoint tl, br;
  };
  std::vector<Entry> entries_;
  int width_ = 0, height_ = 0;
};

// Where a dialog of the given size goes when centred on its owner's
// rectangle, kept inside the work area (its top-left corner first).
AnchorRect CentredOn(const AnchorRect& owner, int width, int height, const AnchorRect& workArea);

}  // namespace zfw
