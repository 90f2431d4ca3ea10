/*
 * Paints the scenery textures of each landscape from noise and simple shapes, and writes them with
 * the crossed planes that carry the trees. A row of the style table drives a whole set:
 * WriteTextureSet looks it up by name and hands it to one painter after another, while TextureSets
 * derives fog and ground colours from the same rows for the index file. Painters seed their noise
 * and random numbers from the set name plus a suffix, so new draws in one picture leave the others
 * unchanged. The exceptions are the chequer and arrow pictures, which are painted over the tarmac.
 */
#include "textures.h"

#include <algorithm>
#include <stdexcept>

namespace dravo::datagen {
namespace {

// Selects the height formula of the skyline in MakeSky; the two mountain kinds also get snow on
// their high ground.
enum class Horizon { Mountains, Dunes, Hills, SnowPeaks };
// Besides the ground picture, this decides the road and roof: Sand turns the tarmac into packed
// sand, and Snow adds patches to the tarmac and a cover to the roof.
enum class Ground { Meadow, Sand, Lawn, Snow, Leaves, Water };
// The numeric value goes into MakeTree's seed, so inserting or reordering entries redraws the
// trees that come after. A new entry also needs a case in MakeTree and in ShapeOf.
enum class TreeArt { Pine, Larch, Palm, Cactus, Oak, Poplar, SnowPine, Birch, Maple, Reeds };
// Also picks the finish of the house walls in MakeWindowWall: timber lines for Planks and Picket,
// a darker lower band for the two stone kinds.
enum class FenceArt { Stone, Adobe, Picket, SnowStone, Planks };

// The rows in Styles fill these fields by position, so a field added or moved here must be added
// or moved in every row as well.
struct Style {
  // Serves as lookup key, folder name and seed text. Renaming a set therefore also changes its
  // noise, and the flower boxes and shutters in MakeWindowWall are chosen by this name.
  std::string name;
  Colour zenith, horizon, cloud;
  // Clouds begin where the noise exceeds 1 - cloudiness, so 0.5 starts them at 0.5 and 0.08 leaves
  // the sky almost bare.
  float cloudiness;
  Horizon skyline;
  Colour skylineColour;
  // Both in radians. Azimuth 0 lies towards -z and elevation is measured up from the horizon.
  float sunAzimuth, sunElevation;
  Ground ground;
  // The two ends of the ground's colour range, mixed by broad noise; their midpoint is the ground
  // colour reported by TextureSets.
  Colour ground1, ground2;
  Colour tarmac;
  Colour check1, check2;
  Colour wall, wallDark, windowFrame, doorColour, roof1, roof2;
  FenceArt fence;
  TreeArt tree1, tree2;
  Colour blickTint;
};

const std::vector<Style>& Styles() {
  static const std::vector<Style> styles = {
      {"alpine", Rgb(0x2F6FC8), Rgb(0xB9D3EA), Rgb(0xFFFFFF), 0.35f, Horizon::Mountains, Rgb(0x5E6B78),
       0.9f, 0.55f, Ground::Meadow, Rgb(0x4E7A2E), Rgb(0x6E8F3A), Rgb(0x55585C), Rgb(0xD02020), Rgb(0xF2F2F2),
       Rgb(0xE8DCC4), Rgb(0x8A7A60), Rgb(0x5A3A22), Rgb(0x6B4226), Rgb(0x4A4E57), Rgb(0x2F333B),
       FenceArt::Stone, TreeArt::Pine, TreeArt::Larch, Rgb(0xB8D0F0)},
      {"desert", Rgb(0x3D86D6), Rgb(0xF2DDB3), Rgb(0xFFF6E8), 0.08f, Horizon::Dunes, Rgb(0xC99A5B),
       2.4f, 0.8f, Ground::Sand, Rgb(0xD9B477), Rgb(0xC49A5C), Rgb(0x6E6458), Rgb(0xE8A020), Rgb(0x3A2A1A),
       Rgb(0xD8B888), Rgb(0xA4845A), Rgb(0x5C4632), Rgb(0x4A6A8A), Rgb(0xB86A3C), Rgb(0x8E4A2A),
       FenceArt::Adobe, TreeArt::Palm, TreeArt::Cactus, Rgb(0xF0D8B0)},
      {"summer", Rgb(0x3A8FE8), Rgb(0xCFE6F5), Rgb(0xFFFFFF), 0.5f, Horizon::Hills, Rgb(0x4F7F3A),
       4.0f, 0.7f, Ground::Lawn, Rgb(0x3F8C2A), Rgb(0x63A83A), Rgb(0x4A4C50), Rgb(0x1E5FD0), Rgb(0xFFFFFF),
       Rgb(0xF0E6D2), Rgb(0xA89878), Rgb(0xF4F4F4), Rgb(0x2E6A3A), Rgb(0xB03A2E), Rgb(0x7C241C),
       FenceArt::Picket, TreeArt::Oak, TreeArt::Poplar, Rgb(0xC8E0FF)},
      {"frost", Rgb(0x5C8FD0), Rgb(0xE4EDF6), Rgb(0xF4F8FF), 0.25f, Horizon::SnowPeaks, Rgb(0x7C8CA4),
       5.5f, 0.35f, Ground::Snow, Rgb(0xE8EEF6), Rgb(0xC8D4E4), Rgb(0x5A5E66), Rgb(0x2A6AD0), Rgb(0xF4F8FF),
       Rgb(0xC8B89A), Rgb(0x7A6A54), Rgb(0x3C2A1E), Rgb(0x7A2A22), Rgb(0xEEF2F8), Rgb(0xB8C4D6),
       FenceArt::SnowStone, TreeArt::SnowPine, TreeArt::Birch, Rgb(0xE0ECFF)},
      {"autumn", Rgb(0x6A8CC0), Rgb(0xE6D6C0), Rgb(0xF6EEE4), 0.55f, Horizon::Hills, Rgb(0x8A6A3A),
       3.3f, 0.3f, Ground::Leaves, Rgb(0x7A7A30), Rgb(0xA0782C), Rgb(0x505050), Rgb(0xE06010), Rgb(0x1A1A1A),
       Rgb(0xCFC0A8), Rgb(0x806850), Rgb(0x3A2A20), Rgb(0x5A3020), Rgb(0x5A4A40), Rgb(0x3A2E28),
       FenceArt::Planks, TreeArt::Maple, TreeArt::Pine, Rgb(0xF0D8C0)},
      // The summer look, with the open ground under water: a shallow lake
      // with reed beds, crossed by the road on its causeways.
      {"lakeside", Rgb(0x3A8FE8), Rgb(0xCFE6F5), Rgb(0xFFFFFF), 0.45f, Horizon::Hills, Rgb(0x4F7F3A),
       4.0f, 0.7f, Ground::Water, Rgb(0x1F5A70), Rgb(0x3C8296), Rgb(0x4A4C50), Rgb(0x1E5FD0), Rgb(0xFFFFFF),
       Rgb(0xF0E6D2), Rgb(0xA89878), Rgb(0xF4F4F4), Rgb(0x2E6A3A), Rgb(0xB03A2E), Rgb(0x7C241C),
       FenceArt::Picket, TreeArt::Reeds, TreeArt::Poplar, Rgb(0xC8E0FF)},
  };
  return styles;
}

// The reference points into the static table, so it stays valid for the rest of the program.
const Style& StyleOf(const std::string& name) {
  for (const Style& s : Styles())
    if (s.name == name) return s;
  throw std::runtime_error("unknown texture set " + name);
}

// Rounding down rather than towards zero keeps the result positive for negative input: -0.25 gives
// 0.75.
float Fract(float v) { return v - std::floor(v); }

// Periodic 1-D noise around the horizon, `period` bumps per turn.
float RingNoise(const TileNoise& n, float turn, int period, int octaves) {
  // The fixed second coordinate reads the 2-D noise along one line, which closes on itself after a
  // full turn.
  return n.Fbm(turn, 0.37f, period, octaves);
}

// The picture is a view straight up: the centre is overhead, and the circle touching the four
// sides is the horizon. For each texel the direction is worked out first, then compared with a
// skyline prepared in advance, which decides between land and sky.
Image MakeSky(const Style& st, int size) {
  Image img(size, size);
  TileNoise n(HashString(st.name + "sky"));
  const float sunA = st.sunAzimuth, sunE = st.sunElevation;
  // Unit vector towards the sun, with y up. The view direction further down uses the same
  // convention, so their dot product is the cosine of the angle between them.
  const float sx = std::cos(sunE) * std::sin(sunA), sy = std::sin(sunE),
              sz = -std::cos(sunE) * std::cos(sunA);
  // Skyline height (radians above the horizon) and snow line around the turn.
  const int ringSize = 4096;
  std::vector<float> skyline(ringSize), snowLine(ringSize);
  for (int i = 0; i < ringSize; ++i) {
    float turn = (i + 0.5f) / ringSize;
    // Stretches the middle of the noise, 0.28 to 0.72, over 0 to 1, so that the skyline uses its
    // full range of heights.
    float r = Clamp01((RingNoise(n, turn, 7, 6) - 0.28f) / 0.44f);
    switch (st.skyline) {
      // The power above 1 keeps most of the ridge low and lets a few peaks stand out. With r = 0.5
      // the height is 0.05 + 0.45 * 0.38, about 0.22 radians, against a greatest height of 0.5.
      case Horizon::Mountains: skyline[i] = 0.05f + 0.45f * std::pow(r, 1.4f); break;
      case Horizon::SnowPeaks: skyline[i] = 0.06f + 0.5f * std::pow(r, 1.3f); break;
      case Horizon::Dunes: skyline[i] = 0.02f + 0.08f * r; break;
      case Horizon::Hills: skyline[i] = 0.03f + 0.12f * r; break;
    }
    snowLine[i] = (st.skyline == Horizon::SnowPeaks ? 0.12f : 0.22f) + 0.06f * RingNoise(n, turn, 23, 3);
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float du = u - 0.5f, dv = v - 0.5f;
      // Distance from the centre as a share of the circle's radius. The corners lie outside the
      // circle and are held at 1, so they take the horizon's colours.
      float f = std::min(std::hypot(du, dv) / 0.5f, 1.0f);
      // Halfway out, f = 0.5 gives equal arguments and so 45 degrees.
      float elev = std::atan2(1 - f, std::max(f, 1e-4f));  // 0 at the horizon, pi/2 overhead
      float az = std::atan2(2 * u - 1, 2 * v - 1);          // sin a = 2u - 1, cos a = 2v - 1
      float turn = Fract(az / (2 * kPi));
      // A very small negative angle can round to a turn of exactly 1, which would index one past
      // the end without this limit.
      int ri = std::min(ringSize - 1, static_cast<int>(turn * ringSize));
      float hgt = skyline[ri];
      Colour c;
      if (elev < hgt) {
        // Land on the horizon: rock, forest or sand, snow on the high ground, hazy with distance.
        float shade = n.Fbm(turn, elev * 2, 32, 3);
        Colour m = Scale(st.skylineColour, 0.75f + 0.45f * shade);
        bool snowy = st.skyline == Horizon::Mountains || st.skyline == Horizon::SnowPeaks;
        // The noise lowers the snow line by up to 0.03 radians from place to place, so its edge is
        // ragged instead of a clean contour.
        if (snowy && elev > snowLine[ri] - 0.03f * shade) m = Mix(Rgb(0xD8E0EA), Rgb(0xFFFFFF), shade);
        if (st.skyline == Horizon::Hills) m = Scale(m, 0.75f + 0.35f * n.Fbm(turn * 3, elev * 20, 64, 2));
        // Depth is 0 at the ridge and 1 at the foot, so the haze grows from 10 percent at the top
        // to 40 percent at the bottom.
        float depth = Clamp01(1 - elev / std::max(hgt, 1e-3f));
        c = Mix(m, st.horizon, 0.1f + 0.3f * depth * depth);
      } else {
        // The power below 1 makes the sky leave the horizon's colour quickly: at 45 degrees it is
        // already about 66 percent zenith.
        float t = std::pow(elev / (kPi / 2), 0.6f);
        c = Mix(st.horizon, st.zenith, t);
        float dx = std::cos(elev) * std::sin(az), dy = std::sin(elev), dz = -std::cos(elev) * std::cos(az);
        float cosSun = std::max(dx * sx + dy * sy + dz * sz, 0.0f);
        // The first term is a wide halo and the second the disc itself. Five degrees from the sun
        // they give about 0.47 and 0.06; in the centre the sum is 2.6, which the clamp below cuts
        // to 1.
        float glow = std::pow(cosSun, 64.0f) * 0.6f + std::pow(cosSun, 900.0f) * 2.0f;
        c = Mix(c, Rgb(0xFFF8E0), Clamp01(glow));
        if (st.cloudiness > 0 && elev > 0.02f) {
          // Clouds are looked up by picture position, not by angle, so there is no seam where the
          // azimuth wraps. They fade in between 0.02 and 0.25 radians of elevation, which keeps
          // them from being cut off hard at the horizon.
          float cl = n.Fbm(u, v, 6, 5);
          float amount =
              Smooth(1 - st.cloudiness, 1 - st.cloudiness + 0.25f, cl) * Smooth(0.02f, 0.25f, elev);
          Colour cc = Mix(st.cloud, Scale(st.horizon, 0.85f), Clamp01((cl - 0.6f) * 0.8f));
          c = Mix(c, cc, amount * 0.9f);
        }
      }
      img.At(x, y) = c;
    }
  return img;
}

// Ground textures tile seamlessly (two repeats per cell).
Image MakeGround(const Style& st, int size) {
  Image img(size, size);
  TileNoise n(HashString(st.name + "grnd"));
  Rng rng(HashString(st.name + "grnd-detail"));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Broad noise with 4 cells per picture chooses the colour, and fine noise with 32 cells
      // varies the brightness.
      float big = n.Fbm(u, v, 4, 3), fine = n.Fbm(u, v, 32, 3);
      Colour c = Mix(st.ground1, st.ground2, Smooth(0.3f, 0.7f, big));
      float k = 0.85f + 0.3f * fine;
      if (st.ground == Ground::Sand) {
        // Twelve whole ripples fit the height, so the bottom row runs on into the top row of the
        // next repeat.
        float ripple = std::sin((v * 12 + 0.6f * n.Fbm(u, v, 4, 2)) * 2 * kPi);
        k += 0.06f * ripple;
      }
      if (st.ground == Ground::Snow) k = 0.93f + 0.1f * fine;
      if (st.ground == Ground::Water) {
        // Small crossing wavelets; their crests catch the sky, their troughs
        // show the deeper water. Whole periods per tile, so the tile repeats
        // without a seam.
        float warp = 0.08f * n.Fbm(u, v, 4, 2);
        // The factors of u and v are whole numbers, so both wave trains complete full periods
        // along either axis. A fraction here would show as a seam.
        float w1 = std::sin((u * 9 + v * 5 + warp * 9) * 2 * kPi);
        float w2 = std::sin((u * -4 + v * 11 - warp * 7) * 2 * kPi);
        float crest = Smooth(0.55f, 1.0f, 0.5f * (w1 + w2) * (0.6f + 0.8f * fine));
        c = Mix(Mix(st.ground1, st.ground2, 0.35f + 0.5f * big), Mix(st.ground2, st.horizon, 0.45f), crest);
        k = 0.95f + 0.1f * fine;
      }
      img.At(x, y) = Scale(c, k);
    }
  // Detail: blades, pebbles, sparkles or leaves.
  int count = size * size / 40;
  // One mark for every 40 texels, 1638 at 256 x 256. Most grounds then skip a share of them, so
  // the marks drawn are fewer.
  for (int i = 0; i < count; ++i) {
    float x = static_cast<float>(rng.Range(0, size)), y = static_cast<float>(rng.Range(0, size));
    switch (st.ground) {
      case Ground::Meadow:
      case Ground::Lawn: {
        float len = static_cast<float>(rng.Range(2, 6)), lean = static_cast<float>(rng.Range(-1.5, 1.5));
        Colour c =
            Scale(rng.Uniform() < 0.5 ? st.ground2 : st.ground1, static_cast<float>(rng.Range(0.7, 1.3)));
        img.Line(x, y, x + lean, y - len, 1.0f, c, true);
        // One blade in a hundred gets a flower, about 16 on a 256 picture, half of them yellow.
        if (st.ground == Ground::Meadow && rng.Uniform() < 0.01)
          img.FillCircle(x, y, 1.3f, rng.Uniform() < 0.5 ? Rgb(0xF0E040) : Rgb(0xF0F0FF), true);
        break;
      }
      case Ground::Sand:
        if (rng.Uniform() < 0.15)
          img.FillCircle(x, y, static_cast<float>(rng.Range(0.5, 1.4)),
                         Scale(st.ground2, static_cast<float>(rng.Range(0.6, 0.9))), true);
        break;
      case Ground::Snow:
        if (rng.Uniform() < 0.1) img.FillCircle(x, y, 0.6f, Rgb(0xFFFFFF), true);
        break;
      case Ground::Water:
        // Two in a hundred, about 33 glints at 256, tinted from the water already painted beneath
        // them.
        if (rng.Uniform() < 0.02)  // a glint of sun on a crest
          img.FillCircle(x, y, 0.7f, Mix(img.At(static_cast<int>(x), static_cast<int>(y)), Rgb(0xFFFFFF), 0.6f), true);
        break;
      case Ground::Leaves:
        if (rng.Uniform() < 0.35) {
          // Half the leaves take the first colour and a quarter each of the other two.
          Colour leaf =
              rng.Uniform() < 0.5 ? Rgb(0xC0601A) : (rng.Uniform() < 0.5 ? Rgb(0xD8A020) : Rgb(0x8A3A18));
          img.FillCircle(x, y, static_cast<float>(rng.Range(1.0, 2.2)), leaf, true);
        } else {
          img.Line(x, y, x, y - static_cast<float>(rng.Range(2, 4)), 1.0f, Scale(st.ground1, 0.9f), true);
        }
        break;
    }
  }
  return img;
}

// Road surface: fine aggregate grain with only faint broad variation, so
// the tile never shows a feature the eye can follow from one repeat to the
// next. The desert set's road is packed sand instead of asphalt.
Image MakeTarmac(const Style& st, int size) {
  Image img(size, size);
  TileNoise n(HashString(st.name + "tarm"));
  Rng rng(HashString(st.name + "tarm-grit"));
  const bool sand = st.ground == Ground::Sand;
  // In the desert the road takes 60 percent of the sand's colour, so it sits close to the land
  // beside it.
  const Colour base = sand ? Mix(st.tarmac, st.ground1, 0.6f) : st.tarmac;
  // Grain at a fixed number of cells per texel-size, whatever the picture size.
  const int fine = std::max(8, size / 2), finer = std::max(8, size / 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float broad = n.Fbm(u, v, 4, 3) - 0.5f;
      // Two grain sizes are added, the coarser one shifted by 0.37 so that their cells do not line
      // up. Subtracting a half centres the grain, so it varies the brightness without raising it.
      float grain = 0.6f * (n.Value(u, v, fine) - 0.5f) + 0.4f * (n.Value(u + 0.37f, v, finer) - 0.5f);
      float k = 0.95f + 0.07f * broad + (sand ? 0.12f : 0.2f) * grain;
      Colour c = Scale(base, k);
      if (st.ground == Ground::Snow) {
        float snow = Smooth(0.62f, 0.75f, n.Fbm(u + 0.3f, v, 8, 4));
        c = Mix(c, Rgb(0xE8EEF6), snow * 0.8f);
      }
      if (sand) {
        // Faint drifts of loose sand, elongated across the picture.
        float drift = Smooth(0.55f, 0.85f, n.Fbm(u * 0.5f + 0.5f * v, v, 8, 3));
        c = Mix(c, st.ground1, drift * 0.18f);
      }
      img.At(x, y) = c;
    }
  // Aggregate: single light and dark stones; in sand, small pebbles.
  for (int i = 0; i < size * size / (sand ? 60 : 14); ++i) {
    float x = static_cast<float>(rng.Range(0, size)), y = static_cast<float>(rng.Range(0, size));
    // Values between 0.8 and 1.15 are left out on purpose: a stone that close to the road's own
    // brightness would not be seen.
    float k = static_cast<float>(rng.Uniform() < 0.5 ? rng.Range(0.55, 0.8) : rng.Range(1.15, 1.45));
    if (sand) {
      // The radius follows the picture size: at 256 it runs from 0.8 to 1.4 texels.
      img.FillCircle(x, y, static_cast<float>(rng.Range(0.5, 1.1)) * size / 256.0f + 0.3f,
                     Scale(base, k * 0.9f), true);
    } else {
      img.BlendWrap(static_cast<int>(x), static_cast<int>(y), Scale(st.tarmac, k), 0.55f);
    }
  }
  return img;
}

Image MakeCheck(const Style& st, int size) {
  Image img = MakeTarmac(st, size);
  TileNoise n(HashString(st.name + "check"));
  // An even number, so that the colours still alternate where one repeat meets the next.
  int squares = 4;
  float cell = static_cast<float>(size) / squares;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // At size 256 a cell is 64 texels wide. The texel (70, 10) lies in column 1 and row 0, the
      // sum is odd, and it gets check1.
      int a = static_cast<int>(x / cell) + static_cast<int>(y / cell);
      Colour paint = (a % 2) ? st.check1 : st.check2;
      float wear = 0.5f * Smooth(0.62f, 0.8f, n.Fbm((x + 0.5f) / size, (y + 0.5f) / size, 16, 3));
      // A reference to the tarmac texel, which is still needed in the mix below before it is
      // overwritten. Wear is at most 0.5 and is scaled by 0.6, so no more than 30 percent of the
      // road shows through the paint.
      Colour& d = img.At(x, y);
      d = Mix(Scale(paint, 0.9f + 0.1f * n.Value((x + 0.5f) / size, (y + 0.5f) / size, 64)), d, wear * 0.6f);
    }
  return img;
}

