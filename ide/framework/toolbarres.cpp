/*
 * Checks the resource header and length, then turns the little-endian 16-bit words into items,
 * numbering images as it goes.
 */
#include "ide/framework/toolbarres.h"

namespace zfw {

namespace {
int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }
}  // namespace

int ToolBarResource::ImageCount() const {
  int n = 0;
  for (const ToolBarItem& i : items) n += i.command != 0;
  return n;
}

bool ParseToolBarResource(const uint8_t* data, size_t size, ToolBarResource& out) {
  // Cleared first, so a refused resource leaves an empty result.
  out = ToolBarResource();
  if (!data || size < 8 || Word(data) != 1) return false;
  int w = Word(data + 2), h = Word(data + 4);
  size_t count = static_cast<size_t>(Word(data + 6));
  // size is at least 8 here, so the subtraction cannot wrap.
  if (w == 0 || h == 0 || size - 8 < count * 2) return false;
  out.imageWidth = w;
  out.imageHeight = h;
  int image = 0;
  for (size_t i = 0; i < count; ++i) {
    ToolBarItem item;
    item.command = Word(data + 8 + 2 * i);
    // Separators use up no image: commands 5, 0, 7 get images 0, -1, 1.
    if (item.command != 0) item.image = image++;
    out.items.push_back(item);
  }
  return true;
}

}  // namespace zfw
