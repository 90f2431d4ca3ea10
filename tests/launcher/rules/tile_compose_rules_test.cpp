/*
 * Checks that composing adds the overlay's distance from 128 to the background in each colour
 * channel, clamps the sum to 0..255 and gives an opaque pixel, first for single pixels and then
 * for a row of three.
 */
#include <gtest/gtest.h>

#include "launcher/widgets/tile_compose.h"

namespace dravo::launcher {
namespace {

// Each part must lie in 0..255, or its bits run into the next channel.
uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

TEST(TileCompose, OverlayLightensOrDarkensTheBackgroundAroundGrey128) {
  struct Case {
    const char* what;
    uint32_t background, overlay, selected;
  };
  const Case cases[] = {
      {"grey 128 leaves the background", Rgb(200, 100, 50), Rgb(128, 128, 128), Rgb(200, 100, 50)},
      {"each channel on its own, clamped", Rgb(200, 100, 50), Rgb(255, 0, 128), Rgb(255, 0, 50)},
      {"black background, white overlay", Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(127, 127, 127)},
      {"white background, black overlay", Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(127, 127, 127)},
      {"alpha of the inputs is ignored", 0x00102030u, 0x12808080u, Rgb(0x10, 0x20, 0x30)},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposePixel(c.background, c.overlay), c.selected) << c.what;
}

TEST(TileCompose, ComposesEveryPixelOfARow) {
  const uint32_t background[] = {Rgb(10, 20, 30), Rgb(250, 250, 250), Rgb(0, 0, 0)};
  // First pixel: 10 + 138 - 128 = 20, 20 + 0 = 20, 30 + 118 - 128 = 20. In the second, 322 clamps
  // to 255.
  const uint32_t overlay[] = {Rgb(138, 128, 118), Rgb(200, 200, 200), Rgb(100, 128, 228)};
  uint32_t out[3];
  ComposePixels(background, overlay, out, 3);
  EXPECT_EQ(out[0], Rgb(20, 20, 20));
  EXPECT_EQ(out[1], Rgb(255, 255, 255));
  EXPECT_EQ(out[2], Rgb(0, 0, 100));
}

}  // namespace
}  // namespace dravo::launcher