// Start/finish arrow on tarmac: "up" points to the top of the picture, "left" to its left.
Image MakeArrow(const Style& st, int size, bool left) {
  Image img = MakeTarmac(st, size);
  float s = static_cast<float>(size);
  // Chequered line across the bottom of the picture.
  int squares = 8;
  // Squares are q wide but only half as high: 32 by 16 texels at size 256, in two rows.
  float q = s / squares;
  for (int i = 0; i < squares; ++i)
    for (int j = 0; j < 2; ++j)
      if ((i + j) % 2 == 0)
        img.FillRect(i * q, s - (j + 1) * q * 0.5f, (i + 1) * q, s - j * q * 0.5f, Rgb(0xF4F4F4));
      else img.FillRect(i * q, s - (j + 1) * q * 0.5f, (i + 1) * q, s - j * q * 0.5f, Rgb(0x181818));
  // Outline in fractions of the picture, starting from the tip and going clockwise; scaled to
  // texels just below.
  std::vector<std::pair<float, float>> arrow = {{0.5f, 0.10f},  {0.80f, 0.42f}, {0.62f, 0.42f},
                                                {0.62f, 0.78f}, {0.38f, 0.78f}, {0.38f, 0.42f},
                                                {0.20f, 0.42f}};
  for (auto& p : arrow) p = {p.first * s, p.second * s};
  img.FillPolygon(arrow, Rgb(0xF2F2F0));
  if (left) {
    // Turn the picture a quarter turn so the arrow points left.
    Image turned(size, size);
    // The source column is counted backwards from y and the source row is x. At size 256 a tip at
    // (128, 26) lands at (26, 127), the middle of the left side, and the chequered line moves from
    // the bottom to the right.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) turned.At(x, y) = img.At(size - 1 - y, x);
    return turned;
  }
  return img;
}

