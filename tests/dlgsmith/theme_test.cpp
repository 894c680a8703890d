/*
 * Checks the colours computed for the interface, the arithmetic behind them, and the filtering of
 * the log. ComputeThemeColours takes the system colours and a visual style, and reports through
 * its last argument whether it knew the style; otherwise it derives the colours from the system
 * ones. The expected values follow integer division, so the order of multiplying and dividing
 * matters.
 */
#include <gtest/gtest.h>

#include "dlgsmith/shell/theme.h"

using namespace dlg;

TEST(Theme, ClassicColoursDeriveFromTheSystemColours) {
  SystemColours system;
  system.window = 0xFFFFFF;
  system.buttonFace = MakeColour(0xD4, 0xD0, 0xC8);
  system.highlight = MakeColour(0x0A, 0x24, 0x6A);
  // Starts as the opposite of the expected result, so the check fails if the function leaves it
  // unset.
  bool themed = true;
  InterfaceColours c = ComputeThemeColours(system, VisualStyle{}, &themed);
  EXPECT_FALSE(themed);
  // Bar top: one fifth button face, four fifths window.
  EXPECT_EQ(c.barTop, MakeColour((0xD4 + 4 * 255) / 5, (0xD0 + 4 * 255) / 5, (0xC8 + 4 * 255) / 5));
  EXPECT_EQ(c.barBottom, system.buttonFace);
  EXPECT_EQ(c.itemFrame, system.highlight);
  EXPECT_EQ(c.separator, system.grayText);
  // With highlight 10, 36, 106 this gives 142, 150, 171.
  EXPECT_EQ(c.pressedTop, MakeColour(0x0A * 76 / 255 + 140, 0x24 * 76 / 255 + 140, 0x6A * 76 / 255 + 140));
  EXPECT_EQ(c.pressedTop, c.pressedBottom);
  // Window′ = 255 × 0.976, 0.973, 0.969 → 249, 248, 247; hot = brightened mix.
  const int r = std::min(255, (0x0A + 2 * 249) / 3 * 105 / 100), g = std::min(255, (0x24 + 2 * 248) / 3 * 105 / 100),
            b = std::min(255, (0x6A + 2 * 247) / 3 * 105 / 100);
  // One part highlight to two parts window, then five percent brighter, cut at each division: 177,
  // 185, 210.
  EXPECT_EQ(c.hotTop, MakeColour(r, g, b));
}

TEST(Theme, LunaSchemes) {
  SystemColours system;
  // The style file is matched without its folder and regardless of case. An unknown scheme of a
  // known file counts as not themed, just like an unknown file.
  struct Case {
    const char16_t* file;
    const char16_t* scheme;
    bool themed;
    Colour barTop, hotTop, hotBottom, frame;
  } cases[] = {
      {u"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", u"NormalColor", true, 0xF5F9FA, 0xEED2C1, 0xEED2C1,
       system.highlight},
      {u"luna.MSSTYLES", u"homestead", true, 0xF5F9FA, 0x8DC6B6, 0x8DC6B6, 0x70A093},
      {u"luna.msstyles", u"Metallic", true, 0xFAF4F3, 0x91D0FF, 0xCCF4FF, system.darkShadow},
      {u"luna.msstyles", u"Royale", false, 0, 0, 0, system.highlight},
      {u"aero.msstyles", u"NormalColor", false, 0, 0, 0, system.highlight},
  };
  for (const Case& c : cases) {
    bool themed = !c.themed;
    InterfaceColours colours = ComputeThemeColours(system, VisualStyle{c.file, c.scheme}, &themed);
    EXPECT_EQ(themed, c.themed);
    EXPECT_EQ(colours.itemFrame, c.frame);
    // The zeros in the rows that are not themed only fill the columns and are not expected
    // colours.
    if (!c.themed) continue;
    EXPECT_EQ(colours.barTop, c.barTop);
    EXPECT_EQ(colours.hotTop, c.hotTop);
    EXPECT_EQ(colours.hotBottom, c.hotBottom);
  }
}

TEST(Theme, ColourArithmetic) {
  // A zero channel cannot grow by multiplying, so a factor above 1 lifts it to 128. Other results
  // round to nearest, as 97.6 to 98, and stop at 255.
  struct Case {
    int channel;
    double factor;
    int result;
  } cases[] = {{0, 1.5, 128}, {0, 0.5, 0}, {100, 0.976, 98}, {255, 1.0, 255}, {254, 1.0, 254}, {254, 1.002, 255}, {200, 2.0, 255}};
  for (const Case& c : cases) EXPECT_EQ(ScaleChannel(c.channel, c.factor), c.result) << c.channel << " " << c.factor;
  // Here a zero channel stays 0, unlike in ScaleChannel.
  EXPECT_EQ(BrightenColour(MakeColour(100, 250, 0)), MakeColour(105, 255, 0));
  // The first colour weighs one fifth and the second four fifths, so swapping the arguments
  // changes the result.
  EXPECT_EQ(BlendColours(MakeColour(5, 0, 255), MakeColour(0, 5, 255)), MakeColour(1, 4, 255));
}

TEST(Theme, GradientLines) {
  // Three lines from black to white.
  EXPECT_EQ(GradientLine(0x000000, 0xFFFFFF, 0, 3), 0x000000u);
  // One third of 255 is 85, or 0x55. The last line takes the end colour exactly, where equal steps
  // would stop at 0xAA.
  EXPECT_EQ(GradientLine(0x000000, 0xFFFFFF, 1, 3), 0x555555u);
  EXPECT_EQ(GradientLine(0x000000, 0xFFFFFF, 2, 3), 0xFFFFFFu);
  // Falling channels divide toward zero too.
  EXPECT_EQ(GradientLine(0xFFFFFF, 0x000000, 1, 3), 0xAAAAAAu);
  EXPECT_EQ(GradientLine(0x123456, 0x123456, 0, 1), 0x123456u);
}

#include "dlgsmith/shell/log.h"

// AddEntry joins the lines of an entry with commas, but a final CR stays. FilterLog returns
// indexes into the log in their original order, so switching a level back on brings its entries
// back.
TEST(LogWindow, FilterByLevelKeepsTheLog) {
  Log log;
  log.AddEntry(0, u"error\r\nsecond line");
  log.AddEntry(1, u"warning\nnext\r");
  log.AddEntry(2, u"message");
  log.AddEntry(1, u"another warning");
  EXPECT_EQ(log.Entries()[0].text, u"error, second line");
  EXPECT_EQ(log.Entries()[1].text, u"warning,next\r");
  LogFilter filter;
  EXPECT_EQ(FilterLog(log, filter), (std::vector<size_t>{0, 1, 2, 3}));
  filter.levels[1] = false;  // "Warnings" off
  EXPECT_EQ(FilterLog(log, filter), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(log.Entries().size(), 4u);
  filter.levels[1] = true;
  filter.levels[0] = filter.levels[2] = false;
  EXPECT_EQ(FilterLog(log, filter), (std::vector<size_t>{1, 3}));
}
