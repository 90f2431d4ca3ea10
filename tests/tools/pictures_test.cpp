// Dashboard pictures at the exact rectangles the dashboard cuts out, and the
// texture sets' pictures and tree shapes.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "datagen_support.h"
#include "hud.h"
#include "textures.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

// Decodes the shipped images to pixels with four channels and judges them by numbers instead of
// comparing them with stored pictures. For the dashboard, texture rectangles in shares of the
// picture are turned into pixel ranges, and the share of pixels with enough alpha is compared with
// a limit. The texture sets are checked through single pixels, the sizes of pictures and the raw
// bytes of the tree shape files. The tests share no state: each loads what it needs from the game
// folder.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Rows follow one another without padding, four bytes a pixel: in a picture 256 wide, pixel (3,
  // 2) starts at byte (2 * 256 + 3) * 4 = 2060. Nothing checks the range, so x and y must lie
  // inside the picture.
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

Picture Load(const std::filesystem::path& p) {
  Picture pic;
  int n = 0;
  // The decoder's buffer must go back through stbi_image_free, which the pointer does even if the
  // copy below throws. Asking for 4 channels gives JPEG files an alpha too, so At works alike for
  // both formats.
  std::unique_ptr<uint8_t, void (*)(void*)> data(stbi_load(p.c_str(), &pic.w, &pic.h, &n, 4), stbi_image_free);
  if (!data) throw std::runtime_error("cannot decode " + p.string());
  pic.rgba.assign(data.get(), data.get() + static_cast<size_t>(pic.w) * pic.h * 4);
  return pic;
}

// Share of the rectangle's pixels whose alpha is at least `alpha`.
double Covered(const Picture& p, const UvRect& r, int alpha = 128) {
  // Rounding the start up and the end down keeps pixels that are partly outside the rectangle from
  // counting. With a width of 256, 0.1 to 0.2 is 25.6 to 51.2, so columns 26 to 50 are read.
  int x0 = static_cast<int>(std::ceil(r.u1 * p.w)), x1 = std::min(p.w, static_cast<int>(r.u2 * p.w));
  int y0 = static_cast<int>(std::ceil(r.v1 * p.h)), y1 = static_cast<int>(r.v2 * p.h);
  int n = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) n += p.At(x, y)[3] >= alpha;
  // A rectangle too small to hold a whole pixel gives 0 instead of a division by zero, and so
  // misses any minimum share.
  return all ? static_cast<double>(n) / all : 0;
}

TEST(Pictures, FontHasEveryGlyphWhereTheDashboardCutsItOut) {
  Picture font = Load(GameDir() / "Texture" / "Font.png");
  // Covered scales by the picture's real size, so a font saved at another size could still pass
  // the checks below; the size has to be fixed first.
  ASSERT_EQ(font.w, kFontWidth);
  ASSERT_EQ(font.h, kFontHeight);
  struct Case {
    const char* what;
    UvRect rect;
    double minInk;
  };
  std::vector<Case> cases = {{"colon", kColonRect, 0.08},        {"reverse sign", kReverseRect, 0.08},
                             {"race time label", kRaceTimeLabelRect, 0.08}, {"target label", kTargetLabelRect, 0.08},
                             {"frame rate label", kFrameRateLabelRect, 0.08}, {"quit question", kQuitRect, 0.3},
                             {"engine bar", UvRect{0.25f, 0.84f, 0.35f, 0.49f}, 0.3}, {"shadow", kShadowRect, 0.3}};
  for (int d = 0; d <= 9; ++d) cases.push_back({"digit", DigitRect(d), 0.1});
  namespace sheet = shared::font_sheet;
  for (size_t i = 0; i < sheet::kCellCharacters.size(); ++i) {
    // The shared sheet has its own rectangle type; the dashboard's takes both u values before both
    // v values.
    const sheet::UvRect cell = sheet::CellUv(static_cast<int>(i));
    // The smallest signs (. ' -) cover about a tenth of their cell.
    cases.push_back({"letter cell", UvRect{cell.u1, cell.u2, cell.vTop, cell.vBottom}, 0.05});
  }
  // An alpha of 40 is enough here, so the soft edges of thin strokes count as ink. Digits and
  // letters share their labels, hence the u1 in the message.
  for (const Case& c : cases) EXPECT_GE(Covered(font, c.rect, 40), c.minInk) << c.what << " " << c.rect.u1;
  // The blank glyph is fully transparent, and nothing spills between the digits.
  EXPECT_EQ(Covered(font, kBlankRect, 1), 0.0);
  // Ten digits leave nine gaps. Moving 0.001 in from both sides keeps the digits' own rectangles
  // out, and with a threshold of 1 even a faint pixel fails.
  for (int d = 0; d < 9; ++d)
    EXPECT_EQ(Covered(font, UvRect{DigitRect(d).u2 + 0.001f, DigitRect(d + 1).u1 - 0.001f, 0.01f, 0.23f}, 1), 0.0) << d;
}