// Paints the plain wall first and then lays the window or door over it, later shapes covering
// earlier ones. Frames, sill and shutters use fixed texel offsets, so they keep their thickness
// when the size changes; below 120 texels the shutters would pass the picture's edge.
Image MakeWindowWall(const Style& st, int size, bool door) {
  Image img(size, size);
  TileNoise n(HashString(st.name + (door ? "door" : "wind")));
  float s = static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / s, v = (y + 0.5f) / s;
      Colour c = Scale(st.wall, 0.88f + 0.2f * n.Fbm(u, v, 8, 4));
      // Plinth at the bottom and a dark band under the eaves.
      if (v > 0.9f) c = Scale(st.wallDark, 0.9f + 0.2f * n.Value(u, v, 32));
      // Shade under the eaves: 0.6 at the very top, rising to full brightness at 5 percent of the
      // height, so the band ends without a step.
      if (v < 0.05f) c = Scale(c, 0.6f + 8 * v);
      if (st.fence == FenceArt::Planks || st.fence == FenceArt::Picket) {
        // Timber cladding lines.
        if (Fract(v * 10) < 0.06f && v <= 0.9f) c = Scale(c, 0.8f);
      } else if (st.fence == FenceArt::Stone || st.fence == FenceArt::SnowStone) {
        if (v > 0.7f && v <= 0.9f) c = Mix(c, st.wallDark, 0.5f);
      }
      img.At(x, y) = c;
    }
  if (!door) {
    float x0 = 0.25f * s, x1 = 0.75f * s, y0 = 0.18f * s, y1 = 0.66f * s;
    // The frame is filled as a solid rectangle 4 texels larger than the pane; the glass loop then
    // covers all but its rim.
    img.FillRect(x0 - 4, y0 - 4, x1 + 4, y1 + 4, st.windowFrame);
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
        float t = (y - y0) / (y1 - y0), r = (x - x0) / (x1 - x0);
        Colour glass = Mix(Rgb(0x9CC4E4), Rgb(0x24384C), t * 0.8f);
        // A slanted reflection centred on r = 0.3 + 0.6t: 30 percent across at the top of the
        // pane, 90 percent at the bottom.
        if (std::fabs((r - t * 0.6f) - 0.3f) < 0.06f) glass = Mix(glass, Rgb(0xFFFFFF), 0.5f);
        img.At(x, y) = glass;
      }
    img.FillRect((x0 + x1) / 2 - 2.5f, y0, (x0 + x1) / 2 + 2.5f, y1, st.windowFrame);
    img.FillRect(x0, (y0 + y1) / 2 - 2.5f, x1, (y0 + y1) / 2 + 2.5f, st.windowFrame);
    img.FillRect(x0 - 8, y1 + 2, x1 + 8, y1 + 8, Scale(st.wallDark, 1.1f));  // sill
    if (st.name == "summer" || st.name == "alpine") {
      // Window box with flowers.
      img.FillRect(x0 - 4, y1 + 8, x1 + 4, y1 + 20, Rgb(0x6A4428));
      // A separate generator, so the flowers do not depend on anything else in the picture. They
      // reach from 5 texels above the box to 3 below its rim and so seem to grow out of it.
      Rng rng(HashString(st.name + "flowers"));
      for (int i = 0; i < 40; ++i)
        img.FillCircle(static_cast<float>(rng.Range(x0, x1)), static_cast<float>(rng.Range(y1 + 3, y1 + 11)),
                       3.0f, rng.Uniform() < 0.5 ? Rgb(0xE02828) : Rgb(0xF0A0C0));
    }
    // Shutters for the mountain houses.
    if (st.name == "alpine" || st.name == "frost") {
      Colour sh = st.doorColour;
      img.FillRect(x0 - 30, y0 - 4, x0 - 6, y1 + 4, sh);
      img.FillRect(x1 + 6, y0 - 4, x1 + 30, y1 + 4, sh);
      for (int i = 0; i < 6; ++i) {
        float yy = y0 + (y1 - y0) * (i + 0.5f) / 6;
        img.Line(x0 - 30, yy, x0 - 6, yy, 1.5f, Scale(sh, 0.7f));
        img.Line(x1 + 6, yy, x1 + 30, yy, 1.5f, Scale(sh, 0.7f));
      }
    }
  } else {
    // The door ends at 0.9 of the height, where the plinth begins.
    float x0 = 0.22f * s, x1 = 0.78f * s, y0 = 0.16f * s, y1 = 0.9f * s;
    img.FillRect(x0 - 6, y0 - 6, x1 + 6, y1, st.windowFrame);
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
        float u = (x - x0) / (x1 - x0);
        // The noise runs through about 2 cells across the door but 32 down the picture, so the
        // grain is drawn out sideways.
        Colour c = Scale(st.doorColour, 0.85f + 0.25f * n.Fbm(u * 0.3f, (y + 0.5f) / s * 4, 8, 3));
        // Darkens the first twentieth of each quarter, which divides the door into four boards.
        if (Fract(u * 4) < 0.05f) c = Scale(c, 0.7f);
        img.At(x, y) = c;
      }
    // Panels, handle, step.
    img.FillRect(x0 + 10, y0 + 12, x1 - 10, y0 + 22, Scale(st.doorColour, 0.7f));
    img.FillRect(x0 + 10, (y0 + y1) / 2, x1 - 10, (y0 + y1) / 2 + 8, Scale(st.doorColour, 0.7f));
    img.FillCircle(x1 - 18, (y0 + y1) / 2 + 20, 5, Rgb(0xD8C060));
    img.FillRect(x0 - 14, y1 - 6, x1 + 14, y1 + 2, Scale(st.wallDark, 0.9f));
    // Small lamp above the door.
    img.FillCircle((x0 + x1) / 2, y0 - 16, 7, Rgb(0xFFE8A0));
  }
  return img;
}

