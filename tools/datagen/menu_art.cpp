/*
 * Draws the menu's pictures in code and writes them as PNG files. Letters and shapes first become
 * Coverage masks, which Dilate, Blur and Shifted reshape and Apply then blends into an Image
 * through a flat colour or a Paint function. The metal parts write their pixels straight into the
 * image, so each picture is built from the bottom layer up and the order of the calls matters. The
 * layout constants are shared by the background, the tile overlays and the rectangle functions at
 * the end, which keeps a highlight on top of the part it lights. Grain and scatter come from fixed
 * seeds, so the pictures do not change from run to run.
 */
#include "menu_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "font.h"

namespace dravo::datagen {
namespace {

// ---------------------------------------------------------------------------
// The main menu's layout (pixels of the 800 x 600 background). The launcher
// places its controls at these points; the background frames them.

constexpr int kW = 800, kH = 600;
// Rectangles are x, y, width, height. The two pictures mirror each other: the left one starts 40
// pixels from the left edge and the right one ends at 504 + 256 = 760, 40 pixels from the right
// edge.
constexpr PixelRect kTrackPicture{40, 56, 256, 192};
constexpr PixelRect kCarPreview{504, 56, 256, 192};
// The background takes just the y of the two name rectangles; the sides of the wells behind the
// names follow from the arrow columns.
constexpr PixelRect kTrackName{80, 256, 189, 23};
constexpr PixelRect kCarName{544, 256, 189, 31};
constexpr PixelRect kHintLines{24, 436, 529, 57};  // both hint lines
constexpr PixelRect kRecord{304, 132, 190, 58};    // record time and holder
// The order is the tile order 0 to 4. Each label is also hashed as the seed of its plate's grain,
// so a new wording changes the metal as well.
constexpr std::array<const char*, 5> kMenuLabels = {"FREE RACE", "TASK RACE", "OPTIONS", "ABOUT", "QUIT"};
// Plate tops lie at 427, 456, 485, 514 and 543. The step is 2 pixels more than the plate height,
// which leaves a dark gap between plates.
constexpr int kMenuX = 614, kMenuTop = 427, kMenuStep = 29, kPlateW = 128, kPlateH = 27;
// Two pairs, left arrow then right arrow: first for the track, then for the car. The direction is
// worked out from whether the index is even or odd, so the order must stay.
constexpr std::array<int, 4> kArrowX = {36, 261, 500, 728};
constexpr int kArrowY = 250, kArrowSize = 36;

// ---------------------------------------------------------------------------
// Palette: dark steel blue, gunmetal frames, orange and amber racing stripes.

const Colour kInk = Rgb(0x05070B);
const Colour kOrange = Rgb(0xFF6A14);
const Colour kAmber = Rgb(0xFFC12E);
const Colour kLabel = Rgb(0xD6DCE6);
const Colour kWell = Rgb(0x0A111D);

// Seeds a fresh generator from both keys on each call, so the value depends on (a, b) alone and
// not on the order in which pixels are drawn.
float Hash01(uint64_t a, uint64_t b) {
  Rng r(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull));
  return static_cast<float>(r.Uniform());
}

// Brushed metal: streaks along x, a new grain on every row.
float Brushed(int x, int y, uint64_t seed) {
  // Grain points lie 29 pixels apart. The hash of the row slides each row by up to 50 points, so
  // the streaks of neighbouring rows do not line up.
  float t = x / 29.0f + Hash01(seed, static_cast<uint64_t>(y) * 7 + 1) * 50.0f;
  int i = static_cast<int>(std::floor(t));
  float f = t - static_cast<float>(i);
  // Eases the blend so that its slope is zero at both grain points and the streaks join without a
  // crease; f = 0.25 becomes 0.156.
  f = f * f * (3 - 2 * f);
  float a = Hash01(seed ^ static_cast<uint64_t>(y), static_cast<uint64_t>(i));
  float b = Hash01(seed ^ static_cast<uint64_t>(y), static_cast<uint64_t>(i + 1));
  // Mixes 70 % streak with 30 % of one shade for the whole row. The weights add up to 1, so the
  // result stays in the range of Hash01.
  return 0.7f * (a + (b - a) * f) + 0.3f * Hash01(seed + 17, static_cast<uint64_t>(y));
}

// ---------------------------------------------------------------------------
// Coverage masks and their effects.

using Paint = std::function<Colour(int x, int y)>;

// The smallest rectangle holding every covered pixel, grown by `margin` and
// kept inside the mask: x0, y0 inclusive, x1, y1 exclusive.
struct Box {
  int x0, y0, x1, y1;
};
Box Bounds(const Coverage& m, int margin = 0) {
  // Starts inside out, so the first covered pixel sets all four sides. A lone pixel at (5, 3)
  // gives 5, 3, 6, 4, and with a margin of 2 it becomes 3, 1, 8, 6.
  Box b{m.w, m.h, 0, 0};
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.v[static_cast<size_t>(y) * m.w + x] > 0) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  // An empty mask leaves x1 at 0. The empty box makes the callers' loops run zero times, and the
  // margin is not added to it.
  if (b.x1 <= b.x0) return {0, 0, 0, 0};
  return {std::max(0, b.x0 - margin), std::max(0, b.y0 - margin), std::min(m.w, b.x1 + margin),
          std::min(m.h, b.y1 + margin)};
}

// Visits just the covered box, cut to the image, so a small label on a full-size mask skips the
// blending work elsewhere. Mask and image share their origin, and the paint function receives
// image coordinates.
void Apply(Image& img, const Coverage& m, const Paint& paint, float opacity = 1) {
  const Box b = Bounds(m);
  for (int y = b.y0; y < std::min(b.y1, img.h()); ++y)
    for (int x = b.x0; x < std::min(b.x1, img.w()); ++x) {
      float k = m.Get(x, y) * opacity;
      // Coverage of 0.002 is about half a step of an 8-bit channel, so weaker pixels would hardly
      // show and are skipped before the paint function is called.
      if (k > 0.002f) img.Blend(x, y, paint(x, y), k);
    }
}

// Flat colour form: wraps the colour in a Paint that ignores the position and hands it to the
// general form.
void Apply(Image& img, const Coverage& m, Colour c, float opacity = 1) {
  Apply(img, m, [c](int, int) { return c; }, opacity);
}

// Largest coverage within `r` pixels.
Coverage Dilate(const Coverage& m, float r) {
  Coverage out(m.w, m.h);
  // The search window reaches the radius rounded up, and the box grows by one pixel more, so the
  // soft edge of the grown shape is not cut off. The work per pixel rises with the square of r.
  const int ri = static_cast<int>(std::ceil(r));
  const Box b = Bounds(m, ri + 1);
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      float best = 0;
      for (int dy = -ri; dy <= ri; ++dy)
        for (int dx = -ri; dx <= ri; ++dx) {
          float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
          if (d > r + 0.5f) continue;
          // The weight falls from 1 to 0 across the last pixel of the radius, which keeps the
          // outline smooth. For r = 2 a neighbour at distance 1 counts fully, one at distance 2
          // counts half and one at (1, 2), distance 2.24, counts 0.26.
          float v = m.Get(x + dx, y + dy) * Clamp01(r + 0.5f - d);
          best = std::max(best, v);
        }
      out.At(x, y) = best;
    }
  return out;
}

