// The launcher's pictures in Texture/Menu/: each at the size its control
// expects, tile overlays that change the background only where they light
// up, and dark places under the launcher's white text.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "datagen_support.h"
#include "menu_art.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

// Pixels lie row by row, four bytes each. At does not check its range, so callers must stay within
// w and h.
struct MenuPicture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Asks for four channels whatever the file holds, so a picture without alpha reads as opaque. The
// pixels are copied before the decoder's buffer is freed on return.
MenuPicture LoadMenuPicture(const std::string& file) {
  const auto p = GameDir() / "Texture" / "Menu" / file;
  MenuPicture pic;
  int n = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> data(stbi_load(p.c_str(), &pic.w, &pic.h, &n, 4), stbi_image_free);
  if (!data) throw std::runtime_error("cannot decode " + p.string());
  pic.rgba.assign(data.get(), data.get() + static_cast<size_t>(pic.w) * pic.h * 4);
  return pic;
}

// The weights add up to 1, so the result stays in 0..255 like the channels; alpha plays no part.
double Luminance(const uint8_t* c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

// Where the launcher puts its tiles on the background (menu column, then the
// track and car arrows).
struct TilePlace {
  int x, y, w, h;
};
// Entry i belongs to the picture TileFile(i) names. The first five are rows 29 pixels apart, the
// last four are squares of 36 on one line.
const TilePlace kTiles[9] = {{614, 427, 128, 27}, {614, 456, 128, 27}, {614, 485, 128, 27},
                             {614, 514, 128, 27}, {614, 543, 128, 27}, {36, 250, 36, 36},
                             {261, 250, 36, 36},  {500, 250, 36, 36},  {728, 250, 36, 36}};

std::string TileFile(int i) { return "Tile" + std::to_string(i) + ".png"; }

TEST(MenuArt, EveryPictureIsThereAtTheSizeItsControlExpects) {
  struct Case {
    std::string file;
    int w, h;
  };
  std::vector<Case> cases = {{"Background.png", 800, 600}, {"Locked.png", 256, 32},     {"FaderTrack.png", 120, 20},
                             {"FaderKnob.png", 10, 20},    {"ButtonFace.png", 48, 16},  {"ButtonSelected.png", 48, 16},
                             {"Credits.png", 800, 600},    {"Icon.png", 64, 64}};
  for (int i = 0; i < 9; ++i) cases.push_back({TileFile(i), kTiles[i].w, kTiles[i].h});
  for (const Case& c : cases) {
    MenuPicture p = LoadMenuPicture(c.file);
    EXPECT_EQ(p.w, c.w) << c.file;
    EXPECT_EQ(p.h, c.h) << c.file;
  }
  // The icon is a badge: see-through corners, solid middle.
  MenuPicture icon = LoadMenuPicture("Icon.png");
  EXPECT_EQ(icon.At(0, 0)[3], 0);
  EXPECT_EQ(icon.At(63, 63)[3], 0);
  EXPECT_EQ(icon.At(32, 32)[3], 255);
  // The selected button is told apart from the plain one at a glance.
  MenuPicture face = LoadMenuPicture("ButtonFace.png"), lit = LoadMenuPicture("ButtonSelected.png");
  // Averaged over the 768 pixels of a button, so a strong change in a few pixels is not enough.
  double diff = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) diff += std::fabs(Luminance(face.At(x, y)) - Luminance(lit.At(x, y)));
  EXPECT_GT(diff / (48 * 16), 30.0);
}