Image MakeFence(const Style& st, int w, int h) {
  Image img(w, h);
  TileNoise n(HashString(st.name + "wall"));
  Rng rng(HashString(st.name + "wall-stones"));
  float W = static_cast<float>(w), H = static_cast<float>(h);
  // The picket fence has a green hedge as its backing, seen through the gaps; the others start
  // from the dark wall colour. Adobe and stone repaint every texel later.
  Colour base = st.fence == FenceArt::Picket ? Rgb(0x3F7A2C) : st.wallDark;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.At(x, y) = Scale(base, 0.8f + 0.3f * n.Fbm((x + 0.5f) / W, (y + 0.5f) / H, 8, 4));
  switch (st.fence) {
    case FenceArt::Stone:
    case FenceArt::SnowStone: {
      // Dry-stone courses: stones of uneven length in every course, ragged
      // joints (the lookup position wavers with noise), each stone mottled
      // and lit from above, set in darker recessed mortar. Tiles across.
      const int rows = 4;
      // At 256 x 128 a course is 32 texels high and the mortar edge is 2.2 texels.
      const float rh = H / rows, mortar = 2.2f * W / 256.0f;
      std::vector<std::vector<float>> joints(rows);  // stone edges per course, 0..W
      std::vector<std::vector<Colour>> stone(rows);
      for (int r = 0; r < rows; ++r) {
        std::vector<float> widths;
        float sum = 0;
        // Stones of 0.9 to 2.1 course heights are added until they reach the width, so the sum
        // usually overshoots. It is corrected below by the factor W / sum: with a sum of 300 and a
        // width of 256, a stone of 60 becomes 51.2.
        while (sum < W) {
          widths.push_back(static_cast<float>(rng.Range(0.9, 2.1)) * rh);
          sum += widths.back();
        }
        // A random start for each course keeps the vertical joints of neighbouring courses from
        // lining up. Because of it the edges run from off to off + W and may exceed the width.
        float off = static_cast<float>(rng.Range(0, W)), at = 0;
        for (float wdt : widths) {
          joints[r].push_back(off + at);
          at += wdt * W / sum;
          float shade = static_cast<float>(rng.Range(0.72, 1.12));
          Colour tint = Mix(Rgb(0x8C8880), rng.Uniform() < 0.5 ? Rgb(0x9A8C78) : Rgb(0x7E8690),
                            static_cast<float>(rng.Uniform()) * 0.6f);
          stone[r].push_back(Scale(tint, shade));
        }
      }
      const Colour mortarColour = Scale(Rgb(0x6E6A60), 0.8f);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
          // Ragged joints: look the stone up at a wavering position.
          float wx = x + 0.5f + 5.0f * (n.Fbm(u, v, 16, 2) - 0.5f) * W / 256.0f;
          float wy = y + 0.5f + 4.0f * (n.Fbm(u + 0.5f, v, 16, 2) - 0.5f) * W / 256.0f;
          // The waver can push the position above the first course or below the last. The clamp
          // keeps the index valid, and the distance to the edge then turns negative, which paints
          // mortar.
          int r = std::clamp(static_cast<int>(wy / rh), 0, rows - 1);
          float ty = wy - r * rh;  // 0 at the top of the course
          const auto& J = joints[r];
          size_t k = 0;
          float left = 0, right = 0;
          for (size_t i = 0; i < J.size(); ++i) {
            // The last stone ends at the first joint one picture width further on, which closes
            // the ring of stones.
            float a0 = J[i], a1 = i + 1 < J.size() ? J[i + 1] : J[0] + W;
            // Shifts the position by whole widths until it lies within one width of a0. For a
            // stone from 240 to 290 and a width of 256, position 10 becomes 266, so left is 26 and
            // right is 24.
            float px = wx;
            while (px < a0) px += W;
            while (px >= a0 + W) px -= W;
            if (px < a1) {
              k = i;
              left = px - a0;
              right = a1 - px;
              break;
            }
          }
          float top = ty, bottom = rh - ty;
          float edge = std::min(std::min(left, right), std::min(top, bottom));
          // Rounded corners.
          float cxd = std::max(0.0f, 5.0f - std::min(left, right)),
                cyd = std::max(0.0f, 5.0f - std::min(top, bottom));
          // Near a corner the distance is measured to an arc of radius 5. One texel from both
          // sides gives 5 - 5.66, which is negative and so mortar; one texel from a single side
          // still gives 1.
          edge = std::min(edge, 5.0f - std::hypot(cxd, cyd));
          Colour c;
          if (edge < mortar) {
            float m = 0.8f + 0.3f * n.Value(u, v, 64);
            // Shadow under each stone's lower edge.
            if (top < mortar * 2) m *= 0.7f;
            c = Scale(mortarColour, m);
          } else {
            // The offsets by k and r move each stone to another part of the noise, so the mottling
            // breaks at the joints instead of running through them.
            float mottle = n.Fbm(u * 2 + k * 0.13f, v * 2 + r * 0.29f, 8, 4);
            float grain = n.Value(u, v, 128);
            // Brightens the upper rim by up to 22 percent and darkens the lower one by up to 30
            // percent and the sides by up to 10, fading within 4 to 6 texels.
            float light = 1.0f + 0.22f * Smooth(mortar + 5, mortar, top) -
                          0.3f * Smooth(mortar + 6, mortar, bottom) -
                          0.1f * Smooth(mortar + 4, mortar, std::min(left, right));
            c = Scale(stone[r][k], (0.8f + 0.35f * mottle + 0.12f * (grain - 0.5f)) * light);
          }
          img.At(x, y) = c;
        }
      if (st.fence == FenceArt::SnowStone) {
        for (int x = 0; x < w; ++x) {
          // The snow covers 12 to 18 percent of the height, 15 to 23 rows out of 128. Its depth
          // follows periodic noise, so the lower edge meets itself across the tile.
          float depth = H * (0.12f + 0.06f * n.Value((x + 0.5f) / W, 0.5f, 8));
          for (int y = 0; y < depth; ++y) img.At(x, y) = Mix(Rgb(0xF2F6FC), Rgb(0xC8D4E6), y / depth);
        }
      }
      break;
    }
    case FenceArt::Adobe:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
          Colour c = Scale(st.wall, 0.85f + 0.25f * n.Fbm(u, v, 4, 5));
          if (v < 0.12f) c = Scale(st.wallDark, 0.9f);
          img.At(x, y) = c;
        }
      // Dark slots 12 texels wide in the coping, one for each quarter of the width.
      for (int i = 0; i < 4; ++i)
        img.FillRect(i * W / 4 + 8, 2, i * W / 4 + 20, H * 0.12f, Scale(st.wall, 0.7f));
      break;
    case FenceArt::Picket: {
      // White pickets in front of a hedge.
      int pickets = 8;
      float pw = W / pickets;
      for (int i = 0; i < pickets; ++i) {
        // A picket fills the middle 60 percent of its slot, leaving gaps on both sides for the
        // hedge.
        float x0 = i * pw + pw * 0.2f, x1 = i * pw + pw * 0.8f;
        img.FillPolygon({{x0, H * 0.18f}, {(x0 + x1) / 2, H * 0.05f}, {x1, H * 0.18f}, {x1, H}, {x0, H}},
                        Rgb(0xF6F6F2));
        img.Line(x1, H * 0.18f, x1, H, 2, Rgb(0xB8B8B0));
      }
      // The rails come after the pickets and therefore lie in front of them.
      img.FillRect(0, H * 0.3f, W, H * 0.38f, Rgb(0xE8E8E0), true);
      img.FillRect(0, H * 0.72f, W, H * 0.8f, Rgb(0xE8E8E0), true);
      break;
    }
    case FenceArt::Planks: {
      int planks = 10;
      float pw = W / planks;
      for (int i = 0; i < planks; ++i) {
        Colour c = Scale(Rgb(0x7A5634), static_cast<float>(rng.Range(0.75, 1.1)));
        float top = static_cast<float>(rng.Range(0.0, 0.08)) * H;
        // Both limits are truncated the same way, so planks meet without gap or overlap: with a
        // width of 25.6 the first covers 0 to 24 and the second starts at 25. Rows above `top`
        // keep the background, which makes the upper edge uneven.
        for (int y = static_cast<int>(top); y < h; ++y)
          for (int x = static_cast<int>(i * pw); x < static_cast<int>((i + 1) * pw); ++x)
            img.At(x, y) = Scale(c, 0.85f + 0.3f * n.Fbm((x + 0.5f) / W * 0.2f, (y + 0.5f) / H, 16, 3));
        img.Line(i * pw, top, i * pw, H, 1.5f, Rgb(0x2A1C10));
      }
      img.FillRect(0, H * 0.25f, W, H * 0.33f, Rgb(0x5A3E24), true);
      img.FillRect(0, H * 0.7f, W, H * 0.78f, Rgb(0x5A3E24), true);
      break;
    }
  }
  return img;
}