// Three box passes each way: close to a Gaussian of radius about r.
Coverage Blur(const Coverage& m, int r) {
  // Works on a copy, so the caller's mask stays as it is; b holds the half-finished result of each
  // pass.
  Coverage a = m, b(m.w, m.h);
  const float n = 2.0f * r + 1;
  // Each of the three passes can spread coverage by r pixels, hence 3 * r and one to spare: for r
  // = 2 the box grows by 7.
  const Box box = Bounds(m, 3 * r + 1);
  for (int pass = 0; pass < 3; ++pass) {
    // Averages along the rows into b, then down the columns back into a. Writing in place would
    // feed already averaged pixels into the next sums. Splitting the directions needs 2 * (2r + 1)
    // reads per pixel instead of (2r + 1) squared.
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        float s = 0;
        for (int k = -r; k <= r; ++k) s += a.Get(x + k, y);
        b.At(x, y) = s / n;
      }
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        float s = 0;
        for (int k = -r; k <= r; ++k) s += b.Get(x, y + k);
        a.At(x, y) = s / n;
      }
  }
  return a;
}

Coverage Shifted(const Coverage& m, int dx, int dy) {
  Coverage out(m.w, m.h);
  // Reads from the opposite side, so a positive dx moves the shape right and a positive dy moves
  // it down. What passes the mask's edge is lost.
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) out.At(x, y) = m.Get(x - dx, y - dy);
  return out;
}

// A rounded rectangle, edges anti-aliased.
Coverage RoundRect(int w, int h, float x0, float y0, float x1, float y1, float radius) {
  Coverage m(w, h);
  for (int y = std::max(0, static_cast<int>(y0) - 1); y < std::min(h, static_cast<int>(y1) + 2); ++y)
    for (int x = std::max(0, static_cast<int>(x0) - 1); x < std::min(w, static_cast<int>(x1) + 2); ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // qx and qy tell how far the pixel centre lies beyond the inner rectangle that is `radius`
      // smaller on each side; they are zero alongside or within it.
      float qx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
      float qy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
      float d = std::hypot(qx, qy) - radius;                                     // outside corner arcs
      float e = std::max({x0 - px, px - x1, y0 - py, py - y1});                  // outside the straight edges
      // Both are positive only in the four corner squares, where the distance to the arc counts.
      // Elsewhere the largest overshoot of a straight edge decides, negative inside.
      float dist = (qx > 0 && qy > 0) ? d : e;
      // Coverage passes 0.5 exactly on the outline. With x0 = 0.5 the first column's centre is at
      // 0.5, so its distance is 0 and it is half covered.
      m.At(x, y) = Clamp01(0.5f - dist);
    }
  return m;
}

// Tells which point of the text the x passed to Text marks: its left end, its middle or its right
// end.
enum class Align { Left, Centre, Right };

// Text with its capital letters `cap` pixels tall, baseline at y.
Coverage Text(int w, int h, const Font& font, const std::string& text, float x, float baseline, float cap,
              Align align = Align::Centre, float tracking = 0) {
  Coverage m(w, h);
  // Width and AddCoverage must get the same scale and tracking, otherwise centred and
  // right-aligned text would miss its mark.
  const float scale = font.ScaleForCapHeight(cap);
  const float width = font.Width(text, scale, tracking);
  if (align == Align::Centre) x -= width / 2;
  if (align == Align::Right) x -= width;
  font.AddCoverage(m, text, x, baseline, scale, tracking);
  return m;
}

// Chrome: sky above the horizon, dark horizon line, warm ground below.
Paint Chrome(float top, float cap) {
  return [top, cap](int, int y) {
    // t is 0 at the top of the capitals and 1 at the baseline, taken at the pixel's centre. For
    // the menu title (top 8, cap 30) row 23 gives 0.52 and is still sky, rows 24 and 25 form the
    // dark horizon, and row 26 gives 0.62 and starts the ground.
    float t = (y + 0.5f - top) / cap;
    if (t < 0.52f) return Mix(Rgb(0xFFFFFF), Rgb(0x7FA6D6), Smooth(0.0f, 0.52f, t));
    if (t < 0.60f) return Mix(Rgb(0x1B2A44), Rgb(0x3A2A1A), Smooth(0.52f, 0.60f, t));
    return Mix(Rgb(0x8A5A2A), Rgb(0xFFE2A8), Smooth(0.60f, 1.05f, t));
  };
}

// Big lettering: soft shadow, dark rim, orange outline, chrome face.
void ChromeTitle(Image& img, const Font& font, const std::string& text, float cx, float baseline, float cap,
                 float tracking, float outline) {
  // The layers go from widest to narrowest: shadow, dark rim, orange outline, face. Each covers
  // the middle of the one before and leaves a ring of it showing, so a change of order would hide
  // the outlines.
  Coverage face = Text(img.w(), img.h(), font, text, cx, baseline, cap, Align::Centre, tracking);
  Coverage rim = Dilate(face, outline);
  Coverage dark = Dilate(face, outline + 1.5f);
  // The shadow's shift and blur grow with the outline. An outline of 2 gives a shift of 3 and a
  // blur radius of 3.
  const int off = static_cast<int>(std::lround(outline + 1));
  Apply(img, Blur(Shifted(dark, off, off), static_cast<int>(outline) + 1), Colour{0, 0, 0, 1}, 0.8f);
  Apply(img, dark, kInk);
  const float top = baseline - cap;
  // The clamp is needed because the outline reaches above the capitals and below the baseline,
  // where the ratio leaves 0 to 1.
  Apply(img, rim, [&](int, int y) { return Mix(kAmber, Rgb(0xE04A0A), Clamp01((y - top) / cap)); });
  Apply(img, face, Chrome(top, cap));
}

// Small lettering with a one-pixel shadow below right.
void Label(Image& img, const Font& font, const std::string& text, float x, float baseline, float cap,
           Colour colour, Align align = Align::Centre, float tracking = 0, float shadow = 0.85f) {
  Coverage m = Text(img.w(), img.h(), font, text, x, baseline, cap, align, tracking);
  // Drawn before the letters so that they cover it and it shows only at their lower right. A
  // shadow of 0 skips the step.
  if (shadow > 0) Apply(img, Shifted(m, 1, 1), kInk, shadow);
  Apply(img, m, colour);
}

// ---------------------------------------------------------------------------
// Metal parts.

Colour Gunmetal(int x, int y, float y0, float y1, uint64_t seed) {
  // y0 and y1 are the ends of the shading, not the limits of the drawing, so a caller can start a
  // plate part-way down the gradient. The lower bound of 1 avoids a division by zero when they are
  // equal.
  float t = Clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0));
  Colour base = Mix(Rgb(0x6C7686), Rgb(0x363D49), t);
  return Scale(base, 0.88f + 0.22f * Brushed(x, y, seed));
}

// A raised bevel: light on the top and left edges, dark on the bottom and right.
void Bevel(Image& img, int x0, int y0, int x1, int y1, int width, float strength, bool raised = true) {
  for (int i = 0; i < width; ++i) {
    // Draws nested rings from the outside in, each weaker than the last: a width of 2 gives full
    // strength and then half.
    float k = strength * (1 - static_cast<float>(i) / width);
    Colour light{1, 1, 1, 1}, dark{0, 0, 0, 1};
    // Swapping the two colours turns the raised edge into a sunken one, as the light seems to come
    // from the top left in both cases.
    if (!raised) std::swap(light, dark);
    for (int x = x0 + i; x < x1 - i; ++x) {
      img.Blend(x, y0 + i, light, k * 0.55f);
      img.Blend(x, y1 - 1 - i, dark, k * 0.7f);
    }
    // Starts one row in and ends one row early because the loop above has already blended the
    // corners; a second pass would make them stand out.
    for (int y = y0 + i + 1; y < y1 - i - 1; ++y) {
      img.Blend(x0 + i, y, light, k * 0.45f);
      img.Blend(x1 - 1 - i, y, dark, k * 0.6f);
    }
  }
}