TEST(Pictures, AnalogDialHasFaceNeedleAndClearCorners) {
  Picture dial = Load(GameDir() / "Texture" / "Analog.png");
  ASSERT_EQ(dial.w, kAnalogSize);
  EXPECT_GE(Covered(dial, UvRect{0.0f, 1.0f, 0.02f, 0.105f}), 0.95) << "needle strip";
  EXPECT_GE(Covered(dial, UvRect{0.3f, 0.6f, 0.45f, 0.65f}), 0.99) << "face around the pivot";
  // Stricter than the two checks above: they count pixels of at least half alpha, while here one
  // pixel with any alpha in the bottom left corner fails.
  EXPECT_EQ(Covered(dial, UvRect{0.0f, 0.05f, 0.94f, 1.0f}, 1), 0.0) << "outside the round face";
}

TEST(Pictures, TextureSetsTileAndTreesHaveOutlines) {
  for (const TextureSetInfo& set : TextureSets()) {
    const auto dir = GameDir() / "Texture" / set.name;
    Picture sky = Load(dir / "sky.jpg");
    EXPECT_EQ(sky.w, 1024);
    Picture fence = Load(dir / "wall.jpg");
    EXPECT_EQ(fence.w, 2 * fence.h) << set.name;
    for (const char* f : {"grnd.jpg", "tarm.jpg", "check.jpg"}) {
      // Seamless: the wrap-around seam is no rougher than a step inside the picture.
      Picture p = Load(dir / f);
      double seam = 0, inside = 0;
      for (int y = 0; y < p.h; ++y)
        for (int c = 0; c < 3; ++c) {
          // The first and last columns become neighbours when the picture repeats sideways; the
          // two middle columns give the measure of an ordinary step.
          seam += std::abs(p.At(0, y)[c] - p.At(p.w - 1, y)[c]);
          inside += std::abs(p.At(p.w / 2, y)[c] - p.At(p.w / 2 - 1, y)[c]);
        }
      // The allowance is 4 levels per channel and row, so a flat picture with no inside steps can
      // still pass. At a height of 256 it is 3072; with an inside sum of 2000 the seam must stay
      // below 7072.
      EXPECT_LT(seam, inside * 2.0 + p.h * 3 * 4) << set.name << "/" << f;
    }
    for (const char* f : {"Tree1.png", "Tree2.png"}) {
      Picture t = Load(dir / f);
      // Soft edges are checked in art_close_up_test.cpp; here: a solid tree on a clear ground.
      int opaque = 0;
      for (size_t i = 3; i < t.rgba.size(); i += 4) opaque += t.rgba[i] == 255;
      EXPECT_GT(opaque, t.w * t.h / 20) << set.name << "/" << f;
      EXPECT_EQ(t.At(0, 0)[3], 0) << set.name << "/" << f;
    }
    EXPECT_NE(set.fogColour, 0u);
  }
}

TEST(Pictures, TreeShapesStandOnTheGround) {
  for (const TextureSetInfo& set : TextureSets())
    for (const char* f : {"Tree1.ini", "Tree2.ini"}) {
      // Eight parts of 66 bytes make the 528; the size must hold before the fixed offsets below
      // are read.
      auto b = ReadBytes(GameDir() / "Texture" / set.name / f);
      ASSERT_EQ(b.size(), 528u) << set.name << "/" << f;
      int used = 0;
      float lowest = 1e9f, highest = -1e9f;
      for (int part = 0; part < 8; ++part) {
        const uint8_t* r = &b[part * 66];
        // A part whose first two bytes are both zero is an empty slot and takes no part in the
        // height limits.
        if (!(r[0] | r[1])) continue;
        ++used;
        for (int k = 0; k < 3; ++k) {
          float y, v;
          // These floats start at offsets that need not be multiples of four, so they are copied
          // out instead of read through a float pointer. The second group fills bytes 54 to 65,
          // the end of the part.
          std::memcpy(&y, r + 14 + 4 * k, 4);
          std::memcpy(&v, r + 54 + 4 * k, 4);
          lowest = std::min(lowest, y);
          highest = std::max(highest, y);
          EXPECT_GE(v, 0.0f);
          EXPECT_LE(v, 1.0f);
        }
      }
      EXPECT_GE(used, 4) << set.name << "/" << f;
      EXPECT_FLOAT_EQ(lowest, -1.0f) << set.name << "/" << f;
      EXPECT_GT(highest, 0.0f) << set.name << "/" << f;
    }
  // The iterators read through the stream's buffer, so the temporary stream has to live until the
  // string is built, which it does to the end of this declaration.
  std::string ini(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(GameDir() / "Texture" / "texture.ini")),
                  std::istreambuf_iterator<char>());
  // Including the line end makes the whole number count: a colour of 12 is not found in a line
  // that says 123.
  for (const TextureSetInfo& set : TextureSets())
    EXPECT_NE(ini.find(set.name + "," + std::to_string(set.fogColour) + "\r\n"), std::string::npos) << set.name;
}

}  // namespace
}  // namespace dravo::datagen