Image MakeRoof(const Style& st, int size) {
  Image img(size, size);
  TileNoise n(HashString(st.name + "roof"));
  Rng rng(HashString(st.name + "roof-tiles"));
  float s = static_cast<float>(size);
  // An even number of rows, so the half-tile shift of the odd ones carries on into the next
  // repeat.
  int rows = 8, cols = 8;
  float rh = s / rows, cw = s / cols;
  for (int r = 0; r < rows; ++r) {
    float off = (r % 2) * cw / 2;
    for (int c = 0; c < cols; ++c) {
      Colour col = Mix(st.roof1, st.roof2, static_cast<float>(rng.Uniform()) * 0.6f);
      float x0 = off + c * cw, y0 = r * rh;
      for (int y = 0; y < static_cast<int>(rh); ++y)
        for (int x = 0; x < static_cast<int>(cw); ++x) {
          // The lower end of a tile is the brighter one, so each row seems to overlap the row
          // beneath it.
          float t = y / rh;
          float edge = std::min(x, static_cast<int>(cw) - 1 - x) < 2 ? 0.6f : 1.0f;
          float k = (0.7f + 0.45f * t) * edge * (0.9f + 0.2f * n.Value((x0 + x) / s, (y0 + y) / s, 64));
          // In shifted rows the last tile runs past the right side: at 256 it starts at 240 and
          // its second half continues at column 0.
          img.Wrap(static_cast<int>(x0) + x, static_cast<int>(y0) + y) = Scale(col, k);
        }
    }
  }
  if (st.ground == Ground::Snow) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float snow = Smooth(0.4f, 0.55f, n.Fbm((x + 0.5f) / s, (y + 0.5f) / s, 4, 4));
        img.At(x, y) = Mix(img.At(x, y), Rgb(0xF0F4FA), snow);
      }
  }
  return img;
}

// ----- Trees -----

struct TreeCanvas {
  Image img;
  float s;
  // Starts fully transparent, so whatever is not painted remains clear. Trees are drawn in unit
  // coordinates with v = 1 at the ground.
  explicit TreeCanvas(int size) : img(size, size, Colour{0, 0, 0, 0}), s(static_cast<float>(size)) {}
  float X(float u) const { return u * s; }
  float Y(float v) const { return v * s; }
};

// A tapered trunk around the centre line; its top is 60 percent as wide as its foot.
void Trunk(TreeCanvas& c, float top, float bottom, float halfWidth, Colour col) {
  c.img.FillPolygon({{c.X(0.5f - halfWidth * 0.6f), c.Y(top)}, {c.X(0.5f + halfWidth * 0.6f), c.Y(top)},
                     {c.X(0.5f + halfWidth), c.Y(bottom)}, {c.X(0.5f - halfWidth), c.Y(bottom)}},
                    col);
}

