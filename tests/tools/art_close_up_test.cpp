// The game's pictures as the race draws them up close: the body reflection
// only adds light, the dashboard cut-outs never pick up their neighbours,
// the car's shadow and the yellow labels stand out on any ground, trees stay
// their own colour when seen small, road surfaces have no feature that shows
// the repeat, and each car fits the body the physics moves.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cars.h"
#include "datagen_support.h"
#include "hud.h"
#include "platform/gfx/gfx.h"
#include "shared/mesh_scramble.h"
#include "textures.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

struct Pic {
  int w = 0, h = 0;
  std::vector<float> px;  // rgba 0..1
  const float* At(int x, int y) const {
    x = ((x % w) + w) % w;  // the race's textures repeat
    y = ((y % h) + h) % h;
    return &px[(static_cast<size_t>(y) * w + x) * 4];
  }
  float Lum(int x, int y) const {
    const float* p = At(x, y);
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
};

Pic Load(const std::filesystem::path& p) {
  Pic pic;
  int n = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> data(stbi_load(p.c_str(), &pic.w, &pic.h, &n, 4), stbi_image_free);
  if (!data) throw std::runtime_error("cannot decode " + p.string());
  pic.px.resize(static_cast<size_t>(pic.w) * pic.h * 4);
  for (size_t i = 0; i < pic.px.size(); ++i) pic.px[i] = data.get()[i] / 255.0f;
  return pic;
}

// One mipmap step as the race's device makes it: a plain 2 x 2 average of
// every channel, colour not weighted by alpha.
Pic HalfSize(const Pic& s) {
  Pic d;
  d.w = s.w / 2;
  d.h = s.h / 2;
  d.px.resize(static_cast<size_t>(d.w) * d.h * 4);
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x)
      for (int c = 0; c < 4; ++c)
        d.px[(static_cast<size_t>(y) * d.w + x) * 4 + c] =
            (s.At(2 * x, 2 * y)[c] + s.At(2 * x + 1, 2 * y)[c] + s.At(2 * x, 2 * y + 1)[c] +
             s.At(2 * x + 1, 2 * y + 1)[c]) / 4;
  return d;
}

std::vector<std::filesystem::path> Blicks() {
  std::vector<std::filesystem::path> v = {GameDir() / "Texture" / "Blick.jpg"};
  for (const TextureSetInfo& s : TextureSets()) v.push_back(GameDir() / "Texture" / s.name / "blick.jpg");
  return v;
}

TEST(ArtCloseUp, TheBodyReflectionIsASoftShineThatOnlyAddsLight) {
  for (const auto& file : Blicks()) {
    Pic b = Load(file);
    float lo = 1, hi = 0, step = 0;
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) {
        lo = std::min(lo, b.Lum(x, y));
        hi = std::max(hi, b.Lum(x, y));
        // Across the repeat too: the reflection scrolls over the paint.
        step = std::max({step, std::fabs(b.Lum(x + 1, y) - b.Lum(x, y)), std::fabs(b.Lum(x, y + 1) - b.Lum(x, y))});
      }
    EXPECT_GE(lo, 0.05f) << file << ": no dark patch that reads as a smear on the paint";
    EXPECT_LE(hi, 0.4f) << file << ": a shine, not a glare that bleaches the paint";
    EXPECT_GE(hi - lo, 0.12f) << file << ": a visible sky and horizon";
    EXPECT_LE(step, 0.05f) << file << ": no hard edge that reads as a band";
  }
}

// A cut-out u1..u2 x v1..v2 of a picture: the texels a filtered read at each
// edge reaches outside it must be clear (or repeat the edge texel), so no
// neighbour's ink bleeds in as a line.
struct CutOut {
  const char* what;
  UvRect r;
};

void ExpectPadded(const Pic& p, const CutOut& c) {
  const float X1 = c.r.u1 * p.w, X2 = c.r.u2 * p.w, Y1 = c.r.v1 * p.h, Y2 = c.r.v2 * p.h;
  // The last texel whose centre lies before the edge, the first one after it.
  const int outLeft = static_cast<int>(std::ceil(X1 - 0.5f)) - 1, outRight = static_cast<int>(std::floor(X2 + 0.5f));
  const int outTop = static_cast<int>(std::ceil(Y1 - 0.5f)) - 1, outBottom = static_cast<int>(std::floor(Y2 + 0.5f));
  auto same = [&](int x0, int y0, int x1, int y1) {
    const float *a = p.At(x0, y0), *b = p.At(x1, y1);
    if (a[3] < 0.02f) return true;
    for (int k = 0; k < 4; ++k)
      if (std::fabs(a[k] - b[k]) > 0.02f) return false;
    return true;
  };
  int bad = 0;
  for (int y = outTop + 1; y < outBottom; ++y) {
    bad += !same(outLeft, y, outLeft + 1, y);
    bad += !same(outRight, y, outRight - 1, y);
  }
  for (int x = outLeft + 1; x < outRight; ++x) {
    bad += !same(x, outTop, x, outTop + 1);
    bad += !same(x, outBottom, x, outBottom - 1);
  }
  EXPECT_EQ(bad, 0) << c.what << " at u " << c.r.u1 << ".." << c.r.u2 << ", v " << c.r.v1 << ".." << c.r.v2;
}

