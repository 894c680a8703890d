// The visual looks 210-218 as colour palettes for the layer's own drawing
// (pane captions, splitters, the frame's background). 212 follows the
// system's colours; the others are fixed palettes.
#pragma once

#include <cstdint>

namespace zfw {

struct LookPalette {
  int id;
  const char16_t* name;
  bool followsSystem;   // colours come from the system (the theme)
  uint32_t face;        // frame background, splitters (0x00BBGGRR)
  uint32_t caption;     // active pane caption
  uint32_t captionText;
  uint32_t border;
};

// The palette of a look id; an id outside 210-218 gives the default 214.
const LookPalette& FindLook(int id);
constexpr int kFirstLook = 210, kLastLook = 218, kDefaultLook = 214;

}  // namespace zfw
