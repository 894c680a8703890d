/*
 * Supplies the options page with its colour presets, converts between slider positions and square
 * sizes, and paints the preview background.
 */
#include "dlgsmith/edit/imageoptions.h"

namespace dlg {

const TexturePreset kTexturePresets[3] = {
    {u"Light", Rgb(255, 255, 255), Rgb(204, 204, 204)},
    {u"Medium", Rgb(204, 204, 204), Rgb(102, 102, 102)},
    {u"Dark", Rgb(102, 102, 102), Rgb(51, 51, 51)},
};

int GridSizeOfSlider(int position) {
  if (position < 0) position = 0;
  if (position > 4) position = 4;
  return 2 << position;
}

// Sizes between two steps go up to the next: 5 passes 2 and 4 and gives position 2, size 8.
int SliderOfGridSize(int size) {
  int position = 0;
  while (position < 4 && (2 << position) < size) ++position;
  return position;
}

void ImageOptionsPage::ChoosePreset(int index) {
  if (index < 0 || index > 2) return;
  options.textureColour1 = kTexturePresets[index].colour1;
  options.textureColour2 = kTexturePresets[index].colour2;
}

void ImageOptionsPage::RenderBackground(uint32_t* pixels) const {
  // The power of two of the square size: 8 is position 2, so 3. Pixel (8, 0) then gives bit 1 and
  // colour 2, (8, 8) gives 0 and colour 1.
  int exponent = SliderOfGridSize(options.gridSize) + 1;
  uint32_t c1 = SwapRedBlue(options.textureColour1) & 0xFFFFFF;
  uint32_t c2 = SwapRedBlue(options.textureColour2) & 0xFFFFFF;
  uint32_t flat = SwapRedBlue(options.background) & 0xFFFFFF;
  for (int y = 0; y < kOptionsPreviewHeight; ++y)
    for (int x = 0; x < kOptionsPreviewWidth; ++x) {
      uint32_t& p = pixels[y * kOptionsPreviewWidth + x];
      if (!options.textureGrid)
        p = flat;
      else
        p = (((x ^ y) >> exponent) & 1) ? c2 : c1;
    }
}

}  // namespace dlg