void Screw(Image& img, float cx, float cy, float r) {
  img.FillCircle(cx + 0.6f, cy + 0.8f, r + 0.6f, Colour{0, 0, 0, 0.6f});
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::hypot(dx, dy);
      float k = Clamp01(r + 0.5f - d);
      if (k <= 0) continue;
      // dx + dy is most negative at the upper left, so that side comes out bright. At 0.7 r up and
      // left the value is 1.05, clamped to 1; at the opposite point it is 0.05.
      float light = Clamp01(0.55f - (dx + dy) / (2.8f * r));
      img.Blend(x, y, Mix(Rgb(0x2C323C), Rgb(0xC8D0DC), light), k);
    }
  img.Line(cx - r * 0.7f, cy + r * 0.7f, cx + r * 0.7f, cy - r * 0.7f, 0.9f, Rgb(0x1A1E24));
}

// A gunmetal frame `t` pixels wide around the opening (x, y, w, h), screws
// in the corners, the opening sunk in.
void Frame(Image& img, const PixelRect& r, int t, uint64_t seed, bool screws = true) {
  const int x0 = r.x - t, y0 = r.y - t, x1 = r.x + r.w + t, y1 = r.y + r.h + t;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Leaves the opening untouched, so a picture painted there beforehand survives.
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) continue;
      // At is a direct write, so the parts of a frame that stick out of the image have to be
      // skipped here.
      if (x < 0 || y < 0 || x >= img.w() || y >= img.h()) continue;
      img.At(x, y) = Gunmetal(x, y, static_cast<float>(y0), static_cast<float>(y1), seed);
    }
  Bevel(img, x0, y0, x1, y1, 2, 1.0f, true);
  // The second bevel is sunken and lies on the frame's two innermost pixels, which makes the
  // opening look lower than the metal. It therefore takes up part of the frame's width.
  Bevel(img, r.x - 2, r.y - 2, r.x + r.w + 2, r.y + r.h + 2, 2, 0.9f, false);
  // A thin black line between the frame and the opening.
  for (int x = r.x - 1; x <= r.x + r.w; ++x) {
    img.Blend(x, r.y - 1, kInk, 0.8f);
    img.Blend(x, r.y + r.h, kInk, 0.5f);
  }
  for (int y = r.y - 1; y <= r.y + r.h; ++y) {
    img.Blend(r.x - 1, y, kInk, 0.8f);
    img.Blend(r.x + r.w, y, kInk, 0.5f);
  }
  // Thinner frames have no room for screws. A frame of 7 pixels puts them 3.5 pixels in from its
  // outer edges with a radius of 2.24.
  if (screws && t >= 6) {
    const float h = t / 2.0f;
    for (float sx : {x0 + h, x1 - h})
      for (float sy : {y0 + h, y1 - h}) Screw(img, sx, sy, t * 0.32f);
  }
}

// A dark recessed display with a faint scan-line texture.
void Well(Image& img, int x0, int y0, int x1, int y1, Colour top = Rgb(0x111B2B), Colour bottom = kWell) {
  // Overwrites the whole rectangle without a bounds check, so it must lie inside the image, and
  // anything shown in the display has to be drawn after this call.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Colour c = Mix(top, bottom, Clamp01((y - y0) / std::max(1.0f, y1 - y0 - 1.0f)));
      // Uses the image's own row number, so the scan lines of separate displays fall on the same
      // rows.
      if (y % 2 == 0) c = Scale(c, 0.9f);
      img.At(x, y) = c;
    }
  // Inner shadow along the top and left, light lip at the bottom and right.
  for (int i = 0; i < 3; ++i) {
    float k = 0.5f * (1 - i / 3.0f);
    for (int x = x0; x < x1; ++x) img.Blend(x, y0 + i, Colour{0, 0, 0, 1}, k);
    for (int y = y0; y < y1; ++y) img.Blend(x0 + i, y, Colour{0, 0, 0, 1}, k);
  }
  // The lip lies on row y1 and column x1, one pixel outside the rectangle, and so falls on the
  // surrounding frame or plate.
  for (int x = x0; x < x1; ++x) img.Blend(x, y1, Rgb(0x9AA4B4), 0.35f);
  for (int y = y0; y <= y1; ++y) img.Blend(x1, y, Rgb(0x9AA4B4), 0.25f);
}

// Checkered flag squares of `cell` pixels, faded by `alpha(x, y)`.
void Checkers(Image& img, int x0, int y0, int x1, int y1, int cell,
              const std::function<float(int, int)>& alpha) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Squares are counted from the strip's own corner, so the top left one is always white. With
      // cells of 6 the pixel at offset (7, 3) gives 1 + 0 and is black.
      bool white = (((x - x0) / cell) + ((y - y0) / cell)) % 2 == 0;
      img.Blend(x, y, white ? Rgb(0xE8ECF2) : Rgb(0x000000), alpha(x, y));
    }
}

// A left- or right-pointing arrow triangle centred on (cx, cy).
std::vector<std::pair<float, float>> ArrowShape(float cx, float cy, float size, bool right) {
  // The sign mirrors the triangle about cx. At size 17 the tip lies 10.5 pixels ahead of cx and
  // the back edge 7.7 behind it, so cx is not the middle of the shape.
  const float s = right ? 1.0f : -1.0f;
  return {{cx - s * size * 0.45f, cy - size * 0.62f},
          {cx + s * size * 0.62f, cy},
          {cx - s * size * 0.45f, cy + size * 0.62f}};
}

Coverage PolygonMask(int w, int h, const std::vector<std::pair<float, float>>& pts) {
  // Fills the polygon in white on a transparent picture and keeps the alpha as coverage, so masks
  // get the same edges as shapes drawn directly.
  Image tmp(w, h, Colour{0, 0, 0, 0});
  tmp.FillPolygon(pts, Colour{1, 1, 1, 1});
  Coverage m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.At(x, y) = tmp.At(x, y).a;
  return m;
}

// Round arrow button: metal rim, dark face, light grey arrow.
void ArrowButton(Image& img, float cx, float cy, bool right) {
  const float R = 16.0f;
  img.FillCircle(cx + 1.5f, cy + 2.0f, R + 0.5f, Colour{0, 0, 0, 0.55f});
  for (int y = static_cast<int>(cy - R - 1); y <= static_cast<int>(cy + R + 1); ++y)
    for (int x = static_cast<int>(cx - R - 1); x <= static_cast<int>(cx + R + 1); ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::hypot(dx, dy);
      float k = Clamp01(R + 0.5f - d);
      if (k <= 0) continue;
      Colour c;
      // The outer 4 pixels form the rim, bright at the upper left. The face is shaded the other
      // way round, bright at the lower right, which makes it look hollow.
      if (d > R - 4) {
        float light = Clamp01(0.5f - (dx + dy) / (2.4f * R));
        c = Mix(Rgb(0x2A3038), Rgb(0xB8C2D0), light);
      } else {
        float light = Clamp01(0.5f + (dx + dy) / (2.6f * R));
        c = Mix(Rgb(0x0E141E), Rgb(0x2A3446), light);
      }
      img.Blend(x, y, c, k);
    }
  // ArrowOverlay repeats this size, the radius and the one-pixel nudge towards the tip. Change
  // them together, or the highlight will miss the arrow.
  Coverage arrow = PolygonMask(img.w(), img.h(), ArrowShape(cx + (right ? 1.0f : -1.0f), cy, 17, right));
  Apply(img, Shifted(arrow, 1, 1), kInk, 0.8f);
  Apply(img, arrow,
        [cy](int, int y) { return Mix(Rgb(0xC6CEDA), Rgb(0x8A95A6), Clamp01((y - cy + 9) / 18)); });
}

