// The interface colours (bar, hot and pressed pairs, item frame, separator)
// derived from the system colours or from a known visual style, the colour
// arithmetic they use, and the line colours of a gradient. Colours are Win32
// colour values, 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>

namespace dlg {

using Colour = uint32_t;

constexpr Colour MakeColour(int r, int g, int b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
constexpr int Red(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

struct InterfaceColours {
  Colour barTop = 0, barBottom = 0;
  Colour hotTop = 0, hotBottom = 0;
  Colour pressedTop = 0, pressedBottom = 0;
  Colour itemFrame = 0;
  Colour separator = 0;
};

// The system colours the computation reads.
struct SystemColours {
  Colour window = 0xFFFFFF, highlight = 0xD77800, buttonFace = 0xF0F0F0, grayText = 0x6D6D6D,
         darkShadow = 0x696969;
};

// The visual style in effect: its file name and colour scheme; empty when
// themes are not available.
struct VisualStyle {
  std::u16string fileName;
  std::u16string scheme;
};

// The colours of the known Luna schemes ("normalColor", "homestead",
// "metallic"), else the ones derived from the system colours. themed is set
// to false when the derived colours were taken.
InterfaceColours ComputeThemeColours(const SystemColours& system, const VisualStyle& style, bool* themed = nullptr);

int ScaleChannel(int channel, double factor);
Colour ScaleColour(Colour colour, double red, double green, double blue);
// Each channel × 105 / 100, at most 255.
Colour BrightenColour(Colour colour);
// (a + 4 × b) / 5 per channel.
Colour BlendColours(Colour a, Colour b);

// The colour of line i of n of a gradient from start to end: the last line
// is exactly end.
Colour GradientLine(Colour start, Colour end, int i, int n);

}  // namespace dlg
