/*
 * Checks how a window layout in design units is fitted to the screen's density, and when pictures
 * are smoothed. A density gives the units per pixel of each axis, and these scale a control's
 * position, size and font or turn a window's pixels into units. The expected values are literals
 * worked out from 15 units per pixel at 96 dpi, so a changed rule needs them worked out again.
 */
#include <gtest/gtest.h>

#include "launcher/widgets/form_scale.h"

namespace dravo::launcher {
namespace {

TEST(FormScale, UnitsPerPixelFollowTheScreenDensity) {
  struct Case {
    double dpi;
    float units;
  };
  // Units per pixel are 1440 / dpi: 1440 / 96 = 15, and 1440 / 192 = 7.5, which a whole number
  // could not hold.
  const Case cases[] = {{96, 15}, {120, 12}, {144, 10}, {192, 7.5f}};
  for (const Case& c : cases) {
    const FormUnitsPerPixel u = UnitsPerPixelForDpi(c.dpi, c.dpi);
    EXPECT_FLOAT_EQ(u.kx, c.units) << c.dpi;
    EXPECT_FLOAT_EQ(u.ky, c.units) << c.dpi;
  }
}

TEST(FormScale, At120DpiAControlKeepsItsPixelsAndItsTextHeight) {
  // Every length is multiplied by 12 / 15: left 1500 is 100 pixels at 15 units each, and 1200 is
  // 100 pixels at 12.
  const ControlLayout scaled = ScaleControl({1500, 600, 3000, 450, 12}, UnitsPerPixelForDpi(120, 120));
  EXPECT_FLOAT_EQ(scaled.left, 1200);
  EXPECT_FLOAT_EQ(scaled.width, 2400);
  EXPECT_FLOAT_EQ(scaled.top, 480);
  EXPECT_FLOAT_EQ(scaled.height, 360);
  EXPECT_FLOAT_EQ(scaled.fontSize, 9.6f);
  // 12 pt at 96 dpi is 16 pixels high; 9.6 pt at 120 dpi too.
  EXPECT_FLOAT_EQ(12.0f * 96 / 72, scaled.fontSize * 120 / 72);
}

TEST(FormScale, At96DpiNothingMovesAndTheWindowGetsItsSize) {
  const FormUnitsPerPixel u = UnitsPerPixelForDpi(96, 96);
  const ControlLayout designed{9210, 6405, 1920, 405, 14.25f};
  const ControlLayout scaled = ScaleControl(designed, u);
  EXPECT_FLOAT_EQ(scaled.left, designed.left);
  EXPECT_FLOAT_EQ(scaled.top, designed.top);
  EXPECT_FLOAT_EQ(scaled.width, designed.width);
  EXPECT_FLOAT_EQ(scaled.height, designed.height);
  EXPECT_FLOAT_EQ(scaled.fontSize, designed.fontSize);
  // 804 * 15 = 12060 and 604 * 15 = 9060.
  const FormSize menu = WindowSizeInUnits(804, 604, u);
  EXPECT_FLOAT_EQ(menu.width, 12060);
  EXPECT_FLOAT_EQ(menu.height, 9060);
}

TEST(FormScale, DifferentHorizontalAndVerticalDensitiesScaleTheirOwnAxes) {
  // Only top and height shrink, by 12 / 15: 150 becomes 120.
  const ControlLayout scaled = ScaleControl({150, 150, 300, 300, 10}, UnitsPerPixelForDpi(96, 120));
  EXPECT_FLOAT_EQ(scaled.left, 150);
  EXPECT_FLOAT_EQ(scaled.width, 300);
  EXPECT_FLOAT_EQ(scaled.top, 120);
  EXPECT_FLOAT_EQ(scaled.height, 240);
  EXPECT_FLOAT_EQ(scaled.fontSize, 10);  // the font follows the horizontal density
}

}  // namespace
}  // namespace dravo::launcher

namespace dravo::launcher {
namespace {

TEST(ArtOnDenseScreens, PicturesStayCrispAtWholeRatiosAndAreSmoothedBetween) {
  struct Case {
    double ratio;
    bool smooth;
  } const cases[] = {{1.0, false}, {2.0, false}, {3.0, false}, {1.25, true}, {1.5, true}, {1.75, true}};
  for (const Case& c : cases) EXPECT_EQ(SmoothArtAt(c.ratio), c.smooth) << c.ratio;
}

}  // namespace
}  // namespace dravo::launcher