// A menu plate: gunmetal, a chevron marker at the left, the label in italics.
void MenuPlate(Image& img, const Font& italic, const PixelRect& r, const std::string& label, uint64_t seed) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      // Runs from 0 on the first row to 1 on the last; in a plate of 27 rows, row 13 is the
      // midpoint.
      float t = (y - r.y) / (r.h - 1.0f);
      Colour c = Mix(Rgb(0x3E4757), Rgb(0x1F242D), t);
      img.At(x, y) = Scale(c, 0.9f + 0.18f * Brushed(x, y, seed));
    }
  Bevel(img, r.x, r.y, r.x + r.w, r.y + r.h, 2, 0.8f, true);
  // Chevron marker.
  const float mx = r.x + 12.0f, my = r.y + r.h / 2.0f;
  img.FillPolygon(
      {{mx - 3, my - 6}, {mx + 3, my}, {mx - 3, my + 6}, {mx - 6, my + 6}, {mx, my}, {mx - 6, my - 6}},
      Rgb(0x6E7A8C));
  // The label's centre moves 8 pixels right to make room for the marker. PlateOverlay draws its
  // glowing letters with the same offsets, height and tracking, so the two have to agree.
  Label(img, italic, label, r.x + r.w / 2.0f + 8, r.y + r.h / 2.0f + 5.5f, 11, kLabel, Align::Centre, 0.5f);
}

// ---------------------------------------------------------------------------
// The background under everything: dark steel blue with a carbon weave.

Image BaseBackground(uint64_t seed) {
  Image img(kW, kH);
  TileNoise noise(seed);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The two gradients meet in the same colour at t = 0.45, so no seam shows there.
      float t = y / static_cast<float>(kH - 1);
      Colour c = t < 0.45f ? Mix(Rgb(0x1A2A44), Rgb(0x0E1828), t / 0.45f)
                           : Mix(Rgb(0x0E1828), Rgb(0x070B13), (t - 0.45f) / 0.55f);
      // Carbon twill: 6-pixel cells whose grain runs alternately across and down.
      int cx = x / 6, cy = y / 6;
      // Neighbouring cells alternate like a chessboard. The brightness follows a half sine across
      // each cell: pixel (0, 3) is in an "across" cell at phase 0.5 and gets 1.02, while (6, 3) is
      // in a "down" cell at phase 0 and gets 0.94.
      bool across = ((cx + cy) & 1) == 0;
      float phase = across ? (y % 6) / 6.0f : (x % 6) / 6.0f;
      float weave = 0.94f + 0.08f * std::sin(phase * kPi);
      float n = 0.93f + 0.14f * noise.Fbm(x / 800.0f, y / 600.0f, 6, 3);
      // Vignette.
      float vx = (x - kW / 2.0f) / (kW / 2.0f), vy = (y - kH / 2.0f) / (kH / 2.0f);
      // The corners reach 1 and are darkened to 0.65; the middle of an edge reaches half of that
      // and gets about 0.83.
      float v = 1.0f - 0.35f * Clamp01((vx * vx + vy * vy) * 0.5f);
      img.At(x, y) = Scale(c, weave * n * v);
    }
  return img;
}

// Two livery stripes, pinstripes along the title bar.
void Pinstripes(Image& img, int y) {
  for (int x = 0; x < kW; ++x) {
    // Measures to the nearer side, so both ends fade over 120 pixels. Row y + 2 is left alone as
    // the gap between the two colours.
    float fade = Smooth(0.0f, 120.0f, static_cast<float>(std::min(x, kW - 1 - x)));
    img.Blend(x, y, kOrange, fade);
    img.Blend(x, y + 1, kOrange, fade * 0.85f);
    img.Blend(x, y + 3, kAmber, fade * 0.9f);
  }
}

