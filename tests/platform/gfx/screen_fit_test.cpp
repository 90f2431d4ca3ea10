// How the race's picture meets screens and windows of every shape: the
// render size the options' height gives, and where the picture lies.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/screen_fit.h"

namespace dravo::gfx {
namespace {

constexpr int Desktop = 0;

TEST(FitToScreen, RenderSizeAndPictureForEveryScreenShape) {
  const struct {
    const char* screen;
    int width, height, renderHeight;
    ScreenFit fit;
  } cases[] = {
      // 4:3 is the designed picture: the options' size exactly, filling the screen.
      {"4:3 at its own size", 800, 600, 600, {800, 600, {0, 0, 800, 600}}},
      {"4:3 scaled up", 1024, 768, 600, {800, 600, {0, 0, 1024, 768}}},
      {"4:3, 640 wide", 1600, 1200, 480, {640, 480, {0, 0, 1600, 1200}}},
      // Wider: the height as chosen, the width follows the screen.
      {"16:10", 1280, 800, 600, {960, 600, {0, 0, 1280, 800}}},
      {"16:10 large", 1920, 1200, 768, {1229, 768, {0, 0, 1920, 1200}}},
      {"16:9", 1920, 1080, 600, {1067, 600, {0, 0, 1920, 1080}}},
      {"16:9, 1366 wide", 1366, 768, 480, {854, 480, {0, 0, 1366, 768}}},
      {"21:9", 2560, 1080, 600, {1422, 600, {0, 0, 2560, 1080}}},
      {"21:9 large", 3440, 1440, 768, {1835, 768, {0, 0, 3440, 1440}}},
      // Narrower than 4:3: the 4:3 picture across the whole width, bars above and below.
      {"5:4", 1280, 1024, 600, {800, 600, {0, 32, 1280, 960}}},
      {"5:4 Desktop", 1280, 1024, Desktop, {1280, 960, {0, 32, 1280, 960}}},
      // Wider than 32:9: bars at the sides.
      {"48:9", 5760, 1080, 600, {2133, 600, {960, 0, 3840, 1080}}},
      // "Desktop": the screen's own pixels, nothing scaled.
      {"16:9 Desktop", 1920, 1080, Desktop, {1920, 1080, {0, 0, 1920, 1080}}},
      {"4:3 Desktop", 1024, 768, Desktop, {1024, 768, {0, 0, 1024, 768}}},
      // A size taller than the screen is drawn at the screen's.
      {"16:9 below the chosen height", 1920, 1080, 1200, {1920, 1080, {0, 0, 1920, 1080}}},
      {"a small window", 400, 300, 600, {400, 300, {0, 0, 400, 300}}},
      // A window with no area left still gets a picture.
      {"no pixels", 0, 0, 600, {1, 1, {0, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const ScreenFit fit = FitToScreen(c.width, c.height, c.renderHeight);
    EXPECT_EQ(fit.renderWidth, c.fit.renderWidth);
    EXPECT_EQ(fit.renderHeight, c.fit.renderHeight);
    EXPECT_EQ(fit.picture, c.fit.picture) << fit.picture.x << "," << fit.picture.y << " " << fit.picture.width
                                          << "x" << fit.picture.height;
  }
}

TEST(FitToScreen, ThePictureIsNeverStretchedAndStaysInsideTheWindow) {
  for (int width : {640, 800, 1023, 1280, 1366, 1920, 2560, 3440, 5120, 7680})
    for (int height : {480, 600, 720, 768, 800, 1024, 1080, 1200, 1440, 2160})
      for (int renderHeight : {Desktop, 480, 600, 768, 1200}) {
        const ScreenFit fit = FitToScreen(width, height, renderHeight);
        const PixelRect& p = fit.picture;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(renderHeight));
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.width, width);
        EXPECT_LE(p.y + p.height, height);
        EXPECT_TRUE(p.width == width || p.height == height) << "the picture touches two edges";
        // Scaled alike both ways: within half a render pixel of the picture's aspect.
        const double across = static_cast<double>(fit.renderHeight) * p.width / p.height;
        EXPECT_LE(std::fabs(across - fit.renderWidth), 0.5 + 1e-9);
        const double aspect = static_cast<double>(p.width) / p.height;
        EXPECT_GE(aspect, 4.0 / 3.0 - 1.0 / p.height);
        EXPECT_LE(aspect, 32.0 / 9.0 + 1.0 / p.height);
        EXPECT_LE(fit.renderHeight, p.height) << "never more pixels than the screen shows";
      }
}

}  // namespace
}  // namespace dravo::gfx