// Leafy blob: many small discs, darker at the bottom and away from the light.
void Foliage(TreeCanvas& c, Rng& rng, float cx, float cy, float rx, float ry, Colour light, Colour dark,
             int n) {
  for (int i = 0; i < n; ++i) {
    // The square root spreads the discs evenly over the ellipse. Without it they would crowd in
    // the middle, as a small ring has less area than a wide one.
    float a = static_cast<float>(rng.Range(0, 2 * kPi)), r = std::sqrt(static_cast<float>(rng.Uniform()));
    float x = cx + std::cos(a) * r * rx, y = cy + std::sin(a) * r * ry;
    // Height contributes up to 0.7 of the darkening and chance up to 0.3, so discs side by side
    // still differ.
    float t = Clamp01((y - (cy - ry)) / (2 * ry)) * 0.7f + static_cast<float>(rng.Range(0, 0.3));
    c.img.FillCircle(c.X(x), c.Y(y), c.s * static_cast<float>(rng.Range(0.02, 0.045)), Mix(light, dark, t));
  }
}

// Draws the chosen tree, then treats all kinds alike: the alpha is sharpened first, and after that
// clear and partly clear texels are recoloured. That order matters, because the recolouring
// weights by the final alpha. The size must be a power of two for the halving steps to cover the
// whole picture.
Image MakeTree(const std::string& set, TreeArt art, int size) {
  TreeCanvas c(size);
  // The art's number separates the two trees of a set, and the set's name separates the pines of
  // two sets.
  Rng rng(HashString(set + "tree") + static_cast<uint64_t>(art));
  switch (art) {
    case TreeArt::Pine:
    case TreeArt::SnowPine: {
      Trunk(c, 0.75f, 1.0f, 0.05f, Rgb(0x4A3020));
      int tiers = 6;
      // Tiers go from the top down, each 0.26 high but only 0.13 below the last, so a lower one
      // covers half of the one above. The widest ends at 0.5 ± 0.445 and stays inside the picture.
      for (int i = 0; i < tiers; ++i) {
        float top = 0.02f + i * 0.13f, bottom = top + 0.26f;
        float half = 0.12f + i * 0.065f;
        Colour g = Scale(Rgb(0x1F4A2A), 0.8f + 0.08f * i);
        std::vector<std::pair<float, float>> tier = {{c.X(0.5f), c.Y(top)}};
        int teeth = 7;
        // The outline returns from right to left along the lower edge; raising the odd points by
        // 0.04 gives the toothed fringe.
        for (int k = 0; k <= teeth; ++k) {
          float x = 0.5f + half - 2 * half * k / teeth;
          float y = bottom - (k % 2 ? 0.04f : 0.0f) - static_cast<float>(rng.Range(0, 0.02));
          tier.push_back({c.X(x), c.Y(y)});
        }
        c.img.FillPolygon(tier, g);
        for (int k = 0; k < 30; ++k) {
          float x = 0.5f + static_cast<float>(rng.Range(-half * 0.8, half * 0.8));
          float y = static_cast<float>(rng.Range(top + 0.08, bottom - 0.03));
          // The tier widens linearly from its tip, so twigs beyond its half-width at this height
          // are dropped; they would hang in the clear area.
          if (std::fabs(x - 0.5f) > half * (y - top) / (bottom - top)) continue;
          c.img.Line(c.X(x), c.Y(y), c.X(x + (x < 0.5f ? -0.03f : 0.03f)), c.Y(y + 0.02f), 1.5f,
                     Scale(g, 1.25f));
          if (art == TreeArt::SnowPine && rng.Uniform() < 0.5)
            c.img.FillCircle(c.X(x), c.Y(y - 0.01f), c.s * 0.014f, Rgb(0xF4F8FF));
        }
        if (art == TreeArt::SnowPine)
          c.img.FillPolygon({{c.X(0.5f), c.Y(top)}, {c.X(0.5f + half * 0.4f), c.Y(top + 0.1f)},
                             {c.X(0.5f - half * 0.4f), c.Y(top + 0.1f)}},
                            Rgb(0xEEF4FF));
      }
      break;
    }
    case TreeArt::Larch:
    case TreeArt::Poplar: {
      bool poplar = art == TreeArt::Poplar;
      Trunk(c, 0.6f, 1.0f, 0.04f, Rgb(0x5A4030));
      Foliage(c, rng, 0.5f, poplar ? 0.38f : 0.42f, poplar ? 0.16f : 0.24f, poplar ? 0.36f : 0.36f,
              poplar ? Rgb(0x6AA040) : Rgb(0x8AA850), poplar ? Rgb(0x224A1A) : Rgb(0x3A5A22), 700);
      break;
    }
    case TreeArt::Oak:
    case TreeArt::Maple: {
      Trunk(c, 0.55f, 1.0f, 0.06f, Rgb(0x5A4030));
      // The two boughs are drawn before the foliage, so leaves cover their upper ends.
      c.img.Line(c.X(0.5f), c.Y(0.7f), c.X(0.33f), c.Y(0.5f), c.s * 0.03f, Rgb(0x5A4030));
      c.img.Line(c.X(0.5f), c.Y(0.68f), c.X(0.68f), c.Y(0.48f), c.s * 0.03f, Rgb(0x5A4030));
      Colour light = art == TreeArt::Oak ? Rgb(0x7CB848) : Rgb(0xF0A030);
      Colour dark = art == TreeArt::Oak ? Rgb(0x1E4A18) : Rgb(0x8A2A10);
      Foliage(c, rng, 0.5f, 0.36f, 0.42f, 0.3f, light, dark, 900);
      break;
    }
    case TreeArt::Palm: {
      // Curved trunk with rings, fronds from the crown.
      float px = 0.5f, py = 1.0f;
      // The trunk is built from 24 short pieces in two alternating browns. After the loop px and
      // py hold the crown, about (0.565, 0.38), from which the fronds grow.
      for (int i = 0; i < 24; ++i) {
        float t = (i + 1) / 24.0f;
        float nx = 0.5f + 0.08f * std::sin(t * 2.2f), ny = 1.0f - t * 0.62f;
        c.img.Line(c.X(px), c.Y(py), c.X(nx), c.Y(ny), c.s * (0.05f - 0.02f * t),
                   i % 2 ? Rgb(0x8A6A44) : Rgb(0x6E5234));
        px = nx;
        py = ny;
      }
      for (int f = 0; f < 9; ++f) {
        // Nine fronds fan out around straight up, 0.42 radians apart, so the outermost lie a
        // little below level.
        float a = -kPi / 2 + (f - 4) * 0.42f + static_cast<float>(rng.Range(-0.1, 0.1));
        float len = static_cast<float>(rng.Range(0.3, 0.42));
        float qx = px, qy = py;
        for (int k = 0; k < 14; ++k) {
          float t = (k + 1) / 14.0f;
          // The term in t squared bends a frond down more and more towards its tip.
          float x = px + std::cos(a) * len * t, y = py + std::sin(a) * len * t + 0.25f * t * t * len;
          c.img.Line(c.X(qx), c.Y(qy), c.X(x), c.Y(y), c.s * 0.012f, Rgb(0x3A7A2A));
          float leaf = 0.06f * (1 - t * 0.6f);
          c.img.Line(c.X(x), c.Y(y), c.X(x - std::sin(a) * leaf), c.Y(y + std::cos(a) * leaf + leaf * 0.6f),
                     2.0f, Rgb(0x4E9A34));
          c.img.Line(c.X(x), c.Y(y), c.X(x + std::sin(a) * leaf), c.Y(y - std::cos(a) * leaf + leaf * 0.6f),
                     2.0f, Rgb(0x2E6A22));
          qx = x;
          qy = y;
        }
      }
      break;
    }
    case TreeArt::Cactus: {
      Colour g = Rgb(0x4A8A3A), d = Rgb(0x2A5A24);
      // One limb: a thick line, a disc that rounds its end and a thin dark line on the left. A
      // side arm takes two calls, one outwards and one up from where that ended.
      auto arm = [&](float x0, float y0, float x1, float y1, float w) {
        c.img.Line(c.X(x0), c.Y(y0), c.X(x1), c.Y(y1), c.s * w, g);
        c.img.FillCircle(c.X(x1), c.Y(y1), c.s * w / 2, g);
        c.img.Line(c.X(x0 - w * 0.25f), c.Y(y0), c.X(x1 - w * 0.25f), c.Y(y1), 1.5f, d);
      };
      arm(0.5f, 1.0f, 0.5f, 0.12f, 0.14f);
      arm(0.5f, 0.6f, 0.3f, 0.6f, 0.08f);
      arm(0.3f, 0.6f, 0.3f, 0.35f, 0.08f);
      arm(0.5f, 0.5f, 0.7f, 0.5f, 0.08f);
      arm(0.7f, 0.5f, 0.7f, 0.28f, 0.08f);
      for (int i = 0; i < 60; ++i)
        c.img.FillCircle(c.X(static_cast<float>(rng.Range(0.46, 0.54))),
                         c.Y(static_cast<float>(rng.Range(0.15, 0.95))), 1.0f, Rgb(0xE8E0B0));
      break;
    }
    case TreeArt::Reeds: {
      // A clump of reed stems fanning out from the water, a few with brown
      // seed heads; no trunk.
      for (int i = 0; i < 70; ++i) {
        float x0 = 0.5f + static_cast<float>(rng.Range(-0.12, 0.12));
        // The lean grows with the root's distance from the middle, so the clump spreads like a fan
        // instead of crossing at random.
        float lean = static_cast<float>(rng.Range(-0.25, 0.25)) + (x0 - 0.5f) * 1.5f;
        float top = static_cast<float>(rng.Range(0.08, 0.45));
        float x1 = x0 + lean * (1 - top);
        Colour stem = Mix(Rgb(0x5E8A2E), Rgb(0x9AA84A), static_cast<float>(rng.Uniform()));
        c.img.Line(c.X(x0), c.Y(1.0f), c.X(x1), c.Y(top), static_cast<float>(rng.Range(1.5, 3.0)),
                   Scale(stem, static_cast<float>(rng.Range(0.7, 1.1))));
        if (rng.Uniform() < 0.2) {
          // The seed head takes the last 15 percent of the stem, along the stem's own direction.
          float hx = x0 + (x1 - x0) * 0.85f, hy = 1.0f + (top - 1.0f) * 0.85f;
          c.img.Line(c.X(hx), c.Y(hy), c.X(x1), c.Y(top), c.s * 0.022f, Rgb(0x5A3A1E));
        }
      }
      // Where the stems crowd together at the water they read as one solid tuft.
      c.img.FillPolygon({{c.X(0.36f), c.Y(1.0f)}, {c.X(0.42f), c.Y(0.8f)}, {c.X(0.5f), c.Y(0.74f)},
                         {c.X(0.58f), c.Y(0.8f)}, {c.X(0.64f), c.Y(1.0f)}},
                        Rgb(0x4A6E26));
      // Stems crossing inside the clump leave texels only partly covered;
      // anything with no clear texel near it is inside the clump and solid.
      {
        const Image before = c.img;
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            if (before.At(x, y).a <= 0.01f) continue;
            bool nearClear = false;
            // Looks at the 5 x 5 texels around the point. Positions outside the picture count as
            // clear, so stems at its border keep their soft alpha.
            for (int dy = -2; dy <= 2 && !nearClear; ++dy)
              for (int dx = -2; dx <= 2 && !nearClear; ++dx) {
                const int nx = x + dx, ny = y + dy;
                nearClear = nx < 0 || ny < 0 || nx >= size || ny >= size || before.At(nx, ny).a <= 0.01f;
              }
            if (!nearClear) c.img.At(x, y).a = 1.0f;
          }
      }
      break;
    }
    case TreeArt::Birch: {
      // The trunk tapers into the crown and ends among its branches, so no
      // bare stick stands above them.
      Trunk(c, 0.3f, 1.0f, 0.035f, Rgb(0xEAEAE4));
      for (int i = 0; i < 16; ++i) {
        float y = static_cast<float>(rng.Range(0.34, 0.95));
        c.img.Line(c.X(0.48f), c.Y(y), c.X(0.52f), c.Y(y), 2.0f, Rgb(0x2A2A2A));
      }
      // Bare branches with a dusting of snow, forking from the upper trunk.
      for (int b = 0; b < 16; ++b) {
        float y0 = static_cast<float>(rng.Range(0.3, 0.62));
        float dir = b % 2 ? 1.0f : -1.0f;
        float x1 = 0.5f + dir * static_cast<float>(rng.Range(0.1, 0.3)),
              y1 = y0 - static_cast<float>(rng.Range(0.1, 0.22));
        c.img.Line(c.X(0.5f), c.Y(y0), c.X(x1), c.Y(y1), 3.0f, Rgb(0x4A3E36));
        c.img.Line(c.X(x1), c.Y(y1), c.X(x1 + dir * 0.06f), c.Y(y1 - 0.08f), 2.0f, Rgb(0x4A3E36));
        // The thin white line lies slightly above the branch and is drawn after it, so snow
        // appears on the upper side alone.
        c.img.Line(c.X(0.5f), c.Y(y0 - 0.006f), c.X(x1), c.Y(y1 - 0.006f), 1.5f, Rgb(0xF4F8FF));
      }
      break;
    }
  }
  // Soft outline: the shapes' coverage, narrowed to a ramp of about one
  // texel, so the alpha test (at one half) cuts a smooth line at any scale.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.img.At(x, y).a = Smooth(0.2f, 0.8f, c.img.At(x, y).a);
  // Every clear texel carries the alpha-weighted colour of the tree around
  // it, taken from the smallest block (2, 4, 8 ... texels wide) that holds
  // some of the tree. The race's mipmaps average colours without weighting
  // them by alpha; with these colours their averages come out as if they
  // had, so the tree keeps its colour wherever it is seen small or edge-on
  // instead of darkening towards the clear texels' colour.
  struct Sum {
    double r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<std::vector<Sum>> levels;
  std::vector<Sum> level(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Colour& p = c.img.At(x, y);
      // Colour is stored multiplied by alpha, so clear texels add nothing to the sums whatever
      // colour they hold.
      level[static_cast<size_t>(y) * size + x] = {p.r * p.a, p.g * p.a, p.b * p.a, p.a};
    }
  // Each level adds up 2 x 2 entries of the one before. These are sums, not averages, which the
  // threshold further down relies on. A picture of 256 gives nine levels, the last with a single
  // entry.
  for (int n = size; n > 1; n /= 2) {
    std::vector<Sum> next(static_cast<size_t>(n / 2) * (n / 2));
    for (int y = 0; y < n / 2; ++y)
      for (int x = 0; x < n / 2; ++x) {
        Sum& d = next[static_cast<size_t>(y) * (n / 2) + x];
        for (int k = 0; k < 4; ++k) {
          // k runs over the four children: k / 2 selects the row and k % 2 the column.
          const Sum& q = level[static_cast<size_t>(2 * y + k / 2) * n + 2 * x + k % 2];
          d.r += q.r;
          d.g += q.g;
          d.b += q.b;
          d.a += q.a;
        }
      }
    levels.push_back(std::move(level));
    level = std::move(next);
  }
  levels.push_back(std::move(level));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Edge texels (partly clear) lean the same way by how clear they are.
      Colour& p = c.img.At(x, y);
      if (p.a >= 0.99f) continue;
      for (size_t k = 1; k < levels.size(); ++k) {
        const int n = size >> k;
        const Sum& q = levels[k][static_cast<size_t>(y >> k) * n + (x >> k)];
        // A block is used once its summed alpha exceeds 1 percent of its texel count. For k = 3
        // that is 64 texels, so 0.64; with less, the next larger block is tried. This also
        // excludes dividing by a sum of zero.
        if (q.a > 0.01 * (1 << (2 * k))) {
          const Colour around{static_cast<float>(q.r / q.a), static_cast<float>(q.g / q.a),
                              static_cast<float>(q.b / q.a), p.a};
          // A clear texel takes the surrounding colour entirely, while one at alpha 0.5 keeps half
          // of its own. The alpha is then put back, since only the colour may change here.
          p = Mix(around, p, p.a);
          p.a = around.a;
          break;
        }
      }
    }
  return c.img;
}