Image MakeBackground(const Font& italic, const Font& bold) {
  Image img = BaseBackground(HashString("menu background"));

  // Title bar: checkered strips fading towards the title, the game's name.
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < kW; ++x) img.Blend(x, y, Rgb(0x04070C), 0.35f * (1 - y / 44.0f));
  auto flagFade = [](int x, int y) {
    // d is the distance from the middle column. The squares are absent within 150 pixels of it,
    // where the title stands, strongest from 330 to 340 and gone again at the picture's edges. The
    // last two factors soften the top and bottom rows.
    float d = std::fabs(x - 400.0f);
    return 0.22f * Smooth(150.0f, 330.0f, d) * (1 - Smooth(340.0f, 400.0f, d)) *
           Smooth(8.0f, 14.0f, static_cast<float>(y)) * (1 - Smooth(30.0f, 36.0f, static_cast<float>(y)));
  };
  Checkers(img, 0, 8, kW, 38, 6, flagFade);
  Pinstripes(img, 44);
  ChromeTitle(img, italic, "DRAVO", 400, 38, 30, 6, 2);

  // Livery swoosh across the empty middle: two blades rising to the right,
  // tapering to a point, fading in from the left; faint speed lines about them.
  {
    Rng rng(HashString("speed lines"));
    for (int i = 0; i < 26; ++i) {
      // Each line takes three numbers from the generator in this order. One more draw, or another
      // order, changes the lines that follow too.
      const int y = rng.Int(300, 414), x1 = rng.Int(200, 600), len = rng.Int(60, 260);
      for (int x = std::max(0, x1 - len); x < x1; ++x)
        img.Blend(
            x, y, Rgb(0x8FB0E0),
            0.12f * Smooth(static_cast<float>(x1 - len), static_cast<float>(x1), static_cast<float>(x)));
    }
    // Traces the upper and lower edge of a blade in steps of 5 pixels, joins them into one polygon
    // and paints it with a vertical gradient.
    auto blade = [&](float yLeft, float rise, float thick, float xTip, Colour c, float opacity) {
      std::vector<std::pair<float, float>> top, bottom;
      for (float x = -10; x <= xTip; x += 5) {
        // u runs from 0 at the left end to 1 at the tip. The power 1.7 keeps the blade flat at
        // first and steeper later. The power 4 holds the thickness until late: at u = 0.5 it is
        // still 94 %, at the tip it is 0.
        const float u = Clamp01((x + 10) / (xTip + 10));
        const float y = yLeft - rise * std::pow(u, 1.7f);
        top.push_back({x, y});
        bottom.push_back({x - 6, y + thick * (1 - std::pow(u, 4.0f))});
      }
      std::vector<std::pair<float, float>> p(top.begin(), top.end());
      // The lower edge is added backwards, so the outline runs round the blade without crossing
      // itself.
      p.insert(p.end(), bottom.rbegin(), bottom.rend());
      Coverage m = PolygonMask(kW, kH, p);
      // The fade from the left goes into the mask, which leaves the paint function to deal with
      // rows alone.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) m.At(x, y) *= Smooth(-40.0f, 380.0f, static_cast<float>(x));
      Apply(
          img, m,
          [&](int, int y) {
            // The gradient covers 80 rows and starts 20 rows above the blade's highest point: rows
            // 316 to 396 for the orange one.
            return Mix(Scale(c, 1.1f), Scale(c, 0.55f), Clamp01((y - yLeft + rise + 20) / 80.0f));
          },
          opacity);
    };
    blade(398, 62, 20, 596, kOrange, 0.8f);
    blade(425, 58, 7, 560, kAmber, 0.7f);
  }

  // Track picture and car preview frames with their name plates and arrows.
  for (const PixelRect& r : {kTrackPicture, kCarPreview}) {
    // Under the track picture: a grey "no picture" screen; the preview paints its own.
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        img.At(x, y) = Scale(r.x == kTrackPicture.x ? Rgb(0x687686) : Rgb(0x405060), y % 2 ? 0.94f : 1.0f);
    // Comes after the screen above because it spares the opening. Adding r.x to the seed gives the
    // two frames different grain.
    Frame(img, r, 7, HashString("frame") + r.x);
    // Name plate under the frame, arrow buttons at its ends.
    const int px0 = r.x - 7, px1 = r.x + r.w + 7, py0 = r.y + r.h + 7, py1 = py0 + 36;
    // The plate joins the frame's lower edge. Its shading starts 20 rows higher up, so the first
    // row is already about a third of the way to the dark end.
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x)
        img.At(x, y) =
            Gunmetal(x, y, static_cast<float>(py0 - 20), static_cast<float>(py1), HashString("plate") + r.x);
    Bevel(img, px0, py0 - 1, px1, py1, 2, 1.0f, true);
    const PixelRect& name = r.x == kTrackPicture.x ? kTrackName : kCarName;
    const int left = r.x == kTrackPicture.x ? kArrowX[0] : kArrowX[2];
    const int right = r.x == kTrackPicture.x ? kArrowX[1] : kArrowX[3];
    // Fills the space between the two arrow boxes and keeps 3 pixels clear of each: columns 75 to
    // 257 for the track.
    Well(img, left + kArrowSize + 3, name.y + 1, right - 3, py1 - 5);
  }
  // Drawn after both plates because the arrow boxes start at row 250 and reach over the frame's
  // lower edge, which ends at row 254. Odd indices point right.
  for (int k = 0; k < 4; ++k) {
    const int x = kArrowX[k], y = kArrowY;
    ArrowButton(img, x + kArrowSize / 2.0f, y + kArrowSize / 2.0f, k % 2 == 1);
  }

  // Record display between the frames: a heading plate over a dark well
  // that holds both record lines.
  {
    const int x0 = kRecord.x + 4, x1 = kRecord.x + kRecord.w - 4, y0 = 84, y1 = kRecord.y + kRecord.h + 16;
    // The opening is columns 312 to 485 and rows 120 to 201, the same rectangle the Well call
    // below fills. The frame's outer top is row 116, right where the heading plate ends.
    Frame(img, PixelRect{x0 + 4, y0 + 36, x1 - x0 - 8, y1 - y0 - 40}, 4, HashString("record"), false);
    for (int y = y0; y < y0 + 32; ++y)
      for (int x = x0; x < x1; ++x)
        img.At(x, y) = Gunmetal(x, y, y0 - 10.0f, y0 + 32.0f, HashString("record head"));
    Bevel(img, x0, y0, x1, y0 + 32, 2, 1.0f, true);
    // Little chequered flags either side of the heading.
    for (int side = 0; side < 2; ++side) {
      // Both flags keep 8 pixels from their end of the plate: the right one starts at x1 - 22 and
      // is 14 wide.
      int fx = side ? x1 - 22 : x0 + 8;
      Checkers(img, fx, y0 + 10, fx + 14, y0 + 22, 3, [](int, int) { return 0.95f; });
    }
    Label(img, italic, "TRACK RECORD", (x0 + x1) / 2.0f, y0 + 21.0f, 10, kAmber, Align::Centre, 0.5f);
    Well(img, x0 + 4, y0 + 36, x1 - 4, y1 - 4);
    // A faint stopwatch dial behind the numbers.
    const float sx = (x0 + x1) / 2.0f, sy = (y0 + 36 + y1 - 4) / 2.0f;
    // One mark every 6 degrees, clockwise from the top: k = 15 points right. Each fifth mark
    // starts further in and is thicker. The dial must follow the Well call, which would paint over
    // it.
    for (int k = 0; k < 60; ++k) {
      float a = k * kPi / 30, r0 = k % 5 ? 33.0f : 29.0f;
      img.Line(sx + std::sin(a) * r0, sy - std::cos(a) * r0, sx + std::sin(a) * 36, sy - std::cos(a) * 36,
               k % 5 ? 1.0f : 1.6f, Rgb(0x2A3A56), false);
    }
  }

  // Hint line display.
  {
    // The display is larger than the text area: 4 pixels at the sides and below, 8 above.
    const PixelRect r{kHintLines.x - 4, kHintLines.y - 8, kHintLines.w + 8, kHintLines.h + 12};
    Frame(img, r, 6, HashString("hints"));
    Well(img, r.x, r.y, r.x + r.w, r.y + r.h, Rgb(0x0F1A2C), Rgb(0x08101C));
  }

  // Menu column: a frame around the five plates.
  {
    // The lower edge counts four steps plus one plate height, which is where the fifth plate ends.
    // More labels need a new count here and in the loop below.
    const int x0 = kMenuX - 6, y0 = kMenuTop - 6, x1 = kMenuX + kPlateW + 6,
              y1 = kMenuTop + 4 * kMenuStep + kPlateH + 6;
    Frame(img, PixelRect{x0 + 4, y0 + 4, x1 - x0 - 8, y1 - y0 - 8}, 4, HashString("menu frame"), false);
    // This dark ground stays visible in the 2-pixel gaps between and around the plates, so it is
    // laid before them.
    for (int y = y0 + 4; y < y1 - 4; ++y)
      for (int x = x0 + 4; x < x1 - 4; ++x) img.At(x, y) = Rgb(0x06090E);
    // A chequered header above the column.
    Checkers(img, x0, y0 - 16, x1, y0 - 4, 4,
             [&](int x, int) { return 0.8f * (1 - Smooth(0.0f, 1.0f, (x - x0) / float(x1 - x0)) * 0.6f); });
    for (int i = 0; i < 5; ++i)
      MenuPlate(img, italic, PixelRect{kMenuX, kMenuTop + i * kMenuStep, kPlateW, kPlateH}, kMenuLabels[i],
                HashString(kMenuLabels[i]));
  }

  // Footer under the web link.
  {
    for (int y = 580; y < kH; ++y)
      for (int x = 0; x < kW; ++x) img.Blend(x, y, Rgb(0x030508), 0.7f);
    for (int x = 0; x < kW; ++x) {
      float fade = Smooth(0.0f, 160.0f, static_cast<float>(std::min(x, kW - 1 - x)));
      img.Blend(x, 579, kOrange, 0.7f * fade);
    }
    Label(img, bold, "\xC2\xA9 Dravo team", 24, 592, 8, Rgb(0x7A8496), Align::Left);
  }
  return img;
}

// ---------------------------------------------------------------------------
// Tile overlays: grey 128 except for the highlight.

