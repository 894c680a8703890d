// The toolbar resource (type 241) read into buttons: a version word (1),
// the image width and height, the item count, then one command id per
// item, 0 for a separator. The n-th button that is not a separator shows
// the n-th image of the bitmap of the same resource id. Portable, so that
// the reading of the resource bytes is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zfw {

struct ToolBarItem {
  int command = 0;  // 0: separator
  int image = -1;   // index into the toolbar's bitmap, -1 for a separator
};

struct ToolBarResource {
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<ToolBarItem> items;
  int ImageCount() const;
};

// False for data that is not a version-1 toolbar resource or whose item
// list runs past the end.
bool ParseToolBarResource(const uint8_t* data, size_t size, ToolBarResource& out);

}  // namespace zfw
