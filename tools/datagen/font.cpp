/*
 * Turns UTF-8 text into glyph coverage and blends it into images with an optional dark outline and
 * drop shadow. Draw measures the ink in font units, picks the scale and pen position that centre
 * it in a box, and hands over to DrawAt, which rasterises through AddCoverage and blends shadow,
 * outline and letters in that order. Width, AddCoverage and Measure step the pen alike, by advance
 * plus kerning, so a change to one belongs in all three.
 */
#include "font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dravo::datagen {
namespace {

// UTF-8 to code points; a stray byte stands for itself.
std::vector<int> CodePoints(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // n counts the continuation bytes the lead byte announces. A sequence cut off by the string's
    // end is taken byte by byte, which keeps s[i + k] in range.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n == 0 || i + n >= s.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The mask strips the length bits and each later byte adds six bits: for C3 A9, n is 1, 0xC3 &
    // 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    int cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

}  // namespace

Font::Font(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read font " + file);
  // info_ points into these bytes instead of copying them, so data_ must not change or move while
  // the font is in use.
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info_, data_.data(), offset))
    throw std::runtime_error("bad font " + file);
}

float Font::ScaleForCapHeight(float px) const {
  int x0, y0, x1, y1;
  if (!stbtt_GetCodepointBox(&info_, 'H', &x0, &y0, &x1, &y1) || y1 <= y0)
    return stbtt_ScaleForPixelHeight(&info_, px);
  return px / static_cast<float>(y1 - y0);
}

float Font::Width(const std::string& text, float scale, float tracking) const {
  std::vector<int> cps = CodePoints(text);
  float pen = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info_, cps[i], &adv, &lsb);
    pen += static_cast<float>(adv);
    if (i + 1 < cps.size())
      pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&info_, cps[i], cps[i + 1]));
  }
  // n letters have n - 1 gaps; empty text is split off because size() - 1 would wrap round.
  return pen * scale + tracking * static_cast<float>(cps.empty() ? 0 : cps.size() - 1);
}

void Font::AddCoverage(Coverage& mask, const std::string& text, float x, float baseline, float scale,
                       float tracking) const {
  std::vector<int> cps = CodePoints(text);
  const int by = static_cast<int>(std::lround(baseline));
  float penX = 0;  // font units
  for (size_t i = 0; i < cps.size(); ++i) {
    const int cp = cps[i];
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info_, cp, &adv, &lsb);
    float gx = x + penX * scale + tracking * static_cast<float>(i);
    // floor, not a plain cast, keeps sub from going negative left of the picture: gx = -0.25 gives
    // ix = -1 and sub = 0.75.
    int ix = static_cast<int>(std::floor(gx));
    float sub = gx - ix;
    int bx0, by0, bx1, by1;
    stbtt_GetCodepointBitmapBoxSubpixel(&info_, cp, scale, scale, sub, 0, &bx0, &by0, &bx1, &by1);
    int gw = bx1 - bx0, gh = by1 - by0;
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> bmp(static_cast<size_t>(gw) * gh);
      stbtt_MakeCodepointBitmapSubpixel(&info_, bmp.data(), gw, gh, gw, scale, scale, sub, 0, cp);
      for (int yy = 0; yy < gh; ++yy)
        for (int xx = 0; xx < gw; ++xx) {
          int px = ix + bx0 + xx, py = by + by0 + yy;
          if (px < 0 || py < 0 || px >= mask.w || py >= mask.h) continue;
          float& m = mask.At(px, py);
          m = std::max(m, bmp[static_cast<size_t>(yy) * gw + xx] / 255.0f);
        }
    }
    penX += static_cast<float>(adv);
    if (i + 1 < cps.size()) penX += static_cast<float>(stbtt_GetCodepointKernAdvance(&info_, cp, cps[i + 1]));
  }
}