constexpr uint8_t kNeutral = 128;

// Collects signed changes to the neutral grey. They are kept as floats and rounded and clamped
// once in ToImage, so several layers can add to one pixel, even past the limits in between.
struct Overlay {
  Overlay(int w, int h) : w(w), h(h), d(static_cast<size_t>(w) * h * 3, 0.0f) {}
  // Adds to the overlay's offset from grey, per channel in 0..255 units.
  void Add(int x, int y, float r, float g, float b, float k = 1) {
    // Points outside the tile are dropped without notice.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float* p = &d[(static_cast<size_t>(y) * w + x) * 3];
    p[0] += r * k;
    p[1] += g * k;
    p[2] += b * k;
  }
  Image ToImage() const {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float* p = &d[(static_cast<size_t>(y) * w + x) * 3];
        // An untouched pixel comes out as exactly 128. An offset of 170 gives 298 and is held at
        // 255; one of -160 would give -32 and is held at 0.
        auto ch = [](float v) { return std::clamp(std::round(kNeutral + v), 0.0f, 255.0f) / 255.0f; };
        img.At(x, y) = Colour{ch(p[0]), ch(p[1]), ch(p[2]), 1};
      }
    return img;
  }
  int w, h;
  std::vector<float> d;
};

// Menu plate selected: the plate lights up amber, its rim and marker glow.
Image PlateOverlay(const Font& italic, const std::string& label) {
  // Tile 0 stands for all five plates, as they share one highlight rectangle. The outermost pixel
  // on each side stays neutral.
  const PixelRect hl = TileHighlightRect(0);
  Overlay o(kPlateW, kPlateH);
  for (int y = hl.y; y < hl.y + hl.h; ++y)
    for (int x = hl.x; x < hl.x + hl.w; ++x) {
      float t = (y - hl.y) / (hl.h - 1.0f);
      bool rim = x == hl.x || y == hl.y || x == hl.x + hl.w - 1 || y == hl.y + hl.h - 1;
      // Rim pixels get their own colour alone; the continue keeps the face gradient from being
      // added on top.
      if (rim) {
        o.Add(x, y, 170, 120, 30);
        continue;
      }
      o.Add(x, y, 135 - 40 * t, 70 - 30 * t, -10);
    }
  // Marker and letters burn bright.
  Coverage marker =
      PolygonMask(kPlateW, kPlateH, {{9, 7.5f}, {15, 13.5f}, {9, 19.5f}, {6, 19.5f}, {12, 13.5f}, {6, 7.5f}});
  // In tile coordinates, the letters and the marker above must fall exactly on those MenuPlate
  // draws, where the marker's centre is 12 pixels from the left and 13.5 from the top.
  Coverage text = Text(kPlateW, kPlateH, italic, label, kPlateW / 2.0f + 8, kPlateH / 2.0f + 5.5f, 11,
                       Align::Centre, 0.5f);
  // Stays one pixel inside the highlight rectangle, so letters and marker never add to the rim.
  for (int y = hl.y + 1; y < hl.y + hl.h - 1; ++y)
    for (int x = hl.x + 1; x < hl.x + hl.w - 1; ++x) {
      o.Add(x, y, 120, 120, 40, marker.Get(x, y));
      o.Add(x, y, 40, 60, 20, text.Get(x, y));
    }
  return o.ToImage();
}

// Arrow button selected: the arrow turns amber, the rim glows.
Image ArrowOverlay(bool right) {
  const int S = kArrowSize;
  const float c = S / 2.0f, R = 16.0f;
  Overlay o(S, S);
  Coverage arrow = PolygonMask(S, S, ArrowShape(c + (right ? 1.0f : -1.0f), c, 17, right));
  for (int y = 1; y < S - 1; ++y)
    for (int x = 1; x < S - 1; ++x) {
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      if (d > R - 0.5f) continue;  // the anti-aliased edge stays as it is
      // The same 4-pixel ring as in ArrowButton, so the glow follows the metal rim.
      if (d > R - 4) {
        o.Add(x, y, 130, 85, 0);
      } else {
        o.Add(x, y, 70, 45, 10);
        // Adds to the face glow above. A fully covered pixel ends at 128 + 125 = 253 red, 128 + 55
        // = 183 green and, after clamping, 0 blue: amber.
        o.Add(x, y, 55, 10, -160, arrow.Get(x, y));
      }
    }
  return o.ToImage();
}

// ---------------------------------------------------------------------------
// Lock banner, slider, button, credits, icon.

Image MakeLocked(const Font& italic) {
  const int W = 256, H = 32;
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Hazard stripes 10 px wide at 45 degrees, edges smoothed.
      float s = std::fmod(x + y + 1000.0f, 20.0f);
      float k = Smooth(0.0f, 1.0f, s) * (1 - Smooth(10.0f, 11.0f, s));
      Colour c = Mix(Rgb(0x141414), Rgb(0xF2C200), k);
      img.At(x, y) = Scale(c, 0.92f + 0.1f * Brushed(x, y, 91));
    }
  Bevel(img, 0, 0, W, H, 2, 1.0f, true);
  // Centre plate with the word and a padlock.
  const int px0 = 62, px1 = W - 62;
  for (int y = 4; y < H - 4; ++y)
    for (int x = px0; x < px1; ++x) img.At(x, y) = Mix(Rgb(0x2A0E0A), Rgb(0x120505), (y - 4) / (H - 9.0f));
  // The amber border replaces the plate's own outermost pixels, so the plate does not grow.
  for (int x = px0; x < px1; ++x) {
    img.At(x, 4) = kAmber;
    img.At(x, H - 5) = kAmber;
  }
  for (int y = 4; y < H - 4; ++y) {
    img.At(px0, y) = kAmber;
    img.At(px1 - 1, y) = kAmber;
  }
  // Padlock: shackle and body.
  const float lx = px0 + 16.0f, ly = 17.0f;
  // Sets 41 overlapping discs along half an ellipse, from the right end over the top to the left.
  // They lie less than half a pixel apart, so they read as one smooth bar.
  for (int a = 0; a <= 40; ++a) {
    float t = kPi * a / 40.0f;
    img.FillCircle(lx + std::cos(t) * 4.0f, ly - 2 - std::sin(t) * 5.0f, 1.1f, Rgb(0xD8DCE2));
  }
  img.FillRect(lx - 4, ly - 2, lx - 2.2f, ly + 1, Rgb(0xD8DCE2));
  img.FillRect(lx + 2.2f, ly - 2, lx + 4, ly + 1, Rgb(0xD8DCE2));
  // The body is drawn after the shackle's legs and covers their lower ends, so they seem to go
  // into it.
  img.FillRect(lx - 6, ly, lx + 6, ly + 8, kAmber);
  img.FillCircle(lx, ly + 3.5f, 1.4f, Rgb(0x2A1A08));
  img.FillRect(lx - 0.6f, ly + 3.5f, lx + 0.6f, ly + 6.5f, Rgb(0x2A1A08));
  // Centred in the room to the right of the padlock, not on the whole plate.
  Label(img, italic, "LOCKED", (px0 + 26 + px1) / 2.0f, 22, 13, Rgb(0xFFFFFF), Align::Centre, 2.0f);
  return img;
}