TEST(ArtCloseUp, DashboardCutOutsNeverReadTheirNeighbours) {
  Pic font = Load(GameDir() / "Texture" / "Font.png");
  std::vector<CutOut> cuts = {{"colon", kColonRect},
                              {"reverse sign", kReverseRect},
                              {"blank", kBlankRect},
                              {"race time label", kRaceTimeLabelRect},
                              {"target label", kTargetLabelRect},
                              {"frame rate label", kFrameRateLabelRect},
                              {"quit question", kQuitRect},
                              {"engine bar", UvRect{0.25f, 1.0f, 0.35f, 0.49f}},
                              {"car shadow", kShadowRect}};
  for (int d = 0; d <= 9; ++d) cuts.push_back({"digit", DigitRect(d)});
  namespace sheet = shared::font_sheet;
  for (size_t i = 0; i < sheet::kCellCharacters.size(); ++i) {
    const sheet::UvRect cell = sheet::CellUv(static_cast<int>(i));
    cuts.push_back({"letter cell", UvRect{cell.u1, cell.u2, cell.vTop, cell.vBottom}});
  }
  for (const CutOut& c : cuts) ExpectPadded(font, c);

  Pic dial = Load(GameDir() / "Texture" / "Analog.png");
  ExpectPadded(dial, {"dial face", UvRect{0.0f, 1.0f, 0.125f, 1.0f}});
  ExpectPadded(dial, {"needle", UvRect{0.0f, 1.0f, 0.0f, 0.125f}});
}

TEST(ArtCloseUp, TheCarShadowIsDarkAcrossTheCarsFootprint) {
  Pic font = Load(GameDir() / "Texture" / "Font.png");
  const int x0 = static_cast<int>(std::ceil(kShadowRect.u1 * font.w)), x1 = static_cast<int>(kShadowRect.u2 * font.w);
  const int y0 = static_cast<int>(std::ceil(kShadowRect.v1 * font.h)), y1 = static_cast<int>(kShadowRect.v2 * font.h);
  int dark = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const float* p = font.At(x, y);
      dark += p[3] >= 0.6f && p[0] + p[1] + p[2] < 0.1f;
    }
  // The shadow quad is hardly larger than the car: the shadow must fill it.
  EXPECT_GE(static_cast<double>(dark) / all, 0.7);
}

TEST(ArtCloseUp, TheYellowLabelsAreRimmedInDark) {
  Pic font = Load(GameDir() / "Texture" / "Font.png");
  for (const CutOut& c : {CutOut{"race time label", kRaceTimeLabelRect}, CutOut{"target label", kTargetLabelRect},
                          CutOut{"frame rate label", kFrameRateLabelRect}}) {
    int ink = 0, rim = 0;
    for (int y = static_cast<int>(c.r.v1 * font.h); y < static_cast<int>(c.r.v2 * font.h); ++y)
      for (int x = static_cast<int>(c.r.u1 * font.w); x < static_cast<int>(c.r.u2 * font.w); ++x) {
        const float* p = font.At(x, y);
        ink += p[3] > 0.9f && font.Lum(x, y) > 0.8f;
        rim += p[3] > 0.85f && font.Lum(x, y) < 0.15f;
      }
    ASSERT_GT(ink, 0) << c.what;
    // Shown at a third of its size the rim must still be there: about as much dark as ink.
    EXPECT_GE(rim, ink) << c.what;
  }
}

TEST(ArtCloseUp, TreesKeepTheirColourWhenSeenSmallOrEdgeOn) {
  for (const TextureSetInfo& set : TextureSets())
    for (const char* f : {"Tree1.png", "Tree2.png"}) {
      const std::string name = set.name + "/" + f;
      Pic t = Load(GameDir() / "Texture" / set.name / f);
      // Soft edges, only along the outline: partly clear texels lie within two
      // texels of a clear one (but for a few pinholes between leaves), so the
      // alpha test cuts a clean line and leaves no speckled haze.
      int soft = 0, inside = 0;
      for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) {
          const float a = t.At(x, y)[3];
          if (a <= 0.01f || a > 0.99f) continue;
          ++soft;
          bool nearClear = false;
          for (int dy = -2; dy <= 2 && !nearClear; ++dy)
            for (int dx = -2; dx <= 2 && !nearClear; ++dx) nearClear = t.At(x + dx, y + dy)[3] <= 0.01f;
          inside += !nearClear;
        }
      EXPECT_GT(soft, 0) << name;
      EXPECT_LE(inside, soft / 20) << name;
      // Down the mipmap chain the race's device builds (colour averaged
      // without alpha weights), whatever passes the alpha test shows the
      // colour of the leaves it stands for, as an alpha-weighted average would.
      Pic straight = t, weighted = t;
      for (size_t i = 0; i < weighted.px.size(); i += 4)
        for (int c = 0; c < 3; ++c) weighted.px[i + c] *= weighted.px[i + 3];
      for (int k = 1; straight.w > 8; ++k) {
        straight = HalfSize(straight);
        weighted = HalfSize(weighted);
        for (int y = 0; y < straight.h; ++y)
          for (int x = 0; x < straight.w; ++x) {
            const float a = weighted.At(x, y)[3];
            if (straight.At(x, y)[3] <= 0.5f) continue;
            const float trueLum = weighted.Lum(x, y) / a;
            ASSERT_GE(straight.Lum(x, y), trueLum - 0.2f) << name << " level " << k << " at " << x << "," << y;
          }
      }
    }
}