Font::InkBox Font::Measure(const std::string& text) const {
  std::vector<int> cps = CodePoints(text);
  float penX = 0;
  // The inverted start lets the first glyph set every side; if no glyph reports a box, x1 stays
  // below x0, which Draw tests.
  InkBox box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (size_t i = 0; i < cps.size(); ++i) {
    int adv, lsb, gx0, gy0, gx1, gy1;
    stbtt_GetCodepointHMetrics(&info_, cps[i], &adv, &lsb);
    if (stbtt_GetCodepointBox(&info_, cps[i], &gx0, &gy0, &gx1, &gy1)) {
      box.x0 = std::min(box.x0, static_cast<int>(penX) + gx0);
      box.x1 = std::max(box.x1, static_cast<int>(penX) + gx1);
      box.y0 = std::min(box.y0, gy0);
      box.y1 = std::max(box.y1, gy1);
    }
    penX += static_cast<float>(adv);
    if (i + 1 < cps.size())
      penX += static_cast<float>(stbtt_GetCodepointKernAdvance(&info_, cps[i], cps[i + 1]));
  }
  return box;
}

void Font::Draw(Image& img, const std::string& text, float x0, float y0, float x1, float y1, float fill,
                float outline, Colour colour, float outlineAlpha, float shadow) const {
  const InkBox ink = Measure(text);
  const int minX = ink.x0, maxX = ink.x1, minY = ink.y0, maxY = ink.y1;
  if (maxX <= minX) return;
  // The outline takes room on both sides, the shadow on one: 100 pixels at fill 0.9 with outline 6
  // and shadow 6 leave 90 - 12 - 6 = 72 for the ink.
  float bw = (x1 - x0) * fill - 2 * outline - shadow, bh = (y1 - y0) * fill - 2 * outline - shadow;
  float scale = std::min(bw / (maxX - minX), bh / (maxY - minY));
  // Ink box centred in the pixel box; font y grows upward.
  float originX = (x0 + x1 - shadow) / 2 - (minX + maxX) / 2.0f * scale;
  // Image y grows downward, so half the ink's height is added: ink from 0 to 1400 units at scale
  // 0.01 puts the baseline 7 pixels below the centre.
  float baseline = (y0 + y1 - shadow) / 2 + (minY + maxY) / 2.0f * scale;
  DrawAt(img, text, originX, baseline, scale, x0, y0, x1, y1, outline, colour, outlineAlpha, shadow);
}

void Font::DrawAt(Image& img, const std::string& text, float originX, float baseline, float scale, float x0,
                  float y0, float x1, float y1, float outline, Colour colour, float outlineAlpha,
                  float shadow) const {
  int w = img.w(), h = img.h();
  Coverage mask(w, h);
  AddCoverage(mask, text, originX, baseline, scale);
  int r = static_cast<int>(std::ceil(outline));
  int X0 = std::max(0, static_cast<int>(x0)), X1 = std::min(w, static_cast<int>(std::ceil(x1)));
  int Y0 = std::max(0, static_cast<int>(y0)), Y1 = std::min(h, static_cast<int>(std::ceil(y1)));
  // The shadow is built from the ring, so an outline of 0 means no shadow either.
  if (outline > 0) {
    // The outline as a coverage of its own, so the drop shadow can reuse it.
    Coverage ring(w, h);
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x) {
        float m = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            // Keeps the reach round: with outline 2.5 the limit is 6.75, so offset (2, 1) at 5
            // counts and (2, 2) at 8 does not.
            if (dx * dx + dy * dy > outline * outline + 0.5f) continue;
            m = std::max(m, mask.Get(x + dx, y + dy));
          }
        ring.At(x, y) = m;
      }
    if (shadow > 0) {
      // Drop shadow: the outlined shape moved down-right and blurred by a small box.
      const int s = static_cast<int>(std::lround(shadow)), b = std::max(1, s / 2);
      for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
          float sum = 0;
          // Reading s pixels up and left moves the shape down and right. A shadow of 6 gives s = 6
          // and b = 3, a mean over 7 x 7 samples.
          for (int dy = -b; dy <= b; ++dy)
            for (int dx = -b; dx <= b; ++dx) sum += ring.Get(x - s + dx, y - s + dy);
          img.Blend(x, y, Colour{0.0f, 0.0f, 0.0f, outlineAlpha * 0.8f},
                    sum / static_cast<float>((2 * b + 1) * (2 * b + 1)));
        }
    }
    // The ring covers the letters' own area too, so their soft edges blend over dark instead of
    // the background; the letters must therefore come last.
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x)
        img.Blend(x, y, Colour{0.05f, 0.05f, 0.05f, outlineAlpha}, ring.Get(x, y));
  }
  for (int y = Y0; y < Y1; ++y)
    for (int x = X0; x < X1; ++x) img.Blend(x, y, colour, mask.At(x, y));
}

}  // namespace dravo::datagen