TEST(MenuArt, TileOverlaysAreNeutralGreyOutsideTheirHighlightAndLightUpInside) {
  for (int i = 0; i < 9; ++i) {
    MenuPicture tile = LoadMenuPicture(TileFile(i));
    ASSERT_EQ(tile.w, kTiles[i].w);
    // In the tile's own coordinates, with the right and bottom edges outside: x 4 and w 10 would
    // cover 4..13.
    const PixelRect hl = TileHighlightRect(i);
    int strong = 0, strayPixels = 0;
    for (int y = 0; y < tile.h; ++y)
      for (int x = 0; x < tile.w; ++x) {
        const uint8_t* c = tile.At(x, y);
        const bool inside = x >= hl.x && x < hl.x + hl.w && y >= hl.y && y < hl.y + hl.h;
        // 128 is the value that leaves the background as it is when the overlay is added, as the
        // next test does.
        const bool grey = c[0] == 128 && c[1] == 128 && c[2] == 128;
        if (!inside && !grey) ++strayPixels;
        // The channel furthest from 128 decides, so a coloured highlight counts as much as a grey
        // one, and darkening as much as lightening.
        const int off = std::max({std::abs(c[0] - 128), std::abs(c[1] - 128), std::abs(c[2] - 128)});
        if (inside && off >= 40) ++strong;
      }
    EXPECT_EQ(strayPixels, 0) << TileFile(i);
    // A quarter of the whole tile, not of the highlight: 864 pixels for a menu row, 324 for an
    // arrow.
    EXPECT_GE(strong, tile.w * tile.h / 4) << TileFile(i) << ": the highlight is too faint or too small";
  }
}

TEST(MenuArt, ASelectedTileVisiblyChangesTheLabelOrArrowUnderIt) {
  MenuPicture bg = LoadMenuPicture("Background.png");
  for (int i = 0; i < 9; ++i) {
    MenuPicture tile = LoadMenuPicture(TileFile(i));
    const TilePlace& at = kTiles[i];
    double change = 0;
    int ink = 0;
    for (int y = 0; y < at.h; ++y)
      for (int x = 0; x < at.w; ++x) {
        const uint8_t* a = bg.At(at.x + x, at.y + y);
        const uint8_t* b = tile.At(x, y);
        uint8_t sel[3];
        // Signed add around 128: background 100 under tile 178 gives 150, while 200 under 228
        // would give 300 and stops at 255. On bright ground this clamp eats part of the change
        // measured below.
        for (int c = 0; c < 3; ++c) sel[c] = static_cast<uint8_t>(std::clamp(a[c] + b[c] - 128, 0, 255));
        change += std::fabs(Luminance(sel) - Luminance(a));
        // Counts the light pixels of the background alone, before the overlay, as the drawn label
        // or arrow.
        ink += Luminance(a) > 150;
      }
    EXPECT_GT(change / (at.w * at.h), 25.0) << "tile " << i;
    // The background itself carries the tile's label or arrow.
    EXPECT_GT(ink, at.w * at.h / 25) << "tile " << i << " has nothing drawn under it";
  }
}

TEST(MenuArt, WhiteTextOfTheMenuStandsOnDarkGround) {
  MenuPicture bg = LoadMenuPicture("Background.png");
  struct Area {
    const char* what;
    int x, y, w, h;
  };
  // The web link ends exactly at the 800 x 600 picture's right and bottom edges; an area reaching
  // further would read outside the row or the buffer.
  const Area areas[] = {{"first hint line", 24, 436, 529, 25},  {"second hint line", 24, 468, 529, 25},
                        {"record time", 304, 132, 190, 34},     {"record holder", 304, 156, 190, 34},
                        {"track name", 80, 256, 189, 23},       {"car name", 544, 256, 189, 31},
                        {"track editor link", 40, 308, 258, 19}, {"web link", 568, 584, 232, 16}};
  for (const Area& a : areas) {
    double sum = 0;
    int bright = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
      for (int x = a.x; x < a.x + a.w; ++x) {
        double l = Luminance(bg.At(x, y));
        sum += l;
        bright += l > 160;
      }
    const int n = a.w * a.h;
    // Two limits, because a low mean alone could hide a small bright patch under a few letters.
    // For a hint line of 13225 pixels, fewer than 661 may be brighter than 160.
    EXPECT_LT(sum / n, 60.0) << a.what;
    EXPECT_LT(bright, n / 20) << a.what;
  }
}

}  // namespace
}  // namespace dravo::datagen