// The slider's face: a steel strip with a dark groove from 10 to 110.
Image MakeFaderTrack() {
  const int W = 120, H = 20;
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      img.At(x, y) =
          Scale(Mix(Rgb(0x8E98A8), Rgb(0x5A6272), y / (H - 1.0f)), 0.9f + 0.15f * Brushed(x, y, 7));
  Bevel(img, 0, 0, W, H, 1, 1.0f, true);
  // Groove: rows 8..12, from 8 to 112, sunk in.
  for (int y = 8; y < 13; ++y)
    for (int x = 8; x < 112; ++x) img.At(x, y) = Mix(Rgb(0x0A0E14), Rgb(0x1E2632), (y - 8) / 4.0f);
  // A light row directly below the groove acts as its lower lip and makes it look cut in.
  for (int x = 8; x < 112; ++x) img.At(x, 13) = Rgb(0xC0C8D4);
  // Amber fill line along the groove's middle.
  for (int x = 10; x < 110; ++x) img.Blend(x, 10, kOrange, 0.55f);
  return img;
}

// The knob: a ribbed steel cap with an amber centre line (centre at x = 5).
Image MakeFaderKnob() {
  const int W = 10, H = 20;
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Colour c = Mix(Rgb(0xE4E9F0), Rgb(0x7A8494), y / (H - 1.0f));
      // Darkens rows 4, 7, 10, 13 and 16 as ribs and leaves the ends of the cap plain.
      if (y % 3 == 1 && y > 2 && y < H - 3) c = Scale(c, 0.8f);
      img.At(x, y) = c;
    }
  for (int y = 0; y < H; ++y) {
    img.At(0, y) = Rgb(0x20262E);
    img.At(W - 1, y) = Rgb(0x20262E);
    img.At(1, y) = Mix(img.At(1, y), Rgb(0xFFFFFF), 0.6f);
  }
  // Comes after the side columns, so the dark outline also closes over the ends of the light
  // column at x = 1.
  for (int x = 0; x < W; ++x) {
    img.At(x, 0) = Rgb(0x20262E);
    img.At(x, H - 1) = Rgb(0x20262E);
  }
  // Columns 4 and 5 meet at x = 5, so the line is centred on the knob.
  for (int y = 2; y < H - 2; ++y) {
    img.At(4, y) = kOrange;
    img.At(5, y) = kAmber;
  }
  return img;
}

// Button face and its lit twin: a rounded steel key with an indicator lamp.
Image MakeButton(bool lit) {
  const int W = 48, H = 16;
  Image img(W, H, Colour{0.02f, 0.03f, 0.05f, 1});
  Coverage body = RoundRect(W, H, 0.5f, 0.5f, W - 0.5f, H - 0.5f, 4);
  // Only the rounded body is painted; the corners keep the near-black of the empty picture, which
  // is opaque. Lit and unlit faces use different grain seeds.
  Apply(img, body, [&](int x, int y) {
    Colour top = lit ? Rgb(0xFFB04A) : Rgb(0x7C8698), bottom = lit ? Rgb(0xB0480C) : Rgb(0x363D4A);
    return Scale(Mix(top, bottom, y / (H - 1.0f)), 0.92f + 0.12f * Brushed(x, y, lit ? 3 : 5));
  });
  Bevel(img, 1, 1, W - 1, H - 1, 1, 1.0f, true);
  // Lamp slot in the middle.
  const float cx = W / 2.0f, cy = H / 2.0f;
  img.FillRect(cx - 12, cy - 2, cx + 12, cy + 2, Rgb(0x10141A));
  if (lit) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The glow is an ellipse, four times as wide as it is high. It fades from 0.55 at the
        // centre to about 0.2 at 16 pixels sideways or 4 up or down. The bright bar is drawn
        // afterwards and so keeps its own colour.
        float dx = (x + 0.5f - cx) / 16, dy = (y + 0.5f - cy) / 4;
        img.Blend(x, y, Rgb(0xFFF2B0), 0.55f * std::exp(-(dx * dx + dy * dy)));
      }
    img.FillRect(cx - 11, cy - 1, cx + 11, cy + 1, Rgb(0xFFF6C8));
  } else {
    img.FillRect(cx - 11, cy - 1, cx + 11, cy + 1, Rgb(0x3A2A1A));
  }
  return img;
}

Image MakeCredits(const Font& italic, const Font& bold, const Font& regular, const Font& comic) {
  Image img = BaseBackground(HashString("credits"));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img.Blend(x, y, Colour{0, 0, 0, 1}, 0.15f);
  auto flagFade = [](int x, int y) {
    float d = std::fabs(x - 400.0f);
    return 0.2f * Smooth(170.0f, 330.0f, d) * (1 - Smooth(360.0f, 400.0f, d)) *
           Smooth(20.0f, 30.0f, static_cast<float>(y)) * (1 - Smooth(84.0f, 94.0f, static_cast<float>(y)));
  };
  Checkers(img, 0, 20, kW, 96, 8, flagFade);
  ChromeTitle(img, italic, "DRAVO", 400, 88, 56, 10, 3);
  Pinstripes(img, 104);
  Label(img, regular, "A racing game by the Dravo team", 400, 134, 12, Rgb(0xC8D0DC));

  auto heading = [&](const std::string& s, float x, float y) {
    Label(img, italic, s, x, y, 13, kAmber, Align::Left, 1.5f);
    // The underline lies 6 rows below the baseline and fades to nothing over 320 pixels, whatever
    // the length of the heading.
    for (int xx = static_cast<int>(x); xx < static_cast<int>(x) + 320; ++xx)
      img.Blend(xx, static_cast<int>(y) + 6, kOrange, 0.7f * (1 - (xx - x) / 320.0f));
  };
  auto row = [&](const std::string& what, const std::string& who, float x, float y, float width) {
    Label(img, bold, what, x, y, 9, Rgb(0xE8ECF2), Align::Left, 0, 0.7f);
    // x + width is the right end of the second text, so the names in a column end on one line
    // however long they are.
    Label(img, regular, who, x + width, y, 9, Rgb(0xA8B4C6), Align::Right, 0, 0.7f);
  };
  auto panel = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) img.Blend(x, y, Rgb(0x050A12), 0.55f);
    Bevel(img, x0, y0, x1, y1, 1, 0.6f, false);
  };

  // The team.
  panel(30, 160, 388, 530);
  // A running baseline: each block moves it down for the next. Here the rows start at 220 and the
  // two closing lines land on 406 and 422. A further role shifts them by 22, and the sign-off's
  // capitals begin at 478.
  float y = 190;
  heading("THE TEAM", 46, y);
  y += 30;
  for (const char* role : {"Game design", "Programming", "Car handling", "Tracks and scenery",
                           "Cars and paint jobs", "Sound effects", "Menu art", "Testing"}) {
    row(role, "Dravo team", 46, y, 326);
    y += 22;
  }
  y += 10;
  for (const char* line :
       {"Every track, car, texture and sound in this game", "was made by the game's own tools."}) {
    Label(img, regular, line, 46, y, 8, Rgb(0x8894A8), Align::Left, 0, 0.6f);
    y += 16;
  }

  // Libraries and fonts.
  panel(412, 160, 770, 530);
  // Starts again at the top for the right panel. Its rows start at 220, the fonts heading falls on
  // 394 and the last font row on 490, inside the panel that ends at 530.
  y = 190;
  heading("BUILT WITH", 428, y);
  y += 30;
  const float lx = 428, lw = 326;
  struct Credit {
    const char* what;
    const char* licence;
  };
  for (const Credit& c : {Credit{"Qt 6", "LGPL v3"}, Credit{"SDL2", "zlib licence"},
                          Credit{"OpenAL Soft", "LGPL v2"}, Credit{"libsndfile", "LGPL 2.1"},
                          Credit{"stb (Sean Barrett)", "public domain / MIT"}, Credit{"Mesa", "MIT"}}) {
    row(c.what, c.licence, lx, y, lw);
    y += 22;
  }
  Label(img, regular, "GoogleTest and Google Benchmark: development only", lx, y + 2, 8, Rgb(0x8894A8),
        Align::Left, 0, 0.6f);
  y += 42;
  heading("FONTS", lx, y);
  y += 30;
  // The second entry continues the licence of the first on a row of its own.
  for (const Credit& c : {Credit{"DejaVu Sans", "Bitstream Vera licence"}, Credit{"", "+ public domain"},
                          Credit{"Liberation Sans", "SIL OFL 1.1"}, Credit{"Comic Neue", "SIL OFL 1.1"}}) {
    row(c.what, c.licence, lx, y, lw);
    y += 22;
  }

  // Sign-off.
  Coverage thanks = Text(kW, kH, comic, "Thanks for playing!", 209, 498, 20, Align::Centre);
  // The shadow is made from letters grown by 2 pixels, so it still shows beyond the brown rim of
  // 1.5 drawn over it.
  Apply(img, Blur(Shifted(Dilate(thanks, 2), 2, 2), 2), Colour{0, 0, 0, 1}, 0.8f);
  Apply(img, Dilate(thanks, 1.5f), Rgb(0x3A1A04));
  // Row 478 is the top of the capitals. The 24 rows of the gradient reach 4 below the baseline, so
  // tails such as those of "y" and "g" get the deepest orange.
  Apply(img, thanks, [](int, int yy) { return Mix(kAmber, kOrange, Clamp01((yy - 478) / 24.0f)); });
  Label(img, regular, "Click or press any key to go back", 400, 578, 8, Rgb(0x6A7688), Align::Centre, 0,
        0.6f);
  return img;
}