// Geometry that goes with a tree picture. A plane costs two triangles and the shape file holds
// eight, so no tree can have more than four planes.
struct TreeShape {
  int planes;
  float halfWidth, height;
};

TreeShape ShapeOf(TreeArt art) {
  switch (art) {
    case TreeArt::Pine: return {3, 0.9f, 3.2f};
    case TreeArt::SnowPine: return {3, 0.9f, 3.0f};
    case TreeArt::Larch: return {3, 0.8f, 2.8f};
    case TreeArt::Poplar: return {3, 0.7f, 3.4f};
    case TreeArt::Oak: return {4, 1.2f, 2.6f};
    case TreeArt::Maple: return {4, 1.1f, 2.6f};
    case TreeArt::Palm: return {3, 1.2f, 3.0f};
    case TreeArt::Cactus: return {2, 0.6f, 1.6f};
    case TreeArt::Birch: return {3, 0.8f, 2.8f};
    case TreeArt::Reeds: return {3, 0.8f, 1.3f};
  }
  return {3, 1, 3};
}

}  // namespace

// Builds upright rectangles through one axis, two triangles each. Their feet stand at y = -1, so a
// height of 3.2 puts the top at 2.2.
std::vector<TreeTriangle> CrossedQuads(int planes, float halfWidth, float height, float turn) {
  std::vector<TreeTriangle> parts;
  for (int p = 0; p < planes; ++p) {
    // The planes share half a turn, as a plane turned by 180 degrees coincides with itself. Three
    // of them stand 60 degrees apart.
    float a = turn + p * kPi / planes;
    float dx = std::cos(a) * halfWidth, dz = std::sin(a) * halfWidth;
    float top = -1 + height;
    // Corners: left-bottom, right-bottom, right-top, left-top.
    float X[4] = {-dx, dx, dx, -dx}, Y[4] = {-1, -1, top, top}, Z[4] = {-dz, dz, dz, -dz};
    // V is 1 at the foot because row 0 is the top of the picture.
    float U[4] = {0, 1, 1, 0}, V[4] = {1, 1, 0, 0};
    const int tri[2][3] = {{0, 3, 2}, {0, 2, 1}};
    for (auto& t : tri) {
      TreeTriangle tt{};
      for (int k = 0; k < 3; ++k) {
        tt.x[k] = X[t[k]];
        tt.y[k] = Y[t[k]];
        tt.z[k] = Z[t[k]];
        tt.u[k] = U[t[k]];
        tt.v[k] = V[t[k]];
      }
      parts.push_back(tt);
    }
  }
  return parts;
}

