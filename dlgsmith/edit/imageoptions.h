// The image editor's Options page without its window: the texture colour
// presets, the grid-size slider, the preview picture and what Apply takes.
#pragma once

#include <cstdint>
#include <string>

#include "dlgsmith/edit/pixeledit.h"

namespace dlg {

struct TexturePreset {
  const char16_t* name;
  uint32_t colour1, colour2;
};
// "Light" (grey 255, 204), "Medium" (204, 102), "Dark" (102, 51).
extern const TexturePreset kTexturePresets[3];

// The slider's five positions are the square sizes 2, 4, 8, 16 and 32.
int GridSizeOfSlider(int position);
int SliderOfGridSize(int size);

// What the page edits, taken from the settings when it opens.
struct ImageOptionsPage {
  PixelViewOptions options;
  void ChoosePreset(int index);
  void SetTextureMode(bool texture) { options.textureGrid = texture; }
  void SetSlider(int position) { options.gridSize = GridSizeOfSlider(position); }
  // The 160 x 120 preview (0x00RRGGBB, top row first) without the sample
  // picture: the texture grid at the chosen size and colours, or the
  // transparent colour.
  void RenderBackground(uint32_t* pixels) const;
};

constexpr int kOptionsPreviewWidth = 160;
constexpr int kOptionsPreviewHeight = 120;

}  // namespace dlg