TEST(ArtCloseUp, RoadSurfacesHaveNoFeatureThatShowsTheRepeat) {
  for (const TextureSetInfo& set : TextureSets()) {
    if (set.name == "frost") continue;  // its road has drifts of snow on purpose
    Pic t = Load(GameDir() / "Texture" / set.name / "tarm.jpg");
    double mean = 0;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) mean += t.Lum(x, y);
    mean /= t.w * t.h;
    // Blocks of a sixteenth of the picture: none lighter or darker than the
    // rest by so much that the eye finds it again one tile further on.
    const int B = t.w / 16;
    double worst = 0;
    for (int by = 0; by < t.h; by += B)
      for (int bx = 0; bx < t.w; bx += B) {
        double m = 0;
        for (int y = by; y < by + B; ++y)
          for (int x = bx; x < bx + B; ++x) m += t.Lum(x, y);
        worst = std::max(worst, std::fabs(m / (B * B) - mean) / mean);
      }
    EXPECT_LT(worst, 0.08) << set.name;
  }
}

// A shipped car's mesh read as the race reads it.
gfx::MeshData LoadShippedCar(const CarInfo& car) {
  const auto file = GameDir() / "Cars" / (car.name + ".x");
  return gfx::ParseXMesh(mesh::ReadCarMesh(file), file);
}

TEST(ArtCloseUp, EachCarFitsTheBodyThePhysicsMoves) {
  // The race draws the model shifted back by the car's half length: the
  // collision rectangle (1.6 x 0.8 world units) spans z -1.2 .. 0.4 and
  // x -0.4 .. 0.4 in model units.
  const float margin = 0.005f;
  for (const CarInfo& car : Cars()) {
    const gfx::MeshData m = LoadShippedCar(car);
    const SubsetRoles roles = RolesFor(car.carType);
    float zLo = 1e9f, zHi = -1e9f, xMax = 0;
    for (size_t f = 0; f < m.faceSubset.size(); ++f) {
      if (m.faceSubset[f] == static_cast<uint32_t>(roles.wheel)) continue;
      for (int k = 0; k < 3; ++k) {
        const auto& v = m.vertices[m.indices[3 * f + k]];
        zLo = std::min(zLo, v.z);
        zHi = std::max(zHi, v.z);
        xMax = std::max(xMax, std::fabs(v.x));
      }
    }
    EXPECT_GE(zLo, -1.2f - margin) << car.name << ": the nose stays out of walls the body has not reached";
    EXPECT_LE(zHi, 0.4f + margin) << car.name << ": the tail";
    EXPECT_LE(xMax, 0.4f + margin) << car.name << ": the sides";
    EXPECT_LE(zLo, -1.1f) << car.name << ": the car still fills its body";
    // The wheels are placed by the description: their outer faces and treads stay inside too.
    EXPECT_LE(car.width / 2 + 0.07f, 0.4f + margin) << car.name;
    EXPECT_GE(-car.height - car.radius, -1.2f - margin) << car.name;
  }
}

TEST(ArtCloseUp, TheDriverWearsASmoothHelmetWithAVisorAtTheFront) {
  for (const CarInfo& car : Cars()) {
    const gfx::MeshData m = LoadShippedCar(car);
    const uint32_t driver = static_cast<uint32_t>(RolesFor(car.carType).driver);
    // Smoothly lit: the corners of a face do not all share one normal.
    int faces = 0, smooth = 0;
    for (size_t f = 0; f < m.faceSubset.size(); ++f) {
      if (m.faceSubset[f] != driver) continue;
      const auto &a = m.vertices[m.indices[3 * f]], &b = m.vertices[m.indices[3 * f + 1]];
      ++faces;
      smooth += std::fabs(a.nx - b.nx) + std::fabs(a.ny - b.ny) + std::fabs(a.nz - b.nz) > 0.01f;
    }
    ASSERT_GT(faces, 100) << car.name;
    EXPECT_GT(smooth, faces * 3 / 4) << car.name;
  }
  // The picture: a dark visor at the front (u 0 and 1) at eye level, the light shell behind.
  Pic d = Load(GameDir() / "Cars" / "Driver.png");
  const int eye = static_cast<int>(0.41f * d.h);
  EXPECT_LT(d.Lum(2, eye), 0.3f);
  EXPECT_LT(d.Lum(d.w - 3, eye), 0.3f);
  EXPECT_GT(d.Lum(d.w / 2, eye), 0.7f);
  EXPECT_GT(d.Lum(d.w / 4, eye), 0.7f);
}

}  // namespace
}  // namespace dravo::datagen