// The program icon: a steel badge with livery stripes and a chrome "D",
// drawn for a square of `size` pixels (designed at 64).
Image MakeIcon(const Font& italic, int size = 64) {
  const int S = size;
  // Positions and radii are multiplied by k, so each size is drawn afresh with sharp edges instead
  // of being resampled. At 16 pixels k is 0.25 and the corner radius 2.75.
  const float k = size / 64.0f;
  // Alpha is 0, so what lies outside the rounded badge stays transparent.
  Image img(S, S, Colour{0.08f, 0.1f, 0.14f, 0});
  Coverage badge = RoundRect(S, S, 1 * k, 1 * k, S - 1 * k, S - 1 * k, 11 * k);
  Apply(img, badge, [&](int x, int y) {
    Colour c = Mix(Rgb(0x2A3C5C), Rgb(0x0A1220), (x + y) / (126.0f * k));
    return c;
  });
  // Livery stripes across the badge, clipped to it.
  Coverage stripe = PolygonMask(S, S, {{-4 * k, 46 * k}, {68 * k, 22 * k}, {68 * k, 32 * k}, {-4 * k, 56 * k}});
  Coverage stripe2 = PolygonMask(S, S, {{-4 * k, 59 * k}, {68 * k, 35 * k}, {68 * k, 38 * k}, {-4 * k, 62 * k}});
  // The masks have the same size, so one index means the same pixel in each. The product trims the
  // stripes, which run past both sides of the picture, to the badge's rounded outline.
  for (size_t i = 0; i < stripe.v.size(); ++i) {
    stripe.v[i] *= badge.v[i];
    stripe2.v[i] *= badge.v[i];
  }
  Apply(img, stripe, kOrange);
  Apply(img, stripe2, kAmber);
  // Rim.
  Coverage inner = RoundRect(S, S, 3 * k, 3 * k, S - 3 * k, S - 3 * k, 9 * k);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      // The difference between the outer and inner shape leaves a ring 2 * k wide, with soft edges
      // on both sides.
      float rim = badge.Get(x, y) - inner.Get(x, y);
      if (rim > 0) img.Blend(x, y, Mix(Rgb(0xDDE4EE), Rgb(0x4A5464), (x + y) / (126.0f * k)), rim);
    }
  ChromeTitle(img, italic, "D", 31 * k, 49 * k, 36 * k, 0, 2 * k);
  return img;
}

std::string FontIn(const std::filesystem::path& folder, const char* file) { return (folder / file).string(); }

}  // namespace

// Tiles 0 to 4 are the plates, 5 to 8 the arrows: tile 2 lies at (614, 485), tile 6 at (261, 250).
// The index is not checked, so callers must stay in that range.
PixelRect MenuTileRect(int tile) {
  if (tile < 5) return {kMenuX, kMenuTop + tile * kMenuStep, kPlateW, kPlateH};
  return {kArrowX[tile - 5], kArrowY, kArrowSize, kArrowSize};
}

// Relative to the tile's own corner, not to the background. The overlays leave the one-pixel
// border outside it at neutral grey.
PixelRect TileHighlightRect(int tile) {
  if (tile < 5) return {1, 1, kPlateW - 2, kPlateH - 2};
  return {1, 1, kArrowSize - 2, kArrowSize - 2};
}

void WriteMenuArt(OutputDir& out, const MenuFontFolders& fonts) {
  const Font italic(FontIn(fonts.liberation, "LiberationSans-BoldItalic.ttf"));
  const Font bold(FontIn(fonts.dejavu, "DejaVuSans-Bold.ttf"));
  const Font regular(FontIn(fonts.dejavu, "DejaVuSans.ttf"));
  const Font comic(FontIn(fonts.comicNeue, "ComicNeue-Bold.otf"));
  const std::string dir = "Texture/Menu/";
  out.Write(dir + "Background.png", MakeBackground(italic, bold).Png());
  for (int i = 0; i < kMenuTiles; ++i) {
    // Arrow tiles start at 5, so the right-pointing ones have even numbers here (6 and 8), while
    // MakeBackground, counting arrows from 0, draws them at odd ones.
    Image tile = i < 5 ? PlateOverlay(italic, kMenuLabels[i]) : ArrowOverlay(i % 2 == 0);
    out.Write(dir + "Tile" + std::to_string(i) + ".png", tile.Png());
  }
  out.Write(dir + "Locked.png", MakeLocked(italic).Png());
  out.Write(dir + "FaderTrack.png", MakeFaderTrack().Png());
  out.Write(dir + "FaderKnob.png", MakeFaderKnob().Png());
  out.Write(dir + "ButtonFace.png", MakeButton(false).Png());
  out.Write(dir + "ButtonSelected.png", MakeButton(true).Png());
  out.Write(dir + "Credits.png", MakeCredits(italic, bold, regular, comic).Png());
  out.Write(dir + "Icon.png", MakeIcon(italic).Png());
}

void WriteDesktopIcons(OutputDir& out, const MenuFontFolders& fonts, const std::string& name) {
  const Font italic(FontIn(fonts.liberation, "LiberationSans-BoldItalic.ttf"));
  // Each size gets its own folder, for example hicolor/48x48/apps for a size of 48, as icon themes
  // expect. The badge's one letter needs no font but the italic.
  for (int size : DesktopIconSizes) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    out.Write("hicolor/" + square + "/apps/" + name + ".png", MakeIcon(italic, size).Png());
  }
}

}  // namespace dravo::datagen
