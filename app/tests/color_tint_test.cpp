/*
 * Checks the conversion between RGB and HSL and the hue shift applied to rectangles of a picture.
 * Hue, saturation and lightness each run from 0 to 1, and hue is a circle, so a shift past either
 * end comes round again. The conversions are tested first because the tinting tests expect exact
 * pixel values.
 */
#include "app/skin/color_tint.h"

#include <gtest/gtest.h>

namespace tavrimesh {
namespace {

TEST(ColorTint, HslOfKnownColours) {
  struct Case {
    QRgb rgb;
    double h, s, l;
  };
  // For (191, 64, 64) lightness is (191+64)/510 = 0.5 and saturation (191-64)/255 = 0.4980. Greys
  // have no hue of their own and must report 0.
  const Case cases[] = {
      {qRgb(255, 0, 0), 0, 1, 0.5},
      {qRgb(0, 255, 0), 1.0 / 3, 1, 0.5},
      {qRgb(0, 0, 255), 2.0 / 3, 1, 0.5},
      {qRgb(255, 0, 255), 5.0 / 6, 1, 0.5},
      {qRgb(128, 128, 128), 0, 0, 128 / 255.0},
      {qRgb(255, 255, 255), 0, 0, 1},
      {qRgb(0, 0, 0), 0, 0, 0},
      {qRgb(191, 64, 64), 0, 0.4980, 0.5},
      {qRgb(64, 191, 191), 0.5, 0.4980, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
    const THsl hsl = RgbToHsl(c.rgb);
    EXPECT_NEAR(hsl.H, c.h, 1e-9);
    EXPECT_NEAR(hsl.S, c.s, 1e-3);
    EXPECT_NEAR(hsl.L, c.l, 1e-3);
  }
}

TEST(ColorTint, RoundTripKeepsEveryColour) {
  // The steps 15, 17 and 5 all divide 255, so each channel is tried at both of its ends. The
  // comparison is exact: a rounding slip of one level fails.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 5) {
        const QRgb c = qRgb(r, g, b);
        ASSERT_EQ(HslToRgb(RgbToHsl(c)), c) << r << "," << g << "," << b;
      }
}

TEST(ColorTint, HueShiftWrapsAndDHueIsTheDifference) {
  // The result is the first hue minus the second and is not wrapped: red minus green stays -1/3
  // instead of becoming 2/3.
  EXPECT_NEAR(dHue(qRgb(0, 0, 255), qRgb(255, 0, 0)), 2.0 / 3, 1e-9);
  EXPECT_NEAR(dHue(qRgb(255, 0, 0), qRgb(0, 255, 0)), -1.0 / 3, 1e-9);
  // Edges are inclusive, so four zeros mean the single pixel (0, 0), not an empty area.
  const TTintArea all{0, 0, 0, 0};
  // Blue (2/3) + 2/3 wraps to 1/3: green. Red (0) − 1/3 wraps to 2/3: blue.
  QImage blue(1, 1, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  EXPECT_EQ(TintAreas(blue, {&all, 1}, 2.0 / 3).pixel(0, 0), qRgb(0, 255, 0));
  QImage red(1, 1, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  EXPECT_EQ(TintAreas(red, {&all, 1}, -1.0 / 3).pixel(0, 0), qRgb(0, 0, 255));
}

TEST(ColorTint, OnlyPixelsInsideTheAreasEdgesIncludedChange) {
  QImage src(6, 5, QImage::Format_RGB888);
  src.fill(qRgb(200, 50, 50));
  src.setPixel(2, 2, qRgb(90, 90, 90));                    // grey stays grey
  const TTintArea areas[] = {{1, 1, 3, 3}, {5, 4, 9, 9}};  // the second runs off the picture
  const QImage out = TintAreas(src, areas, 1.0 / 3);
  EXPECT_EQ(out.format(), src.format());
  EXPECT_EQ(src.pixel(1, 1), qRgb(200, 50, 50));  // the source is untouched
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = (x >= 1 && x <= 3 && y >= 1 && y <= 3) || (x == 5 && y == 4);
      // Red (200, 50, 50) has hue 0; adding 1/3 gives green with the same saturation and
      // lightness, hence (50, 200, 50). Of the second area just the corner (5, 4) lies in the
      // picture.
      const QRgb expected = x == 2 && y == 2 ? qRgb(90, 90, 90)
                            : inside         ? qRgb(50, 200, 50)
                                             : qRgb(200, 50, 50);
      EXPECT_EQ(out.pixel(x, y), expected) << x << "," << y;
    }
}

TEST(ColorTint, AlphaIsKept) {
  QImage src(1, 1, QImage::Format_ARGB32);
  src.setPixel(0, 0, qRgba(255, 0, 0, 100));
  const TTintArea all{0, 0, 0, 0};
  EXPECT_EQ(TintAreas(src, {&all, 1}, 1.0 / 3).pixel(0, 0), qRgba(0, 255, 0, 100));
}

}  // namespace
}  // namespace tavrimesh