Bytes TreeShapeFile(const std::vector<TreeTriangle>& parts) {
  // Checked before anything is written: the format has exactly eight slots, and further triangles
  // would be lost.
  if (parts.size() > 8) throw std::runtime_error("a tree has at most 8 parts");
  ByteWriter w;
  for (size_t i = 0; i < 8; ++i) {
    if (i < parts.size()) {
      const TreeTriangle& t = parts[i];
      // Marks the slot as used. With 15 floats and the closing integer a record takes 2 + 60 + 4 =
      // 66 bytes.
      w.I16(1);
      for (float v : t.x) w.F32(v);
      for (float v : t.y) w.F32(v);
      for (float v : t.z) w.F32(v);
      for (float v : t.u) w.F32(v);
      for (float v : t.v) w.F32(v);
      w.I32(0);
    } else {
      // An empty slot has the same 66 bytes, all zero, so the file is 528 bytes long whatever the
      // number of triangles.
      for (int k = 0; k < 66; ++k) w.U8(0);
    }
  }
  return std::move(w.bytes());
}

// Derived from the style table on the first call and kept afterwards, so a set added there appears
// here too, in the same order.
const std::vector<TextureSetInfo>& TextureSets() {
  static const std::vector<TextureSetInfo> sets = [] {
    std::vector<TextureSetInfo> v;
    for (const Style& s : Styles()) {
      // Fog: the haze colour just above the horizon.
      Colour f = Mix(s.horizon, s.zenith, 0.12f);
      auto b = [](float x) { return static_cast<uint32_t>(std::lround(Clamp01(x) * 255)); };
      // Packs the fog colour with red in the high byte: (1, 0.5, 0) becomes 255, 128, 0 and so
      // 0xFF8000.
      v.push_back({s.name, (b(f.r) << 16) | (b(f.g) << 8) | b(f.b), Mix(s.ground1, s.ground2, 0.5f)});
    }
    return v;
  }();
  return sets;
}

Image MakeBlick(const std::string& set, int size) {
  // The body gets this picture added to its paint (reflection-mapped and
  // scrolled both ways), so it is a soft shine: a pale sky band brightest
  // just above a soft horizon, a dimmer ground glow below it and faint
  // clouds. Every texel adds some light; nothing is dark enough to read as a
  // smear, and no edge is sharp enough to read as a band. Tiles both ways.
  const Style& st = StyleOf(set);
  Image img(size, size);
  TileNoise n(HashString(set + "blick"));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Distance to the horizon at v = 0.5, wavering gently with u.
      float d = v - 0.5f + 0.03f * (n.Fbm(u, 0.2f, 2, 2) - 0.5f);
      // At a distance of 0.1 the band still has 61 percent of its strength above the horizon, but
      // only 19 percent below it.
      float sky = std::exp(-d * d / (d < 0 ? 0.02f : 0.006f));  // wide above, tight below
      float ground = 0.5f + 0.5f * std::cos(2 * kPi * v);       // 1 at the tile edges
      float clouds = n.Fbm(u, v, 4, 3);
      // Even with the darkest clouds and no sky or ground glow, k stays at 0.065 or more, so no
      // texel is left without light.
      float k = 0.09f + 0.2f * sky + 0.03f * ground + 0.05f * (clouds - 0.5f) * (d < 0 ? 1.0f : 0.3f);
      img.At(x, y) = Mix(Scale(st.blickTint, k), Scale(Rgb(0xFFFFFF), k), 0.35f);
    }
  return img;
}

void WriteTextureSet(OutputDir& out, const std::string& name) {
  // An unknown name throws here, before any file of the set has been written.
  const Style& st = StyleOf(name);
  const std::string dir = "Texture/" + name + "/";
  // A power of two, as MakeTree requires. The sky gets a larger picture because it covers the
  // whole dome.
  const int S = 256;
  out.Write(dir + "sky.jpg", MakeSky(st, 1024).Jpg(88));
  out.Write(dir + "grnd.jpg", MakeGround(st, S).Jpg());
  out.Write(dir + "tarm.jpg", MakeTarmac(st, S).Jpg());
  out.Write(dir + "check.jpg", MakeCheck(st, S).Jpg());
  out.Write(dir + "up.jpg", MakeArrow(st, S, false).Jpg());
  out.Write(dir + "left.jpg", MakeArrow(st, S, true).Jpg());
  out.Write(dir + "wind.jpg", MakeWindowWall(st, S, false).Jpg());
  out.Write(dir + "door.jpg", MakeWindowWall(st, S, true).Jpg());
  out.Write(dir + "wall.jpg", MakeFence(st, S, S / 2).Jpg());
  out.Write(dir + "roof.jpg", MakeRoof(st, S).Jpg());
  // The trees are PNG because they need their alpha channel, which JPEG cannot store.
  out.Write(dir + "Tree1.png", MakeTree(name, st.tree1, S).Png());
  out.Write(dir + "Tree2.png", MakeTree(name, st.tree2, S).Png());
  TreeShape s1 = ShapeOf(st.tree1), s2 = ShapeOf(st.tree2);
  // Picture and shape come from the same tree kind. The different turns, 0.3 and 0.7, keep the
  // planes of the two trees from standing parallel.
  out.Write(dir + "Tree1.ini", TreeShapeFile(CrossedQuads(s1.planes, s1.halfWidth, s1.height, 0.3f)));
  out.Write(dir + "Tree2.ini", TreeShapeFile(CrossedQuads(s2.planes, s2.halfWidth, s2.height, 0.7f)));
  out.Write(dir + "blick.jpg", MakeBlick(name, S).Jpg());
}

// One line per set: the name, a comma and the fog colour as a decimal number, so 0xFF8000 would
// read 16744448. Lines end in CR LF.
void WriteTextureIni(OutputDir& out) {
  std::string text;
  for (const TextureSetInfo& s : TextureSets()) text += s.name + "," + std::to_string(s.fogColour) + "\r\n";
  out.Write("Texture/texture.ini", Bytes(text.begin(), text.end()));
}

}  // namespace dravo::datagen
