/*
 * Computes the colours for bars and menu-like items. ComputeThemeColours first looks for a known
 * Luna scheme and takes fixed values; otherwise it mixes the system colours through the channel
 * helpers, which truncate to whole numbers. GradientLine then gives the steps between two such
 * colours.
 */
#include "dlgsmith/shell/theme.h"

#include <algorithm>

namespace dlg {

namespace {

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

bool EndsWith(const std::u16string& text, std::u16string_view tail) {
  return text.size() >= tail.size() && std::u16string_view(text).substr(text.size() - tail.size()) == tail;
}

}  // namespace

int ScaleChannel(int channel, double factor) {
  // Scaling cannot lift a zero channel, so a factor above 1 gives it a share of 255 instead:
  // factor 1.2 turns 0 into 51. Adding 0.5 rounds, so 255 at 0.976 becomes 249.
  double value = channel == 0 && factor > 1.0 ? (factor - 1.0) * 255.0 + 0.5 : channel * factor + 0.5;
  int result = static_cast<int>(value);
  if (result > 254) result = 255;
  return std::max(0, result);
}

Colour ScaleColour(Colour colour, double red, double green, double blue) {
  return MakeColour(ScaleChannel(Red(colour), red), ScaleChannel(Green(colour), green), ScaleChannel(Blue(colour), blue));
}

Colour BrightenColour(Colour colour) {
  auto up = [](int c) { return std::min(255, c * 105 / 100); };
  return MakeColour(up(Red(colour)), up(Green(colour)), up(Blue(colour)));
}

Colour BlendColours(Colour a, Colour b) {
  // The second colour weighs four times the first: 240 and 255 give 252.
  auto mix = [](int x, int y) { return (x + 4 * y) / 5; };
  return MakeColour(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

InterfaceColours ComputeThemeColours(const SystemColours& system, const VisualStyle& style, bool* themed) {
  InterfaceColours c;
  const Colour window = ScaleColour(system.window, 0.976, 0.973, 0.969);
  const std::u16string scheme = Lower(style.scheme);
  // Compares only the end of the file name, so the folder does not matter.
  const bool luna = EndsWith(Lower(style.fileName), u"luna.msstyles");
  struct Scheme {
    const char16_t* name;
    Colour barTop, barBottom, hot;
    bool highlightFrame;
    Colour frame, separator, pressed;
  };
  // hot top differs from hot bottom only in "metallic", handled below.
  static const Scheme schemes[] = {
      {u"normalcolor", 0xF5F9FA, 0xA8C0C0, 0xEED2C1, true, 0, 0, 0xE2B598},
      {u"homestead", 0xF5F9FA, 0xA8C0C0, 0x8DC6B6, false, 0x70A093, 0xB8C2C5, 0x70A093},
  };
  if (luna) {
    for (const Scheme& s : schemes) {
      // The table's names must be in lower case, because scheme was lowered above.
      if (scheme != s.name) continue;
      c.barTop = s.barTop, c.barBottom = s.barBottom;
      c.hotTop = c.hotBottom = s.hot;
      // With highlightFrame set, frame and separator come from the system colours and the table's
      // zeros are not used.
      c.itemFrame = s.highlightFrame ? system.highlight : s.frame;
      c.separator = s.highlightFrame ? system.grayText : s.separator;
      c.pressedTop = c.pressedBottom = s.pressed;
      if (themed) *themed = true;
      return c;
    }
    if (scheme == u"metallic") {
      c.barTop = 0xFAF4F3, c.barBottom = 0xB59799;
      c.hotTop = 0x91D0FF, c.hotBottom = 0xCCF4FF;
      c.itemFrame = c.separator = system.darkShadow;
      c.pressedTop = 0x4E91FE, c.pressedBottom = 0x8ED3FF;
      if (themed) *themed = true;
      return c;
    }
  }
  if (themed) *themed = false;
  c.itemFrame = system.highlight;
  c.separator = system.grayText;
  auto third = [](int h, int w) { return (h + 2 * w) / 3; };
  // One part highlight to two parts tinted window, then brightened. A highlight red of 0 with a
  // window red of 249 gives 166, then 174.
  c.hotTop = c.hotBottom = BrightenColour(MakeColour(third(Red(system.highlight), Red(window)),
                                                     third(Green(system.highlight), Green(window)),
                                                     third(Blue(system.highlight), Blue(window))));
  c.barTop = BlendColours(system.buttonFace, system.window);
  c.barBottom = system.buttonFace;
  // Maps 0 to 255 onto 140 to 216, so the pressed colour stays light even for a dark highlight.
  auto pressed = [](int h) { return h * 76 / 255 + 140; };
  c.pressedTop = c.pressedBottom =
      MakeColour(pressed(Red(system.highlight)), pressed(Green(system.highlight)), pressed(Blue(system.highlight)));
  return c;
}

Colour GradientLine(Colour start, Colour end, int i, int n) {
  // Also keeps the division below from seeing a zero line count.
  if (n <= 0) return end;
  // The formula alone stops short of the end: from 0 to 100 in 5 lines it gives 0, 20, 40, 60 and
  // 80, so the last line is set to 100 here.
  if (i >= n - 1) return end;
  auto at = [&](int s, int e) { return s + i * (e - s) / n; };
  return MakeColour(at(Red(start), Red(end)), at(Green(start), Green(end)), at(Blue(start), Blue(end)));
}


}  // namespace dlg
