/*
 * Turns the rectangles recorded at the parent's original size into rectangles for a new size,
 * moving each corner by its own percentage of the size change. RectFor works from the recorded
 * rectangles, so repeated resizes do not add up rounding.
 */
#include "ide/framework/anchors.h"

namespace zfw {

void AnchorLayout::Add(int id, const AnchorRect& rect, AnchorPoint topLeft, AnchorPoint bottomRight) {
  for (auto& e : entries_)
    if (e.id == id) {
      e = {id, rect, topLeft, bottomRight};
      return;
    }
  entries_.push_back({id, rect, topLeft, bottomRight});
}

bool AnchorLayout::RectFor(int id, int width, int height, AnchorRect& out) const {
  for (const auto& e : entries_) {
    if (e.id != id) continue;
    int dx = width - width_, dy = height - height_;
    // With a parent grown by 50, a control anchored TOP_LEFT and TOP_RIGHT keeps its left edge (50
    // * 0 / 100) and moves its right edge by 50, so it stretches.
    out.left = e.rect.left + dx * e.tl.x / 100;
    out.top = e.rect.top + dy * e.tl.y / 100;
    out.right = e.rect.right + dx * e.br.x / 100;
    out.bottom = e.rect.bottom + dy * e.br.y / 100;
    // A control never turns inside out when the parent shrinks below its original size.
    if (out.right < out.left) out.right = out.left;
    if (out.bottom < out.top) out.bottom = out.top;
    return true;
  }
  return false;
}

std::vector<int> AnchorLayout::Ids() const {
  std::vector<int> ids;
  for (const auto& e : entries_) ids.push_back(e.id);
  return ids;
}

AnchorRect CentredOn(const AnchorRect& owner, int width, int height, const AnchorRect& workArea) {
  int x = owner.left + (owner.right - owner.left - width) / 2;
  int y = owner.top + (owner.bottom - owner.top - height) / 2;
  if (x + width > workArea.right) x = workArea.right - width;
  if (y + height > workArea.bottom) y = workArea.bottom - height;
  // Tested after right and bottom, so the left and top edges win when the dialog is larger than
  // the work area.
  if (x < workArea.left) x = workArea.left;
  if (y < workArea.top) y = workArea.top;
  return {x, y, x + width, y + height};
}

}  // namespace zfw
